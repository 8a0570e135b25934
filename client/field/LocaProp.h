#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTableView;
class TFrmProp;

namespace corvane::db {
class Query;
}

// "Localiza Propriedade": finds properties by code or by name (the typed text matches as plain
// text) and moves the properties form to the chosen one.
class TFrmLocaProp : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLocaProp(TFrmProp* Prop, QWidget* AOwner = nullptr);

    // Code (0) or name (1).
    int TipoBusca() const;
    void setTipoBusca(int tipo);
    void Pesquisa();
    void BtnOKClick();
    void BtnCancelarClick();

    corvane::db::Query* qryLocaliza;
    QGroupBox* RGLocaProp;
    QRadioButton* rbCodigo;
    QRadioButton* rbPropriedade;
    QLineEdit* EditLoca;
    QPushButton* BtnOK;
    QPushButton* BtnCancelar;
    QTableView* grdLocaliza;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFrmProp* fProp;
};

#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class TDBNavegador;
class TLookupCombo;
class TVinculoCampos;
class TFrmLocaProp;

namespace corvane::db {
class Query;
}
namespace corvane::report {
class Report;
}

// "Cadastro de Propriedades": the farm properties of the customers (TABPROP, the customer file's
// table), with a search window and the list report.
class TFrmProp : public QDialog {
    Q_OBJECT
public:
    explicit TFrmProp(QWidget* AOwner = nullptr);
    ~TFrmProp() override;

    void BtnLocaClick();
    void BtnRelaClick();
    // Moves to the property; false when it is not listed.
    bool LocalizaPropriedade(qint64 CodProp);

    corvane::db::Query* qryPropriedade;
    corvane::db::Query* qryClientes;
    corvane::db::Query* qryCidades;
    corvane::report::Report* rvPropriedades;
    TVinculoCampos* vinculo;
    TDBNavegador* navPropriedade;
    QPushButton* BtnLoca;
    QPushButton* BtnRela;
    QLineEdit* Retorno;
    TLookupCombo* cmbProprietario;
    TLookupCombo* cmbMunicipio;
    QPointer<TFrmLocaProp> FrmLocaProp;

protected:
    void showEvent(QShowEvent* event) override;
};

extern QPointer<TFrmProp> FrmProp;

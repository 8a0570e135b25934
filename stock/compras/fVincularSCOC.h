#pragma once

#include "uVincularSCOC.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTableView;

// "Vincular SC à OC existente": the open purchase orders that can take a request; "Vincular" picks the
// current row's order and order item.
class TfrmVincularSCOC : public QDialog {
    Q_OBJECT
public:
    // Over the caller's link data (kept by the caller), or data of its own when none is given.
    explicit TfrmVincularSCOC(QWidget* parent = nullptr, TdmVincularSCOC* dados = nullptr);

    bool ExisteOCAberto(const QList<TItemVinculo>& itens);
    TdmVincularSCOC* Dados() const { return fDados; }
    void btnVincularClick();

    int fCodOC = 0;
    int fItemOC = 0;
    QTableView* grdOrdens;
    QPushButton* btnVincular;
    QPushButton* btnCancelar;

    void done(int r) override;

private:
    void preparaColunas();
    TdmVincularSCOC* fDados;
};

// The instance made hidden at program start.
extern QPointer<TfrmVincularSCOC> frmVincularSCOC;

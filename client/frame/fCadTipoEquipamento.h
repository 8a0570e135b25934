#pragma once

#include "fCadastroPadraoAbas.h"

class QLineEdit;
class QPushButton;

// "Cadastro de Tipos de Equipamento": the types with the thresholds of a medium and a high
// purchase potential, and the recalculation of every customer's potential.
class TfrmCadTipoEquipamento : public TfrmCadastroPadraoAbas {
    Q_OBJECT
public:
    explicit TfrmCadTipoEquipamento(QWidget* AOwner = nullptr);
    // "Redefinir potencial de compra de todos os clientes".
    void cxButton1Click();

    corvane::db::Query* qryTipoEquip;
    corvane::db::Query* stpAtualizaPotencialCompra;
    QLineEdit* edtCodigo;
    QLineEdit* edtDescricao;
    QLineEdit* edtMedio;
    QLineEdit* edtAlto;
    QPushButton* cxButton1;
};

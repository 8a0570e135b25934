#pragma once

#include "fCadastroPadraoAbas.h"

class QLineEdit;
class QPushButton;

// Asks `pergunta`; on Yes runs `stp` (the potential procedure) for every customer with the crop or
// equipment type given, in one transaction, and says "Processo concluído" once it is committed. A
// failure rolls it all back and is reported with the screen `tela`. False when declined or failed.
bool RecalculaPotencialCompra(corvane::db::Query& stp, const QString& pergunta, const QVariant& cultura,
                              const QVariant& tipoEquip, const QString& tela);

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

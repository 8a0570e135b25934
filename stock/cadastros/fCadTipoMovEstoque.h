#pragma once

#include "fCadastroSimplesPadrao.h"

// "Tipos de movimento de estoque": each type adds to, takes from, replaces or reserves stock.
class TfrmCadTipoMovEstoque : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadTipoMovEstoque(QWidget* AOwner = nullptr);
    corvane::db::Query* qryTipoMov;
    corvane::db::Query* qryOperacoes;
};

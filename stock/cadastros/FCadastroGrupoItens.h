#pragma once

#include "fCadastroSimplesPadrao.h"

// "Cadastro de Grupo de Itens": the product groups with their profit margin.
class TfrmCadGrupoItens : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadGrupoItens(QWidget* AOwner = nullptr);
    corvane::db::Query* qryGrupoItens;
};

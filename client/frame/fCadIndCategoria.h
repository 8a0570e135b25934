#pragma once

#include "fCadastroSimplesPadrao.h"

// "Cadastro de Categoria de Indicação".
class TfrmCadIndCategoria : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadIndCategoria(QWidget* AOwner = nullptr);
    corvane::db::Query* qryCategoria;
};


/*
 * Declares the accessories form, which adds just its query to the base form.
 */
#pragma once

#include "fCadastroSimplesPadrao.h"

// "Cadastro de Acessórios".
class TfrmCadAcessorios : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadAcessorios(QWidget* AOwner = nullptr);
    corvane::db::Query* qryAcessorios;
};

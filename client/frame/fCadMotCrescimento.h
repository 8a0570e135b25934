/*
 * Declares the growth reason form, which adds just its query to the base.
 */
#pragma once

#include "fCadastroSimplesPadrao.h"

// "Cadastro de Motivo de Crescimento".
class TfrmCadMotCrescimento : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadMotCrescimento(QWidget* AOwner = nullptr);
    corvane::db::Query* qryMotCrescimento;
};

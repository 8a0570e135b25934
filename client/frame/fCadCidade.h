/*
 * Declares the cities form, which adds just its query to the base.
 */
#pragma once

#include "fCadastroSimplesPadrao.h"

// "Cidades".
class TfrmCadCidade : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadCidade(QWidget* AOwner = nullptr);
    corvane::db::Query* qryCidade;
};


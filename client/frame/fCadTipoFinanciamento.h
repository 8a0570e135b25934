/*
 * Declares the financing type window, whose constructor creates the query it exposes.
 */
#pragma once

#include "fCadastroSimplesPadrao.h"

// "Tipos de financiamento".
class TfrmCadTipoFinanciamento : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadTipoFinanciamento(QWidget* AOwner = nullptr);
    corvane::db::Query* qryTipoFinanciamento;
};


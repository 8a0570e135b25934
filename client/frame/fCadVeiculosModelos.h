/*
 * Declares the vehicle-model form with its main query and the brand list for its lookup.
 */
#pragma once

#include "fCadastroSimplesPadrao.h"

// "Veículos - Modelos".
class TfrmCadVeiculosModelos : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadVeiculosModelos(QWidget* AOwner = nullptr);
    corvane::db::Query* qryModelos;
    corvane::db::Query* qryListaMarcas;
};


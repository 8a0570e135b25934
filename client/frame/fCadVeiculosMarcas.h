/*
 * Declares the vehicle-brand form, which adds just its query to the base form.
 */
#pragma once

#include "fCadastroSimplesPadrao.h"

// "Veículos - Marcas".
class TfrmCadVeiculosMarcas : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadVeiculosMarcas(QWidget* AOwner = nullptr);
    corvane::db::Query* qryMarcas;
};


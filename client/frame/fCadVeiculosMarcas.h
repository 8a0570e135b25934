#pragma once

#include "fCadastroSimplesPadrao.h"

// "Veículos - Marcas".
class TfrmCadVeiculosMarcas : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadVeiculosMarcas(QWidget* AOwner = nullptr);
    static TfrmCadVeiculosMarcas* Mostra(QWidget* owner = nullptr);
    corvane::db::Query* qryMarcas;
};

extern TfrmCadVeiculosMarcas* frmCadVeiculosMarcas;

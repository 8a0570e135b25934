#pragma once

#include "fCadStatus.h"

// "Cadastro de Status de Visita / Cliente": the statuses of kind "C".
class TfrmCadStatusVisita : public TfrmCadStatus {
    Q_OBJECT
public:
    explicit TfrmCadStatusVisita(QWidget* AOwner = nullptr);
};

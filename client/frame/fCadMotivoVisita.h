/*
 * Declares the visit reason form, which adds just its query to the base.
 */
#pragma once

#include "fCadastroSimplesPadrao.h"

// "Motivos de visita".
class TfrmCadMotivoVisita : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadMotivoVisita(QWidget* AOwner = nullptr);
    corvane::db::Query* qryMotivoVisita;
};

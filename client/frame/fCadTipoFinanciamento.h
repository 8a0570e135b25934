#pragma once

#include "fCadastroSimplesPadrao.h"

// "Tipos de financiamento".
class TfrmCadTipoFinanciamento : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadTipoFinanciamento(QWidget* AOwner = nullptr);
    static TfrmCadTipoFinanciamento* Mostra(QWidget* owner = nullptr);
    corvane::db::Query* qryTipoFinanciamento;
};

extern TfrmCadTipoFinanciamento* frmCadTipoFinanciamento;

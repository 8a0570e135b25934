#pragma once

#include "fCadastroSimplesPadrao.h"

// "Cidades".
class TfrmCadCidade : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadCidade(QWidget* AOwner = nullptr);
    static TfrmCadCidade* Mostra(QWidget* owner = nullptr);
    corvane::db::Query* qryCidade;
};

extern TfrmCadCidade* frmCadCidade;

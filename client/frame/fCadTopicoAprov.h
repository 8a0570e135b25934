#pragma once

#include "fCadastroSimplesPadrao.h"

// "Tópicos de Aprovação de Visitas".
class TfrmCadTopicoAprov : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadTopicoAprov(QWidget* AOwner = nullptr);
    corvane::db::Query* qryTopicos;
};

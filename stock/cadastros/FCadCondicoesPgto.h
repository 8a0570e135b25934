#pragma once

#include "fCadastroSimplesPadrao.h"

// "Cadastro de Condições de Pagamento": the payment terms the purchase orders offer while active.
class TfrmCadCondPgto : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadCondPgto(QWidget* AOwner = nullptr);
    corvane::db::Query* qryCondPgto;
};

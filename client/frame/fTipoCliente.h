#pragma once

#include "fCadastroSimplesPadrao.h"

// "Tipo de Cliente".
class TfrmTipoCliente : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmTipoCliente(QWidget* AOwner = nullptr);
    // A new type starts as not a farmer and active.
    void qryTipoClienteAfterInsert();
    corvane::db::Query* qryTipoCliente;
};

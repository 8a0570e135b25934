#pragma once

#include "fCadastroSimplesPadrao.h"

// "Cadastro de Tipos de Documento".
class TfrmCadTipoDocumento : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadTipoDocumento(QWidget* AOwner = nullptr);
    corvane::db::Query* qryTipoDocumento;
};

#pragma once

#include "fCadastroSimplesPadrao.h"

// "Cadastro de Identificador Único": the kinds of unique identifier of a product (serial, chassis
// ...), each with its size and the edit mask its identifiers are typed with.
class TfrmCadIdentificadorUnico : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadIdentificadorUnico(QWidget* AOwner = nullptr);
    void AntesGravarPrincipal() override;
    // The hint of the mask cell.
    static QString DicaMascara();
    corvane::db::Query* qryIdentificador;
};

#pragma once

#include "fCadastroMestreDetalheAbas.h"

class QGroupBox;
class QLineEdit;
class TEditMascara;
class TLookupCombo;

// "Cadastro de Fornecedores": the suppliers with their address and, below, their contacts. Also
// a picker of a supplier (Localizando) for the price tables and the purchase orders.
class TfrmCadFornecedores : public TfrmCadastroMestreDetalheAbas {
    Q_OBJECT
public:
    explicit TfrmCadFornecedores(QWidget* AOwner = nullptr);

    corvane::db::Query* qryFornecedores;
    corvane::db::Query* qryContatos;
    corvane::db::Query* qryCidades;
    QLineEdit* edtCodigo;
    QLineEdit* edtRazaoSocial;
    QLineEdit* edtNomeFantasia;
    TEditMascara* edtCNPJ;
    QLineEdit* edtInscEstadual;
    QLineEdit* edtInscMunicipal;
    QGroupBox* grpEndereco;
    QLineEdit* edtLogradouro;
    QLineEdit* edtNumero;
    QLineEdit* edtBairro;
    TLookupCombo* cmbCidade;
    TEditMascara* edtCEP;
    QLineEdit* edtSite;
};

#pragma once

#include "fCadastroMestreDetalheSimples.h"

// "Cadastro de Grupos de Empresas": groups of companies; a company belongs to one group at most.
class TfrmCadGrupoEmpresa : public TfrmCadastroMestreDetalheSimples {
    Q_OBJECT
public:
    explicit TfrmCadGrupoEmpresa(QWidget* AOwner = nullptr);

    void AntesGravarDetalhe() override;

    corvane::db::Query* qryGrupo;
    corvane::db::Query* qryEmpresaGrupo;
    corvane::db::Query* qryEmpresas;
    qlonglong fCodEmp = 0;
};

#pragma once

#include "CadastroEmpresaComum.h"
#include "fCadastroMestreDetalheAbas.h"

#include <functional>
#include <optional>

class QMenu;
class QPushButton;

// "Cadastro de Revendas": the resellers with their bank accounts; a reseller can be filled from a
// company of the companies register, as a new one or over the selected one.
class TfrmCadRevenda : public TfrmCadastroMestreDetalheAbas {
    Q_OBJECT
public:
    explicit TfrmCadRevenda(QWidget* AOwner = nullptr);

    void btnImportarEmpresaClick();
    void Criarnovarevendapartirdaimportao1Click() { ImportaDadosEmpresa(0); }
    void Substituirdadosdarevendaselecionada1Click() { ImportaDadosEmpresa(1); }

    corvane::db::Query* qryRevenda;
    corvane::db::Query* qryRevendaBancos;
    corvane::db::Query* qryCidades;
    corvane::db::Query* qryBancos;
    TEditoresEmpresa editores;
    QPushButton* btnImportarEmpresa;
    QMenu* pmImportar;

private:
    // Modo 0: a new reseller from the chosen company; 1: the selected reseller replaced by it.
    void ImportaDadosEmpresa(int Modo);
    void dsRevendaStateChange();
};

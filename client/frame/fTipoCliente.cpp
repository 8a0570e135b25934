/*
 * Sets up the customer-type form on the base register form and hooks the query's new-record event
 * to fill in starting values. The code field is shown read-only, so the user types just the
 * description and ticks the two flags.
 */
#include "fTipoCliente.h"

#include "DatasetModel.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QTableView>

using namespace corvane::db;

TfrmTipoCliente::TfrmTipoCliente(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmTipoCliente"));
    setWindowTitle(QStringLiteral("Tipo de Cliente"));
    qryTipoCliente = new Query(dmConexoes->MyConnection1(), this);
    qryTipoCliente->setObjectName(QStringLiteral("qryTipoCliente"));
    qryTipoCliente->setSql(QStringLiteral("SELECT CODTIPOCLIENTE, DESCRICAO, AGRICULTOR, ATIVO FROM TABTIPOCLIENTE &MACROPESQUISA ORDER BY DESCRICAO"));
    // Captures this form, which is also the query's parent, so the handler and its target share a
    // lifetime.
    qryTipoCliente->onNewRecord += [this](Dataset&) { qryTipoClienteAfterInsert(); };
    setDataSetPrincipal(qryTipoCliente);
    setTabelaPrincipal(QStringLiteral("TABTIPOCLIENTE"));
    setCampoChave(QStringLiteral("CODTIPOCLIENTE"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("DESCRICAO"));
    setCampoColunaFoco(QStringLiteral("DESCRICAO"));
    DeclaraCampos({
        {.Nome = "CODTIPOCLIENTE", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "DESCRICAO", .Rotulo = "Descrição", .Requerido = true, .Tag = 1},
        {.Nome = "AGRICULTOR", .Rotulo = "Agricultor", .Requerido = true, .Editor = TEditorCampo::Check},
        {.Nome = "ATIVO", .Rotulo = "Ativo", .Requerido = true, .Editor = TEditorCampo::Check},
    });
}

void TfrmTipoCliente::qryTipoClienteAfterInsert()
{
    // Both flags are required fields, so giving them values here lets a new record be saved
    // without touching either box.
    qryTipoCliente->field(QStringLiteral("AGRICULTOR")).setValue(0);
    qryTipoCliente->field(QStringLiteral("ATIVO")).setValue(1);
}

/*
 * Sets up the one-grid register of financing types: one query, its table and key, and three
 * declared fields. New rows start as active through the onNewRecord handler.
 */
#include "fCadTipoFinanciamento.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadTipoFinanciamento::TfrmCadTipoFinanciamento(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadTipoFinanciamento"));
    setWindowTitle(QStringLiteral("Tipos de financiamento"));
    qryTipoFinanciamento = new Query(dmConexoes->MyConnection1(), this);
    qryTipoFinanciamento->setObjectName(QStringLiteral("qryTipoFinanciamento"));
    // The description column is spelled DESTIPOFIM, with a final M, unlike CODTIPOFIN; the search,
    // focus and field declarations below must use the same spelling.
    qryTipoFinanciamento->setSql(QStringLiteral("SELECT CODTIPOFIN, DESTIPOFIM, ATIVO FROM TABTIPOFINANCIAMENTO &MACROPESQUISA"));
    // Set on the new record, so the check box starts ticked and the user can still clear it.
    qryTipoFinanciamento->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("ATIVO")).setValue(1); };
    setDataSetPrincipal(qryTipoFinanciamento);
    setTabelaPrincipal(QStringLiteral("TABTIPOFINANCIAMENTO"));
    setCampoChave(QStringLiteral("CODTIPOFIN"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESTIPOFIM"));
    setCampoColunaFoco(QStringLiteral("DESTIPOFIM"));
    DeclaraCampos({
        {.Nome = "CODTIPOFIN", .Rotulo = "Cód", .Tag = 1},
        {.Nome = "DESTIPOFIM", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::Maiusculas},
        {.Nome = "ATIVO", .Rotulo = "Ativo", .Editor = TEditorCampo::Check},
    });
}


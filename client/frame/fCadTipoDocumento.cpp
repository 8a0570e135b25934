/*
 * Sets up the one-grid register of document types: the constructor builds the query, hands it to
 * the base with its table and key, and then declares the columns. No save hooks are added here.
 */
#include "fCadTipoDocumento.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadTipoDocumento::TfrmCadTipoDocumento(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadTipoDocumento"));
    setWindowTitle(QStringLiteral("Cadastro de Tipos de Documento"));
    qryTipoDocumento = new Query(dmConexoes->MyConnection1(), this);
    qryTipoDocumento->setObjectName(QStringLiteral("qryTipoDocumento"));
    qryTipoDocumento->setSql(QStringLiteral("SELECT CODTIPDOC, DESTIPDOC FROM TABTIPODOCUMENTO &MACROPESQUISA"));
    setDataSetPrincipal(qryTipoDocumento);
    setTabelaPrincipal(QStringLiteral("TABTIPODOCUMENTO"));
    setCampoChave(QStringLiteral("CODTIPDOC"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESTIPDOC"));
    setCampoColunaFoco(QStringLiteral("DESTIPDOC"));
    // The names must match the selected columns; the description is required and typed in
    // capitals.
    DeclaraCampos({
        {.Nome = "CODTIPDOC", .Rotulo = "Código"},
        {.Nome = "DESTIPDOC", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::Maiusculas},
    });
}

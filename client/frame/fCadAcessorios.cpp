/*
 * Sets up the accessories form wholly in its constructor: the query on TABACESSORIOS is created
 * first, then given to the base form with its table and key, and the two fields are declared last.
 */
#include "fCadAcessorios.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadAcessorios::TfrmCadAcessorios(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadAcessorios"));
    setWindowTitle(QStringLiteral("Cadastro de Acessórios"));
    qryAcessorios = new Query(dmConexoes->MyConnection1(), this);
    qryAcessorios->setObjectName(QStringLiteral("qryAcessorios"));
    // &MACROPESQUISA ends the statement, so what replaces it must be valid after the table name,
    // such as a WHERE clause.
    qryAcessorios->setSql(QStringLiteral("SELECT CODACE, DESACE FROM TABACESSORIOS &MACROPESQUISA"));
    setDataSetPrincipal(qryAcessorios);
    setTabelaPrincipal(QStringLiteral("TABACESSORIOS"));
    setCampoChave(QStringLiteral("CODACE"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESACE"));
    setCampoColunaFoco(QStringLiteral("DESACE"));
    DeclaraCampos({
        {.Nome = "CODACE", .Rotulo = "Código"},
        {.Nome = "DESACE", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::Maiusculas},
    });
}

/*
 * Sets up a simple registration screen for growth reasons, with a code and a description stored in
 * TABMOTIVOCRESCIMENTO. The constructor only configures the query, key and fields; loading,
 * editing and saving are left to the base class.
 */
#include "fCadMotCrescimento.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadMotCrescimento::TfrmCadMotCrescimento(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadMotCrescimento"));
    setWindowTitle(QStringLiteral("Cadastro de Motivo de Crescimento"));
    qryMotCrescimento = new Query(dmConexoes->MyConnection1(), this);
    qryMotCrescimento->setObjectName(QStringLiteral("qryMotCrescimento"));
    // The statement ends in the search macro, so rows come without a fixed order.
    qryMotCrescimento->setSql(QStringLiteral("SELECT CODIGO, DESCRICAO FROM TABMOTIVOCRESCIMENTO &MACROPESQUISA"));
    setDataSetPrincipal(qryMotCrescimento);
    setTabelaPrincipal(QStringLiteral("TABMOTIVOCRESCIMENTO"));
    setCampoChave(QStringLiteral("CODIGO"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESCRICAO"));
    setCampoColunaFoco(QStringLiteral("DESCRICAO"));
    DeclaraCampos({
        {.Nome = "CODIGO", .Rotulo = "Código"},
        {.Nome = "DESCRICAO", .Rotulo = "Descrição", .Tag = 1},
    });
}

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
    qryAcessorios->setSql(QStringLiteral("SELECT CODACE, DESACE FROM TABACESSORIOS &MACROPESQUISA"));
    qryAcessorios->setUpdateTable(QStringLiteral("TABACESSORIOS"));
    qryAcessorios->declareField(QStringLiteral("CODACE")).setDisplayLabel(QStringLiteral("Código"));
    qryAcessorios->declareField(QStringLiteral("DESACE")).setDisplayLabel(QStringLiteral("Descrição")).setRequired(true).setTag(1);

    setDataSetPrincipal(qryAcessorios);
    setTabelaPrincipal(QStringLiteral("TABACESSORIOS"));
    setCampoChave(QStringLiteral("CODACE"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESACE"));
    setCampoColunaFoco(QStringLiteral("DESACE"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODACE"), QStringLiteral("DESACE")});
    ColunaMaiusculas(grdCadastro, QStringLiteral("DESACE"));
}

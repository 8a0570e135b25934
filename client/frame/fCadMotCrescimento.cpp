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
    qryMotCrescimento->setSql(QStringLiteral("SELECT CODIGO, DESCRICAO FROM TABMOTIVOCRESCIMENTO &MACROPESQUISA"));
    qryMotCrescimento->setUpdateTable(QStringLiteral("TABMOTIVOCRESCIMENTO"));
    qryMotCrescimento->declareField(QStringLiteral("CODIGO")).setDisplayLabel(QStringLiteral("Código"));
    qryMotCrescimento->declareField(QStringLiteral("DESCRICAO")).setDisplayLabel(QStringLiteral("Descrição")).setTag(1);

    setDataSetPrincipal(qryMotCrescimento);
    setTabelaPrincipal(QStringLiteral("TABMOTIVOCRESCIMENTO"));
    setCampoChave(QStringLiteral("CODIGO"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESCRICAO"));
    setCampoColunaFoco(QStringLiteral("DESCRICAO"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});
}

#include "fCadTopicoAprov.h"

#include "DatasetModel.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QTableView>

using namespace corvane::db;

TfrmCadTopicoAprov::TfrmCadTopicoAprov(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadTopicoAprov"));
    setWindowTitle(QStringLiteral("Tópicos de Aprovação de Visitas"));
    qryTopicos = new Query(dmConexoes->MyConnection1(), this);
    qryTopicos->setObjectName(QStringLiteral("qryTopicos"));
    qryTopicos->setSql(QStringLiteral("SELECT CODTOPICO, NOMETOPICO, PADRAO, ATIVO FROM TABTOPICOAPROVACAO &MACROPESQUISA ORDER BY NOMETOPICO"));
    qryTopicos->setUpdateTable(QStringLiteral("TABTOPICOAPROVACAO"));
    qryTopicos->declareField(QStringLiteral("CODTOPICO")).setDisplayLabel(QStringLiteral("Código")).setTag(1);
    qryTopicos->declareField(QStringLiteral("NOMETOPICO")).setDisplayLabel(QStringLiteral("Nome do Tópico")).setTag(1);
    qryTopicos->declareField(QStringLiteral("PADRAO")).setDisplayLabel(QStringLiteral("Padrão"));
    qryTopicos->declareField(QStringLiteral("ATIVO")).setDisplayLabel(QStringLiteral("Ativo"));
    qryTopicos->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("PADRAO")).setValue(0);
        ds.field(QStringLiteral("ATIVO")).setValue(1);
    };

    setDataSetPrincipal(qryTopicos);
    setTabelaPrincipal(QStringLiteral("TABTOPICOAPROVACAO"));
    setCampoChave(QStringLiteral("CODTOPICO"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("NOMETOPICO"));
    setCampoColunaFoco(QStringLiteral("NOMETOPICO"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODTOPICO"),
             QStringLiteral("NOMETOPICO"), QStringLiteral("PADRAO"), QStringLiteral("ATIVO")});
    ColunaSomenteLeitura(grdCadastro, QStringLiteral("CODTOPICO"));
    ColunaCheck(grdCadastro, QStringLiteral("PADRAO"));
    ColunaCheck(grdCadastro, QStringLiteral("ATIVO"));
}

#include "fCadVeiculosMarcas.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadVeiculosMarcas* frmCadVeiculosMarcas = nullptr;

TfrmCadVeiculosMarcas::TfrmCadVeiculosMarcas(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadVeiculosMarcas"));
    setWindowTitle(QStringLiteral("Veículos - Marcas"));
    qryMarcas = new Query(dmConexoes->MyConnection1(), this);
    qryMarcas->setObjectName(QStringLiteral("qryMarcas"));
    qryMarcas->setSql(QStringLiteral("SELECT CODVEIMARCA, DESVEIMARCA FROM TABVEIMARCA &MACROPESQUISA ORDER BY DESVEIMARCA"));
    qryMarcas->setUpdateTable(QStringLiteral("TABVEIMARCA"));
    qryMarcas->declareField(QStringLiteral("CODVEIMARCA")).setDisplayLabel(QStringLiteral("Código")).setTag(1);
    qryMarcas->declareField(QStringLiteral("DESVEIMARCA")).setDisplayLabel(QStringLiteral("Descrição")).setRequired(true).setTag(1);

    setDataSetPrincipal(qryMarcas);
    setTabelaPrincipal(QStringLiteral("TABVEIMARCA"));
    setCampoChave(QStringLiteral("CODVEIMARCA"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESVEIMARCA"));
    setCampoColunaFoco(QStringLiteral("DESVEIMARCA"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbWHERE);

    Colunas({QStringLiteral("CODVEIMARCA"), QStringLiteral("DESVEIMARCA")});
    ColunaMaiusculas(grdCadastro, QStringLiteral("DESVEIMARCA"));
}

TfrmCadVeiculosMarcas* TfrmCadVeiculosMarcas::Mostra(QWidget* owner) { return MostraUnico(frmCadVeiculosMarcas, owner); }

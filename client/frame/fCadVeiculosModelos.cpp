#include "fCadVeiculosModelos.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadVeiculosModelos* frmCadVeiculosModelos = nullptr;

TfrmCadVeiculosModelos::TfrmCadVeiculosModelos(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadVeiculosModelos"));
    setWindowTitle(QStringLiteral("Veículos - Modelos"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryModelos = new Query(db, this);
    qryModelos->setObjectName(QStringLiteral("qryModelos"));
    qryModelos->setSql(QStringLiteral(
        "SELECT M.CODVEIMODELO, M.DESVEIMODELO, M.CODVEIMARCA, MA.DESVEIMARCA FROM TABVEIMODELOS M "
        "INNER JOIN TABVEIMARCA MA ON MA.CODVEIMARCA = M.CODVEIMARCA WHERE 1 = 1 &MACROPESQUISA ORDER BY M.DESVEIMODELO"));
    qryModelos->setUpdateTable(QStringLiteral("TABVEIMODELOS"));
    qryModelos->setKeyFields(QStringLiteral("CODVEIMODELO"));
    qryModelos->declareField(QStringLiteral("CODVEIMODELO")).setDisplayLabel(QStringLiteral("Código")).setTag(1);
    qryModelos->declareField(QStringLiteral("DESVEIMODELO")).setDisplayLabel(QStringLiteral("Descrição")).setRequired(true).setTag(1);
    qryModelos->declareField(QStringLiteral("CODVEIMARCA")).setDisplayLabel(QStringLiteral("Marca")).setRequired(true);
    qryModelos->declareField(QStringLiteral("DESVEIMARCA")).setDisplayLabel(QStringLiteral("Marca")).setTag(1).setInUpdate(false);

    qryListaMarcas = new Query(db, this);
    qryListaMarcas->setObjectName(QStringLiteral("qryListaMarcas"));
    qryListaMarcas->setSql(QStringLiteral("SELECT CODVEIMARCA, DESVEIMARCA FROM TABVEIMARCA ORDER BY DESVEIMARCA"));
    qryListaMarcas->open();

    setDataSetPrincipal(qryModelos);
    setTabelaPrincipal(QStringLiteral("TABVEIMODELOS"));
    setCampoChave(QStringLiteral("CODVEIMODELO"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESVEIMODELO"));
    setCampoColunaFoco(QStringLiteral("DESVEIMODELO"));
    fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    fpdLocaliza->setPesquisaMetodo(mbAND);
    fpdLocaliza->DefineOrigemCampo(QStringLiteral("CODVEIMODELO"), QStringLiteral("M.CODVEIMODELO"));
    fpdLocaliza->DefineOrigemCampo(QStringLiteral("DESVEIMODELO"), QStringLiteral("M.DESVEIMODELO"));
    fpdLocaliza->DefineOrigemCampo(QStringLiteral("DESVEIMARCA"), QStringLiteral("MA.DESVEIMARCA"));

    Colunas({QStringLiteral("CODVEIMODELO"), QStringLiteral("DESVEIMODELO"), QStringLiteral("CODVEIMARCA")});
    ColunaMaiusculas(grdCadastro, QStringLiteral("DESVEIMODELO"));
    ColunaLookup(grdCadastro, QStringLiteral("CODVEIMARCA"), qryListaMarcas, QStringLiteral("CODVEIMARCA"),
                 QStringLiteral("DESVEIMARCA"));
}

TfrmCadVeiculosModelos* TfrmCadVeiculosModelos::Mostra(QWidget* owner) { return MostraUnico(frmCadVeiculosModelos, owner); }

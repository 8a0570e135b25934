/*
 * Sets up the vehicle-brand form on the base register form, which gets its query, table, key,
 * search column and field list from this constructor. The form adds no handlers of its own, so its
 * behaviour comes from these settings.
 */
#include "fCadVeiculosMarcas.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadVeiculosMarcas::TfrmCadVeiculosMarcas(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadVeiculosMarcas"));
    setWindowTitle(QStringLiteral("Veículos - Marcas"));
    qryMarcas = new Query(dmConexoes->MyConnection1(), this);
    qryMarcas->setObjectName(QStringLiteral("qryMarcas"));
    // The macro stands where a WHERE clause would go, so text put there must bring its own WHERE.
    qryMarcas->setSql(QStringLiteral("SELECT CODVEIMARCA, DESVEIMARCA FROM TABVEIMARCA &MACROPESQUISA ORDER BY DESVEIMARCA"));
    setDataSetPrincipal(qryMarcas);
    setTabelaPrincipal(QStringLiteral("TABVEIMARCA"));
    setCampoChave(QStringLiteral("CODVEIMARCA"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESVEIMARCA"));
    setCampoColunaFoco(QStringLiteral("DESVEIMARCA"));
    DeclaraCampos({
        {.Nome = "CODVEIMARCA", .Rotulo = "Código", .Tag = 1},
        {.Nome = "DESVEIMARCA", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::Maiusculas},
    });
}


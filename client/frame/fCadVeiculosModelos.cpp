/*
 * Sets up the vehicle-model form on the base register form, joining each model to its brand. A
 * second query lists the brands for the lookup editor, and it is opened before the fields that
 * refer to it are declared.
 */
#include "fCadVeiculosModelos.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadVeiculosModelos::TfrmCadVeiculosModelos(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadVeiculosModelos"));
    setWindowTitle(QStringLiteral("Veículos - Modelos"));
    qryModelos = new Query(dmConexoes->MyConnection1(), this);
    qryModelos->setObjectName(QStringLiteral("qryModelos"));
    // The inner join leaves out a model whose brand code has no match. WHERE 1 = 1 lets the macro
    // add conditions that start with AND.
    qryModelos->setSql(QStringLiteral("SELECT M.CODVEIMODELO, M.DESVEIMODELO, M.CODVEIMARCA, MA.DESVEIMARCA FROM TABVEIMODELOS M "
        "INNER JOIN TABVEIMARCA MA ON MA.CODVEIMARCA = M.CODVEIMARCA WHERE 1 = 1 &MACROPESQUISA ORDER BY M.DESVEIMODELO"));
    qryListaMarcas = new Query(qryModelos->database(), this);
    qryListaMarcas->setObjectName(QStringLiteral("qryListaMarcas"));
    qryListaMarcas->setSql(QStringLiteral("SELECT CODVEIMARCA, DESVEIMARCA FROM TABVEIMARCA ORDER BY DESVEIMARCA"));
    ExecutaAcaoDataset([this] { qryListaMarcas->open(); });
    // The SELECT joins two tables, so the key is named here: one row stands for one model.
    qryModelos->setKeyFields(QStringLiteral("CODVEIMODELO"));
    setDataSetPrincipal(qryModelos);
    setTabelaPrincipal(QStringLiteral("TABVEIMODELOS"));
    setCampoChave(QStringLiteral("CODVEIMODELO"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESVEIMODELO"));
    setCampoColunaFoco(QStringLiteral("DESVEIMODELO"));
    // The user picks CODVEIMARCA through the lookup. DESVEIMARCA belongs to the joined table, so
    // it is not saved with the model.
    DeclaraCampos({
        {.Nome = "CODVEIMODELO", .Rotulo = "Código", .Tag = 1, .Origem = "M.CODVEIMODELO"},
        {.Nome = "DESVEIMODELO", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Origem = "M.DESVEIMODELO",
         .Editor = TEditorCampo::Maiusculas},
        {.Nome = "CODVEIMARCA", .Rotulo = "Marca", .Requerido = true, .Editor = TEditorCampo::Lookup,
         .Lista = qryListaMarcas, .ListaChave = "CODVEIMARCA", .ListaTexto = "DESVEIMARCA"},
        {.Nome = "DESVEIMARCA", .Rotulo = "Marca", .Tag = 1, .Origem = "MA.DESVEIMARCA", .Grava = false,
         .Coluna = false},
    });
}


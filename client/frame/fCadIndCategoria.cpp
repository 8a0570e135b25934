/*
 * Sets up a simple single-table form for the categories of client referral by giving the base
 * class the query, table, key, search field and field list; the base class does the editing.
 */
#include "fCadIndCategoria.h"

#include "DatasetModel.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QTableView>

using namespace corvane::db;

TfrmCadIndCategoria::TfrmCadIndCategoria(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadIndCategoria"));
    setWindowTitle(QStringLiteral("Cadastro de Categoria de Indicação"));
    qryCategoria = new Query(dmConexoes->MyConnection1(), this);
    qryCategoria->setObjectName(QStringLiteral("qryCategoria"));
    // The macro sits between the table and ORDER BY, so any search condition put there has to
    // bring its own WHERE.
    qryCategoria->setSql(QStringLiteral("SELECT CODCATEGORIA, CATEGORIA FROM TABCLIENTEINDICACATEGORIA &MACROPESQUISA ORDER BY CATEGORIA"));
    setDataSetPrincipal(qryCategoria);
    setTabelaPrincipal(QStringLiteral("TABCLIENTEINDICACATEGORIA"));
    setCampoChave(QStringLiteral("CODCATEGORIA"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("CATEGORIA"));
    setCampoColunaFoco(QStringLiteral("CATEGORIA"));
    DeclaraCampos({
        {.Nome = "CODCATEGORIA", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "CATEGORIA", .Rotulo = "Descrição da Categoria", .Tag = 1},
    });
}


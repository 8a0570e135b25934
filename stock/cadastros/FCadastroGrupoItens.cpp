/*
 * Sets up the product group screen entirely in its constructor: one query over
 * TabEstGrupoProdutos, handed to the base form with its table, key, search column and field
 * descriptions.
 */
#include "FCadastroGrupoItens.h"

#include "uDMConexoes.h"

#include <QPushButton>

using namespace corvane::db;

TfrmCadGrupoItens::TfrmCadGrupoItens(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadGrupoItens"));
    setWindowTitle(QStringLiteral("Cadastro de Grupo de Itens"));
    btnNovoItem->setText(QStringLiteral("Clique aqui para inserir um novo grupo"));
    qryGrupoItens = new Query(dmConexoes->MyConnection1(), this);
    qryGrupoItens->setObjectName(QStringLiteral("qryGrupoItens"));
    // The macro stands directly after the table name, so its text has to bring its own WHERE; with
    // an empty text the query lists all groups.
    qryGrupoItens->setSql(QStringLiteral("SELECT codgrupoProduto, descricao, margemLucro FROM TabEstGrupoProdutos "
                                         "&MACROPESQUISA ORDER BY descricao"));
    // The margin is declared as required below, so a new group starts with 0 instead of null.
    qryGrupoItens->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("margemLucro")).setValue(0); };
    setDataSetPrincipal(qryGrupoItens);
    setTabelaPrincipal(QStringLiteral("TabEstGrupoProdutos"));
    setCampoChave(QStringLiteral("codgrupoProduto"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("descricao"));
    setCampoColunaFoco(QStringLiteral("descricao"));
    DeclaraCampos({
        {.Nome = "codgrupoProduto", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "descricao", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::Maiusculas},
        {.Nome = "margemLucro", .Rotulo = "Margem de Lucro", .Requerido = true, .Formato = " ,0.00%;- ,0.00%"},
    });
}

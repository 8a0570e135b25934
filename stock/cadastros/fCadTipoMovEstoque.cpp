/*
 * Sets up the register of stock movement types: a query over TABESTTIPOSMOVESTOQUE and a constant
 * list of operations for its lookup column. The constructor is all there is; it hands the query,
 * table, key and search field to TfrmCadastroSimplesPadrao, which the form relies on for the rest.
 */
#include "fCadTipoMovEstoque.h"

#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadTipoMovEstoque::TfrmCadTipoMovEstoque(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadTipoMovEstoque"));
    setWindowTitle(QStringLiteral("Tipos de movimento de estoque"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryOperacoes = new Query(db, this);
    qryOperacoes->setObjectName(QStringLiteral("qryOperacoes"));
    // The signs +, -, = and R are what operacao stores, and the texts are what the user picks
    // from. No table backs this list.
    qryOperacoes->setSql(QStringLiteral(
        "SELECT '+' AS CODIGO, 'Adicionar ao estoque' AS DESCRICAO UNION ALL SELECT '-', 'Retirar do estoque' "
        "UNION ALL SELECT '=', 'Substituir estoque existente' UNION ALL SELECT 'R', 'Reservar estoque'"));
    ExecutaAcaoDataset([this] { qryOperacoes->open(); });
    qryTipoMov = new Query(db, this);
    qryTipoMov->setObjectName(QStringLiteral("qryTipoMov"));
    qryTipoMov->setSql(QStringLiteral("SELECT codtipoMovEstoque, descricao, operacao FROM TABESTTIPOSMOVESTOQUE "
                                      "&MACROPESQUISA ORDER BY descricao"));
    setDataSetPrincipal(qryTipoMov);
    setTabelaPrincipal(QStringLiteral("TABESTTIPOSMOVESTOQUE"));
    setCampoChave(QStringLiteral("codtipoMovEstoque"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("descricao"));
    setCampoColunaFoco(QStringLiteral("descricao"));
    // The field list copies the pointer qryOperacoes, so that query has to be created before this
    // call.
    DeclaraCampos({
        {.Nome = "codtipoMovEstoque", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "descricao", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::Maiusculas},
        {.Nome = "operacao", .Rotulo = "Operação", .Requerido = true, .Editor = TEditorCampo::Lookup,
         .Lista = qryOperacoes, .ListaChave = "CODIGO", .ListaTexto = "DESCRICAO"},
    });
}

/*
 * Sets up the payment terms screen by handing one query, its table, key and field descriptions to
 * the base form, which supplies the behaviour.
 */
#include "FCadCondicoesPgto.h"

#include "DatasetModel.h"
#include "uDMConexoes.h"

#include <QPushButton>

using namespace corvane::db;

TfrmCadCondPgto::TfrmCadCondPgto(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadCondPgto"));
    setWindowTitle(QStringLiteral("Cadastro de Condições de Pagamento"));
    qryCondPgto = new Query(dmConexoes->MyConnection1(), this);
    qryCondPgto->setObjectName(QStringLiteral("qryCondPgto"));
    // &MACROPESQUISA stands where a WHERE clause would go, ahead of the ordering by description.
    qryCondPgto->setSql(QStringLiteral("SELECT codCondicaoPgto, descricaoCondPgto, ativa FROM TABESTCONDICOESPAGAMENTO "
                                       "&MACROPESQUISA ORDER BY descricaoCondPgto"));
    // A new row starts as "S", so the required field ativa is filled before the user touches it.
    qryCondPgto->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("ativa")).setValue(QStringLiteral("S")); };
    setDataSetPrincipal(qryCondPgto);
    setTabelaPrincipal(QStringLiteral("TABESTCONDICOESPAGAMENTO"));
    setCampoChave(QStringLiteral("codCondicaoPgto"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("descricaoCondPgto"));
    setCampoColunaFoco(QStringLiteral("descricaoCondPgto"));
    DeclaraCampos({
        {.Nome = "codCondicaoPgto", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "descricaoCondPgto", .Rotulo = "Descrição", .Requerido = true, .Tag = 1},
        {.Nome = "ativa", .Rotulo = "Ativa", .Requerido = true},
    });
    // The two values are the ones stored in ativa; the first must match the default given to new
    // rows above.
    Modelo()->setCheckColumn(QStringLiteral("ativa"), QStringLiteral("S"), QStringLiteral("N"));
}

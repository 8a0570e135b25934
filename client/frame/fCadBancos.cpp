/*
 * Sets up the banks form on TABBANCOS: the constructor builds the query, hooks the default for new
 * rows, and gives the base form the table, key and fields.
 */
#include "fCadBancos.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadBancos::TfrmCadBancos(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadBancos"));
    setWindowTitle(QStringLiteral("Bancos"));
    qryBancos = new Query(dmConexoes->MyConnection1(), this);
    qryBancos->setObjectName(QStringLiteral("qryBancos"));
    // The macro stands before ORDER BY, so its replacement may be a WHERE clause but must not
    // bring its own ordering. The id is read as the key and is not declared as a field below.
    qryBancos->setSql(QStringLiteral("SELECT id, `código`, nome, ATIVO FROM TABBANCOS &MACROPESQUISA ORDER BY NOME"));
    // Hooked before the base form receives the query, so a row started from the form already has
    // its default.
    qryBancos->onNewRecord += [this](Dataset&) { qryBancosAfterInsert(); };
    setDataSetPrincipal(qryBancos);
    setTabelaPrincipal(QStringLiteral("TABBANCOS"));
    setCampoChave(QStringLiteral("ID"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("CÓDIGO"));
    setCampoColunaFoco(QStringLiteral("NOME"));
    DeclaraCampos({
        {.Nome = "código", .Rotulo = "Código", .Requerido = true, .Tag = 1},
        {.Nome = "nome", .Rotulo = "Banco", .Requerido = true, .Tag = 1},
        {.Nome = "ATIVO", .Rotulo = "Ativo", .Editor = TEditorCampo::Check},
    });
}

void TfrmCadBancos::qryBancosAfterInsert() { qryBancos->field(QStringLiteral("ATIVO")).setValue(1); }


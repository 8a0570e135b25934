/*
 * Sets up a simple registration screen for visit reasons, each with a code, a description and an
 * active flag. The constructor hands the query, key and field list to the base class, which does
 * the rest.
 */
#include "fCadMotivoVisita.h"

#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

using namespace corvane::db;

TfrmCadMotivoVisita::TfrmCadMotivoVisita(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadMotivoVisita"));
    setWindowTitle(QStringLiteral("Motivos de visita"));
    qryMotivoVisita = new Query(dmConexoes->MyConnection1(), this);
    qryMotivoVisita->setObjectName(QStringLiteral("qryMotivoVisita"));
    qryMotivoVisita->setSql(QStringLiteral("SELECT CODMOT, DESMOT, ATIVO FROM TABMOTIVOVISITA &MACROPESQUISA"));
    // New reasons start active, so the user has to clear the check box to change that.
    qryMotivoVisita->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("ATIVO")).setValue(1); };
    setDataSetPrincipal(qryMotivoVisita);
    setTabelaPrincipal(QStringLiteral("TABMOTIVOVISITA"));
    setCampoChave(QStringLiteral("CODMOT"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("DESMOT"));
    setCampoColunaFoco(QStringLiteral("DESMOT"));
    // DESMOT is required and uses the upper-case editor.
    DeclaraCampos({
        {.Nome = "CODMOT", .Rotulo = "Código"},
        {.Nome = "DESMOT", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Editor = TEditorCampo::Maiusculas},
        {.Nome = "ATIVO", .Rotulo = "Ativo", .Editor = TEditorCampo::Check},
    });
}

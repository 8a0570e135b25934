/*
 * Sets up the one-grid register of approval topics for visits. The constructor builds the query
 * with its new-row defaults, passes it to the base with table, key and search column, and declares
 * the grid fields.
 */
#include "fCadTopicoAprov.h"

#include "DatasetModel.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QTableView>

using namespace corvane::db;

TfrmCadTopicoAprov::TfrmCadTopicoAprov(QWidget* AOwner) : TfrmCadastroSimplesPadrao(AOwner)
{
    setObjectName(QStringLiteral("frmCadTopicoAprov"));
    setWindowTitle(QStringLiteral("Tópicos de Aprovação de Visitas"));
    qryTopicos = new Query(dmConexoes->MyConnection1(), this);
    qryTopicos->setObjectName(QStringLiteral("qryTopicos"));
    qryTopicos->setSql(QStringLiteral("SELECT CODTOPICO, NOMETOPICO, PADRAO, ATIVO FROM TABTOPICOAPROVACAO &MACROPESQUISA ORDER BY NOMETOPICO"));
    // A new topic starts active but not as a default, so both check boxes begin with a definite
    // value instead of null.
    qryTopicos->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("PADRAO")).setValue(0);
        ds.field(QStringLiteral("ATIVO")).setValue(1);
    };
    setDataSetPrincipal(qryTopicos);
    setTabelaPrincipal(QStringLiteral("TABTOPICOAPROVACAO"));
    setCampoChave(QStringLiteral("CODTOPICO"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("NOMETOPICO"));
    setCampoColunaFoco(QStringLiteral("NOMETOPICO"));
    // The code is read-only, while PADRAO and ATIVO are edited as check boxes over the 0 and 1 set
    // above.
    DeclaraCampos({
        {.Nome = "CODTOPICO", .Rotulo = "Código", .Tag = 1, .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "NOMETOPICO", .Rotulo = "Nome do Tópico", .Tag = 1},
        {.Nome = "PADRAO", .Rotulo = "Padrão", .Editor = TEditorCampo::Check},
        {.Nome = "ATIVO", .Rotulo = "Ativo", .Editor = TEditorCampo::Check},
    });
}

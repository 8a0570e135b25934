/*
 * Builds a dialog whose grid and navigator both work on the lost-sale reasons query of the shared
 * data module. The constructor labels the fields, opens the query if needed and then binds the
 * widgets to it. When the navigator reports a finished save, the handler refreshes that same
 * query.
 */
#include "fMotivoPerda.h"

#include "FuncoesMensagem.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "dmConsGerais.h"
#include "fFormGenericoFixo.h"
#include "uDMConexoes.h"

#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmMotivoPerda::TfrmMotivoPerda(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmMotivoPerda"));
    setWindowTitle(QStringLiteral("Cadastro de Motivos de Perda de Venda"));
    // The query belongs to the data module, which must exist before this dialog is built. Edits
    // here act on the same dataset that other users of the module see, and the dialog leaves it
    // open.
    Query* q = dmConsultasGerais->qryMotivoPerda;
    q->declareField(QStringLiteral("CODMOTPERDA")).setDisplayLabel(QStringLiteral("Cód."));
    q->declareField(QStringLiteral("DESMOTPERDA")).setDisplayLabel(QStringLiteral("Descrição"));
    q->declareField(QStringLiteral("TELEMARKETING")).setDisplayLabel(QStringLiteral("Telemarketing"));

    // open before the grid: its columns and editors need the fields
    if (!q->active())
        ExecutaAcaoDataset([q] { q->open(); });

    grdMotivoPerda = new QTableView(this);
    grdMotivoPerda->setObjectName(QStringLiteral("grdMotivoPerda"));
    Modelo = PreparaGrade(grdMotivoPerda, q, true);
    Modelo->setColumns({QStringLiteral("CODMOTPERDA"), QStringLiteral("DESMOTPERDA"), QStringLiteral("TELEMARKETING")});
    ColunaCheck(grdMotivoPerda, QStringLiteral("TELEMARKETING"));
    ColunaPrincipal(grdMotivoPerda, QStringLiteral("DESMOTPERDA"));
    cxDBNavigator1 = new TDBNavegador(TDBNavegador::Todos(), this);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setDataset(q);
    // Tied to the completed action and not to the click, so the refresh comes after the save.
    connect(cxDBNavigator1, &TDBNavegador::AcaoConcluida, this, &TfrmMotivoPerda::cxDBNavigator1ButtonsButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdMotivoPerda);
    layout->addWidget(cxDBNavigator1);
    AjustaJanela(this);
}

void TfrmMotivoPerda::cxDBNavigator1ButtonsButtonClick(int AButtonIndex)
{
    // Other buttons leave the loaded rows as they are.
    if (AButtonIndex == TDBNavegador::nbPost)
        ExecutaAcaoDataset([] { dmConsultasGerais->qryMotivoPerda->refresh(); });
}

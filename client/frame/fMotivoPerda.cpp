#include "fMotivoPerda.h"

#include "DatasetGridBinding.h"
#include "FuncoesMensagem.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "dmConsGerais.h"
#include "fFormGenericoFixo.h"
#include "uDMConexoes.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmMotivoPerda* frmMotivoPerda = nullptr;

TfrmMotivoPerda::TfrmMotivoPerda(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmMotivoPerda"));
    setWindowTitle(QStringLiteral("Cadastro de Motivos de Perda de Venda"));
    Query* q = dmConsultasGerais->qryMotivoPerda;
    q->declareField(QStringLiteral("CODMOTPERDA")).setDisplayLabel(QStringLiteral("Cód."));
    q->declareField(QStringLiteral("DESMOTPERDA")).setDisplayLabel(QStringLiteral("Descrição"));
    q->declareField(QStringLiteral("TELEMARKETING")).setDisplayLabel(QStringLiteral("Telemarketing"));

    // open before the grid: its columns and editors need the fields
    if (!q->active())
        ExecutaAcaoDataset([q] { q->open(); });

    grdMotivoPerda = new QTableView(this);
    grdMotivoPerda->setObjectName(QStringLiteral("grdMotivoPerda"));
    Modelo = new DatasetModel(q, grdMotivoPerda);
    Modelo->setErrorHandler(TfrmFormGenericoFixo::MostraErroGrade);
    new corvane::DatasetGridBinding(grdMotivoPerda, Modelo);
    Modelo->setColumns({QStringLiteral("CODMOTPERDA"), QStringLiteral("DESMOTPERDA"), QStringLiteral("TELEMARKETING")});
    grdMotivoPerda->verticalHeader()->setVisible(false);
    grdMotivoPerda->horizontalHeader()->setStretchLastSection(true);
    TfrmFormGenericoFixo::ColunaCheck(grdMotivoPerda, QStringLiteral("TELEMARKETING"));

    using B = TDBNavegador;
    cxDBNavigator1 = new TDBNavegador({B::nbFirst, B::nbPrior, B::nbNext, B::nbLast, B::nbInsert, B::nbDelete, B::nbPost,
                                       B::nbCancel, B::nbRefresh},
                                      this);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setDataset(q);
    connect(cxDBNavigator1, &TDBNavegador::AcaoConcluida, this, &TfrmMotivoPerda::cxDBNavigator1ButtonsButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdMotivoPerda);
    layout->addWidget(cxDBNavigator1);
    resize(520, 400);
}

void TfrmMotivoPerda::cxDBNavigator1ButtonsButtonClick(int AButtonIndex)
{
    if (AButtonIndex == TDBNavegador::nbPost)
        ExecutaAcaoDataset([] { dmConsultasGerais->qryMotivoPerda->refresh(); });
}

TfrmMotivoPerda* TfrmMotivoPerda::Mostra(QWidget* owner)
{
    return TfrmFormGenericoFixo::MostraUnico(frmMotivoPerda, owner);
}

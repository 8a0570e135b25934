/*
 * Shows the synchronisation history by responsible person and period, and prints it. Dados holds
 * the query that both the grid's model and the report work from, so the screen and the printout
 * share one result. The first showEvent fills the filters, MontarConsulta runs the query with
 * them, and Imprimir runs it first when it isn't active yet. atualizaVazio then matches the
 * empty-grid label to the state of that query.
 */
#include "fConsultas.h"

#include "AcaoDataset.h"
#include "ConsultaSincronizacao.h"
#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "FuncoesMensagem.h"
#include "Query.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TfrmConsultas::TfrmConsultas(const QSqlDatabase& db, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmConsultas"));
    setWindowTitle(QStringLiteral("Consulta"));
    setModal(true);
    // Must exist before fModelo, which is built on its qryConsulta.
    Dados = new TConsultaSincronizacao(db, this);

    cmbResponsavel = new QComboBox(this);
    cmbResponsavel->setObjectName(QStringLiteral("cmbResponsavel"));
    cmbResponsavel->setMinimumWidth(220);
    edtDataIni = new QDateEdit(this);
    edtDataIni->setObjectName(QStringLiteral("edtDataIni"));
    edtDataFin = new QDateEdit(this);
    edtDataFin->setObjectName(QStringLiteral("edtDataFin"));
    for (QDateEdit* d : {edtDataIni, edtDataFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    btnMontar = new QPushButton(QStringLiteral("Montar consulta"), this);
    btnMontar->setObjectName(QStringLiteral("btnMontar"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));

    fModelo = new corvane::db::DatasetModel(Dados->qryConsulta, this);
    fModelo->setColumns({QStringLiteral("RESPTERM"), QStringLiteral("EMAILTERM"), QStringLiteral("DATASINC"),
                         QStringLiteral("HORASINC_FIM"), QStringLiteral("TIPO")});
    grdConsulta = new QTableView(this);
    grdConsulta->setObjectName(QStringLiteral("grdConsulta"));
    grdConsulta->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdConsulta->setSelectionMode(QAbstractItemView::SingleSelection);
    grdConsulta->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdConsulta->verticalHeader()->hide();
    new corvane::DatasetGridBinding(grdConsulta, fModelo);
    grdConsulta->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A child of the viewport rather than of the grid, so the layout below centres it over the row
    // area and not over the header.
    lblVazio = new QLabel(QStringLiteral("Não há registros"), grdConsulta->viewport());
    lblVazio->setObjectName(QStringLiteral("lblVazio"));
    lblVazio->setAlignment(Qt::AlignCenter);
    auto* sobre = new QVBoxLayout(grdConsulta->viewport());
    sobre->addWidget(lblVazio);

    auto* l = new QVBoxLayout(this);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Responsável:"), this));
    filtros->addWidget(cmbResponsavel);
    filtros->addSpacing(12);
    filtros->addWidget(new QLabel(QStringLiteral("Sincronizado entre"), this));
    filtros->addWidget(edtDataIni);
    filtros->addWidget(new QLabel(QStringLiteral("E"), this));
    filtros->addWidget(edtDataFin);
    filtros->addStretch();
    filtros->addWidget(btnMontar);
    filtros->addWidget(btnImprimir);
    l->addLayout(filtros);
    l->addWidget(grdConsulta);
    resize(820, 440);

    connect(btnMontar, &QPushButton::clicked, this, [this] { ExecutaAcaoDataset([this] { MontarConsulta(); }); });
    // Calls Imprimir without a path, which means the report is previewed instead of written to a
    // PDF.
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcaoDataset([this] { Imprimir(); }); });
}

QString TfrmConsultas::MensagemSemTerminais() { return QStringLiteral("Não foram encontrados terminais cadastrados!"); }

void TfrmConsultas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Qt sends a show event each time the dialog is shown again; without this guard a later one
    // would reset the filters the user has chosen.
    if (fMostrado)
        return;
    fMostrado = true;
    const QDate hoje = QDate::currentDate();
    // The period starts 30 days back: opened on 31 March, it runs from 1 March to 31 March.
    edtDataIni->setDate(hoje.addDays(-30));
    edtDataFin->setDate(hoje);
    cmbResponsavel->clear();
    // The entry for everyone goes in before the names, so index 0 exists even when there are none.
    cmbResponsavel->addItem(TConsultaSincronizacao::Todos());
    QStringList nomes;
    ExecutaAcaoDataset([&] { nomes = Dados->Responsaveis(); });
    cmbResponsavel->addItems(nomes);
    cmbResponsavel->setCurrentIndex(0);
    // Without names the box stays on the entry for everyone and is locked, since there is nothing
    // else to pick.
    if (nomes.isEmpty()) {
        cmbResponsavel->setEnabled(false);
        Aviso(MensagemSemTerminais());
    }
    atualizaVazio();
}

void TfrmConsultas::MontarConsulta()
{
    Dados->Monta(cmbResponsavel->currentText(), edtDataIni->date(), edtDataFin->date());
    atualizaVazio();
}

void TfrmConsultas::Imprimir(const QString& ArquivoPdf)
{
    // An inactive query has no rows to print, so it is run here with the current filters.
    if (!Dados->qryConsulta->active())
        MontarConsulta();
    Dados->Imprime(edtDataIni->date(), edtDataFin->date(), ArquivoPdf);
}

void TfrmConsultas::atualizaVazio()
{
    // The order of the test matters: isEmpty is asked only of an active query, and an inactive one
    // counts as empty.
    lblVazio->setVisible(!Dados->qryConsulta->active() || Dados->qryConsulta->isEmpty());
}

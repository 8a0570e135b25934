/*
 * Lets the user pick a department and one of its surveys, then creates pending surveys for the
 * current row or all rows of a dataset, or only hands back the chosen survey. The caller's fields
 * must be set before the dialog is first shown, because the first showEvent runs FormShow, which
 * builds the scope choices from them and fills the combos. Choosing a department reloads the
 * surveys, which in turn reloads the summary labels. Confirming passes the dataset to fDados,
 * whose two lists feed the result grids; done empties them again.
 */
#include "fLancaIndice.h"

#include "DatasetModel.h"
#include "FuncoesMensagem.h"
#include "MemTable.h"
#include "ModuloDados.h"
#include "NovoWidget.h"
#include "Query.h"
#include "uDMConexoes.h"
#include "uDmLancaIndice.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using corvane::db::Dataset;

namespace {

const QString kSemDepartamento = QStringLiteral("Não há Departamentos cadastrados.");
const QString kSemPesquisa = QStringLiteral("Não há Pesquisas cadastrados para esse Departamento.");

// A mode without a case here gives an empty suffix, so the window keeps the bare caption.
QString sufixo(int modo)
{
    switch (modo) {
    case mpAvulsa: return QStringLiteral(" (Avulsa)");
    case mpServicosExecutados: return QStringLiteral(" (Serviços Executados)");
    case mpVisitasPeriodo: return QStringLiteral(" (Visitas por período)");
    case mpConcluidas: return QStringLiteral(" (Concluídas / Fechadas)");
    case mpVendasPerdidas: return QStringLiteral(" (Vendas Perdidas)");
    default: return {};
    }
}

// Both result grids are built here so that they share the same settings: no editing in place, no
// row header and a last column that takes the leftover width.
QTableView* grade(QWidget* pai, const char* nome, corvane::db::MemTable* lista)
{
    auto* g = new QTableView(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setModel(NovaFonte(g, "ds", lista));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    return g;
}

// A dataset that lacks the field gives an empty string instead of failing, so the choice built
// from it just has no name after "Somente para ".
QString campoMaiusculo(const Dataset& d, const char* nome)
{
    const corvane::db::Field* f = d.findField(QString::fromLatin1(nome));
    return f ? f->asString().toUpper() : QString();
}

} // namespace

TfrmLancaIndice::TfrmLancaIndice(QWidget* parent)
    : QDialog(parent), fDados(new TdmLancaIndice(this))
{
    setObjectName(QStringLiteral("frmLancaIndice"));
    fCaption = QStringLiteral("Enviar Pesquisa de Índice de Satisfação");
    setWindowTitle(fCaption);
    setModal(true);
    // Serves the case Tag > 0, where FormShow has AbreSelecao fill it for the customers in
    // gCliSel; dados() also falls back to it.
    fQrySelecao = NovaConsulta(this, dmConexoes->MyConnection1(), "qrySelecao", {});

    rgbDefinicao = new QGroupBox(QStringLiteral("  Como Gerar Pesquisa  "), this);
    rgbDefinicao->setObjectName(QStringLiteral("rgbDefinicao"));
    new QVBoxLayout(rgbDefinicao);
    // The box only displays the radio buttons; the group holds the ids that btnConfirmaClick
    // reads. FormShow adds the buttons, since they depend on fields the caller sets after
    // construction.
    grpDefinicao = new QButtonGroup(this);
    cmbDepartamento = NovoWidget<QComboBox>(this, "cmbDepartamento");
    cmbPesquisa = NovoWidget<QComboBox>(this, "cmbPesquisa");
    lblNumPerg = new QLabel(QStringLiteral("-"), this);
    lblNumPerg->setObjectName(QStringLiteral("lblNumPerg"));
    lblVlrPesoMax = new QLabel(QStringLiteral("-"), this);
    lblVlrPesoMax->setObjectName(QStringLiteral("lblVlrPesoMax"));
    barProgresso = NovoWidget<QProgressBar>(this, "barProgresso");
    // an empty range would show a busy bar: at rest it runs 0 of 1
    barProgresso->setRange(0, 1);
    barProgresso->setValue(0);
    barProgresso->setTextVisible(false);
    lblProgresso = NovoWidget<QLabel>(this, "lblProgresso");
    btnConfirma = new QPushButton(QStringLiteral("Criar Pesquisa(s)"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    lblPesquisados = new QLabel(QStringLiteral("Pesquisa adicionada para os seguintes clientes:"), this);
    grdPesquisados = grade(this, "grdPesquisados", fDados->cdsPesquisados);
    lblJaPesquisados = new QLabel(QStringLiteral("Clientes que já estavam com a pesquisa adicionada:"), this);
    grdJaPesquisados = grade(this, "grdJaPesquisados", fDados->cdsJaPesquisados);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Departamento"), cmbDepartamento);
    form->addRow(QStringLiteral("Pesquisa"), cmbPesquisa);
    form->addRow(QStringLiteral("Qtde. Perguntas:"), lblNumPerg);
    form->addRow(QStringLiteral("Peso Máximo:"), lblVlrPesoMax);
    auto* progresso = new QHBoxLayout;
    progresso->addWidget(barProgresso, 1);
    progresso->addWidget(btnConfirma);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rgbDefinicao);
    layout->addLayout(form);
    layout->addWidget(lblProgresso);
    layout->addLayout(progresso);
    layout->addWidget(lblPesquisados);
    layout->addWidget(grdPesquisados);
    layout->addWidget(lblJaPesquisados);
    layout->addWidget(grdJaPesquisados);
    layout->addStretch();
    mostraResultado(false);
    resize(560, 520);

    // QComboBox::activated fires on a user's choice and not on setCurrentIndex, so FormShow and
    // cmbDepartamentoClick call the next handler themselves.
    connect(cmbDepartamento, &QComboBox::activated, this, &TfrmLancaIndice::cmbDepartamentoClick);
    connect(cmbPesquisa, &QComboBox::activated, this, &TfrmLancaIndice::cmbPesquisaClick);
    connect(btnConfirma, &QPushButton::clicked, this, &TfrmLancaIndice::btnConfirmaClick);
}

TfrmLancaIndice::~TfrmLancaIndice() = default;

// qryPesquisa is a QPointer and turns null if the caller's dataset is destroyed; the dialog's own
// query then stands in.
Dataset* TfrmLancaIndice::dados()
{
    return qryPesquisa ? qryPesquisa.data() : fQrySelecao;
}

void TfrmLancaIndice::mostraResultado(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{lblPesquisados, grdPesquisados, lblJaPesquisados, grdJaPesquisados})
        w->setVisible(on);
}

void TfrmLancaIndice::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can receive more than one show event; the flag keeps FormShow from adding the radio
    // buttons a second time.
    if (!fMostrado) {
        fMostrado = true;
        FormShow();
    }
}

void TfrmLancaIndice::FormShow()
{
    setWindowTitle(fCaption + sufixo(modoPesquisa));
    // The group's size before the button is added becomes its id, so the first choice gets 0 and
    // the second 1. btnConfirmaClick depends on this order: it takes an id above 0 as "all rows".
    const auto item = [this](const QString& texto) {
        auto* r = new QRadioButton(texto, rgbDefinicao);
        r->setObjectName(QStringLiteral("rgbDefinicaoItem%1").arg(grpDefinicao->buttons().size()));
        grpDefinicao->addButton(r, int(grpDefinicao->buttons().size()));
        rgbDefinicao->layout()->addWidget(r);
    };
    // A customer list takes precedence over the caller's dataset: its query replaces qryPesquisa,
    // and the single choice offered covers all of its rows.
    if (Tag > 0) {
        TdmLancaIndice::AbreSelecao(*fQrySelecao, gCliSel);
        qryPesquisa = fQrySelecao;
        item(QStringLiteral("Todos os %1 registros selecionados").arg(fQrySelecao->recordCount()));
    } else if (qryPesquisa && qryPesquisa->active()) {
        const QString todos = QStringLiteral("Todos os %1 registros").arg(qryPesquisa->recordCount());
        if (modoPesquisa == mpServicosExecutados) {
            item(QStringLiteral("Somente para ") + campoMaiusculo(*qryPesquisa, "DESCSERVICO"));
            item(todos);
        } else {
            item(QStringLiteral("Somente para ") + campoMaiusculo(*qryPesquisa, "NOMECLI"));
            // Modes up to mpAvulsa offer the current row alone; the modes above it can also cover
            // the whole dataset.
            if (modoPesquisa > mpAvulsa)
                item(todos);
        }
    }
    if (QAbstractButton* primeiro = grpDefinicao->button(0))
        primeiro->setChecked(true);

    cmbDepartamento->clear();
    for (const TItemCodigo& d : fDados->Departamentos())
        cmbDepartamento->addItem(d.Descricao, d.Codigo);
    // The placeholder carries no item data, so currentData() is invalid and cmbDepartamentoClick
    // leaves the survey combo disabled.
    if (cmbDepartamento->count() == 0)
        cmbDepartamento->addItem(kSemDepartamento);
    cmbDepartamento->setCurrentIndex(0);
    lblProgresso->clear();
    cmbDepartamentoClick();
}

// Starts from the placeholder in a disabled combo and replaces it only when the department has
// surveys. The enabled state of cmbPesquisa therefore tells cmbPesquisaClick and btnConfirmaClick
// whether a real survey is selected.
void TfrmLancaIndice::cmbDepartamentoClick()
{
    cmbPesquisa->clear();
    cmbPesquisa->addItem(kSemPesquisa);
    cmbPesquisa->setEnabled(false);
    const QVariant dep = cmbDepartamento->currentData();
    if (dep.isValid()) {
        const QList<TItemCodigo> pesquisas = fDados->Pesquisas(dep.toLongLong());
        if (!pesquisas.isEmpty()) {
            cmbPesquisa->clear();
            for (const TItemCodigo& p : pesquisas)
                cmbPesquisa->addItem(p.Descricao, p.Codigo);
            cmbPesquisa->setCurrentIndex(0);
            cmbPesquisa->setEnabled(true);
        }
    }
    cmbPesquisaClick();
}

void TfrmLancaIndice::cmbPesquisaClick()
{
    // The dashes go in first so that a survey without a summary does not keep showing the figures
    // of the previous one.
    lblNumPerg->setText(QStringLiteral("-"));
    lblVlrPesoMax->setText(QStringLiteral("-"));
    if (!cmbPesquisa->isEnabled() || !cmbPesquisa->currentData().isValid())
        return;
    if (const std::optional<TResumoPesquisa> r = fDados->Resumo(cmbPesquisa->currentData().toLongLong())) {
        lblNumPerg->setText(QString::number(r->Perguntas) + QStringLiteral(" - Primeira pergunta: ") + r->PrimeiraPergunta);
        lblVlrPesoMax->setText(r->PesoMaximo.toString());
    }
}

void TfrmLancaIndice::btnConfirmaClick()
{
    if (!cmbPesquisa->isEnabled()) {
        Aviso(QStringLiteral("É necessário haver uma Pesquisa definida."));
        return;
    }
    const qint64 pesquisa = cmbPesquisa->currentData().toLongLong();
    // The combo was filled earlier and the survey may have gone since, so it is looked up again
    // before the user is asked to confirm.
    if (!fDados->PesquisaExiste(pesquisa)) {
        Aviso(QStringLiteral("Não foi encontrada a Pesquisa selecionada."));
        return;
    }
    if (!Confirma(QStringLiteral("Deseja criar pesquisas pendentes para o(s) cliente(s) selecionado(s)?")))
        return;
    // Nothing is created in this mode. The code is left in PesquisaEscolhida, which
    // EscolhePesquisaIndice reads once exec has returned.
    if (SomenteEscolha) {
        PesquisaEscolhida = pesquisa;
        accept();
        return;
    }
    mostraResultado(false);

    Dataset* d = dados();
    // With a customer list the only button has id 0, which would otherwise mean the current row,
    // so Tag has to force the run over all rows.
    const bool todos = Tag > 0 || grpDefinicao->checkedId() > 0;
    // the progress display comes back whatever the run does
    struct Restaura {
        TfrmLancaIndice* f;
        ~Restaura()
        {
            f->lblProgresso->hide();
            f->barProgresso->setRange(0, 1);
            f->barProgresso->setValue(0);
            f->btnConfirma->setEnabled(true);
        }
    } restaura{this};
    if (todos) {
        barProgresso->setRange(0, d->recordCount());
        barProgresso->setValue(0);
        lblProgresso->setText(QStringLiteral("Gerando pesquisas para registros selecionados"));
        lblProgresso->show();
        // The progress callback lets events through during the run, so without this a second click
        // could start another run inside the first.
        btnConfirma->setEnabled(false);
    }
    int criadas = 0;
    bool interrompida = false;
    try {
        criadas = fDados->CriaPesquisas(
            *d, todos, modoPesquisa, pesquisa, QDate::currentDate(),
            [this](int posicao, int) {
                barProgresso->setValue(posicao);
                // CriaPesquisas runs on the interface thread; the bar would not repaint until the
                // end if pending events were not handled here.
                QCoreApplication::processEvents();
            },
            &interrompida);
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Não foi possível criar as pesquisas."), e);
        // Leaving here still destroys restaura, so the button is enabled and the bar reset after a
        // failure too.
        return;
    }
    // An interrupted run that created nothing ends without a message. One that created 3 before
    // stopping still reports 3 and shows the grids.
    if (interrompida && criadas == 0)
        return;
    if (criadas < 1)
        Informa(QStringLiteral("Nenhuma pesquisa adicionada."));
    else
        Informa(QString::number(criadas) + QStringLiteral(" pesquisa(s) incluída(s) com sucesso!"));
    mostraResultado(true);
}

// accept and reject both pass through done, so the lists and the selection query are released
// whichever way the dialog ends. PesquisaEscolhida is left alone because its reader comes
// afterwards.
void TfrmLancaIndice::done(int r)
{
    fDados->cdsPesquisados->emptyTable();
    fDados->cdsJaPesquisados->emptyTable();
    fQrySelecao->close();
    QDialog::done(r);
}

void MostraLancaIndice(QWidget* Dono, Dataset* Pesquisa, int Modo, const QString& CliSel)
{
    TfrmLancaIndice form(Dono);
    form.qryPesquisa = Pesquisa;
    form.modoPesquisa = Modo;
    // An empty CliSel leaves Tag at 0, and the dialog then works on the rows of Pesquisa.
    if (!CliSel.isEmpty()) {
        form.Tag = 1;
        form.gCliSel = CliSel;
    }
    form.exec();
}

qint64 EscolhePesquisaIndice(QWidget* Dono, Dataset* Pesquisa, int Modo)
{
    TfrmLancaIndice form(Dono);
    form.qryPesquisa = Pesquisa;
    form.modoPesquisa = Modo;
    form.SomenteEscolha = true;
    return form.exec() == QDialog::Accepted ? form.PesquisaEscolhida : 0;
}

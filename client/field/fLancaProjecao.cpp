/*
 * Enters, edits, deletes and searches customers' growth projections, with one tab for a single
 * projection and another for the search. The row being worked on lives in
 * dmProjecao->qryCrescimento: carregaEditores copies it into the editors, and btnGravarProjClick
 * copies them back once valida has passed. defineModo keeps the buttons and editors in step with
 * one of three states, empty, browsing or editing. FormShow may load a projection at the start,
 * and a double click on a search result loads that one into the first tab.
 */
#include "fLancaProjecao.h"

#include "NovoWidget.h"
#include "AcaoDataset.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "Query.h"
#include "dmConsGerais.h"
#include "uDmProjecao.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

namespace {
// percentages are typed and shown with the decimal comma, as every number of the system
QLocale regional()
{
    QLocale l(QLocale::Portuguese, QLocale::Brazil);
    // Without group separators 1234.5 is shown as 1234,50, which the validator of edtPorcento
    // accepts; it would refuse 1.234,50.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}
const char* const kPositiva = "Positiva";
const char* const kNegativa = "Negativa";
} // namespace

TfrmLancaProjecao::TfrmLancaProjecao(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmLancaProjecao"));
    setWindowTitle(QStringLiteral("Lançamento de Projeção de Crescimento"));
    dmProjecao = new TdmProjecao(this);

    auto* lay = new QVBoxLayout(this);
    pgcProjecao = NovoWidget<QTabWidget>(this, "pgcProjecao");
    lay->addWidget(pgcProjecao);

    tbsLancamento = new QWidget;
    tbsLancamento->setObjectName(QStringLiteral("tbsLancamento"));
    auto* form = new QFormLayout;
    cmbClienteProj = NovoWidget<TLookupCombo>(tbsLancamento, "cmbClienteProj");
    // dmConsultasGerais may be null, and the combo is then left without a customer list.
    if (dmConsultasGerais)
        cmbClienteProj->setLista(dmConsultasGerais->qCliente, QStringLiteral("CODCLI"), QStringLiteral("NOMECLI"));
    cmbStatusProj = NovoWidget<QComboBox>(tbsLancamento, "cmbStatusProj");
    // The order matters: btnGravarProjClick stores index 0 as P and index 1 as N, and
    // carregaEditores maps them back the same way.
    cmbStatusProj->addItems({QString::fromUtf8(kPositiva), QString::fromUtf8(kNegativa)});
    edtPorcento = NovoWidget<QLineEdit>(tbsLancamento, "edtPorcento");
    // digits and the regional decimal separator, once
    const QString sep = QRegularExpression::escape(regional().decimalPoint());
    // Typing 12 or 12,5 or 12,50 is accepted, 12,505 is not. An empty text and a lone comma also
    // match the pattern, so valida and btnGravarProjClick have to check again.
    edtPorcento->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d*(%1\\d{0,2})?").arg(sep)), edtPorcento));
    cmbAno = NovoWidget<QComboBox>(tbsLancamento, "cmbAno");
    cmbMotCres = NovoWidget<TLookupCombo>(tbsLancamento, "cmbMotCres");
    cmbMotCres->setLista(dmProjecao->qryMotCrescimento, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    txtDataProj = NovoWidget<QLineEdit>(tbsLancamento, "txtDataProj");
    txtDataProj->setReadOnly(true);
    form->addRow(QStringLiteral("Cliente"), cmbClienteProj);
    form->addRow(QStringLiteral("Projeção"), cmbStatusProj);
    form->addRow(QStringLiteral("% para "), edtPorcento);
    form->addRow(QStringLiteral("Ano"), cmbAno);
    form->addRow(QStringLiteral("Motivo do Crescimento"), cmbMotCres);
    form->addRow(QStringLiteral("Data do Lançamento"), txtDataProj);
    auto* botoes = new QHBoxLayout;
    // Buttons join the row in the order of the calls below. autoDefault is off so that Enter in an
    // editor does not press one of them.
    auto botao = [&](const char* nome, const char* texto, void (TfrmLancaProjecao::*acao)()) {
        auto* b = new QPushButton(QString::fromUtf8(texto), tbsLancamento);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, acao);
        botoes->addWidget(b);
        return b;
    };
    btnNovoProj = botao("btnNovoProj", "Novo lançamento", &TfrmLancaProjecao::btnNovoProjClick);
    btnEditaProj = botao("btnEditaProj", "Editar lançamento", &TfrmLancaProjecao::btnEditaProjClick);
    btnExcluirProj = botao("btnExcluirProj", "Excluir lançamento", &TfrmLancaProjecao::btnExcluirProjClick);
    btnGravarProj = botao("btnGravarProj", "Gravar informações", &TfrmLancaProjecao::btnGravarProjClick);
    btnCancelarProj = botao("btnCancelarProj", "Cancelar alterações", &TfrmLancaProjecao::btnCancelarProjClick);
    auto* layLanc = new QVBoxLayout(tbsLancamento);
    layLanc->addLayout(form);
    layLanc->addStretch();
    layLanc->addLayout(botoes);
    pgcProjecao->addTab(tbsLancamento, QStringLiteral("Lançamento"));

    tbsPesquisa = new QWidget;
    tbsPesquisa->setObjectName(QStringLiteral("tbsPesquisa"));
    auto* layPesq = new QVBoxLayout(tbsPesquisa);
    auto* filtro = new QHBoxLayout;
    cmbPesqProj = NovoWidget<QComboBox>(tbsPesquisa, "cmbPesqProj");
    dtpDtProjIni = NovoWidget<QDateEdit>(tbsPesquisa, "dtpDtProjIni");
    dtpDtProjFin = NovoWidget<QDateEdit>(tbsPesquisa, "dtpDtProjFin");
    for (QDateEdit* d : {dtpDtProjIni, dtpDtProjFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    btnBuscar = new QPushButton(QStringLiteral("Buscar"), tbsPesquisa);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setAutoDefault(false);
    connect(btnBuscar, &QPushButton::clicked, this, &TfrmLancaProjecao::btnBuscarClick);
    filtro->addWidget(new QLabel(QStringLiteral("Cliente"), tbsPesquisa));
    filtro->addWidget(cmbPesqProj, 1);
    filtro->addWidget(new QLabel(QStringLiteral("Projeção lançada entre"), tbsPesquisa));
    filtro->addWidget(dtpDtProjIni);
    filtro->addWidget(new QLabel(QStringLiteral(" e "), tbsPesquisa));
    filtro->addWidget(dtpDtProjFin);
    filtro->addWidget(btnBuscar);
    grdPesquisa = NovoWidget<QTableView>(tbsPesquisa, "grdPesquisa");
    DatasetModel* modelo = PreparaGrade(grdPesquisa, dmProjecao->qryPesquisa, false);
    const struct {
        const char* campo;
        const char* rotulo;
        const char* formato;
    } colunas[] = {{"NOMECLI", "Cliente", nullptr},
                   {"STATUS_CRESCIMENTO", "Projeção", nullptr},
                   {"DATA_PROJECAO", "Data", "dd/mm/yyyy"},
                   {"PERC_CRESCIMENTO", "Percentual", "#,##0.00"},
                   {"ANO", "Ano", nullptr}};
    QStringList nomes;
    for (const auto& c : colunas) {
        // Declaring the fields up front lets labels, formats and column order be set before
        // btnBuscarClick has run a search.
        Field& f = dmProjecao->qryPesquisa->declareField(QString::fromLatin1(c.campo));
        f.setDisplayLabel(QString::fromUtf8(c.rotulo));
        if (c.formato)
            f.setDisplayFormat(QString::fromLatin1(c.formato));
        nomes << f.name();
    }
    modelo->setColumns(nomes);
    connect(grdPesquisa, &QTableView::doubleClicked, this, &TfrmLancaProjecao::grdPesquisaDblClick);
    layPesq->addLayout(filtro);
    layPesq->addWidget(grdPesquisa, 1);
    pgcProjecao->addTab(tbsPesquisa, QStringLiteral("Pesquisa"));

    const QDate hoje = QDate::currentDate();
    carregaAnos(0);
    // The default search period ends today and starts 30 days earlier: on 31 March it covers 1 to
    // 31 March.
    dtpDtProjIni->setDate(hoje.addDays(-30));
    dtpDtProjFin->setDate(hoje);
    // Comes last because defineModo touches widgets of both tabs and looks up tbsPesquisa in
    // pgcProjecao.
    defineModo(Modo::Vazio);
}

TfrmLancaProjecao::~TfrmLancaProjecao() = default;

// The codes are set before exec because FormShow reads them on the first show. With CodCli at 0 or
// below nothing is loaded and the customer can be chosen; with CodProj below 1 the customer's last
// projection is looked up.
void TfrmLancaProjecao::Lanca(int CodCli, qint64 CodProj, QWidget* Dono)
{
    TfrmLancaProjecao f(Dono);
    f.gCodCli = CodCli;
    f.gCodProj = CodProj;
    f.exec();
}

void TfrmLancaProjecao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow rebuilds the customer filter and reloads the projection, so it must run for the
    // first show only, not over an entry in progress.
    if (!fMostrado) {
        fMostrado = true;
        FormShow();
    }
}

void TfrmLancaProjecao::closeEvent(QCloseEvent* event)
{
    dmProjecao->FechaTudo();
    QDialog::closeEvent(event);
}

void TfrmLancaProjecao::FormShow()
{
    cmbPesqProj->clear();
    // Code 0 means all customers; btnBuscarClick passes it on to Pesquisa as it is.
    cmbPesqProj->addItem(QStringLiteral("TODOS"), 0);
    if (dmConsultasGerais) {
        Query* cli = dmConsultasGerais->qCliente;
        ExecutaAcaoDataset([cli] {
            if (!cli->active())
                cli->open();
        });
        if (cli->active()) {
            const Field& cod = cli->field(QStringLiteral("CODCLI"));
            const Field& nome = cli->field(QStringLiteral("NOMECLI"));
            // cod and nome belong to the query, so one pair of references serves each record that
            // withRecord visits.
            for (int i = 0; i < cli->recordCount(); ++i)
                cli->withRecord(i, [&] { cmbPesqProj->addItem(nome.asString(), cod.asInt()); });
        }
    }
    cmbPesqProj->setCurrentIndex(0);
    // Without a customer there is nothing to look up, and the screen stays in the empty mode the
    // constructor set.
    if (gCodCli <= 0)
        return;
    ExecutaAcaoDataset([this] {
        // A given projection code counts only if ExisteProjecao confirms it. When it does not, the
        // result is 0 and the screen stays empty; it does not fall back to the customer's last
        // projection.
        const qint64 codigo = gCodProj < 1 ? dmProjecao->UltimaProjecao(gCodCli)
                                           : (dmProjecao->ExisteProjecao(gCodProj) ? gCodProj : 0);
        if (codigo > 0 && dmProjecao->Localiza(codigo)) {
            carregaEditores();
            defineModo(Modo::Navegacao);
        }
    });
}

// Rebuilds the year list from today's date and the year of the row, 0 when there is none. The
// previous choice is restored by its text; if that year is not in the new list, findText gives -1
// and no year is selected.
void TfrmLancaProjecao::carregaAnos(int anoAtual)
{
    const QString escolhido = cmbAno->currentText();
    cmbAno->clear();
    for (int a : TdmProjecao::Anos(QDate::currentDate(), anoAtual))
        cmbAno->addItem(QString::number(a), a);
    cmbAno->setCurrentIndex(cmbAno->findText(escolhido));
}

// Shows the current row of qryCrescimento, or blanks the editors when the query is closed or
// empty. It changes only the widgets, so calling it during an edit replaces what the user has
// typed with the row's values.
void TfrmLancaProjecao::carregaEditores()
{
    Query* q = dmProjecao->qryCrescimento;
    const bool temLinha = q->active() && !q->isEmpty();
    const int ano = temLinha ? q->field(QStringLiteral("ANO")).asInt() : 0;
    // Must precede the findData(ano) below, which can only select a year that is already in the
    // list.
    carregaAnos(ano);
    cmbClienteProj->setValor(temLinha ? q->field(QStringLiteral("CODCLI")).value() : QVariant());
    const QString status = temLinha ? q->field(QStringLiteral("STATUS_CRESCIMENTO")).asString() : QString();
    // A status other than P or N, an empty one included, leaves the combo with no choice.
    cmbStatusProj->setCurrentIndex(status == u"P" ? 0 : status == u"N" ? 1 : -1);
    // A null percentage is shown as blank and not as 0,00, while 12.5 is shown as 12,50.
    edtPorcento->setText(temLinha && !q->field(QStringLiteral("PERC_CRESCIMENTO")).isNull()
                             ? regional().toString(q->field(QStringLiteral("PERC_CRESCIMENTO")).asDouble(), 'f', 2)
                             : QString());
    cmbAno->setCurrentIndex(ano > 0 ? cmbAno->findData(ano) : -1);
    cmbMotCres->setValor(temLinha ? q->field(QStringLiteral("CODCRESCIMENTO")).value() : QVariant());
    const QDate data = temLinha ? q->field(QStringLiteral("DATA_PROJECAO")).asDate() : QDate();
    txtDataProj->setText(data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

// Vazio allows only a new entry, Navegacao also allows editing and deleting the loaded row, and
// Edicao allows only saving or cancelling. Code that loads or leaves a row has to call this
// afterwards, or the buttons would no longer match the state of the query.
void TfrmLancaProjecao::defineModo(Modo modo)
{
    const bool edicao = modo == Modo::Edicao;
    btnNovoProj->setEnabled(!edicao);
    btnEditaProj->setEnabled(modo == Modo::Navegacao);
    btnExcluirProj->setEnabled(modo == Modo::Navegacao);
    btnGravarProj->setEnabled(edicao);
    btnCancelarProj->setEnabled(edicao);
    // When the screen was opened for one customer, the combo stays locked even during an edit, so
    // the projection cannot be moved to another.
    cmbClienteProj->setEnabled(edicao && gCodCli <= 0);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbStatusProj, cmbAno, cmbMotCres})
        w->setEnabled(edicao);
    edtPorcento->setReadOnly(!edicao);
    // the page stays while a projection is being entered
    pgcProjecao->setTabEnabled(pgcProjecao->indexOf(tbsPesquisa), !edicao);
    // The editors go blank only if qryCrescimento no longer has a row, which is why
    // btnCancelarProjClick closes it before asking for this mode.
    if (modo == Modo::Vazio)
        carregaEditores();
}

void TfrmLancaProjecao::btnNovoProjClick()
{
    ExecutaAcaoDataset([this] {
        Query* q = dmProjecao->qryCrescimento;
        if (!dmProjecao->qryMotCrescimento->active())
            dmProjecao->qryMotCrescimento->open();
        if (!q->active())
            q->open();
        // The row is appended and preset first, so that carregaEditores then shows its date and
        // customer.
        q->append();
        q->field(QStringLiteral("DATA_PROJECAO")).setValue(QDate::currentDate());
        if (gCodCli > 0)
            q->field(QStringLiteral("CODCLI")).setValue(gCodCli);
        carregaEditores();
        // The new entry starts without a status, and valida refuses to go on until the user picks
        // one.
        cmbStatusProj->setCurrentIndex(-1);
        defineModo(Modo::Edicao);
        cmbClienteProj->setFocus();
    });
}

void TfrmLancaProjecao::btnEditaProjClick()
{
    ExecutaAcaoDataset([this] {
        Query* q = dmProjecao->qryCrescimento;
        if (!q->active() || q->isEmpty())
            return;
        q->edit();
        defineModo(Modo::Edicao);
    });
}

// Stops at the first problem, tells the user and moves the focus to the editor concerned. It reads
// CODIGO from qryCrescimento, so that query must be on the row being saved. The duplicate check
// needs both customer and year and therefore comes after their own checks.
bool TfrmLancaProjecao::valida()
{
    auto falta = [](const char* texto, QWidget* w) {
        Informa(QString::fromUtf8(texto));
        w->setFocus();
        return false;
    };
    if (cmbClienteProj->valor().isNull())
        return falta("Selecione um Cliente.", cmbClienteProj);
    if (cmbStatusProj->currentIndex() < 0)
        return falta("Selecione o tipo da Projeção.", cmbStatusProj);
    if (edtPorcento->text().trimmed().isEmpty())
        return falta("Digite a porcentagem.", edtPorcento);
    if (cmbAno->currentIndex() < 0)
        return falta("Selecione o Ano.", cmbAno);
    // an edited projection may not take the year of another active one either
    const qint64 codigo = dmProjecao->qryCrescimento->field(QStringLiteral("CODIGO")).asLongLong();
    const int ano = cmbAno->currentData().toInt();
    if (dmProjecao->ProjecaoDoAno(cmbClienteProj->valor().toInt(), ano, codigo) > 0) {
        Informa(TdmProjecao::MensagemDuplicada(ano));
        cmbAno->setFocus();
        return false;
    }
    if (cmbMotCres->valor().isNull())
        return falta("Selecione o Motivo de Crescimento.", cmbMotCres);
    return true;
}

void TfrmLancaProjecao::btnGravarProjClick()
{
    Query* q = dmProjecao->qryCrescimento;
    if (!q->editing())
        return;
    // Refused input leaves the lambda by a plain return, not an exception, so success is kept in a
    // flag of its own and set only after Grava.
    bool ok = false;
    ExecutaAcaoDataset([&] {
        if (!valida())
            return;
        bool numero = false;
        // A lone comma passes both the validator and valida but is not a number, so it is caught
        // here.
        const double perc = regional().toDouble(edtPorcento->text(), &numero);
        if (!numero) {
            Informa(QStringLiteral("Digite a porcentagem."));
            edtPorcento->setFocus();
            return;
        }
        // The row is written only after all the checks above, so refused input does not leave it
        // half changed.
        q->field(QStringLiteral("CODCLI")).setValue(cmbClienteProj->valor());
        q->field(QStringLiteral("STATUS_CRESCIMENTO"))
            .setValue(cmbStatusProj->currentIndex() == 0 ? QStringLiteral("P") : QStringLiteral("N"));
        q->field(QStringLiteral("PERC_CRESCIMENTO")).setValue(perc);
        q->field(QStringLiteral("ANO")).setValue(cmbAno->currentData().toInt());
        q->field(QStringLiteral("CODCRESCIMENTO")).setValue(cmbMotCres->valor());
        try {
            dmProjecao->Grava();
        } catch (const RIZAVADOVuveduduz& e) {
            // another user stored the year meanwhile
            Informa(e.Message());
            // ok is still false, so the mode does not change and the editors keep the entry for
            // another try with a different year.
            cmbAno->setFocus();
            return;
        }
        ok = true;
    });
    if (!ok)
        return;
    // Reloading shows the percentage in its two-decimal form: 12,5 as typed becomes 12,50.
    carregaEditores();
    defineModo(Modo::Navegacao);
}

void TfrmLancaProjecao::btnCancelarProjClick()
{
    Query* q = dmProjecao->qryCrescimento;
    // Read before cancel(), which ends the insert and with it the only sign that the row was new.
    const bool inserindo = q->state() == DatasetState::Insert;
    q->cancel();
    // A cancelled new entry has no row of its own to return to, so the screen goes empty. A
    // cancelled edit reloads the row, which drops the typed values from the editors.
    if (inserindo) {
        q->close();
        defineModo(Modo::Vazio);
        return;
    }
    carregaEditores();
    defineModo(Modo::Navegacao);
}

void TfrmLancaProjecao::btnExcluirProjClick()
{
    Query* q = dmProjecao->qryCrescimento;
    if (!q->active() || q->isEmpty())
        return;
    if (!Confirma(QStringLiteral("Deseja realmente excluir o item selecionado?")))
        return;
    const qint64 codigo = q->field(QStringLiteral("CODIGO")).asLongLong();
    // The screen is emptied only when the action reports success; after a failure the projection
    // stays on display.
    if (ExecutaAcaoDataset([&] { dmProjecao->Exclui(codigo); }))
        defineModo(Modo::Vazio);
}

void TfrmLancaProjecao::btnBuscarClick()
{
    const int codCli = cmbPesqProj->currentData().toInt();
    ExecutaAcaoDataset([&] { dmProjecao->Pesquisa(dtpDtProjIni->date(), dtpDtProjFin->date(), codCli); });
    auto* modelo = qobject_cast<DatasetModel*>(grdPesquisa->model());
    const int coluna = modelo ? modelo->columnOf(QStringLiteral("NOMECLI")) : -1;
    if (coluna >= 0)
        grdPesquisa->setColumnHidden(coluna, codCli > 0);
}

void TfrmLancaProjecao::grdPesquisaDblClick()
{
    Query* p = dmProjecao->qryPesquisa;
    if (!p->active() || p->isEmpty())
        return;
    // The code comes from the query's current row, since CODIGO is not among the grid's columns.
    const qint64 codigo = p->field(QStringLiteral("CODIGO")).asLongLong();
    ExecutaAcaoDataset([&] {
        // No unsaved entry is lost by loading another row here, because defineModo disables the
        // search tab during an edit. If the projection is not found, tab and mode stay as they
        // are.
        if (dmProjecao->Localiza(codigo)) {
            carregaEditores();
            defineModo(Modo::Navegacao);
            pgcProjecao->setCurrentWidget(tbsLancamento);
        }
    });
}

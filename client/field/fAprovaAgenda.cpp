/*
 * Shows the visits of a period with their approval topics and messages, and lets an approver
 * change the status of a visit or a topic. The form holds the widgets and the questions, while
 * TdmAprovaAgenda holds the datasets and does the writing. Most actions follow one path: note the
 * codes of the current rows, ask, write, then call relocaliza, which reloads with the current
 * filters and goes back to the noted rows. The two opening functions at the end set the filters
 * before the form is shown, because its first showing decides what is searched.
 */
#include "fAprovaAgenda.h"

#include "AcaoDataset.h"
#include "AguardeProgresso.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "GradeEditores.h"
#include "Menu.h"
#include "NovoWidget.h"
#include "Query.h"
#include "VarGlobais.h"
#include "VisualizaAgendamento.h"
#include "fLancaMsg.h"
#include "uDMConexoes.h"
#include "uDmAprovaAgenda.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using corvane::db::Dataset;
using corvane::db::DatasetModel;
using corvane::db::Field;

// The one open form, or null. The opening functions test it and raise the existing window instead
// of building a second one.
QPointer<TfrmAprovaAgenda> frmAprovaAgenda;

namespace {

// The positions match the items of cmbStatus: 0 Pendente is "P", 1 Aprovado is "A", 2 Não Aprovado
// is "N". Both lists must be reordered together.
const QStringList kStatus = {QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("N")};

// Reads a setting as on only for the word True, ignoring case and outer blanks; an empty setting
// is off.
bool verdadeiro(const QString& valor)
{
    return valor.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// Starts at today; showEvent or the opening function may set another date before the first search.
QDateEdit* editorData(QWidget* pai, const char* nome)
{
    auto* d = NovoWidget<QDateEdit>(pai, nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setDate(QDate::currentDate());
    return d;
}

// Red "N", green "A", black otherwise; selected rows white on that colour.
QVariant corStatus(const QString& status, int role, bool selecionada)
{
    // On an unselected row the colour goes to the text alone. On the selected one it moves to the
    // background, and roles other than these two get an empty value.
    const QColor cor = status == u"N" ? QColor(Qt::red) : status == u"A" ? QColor(0, 128, 0) : QColor(Qt::black);
    if (role == Qt::ForegroundRole)
        return selecionada ? QColor(Qt::white) : cor;
    if (role == Qt::BackgroundRole && selecionada)
        return cor;
    return {};
}

// The dataset counts records from 1 and the grid counts rows from 0, so record 1 is row 0.
// Selected here means the current record of the dataset, not the selection of the view.
bool linhaSelecionada(const Dataset& ds, int linha)
{
    return ds.recNo() - 1 == linha;
}

// The pair is replaced before the single return; the other way round "\r\n" would become two line
// breaks. So "a\r\nb\rc" gives three lines.
QString linhas(const QString& t)
{
    QString s = t;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

// The three-way question of approving with unread messages.
QMessageBox::StandardButton perguntaMarcaLidas(QWidget* pai, const QString& texto)
{
    // Enter answers Yes and Esc answers Cancel, which the callers take as giving up the whole
    // change.
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Confirmação"), texto,
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, pai);
    caixa.setObjectName(QStringLiteral("msgMarcaLidas"));
    caixa.setDefaultButton(QMessageBox::Yes);
    return QMessageBox::StandardButton(caixa.exec());
}

// A code other than "A" and "N" is worded as pending.
QString fraseStatus(const QString& status)
{
    return status == u"A" ? QStringLiteral("\"Aprovado\"") : status == u"N" ? QStringLiteral("\"Não Aprovado\"")
                                                                              : QStringLiteral("\"Pendente\"");
}

} // namespace

// Builds the widgets, opens the lists, sets the starting state and connects the signals last. The
// data module is a child of the form and is destroyed with it.
TfrmAprovaAgenda::TfrmAprovaAgenda(QWidget* parent) : QDialog(parent), fDados(new TdmAprovaAgenda(this))
{
    setObjectName(QStringLiteral("frmAprovaAgenda"));
    setWindowTitle(QStringLiteral("Controle de Aprovação de Agendamentos"));
    setModal(true);
    resize(1180, 720);

    // filters
    auto* pnlFiltros = new QWidget(this);
    dtpDtIni = editorData(pnlFiltros, "dtpDtIni");
    dtpDtFin = editorData(pnlFiltros, "dtpDtFin");
    cmbVendedor = NovoWidget<TLookupCombo>(pnlFiltros, "cmbVendedor");
    chkVendedor = NovoWidget<QCheckBox>(pnlFiltros, "chkVendedor");
    cmbTipoContato = NovoWidget<TLookupCombo>(pnlFiltros, "cmbTipoContato");
    chkTipoContato = NovoWidget<QCheckBox>(pnlFiltros, "chkTipoContato");
    cmbStatus = NovoWidget<QComboBox>(pnlFiltros, "cmbStatus");
    cmbStatus->addItems({QStringLiteral("Pendente"), QStringLiteral("Aprovado"), QStringLiteral("Não Aprovado")});
    chkStatus = NovoWidget<QCheckBox>(pnlFiltros, "chkStatus");
    for (QCheckBox* c : {chkVendedor, chkTipoContato, chkStatus})
        c->setText(QStringLiteral("Todos"));
    rdgAgenda = NovoWidget<QGroupBox>(pnlFiltros, "rdgAgenda");
    rdgAgenda->setTitle(QStringLiteral(" Visualizar Agendamentos de Mensagens "));
    rdgAgendaItens = new QButtonGroup(rdgAgenda);
    auto* lRdg = new QGridLayout(rdgAgenda);
    // The position of each text becomes its button id, which AtualizaAgenda converts to
    // TFiltroMensagens. The order must therefore stay that of the enumeration.
    const QStringList itens = {QStringLiteral("Somente Não Lidas"), QStringLiteral("Somente Lidas"),
                               QStringLiteral("Todas as Mensagens"), QStringLiteral("Aguardando Resposta")};
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], rdgAgenda);
        r->setObjectName(QStringLiteral("rdgAgenda%1").arg(i));
        rdgAgendaItens->addButton(r, i);
        // Fills two columns row by row: button 3 goes to row 1, column 1.
        lRdg->addWidget(r, i / 2, i % 2);
    }
    SetItemIndexAgenda(0);
    btnPesquisa = NovoWidget<QPushButton>(pnlFiltros, "btnPesquisa");
    btnPesquisa->setText(QStringLiteral("Pesquisar"));

    auto* lFiltros = new QGridLayout(pnlFiltros);
    lFiltros->addWidget(new QLabel(QStringLiteral("Data Inicial"), pnlFiltros), 0, 0);
    lFiltros->addWidget(dtpDtIni, 1, 0);
    lFiltros->addWidget(new QLabel(QStringLiteral("Data Final"), pnlFiltros), 0, 1);
    lFiltros->addWidget(dtpDtFin, 1, 1);
    lFiltros->addWidget(new QLabel(QStringLiteral("Vendedor:"), pnlFiltros), 0, 2);
    lFiltros->addWidget(chkVendedor, 0, 3);
    lFiltros->addWidget(cmbVendedor, 1, 2, 1, 2);
    lFiltros->addWidget(new QLabel(QStringLiteral("Tipo de Contato:"), pnlFiltros), 0, 4);
    lFiltros->addWidget(chkTipoContato, 0, 5);
    lFiltros->addWidget(cmbTipoContato, 1, 4, 1, 2);
    lFiltros->addWidget(new QLabel(QStringLiteral("Status do Agendamento:"), pnlFiltros), 0, 6);
    lFiltros->addWidget(chkStatus, 0, 7);
    lFiltros->addWidget(cmbStatus, 1, 6, 1, 2);
    lFiltros->addWidget(rdgAgenda, 0, 8, 2, 1);
    lFiltros->addWidget(btnPesquisa, 1, 9);
    lFiltros->setColumnStretch(2, 2);
    lFiltros->setColumnStretch(4, 2);

    // visits
    tbvAgenda = NovoWidget<QTableView>(this, "tbvAgenda");
    DatasetModel* mAgenda = PreparaGrade(tbvAgenda, fDados->qryAgenda, false);
    mAgenda->setColumns({QStringLiteral("DATA"), QStringLiteral("NOMECLI"), QStringLiteral("DESCRICAO"),
                         QStringLiteral("NOMEVENDEDOR"), QStringLiteral("GEROUINTERESSE")});
    mAgenda->setRowStyle([](const Dataset& ds, int linha, const Field&, int role) {
        return corStatus(ds.field(QStringLiteral("APROVADO")).asString(), role, linhaSelecionada(ds, linha));
    });
    // With this policy the grid emits the signal that abreMenuAgenda answers instead of handling
    // the menu itself.
    tbvAgenda->setContextMenuPolicy(Qt::CustomContextMenu);
    pnlDetalheAgenda = NovoWidget<QWidget>(this, "pnlDetalheAgenda");
    lblCodigo = NovoWidget<QLabel>(pnlDetalheAgenda, "lblCodigo");
    lblHoraIni = NovoWidget<QLabel>(pnlDetalheAgenda, "lblHoraIni");
    lblHoraFim = NovoWidget<QLabel>(pnlDetalheAgenda, "lblHoraFim");
    memComentarios = NovoWidget<QPlainTextEdit>(pnlDetalheAgenda, "memComentarios");
    memComentarios->setReadOnly(true);
    memComentarios->setMaximumHeight(80);
    auto* lDetalhe = new QFormLayout(pnlDetalheAgenda);
    lDetalhe->addRow(QStringLiteral("Código"), lblCodigo);
    lDetalhe->addRow(QStringLiteral("Hora Inicial"), lblHoraIni);
    lDetalhe->addRow(QStringLiteral("Hora Término"), lblHoraFim);
    lDetalhe->addRow(QStringLiteral("Comentários"), memComentarios);
    pnlDetalheAgenda->setVisible(false);
    btnExpand = NovoWidget<QPushButton>(this, "btnExpand");
    btnExpand->setText(QStringLiteral("Expandir"));
    tbvInteresses = NovoWidget<QTableView>(this, "tbvInteresses");
    DatasetModel* mInteresses = PreparaGrade(tbvInteresses, fDados->qryAgendaInteresse, false);
    mInteresses->setColumns({QStringLiteral("MODELO"), QStringLiteral("ANO"), QStringLiteral("VALOR"),
                             QStringLiteral("DESTEMPERATURA"), QStringLiteral("DESAQUISICAO"), QStringLiteral("DATACOMPRA")});
    tbvInteresses->setMaximumHeight(110);

    // topics
    tbvTopicos = NovoWidget<QTableView>(this, "tbvTopicos");
    DatasetModel* mTopicos = PreparaGrade(tbvTopicos, fDados->qryTopicos, false);
    mTopicos->setColumns({QStringLiteral("NOMETOPICO")});
    mTopicos->setRowStyle([](const Dataset& ds, int linha, const Field&, int role) {
        return corStatus(ds.field(QStringLiteral("APROVADO")).asString(), role, linhaSelecionada(ds, linha));
    });
    tbvTopicos->setContextMenuPolicy(Qt::CustomContextMenu);
    navTopicos = NovoWidget<QWidget>(this, "navTopicos");
    cmbTopicoAprov = NovoWidget<TLookupCombo>(navTopicos, "cmbTopicoAprov");
    btnIncluiTopico = NovoWidget<QToolButton>(navTopicos, "btnIncluiTopico");
    btnIncluiTopico->setText(QStringLiteral("+"));
    btnIncluiTopico->setToolTip(QStringLiteral("Incluir tópico"));
    btnExcluiTopico = NovoWidget<QToolButton>(navTopicos, "btnExcluiTopico");
    btnExcluiTopico->setText(QStringLiteral("-"));
    btnExcluiTopico->setToolTip(QStringLiteral("Excluir tópico"));
    auto* lNav = new QHBoxLayout(navTopicos);
    lNav->setContentsMargins(0, 0, 0, 0);
    lNav->addWidget(cmbTopicoAprov, 1);
    lNav->addWidget(btnIncluiTopico);
    lNav->addWidget(btnExcluiTopico);

    // messages
    tbvHistorico = NovoWidget<QTableView>(this, "tbvHistorico");
    DatasetModel* mHistorico = PreparaGrade(tbvHistorico, fDados->qryHistorico, false);
    mHistorico->setColumns({QStringLiteral("DATAHIST"), QStringLiteral("HORAHIST"), QStringLiteral("NOMEUSU")});
    // Only messages whose MSGLIDA is "N" are coloured. The fixed "N" passed on borrows the red of
    // a refused visit for an unread message.
    mHistorico->setRowStyle([](const Dataset& ds, int linha, const Field&, int role) {
        if (ds.field(QStringLiteral("MSGLIDA")).asString() != u"N")
            return QVariant();
        return corStatus(QStringLiteral("N"), role, linhaSelecionada(ds, linha));
    });
    pnlObservacoes = NovoWidget<QWidget>(this, "pnlObservacoes");
    memLidos = NovoWidget<QPlainTextEdit>(pnlObservacoes, "memLidos");
    memMensagem = NovoWidget<QPlainTextEdit>(pnlObservacoes, "memMensagem");
    for (QPlainTextEdit* m : {memLidos, memMensagem})
        m->setReadOnly(true);
    auto* lObs = new QFormLayout(pnlObservacoes);
    lObs->addRow(QStringLiteral("Mensagem lida por"), memLidos);
    lObs->addRow(QStringLiteral("Mensagem"), memMensagem);
    pnlObservacoes->setVisible(false);
    btnObservacoes = NovoWidget<QPushButton>(this, "btnObservacoes");
    btnObservacoes->setText(QStringLiteral("       Exibir observações       "));
    btnFeedback = NovoWidget<QPushButton>(this, "btnFeedback");
    btnFeedback->setText(QStringLiteral("    Incluir Feedback ao Tópico"));
    btnLido = NovoWidget<QPushButton>(this, "btnLido");
    btnLido->setText(QStringLiteral("       Marcar como Lido       "));
    btnNaoLido = NovoWidget<QPushButton>(this, "btnNaoLido");
    btnNaoLido->setText(QStringLiteral("       Marcar como Não Lido"));
    // Push buttons in a dialog are auto-default, so Enter in a filter field could press one of
    // them; this switches that off.
    for (QPushButton* b : {btnPesquisa, btnExpand, btnObservacoes, btnFeedback, btnLido, btnNaoLido})
        b->setAutoDefault(false);

    // legend
    auto* legenda = new QHBoxLayout;
    // The texts are read as UTF-8 because some carry accents, which a Latin-1 conversion would
    // garble.
    const auto item = [&](const char* texto, const char* cor) {
        auto* l = new QLabel(QString::fromUtf8(texto), this);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(cor)));
        legenda->addWidget(l);
    };
    item("Aprovados", "green");
    item("Não Aprovados", "red");
    item("Pendentes de Avaliação", "black");
    item("Mensagem Não Lida", "red");
    legenda->addStretch();

    auto* esquerda = new QWidget(this);
    auto* lEsquerda = new QVBoxLayout(esquerda);
    lEsquerda->setContentsMargins(0, 0, 0, 0);
    lEsquerda->addWidget(tbvAgenda, 1);
    lEsquerda->addWidget(pnlDetalheAgenda);
    lEsquerda->addWidget(btnExpand, 0, Qt::AlignLeft);
    lEsquerda->addWidget(tbvInteresses);
    auto* direita = new QWidget(this);
    auto* lDireita = new QVBoxLayout(direita);
    lDireita->setContentsMargins(0, 0, 0, 0);
    lDireita->addWidget(tbvTopicos, 1);
    lDireita->addWidget(navTopicos);
    lDireita->addWidget(tbvHistorico, 2);
    lDireita->addWidget(pnlObservacoes);
    auto* botoesMsg = new QHBoxLayout;
    botoesMsg->addWidget(btnObservacoes);
    botoesMsg->addWidget(btnFeedback);
    botoesMsg->addWidget(btnLido);
    botoesMsg->addWidget(btnNaoLido);
    lDireita->addLayout(botoesMsg);
    auto* divisor = new QSplitter(this);
    divisor->addWidget(esquerda);
    divisor->addWidget(direita);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlFiltros);
    layout->addWidget(divisor, 1);
    layout->addLayout(legenda);

    // menus
    ppmAgenda = new QMenu(this);
    ppmAgenda->setObjectName(QStringLiteral("ppmAgenda"));
    pmiAbreCadastroCliente = ppmAgenda->addAction(QStringLiteral("Abrir Cadastro do Cliente"));
    pmiAbreCadastroCliente->setObjectName(QStringLiteral("pmiAbreCadastroCliente"));
    pmiVisualizarAgendamento = ppmAgenda->addAction(QStringLiteral("Visualizar Agendamento"));
    pmiVisualizarAgendamento->setObjectName(QStringLiteral("pmiVisualizarAgendamento"));
    ppmTopico = new QMenu(this);
    ppmTopico->setObjectName(QStringLiteral("ppmTopico"));
    // The status code travels in the data of the action. The click handler reads it from there,
    // and the context menus compare it with the current status to hide the entry that would change
    // nothing.
    const auto status = [](QMenu* menu, const char* nome, const QString& prefixo, const QString& s) {
        QAction* a = menu->addAction(prefixo + QStringLiteral("\"") + TdmAprovaAgenda::TextoStatus(s) + QStringLiteral("\""));
        a->setObjectName(QString::fromLatin1(nome));
        a->setData(s);
        return a;
    };
    const QString agendamento = QStringLiteral("Definir agendamento como ");
    pmiStatusAprovado = status(ppmAgenda, "pmiStatusAprovado", agendamento, QStringLiteral("A"));
    pmiStatusPendente = status(ppmAgenda, "pmiStatusPendente", agendamento, QStringLiteral("P"));
    pmiStatusNaoAprovado = status(ppmAgenda, "pmiStatusNaoAprovado", agendamento, QStringLiteral("N"));
    const QString topico = QStringLiteral("Definir tópico como ");
    pmiStatusTopAprov = status(ppmTopico, "pmiStatusTopAprov", topico, QStringLiteral("A"));
    pmiStatusTopPend = status(ppmTopico, "pmiStatusTopPend", topico, QStringLiteral("P"));
    pmiStatusTopNaoAprov = status(ppmTopico, "pmiStatusTopNaoAprov", topico, QStringLiteral("N"));

    // the lists and the approver's controls
    ExecutaAcaoDataset([this] {
        // The queries must be open before the combos receive them as lists. An exception from Abre
        // also skips the three calls below.
        fDados->Abre();
        cmbVendedor->setLista(fDados->qryVendedores, QStringLiteral("CODVENDEDOR"), QStringLiteral("NOMEVENDEDOR"));
        cmbTipoContato->setLista(fDados->qryTipoContato, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
        cmbTopicoAprov->setLista(fDados->qryTopicoAprov, QStringLiteral("CODTOPICO"), QStringLiteral("NOMETOPICO"));
    });
    // Only an approver may add or remove topics; the two context menus use the same test for their
    // status entries.
    navTopicos->setVisible(fDados->fAprova() == u"S");
    // The signals are not connected yet, so checking the boxes does not disable the combos; that
    // is done by hand below.
    chkVendedor->setChecked(true);
    chkTipoContato->setChecked(true);
    cmbVendedor->setEnabled(false);
    cmbTipoContato->setEnabled(false);
    cmbStatus->setCurrentIndex(0);
    atualizaBotoesMensagem();

    connect(chkVendedor, &QCheckBox::toggled, cmbVendedor, [this](bool on) { cmbVendedor->setEnabled(!on); });
    connect(chkTipoContato, &QCheckBox::toggled, cmbTipoContato, [this](bool on) { cmbTipoContato->setEnabled(!on); });
    connect(chkStatus, &QCheckBox::toggled, cmbStatus, [this](bool on) { cmbStatus->setEnabled(!on); });
    connect(btnPesquisa, &QPushButton::clicked, this, &TfrmAprovaAgenda::AtualizaAgenda);
    connect(btnFeedback, &QPushButton::clicked, this, &TfrmAprovaAgenda::btnFeedbackClick);
    connect(btnLido, &QPushButton::clicked, this, &TfrmAprovaAgenda::btnLidoClick);
    connect(btnNaoLido, &QPushButton::clicked, this, &TfrmAprovaAgenda::btnNaoLidoClick);
    connect(btnExpand, &QPushButton::clicked, this, &TfrmAprovaAgenda::btnExpandClick);
    connect(btnObservacoes, &QPushButton::clicked, this, &TfrmAprovaAgenda::btnObservacoesClick);
    connect(btnIncluiTopico, &QToolButton::clicked, this, &TfrmAprovaAgenda::btnIncluiTopicoClick);
    connect(btnExcluiTopico, &QToolButton::clicked, this, &TfrmAprovaAgenda::btnExcluiTopicoClick);
    connect(tbvAgenda, &QWidget::customContextMenuRequested, this, &TfrmAprovaAgenda::abreMenuAgenda);
    connect(tbvTopicos, &QWidget::customContextMenuRequested, this, &TfrmAprovaAgenda::abreMenuTopico);
    // Moving to another record refreshes the panels beside the grids, whether the user or a
    // relocation moved it.
    connect(fDados->qryAgenda, &Dataset::recordChanged, this, &TfrmAprovaAgenda::atualizaDetalheAgenda);
    connect(fDados->qryHistorico, &Dataset::recordChanged, this, [this] {
        atualizaBotoesMensagem();
        atualizaObservacoes();
    });
    // The menu acts on the record that is current when the entry is chosen; a code of 0 means
    // there is none.
    connect(pmiAbreCadastroCliente, &QAction::triggered, this, [this] {
        if (fDados->CodHistAtual() != 0)
            AbreCadastroCliente(this, fDados->qryAgenda->field(QStringLiteral("CODCLI")).value());
    });
    connect(pmiVisualizarAgendamento, &QAction::triggered, this, [this] {
        if (const qint64 codHist = fDados->CodHistAtual())
            MostraVisualizacaoAgendamentoModal(this, codHist);
    });
    // Each action is captured by value, so every connection keeps its own pointer after the loop
    // has moved on.
    for (QAction* a : {pmiStatusAprovado, pmiStatusPendente, pmiStatusNaoAprovado})
        connect(a, &QAction::triggered, this, [this, a] { StatusAgendamentoClick(a->data().toString()); });
    for (QAction* a : {pmiStatusTopAprov, pmiStatusTopPend, pmiStatusTopNaoAprov})
        connect(a, &QAction::triggered, this, [this, a] { StatusTopicoClick(a->data().toString()); });
}

// The global is cleared only if it refers to this form, so destroying another instance leaves it
// untouched.
TfrmAprovaAgenda::~TfrmAprovaAgenda()
{
    if (frmAprovaAgenda == this)
        frmAprovaAgenda = nullptr;
}

// Gives -1 when no button is checked; AtualizaAgenda brings that back into range.
int TfrmAprovaAgenda::ItemIndexAgenda() const
{
    return rdgAgendaItens->checkedId();
}

// An index without a button is ignored and the earlier choice stays.
void TfrmAprovaAgenda::SetItemIndexAgenda(int indice)
{
    if (QAbstractButton* b = rdgAgendaItens->button(indice))
        b->setChecked(true);
}

// Only the first showing sets filters and searches; a later one keeps what the user has chosen.
// Values that the opening functions set must be in place before this runs.
void TfrmAprovaAgenda::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (fMostrado)
        return;
    fMostrado = true;
    // Opened for one visit, whose code is Tag. All statuses and all messages are included, so that
    // neither filter hides it; the dates are those set by the caller. The search must come before
    // Localiza, which looks among the loaded rows.
    if (Tag != 0) {
        chkStatus->setChecked(true);
        cmbStatus->setEnabled(false);
        SetItemIndexAgenda(fmTodasMensagens);
        AtualizaAgenda();
        ExecutaAcaoDataset([this] { fDados->Localiza(Tag); });
        return;
    }
    // With DIASRETROGO at 30 the period runs from 30 days ago to today. A setting that is not a
    // whole number leaves ok false, and the period is today alone.
    bool ok = false;
    const int dias = dmConexoes->DefineConfiguracao(Configuracoes::DIASRETROGO).trimmed().toInt(&ok);
    dtpDtIni->setDate(QDate::currentDate().addDays(ok ? -dias : 0));
    dtpDtFin->setDate(QDate::currentDate());
    // Without gConsulta nothing is searched until the user presses Pesquisar.
    if (gConsulta)
        AtualizaAgenda();
}

// Turns the filter widgets into one TFiltroAprovacao, reloads the visits, brings the side panels
// up to date and finally adjusts the alert in the menu. relocaliza calls it too, so every change
// to a status or a message also renews that alert.
void TfrmAprovaAgenda::AtualizaAgenda()
{
    TFiltroAprovacao f;
    f.DtIni = dtpDtIni->date();
    f.DtFim = dtpDtFin->date();
    f.Vendedor = chkVendedor->isChecked() ? QVariant() : cmbVendedor->valor();
    f.TpContato = chkTipoContato->isChecked() ? QVariant() : cmbTipoContato->valor();
    f.Status = chkStatus->isChecked() ? QString() : kStatus.value(cmbStatus->currentIndex());
    // No checked button gives -1, which is raised to 0, the first choice, so the conversion stays
    // within the four choices.
    f.Mensagens = TFiltroMensagens(qBound(0, ItemIndexAgenda(), 3));
    TFrmAguardeProgresso progresso(QStringLiteral("Atualizando consulta..."), 7, 0);
    progresso.show();
    // Override cursors are stacked, so each path out of the stretch below must reach the matching
    // restoreOverrideCursor, or the wait cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExecutaAcaoDataset([&] {
        progresso.AlimentaBarraProgresso(1);
        fDados->AtualizaAgenda(f);
        progresso.AlimentaBarraProgresso(7);
    });
    QApplication::restoreOverrideCursor();
    progresso.close();
    // The panels are filled directly as well as through recordChanged, so they do not depend on
    // the reload having emitted that signal.
    atualizaDetalheAgenda();
    atualizaBotoesMensagem();
    atualizaObservacoes();
    ExecutaAcaoDataset([this] { avisaMenu(); });
}

// Starts the menu's alert timer while the approval control is on and something waits, either an
// unread message or a visit to approve. Otherwise it stops the timer and sets the button back to
// auto-raise. Without a menu form there is nothing to do.
void TfrmAprovaAgenda::avisaMenu()
{
    if (!FrmMenu)
        return;
    const bool controla = verdadeiro(dmConexoes->DefineConfiguracao(Configuracoes::CONTROLAAPROVAVISITA));
    // The second check runs only when the control is on and no message is pending, because the
    // evaluation stops at the first answer that settles it.
    if (controla && (MensagemPendente() || ExistemAgendamentosPendentesAprovacao())) {
        FrmMenu->tmrMsgPendente->start();
    } else {
        FrmMenu->tmrMsgPendente->stop();
        FrmMenu->btnAprovAgenda->setAutoRaise(true);
    }
}

// Without a current visit the fields are emptied, so they never keep the data of an earlier one.
// Times are cut to hours and minutes: "08:30:00" shows as "08:30".
void TfrmAprovaAgenda::atualizaDetalheAgenda()
{
    const bool linha = fDados->CodHistAtual() != 0;
    const auto campo = [this](const char* nome) {
        return fDados->qryAgenda->field(QString::fromLatin1(nome)).asString();
    };
    lblCodigo->setText(linha ? campo("CODHIST") : QString());
    lblHoraIni->setText(linha ? campo("HORA_INI").left(5) : QString());
    lblHoraFim->setText(linha ? campo("HORA_FIM").left(5) : QString());
    memComentarios->setPlainText(linha ? linhas(campo("HISTORICO")) : QString());
}

// Just one of the two buttons is visible at a time. An unread message shows btnLido and a read one
// btnNaoLido; with no message btnLido stays in place but disabled.
void TfrmAprovaAgenda::atualizaBotoesMensagem()
{
    const bool mensagem = fDados->CodMensagemAtual() != 0;
    const bool naoLida = fDados->MensagemAtualNaoLida();
    btnLido->setVisible(!mensagem || naoLida);
    btnNaoLido->setVisible(mensagem && !naoLida);
    btnLido->setEnabled(mensagem);
    btnNaoLido->setEnabled(mensagem);
}

// Both texts are emptied when no message is current. The panel is filled even while hidden, so it
// is right as soon as it is opened.
void TfrmAprovaAgenda::atualizaObservacoes()
{
    const bool mensagem = fDados->CodMensagemAtual() != 0;
    memLidos->setPlainText(mensagem ? fDados->qryHistorico->field(QStringLiteral("LIDOS")).asString() : QString());
    memMensagem->setPlainText(mensagem ? linhas(fDados->qryHistorico->field(QStringLiteral("OBS")).asString()) : QString());
}

// Reloading can move the current rows, so the caller must read the codes before calling. A code of
// 0 for the topic or the message means that there is none to return to.
void TfrmAprovaAgenda::relocaliza(qint64 codHist, qint64 codigoTopico, qint64 codMensagem)
{
    AtualizaAgenda();
    ExecutaAcaoDataset([&] { fDados->Localiza(codHist, codigoTopico, codMensagem); });
}

// Returns true only once the message is written. No topic, a cancelled dialog, a failed write and
// a returned code of 0 all give false. CodTopicoAtual is the topic the message is written to,
// while CodigoTopicoAtual serves to find the topic row again after the reload.
bool TfrmAprovaAgenda::IncluiFeedback()
{
    const qint64 codHist = fDados->CodHistAtual();
    const qint64 codTop = fDados->CodTopicoAtual();
    const qint64 codigoTopico = fDados->CodigoTopicoAtual();
    if (codTop == 0) {
        Informa(QStringLiteral("Não existem Tópicos de Aprovação vinculados ao agendamento.") + QChar(13) +
                QStringLiteral("Operação cancelada."));
        return false;
    }
    QString texto;
    {
        // The block destroys the dialog before the write and the next question; the text is copied
        // out while it still exists.
        TfrmLancaMsg dialogo(this);
        if (dialogo.exec() != QDialog::Accepted)
            return false;
        texto = dialogo.memObs->toPlainText();
    }
    qint64 codigo = 0;
    if (!ExecutaAcaoDataset([&] { codigo = fDados->IncluiFeedback(codHist, codTop, texto); }) || codigo == 0)
        return false;
    // The message is already stored at this point. Declining the e-mail, or a failure in sending
    // it, does not undo it or change the result.
    if (Confirma(QStringLiteral("Deseja enviar um e-mail aos usuários vinculados ao vendedor do agendamento "
                                "selecionado referente à nova mensagem?"))) {
        ExecutaAcaoDataset([&] {
            // The window is created at the first report because the total is known only then, so
            // no window appears when nothing is reported. The pointer destroys it on leaving, also
            // after an exception.
            std::unique_ptr<TFrmAguardeProgresso> progresso;
            fDados->EnviaEmailsFeedback(codHist, [&](int linha, int total) {
                if (!progresso) {
                    progresso = std::make_unique<TFrmAguardeProgresso>(QStringLiteral("Enviando e-mails..."), total, 0);
                    progresso->show();
                }
                progresso->AlimentaBarraProgresso(linha);
            });
        });
    }
    relocaliza(codHist, codigoTopico, codigo);
    return true;
}

void TfrmAprovaAgenda::btnFeedbackClick()
{
    IncluiFeedback();
}

// Marks the message that was current at the click. Its codes are read first because IncluiFeedback
// moves to the message it creates. With message 7 selected and a new message 9, 7 is marked and
// selected again. Declining or cancelling the feedback does not stop the marking.
void TfrmAprovaAgenda::btnLidoClick()
{
    const qint64 codMensagem = fDados->CodMensagemAtual();
    if (codMensagem == 0)
        return;
    const qint64 codHist = fDados->CodHistAtual();
    const qint64 codigoTopico = fDados->CodigoTopicoAtual();
    if (Confirma(QStringLiteral("Deseja incluir um novo Feedback ao tópico?")))
        IncluiFeedback();
    ExecutaAcaoDataset([&] { fDados->MarcaLido(codMensagem, 1); });
    relocaliza(codHist, codigoTopico, codMensagem);
}

// The grids are reloaded only when MarcaNaoLido reports a change; otherwise the rows and the
// selection stay as they are.
void TfrmAprovaAgenda::btnNaoLidoClick()
{
    const qint64 codMensagem = fDados->CodMensagemAtual();
    if (codMensagem == 0)
        return;
    const qint64 codHist = fDados->CodHistAtual();
    const qint64 codigoTopico = fDados->CodigoTopicoAtual();
    bool marcou = false;
    ExecutaAcaoDataset([&] { marcou = fDados->MarcaNaoLido(codMensagem); });
    if (marcou)
        relocaliza(codHist, codigoTopico, codMensagem);
}

// The flag is flipped first, and the panel and the caption both follow it, so they cannot
// disagree.
void TfrmAprovaAgenda::btnExpandClick()
{
    fExpAgenda = !fExpAgenda;
    pnlDetalheAgenda->setVisible(fExpAgenda);
    btnExpand->setText(fExpAgenda ? QStringLiteral("Recolher") : QStringLiteral("Expandir"));
}

// Without a current message the click is ignored, and the panel stays open or closed as it was.
void TfrmAprovaAgenda::btnObservacoesClick()
{
    if (fDados->CodMensagemAtual() == 0)
        return;
    fExpandiu = !fExpandiu;
    pnlObservacoes->setVisible(fExpandiu);
    btnObservacoes->setText(fExpandiu ? QStringLiteral("       Esconder observações ")
                                      : QStringLiteral("       Exibir observações       "));
}

// Needs a current visit, at least one registered topic and a choice in the combo; an empty choice
// converts to 0 and ends here. Only the topics are refreshed afterwards, so the visit stays
// selected.
void TfrmAprovaAgenda::btnIncluiTopicoClick()
{
    const qint64 codHist = fDados->CodHistAtual();
    if (codHist == 0)
        return;
    if (fDados->qryTopicoAprov->isEmpty()) {
        Informa(QStringLiteral("Não existem Tópicos de Aprovação cadastrados. Operação cancelada."));
        return;
    }
    const qint64 codTop = cmbTopicoAprov->valor().toLongLong();
    if (codTop <= 0)
        return;
    bool incluiu = false;
    ExecutaAcaoDataset([&] { incluiu = fDados->AdicionaTopico(codHist, codTop); });
    if (incluiu)
        ExecutaAcaoDataset([this] { fDados->qryTopicos->refresh(); });
}

// Works on the code of the topic's row in this visit, not on that of the registered topic as the
// inclusion does. The topics are refreshed only if a row was removed.
void TfrmAprovaAgenda::btnExcluiTopicoClick()
{
    const qint64 codigo = fDados->CodigoTopicoAtual();
    if (codigo == 0)
        return;
    bool removeu = false;
    ExecutaAcaoDataset([&] { removeu = fDados->RemoveTopico(codigo); });
    if (removeu)
        ExecutaAcaoDataset([this] { fDados->qryTopicos->refresh(); });
}

// Approving a visit that is pending or refused and has unread messages asks the three-way
// question, which also serves as the confirmation. Any other change asks a plain yes or no. For
// example, "P" to "N" never looks for unread messages, because the first condition already fails.
void TfrmAprovaAgenda::StatusAgendamentoClick(const QString& Status)
{
    const qint64 codHist = fDados->CodHistAtual();
    if (codHist == 0)
        return;
    const QString atual = fDados->qryAgenda->field(QStringLiteral("APROVADO")).asString();
    bool marcaLidas = false;
    if (Status == u"A" && (atual == u"N" || atual == u"P") && fDados->ExistemNaoLidas(codHist)) {
        const QMessageBox::StandardButton r = perguntaMarcaLidas(
            this, QStringLiteral("Existem mensagens não lidas nesse apontamento.") + QChar(13) +
                      QStringLiteral("Deseja alterar todas elas para mensagens lidas?"));
        if (r == QMessageBox::Cancel)
            return;
        // Yes approves and marks the messages as read; No still approves but leaves them unread.
        marcaLidas = r == QMessageBox::Yes;
    } else if (!Confirma(QStringLiteral("Deseja alterar o status do agendamento selecionado para ") + fraseStatus(Status) +
                         QStringLiteral("?"))) {
        return;
    }
    ExecutaAcaoDataset([&] { fDados->AlteraStatusAgendamento(Status, codHist, marcaLidas); });
    // Goes back to the visit alone, since no topic or message was involved.
    relocaliza(codHist, 0, 0);
}

// Follows the steps of StatusAgendamentoClick for one topic, but the unread messages are looked
// for in that topic only, so those of other topics do not bring up the three-way question.
void TfrmAprovaAgenda::StatusTopicoClick(const QString& Status)
{
    const qint64 codHist = fDados->CodHistAtual();
    const qint64 codigo = fDados->CodigoTopicoAtual();
    if (codigo == 0)
        return;
    const QString atual = fDados->qryTopicos->field(QStringLiteral("APROVADO")).asString();
    const QString nome = fDados->qryTopicos->field(QStringLiteral("NOMETOPICO")).asString();
    bool marcaLidas = false;
    if (Status == u"A" && (atual == u"N" || atual == u"P") && fDados->ExistemNaoLidas(codHist, fDados->CodTopicoAtual())) {
        const QMessageBox::StandardButton r = perguntaMarcaLidas(
            this, QStringLiteral("Existem mensagens não lidas nesse tópico.") + QChar(13) +
                      QStringLiteral("Deseja alterar todas elas para mensagens lidas?"));
        if (r == QMessageBox::Cancel)
            return;
        marcaLidas = r == QMessageBox::Yes;
    } else if (!Confirma(QStringLiteral("Deseja alterar o status do tópico ") + nome + QStringLiteral(" para ") +
                         fraseStatus(Status) + QStringLiteral("?"))) {
        return;
    }
    ExecutaAcaoDataset([&] { fDados->AlteraStatusTopico(Status, codigo, marcaLidas); });
    // The visit and the topic are selected again after the reload; 0 leaves the message open.
    relocaliza(codHist, codigo, 0);
}

// Opens no menu without a current visit. Someone who is not an approver sees no status entries,
// and an approver does not see the current status: a visit at "P" offers only "A" and "N". The
// entries are set at each opening because both can differ from visit to visit.
void TfrmAprovaAgenda::abreMenuAgenda(const QPoint& ponto)
{
    if (fDados->CodHistAtual() == 0)
        return;
    const bool aprova = fDados->fAprova() == u"S";
    const QString atual = fDados->qryAgenda->field(QStringLiteral("APROVADO")).asString();
    for (QAction* a : {pmiStatusAprovado, pmiStatusPendente, pmiStatusNaoAprovado})
        a->setVisible(aprova && a->data().toString() != atual);
    // The grid reports the point relative to its viewport, so that is the widget to map from;
    // mapping from the grid itself would shift the menu by the headers.
    ppmAgenda->popup(tbvAgenda->viewport()->mapToGlobal(ponto));
}

// Works like the menu of the visits, but compares with the status of the current topic.
void TfrmAprovaAgenda::abreMenuTopico(const QPoint& ponto)
{
    if (fDados->CodigoTopicoAtual() == 0)
        return;
    const bool aprova = fDados->fAprova() == u"S";
    const QString atual = fDados->qryTopicos->field(QStringLiteral("APROVADO")).asString();
    for (QAction* a : {pmiStatusTopAprov, pmiStatusTopPend, pmiStatusTopNaoAprov})
        a->setVisible(aprova && a->data().toString() != atual);
    ppmTopico->popup(tbvTopicos->viewport()->mapToGlobal(ponto));
}

// Unread messages come first: when both conditions hold, only they are reported, and the visits
// awaiting approval appear once no message is pending.
TAvisoAprovacao AvisoAprovacaoAtual()
{
    if (MensagemPendente())
        return TAvisoAprovacao::MensagensNaoLidas;
    if (ExistemAgendamentosPendentesAprovacao())
        return TAvisoAprovacao::PendentesAprovacao;
    return TAvisoAprovacao::Nenhum;
}

// An open form is brought to the front with its filters unchanged, and Aviso is then ignored.
// Otherwise the form runs modally and is deleted on return, where its destructor clears the
// global.
void AbreAprovacaoAgenda(QWidget* Dono, TAvisoAprovacao Aviso)
{
    if (frmAprovaAgenda) {
        frmAprovaAgenda->raise();
        frmAprovaAgenda->activateWindow();
        return;
    }
    TfrmAprovaAgenda* form = nullptr;
    // The form is built inside the guarded action because its constructor reads the database; when
    // that fails nothing is shown and the global stays null.
    if (!ExecutaAcaoDataset([&] { form = new TfrmAprovaAgenda(Dono); }))
        return;
    frmAprovaAgenda = form;
    form->Tag = 0;
    switch (Aviso) {
    // The message filter stays at its starting choice, unread only, and the status filter is
    // lifted, so unread messages are found whatever the status of their visit.
    case TAvisoAprovacao::MensagensNaoLidas:
        form->gConsulta = true;
        form->chkStatus->setChecked(true);
        form->cmbStatus->setEnabled(false);
        break;
    // The reverse case: the status stays at Pendente from the constructor, and the message filter
    // is widened so that visits without unread messages are not left out.
    case TAvisoAprovacao::PendentesAprovacao:
        form->SetItemIndexAgenda(fmTodasMensagens);
        form->gConsulta = true;
        break;
    case TAvisoAprovacao::Nenhum:
        form->gConsulta = false;
        break;
    }
    // exec shows the form, and that triggers showEvent; Tag, gConsulta and the filters must all be
    // set before this call.
    form->exec();
    delete form;
}

// Opens the form on one visit by narrowing the period to its date and passing its code in Tag,
// which makes showEvent search and select it. Data must be the day of the visit, or the search
// leaves it out. If the form is already open, it is only raised and keeps its own search.
void MostraAprovacaoDaVisita(QWidget* Dono, qint64 CodHist, const QDate& Data)
{
    if (frmAprovaAgenda) {
        frmAprovaAgenda->raise();
        return;
    }
    TfrmAprovaAgenda* form = nullptr;
    if (!ExecutaAcaoDataset([&] { form = new TfrmAprovaAgenda(Dono); }))
        return;
    frmAprovaAgenda = form;
    form->Tag = CodHist;
    form->dtpDtIni->setDate(Data);
    form->dtpDtFin->setDate(Data);
    form->gConsulta = true;
    form->exec();
    delete form;
}

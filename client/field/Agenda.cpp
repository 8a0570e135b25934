/*
 * Shows the agenda of visits: seller and customer filters and a calendar on the left, a day
 * planner on the right. A change in a filter or in the calendar only starts a timer, so several
 * changes in one go cause one reload. The reload reads the visits through dmAgenda, moves the
 * planner to the selected days and builds the planner's items together with fVisitas, a list with
 * the same indexes. Clicks arrive as an index into that list, while menu actions keep the visit's
 * code, which survives a reload. Actions that change a visit end by reloading.
 */
#include "Agenda.h"

#include "CalendarioDias.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "BaixaApontamento.h"
#include "NovoApontamento.h"
#include "OfertaSincronizador.h"
#include "PlanejadorDia.h"
#include "Query.h"
#include "VarGlobais.h"
#include "dmConsGerais.h"
#include "uDMConexoes.h"
#include <QCoreApplication>

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

using corvane::db::Query;

TfrmAgenda* frmAgenda = nullptr;

namespace {

const char* const kTela = "TfrmAgenda";

// A colour written as Windows writes it, $BBGGRR.
QColor corBgr(quint32 bgr)
{
    // The lowest byte is red: 0xFFE2A6 gives red 0xA6, green 0xE2 and blue 0xFF, a light blue.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Caption and colours that replace the normal ones for a contact category. Cor alone decides
// whether colours are replaced; when it is 0, Cor2 is not looked at.
struct CoresCategoria {
    const char* Categoria;
    const char* Legenda; // UTF-8
    quint32 Cor, Cor2;   // 0: unchanged
};
// Categoria is compared with the CATCONTATO column. A category that is not listed keeps the time
// and seller caption and the default blue.
const CoresCategoria kCategorias[] = {
    {"M", "MALA DIRETA", 0xAA77DD, 0xAABFDD},
    {"T", "AÇÃO DE TELEMARKETING", 0, 0},
    {"E", "ENVIO DE E-MAIL", 0, 0},
    {"S", "ENVIO DE SMS", 0xC7BA45, 0xA59932},
    {"L", "LEMBRETE DE INTERESSE DE COMPRA", 0x555555, 0xA8A8A8},
};

struct ItemLegenda {
    const char* Texto;
    QColor Cor;
};

QString naoDisponivel(const char* tela)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(tela), MensagemTelaIndisponivel());
}

// The control stays visible but disabled, and the tooltip tells the user why.
void desativa(QWidget* w, const QString& dica)
{
    w->setEnabled(false);
    w->setToolTip(dica);
}

// An action's tooltip shows inside a menu only if the menu has setToolTipsVisible(true), so both
// menus of this screen set it.
void desativa(QAction* a, const QString& dica)
{
    a->setEnabled(false);
    a->setToolTip(dica);
}

} // namespace

QString MensagemTelaIndisponivel()
{
    return QStringLiteral("tela ainda não disponível nesta versão.");
}

TfrmAgenda::TfrmAgenda(QWidget* AOwner)
    : QWidget(AOwner)
{
    setObjectName(QStringLiteral("frmAgenda"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The global pointer refers to the screen created last; the destructor clears it.
    frmAgenda = this;

    // Created before the navigation pane, whose signals start it. With interval 0 and a single
    // shot it fires once, when control returns to the event loop, so a burst of signals ends in
    // one reload.
    fRecarga = new QTimer(this);
    fRecarga->setSingleShot(true);
    fRecarga->setInterval(0);
    connect(fRecarga, &QTimer::timeout, this, [this] { CalendarioDaySelect(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must run before the next line, because it creates NavPane.
    criaNavegacao();
    layout->addWidget(NavPane);

    auto* direita = new QWidget(this);
    auto* colunas = new QVBoxLayout(direita);
    colunas->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(direita, 1);

    // the visit's panel: legend and the two buttons
    pnDadosApontamento = new QGroupBox(QStringLiteral("Dados do Apontamento"), direita);
    pnDadosApontamento->setObjectName(QStringLiteral("pnDadosApontamento"));
    auto* dados = new QHBoxLayout(pnDadosApontamento);
    // These colours are set apart from the ones montaItens paints with, so a change of colour
    // there does not reach the legend.
    const ItemLegenda legendas[] = {
        {"Abertos", corBgr(0xFFE2A6)},
        {"Baixados", QColor(0x90, 0xEE, 0x90)},
        {"Baixados e Reagendados", corBgr(0x00E1BF)},
        {"Cancelados", Qt::red},
        {"E-Mail / SMS", corBgr(0xA59932)},
        {"Lembrete de interesse de compra", Qt::gray},
        {"Mala Direta", corBgr(0xAA99DD)},
    };
    for (const ItemLegenda& l : legendas) {
        auto* marca = new QLabel(pnDadosApontamento);
        marca->setFixedSize(14, 14);
        marca->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #777;").arg(l.Cor.name()));
        dados->addWidget(marca);
        dados->addWidget(new QLabel(QString::fromUtf8(l.Texto), pnDadosApontamento));
        dados->addSpacing(6);
    }
    dados->addStretch(1);
    btnBaixarApontamento = new QPushButton(QStringLiteral("Baixar Apontamento"), pnDadosApontamento);
    btnBaixarApontamento->setObjectName(QStringLiteral("btnBaixarApontamento"));
    btnAlterarApontamento = new QPushButton(QStringLiteral("Alterar Apontamento"), pnDadosApontamento);
    btnAlterarApontamento->setObjectName(QStringLiteral("btnAlterarApontamento"));
    dados->addWidget(btnBaixarApontamento);
    dados->addWidget(btnAlterarApontamento);
    Label16 = new QLabel(QStringLiteral("<a href=\"ajuda\">Ajuda</a>"), pnDadosApontamento);
    Label16->setObjectName(QStringLiteral("Label16"));
    dados->addWidget(Label16);
    // The label's link has no real address; activating it opens the help page named here.
    connect(Label16, &QLabel::linkActivated, this, [] { AbreAjuda(QStringLiteral("dadapo.html")); });
    connect(btnBaixarApontamento, &QPushButton::clicked, this, &TfrmAgenda::btnBaixarApontamentoClick);
    connect(btnAlterarApontamento, &QPushButton::clicked, this, &TfrmAgenda::btnAlterarApontamentoClick);
    colunas->addWidget(pnDadosApontamento);

    Pagina = new QStackedWidget(direita);
    Pagina->setObjectName(QStringLiteral("Pagina"));
    colunas->addWidget(Pagina, 1);
    TabSheet1 = new QWidget(Pagina);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet4 = new QWidget(Pagina);
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    tbGerenteOnline = new QWidget(Pagina);
    tbGerenteOnline->setObjectName(QStringLiteral("tbGerenteOnline"));
    // The order must match the items of NavPane, since NavPaneChange uses the same index for both:
    // 0 agenda, 1 visits by period, 2 Gerente Online.
    Pagina->addWidget(TabSheet1);
    Pagina->addWidget(TabSheet4);
    Pagina->addWidget(tbGerenteOnline);
    criaPlanejador();

    // Connected last because NavPaneChange uses Pagina and pnDadosApontamento, and filling the
    // tool box already changes its current page.
    connect(NavPane, &QToolBox::currentChanged, this, [this] { NavPaneChange(); });
}

TfrmAgenda::~TfrmAgenda()
{
    // If another instance has been created since, the pointer belongs to it and is left alone.
    if (frmAgenda == this)
        frmAgenda = nullptr;
}

// Builds the left pane: the agenda page with filters, calendar and buttons, and two disabled pages
// that keep the indexes aligned with Pagina.
void TfrmAgenda::criaNavegacao()
{
    NavPane = new QToolBox(this);
    NavPane->setObjectName(QStringLiteral("NavPane"));
    NavPane->setFixedWidth(300);

    nvpAgenda = new QWidget(NavPane);
    nvpAgenda->setObjectName(QStringLiteral("nvpAgenda"));
    auto* pagina = new QVBoxLayout(nvpAgenda);
    pagina->setContentsMargins(0, 0, 0, 0);
    pnCalendario = new QWidget(nvpAgenda);
    pnCalendario->setObjectName(QStringLiteral("pnCalendario"));
    pagina->addWidget(pnCalendario);
    pagina->addStretch(1);

    auto* coluna = new QVBoxLayout(pnCalendario);
    // Adds a label, a combo and its clear button. The combo is stored through the reference
    // parameter, so the call itself fills cmbVendedor or cmbCliente.
    auto filtro = [this, coluna](const QString& rotulo, const char* nome, TLookupCombo*& combo) {
        coluna->addWidget(new QLabel(rotulo, pnCalendario));
        auto* linha = new QHBoxLayout;
        combo = new TLookupCombo(pnCalendario);
        combo->setObjectName(QLatin1String(nome));
        combo->setMinimumContentsLength(12);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto* limpa = new QToolButton(pnCalendario);
        // Skipping 3 characters drops the "cmb" prefix: cmbVendedor gives btnLimpaVendedor.
        limpa->setObjectName(QStringLiteral("btnLimpa") + QLatin1String(nome + 3));
        limpa->setText(QStringLiteral("×"));
        limpa->setToolTip(QStringLiteral("Todos"));
        // An empty value means no filter. The combo is the context object, so the connection ends
        // if the combo is destroyed.
        connect(limpa, &QToolButton::clicked, combo, [combo] { combo->setValor({}); });
        connect(combo, &TLookupCombo::valorAlterado, this, &TfrmAgenda::agendaRecarga);
        linha->addWidget(combo, 1);
        linha->addWidget(limpa);
        coluna->addLayout(linha);
    };
    filtro(QStringLiteral("Vendedor"), "cmbVendedor", cmbVendedor);
    filtro(QStringLiteral("Cliente"), "cmbCliente", cmbCliente);
    // Without the shared data module the combos are still created, but have no list behind them.
    if (dmConsultasGerais) {
        cmbVendedor->setLista(dmConsultasGerais->QVendedores, QStringLiteral("CODVENDEDOR"), QStringLiteral("NOMEVENDEDOR"));
        cmbCliente->setLista(dmConsultasGerais->qCliente, QStringLiteral("CODCLI"), QStringLiteral("NOMECLI"));
        // the lists are reopened for another user after a switch: the agenda follows him
        connect(dmConsultasGerais->QVendedores, &corvane::db::Dataset::resetDone, this, [this] {
            // Before the first display there is nothing to refresh, as FormShow does its own load.
            if (fMostrado)
                agendaRecarga();
        });
    }

    Calendario = new TCalendarioDias(pnCalendario);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    coluna->addWidget(Calendario);
    // Changing days and turning the page can come from the same click; both go to the timer and so
    // cost one load.
    connect(Calendario, &TCalendarioDias::diasSelecionadosAlterados, this, &TfrmAgenda::agendaRecarga);
    connect(Calendario, &QCalendarWidget::currentPageChanged, this, &TfrmAgenda::agendaRecarga);

    btnHoje = new QToolButton(pnCalendario);
    btnHoje->setObjectName(QStringLiteral("btnHoje"));
    btnHoje->setAutoRaise(true);
    btnHoje->setText(QStringLiteral("Hoje ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The date is read at the click, and one day is selected.
    connect(btnHoje, &QToolButton::clicked, this, [this] { Calendario->selecionaDias(QDate::currentDate(), 1); });
    coluna->addWidget(btnHoje, 0, Qt::AlignHCenter);

    auto* botoes = new QHBoxLayout;
    SpeedButton1 = new QToolButton(pnCalendario);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Novo Apontamento"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button has no action of its own: pressing it opens the menu at once.
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);
    ppmNovoApont = new QMenu(SpeedButton1);
    ppmNovoApont->setObjectName(QStringLiteral("ppmNovoApont"));
    pmiIndApont = ppmNovoApont->addAction(QStringLiteral("Apontamento Individual"));
    pmiIndApont->setObjectName(QStringLiteral("pmiIndApont"));
    pmiRotaApont = ppmNovoApont->addAction(QStringLiteral("Apontamento por Rotas"));
    pmiRotaApont->setObjectName(QStringLiteral("pmiRotaApont"));
    // Qt hides action tooltips in menus by default, and the reason why the route entry is disabled
    // would not be seen.
    ppmNovoApont->setToolTipsVisible(true);
    SpeedButton1->setMenu(ppmNovoApont);
    connect(pmiIndApont, &QAction::triggered, this, &TfrmAgenda::pmiIndApontClick);
    desativa(pmiRotaApont, naoDisponivel("Apontamento por rotas"));
    btnMapa = new QToolButton(pnCalendario);
    btnMapa->setObjectName(QStringLiteral("btnMapa"));
    btnMapa->setText(QStringLiteral("Mapa"));
    desativa(btnMapa, naoDisponivel("Visitas no mapa"));
    botoes->addWidget(SpeedButton1, 1);
    botoes->addWidget(btnMapa);
    coluna->addLayout(botoes);

    nvpVisitasPeriodo = new QWidget(NavPane);
    nvpVisitasPeriodo->setObjectName(QStringLiteral("nvpVisitasPeriodo"));
    nvpGerenteOnline = new QWidget(NavPane);
    nvpGerenteOnline->setObjectName(QStringLiteral("nvpGerenteOnline"));
    NavPane->addItem(nvpAgenda, QStringLiteral("Agenda"));
    NavPane->addItem(nvpVisitasPeriodo, QStringLiteral("Visitas por período"));
    NavPane->addItem(nvpGerenteOnline, QStringLiteral("Gerente Online"));
    // The page cannot be opened, but its place is needed to keep the later index in step with
    // Pagina.
    NavPane->setItemEnabled(1, false);
    NavPane->setItemToolTip(1, naoDisponivel("Visitas por período"));
    NavPane->setItemEnabled(2, false);
    NavPane->setItemToolTip(2, naoDisponivel("Gerente Online"));
}

// Builds the day planner and its context menu and connects the planner's signals to the handlers
// below.
void TfrmAgenda::criaPlanejador()
{
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    DBPlanner1 = new TPlanejadorDia(TabSheet1);
    DBPlanner1->setObjectName(QStringLiteral("DBPlanner1"));
    layout->addWidget(DBPlanner1);
    // The planner asks for the hint by item index when it needs one, so the text reflects the
    // visits and selection of that moment.
    DBPlanner1->setDica([this](int indice) { return DicaItem(indice); });

    PopupApontamentoItem = new QMenu(DBPlanner1);
    PopupApontamentoItem->setObjectName(QStringLiteral("PopupApontamentoItem"));
    PopupApontamentoItem->setToolTipsVisible(true);
    // Creates an enabled entry and connects it to a handler without arguments; the checked flag
    // sent by triggered is dropped.
    auto entrada = [this](const char* nome, const char* legenda, void (TfrmAgenda::*handler)()) {
        QAction* a = PopupApontamentoItem->addAction(QString::fromUtf8(legenda));
        a->setObjectName(QLatin1String(nome));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Added without the helper because it has no handler and stays disabled; the popup handler
    // still decides whether it is visible.
    mniVisualizarInteresseCompra = PopupApontamentoItem->addAction(
        QStringLiteral("Visualizar o interesse de compra no Gerente Online"));
    mniVisualizarInteresseCompra->setObjectName(QStringLiteral("mniVisualizarInteresseCompra"));
    desativa(mniVisualizarInteresseCompra, naoDisponivel("Gerente Online"));
    mniCancelarApontamento = entrada("mniCancelarApontamento", "Cancelar Apontamento",
                                     &TfrmAgenda::mniCancelarApontamentoClick);
    mniEstornarCancelamento = entrada("mniEstornarCancelamento", "Estornar Cancelamento de Apontamento",
                                      &TfrmAgenda::mniEstornarCancelamentoClick);
    mniEstornarBaixaApontamento = entrada("mniEstornarBaixaApontamento", "Estornar Baixa de Apontamento",
                                          &TfrmAgenda::mniEstornarBaixaApontamentoClick);
    mniAcessarCadastroCliente = entrada("mniAcessarCadastroCliente", "Acessar cadastro do cliente",
                                        &TfrmAgenda::mniAcessarCadastroClienteClick);
    mniVisualizarApontamento = entrada("mniVisualizarApontamento", "Visualizar Apontamento",
                                       &TfrmAgenda::mniVisualizarApontamentoClick);
    DBPlanner1->setMenuItem(PopupApontamentoItem);

    connect(DBPlanner1, &TPlanejadorDia::itemSelecionadoAlterado, this, &TfrmAgenda::DBPlanner1ItemSelect);
    connect(DBPlanner1, &TPlanejadorDia::itemDuploClique, this, &TfrmAgenda::DBPlanner1ItemDblClick);
    connect(DBPlanner1, &TPlanejadorDia::celulaDuploClique, this, &TfrmAgenda::DBPlanner1PlannerDblClick);
    // Runs when the menu is about to open, and there the visit is remembered and the entries are
    // chosen. The entries' handlers depend on that code.
    connect(DBPlanner1, &TPlanejadorDia::itemMenuAbrindo, this, &TfrmAgenda::PopupApontamentoItemPopup);
    connect(DBPlanner1, &TPlanejadorDia::navegou, this, &TfrmAgenda::DBPlanner1Navegou);

}

void TfrmAgenda::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget appears again; the flag limits the initial load
    // to the first one.
    if (!fMostrado) {
        fMostrado = true;
        FormShow();
    }
}

// First display: selects today, loads at once, scrolls to 07:00 and then makes the synchronisation
// offer.
void TfrmAgenda::FormShow()
{
    NavPane->setCurrentIndex(0);
    NavPaneChange();
    Calendario->selecionaDias(QDate::currentDate(), 1);
    // The steps above may have queued a reload. It is cancelled because the next line loads
    // directly, so that the planner has its items before it is scrolled.
    fRecarga->stop();
    CalendarioDaySelect();
    DBPlanner1->rolaPara(QTime(7, 0));
    // a laptop that has not synchronised for too long may hand over to the synchroniser
    bool encerra = false;
    // An error here is reported and leaves encerra false, so a failed offer does not close the
    // program. Without dmConexoes no offer is made.
    try {
        encerra = dmConexoes && OfertaSincronizador::Oferece(*dmConexoes, QDate::currentDate(),
                                                             QCoreApplication::applicationDirPath());
    } catch (const std::exception& e) {
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("FormShow"), QString::fromUtf8(e.what()));
    }
    if (encerra) // once the steps above are done and the loop runs
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// Shows the right-hand page with the same index as the open navigation item. The panel with the
// legend and the buttons belongs to the agenda page, so it is hidden on the others.
void TfrmAgenda::NavPaneChange()
{
    const int pagina = NavPane->currentIndex();
    Pagina->setCurrentIndex(pagina);
    pnDadosApontamento->setVisible(pagina == 0);
    if (pagina == 0) {
        agendaRecarga();
        cmbVendedor->setFocus();
    }
}

// Starting a running timer restarts it, so calls made before it fires add up to one reload.
void TfrmAgenda::agendaRecarga()
{
    fRecarga->start();
}

// ---- the reload ----

void TfrmAgenda::CalendarioDaySelect(QObject*, const QDate&)
{
    // When called directly, a reload already queued would only repeat this one.
    fRecarga->stop();
    if (!dmAgenda)
        return;
    try {
        // Runs on the first load and after a change of user, so the setting is not read at each
        // reload.
        if (fUsuario != gCodUsuario) { // the step is the user's setting
            fUsuario = gCodUsuario;
            DBPlanner1->setPassoMinutos(IntervaloMinimoAgenda());
        }
        // The load goes by the month shown and not by the selected days, because the calendar
        // marks days outside the selection too.
        dmAgenda->CarregarCalendario(Calendario->monthShown(), Calendario->yearShown(), cmbCliente->valor(),
                                     cmbVendedor->valor());
        // The planner's range has to be set first: both the property query and montaItens read
        // their first and last day from the planner.
        SetScanRange();
        fPropriedades = dmAgenda->PropriedadesClientes(DBPlanner1->primeiroDia(), DBPlanner1->ultimoDia());
        montaItens();
    } catch (const std::exception& e) {
        // When the load itself fails, montaItens is not reached, and fVisitas and the planner's
        // items stay as the last successful load left them.
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("CalendarioDaySelect"), QString::fromUtf8(e.what()));
    }
}

// Copies the calendar selection to the planner as a first day and a number of days, for instance
// the 10th and 3 days.
void TfrmAgenda::SetScanRange()
{
    DBPlanner1->setPrimeiroDia(Calendario->primeiroDiaSelecionado());
    DBPlanner1->setNumeroDias(Calendario->diasSelecionados());
}

// Brings the screen to one given day. Changing the page or the selection may queue a reload, which
// the direct call at the end replaces.
void TfrmAgenda::MostraCompromissosDia(QObject*, const QDate& Data)
{
    NavPane->setCurrentIndex(0);
    Calendario->selecionaDias(Data, 1);
    CalendarioDaySelect();
}

// Turns the rows already loaded in qrVisitas into planner items, visits and calendar marks.
// Everything is built in local lists and installed at the end, so the screen is not changed
// halfway through the rows.
void TfrmAgenda::montaItens()
{
    Query& q = *dmAgenda->qrVisitas;
    // Column positions are looked up by name once, before the loop; the rows are then read by
    // position.
    auto indice = [&q](const char* nome) { return q.field(QString::fromLatin1(nome)).index(); };
    const int iCodHist = indice("CODHIST"), iCodCli = indice("CODCLI"), iNomeCli = indice("NOMECLI"),
              iCidade = indice("MUNICCOBCLI"), iUf = indice("UFCOBCLI"), iLocal = indice("PROPRIEDADE"),
              iTipo = indice("TIPOCONTATO"), iHistorico = indice("HISTORICO"), iCategoria = indice("CATCONTATO"),
              iPos = indice("POS"), iBaixa = indice("BAIXA"), iReagendado = indice("REAGENDADO"),
              iEmailSms = indice("EMAILSMS"), iTelemarketing = indice("TELEMARKETING"),
              iVendedor = indice("NOMEVENDEDOR"), iObs = indice("OBSPOSVISITA"), iInteresse = indice("CODINTERESSE"),
              iInicio = indice("DTHORA_INI"), iFim = indice("DTHORA_FIM");

    const QColor cor = corBgr(0xE0A57D), cor2 = corBgr(0xFCE1CB);
    const QColor legenda = corBgr(0xD58456), legenda2 = corBgr(0x943C07);
    const QDate de = DBPlanner1->primeiroDia(), ate = DBPlanner1->ultimoDia();
    QList<TItemPlanejador> itens;
    QList<TVisitaAgenda> visitas;
    QSet<QDate> marcados;
    const int linhas = q.recordCount();
    for (int l = 0; l < linhas; ++l) {
        const QDateTime inicio = q.valueAt(l, iInicio).toDateTime();
        // Marked before the range test, so a day outside the planner still gets its mark. With the
        // 10th to the 12th selected, a loaded visit on the 20th marks that day but creates no
        // item.
        marcados.insert(inicio.date());
        if (inicio.date() < de || inicio.date() > ate)
            continue;
        TVisitaAgenda v;
        v.CodHist = q.valueAt(l, iCodHist).toLongLong();
        v.CodCli = q.valueAt(l, iCodCli).toInt();
        v.Flags.Pos = q.valueAt(l, iPos).toInt() != 0;
        v.Flags.Baixa = q.valueAt(l, iBaixa).toInt() != 0;
        // Only the value 1 counts as rescheduled, while POS and BAIXA accept any value other than
        // zero.
        v.Flags.Reagendado = q.valueAt(l, iReagendado).toLongLong() == 1;
        v.Flags.EmailSms = q.valueAt(l, iEmailSms).toString();
        v.Flags.Categoria = q.valueAt(l, iCategoria).toString();
        // What matters is whether the column has a value, not which one.
        v.Flags.Telemarketing = !q.valueAt(l, iTelemarketing).isNull();
        v.NomeVendedor = q.valueAt(l, iVendedor).toString();
        v.ObsPosVisita = q.valueAt(l, iObs).toString();
        v.CodInteresse = q.valueAt(l, iInteresse);

        TItemPlanejador it;
        // Chave is the visit's code and Id the customer's; DicaItem uses Id to find the
        // properties.
        it.Chave = v.CodHist;
        it.Id = v.CodCli;
        it.Inicio = inicio;
        it.Fim = q.valueAt(l, iFim).toDateTime();
        // Gives a caption such as "08:00 - 09:00 Vendedor: " followed by the seller's name. A
        // listed category replaces it further down.
        it.Legenda = inicio.time().toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") +
                     it.Fim.time().toString(QStringLiteral("HH:mm")) + QStringLiteral(" Vendedor: ") + v.NomeVendedor;
        it.Cor = cor;
        it.Cor2 = cor2;
        it.CorLegenda = legenda;
        it.CorLegenda2 = legenda2;
        const QVariant nomeCli = q.valueAt(l, iNomeCli);
        const QString cliente = QStringLiteral("Cliente: ") + nomeCli.toString();
        const QString historico = q.valueAt(l, iHistorico).toString();
        QStringList texto{cliente};
        // The city line appears only for a visit with a customer name. A null city leaves the text
        // after the label empty, without a lone hyphen and state.
        if (!nomeCli.isNull()) {
            const QVariant cidade = q.valueAt(l, iCidade);
            texto << QStringLiteral("Cidade: ") +
                         (cidade.isNull() ? QString() : cidade.toString() + u'-' + q.valueAt(l, iUf).toString());
        }
        texto << QStringLiteral("Local: ") + q.valueAt(l, iLocal).toString()
              << QStringLiteral("Motivo da Visita: ") + q.valueAt(l, iTipo).toString()
              << QStringLiteral("Detalhes: ") + historico;
        // The category changes the caption, and the colours too when the table has them. T and E
        // have 0 there and keep the default blue.
        for (const CoresCategoria& c : kCategorias) {
            if (v.Flags.Categoria != QLatin1String(c.Categoria))
                continue;
            it.Legenda = QString::fromUtf8(c.Legenda);
            if (c.Cor) {
                it.Cor = it.CorLegenda = corBgr(c.Cor);
                it.Cor2 = it.CorLegenda2 = corBgr(c.Cor2);
            }
            // The purchase reminder shows customer, a blank line and the history text, without
            // city, place and reason.
            if (v.Flags.Categoria == u"L")
                texto = QStringList{cliente, QString(), historico};
        }
        // The state is painted over the category, and the first match wins: POS, then rescheduled,
        // then closed. A visit both closed and rescheduled gets the rescheduled colours. Only the
        // body changes, so the caption bar still shows the category's colour.
        if (v.Flags.Pos) {
            it.Cor = corBgr(0x0000FF);
            it.Cor2 = corBgr(0x9191FF);
        } else if (v.Flags.Reagendado) {
            it.Cor = corBgr(0x00D96C);
            it.Cor2 = corBgr(0x80FFFF);
        } else if (v.Flags.Baixa) {
            it.Cor = corBgr(0x008000);
            it.Cor2 = corBgr(0xAEFFAE);
        }
        it.Texto = texto.join(u'\n');
        // Each pass that gets this far adds one entry to both lists, and skipped rows add to
        // neither. This keeps index n in the planner and index n in fVisitas on the same visit.
        itens << std::move(it);
        visitas << std::move(v);
    }
    // Replaced before the planner receives its items, so an index the planner reports from then on
    // is looked up in the new list. Pointers returned earlier by Visita become invalid here.
    fVisitas = std::move(visitas);
    DBPlanner1->setItens(std::move(itens));
    DBPlanner1ItemSelect(DBPlanner1->itemSelecionado()); // the same visit may have changed
    Calendario->setDiasMarcados(std::move(marcados));
}

// Translates a planner index into a visit, or null when it is out of range, such as a negative
// one. The pointer holds until the next reload replaces fVisitas.
const TVisitaAgenda* TfrmAgenda::Visita(int indice) const
{
    return indice >= 0 && indice < fVisitas.size() ? &fVisitas.at(indice) : nullptr;
}

int TfrmAgenda::ItemSelecionado() const
{
    return DBPlanner1->itemSelecionado();
}

// Builds the hint for one item. The selected item gets a longer text than the others, with the
// notes made after the visit when it is closed.
QString TfrmAgenda::DicaItem(int indice) const
{
    const TVisitaAgenda* v = Visita(indice);
    const TItemPlanejador* it = DBPlanner1->item(indice);
    // Both lists must know the index; otherwise the hint is empty.
    if (!v || !it)
        return {};
    QString propriedades = QStringLiteral("Propriedade(s):");
    // Without a customer code there is no key to look up properties, so a fixed line takes their
    // place.
    if (it->Id <= 0)
        propriedades += QStringLiteral("\n(Selecione o apontamento para mais informações)");
    else
        for (const QString& p : fPropriedades.value(it->Id))
            propriedades += QStringLiteral("\n  ") + p;
    const QString duplo = QStringLiteral("(Duplo clique para visualizar janela do apontamento)");
    // The selected item names the seller in place of the caption; the other items show the
    // caption, which may hold a category text.
    if (indice == DBPlanner1->itemSelecionado()) {
        QString dica = QStringLiteral("Vendedor: ") + v->NomeVendedor + u'\n' + it->Texto + u'\n' + propriedades +
                       QStringLiteral("\n\n") + duplo;
        if (v->Flags.Baixa)
            dica += QStringLiteral("\nObservações após a visita ao cliente:\n") + v->ObsPosVisita;
        return dica;
    }
    return it->Legenda + QStringLiteral("\n\n") + it->Texto + u'\n' + propriedades + u'\n' + duplo;
}

// ---- selection and actions ----

void TfrmAgenda::DBPlanner1ItemSelect(int indice)
{
    // Keeps the situation of the selected visit for use outside this handler. An index without a
    // visit leaves the previous value in place.
    if (const TVisitaAgenda* v = Visita(indice))
        fSituacaoVisita = SituacaoVisita(v->Flags);
}

// The planner has already moved when this runs, so here the calendar follows the planner, the
// reverse of SetScanRange.
void TfrmAgenda::DBPlanner1Navegou(bool frente)
{
    // The month to show depends on the direction. For 3 days starting on 30 January, moving
    // forward shows February, the month of the last day, and moving back shows January.
    const QDate dia = frente ? DBPlanner1->ultimoDia() : DBPlanner1->primeiroDia();
    const int dias = DBPlanner1->numeroDias();
    const QDate primeiro = DBPlanner1->primeiroDia();
    Calendario->selecionaDias(primeiro, dias);
    // Set after the selection, which could itself turn the page. The load that follows uses the
    // month shown here.
    Calendario->setCurrentPage(dia.year(), dia.month());
    CalendarioDaySelect();
}

void TfrmAgenda::DBPlanner1PlannerDblClick(const QDateTime& inicio)
{
    // Offers the day and time of the clicked cell and the current filters as starting values. The
    // reload is made only when the dialog reports a result.
    if (AbreNovoApontamento(this, inicio.date(), VariantParaInteiro(cmbCliente->valor()), inicio.time(),
                            VariantParaInteiro(cmbVendedor->valor())))
        CalendarioDaySelect();
}

void TfrmAgenda::pmiIndApontClick()
{
    // The same dialog as for a double click on a cell, but with the first selected day and a null
    // time, as no cell was chosen.
    if (AbreNovoApontamento(this, Calendario->primeiroDiaSelecionado(), VariantParaInteiro(cmbCliente->valor()),
                            QTime(), VariantParaInteiro(cmbVendedor->valor())))
        CalendarioDaySelect();
}

void TfrmAgenda::DBPlanner1ItemDblClick(int indice)
{
    const TVisitaAgenda* v = Visita(indice);
    // The viewer is a hook that may be empty; a double click then does nothing.
    if (v && FormulariosOrv().MostraVisualizacaoAgendamento)
        AbreVisualizacaoAgendamento(v->CodHist);
}

void TfrmAgenda::PopupApontamentoItemPopup(int indice)
{
    const TVisitaAgenda* v = Visita(indice);
    // The code is kept instead of the index, because a reload while the menu is open may put
    // another visit at that index. 0 stands for no visit.
    fCodHistMenu = v ? v->CodHist : 0;
    if (!v)
        return;
    // If the permission cannot be read, the error is shown and the menu opens as for a user
    // without the right.
    bool podeEstornar = false;
    try {
        podeEstornar = TdmAgenda::PodeEstornarApontamentos();
    } catch (const std::exception& e) {
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("PopupApontamentoItemPopup"),
                           QString::fromUtf8(e.what()));
    }
    // The rules that combine situation, category and permission are in OpcoesApontamento; this
    // method only applies its answer to the entries.
    const TOpcoesApontamento o = OpcoesApontamento(SituacaoVisita(v->Flags), v->Flags.Categoria, podeEstornar);
    mniVisualizarInteresseCompra->setVisible(o.InteresseCompra);
    mniCancelarApontamento->setVisible(o.Cancelar);
    mniEstornarCancelamento->setVisible(o.EstornarCancelamento);
    mniEstornarBaixaApontamento->setVisible(o.EstornarBaixa);
    mniAcessarCadastroCliente->setVisible(true);
    mniVisualizarApontamento->setVisible(true);
    // Without a registered viewer the entry remains visible but disabled, with the reason as its
    // tooltip.
    const bool visualiza = bool(FormulariosOrv().MostraVisualizacaoAgendamento);
    mniVisualizarApontamento->setEnabled(visualiza);
    mniVisualizarApontamento->setToolTip(visualiza ? QString() : naoDisponivel("Visualização do apontamento"));
}

// Searches the visits of the current load. Null means that the visit is no longer among the days
// shown, so callers must test the result.
const TVisitaAgenda* TfrmAgenda::visitaDeCodigo(qint64 codHist) const
{
    for (const TVisitaAgenda& v : fVisitas)
        if (v.CodHist == codHist)
            return &v;
    return nullptr;
}

const TVisitaAgenda* TfrmAgenda::visitaDoMenu() const
{
    return visitaDeCodigo(fCodHistMenu);
}

// The selected visit when it is pending as loaded; otherwise the warning, and none.
const TVisitaAgenda* TfrmAgenda::pendenteSelecionada(const QString& naoPendente) const
{
    // Both buttons start here, so the tests and the first warning are the same for them; the
    // caller supplies the text for a visit that is not pending.
    const TVisitaAgenda* v = Visita(ItemSelecionado());
    if (!v) {
        Aviso(QStringLiteral("Nenhum apontamento selecionado"));
        return nullptr;
    }
    // The test uses the flags from the last load, without asking the database again.
    if (SituacaoVisita(v->Flags) != svPendente) {
        Aviso(naoPendente);
        return nullptr;
    }
    return v;
}

void TfrmAgenda::btnBaixarApontamentoClick()
{
    if (const TVisitaAgenda* v = pendenteSelecionada(QStringLiteral("Apontamento não está pendente"))) {
        AbreBaixaApontamento(this, v->CodHist);
        // Reloads however the dialog ended, unlike the change button, which reloads only when its
        // dialog reports a result. The pointer v must not be used after this line.
        CalendarioDaySelect();
    }
}

void TfrmAgenda::btnAlterarApontamentoClick()
{
    if (const TVisitaAgenda* v = pendenteSelecionada(QStringLiteral("Apontamento não pode ser alterado")))
        if (AbreAlteracaoApontamento(this, v->CodHist))
            CalendarioDaySelect();
}

void TfrmAgenda::mniAcessarCadastroClienteClick()
{
    // Looks the visit up again by the code stored when the menu opened; if a reload has removed
    // it, the user gets the warning instead.
    if (const TVisitaAgenda* v = visitaDoMenu())
        AbreCadastroCliente(this, v->CodCli);
    else
        Aviso(QStringLiteral("Nenhum apontamento selecionado"));
}

void TfrmAgenda::mniVisualizarApontamentoClick()
{
    if (const TVisitaAgenda* v = visitaDoMenu())
        AbreVisualizacaoAgendamento(v->CodHist);
    else
        Aviso(QStringLiteral("Nenhum apontamento selecionado"));
}

void TfrmAgenda::mniCancelarApontamentoClick()
{
    // The three action entries differ only in the constant they pass; checks, question and
    // execution are shared in setAcaoApontamento.
    acaoDoMenu(aapCancelar);
}

void TfrmAgenda::mniEstornarCancelamentoClick()
{
    acaoDoMenu(aapEstornarCancel);
}

void TfrmAgenda::mniEstornarBaixaApontamentoClick()
{
    acaoDoMenu(aapEstornarBaixa);
}

// Finds the visit of the menu and passes on its code, not the pointer, since a reload can replace
// the list while the action runs.
void TfrmAgenda::acaoDoMenu(TAcaoApontamento acao)
{
    const TVisitaAgenda* v = visitaDoMenu();
    if (!v) {
        Aviso(QStringLiteral("Nenhum apontamento selecionado"));
        return;
    }
    setAcaoApontamento(acao, v->CodHist);
}

// Cancels a visit or undoes a cancellation or a closing. The order is permission, comparison with
// the database, question, execution and reload.
void TfrmAgenda::setAcaoApontamento(TAcaoApontamento AAcao, qint64 ACodHist)
{
    // Closing a visit has its own dialog, opened by btnBaixarApontamentoClick, and is ignored
    // here.
    if (AAcao == aapBaixar || !dmAgenda)
        return;
    const TVisitaAgenda* visita = visitaDeCodigo(ACodHist);
    if (!visita) {
        Aviso(QStringLiteral("Nenhum apontamento selecionado"));
        return;
    }
    // A copy is needed because the confirmation box runs an event loop, in which a queued reload
    // could replace fVisitas and leave the pointer invalid.
    const TFlagsVisita vistas = visita->Flags; // as the user saw the visit
    try {
        // Checked again at the time of the action, and for cancelling as well as for the two
        // reversals.
        if (!TdmAgenda::PodeEstornarApontamentos()) {
            Aviso(TdmAgenda::MensagemSemDireitoEstorno());
            return;
        }
        // the question is asked on the visit as it is now; a change since the reload is refused
        const std::optional<TFlagsVisita> agora = dmAgenda->LeFlagsVisita(ACodHist);
        // No value means that the visit no longer exists; different flags mean that it was changed
        // after it was loaded. Both refuse the action and reload, so the user sees the current
        // state before trying again.
        if (!agora || !(*agora == vistas)) {
            Aviso(agora ? TdmAgenda::MensagemApontamentoAlterado() : TdmAgenda::MensagemApontamentoInexistente());
            CalendarioDaySelect();
            return;
        }
        // A closing that led to a rescheduled visit cannot be undone from here.
        if (AAcao == aapEstornarBaixa && agora->Reagendado) {
            Aviso(TdmAgenda::MensagemEstornoReagendado());
            return;
        }
        QString pergunta;
        switch (AAcao) {
        case aapCancelar:
            pergunta = QStringLiteral("Confirma cancelamento do Apontamento?");
            break;
        case aapEstornarCancel:
            pergunta = QStringLiteral("Confirma estorno de Cancelamento do Apontamento?");
            break;
        // Only aapEstornarBaixa is meant to reach this branch, since aapBaixar returned at the
        // top.
        default:
            pergunta = QStringLiteral(" Confirma estorno da Baixa do Apontamento?");
            // Undoing the closing also loses the related telemarketing data, so the question says
            // so when the visit has any.
            if (vistas.Telemarketing)
                pergunta += QStringLiteral("\rTodas as informações de Telemarketing relacionadas a esse apontamento "
                                           "serão perdidas!");
            break;
        }
        // Answering no leaves without a reload, as nothing was changed.
        if (!Confirma(pergunta))
            return;
        // The flags passed are those the user saw and confirmed, which were found equal to the
        // stored ones before the question.
        dmAgenda->AplicaAcaoApontamento(AAcao, ACodHist, vistas);
    } catch (const RIZAVADOVuveduduz& e) {
        // This exception type is caught ahead of std::exception, so its message appears as a plain
        // warning and not as a process error.
        Aviso(e.Message());
    } catch (const std::exception& e) {
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("setAcaoApontamento"), QString::fromUtf8(e.what()));
    }
    // Reached after success and after an error alike, so the planner shows what the database holds
    // in both cases.
    CalendarioDaySelect();
}

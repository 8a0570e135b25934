/*
 * The main window: it turns the tables of actions, menus and buttons into widgets and decides what
 * the logged user sees and may run. An action's trigger reaches executa, which calls a routine or
 * opens a window in the entry's mode. Rights, offline mode and company are read first and applied
 * afterwards, so that changing user can fail without a half-changed screen. Timers drive the
 * blinking notices, a local channel delivers commands from the panel, and a focus handler
 * highlights the active field. The connection module must exist before the form is built.
 */
#include "Menu.h"

#include "Agenda.h"
#include "BaixaApontamento.h"
#include "CalendarioDias.h"
#include "EditoresPadrao.h"
#include "NovoApontamento.h"
#include "AvisosPainel.h"
#include "CanalComandos.h"
#include "ComandosPainel.h"
#include "ConfiguracaoIni.h"
#include "EnviaSMS.h"
#include "fAprovaAgenda.h"
#include "AcaoDataset.h"
#include "FuncoesQuery.h"
#include "IniciaPrograma.h"
#include "NovoEmail.h"
#include "fFormGenericoFixo.h"
#include "FuncoesMensagem.h"
#include "FuncoesQueryFotos.h"
#include "Login.h"
#include "UsuarioAutenticacao.h"
#include "VarGlobais.h"
#include "Query.h"
#include "PedidoDeVenda.h"
#include "TelasPedidoVenda.h"
#include "TelasProtocolos.h"
#include "fControleProtocolos.h"
#include "dmConsGerais.h"
#include "uDMConexoes.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using corvane::db::Query;

TFrmMenu* FrmMenu = nullptr;

namespace {

const char* const kTela = "TFrmMenu";
const char* const kModulo = "Corvane";
// Holds the right number that an action, item or button requires; TagDe reads it back.
const char* const kPropTag = "Tag";
const char* const kPropAcao = "acao";      // menu item -> its action
const char* const kPropOculto = "oculto";  // a menu item hidden on its own

// A static inside the function is built on first use, so the title does not depend on the order in
// which global objects are initialised. The reference lets DefineTituloAplicacao write the same
// string.
QString& titulo()
{
    static QString t = QStringLiteral("Corvane - Sistema de apoio a vendas");
    return t;
}

const TEntradaMenu* entradaMenu(const QString& nome)
{
    for (const TEntradaMenu& m : EntradasMenu())
        if (nome == QLatin1String(m.Nome))
            return &m;
    return nullptr;
}

// Settings arrive as text: " true " counts as true, while "1", "S" and an empty value count as
// false.
bool verdadeiro(const QString& valor)
{
    return valor.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString TituloAplicacao()
{
    return titulo();
}

void DefineTituloAplicacao(const QString& t)
{
    titulo() = t;
}

// A null object and an object without the property both give 0.
int TagDe(const QObject* objeto)
{
    return objeto ? objeto->property(kPropTag).toInt() : 0;
}

TFrmMenu::TFrmMenu(QWidget* parent, const QString& arquivoIni)
    : QMainWindow(parent)
    , ArquivoIniVersao(arquivoIni.isEmpty() ? ArquivoIni() : arquivoIni)
{
    setObjectName("FrmMenu");
    resize(1280, 800);

    pnlAgenda = new QWidget(this);
    pnlAgenda->setObjectName("pnlAgenda");
    pnlAgenda->setLayout(new QVBoxLayout);
    pnlAgenda->layout()->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(pnlAgenda);

    // One query object, owned by the form, is reused by leDireitos for each user; only its
    // parameter changes.
    QDireitoAcesso = new Query(dmConexoes->ZcTerravel(), this);
    QDireitoAcesso->setObjectName("QDireitoAcesso");
    QDireitoAcesso->setSql(QStringLiteral("SELECT * FROM TABUSUDIREITOS WHERE CODUSU = :COD"));

    tmrMsgPendente = new QTimer(this);
    tmrMsgPendente->setObjectName("tmrMsgPendente");
    tmrMsgPendente->setInterval(1000);
    connect(tmrMsgPendente, &QTimer::timeout, this, &TFrmMenu::tmrMsgPendenteTimer);
    tmrChecaPainel = new QTimer(this);
    tmrChecaPainel->setObjectName("tmrChecaPainel");
    tmrChecaPainel->setInterval(10000);
    connect(tmrChecaPainel, &QTimer::timeout, this, &TFrmMenu::tmrChecaPainelTimer);
    tmrEscroteiaBotao = new QTimer(this);
    tmrEscroteiaBotao->setObjectName("tmrEscroteiaBotao");
    tmrEscroteiaBotao->setInterval(1000);
    connect(tmrEscroteiaBotao, &QTimer::timeout, this, &TFrmMenu::tmrEscroteiaBotaoTimer);
    Avisos = new TAvisosPainel(dmConexoes->MyConnection1(), this);

    // The order matters: menus and toolbar look up the actions made here, and FormCreate uses the
    // buttons, menus and status labels made after them.
    criaAcoes();
    RegistraTelasPedidoVenda();
    RegistraTelasProtocolos();
    criaMenus();
    criaBarra();
    criaBarraStatus();
    FormCreate();
}

// Takes things down by hand because QObject would delete the children only after this body, when
// the form's members are already gone.
TFrmMenu::~TFrmMenu()
{
    // Comes first because deleting windows moves the focus, and the handler must not run on a form
    // that is being destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // the windows go before the shared data modules they read
    for (const QPointer<QWidget>& janela : std::as_const(fJanelas))
        delete janela.data();
    fJanelas.clear();
    // Catches the windows that fJanelas does not track, such as those opened anew each time or by
    // a command, as long as this form is their parent.
    for (QWidget* janela : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (janela->isWindow())
            delete janela;
    // The guarded pointer is set only when this form created the module; one that existed
    // beforehand stays with its owner.
    delete fConsultasGerais.data(); // clears dmConsultasGerais
    if (FrmMenu == this)
        FrmMenu = nullptr;
}

// Finishes the set-up once the widgets exist. The rights come before the offline and company
// rules: the first sets what is enabled, the others what is visible, so they do not overwrite each
// other.
void TFrmMenu::FormCreate()
{
    connect(qApp, &QApplication::focusChanged, this, &TFrmMenu::AoMudarControleAtivo);
    setWindowTitle(TituloAplicacao());
    DefinePastasFotos();
    CriaModulosCompartilhados();
    CarregaCondicoesPesquisa();
    CarregaOpcoesPesquisa();
    CarregaPotenciaisCompra();
    CarregaTemperaturas();
    CarregaTiposCliente();
    CarregaFormasAquisicao();
    dmConexoes->CriaEncerraSessao(kModulo, 0);
    // An administrator holds every right, so the enabled states set while building are kept and
    // the rights table is not read for this.
    if (!gAdministrador)
        VerificaDireitosUsuario(gCodUsuario);
    DesabilitaItensOffline();
    stbUsuario->setText(QStringLiteral("Usuário: ") + gNomeUsuario);
    stbHost->setText(QStringLiteral("Host: ") + dmConexoes->MyConnection1().hostName());
    stbDatabase->setText(QStringLiteral("Database: ") + dmConexoes->MyConnection1().databaseName());
    // The rights may just have disabled this action. It is enabled again so that a user with few
    // rights can still hand over to another one.
    Acao("actTrocarUsuario")->setEnabled(true);
    AplicaRegraSegmento();
    gControlaEstoque = verdadeiro(dmConexoes->DefineConfiguracao(Configuracoes::CONTROLAESTOQUE));
    // Started last, so that the first count of notices comes ten seconds after the form is
    // complete.
    tmrChecaPainel->start();
}

// Qt calls this at each show, also when the form comes back from being hidden, so whatever
// FormShow does must bear repetition; EmbuteAgenda checks for that itself.
void TFrmMenu::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

// The agenda becomes the working area (at the first show where its module exists).
void TFrmMenu::FormShow()
{
    EmbuteAgenda();
}

// The local picture folders: the ini's folder when pictures are kept locally, else a folder of the
// program's temporary files that is emptied when the program closes.
void TFrmMenu::DefinePastasFotos()
{
    // Reads the ini file chosen in the constructor, which can differ from the default one when the
    // start-up passes its own path.
    const ConfiguracaoIni ini(ArquivoIniVersao);
    gUsaPastaLocal = ini.UsaLoc();
    gSiteFotos = ini.Site();
    QString pasta = gUsaPastaLocal ? ini.CaminhoLoc() : QDir(PastaTemp()).filePath(QStringLiteral("pic"));
    // The other folders are made by appending text, so the slash is required: "/tmp/x/pic" becomes
    // "/tmp/x/pic/" and the thumbnails go to "/tmp/x/pic/tbs/".
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    gPastaFotos = pasta;
    gPastaMiniaturas = gPastaFotos + QStringLiteral("tbs/");
    gPastaBackup = PastaExecutavel() + QStringLiteral("Backup/");
    for (const QString& p : {gPastaFotos, gPastaMiniaturas, gPastaBackup})
        ForcaDiretorios(p);
}

// The data modules that the main form's screens share, in their order. The look-ups first; the
// customer module (dmPrincipal) is the start-up's, the protocols' and the agenda's come after the
// main form (see ExecutaCorvane).
void TFrmMenu::CriaModulosCompartilhados()
{
    // A module that already exists is reopened for the present user and not adopted, so
    // fConsultasGerais stays null and the destructor leaves the module alone.
    if (!dmConsultasGerais) {
        dmConsultasGerais = new TdmConsultasGerais(this); // opens its lists for the logged user
        fConsultasGerais = dmConsultasGerais;
    } else {
        dmConsultasGerais->ReabreParaUsuario();
    }
}

// ---- building ----

bool TFrmMenu::disponivel(const TEntradaAcao& entrada)
{
    // An entry needs the member its mode uses: a routine for Rotina, a window factory for the
    // other modes. Without it the action stays disabled whatever the user's rights are.
    return entrada.Modo == TModoAbertura::Rotina ? entrada.Rotina != nullptr : entrada.Fabrica != nullptr;
}

// Makes one action per table entry. Actions and entries are later matched by object name, so names
// must be unique, and the stored entry addresses require the table to stay in place while the form
// lives.
void TFrmMenu::criaAcoes()
{
    for (const TEntradaAcao& entrada : EntradasAcoes()) {
        auto* acao = new QAction(QString::fromUtf8(entrada.Legenda), this);
        acao->setObjectName(QString::fromLatin1(entrada.Nome));
        acao->setProperty(kPropTag, entrada.Direito);
        if (entrada.Tecla)
            acao->setShortcut(QKeySequence(QString::fromLatin1(entrada.Tecla)));
        acao->setEnabled(disponivel(entrada));
        connect(acao, &QAction::triggered, this, [this, e = &entrada] { executa(*e); });
        addAction(acao); // shortcuts work whether or not a menu shows the action
        fAcoes << acao;
        fEntradas.insert(acao->objectName(), &entrada);
    }
}

// Walks a path such as "A/B", creating what is missing: A goes on the menu bar, B under A, and B
// is returned. A later "A/C" finds A again and adds only C. Menus are kept by single name and not
// by path, so one name cannot serve under two parents. An empty path gives nullptr.
QMenu* TFrmMenu::menuDoCaminho(const QString& caminho)
{
    QMenu* atual = nullptr;
    for (const QString& nome : caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QMenu* menu = fMenus.value(nome);
        if (!menu) {
            const TEntradaMenu* entrada = entradaMenu(nome);
            // Each part of a path must have an entry in the menu table, since the caption and the
            // tag are read from it right below.
            Q_ASSERT(entrada);
            const QString legenda = QString::fromUtf8(entrada->Legenda);
            menu = atual ? atual->addMenu(legenda) : MainMenu1->addMenu(legenda);
            menu->setObjectName(nome);
            menu->setProperty(kPropTag, entrada->Tag);
            menu->menuAction()->setObjectName(nome + QStringLiteral("Item"));
            menu->menuAction()->setProperty(kPropTag, entrada->Tag);
            fMenus.insert(nome, menu);
        }
        atual = menu;
    }
    return atual;
}

// Copies the enabled and visible states from the action to its separate menu item. It runs at each
// change of the action, so a state set directly on the item would be lost at the next change.
void TFrmMenu::sincronizaItem(QAction* item) const
{
    auto* acao = qobject_cast<QAction*>(item->property(kPropAcao).value<QObject*>());
    if (!acao)
        return;
    item->setEnabled(acao->isEnabled());
    item->setVisible(acao->isVisible() && !item->property(kPropOculto).toBool());
}

// Gives the action behind a menu item. An item without a linked action is taken to be the action
// itself, as when criaMenus put it straight into the menu.
QAction* TFrmMenu::AcaoDoItem(QAction* item)
{
    if (!item)
        return nullptr;
    if (auto* acao = qobject_cast<QAction*>(item->property(kPropAcao).value<QObject*>()))
        return acao;
    return item;
}

void TFrmMenu::criaMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    // The top-level menus are made first so that they stand on the bar in table order, and not in
    // the order in which the actions happen to mention them.
    for (const TEntradaMenu& m : EntradasMenu())
        if (!m.Pai)
            menuDoCaminho(QString::fromLatin1(m.Nome));

    for (QAction* acao : std::as_const(fAcoes)) {
        const TEntradaAcao& entrada = *fEntradas.value(acao->objectName());
        if (!entrada.Menu)
            continue;
        QMenu* menu = menuDoCaminho(QString::fromLatin1(entrada.Menu));
        // Without its own caption or name the action itself goes into the menu, and Qt keeps it up
        // to date with no further code.
        if (!entrada.ItemLegenda && !entrada.ItemNome) {
            menu->addAction(acao);
            continue;
        }
        // an item with a caption or a name of its own, following its action
        auto* item = new QAction(entrada.ItemLegenda ? QString::fromUtf8(entrada.ItemLegenda) : acao->text(), menu);
        item->setObjectName(entrada.ItemNome ? QString::fromLatin1(entrada.ItemNome) : acao->objectName() + "Item");
        item->setProperty(kPropTag, entrada.Direito);
        // Stored as QObject* because sincronizaItem and AcaoDoItem read the property back as that
        // type before casting it.
        item->setProperty(kPropAcao, QVariant::fromValue<QObject*>(acao));
        connect(item, &QAction::triggered, acao, &QAction::trigger);
        connect(acao, &QAction::changed, item, [this, item] { sincronizaItem(item); });
        // The changed signal reports only later changes, so the present state has to be copied
        // once here.
        sincronizaItem(item);
        menu->addAction(item);
        fItensProprios.insert(item->objectName(), item);
    }
}

// Builds the toolbar from its table. A button either stands for an action, taking its text, tag
// and enabled state, or runs a routine of its own.
void TFrmMenu::criaBarra()
{
    Panel22 = new QToolBar(this);
    Panel22->setObjectName("Panel22");
    Panel22->setMovable(false);
    Panel22->setFloatable(false);
    Panel22->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, Panel22);

    for (const TEntradaBotao& entrada : EntradasBotoes()) {
        const QString nome = QString::fromLatin1(entrada.Nome);
        // The expanding empty widget takes up the free width and pushes the exit button to the far
        // end of the bar.
        if (nome == QLatin1String("BtnSaida")) {
            auto* espaco = new QWidget(Panel22);
            espaco->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            Panel22->addWidget(espaco);
        }
        auto* botao = new QToolButton(Panel22);
        botao->setObjectName(nome);
        botao->setToolTip(QString::fromUtf8(entrada.Dica));
        botao->setAutoRaise(true);
        if (entrada.Acao) {
            QAction* acao = Acao(QString::fromLatin1(entrada.Acao));
            botao->setText(entrada.Legenda ? QString::fromUtf8(entrada.Legenda) : acao->text());
            botao->setProperty(kPropTag, TagDe(acao));
            botao->setEnabled(acao->isEnabled());
            connect(botao, &QToolButton::clicked, acao, &QAction::trigger);
            // Keeps the button in step when aplicaDireitos enables or disables the action, so such
            // buttons need no handling there.
            connect(acao, &QAction::changed, botao, [botao, acao] { botao->setEnabled(acao->isEnabled()); });
        } else {
            botao->setText(QString::fromUtf8(entrada.Legenda));
            botao->setProperty(kPropTag, entrada.Direito);
            botao->setEnabled(entrada.Rotina != nullptr);
            if (entrada.Rotina)
                connect(botao, &QToolButton::clicked, this, [this, r = entrada.Rotina] { (this->*r)(); });
            // These buttons have no action to follow, so aplicaDireitos goes through this list and
            // sets them itself.
            fBotoesProprios << qMakePair(botao, &entrada);
        }
        Panel22->addWidget(botao);
        // These two are kept because the notice timers make them blink.
        if (nome == QLatin1String("btnAprovAgenda"))
            btnAprovAgenda = botao;
        else if (nome == QLatin1String("btnPainel"))
            btnPainel = botao;
    }
}

void TFrmMenu::criaBarraStatus()
{
    Statusbar1 = statusBar();
    Statusbar1->setObjectName("Statusbar1");
    Statusbar1->setSizeGripEnabled(false);
    auto painel = [this](const char* nome, bool visivel) {
        auto* rotulo = new QLabel(Statusbar1);
        rotulo->setObjectName(QLatin1String(nome));
        rotulo->setVisible(visivel);
        // The fourth letter picks the stretching panel: "stbUsuario" has 'U' at index 3 and gets
        // the spare width, while "stbHost" has 'H' and keeps its own size.
        Statusbar1->addWidget(rotulo, nome[3] == 'U' ? 1 : 0);
        return rotulo;
    };
    stbUsuario = painel("stbUsuario", true);
    stbHost = painel("stbHost", true);
    stbDatabase = painel("stbDatabase", true);
    stbEmpresa = painel("stbEmpresa", true);
    painel("stbPainel5", false);
    // no keyboard-state panel: lock keys cannot be read portably (headless, Wayland)
}

// Searches by object name and returns nullptr for an unknown one. Callers in this class use the
// result unchecked, so the names they pass must stay in the action table.
QAction* TFrmMenu::Acao(const QString& nome) const
{
    for (QAction* acao : fAcoes)
        if (acao->objectName() == nome)
            return acao;
    return nullptr;
}

// ---- rights and restrictions ----

QSet<int> TFrmMenu::leDireitos(int CodUsu)
{
    // Closed first because the query is reused, and the connection is fetched again at each read.
    // A user without rows gets an empty set, hence no rights.
    QDireitoAcesso->close();
    QDireitoAcesso->setDatabase(dmConexoes->ZcTerravel());
    QDireitoAcesso->param("COD").setValue(CodUsu);
    QDireitoAcesso->open();
    QSet<int> direitos;
    for (QDireitoAcesso->first(); !QDireitoAcesso->eof(); QDireitoAcesso->next())
        direitos.insert(QDireitoAcesso->field("CODLIB").asInt());
    QDireitoAcesso->close();
    return direitos;
}

// Applies a set of rights already read, without touching the database, so it can run after the
// point where a change of user may still fail.
void TFrmMenu::aplicaDireitos(const QSet<int>& direitos)
{
    const auto concedido = [&direitos](int codigo) { return gAdministrador || direitos.contains(codigo); };
    // Being an administrator does not help an action that has nothing to run: availability is
    // required as well as the right.
    for (QAction* acao : std::as_const(fAcoes))
        acao->setEnabled(disponivel(*fEntradas.value(acao->objectName())) && concedido(TagDe(acao)));
    // Only the entries on the bar itself are handled here; the items below them follow their
    // actions.
    for (QAction* item : MainMenu1->actions())
        item->setEnabled(concedido(TagDe(item)));
    // For these buttons a right of 0 means that none is needed, so they stay enabled for everybody
    // as long as they have a routine.
    for (const auto& [botao, entrada] : std::as_const(fBotoesProprios))
        botao->setEnabled(entrada->Rotina && (entrada->Direito == 0 || concedido(entrada->Direito)));
}

void TFrmMenu::VerificaDireitosUsuario(int CodUsu)
{
    aplicaDireitos(leDireitos(CodUsu));
}

void TFrmMenu::DesabilitaItensOffline()
{
    // Hides items only where the offline module is in use and the terminal is not number 1;
    // terminal 1 keeps the full menu.
    aplicaOffline(dmConexoes->UtilizandoModuloOffline() && dmConexoes->CodTerminal() != 1);
}

void TFrmMenu::aplicaOffline(bool oculta)
{
    fMenus.value("Operacional1")->menuAction()->setVisible(!oculta);
    Acao("actMetaVenda")->setVisible(!oculta);
    QAction* administrador = fItensProprios.value("Administrador1");
    // The item is hidden through its own flag because sincronizaItem would undo a plain
    // setVisible(false) the next time the action changes.
    administrador->setProperty(kPropOculto, oculta);
    sincronizaItem(administrador);
}

// Gathers what depends on the user and the company without showing any of it. A failed query
// throws here, while the screen still matches the previous user.
TFrmMenu::TEstadoUsuario TFrmMenu::leEstado(int CodUsu, int CodEmp)
{
    TEstadoUsuario estado;
    estado.Direitos = leDireitos(CodUsu);
    estado.OcultaOffline = dmConexoes->UtilizandoModuloOffline() && dmConexoes->CodTerminal() != 1;
    Query empresa(dmConexoes->MyConnection1());
    empresa.setSql(QStringLiteral("SELECT SEGMENTO, NOME_FANTASIA FROM EMPRESA WHERE CODEMP = :CODEMP"));
    empresa.param("CODEMP").setValue(CodEmp);
    empresa.open();
    // When the company is not found, the fields keep the defaults of TEstadoUsuario.
    if (!empresa.isEmpty()) {
        // Segment 3 is the one that makes the crop and property actions visible in aplicaEmpresa.
        estado.Implementos = empresa.field("SEGMENTO").asInt() == 3;
        estado.Empresa = empresa.field("NOME_FANTASIA").asString();
    }
    return estado;
}

void TFrmMenu::AplicaRegraSegmento()
{
    const TEstadoUsuario estado = leEstado(gCodUsuario, gCodEmpresa);
    aplicaEmpresa(estado.Implementos, estado.Empresa);
}

void TFrmMenu::aplicaEmpresa(bool implementos, const QString& empresa)
{
    Acao("actOpenCultura")->setVisible(implementos);
    Acao("actOpenPropriedades")->setVisible(implementos);
    stbEmpresa->setText(QStringLiteral("Empresa: ") + empresa);
}

// ---- actions ----

void TFrmMenu::executa(const TEntradaAcao& entrada)
{
    // Checked again at run time, so an entry with nothing to run ends here and no mode below calls
    // a null pointer.
    if (!disponivel(entrada))
        return;
    try {
        switch (entrada.Modo) {
        case TModoAbertura::Rotina:
            if (entrada.Rotina)
                (this->*entrada.Rotina)();
            return;
        case TModoAbertura::Unica:
        case TModoAbertura::UnicaModal: {
            // One slot per action name. The guarded pointer turns null when the window is
            // destroyed, so the next trigger builds a new one, while a window still open is only
            // brought to the front.
            QPointer<QWidget>& janela = fJanelas[QString::fromLatin1(entrada.Nome)];
            if (!janela) {
                janela = entrada.Fabrica(entrada.DonoAplicacao ? nullptr : this);
                if (!janela)
                    return;
                // A factory that was given a parent may return a plain child widget, which would
                // be drawn inside the main form; the flag makes it a window of its own.
                if (!janela->isWindow())
                    janela->setWindowFlag(Qt::Window, true);
                // Only the non-modal kind is destroyed on closing. A single modal window is kept
                // hidden and shown again with the state it had.
                if (entrada.Modo == TModoAbertura::Unica)
                    janela->setAttribute(Qt::WA_DeleteOnClose);
            }
            auto* dialogo = qobject_cast<QDialog*>(janela.data());
            if (entrada.Modo == TModoAbertura::UnicaModal && dialogo) {
                dialogo->exec();
            } else {
                janela->show();
                janela->raise();
                janela->activateWindow();
            }
            return;
        }
        case TModoAbertura::Modal: {
            std::unique_ptr<QWidget> janela(entrada.Fabrica(this));
            if (auto* dialogo = qobject_cast<QDialog*>(janela.get())) {
                // The unique_ptr owns the dialog; if closing deleted it as well, it would be
                // destroyed twice.
                janela->setAttribute(Qt::WA_DeleteOnClose, false);
                dialogo->exec();
            }
            // The dialog is destroyed before the follow-up runs, so AposModal never sees it still
            // alive.
            janela.reset();
            if (entrada.AposModal)
                entrada.AposModal();
            return;
        }
        case TModoAbertura::CadaVez: {
            QWidget* janela = entrada.Fabrica(entrada.DonoAplicacao ? nullptr : this);
            if (!janela)
                return;
            if (!janela->isWindow())
                janela->setWindowFlag(Qt::Window, true);
            // No pointer is kept in this mode: each trigger opens another window, and closing is
            // what frees it.
            janela->setAttribute(Qt::WA_DeleteOnClose);
            janela->show();
            return;
        }
        }
    } catch (const RIZAVADOVuveduduz& e) {
        // This exception carries a text for the user and is shown as a plain notice; the others
        // are reported as process errors with the name of the action.
        Aviso(e.Message());
    } catch (const std::exception& e) {
        MostraErroProcesso(QString::fromLatin1(kTela), QString::fromLatin1(entrada.Nome) + "Execute",
                           QString::fromUtf8(e.what()));
    }
}

// Asks each visible window to close and stops at the first that refuses, returning false. Those
// closed before it stay closed, so the caller gives up the change of user but does not bring them
// back.
bool TFrmMenu::fechaJanelasDoUsuario()
{
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        if (janela == this || !janela->isVisible())
            continue;
        const Qt::WindowType tipo = janela->windowType();
        if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::Desktop)
            continue;
        if (!janela->close()) // the window kept itself open (unsaved changes)
            return false;
    }
    // windows kept for later use hold the previous user's data too
    for (const QPointer<QWidget>& janela : std::as_const(fJanelas))
        delete janela.data();
    fJanelas.clear();
    return true;
}

// Announces a step by name to an optional hook. It is called inside the try blocks of the change
// of user, so an exception from the hook takes the same path as a real failure of that step.
void TFrmMenu::etapa(const QString& nome)
{
    if (AntesDaEtapaDaTroca)
        AntesDaEtapaDaTroca(nome);
}

// Changes user in three stages: the login and the closing of windows, which may simply give up;
// the reading of everything for the new user, which is rolled back on an error; and the display,
// which starts only when the reading has worked. Until then the screen keeps the previous user's
// state.
void TFrmMenu::actTrocarUsuarioExecute()
{
    // Captured before the login so that the catch block can put the previous user's globals back.
    const TSessaoUsuario anterior = TSessaoUsuario::Atual();
    TSessaoUsuario nova;
    {
        TFrmLogin FrmLogin(this);
        FrmLogin.setValidarEmpresa(true);
        FrmLogin.setTrocaDeUsuario(true); // nothing changes until the switch has worked
        FrmLogin.setArquivoIniVersao(ArquivoIniVersao);
        // a user without a company is refused and the previous user goes on
        if (FrmLogin.exec() != QDialog::Accepted)
            return;
        nova = FrmLogin.Sessao();
    }
    if (!fechaJanelasDoUsuario())
        return;

    // everything that follows the new user is read before any of it shows
    const qint64 sessaoAnterior = dmConexoes->idSessao();
    TEstadoUsuario estado;
    // Comes before the reads because the look-ups reopen for whichever user the globals name.
    nova.Aplica();
    try {
        etapa(QStringLiteral("ConsultasGerais"));
        if (dmConsultasGerais)
            dmConsultasGerais->ReabreParaUsuario();
        etapa(QStringLiteral("Direitos"));
        estado = leEstado(nova.CodUsu, nova.CodEmp);
        etapa(QStringLiteral("Sessao"));
        dmConexoes->CriaEncerraSessao(kModulo, 0); // the new row's id only when it was written
    } catch (const std::exception& e) {
        // The globals return first; the look-ups reopened below then load the previous user's data
        // again.
        anterior.Aplica();
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("actTrocarUsuarioExecute"),
                           QString::fromUtf8(e.what()));
        try {
            etapa(QStringLiteral("RestauraConsultasGerais"));
            if (dmConsultasGerais)
                dmConsultasGerais->ReabreParaUsuario();
        } catch (const std::exception& restauracao) {
            // neither user's look-ups are whole: the program ends rather than mix them
            MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("actTrocarUsuarioExecute"),
                               QString::fromUtf8(restauracao.what()));
            // Lets closeEvent skip its questions, so nobody can answer no and go on with mixed
            // data.
            fSaiSemPerguntar = true;
            close();
        }
        return;
    }

    try {
        etapa(QStringLiteral("EncerraSessaoAnterior"));
        if (sessaoAnterior != 0)
            dmConexoes->CriaEncerraSessao(kModulo, sessaoAnterior, anterior.CodUsu);
    } catch (const std::exception& e) {
        // the new user is in; the previous row keeps no end time
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("Encerrar sessão anterior"),
                           QString::fromUtf8(e.what()), true);
    }

    // From here on only values already in memory are applied, in the same order as in FormCreate.
    aplicaDireitos(estado.Direitos);
    aplicaOffline(estado.OcultaOffline);
    aplicaEmpresa(estado.Implementos, estado.Empresa);
    stbUsuario->setText(QStringLiteral("Usuário: ") + gNomeUsuario);
    Acao("actTrocarUsuario")->setEnabled(true);
    try {
        // Has its own try because the change of user is complete by now: an error here is reported
        // and nothing is rolled back.
        avisaAprovacoesPendentes();
    } catch (const std::exception& e) {
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("actTrocarUsuarioExecute"),
                           QString::fromUtf8(e.what()));
    }
}

// Starts or stops the blinking of the approval button and offers to open the pending items. It
// does nothing when visit approval is switched off in the settings.
void TFrmMenu::avisaAprovacoesPendentes()
{
    if (!verdadeiro(dmConexoes->DefineConfiguracao(Configuracoes::CONTROLAAPROVAVISITA)))
        return;
    const TAvisoAprovacao aviso = AvisoAprovacaoAtual();
    if (aviso == TAvisoAprovacao::Nenhum) {
        // The button may have been stopped in the raised half of its blink, so the flat look is
        // set again.
        tmrMsgPendente->stop();
        btnAprovAgenda->setAutoRaise(true);
        return;
    }
    tmrMsgPendente->start();
    const QString pergunta = aviso == TAvisoAprovacao::MensagensNaoLidas
                                 ? QStringLiteral("Você possui mensagens de aprovação de agendamentos não lidas.\r"
                                                  "Deseja visualizá-las agora?")
                                 : QStringLiteral("Você possui agendamentos pendentes de aprovação.\r"
                                                  "Deseja visualizá-los agora?");
    if (Confirma(pergunta))
        AbreAprovacaoAgenda(this, aviso);
}

void TFrmMenu::actAprovaAgendaExecute()
{
    TAvisoAprovacao aviso = TAvisoAprovacao::Nenhum;
    // The window opens only if the reading of the notice succeeded, and then also when there is
    // nothing pending, since the user asked for it.
    if (ExecutaAcaoDataset([&] { aviso = AvisoAprovacaoAtual(); }))
        AbreAprovacaoAgenda(this, aviso);
}

// Flips the button once per second, so a full blink takes two seconds.
void TFrmMenu::tmrMsgPendenteTimer()
{
    btnAprovAgenda->setAutoRaise(!btnAprovAgenda->autoRaise());
}

// Runs from the show and not from FormCreate, because dmAgenda is created only after the main
// form. It does nothing once an agenda exists, so repeated shows do not add another.
void TFrmMenu::EmbuteAgenda()
{
    if (frmAgenda || !dmAgenda)
        return;
    auto* agenda = new TfrmAgenda(pnlAgenda);
    pnlAgenda->layout()->addWidget(agenda);
    agenda->show();
}

void TFrmMenu::BtnSaidaClick()
{
    close();
}

// Lists the titles of the visible windows that hold unsaved data, for the question asked on
// leaving. The main form is left out.
QStringList TFrmMenu::janelasComAlteracoes() const
{
    QStringList janelas;
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        if (janela == this || !janela->isVisible())
            continue;
        QList<corvane::db::Dataset*> datasets = janela->findChildren<corvane::db::Dataset*>();
        // The main dataset of a generic form need not be a child object of the window, so it is
        // added by hand. Should it be found twice, the break below still lists the window once.
        if (auto* cadastro = qobject_cast<TfrmFormGenericoFixo*>(janela); cadastro && cadastro->DataSetPrincipal())
            datasets << cadastro->DataSetPrincipal();
        // Unsaved means either a record being edited with real changes or updates held back and
        // not yet sent. A record merely opened for editing does not count.
        for (const corvane::db::Dataset* ds : std::as_const(datasets))
            if ((ds->editing() && ds->modified()) || ds->updatesPending()) {
                janelas << janela->windowTitle();
                break;
            }
    }
    return janelas;
}

// Asks first and cleans up only after the close is accepted. A refusal in either question leaves
// timers, session and pictures untouched, so the program simply goes on.
void TFrmMenu::closeEvent(QCloseEvent* event)
{
    const bool pergunta = !fSaiSemPerguntar;
    // The flag serves for one close only; if that one is not accepted, the next asks again.
    fSaiSemPerguntar = false;
    if (pergunta) {
        if (!Confirma(QStringLiteral("Deseja realmente sair?"))) {
            event->ignore();
            return;
        }
        const QStringList pendentes = janelasComAlteracoes();
        if (!pendentes.isEmpty()
            && !Confirma(QStringLiteral("Há alterações não gravadas em:\r%1\rDeseja descartá-las e sair?")
                             .arg(pendentes.join(QLatin1Char('\r'))),
                         true)) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    tmrChecaPainel->stop();
    tmrEscroteiaBotao->stop();
    if (!gUsaPastaLocal)
        LimpaPasta({}); // the downloaded pictures
    try {
        // The session row is ended only if one was opened and the database can still be reached.
        // An error is reported but does not stop the program from closing.
        if (dmConexoes && dmConexoes->idSessao() != 0 && dmConexoes->MyConnection1().isOpen())
            dmConexoes->CriaEncerraSessao(kModulo, dmConexoes->idSessao());
    } catch (const std::exception& e) {
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("FormClose"), QString::fromUtf8(e.what()));
    }
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Called by hand with no control, which gives the highlighted field its colours back and
    // forgets it.
    AoMudarControleAtivo(nullptr, nullptr);
    // ExecutaCorvane is connected to this through the event queue, so its loop ends after this
    // handler has returned.
    emit Fechado();
}

// ---- notices ----

void TFrmMenu::tmrChecaPainelTimer()
{
    // Stopped while the count runs and started again at the end, so a slow query or an error box
    // cannot let a second check begin. The ten seconds run from the end of the check.
    tmrChecaPainel->stop();
    tmrEscroteiaBotao->stop();
    try {
        if (Avisos->HaAvisos())
            tmrEscroteiaBotao->start();
        fFalhaAvisos = false;
    } catch (const std::exception& e) {
        if (!fFalhaAvisos) // once, until a count works again
            MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("tmrChecaPainelTimer"),
                               QString::fromUtf8(e.what()), true);
        fFalhaAvisos = true;
    }
    tmrChecaPainel->start();
}

void TFrmMenu::tmrEscroteiaBotaoTimer()
{
    if (btnPainel)
        btnPainel->setAutoRaise(!btnPainel->autoRaise());
}

// ---- programs ----

void TFrmMenu::iniciaPrograma(const QString& arquivo, const QStringList& argumentos)
{
    // PastaProgramas replaces the program's own folder when set. The slash is added only if
    // missing, so "/opt/x" and "/opt/x/" lead to the same file.
    QString pasta = PastaProgramas.isEmpty() ? PastaExecutavel() : PastaProgramas;
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    switch (corvane::platform::IniciaPrograma(pasta + arquivo, argumentos)) {
    case corvane::platform::ResultadoInicio::Iniciado:
        return;
    case corvane::platform::ResultadoInicio::NaoInstalado:
        Aviso(QStringLiteral("O programa \"%1\" não está instalado.").arg(arquivo));
        return;
    case corvane::platform::ResultadoInicio::Falhou:
        Aviso(QStringLiteral("Não foi possível iniciar o programa \"%1\".").arg(arquivo));
        return;
    }
}

void TFrmMenu::btnPainelClick()
{
    // the panel redeems the token once over the channel for the logged user's code
    if (!fCanal) {
        Aviso(QStringLiteral("O painel gerencial não pode ser iniciado: o canal de comandos do Corvane não está ativo."));
        return;
    }
    // Only the token goes on the command line; the user's code itself is not passed there.
    iniciaPrograma(QStringLiteral("Corvane_Painel"), {fCanal->emiteToken(gCodUsuario)});
}

void TFrmMenu::SpeedButton6Click()
{
    iniciaPrograma(QStringLiteral("Lorimet"), {});
}

void TFrmMenu::actAjudaExecute()
{
    if (!AbreAjuda(QString()))
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("actAjudaExecute"),
                           QStringLiteral("O site de ajuda (%1) não está configurado.").arg(QLatin1String(ConfigSiteAjuda)), true);
}

// ---- commands of the management panel ----

bool TFrmMenu::IniciaCanal(const QString& pasta)
{
    // A second call keeps the channel that is already listening.
    if (fCanal)
        return true;
    auto* canal = new corvane::platform::CanalComandos(QString::fromLatin1(ClasseJanelaCorvane),
                                                       QString::fromLatin1(LegendaJanelaCorvane), pasta, this);
    // Set before listening starts, so no command can arrive without a handler.
    canal->setTratador([this](qint32 numero, const QString& texto) { return WMCopyData(numero, texto); });
    if (!canal->escuta()) {
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("IniciaCanal"), canal->errorString(), true);
        // fCanal stays null after a failure; btnPainelClick checks for that and tells the user
        // instead of starting the panel.
        delete canal;
        return false;
    }
    fCanal = canal;
    return true;
}

// Answers the sender with 1 when the message was accepted or is above the command range, and with
// 0 when its argument is invalid. The answer says nothing about the outcome of the work, which has
// not started yet.
qint32 TFrmMenu::WMCopyData(qint32 numero, const QString& texto)
{
    if (numero > UltimoComandoPainel)
        return 1; // not a command: nothing to do
    const auto codigos = ArgumentoComando(numero, texto);
    if (!codigos) {
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("WMCopyData"),
                           QStringLiteral("Comando %1 recusado: argumento inválido").arg(numero), true);
        return 0;
    }
    // the sender waits only for the answer; the work runs from the event loop
    QTimer::singleShot(0, this, [this, numero, c = *codigos, texto] { executaComando(numero, c, texto); });
    return 1;
}

// Keeps one window per kind of command. The return value is the window only when it was just
// created; nullptr means that an open one was raised or that none could be made. In the first of
// those cases cria does not run, so the data of the second command is not added.
QWidget* TFrmMenu::abreFormComando(const QString& tipo, const std::function<QWidget*()>& cria)
{
    QPointer<QWidget>& form = fFormsComando[tipo];
    // Noted before the slot is filled, since afterwards a new window could not be told from an old
    // one.
    const bool novo = !form;
    if (novo) {
        form = cria();
        if (!form)
            return nullptr;
        form->setAttribute(Qt::WA_DeleteOnClose);
        if (!form->isWindow())
            form->setWindowFlag(Qt::Window, true);
    }
    form->show();
    form->raise();
    form->activateWindow();
    return novo ? form.data() : nullptr;
}

// Does the work of a command from the event loop. The sender has its answer by then, so errors are
// shown to the user here and not returned.
void TFrmMenu::executaComando(int numero, const QList<qint64>& codigos, const QString& texto)
{
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
    try {
        switch (numero) {
        case tcsAgenda: {
            // on the agenda's selected day and seller; the agenda reloads after a saved visit
            const QDate dia = frmAgenda ? frmAgenda->Calendario->primeiroDiaSelecionado() : QDate::currentDate();
            // Without an agenda there is no selected seller, and 0 is passed instead.
            const int vendedor = frmAgenda ? frmAgenda->cmbVendedor->valor().toInt() : 0;
            if (AbreNovoApontamento(this, dia.isValid() ? dia : QDate::currentDate(), int(codigos.first()), QTime(),
                                    vendedor)
                && frmAgenda)
                frmAgenda->CalendarioDaySelect();
            return;
        }
        case tcsBaixaVis:
            AbreBaixaApontamento(this, codigos.first());
            if (frmAgenda)
                frmAgenda->CalendarioDaySelect();
            return;
        case tcsEmail:
        case tcsEmailAniv:
            // a second command raises the composer already open
            abreFormComando(QStringLiteral("email"), [this, numero, texto]() -> QWidget* {
                auto* email = new TfrmNovoEmail(this, numero == tcsEmailAniv, false);
                email->AdicionarVariosDestinatarios(texto, true, QStringLiteral("P"));
                return email;
            });
            return;
        case tcsSMS:
            abreFormComando(QStringLiteral("sms"), [this, texto]() -> QWidget* {
                TFrmEnviaSMS* sms = TFrmEnviaSMS::Cria(this);
                sms->AdicionaClientes(texto);
                if (sms->Criticas > 0)
                    Aviso(QStringLiteral("Alguns números de telefone são inválidos e não foram adicionados à lista."));
                return sms;
            });
            return;
        case tcsCadCli:
            Aviso(QStringLiteral("A tela de cadastro de clientes ainda não está disponível."));
            return;
        case tcsPedVenda:
            // A missing or non-positive order number is ignored without a message.
            if (!codigos.isEmpty() && codigos.first() > 0)
                TFrmPedidoDeVenda::Abre(nullptr, int(codigos.first()));
            return;
        case tcsProtocolo: {
            // the protocols window (its right decides), with that protocol whatever its state
            Acao("actOpenControleProtocolos")->trigger();
            if (auto* frm = qobject_cast<TfrmControleProtocolos*>(fJanelas.value(QStringLiteral("actOpenControleProtocolos"))))
                frm->CarregaProtocolo(int(codigos.value(0)));
            return;
        }
        }
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
    } catch (const std::exception& e) {
        MostraErroProcesso(QString::fromLatin1(kTela), QStringLiteral("WMCopyData"), QString::fromUtf8(e.what()));
    }
}

// ---- focus highlight ----

namespace {

QPointer<QWidget> gControleDestacado; // one for the whole program
// One palette is enough because at most one control is highlighted at a time; it must be given
// back before the next is saved.
QPalette gCorSalva;

// These are the fields with an editable or selectable value. Other widgets never get the
// highlight, so restoring them is skipped as well.
bool temCor(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w);
}

bool botao(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) != nullptr;
}

void RestauraCorControle(QWidget* w)
{
    if (w && temCor(w))
        w->setPalette(gCorSalva);
}

void DestacaControle(QWidget* w)
{
    if (!w || !temCor(w))
        return;
    // Saved before painting, since this copy is what RestauraCorControle puts back.
    gCorSalva = w->palette();
    QPalette amarelo = gCorSalva;
    amarelo.setColor(QPalette::Base, QColor(255, 255, 0));
    // A combo box that cannot be typed in is commonly drawn with the button colour, so both are
    // set.
    if (qobject_cast<QComboBox*>(w))
        amarelo.setColor(QPalette::Button, QColor(255, 255, 0));
    w->setPalette(amarelo);
}

} // namespace

void TFrmMenu::AoMudarControleAtivo(QWidget*, QWidget* atual)
{
    // There is no focused control when the program loses the focus, so the highlight is removed
    // until one gets it again.
    if (!atual) {
        RestauraCorControle(gControleDestacado);
        gControleDestacado = nullptr;
        return;
    }
    // The guarded pointer is null if the previous control was destroyed, and then there is nothing
    // to restore. This must come before DestacaControle, which overwrites the saved palette.
    if (gControleDestacado && !botao(gControleDestacado))
        RestauraCorControle(gControleDestacado);
    gControleDestacado = atual;
    if (!botao(atual))
        DestacaControle(atual);
}

/*
 * Runs the client from its first check to the return code, and offers helpers that open and close
 * an action's windows without a user. Start-up goes in a fixed order: connection module, customer
 * module, login, main form, remaining data modules, event loop. Shutdown deletes the main form
 * first and the connections last, because the forms read the modules and the modules' queries use
 * the connections. The modules and the main form are reached through globals, so each early return
 * also has to take down what was already built.
 */
#include "Inicializacao.h"

#include "CheckPrevious.h"
#include "Clientes.h"
#include "DMTerravel.h"
#include "uDmAgenda.h"
#include "uDmProtocolos.h"
#include "Menu.h"
#include "Login.h"
#include "FuncoesOrv.h"
#include "VisualizaAgendamento.h"
#include "uDmAgenda.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

const QString kTitulo = QStringLiteral("Corvane - Sistema de apoio a vendas");

void encerraConexoes()
{
    delete dmPrincipal; // clears the global; its queries are on the connections
    delete dmConexoes; // clears the global
    dmConexoes = nullptr;
}

} // namespace

int ExecutaCorvane(const OpcoesInicio& opcoes)
{
    if (opcoes.verificaInstancia && CheckPreviousInstance(1))
        return 0;
    // Declared after the instance check, so a refused copy does not release what it never
    // obtained. Being a local, it releases on each later return, after the explicit deletes below.
    struct Libera {
        ~Libera() { LiberaInstancia(); }
    } libera;

    DefineTituloAplicacao(kTitulo);

    dmConexoes = new TdmConexoes(qApp, false, opcoes.conexao);
    if (dmConexoes->FalhaNaCriacao()) {
        // reported by the module; nothing else starts
        encerraConexoes();
        return 1;
    }

    // Shared data modules, in their order: the customer module (dmPrincipal) here, before the
    // login; the look-ups with the main form (TFrmMenu::CriaModulosCompartilhados); the protocols'
    // (dmProtocolos) and the agenda's (dmAgenda) right after the main form, below.
    try {
        CriaDmPrincipal(nullptr);
        RegistraCadastroClientes();
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("Corvane"), QStringLiteral("Criação do módulo de clientes"),
                           QString::fromUtf8(e.what()));
        encerraConexoes();
        return 1;
    }

    int resultado = QDialog::Rejected;
    {
        // The login form is destroyed at the end of this block, before the main form is built;
        // only its result outlives it.
        auto FrmLogin = std::make_unique<TFrmLogin>();
        FrmLogin->setValidarEmpresa(true);
        FrmLogin->setArquivoIniVersao(opcoes.conexao.arquivoIni);
        if (opcoes.aoCriarLogin)
            opcoes.aoCriarLogin(FrmLogin.get());
        resultado = FrmLogin->exec();
    }
    if (resultado != QDialog::Accepted) {
        dmConexoes->EncerrarConexoes();
        encerraConexoes();
        return 0;
    }

    try {
        FrmMenu = new TFrmMenu(nullptr, opcoes.conexao.arquivoIni);
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("Corvane"), QStringLiteral("Criação do menu principal"),
                           QString::fromUtf8(e.what()));
        encerraConexoes();
        return 1;
    }
    CriaDmProtocolos(nullptr);
    CriaDmAgenda(nullptr);
    TFormulariosOrv formularios = FormulariosOrv();
    formularios.MostraVisualizacaoAgendamento = MostraVisualizacaoAgendamento;
    DefineFormulariosOrv(formularios);
    FrmMenu->IniciaCanal(opcoes.pastaCanal); // a failure is logged; the program goes on without it

    QObject::connect(FrmMenu, &TFrmMenu::Fechado, FrmMenu, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // The application-wide setting is put back after the loop, so a caller that runs this function
    // inside its own QApplication finds it as it was.
    const bool fechaSozinho = qApp->quitOnLastWindowClosed();
    qApp->setQuitOnLastWindowClosed(false); // the main form's close ends the program, not the last window
    FrmMenu->showMaximized();
    if (opcoes.aoMostrarMenu)
        QTimer::singleShot(0, FrmMenu, [hook = opcoes.aoMostrarMenu] { hook(FrmMenu); });
    const int codigo = qApp->exec();
    qApp->setQuitOnLastWindowClosed(fechaSozinho);

    // The form goes first because its destructor deletes windows that still read the data modules.
    // Those modules follow, and the connections they query go last.
    delete FrmMenu; // clears the global
    FrmMenu = nullptr;
    delete dmAgenda; // clears the global
    delete dmProtocolos; // clears the global
    encerraConexoes();
    return codigo;
}

QStringList TelasRegistradas()
{
    QStringList telas{QStringLiteral("TFrmLogin"), QStringLiteral("TFrmMenu")};
    for (const TEntradaAcao& e : EntradasAcoes())
        if (e.Tela)
            telas << QString::fromLatin1(e.Tela);
    return telas;
}

// The first entry that names the class wins. The result points into the table of EntradasAcoes(),
// which must therefore outlive its use.
const TEntradaAcao* EntradaDaTela(const QString& tela)
{
    for (const TEntradaAcao& e : EntradasAcoes())
        if (e.Tela && tela == QLatin1String(e.Tela))
            return &e;
    return nullptr;
}

namespace {

// Leaves out menus, tooltips and the like, which are top-level widgets to Qt but not windows that
// an action opened.
bool janelaDoUsuario(const QWidget* w)
{
    const Qt::WindowType tipo = w->windowType();
    return w->isVisible() && tipo != Qt::Popup && tipo != Qt::ToolTip && tipo != Qt::Desktop &&
           tipo != Qt::SplashScreen;
}

QList<QWidget*> janelasNovas(const QSet<QWidget*>& antes)
{
    QList<QWidget*> novas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!antes.contains(w) && janelaDoUsuario(w))
            novas << w;
    return novas;
}

// Rejecting a modal dialog makes its exec() return, which the blocked trigger() waits for. Other
// windows get close(), which their closeEvent may refuse.
void fecha(QWidget* janela)
{
    if (auto* dialogo = qobject_cast<QDialog*>(janela); dialogo && dialogo->isModal())
        dialogo->reject();
    else
        janela->close();
}

} // namespace

bool AbreEFechaAcao(QAction* acao, const std::function<void(QWidget*)>& comJanela, int esperaMs, int limiteMs)
{
    // Windows already visible are remembered, so only those that appear after the trigger are
    // handed over or closed.
    QSet<QWidget*> antes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (janelaDoUsuario(w))
            antes.insert(w);

    QPointer<QWidget> janela;
    bool entregue = false;
    bool terminou = false;
    QElapsedTimer relogio, visivel;
    relogio.start();
    QEventLoop espera;
    QTimer sonda;
    // The probe must tick from whichever loop is running: the dialog's own inside trigger(), or
    // espera. With esperaMs at 300, a window first seen at 50 ms is handed over on the first tick
    // from about 350 ms on.
    sonda.setInterval(25);
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        if (!janela) {
            if (entregue) { // the window went by itself
                terminou = true;
                espera.quit();
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            const QList<QWidget*> novas = janelasNovas(antes);
            janela = modal && !antes.contains(modal) ? modal : (novas.isEmpty() ? nullptr : novas.first());
            if (janela)
                visivel.start();
            else if (relogio.elapsed() > limiteMs) {
                terminou = true;
                espera.quit();
            }
            return;
        }
        if (entregue || visivel.elapsed() < esperaMs)
            return;
        // Set before the hand-over, so a tick that later finds the window gone ends the wait
        // instead of looking for another one.
        entregue = true;
        if (comJanela)
            comJanela(janela);
        // a modal window's own dialogs first, then the window
        for (QWidget* w : janelasNovas(antes))
            if (w != janela)
                fecha(w);
        if (janela)
            fecha(janela);
        terminou = true;
        espera.quit();
    });
    sonda.start();
    acao->trigger(); // a modal window runs its loop in here
    // A modal action has usually finished by now. The flag is needed because quit() on a loop that
    // is not yet running has no effect, and exec() would then never return.
    if (!terminou)
        espera.exec();
    sonda.stop();
    for (QWidget* w : janelasNovas(antes))
        fecha(w);
    // Windows that delete themselves on close do so through a deferred event; delivering it here
    // makes them go before the caller continues.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return entregue;
}


#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TFrmMenu;

class TAvisosPainel;

namespace corvane::db {
class Query;
}
namespace corvane::platform {
class CanalComandos;
}

// How an action opens its window.
enum class TModoAbertura {
    Unica,      // created the first time into its slot, only shown afterwards
    UnicaModal, // created the first time into its slot, shown modally each time
    Modal,      // created, shown modally and freed each time
    CadaVez,    // a new window at every use, shown without blocking
    Rotina,     // a handler of the main form
};

// One action of the main form. The right code is the action's "Tag" property (CODLIB of
// TABUSUDIREITOS). An action without its window (no Fabrica, no Rotina) stays disabled.
struct TEntradaAcao {
    const char* Nome;                  // object name of the action
    const char* Legenda;               // caption (UTF-8)
    const char* Tecla = nullptr;       // shortcut, e.g. "F1"
    int Direito = 0;                   // right code
    const char* Menu = nullptr;        // menu path of object names, "Cadastros1/Geral1"; nullptr: no item
    const char* ItemLegenda = nullptr; // the menu item's own caption (UTF-8), when it differs
    const char* ItemNome = nullptr;    // the menu item's own object name, when it has one
    TModoAbertura Modo = TModoAbertura::Unica;
    bool DonoAplicacao = false;        // a window opened once that belongs to the application
    QWidget* (*Fabrica)(QWidget* dono) = nullptr;
    void (TFrmMenu::*Rotina)() = nullptr;
    void (*AposModal)() = nullptr;     // after a modal window closed (e.g. refresh a lookup)
    const char* Tela = nullptr;        // class of the window it opens (the screenshot command's name)
};

// A menu of the main menu: object name, caption and the Tag that groups the rights tree.
struct TEntradaMenu {
    const char* Nome;
    const char* Legenda;
    int Tag;
    const char* Pai; // nullptr: top level
};

// A toolbar button: bound to an action (enabled with it), or with a handler of its own enabled by
// its right code (0: always).
struct TEntradaBotao {
    const char* Nome;
    const char* Legenda; // nullptr: the action's caption
    const char* Dica;
    const char* Acao = nullptr;
    int Direito = 0;
    void (TFrmMenu::*Rotina)() = nullptr;
};

const QList<TEntradaMenu>& EntradasMenu();
const QList<TEntradaAcao>& EntradasAcoes();
const QList<TEntradaBotao>& EntradasBotoes();

// The application's title, the main form's caption ("Corvane - Sistema de apoio a vendas" until the
// start-up sets it).
QString TituloAplicacao();
void DefineTituloAplicacao(const QString& titulo);

// The right code of an action, menu item or button (its "Tag" property; 0 when absent).
int TagDe(const QObject* objeto);

// The main window of the main client: menus, toolbar and actions with their rights, the offline
// restriction and the user switch.
class TFrmMenu : public QMainWindow {
    Q_OBJECT
public:
    // arquivoIni: the "Corvane.ini" it reads the picture folders from and the switch's login writes
    // the version to (empty: the one beside the program).
    explicit TFrmMenu(QWidget* parent = nullptr, const QString& arquivoIni = {});
    ~TFrmMenu() override;

    // Enables every action and top-level menu whose right code the user holds (all for an
    // administrator); actions whose window does not exist yet stay disabled. Throws when the rights
    // cannot be read.
    void VerificaDireitosUsuario(int CodUsu);
    // On an offline terminal's database hides "Operacional", actMetaVenda and Administrador1.
    void DesabilitaItensOffline();
    // Hides the crop and property actions unless the company chosen at login is of segment 3, and
    // shows the company in the status bar.
    void AplicaRegraSegmento();

    // The user switch. Either the new user is in with everything that follows a user (look-ups,
    // rights, offline and company rules, status bar, access-log row), or the previous user stays as
    // he was; when even the previous user's look-ups cannot be reopened, the program ends.
    void actTrocarUsuarioExecute();
    // "Aprovação de Agendamentos": the approval screen set for the user's unread messages or the
    // visits waiting for approval, modal.
    void actAprovaAgendaExecute();
    // Called with the name of each step of a switch before it runs ("ConsultasGerais", "Direitos",
    // "Sessao", "EncerraSessaoAnterior", and "RestauraConsultasGerais" when undoing); a fault thrown
    // from it fails that step.
    std::function<void(const QString& etapa)> AntesDaEtapaDaTroca;
    void BtnSaidaClick();
    // Embeds the agenda in pnlAgenda (once, when the agenda module exists).
    void EmbuteAgenda();

    // The programs beside this one: the management panel (with a one-time token for the logged
    // user, redeemed over the command channel), the satisfaction index, the help site. A program
    // that is not installed is said so.
    void btnPainelClick();
    void SpeedButton6Click();
    void actAjudaExecute();

    // Counts the notices; btnPainel blinks while one is above 0. The timer goes on after a
    // failed count, which is logged once until a count works again.
    void tmrChecaPainelTimer();
    void tmrEscroteiaBotaoTimer();

    // Serves the command channel of this window in the folder (empty: the user's runtime folder);
    // false, logged, when it cannot.
    bool IniciaCanal(const QString& pasta = {});
    corvane::platform::CanalComandos* Canal() const { return fCanal; }
    // A command from the management panel: answered at once (1 taken, 0 refused: its text is not
    // what the command carries), performed afterwards from the event loop.
    qint32 WMCopyData(qint32 numero, const QString& texto);
    // The window a command opened for its kind ("email", "sms"), while it lives.
    QWidget* FormDoComando(const QString& tipo) const { return fFormsComando.value(tipo); }
    // The folder the programs are started from (default: this program's folder).
    QString PastaProgramas;

    QAction* Acao(const QString& nome) const;
    const QList<QAction*>& ActionList() const { return fAcoes; }
    QMenu* Menu(const QString& nome) const { return fMenus.value(nome); }
    // The real action behind a menu item (the item itself when it is the action).
    static QAction* AcaoDoItem(QAction* item);

    // The ini that the switch's login writes the version to (default: "Corvane.ini" beside the program).
    QString ArquivoIniVersao;

    QMenuBar* MainMenu1;
    QToolBar* Panel22;
    QStatusBar* Statusbar1;
    QWidget* pnlAgenda;
    QLabel* stbUsuario;
    QLabel* stbHost;
    QLabel* stbDatabase;
    QLabel* stbEmpresa;
    QTimer* tmrMsgPendente;
    QTimer* tmrChecaPainel;
    QTimer* tmrEscroteiaBotao;
    QToolButton* btnAprovAgenda;
    QToolButton* btnPainel = nullptr;
    TAvisosPainel* Avisos;
    corvane::db::Query* QDireitoAcesso;

signals:
    // The form was closed: the program ends.
    void Fechado();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void executaComando(int numero, const QList<qint64>& codigos, const QString& texto);
    QWidget* abreFormComando(const QString& tipo, const std::function<QWidget*()>& cria);
    void iniciaPrograma(const QString& arquivo, const QStringList& argumentos);
    // The open windows with edits not yet stored (their titles).
    QStringList janelasComAlteracoes() const;
    // Focus highlight of the whole program.
    void AoMudarControleAtivo(QWidget* anterior, QWidget* atual);

    // What follows the user and the company: read first, applied only when all of it was read.
    struct TEstadoUsuario {
        QSet<int> Direitos;
        bool OcultaOffline = false;
        bool Implementos = false; // company of segment 3
        QString Empresa;          // the company's trade name
    };
    TEstadoUsuario leEstado(int CodUsu, int CodEmp);
    QSet<int> leDireitos(int CodUsu);
    void aplicaDireitos(const QSet<int>& direitos);
    void aplicaOffline(bool oculta);
    void aplicaEmpresa(bool implementos, const QString& empresa);
    void etapa(const QString& nome);

    void FormCreate();
    void DefinePastasFotos();
    void CriaModulosCompartilhados();
    void criaAcoes();
    void criaMenus();
    void criaBarra();
    void criaBarraStatus();
    QMenu* menuDoCaminho(const QString& caminho);
    void executa(const TEntradaAcao& entrada);
    static bool disponivel(const TEntradaAcao& entrada);
    void sincronizaItem(QAction* item) const;
    void aplicaDireitosBotoes(const QSet<int>& direitos);
    bool fechaJanelasDoUsuario();
    void avisaAprovacoesPendentes();
    void tmrMsgPendenteTimer();

    QList<QAction*> fAcoes;
    QHash<QString, QMenu*> fMenus;
    QHash<QString, QAction*> fItensProprios; // menu items that are not the action itself, by object name
    QHash<QString, const TEntradaAcao*> fEntradas;
    QHash<QString, QPointer<QWidget>> fJanelas; // windows opened once, by action
    QList<QPair<QToolButton*, const TEntradaBotao*>> fBotoesProprios;
    QPointer<QObject> fConsultasGerais; // the look-ups module when this form created it
    QHash<QString, QPointer<QWidget>> fFormsComando; // windows opened by commands, one per kind
    corvane::platform::CanalComandos* fCanal = nullptr;
    bool fFalhaAvisos = false;  // the last count failed (and was logged)
    bool fSaiSemPerguntar = false;
};

extern TFrmMenu* FrmMenu;

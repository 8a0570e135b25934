/*
 * Runs the main window of the stock program from two tables, one of menus and one of actions. The
 * constructor turns them into QAction and QMenu objects, the first showing applies the user's
 * rights and creates the dashboard, and a triggered action reaches executa, which opens the screen
 * or runs the routine. Database sessions follow the user: one is opened at construction, exchanged
 * when the user is switched, and ended on close. The rights are read again after a switch, so the
 * enabled state of menus and actions follows the logged user.
 */
#include "fPrincEstoque.h"

#include "fConfiguracoes.h"
#include "fGerenteOnlineEstoque.h"

#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "Login.h"
#include "ProcedimentosEstoque.h"
#include "Query.h"
#include "Statement.h"
#include "UsuarioAutenticacao.h"
#include "VarGlobais.h"
#include "FCadCondicoesPgto.h"
#include "FCadFornecedores.h"
#include "FCadProdutos.h"
#include "FOrdensCompra.h"
#include "FSolicitacaoCompras.h"
#include "FCadastroGrupoItens.h"
#include "fCadIdentificadorUnico.h"
#include "fCadMarcas.h"
#include "fCadModelos.h"
#include "fCadModelosVersoes.h"
#include "fCadStatusOrdemCompra.h"
#include "fCadTabelaPreco.h"
#include "fCadTipoMovEstoque.h"
#include "fCadUsuario.h"
#include "fCadTipoEquipamento.h"
#include "uDMConexoes.h"

#include "FabricaForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <memory>

// Set by the constructor and cleared by the destructor. While it is null, AcaoEstoqueHabilitada
// works from the table and the database.
TfrmPrincEstoque* frmPrincEstoque = nullptr;

namespace {

const QString kModulo = QStringLiteral("Estoque");
const char* const kIndisponivel = "Tela ainda não disponível nesta versão.";

using A = TAcaoEstoque;

// One menu: object name, caption, the tag checked against the user's rights, and the name of the
// parent menu, or null for the menu bar.
struct TMenuEstoque {
    const char* Nome;
    const char* Legenda;
    int Tag;
    const char* Pai;
};

const QList<TMenuEstoque>& menus()
{
    // A parent must come before its children: criaMenus looks it up among the menus already made,
    // and a child listed too early would land on the menu bar.
    static const QList<TMenuEstoque> lista = {
        {"Cadastros1", "Cadastros", 1000, nullptr},
        {"Equipamentos1", "Equipamentos", 1101, "Cadastros1"},
        {"Movimentos1", "Movimentos", 10002, nullptr},
        {"Consultas1", "Consultas", 10003, nullptr},
        {"Uteis1", "Úteis", 1, nullptr},
    };
    return lista;
}

// The purchase orders know whether the user may launch an incoming invoice.
QWidget* CriaOrdensCompra(QWidget* dono)
{
    auto* f = new TfrmOrdensCompra(dono);
    f->setHabilitaEntradaNF(AcaoEstoqueHabilitada(QStringLiteral("actEntradaNF")));
    return f;
}

} // namespace

// The single source for actions, menu entries and rights. An entry without a factory stays
// disabled unless it is a Rotina, and one without a menu path gets no entry from the menu loop.
// The list is static because the actions' handlers keep references to its elements.
const QList<TAcaoEstoque>& AcoesEstoque()
{
    // in the order of the menus
    static const QList<TAcaoEstoque> acoes = {
        {"actCondPgto", "Condições de Pagamento", 18, "Cadastros1", A::Unica, CriaForm<TfrmCadCondPgto>, "TfrmCadCondPgto"},
        {"actMarcas", "Marcas", 6, "Cadastros1/Equipamentos1", A::Modal, CriaForm<TfrmCadMarcas>, "TfrmCadMarcas"},
        {"actModelos", "Modelos", 7, "Cadastros1/Equipamentos1", A::Unica, CriaForm<TfrmCadModelos>, "TfrmCadModelos"},
        {"actCadModelosVersoes", "Modelos/Versões", 17, "Cadastros1/Equipamentos1", A::Unica,
         CriaForm<TfrmCadModelosVersoes>, "TfrmCadModelosVersoes"},
        {"actTipoEquipamento", "Tipos de Equipamentos", 5, "Cadastros1/Equipamentos1", A::Modal,
         CriaForm<TfrmCadTipoEquipamento>, "TfrmCadTipoEquipamento"},
        {"actFornecedores", "Fornecedores", 1, "Cadastros1", A::Unica, CriaForm<TfrmCadFornecedores>,
         "TfrmCadFornecedores"},
        {"actGrupoProdutos", "Grupo de Produtos", 3, "Cadastros1", A::Unica, CriaForm<TfrmCadGrupoItens>,
         "TfrmCadGrupoItens"},
        {"actIdUnicos", "Identificadores Únicos", 4, "Cadastros1", A::Unica, CriaForm<TfrmCadIdentificadorUnico>,
         "TfrmCadIdentificadorUnico"},
        {"actCadProdutos", "Produtos", 8, "Cadastros1", A::Unica, CriaForm<TfrmCadProd>, "TfrmCadProd"},
        {"actStatusOrdemCompra", "Status de Ordem de Compra", 14, "Cadastros1", A::Unica,
         CriaForm<TfrmCadStatusOrdemCompra>, "TfrmCadStatusOrdemCompra"},
        {"actTabelasPreco", "Tabelas de preço", 9, "Cadastros1", A::Unica, CriaForm<TfrmCadTabelaPreco>,
         "TfrmCadTabelaPreco"},
        {"actTipoMovEstoque", "Tipos de movimento de estoque", 11, "Cadastros1", A::Unica,
         CriaForm<TfrmCadTipoMovEstoque>, "TfrmCadTipoMovEstoque"},
        {"actCadUsuario", "Usuários", 19, "Cadastros1", A::Unica, CriaForm<TfrmCadUsuario>, "TfrmCadUsuario"},
        {"actEntradaNF", "Entrada de N.F.", 16, "Movimentos1", A::Unica, nullptr, nullptr, kIndisponivel},
        {"actOrdensCompra", "Ordens de Compra", 13, "Movimentos1", A::Unica, CriaOrdensCompra, "TfrmOrdensCompra"},
        {"actSC", "Solicitações de Compra", 10, "Movimentos1", A::Unica, CriaForm<TfrmSolicitacaoCompras>,
         "TfrmSolicitacaoCompras"},
        {"actConsultaOC", "Acompanhamento de Ordem de Compra", 15, "Consultas1", A::Unica, nullptr, nullptr,
         kIndisponivel},
        {"actConsultaSC", "Solicitações de Compra", 12, "Consultas1", A::Unica, nullptr, nullptr, kIndisponivel},
        {"actConsTransfEst", "Transferências de Estoque", 20, "Consultas1", A::Modal, nullptr, nullptr, kIndisponivel},
        {"acVinculoPedVenda", "Vínculo de Pedidos de Venda ao Estoque", 21, "Consultas1", A::Modal, nullptr, nullptr,
         kIndisponivel},
        {"actLancEquip", "Lançamentos por Equipamento", 22, "Consultas1", A::Modal, nullptr, nullptr, kIndisponivel},
        {"actConfiguracoes", "Configurações", 0, "Uteis1", A::Modal, CriaForm<TfrmConfiguracoes>, "TfrmConfiguracoes"},
        {"actTrocarUsuario", "Trocar usuário F9", 0, "Uteis1", A::Rotina},
        {"actAjuda", "Ajuda", 0, "Uteis1", A::Rotina},
        {"actSair", "Sair", 0, nullptr, A::Rotina},
        {"actSobre", "Sobre", 0, nullptr, A::Unica, nullptr, nullptr, kIndisponivel},
    };
    return acoes;
}

// Tag 1 is open to everyone here, which keeps "Úteis" and "Sair" usable for a user with no rights.
// The action rule differs: "Fornecedores" also has tag 1, but as an action it needs right 1.
bool MenuEstoqueLiberado(int tag, const QSet<int>& direitos, bool administrador)
{
    return administrador || direitos.contains(tag) || tag == 1;
}

// For actions the free tag is 0, as used by "Configurações" and "Ajuda".
bool AcaoEstoqueLiberada(int tag, const QSet<int>& direitos, bool administrador)
{
    return tag == 0 || administrador || direitos.contains(tag);
}

// With the main window present, the answer is the current state of its action. Without it, the
// same rule is worked out from the table and the user's stored rights. An unknown name gives false
// in both cases.
bool AcaoEstoqueHabilitada(const QString& nome)
{
    if (frmPrincEstoque) {
        const QAction* acao = frmPrincEstoque->Acao(nome);
        return acao && acao->isEnabled();
    }
    for (const TAcaoEstoque& e : AcoesEstoque()) {
        if (QLatin1String(e.Nome) != nome)
            continue;
        // Mirrors AplicaDireitosUsuario: an entry with neither a factory nor a routine is off
        // whatever the rights. "actEntradaNF" is such a case, so it gives false even for an
        // administrator.
        if (!e.Fabrica && e.Abertura != TAcaoEstoque::Rotina)
            return false;
        QSet<int> direitos;
        for (const QVariantList& r : corvane::db::rowsSql(dmConexoes->MyConnection1(),
                                                          QStringLiteral("SELECT CODLIB FROM TABESTUSUDIREITOS WHERE CODUSU = :U"),
                                                          {{QStringLiteral("U"), gCodUsuario}}))
            direitos.insert(r.value(0).toInt());
        return AcaoEstoqueLiberada(e.Tag, direitos, gAdministrador);
    }
    return false;
}

QString TfrmPrincEstoque::Titulo()
{
    return QStringLiteral("Corvane - Módulo Estoque");
}

TfrmPrincEstoque::TfrmPrincEstoque(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPrincEstoque"));
    setWindowTitle(Titulo());
    resize(1280, 800);
    frmPrincEstoque = this;

    qryDireitosAcesso = new corvane::db::Query(dmConexoes->MyConnection1(), this);
    qryDireitosAcesso->setObjectName(QStringLiteral("qryDireitosAcesso"));
    qryDireitosAcesso->setSql(QStringLiteral("SELECT * FROM TABESTUSUDIREITOS WHERE CODUSU = :CODUSU"));
    stpLinkPedidoEstoque = new ProcedimentosEstoque(dmConexoes->MyConnection1(), this);
    stpLinkPedidoEstoque->setObjectName(QStringLiteral("stpLinkPedidoEstoque"));

    // The actions come first because criaMenus looks them up by name to place them.
    criaAcoes();
    criaMenus();
    stbUsuario = new QLabel;
    stbServidor = new QLabel;
    statusBar()->addWidget(stbUsuario, 1);
    statusBar()->addWidget(stbServidor, 1);

    // Session id 0 asks for a new session; a nonzero id, as in closeEvent, ends that one.
    dmConexoes->CriaEncerraSessao(kModulo, 0);
}

// Deletes the remaining screens while this window and its members are still whole. Screens that
// have already gone left a null QPointer, and deleting null does nothing.
TfrmPrincEstoque::~TfrmPrincEstoque()
{
    for (const QPointer<QWidget>& janela : std::as_const(fJanelas))
        delete janela.data();
    if (frmPrincEstoque == this)
        frmPrincEstoque = nullptr;
}

void TfrmPrincEstoque::criaAcoes()
{
    for (const TAcaoEstoque& e : AcoesEstoque()) {
        auto* acao = new QAction(QString::fromUtf8(e.Legenda), this);
        acao->setObjectName(QString::fromLatin1(e.Nome));
        acao->setProperty("Tag", e.Tag);
        if (e.Pendente)
            acao->setToolTip(QString::fromUtf8(e.Pendente));
        // Captures the table element by reference, which holds because AcoesEstoque() returns a
        // static list.
        connect(acao, &QAction::triggered, this, [this, &e] { executa(e); });
        fAcoes.insert(acao->objectName(), acao);
    }
    Acao(QStringLiteral("actTrocarUsuario"))->setShortcut(QKeySequence(QStringLiteral("F9")));
}

// Menu names are unique, so the last part of the path is enough: "Cadastros1/Equipamentos1" finds
// "Equipamentos1". An unknown name gives null.
QMenu* TfrmPrincEstoque::menuDoCaminho(const QString& caminho)
{
    return fMenus.value(caminho.section(QLatin1Char('/'), -1));
}

// Makes the menus first, then places the actions in table order, and finally corrects the position
// of "Equipamentos" and adds "Sair" to the bar.
void TfrmPrincEstoque::criaMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    for (const TMenuEstoque& m : menus()) {
        QMenu* pai = m.Pai ? fMenus.value(QString::fromLatin1(m.Pai)) : nullptr;
        QMenu* menu = pai ? pai->addMenu(QString::fromUtf8(m.Legenda)) : MainMenu1->addMenu(QString::fromUtf8(m.Legenda));
        menu->setObjectName(QString::fromLatin1(m.Nome));
        menu->menuAction()->setProperty("Tag", m.Tag);
        menu->setToolTipsVisible(true);
        fMenus.insert(menu->objectName(), menu);
    }
    for (const TAcaoEstoque& e : AcoesEstoque()) {
        QAction* acao = Acao(QString::fromLatin1(e.Nome));
        if (!e.Menu)
            continue;
        QMenu* menu = menuDoCaminho(QString::fromLatin1(e.Menu));
        // This entry gets an item of its own with a shorter caption. Triggering the item triggers
        // the action, and the changed signal copies the action's enabled state back. The action
        // itself is added to no widget, so F9 works through the item.
        if (QLatin1String(e.Nome) == QLatin1String("actTrocarUsuario")) {
            QAction* item = menu->addAction(QStringLiteral("Trocar usuário"));
            item->setObjectName(QStringLiteral("Trocarusuario1"));
            item->setShortcut(acao->shortcut());
            connect(item, &QAction::triggered, acao, &QAction::trigger);
            connect(acao, &QAction::changed, item, [item, acao] { item->setEnabled(acao->isEnabled()); });
            continue;
        }
        menu->addAction(acao);
    }
    // "Equipamentos" after "Condições de Pagamento"
    QMenu* cadastros = fMenus.value(QStringLiteral("Cadastros1"));
    QAction* equipamentos = fMenus.value(QStringLiteral("Equipamentos1"))->menuAction();
    // The submenu was added before any action and so stands first. Once it is removed, "Condições
    // de Pagamento" is at index 0 and "Fornecedores" at index 1; inserting before index 1 makes
    // the submenu second.
    cadastros->removeAction(equipamentos);
    const QList<QAction*> itens = cadastros->actions();
    cadastros->insertAction(itens.value(1), equipamentos);
    QAction* sair = MainMenu1->addAction(Acao(QStringLiteral("actSair"))->text());
    sair->setObjectName(QStringLiteral("Sair1"));
    // Tag 1 keeps this item enabled for everyone, and close() leads to the question in closeEvent.
    sair->setProperty("Tag", 1);
    connect(sair, &QAction::triggered, this, &QWidget::close);
}

// Reads the user's rights afresh and sets the state of the menus and actions, so it has to run
// again whenever gCodUsuario or gAdministrador changes.
void TfrmPrincEstoque::AplicaDireitosUsuario()
{
    QSet<int> direitos;
    qryDireitosAcesso->close();
    qryDireitosAcesso->param(QStringLiteral("CODUSU")).setValue(gCodUsuario);
    qryDireitosAcesso->open();
    for (qryDireitosAcesso->first(); !qryDireitosAcesso->eof(); qryDireitosAcesso->next())
        direitos.insert(qryDireitosAcesso->field(QStringLiteral("CODLIB")).asInt());
    qryDireitosAcesso->close();

    // These are the items of the bar itself; "Equipamentos" is a submenu, so its tag is not
    // checked here, but its entries are checked below.
    for (QAction* item : MainMenu1->actions())
        item->setEnabled(MenuEstoqueLiberado(item->property("Tag").toInt(), direitos, gAdministrador));
    for (const TAcaoEstoque& e : AcoesEstoque()) {
        const bool temJanela = e.Fabrica || e.Abertura == TAcaoEstoque::Rotina;
        Acao(QString::fromLatin1(e.Nome))->setEnabled(temJanela && AcaoEstoqueLiberada(e.Tag, direitos, gAdministrador));
    }
}

void TfrmPrincEstoque::AtualizaBarraStatus()
{
    stbUsuario->setText(QStringLiteral("Usuário: ") + gNomeUsuario);
    QString versao;
    try {
        // A failed version query leaves the text empty and does not disturb the caller.
        versao = corvane::db::scalarText(dmConexoes->MyConnection1(), QStringLiteral("SELECT VERSION()")).toString();
    } catch (const std::exception&) {
        // the status bar goes without it
    }
    stbServidor->setText(QStringLiteral("Servidor MySQL: ") + versao);
}

// A window can be shown more than once, for example after being hidden, so the set-up is limited
// to the first time.
void TfrmPrincEstoque::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (fMostrado)
        return;
    fMostrado = true;
    try {
        AtualizaBarraStatus();
        AplicaDireitosUsuario();
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("TfrmPrincEstoque"), QStringLiteral("FormShow"), QString::fromUtf8(e.what()));
    }
    // Created here and not in the constructor because the dashboard reads its filter lists as it
    // is built. It is created even when the rights or the status bar failed.
    frmGerenteOnlineEstoque = new TfrmGerenteOnlineEstoque(this);
    setCentralWidget(frmGerenteOnlineEstoque);
}

// Opens an entry in one of three ways: a Rotina calls a method, a Modal screen blocks until it is
// closed, and a Unica screen is kept in fJanelas and brought forward if it is still there. Errors
// are caught here, since an exception must not travel through Qt's event handling.
void TfrmPrincEstoque::executa(const TAcaoEstoque& entrada)
{
    const QString nome = QString::fromLatin1(entrada.Nome);
    try {
        if (entrada.Abertura == TAcaoEstoque::Rotina) {
            if (nome == QLatin1String("actTrocarUsuario"))
                actTrocarUsuarioExecute();
            else if (nome == QLatin1String("actAjuda"))
                actAjudaExecute();
            else if (nome == QLatin1String("actSair"))
                close();
            return;
        }
        if (!entrada.Fabrica)
            return;
        if (entrada.Abertura == TAcaoEstoque::Modal) {
            std::unique_ptr<QWidget> janela(entrada.Fabrica(this));
            if (auto* dialogo = qobject_cast<QDialog*>(janela.get())) {
                // The unique_ptr owns the dialog, so it must not also delete itself on closing,
                // which would free it twice. A factory result that is not a QDialog is destroyed
                // without being shown.
                janela->setAttribute(Qt::WA_DeleteOnClose, false);
                dialogo->exec();
            }
            return;
        }
        QPointer<QWidget>& janela = fJanelas[nome];
        // The pointer is null on first use and again after a closed screen has been deleted, and
        // in both cases a new one is built.
        if (!janela) {
            janela = entrada.Fabrica(this);
            // The screen has this window as parent; the flag makes it a separate window instead of
            // a child drawn inside.
            janela->setWindowFlag(Qt::Window, true);
            janela->setAttribute(Qt::WA_DeleteOnClose);
        }
        janela->show();
        janela->raise();
        janela->activateWindow();
    } catch (const RIZAVADOVuveduduz& e) {
        // This type carries refusals meant for the user, such as the one from ExigeDireitoEstoque,
        // so it appears as a plain notice. Other exceptions are reported as process errors.
        Aviso(e.Message());
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("TfrmPrincEstoque"), nome + QStringLiteral("Execute"), QString::fromUtf8(e.what()));
    }
}

// Switches the user in an order that can be undone: log in, apply the new user, open the new
// session, and only then end the old one. Cancelling the login changes nothing.
void TfrmPrincEstoque::actTrocarUsuarioExecute()
{
    const TSessaoUsuario anterior = TSessaoUsuario::Atual();
    TSessaoUsuario nova;
    {
        TFrmLogin login(this);
        login.setNomeModulo(QStringLiteral("Módulo Estoque"));
        login.setValidarEmpresa(false);
        login.setTrocaDeUsuario(true); // nothing changes until the switch is confirmed
        if (login.exec() != QDialog::Accepted)
            return;
        nova = login.Sessao();
    }
    // Read before the new session is opened, because afterwards the module's current session is
    // the new one.
    const qint64 sessaoAnterior = dmConexoes->idSessao();
    nova.Aplica();
    try {
        dmConexoes->CriaEncerraSessao(kModulo, 0);
    } catch (const std::exception& e) {
        // Without a new session the globals go back to the previous user, whose session has not
        // been ended.
        anterior.Aplica();
        MostraErroProcesso(QStringLiteral("TfrmPrincEstoque"), QStringLiteral("actTrocarUsuarioExecute"),
                           QString::fromUtf8(e.what()));
        return;
    }
    try {
        // A failure here is reported but does not undo the switch, as the new session is already
        // running. The previous user's code is passed explicitly because the globals now hold the
        // new user.
        if (sessaoAnterior != 0)
            dmConexoes->CriaEncerraSessao(kModulo, sessaoAnterior, anterior.CodUsu);
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("TfrmPrincEstoque"), QStringLiteral("Encerrar sessão anterior"),
                           QString::fromUtf8(e.what()), true);
    }
    AtualizaBarraStatus();
    AplicaDireitosUsuario();
    Acao(QStringLiteral("actTrocarUsuario"))->setEnabled(true);
}

void TfrmPrincEstoque::actAjudaExecute()
{
    if (!AbreAjuda(QStringLiteral("RIDUDUREZOR.htm#65")))
        Aviso(QStringLiteral("A ajuda não está configurada nesta instalação."));
}

// Returns the lowest ID of type 'E' that meets the condition, or 0 when no row does. The condition
// is pasted into the SQL text, so callers must pass fixed text, as the three methods below do.
int TfrmPrincEstoque::primeiroStatus(const QString& condicao)
{
    // the smallest ID decides when several rows qualify
    const QVariant id = corvane::db::scalarText(
        dmConexoes->MyConnection1(),
        QStringLiteral("select ID from tabstatus where TIPSTATUS = 'E' and %1 order by ID limit 1").arg(condicao));
    return id.isValid() ? id.toInt() : 0;
}

int TfrmPrincEstoque::StatusConclusivoPositivo()
{
    return primeiroStatus(QStringLiteral("CONCLUIDO = 'P'"));
}

int TfrmPrincEstoque::StatusConclusivoNegativo()
{
    return primeiroStatus(QStringLiteral("CONCLUIDO = 'G'"));
}

int TfrmPrincEstoque::StatusPadraoOC()
{
    return primeiroStatus(QStringLiteral("PADRAO = 'S'"));
}

// Ends the program without the exit question, as when the updater asks for it. The flag has to be
// set before close(), since closeEvent tests it.
void TfrmPrincEstoque::EncerraSemPerguntar()
{
    fSemPergunta = true;
    // The separate screens are closed ahead of the main window. Qt defers the deletion of a window
    // closed with WA_DeleteOnClose, so the loop does not lose the entry it is working on.
    for (const QPointer<QWidget>& janela : std::as_const(fJanelas))
        if (janela)
            janela->close();
    close();
}

// Answering no ignores the event and the window stays open with its session untouched.
void TfrmPrincEstoque::closeEvent(QCloseEvent* event)
{
    if (!fSemPergunta && !Confirma(QStringLiteral("Deseja realmente sair?"))) {
        event->ignore();
        return;
    }
    try {
        // The session is ended only if the module exists, a session is open (id not 0) and the
        // connection is still up. An error is reported and the window closes all the same.
        if (dmConexoes && dmConexoes->idSessao() != 0 && dmConexoes->MyConnection1().isOpen())
            dmConexoes->CriaEncerraSessao(kModulo, dmConexoes->idSessao());
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("TfrmPrincEstoque"), QStringLiteral("FormClose"), QString::fromUtf8(e.what()));
    }
    event->accept();
    // Emitted once the session has been dealt with; ExecutaEstoque reacts by leaving the event
    // loop, after which the connection module is deleted.
    emit Fechado();
}

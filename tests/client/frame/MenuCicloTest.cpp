/*
 * Runs the main form through its working life: commands and a login token arriving from another
 * process, the questions on closing, the notice timers and the focus highlight. The test program
 * plays both sides of the channel: a test starts the same executable again, limited to
 * PainelPar.Envia, which takes its orders from environment variables and a file and leaves its
 * answers in another file for the parent to read. The parent has to keep its event loop turning
 * meanwhile, because the form answers from it. Replies to questions are queued in mensagens before
 * the action that asks them.
 */
#include "MenuFixture.h"

#include "AvisosPainel.h"
#include "CanalComandos.h"
#include "ComandosPainel.h"
#include "Menu.h"
#include "fControleProtocolos.h"
#include "uDmProtocolos.h"
#include "MemTable.h"
#include "NovoApontamento.h"
#include "NovoEmail.h"
#include "PedidoDeVenda.h"
#include "uDmPedidoVenda.h"
#include "EditoresPadrao.h"
#include "Query.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace corvane::platform;

namespace {

const QString kClasse = QString::fromLatin1(ClasseJanelaCorvane);
const QString kLegenda = QString::fromLatin1(LegendaJanelaCorvane);

// A file that cannot be opened gives an empty list, so a caller can poll for answers the other
// process has not written yet. Empty lines are dropped: "1\n0" and "1\n0\n" both give two entries.
QStringList linhasDe(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool gravaLinhas(const QString& arquivo, const QStringList& linhas)
{
    QFile f(arquivo);
    // Opening for writing replaces what the file held. Writing nothing still counts as success,
    // since write gives the number of bytes and -1 on failure.
    return f.open(QIODevice::WriteOnly) && f.write(linhas.join(QLatin1Char('\n')).toUtf8()) >= 0;
}

// As the management panel, run as a second program: sends the commands of CORVANE_PAR_PEDIDOS
// ("<number>|<text>" lines) to the main form, or redeems the token given as its argument twice,
// and writes the answers to CORVANE_PAR_RESPOSTAS.
TEST(PainelPar, Envia)
{
    const QString pasta = qEnvironmentVariable("CORVANE_PAR_PASTA");
    // In an ordinary run of the suite the folder is not set and this test steps aside; it works
    // when a parent test has put the variable in its environment.
    if (pasta.isEmpty())
        GTEST_SKIP() << "only as the second program";
    QStringList respostas;
    // value(1) is an empty string when there is no argument, and that selects the file of
    // commands. The token has to come right after the program name, so the --gtest_filter option
    // must already be gone from the list.
    const QString token = QCoreApplication::arguments().value(1);
    if (!token.isEmpty()) {
        // The second attempt with the same token is the point: its answer shows whether a token
        // can be used again.
        for (int i = 0; i < 2; ++i)
            respostas << QString::number(ResgataToken(kClasse, kLegenda, token, 5000, pasta));
    } else {
        // The line is cut at its first bar, so "2|1,2" becomes command 2 with the text "1,2", and
        // "2|" becomes command 2 with an empty text.
        for (const QString& linha : linhasDe(qEnvironmentVariable("CORVANE_PAR_PEDIDOS")))
            respostas << QString::number(EnviaComando(kClasse, kLegenda, linha.section('|', 0, 0).toInt(),
                                                      linha.section('|', 1), 5000, pasta));
    }
    // The answers are written together after the last command has returned, so a reader that finds
    // them knows that the form has replied to the whole list.
    ASSERT_TRUE(gravaLinhas(qEnvironmentVariable("CORVANE_PAR_RESPOSTAS"), respostas));
}

class MenuCicloTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be looked for
        // here before going on.
        if (HasFatalFailure())
            return;
        // The session is set before a test builds its form. Company 10 is one of the two that
        // ADMIN has.
        entra(1, "ADMIN", true, 10);
    }

    QString pastaCanal() const { return dir.filePath("canal"); }

    QProcessEnvironment ambientePar() const
    {
        // The second program gets this process's environment plus the three variables. They go
        // into a copy, so this process does not take itself for the second program.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CORVANE_PAR_PASTA", pastaCanal());
        env.insert("CORVANE_PAR_PEDIDOS", dir.filePath("pedidos"));
        env.insert("CORVANE_PAR_RESPOSTAS", dir.filePath("respostas"));
        return env;
    }

    // Waits for a process while this one's event loop runs (the main form answers from it).
    static void esperaProcesso(QProcess& p)
    {
        // Waiting on the process alone would block this event loop, and the form could not reply
        // before the sender's 5000 ms ran out. Short turns of both let the two sides advance; at
        // 60 seconds the function returns even if the process is still running.
        const QDeadlineTimer prazo(60000);
        while (p.state() != QProcess::NotRunning && !prazo.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            p.waitForFinished(5);
        }
    }

    // The answers the panel, as a second program, got for its commands.
    QStringList enviaDoPainel(const QStringList& pedidos)
    {
        // With the old answers gone, a second program that stops before writing gives an empty
        // list instead of the answers of the previous call.
        QFile::remove(dir.filePath("respostas"));
        EXPECT_TRUE(gravaLinhas(dir.filePath("pedidos"), pedidos));
        QProcess par;
        par.setProcessEnvironment(ambientePar());
        // No token follows the filter, so the second program reads the file of commands.
        par.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PainelPar.Envia"});
        EXPECT_TRUE(par.waitForStarted());
        esperaProcesso(par);
        EXPECT_EQ(par.exitCode(), 0) << par.readAllStandardOutput().toStdString();
        // The form may answer a command before carrying it out, so the windows and messages a test
        // looks for can come after the second program has ended.
        QTest::qWait(50); // the queued work
        return linhasDe(dir.filePath("respostas"));
    }

    // A composer that was closed but not yet deleted is still a top-level widget; the visibility
    // check keeps it out of the count.
    static QList<TfrmNovoEmail*> composers()
    {
        QList<TfrmNovoEmail*> l;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<TfrmNovoEmail*>(w); e && e->isVisible())
                l << e;
        return l;
    }

    // Hides the fixture's method of the same name, which returns messages of every kind; this one
    // keeps the notices. Tests that expect no message at all look at mensagens.records() instead.
    QStringList avisos() const
    {
        QStringList l;
        for (const Mensagem& m : mensagens.ofKind(TipoMensagem::Aviso))
            l << m.texto;
        return l;
    }
};

// ---- commands of the management panel ----

TEST_F(MenuCicloTest, ComandosDoPainelPorOutroProcesso)
{
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, EMAILCOBCLI) VALUES (1, 'Cliente Um', 'um@cliente.test'), "
         "(2, 'Cliente Dois', 'dois@cliente.test')");
    TFrmMenu menu;
    menu.show();
    ASSERT_TRUE(menu.IniciaCanal(pastaCanal()));

    // screens not built yet: taken, one message naming the screen, nothing opened; the result of
    // a visit that does not exist says so
    const QStringList respostas = enviaDoPainel({"4|1", "5|7", "6|3", "8|qualquer coisa"});
    // An answer of 1 says that the command was taken, not that it found something: 6|3 gets 1
    // although visit 3 does not exist, and the user learns that from the notice.
    EXPECT_EQ(respostas, QStringList({"1", "1", "1", "1"}));
    EXPECT_EQ(avisos(), QStringList({"A tela de cadastro de clientes ainda não está disponível.",
                                     "Apontamento 3 não encontrado"}));
    // the sales order opens on the number (none such: nothing loaded)
    ASSERT_TRUE(FrmPedidoDeVenda);
    EXPECT_TRUE(FrmPedidoDeVenda->Dados()->qryPedido->isEmpty());
    delete FrmPedidoDeVenda;
    // Emptied so that the later checks for no message see only what the following commands cause.
    mensagens.clear();

    // the protocols window, on that protocol
    EXPECT_EQ(enviaDoPainel({"7|9"}), QStringList({"1"}));
    ASSERT_TRUE(frmControleProtocolos);
    EXPECT_TRUE(frmControleProtocolos->isVisible());
    // The check reads the parameter given to the query, not a loaded record, so no protocol 9 has
    // to exist.
    EXPECT_EQ(dmProtocolos->qryProtocolo->param("CODPROTOCOLO").value().toInt(), 9);
    EXPECT_TRUE(mensagens.records().isEmpty());
    frmControleProtocolos->close();
    // Deletions left for later are carried out here, so the window's own comes before that of the
    // data module.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete dmProtocolos;

    // a bad argument is refused and opens nothing
    EXPECT_EQ(enviaDoPainel({"3|1,2;DROP TABLE TABCLIENTE", "1|1 OR 1=1", "2|", "4|-1", "1|1,2"}),
              QStringList({"0", "0", "0", "0", "0"}));
    // The check depends on the command: "1,2" is refused for command 1 but accepted for command 2
    // below. An empty text and a negative number are refused too.
    EXPECT_TRUE(composers().isEmpty());
    EXPECT_EQ(menu.FormDoComando("sms"), nullptr);
    EXPECT_TRUE(mensagens.records().isEmpty());
    // Both customers are still there, so the statement after the semicolon did not reach the
    // database.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTE").toInt(), 2);

    // the composer for a list; a second command raises it instead of replacing it
    EXPECT_EQ(enviaDoPainel({"2|1,2"}), QStringList({"1"}));
    ASSERT_EQ(composers().size(), 1);
    // A QPointer turns null when its window is destroyed, so it can tell a window that was raised
    // from one that was replaced by another.
    QPointer<QWidget> primeiro = menu.FormDoComando("email");
    ASSERT_TRUE(primeiro);
    EXPECT_EQ(composers().first()->memDestinatarios->recordCount(), 2);
    EXPECT_EQ(enviaDoPainel({"1|2"}), QStringList({"1"}));
    EXPECT_TRUE(primeiro);
    EXPECT_EQ(menu.FormDoComando("email"), primeiro.data());
    EXPECT_EQ(composers().size(), 1);

    // closed, the next command opens a new one
    primeiro->close();
    // Closing only schedules the deletion; without this the pointer would still be set at the next
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(primeiro);
    EXPECT_EQ(enviaDoPainel({"1|1"}), QStringList({"1"}));
    EXPECT_EQ(composers().size(), 1);
    // One recipient, not three: the new composer starts from its own command and keeps nothing of
    // the list in the closed one.
    EXPECT_EQ(composers().first()->memDestinatarios->recordCount(), 1);
}

// The form must answer a command while the window opened by it is still waiting for the user. The
// window is closed only after both answers are in the file, so a form that held its answer until
// the window closed would let the sender's time run out and fail the check for two answers of 1.
TEST_F(MenuCicloTest, NovaVisitaPorComandoNaoPrendeOPainelEAbreUmaSo)
{
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI) VALUES (1, 'Cliente Um')");
    TFrmMenu menu;
    menu.show();
    ASSERT_TRUE(menu.IniciaCanal(pastaCanal()));
    // -1 means not counted yet. The count is taken once, at the first tick that finds both
    // answers, before the window starts to close.
    int abertas = -1;
    QVariant cliente;
    quandoModal<TFrmNovoApontamento>([&](TFrmNovoApontamento* f) {
        cliente = f->cmbCliente->valor();
        // the panel's second command comes while this window waits for the user
        auto* espera = new QTimer(f);
        // The handler hands control back to the window's modal loop and goes on from this timer;
        // waiting here in a plain loop would keep the second command from being handled. The timer
        // belongs to the window and is deleted with it.
        espera->setInterval(20);
        QObject::connect(espera, &QTimer::timeout, f, [&, f, espera] {
            if (!f->isVisible()) {
                espera->stop();
                return;
            }
            if (linhasDe(dir.filePath("respostas")).size() < 2)
                return;
            if (abertas < 0) {
                abertas = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<TFrmNovoApontamento*>(w) && w->isVisible())
                        ++abertas;
            }
            // until the window goes: a question asked meanwhile may have taken the answer
            mensagens.answer(true); // "Deseja abandonar sem salvar?"
            f->reject();
        });
        espera->start();
    });

    EXPECT_EQ(enviaDoPainel({"0|1", "0|1"}), QStringList({"1", "1"}));

    EXPECT_EQ(abertas, 1);
    EXPECT_EQ(cliente.toInt(), 1);
    EXPECT_EQ(FrmNovoApontamento, nullptr);
    // The visit was abandoned, so no row may have been written.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 0);
}

TEST_F(MenuCicloTest, PainelRecebeTokenDeUmaVez)
{
    TFrmMenu menu;
    menu.show();

    // without the channel the panel cannot log in: it is not started
    menu.btnPainelClick();
    ASSERT_EQ(avisos().size(), 1);
    mensagens.clear();

    ASSERT_TRUE(menu.IniciaCanal(pastaCanal()));
    const QString programas = dir.filePath("programas");
    ASSERT_TRUE(QDir().mkpath(programas));
    // The folder exists but is empty, so both programs count as not installed.
    menu.PastaProgramas = programas;

    // not installed: said so, nothing started
    menu.btnPainelClick();
    menu.SpeedButton6Click();
    EXPECT_EQ(avisos(), QStringList({"O programa \"Corvane_Painel\" não está instalado.",
                                     "O programa \"Lorimet\" não está instalado."}));
    mensagens.clear();

    // a stand-in panel that redeems the token it was given
    QFile painel(programas + "/Corvane_Painel");
    ASSERT_TRUE(painel.open(QIODevice::WriteOnly));
    // The script replaces itself with the test program, limited to PainelPar.Envia, and passes on
    // the arguments it was given, so the token arrives as the second program's argument. The
    // quotes keep a path with spaces in one piece.
    painel.write(QStringLiteral("#!/bin/sh\nexec '%1' --gtest_filter=PainelPar.Envia \"$@\"\n")
                     .arg(QCoreApplication::applicationFilePath())
                     .toUtf8());
    painel.close();
    // A file just written is not executable, and the form could not start it.
    painel.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QProcessEnvironment env = ambientePar();
    // Here the form starts the program, not the test, so the variables go into this process's own
    // environment for the new process to inherit.
    for (const QString& chave : env.keys())
        if (chave.startsWith("CORVANE_PAR_"))
            qputenv(chave.toUtf8(), env.value(chave).toUtf8());
    QFile::remove(dir.filePath("respostas"));

    menu.btnPainelClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return linhasDe(dir.filePath("respostas")).size() == 2; }, 60000));
    // Taken out again, or a later PainelPar.Envia in this process would run as the second program
    // instead of being skipped.
    for (const QString& chave : env.keys())
        if (chave.startsWith("CORVANE_PAR_"))
            qunsetenv(chave.toUtf8());

    EXPECT_TRUE(mensagens.records().isEmpty());
    // the user's code once, then nothing
    EXPECT_EQ(linhasDe(dir.filePath("respostas")), QStringList({"1", "0"}));
}

// ---- close ----

struct CasoFechamento {
    const char* nome;
    bool editaCadastro;
    // Given in the order in which the questions come; the first one answers "Deseja realmente
    // sair?".
    QList<bool> respostas;
    // Counts the questions actually asked. A no to the first one ends the matter, so a pending
    // edit adds a second question only after a yes.
    int perguntas;
    bool fecha;
};

// Lets a failing case be reported by its name instead of by the bytes of the structure.
void PrintTo(const CasoFechamento& c, std::ostream* os)
{
    *os << c.nome;
}

class FechamentoTest : public MenuCicloTest, public ::testing::WithParamInterface<CasoFechamento> {};

TEST_P(FechamentoTest, PerguntaAntesDeSair)
{
    const CasoFechamento& c = GetParam();
    exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (2, 'Erechim', 'RS')");
    TFrmMenu menu;
    menu.show();
    QSignalSpy fechado(&menu, &TFrmMenu::Fechado);
    QWidget cadastro;
    cadastro.setWindowTitle("Cidades");
    // The query is a child of the window, which ties the pending edit to the title "Cidades" that
    // the second question has to mention.
    auto* cidades = new corvane::db::Query(dmConexoes->MyConnection1(), &cadastro);
    cidades->setSql("SELECT CODIGO, CIDADE, UF FROM TABCIDADE");
    cidades->setUpdateTable("TABCIDADE");
    cidades->setKeyFields("CODIGO");
    cidades->open();
    cadastro.show();
    if (c.editaCadastro) {
        cidades->edit();
        cidades->field("CIDADE").setValue("Getúlio Vargas");
    }
    // The questions are asked from inside close(), so the answers have to be waiting before it is
    // called.
    for (bool r : c.respostas)
        mensagens.answer(r);

    menu.close();

    const QList<Mensagem> perguntas = mensagens.ofKind(TipoMensagem::Confirmacao);
    ASSERT_EQ(perguntas.size(), c.perguntas) << c.nome;
    EXPECT_EQ(perguntas.first().texto, "Deseja realmente sair?");
    if (c.perguntas > 1) {
        EXPECT_TRUE(perguntas[1].texto.contains("Cidades")) << perguntas[1].texto.toStdString();
        EXPECT_TRUE(perguntas[1].padraoNao);
    }
    EXPECT_EQ(fechado.size(), c.fecha ? 1 : 0) << c.nome;
    EXPECT_EQ(menu.isVisible(), !c.fecha) << c.nome;
    // This holds for a yes to the second question too: closing the form neither saves nor cancels
    // the edit, so the test cancels it itself below.
    EXPECT_EQ(cidades->editing(), c.editaCadastro) << "nothing is discarded by the question";
    if (c.editaCadastro)
        cidades->cancel();
}

// PendenteMantem answers yes to leaving and no to losing the edit: two questions, and the form
// stays. PendenteNaoSai has the same edit but says no at once: one question, and the form stays.
INSTANTIATE_TEST_SUITE_P(Casos, FechamentoTest,
                         ::testing::Values(CasoFechamento{"Nao", false, {false}, 1, false},
                                           CasoFechamento{"Sim", false, {true}, 1, true},
                                           CasoFechamento{"PendenteMantem", true, {true, false}, 2, false},
                                           CasoFechamento{"PendenteDescarta", true, {true, true}, 2, true},
                                           CasoFechamento{"PendenteNaoSai", true, {false}, 1, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- notices ----

TEST_F(MenuCicloTest, AvisosPiscamOBotaoESeguemAposFalha)
{
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, DATANASC) VALUES (1, 'Ana', '1980-03-15')");
    TFrmMenu menu;
    menu.show();
    EXPECT_TRUE(menu.tmrChecaPainel->isActive());
    EXPECT_EQ(menu.tmrChecaPainel->interval(), 10000);
    EXPECT_FALSE(menu.tmrEscroteiaBotao->isActive());
    QToolButton* btnPainel = menu.findChild<QToolButton*>("btnPainel");
    ASSERT_EQ(btnPainel, menu.btnPainel);

    // The date comes from a replaceable function, so the test does not depend on the clock. Ana
    // was born on 15 March: the 14th gives no notice and the 15th does.
    menu.Avisos->Hoje = [] { return QDate(2027, 3, 14); };
    // The timer's handler is called directly, which spares the wait of 10 seconds.
    menu.tmrChecaPainelTimer();
    EXPECT_FALSE(menu.tmrEscroteiaBotao->isActive());

    menu.Avisos->Hoje = [] { return QDate(2027, 3, 15); };
    menu.tmrChecaPainelTimer();
    EXPECT_TRUE(menu.tmrEscroteiaBotao->isActive());
    const bool antes = btnPainel->autoRaise();
    menu.tmrEscroteiaBotaoTimer();
    // Each tick turns the button's raised look over; repeated ticks make it blink.
    EXPECT_NE(btnPainel->autoRaise(), antes);

    // a failing count: logged once, the timer goes on
    exec("RENAME TABLE TABSTATUS TO TABSTATUS_FORA");
    for (int i = 0; i < 3; ++i)
        menu.tmrChecaPainelTimer();
    EXPECT_TRUE(menu.tmrChecaPainel->isActive());
    EXPECT_FALSE(menu.tmrEscroteiaBotao->isActive());
    // Three failures in a row leave one log entry and no message box, so a lasting fault does not
    // flood the log or disturb the user every 10 seconds.
    EXPECT_EQ(log().count("tmrChecaPainelTimer"), 1) << log().toStdString();
    EXPECT_TRUE(mensagens.records().isEmpty());

    exec("RENAME TABLE TABSTATUS_FORA TO TABSTATUS");
    menu.tmrChecaPainelTimer();
    EXPECT_TRUE(menu.tmrEscroteiaBotao->isActive());
    exec("RENAME TABLE TABSTATUS TO TABSTATUS_FORA");
    menu.tmrChecaPainelTimer(); // failing again after a good count is logged again
    EXPECT_EQ(log().count("tmrChecaPainelTimer"), 2);
    exec("RENAME TABLE TABSTATUS_FORA TO TABSTATUS");
}

// ---- focus highlight ----

TEST_F(MenuCicloTest, CampoComFocoFicaAmarelo)
{
    TFrmMenu menu;
    menu.show();
    QWidget janela;
    auto* a = new QLineEdit(&janela);
    auto* b = new QLineEdit(&janela);
    auto* botao = new QToolButton(&janela);
    botao->setFocusPolicy(Qt::StrongFocus);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // Focus moves between fields only in the active window, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // Taken from the second field, because the first may already have the focus, and with it the
    // highlight, once the window is active.
    const QColor original = b->palette().color(QPalette::Base);
    const QColor amarelo(255, 255, 0);

    a->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->hasFocus(); }));
    EXPECT_EQ(a->palette().color(QPalette::Base), amarelo);
    b->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->hasFocus(); }));
    EXPECT_EQ(a->palette().color(QPalette::Base), original);
    EXPECT_EQ(b->palette().color(QPalette::Base), amarelo);
    // a button keeps its look and the field loses its highlight
    botao->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return botao->hasFocus(); }));
    EXPECT_EQ(b->palette().color(QPalette::Base), original);

    // after the main form closes nothing is highlighted any more
    mensagens.answer(true);
    menu.close();
    // The highlight also worked in a window that does not belong to the form, so the test has to
    // show that closing the form ends it there.
    a->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->hasFocus(); }));
    EXPECT_EQ(a->palette().color(QPalette::Base), original);
}

} // namespace

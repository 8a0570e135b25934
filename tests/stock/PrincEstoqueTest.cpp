// The stock program on the demo data: start-up, the rights of its menus and actions per user, its
// windows, the status services, the user switch and the close.

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "Inicializacao.h"
#include "InicializacaoEstoque.h"
#include "Login.h"
#include "Statement.h"
#include "fPrincEstoque.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using corvane::test::ScriptedMessages;
using corvane::test::TestDatabase;

// Runs a table of cases through the two functions that decide whether a menu and an action are
// open. They take only the tag, the user's set of rights and the administrator flag, so no window
// or database is needed. The tag is streamed into each check so that a failure names its case.
TEST(DireitosEstoque, MenusAndActionsFollowTheirTag)
{
    struct Caso {
        int tag;
        QSet<int> direitos;
        bool admin, menu, acao;
    };
    // The same input can give different answers for a menu and an action. Tag 1 without rights
    // opens the menu but not the action, and tag 0 opens the action but not the menu. In the last
    // case the user holds 1000 but not 8, so tag 8 stays closed for both: one right does not stand
    // in for another.
    const Caso casos[] = {
        {1000, {}, false, false, false}, {1000, {1000}, false, true, true}, {1000, {}, true, true, true},
        {1, {}, false, true, false},     {0, {}, false, false, true},       {8, {8}, false, true, true},
        {8, {1000}, false, false, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(MenuEstoqueLiberado(c.tag, c.direitos, c.admin), c.menu) << c.tag;
        EXPECT_EQ(AcaoEstoqueLiberada(c.tag, c.direitos, c.admin), c.acao) << c.tag;
    }
}

// Gives each test its own database and an ini file that points to it, then lets executa run the
// whole program on them. A test looks at the window inside the callback it passes and checks the
// results after the run has ended.
class PrincEstoqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The constructor may throw. FAIL turns that into a fatal failure and leaves SetUp at
        // once, so the lines below never dereference an empty database pointer and googletest
        // skips the test body.
        try {
            database = std::make_unique<TestDatabase>(true);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        DefineCaminhoLog(dir.filePath("MonLog.txt"));
        ConfiguracaoIni ini(dir.filePath("Corvane.ini"));
        ini.SetHost("127.0.0.1");
        ini.SetPorta(database->server().port);
        ini.SetDatabase(database->name());
        ini.SetUsuario(database->server().user);
        ini.SetSenha(database->server().password);
        ini.Grava();
        opcoes.verificaInstancia = false;
        opcoes.escutaEncerramento = false;
        opcoes.conexao.arquivoIni = ini.caminho();
        opcoes.conexao.tentativas = 1;
    }
    void TearDown() override
    {
        // The log path is cleared while the temporary directory still exists, since dir is removed
        // only when the fixture is destroyed.
        DefineCaminhoLog({});
        database.reset();
    }

    // Logs in as the user and runs the window's part; the window is closed afterwards.
    int executa(const char* usuario, const char* senha, const std::function<void(TfrmPrincEstoque*)>& parte)
    {
        // The user and password pointers are captured by value, while the window callback holds
        // parte by reference. Both callbacks are replaced on each call, so one test can run
        // several users in turn.
        opcoes.aoCriarLogin = [=](TFrmLogin* login) { PreencheLogin(login, usuario, senha); };
        opcoes.aoMostrarJanela = [&](TfrmPrincEstoque* j) {
            parte(j);
            j->EncerraSemPerguntar();
        };
        return ExecutaEstoque(opcoes);
    }

    // Lists the enabled entries: the top-level items in menu order when menus is true, otherwise
    // the actions in the order of AcoesEstoque. It must be called while the window exists, that
    // is, from inside the callback.
    QStringList ligadas(TfrmPrincEstoque* j, bool menus)
    {
        QStringList nomes;
        if (menus) {
            for (QAction* item : j->MainMenu1->actions())
                if (item->isEnabled())
                    nomes << (item->menu() ? item->menu()->objectName() : item->objectName());
        } else {
            for (const TAcaoEstoque& a : AcoesEstoque())
                if (j->Acao(QString::fromLatin1(a.Nome))->isEnabled())
                    nomes << QString::fromLatin1(a.Nome);
        }
        return nomes;
    }

    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> database;
    ScriptedMessages mensagens;
    OpcoesInicioEstoque opcoes;
};

TEST_F(PrincEstoqueTest, EachUserGetsTheMenusAndActionsOfHisRights)
{
    struct Caso {
        const char *usuario, *senha;
        QStringList menus, acoes;
    };
    // These four are expected for all the users in the table, down to JOAO, who gets no other
    // action.
    const QStringList sempre{"actConfiguracoes", "actTrocarUsuario", "actAjuda", "actSair"};
    const QStringList registros{"actCondPgto",      "actMarcas",   "actModelos",           "actCadModelosVersoes",
                                "actTipoEquipamento", "actFornecedores", "actGrupoProdutos", "actIdUnicos",
                                "actCadProdutos", "actStatusOrdemCompra", "actTabelasPreco", "actTipoMovEstoque",
                                "actCadUsuario"};
    const QStringList compras{"actOrdensCompra", "actSC"};
    const Caso casos[] = {
        {"ADMIN", "admin", {"Cadastros1", "Movimentos1", "Consultas1", "Uteis1", "Sair1"}, registros + compras + sempre},
        {"MARIA", "maria", {"Cadastros1", "Movimentos1", "Consultas1", "Uteis1", "Sair1"}, registros + compras + sempre},
        {"CARLOS", "carlos", {"Consultas1", "Uteis1", "Sair1"}, sempre},
        {"JOAO", "joao", {"Uteis1", "Sair1"}, sempre},
    };
    for (const Caso& c : casos) {
        QStringList menus, acoes;
        // The lists are filled while the window is open and compared after the run, when the
        // window is already closed. The run itself must return 0.
        EXPECT_EQ(executa(c.usuario, c.senha, [&](TfrmPrincEstoque* j) {
                      menus = ligadas(j, true);
                      acoes = ligadas(j, false);
                  }),
                  0);
        EXPECT_EQ(menus, c.menus) << c.usuario;
        QStringList esperadas = c.acoes;
        // The expected actions are joined from groups, so their order means nothing. Both lists
        // are sorted before the comparison, while the menus are compared in their order on the
        // bar.
        std::sort(esperadas.begin(), esperadas.end());
        std::sort(acoes.begin(), acoes.end());
        EXPECT_EQ(acoes, esperadas) << c.usuario;
    }
    // an action whose window is missing says so
    const auto semJanela = std::find_if(AcoesEstoque().begin(), AcoesEstoque().end(),
                                        [](const TAcaoEstoque& a) { return !qstrcmp(a.Nome, "actEntradaNF"); });
    // Fatal, because the iterator is dereferenced on the next lines.
    ASSERT_NE(semJanela, AcoesEstoque().end());
    EXPECT_FALSE(semJanela->Fabrica);
    EXPECT_TRUE(semJanela->Pendente);
}

TEST_F(PrincEstoqueTest, TheRunKeepsItsAccessLogRowAndTheWindowsOpen)
{
    QStringList abertas;
    QString titulo;
    EXPECT_EQ(executa("MARIA", "maria",
                      [&](TfrmPrincEstoque* j) {
                          titulo = j->windowTitle();
                          for (const TAcaoEstoque& a : AcoesEstoque())
                              if (a.Fabrica && AbreEFechaAcao(j->Acao(QString::fromLatin1(a.Nome)), {}, 100, 1500))
                                  abertas << QString::fromLatin1(a.Nome);
                      }),
              0);
    EXPECT_EQ(titulo, "Corvane - Módulo Estoque");
    // Only actions with a Fabrica are tried, and they are collected in the order of AcoesEstoque.
    // An action left out of this list either has no Fabrica or did not report an opened window.
    EXPECT_EQ(abertas, (QStringList{"actCondPgto", "actMarcas", "actModelos", "actCadModelosVersoes",
                                    "actTipoEquipamento", "actFornecedores",
                                    "actGrupoProdutos", "actIdUnicos", "actCadProdutos", "actStatusOrdemCompra",
                                    "actTabelasPreco", "actTipoMovEstoque", "actCadUsuario", "actOrdensCompra", "actSC",
                                    "actConfiguracoes"}));
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Erro).isEmpty());
    // Read after executa has returned, because the end time is checked as part of the finished
    // run. IS NOT NULL yields 0 or 1, which is read as a boolean below.
    const auto linhas = corvane::db::rowsSql(database->db(),
                                             "SELECT CODUSU, HORASEC_FIM IS NOT NULL FROM TABLOGACESSO WHERE MODULO = 'Estoque'");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toInt(), 3);
    EXPECT_TRUE(linhas[0][1].toBool()) << "the row is closed at the end";
}

TEST_F(PrincEstoqueTest, StatusServicesAndTheCloseQuestion)
{
    // None of the expected results is -1, so a callback that never ran cannot pass the checks.
    int positivo = -1, negativo = -1, padrao = -1, semPositivo = -1;
    bool abertaAposNao = false;
    executa("ADMIN", "admin", [&](TfrmPrincEstoque* j) {
        positivo = j->StatusConclusivoPositivo();
        negativo = j->StatusConclusivoNegativo();
        padrao = j->StatusPadraoOC();
        // Takes the concluded mark off the rows of type 'E' while the window is still open. The
        // next call must then give 0 instead of the earlier 21, which shows that the status is
        // looked up again on each call.
        corvane::db::execSql(database->db(), "UPDATE TABSTATUS SET CONCLUIDO = 'N' WHERE TIPSTATUS = 'E'");
        semPositivo = j->StatusConclusivoPositivo();
        // The answer is queued before close, which asks its question at once. After the refusal
        // the window must still be visible, and executa then ends the run without asking.
        mensagens.answer(false);
        j->close();
        abertaAposNao = j->isVisible();
    });
    EXPECT_EQ(positivo, 21);
    EXPECT_EQ(negativo, 22);
    EXPECT_EQ(padrao, 9);
    EXPECT_EQ(semPositivo, 0);
    EXPECT_TRUE(abertaAposNao) << "No keeps the program running";
}

TEST_F(PrincEstoqueTest, ACancelledSwitchKeepsTheUserAndHisRow)
{
    int usuario = 0;
    // The two start values differ, so the final comparison fails if the callback never runs.
    qint64 sessao = 0, sessaoDepois = -1;
    executa("MARIA", "maria", [&](TfrmPrincEstoque* j) {
        sessao = dmConexoes->idSessao();
        // Queued before the switch starts, because actTrocarUsuarioExecute does not return until
        // the login is closed. The timer fires in the login's own event loop and rejects it there.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* login = qobject_cast<TFrmLogin*>(w); login && login->isVisible())
                    login->reject();
        });
        j->actTrocarUsuarioExecute();
        usuario = gCodUsuario;
        sessaoDepois = dmConexoes->idSessao();
    });
    EXPECT_EQ(usuario, 3);
    EXPECT_EQ(sessaoDepois, sessao);
}

} // namespace

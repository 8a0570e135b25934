// The real program on the demo data: the start-up main() runs, a login as each demo user, every
// action of the main form that user can reach opened and closed, then the main form closed. No
// crash, no warning and no error message on the way.

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "Inicializacao.h"
#include "Menu.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

namespace {

using corvane::test::ScriptedMessages;
using corvane::test::TestDatabase;

struct UsuarioDemo {
    const char* nome;
    const char* senha;
    int minimoDeJanelas; // windows that must open: the user's role reaches at least these
};

void PrintTo(const UsuarioDemo& u, std::ostream* os)
{
    *os << u.nome;
}

class CorvaneSmokeTest : public ::testing::TestWithParam<UsuarioDemo> {
protected:
    void SetUp() override
    {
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
        opcoes.verificaInstancia = false; // parallel runs share the test program's path
        opcoes.conexao.arquivoIni = ini.caminho();
        opcoes.conexao.tentativas = 1;
    }
    void TearDown() override
    {
        DefineCaminhoLog({});
        database.reset();
    }

    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> database;
    ScriptedMessages mensagens;
    OpcoesInicio opcoes;
};

TEST_P(CorvaneSmokeTest, EveryReachableActionOpensAndClosesWithoutAMessage)
{
    const UsuarioDemo& u = GetParam();
    QStringList menusFechados, abertas, falhas, semRegistro;
    bool percorreu = false;
    opcoes.aoCriarLogin = [&u](TFrmLogin* login) { PreencheLogin(login, u.nome, u.senha); };
    opcoes.aoMostrarMenu = [&](TFrmMenu* menu) {
        percorreu = true;
        for (QAction* item : menu->MainMenu1->actions())
            if (!item->isEnabled())
                menusFechados << item->menu()->objectName();
        for (QAction* acao : menu->ActionList()) {
            if (!acao->isEnabled() || !acao->isVisible())
                continue;
            const QString nome = acao->objectName();
            // the screenshot command finds a window by the class its action names
            const auto confereTela = [&](QWidget* janela) {
                const QString classe = QString::fromLatin1(janela->metaObject()->className());
                const TEntradaAcao* entrada = EntradaDaTela(classe);
                if (nome != QLatin1String("actTrocarUsuario") && (!entrada || nome != QLatin1String(entrada->Nome)))
                    semRegistro << nome + " opens " + classe;
            };
            if (AbreEFechaAcao(acao, confereTela, 100, 1500))
                abertas << nome;
            for (const Mensagem& m : mensagens.records())
                if (m.tipo != TipoMensagem::Confirmacao)
                    falhas << nome + ": " + m.texto;
            mensagens.clear();
        }
        mensagens.answer(true); // "Deseja realmente sair?"
        menu->close();
    };

    EXPECT_EQ(ExecutaCorvane(opcoes), 0);

    ASSERT_TRUE(percorreu) << "no main form; messages: " << mensagens.records().size();
    EXPECT_TRUE(menusFechados.isEmpty()) << menusFechados.join(", ").toStdString();
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join("\n").toStdString();
    EXPECT_TRUE(semRegistro.isEmpty()) << "name the window's class as its action's Tela: "
                                       << semRegistro.join(", ").toStdString();
    EXPECT_GE(abertas.size(), u.minimoDeJanelas) << abertas.join(", ").toStdString();
    EXPECT_TRUE(abertas.contains("actTrocarUsuario")) << "the switch's login did not show";
    EXPECT_TRUE(abertas.contains("actOpenAlterarSenha"));
    EXPECT_EQ(FrmMenu, nullptr);
    EXPECT_EQ(dmConexoes, nullptr);
}

// ADMIN and MARIA reach every register built so far; the sellers their cities and their own password.
INSTANTIATE_TEST_SUITE_P(Demo, CorvaneSmokeTest,
                         ::testing::Values(UsuarioDemo{"ADMIN", "admin", 18}, UsuarioDemo{"MARIA", "maria", 18},
                                           UsuarioDemo{"CARLOS", "carlos", 3}, UsuarioDemo{"JOAO", "joao", 3}),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace

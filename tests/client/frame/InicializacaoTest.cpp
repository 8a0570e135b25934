/*
 * Runs the whole start of the program through ExecutaCorvane: connection, login, main window and
 * shutdown. The callbacks in OpcoesInicio act as the user, since the call returns only when the
 * run is over. Each test checks the exit code, which steps were reached and that the globals are
 * null again afterwards.
 */
#include "MenuFixture.h"

#include "Inicializacao.h"
#include "Menu.h"
#include "Login.h"

#include <QLabel>

namespace {

class InicializacaoTest : public MenuTest {
protected:
    OpcoesInicio opcoes(int porta = 0)
    {
        OpcoesInicio o;
        o.verificaInstancia = false; // the test program's own path is shared by parallel runs
        o.conexao.arquivoIni = escreveIni(porta);
        // One attempt without a pause lets the test without a server fail at once.
        o.conexao.tentativas = 1;
        o.conexao.intervaloTentativas = 0;
        return o;
    }

    int linhasDeAcesso() const { return scalar("SELECT COUNT(*) FROM TABLOGACESSO").toInt(); }

    static constexpr int kPortaSemServidor = 1;
};

TEST_F(InicializacaoTest, WithoutADatabaseServerItEndsBeforeTheLogin)
{
    // Clears the global left by the fixture, so the run starts as a fresh process would and a null
    // afterwards says something about its own cleanup.
    dmConexoes = nullptr;
    OpcoesInicio o = opcoes(kPortaSemServidor);
    bool login = false;
    o.aoCriarLogin = [&login](TFrmLogin* f) {
        login = true;
        f->reject();
    };

    EXPECT_EQ(ExecutaCorvane(o), 1);

    EXPECT_FALSE(login);
    EXPECT_EQ(FrmMenu, nullptr);
    EXPECT_EQ(dmConexoes, nullptr);
    QStringList textos;
    for (const Mensagem& m : mensagens.records())
        textos << m.texto;
    EXPECT_TRUE(textos.join('\n').contains(TdmConexoes::MensagemHostNaoEncontrado("127.0.0.1")))
        << textos.join('\n').toStdString();
}

TEST_F(InicializacaoTest, CancelledLoginCreatesNoMainForm)
{
    dmConexoes = nullptr;
    OpcoesInicio o = opcoes();
    bool login = false, menu = false;
    o.aoCriarLogin = [&login](TFrmLogin* f) {
        login = true;
        // Queued, so that the login is cancelled from its event loop and not from inside the
        // callback.
        QMetaObject::invokeMethod(f, "reject", Qt::QueuedConnection);
    };
    o.aoMostrarMenu = [&menu](TFrmMenu*) { menu = true; };

    EXPECT_EQ(ExecutaCorvane(o), 0);

    EXPECT_TRUE(login);
    EXPECT_FALSE(menu);
    EXPECT_EQ(FrmMenu, nullptr);
    EXPECT_EQ(dmConexoes, nullptr);
    EXPECT_EQ(linhasDeAcesso(), 0);
}

TEST_F(InicializacaoTest, LoginWithCompanyThenTheMainFormUntilItCloses)
{
    dmConexoes = nullptr;
    OpcoesInicio o = opcoes();
    QString titulo, usuario;
    bool maximizada = false;
    o.aoCriarLogin = [](TFrmLogin* f) {
        EXPECT_TRUE(f->ValidarEmpresa());
        PreencheLogin(f, "RESTRITO", Senha, 20);
    };
    o.aoMostrarMenu = [&](TFrmMenu* menu) {
        titulo = menu->windowTitle();
        usuario = menu->stbUsuario->text();
        maximizada = menu->isMaximized();
        // Closing asks for confirmation, so the answer must be ready before close is called.
        mensagens.answer(true); // "Deseja realmente sair?"
        menu->close();
    };

    EXPECT_EQ(ExecutaCorvane(o), 0);

    EXPECT_EQ(titulo, "Corvane - Sistema de apoio a vendas");
    EXPECT_EQ(usuario, "Usuário: RESTRITO");
    EXPECT_TRUE(maximizada);
    EXPECT_EQ(gCodEmpresa, 20);
    EXPECT_EQ(FrmMenu, nullptr);
    EXPECT_EQ(dmConexoes, nullptr);
    // A filled HORASEC_FIM shows that the access row opened at login was also closed on leaving.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGACESSO WHERE CODUSU = 2 AND HORASEC_FIM IS NOT NULL").toInt(), 1);
}

TEST_F(InicializacaoTest, RefusedLoginInTheScreenshotFillIsClosed)
{
    dmConexoes = nullptr;
    OpcoesInicio o = opcoes();
    bool menu = false;
    // The password is wrong; the run must still come to an end, with exit code 0 and no main
    // window.
    o.aoCriarLogin = [](TFrmLogin* f) { PreencheLogin(f, "RESTRITO", "errada"); };
    o.aoMostrarMenu = [&menu](TFrmMenu* m) {
        menu = true;
        m->close();
    };

    EXPECT_EQ(ExecutaCorvane(o), 0);
    EXPECT_FALSE(menu);
}

} // namespace

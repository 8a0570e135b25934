/*
 * Exercises the offline synchronisation window and its proxy dialog with no user present. Each
 * test builds the window through janela(), over an ini file the fixture writes, then sets widgets
 * and calls click handlers directly. Message boxes end up in mensagens, which supplies the
 * scripted answers and keeps a record of what was shown. The checks then read widget state, those
 * records, the database and the settings file.
 */
#include "InternetSettings.h"
#include "fPrincSincOffline.h"
#include "support/ConexoesFixture.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

class SincronizadorForm : public ConexoesTest {
protected:
    std::unique_ptr<TfrmPrincSincOffline> janela()
    {
        ParametrosConexao p;
        p.arquivoIni = escreveIni();
        auto j = std::make_unique<TfrmPrincSincOffline>(p, dir.path());
        j->DefineBackup(false);
        return j;
    }
};

TEST_F(SincronizadorForm, AbreComOsTextosEAOpcaoNormal)
{
    // Written before janela() so the settings already exist when the window is built; ATIVO=1 is
    // what leaves chkProxy checked even though it is hidden.
    QFile f(dir.filePath("InternetSet.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[GERAL]\r\nATIVO=1\r\n");
    f.close();
    auto j = janela();
    j->show();
    EXPECT_EQ(j->windowTitle(), "Corvane - Sincronizador do Módulo Offline");
    EXPECT_TRUE(j->rbNormal->isChecked());
    EXPECT_FALSE(j->rbTotal->isChecked());
    EXPECT_EQ(j->lbStatus->text(), "Status");
    EXPECT_EQ(j->btnIniciar->text(), "Iniciar Sincronização");
    EXPECT_FALSE(j->chkProxy->isVisible());
    EXPECT_TRUE(j->chkProxy->isChecked());
}

TEST_F(SincronizadorForm, NaoFechaDuranteUmaExecucao)
{
    auto j = janela();
    j->show();
    j->setSincronizando(true);
    for (QWidget* w : {static_cast<QWidget*>(j->btnIniciar), static_cast<QWidget*>(j->btnSair),
                       static_cast<QWidget*>(j->rbTotal), static_cast<QWidget*>(j->rbNormal)})
        EXPECT_FALSE(w->isEnabled());
    // close() returns false when the window turns the close event down, so the window stays
    // visible and exactly one warning is recorded.
    EXPECT_FALSE(j->close());
    EXPECT_TRUE(j->isVisible());
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso)[0].texto, TfrmPrincSincOffline::MensagemEmAndamento());

    j->setSincronizando(false);
    EXPECT_TRUE(j->btnIniciar->isEnabled());
    EXPECT_TRUE(j->close());
}

TEST_F(SincronizadorForm, RespostaNaoNaoIniciaNada)
{
    auto j = janela();
    j->show();
    struct Caso {
        bool total;
        const char* inicio;
    };
    for (const Caso& c : {Caso{false, "Finalize todos os programas abertos"}, Caso{true, "ATENÇÃO! Este processo excluirá TODAS"}}) {
        // Without this the second case would still hold the first one's confirmation and the count
        // of 1 below would fail.
        mensagens.clear();
        (c.total ? j->rbTotal : j->rbNormal)->setChecked(true);
        j->btnIniciarClick(); // the scripted answer is No
        const auto perguntas = mensagens.ofKind(TipoMensagem::Confirmacao);
        ASSERT_EQ(perguntas.size(), 1);
        EXPECT_TRUE(perguntas[0].texto.startsWith(QString::fromUtf8(c.inicio))) << perguntas[0].texto.toStdString();
        EXPECT_TRUE(perguntas[0].texto.endsWith("\r\rDeseja prosseguir?"));
        EXPECT_EQ(mensagens.records().size(), 1);
        EXPECT_FALSE(j->Sincronizando());
        EXPECT_TRUE(j->btnIniciar->isEnabled());
    }
    // Checked after both refusals: neither the normal nor the total option may leave a log row
    // behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGSINCOFFLINE").toInt(), 0);
}

TEST_F(SincronizadorForm, ProxySalvoComSenhaProtegida)
{
    auto j = janela();
    TfrmConfiguraProxy d(j->Proxy(), j.get());
    EXPECT_EQ(d.windowTitle(), "Configurações de proxy");
    EXPECT_TRUE(d.edtHost->text().isEmpty());
    d.edtHost->setText("proxy.local");
    d.edtPorta->setText("3128");
    d.edtUsuario->setText("ana");
    d.edtSenha->setText("segredo");
    d.chkAtivo->setChecked(true);
    // The answer has to be in place before the click, because the handler runs to its end inside
    // the call.
    mensagens.answer(true);
    d.btnSalvarClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(j->Proxy().Senha(), "segredo");
    EXPECT_EQ(j->Proxy().Host(), "proxy.local");
    EXPECT_EQ(j->Proxy().Porta(), 3128);
    QFile f(dir.filePath("InternetSet.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Senha() gives the password back in clear, while the raw bytes of the file must not contain
    // it.
    EXPECT_FALSE(f.readAll().contains("segredo"));

    // a port that is not a whole number writes nothing
    TfrmConfiguraProxy e(j->Proxy(), j.get());
    e.edtHost->setText("outro");
    // Starts with digits on purpose: reading only the leading part would give 31. The valid new
    // host must be dropped along with the bad port, so Host() keeps "proxy.local".
    e.edtPorta->setText("31x8");
    mensagens.answer(true);
    e.btnSalvarClick();
    EXPECT_EQ(j->Proxy().Host(), "proxy.local");
    EXPECT_NE(e.result(), QDialog::Accepted);
}

// A whole run of the synchroniser through its window, between the two test servers.
#include "fDialogoSenha.h"
#include "fPrincSincOffline.h"
#include "offline/OfflineFixture.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs the synchroniser from its window, once with the right password and once with a wrong one,
// and then looks at both databases. The click on btnIniciar returns only when the run is over, so
// password prompts are answered by a timer that respondeSenhas() must start before it. The same
// timer records what the window does in mid-run in pedidos, emAndamento and fechou, which the test
// reads afterwards.
class MarvessaExecucaoTest : public OfflineTest {
protected:
    void SetUp() override
    {
        OfflineTest::SetUp();
        if (HasFatalFailure())
            return;
        soATabelaA();
        ParametrosConexao p;
        p.arquivoIni = escreveIniLaptop();
        janela = std::make_unique<TfrmPrincSincOffline>(p, dir.path());
        janela->DefineBancoServidor(central->name());
    }

    void TearDown() override
    {
        // The window goes before the base class takes down the rest; a prompt timer still running
        // is its child and goes with it.
        janela.reset();
        OfflineTest::TearDown();
    }

    // Answers each password prompt with the next text; meanwhile tries to close the window.
    void respondeSenhas(QStringList senhas)
    {
        // The prompt is modal and holds up the test's own call, so only something run by the event
        // loop can fill it in.
        auto* t = new QTimer(janela.get());
        t->setInterval(20);
        // mutable lets the lambda use up its own copy of the list from one prompt to the next.
        QObject::connect(t, &QTimer::timeout, janela.get(), [this, t, senhas]() mutable {
            auto* d = qobject_cast<TfrmDialogoSenha*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            pedidos << d->lbSolicitacao->text();
            emAndamento = janela->Sincronizando() && !janela->btnIniciar->isEnabled();
            // The attempt to close leaves a warning in mensagens, which the tests have to allow
            // for.
            fechou = janela->close();
            d->edtSenha->setText(senhas.isEmpty() ? QString() : senhas.takeFirst());
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
            // Stops after the last text: with one password, the first prompt takes it, the list is
            // empty and no later prompt is answered.
            if (senhas.isEmpty())
                t->stop();
        });
        t->start();
    }

    std::unique_ptr<TfrmPrincSincOffline> janela;
    // Both start with the value that fails the checks, so a prompt that never came up cannot pass
    // for a good run.
    bool emAndamento = false;
    bool fechou = true;
};

} // namespace

TEST_F(MarvessaExecucaoTest, ExecucaoNormalPelaJanelaComBackupEOsDoisLados)
{
    janela->show();
    respondeSenhas({kSenhaTerminal});
    mensagens.answer(true); // "Deseja prosseguir?"
    QTest::mouseClick(janela->btnIniciar, Qt::LeftButton);

    EXPECT_EQ(pedidos, QStringList{"Insira a sua senha de sincronização"});
    // during the run the window refused to close
    EXPECT_TRUE(emAndamento);
    EXPECT_FALSE(fechou);
    // The only warning allowed is the one caused by trying to close the window.
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Aviso).size() == 1 &&
                mensagens.ofKind(TipoMensagem::Aviso)[0].texto == TfrmPrincSincOffline::MensagemEmAndamento())
        << mensagens.records().size();
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Informacao).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao)[0].texto, "Processo concluído");
    // Each side began with a row of its own, and after the run both must hold the two rows. "1P"
    // is the count of log rows followed by their type, so each side has one partial run for this
    // terminal.
    for (const auto* d : {database.get(), central.get()}) {
        EXPECT_EQ(d->scalar("SELECT GROUP_CONCAT(CONCAT(ID, ':', NOME) ORDER BY ID) FROM SYNC_A").toString(),
                  "1:do laptop,2:do servidor");
        EXPECT_EQ(d->scalar(QStringLiteral("SELECT CONCAT(COUNT(*), MAX(TIPO)) FROM TABLOGSINCOFFLINE WHERE CODTERM = %1")
                                .arg(codigo)).toString(), "1P");
    }
    EXPECT_EQ(QDir(dir.filePath("backup")).entryList({"P*.zip"}, QDir::Files).size(), 1);
    // back to idle, the modules gone with their connections
    EXPECT_FALSE(janela->Sincronizando());
    EXPECT_TRUE(janela->btnIniciar->isEnabled());
    EXPECT_TRUE(janela->rbNormal->isEnabled());
    // The run's modules would be found as children of the window, so empty lists show that they
    // were destroyed and not just left idle.
    EXPECT_TRUE(janela->findChildren<TdmOffline*>().isEmpty());
    EXPECT_TRUE(janela->findChildren<TdmConexoes*>().isEmpty());
    EXPECT_TRUE(janela->close());
}

TEST_F(MarvessaExecucaoTest, SenhaErradaParaAExecucaoSemMudarNada)
{
    janela->DefineBackup(false);
    janela->show();
    respondeSenhas({"errada"});
    mensagens.answer(true);
    QTest::mouseClick(janela->btnIniciar, Qt::LeftButton);

    const auto avisos = mensagens.ofKind(TipoMensagem::Aviso);
    ASSERT_FALSE(avisos.isEmpty());
    // The refused close has already added a warning during the prompt, so the one about the
    // password is the last, not the first.
    EXPECT_EQ(avisos.last().texto, TdmOffline::MensagemSenhaTerminal());
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Informacao).isEmpty());
    // Still only the server's own row; a run that went through would have made it two.
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM SYNC_A").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGSINCOFFLINE").toInt(), 0);
    EXPECT_FALSE(janela->Sincronizando());
    EXPECT_TRUE(janela->btnIniciar->isEnabled());
}

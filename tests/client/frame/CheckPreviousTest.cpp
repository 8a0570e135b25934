/*
 * Checks how a second start of the program is handled: refused quietly when the running copy
 * answers, refused with a warning when it does not, and admitted when it belongs to another
 * folder. CheckPreviousInstance returns true when this start must end. The copies meet through a
 * shared run folder, and a running copy can answer only while the event loop of its thread is
 * turning, so the tests choose the thread that serves it.
 */
#include "CheckPrevious.h"
#include "SingleInstance.h"
#include "support/ScriptedMessages.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

using corvane::platform::SingleInstance;

namespace {

class CheckPreviousTest : public ::testing::Test {
protected:
    // The admitted instance is kept beyond the call that created it, so it must be released here
    // or the next test would still find it.
    void TearDown() override { LiberaInstancia(); }
    QString programa() const { return dir.filePath("inst/Corvane"); }
    QString pasta() const { return dir.filePath("run"); }

    QTemporaryDir dir;
    corvane::test::ScriptedMessages mensagens;
};

TEST_F(CheckPreviousTest, AdmittedInstanceRestoresItsMinimisedWindowWhenAnotherStartAsks)
{
    ASSERT_FALSE(CheckPreviousInstance(1, programa(), pasta()));
    QMainWindow janela;
    janela.showMinimized();
    ASSERT_TRUE(janela.isMinimized());

    SingleInstance segunda(programa(), pasta());
    ASSERT_EQ(segunda.acquire(), SingleInstance::Result::Refused);
    // requestActivation waits for a reply that this thread has to give. It is therefore asked from
    // another thread while the loop below keeps processing events here.
    auto resposta = std::async(std::launch::async, [&segunda] { return segunda.requestActivation(); });
    while (resposta.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(resposta.get());
    QCoreApplication::processEvents();

    EXPECT_FALSE(janela.isMinimized());
    EXPECT_TRUE(janela.isVisible());
}

// The first copy runs in a thread of its own, as another process would.
TEST_F(CheckPreviousTest, SecondStartIsRefusedWithoutAWordWhenTheFirstAnswers)
{
    QThread outro;
    outro.start();
    auto* primeira = new SingleInstance(programa(), pasta());
    ASSERT_EQ(primeira->acquire(), SingleInstance::Result::Admitted);
    // From here on its events are handled in the other thread, so it can answer while this thread
    // is blocked in CheckPreviousInstance.
    primeira->moveToThread(&outro);
    QSignalSpy pedidos(primeira, &SingleInstance::activationRequested);

    EXPECT_TRUE(CheckPreviousInstance(1, programa(), pasta()));
    EXPECT_EQ(InstanciaAtual(), nullptr);
    EXPECT_TRUE(mensagens.records().isEmpty());
    // wait sees only signals that come after it starts; the count covers a request that had
    // already arrived.
    EXPECT_TRUE(pedidos.wait(2000) || pedidos.count() == 1);

    // The object is deleted in the thread it lives in, and the blocking call makes sure that this
    // is done before the thread's loop ends.
    QMetaObject::invokeMethod(primeira, [primeira] { delete primeira; }, Qt::BlockingQueuedConnection);
    outro.quit();
    outro.wait();
}

TEST_F(CheckPreviousTest, SecondStartSaysWhyWhenTheFirstDoesNotAnswer)
{
    SingleInstance primeira(programa(), pasta()); // serves from this thread: blocked while asked
    ASSERT_EQ(primeira.acquire(), SingleInstance::Result::Admitted);

    EXPECT_TRUE(CheckPreviousInstance(1, programa(), pasta()));
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Aviso).first().texto.contains("já está em execução"));
}

TEST_F(CheckPreviousTest, CopyInAnotherFolderIsAdmitted)
{
    SingleInstance primeira(programa(), pasta());
    ASSERT_EQ(primeira.acquire(), SingleInstance::Result::Admitted);
    // The run folder is the same and only the program path differs, so the path is part of what
    // identifies a copy.
    EXPECT_FALSE(CheckPreviousInstance(1, dir.filePath("outra/Corvane"), pasta()));
    EXPECT_NE(InstanciaAtual(), nullptr);
    EXPECT_TRUE(mensagens.records().isEmpty());
}

} // namespace

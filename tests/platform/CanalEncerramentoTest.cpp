/*
 * Tests asking another running program, found by name through its socket in a folder, to end
 * itself. The test binary is started a second time as that program: CanalEncerramentoPar.Serve
 * listens, and on the request writes a mark file and leaves its event loop. iniciaPar() starts
 * this child and returns once its socket can be seen. The tests then call PedeEncerramento() and
 * compare its result with what is left of the process and in the folder.
 */
#include "CanalEncerramento.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace corvane::platform;

namespace {

// Run by the test program started as a second program: serves the channel until asked to end,
// then writes a mark (as a program closes its access-log row) and ends.
TEST(CanalEncerramentoPar, Serve)
{
    // Set only by iniciaPar(), so an ordinary run of the suite skips this case instead of waiting
    // in exec() for a request.
    const QString nome = qEnvironmentVariable("CORVANE_CANAL_NOME");
    if (nome.isEmpty())
        GTEST_SKIP() << "only as the second program";
    CanalEncerramento canal(nome, qEnvironmentVariable("CORVANE_CANAL_PASTA"));
    ASSERT_TRUE(canal.escuta()) << canal.errorString().toStdString();
    QObject::connect(&canal, &CanalEncerramento::encerramentoPedido, [] {
        QFile marca(qEnvironmentVariable("CORVANE_CANAL_MARCA"));
        // The mark is written before quit(), so finding its text later proves that the program
        // ended through this handler and was not killed.
        if (marca.open(QIODevice::WriteOnly))
            marca.write("encerrado");
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
}

class CanalEncerramentoTest : public ::testing::Test {
protected:
    QString pasta() const { return dir.filePath(QStringLiteral("canal")); }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function,
    // so the caller must check HasFatalFailure() before going on.
    void iniciaPar(QProcess& par, const QString& nome)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_CANAL_NOME"), nome);
        env.insert(QStringLiteral("CORVANE_CANAL_PASTA"), pasta());
        env.insert(QStringLiteral("CORVANE_CANAL_MARCA"), dir.filePath(QStringLiteral("marca")));
        par.setProcessEnvironment(env);
        par.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CanalEncerramentoPar.Serve")});
        ASSERT_TRUE(par.waitForStarted());
        const QDeadlineTimer prazo(20000);
        // waitForStarted() only says that the process exists, not that it listens yet. Polls every
        // 20 ms, for at most 20 s, until the socket shows up; a request sent earlier would find
        // nobody.
        while (CanalEncerramento::socketsDe(nome, pasta()).isEmpty() && !prazo.hasExpired())
            QThread::msleep(20);
        ASSERT_FALSE(CanalEncerramento::socketsDe(nome, pasta()).isEmpty());
    }

    QTemporaryDir dir;
};

TEST_F(CanalEncerramentoTest, EncerraOutroProgramaEEsperaQueTermine)
{
    QProcess par;
    iniciaPar(par, QStringLiteral("Corvane_Estoque"));
    ASSERT_FALSE(HasFatalFailure());

    // another program's name reaches nobody
    EXPECT_EQ(PedeEncerramento(QStringLiteral("Pendrel"), 2000, pasta()), ResultadoEncerramento::NaoEmExecucao);
    EXPECT_EQ(par.state(), QProcess::Running);

    // The result must be Encerrado, which stands for a finished process and not just a delivered
    // request. QProcess still needs its own wait afterwards to take note of the exit and fill in
    // exitCode().
    EXPECT_EQ(PedeEncerramento(QStringLiteral("Corvane_Estoque"), 20000, pasta()), ResultadoEncerramento::Encerrado);
    // the answer comes when the process has gone
    ASSERT_TRUE(par.waitForFinished(5000));
    EXPECT_EQ(par.exitCode(), 0) << par.readAllStandardOutput().toStdString();
    QFile marca(dir.filePath(QStringLiteral("marca")));
    ASSERT_TRUE(marca.open(QIODevice::ReadOnly));
    EXPECT_EQ(marca.readAll(), QByteArray("encerrado"));
    EXPECT_TRUE(CanalEncerramento::socketsDe(QStringLiteral("Corvane_Estoque"), pasta()).isEmpty());
}

TEST_F(CanalEncerramentoTest, PastaAbertaAOutrosNaoServe)
{
    // Creates the folder first, readable and enterable by others, so that escuta() meets an
    // existing open folder and not one it made itself.
    ASSERT_TRUE(QDir().mkpath(pasta()));
    QFile::setPermissions(pasta(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // the serving side closes the folder again; a reader never trusts an open one
    EXPECT_TRUE(CanalEncerramento::socketsDe(QStringLiteral("Corvane_Monitor"), pasta()).isEmpty());
    CanalEncerramento canal(QStringLiteral("Corvane_Monitor"), pasta());
    ASSERT_TRUE(canal.escuta()) << canal.errorString().toStdString();
    // escuta() has taken the rights of others away, and the same lookup that came back empty above
    // now finds the socket.
    EXPECT_EQ(QFile::permissions(pasta()) & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    EXPECT_EQ(CanalEncerramento::socketsDe(QStringLiteral("Corvane_Monitor"), pasta()).size(), 1);
}

TEST_F(CanalEncerramentoTest, SocketDeixadoPorProgramaQueCaiuEIgnorado)
{
    ASSERT_TRUE(QDir().mkpath(pasta()));
    // Owner-only rights, so that the NaoEmExecucao below cannot come from the folder being turned
    // down as open to others.
    QFile::setPermissions(pasta(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        CanalEncerramento canal(QStringLiteral("Pendrel"), pasta());
        ASSERT_TRUE(canal.escuta());
        // Taken from a listening channel, so the plain file gets exactly the name a real socket of
        // this program would have.
        const QString caminho = canal.socketPath();
        // a stale file where a socket was
        QFile::remove(caminho);
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(PedeEncerramento(QStringLiteral("Pendrel"), 2000, pasta()), ResultadoEncerramento::NaoEmExecucao);
}

} // namespace

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

const QString kLauncher = QStringLiteral(CORVANE_SOURCE_DIR "/tests/support/run-test");

struct Execucao {
    int codigo = -1;
    QByteArray saida;
    qint64 ms = 0;
};

// Runs a shell command through the launcher and reads its output until every writer has closed the
// pipe, as CTest does (`cat` ends only then).
Execucao roda(const QString& comando, const QString& limite = {})
{
    QProcess p;
    if (!limite.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_TEST_LIMIT"), limite);
        p.setProcessEnvironment(env);
    }
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"), QStringLiteral("\"$0\" /bin/sh -c \"$1\" | cat; exit ${PIPESTATUS[0]}"), kLauncher,
             comando});
    Execucao e;
    if (!p.waitForFinished(60000))
        return e;
    e.saida = p.readAll();
    e.codigo = p.exitCode();
    e.ms = t.elapsed();
    return e;
}

TEST(RunTest, ProgramLeftRunningDoesNotHoldTheOutput)
{
    // the sleeper keeps the test's output open; without the launcher the reader waits 30 s
    const Execucao e = roda(QStringLiteral("setsid sleep 30 & echo feito; exit 3"));
    EXPECT_EQ(e.codigo, 3);
    EXPECT_EQ(e.saida, QByteArray("feito\n"));
    EXPECT_LT(e.ms, 20000);
}

TEST(RunTest, ProgramPastTheLimitIsStoppedAndFails)
{
    const Execucao e = roda(QStringLiteral("echo antes; sleep 30"), QStringLiteral("1"));
    EXPECT_EQ(e.codigo, 124);
    EXPECT_EQ(e.saida, QByteArray("antes\nrun-test: stopped after 1 s\n"));
    EXPECT_LT(e.ms, 20000);
}

} // namespace

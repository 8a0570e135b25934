/*
 * Tests a channel that carries numbered commands and tokens between two processes over a local
 * socket. The test binary plays both sides: enviaDeOutroProcesso() stores the requests in a file
 * and starts the same executable with a filter that picks only CanalComandosPar.Envia. That child
 * sends the requests in order and writes the answers to another file. Meanwhile the parent keeps
 * its event loop turning, since its CanalComandos object answers from there.
 */
#include "CanalComandos.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane::platform;

namespace {

const QString kClasse = QStringLiteral("TfrmTeste");
const QString kLegenda = QStringLiteral("Janela de teste");

// Run as the second program: sends each request of the file CORVANE_CANAL_PEDIDOS (lines
// "c<number>|<text>" for a command, "t|<token>" for a token) and writes one answer per line.
TEST(CanalComandosPar, Envia)
{
    // The folder variable doubles as the switch: an ordinary run of the whole suite does not set
    // it, so this case skips itself.
    const QString pasta = qEnvironmentVariable("CORVANE_CANAL_PASTA");
    if (pasta.isEmpty())
        GTEST_SKIP() << "only as the second program";
    QFile pedidos(qEnvironmentVariable("CORVANE_CANAL_PEDIDOS"));
    ASSERT_TRUE(pedidos.open(QIODevice::ReadOnly));
    QStringList respostas;
    for (const QString& linha : QString::fromUtf8(pedidos.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Takes everything after the first bar, further bars included. For "c4|12345" the text is
        // "12345", and the number comes from the part before the bar without its first letter, 4.
        const QString texto = linha.section(QLatin1Char('|'), 1);
        const qint32 r = linha.startsWith(QLatin1Char('t'))
                             ? ResgataToken(kClasse, kLegenda, texto, 5000, pasta)
                             : EnviaComando(kClasse, kLegenda, linha.section(QLatin1Char('|'), 0, 0).mid(1).toInt(), texto,
                                            5000, pasta);
        respostas << QString::number(r);
    }
    QFile saida(qEnvironmentVariable("CORVANE_CANAL_RESPOSTAS"));
    ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
    saida.write(respostas.join(QLatin1Char('\n')).toUtf8());
}

class CanalComandosTest : public ::testing::Test {
protected:
    // A subfolder, so the sockets stay apart from the request and answer files, which lie directly
    // in dir.
    QString pasta() const { return dir.filePath(QStringLiteral("canal")); }

    // The answers the second program got for the requests, the event loop running meanwhile.
    QStringList enviaDeOutroProcesso(const QStringList& pedidos)
    {
        QFile arquivo(dir.filePath(QStringLiteral("pedidos")));
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(pedidos.join(QLatin1Char('\n')).toUtf8());
        // Closing flushes the requests to disk before the child opens the file.
        arquivo.close();
        QProcess par;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_CANAL_PASTA"), pasta());
        env.insert(QStringLiteral("CORVANE_CANAL_PEDIDOS"), arquivo.fileName());
        env.insert(QStringLiteral("CORVANE_CANAL_RESPOSTAS"), dir.filePath(QStringLiteral("respostas")));
        par.setProcessEnvironment(env);
        par.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CanalComandosPar.Envia")});
        EXPECT_TRUE(par.waitForStarted());
        const QDeadlineTimer prazo(60000);
        // Alternates between serving the channel and waiting briefly for the child. One long
        // waitForFinished() would stop the event loop, and the child's requests would run into
        // their 5000 ms limit. The 60 s deadline keeps a stuck child from hanging the suite.
        while (par.state() != QProcess::NotRunning && !prazo.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            par.waitForFinished(5);
        }
        // A failed assertion in the child shows up here as a non-zero exit code, with its output
        // as the explanation.
        EXPECT_EQ(par.exitCode(), 0) << par.readAllStandardOutput().toStdString();
        QFile respostas(dir.filePath(QStringLiteral("respostas")));
        if (!respostas.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(respostas.readAll()).split(QLatin1Char('\n'));
    }

    QTemporaryDir dir;
};

TEST_F(CanalComandosTest, ComandosETokensDeOutroProcesso)
{
    CanalComandos canal(kClasse, kLegenda, pasta());
    QList<QPair<qint32, QString>> recebidos;
    // The value returned here is the answer the sender receives, so command 9 yields 0 and the
    // others 1.
    canal.setTratador([&](qint32 numero, const QString& texto) {
        recebidos << qMakePair(numero, texto);
        return numero == 9 ? 0 : 1;
    });
    ASSERT_TRUE(canal.escuta()) << canal.errorString().toStdString();
    const QString token = canal.emiteToken(42);
    // A negative lifetime makes the token already expired when it is issued.
    const QString vencido = canal.emiteToken(43, -1);
    EXPECT_EQ(token.size(), 64);
    EXPECT_NE(token, canal.emiteToken(42));

    const QStringList respostas = enviaDeOutroProcesso({
        QStringLiteral("c4|12345"),
        QStringLiteral("c3|1,2,3"),
        QStringLiteral("c1|Ação"), // UTF-16 text as sent
        QStringLiteral("c9|x"),
        QStringLiteral("t|") + token,
        QStringLiteral("t|") + token, // once only
        QStringLiteral("t|") + vencido,
        QStringLiteral("t|0000"),
    });

    // Answers keep the order of the requests: three accepted commands give 1, command 9 gives 0,
    // the first use of the token gives its value 42, and the reused, expired and unknown tokens
    // give 0.
    EXPECT_EQ(respostas, QStringList({"1", "1", "1", "0", "42", "0", "0", "0"}));
    const QList<QPair<qint32, QString>> esperados{
        {4, "12345"}, {3, "1,2,3"}, {1, QStringLiteral("Ação")}, {9, "x"}};
    // Eight requests went out but only the four commands reach the handler; tokens are settled
    // inside the channel.
    EXPECT_EQ(recebidos, esperados);
}

TEST_F(CanalComandosTest, SemJanelaNaoHaResposta)
{
    EXPECT_EQ(EnviaComando(kClasse, kLegenda, 4, QStringLiteral("1"), 500, pasta()), SemResposta);
    CanalComandos canal(kClasse, kLegenda, pasta());
    ASSERT_TRUE(canal.escuta());
    // another caption, another window
    EXPECT_NE(CanalComandos::caminhoSocket(kClasse, QStringLiteral("Outra"), pasta()), canal.socketPath());
    // the class compares without regard to case
    EXPECT_EQ(CanalComandos::caminhoSocket(kClasse.toUpper(), kLegenda, pasta()), canal.socketPath());
    // a second window of the same installation does not take the first one's place
    CanalComandos segundo(kClasse, kLegenda, pasta());
    EXPECT_FALSE(segundo.escuta());
}

TEST_F(CanalComandosTest, PedidoMalFormadoNaoChegaAoTratador)
{
    CanalComandos canal(kClasse, kLegenda, pasta());
    int chamadas = 0;
    canal.setTratador([&](qint32, const QString&) { return ++chamadas; });
    ASSERT_TRUE(canal.escuta());

    // Only a length prefix announcing 1073741824 bytes, with no body after it. The channel has to
    // drop the connection on the prefix alone instead of waiting for the rest.
    const QByteArray grande = [] {
        QByteArray b;
        QDataStream s(&b, QIODevice::WriteOnly);
        s << quint32(1u << 30);
        return b;
    }();
    // The sizes are passed explicitly because the literals contain zero bytes, which would
    // otherwise end them. The first literal is split because "\x03abc" would be read as one long
    // hexadecimal escape; it makes 4 + 3 = 7 bytes.
    for (const QByteArray& lixo : {QByteArray("\x00\x00\x00\x03" "abc", 7), grande, QByteArray("\x00\x00\x00\x00", 4)}) {
        QLocalSocket socket;
        socket.connectToServer(canal.socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(lixo);
        socket.flush();
        // Server and client share this thread, so the wait must run the event loop. The
        // disconnection has to come from the server, and no byte of an answer may precede it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
        EXPECT_EQ(socket.bytesAvailable(), 0);
    }
    EXPECT_EQ(chamadas, 0);
}

} // namespace

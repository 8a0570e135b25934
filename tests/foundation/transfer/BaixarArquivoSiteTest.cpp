/*
 * Downloads pictures from an HTTP server run by the test into a temporary folder, and checks the
 * local path, the file content, the messages and the log. The fixture points the global site and
 * folder variables at the server and that folder, and puts them back afterwards. Failures fall
 * into two groups: a picture the server does not have gives only a log line, while a refused name
 * or an unreachable site gives an error box. The last tests follow the progress window, both
 * around a download and through the callback object that drives it.
 */
#include "AguardeProgresso.h"
#include "FuncoesQueryFotos.h"
#include "VarGlobais.h"
#include "support/Peers.h"
#include "support/ScriptedMessages.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <atomic>
#include <gtest/gtest.h>

using namespace transfer_test;
using corvane::test::ScriptedMessages;

namespace {

class BaixarArquivoSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pattern takes a single path segment, so thumbnails under tbs/ go to the second
        // handler. Both know one picture and answer 404 for any other name.
        http.server.Get(R"(/Corvane/pic/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++pedidos;
            if (req.matches[1] == "9A8B7C6D.jpg")
                res.set_content("foto completa", "image/jpeg");
            else
                res.status = 404;
        });
        http.server.Get(R"(/Corvane/pic/tbs/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++pedidos;
            if (req.matches[1] == "9A8B7C6D.jpg")
                res.set_content("miniatura", "image/jpeg");
            else
                res.status = 404;
        });
        ASSERT_TRUE(http.start());
        ASSERT_TRUE(QDir().mkpath(pasta.filePath("pic/tbs")));
        // TearDown restores the globals by position, so the order here and there must match.
        antigos = {gSiteFotos, gPastaFotos, gPastaMiniaturas};
        gSiteFotos = http.base();
        // The folder globals end in a slash, and the thumbnail folder is made by simply appending
        // to this one.
        gPastaFotos = pasta.filePath("pic") + "/";
        gPastaMiniaturas = gPastaFotos + "tbs/";
        // The log goes to the temporary folder, so the counts of log lines in a test cover that
        // test alone.
        DefineCaminhoLog(pasta.filePath("MonLog.txt"));
    }
    void TearDown() override
    {
        DefineCaminhoLog({});
        gSiteFotos = antigos[0];
        gPastaFotos = antigos[1];
        gPastaMiniaturas = antigos[2];
    }

    QString log() const
    {
        QFile f(pasta.filePath("MonLog.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    HttpPeer http;
    // Raised on the server's threads and read on the test's, hence atomic.
    std::atomic<int> pedidos{0};
    QTemporaryDir pasta;
    QStringList antigos;
    ScriptedMessages mensagens;
};

TEST_F(BaixarArquivoSiteTest, KindsLandInTheirLocalFolders)
{
    struct Case { const char* tipo; const char* pasta; QByteArray conteudo; };
    const Case cases[] = {
        {"F", "pic/", "foto completa"},
        {"A", "pic/", "foto completa"},
        {"M", "pic/tbs/", "miniatura"},
    };
    for (const Case& c : cases) {
        // F and A store to the same file; without this removal the A case could pass on the copy
        // left by F.
        QFile::remove(pasta.filePath(QString(c.pasta) + "9A8B7C6D.jpg"));
        QString local;
        EXPECT_TRUE(BaixarArquivoSite("9A8B7C6D.jpg", c.tipo, local)) << c.tipo;
        EXPECT_EQ(local, pasta.filePath(QString(c.pasta) + "9A8B7C6D.jpg")) << c.tipo;
        EXPECT_EQ(readFile(local), c.conteudo) << c.tipo;
    }
    EXPECT_TRUE(mensagens.records().isEmpty());
    EXPECT_EQ(FrmAguardeProgresso, nullptr);
}

// Both names are refused before a request is made, so pedidos stays at 0. local starts with a text
// to show that a failure empties it.
TEST_F(BaixarArquivoSiteTest, FailuresGiveAnEmptyPathAndTheErrorReport)
{
    struct Case { const char* what; QString arquivo; bool chegaAoServidor; };
    const Case cases[] = {
        {"name climbing up", "..", false},
        {"name with a backslash", "tbs\\9A8B7C6D.jpg", false},
    };
    for (const Case& c : cases) {
        mensagens.clear();
        pedidos = 0;
        QString local = "anterior";
        EXPECT_FALSE(BaixarArquivoSite(c.arquivo, "F", local)) << c.what;
        EXPECT_TRUE(local.isEmpty()) << c.what;
        EXPECT_EQ(pedidos > 0, c.chegaAoServidor) << c.what;
        ASSERT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1) << c.what;
        const QString texto = mensagens.ofKind(TipoMensagem::Erro).first().texto;
        EXPECT_TRUE(texto.contains("Tela: Proc. Baixar Arquivo Site")) << c.what;
        EXPECT_TRUE(texto.contains(QStringLiteral("(Conexão com o site.)"))) << c.what;
    }
    EXPECT_FALSE(QFile::exists(pasta.filePath("pic/00000000.jpg")));
    EXPECT_EQ(FrmAguardeProgresso, nullptr);
}

// A 404 is an ordinary outcome here: the call returns false and empties the path, but shows no
// box. The log gets one entry per pass, so F and M make 2.
TEST_F(BaixarArquivoSiteTest, PictureMissingOnTheServerIsFalseAndALogLineOnly)
{
    for (const char* tipo : {"F", "M"}) {
        QString local = "anterior";
        EXPECT_FALSE(BaixarArquivoSite("00000000.jpg", tipo, local)) << tipo;
        EXPECT_TRUE(local.isEmpty()) << tipo;
    }
    EXPECT_TRUE(mensagens.records().isEmpty()) << mensagens.records().first().texto.toStdString();
    EXPECT_EQ(log().count("[ERRO]Módulo: Proc. Baixar Arquivo Site"), 2) << log().toStdString();
    EXPECT_TRUE(log().contains("404")) << log().toStdString();
    EXPECT_FALSE(QFile::exists(pasta.filePath("pic/00000000.jpg")));
}

// The result keeps the order and length of the request, with an empty string for each picture that
// failed. Three of the four names are missing, which gives three log entries.
TEST_F(BaixarArquivoSiteTest, ListOfThumbnailsRaisesNoErrorBoxPerMissingPicture)
{
    const QStringList locais =
        BaixarArquivosSite({"00000001.jpg", "9A8B7C6D.jpg", "00000002.jpg", "00000003.jpg"}, "M");
    EXPECT_EQ(locais, QStringList({"", pasta.filePath("pic/tbs/9A8B7C6D.jpg"), "", ""}));
    EXPECT_TRUE(mensagens.records().isEmpty());
    EXPECT_EQ(log().count("[ERRO]"), 3) << log().toStdString();
}

// Nothing is expected to answer at this port, so the connection itself fails, unlike with a 404.
// The first failure is reported and the other names get empty paths with no further box.
TEST_F(BaixarArquivoSiteTest, ListFromASiteOutOfReachIsReportedOnceAndNotTriedFurther)
{
    gSiteFotos = QStringLiteral("http://127.0.0.1:1");
    const QStringList locais = BaixarArquivosSite({"9A8B7C6D.jpg", "00000001.jpg", "00000002.jpg"}, "M");
    EXPECT_EQ(locais, QStringList({"", "", ""}));
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
    EXPECT_EQ(mensagens.records().size(), 1);
}

// Runs one download that succeeds and one that fails while a caller's window is open. Afterwards
// that window must still be the global one, with its own text and position.
TEST_F(BaixarArquivoSiteTest, ADownloadLeavesItsCallersProgressWindowAlone)
{
    QPointer<TFrmAguardeProgresso> chamador = new TFrmAguardeProgresso("Abrindo cliente...", 3, 1);
    chamador->show();
    QString local;
    EXPECT_TRUE(BaixarArquivoSite("9A8B7C6D.jpg", "M", local));
    EXPECT_FALSE(BaixarArquivoSite("00000000.jpg", "M", local));
    ASSERT_FALSE(chamador.isNull());
    EXPECT_EQ(FrmAguardeProgresso, chamador.data());
    EXPECT_EQ(chamador->lbSituacao->text(), "Abrindo cliente...");
    EXPECT_EQ(chamador->Progresso->value(), 1);
    // QPointer only watches the window and does not own it, so the test deletes it.
    delete chamador.data();
}

TEST(TMeuObjetoInterface, DrivesItsOwnProgressWindowFromStartToStop)
{
    TMeuObjetoInterface retorno;
    retorno.OnStartBinding();
    ASSERT_NE(retorno.janela(), nullptr);
    EXPECT_EQ(FrmAguardeProgresso, retorno.janela());
    EXPECT_TRUE(retorno.janela()->isVisible());
    EXPECT_EQ(retorno.janela()->lbSituacao->text(), "Carregando... Aguarde");
    EXPECT_EQ(retorno.janela()->Progresso->value(), 0);

    // The arguments are the position and the maximum, so 150 of 200 below reads 75%.
    EXPECT_TRUE(retorno.OnProgress(50, 200));
    EXPECT_EQ(retorno.janela()->Progresso->maximum(), 200);
    EXPECT_EQ(retorno.janela()->Progresso->value(), 50);
    EXPECT_TRUE(retorno.OnProgress(150, 200));
    EXPECT_EQ(retorno.janela()->Progresso->text(), "75%");
    // This count fits an unsigned 32-bit integer but not the bar's signed int, so the percentage
    // is checked instead of the value.
    EXPECT_TRUE(retorno.OnProgress(4'000'000'000u, 4'000'000'000u));
    EXPECT_EQ(retorno.janela()->Progresso->text(), "100%");

    // Stopping frees the window without waiting for an event loop: both pointers are expected to
    // be null right after the call.
    retorno.OnStopBinding();
    EXPECT_EQ(retorno.janela(), nullptr);
    EXPECT_EQ(FrmAguardeProgresso, nullptr);
}

} // namespace

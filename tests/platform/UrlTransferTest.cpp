/*
 * Downloads from an HTTP server run by the fixture and checks the reported result, the progress
 * calls and the files left in a temporary directory. The fixture offers a large body sent slowly
 * in chunks, for progress and cancelling, and a small text for address handling. Two further tests
 * need no server: one checks which remote names are accepted, the other that an FTP upload without
 * its local file fails.
 */
#include "UrlTransfer.h"

#include "support/Peers.h"

#include <QThread>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace corvane::platform;
using namespace transfer_test;

namespace {

// 3 MiB go out as 48 chunks of 64 KiB; with 15 ms after each, sending takes at least 720 ms, which
// leaves time for several progress reports.
constexpr size_t Tamanho = 3 * 1024 * 1024;

class HttpDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        corpo.resize(Tamanho);
        // A 64 KiB chunk is not a multiple of 26 (the remainder is 16), so a chunk lost or swapped
        // with its neighbour shifts the letters and the comparison of the whole file shows it.
        for (size_t i = 0; i < Tamanho; ++i)
            corpo[i] = char('a' + i % 26);
        // the body goes out in chunks, so that progress is seen along the way
        http.server.Get("/grande.bin", [this](const httplib::Request&, httplib::Response& res) {
            // httplib calls the provider again with the offset reached until corpo.size() bytes
            // are sent. The handler reads corpo through this; corpo is declared before http and so
            // is destroyed after it.
            res.set_content_provider(corpo.size(), "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         const size_t n = std::min<size_t>(length, 64 * 1024);
                                         sink.write(corpo.data() + offset, n);
                                         // a pause between chunks, so that the client sees them apart
                                         QThread::msleep(15);
                                         return true;
                                     });
        });
        http.server.Get("/pequeno.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("conteúdo", "text/plain");
        });
        // The routes are registered before the server starts. A failed assertion here keeps the
        // test body from running.
        ASSERT_TRUE(http.start());
        ASSERT_TRUE(tmp.isValid());
    }

    std::string corpo;
    HttpPeer http;
    QTemporaryDir tmp;
};

TEST_F(HttpDownloadTest, ReportsIncreasingProgressEndingAtTheTotal)
{
    std::vector<std::pair<qint64, qint64>> chamadas;
    const QString destino = tmp.filePath("grande.bin");
    const TransferResult r = httpDownload(http.base() + "/grande.bin", destino, [&](qint64 feito, qint64 total) {
        chamadas.emplace_back(feito, total);
        return true;
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.responseCode, 200);
    EXPECT_EQ(readFile(destino), QByteArray::fromStdString(corpo));

    ASSERT_FALSE(chamadas.empty());
    std::vector<qint64> passos; // distinct positions once the total is known
    for (size_t i = 0; i < chamadas.size(); ++i) {
        if (i > 0) {
            // Equal neighbours are allowed, since a position may be reported twice; going back is
            // not.
            EXPECT_GE(chamadas[i].first, chamadas[i - 1].first);
        }
        if (chamadas[i].second > 0) {
            EXPECT_EQ(chamadas[i].second, qint64(Tamanho));
            if (passos.empty() || passos.back() != chamadas[i].first)
                passos.push_back(chamadas[i].first);
        }
    }
    // Three distinct rising positions put at least one strictly between the first and the last, so
    // reporting just 0 and the total would fail.
    EXPECT_GE(passos.size(), 3u);
    EXPECT_EQ(chamadas.back(), std::make_pair(qint64(Tamanho), qint64(Tamanho)));
}

TEST_F(HttpDownloadTest, FailuresAndCancelLeaveTheTargetAsItWas)
{
    struct Case {
        const char* what;
        const char* caminho;
        bool cancela;
        long codigo;
    };
    // The cancelled case still expects 200: the status line comes before the body, and the cancel
    // waits for body bytes (feito > 0).
    const Case cases[] = {
        {"not found", "/nada.jpg", false, 404},
        {"cancelled", "/grande.bin", true, 200},
    };
    for (const Case& c : cases) {
        const QString destino = tmp.filePath("alvo.bin");
        writeFile(destino, "anterior");
        const TransferResult r = httpDownload(http.base() + c.caminho, destino,
                                              [&](qint64 feito, qint64) { return !(c.cancela && feito > 0); });
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.cancelled, c.cancela) << c.what;
        EXPECT_EQ(r.responseCode, c.codigo) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        EXPECT_EQ(readFile(destino), "anterior") << c.what;
        // A partial file left beside the target would appear here as a second entry.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"alvo.bin"}) << c.what;
    }
}

TEST_F(HttpDownloadTest, OnlyWebAddressesAreFetched)
{
    // The source exists, so the failure below comes from the scheme and not from a missing file.
    writeFile(tmp.filePath("segredo.txt"), "local");
    const TransferResult r = httpDownload("file://" + tmp.filePath("segredo.txt"), tmp.filePath("copia.txt"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFile::exists(tmp.filePath("copia.txt")));

    // an address without a scheme is a web address
    const QString semEsquema = http.base().mid(QStringLiteral("http://").size()) + "/pequeno.txt";
    const TransferResult web = httpDownload(semEsquema, tmp.filePath("pequeno.txt"));
    EXPECT_TRUE(web.ok) << web.error.toStdString();
    EXPECT_EQ(readFile(tmp.filePath("pequeno.txt")), QStringLiteral("conteúdo").toUtf8());
}

TEST(UrlTransfer, RemoteNamesArePlainFileNames)
{
    // Refused are the empty name, both kinds of slash, names starting with two dots even without a
    // slash, and control characters. A CR LF matters because it ends an FTP command: "x\r\nDELE y"
    // would carry a second one.
    struct Case { const char* nome; bool aceito; };
    const Case cases[] = {
        {"3F9A27C1.jpg", true}, {"foto 1.JPG", true}, {"", false},           {".", false},
        {"..", false},           {"a/b.jpg", false},   {"a\\b.jpg", false},   {"..jpg", false},
        {"x\r\nDELE y", false},  {"x\ty", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeRemoteName(QString::fromUtf8(c.nome)), c.aceito) << c.nome;
}

TEST(UrlTransfer, FtpUploadOfAMissingLocalFileFailsBeforeConnecting)
{
    QTemporaryDir tmp;
    const TransferResult r = ftpUpload({"127.0.0.1:1", "u", "p"}, "/Corvane/pic", "A.jpg", tmp.filePath("A.jpg"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.responseCode, 0);
    EXPECT_TRUE(r.error.contains("A.jpg"));
}

} // namespace

/*
 * Exercises the picture helpers end to end: thumbnail sizing and scaling, random file names,
 * storing and deleting, scanning a page and the viewer window. Storage is tested in two modes
 * chosen by gUsaPastaLocal: true keeps the files in the local folders, false sends them to an FTP
 * peer whose login comes from an ini file. Both modes read the global folder variables, so a
 * PastasFotos object must be alive before a picture is stored or deleted. Errors are read back
 * from ScriptedMessages, which has to be created before the call whose messages are counted.
 */
#include "ConfiguracaoIni.h"
#include "Digitalizador.h"
#include "EscolheTpDoc.h"
#include "VarGlobais.h"
#include "Visualiza.h"
#include "support/Peers.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QImage>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace transfer_test;
using corvane::test::ScriptedMessages;

namespace {

// gPastaFotos / gPastaMiniaturas / gUsaPastaLocal in a folder of the test's own.
class PastasFotos {
public:
    // The old globals are copied in the initialiser list, before the body overwrites them. raiz is
    // declared ahead of the saved values, so the temporary folder already exists when the new
    // paths are built.
    PastasFotos()
        : antigas{gPastaFotos, gPastaMiniaturas}
        , antigoLocal(gUsaPastaLocal)
    {
        // Both folder paths must end in a slash, because foto() and miniatura() append the bare
        // name: ".../pic/" plus "a.jpg". Neither folder is created here; storing the first picture
        // has to make them.
        gPastaFotos = raiz.filePath("pic") + "/";
        gPastaMiniaturas = gPastaFotos + "tbs/";
        gUsaPastaLocal = true;
    }
    // Runs on every exit from the test, including a failed ASSERT, so later tests see the previous
    // globals. The temporary folder itself goes afterwards, when raiz is destroyed.
    ~PastasFotos()
    {
        gPastaFotos = antigas[0];
        gPastaMiniaturas = antigas[1];
        gUsaPastaLocal = antigoLocal;
    }
    // Resolves beside "pic", not inside it, so source files do not mix with the stored copies.
    QString arquivo(const QString& nome) const { return raiz.filePath(nome); }
    QString foto(const QString& nome) const { return gPastaFotos + nome; }
    QString miniatura(const QString& nome) const { return gPastaMiniaturas + nome; }

    QTemporaryDir raiz;

private:
    QStringList antigas;
    bool antigoLocal;
};

// The suffix of the path selects the file format, so one helper writes both JPG and PNG. The
// target folder must already exist, and the path is returned so that the call can be used as an
// argument.
QString salvaImagem(const QString& caminho, QSize tamanho, QColor cor = Qt::darkGreen)
{
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(cor);
    imagem.save(caminho);
    return caminho;
}

TEST(ImagensTest, ThumbnailSizeKeepsTheLongerSideAt200AndRoundsHalvesToEven)
{
    struct Case { QSize original, esperado; };
    // The shorter side is scaled by 200 over the longer one. 400x301 gives 150.5, which goes to
    // the even 150, while 400x303 gives 151.5, which goes to the even 152. 90x30 shows that small
    // pictures are enlarged: 30 * 200 / 90 = 66.7, so 67.
    for (const Case c : {Case{{1600, 1200}, {200, 150}}, Case{{1200, 1600}, {150, 200}}, Case{{640, 640}, {200, 200}},
                         Case{{400, 301}, {200, 150}}, Case{{400, 303}, {200, 152}}, Case{{90, 30}, {200, 67}}})
        EXPECT_EQ(TamanhoMiniatura(c.original), c.esperado) << c.original.width() << "x" << c.original.height();
}

TEST(ImagensTest, BoxFilterAveragesEveryPixelOfTheBoxBothEndsIncluded)
{
    // Grey levels 0..15 row by row; halving: rows 0..2 / 2..3 and columns 0..2 / 2..3.
    QImage origem(4, 4, QImage::Format_RGB32);
    // Each channel tests something different: red is unique per pixel, green depends only on the
    // column and blue only on the row. A box that is wrong along one axis therefore shows up in
    // that axis's channel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            origem.setPixel(x, y, qRgb(y * 4 + x, 10 * x, 255 - 10 * y));
    QImage destino;
    // destino starts as a null image, so the function has to give it its size as well as its
    // pixels.
    RedimensionaBitmap(origem, destino, 2, 2);
    ASSERT_EQ(destino.size(), QSize(2, 2));
    // (0,0): rows 0-2, columns 0-2 → red mean of {0,1,2,4,5,6,8,9,10} = 5
    EXPECT_EQ(qRed(destino.pixel(0, 0)), 5);
    // Columns 0 to 2 hold green 0, 10 and 20, mean 10; rows 0 to 2 hold blue 255, 245 and 235,
    // mean 245. Leaving out the last column would give 5 instead of 10.
    EXPECT_EQ(qGreen(destino.pixel(0, 0)), 10);
    EXPECT_EQ(qBlue(destino.pixel(0, 0)), 245);
    // (1,0): columns 2-3 → red mean of {2,3,6,7,10,11} = 6.5 → 6 (halves to even)
    EXPECT_EQ(qRed(destino.pixel(1, 0)), 6);
    // Columns 2 and 3 hold 20 and 30, so the mean is 25. Column 2 counts in both boxes, as the
    // boxes share their border.
    EXPECT_EQ(qGreen(destino.pixel(1, 0)), 25);
    // (1,1): rows 2-3, columns 2-3 → {10,11,14,15} = 12.5 → 12
    EXPECT_EQ(qRed(destino.pixel(1, 1)), 12);
    // Rows 2 and 3 hold 235 and 225, so the mean is 230.
    EXPECT_EQ(qBlue(destino.pixel(1, 1)), 230);
}

TEST(ImagensTest, RandomNamesUseTheUnambiguousAlphabetAndAvoidTakenNames)
{
    const QRegularExpression alfabeto(QStringLiteral("^[1-9A-HJ-NP-Za-z]+$"));
    for (const int n : {1, 25, 40}) {
        const QString nome = NomeArquivoAleatorio(n);
        EXPECT_EQ(nome.size(), n);
        EXPECT_TRUE(alfabeto.match(nome).hasMatch()) << nome.toStdString();
    }
    // With 59 possible characters in 25 places, two equal draws in a row are practically
    // impossible unless the generator repeats itself.
    EXPECT_NE(NomeArquivoAleatorio(25), NomeArquivoAleatorio(25));

    QTemporaryDir pasta;
    const QString ocupado = QString(25, QLatin1Char('A'));
    writeFile(QDir(pasta.path()).filePath(ocupado + ".jpg"), "x");
    int chamadas = 0;
    const QString nome = NovoNomeArquivo(pasta.path(), ".jpg", [&](int n) {
        ++chamadas;
        return n == 25 ? ocupado : QString(n, QLatin1Char('B'));
    });
    EXPECT_EQ(nome, QString(40, QLatin1Char('B')) + ".jpg");
    EXPECT_EQ(chamadas, 2);
}

TEST(ImagensTest, StoringAPictureCopiesItUnderANewNameWithItsThumbnail)
{
    PastasFotos pastas;
    ScriptedMessages mensagens;
    const QString origem = salvaImagem(pastas.arquivo("Foto da lavoura.jpg"), {1600, 1200});

    QString nome;
    ASSERT_TRUE(GravaArquivoImagem(origem, true, nome));
    // 25 random characters plus the four of ".jpg".
    EXPECT_EQ(nome.size(), 25 + 4);
    EXPECT_TRUE(nome.endsWith(".jpg"));
    EXPECT_EQ(QImage(pastas.foto(nome)).size(), QSize(1600, 1200));
    const QImage miniatura(pastas.miniatura(nome));
    EXPECT_EQ(miniatura.size(), QSize(200, 150));
    // JPEG is lossy, so the colour is compared with a tolerance of 3. The pixel is the centre of
    // the 200x150 thumbnail.
    EXPECT_NEAR(qGreen(miniatura.pixel(100, 75)), qGreen(QColor(Qt::darkGreen).rgb()), 3);
    EXPECT_TRUE(QFileInfo::exists(origem));

    // a PDF: no thumbnail, the original extension kept
    const QString pdf = pastas.arquivo("contrato.pdf");
    writeFile(pdf, "%PDF-1.4 contrato");
    QString nomePdf;
    ASSERT_TRUE(GravaArquivoImagem(pdf, false, nomePdf));
    EXPECT_TRUE(nomePdf.endsWith(".pdf"));
    EXPECT_EQ(readFile(pastas.foto(nomePdf)), "%PDF-1.4 contrato");
    EXPECT_FALSE(QFileInfo::exists(pastas.miniatura(nomePdf)));
    // The text written above is 17 bytes long. A missing file gives -1, which cannot be confused
    // with an empty file's 0.
    EXPECT_EQ(TamanhoArquivo(pastas.foto(nomePdf)), 17);
    EXPECT_EQ(TamanhoArquivo(pastas.foto("nao-existe.pdf")), -1);

    // a source that cannot be read
    QString nada;
    // On failure the name must stay empty, as it is what the caller would go on to record, and
    // exactly one error is reported.
    EXPECT_FALSE(GravaArquivoImagem(pastas.arquivo("sumiu.jpg"), true, nada));
    EXPECT_TRUE(nada.isEmpty());
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Erro)[0].texto, "Erro ao salvar arquivo");

    QString erro;
    // The true flag extends the deletion to the thumbnail.
    EXPECT_TRUE(ExcluiArquivoImagem(nome, true, erro)) << erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pastas.foto(nome)));
    EXPECT_FALSE(QFileInfo::exists(pastas.miniatura(nome)));
    // A name that leads out of the picture folder is refused, and the path builder signals the
    // same refusal with an empty string.
    EXPECT_FALSE(ExcluiArquivoImagem("../fora.jpg", false, erro));
    EXPECT_TRUE(CaminhoArquivoImagem(gPastaFotos, "../fora.jpg").isEmpty());
}

// Fixture for the FTP mode. pastas is declared first, so the temporary folder exists before SetUp
// writes the ini file there and outlives the peer.
class ImagensServidorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.started()) << "pyftpdlib did not start";
        peer.makeFolder("Corvane/pic/tbs");
        // Must come after the construction of pastas, which sets the flag to true. The destructor
        // of pastas brings back the original value, so no TearDown is needed.
        gUsaPastaLocal = false;
        escreveIni(QStringLiteral("Pw-5514-fotos"));
    }
    // Changes only what the client will send; the peer keeps the password it was built with.
    // Writing a different one here is how a test provokes a refused login.
    void escreveIni(const QString& senha)
    {
        ConfiguracaoIni ini(ini_path());
        ini.SetServerName(peer.host());
        ini.SetServU(QStringLiteral("fotos"));
        ini.SetPwss(senha);
        ini.Grava();
    }
    QString ini_path() const { return pastas.arquivo("Corvane.ini"); }

    PastasFotos pastas;
    FtpPeer peer{QStringLiteral("fotos"), QStringLiteral("Pw-5514-fotos")};
    ScriptedMessages mensagens;
};

TEST_F(ImagensServidorTest, PicturesAndOtherFilesGoToTheServerAndTheLocalCopiesGo)
{
    const QString origem = salvaImagem(pastas.arquivo("scan.jpg"), {1200, 1600});
    QString nome;
    ASSERT_TRUE(GravaArquivoImagem(origem, true, nome, nullptr, ini_path()));
    EXPECT_EQ(QImage::fromData(peer.contents("Corvane/pic/tbs/" + nome)).size(), QSize(150, 200));
    EXPECT_FALSE(peer.contents("Corvane/pic/" + nome).isEmpty());
    // After a successful upload neither the picture nor its thumbnail remains in the local
    // folders.
    EXPECT_FALSE(QFileInfo::exists(pastas.foto(nome)));
    EXPECT_FALSE(QFileInfo::exists(pastas.miniatura(nome)));

    // a file without thumbnail is stored too
    const QString pdf = pastas.arquivo("nota.pdf");
    writeFile(pdf, "%PDF nota");
    QString nomePdf;
    ASSERT_TRUE(GravaArquivoImagem(pdf, false, nomePdf, nullptr, ini_path()));
    EXPECT_EQ(peer.contents("Corvane/pic/" + nomePdf), "%PDF nota");

    QString erro;
    ASSERT_TRUE(ExcluiArquivoImagem(nome, true, erro, ini_path())) << erro.toStdString();
    // Looks at the peer's folder on disk, so the check does not depend on the FTP code under test.
    EXPECT_FALSE(QFileInfo::exists(peer.path("Corvane/pic/" + nome)));
    EXPECT_FALSE(QFileInfo::exists(peer.path("Corvane/pic/tbs/" + nome)));
    EXPECT_TRUE(mensagens.records().isEmpty());
}

TEST_F(ImagensServidorTest, AFailedUploadStoresNothingAndKeepsTheLocalFiles)
{
    escreveIni(QStringLiteral("senha-errada"));
    const QString origem = salvaImagem(pastas.arquivo("scan.jpg"), {300, 200});
    QString nome;
    EXPECT_FALSE(GravaArquivoImagem(origem, true, nome, nullptr, ini_path()));
    EXPECT_TRUE(nome.isEmpty());
    // The picture and its thumbnail are produced locally before the upload, so one file in each
    // folder is what a failed transfer leaves behind.
    EXPECT_EQ(QDir(gPastaFotos).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QDir(gPastaMiniaturas).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(mensagens.records().isEmpty()); // the transfer's error report

    // a delete that fails is told, never taken for done
    QString erro;
    mensagens.clear();
    // nome is empty after the failed store, so the name is taken from the folder listing. The ini
    // still holds the wrong password, so the remote deletion fails and the local picture must
    // stay.
    EXPECT_FALSE(ExcluiArquivoImagem(QDir(gPastaFotos).entryList(QDir::Files).value(0), true, erro, ini_path()));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(QDir(gPastaFotos).entryList(QDir::Files).size(), 1);
}

// SANE with only its "test" backend, or with none.
class ScannerTest : public ::testing::Test {
protected:
    // SANE reads the names of its backends from dll.conf in the folder given by SANE_CONFIG_DIR.
    // This must run before the scan call, or the machine's own configuration would decide which
    // devices appear.
    void configura(const QByteArray& backends)
    {
        writeFile(config.filePath("dll.conf"), backends + "\n");
        qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("SANE_CONFIG_DIR"); }
    QTemporaryDir config;
};

TEST_F(ScannerTest, ThePageOfSanesTestDeviceArrivesAsAPicture)
{
    configura("test");
    const TDigitalizacao r = DigitalizaPrimeiraFonte();
    ASSERT_FALSE(r.Imagem.isNull()) << r.Erro.toStdString();
    EXPECT_TRUE(r.Erro.isEmpty());
    // Only a lower bound is checked, since the page size is up to the test device.
    EXPECT_GT(r.Imagem.width(), 50);
    EXPECT_GT(r.Imagem.height(), 50);

    PastasFotos pastas;
    const QString arquivo = pastas.arquivo("pagina.jpg");
    ASSERT_TRUE(r.Imagem.save(arquivo, "JPG", 50));
    QString nome;
    ASSERT_TRUE(GravaArquivoImagem(arquivo, true, nome));
    // The expected size is computed from the scanned page, because the test does not fix its
    // dimensions.
    EXPECT_EQ(QImage(pastas.miniatura(nome)).size(), TamanhoMiniatura(r.Imagem.size()));
}

TEST_F(ScannerTest, NoScannerSaysWhy)
{
    // An empty dll.conf names no backend, so no device can be found, whatever is attached to the
    // machine.
    configura("");
    const TDigitalizacao r = DigitalizaPrimeiraFonte();
    EXPECT_TRUE(r.Imagem.isNull());
    EXPECT_EQ(r.Erro, "Nenhum scanner foi encontrado.");
}

TEST(VisualizaTest, SaveModeAsksForADescriptionCutToItsColumnViewModeOnlyShows)
{
    PastasFotos pastas;
    ScriptedMessages mensagens;
    const QString foto = salvaImagem(pastas.arquivo("f.png"), {120, 80});
    TFrmVisualiza v;
    // The third argument selects save mode, with btnGravar in place of btnFechar; the second one
    // ticks chkAjustar, as the next call shows.
    ASSERT_TRUE(v.CarregarImagem(foto, false, true));
    EXPECT_EQ(v.TamanhoImagem(), QSize(120, 80));
    // isHidden() is used because the window is not shown here: isVisible() would be false for both
    // buttons.
    EXPECT_FALSE(v.btnGravar->isHidden());
    EXPECT_TRUE(v.btnFechar->isHidden());
    // 60 characters go in and Observacoes() gives back 45.
    v.memObservacoes->setPlainText(QString(60, QLatin1Char('x')));
    EXPECT_EQ(v.Observacoes().size(), 45);

    // An empty path is accepted, unlike the path of a missing file further down, which returns
    // false and reports one message.
    ASSERT_TRUE(v.CarregarImagem({}, true, false));
    EXPECT_TRUE(v.btnGravar->isHidden());
    EXPECT_FALSE(v.btnFechar->isHidden());
    EXPECT_TRUE(v.chkAjustar->isChecked());

    EXPECT_FALSE(v.CarregarImagem(pastas.arquivo("nao-e-foto.jpg"), false, false));
    ASSERT_EQ(mensagens.records().size(), 1);
    EXPECT_EQ(mensagens.records()[0].texto, "Não foi possível carregar a imagem");
}

} // namespace

/*
 * Tests the documents of a customer at two levels: the data module directly against the database,
 * and the screen through its buttons. The picture folders are globals, which the fixture points at
 * a temporary folder for each test and restores afterwards, so rows and files can be checked
 * together. Clicks that open a modal dialog block until it closes, so the code that answers the
 * dialog is armed before the click. Scans come from the test device of SANE, selected through a
 * configuration folder written by the test.
 */
#include "EscolheTpDoc.h"
#include "VarGlobais.h"
#include "VissualizaGrid.h"
#include "Visualiza.h"
#include "support/Peers.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "uDocumentosCliente.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane::test;
using transfer_test::readFile;
using transfer_test::writeFile;

namespace {

// Customer 100 with two document types; pictures in a folder of the test's own.
class DocumentosTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'Passo Fundo', 'RS')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, CNPJ, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL, TELEFONE1) "
             "VALUES (10, 'Agro Matriz Ltda', 'Matriz', '12345678000195', 'ISENTO', 1, 'm@x.br', '5433221100')");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP, ATIVO) VALUES (1, 'Alice', 10, 'S')");
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, CODEMP, CODCIDADE, ENDCOBCLI, ATIVO) "
             "VALUES (100, 'Agro Alfa', 1, 10, 1, 'Rua A', 'S')");
        exec("INSERT INTO TABTIPODOCUMENTO (CODTIPDOC, DESTIPDOC) VALUES (1, 'RG'), (2, 'Contrato')");
        // The globals outlive the fixture, so their values are saved before being replaced and
        // TearDown() can put them back.
        antigas = {gPastaFotos, gPastaMiniaturas};
        antigoLocal = gUsaPastaLocal;
        // The trailing slash is needed because paths are built by appending the file name
        // directly.
        gPastaFotos = raiz.filePath("pic") + "/";
        gPastaMiniaturas = gPastaFotos + "tbs/";
        gUsaPastaLocal = true;
    }
    void TearDown() override
    {
        gPastaFotos = antigas[0];
        gPastaMiniaturas = antigas[1];
        gUsaPastaLocal = antigoLocal;
        DatabaseTest::TearDown();
    }

    // Builds a document with just the fields the module needs; an empty QVariant as tipo gives a
    // document without a type. The date is left unset.
    TDocumentoCliente documento(const QString& arquivo, int forma, QVariant tipo = 1) const
    {
        TDocumentoCliente d;
        d.CodCli = 100;
        d.CodTipDoc = tipo;
        d.Arquivo = arquivo;
        d.FormDoc = forma;
        return d;
    }
    int linhas() const { return scalar("SELECT COUNT(*) FROM TABCLIENTEDOCSCAN").toInt(); }

    // Runs `acao` on the next modal window of type W.
    template <typename W> static void naJanela(std::function<void(W&)> acao)
    {
        // A zero-delay timer fires inside the event loop of the dialog, so this must be called
        // before the click that opens it. Called afterwards, it would come too late, as the click
        // returns only when the dialog is closed.
        QTimer::singleShot(0, [acao] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            // Inside the lambda the fatal check leaves only the lambda, so acao never gets a null
            // window.
            ASSERT_NE(w, nullptr);
            acao(*w);
        });
    }

    QTemporaryDir raiz;
    // Holds the picture folder at 0 and the thumbnail folder at 1, the order in which TearDown()
    // reads them.
    QStringList antigas;
    bool antigoLocal = true;
    ScriptedMessages mensagens;
};

TEST_F(DocumentosTest, TheListFollowsFormAndTypeAndSkipsNamesThatLeaveTheFolder)
{
    TdmDocumentosCliente dados(db());
    dados.Insere(documento("a.jpg", 1, 1));
    dados.Insere(documento("b.jpg", 1, 2));
    dados.Insere(documento("c.pdf", 2, QVariant()));
    // This name has the form and type of a.jpg but climbs out of the picture folder, so it must be
    // missing from each list below.
    dados.Insere(documento("../../etc/passwd", 1, 1));
    TDocumentoCliente longo = documento("d.pdf", 2, 2);
    // Both texts exceed their limits: 60 characters are cut to 45, and 130 plus ".pdf" makes 134,
    // cut to 100.
    longo.DesDoc = QString(60, QLatin1Char('d'));
    longo.NomeArqOri = QString(130, QLatin1Char('n')) + ".pdf";
    dados.Insere(longo);

    // An empty type means no filter on it, so c.pdf, which has no type, is listed for form 2
    // together with d.pdf.
    const auto nomes = [&](int forma, QVariant tipo) {
        QStringList l;
        for (const TDocumentoCliente& d : dados.Lista(100, forma, tipo))
            l << d.Arquivo;
        return l.join(",").toStdString();
    };
    EXPECT_EQ(nomes(1, {}), "a.jpg,b.jpg");
    EXPECT_EQ(nomes(1, 2), "b.jpg");
    EXPECT_EQ(nomes(2, {}), "c.pdf,d.pdf");
    // value(0) yields a default document when the list is empty, so a failure shows up in the
    // checks below instead of as an access out of range.
    const TDocumentoCliente d = dados.Lista(100, 2, 2).value(0);
    EXPECT_EQ(d.DesDoc.size(), 45);
    EXPECT_EQ(d.NomeArqOri.size(), 100);
    // documento() sets no date, so a valid one shows that it is filled in on the way to the
    // database or back.
    EXPECT_TRUE(d.DataDoc.isValid());
}

TEST_F(DocumentosTest, DeletingKeepsTheRowWhenItsFilesCannotGo)
{
    TdmDocumentosCliente dados(db());
    dados.Insere(documento("a.jpg", 1));
    dados.Insere(documento("semtipo.pdf", 2, QVariant()));
    QString erro;
    // The callback stands for the removal of the files. When it returns false the row stays, and
    // its reason reaches the caller through erro.
    EXPECT_FALSE(dados.Exclui(documento("a.jpg", 1), [](QString& e) { e = "servidor fora"; return false; }, erro));
    EXPECT_EQ(erro, "servidor fora");
    EXPECT_EQ(linhas(), 2);
    EXPECT_TRUE(dados.Exclui(documento("a.jpg", 1), [](QString&) { return true; }, erro));
    // In SQL a comparison with = NULL matches nothing, so deleting a row without a type is a case
    // of its own.
    EXPECT_TRUE(dados.Exclui(documento("semtipo.pdf", 2, QVariant()), [](QString&) { return true; }, erro));
    EXPECT_EQ(linhas(), 0);
}

TEST_F(DocumentosTest, OnlyPicturesPdfAndOfficeDocumentsAreOpened)
{
    struct Case { const char* nome; bool abre; };
    // The last suffix decides, whatever its case: x.JPG is accepted, x.pdf.sh counts as sh and is
    // refused, and so is a name without a suffix.
    for (const Case c : {Case{"x.JPG", true}, Case{"x.pdf", true}, Case{"x.docx", true}, Case{"x.ods", true},
                         Case{"x.sh", false}, Case{"x.desktop", false}, Case{"x.exe", false}, Case{"x", false},
                         Case{"x.pdf.sh", false}})
        EXPECT_EQ(TipoDocumentoPermitido(c.nome), c.abre) << c.nome;
}

TEST_F(DocumentosTest, AttachingAFileAndOpeningDeletingItThroughTheScreen)
{
    const QString pdf = raiz.filePath("Contrato assinado.pdf");
    writeFile(pdf, "%PDF-1.4 assinado");
    const QString script = raiz.filePath("instala.sh");
    writeFile(script, "#!/bin/sh\n");

    TFrmVisualizaGrid tela(nullptr, db());
    tela.CodCli = 100;
    QString escolhido = pdf;
    QStringList abertos;
    // Replaces the file dialog. It captures escolhido by reference, so assigning another path
    // later changes the next choice.
    tela.EscolheArquivo = [&](QWidget*) { return escolhido; };
    // Records the path instead of starting a program, which lets the test prove what would have
    // been opened.
    tela.AbreNoDesktop = [&](const QString& a) { abertos << a; return true; };
    tela.show();
    EXPECT_EQ(tela.pgDocumentos->currentIndex(), 0);
    EXPECT_FALSE(tela.cbTipoDoc->isEnabled());

    naJanela<TFrmEscolheTpDoc>([](TFrmEscolheTpDoc& f) {
        f.cbTipoDocumento->setCurrentIndex(f.cbTipoDocumento->findText("Contrato"));
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(tela.btnInserir, Qt::LeftButton);
    // Page 1 holds the documents that are not scanned pictures; the screen started on page 0 and
    // has to switch by itself.
    EXPECT_EQ(tela.pgDocumentos->currentIndex(), 1);
    ASSERT_EQ(tela.Documentos().size(), 1);
    // A copy, because the list changes later while the stored file name is still needed for the
    // last check.
    const TDocumentoCliente d = tela.Documentos()[0];
    EXPECT_EQ(d.NomeArqOri, "Contrato assinado.pdf");
    EXPECT_EQ(d.CodTipDoc.toInt(), 2);
    EXPECT_EQ(readFile(gPastaFotos + d.Arquivo), "%PDF-1.4 assinado");
    // A PDF gets no thumbnail.
    EXPECT_FALSE(QFileInfo::exists(gPastaMiniaturas + d.Arquivo));

    // the description typed in the panel is kept on close of the page
    auto* descricao = tela.lvOutros->findChild<QLineEdit*>("edtDesDoc");
    ASSERT_NE(descricao, nullptr);
    descricao->setText("Contrato 2027");
    // Leaving the page is what saves the description; no button is pressed.
    tela.pgDocumentos->setCurrentIndex(0);
    EXPECT_EQ(scalar("SELECT DESDOC FROM TABCLIENTEDOCSCAN").toString(), "Contrato 2027");
    tela.pgDocumentos->setCurrentIndex(1);

    tela.AbreArquivo(0);
    EXPECT_EQ(abertos, QStringList{gPastaFotos + d.Arquivo});

    // a script is stored but never handed to the desktop; listed after the contract, one minute older
    exec("UPDATE TABCLIENTEDOCSCAN SET DATADOC = DATADOC - INTERVAL 1 MINUTE");
    escolhido = script;
    naJanela<TFrmEscolheTpDoc>([](TFrmEscolheTpDoc& f) {
        f.cbTipoDocumento->setCurrentIndex(f.cbTipoDocumento->findText("RG"));
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(tela.btnInserir, Qt::LeftButton);
    ASSERT_EQ(tela.Documentos().size(), 2);
    // Cleared so that the single message counted below can only come from opening the script.
    mensagens.clear();
    tela.AbreArquivo(1);
    // The count stays at the one opening of the contract, so the script never reached
    // AbreNoDesktop.
    EXPECT_EQ(abertos.size(), 1);
    ASSERT_EQ(mensagens.records().size(), 1);
    EXPECT_TRUE(mensagens.records()[0].texto.contains("instala.sh"));

    // type filter
    tela.chkTodos->setChecked(false);
    tela.cbTipoDoc->setCurrentIndex(tela.cbTipoDoc->findText("Contrato"));
    EXPECT_EQ(tela.Documentos().size(), 1);
    // Removes the filter, so the list holds both documents again and row 0 is the contract, whose
    // file is checked after the deletion.
    tela.chkTodos->setChecked(true);

    tela.lvOutros->setCurrentRow(0);
    // The deletion asks for confirmation, so the answer has to be ready before the click.
    mensagens.answer(true);
    QTest::mouseClick(tela.btnExcluir, Qt::LeftButton);
    EXPECT_EQ(linhas(), 1);
    EXPECT_FALSE(QFileInfo::exists(gPastaFotos + d.Arquivo));
}

TEST_F(DocumentosTest, ScanningFromSanesTestDeviceStoresThePageWithItsThumbnail)
{
    QTemporaryDir config;
    // dll.conf names the backends SANE loads; with "test" alone the only device is a simulated
    // one, and no hardware is needed.
    writeFile(config.filePath("dll.conf"), "test\n");
    qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());

    TFrmVisualizaGrid tela(nullptr, db());
    tela.CodCli = 100;
    tela.show();
    naJanela<TFrmEscolheTpDoc>([](TFrmEscolheTpDoc& f) { QTest::mouseClick(f.btnOK, Qt::LeftButton); });
    // the viewer in save mode: a description and "Gravar imagem"
    QTimer aguarda;
    int vistas = 0;
    // The viewer appears only after the scan, at a moment not known beforehand, so a repeating
    // timer polls for it. While the type dialog or no dialog is active, the cast gives null and
    // polling goes on.
    QObject::connect(&aguarda, &QTimer::timeout, [&] {
        if (auto* v = qobject_cast<TFrmVisualiza*>(QApplication::activeModalWidget())) {
            // Stopped before the click, so the viewer is handled once; vistas confirms it.
            aguarda.stop();
            ++vistas;
            EXPECT_FALSE(v->btnGravar->isHidden());
            v->memObservacoes->setPlainText("RG frente");
            QTest::mouseClick(v->btnGravar, Qt::LeftButton);
        }
    });
    aguarda.start(20);
    QTest::mouseClick(tela.btnDigitalizar, Qt::LeftButton);
    // The variable belongs to the whole process, so it is removed before other tests can inherit
    // it.
    qunsetenv("SANE_CONFIG_DIR");

    EXPECT_EQ(vistas, 1);
    ASSERT_EQ(tela.Documentos().size(), 1) << (mensagens.records().isEmpty() ? "" : mensagens.records()[0].texto.toStdString());
    const TDocumentoCliente d = tela.Documentos()[0];
    EXPECT_EQ(d.DesDoc, "RG frente");
    EXPECT_EQ(d.FormDoc, 1);
    EXPECT_FALSE(QImage(gPastaFotos + d.Arquivo).isNull());
    // The expected size is computed from the stored picture, so the check does not depend on the
    // page size the device delivers.
    EXPECT_EQ(QImage(gPastaMiniaturas + d.Arquivo).size(), TamanhoMiniatura(QImage(gPastaFotos + d.Arquivo).size()));
    ASSERT_EQ(tela.lvEscaneados->count(), 1);
    EXPECT_FALSE(tela.lvEscaneados->item(0)->icon().isNull());
    EXPECT_EQ(tela.lvEscaneados->item(0)->toolTip(), "RG frente");
    // The intermediate picture in the temporary folder must be gone once the page is stored.
    EXPECT_FALSE(QFileInfo::exists(PastaTemp() + "35rDF45Ggfdf56hgH65HF.jpg"));

    // deleting the scanned page removes the picture, the thumbnail and the row
    mensagens.answer(true);
    QTest::mouseClick(tela.btnExcluir, Qt::LeftButton);
    EXPECT_EQ(linhas(), 0);
    EXPECT_FALSE(QFileInfo::exists(gPastaFotos + d.Arquivo));
    EXPECT_FALSE(QFileInfo::exists(gPastaMiniaturas + d.Arquivo));
}

TEST_F(DocumentosTest, AScannerThatFailsSaysWhyAndStoresNothing)
{
    QTemporaryDir config;
    // Without a backend name SANE has no device to offer, which forces the error path.
    writeFile(config.filePath("dll.conf"), "\n");
    qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
    TFrmVisualizaGrid tela(nullptr, db());
    tela.CodCli = 100;
    tela.show();
    // The type is asked before the scanner is looked for, so this dialog needs an answer even
    // though the scan fails.
    naJanela<TFrmEscolheTpDoc>([](TFrmEscolheTpDoc& f) { QTest::mouseClick(f.btnOK, Qt::LeftButton); });
    QTest::mouseClick(tela.btnDigitalizar, Qt::LeftButton);
    qunsetenv("SANE_CONFIG_DIR");
    ASSERT_EQ(mensagens.records().size(), 1);
    EXPECT_TRUE(mensagens.records()[0].texto.contains("Nenhum scanner foi encontrado."));
    EXPECT_EQ(linhas(), 0);
}

} // namespace

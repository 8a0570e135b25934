// The preview window paints the report's pages through the engine.
#include "MemTable.h"
#include "Report.h"
#include "PdfText.h"
#include "ReportPreview.h"
#include "support/ScriptedMessages.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane::report;
using corvane::db::MemTable;

namespace {

// There is no page number until the whole report is laid out, so the footer with {#pages} also
// exercises the engine's second step.
const char* const kList = R"({
  "name": "Lista", "title": "Lista de teste", "preview": {"maximized": true},
  "page": {"orientation": "landscape"}, "dataset": "itens",
  "bands": [
    {"band": "detail", "height": 50, "items": [{"text": "{NOME}", "x": 0, "y": 0, "w": 100, "h": 10}]},
    {"band": "pageFooter", "height": 8, "items": [{"text": "Página {#page} de {#pages}", "x": 0, "y": 0, "w": 100, "h": 8}]}
  ]})";

class ReportPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        itens.setObjectName(QStringLiteral("itens"));
        itens.addField(QStringLiteral("NOME"), QMetaType::QString, 20);
        for (int i = 0; i < 7; ++i) // three 50 mm rows on a landscape page: three pages
            itens.appendRecord({QStringLiteral("Item %1").arg(i)});
        report.setDataset(QStringLiteral("itens"), &itens);
    }
    // Members are destroyed in reverse order, so the table has to stay declared ahead of the
    // report, which is handed its address in SetUp.
    MemTable itens;
    Report report{ReportLayout::fromJson(kList)};
};

TEST_F(ReportPreviewTest, ShowsEveryPageOnTheLayoutsPaper)
{
    QPrintPreviewDialog* dialog = criaPreview(report);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Lista de teste"));
    EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    dialog->show();
    auto* view = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(view, nullptr);
    // Asks the widget to paint its pages at once, so that pageCount() has a result: seven rows at
    // three to a page give 3 + 3 + 1.
    view->updatePreview();
    EXPECT_EQ(view->pageCount(), 3);
    EXPECT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    // Closing also disposes of the dialog because of WA_DeleteOnClose, so it must not be deleted
    // by hand here.
    dialog->close();
}

TEST_F(ReportPreviewTest, SavePdfWritesTheFileChosenAndReportsAFailure)
{
    QTemporaryDir dir;
    QString chosen = dir.filePath(QStringLiteral("lista.pdf"));
    QString suggested;
    // Stands in for the file dialog. The lambda holds chosen by reference, so assigning to it
    // between two triggers changes the answer to the next one.
    const EscolheArquivoPdf previous = DefineEscolhaArquivoPdf([&](QWidget*, const QString& sugestao) {
        suggested = sugestao;
        return chosen;
    });
    corvane::test::ScriptedMessages messages;
    QPrintPreviewDialog* dialog = criaPreview(report);
    auto* save = dialog->findChild<QAction*>(QStringLiteral("actSalvarPdf"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Salvar PDF"));

    save->trigger();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("Lista de teste.pdf"))) << suggested.toStdString();
    EXPECT_EQ(pdfPageCount(chosen), 3);
    EXPECT_TRUE(messages.records().isEmpty());

    // The folder "falta" is never created inside the temporary directory, so the file cannot be
    // opened and exactly one message must follow.
    chosen = dir.filePath(QStringLiteral("falta/lista.pdf"));
    save->trigger();
    ASSERT_EQ(messages.records().size(), 1);
    EXPECT_TRUE(messages.records()[0].texto.contains(QStringLiteral("Gravação do relatório em PDF")))
        << messages.records()[0].texto.toStdString();

    chosen.clear(); // cancelled
    save->trigger();
    // Still the one record of the failed attempt: an empty path ends the action without a message.
    EXPECT_EQ(messages.records().size(), 1);
    DefineEscolhaArquivoPdf(previous);
    // The dialog was never shown or closed, so WA_DeleteOnClose does not take effect and the test
    // has to delete it.
    delete dialog;
}

TEST_F(ReportPreviewTest, ExecuteGoesToTheInstalledViewer)
{
    int shown = 0;
    // The viewer is set on the class, not on one report, so the previous one is put back at the
    // end for the tests that follow.
    const Report::Viewer previous = Report::setViewer([&](Report& r) {
        EXPECT_EQ(&r, &report);
        ++shown;
    });
    report.execute();
    EXPECT_EQ(shown, 1);
    Report::setViewer(previous);
}

} // namespace

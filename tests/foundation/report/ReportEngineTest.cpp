// A report with two groups rendered to PDF and read back with pdftotext.
#include "MemTable.h"
#include "PdfText.h"
#include "Report.h"
#include "support/QtPrinters.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using corvane::db::MemTable;
using corvane::report::Report;
using corvane::report::ReportError;
using corvane::report::ReportLayout;

namespace {

// Body of a page: 297 - 10 - 10 margins, less a 10 mm page header and an 8 mm page footer: 259 mm.
const char* const kSales = R"({
  "name": "Vendas", "title": "Vendas por empresa",
  "page": {"size": "A4", "margins": [10, 10, 10, 10]},
  "font": {"family": "DejaVu Sans", "size": 9},
  "dataset": "vendas",
  "parameters": {"Titulo": "sem título"},
  "groups": [
    {"name": "empresa", "key": "{CODEMP}", "newPage": true},
    {"name": "vendedor", "key": "{NOMEVENDEDOR}", "repeatHeader": true}
  ],
  "bands": [
    {"band": "pageHeader", "height": 10, "items": [
      {"text": "Relatório de Vendas - {@Titulo}", "x": 0, "y": 0, "w": 190, "h": 10}]},
    {"band": "groupHeader", "group": "empresa", "height": 10, "items": [
      {"text": "Empresa: {NOMEEMP}", "x": 0, "y": 0, "w": 190, "h": 10}]},
    {"band": "groupHeader", "group": "vendedor", "height": 8, "items": [
      {"text": "Vendedor: {NOMEVENDEDOR}", "x": 0, "y": 0, "w": 190, "h": 8}]},
    {"band": "detail", "height": 10, "alternate": ["#C0C0C0", "#FFFFFF"], "items": [
      {"text": "{NOMECLI}", "x": 0, "y": 0, "w": 50, "h": 5},
      {"text": "{CPF|cpf}", "x": 50, "y": 0, "w": 40, "h": 5},
      {"text": "{DATA|dd/mm/yyyy}", "x": 90, "y": 0, "w": 30, "h": 5},
      {"text": "{VALOR|R$ ###,###,##0.00}", "x": 120, "y": 0, "w": 70, "h": 5, "align": "right"},
      {"text": "{OBS}", "x": 0, "y": 5, "w": 100, "h": 5, "grow": true, "align": "left top"}]},
    {"band": "groupFooter", "group": "vendedor", "height": 8, "items": [
      {"text": "Total do vendedor: {#sum:VALOR|R$ ###,###,##0.00}", "x": 0, "y": 0, "w": 190, "h": 8}]},
    {"band": "groupFooter", "group": "empresa", "height": 10, "items": [
      {"text": "Total da empresa: {#count} vendas, {#sum:VALOR|R$ ###,###,##0.00}", "x": 0, "y": 0, "w": 190, "h": 10}]},
    {"band": "summary", "height": 10, "items": [
      {"text": "Total geral: {#count} vendas, {#sum:VALOR|R$ ###,###,##0.00}", "x": 0, "y": 0, "w": 190, "h": 10}]},
    {"band": "pageFooter", "height": 8, "items": [
      {"text": "Página {#page} de {#pages}", "x": 0, "y": 0, "w": 190, "h": 8, "align": "right"}]}
  ]
})";

// Gives each test a temporary folder and a sales table that has its fields but no rows and is not
// yet open. Tests fill it with fillSales, or call open() when they need an empty dataset. Reports
// receive the address of vendas, which as a fixture member outlives the reports declared inside
// the tests.
class ReportEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The output paths are built on this folder, so without it the rendering tests would fail
        // for an unrelated reason.
        ASSERT_TRUE(dir.isValid());
        vendas.setObjectName(QStringLiteral("vendas"));
        vendas.addField(QStringLiteral("CODEMP"), QMetaType::Int);
        vendas.addField(QStringLiteral("NOMEEMP"), QMetaType::QString, 60);
        vendas.addField(QStringLiteral("NOMEVENDEDOR"), QMetaType::QString, 60);
        vendas.addField(QStringLiteral("NOMECLI"), QMetaType::QString, 60);
        // Holds the eleven digits without punctuation. The cpf format in the layout adds it,
        // turning 12345678901 into 123.456.789-01.
        vendas.addField(QStringLiteral("CPF"), QMetaType::QString, 11);
        vendas.addField(QStringLiteral("DATA"), QMetaType::QDate);
        vendas.addField(QStringLiteral("VALOR"), QMetaType::QString, 20); // DECIMAL columns arrive as text
        vendas.addField(QStringLiteral("OBS"), QMetaType::QString, 200);
    }

    // The CPF and date are the same for all rows, so the expected lines differ by customer and
    // amount alone. Nothing here sorts the table: calls must come already ordered by company and
    // seller, or the groups would break in the wrong places.
    void add(int emp, const QString& vendedor, const QString& cliente, const QString& valor, const QString& obs = {})
    {
        vendas.appendRecord({emp, emp == 1 ? QStringLiteral("Agro Norte") : QStringLiteral("Agro Sul"), vendedor, cliente,
                             QStringLiteral("12345678901"), QDate(2024, 3, 5), valor, obs});
    }

    // Company 1 on the first page; company 2 starts a page whose 24th row cannot fit below 23 others.
    void fillSales()
    {
        // Ana's amounts add up to 1334.75 and Bruno's to 1000000.10, which gives 1001334.85 for
        // the company. The cents and the million test that sums over text values stay exact and
        // get their thousands separators.
        add(1, QStringLiteral("Ana"), QStringLiteral("Cliente A1"), QStringLiteral("1234.50"));
        add(1, QStringLiteral("Ana"), QStringLiteral("Cliente A2"), QStringLiteral("100.00"));
        add(1, QStringLiteral("Ana"), QStringLiteral("Cliente A3"), QStringLiteral("0.25"));
        add(1, QStringLiteral("Bruno"), QStringLiteral("Cliente A4"), QStringLiteral("1000000.00"));
        add(1, QStringLiteral("Bruno"), QStringLiteral("Cliente A5"), QStringLiteral("0.10"));
        // On the second page the two headers take 18 mm and 23 rows take 230, leaving 11 of the
        // 259 mm. A plain 10 mm row would still fit. The note of the 24th row starts 5 mm down and
        // its three lines of 9 point text need more than 9 mm, so that row grows past the space
        // left.
        for (int i = 1; i <= 24; ++i)
            add(2, QStringLiteral("Carla"), QStringLiteral("Cliente B%1").arg(i), QStringLiteral("10.00"),
                i == 24 ? QStringLiteral("linha um\nlinha dois\nlinha três") : QString());
    }

    QString pdf(const QString& name) const { return dir.filePath(name); }

    // Deletes the folder and the PDFs in it when the fixture is destroyed.
    QTemporaryDir dir;
    MemTable vendas;
};

TEST_F(ReportEngineTest, TwoGroupsPageBreaksTotalsAndPageNumbers)
{
    fillSales();
    Report report(ReportLayout::fromJson(kSales));
    report.setDataset(QStringLiteral("vendas"), &vendas);
    // Replaces the default "sem título" declared in the layout, which the test with an empty
    // dataset prints instead.
    report.setParameter(QStringLiteral("Titulo"), QStringLiteral("Março"));
    const QString file = pdf(QStringLiteral("vendas.pdf"));
    // Company 1 fills 102 mm of the 259: 28 for its header and the two seller headers less 2, plus
    // 50 for rows and 26 for footers. The break after it therefore comes from newPage and not from
    // lack of room.
    EXPECT_EQ(report.renderPdf(file), 3);
    EXPECT_EQ(pdfPageCount(file), 3);

    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 3);
    const QStringList p1 = pageLines(pages[0]), p2 = pageLines(pages[1]), p3 = pageLines(pages[2]);

    // First page: company 1 whole, with its two sellers and their totals, in order.
    EXPECT_EQ(p1.first(), QStringLiteral("Relatório de Vendas - Março"));
    EXPECT_EQ(p1.mid(1, 3), (QStringList{QStringLiteral("Empresa: Agro Norte"), QStringLiteral("Vendedor: Ana"),
                                         QStringLiteral("Cliente A1 123.456.789-01 05/03/2024 R$ 1.234,50")}));
    // The sum starts again for each seller, while the company total below covers both.
    EXPECT_TRUE(p1.contains(QStringLiteral("Total do vendedor: R$ 1.334,75")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Total do vendedor: R$ 1.000.000,10")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Total da empresa: 5 vendas, R$ 1.001.334,85")));
    // The first page already states the total of 3, so the number of pages has to be known before
    // its footer is drawn.
    EXPECT_EQ(p1.last(), QStringLiteral("Página 1 de 3"));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Agro Sul")));

    // The second company starts a new page; its 24th row would cross the page end and moves whole.
    EXPECT_EQ(p2.mid(1, 2), (QStringList{QStringLiteral("Empresa: Agro Sul"), QStringLiteral("Vendedor: Carla")}));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Cliente B23")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Cliente B24")));
    // Not even the first line of the note may stay behind: the row is moved as one piece and not
    // split.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("linha")));
    EXPECT_EQ(p2.last(), QStringLiteral("Página 2 de 3"));

    // The third page repeats the seller's header, then the moved row with every line of its note.
    EXPECT_EQ(p3.mid(1, 2), (QStringList{QStringLiteral("Vendedor: Carla"),
                                         QStringLiteral("Cliente B24 123.456.789-01 05/03/2024 R$ 10,00")}));
    // The item has "grow" set, so the three lines all print although its declared height is 5 mm.
    // Before the row, the seller's header was repeated but the company's was not, because the
    // company group lacks repeatHeader.
    EXPECT_EQ(p3.mid(3, 3), (QStringList{QStringLiteral("linha um"), QStringLiteral("linha dois"),
                                         QStringLiteral("linha três")}));
    // Twenty-four sales of 10.00 make 240.00. The footer stands on page 3 but must include the 23
    // rows printed on page 2, so a page break must not reset the sums.
    EXPECT_TRUE(p3.contains(QStringLiteral("Total do vendedor: R$ 240,00")));
    EXPECT_TRUE(p3.contains(QStringLiteral("Total da empresa: 24 vendas, R$ 240,00")));
    // 5 and 24 sales make 29, and 1001334.85 plus 240.00 makes 1001574.85.
    EXPECT_TRUE(p3.contains(QStringLiteral("Total geral: 29 vendas, R$ 1.001.574,85")));
    EXPECT_EQ(p3.last(), QStringLiteral("Página 3 de 3"));
}

TEST_F(ReportEngineTest, EmptyDatasetGivesOnePageWithHeadersAndSummary)
{
    // The table must be open even with no rows, because a closed dataset is an error and an empty
    // one is not.
    vendas.open();
    Report report(ReportLayout::fromJson(kSales));
    report.setDataset(QStringLiteral("vendas"), &vendas);
    const QString file = pdf(QStringLiteral("vazio.pdf"));
    EXPECT_EQ(report.renderPdf(file), 1);
    const QStringList lines = pageLines(pdfPages(file).value(0));
    // With no rows there are no group headers, details or group footers. The summary still prints,
    // with a count of 0 and a sum shown as 0,00.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Relatório de Vendas - sem título"),
                                  QStringLiteral("Total geral: 0 vendas, R$ 0,00"), QStringLiteral("Página 1 de 1")}));
}

TEST_F(ReportEngineTest, RenderingLeavesTheCursorWhereItWas)
{
    fillSales();
    // Record 4 is neither the first nor the last, so a cursor left at either end by the rendering
    // would be noticed.
    vendas.setRecNo(4);
    Report report(ReportLayout::fromJson(kSales));
    report.setDataset(QStringLiteral("vendas"), &vendas);
    report.renderPdf(pdf(QStringLiteral("cursor.pdf")));
    EXPECT_EQ(vendas.recNo(), 4);
}

TEST_F(ReportEngineTest, PrinterGetsTheSamePages)
{
    fillSales();
    Report report(ReportLayout::fromJson(kSales));
    report.setDataset(QStringLiteral("vendas"), &vendas);
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file needs no physical printer and lets the pages be read back with the
    // same tools.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = pdf(QStringLiteral("impressora.pdf"));
    printer.setOutputFileName(file);
    EXPECT_EQ(report.print(printer), 3);
    EXPECT_EQ(pdfPageCount(file), 3);
    // The layout names the size A4 without an orientation, and the printer must end up in
    // portrait.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(pageLines(pdfPages(file).value(2)).last(), QStringLiteral("Página 3 de 3"));
}

// A page of 277 mm holds a header and 26 rows of 10 mm; the second header fits, its first row does not.
TEST(ReportPagingTest, AGroupHeaderStaysWithItsFirstRowAndATallBandTakesAPageOfItsOwn)
{
    // Builds the same small layout with a chosen row height, which replaces %1 in the text. It has
    // no page entry, so size and margins come from the defaults.
    const auto layout = [](double detailHeight) {
        return ReportLayout::fromJson(QStringLiteral(R"({
          "name": "Grupos", "dataset": "t", "groups": [{"name": "g", "key": "{G}"}],
          "bands": [
            {"band": "groupHeader", "group": "g", "height": 10, "items": [{"text": "Grupo {G}", "x": 0, "y": 0, "w": 100, "h": 10}]},
            {"band": "detail", "height": %1, "items": [{"text": "{NOME}", "x": 0, "y": 0, "w": 100, "h": 10}]}]})")
                                          .arg(detailHeight)
                                          .toUtf8());
    };
    MemTable t;
    t.addField(QStringLiteral("G"), QMetaType::QString, 1);
    t.addField(QStringLiteral("NOME"), QMetaType::QString, 20);
    // Group A takes its 10 mm header and 250 mm of rows, 260 in all. Group B's header would end at
    // 270 mm and its row at 280, past the 277 available.
    for (int i = 1; i <= 25; ++i)
        t.appendRecord({QStringLiteral("A"), QStringLiteral("A%1").arg(i)});
    t.appendRecord({QStringLiteral("B"), QStringLiteral("B1")});
    QTemporaryDir dir;

    Report report(layout(10));
    report.setDataset(QStringLiteral("t"), &t);
    const QString file = dir.filePath(QStringLiteral("grupos.pdf"));
    ASSERT_EQ(report.renderPdf(file), 2);
    const QStringList pages = pdfPages(file);
    // If the header were placed without looking ahead, the last line here would be "Grupo B".
    EXPECT_EQ(pageLines(pages.value(0)).last(), QStringLiteral("A25"));
    EXPECT_EQ(pageLines(pages.value(1)), (QStringList{QStringLiteral("Grupo B"), QStringLiteral("B1")}));

    Report tall(layout(300)); // taller than the page: one row per page, never an endless break
    tall.setDataset(QStringLiteral("t"), &t);
    // 25 rows of A and one of B give 26 pages. The group headers add none: they share the page of
    // their first row even though the two together are too tall.
    EXPECT_EQ(tall.renderPdf(dir.filePath(QStringLiteral("alto.pdf"))), 26);
}

TEST_F(ReportEngineTest, DocumentInformation)
{
    // Kept in a variable because author and creator are set on it before the report is built from
    // it.
    ReportLayout layout = ReportLayout::fromJson(kSales);
    layout.author = QStringLiteral("Tellarin Sistemas");
    layout.creator = QStringLiteral("Monitor do Corvane");
    Report report(layout);
    // An open table without rows is enough, since this test looks at the document's properties and
    // not at its pages.
    vendas.open();
    report.setDataset(QStringLiteral("vendas"), &vendas);
    const QString file = pdf(QStringLiteral("info.pdf"));
    report.renderPdf(file);
    QProcess info;
    // With -meta, pdfinfo prints the metadata stream stored in the file. The title searched for
    // below is the one from the layout's JSON.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), file});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Vendas por empresa"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tellarin Sistemas"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Monitor do Corvane"))) << text.toStdString();
}

TEST_F(ReportEngineTest, FailuresAreReported)
{
    Report unbound(ReportLayout::fromJson(kSales));
    EXPECT_THROW(unbound.renderPdf(pdf(QStringLiteral("a.pdf"))), ReportError); // no dataset given

    // This case has to run before fillSales, while vendas has fields but has not been opened.
    Report closed(ReportLayout::fromJson(kSales));
    closed.setDataset(QStringLiteral("vendas"), &vendas);
    EXPECT_THROW(closed.renderPdf(pdf(QStringLiteral("b.pdf"))), ReportError); // dataset not open

    fillSales();
    Report unwritable(ReportLayout::fromJson(kSales));
    unwritable.setDataset(QStringLiteral("vendas"), &vendas);
    // The folders nao/existe do not exist in the temporary folder, so the file cannot be created
    // there.
    EXPECT_THROW(unwritable.renderPdf(dir.filePath(QStringLiteral("nao/existe/c.pdf"))), ReportError);

    Report noViewer(ReportLayout::fromJson(kSales));
    // The viewer is static and so shared by all reports. The empty one makes execute() fail, and
    // the previous one is put back afterwards so that later tests are not affected.
    const Report::Viewer previous = Report::setViewer({});
    EXPECT_THROW(noViewer.execute(), ReportError);
    Report::setViewer(previous);
}

} // namespace

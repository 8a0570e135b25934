// Reports over more than one dataset: a detail query under each master row, another dataset's
// current row in the page header, and images from parameters and fields.
#include "MemTable.h"
#include "PdfText.h"
#include "Query.h"
#include "Report.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using corvane::report::Report;
using corvane::report::ReportLayout;

namespace {

// An image source with @ names a parameter, and one without it a field of the current row. A field
// prefixed with a dataset name, as in empresa.NOME_FANTASIA, is read from that dataset, while
// plain names belong to the band's own. The subDetail band runs through propriedades under each
// customer, and {#row} numbers its rows from 1 again each time.
const char* const kSheet = R"({
  "name": "Ficha", "title": "Ficha", "dataset": "clientes",
  "bands": [
    {"band": "pageHeader", "height": 20, "items": [
      {"type": "image", "source": "@Logo", "x": 0, "y": 0, "w": 30, "h": 18},
      {"text": "{empresa.NOME_FANTASIA}", "x": 35, "y": 0, "w": 100, "h": 8}]},
    {"band": "detail", "height": 8, "items": [
      {"text": "Cliente: {NOMECLI}", "x": 0, "y": 0, "w": 100, "h": 8},
      {"type": "image", "source": "FOTO", "x": 150, "y": 0, "w": 8, "h": 8}]},
    {"band": "subDetail", "dataset": "propriedades", "height": 6, "items": [
      {"text": "Propriedade {#row}: {NOMEPROP}, {AREA|###,##0.00} ha", "x": 10, "y": 0, "w": 150, "h": 6}]}
  ]})";

QByteArray png(Qt::GlobalColor color)
{
    // RGB32 carries no transparency. A soft mask would be listed by pdfimages on a line of its own
    // and spoil the image count.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Skipping empty parts drops the piece after the last line break, which would otherwise count as
// an image.
int imageCount(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return int(lines.size()) - 2; // two heading lines
}

TEST(ReportDatasetsTest, DetailQueryUnderEachMasterRowAndImages)
{
    corvane::test::TestDatabase database;
    database.exec(QStringLiteral("CREATE TABLE R_CLI (CODCLI INT PRIMARY KEY, NOMECLI VARCHAR(40), FOTO BLOB)"));
    database.exec(QStringLiteral("CREATE TABLE R_PROP (CODPROP INT PRIMARY KEY, CODCLI INT, NOMEPROP VARCHAR(40), "
                                 "AREA DECIMAL(12,2))"));
    // The customers cover three cases: Ana has two properties, Bia has none and Cid has one.
    database.exec(QStringLiteral("INSERT INTO R_CLI VALUES (1, 'Ana', NULL), (2, 'Bia', NULL), (3, 'Cid', NULL)"));
    database.exec(QStringLiteral("INSERT INTO R_PROP VALUES (1, 1, 'Fazenda Boa Vista', 1250.5), "
                                 "(2, 1, 'Sítio Alegre', 12), (3, 3, 'Granja Sul', 0.75)"));
    // The picture is bound as a value because raw PNG bytes cannot be written into the SQL text.
    // Just Bia gets one, so the other two rows test a null image field.
    QSqlQuery photo(database.db());
    photo.prepare(QStringLiteral("UPDATE R_CLI SET FOTO = ? WHERE CODCLI = 2"));
    photo.addBindValue(png(Qt::red));
    ASSERT_TRUE(photo.exec());

    corvane::db::Query clientes(database.db());
    clientes.setObjectName(QStringLiteral("clientes"));
    clientes.setSql(QStringLiteral("SELECT * FROM R_CLI ORDER BY CODCLI"));
    corvane::db::Query propriedades(database.db());
    propriedades.setObjectName(QStringLiteral("propriedades"));
    // The parameter has the name of the master's key field and takes its value from the current
    // row of clientes, so moving the master changes the rows seen here.
    propriedades.setSql(QStringLiteral("SELECT * FROM R_PROP WHERE CODCLI = :CODCLI ORDER BY CODPROP"));
    propriedades.setMaster(&clientes);
    // The master opens first so that a current row exists to supply :CODCLI.
    clientes.open();
    propriedades.open();

    corvane::db::MemTable empresa;
    empresa.addField(QStringLiteral("NOME_FANTASIA"), QMetaType::QString, 60);
    // A single row outside the master and detail pair; the page header reads its current record.
    empresa.appendRecord({QStringLiteral("Agro Corvane")});

    Report report(ReportLayout::fromJson(kSheet));
    report.setDataset(QStringLiteral("clientes"), &clientes);
    report.setDataset(QStringLiteral("propriedades"), &propriedades);
    report.setDataset(QStringLiteral("empresa"), &empresa);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    report.setParameter(QStringLiteral("Logo"), logo);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ficha.pdf"));
    ASSERT_EQ(report.renderPdf(file), 1);
    // Bia's line is followed directly by Cid's, since a master without detail rows prints no
    // subDetail band. Cid's property is number 1 again, and the areas follow the Brazilian format:
    // 1250.5 becomes 1.250,50 and 0.75 becomes 0,75.
    EXPECT_EQ(pageLines(pdfPages(file).value(0)),
              (QStringList{QStringLiteral("Agro Corvane"), QStringLiteral("Cliente: Ana"),
                           QStringLiteral("Propriedade 1: Fazenda Boa Vista, 1.250,50 ha"),
                           QStringLiteral("Propriedade 2: Sítio Alegre, 12,00 ha"), QStringLiteral("Cliente: Bia"),
                           QStringLiteral("Cliente: Cid"), QStringLiteral("Propriedade 1: Granja Sul, 0,75 ha")}));
    EXPECT_EQ(imageCount(file), 2); // the logo and the one photo
    EXPECT_EQ(clientes.recNo(), 1);  // the master's cursor is back where it was

    // Moving the cursor would post a pending edit: the report refuses instead.
    clientes.edit();
    // The value is set but not posted, so the dataset is still in edit mode when the report is
    // asked to run.
    clientes.field(QStringLiteral("NOMECLI")).setValue(QStringLiteral("Ana Maria"));
    EXPECT_THROW(report.renderPdf(file), corvane::report::ReportError);
    EXPECT_TRUE(clientes.editing());
    clientes.cancel();
    // The name is read from the table and not from the dataset, which shows that the refused
    // report wrote nothing.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT NOMECLI FROM R_CLI WHERE CODCLI = 1")).toString(), QStringLiteral("Ana"));
}

} // namespace

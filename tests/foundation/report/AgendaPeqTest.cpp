// The reduced printed agenda over the demo visits of a fortnight.
#include "PdfText.h"
#include "Query.h"
#include "Report.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using corvane::report::Report;

namespace {

// Counts whole words, so "CANCELADA" is not found inside "CANCELADAS". The word goes into the
// pattern unescaped and must contain no regular expression characters.
int occurrences(const QString& text, const QString& word)
{
    return int(text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word))));
}

TEST(AgendaPeqTest, PrintsTheVisitsOfThePeriodByDay)
{
    corvane::test::TestDatabase database(true);
    const QDate first = database.scalar(QStringLiteral("SELECT MIN(DATA) FROM TABHISTORICO")).toDate();
    ASSERT_TRUE(first.isValid());
    // BETWEEN includes both ends, so adding 13 days gives a period of 14.
    const QDate last = first.addDays(13);

    corvane::db::Query visitas(database.db());
    visitas.setObjectName(QStringLiteral("qConsultaAgenda"));
    visitas.setSql(QStringLiteral("SELECT A.* FROM V_VISITA_CLIENTES A WHERE A.CODHIST IS NOT NULL "
                                  "AND A.CATCONTATO IN ('P', 'V', 'C') AND DATAHISTORICO BETWEEN :DATAI AND :DATAF "
                                  "ORDER BY A.DTHORA_INI"));
    visitas.param(QStringLiteral("DATAI")).setValue(first.toString(Qt::ISODate));
    visitas.param(QStringLiteral("DATAF")).setValue(last.toString(Qt::ISODate));
    visitas.open();
    // With hardly any rows the counts below would prove little, so the test stops here.
    ASSERT_GT(visitas.recordCount(), 3);

    // What the report must show, counted from the rows themselves.
    QSet<QDate> days;
    // The order of the branches decides the state: a row with both POS and BAIXA set counts as
    // cancelled. The report has to apply the same precedence for the totals to agree.
    int cancelled = 0, rescheduled = 0, closed = 0, open = 0;
    // The loop leaves the cursor past the last row, so the report must go back to the first one by
    // itself.
    for (visitas.first(); !visitas.eof(); visitas.next()) {
        days.insert(visitas.field(QStringLiteral("DATAHISTORICO")).asDate());
        if (visitas.field(QStringLiteral("POS")).asBool())
            ++cancelled;
        else if (visitas.field(QStringLiteral("REAGENDADO")).asInt() == 1)
            ++rescheduled;
        else if (visitas.field(QStringLiteral("BAIXA")).asBool())
            ++closed;
        else
            ++open;
    }

    Report report(QStringLiteral("rvAgendaPeq"));
    report.setDataset(QStringLiteral("qConsultaAgenda"), &visitas);
    const QString periodo = QStringLiteral("Período de %1 à %2")
                                .arg(first.toString(QStringLiteral("dd/MM/yyyy")), last.toString(QStringLiteral("dd/MM/yyyy")));
    report.setParameter(QStringLiteral("Data"), periodo);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("agenda.pdf"));
    const int pages = report.renderPdf(file);
    // The page count is confirmed from three sides: the value renderPdf returns, the count in the
    // file and the number of text pages.
    EXPECT_EQ(pdfPageCount(file), pages);

    const QStringList texts = pdfPages(file);
    ASSERT_EQ(texts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        const QStringList lines = pageLines(texts[p]);
        EXPECT_EQ(lines.value(0), QStringLiteral("Agenda de Visitas"));
        EXPECT_EQ(lines.value(1), periodo);
        // Checks the end of the line alone, leaving room for other text to the left of the page
        // number.
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages))) << lines.last().toStdString();
    }
    // The line break keeps the last word of one page from joining the first of the next, which
    // would upset the whole-word counts.
    const QString all = texts.join(u'\n');
    // days is a set, so several visits on one date count once. The heading must appear once per
    // day, even if a day runs over a page break.
    EXPECT_EQ(occurrences(all, QStringLiteral("Visitas do dia")), days.size());
    EXPECT_TRUE(all.contains(QStringLiteral("Total de visitas no período: %1").arg(visitas.recordCount())));
    EXPECT_TRUE(all.contains(first.toString(QStringLiteral("dd/MM/yyyy"))));
    // The four states exclude one another, so these counts add up to the number of records.
    EXPECT_EQ(occurrences(all, QStringLiteral("CANCELADA")), cancelled);
    EXPECT_EQ(occurrences(all, QStringLiteral("REAGENDADA")), rescheduled);
    EXPECT_EQ(occurrences(all, QStringLiteral("BAIXADA")), closed);
    EXPECT_EQ(occurrences(all, QStringLiteral("PENDENTE")), open);
}

} // namespace

// Templates, masks, conditions and layout checks of the report engine.
#include "Decimal.h"
#include "MemTable.h"
#include "ReportLayout.h"
#include "ReportText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvane::report;
using corvane::db::MemTable;

namespace {

// One row of the mask table. Both texts are UTF-8 literals and are decoded with fromUtf8 before
// use, which the accent in "sábado" needs.
struct MaskCase {
    QVariant value;
    const char* mask;
    const char* expected;
};

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, FormatsTheValue)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected));
}

// The type of the value does not decide the result, the mask does: the text "1234.5" is read with
// a decimal point and printed as 1.234,50, and ISO texts are read as dates and times. A minus sign
// goes before the currency symbol. The cpf mask gives the same result for bare digits and for a
// number already punctuated. An empty text or a null gives an empty text, while a real 0.0 prints
// 0,00. fromCents(123456789) is 1234567.89. An empty mask leaves the text as it is.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskTest,
    ::testing::Values(MaskCase{QStringLiteral("1234.5"), "R$ ###,###,##0.00", "R$ 1.234,50"},
                      MaskCase{-1234.5, "R$ ###,###,##0.00", "-R$ 1.234,50"},
                      MaskCase{0.0, "###,###,##0.00", "0,00"},
                      MaskCase{QDate(2024, 12, 31), "dd/mm/yyyy", "31/12/2024"},
                      MaskCase{QDate(2024, 3, 9), "dddd, dd/mm/yyyy", "sábado, 09/03/2024"},
                      MaskCase{QTime(8, 5), "hh:nn", "08:05"},
                      MaskCase{QStringLiteral("14:30:00"), "hh:nn", "14:30"},
                      MaskCase{QStringLiteral("2024-03-09"), "dd/mm/yyyy", "09/03/2024"},
                      MaskCase{QStringLiteral("2024-03-09T14:30:00"), "dd/mm/yyyy hh:nn", "09/03/2024 14:30"},
                      MaskCase{QStringLiteral("12345678901"), "cpf", "123.456.789-01"},
                      MaskCase{QStringLiteral("123.456.789-01"), "cpf", "123.456.789-01"},
                      MaskCase{QStringLiteral("12345678000195"), "cnpj", "12.345.678/0001-95"},
                      MaskCase{QStringLiteral("5433221100"), "fone", "(54)3322-1100"},
                      MaskCase{QStringLiteral("54999887766"), "celular", "(54)99988-7766"},
                      MaskCase{QStringLiteral("95700000"), "cep", "95700-000"},
                      MaskCase{QStringLiteral(""), "cpf", ""},
                      MaskCase{QVariant(), "R$ ###,###,##0.00", ""},
                      MaskCase{QVariant::fromValue(corvane::db::Decimal::fromCents(123456789)), "R$ ###,###,##0.00",
                               "R$ 1.234.567,89"},
                      MaskCase{QStringLiteral("texto"), "", "texto"}));

// Gives the template and condition tests one table of three rows and two parameters. Each test
// gets a fresh fixture, so a test may change the fields of t without touching the others.
class ReportTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.setObjectName(QStringLiteral("t"));
        t.addField(QStringLiteral("NOME"), QMetaType::QString, 40);
        t.addField(QStringLiteral("VALOR"), QMetaType::Double);
        t.addField(QStringLiteral("ATIVO"), QMetaType::QString, 1);
        t.addField(QStringLiteral("POS"), QMetaType::Bool);
        // The rows cover the three states of a flag kept as text: "S", "N" and null. The amounts
        // add up to 10.5 + 0.25 + 100 = 110.75, the total expected below.
        t.appendRecord({QStringLiteral("Ana"), 10.5, QStringLiteral("S"), false});
        t.appendRecord({QStringLiteral("Bia"), 0.25, QStringLiteral("N"), true});
        t.appendRecord({QStringLiteral("Cid"), 100.0, QVariant(), false});
        data.datasets.insert(QStringLiteral("t"), &t);
        data.parameters.insert(QStringLiteral("Data"), QStringLiteral("Período de 01/03/2024 à 31/03/2024"));
        data.parameters.insert(QStringLiteral("Dia"), QDate(2024, 3, 1));
    }
    // The scope runs from row 0 to row 2 whatever the current position is, so totals take in all
    // three rows. The last value is the row number counted from one: position 2 prints as "linha
    // 3".
    ReportScope row(int pos) const { return ReportScope{&t, pos, 0, 2, pos + 1}; }
    // Parses and expands in one go, so an exception from here can come from either step.
    QString expand(const QString& text, int pos) const { return ReportText::parse(text).expand(data, row(pos)); }

    // Declared before data, which keeps its address, so the table is destroyed after it.
    MemTable t;
    ReportData data;
};

TEST_F(ReportTextTest, TemplatesReadFieldsParametersAndTotals)
{
    EXPECT_EQ(expand(QStringLiteral("Cliente: {NOME}"), 1), QStringLiteral("Cliente: Bia"));
    // Field names are found regardless of case, and a dataset name before the dot leads to the
    // same field.
    EXPECT_EQ(expand(QStringLiteral("{nome} / {t.NOME}"), 0), QStringLiteral("Ana / Ana"));
    EXPECT_EQ(expand(QStringLiteral("{@Data}"), 0), QStringLiteral("Período de 01/03/2024 à 31/03/2024"));
    EXPECT_EQ(expand(QStringLiteral("{@Dia|dd/mm/yy}"), 0), QStringLiteral("01/03/24"));
    // A parameter that was not supplied prints as nothing, unlike an unknown field, which throws
    // in MistakesAreNamed.
    EXPECT_EQ(expand(QStringLiteral("{@NaoExiste}"), 0), QString());
    EXPECT_EQ(expand(QStringLiteral("{#count} linhas, {#sum:VALOR|###,##0.00}"), 0), QStringLiteral("3 linhas, 110,75"));
    EXPECT_EQ(expand(QStringLiteral("linha {#row}"), 2), QStringLiteral("linha 3"));
    // Doubled braces print as single ones and are not looked up as a field.
    EXPECT_EQ(expand(QStringLiteral("{{literal}}"), 0), QStringLiteral("{literal}"));
    const ReportText page = ReportText::parse(QStringLiteral("Página {#page} de {#pages}"));
    EXPECT_TRUE(page.hasPageMarks());
    // Page marks outlive expand(), because the number of pages is not known while rows are being
    // expanded; pageText() puts in page 2 of 7 afterwards. The order must be expand first, then
    // pageText.
    EXPECT_EQ(ReportText::pageText(page.expand(data, row(0)), 2, 7), QStringLiteral("Página 2 de 7"));
}

TEST_F(ReportTextTest, FieldDisplayFormatAndTextHookApplyWithoutAMask)
{
    // With no mask in the template, the field's own display format and text hook decide the
    // output, so 10.5 becomes R$ 10,50 and Ana becomes ANA.
    t.field(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("R$ #,##0.00"));
    t.field(QStringLiteral("NOME")).setGetText([](const corvane::db::Field& f, bool) { return f.asString().toUpper(); });
    EXPECT_EQ(expand(QStringLiteral("{NOME}: {VALOR}"), 0), QStringLiteral("ANA: R$ 10,50"));
}

TEST_F(ReportTextTest, ConditionsTable)
{
    // rows holds the expected result for Ana, Bia and Cid, in that order.
    struct Case {
        const char* condition;
        bool rows[3];
    };
    // A field alone is true for "S" or a true boolean; "N" and null are false, so !ATIVO holds for
    // Cid as well. Null also counts as different from N, unlike in SQL. Quotes around a word are
    // optional, and 100 and 100.00 compare as numbers. In the line with "and", Bia fails on POS
    // and Cid on VALOR = 100, which leaves Ana.
    const Case cases[] = {
        {"ATIVO", {true, false, false}},
        {"!ATIVO", {false, true, true}},
        {"POS", {false, true, false}},
        {"ATIVO = 'N'", {false, true, false}},
        {"ATIVO <> N", {true, false, true}},
        {"VALOR = 100", {false, false, true}},
        {"VALOR = 100.00", {false, false, true}},
        {"!POS and VALOR <> 100", {true, false, false}},
        {"@Data", {true, true, true}},
        {"", {true, true, true}},
    };
    for (const Case& c : cases) {
        // An empty text parses to an empty condition. The check below tests empty() first, so
        // holds() is not called for it and every row passes.
        const ReportCondition cond = ReportCondition::parse(QString::fromUtf8(c.condition));
        for (int pos = 0; pos < 3; ++pos)
            EXPECT_EQ(cond.empty() || cond.holds(data, row(pos)), c.rows[pos]) << c.condition << " row " << pos;
    }
}

TEST_F(ReportTextTest, MistakesAreNamed)
{
    // These fail while parsing, before any data is involved: an unknown mark, a brace without its
    // partner, empty braces, and a sum that names no field.
    for (const char* text : {"{#pagina}", "{NOME", "NOME}", "{}", "{#sum}"})
        EXPECT_THROW(ReportText::parse(QString::fromUtf8(text)), ReportError) << text;
    // These two are well formed; only the lookup in the data shows that the field or the dataset
    // does not exist.
    EXPECT_THROW(expand(QStringLiteral("{NAOHA}"), 0), ReportError);
    EXPECT_THROW(expand(QStringLiteral("{outro.NOME}"), 0), ReportError);
    // A condition takes bare names joined by operators, so two names side by side, a name in
    // braces and a page mark are all refused.
    for (const char* cond : {"A B", "{NOME}", "#page"})
        EXPECT_THROW(ReportCondition::parse(QString::fromUtf8(cond)), ReportError) << cond;
}

TEST(ReportLayoutTest, RefusesWhatItDoesNotKnow)
{
    // Unknown names are errors and are not skipped: "heigth" fails even though a valid height
    // stands beside it. A new entry should contain a single mistake, otherwise the exception may
    // come from a different one than intended.
    const char* const bad[] = {
        R"({"bands": [{"band": "rodape", "height": 5}]})",
        R"({"bands": [{"band": "detail", "height": 5, "heigth": 6}]})",
        R"({"bands": [{"band": "detail"}]})",
        R"({"bands": [{"band": "groupHeader", "group": "x", "height": 5}]})",
        R"({"bands": [{"band": "subDetail", "height": 5}]})",
        R"({"bands": [{"band": "detail", "height": 5, "items": [{"type": "circle"}]}]})",
        R"({"bands": [{"band": "detail", "height": 5, "items": [{"type": "image"}]}]})",
        R"({"bands": [{"band": "detail", "height": 5, "items": [{"text": "a", "align": "centre"}]}]})",
        R"({"bands": [{"band": "detail", "height": 5, "items": [{"text": "a", "color": "nocolour"}]}]})",
        R"({"groups": [{"name": "g", "key": "{A}"}, {"name": "g", "key": "{B}"}]})",
        R"({"page": {"size": "A9"}})",
        R"({"page": {"margins": [1, 2]}})",
        R"({"titulo": "x"})",
        R"({"bands": [)",
    };
    for (const char* json : bad)
        EXPECT_THROW(ReportLayout::fromJson(json, QStringLiteral("teste")), ReportError) << json;
    // A layout name that cannot be found gives the same exception type as a faulty text, so
    // callers have one type to catch.
    EXPECT_THROW(ReportLayout::load(QStringLiteral("naoexiste")), ReportError);
}

TEST(ReportLayoutTest, ReadsPageFontsAndItems)
{
    const ReportLayout l = ReportLayout::fromJson(R"({
      "name": "x", "page": {"orientation": "landscape", "margins": [5, 6, 7, 8]},
      "font": {"size": 7},
      "bands": [{"band": "detail", "height": 5, "items": [
        {"text": "a", "x": 1, "y": 2, "w": 3, "h": 4, "align": "right bottom", "font": {"bold": true}, "grow": true},
        {"type": "box", "fill": "#C0C0C0", "pen": 0}]}]})");
    EXPECT_EQ(l.orientation, QPageLayout::Landscape);
    // The four margins are read in the order of QMarginsF: left, top, right, bottom.
    EXPECT_EQ(l.margins, QMarginsF(5, 6, 7, 8));
    // Stops the test here if the band is missing, since the lines below index into it.
    ASSERT_EQ(l.bands.size(), 1u);
    const ReportItem& a = l.bands[0].items[0];
    EXPECT_EQ(a.rect, QRectF(1, 2, 3, 4));
    EXPECT_EQ(a.align, Qt::AlignRight | Qt::AlignBottom);
    EXPECT_TRUE(a.font.bold());
    // The item asks only for bold; the size 7 comes from the layout's font, so an item's font adds
    // to that one and does not replace it.
    EXPECT_EQ(a.font.pointSizeF(), 7);
    // The text never mentions wrapping: "grow" turns it on.
    EXPECT_TRUE(a.wrap);
    EXPECT_EQ(l.bands[0].items[1].fill, QColor(0xC0, 0xC0, 0xC0));
}

} // namespace

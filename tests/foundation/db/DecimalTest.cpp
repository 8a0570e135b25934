/*
 * Pins down how money amounts keep their exact value, from parsing and rounding up to a server
 * column and a grid cell. The plain tests need no database: they run texts through Decimal and
 * DisplayFormat and mostly compare the resulting text, so the number of decimals counts as well as
 * the value. The MoneyColumnTest tests write through a Query over a CONTA table and, where they
 * check what was stored, read it back with a CAST to CHAR, so the comparison is with the server's
 * own digits. Amounts written as literals are built with dec(), which throws on a text that does
 * not parse.
 */
#include "support/QtPrinters.h"
#include "DatasetError.h"
#include "DatasetModel.h"
#include "Decimal.h"
#include "DisplayFormat.h"
#include "Query.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace corvane::db;
using corvane::test::DatabaseTest;
using Rounding = Decimal::Rounding;

namespace {

// Throws on a refused text, so a mistyped literal ends the test with that text as the message
// instead of reading an empty optional.
Decimal dec(const char* text)
{
    const std::optional<Decimal> d = Decimal::parse(QString::fromLatin1(text));
    if (!d)
        throw std::invalid_argument(text);
    return *d;
}

// The range is that of a signed 64-bit integer: -9223372036854775807 parses and
// 9223372036854775808 is refused. Decimals are kept as written, so 1234.50 does not shrink to
// 1234.5, but zeros past the 18th decimal are dropped. An exponent moves the point, so 25e-3
// becomes 0.025.
TEST(DecimalTest, ReadsAndWritesTheServersText)
{
    struct Case {
        const char* text;
        const char* canonical; // empty: refused
    };
    const Case cases[] = {
        {"1234.50", "1234.50"},        {"-0.30", "-0.30"},        {"0", "0"},
        {"+7.5", "7.5"},               {"007.10", "7.10"},        {".5", "0.5"},
        {"1.5e3", "1500"},             {"25e-3", "0.025"},        {"9999999999999.99", "9999999999999.99"},
        {"-9223372036854775807", "-9223372036854775807"},        {"9223372036854775808", ""},
        {"", ""},                      {"abc", ""},               {"1.2.3", ""},
        {"1,5", ""},                   {"12 ", "12"},             {"0.1000000000000000000000", "0.100000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Decimal> d = Decimal::parse(QString::fromLatin1(c.text));
        // The first character of an empty string is its terminating null, which marks a text that
        // parse() has to refuse.
        if (!*c.canonical) {
            EXPECT_FALSE(d.has_value());
            continue;
        }
        // Has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.canonical));
    }
}

// A comma turns the dots into thousands separators: R$ 1.234,50 gives 1234.50. Without a comma, as
// in 1234.50, the dot is the decimal point. A currency sign with no digits gives no value rather
// than zero.
TEST(DecimalTest, ReadsTypedAmounts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"R$ 1.234,50", "1234.50"}, {"1234,5", "1234.5"}, {"-0,30", "-0.30"},
        {"1234.50", "1234.50"},     {" 12 ", "12"},      {"R$ 1.234.567,89", "1234567.89"},
    };
    for (const auto& [typed, canonical] : cases) {
        SCOPED_TRACE(typed);
        const std::optional<Decimal> d = Decimal::parseTyped(QString::fromUtf8(typed));
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->toString(), QString::fromLatin1(canonical));
    }
    EXPECT_FALSE(Decimal::parseTyped(u"R$").has_value());
}

// The two half modes differ in exact ties. 1.005 is a tie: HalfUp gives 1.01 and HalfEven goes to
// the even cent, 1.00, while 1.015 goes to 1.02. 1.0051 is past the tie, so HalfEven goes up too.
// Negative values mirror the positive ones: HalfUp moves -1.005 away from zero to -1.01, and Down
// cuts -1.009 to -1.00.
TEST(DecimalTest, RoundsToCentsByTheModeAsked)
{
    struct Case {
        const char* value;
        Rounding mode;
        const char* cents;
    };
    const Case cases[] = {
        {"1.005", Rounding::HalfUp, "1.01"},   {"1.005", Rounding::HalfEven, "1.00"}, {"1.005", Rounding::Down, "1.00"},
        {"1.015", Rounding::HalfEven, "1.02"}, {"1.0051", Rounding::HalfEven, "1.01"}, {"1.004", Rounding::HalfUp, "1.00"},
        {"-1.005", Rounding::HalfUp, "-1.01"}, {"-1.005", Rounding::HalfEven, "-1.00"}, {"-1.009", Rounding::Down, "-1.00"},
        {"2.675", Rounding::HalfUp, "2.68"},   {"0.125", Rounding::HalfEven, "0.12"}, {"0.135", Rounding::HalfEven, "0.14"},
        {"7", Rounding::HalfUp, "7.00"},       {"9999999999999.994", Rounding::HalfUp, "9999999999999.99"},
        {"9999999999999.995", Rounding::HalfUp, "10000000000000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " mode " + std::to_string(int(c.mode)));
        EXPECT_EQ(dec(c.value).toCents(c.mode).toString(), QString::fromLatin1(c.cents));
    }
}

TEST(DecimalTest, AddsAndMultipliesExactly)
{
    EXPECT_EQ((dec("0.1") + dec("0.2")).toString(), QStringLiteral("0.3"));
    // Equality goes by value, not by decimals kept: the sum has one decimal, the literal two.
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.30"));
    EXPECT_EQ((dec("1000.00") - dec("250.00") - dec("0.01")).toString(), QStringLiteral("749.99"));
    EXPECT_EQ((dec("19.99") * 3).toString(), QStringLiteral("59.97"));
    // 12.5 litres at 6.899 a litre
    EXPECT_EQ(dec("6.899").times(dec("12.5"), 2).toString(), QStringLiteral("86.24"));
    // The exact product is 86.2375. The default mode rounds it to 86.24, Down cuts it to 86.23.
    EXPECT_EQ(dec("6.899").times(dec("12.5"), 2, Rounding::Down).toString(), QStringLiteral("86.23"));
    // Guards the width of the intermediate product: 999999999999999 hundredths times 10000
    // thousandths is 9999999999999990000, over the signed 64-bit limit, although the result at two
    // decimals fits.
    EXPECT_EQ(dec("9999999999999.99").times(dec("10.000"), 2).toString(), QStringLiteral("99999999999999.90"));
    EXPECT_LT(dec("-0.01"), dec("0"));
    EXPECT_GT(dec("1.10"), dec("1.09"));
    EXPECT_EQ(dec("1.50").truncated(), 1);
    // Cut towards zero; rounding down would give -2.
    EXPECT_EQ(dec("-1.50").truncated(), -1);
}

TEST(DecimalTest, ResultsThatDoNotFitAreRefused)
{
    // This is 9223372036854775807 hundredths, the largest signed 64-bit count. One more cent, a
    // doubling, a third decimal (ten times the count) and half as much again all go past it, and
    // must throw rather than wrap round.
    const Decimal big = dec("92233720368547758.07");
    EXPECT_THROW(big + dec("0.01"), DatasetError);
    EXPECT_THROW(big * 2, DatasetError);
    EXPECT_THROW(big.rounded(3), DatasetError);
    EXPECT_THROW(big.times(dec("1.5"), 2), DatasetError);
}

TEST(DecimalTest, DoublesEnterThroughTheirShortestText)
{
    const std::optional<Decimal> sum = Decimal::fromDouble(0.1 + 0.2, 2);
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->toString(), QStringLiteral("0.30"));
    EXPECT_EQ(Decimal::fromDouble(2.675, 2)->toString(), QStringLiteral("2.68")); // the double is 2.67499...
    EXPECT_EQ(Decimal::fromDouble(-1234.5, 2)->toString(), QStringLiteral("-1234.50"));
    EXPECT_FALSE(Decimal::fromDouble(1e300, 2).has_value());
}

// The mask is written with a comma for groups and a dot for decimals, while the output has them
// the other way round. Values are brought to the mask's two decimals, so 0.005 shows as 0,01, and
// a minus goes ahead of the currency sign.
TEST(DecimalTest, MoneyMaskFormatsExactly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1234.50", "R$ 1.234,50"},
        {"0.30", "R$ 0,30"},
        {"-1234.5", "-R$ 1.234,50"},
        {"9999999999999.99", "R$ 9.999.999.999.999,99"},
        {"0.005", "R$ 0,01"},
        {"0", "R$ 0,00"},
    };
    for (const auto& [value, shown] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(DisplayFormat::formatDecimal(QStringLiteral("R$ ###,###,##0.00"), dec(value)), QString::fromUtf8(shown));
        // the server's text of a DECIMAL column formats the same way
        EXPECT_EQ(DisplayFormat::format(QStringLiteral("R$ ###,###,##0.00"), QString::fromLatin1(value)),
                  QString::fromUtf8(shown));
    }
}

class MoneyColumnTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // VALOR and PRECO differ in scale and LITROS is a DOUBLE, so the tests can see that
        // handling follows the column's type.
        exec("CREATE TABLE CONTA (ID INT PRIMARY KEY, VALOR DECIMAL(15,2), PRECO DECIMAL(15,3), "
             "LITROS DOUBLE) ENGINE=InnoDB");
    }

    // Returned closed, so that a test can still change the SQL or declare fields before open().
    std::unique_ptr<Query> conta()
    {
        auto q = std::make_unique<Query>(db());
        q->setObjectName(QStringLiteral("qConta"));
        q->setSql(QStringLiteral("SELECT ID, VALOR, PRECO, LITROS FROM CONTA ORDER BY ID"));
        q->setUpdateTable(QStringLiteral("CONTA"));
        q->setKeyFields(QStringLiteral("ID"));
        return q;
    }

    // Appends one row with VALOR given by `set` and returns the server's text of it.
    QString roundTrip(int id, const std::function<void(Field&)>& set)
    {
        auto q = conta();
        q->open();
        q->append();
        // ID has no AUTO_INCREMENT here, so the caller supplies a new one for each row.
        q->field("ID").setValue(id);
        set(q->field("VALOR"));
        q->post();
        // CAST makes the server write out the digits itself, so no conversion on the way back can
        // hide a wrong stored value.
        return scalar(QStringLiteral("SELECT CAST(VALOR AS CHAR) FROM CONTA WHERE ID = %1").arg(id)).toString();
    }
};

// Whatever form a value arrives in, it ends at the column's two decimals: 42 becomes 42.00 and
// 10.005 goes half up to 10.01.
TEST_F(MoneyColumnTest, StoresAndReadsBackWithoutADouble)
{
    struct Case {
        const char* what;
        std::function<void(Field&)> set;
        const char* stored;
    };
    const std::vector<Case> cases{
        {"sum of decimals", [](Field& f) { f.setDecimal(dec("0.1") + dec("0.2")); }, "0.30"},
        {"sum of doubles", [](Field& f) { f.setValue(0.1 + 0.2); }, "0.30"},
        {"largest amount", [](Field& f) { f.setDecimal(dec("9999999999999.99")); }, "9999999999999.99"},
        {"typed text", [](Field& f) { f.setValue(QStringLiteral("R$ 1.234,50")); }, "1234.50"},
        {"more decimals, half up", [](Field& f) { f.setDecimal(dec("10.005")); }, "10.01"},
        {"whole number", [](Field& f) { f.setValue(42); }, "42.00"},
        {"negative", [](Field& f) { f.setValue(QStringLiteral("-0,01")); }, "-0.01"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // IDs follow the order of the table from 1, which the checks below rely on: 3 is the
        // largest amount.
        EXPECT_EQ(roundTrip(++id, c.set), QString::fromLatin1(c.stored));
    }

    auto q = conta();
    q->open();
    ASSERT_TRUE(q->locate("ID", 3));
    const Field& valor = q->field("VALOR");
    EXPECT_TRUE(valor.isDecimal());
    EXPECT_EQ(valor.decimals(), 2);
    EXPECT_EQ(valor.asDecimal(), dec("9999999999999.99"));
    EXPECT_EQ(valor.value().toString(), QStringLiteral("9999999999999.99"));
    EXPECT_EQ(valor.text(), QStringLiteral("9999999999999,99"));
    // Rows 1 and 2 both hold 0.30; the search stops at the first.
    EXPECT_TRUE(q->locate("VALOR", QStringLiteral("0.30")));
    EXPECT_EQ(q->field("ID").asInt(), 1);
}

TEST_F(MoneyColumnTest, EditingRewritesTheExactValue)
{
    exec("INSERT INTO CONTA (ID, VALOR, PRECO, LITROS) VALUES (1, 9999999999999.98, 6.899, 12.5)");
    auto q = conta();
    q->open();
    EXPECT_EQ(q->field("PRECO").decimals(), 3);
    EXPECT_FALSE(q->field("LITROS").isDecimal());
    EXPECT_EQ(q->field("LITROS").value(), QVariant(12.5)); // a double column stays a double
    q->edit();
    // One cent on top of 9999999999999.98 reaches the largest amount DECIMAL(15,2) can hold.
    q->field("VALOR").setDecimal(q->field("VALOR").asDecimal() + Decimal::fromCents(1));
    // The litres come as a double and turn into a Decimal before the multiplication, so the
    // product 86.2375 is rounded once, to 86.24.
    const Decimal litros = *Decimal::fromDouble(q->field("LITROS").asDouble(), 3);
    EXPECT_EQ(q->field("PRECO").asDecimal().times(litros, 2).toString(), QStringLiteral("86.24"));
    q->post();
    EXPECT_EQ(scalar("SELECT CAST(VALOR AS CHAR) FROM CONTA WHERE ID = 1").toString(), QStringLiteral("9999999999999.99"));
    q->edit();
    // Text that is no number is refused on assignment, without waiting for post().
    EXPECT_THROW(q->field("VALOR").setValue(QStringLiteral("doze")), DatasetError);
    q->cancel();
}

// The two amounts lie one cent apart, so a parameter that lost its last digit could not pick out
// row 2 alone.
TEST_F(MoneyColumnTest, ParametersTakeTheExactValue)
{
    exec("INSERT INTO CONTA (ID, VALOR) VALUES (1, 9999999999999.98), (2, 9999999999999.99)");
    auto q = conta();
    q->setSql(QStringLiteral("SELECT ID FROM CONTA WHERE VALOR = :VALOR"));
    q->param("VALOR").setValue(QVariant::fromValue(dec("9999999999999.99")));
    q->open();
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->field("ID").asInt(), 2);
    // a variant holding a Decimal reads as text and as a number
    EXPECT_EQ(QVariant::fromValue(dec("12.50")).toString(), QStringLiteral("12.50"));
    EXPECT_EQ(QVariant::fromValue(dec("12.50")).toDouble(), 12.5);
}

TEST_F(MoneyColumnTest, GridShowsAndEditsTheMoneyMask)
{
    exec("INSERT INTO CONTA (ID, VALOR) VALUES (1, 1234.50), (2, 9999999999999.99), (3, NULL)");
    auto q = conta();
    q->declareField(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("R$ ###,###,##0.00"));
    // Model and tester are attached before open(), so the tester also watches the rows arrive. In
    // Fatal mode a broken model rule ends the run at once.
    DatasetModel model(q.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    q->open();
    // Position of VALOR in the SELECT list, counted from 0.
    const int col = 1;
    EXPECT_EQ(model.data(model.index(0, col)).toString(), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(model.data(model.index(1, col)).toString(), QStringLiteral("R$ 9.999.999.999.999,99"));
    EXPECT_EQ(model.data(model.index(2, col)).toString(), QString());
    // The edit role drops the currency sign and the thousands separators but keeps the decimal
    // comma.
    EXPECT_EQ(model.data(model.index(0, col), Qt::EditRole).toString(), QStringLiteral("1234,50"));
    ASSERT_TRUE(model.setData(model.index(0, col), QStringLiteral("1.234,51"), Qt::EditRole));
    q->post();
    EXPECT_EQ(scalar("SELECT CAST(VALOR AS CHAR) FROM CONTA WHERE ID = 1").toString(), QStringLiteral("1234.51"));
}

} // namespace

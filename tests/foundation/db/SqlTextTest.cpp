#include "DisplayFormat.h"
#include "SqlText.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

struct ParamCase {
    const char* sql;
    QStringList names;
};

class ParameterNames : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParameterNames, AreFoundOnlyOutsideLiteralsAndComments)
{
    EXPECT_EQ(SqlText::parameterNames(QString::fromUtf8(GetParam().sql)), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    SqlText, ParameterNames,
    ::testing::Values(
        ParamCase{"SELECT * FROM T WHERE A = :A AND B = :b_2", {"A", "b_2"}},
        ParamCase{"SELECT :X, :Y, :X", {"X", "Y", "X"}},
        ParamCase{"SELECT ':NOT', \"also :NOT\", `:NOT` FROM T WHERE A = :YES", {"YES"}},
        ParamCase{"SELECT 'it''s :NOT', 'back\\' :NOT' , :YES", {"YES"}},
        ParamCase{"SELECT 1 -- :NOT here\n, :YES # :NOT either\n /* :NOT */ FROM T", {"YES"}},
        ParamCase{"SELECT a::int, @v := 5, :P", {"P"}},
        ParamCase{"SELECT '10:30', TIME '10:30:00' , :HORA", {"HORA"}},
        ParamCase{"SELECT 5--:P", {"P"}}, // "--" without a blank is minus minus
        ParamCase{"SELECT :Código FROM T", {"Código"}}));

struct MacroCase {
    const char* sql;
    const char* expanded;
};

class MacroExpansion : public ::testing::TestWithParam<MacroCase> {};

TEST_P(MacroExpansion, ReplacesOnlyMacrosInCode)
{
    const QString out = SqlText::expandMacros(QString::fromUtf8(GetParam().sql), [](const QString& name) {
        return name.compare(u"COND", Qt::CaseInsensitive) == 0 ? QStringLiteral("AND X = :X") : QString();
    });
    EXPECT_EQ(out, QString::fromUtf8(GetParam().expanded));
}

INSTANTIATE_TEST_SUITE_P(
    SqlText, MacroExpansion,
    ::testing::Values(MacroCase{"SELECT * FROM T WHERE 1=1 &COND", "SELECT * FROM T WHERE 1=1 AND X = :X"},
                      MacroCase{"SELECT 'A&COND' FROM T &cond", "SELECT 'A&COND' FROM T AND X = :X"},
                      MacroCase{"SELECT a && b &OTHER", "SELECT a && b "},
                      MacroCase{"SELECT 1 /* &COND */", "SELECT 1 /* &COND */"},
                      // an OR before an added AND keeps its terms together
                      MacroCase{"SELECT * FROM T WHERE A = 1 OR A = 2 &COND ORDER BY A",
                                "SELECT * FROM T WHERE (A = 1 OR A = 2) AND X = :X ORDER BY A"},
                      MacroCase{"SELECT * FROM T WHERE A = 1 || A = 2 XOR B &COND",
                                "SELECT * FROM T WHERE (A = 1 || A = 2 XOR B) AND X = :X"},
                      MacroCase{"SELECT * FROM T WHERE (A = 1 OR A = 2) &COND",
                                "SELECT * FROM T WHERE (A = 1 OR A = 2) AND X = :X"},
                      MacroCase{"SELECT * FROM T WHERE A = 'x OR y' /* or */ &COND",
                                "SELECT * FROM T WHERE A = 'x OR y' /* or */ AND X = :X"},
                      MacroCase{"SELECT * FROM T WHERE B IN (SELECT B FROM U WHERE C = 1 OR C = 2 &COND) OR D = 1",
                                "SELECT * FROM T WHERE B IN (SELECT B FROM U WHERE (C = 1 OR C = 2) AND X = :X) OR D = 1"},
                      MacroCase{"SELECT * FROM T JOIN U ON U.A = T.A OR U.B = T.B &COND",
                                "SELECT * FROM T JOIN U ON (U.A = T.A OR U.B = T.B) AND X = :X"},
                      MacroCase{"SELECT * FROM T WHERE A = 1 OR A = 2 -- or\n&COND",
                                "SELECT * FROM T WHERE (A = 1 OR A = 2 -- or\n)AND X = :X"},
                      MacroCase{"SELECT * FROM T WHERE A = 1 OR A = 2 &COND &COND",
                                "SELECT * FROM T WHERE (A = 1 OR A = 2) AND X = :X AND X = :X"},
                      MacroCase{"SELECT * FROM T WHERE LEFT(A, 1) = 'x' OR A = 2 &COND",
                                "SELECT * FROM T WHERE (LEFT(A, 1) = 'x' OR A = 2) AND X = :X"},
                      MacroCase{"SELECT ORIGEM FROM T WHERE ORIGEM = 1 &COND", "SELECT ORIGEM FROM T WHERE ORIGEM = 1 AND X = :X"}));

TEST(SqlTextPositional, GivesQuestionMarksAndNamesInBindOrder)
{
    const auto p = SqlText::toPositional(QStringLiteral("UPDATE T SET A = :A WHERE K = :K AND ':A' <> :A"));
    EXPECT_EQ(p.sql, QStringLiteral("UPDATE T SET A = ? WHERE K = ? AND ':A' <> ?"));
    EXPECT_EQ(p.names, (QStringList{"A", "K", "A"}));
}

struct SplitCase {
    const char* script;
    QStringList statements;
};

class ScriptSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ScriptSplit, SplitsAtTheDelimiterOutsideLiterals)
{
    EXPECT_EQ(SqlText::splitStatements(QString::fromUtf8(GetParam().script)), GetParam().statements);
}

INSTANTIATE_TEST_SUITE_P(
    SqlText, ScriptSplit,
    ::testing::Values(
        SplitCase{"INSERT INTO T VALUES ('a;b');\nINSERT INTO T VALUES (\"c;\");", {"INSERT INTO T VALUES ('a;b')", "INSERT INTO T VALUES (\"c;\")"}},
        SplitCase{"SELECT 1; -- a comment; with semicolons\nSELECT 2 /* ; */;\n\n-- only a comment\n", {"SELECT 1", "-- a comment; with semicolons\nSELECT 2 /* ; */"}},
        SplitCase{"DELIMITER $$\nCREATE PROCEDURE P() BEGIN SELECT 1; SELECT 2; END$$\nDELIMITER ;\nSELECT 3;",
                  {"CREATE PROCEDURE P() BEGIN SELECT 1; SELECT 2; END", "SELECT 3"}},
        SplitCase{"delimiter //\nSELECT 'x//y'//\n", {"SELECT 'x//y'"}},
        SplitCase{"SELECT 'it''s; fine'", {"SELECT 'it''s; fine'"}}));

struct FloatCase {
    const char* mask;
    double value;
    const char* text;
};

class FloatMask : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatMask, FormatsWithBrazilianSeparators)
{
    EXPECT_EQ(DisplayFormat::formatFloat(QString::fromUtf8(GetParam().mask), GetParam().value),
              QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    DisplayFormat, FloatMask,
    ::testing::Values(FloatCase{"R$ ###,###,##0.00", 1234.5, "R$ 1.234,50"},
                      FloatCase{"R$ ###,###,##0.00", 0, "R$ 0,00"},
                      FloatCase{"R$ ###,###,##0.00", 1234567.891, "R$ 1.234.567,89"},
                      FloatCase{"R$ ###,###,##0.00", -5.5, "-R$ 5,50"},
                      FloatCase{"#,##0.00", 999.999, "1.000,00"},
                      FloatCase{"#,##0.00", 12, "12,00"},
                      FloatCase{"0.##", 2.5, "2,5"},
                      FloatCase{"0.##", 3, "3"},
                      FloatCase{"000", 7, "007"},
                      FloatCase{"#,##0.00 'kg'", 1500, "1.500,00 kg"},
                      FloatCase{"#,##0.00;(#,##0.00);zero", -2, "(2,00)"},
                      FloatCase{"#,##0.00;(#,##0.00);zero", 0.001, "zero"},
                      FloatCase{"0.00", -0.001, "0,00"},
                      FloatCase{",0.00;- ,0.00", 1100.5, "1.100,50"},
                      FloatCase{",0.00;- ,0.00", -1100.5, "- 1.100,50"}));

struct DateCase {
    const char* mask;
    const char* text;
};

class DateMask : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateMask, FormatsTheUsualLetters)
{
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 4));
    EXPECT_EQ(DisplayFormat::formatDateTime(QString::fromUtf8(GetParam().mask), when), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(DisplayFormat, DateMask,
                         ::testing::Values(DateCase{"dd/mm/yyyy", "07/03/2024"}, DateCase{"DD/MM/YYYY", "07/03/2024"},
                                           DateCase{"dd/mm/yyyy hh:nn", "07/03/2024 09:05"},
                                           DateCase{"hh:mm:ss", "09:05:04"}, DateCase{"d/m/yy", "7/3/24"},
                                           DateCase{"mmmm 'de' yyyy", "março de 2024"}));

TEST(DisplayFormatPlain, ShowsDatesAndDecimalsTheBrazilianWay)
{
    EXPECT_EQ(DisplayFormat::plainText(QDate(2024, 12, 31)), QStringLiteral("31/12/2024"));
    EXPECT_EQ(DisplayFormat::plainText(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(DisplayFormat::format(QStringLiteral("#,##0.00"), QStringLiteral("1234.50")), QStringLiteral("1.234,50"));
}

} // namespace

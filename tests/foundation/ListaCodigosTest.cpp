/*
 * Checks how a text of comma-separated digits becomes a list of codes, and how such a list becomes
 * an IN condition whose values are bound to the query.
 */
#include "ListaCodigos.h"
#include "Query.h"

#include <gtest/gtest.h>

TEST(ListaCodigos, SoDigitosEVirgulas)
{
    // A blank after a comma is accepted here, whereas ArgumentoComando refuses "1, 2".
    EXPECT_EQ(ListaCodigos("1,22, 333"), (QList<qint64>{1, 22, 333}));
    EXPECT_EQ(ListaCodigos("7"), (QList<qint64>{7}));
    for (const char* hostil : {"", ",", "1,", ",1", "1,,2", "1) OR (1=1", "1;DROP TABLE X", "-1", "1.5", "0x10", "1,a"})
        EXPECT_FALSE(ListaCodigos(QString::fromLatin1(hostil)).has_value()) << hostil;
    // digits of other scripts would read as 0
    EXPECT_FALSE(ListaCodigos(QString::fromUtf8("\u0661\u0662")).has_value());
    EXPECT_FALSE(ListaCodigos(QString::fromUtf8("1,\uff12")).has_value());
}

TEST(ListaCodigos, CondicaoComParametros)
{
    corvane::db::Query q;
    // Parameters are numbered by position from C0, and no value appears in the condition's text.
    EXPECT_EQ(CondicaoLista(q, "CODCLI", {5, 9}), "CODCLI IN (:C0, :C1)");
    EXPECT_EQ(q.param("C0").value().toLongLong(), 5);
    EXPECT_EQ(q.param("C1").value().toLongLong(), 9);
}

#include "support/QtPrinters.h"
#include "DbError.h"
#include "Query.h"
#include "Script.h"
#include "StoredProc.h"
#include "Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace corvane::db;
using corvane::test::DatabaseTest;

namespace {

class Scripts : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec("CREATE TABLE LOG (ID INT AUTO_INCREMENT PRIMARY KEY, TXT VARCHAR(100)) ENGINE=InnoDB");
    }
    QStringList texts() const
    {
        Query q(db());
        q.setSql(QStringLiteral("SELECT TXT FROM LOG ORDER BY ID"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field("TXT").asString();
        return out;
    }
};

TEST_F(Scripts, RunsStatementsWithDelimitersStringsAndParameters)
{
    Script s(db());
    s.setSql(QStringLiteral("INSERT INTO LOG (TXT) VALUES ('a;b');\n"
                            "-- a comment; ignored\n"
                            "DELIMITER $$\n"
                            "CREATE PROCEDURE ADD_LOG(IN P_TXT VARCHAR(100), OUT P_ID INT)\n"
                            "BEGIN\n"
                            "  INSERT INTO LOG (TXT) VALUES (CONCAT(P_TXT, ';'));\n"
                            "  SET P_ID = LAST_INSERT_ID();\n"
                            "END$$\n"
                            "DELIMITER ;\n"
                            "INSERT INTO LOG (TXT) VALUES (:TXT);"));
    s.param("TXT").setValue(QStringLiteral("x'); DROP TABLE LOG; --"));
    s.execute();
    EXPECT_EQ(texts(), (QStringList{"a;b", "x'); DROP TABLE LOG; --"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                     "AND ROUTINE_NAME = 'ADD_LOG'").toInt(), 1);
}

TEST_F(Scripts, StopsAtTheFirstFailureNamingTheStatement)
{
    Script s(db());
    s.setSql(QStringLiteral("INSERT INTO LOG (TXT) VALUES ('one');\nINSERT INTO NOPE VALUES (1);\n"
                            "INSERT INTO LOG (TXT) VALUES ('three');"));
    try {
        s.execute();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 1146);
        EXPECT_EQ(e.statement(), QStringLiteral("INSERT INTO NOPE VALUES (1)"));
    }
    EXPECT_EQ(texts(), QStringList{"one"});
}

TEST_F(Scripts, StoredProcGivesOutParametersAndItsRows)
{
    exec("CREATE PROCEDURE ADD_LOG(IN P_TXT VARCHAR(100), OUT P_ID INT) "
         "BEGIN INSERT INTO LOG (TXT) VALUES (P_TXT); SET P_ID = LAST_INSERT_ID(); END");
    exec("CREATE PROCEDURE LIST_LOG(IN P_LIKE VARCHAR(20)) "
         "BEGIN SELECT ID, TXT FROM LOG WHERE TXT LIKE P_LIKE ORDER BY ID; END");
    StoredProc add(db());
    add.setProcName(QStringLiteral("ADD_LOG"));
    add.param("P_TXT").setValue(QStringLiteral("primeiro ' ; --"));
    add.execProc();
    const int first = add.param("P_ID").asInt();
    add.param("P_TXT").setValue(QStringLiteral("segundo"));
    add.execProc();
    EXPECT_EQ(add.param("P_ID").asInt(), first + 1);
    EXPECT_EQ(add.params().at(1).direction(), ParamDirection::Out);

    StoredProc list(db());
    list.setProcName(QStringLiteral("LIST_LOG"));
    list.param("P_LIKE").setValue(QStringLiteral("%e%"));
    list.execProc();
    ASSERT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.field("TXT").asString(), QStringLiteral("primeiro ' ; --"));
    EXPECT_TRUE(list.readOnly());
    // the connection is usable right after a call that returned rows
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG").toInt(), 2);
}

TEST_F(Scripts, StoredProcRefusesAParameterItDoesNotHave)
{
    exec("CREATE PROCEDURE NOTHING() BEGIN END");
    StoredProc p(db());
    p.setProcName(QStringLiteral("NOTHING"));
    p.param("TYPO").setValue(1);
    EXPECT_ANY_THROW(p.execProc());
}

TEST_F(Scripts, TransactionRollsBackOnAnException)
{
    try {
        Transaction t(db());
        exec("INSERT INTO LOG (TXT) VALUES ('lost')");
        throw std::runtime_error("business rule");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG").toInt(), 0);
    {
        Transaction t(db());
        exec("INSERT INTO LOG (TXT) VALUES ('kept')");
        t.commit();
    }
    EXPECT_EQ(texts(), QStringList{"kept"});
}

TEST_F(Scripts, InnerGuardJoinsAndItsFailureSpoilsTheCommit)
{
    Transaction outer(db());
    exec("INSERT INTO LOG (TXT) VALUES ('outer')");
    {
        Transaction inner(db()); // no second BEGIN, which would commit the outer work
        EXPECT_FALSE(inner.outermost());
        exec("INSERT INTO LOG (TXT) VALUES ('inner')");
    } // ends without commit
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG").toInt(), 0);
}

TEST_F(Scripts, ApplyUpdatesJoinsTheCallersTransaction)
{
    Query q(db());
    q.setSql(QStringLiteral("SELECT * FROM LOG"));
    q.setCachedUpdates(true);
    q.open();
    q.append();
    q.field("TXT").setValue(QStringLiteral("cached"));
    q.post();
    {
        Transaction t(db());
        q.applyUpdates();
    } // the caller did not commit
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG").toInt(), 0);
}

TEST_F(Scripts, TransactionOnAClosedConnectionFails)
{
    QSqlDatabase other = database->connect(QStringLiteral("closed_one"));
    other.close();
    EXPECT_THROW(Transaction t(other), DbError);
}

} // namespace

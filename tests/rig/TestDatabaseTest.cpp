/*
 * Checks that two TestDatabase objects alive together have separate databases, and that a database
 * is gone once its object is destroyed.
 */
#include "support/TestDatabase.h"

#include <QSqlQuery>

using corvane::test::DatabaseTest;
using corvane::test::TestDatabase;

TEST_F(DatabaseTest, GivesEachTestItsOwnDatabase)
{
    EXPECT_EQ(scalar("SELECT DATABASE()").toString(), database->name());
    TestDatabase other;
    EXPECT_NE(other.name(), database->name());
    exec("CREATE TABLE T_ONLY_HERE (ID INT PRIMARY KEY)");
    QSqlQuery q(other.db());
    EXPECT_FALSE(q.exec("SELECT * FROM T_ONLY_HERE"));
}

TEST(TestDatabaseLifetime, DropsTheDatabaseAfterwards)
{
    QString name;
    {
        TestDatabase d;
        name = d.name();
    }
    // d ended with the inner block, so the server's catalogue is asked through a second object.
    TestDatabase probe;
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + name + "'")
                  .toInt(),
              0);
}

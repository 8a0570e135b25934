/*
 * Exercises a Query against a real server table: sending statements, posting rows, moving the
 * cursor, caching updates and following a master. The fixture creates CLI with three known rows,
 * and cli() gives a query whose statement hook copies what is sent into sent. Tests drive the
 * query and then compare up to three views: the recorded text and binds, the query's own state and
 * fields, and the table as a separate SELECT sees it. Since the SELECT of open() is recorded too,
 * tests that count writes clear sent after opening.
 */
#include "support/QtPrinters.h"
#include "Abort.h"
#include "DatasetError.h"
#include "DbError.h"
#include "Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace corvane::db;
using corvane::test::DatabaseTest;

namespace {

// One statement as sent: named parameters are already turned into ? marks, and binds holds their
// values in the order of the marks.
struct Sent {
    QString sql;
    QVariantList binds;
};

class QueryTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec("CREATE TABLE CLI (ID INT AUTO_INCREMENT PRIMARY KEY, NOME VARCHAR(100), CIDADE VARCHAR(40), "
             "VALOR DECIMAL(12,2), ATIVO CHAR(1) DEFAULT 'S') ENGINE=InnoDB");
        // Counts and searches below rest on these rows: two of the three are in Passo Fundo, and
        // Carla's VALOR is NULL.
        exec("INSERT INTO CLI (ID, NOME, CIDADE, VALOR) VALUES (1, 'Ana', 'Passo Fundo', 10.50), "
             "(2, 'Bruno', 'Cruz Alta', 20), (3, 'Carla', 'Passo Fundo', NULL)");
    }

    // A query over CLI that records what it sends.
    std::unique_ptr<Query> cli(const QString& sql = QStringLiteral("SELECT * FROM CLI ORDER BY ID"))
    {
        auto q = std::make_unique<Query>(db());
        q->setObjectName(QStringLiteral("qCli"));
        q->setSql(sql);
        // The hook writes into the fixture, so a query made here must not outlive the test.
        q->setStatementHook([this](const QString& s, const QVariantList& b) { sent.push_back({s, b}); });
        return q;
    }

    // Collects over the queries of one test; a test that wants a clean start has to clear it.
    std::vector<Sent> sent;
};

// The values hold quotes, colons, ampersands, comment marks and backslashes, which mean something
// in SQL or in the query's own parameter and macro syntax. Each goes in by a post and is searched
// for through a parameter. Were a value spliced into the text, it would be parsed again, and the
// :NOME inside it could be taken for a parameter.
TEST_F(QueryTest, TextWithSqlCharactersStaysData)
{
    const QStringList values{"O'Brien \"Jr\"", "a:b :NOME ::x :=", "R&D &NOME", "x -- y /* z", "a; DROP TABLE CLI; --",
                             "back\\slash \\' ok", "Ação é ótima"};
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        auto q = cli();
        q->open();
        q->append();
        q->field("NOME").setValue(v);
        q->post();
        // Drawn by the server, since the test sets no ID; it is compared below to show that the
        // search finds this very row.
        const QVariant id = q->field("ID").value();
        ASSERT_FALSE(id.isNull());

        auto back = cli(QStringLiteral("SELECT ID, NOME FROM CLI WHERE NOME = :NOME"));
        back->param("NOME").setValue(v);
        back->open();
        ASSERT_EQ(back->recordCount(), 1);
        EXPECT_EQ(back->field("NOME").asString(), v);
        EXPECT_EQ(back->field("ID").value(), id);
    }
    // The table still exists and has gained one row per value: 3 + 7 = 10.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLI").toInt(), 3 + values.size());
}

// A macro's text may itself contain parameters, so macros are expanded first and parameters are
// looked for in the result. expandedSql() shows the stage between the two, still with :CIDADE,
// while the statement sent has a ? in its place.
TEST_F(QueryTest, MacrosExpandWhenActiveAndVanishWhenNot)
{
    auto q = cli(QStringLiteral("SELECT ID FROM CLI WHERE 1=1 &FILTRO ORDER BY ID"));
    q->macro("FILTRO").setValue(QStringLiteral("AND CIDADE = :CIDADE"));
    q->param("CIDADE").setValue(QStringLiteral("Passo Fundo"));
    EXPECT_EQ(q->expandedSql(), QStringLiteral("SELECT ID FROM CLI WHERE 1=1 AND CIDADE = :CIDADE ORDER BY ID"));
    q->open();
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_EQ(sent.back().sql, QStringLiteral("SELECT ID FROM CLI WHERE 1=1 AND CIDADE = ? ORDER BY ID"));
    EXPECT_EQ(sent.back().binds, QVariantList{QStringLiteral("Passo Fundo")});

    q->close();
    q->macro("FILTRO").setActive(false);
    // An inactive macro leaves nothing behind, so the spaces on either side of it end up next to
    // each other.
    EXPECT_EQ(q->expandedSql(), QStringLiteral("SELECT ID FROM CLI WHERE 1=1  ORDER BY ID"));
    q->open();
    EXPECT_EQ(q->recordCount(), 3);
}

TEST_F(QueryTest, SameParameterTwiceBindsTwice)
{
    auto q = cli(QStringLiteral("SELECT ID FROM CLI WHERE CIDADE = :C OR NOME = :C"));
    // Set once, under a lower-case name; both places of :C get the value, so two binds go out. The
    // one matching row is found by NOME.
    q->param("c").setValue(QStringLiteral("Ana"));
    q->open();
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(sent.back().binds.size(), 2);
}

// A change made on an open query, with the one statement and the binds it must lead to.
struct WriteCase {
    const char* name;
    std::function<void(Query&)> change;
    QString sql;
    QVariantList binds;
};

// The key goes into the WHERE, and the SET or column list names just the fields that got a new
// value. ATIVO is left out of the insert, so the server's default applies to it. The cases share
// one table and run in order, so they work on different rows: 2 is edited, a new one is added and
// 3 is deleted.
TEST_F(QueryTest, PostWritesOnlyWhatChangedByTheKey)
{
    const std::vector<WriteCase> cases{
        {"edit one field",
         [](Query& q) {
             q.locate("ID", 2);
             q.edit();
             q.field("CIDADE").setValue(QStringLiteral("Ijuí"));
             q.field("NOME").setValue(QStringLiteral("Bruno")); // same value: not written
             q.post();
         },
         "UPDATE `CLI` SET `CIDADE` = ? WHERE `ID` = ?",
         {QStringLiteral("Ijuí"), 2}},
        {"insert the set fields",
         [](Query& q) {
             q.append();
             q.field("NOME").setValue(QStringLiteral("Davi"));
             q.field("VALOR").setValue(QStringLiteral("1.234,50"));
             q.post();
         },
         "INSERT INTO `CLI` (`NOME`, `VALOR`) VALUES (?, ?)",
         {QStringLiteral("Davi"), QStringLiteral("1234.50")}}, // exact text, never a double
        {"delete by key",
         [](Query& q) {
             q.locate("ID", 3);
             q.remove();
         },
         "DELETE FROM `CLI` WHERE `ID` = ?",
         {3}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = cli();
        q->open();
        // Drops the SELECT of open(), so that exactly one statement is left to check. The locate()
        // inside a change must therefore send nothing either.
        sent.clear();
        c.change(*q);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].sql, c.sql);
        EXPECT_EQ(sent[0].binds, c.binds);
    }
    EXPECT_EQ(scalar("SELECT CIDADE FROM CLI WHERE ID = 2").toString(), QStringLiteral("Ijuí"));
    EXPECT_EQ(scalar("SELECT VALOR FROM CLI WHERE NOME = 'Davi'").toDouble(), 1234.5);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLI WHERE ID = 3").toInt(), 0);
}

// Assigning the value a field already has does not count as a change, so the post ends without an
// UPDATE.
TEST_F(QueryTest, AnEditThatChangesNothingWritesNothing)
{
    auto q = cli();
    q->open();
    sent.clear();
    q->edit();
    q->field("NOME").setValue(QStringLiteral("Ana"));
    q->post();
    EXPECT_TRUE(sent.empty());
}

TEST_F(QueryTest, InsertReadsBackTheKeyTheServerDrew)
{
    auto q = cli();
    q->open();
    q->append();
    q->field("NOME").setValue(QStringLiteral("Eva"));
    q->post();
    EXPECT_EQ(q->field("ID").asInt(), scalar("SELECT ID FROM CLI WHERE NOME = 'Eva'").toInt());
    q->edit(); // the read-back key addresses the new row
    q->field("CIDADE").setValue(QStringLiteral("Erechim"));
    q->post();
    EXPECT_EQ(scalar("SELECT CIDADE FROM CLI WHERE NOME = 'Eva'").toString(), QStringLiteral("Erechim"));
}

// A parameter with the OLD_ prefix takes the value from before the edit, the plain name takes the
// new one. The key goes from 1 to 10, so the binds are 10, Ana Maria and 1, in the order they
// stand in the text.
TEST_F(QueryTest, ExplicitStatementsBindNewAndOldValues)
{
    auto q = cli(QStringLiteral("SELECT ID, NOME FROM CLI ORDER BY ID"));
    q->setUpdateSql(QStringLiteral("UPDATE CLI SET ID = :ID, NOME = :NOME WHERE ID = :OLD_ID"));
    q->setDeleteSql(QStringLiteral("DELETE FROM CLI WHERE ID = :OLD_ID"));
    q->open();
    q->edit();
    q->field("ID").setValue(10);
    q->field("NOME").setValue(QStringLiteral("Ana Maria"));
    q->post();
    EXPECT_EQ(sent.back().binds, (QVariantList{10, QStringLiteral("Ana Maria"), 1}));
    EXPECT_EQ(scalar("SELECT NOME FROM CLI WHERE ID = 10").toString(), QStringLiteral("Ana Maria"));
    // After the post the old value has to be 10 as well, or the delete by :OLD_ID would look for
    // row 1 and leave this one in place.
    q->remove();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLI WHERE ID = 10").toInt(), 0);
}

// events lists the names in firing order; an event that comes twice, too early or not at all fails
// the comparison.
struct EventCase {
    const char* name;
    std::function<void(Query&)> step; // on the open query, except for "open"
    QStringList events;
};

// Starting a new record counts as a scroll, but cancelling it raises no second one. Moving off an
// edited row posts first, so BeforePost and AfterPost come ahead of BeforeScroll. A delete reports
// AfterDelete before AfterScroll.
TEST_F(QueryTest, EventsComeInTheirUsualOrder)
{
    const std::vector<EventCase> cases{
        {"open", [](Query& q) { q.open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"next", [](Query& q) { q.next(); }, {"BeforeScroll", "AfterScroll"}},
        {"insert",
         [](Query& q) {
             q.append();
             q.field("NOME").setValue(QStringLiteral("Fábio"));
             q.post();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}},
        {"edit",
         [](Query& q) {
             q.edit();
             q.field("NOME").setValue(QStringLiteral("X"));
             q.post();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
        {"cancel",
         [](Query& q) {
             q.edit();
             q.field("NOME").setValue(QStringLiteral("X"));
             q.cancel();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
        {"cancel of an insert",
         [](Query& q) {
             q.append();
             q.cancel();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "AfterCancel"}},
        {"delete", [](Query& q) { q.remove(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"scroll away from an edit posts it",
         [](Query& q) {
             q.edit();
             q.field("NOME").setValue(QStringLiteral("Y"));
             q.next();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = cli();
        QStringList seen;
        // These point at the event members of this one query, so the list is built anew for each
        // case.
        const std::vector<std::pair<DatasetEvent*, const char*>> events{
            {&q->beforeOpen, "BeforeOpen"},     {&q->afterOpen, "AfterOpen"},       {&q->beforeInsert, "BeforeInsert"},
            {&q->onNewRecord, "OnNewRecord"},   {&q->afterInsert, "AfterInsert"},   {&q->beforeEdit, "BeforeEdit"},
            {&q->afterEdit, "AfterEdit"},       {&q->beforePost, "BeforePost"},     {&q->afterPost, "AfterPost"},
            {&q->beforeCancel, "BeforeCancel"}, {&q->afterCancel, "AfterCancel"},   {&q->beforeDelete, "BeforeDelete"},
            {&q->afterDelete, "AfterDelete"},   {&q->beforeScroll, "BeforeScroll"}, {&q->afterScroll, "AfterScroll"}};
        for (auto [event, name] : events)
            *event += [&seen, name](Dataset&) { seen << QString::fromLatin1(name); };
        // The other steps need an open query, and the events of that open() are thrown away. The
        // open case must start closed.
        if (QString::fromLatin1(c.name) != u"open") {
            q->open();
            seen.clear();
        }
        c.step(*q);
        EXPECT_EQ(seen, c.events);
    }
}

// A later handler can replace what an earlier one set, so CIDADE ends as Derived.
TEST_F(QueryTest, HandlersRunInTheOrderAdded)
{
    auto q = cli();
    QStringList seen;
    q->onNewRecord += [&](Dataset& d) { seen << "base"; d.field("CIDADE").setValue(QStringLiteral("Base")); };
    q->onNewRecord += [&](Dataset& d) { seen << "derived"; d.field("CIDADE").setValue(QStringLiteral("Derived")); };
    q->open();
    q->append();
    EXPECT_EQ(seen, (QStringList{"base", "derived"}));
    EXPECT_EQ(q->field("CIDADE").asString(), QStringLiteral("Derived"));
    EXPECT_FALSE(q->modified()); // values of a new record alone are no change
}

// refuse is captured by reference, so the same handler lets the second post through. In between,
// the query must still be in Edit with the typed name, so that the input is not lost and post()
// can simply be called again.
TEST_F(QueryTest, AbortInBeforePostKeepsTheEditAndWritesNothing)
{
    auto q = cli();
    bool refuse = true;
    q->beforePost += [&](Dataset&) {
        if (refuse)
            throw Abort();
    };
    q->open();
    q->edit();
    q->field("NOME").setValue(QStringLiteral("Refused"));
    // Forgets the SELECT of open(), so that an empty sent proves the refused post wrote nothing.
    sent.clear();
    EXPECT_THROW(q->post(), Abort);
    EXPECT_EQ(q->state(), DatasetState::Edit);
    EXPECT_EQ(q->field("NOME").asString(), QStringLiteral("Refused"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(scalar("SELECT NOME FROM CLI WHERE ID = 1").toString(), QStringLiteral("Ana"));
    refuse = false;
    q->post();
    EXPECT_EQ(scalar("SELECT NOME FROM CLI WHERE ID = 1").toString(), QStringLiteral("Refused"));
}

// The exception passes through append(), which has to take the half-made row away: the query is
// back in Browse with its three rows.
TEST_F(QueryTest, AbortInOnNewRecordLeavesNoNewRow)
{
    auto q = cli();
    q->onNewRecord += [](Dataset&) { throw Abort(); };
    q->open();
    EXPECT_THROW(q->append(), Abort);
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(q->recordCount(), 3);
}

// The refusals come without a change of state, as the Browse after the three calls shows.
TEST_F(QueryTest, ReadOnlyRefusesChanges)
{
    auto q = cli();
    q->setReadOnly(true);
    q->open();
    EXPECT_THROW(q->edit(), DatasetError);
    EXPECT_THROW(q->append(), DatasetError);
    EXPECT_THROW(q->remove(), DatasetError);
    EXPECT_EQ(q->state(), DatasetState::Browse);
}

// NOME may be NULL in the table, so the refusal comes from the query itself, as a DatasetError and
// not as the server's DbError. The row stays in Insert, where the field can still be filled in.
TEST_F(QueryTest, RequiredFieldRefusesAPostWithoutIt)
{
    auto q = cli();
    q->declareField("NOME").setRequired(true).setDisplayLabel(QStringLiteral("Nome"));
    q->open();
    q->append();
    q->field("CIDADE").setValue(QStringLiteral("Ijuí"));
    EXPECT_THROW(q->post(), DatasetError);
    EXPECT_EQ(q->state(), DatasetState::Insert);
}

// With cached updates post() does not write to the server, which still has Carla until
// applyUpdates() sends the changes in the order they were made: delete, insert, update.
TEST_F(QueryTest, CachedUpdatesApplyInOrderOrNotAtAll)
{
    auto q = cli();
    q->setCachedUpdates(true);
    q->open();
    q->locate("ID", 3);
    q->remove();
    q->append();
    q->field("ID").setValue(3); // reuses the deleted key: the delete must go first
    q->field("NOME").setValue(QStringLiteral("Nova Carla"));
    q->post();
    q->first();
    q->edit();
    q->field("VALOR").setValue(99.5);
    q->post();
    EXPECT_EQ(scalar("SELECT NOME FROM CLI WHERE ID = 3").toString(), QStringLiteral("Carla"));
    EXPECT_TRUE(q->updatesPending());
    q->applyUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(scalar("SELECT NOME FROM CLI WHERE ID = 3").toString(), QStringLiteral("Nova Carla"));
    EXPECT_EQ(scalar("SELECT VALOR FROM CLI WHERE ID = 1").toDouble(), 99.5);
}

// The update of row 1 is sent first, then the insert runs into the taken key 2. The update must be
// undone on the server along with it, and the changes stay pending until cancelUpdates() drops
// them.
TEST_F(QueryTest, FailedApplyMarksNothingApplied)
{
    auto q = cli();
    q->setCachedUpdates(true);
    q->open();
    q->edit();
    q->field("NOME").setValue(QStringLiteral("Changed"));
    q->post();
    q->append();
    q->field("ID").setValue(2); // duplicate key
    q->post();
    EXPECT_THROW(q->applyUpdates(), DbError);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(scalar("SELECT NOME FROM CLI WHERE ID = 1").toString(), QStringLiteral("Ana")); // rolled back
    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->recordCount(), 3);
    q->first();
    EXPECT_EQ(q->field("NOME").asString(), QStringLiteral("Ana"));
}

// Covers the three kinds of pending change at once: Ana is edited, Carla deleted and a row added.
// Cancelling restores the value, brings the deleted row back in its place and drops the added one.
TEST_F(QueryTest, CancelUpdatesBringsRowsBack)
{
    auto q = cli();
    q->setCachedUpdates(true);
    q->open();
    q->edit();
    q->field("NOME").setValue(QStringLiteral("Changed"));
    q->post();
    q->last();
    q->remove();
    q->append();
    q->field("NOME").setValue(QStringLiteral("New"));
    q->post();
    q->cancelUpdates();
    QStringList names;
    for (q->first(); !q->eof(); q->next())
        names << q->field("NOME").asString();
    EXPECT_EQ(names, (QStringList{"Ana", "Bruno", "Carla"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLI").toInt(), 3);
}

TEST_F(QueryTest, DeleteOfAReferencedRowGivesTheRelatedRecordsMessage)
{
    exec("CREATE TABLE PED (NUM INT PRIMARY KEY, CLI INT NOT NULL, FOREIGN KEY (CLI) REFERENCES CLI (ID)) ENGINE=InnoDB");
    // The order points at customer 1, the row the cursor is on after open(), so the foreign key
    // makes the server refuse the delete.
    exec("INSERT INTO PED VALUES (100, 1)");
    auto q = cli();
    q->open();
    try {
        q->remove();
        FAIL() << "the delete went through";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), kErrRowIsReferenced);
        EXPECT_EQ(e.message(), QStringLiteral("Exclusão não permitida pois a tabela possui registros relacionados"));
    }
    // The refused row stays in the query, with the cursor still on it.
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->field("ID").asInt(), 1);
}

// The prefix ties the detail's parameters to master fields: :MSC_ID takes the master's ID.
// Customers 1, 2 and 3 have two, one and no items, so recordCount() tells which one is shown. The
// detail opens and closes along with the master; the test does not call open() on it.
TEST_F(QueryTest, DetailFollowsTheMaster)
{
    exec("CREATE TABLE ITEM (ID INT PRIMARY KEY, CLI INT, DESCR VARCHAR(20))");
    exec("INSERT INTO ITEM VALUES (1, 1, 'a'), (2, 1, 'b'), (3, 2, 'c')");
    auto master = cli();
    // Declared after the master, so it is destroyed before the query it points to.
    Query detail(db());
    detail.setSql(QStringLiteral("SELECT * FROM ITEM WHERE CLI = :MSC_ID ORDER BY ID"));
    detail.setMaster(master.get(), QStringLiteral("MSC_"));
    master->open();
    EXPECT_TRUE(detail.active());
    EXPECT_EQ(detail.recordCount(), 2);
    master->next();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.field("DESCR").asString(), QStringLiteral("c"));
    master->next();
    EXPECT_EQ(detail.recordCount(), 0);
    master->close();
    EXPECT_FALSE(detail.active());
    master->open();
    EXPECT_EQ(detail.recordCount(), 2);

    // held, the detail stays on the first customer; released, it catches up with the third
    int aberturas = 0;
    // Attached this late so that it counts openings from here on.
    detail.afterOpen += [&](Dataset&) { ++aberturas; };
    master->holdDetails(true);
    master->next();
    master->next();
    EXPECT_EQ(aberturas, 0);
    EXPECT_EQ(detail.recordCount(), 2);
    // Two steps were taken while held, but the release reopens the detail once, for the row the
    // master ended on.
    master->holdDetails(false);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(detail.recordCount(), 0);
    master->next();
    EXPECT_EQ(aberturas, 1); // the third customer was already shown
    master->first();
    EXPECT_EQ(detail.recordCount(), 2);
}

// fields may name several columns separated by semicolons, with one value for each in the same
// order.
struct LocateCase {
    const char* fields;
    QVariantList values;
    LocateOptions options;
    int id; // 0: not found
};

// Field names match in any case, but text values do not unless CaseInsensitive is given, so bruno
// is not found without it. PartialKey accepts the beginning of a value: Passo finds Passo Fundo in
// row 1. Types need not agree, so the text 2 finds ID 2 and the number 20 finds the DECIMAL 20.00,
// while an empty variant finds the NULL in row 3.
TEST_F(QueryTest, LocateMatchesWithItsOptions)
{
    const std::vector<LocateCase> cases{
        {"NOME", {"Bruno"}, {}, 2},
        {"nome", {"bruno"}, {}, 0},
        {"NOME", {"bruno"}, LocateOption::CaseInsensitive, 2},
        {"CIDADE", {"Passo"}, LocateOption::PartialKey, 1},
        {"CIDADE;NOME", {"passo fundo", "carla"}, LocateOption::CaseInsensitive, 3},
        {"VALOR", {QVariant()}, {}, 3},
        {"ID", {"2"}, {}, 2},
        {"VALOR", {20}, {}, 2},
    };
    auto q = cli();
    q->open();
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.fields);
        // Starts again from row 1, so a failed search can be seen to leave the cursor where it
        // was.
        q->first();
        EXPECT_EQ(q->locate(QString::fromLatin1(c.fields), c.values, c.options), c.id != 0);
        EXPECT_EQ(q->field("ID").asInt(), c.id ? c.id : 1);
    }
}

// eof() turns true when next() finds no further row, and the cursor then stays on the last one:
// recNo() is still 3 after the loop.
TEST_F(QueryTest, CursorWalksWithEofAndBof)
{
    auto q = cli();
    q->open();
    EXPECT_TRUE(q->bof());
    QList<int> ids;
    for (q->first(); !q->eof(); q->next())
        ids << q->field("ID").asInt();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    EXPECT_EQ(q->recNo(), 3);
    q->prior();
    EXPECT_EQ(q->recNo(), 2);
    // The filter hides Bruno, so recordCount() gives 2 and last() lands on Carla. Clearing it
    // brings the third row back without another open().
    q->setFilter([](const Dataset& d) { return d.field("CIDADE").asString() == u"Passo Fundo"; });
    EXPECT_EQ(q->recordCount(), 2);
    q->last();
    EXPECT_EQ(q->field("NOME").asString(), QStringLiteral("Carla"));
    q->clearFilter();
    EXPECT_EQ(q->recordCount(), 3);
}

// 9007199254740993 is 2 to the 53rd plus 1, which a double cannot hold, so asLongLong() must not
// go through one. The TINYINT(1) reads as the number 1 and the text 1 as well as true, and the
// letter S counts as true. A NULL gives 0 from asInt() and an empty display text.
TEST_F(QueryTest, TypedGettersAndDeclaredPropertiesSurviveReopening)
{
    exec("CREATE TABLE TIPOS (ID INT PRIMARY KEY, D DATE, DT DATETIME, F TINYINT(1), B BIGINT, S CHAR(1))");
    exec("INSERT INTO TIPOS VALUES (1, '2024-03-07', '2024-03-07 10:20:30', 1, 9007199254740993, 'S'), "
         "(2, NULL, NULL, NULL, NULL, NULL)");
    Query q(db());
    q.setSql(QStringLiteral("SELECT * FROM TIPOS ORDER BY ID"));
    // Declared before the query has columns, and in lower case; the settings have to attach to
    // column D at open() and outlast the close() further down.
    q.declareField("d").setDisplayLabel(QStringLiteral("Data")).setTag(2).setDisplayFormat(QStringLiteral("dd/mm/yy"));
    q.open();
    EXPECT_EQ(q.field("D").asDate(), QDate(2024, 3, 7));
    EXPECT_EQ(q.field("DT").asDateTime(), QDateTime(QDate(2024, 3, 7), QTime(10, 20, 30)));
    EXPECT_EQ(q.field("F").asInt(), 1);
    EXPECT_EQ(q.field("F").asString(), QStringLiteral("1"));
    EXPECT_TRUE(q.field("F").asBool());
    EXPECT_TRUE(q.field("S").asBool());
    EXPECT_EQ(q.field("B").asLongLong(), 9007199254740993LL);
    EXPECT_EQ(q.field("D").displayText(), QStringLiteral("07/03/24"));
    q.next();
    EXPECT_TRUE(q.field("D").isNull());
    EXPECT_EQ(q.field("F").asInt(), 0);
    EXPECT_EQ(q.field("D").displayText(), QString());
    q.close();
    q.open();
    EXPECT_EQ(q.field("D").displayLabel(), QStringLiteral("Data"));
    EXPECT_EQ(q.field("D").tag(), 2);
    EXPECT_THROW(q.field("NOPE"), DatasetError);
}

TEST_F(QueryTest, RefreshRereadsAndKeepsTheRow)
{
    auto q = cli();
    q->open();
    q->locate("ID", 2);
    // This and the next statement go past the query, which still holds the old rows until
    // refresh().
    exec("UPDATE CLI SET NOME = 'Bruna' WHERE ID = 2");
    // By default MySQL takes a 0 in an AUTO_INCREMENT column as a request for the next number; the
    // row count below is 4 under either ID.
    exec("INSERT INTO CLI (ID, NOME) VALUES (0, 'Zero')");
    q->refresh();
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_EQ(q->field("ID").asInt(), 2);
    EXPECT_EQ(q->field("NOME").asString(), QStringLiteral("Bruna"));
}

// 1054 is MySQL's code for an unknown column. The exception carries the statement that failed, and
// the query stays closed.
TEST_F(QueryTest, FailuresThrowWithTheServerText)
{
    auto q = cli(QStringLiteral("SELECT NOPE FROM CLI"));
    try {
        q->open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 1054);
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT NOPE FROM CLI"));
    }
    EXPECT_FALSE(q->active());
}

} // namespace

/*
 * Tests how a post fills an empty key from a generator and what it does when the drawn key turns
 * out to be taken. The fixture's generator hands out the numbers in keys and, on the first draw,
 * can insert a row with that same number, so the post meets a duplicate and has to draw again.
 * Tests steer this through takeFirst and keys, set before the post, and read draws to see how
 * often the generator ran.
 */
#include "support/QtPrinters.h"
#include "Abort.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace corvane::db;
using corvane::test::DatabaseTest;

namespace {

// How a post of a new row starts.
enum class Via { Post, Scroll, GridCell, Cached };

struct Caso {
    const char* nome;
    Via via;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

// Keys given one after the other; the first one is taken by "another writer" right after it is drawn.
class KeyDrawTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec("CREATE TABLE KEYT (COD INT NOT NULL PRIMARY KEY, NOME VARCHAR(40) NOT NULL UNIQUE) ENGINE=InnoDB");
        exec("INSERT INTO KEYT VALUES (1, 'PRIMEIRO')");
    }

    std::unique_ptr<Query> keyt()
    {
        auto q = std::make_unique<Query>(db());
        q->setSql("SELECT COD, NOME FROM KEYT ORDER BY COD");
        q->setUpdateTable("KEYT");
        // The lambda holds the fixture and moves its counter, so the query must not outlive the
        // test.
        q->setKeyGenerator("COD", [this](int) -> std::optional<qint64> {
            // Running out gives no key, which makes post() throw Abort.
            if (draws >= keys.size())
                return std::nullopt;
            const qint64 k = keys[draws++];
            // draws is already raised here, so 1 means the first draw: 10 goes to the other row
            // and the post must come back for 11.
            if (draws == 1 && takeFirst)
                exec(QStringLiteral("INSERT INTO KEYT VALUES (%1, 'DE OUTRO')").arg(k));
            return k;
        });
        return q;
    }

    QList<qint64> keys{10, 11, 12, 13, 14, 15};
    qsizetype draws = 0;
    bool takeFirst = true;
};

class KeyDrawVia : public KeyDrawTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(KeyDrawVia, AnEmptyKeyIsDrawnAndDrawnAgainWhenAnotherWriterTookIt)
{
    auto q = keyt();
    if (GetParam().via == Via::Cached)
        q->setCachedUpdates(true);
    q->open();
    DatasetModel model(q.get());
    q->append();
    switch (GetParam().via) {
    case Via::Post:
    case Via::Cached:
        q->field("NOME").setValue("NOVO");
        q->post();
        if (GetParam().via == Via::Cached)
            q->applyUpdates();
        break;
    case Via::Scroll:
        q->field("NOME").setValue("NOVO");
        q->first();
        break;
    case Via::GridCell: {
        const int nome = q->field("NOME").index();
        // recNo() counts from 1, model rows from 0.
        const int novo = q->recNo() - 1;
        ASSERT_TRUE(model.setData(model.index(novo, nome), "NOVO"));
        // the next cell typed into is on another row: the new one is posted first
        ASSERT_TRUE(model.setData(model.index(novo == 0 ? 1 : 0, nome), "PRIMEIRO ALTERADO"));
        break;
    }
    }
    // 10 was lost to the other row and 11 was kept; with PRIMEIRO that makes three rows.
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(scalar("SELECT COD FROM KEYT WHERE NOME = 'NOVO'").toInt(), 11);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KEYT").toInt(), 3);
    EXPECT_EQ(q->lookup("NOME", {"NOVO"}, "COD").toInt(), 11);
    EXPECT_FALSE(q->updatesPending());
}

INSTANTIATE_TEST_SUITE_P(Vias, KeyDrawVia,
                         ::testing::Values(Caso{"Post", Via::Post}, Caso{"Scroll", Via::Scroll},
                                           Caso{"GridCell", Via::GridCell}, Caso{"CachedApply", Via::Cached}),
                         [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

TEST_F(KeyDrawTest, AKeyGivenByTheUserIsKeptAndNotDrawn)
{
    takeFirst = false;
    auto q = keyt();
    q->open();
    q->append();
    q->field("COD").setValue(50);
    q->field("NOME").setValue("DADO");
    q->post();
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(scalar("SELECT COD FROM KEYT WHERE NOME = 'DADO'").toInt(), 50);
}

// NOME is UNIQUE too, so the server answers with the same code as for a taken key. Another key
// could not cure that, hence a single draw. The drawn 10 is taken out of COD again, which is why
// the second post draws 11.
TEST_F(KeyDrawTest, ADuplicateOfAnotherColumnIsNotRetriedAndTheRowStaysAsTyped)
{
    takeFirst = false;
    auto q = keyt();
    q->open();
    q->append();
    q->field("NOME").setValue("PRIMEIRO");
    try {
        q->post();
        FAIL() << "post passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), kErrDuplicateKey);
    }
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(q->state(), DatasetState::Insert);
    EXPECT_TRUE(q->field("COD").isNull());
    // mended by the user, the next post draws afresh
    q->field("NOME").setValue("SEGUNDO");
    q->post();
    EXPECT_EQ(scalar("SELECT COD FROM KEYT WHERE NOME = 'SEGUNDO'").toInt(), 11);
}

TEST_F(KeyDrawTest, NoKeyDrawnAbortsThePostAndWritesNothing)
{
    keys.clear();
    auto q = keyt();
    q->open();
    q->append();
    q->field("NOME").setValue("SEM CHAVE");
    EXPECT_THROW(q->post(), Abort);
    EXPECT_EQ(q->state(), DatasetState::Insert);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KEYT").toInt(), 1);
}

// Six keys are listed and occupied, so KeyAttempts must not exceed six: past that the generator
// would run dry and draws would stop at 6.
TEST_F(KeyDrawTest, KeysTakenOverAndOverGiveUpWithTheDuplicate)
{
    takeFirst = false;
    // arg() fills both marks, as NOME needs distinct values as well.
    for (qint64 k : keys)
        exec(QStringLiteral("INSERT INTO KEYT VALUES (%1, 'OCUPADO %1')").arg(k));
    auto q = keyt();
    q->open();
    q->append();
    q->field("NOME").setValue("NOVO");
    EXPECT_THROW(q->post(), DbError);
    EXPECT_EQ(draws, Dataset::KeyAttempts);
    EXPECT_EQ(q->state(), DatasetState::Insert);
}

} // namespace

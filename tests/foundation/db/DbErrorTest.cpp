/*
 * Checks how server errors become DbError objects with a code, the raw server text and a
 * Portuguese message for users. Parameterised cases provoke real refusals on a parent and a child
 * table, and codes for lost or unreachable servers are tested on objects built by hand. A second
 * fixture deletes a row through one connection while a Query on another is editing it, with and
 * without cached updates. The last test covers prepared commands that outlive a reopened
 * connection.
 */
#include "support/QtPrinters.h"
#include "DbError.h"
#include "Query.h"
#include "Statement.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace corvane::db;
using corvane::test::DatabaseTest;

namespace {

struct Recusa {
    const char* nome;
    const char* setup;     // rows the refused statement meets
    const char* statement; // refused by the server
    int code;
    QString message;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const Recusa& r, std::ostream* os) { *os << r.nome; }

class DbErrorMapping : public DatabaseTest, public ::testing::WithParamInterface<Recusa> {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // InnoDB is named because foreign keys are enforced only by engines that support them; the
        // child row 1 below is what blocks the deletion of parent 1.
        exec("CREATE TABLE PAI (ID INT PRIMARY KEY, NOME VARCHAR(10) UNIQUE) ENGINE=InnoDB");
        exec("CREATE TABLE FILHO (ID INT PRIMARY KEY, PAI INT NOT NULL, UF CHAR(2), "
             "CONSTRAINT FK_FILHO_PAI FOREIGN KEY (PAI) REFERENCES PAI (ID)) ENGINE=InnoDB");
        exec("INSERT INTO PAI VALUES (1, 'UM')");
        exec("INSERT INTO FILHO VALUES (1, 1, 'SP')");
    }
};

// The server's text stays for the log; users read Portuguese that names the column.
TEST_P(DbErrorMapping, RefusalsReachUsersInPortugueseNamingTheColumn)
{
    const Recusa& r = GetParam();
    try {
        execSql(db(), QString::fromUtf8(r.statement));
        // FAIL() records the failure and returns from the test, so reaching it does not run the
        // handler below.
        FAIL() << "statement passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), r.code);
        EXPECT_EQ(e.message(), r.message);
        // Both texts must be kept apart: the user sees message(), while logText() has to contain
        // what the server said.
        EXPECT_FALSE(e.serverText().isEmpty());
        EXPECT_NE(e.serverText(), e.message());
        EXPECT_TRUE(e.logText().contains(e.serverText()));
    }
}

// RSX has three characters for a CHAR(2), which the server refuses only in strict SQL mode;
// otherwise it would cut the value and report no error. The two 1062 cases differ in the key hit,
// the primary key by a fixed wording and the unique index by its column. The case names become
// part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Recusas, DbErrorMapping,
    ::testing::Values(
        Recusa{"LinhasRelacionadas", "", "DELETE FROM PAI WHERE ID = 1", 1451,
               "Exclusão não permitida pois a tabela possui registros relacionados"},
        Recusa{"PaiInexistente", "", "INSERT INTO FILHO VALUES (2, 9, 'SP')", 1452,
               "O valor do campo \"PAI\" não existe no cadastro relacionado (PAI)"},
        Recusa{"ValorLongo", "", "INSERT INTO FILHO VALUES (2, 1, 'RSX')", 1406,
               "O valor do campo \"UF\" é maior que o tamanho permitido"},
        Recusa{"ChaveRepetida", "", "INSERT INTO PAI VALUES (1, 'OUTRO')", 1062,
               "Já existe um registro com o valor \"1\" no campo \"chave primária\""},
        Recusa{"IndiceUnicoRepetido", "", "INSERT INTO PAI VALUES (2, 'UM')", 1062,
               "Já existe um registro com o valor \"UM\" no campo \"NOME\""},
        Recusa{"CampoNulo", "", "INSERT INTO FILHO (ID, PAI) VALUES (3, NULL)", 1048,
               "O campo \"PAI\" precisa ser preenchido"}),
    [](const ::testing::TestParamInfo<Recusa>& info) { return std::string(info.param.nome); });

TEST(DbErrorCodes, LostAndUnreachableServersAreTold)
{
    // These codes mean that an established connection broke, while 2002 and 2003 below mean that
    // none came about. The two groups get different messages, and only the first counts as
    // connectionLost().
    for (int code : {2006, 2013}) {
        const DbError e(code, "MySQL server has gone away");
        EXPECT_TRUE(e.connectionLost());
        EXPECT_EQ(e.message(), connectionLostMessage());
    }
    for (int code : {2002, 2003}) {
        const DbError e(code, "Can't connect to server on '10.0.0.1'");
        EXPECT_FALSE(e.connectionLost());
        EXPECT_EQ(e.message(), serverUnreachableMessage());
    }
    // A code without a translation passes the server's text through unchanged.
    EXPECT_EQ(DbError(1146, "Table 'x.Y' doesn't exist").message(), "Table 'x.Y' doesn't exist");
}

// A delete refused for another reason than related rows shows that reason.
TEST_F(DbErrorMapping, ADatasetDeleteRefusedGivesItsOwnReason)
{
    // SIGNAL with state 45000 raises an error with the trigger's own text, which has to reach the
    // user as it is.
    exec("CREATE TRIGGER PAI_BD BEFORE DELETE ON PAI FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Exclusão bloqueada pelo fechamento'");
    // Parent 2 has no child rows, so the trigger is the only thing that can refuse its deletion.
    exec("INSERT INTO PAI VALUES (2, 'DOIS')");
    Query q(db());
    q.setSql("SELECT ID, NOME FROM PAI WHERE ID = 2");
    q.open();
    try {
        q.remove();
        FAIL() << "delete passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Exclusão bloqueada pelo fechamento");
    }
    Query ref(db());
    ref.setSql("SELECT ID, NOME FROM PAI WHERE ID = 1");
    ref.open();
    // The trigger would fire for parent 1 as well and hide the foreign key error expected next.
    exec("DROP TRIGGER PAI_BD");
    try {
        ref.remove();
        FAIL() << "delete passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), rowIsReferencedMessage());
    }
}

// ---- a row another user deleted meanwhile ---------------------------------------------------------

struct Edicao {
    const char* nome;
    // When set, post() keeps the change in memory and applyUpdates() sends it; otherwise post()
    // writes to the server directly.
    bool cached;
    bool foundRows; // the connection counts found rows instead of changed ones
};

void PrintTo(const Edicao& e, std::ostream* os) { *os << e.nome; }

class RegistroExcluido : public DatabaseTest, public ::testing::WithParamInterface<Edicao> {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec("CREATE TABLE CLI (ID INT PRIMARY KEY, NOME VARCHAR(20)) ENGINE=InnoDB");
        exec("INSERT INTO CLI VALUES (1, 'ANA'), (2, 'BIA')");
        conexao = database->connect(QStringLiteral("found_%1").arg(database->name()));
        if (GetParam().foundRows) {
            // Connect options take effect when a connection opens, so an open one has to be closed
            // first.
            conexao.close();
            conexao.setConnectOptions("CLIENT_FOUND_ROWS");
            ASSERT_TRUE(conexao.open());
        }
    }
    void TearDown() override
    {
        const QString nome = conexao.connectionName();
        // Qt wants no handle left when a connection is removed, so the name is saved and the
        // member cleared first.
        conexao = {};
        QSqlDatabase::removeDatabase(nome);
        DatabaseTest::TearDown();
    }
    QSqlDatabase conexao;
};

TEST_P(RegistroExcluido, AnEditOfARowDeletedMeanwhileIsReportedAndNothingIsMarkedDone)
{
    // The query belongs to this test body and is gone before TearDown removes its connection.
    auto q = std::make_unique<Query>(conexao);
    q->setSql("SELECT ID, NOME FROM CLI ORDER BY ID");
    q->setCachedUpdates(GetParam().cached);
    q->open();
    q->edit();
    q->field("NOME").setValue("ANA MARIA");
    // The delete goes through the fixture's other connection, as another user's would, after the
    // row was loaded and put into edit.
    exec("DELETE FROM CLI WHERE ID = 1");
    try {
        q->post();
        if (GetParam().cached)
            q->applyUpdates();
        FAIL() << "the edit passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), kErrRowGone);
        EXPECT_EQ(e.message(), "O registro foi excluído ou alterado por outro usuário");
    }
    // The failed change must not be lost or taken for saved: in cached mode it stays pending, in
    // direct mode the dataset stays in Edit.
    if (GetParam().cached)
        EXPECT_TRUE(q->updatesPending());
    else
        EXPECT_EQ(q->state(), DatasetState::Edit);
    // an edit whose values another user already wrote is no conflict
    exec("UPDATE CLI SET NOME = 'BEATRIZ' WHERE ID = 2");
    // The refused edit of row 1 has to be dropped before moving on, or it would be sent again
    // along with the next one.
    if (GetParam().cached)
        q->cancelUpdates();
    else
        q->cancel();
    q->locate("ID", 2);
    q->edit();
    q->field("NOME").setValue("BEATRIZ");
    q->post();
    if (GetParam().cached)
        q->applyUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->state(), DatasetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(Modos, RegistroExcluido,
                         ::testing::Values(Edicao{"Direta", false, false}, Edicao{"DiretaFoundRows", false, true},
                                           Edicao{"Cache", true, false}, Edicao{"CacheFoundRows", true, true}),
                         [](const ::testing::TestParamInfo<Edicao>& info) { return std::string(info.param.nome); });

// A statement kept prepared runs again with new values, and again after its connection reopened.
TEST_F(DbErrorMapping, ACommandStaysPreparedAndSurvivesAReopen)
{
    // The :ID inside quotes is plain text and not a placeholder, so one bound value is enough.
    SqlCommand nome(db(), "SELECT NOME FROM PAI WHERE ID = :ID AND NOME <> ':ID'");
    EXPECT_EQ(nome.bind("ID", 1).scalar().toString(), "UM");
    // A query without rows gives an invalid QVariant.
    EXPECT_FALSE(nome.bind("ID", 7).scalar().isValid());
    // The server drops its prepared statements with the connection, so the command has to prepare
    // itself anew on its next use.
    ASSERT_TRUE(reopenConnection(db()));
    EXPECT_EQ(nome.bind("ID", 1).scalar().toString(), "UM");
    // The apostrophe arrives intact because the value is bound and not pasted into the SQL text.
    // The result is the number of affected rows.
    EXPECT_EQ(execSql(db(), "UPDATE PAI SET NOME = :N WHERE ID = :ID", {{"N", "O'UM"}, {"ID", 1}}), 1);
    EXPECT_EQ(scalarSql(db(), "SELECT NOME FROM PAI WHERE ID = :ID", {{"ID", 1}}).toString(), "O'UM");
    // A placeholder that was never given a value raises an exception instead of running as NULL.
    EXPECT_THROW(SqlCommand(db(), "SELECT :FALTA").scalar(), std::exception);
}

} // namespace

/*
 * Ends the module's session on the server and checks what its next statements do. The first one to
 * meet the loss throws a DbError marked connectionLost and is reported once; a later one
 * reconnects, except while a transaction is open. Most tests make a module with cria(), take a
 * query from cidades(), call mata() and then provoke the loss by open, post or execSql. Reports
 * are read from the recorded messages, or from the log when the module runs as a service.
 */
#include "support/ConexoesFixture.h"

#include "DbError.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// The server ends the session of the module's main connection, as a restart or a time-out would.
class ConexaoPerdidaTest : public ConexoesTest {
protected:
    // The id has to be read over the connection that is about to die. The kill goes through the
    // fixture's exec(), so the module learns of the loss only at its own next statement.
    void mata(TdmConexoes& dm)
    {
        const QVariant id = scalarSql(dm.MyConnection1(), "SELECT CONNECTION_ID()");
        exec(QStringLiteral("KILL CONNECTION %1").arg(id.toLongLong()));
    }
    QStringList textos() const
    {
        QStringList out;
        for (const Mensagem& m : mensagens.records())
            out << m.texto;
        return out;
    }
    // Returned closed, so each test decides whether the loss meets open() or a later post().
    static std::unique_ptr<Query> cidades(TdmConexoes& dm)
    {
        auto q = std::make_unique<Query>(dm.MyConnection1());
        q->setSql("SELECT CODIGO, CIDADE, UF FROM TABCIDADE ORDER BY CODIGO");
        q->setUpdateTable("TABCIDADE");
        return q;
    }
};

TEST_F(ConexaoPerdidaTest, WhileIdleTheFailedStatementIsReportedOnceAndTheNextOneReconnects)
{
    auto dm = cria();
    exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'ARARAS', 'SP')");
    auto q = cidades(*dm);
    mata(*dm);
    try {
        q->open();
        FAIL() << "open passed";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.code();
        EXPECT_EQ(e.message(), connectionLostMessage());
    }
    // The flag is false outside a transaction; the transaction test below expects the text for
    // true.
    EXPECT_EQ(textos(), QStringList{TdmConexoes::MensagemConexaoPerdida(false)});
    // The same query object is used again without being rebuilt, and the row inserted before the
    // loss proves that it read from the server.
    q->open();
    EXPECT_EQ(q->recordCount(), 1);
    // a later loss is told again
    q->close();
    mata(*dm);
    EXPECT_THROW(q->open(), DbError);
    EXPECT_EQ(textos().size(), 2);
}

TEST_F(ConexaoPerdidaTest, ATransactionInProgressFailsAndIsNotReplayed)
{
    auto dm = cria();
    auto q = cidades(*dm);
    q->open();
    {
        // The inner block matters: the Transaction must be destroyed before the checks below,
        // because a reconnect is allowed only after it has ended.
        Transaction t(dm->MyConnection1());
        q->append();
        q->field("CODIGO").setValue(5);
        q->field("CIDADE").setValue("BAURU");
        q->field("UF").setValue("SP");
        q->post();
        // Row 5 is posted but not committed, so the server drops it with the session. Repeating
        // only the post of row 6 on a new session would leave half of the work written.
        mata(*dm);
        q->append();
        q->field("CODIGO").setValue(6);
        q->field("CIDADE").setValue("CASTRO");
        q->field("UF").setValue("PR");
        try {
            q->post();
            FAIL() << "post passed";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.code();
        }
        // no reconnect inside the transaction: its statements keep failing
        EXPECT_THROW(execSql(dm->MyConnection1(), "SELECT 1"), DbError);
        // A commit that passed here would let the caller believe that row 5 was stored.
        EXPECT_THROW(t.commit(), DbError);
    }
    // One message stands for three failures: the post, the SELECT and the commit.
    EXPECT_EQ(textos(), QStringList{TdmConexoes::MensagemConexaoPerdida(true)});
    // after the transaction the next statement reconnects; nothing of it was written
    EXPECT_EQ(scalarSql(dm->MyConnection1(), "SELECT COUNT(*) FROM TABCIDADE").toInt(), 0);
    // Counted again through the fixture, apart from the module's connection.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCIDADE").toInt(), 0);
}

TEST_F(ConexaoPerdidaTest, TheServiceLogsTheLossWithItsCause)
{
    auto dm = cria(true);
    auto q = cidades(*dm);
    mata(*dm);
    EXPECT_THROW(q->open(), DbError);
    EXPECT_TRUE(mensagens.records().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("][ERRO_CONEXAO] Conexão perdida durante abertura de query\n"))) << log().toStdString();
    // mata() first asks for the connection id over the module's connection, which reconnects it,
    // so there is a new session to kill.
    mata(*dm);
    // The condition 1 = 0 touches no row. Only the kind of statement matters, since the log then
    // names "execução" instead of "abertura".
    EXPECT_THROW(execSql(dm->MyConnection1(), "UPDATE TABCIDADE SET UF = 'SP' WHERE 1 = 0"), DbError);
    EXPECT_TRUE(log().contains(QStringLiteral("][ERRO_CONEXAO] Conexão perdida durante execução de query\n")));
    q->open();
    EXPECT_TRUE(q->active());
}

// While the server cannot be reached each statement fails as unreachable; once it can, the next
// one works without a restart.
TEST_F(ConexaoPerdidaTest, AfterTheServerComesBackTheNextOpenWorks)
{
    auto dm = cria();
    auto q = cidades(*dm);
    mata(*dm);
    EXPECT_THROW(q->open(), DbError);
    // QSqlDatabase is a handle to a shared connection, so the port set on this copy is the one the
    // module uses at its next reconnect.
    QSqlDatabase db = dm->MyConnection1();
    const int porta = db.port();
    db.setPort(1); // nothing listens there
    try {
        q->open();
        FAIL() << "open passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), serverUnreachableMessage()) << e.code() << " " << e.serverText().toStdString();
    }
    EXPECT_THROW(q->open(), DbError);
    db.setPort(porta);
    q->open();
    EXPECT_TRUE(q->active());
    // Only the loss itself was told; the two opens that found the server unreachable added no
    // message.
    EXPECT_EQ(textos().size(), 1);
}

TEST_F(ConexaoPerdidaTest, EncerrarConexoesClosesTheOpenDatasetsFirst)
{
    auto dm = cria();
    auto q = cidades(*dm);
    q->open();
    auto outra = cidades(*dm);
    outra->open();
    // Destroyed before the shutdown, so the module must no longer reach for it while it closes the
    // datasets still open.
    outra.reset();
    dm->EncerrarConexoes();
    EXPECT_FALSE(q->active());
    EXPECT_FALSE(dm->MyConnection1().isOpen());
}

} // namespace

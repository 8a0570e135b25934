// Schema of the client frame and the customer file: views open, amounts exact, demo data coherent,
// and referenced rows protected against deletion.

#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sodium.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using corvane::test::DatabaseTest;
using corvane::test::TestDatabase;

// Every view must open: a view whose body names a column that is gone fails only when read.
TEST_F(DatabaseTest, EveryViewOpens)
{
    QSqlQuery views(db());
    ASSERT_TRUE(views.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS "
                                          "WHERE TABLE_SCHEMA = DATABASE()")));
    // Failures are gathered instead of stopping at the first, so one run names every broken view
    // with the server's message.
    QStringList failing;
    while (views.next()) {
        const QString view = views.value(0).toString();
        QSqlQuery q(db());
        // The server resolves a view's columns when it opens it, before reading rows, so a missing
        // column shows up even when the tables are empty.
        if (!q.exec(QStringLiteral("SELECT * FROM `%1` LIMIT 1").arg(view)))
            failing << view + ": " + q.lastError().databaseText();
    }
    EXPECT_TRUE(failing.isEmpty()) << failing.join("\n").toStdString();
}

// Amounts are exact: no column holding money is a floating-point number, in any table.
TEST_F(DatabaseTest, MoneyColumnsAreExactDecimals)
{
    QSqlQuery q(db());
    // Money is recognised by column name alone, so a new amount column is checked only if its name
    // fits the pattern. The listed words match as prefixes, except META and ATINGIDO, which must
    // be the whole name; DESCONTOS may end any name. VALTOTAL and TOTALDESCONTOS would match,
    // METAS would not. The join with TABLES keeps views out.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT CONCAT(C.TABLE_NAME, '.', C.COLUMN_NAME) FROM information_schema.COLUMNS C "
        "JOIN information_schema.TABLES T ON T.TABLE_SCHEMA = C.TABLE_SCHEMA AND T.TABLE_NAME = C.TABLE_NAME "
        "WHERE C.TABLE_SCHEMA = DATABASE() AND T.TABLE_TYPE = 'BASE TABLE' AND C.DATA_TYPE IN ('double', 'float') "
        "AND C.COLUMN_NAME REGEXP '^(VAL|VLR|PRECO|CUSTO|CREDITO|IMPOSTOS|FRETE|OUTRASDESPESAS|OUTROSCUSTOS|"
        "VNDFECHADAS|META$|ATINGIDO$)|DESCONTOS$'")))
        << q.lastError().text().toStdString();
    QStringList floating;
    while (q.next())
        floating << q.value(0).toString();
    EXPECT_TRUE(floating.isEmpty()) << floating.join(", ").toStdString();
}

// The query must give a single number that is 0 when the data is coherent; what names the rule in
// the failure message.
struct OrphanCheck {
    const char* what;
    const char* sql; // counts child rows whose parent is missing
};

TEST(SchemaDemo, LoadsWithIntactReferences)
{
    TestDatabase demo(true);

    // Checks for a missing parent use LEFT JOIN with IS NULL, since a plain JOIN drops such rows;
    // the plain joins compare two rows that both exist. A visit with CODPROP 0 has no property to
    // check. A seller without credit history counts as 0, and differences up to 0.005 pass. The
    // kinds C, P and E are listed by hand so that a kind with no status row at all is still
    // counted; <> 1 catches both no default and several.
    static const OrphanCheck checks[] = {
        {"customer without seller", "SELECT COUNT(*) FROM TABCLIENTE C LEFT JOIN TABVENDEDORES V "
                                    "ON V.CODVENDEDOR = C.CODVENDEDOR WHERE V.CODVENDEDOR IS NULL"},
        {"customer of another company than its seller",
         "SELECT COUNT(*) FROM TABCLIENTE C JOIN TABVENDEDORES V ON V.CODVENDEDOR = C.CODVENDEDOR "
         "WHERE C.CODEMP <> V.CODEMP"},
        {"visit without customer", "SELECT COUNT(*) FROM TABHISTORICO H LEFT JOIN TABCLIENTE C "
                                   "ON C.CODCLI = H.CODCLI WHERE C.CODCLI IS NULL"},
        {"visit without contact type", "SELECT COUNT(*) FROM TABHISTORICO H LEFT JOIN TABTIPOCONTATO T "
                                       "ON T.CODIGO = H.CODTPVISITA WHERE T.CODIGO IS NULL"},
        {"visit at a property of another customer",
         "SELECT COUNT(*) FROM TABHISTORICO H LEFT JOIN TABPROP P ON P.CODPROP = H.CODPROP "
         "WHERE H.CODPROP > 0 AND (P.CODPROP IS NULL OR P.CODCLI <> H.CODCLI)"},
        {"visit seller not the customer's",
         "SELECT COUNT(*) FROM TABHISTORICO H JOIN TABCLIENTE C ON C.CODCLI = H.CODCLI "
         "WHERE H.CODVENDEDOR <> C.CODVENDEDOR"},
        {"rescheduled visit without follow-up",
         "SELECT COUNT(*) FROM TABHISTORICO H WHERE H.REAGENDADO = 1 AND (H.BAIXA <> 1 OR NOT EXISTS "
         "(SELECT 1 FROM TABHISTORICO N WHERE N.CODHISTAGE = H.CODHIST))"},
        {"route of a customer of another seller",
         "SELECT COUNT(*) FROM TABROTASCLIENTE RC JOIN TABROTAS R ON R.CODROTA = RC.CODROTA "
         "JOIN TABCLIENTE C ON C.CODCLI = RC.CODCLI WHERE C.CODVENDEDOR <> R.CODVENDEDOR"},
        {"interest without reminder visit",
         "SELECT COUNT(*) FROM TABCLIEQUIPINTERESSE I LEFT JOIN TABHISTORICO H ON H.CODHIST = I.CODHIST "
         "WHERE H.CODHIST IS NULL OR H.CODCLI <> I.CODCLI"},
        {"order item of another customer's interest",
         "SELECT COUNT(*) FROM TABPEDIDOVENDAITEM IT JOIN TABPEDIDOVENDA P ON P.CODPEDIDO = IT.CODPEDIDO "
         "JOIN TABCLIEQUIPINTERESSE I ON I.CODIGO = IT.CODINTERESSE WHERE I.CODCLI <> P.CODCLI"},
        {"seller credit not its history", "SELECT COUNT(*) FROM TABVENDEDORES V WHERE V.CONTROLACREDITO = 1 "
                                          "AND ABS(V.CREDITO - (SELECT IFNULL(SUM(VALOR), 0) FROM "
                                          "tabcreditovendedor K WHERE K.CODVENDEDOR = V.CODVENDEDOR)) > 0.005"},
        {"kind without exactly one default status",
         "SELECT COUNT(*) FROM (SELECT 'C' AS K UNION ALL SELECT 'P' UNION ALL SELECT 'E') K "
         "WHERE (SELECT COUNT(*) FROM TABSTATUS S WHERE S.TIPSTATUS = K.K AND S.PADRAO = 'S') <> 1"},
        {"non-administrator without rights or company",
         "SELECT COUNT(*) FROM TABUSUARIO U WHERE U.ADMINISTRADOR = 0 AND (NOT EXISTS (SELECT 1 FROM "
         "TABUSUDIREITOS D WHERE D.CODUSU = U.CODUSU) OR NOT EXISTS (SELECT 1 FROM TABUSUEMP E "
         "WHERE E.CODUSU = U.CODUSU))"},
        {"inactive user", "SELECT COUNT(*) FROM TABUSUARIO WHERE ATIVO <> 'S'"},
    };
    for (const OrphanCheck& c : checks) {
        const QVariant n = demo.scalar(QString::fromUtf8(c.sql));
        // An invalid QVariant converts to 0, which would pass as a clean result, so validity is
        // checked before the number.
        ASSERT_TRUE(n.isValid()) << c.what;
        EXPECT_EQ(n.toLongLong(), 0) << c.what;
    }

    // The demo is meant to be a populated installation, not an empty shell.
    EXPECT_GT(demo.scalar("SELECT COUNT(*) FROM TABCLIENTE").toInt(), 100);
    EXPECT_GT(demo.scalar("SELECT COUNT(*) FROM V_VISITA_CLIENTES WHERE CATCONTATO IN ('P','V','C')").toInt(), 300);
    // This count and the next compare with today's date: open visits must lie both ahead of and
    // behind the day the test runs. Demo dates therefore have to move with the calendar, as fixed
    // ones would in time leave no visit ahead.
    EXPECT_GT(demo.scalar("SELECT COUNT(*) FROM TABHISTORICO WHERE DATA > CURDATE() AND BAIXA = 0").toInt(), 0);
    EXPECT_GT(demo.scalar("SELECT COUNT(*) FROM TABHISTORICO WHERE DATA < CURDATE() AND BAIXA = 0 "
                          "AND POS = 0").toInt(), 0);
    // User 2 must find at least one seller through the view.
    EXPECT_GT(demo.scalar("SELECT COUNT(*) FROM V_VENDEDORES WHERE CODUSU = 2").toInt(), 0);
}

// The passwords listed at the top of the demo file open the demo accounts.
TEST(SchemaDemo, DocumentedPasswordsMatchTheDigests)
{
    // sodium_init gives 0 the first time, 1 when the library was already initialised and -1 on
    // failure, so 0 and 1 are both accepted.
    ASSERT_GE(sodium_init(), 0);
    TestDatabase demo(true);
    static const struct { const char* login; const char* password; } users[] = {
        {"ADMIN", "admin"}, {"MARIA", "maria"}, {"CARLOS", "carlos"}, {"JOAO", "joao"},
    };
    for (const auto& u : users) {
        QSqlQuery q(demo.db());
        q.prepare(QStringLiteral("SELECT SENHA FROM TABUSUARIO WHERE NOMEUSU = :N"));
        q.bindValue(QStringLiteral(":N"), QString::fromLatin1(u.login));
        ASSERT_TRUE(q.exec() && q.next()) << u.login;
        // The stored string carries its own salt and cost settings, so hashing the password again
        // and comparing texts would not work; the verify call reads the settings from it and gives
        // 0 on a match. It expects a zero-terminated string, which constData() provides.
        const QByteArray digest = q.value(0).toString().toLatin1();
        EXPECT_EQ(crypto_pwhash_str_verify(digest.constData(), u.password, std::strlen(u.password)), 0)
            << u.login;
    }
}

struct DeleteCase {
    const char* what;
    const char* sql;
};

// Deleting a row that others reference is refused with MySQL error 1451.
TEST_F(DatabaseTest, DeletingReferencedRowsFailsWith1451)
{
    // Referenced rows go in before the rows that use them: city, company, seller, status and model
    // first, then the customer, then what hangs on the customer. Every key is 1, so the deletes
    // below can all name their row by that number.
    exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'PASSO FUNDO', 'RS')");
    exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL, SEGMENTO) "
         "VALUES (1, 'EMPRESA', 'EMPRESA', '1', 1, 'a@b.c', 3)");
    exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP) VALUES (1, 'VENDEDOR', 1)");
    exec("INSERT INTO TABSTATUS (id, descricao, DIASLIM, TIPSTATUS) VALUES (1, 'NOVO', 0, 'C')");
    exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'TRATOR')");
    exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'MARCA')");
    exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (1, 1, 'M1', 1)");
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, CODEMP, CODCIDADE, idStatus) "
         "VALUES (1, 'CLIENTE', 1, 1, 1, 1)");
    exec("INSERT INTO TABCLIENTEEQUIP (CODIGO, CODCLI, CODMODELO) VALUES (1, 1, 1)");
    // This visit and the machine above are the rows that hold the customer in place; the end of
    // the test removes both.
    exec("INSERT INTO TABHISTORICO (CODHIST, DATA, CODCLI, CODVENDEDOR) VALUES (1, CURDATE(), 1, 1)");
    exec("INSERT INTO TABGRPUSUARIO (CODGRPUSU, DESCGRPUSU) VALUES (1, 'G')");
    exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, CODGRPUSU) VALUES (1, 'U', 1)");
    exec("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (1, 1)");

    // Each statement aims at a row that exists and is in use. A delete that matched no row would
    // succeed and so fail the expectation below.
    static const DeleteCase cases[] = {
        {"company with customers, sellers and users", "DELETE FROM EMPRESA WHERE CODEMP = 1"},
        {"customer with a visit and a machine", "DELETE FROM TABCLIENTE WHERE CODCLI = 1"},
        {"seller with customers", "DELETE FROM TABVENDEDORES WHERE CODVENDEDOR = 1"},
        {"status of a customer", "DELETE FROM TABSTATUS WHERE id = 1"},
        {"model of a machine", "DELETE FROM TABMODELOS WHERE id = 1"},
        {"city of a company", "DELETE FROM TABCIDADE WHERE CODIGO = 1"},
        {"group of a user", "DELETE FROM TABGRPUSUARIO WHERE CODGRPUSU = 1"},
    };
    for (const DeleteCase& c : cases) {
        QSqlQuery q(db());
        EXPECT_FALSE(q.exec(QString::fromLatin1(c.sql))) << c.what;
        // The number tells a refusal over a reference from other errors, such as a wrong table or
        // column name, which would also make exec return false.
        EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("1451")) << c.what;
    }
    // The refused deletes must have left the customer in place.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTE").toInt(), 1);

    // Once nothing refers to it, the same customer goes.
    exec("DELETE FROM TABHISTORICO WHERE CODHIST = 1");
    // The machine has to go as well as the visit, since either one alone would still block the
    // customer's delete with 1451.
    exec("DELETE FROM TABCLIENTEEQUIP WHERE CODIGO = 1");
    exec("DELETE FROM TABCLIENTE WHERE CODCLI = 1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTE").toInt(), 0);
}

} // namespace

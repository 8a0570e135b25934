/*
 * Checks a MySQL schema by running SQL against a test database and looking at what the server
 * stores or refuses: seeded rows, the list of tables to synchronise, the triggers that stamp
 * OFFSEQ and OFFDATE, and the foreign and unique keys. The fixtures share one base with helpers
 * for error numbers and sequence values. Two parameterised suites run one body over arrays of SQL
 * texts, so another table or key is covered by adding an array entry. The trigger and key-check
 * switches are session settings, so they must run on the same connection as the statements they
 * affect.
 */
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using corvane::test::DatabaseTest;

namespace {

class SchemaSalesStockTest : public DatabaseTest {
protected:
    // Runs a statement that must fail; returns the server's error number.
    QString failureOf(const QString& sql) const
    {
        QSqlQuery q(db());
        // A statement that succeeds yields text that equals no error number, so the caller's
        // comparison fails with a readable value.
        if (q.exec(sql))
            return "no error";
        return q.lastError().nativeErrorCode();
    }

    qint64 offseq(const QString& table, const QString& where) const
    {
        // Both arguments are pasted into the SQL unquoted, so they have to be fixed texts from the
        // tests. A NULL sequence converts to 0.
        return scalar("SELECT OFFSEQ FROM " + table + " WHERE " + where).toLongLong();
    }
};

TEST_F(SchemaSalesStockTest, SeedsTheFixedRows)
{
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCFGOFFLINE").toInt(), 1);
    // CONCAT gives NULL as soon as one argument is NULL, so this one comparison also rules out an
    // unset flag.
    EXPECT_EQ(scalar("SELECT CONCAT(TERMINAL, UTILOFFLINE) FROM TABCFGOFFLINE").toString(), "NN");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABTERMINAL WHERE CODTERM = 1").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABFONTEDADOS WHERE CODFONTE = 100000").toInt(), 1);
}

TEST_F(SchemaSalesStockTest, ListsOnlyTablesThatCanBeSynchronised)
{
    // every listed table exists; the ones matched by key have one and carry both marks and triggers
    QSqlQuery q(db());
    // Each subquery counts catalogue entries for one listed name: the table, its two mark columns,
    // its triggers and its primary key, read below as values 2 to 5. A listed table that does not
    // exist stays in the result with a count of 0, where an inner join would drop it. The escaped
    // underscores in the LIKE pattern match literally instead of standing for one character.
    ASSERT_TRUE(q.exec("SELECT T.TABLE_NAME, T.ATTR, "
                       " (SELECT COUNT(*) FROM information_schema.TABLES I WHERE I.TABLE_SCHEMA = DATABASE() "
                       "   AND I.TABLE_NAME = T.TABLE_NAME), "
                       " (SELECT COUNT(*) FROM information_schema.COLUMNS C WHERE C.TABLE_SCHEMA = DATABASE() "
                       "   AND C.TABLE_NAME = T.TABLE_NAME AND C.COLUMN_NAME IN ('OFFSEQ', 'OFFDATE')), "
                       " (SELECT COUNT(*) FROM information_schema.TRIGGERS G WHERE G.TRIGGER_SCHEMA = DATABASE() "
                       "   AND G.EVENT_OBJECT_TABLE = T.TABLE_NAME AND G.TRIGGER_NAME LIKE 'TRG\\_%\\_OFF%'), "
                       " (SELECT COUNT(*) FROM information_schema.TABLE_CONSTRAINTS K "
                       "   WHERE K.CONSTRAINT_SCHEMA = DATABASE() AND K.TABLE_NAME = T.TABLE_NAME "
                       "   AND K.CONSTRAINT_TYPE = 'PRIMARY KEY') "
                       "FROM TABTABELASOFFLINE T ORDER BY T.SEQ"))
        << q.lastError().text().toStdString();
    QStringList faults;
    int listed = 0;
    while (q.next()) {
        ++listed;
        const QString table = q.value(0).toString();
        // This is a substring test, so E, R and A each count as keyed. An empty ATTR matches too
        // and is held to the stricter check.
        const bool keyed = QString("ERA").contains(q.value(1).toString());
        if (q.value(2).toInt() != 1)
            faults << table + ": missing";
        else if (keyed && (q.value(3).toInt() != 2 || q.value(4).toInt() != 2 || q.value(5).toInt() != 1))
            faults << table + ": marks, triggers or key missing";
    }
    // Faults are collected and compared once, so a single run names all the offending tables.
    EXPECT_EQ(faults.join("; ").toStdString(), "");
    // the tables of this schema that laptops write are always there to be listed
    for (const char* table : {"TABCLIEQUIPINTERESSE", "TABPEDIDOVENDA", "TABPEDIDOVENDAITEM", "TABPROTOCOLOS",
                              "TABHISTPROTOCOLO", "TABESTESTOQUEOFFLINE", "TABFONTEDADOS"})
        EXPECT_EQ(scalar(QString("SELECT ATTR FROM TABTABELASOFFLINE WHERE TABLE_NAME = '%1'").arg(table)).toString(),
                  table == QString("TABFONTEDADOS") ? "R" : "A")
            << table;
    // With no rows the catalogue loop finds no faults, so an empty list has to fail by itself.
    EXPECT_GT(listed, 0);
}

// insert creates the row, update changes one of its columns, and row is the condition that finds
// it again. It should match that row alone, because the tests read back a single value.
struct MarkedTable {
    const char* table;
    const char* insert;
    const char* update;
    const char* row;
};

const MarkedTable kMarked[] = {
    {"TABPROTOCOLOS", "INSERT INTO TABPROTOCOLOS (CODPROTOCOLO, NUMREFERENCIA) VALUES (7, 'A')",
     "UPDATE TABPROTOCOLOS SET NUMREFERENCIA = 'B' WHERE CODPROTOCOLO = 7", "CODPROTOCOLO = 7"},
    {"TABESTESTOQUEOFFLINE", "INSERT INTO TABESTESTOQUEOFFLINE (CODESTOFF, CODEMP) VALUES (3, 0)",
     "UPDATE TABESTESTOQUEOFFLINE SET CODEMP = 2 WHERE CODESTOFF = 3", "CODESTOFF = 3"},
    {"TABFONTEDADOS", "INSERT INTO TABFONTEDADOS (CODFONTE, DESCFONTE, PROVIDER) VALUES (5, 'X', 'MySQL')",
     "UPDATE TABFONTEDADOS SET DESCFONTE = 'Y' WHERE CODFONTE = 5", "CODFONTE = 5"},
};

// The base is already a GoogleTest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class OfflineMarksTest : public SchemaSalesStockTest, public ::testing::WithParamInterface<MarkedTable> {};

TEST_P(OfflineMarksTest, MarksInsertsAndUpdatesWithGrowingSequence)
{
    const MarkedTable& t = GetParam();
    // Microseconds since 1970 by the server's clock, the scale OFFSEQ is compared on. Asking the
    // server avoids a difference between its clock and the test machine's.
    const qint64 before = scalar("SELECT CAST(UNIX_TIMESTAMP(NOW(6)) * 1000000 AS SIGNED)").toLongLong();
    exec(t.insert);
    const qint64 inserted = offseq(t.table, t.row);
    EXPECT_GE(inserted, before);
    EXPECT_EQ(scalar(QString("SELECT OFFDATE = CURDATE() FROM %1 WHERE %2").arg(t.table, t.row)).toInt(), 1);

    exec(t.update);
    EXPECT_GT(offseq(t.table, t.row), inserted);

    // a copy from a machine whose clock runs ahead: the next local change still ranks later
    exec("SET @DISABLE_TRIGGERS = 1");
    // Read as microseconds this is 9 billion seconds after 1970, in the year 2255. A stamp taken
    // from the clock alone would be lower, so the last check passes only if the trigger also looks
    // at the old value.
    exec(QString("UPDATE %1 SET OFFSEQ = 9000000000000000 WHERE %2").arg(t.table, t.row));
    // NULL is what an unset user variable reads as, so this restores the starting state.
    exec("SET @DISABLE_TRIGGERS = NULL");
    // The column already holds this value, but MySQL fires row triggers for matched rows even when
    // nothing changes.
    exec(t.update);
    EXPECT_GT(offseq(t.table, t.row), 9000000000000000LL);
}

TEST_P(OfflineMarksTest, LeavesMarksAloneWhileTriggersAreDisabled)
{
    const MarkedTable& t = GetParam();
    // Switched off before the insert, so neither statement stamps the row and 42 with the 2001
    // date must survive the later update.
    exec("SET @DISABLE_TRIGGERS = 1");
    exec(t.insert);
    exec(QString("UPDATE %1 SET OFFSEQ = 42, OFFDATE = '2001-02-03' WHERE %2").arg(t.table, t.row));
    exec(t.update);
    EXPECT_EQ(offseq(t.table, t.row), 42);
    EXPECT_EQ(scalar(QString("SELECT OFFDATE FROM %1 WHERE %2").arg(t.table, t.row)).toString(), "2001-02-03");
    exec("SET @DISABLE_TRIGGERS = NULL");
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, so a table can appear once in the array.
INSTANTIATE_TEST_SUITE_P(Tables, OfflineMarksTest, ::testing::ValuesIn(kMarked),
                         [](const auto& info) { return std::string(info.param.table); });

struct Reference {
    const char* name;
    const char* parent;
    const char* child;
    const char* deleteParent;
};

// Children are written with key checks off, so rows of other registers need not exist.
const Reference kReferences[] = {
    {"ProtocolOccurrence", "INSERT INTO TABPROTOCOLOS (CODPROTOCOLO) VALUES (1)",
     "INSERT INTO TABHISTPROTOCOLO (CODHISTPROTOCOLO, CODPROTOCOLO) VALUES (1, 1)",
     "DELETE FROM TABPROTOCOLOS WHERE CODPROTOCOLO = 1"},
    {"OrderItem",
     "INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI) VALUES (1, CURDATE(), CURTIME(), 1)",
     "INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO) VALUES (1, 1)",
     "DELETE FROM TABPEDIDOVENDA WHERE CODPEDIDO = 1"},
    {"InterestOnOrderItem", "INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI) VALUES (1, 1)",
     "INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODINTERESSE) VALUES (2, 1)",
     "DELETE FROM TABCLIEQUIPINTERESSE WHERE CODIGO = 1"},
    {"PurchaseOrderItem",
     "INSERT INTO TABESTORDENSCOMPRA (codOrdemCompra, codfornecedor, codcli, dataAbertura, CODUSU) "
     "VALUES (1, 1, 1, NOW(), 1)",
     "INSERT INTO TABESTITENSORDEMCOMPRA (coditensOC, codOrdemCompra) VALUES (1, 1)",
     "DELETE FROM TABESTORDENSCOMPRA WHERE codOrdemCompra = 1"},
    {"PaymentTermsOfInvoice", "INSERT INTO TABESTCONDICOESPAGAMENTO (codCondicaoPgto, descricaoCondPgto) VALUES (1, 'A')",
     "INSERT INTO tabestnotasfiscaisentrada (codNFE, numeroNFE, codfornecedor, dataEmissao, vencimento, "
     "codCondicaoPgto) VALUES (1, '1', 1, NOW(), NOW(), 1)",
     "DELETE FROM TABESTCONDICOESPAGAMENTO WHERE codCondicaoPgto = 1"},
    {"GoalPlanDetail", "INSERT INTO TABMETAS (CODMETA, DESCRICAO, DATAINI, DATAFIM) VALUES (1, 'M', CURDATE(), CURDATE())",
     "INSERT INTO TABMETASDETALHE (CODMETA, CODVENDEDOR, CODINDICADOR) VALUES (1, 1, 1)",
     "DELETE FROM TABMETAS WHERE CODMETA = 1"},
};

class ReferenceTest : public SchemaSalesStockTest, public ::testing::WithParamInterface<Reference> {};

TEST_P(ReferenceTest, RefusesDeletingAReferencedRow)
{
    const Reference& r = GetParam();
    exec("SET FOREIGN_KEY_CHECKS = 0");
    exec(r.parent);
    exec(r.child);
    // Turning the checks on again does not validate rows already stored, so dangling references to
    // other registers remain. The delete below needs the checks active to be refused.
    exec("SET FOREIGN_KEY_CHECKS = 1");
    // 1451 is MySQL's refusal to delete a row that a foreign key still points to. A cascading or
    // absent key would give "no error" instead.
    EXPECT_EQ(failureOf(r.deleteParent), "1451");
}

INSTANTIATE_TEST_SUITE_P(Keys, ReferenceTest, ::testing::ValuesIn(kReferences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchemaSalesStockTest, PanelLayoutsGoWithTheirPanel)
{
    exec("INSERT INTO TABUSUPAINEL (IDFORM, CODUSU, NOMEFORM) VALUES (1, 1, 'TfrmPainelPedidoAberto')");
    exec("INSERT INTO TABUSUPAINELCONSULTAS (IDFORM, GRIDNAME) VALUES (1, 'GridConsultaDBTableView1')");
    // Only the panel is deleted, so an empty layout table afterwards shows that the key cascades.
    exec("DELETE FROM TABUSUPAINEL WHERE IDFORM = 1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABUSUPAINELCONSULTAS").toInt(), 0);
}

TEST_F(SchemaSalesStockTest, TakesSynchronisationLogRowsWithoutColumnList)
{
    // Values go in by position, so adding, removing or reordering a column breaks this insert.
    // Reading them back by column name shows that each one landed in its place.
    exec("INSERT INTO TABLOGSINCOFFLINE VALUES (12, '2024-05-06', '08:00:01', '08:10:02', 'P')");
    EXPECT_EQ(scalar("SELECT CONCAT(CODTERM, ' ', DATASINC, ' ', HORASINC_INI, ' ', HORASINC_FIM, ' ', TIPO) "
                     "FROM TABLOGSINCOFFLINE")
                  .toString(),
              "12 2024-05-06 08:00:01 08:10:02 P");
}

TEST_F(SchemaSalesStockTest, KeepsOneStockRowPerProductAndCompany)
{
    exec("SET FOREIGN_KEY_CHECKS = 0");
    exec("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel) VALUES (1, 1, 1)");
    // 1062 is MySQL's duplicate key error. Switching foreign key checks off lets product 1 and
    // company 1 be absent but leaves unique keys in force.
    EXPECT_EQ(failureOf("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel) VALUES (1, 1, 1)"),
              "1062");
    exec("SET FOREIGN_KEY_CHECKS = 1");
}

} // namespace

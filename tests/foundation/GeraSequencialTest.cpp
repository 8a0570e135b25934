/*
 * Checks which keys are drawn for a table and field, through the module's GeraSequencial and, from
 * several threads, through GeradorSequencial. With the offline module in use, a terminal draws
 * inside a range given by its code, and draws made elsewhere keep clear of the terminals' ranges.
 * Drawing writes no row in the target table, so the tests insert the drawn keys themselves. Both
 * the rows present and the keys drawn before decide the next key.
 */
#include "support/ConexoesFixture.h"
#include "GeradorSequencial.h"
#include "DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Caso {
    // Also serves as the gtest name of the case, so it may hold only letters, digits and
    // underscores and must be unique.
    const char* nome;
    bool moduloOffline;
    bool bancoDeTerminal;            // TABCFGOFFLINE.TERMINAL
    std::vector<int> terminais;      // TABTERMINAL codes; serial of code c is c in 8 hex digits
    int serialDestaMaquina;          // this database's serial
    std::vector<qint64> existentes;  // keys already in the table
    bool seqOffline;                 // the caller's offline flag
    std::vector<qint64> esperados;   // successive draws; -1: refused
    QString aviso;                   // the warning of a refused draw
};

// Registered terminals and this machine both get their serials here, so they match when the
// numbers match: 3 gives "00000003", which is terminal 3 if that is registered, while 0xAAAA gives
// "0000AAAA", which belongs to none.
QString serial(int n)
{
    return QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).toUpper();
}

// gtest finds this function through the namespace of Caso and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

// ConexoesTest already is a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class GeraSequencialTabela : public ConexoesTest, public ::testing::WithParamInterface<Caso> {};

} // namespace

TEST_P(GeraSequencialTabela, Draws)
{
    const Caso& c = GetParam();
    exec("CREATE TABLE TESTESEQ (CODIGO BIGINT NOT NULL PRIMARY KEY)");
    exec(QStringLiteral("UPDATE TABCFGOFFLINE SET UTILOFFLINE = '%1', TERMINAL = '%2'")
             .arg(c.moduloOffline ? "S" : "N", c.bancoDeTerminal ? "S" : "N"));
    for (int t : c.terminais)
        exec(QStringLiteral("INSERT INTO TABTERMINAL (CODTERM, SERIALHD) VALUES (%1, '%2')").arg(t).arg(serial(t)));
    for (qint64 k : c.existentes)
        exec(QStringLiteral("INSERT INTO TESTESEQ VALUES (%1)").arg(k));

    // Made after the offline settings and the terminals are in place.
    auto dm = cria(false, serial(c.serialDestaMaquina));
    ASSERT_FALSE(dm->FalhaNaCriacao());
    for (qint64 esperado : c.esperados) {
        const std::optional<qint64> chave = dm->GeraSequencial("TESTESEQ", "CODIGO", c.seqOffline);
        // A refused draw returns no key and shows one warning. The count of 1 covers the whole
        // case, so a case can hold a single refusal.
        if (esperado < 0) {
            EXPECT_FALSE(chave);
            ASSERT_EQ(mensagens.records().size(), 1);
            EXPECT_EQ(mensagens.records()[0].titulo, "Warning");
            EXPECT_EQ(mensagens.records()[0].texto, c.aviso);
            continue;
        }
        ASSERT_TRUE(chave);
        EXPECT_EQ(*chave, esperado);
        // Stored as a caller would do it, so the next draw meets a table that contains this key.
        exec(QStringLiteral("INSERT INTO TESTESEQ VALUES (%1)").arg(*chave));
    }
    // back() needs at least one expected key in every case.
    if (c.esperados.back() >= 0) {
        EXPECT_TRUE(mensagens.records().isEmpty());
    }
}

// Terminal 3 owns 300000 to 399999. Once 399999 is taken its draw is refused, not moved on to
// 400000. Outside a terminal, with the caller's flag true, keys in terminal ranges do not count:
// 100000, 300000 and 300002 lead to 100001. With the flag false the highest key counts: after
// 300005 would come 300006, inside the range of terminal 3, so the draw jumps to 400000, while 41
// simply leads to 42. An unregistered terminal is refused only when the flag is true.
INSTANTIATE_TEST_SUITE_P(
    Casos, GeraSequencialTabela,
    ::testing::Values(
        Caso{"TabelaVazia", false, false, {}, 9, {}, false, {1, 2}, {}},
        Caso{"SemModuloOfflineIgnoraFaixa", false, false, {3}, 3, {7, 120}, true, {121}, {}},
        Caso{"Terminal3Primeiras", true, true, {3}, 3, {}, true, {300000, 300001}, {}},
        Caso{"Terminal3ComChavesCentrais", true, true, {3}, 3, {5, 100004}, true, {300000}, {}},
        Caso{"FaixaEsgotada", true, true, {3}, 3, {300001, 399999}, true, {-1},
             TdmConexoes::MensagemLimiteSequencial()},
        Caso{"CentralAoLadoDasFaixas", true, false, {2, 3}, 0xAAAA, {100000, 300000, 300002}, true, {100001, 100002}, {}},
        Caso{"ChaveSemFaixaPulaFaixasDeTerminais", true, false, {2, 3}, 0xAAAA, {100003, 300005}, false,
             {400000, 400001}, {}},
        Caso{"ChaveSemFaixaAbaixoDasFaixas", true, false, {3}, 0xAAAA, {41}, false, {42}, {}},
        Caso{"TerminalNaoCadastradoRecusa", true, true, {3}, 0xBBBB, {}, true, {-1},
             TdmConexoes::MensagemTerminalNaoCadastrado()},
        Caso{"TerminalNaoCadastradoChaveSemFaixa", true, true, {3}, 0xBBBB, {8}, false, {9}, {}}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

TEST_F(ConexoesTest, GeraSequencialRefusesNamesThatAreNotIdentifiers)
{
    auto dm = cria();
    // Table and field names cannot be bound as parameters, so they become part of the statement,
    // and anything but a plain identifier must throw.
    EXPECT_THROW(dm->GeraSequencial("TABCONFIGURACAO; DROP TABLE TABTERMINAL", "SEQ", false), corvane::db::DbError);
    EXPECT_THROW(dm->GeraSequencial("TABCONFIGURACAO", "SEQ`) FROM x; --", false), corvane::db::DbError);
    EXPECT_TRUE(scalar("SELECT COUNT(*) FROM TABTERMINAL").isValid());
}

// Eight drawers, each with its own connection, drawing and inserting at once.
TEST_F(ConexoesTest, ConcurrentDrawersNeverShareAKey)
{
    exec("CREATE TABLE TESTECONC (CODIGO BIGINT NOT NULL PRIMARY KEY, ORIGEM INT)");
    constexpr int drawers = 8, rows = 500;
    std::atomic<int> failures{0};
    std::vector<std::string> errors(drawers);
    std::vector<std::thread> threads;
    for (int t = 0; t < drawers; ++t)
        threads.emplace_back([&, t] {
            // A Qt connection may be used only in the thread that opened it, and its name is known
            // to the whole program; hence names built from the database and the thread number.
            const QString name = QStringLiteral("drawer%1_%2").arg(database->name()).arg(t);
            {
                // Draws and inserts use separate connections. The inner block destroys these
                // handles and the query before removeDatabase, which otherwise finds the
                // connections still in use.
                QSqlDatabase draw = database->connect(name + "_seq");
                QSqlDatabase work = database->connect(name);
                GeradorSequencial gerador(draw);
                QSqlQuery ins(work);
                ins.prepare("INSERT INTO TESTECONC (CODIGO, ORIGEM) VALUES (:C, :O)");
                try {
                    for (int i = 0; i < rows; ++i) {
                        ins.bindValue(":C", gerador.Proxima("TESTECONC", "CODIGO"));
                        ins.bindValue(":O", t);
                        if (!ins.exec()) {
                            ++failures;
                            // Each thread writes only its own element, and the vector is read
                            // after the joins, so no lock is needed; the shared counter is atomic.
                            errors[t] = ins.lastError().text().toStdString();
                        }
                    }
                } catch (const std::exception& e) {
                    // An exception that left the thread's function would end the whole program, so
                    // it is kept as text and checked after the joins.
                    ++failures;
                    errors[t] = e.what();
                }
            }
            QSqlDatabase::removeDatabase(name + "_seq");
            QSqlDatabase::removeDatabase(name);
        });
    for (auto& th : threads)
        th.join();
    for (const auto& e : errors)
        EXPECT_EQ(e, "");
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT CODIGO) FROM TESTECONC").toInt(), drawers * rows);
    // 8 x 500 = 4000 different keys with 4000 as the highest: none was drawn twice and none was
    // skipped.
    EXPECT_EQ(scalar("SELECT MAX(CODIGO) FROM TESTECONC").toInt(), drawers * rows);
}

// Rows written by a program that does not draw keys still come first, and a key once drawn is
// not drawn again after its row is deleted.
TEST_F(ConexoesTest, RowsWrittenByOtherMeansComeFirstAndDeletedKeysStayDrawn)
{
    exec("CREATE TABLE TESTEMAX (CODIGO BIGINT NOT NULL PRIMARY KEY)");
    exec("INSERT INTO TESTEMAX VALUES (4)");
    auto dm = cria();
    EXPECT_EQ(dm->GeraSequencial("TESTEMAX", "CODIGO", false), 5);
    exec("INSERT INTO TESTEMAX VALUES (5), (6), (20)");
    // The last drawn key is 5 but the table reaches 20, and the higher of the two counts.
    EXPECT_EQ(dm->GeraSequencial("TESTEMAX", "CODIGO", false), 21);
    exec("INSERT INTO TESTEMAX VALUES (21)");
    EXPECT_EQ(dm->GeraSequencial("TESTEMAX", "CODIGO", false), 22);
    exec("DELETE FROM TESTEMAX WHERE CODIGO >= 20");
    // Now the table ends at 6 while 22 was drawn, so 23 follows although no row with 22 was ever
    // inserted.
    EXPECT_EQ(dm->GeraSequencial("TESTEMAX", "CODIGO", false), 23);
    // a new module goes on from the drawn keys
    EXPECT_EQ(cria()->GeraSequencial("TESTEMAX", "CODIGO", false), 24);
}

/*
 * Checks the functions that add a search condition or a row limit to SQL written by a caller. They
 * return text and a value to bind, so everything here runs on strings without a database. The
 * typed text goes only into the value; the SQL just names the parameter. The rest of the caller's
 * statement must come back with its meaning unchanged.
 */
#include "CondicaoPesquisa.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvane::pesquisa;

namespace {

struct CasoFiltro {
    const char* sql;
    const char* filtrada;
};

class Filtro : public ::testing::TestWithParam<CasoFiltro> {};

TEST_P(Filtro, JuntaAoWhereExternoSemMudarOResto)
{
    // The typed "a_" becomes "a!_%": the underscore is escaped to match itself, and the added %
    // makes it a prefix search.
    const auto f = FiltraConsulta(QString::fromUtf8(GetParam().sql), "A.NOME", Comparacao::ComecaPor, "a_", "P");
    EXPECT_EQ(f.sql, QString::fromUtf8(GetParam().filtrada));
    EXPECT_EQ(f.valor, "a!_%");
}

// An existing OR is put in parentheses, since AND binds tighter and would filter only its last
// part. Clauses inside a sub-query are passed over. A UNION has no single WHERE to extend, so it
// is wrapped, and the outer condition can only use the result's column name, X.`NOME`.
INSTANTIATE_TEST_SUITE_P(
    CondicaoPesquisa, Filtro,
    ::testing::Values(
        CasoFiltro{"SELECT A.NOME FROM T A", "SELECT A.NOME FROM T A WHERE A.NOME LIKE :P ESCAPE '!'"},
        CasoFiltro{"SELECT A.NOME FROM T A WHERE A.B = 1 OR A.B = 2 ORDER BY A.NOME;",
                   "SELECT A.NOME FROM T A WHERE (A.B = 1 OR A.B = 2) AND A.NOME LIKE :P ESCAPE '!' ORDER BY A.NOME"},
        CasoFiltro{"SELECT A.NOME FROM T A WHERE A.B IN (SELECT B FROM U WHERE C = 1 OR C = 2) GROUP BY A.NOME",
                   "SELECT A.NOME FROM T A WHERE A.B IN (SELECT B FROM U WHERE C = 1 OR C = 2) AND A.NOME LIKE :P "
                   "ESCAPE '!' GROUP BY A.NOME"},
        CasoFiltro{"SELECT A.NOME, (SELECT MAX(X) FROM U WHERE U.K = A.K ORDER BY 1 LIMIT 1) M FROM T A LIMIT 10",
                   "SELECT A.NOME, (SELECT MAX(X) FROM U WHERE U.K = A.K ORDER BY 1 LIMIT 1) M FROM T A WHERE A.NOME "
                   "LIKE :P ESCAPE '!' LIMIT 10"},
        CasoFiltro{"SELECT A.NOME FROM T A UNION SELECT B.NOME FROM U B ORDER BY 1",
                   "SELECT * FROM (\nSELECT A.NOME FROM T A UNION SELECT B.NOME FROM U B ORDER BY 1\n"
                   "LIMIT 18446744073709551615\n) AS X WHERE X.`NOME` LIKE :P ESCAPE '!'"}));

TEST(CondicaoPesquisa, ComparacoesSobACollationDaColuna)
{
    EXPECT_EQ(MontaCondicao("A.X", Comparacao::Igual, "a%", "P").sql, "A.X = :P");
    EXPECT_EQ(MontaCondicao("A.X", Comparacao::Igual, "a%", "P").valor, "a%");
    // Traced: "!" becomes "!!", "%" becomes "!%", and a bare % is put at each end. An equality, as
    // above, needs no escaping.
    EXPECT_EQ(MontaCondicao("A.X", Comparacao::Contem, "1!%", "P").valor, "%1!!!%%");
    EXPECT_EQ(MontaCondicao("A.X", Comparacao::TerminaPor, "b", "P").valor, "%b");
    // Here the user's text is itself the pattern, so it is passed on unescaped and without an
    // ESCAPE clause.
    EXPECT_EQ(MontaCondicao("A.X", Comparacao::Padrao, "a_%", "P").sql, "A.X LIKE :P");
    EXPECT_EQ(MontaCondicao("A.X", Comparacao::Padrao, "a_%", "P").valor, "a_%");
}

TEST(CondicaoPesquisa, LimitaAsLinhasSemLimiteProprio)
{
    EXPECT_EQ(LimitaLinhas("SELECT A FROM T ORDER BY A;", 50), "SELECT A FROM T ORDER BY A LIMIT 50");
    EXPECT_EQ(LimitaLinhas("SELECT A FROM T LIMIT 5", 50), "SELECT A FROM T LIMIT 5");
    // A LIMIT inside a sub-query does not count as the statement's own, so one is still added.
    EXPECT_EQ(LimitaLinhas("SELECT A FROM T WHERE A IN (SELECT A FROM U LIMIT 3)", 50),
              "SELECT A FROM T WHERE A IN (SELECT A FROM U LIMIT 3) LIMIT 50");
}

} // namespace

#pragma once

#include <QString>

namespace corvane::db {
class Query;
}

// Search conditions built by code for the search frame and the search dialogs: a column that code
// chose, an operator of a fixed list and the typed text as a bound parameter, never spliced.
namespace corvane::pesquisa {

// Padrao: the text is the LIKE pattern as typed ("%" and "_" are wildcards).
enum class Comparacao { Contem, Igual, ComecaPor, TerminaPor, Padrao };

// The text for a LIKE pattern where "%", "_" and the escape character "!" match themselves.
QString EscapaLike(const QString& texto);

struct Condicao {
    QString sql;   // "coluna LIKE :parametro ESCAPE '!'" or "coluna = :parametro"
    QString valor; // the value to bind to the parameter
};
// The column is compared under its own collation (the schema's collations ignore case), so that an
// index on it serves the search. `coluna` is an SQL expression given by code.
Condicao MontaCondicao(const QString& coluna, Comparacao comparacao, const QString& texto,
                       const QString& parametro);

// The joining word, " AND " or " WHERE ", of a condition that the query's macro adds to the select
// it stands in (the query's macros before it expanded; set those first). Throws std::invalid_argument when the query has
// no such macro, or when it stands where a condition cannot go or would not restrict every row:
// outside a FROM clause, after GROUP BY/HAVING/ORDER BY/LIMIT, before its select's WHERE, in places
// that need different joins, or followed by an OR of the same condition.
QString JuncaoNaMacro(corvane::db::Query& query, const QString& macro);

// The caller's select with the condition added to its outer WHERE: "WHERE (its condition) AND
// condition", or "WHERE condition" before its GROUP BY, HAVING, ORDER BY or LIMIT, so that its own
// conditions, sub-queries and columns stay as they are. `coluna` names the column as the select's
// FROM clause knows it ("A.NOMECLI"). A compound select (UNION) is filtered as a whole, by the
// result column that `coluna` names. A trailing ";" is removed.
struct ConsultaFiltrada {
    QString sql;
    QString valor; // the value to bind to the parameter
};
ConsultaFiltrada FiltraConsulta(const QString& sql, const QString& coluna, Comparacao comparacao,
                                const QString& texto, const QString& parametro);

// The select limited to its first `linhas` rows, unless it has a LIMIT of its own.
QString LimitaLinhas(const QString& sql, int linhas);

// The result column an expression such as "A.NOMECLI" or "`B`.`CIDADE`" names: "NOMECLI", "CIDADE".
QString NomeColunaResultado(const QString& expressao);

} // namespace corvane::pesquisa

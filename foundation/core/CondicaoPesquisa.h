#pragma once

#include <QString>

// Search conditions built by code for the search frame and the search dialogs: a column that code
// chose, an operator of a fixed list and the typed text as a bound parameter, never spliced.
namespace corvane::pesquisa {

enum class Comparacao { Contem, Igual, ComecaPor, TerminaPor };

// The text for a LIKE pattern where "%", "_" and the escape character "!" match themselves.
QString EscapaLike(const QString& texto);

struct Condicao {
    QString sql;   // "UPPER(coluna) LIKE UPPER(:parametro) ESCAPE '!'" or "UPPER(coluna) = UPPER(:parametro)"
    QString valor; // the value to bind to the parameter
};
// Both sides upper-cased. `coluna` is an SQL expression given by code.
Condicao MontaCondicao(const QString& coluna, Comparacao comparacao, const QString& texto,
                       const QString& parametro);

// "SELECT * FROM (sql) AS X": a filter on X keeps the meaning of the caller's own conditions. A
// top-level ORDER BY of the caller stays in force (the server drops it from a derived table
// otherwise); a trailing ";" is removed.
QString EnvolveConsulta(const QString& sql);

// The result column an expression such as "A.NOMECLI" or "`B`.`CIDADE`" names: "NOMECLI", "CIDADE".
QString NomeColunaResultado(const QString& expressao);

} // namespace corvane::pesquisa

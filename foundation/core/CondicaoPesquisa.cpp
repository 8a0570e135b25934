/*
 * Adds a search condition to SQL text that already exists. The condition is built with a named
 * parameter and its value travels beside the SQL, never inside it. It enters a query in one of two
 * ways: through a macro, where the tokens around the macro decide between WHERE and AND, or by
 * splitting plain text before its closing clauses and rebuilding it. Both ways depend on tracking
 * parentheses, so that the clauses of a subquery are not taken for those of the outer select.
 */
#include "CondicaoPesquisa.h"

#include "Query.h"
#include "SqlText.h"
#include "Statement.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane::pesquisa {

namespace SqlText = corvane::db::SqlText;
using namespace Qt::Literals::StringLiterals;
using SqlText::Token;

namespace {

constexpr QChar kEscape = u'!';
const QChar kMarcador(0xFDD0); // a non-character: never part of SQL text

// The comparison is case-sensitive, so the word must arrive in capitals like those of the lists.
bool eUma(const QString& palavra, std::initializer_list<QLatin1StringView> palavras)
{
    if (palavra.isEmpty())
        return false;
    for (QLatin1StringView p : palavras)
        if (palavra == p)
            return true;
    return false;
}

// The outer select of a text: where its WHERE's condition starts, where its closing clauses (GROUP BY,
// HAVING, WINDOW, ORDER BY, LIMIT, FOR UPDATE, LOCK) start, whether it is compound and has a LIMIT.
struct Externo {
    qsizetype fimWhere = -1;
    qsizetype cauda = -1;
    bool composto = false;
    bool limite = false;
};

Externo externo(const QString& sql)
{
    Externo e;
    // Without a closing clause the tail starts at the end of the text, so the head is the whole
    // query.
    e.cauda = sql.size();
    int nivel = 0;
    bool from = false;
    bool fechado = false;
    for (const Token& t : SqlText::tokens(sql)) {
        if (t.kind == Token::Open) {
            ++nivel;
        } else if (t.kind == Token::Close) {
            --nivel;
        } else if (t.kind == Token::Word && nivel == 0) {
            const QString p = SqlText::keywordOf(sql, t);
            if (eUma(p, {"UNION"_L1, "INTERSECT"_L1, "EXCEPT"_L1})) {
                e.composto = true;
            } else if (p == "FROM"_L1) {
                from = true;
            } else if (p == "WHERE"_L1 && !fechado) {
                e.fimWhere = t.end;
            } else if (from && eUma(p, {"GROUP"_L1, "HAVING"_L1, "WINDOW"_L1, "ORDER"_L1, "LIMIT"_L1, "FOR"_L1, "LOCK"_L1})) {
                // Only the first closing clause sets the tail: in "ORDER BY A LIMIT 5" it starts
                // at ORDER, while the LIMIT is still noted below.
                if (!fechado)
                    e.cauda = t.begin;
                fechado = true;
                if (p == "LIMIT"_L1)
                    e.limite = true;
            }
        }
    }
    return e;
}

// Drops the blanks after the last code of the text, unless a comment follows it.
void cortaBrancos(QString& sql)
{
    const QList<Token> ts = SqlText::tokens(sql);
    const qsizetype fim = ts.isEmpty() ? 0 : ts.back().end;
    if (QStringView(sql).mid(fim).trimmed().isEmpty())
        sql.truncate(fim);
}

QString semPontoEVirgula(const QString& sql)
{
    // Clauses are appended to this text or parentheses put around it, so a final semicolon would
    // cut the statement short. Trimming inside the loop also removes a run such as "; ;".
    QString s = sql.trimmed();
    while (s.endsWith(u';'))
        s = s.chopped(1).trimmed();
    return s;
}

// "SELECT * FROM (sql) AS X": a top-level ORDER BY of the caller stays in force (the server drops it
// from a derived table otherwise).
QString envolve(const QString& sql)
{
    QString inner = sql;
    const Externo e = externo(inner);
    const QList<Token> ts = SqlText::tokens(inner);
    bool ordenado = false;
    for (qsizetype i = 0; i + 1 < ts.size(); ++i)
        if (ts[i].is(inner, QLatin1StringView("ORDER")) && ts[i + 1].is(inner, QLatin1StringView("BY")))
            ordenado = true;
    // A LIMIT of the caller's is kept, as a second one would be a syntax error.
    if (ordenado && !e.limite)
        inner += QStringLiteral("\nLIMIT 18446744073709551615");
    // The line breaks keep a "--" comment at the end of the inner text from swallowing the closing
    // parenthesis.
    return QStringLiteral("SELECT * FROM (\n%1\n) AS X").arg(inner);
}

// What has been seen so far at one level of parentheses; JuncaoNaMacro keeps a stack of these.
struct Escopo {
    bool from = false;
    bool where = false;
    bool fechado = false; // GROUP BY, HAVING, ORDER BY, LIMIT or WINDOW already came
    bool marcado = false; // the macro came in this select
};

[[noreturn]] void semLugar(const QString& macro, const QString& detalhe)
{
    throw std::invalid_argument(
        QStringLiteral("The query cannot take the condition of the macro %1: %2").arg(macro, detalhe).toStdString());
}

} // namespace

// Makes typed wildcards literal for a LIKE with ESCAPE '!'. The escape character is itself
// escaped, so "5%!" becomes "5!%!!".
QString EscapaLike(const QString& texto)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == u'%' || c == u'_' || c == kEscape)
            out += kEscape;
        out += c;
    }
    return out;
}

// The column goes into the SQL as it stands, so it must be a valid column expression. Padrao
// leaves the wildcards in the text active, while Contem, ComecaPor and TerminaPor escape them:
// Contem with "5%" gives the value "%5!%%".
Condicao MontaCondicao(const QString& coluna, Comparacao comparacao, const QString& texto,
                       const QString& parametro)
{
    const QString par = u':' + parametro;
    switch (comparacao) {
    case Comparacao::Igual: return {coluna + QStringLiteral(" = ") + par, texto};
    case Comparacao::Padrao: return {coluna + QStringLiteral(" LIKE ") + par, texto};
    case Comparacao::Contem: return {coluna + QStringLiteral(" LIKE ") + par + QStringLiteral(" ESCAPE '!'"), u'%' + EscapaLike(texto) + u'%'};
    case Comparacao::ComecaPor: return {coluna + QStringLiteral(" LIKE ") + par + QStringLiteral(" ESCAPE '!'"), EscapaLike(texto) + u'%'};
    case Comparacao::TerminaPor: return {coluna + QStringLiteral(" LIKE ") + par + QStringLiteral(" ESCAPE '!'"), u'%' + EscapaLike(texto)};
    }
    return {};
}

QString JuncaoNaMacro(corvane::db::Query& query, const QString& macro)
{
    if (!query.macros().contains(macro))
        semLugar(macro, QStringLiteral("the macro is missing"));
    // The join depends on what comes before the macro: the macros after it are left out (they
    // join after it). The macro stands as an added condition, so that the parentheses around the
    // condition before it fall as they will in the query.
    bool depois = false;
    const QString sql = SqlText::expandMacros(query.sql(), [&](const QString& nome) {
        if (nome.compare(macro, Qt::CaseInsensitive) == 0) {
            depois = true;
            return QStringLiteral(" AND ") + kMarcador;
        }
        const corvane::db::Macro* m = depois ? nullptr : query.macros().find(nome);
        return m ? m->expansion() : QString();
    });

    // the same text gives the same join: searches repeat it
    thread_local QHash<QString, QString> juncoes;
    // The key is the expanded text with the marker in it, so a macro expanding differently before
    // the marker gets its own entry. Being per thread, the cache needs no lock.
    if (const auto it = juncoes.constFind(sql); it != juncoes.constEnd())
        return *it;

    std::vector<Escopo> pilha(1);
    std::optional<bool> comWhere;
    const QList<Token> ts = SqlText::tokens(sql);
    for (qsizetype k = 0; k < ts.size(); ++k) {
        const Token& t = ts[k];
        // Fetched anew for each token, because opening or closing a parenthesis changes the top of
        // the stack and may move its contents.
        Escopo& e = pilha.back();
        if (t.kind == Token::Open) {
            pilha.emplace_back();
        } else if (t.kind == Token::Close) {
            // The outermost level is never removed, so a stray closing parenthesis cannot empty
            // the stack.
            if (pilha.size() > 1)
                pilha.pop_back();
        } else if (t.kind == Token::Symbol) {
            if (sql[t.begin] == kMarcador) {
                // A parenthesis opens a level with no FROM of its own, so a macro inside a merely
                // parenthesised condition is refused here as well.
                if (!e.from)
                    semLugar(macro, QStringLiteral("the macro is outside a FROM clause"));
                if (e.fechado)
                    semLugar(macro, QStringLiteral("the macro comes after GROUP BY, HAVING, ORDER BY or LIMIT"));
                // The caller gets a single join for every occurrence of the macro; one select with
                // a WHERE and another without cannot share it.
                if (comWhere && *comWhere != e.where)
                    semLugar(macro, QStringLiteral("the macro stands in places that need different joins"));
                comWhere = e.where;
                e.marcado = true;
            } else if (e.marcado && !e.fechado && sql[t.begin] == u'|' && k + 1 < ts.size()
                       && ts[k + 1].begin == t.end && sql[t.end] == u'|') {
                semLugar(macro, QStringLiteral("an OR follows the macro in its condition"));
            }
        } else if (t.kind == Token::Word) {
            const QString p = SqlText::keywordOf(sql, t);
            if (p == "FROM"_L1) {
                e.from = true;
            } else if (p == "WHERE"_L1) {
                // The join would already have been chosen as WHERE, giving the select two of them.
                if (e.marcado)
                    semLugar(macro, QStringLiteral("the macro comes before its select's WHERE"));
                e.where = true;
            } else if (eUma(p, {"GROUP"_L1, "HAVING"_L1, "ORDER"_L1, "LIMIT"_L1, "WINDOW"_L1})) {
                e.fechado = true;
            } else if (eUma(p, {"UNION"_L1, "INTERSECT"_L1, "EXCEPT"_L1})) {
                // The next select starts at the same depth with nothing seen yet; comWhere is kept
                // so that its join can be compared.
                e = Escopo{};
            } else if (e.marcado && !e.fechado && eUma(p, {"OR"_L1, "XOR"_L1})) {
                // AND binds tighter than OR: in "A AND condition OR B", rows matching B would
                // escape the condition.
                semLugar(macro, QStringLiteral("an OR follows the macro in its condition"));
            }
        }
    }
    if (!comWhere)
        semLugar(macro, QStringLiteral("the macro is missing"));
    const QString juncao = *comWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    // Searches can produce ever new texts, so the cache is emptied at 256 entries to bound its
    // size.
    if (juncoes.size() >= 256)
        juncoes.clear();
    // Refused texts throw before this point and are therefore examined again on each call.
    juncoes.insert(sql, juncao);
    return juncao;
}

ConsultaFiltrada FiltraConsulta(const QString& sql, const QString& coluna, Comparacao comparacao,
                                const QString& texto, const QString& parametro)
{
    const QString base = semPontoEVirgula(sql);
    const Externo e = externo(base);
    if (e.composto) {
        // A condition appended to a compound query would reach only its last select, so the whole
        // result is wrapped and filtered. Outside the wrapping only result names exist, so
        // "C.NOME" is looked up as NOME in X.
        const Condicao c = MontaCondicao(
            QStringLiteral("X.") + corvane::db::quoteIdentifier(NomeColunaResultado(coluna)), comparacao, texto,
            parametro);
        return {envolve(base) + QStringLiteral(" WHERE ") + c.sql, c.valor};
    }
    const Condicao c = MontaCondicao(coluna, comparacao, texto, parametro);
    // The condition goes between head and tail: "SELECT A FROM T ORDER BY A" filtered with Igual
    // on T.B and parameter P becomes "SELECT A FROM T WHERE T.B = :P ORDER BY A".
    QString cabeca = base.left(e.cauda);
    if (e.fimWhere >= 0) {
        SqlText::groupOpenCondition(cabeca);
        cortaBrancos(cabeca);
        cabeca += QStringLiteral(" AND ");
    } else {
        cortaBrancos(cabeca);
        cabeca += QStringLiteral(" WHERE ");
    }
    cabeca += c.sql;
    if (e.cauda < base.size())
        cabeca += u' ' + base.mid(e.cauda);
    return {cabeca, c.valor};
}

QString LimitaLinhas(const QString& sql, int linhas)
{
    const QString base = semPontoEVirgula(sql);
    // An outer LIMIT wins even when it is larger: "LIMIT 500" stays with linhas at 100.
    if (externo(base).limite)
        return base;
    return base + QStringLiteral(" LIMIT ") + QString::number(linhas);
}

QString NomeColunaResultado(const QString& expressao)
{
    QString nome = expressao.trimmed();
    const qsizetype ponto = nome.lastIndexOf(u'.');
    if (ponto >= 0)
        nome = nome.mid(ponto + 1);
    // The size test keeps a lone backtick from counting as both opening and closing quote. Doubled
    // backticks inside are undone, so "C.`A``B`" gives "A`B".
    if (nome.size() >= 2 && nome.startsWith(u'`') && nome.endsWith(u'`'))
        nome = nome.mid(1, nome.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    return nome;
}

} // namespace corvane::pesquisa

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane::db {

// Lexing of SQL text as MariaDB reads it: quoted strings ('', "", ``, with backslash escapes),
// comments (-- , #, /* */), `:NAME` parameters and `&NAME` macros outside them.
namespace SqlText {

// Names of the `:NAME` parameters in order of appearance, repeats included.
QStringList parameterNames(const QString& sql);

// The text with every `:NAME` replaced by "?", and the names in bind order.
struct Positional {
    QString sql;
    QStringList names;
};
Positional toPositional(const QString& sql);

// Names of the `&NAME` macros in order of first appearance.
QStringList macroNames(const QString& sql);

// The text with every `&NAME` replaced by what `valueOf` gives for NAME. A value that begins with
// the word AND joins the condition of the WHERE, ON or HAVING clause it stands in: that clause's
// condition so far is kept together in parentheses when it holds an OR ("WHERE A = 1 OR A = 2 &M"
// with " AND B = 3" gives "WHERE (A = 1 OR A = 2) AND B = 3"), so that the OR never takes the added
// term alone.
QString expandMacros(const QString& sql, const std::function<QString(const QString&)>& valueOf);

// A piece of code outside strings and comments: a word (letters, digits, "_", "$"), "(", ")", or
// any other character on its own.
struct Token {
    enum Kind { Word, Open, Close, Symbol };
    Kind kind;
    qsizetype begin;
    qsizetype end;
    bool is(const QString& sql, QLatin1StringView word) const
    {
        return kind == Word && QStringView(sql).mid(begin, end - begin).compare(word, Qt::CaseInsensitive) == 0;
    }
};
QList<Token> tokens(const QString& sql);
// The word in upper case when it can be a keyword (2 to 13 characters, a letter first), else empty.
QString keywordOf(const QString& sql, const Token& t);

// Where the condition of the WHERE, ON or HAVING clause open at the end of the text starts (just
// after its keyword), in the innermost select or parenthesis; -1 when no such clause is open there.
qsizetype openConditionStart(const QString& sql);
// Puts that condition into parentheses when it holds an OR, XOR or "||" outside parentheses, ready
// for " AND ..." to follow; nothing when no condition is open.
void groupOpenCondition(QString& sql);

// When a quoted string or a comment starts at i, the index just after it; otherwise i.
qsizetype skipLiteral(const QString& s, qsizetype i);

// Statements of a script, split at the delimiter (";" unless a `DELIMITER` line changes it),
// without the delimiter; statements holding only blanks and comments are dropped.
QStringList splitStatements(const QString& script);

} // namespace SqlText
} // namespace corvane::db

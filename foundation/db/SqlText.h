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

// The text with every `&NAME` replaced by what `valueOf` gives for NAME.
QString expandMacros(const QString& sql, const std::function<QString(const QString&)>& valueOf);

// When a quoted string or a comment starts at i, the index just after it; otherwise i.
qsizetype skipLiteral(const QString& s, qsizetype i);

// Statements of a script, split at the delimiter (";" unless a `DELIMITER` line changes it),
// without the delimiter; statements holding only blanks and comments are dropped.
QStringList splitStatements(const QString& script);

} // namespace SqlText
} // namespace corvane::db

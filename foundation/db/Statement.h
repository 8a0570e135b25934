#pragma once

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

namespace corvane::db {

// Sees every statement a dataset, script or procedure call sends: the text with "?" and its values.
using StatementHook = std::function<void(const QString& sql, const QVariantList& binds)>;

// Runs one statement: prepared with positional binds when there are values, else sent as is.
// Results come at high precision: DECIMAL and DOUBLE columns arrive as the server's text (read them
// with columnValue). Throws DbError carrying the server's code and text and `shownSql` (or `sql`).
QSqlQuery execStatement(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {},
                        const StatementHook& hook = {}, const QString& shownSql = {});

// How a result column's values are kept: DECIMAL as the server's exact text, DOUBLE and FLOAT as doubles.
enum class ColumnKind { Other, Decimal, Floating };
ColumnKind columnKind(const QSqlField& field);
QVariant columnValue(const QVariant& value, ColumnKind kind);
// Column `i` of the current row of a query that execStatement ran.
QVariant columnValue(const QSqlQuery& query, int i);

// `name` or `schema`.`name` with backticks, for identifiers that code supplies.
QString quoteIdentifier(const QString& name);

} // namespace corvane::db

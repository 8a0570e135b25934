#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

namespace corvane::db {

// Sees every statement a dataset, script or procedure call sends: the text with "?" and its values.
using StatementHook = std::function<void(const QString& sql, const QVariantList& binds)>;

// Runs one statement: prepared with positional binds when there are values, else sent as is.
// Throws DbError carrying the server's code and text and `shownSql` (or `sql`).
QSqlQuery execStatement(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {},
                        const StatementHook& hook = {}, const QString& shownSql = {});

// `name` or `schema`.`name` with backticks, for identifiers that code supplies.
QString quoteIdentifier(const QString& name);

} // namespace corvane::db

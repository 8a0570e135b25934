#pragma once

#include "Connection.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QString>
#include <QVariantHash>
#include <QVariantList>
#include <functional>
#include <optional>

namespace corvane::db {

// Sees every statement a dataset, script or procedure call sends: the text with "?" and its values.
using StatementHook = std::function<void(const QString& sql, const QVariantList& binds)>;

// Runs one statement: prepared with positional binds when there are values, else sent as is.
// Results come at high precision: DECIMAL and DOUBLE columns arrive as the server's text (read them
// with columnValue). Throws DbError carrying the server's code and text and `shownSql` (or `sql`);
// a lost server is told to the connection's watch first.
QSqlQuery execStatement(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {},
                        const StatementHook& hook = {}, const QString& shownSql = {},
                        StatementKind kind = StatementKind::Exec);

// A statement with `:NAME` values (user text always travels as a value), prepared once and run as
// often as needed; it is prepared anew after its connection was reopened. Failures throw DbError.
class SqlCommand {
public:
    SqlCommand(QSqlDatabase db, const QString& sql);
    SqlCommand(const SqlCommand&) = delete;
    SqlCommand& operator=(const SqlCommand&) = delete;

    SqlCommand& bind(const QString& name, const QVariant& value);
    SqlCommand& bind(const QVariantHash& values);

    // Rows the statement touched (found rows where the connection asks for them).
    int exec();
    // The first column of the first row; invalid when there is no row.
    QVariant scalar();
    std::optional<QVariantList> firstRow();
    QList<QVariantList> rows();
    // The id the server gave the last insert (or LAST_INSERT_ID(expr)); invalid when none.
    QVariant lastInsertId() const;

private:
    QSqlQuery& run();

    QSqlDatabase m_db;
    QString m_sql;
    QString m_positional;
    QStringList m_names;
    QVariantHash m_values; // by upper-case name
    QSqlQuery m_query;
    QVariant m_lastId;
    bool m_prepared = false;
    quint64 m_generation = 0;
};

// One-shot forms: `values` by parameter name.
int execSql(const QSqlDatabase& db, const QString& sql, const QVariantHash& values = {});
QVariant scalarSql(const QSqlDatabase& db, const QString& sql, const QVariantHash& values = {});
QList<QVariantList> rowsSql(const QSqlDatabase& db, const QString& sql, const QVariantHash& values = {});
// A statement without values, built by code, sent as text in one round trip: the first column of
// its first row (a prepared one costs a reset and an execute each run).
QVariant scalarText(const QSqlDatabase& db, const QString& sql);
QVariantList firstRowText(const QSqlDatabase& db, const QString& sql); // empty when no row

// How a result column's values are kept: DECIMAL as the server's exact text, DOUBLE and FLOAT as doubles.
enum class ColumnKind { Other, Decimal, Floating };
ColumnKind columnKind(const QSqlField& field);
QVariant columnValue(const QVariant& value, ColumnKind kind);
// Column `i` of the current row of a query that execStatement ran.
QVariant columnValue(const QSqlQuery& query, int i);

// `name` or `schema`.`name` with backticks, for identifiers that code supplies.
QString quoteIdentifier(const QString& name);

} // namespace corvane::db

#pragma once

#include "Params.h"
#include "Statement.h"

#include <QSqlDatabase>
#include <QStringList>

namespace corvane::db {

// Several statements run in order; `:NAME` parameters bind in each. The first failure stops the
// run with a DbError naming the failing statement.
class Script {
public:
    explicit Script(const QSqlDatabase& db = QSqlDatabase::database());

    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    Params& params() { return m_params; }
    Param& param(const QString& name) { return m_params[name]; }
    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }

    QStringList statements() const;
    void execute();

private:
    QSqlDatabase m_db;
    QString m_sql;
    Params m_params;
    StatementHook m_hook;
};

} // namespace corvane::db

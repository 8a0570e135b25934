/*
 * Splits a script into statements and sends them one at a time, each with its named parameters
 * turned into positional binds; execute opens no transaction itself, so it does not undo the
 * statements before a failure.
 */
#include "Script.h"

#include "SqlText.h"

namespace corvane::db {

Script::Script(const QSqlDatabase& db)
    : m_db(db)
{
}

void Script::setSql(const QString& sql)
{
    m_sql = sql;
    QStringList names;
    for (const QString& s : statements())
        names << SqlText::parameterNames(s);
    m_params.reshape(names);
}

QStringList Script::statements() const { return SqlText::splitStatements(m_sql); }

void Script::execute()
{
    for (const QString& statement : statements()) {
        const SqlText::Positional p = SqlText::toPositional(statement);
        QVariantList binds;
        for (const QString& name : p.names)
            binds << m_params.valueOf(name);
        execStatement(m_db, p.sql, binds, m_hook, statement);
    }
}

} // namespace corvane::db

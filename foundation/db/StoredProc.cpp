/*
 * Calls a stored procedure in up to three statements: SET fills session variables, CALL passes
 * them, and SELECT reads the OUT and INOUT ones back into the parameters. doOpen does this work
 * and runs prepare() first when the parameter list has not been read since the last name change.
 * The variables live in the server session, so all the steps need the same connection.
 */
#include "StoredProc.h"

#include "DatasetError.h"

#include <QSqlRecord>

namespace corvane::db {

StoredProc::StoredProc(QObject* parent)
    : StoredProc(QSqlDatabase::database(), parent)
{
}

StoredProc::StoredProc(const QSqlDatabase& db, QObject* parent)
    : Dataset(parent), m_db(db)
{
    setReadOnly(true);
}

void StoredProc::setProcName(const QString& name)
{
    close();
    m_proc = name;
    m_prepared = false;
}

void StoredProc::prepare()
{
    const qsizetype dot = m_proc.indexOf(u'.');
    // Backticks are removed because the names are compared as values here. Without a dot the
    // schema stays empty and is bound as NULL, so that COALESCE falls back to the current
    // database.
    const QString schema = dot < 0 ? QString() : m_proc.left(dot).remove(u'`');
    const QString name = (dot < 0 ? m_proc : m_proc.mid(dot + 1)).remove(u'`');
    QSqlQuery q = execStatement(
        m_db,
        QStringLiteral("SELECT PARAMETER_NAME, PARAMETER_MODE FROM information_schema.PARAMETERS "
                       "WHERE SPECIFIC_SCHEMA = COALESCE(?, DATABASE()) AND SPECIFIC_NAME = ? "
                       "AND ROUTINE_TYPE = 'PROCEDURE' AND ORDINAL_POSITION > 0 ORDER BY ORDINAL_POSITION"),
        {schema.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(schema), name}, m_hook);
    QStringList names;
    QList<ParamDirection> directions;
    while (q.next()) {
        names << q.value(0).toString();
        const QString mode = q.value(1).toString().toUpper();
        directions << (mode == u"OUT" ? ParamDirection::Out : mode == u"INOUT" ? ParamDirection::InOut : ParamDirection::In);
    }
    // Checked before reshape takes over the server's list, so a misspelt parameter is reported by
    // name.
    for (qsizetype i = 0; i < m_params.size(); ++i)
        if (!names.contains(m_params.at(i).name(), Qt::CaseInsensitive))
            throw DatasetError(QStringLiteral("O procedimento %1 não tem o parâmetro '%2'").arg(m_proc, m_params.at(i).name()));
    m_params.reshape(names);
    for (qsizetype i = 0; i < names.size(); ++i)
        m_params.at(i).setDirection(directions[i]);
    // Set last: after a failure above, the next open reads the list again.
    m_prepared = true;
}

void StoredProc::execProc()
{
    close();
    open();
}

void StoredProc::doOpen()
{
    if (m_proc.isEmpty())
        throw DatasetError(QStringLiteral("Nome do procedimento não informado"));
    if (!m_prepared)
        prepare();
    QStringList vars, sets, outs;
    QVariantList inValues;
    // Variables are numbered by position. For IN, OUT, INOUT the SET fills p1 and p3, the CALL
    // names p1, p2 and p3, and the SELECT reads p2 and p3.
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        const Param& p = m_params.at(i);
        const QString var = QStringLiteral("@corvane_p%1").arg(i + 1);
        vars << var;
        if (p.direction() != ParamDirection::Out) {
            sets << var + QStringLiteral(" = ?");
            inValues << p.value();
        }
        if (p.direction() != ParamDirection::In)
            outs << var;
    }
    if (!sets.isEmpty())
        execStatement(m_db, QStringLiteral("SET ") + sets.join(QStringLiteral(", ")), inValues, m_hook);
    {
        // The query ends with this block, so its result is released before the SELECT below uses
        // the same connection.
        QSqlQuery call = execStatement(
            m_db, QStringLiteral("CALL %1(%2)").arg(quoteIdentifier(m_proc), vars.join(QStringLiteral(", "))), {},
            m_hook);
        if (call.isSelect()) {
            setFieldsFrom(call.record());
            fetchFrom(call);
        } else {
            setFieldsFrom(QSqlRecord());
        }
    }
    if (outs.isEmpty())
        return;
    QSqlQuery read = execStatement(m_db, QStringLiteral("SELECT ") + outs.join(QStringLiteral(", ")), {}, m_hook);
    if (read.next()) {
        // k counts columns of the SELECT, not parameters: in the IN, OUT, INOUT case, the third
        // parameter takes column 1.
        int k = 0;
        for (qsizetype i = 0; i < m_params.size(); ++i)
            if (m_params.at(i).direction() != ParamDirection::In)
                m_params.at(i).setValue(columnValue(read, k++));
    }
}

} // namespace corvane::db

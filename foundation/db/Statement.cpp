/*
 * Sends SQL through Qt's SQL classes and turns results and failures into plain values and DbError.
 * Statements without names go through execStatement, which prepares only when there are binds;
 * `:NAME` statements go through SqlCommand, whose run() serves exec, scalar, firstRow and rows.
 * Both paths call beforeStatement before testing that the connection is open, and tell
 * statementFailed about a refused statement before throwing. Queries are forward-only, so rows are
 * read once and in order, and values pass through columnValue because high precision delivers
 * floating columns as text.
 */
#include "Statement.h"

#include "DatasetError.h"
#include "DbError.h"
#include "Decimal.h"
#include "SqlText.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

namespace corvane::db {

namespace {

// An exact decimal travels as the server's text.
QVariant bindable(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Decimal>() ? QVariant(v.value<Decimal>().toString()) : v;
}

DbError notOpen(const QString& shown)
{
    return DbError(kErrNotConnected, QStringLiteral("The database connection is not open"), shown);
}

QList<QVariantList> fetchAll(QSqlQuery& q)
{
    QList<QVariantList> out;
    // The width is the same for the whole result, so it is read once instead of per row.
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnValue(q, i);
        out << row;
    }
    return out;
}

} // namespace

QSqlQuery execStatement(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                        const StatementHook& hook, const QString& shownSql, StatementKind kind)
{
    // The hook runs before the connection is tested, so it also sees statements that then fail,
    // and it gets the values before bindable turns a Decimal into text.
    if (hook)
        hook(sql, binds);
    const QString shown = shownSql.isEmpty() ? sql : shownSql;
    beforeStatement(db);
    if (!db.isOpen())
        throw notOpen(shown);
    QSqlQuery q(db);
    // Both settings must precede prepare and exec, since they decide how the driver fetches the
    // result.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : binds)
                q.addBindValue(bindable(v));
            ok = q.exec();
        }
    }
    if (!ok) {
        const DbError e = DbError::fromSqlError(q.lastError(), shown);
        statementFailed(db, e, kind);
        throw e;
    }
    return q;
}

SqlCommand::SqlCommand(QSqlDatabase db, const QString& sql)
    : m_db(std::move(db)), m_sql(sql)
{
    // Parsed once here. A repeated name gets a "?" each time: "A = :X OR B = :X" gives the names
    // X, X, and run() fills both from the one bound value.
    const SqlText::Positional p = SqlText::toPositional(sql);
    m_positional = p.sql;
    m_names = p.names;
}

SqlCommand& SqlCommand::bind(const QString& name, const QVariant& value)
{
    // The colon is optional and case is ignored: ":nome" and "Nome" both end up under NOME, where
    // a later bind replaces the earlier one.
    const QString key = name.startsWith(u':') ? name.mid(1).toUpper() : name.toUpper();
    m_values.insert(key, value);
    return *this;
}

SqlCommand& SqlCommand::bind(const QVariantHash& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        bind(it.key(), it.value());
    return *this;
}

// Values stay in m_values between runs, so a repeated run needs only the changed ones bound. The
// caller reads from the returned m_query and must finish() it.
QSqlQuery& SqlCommand::run()
{
    beforeStatement(m_db);
    if (!m_db.isOpen())
        throw notOpen(m_sql);
    // Read after beforeStatement, which may reopen the connection. A statement prepared in the old
    // server session is unknown to the new one, so a changed generation forces a new prepare.
    const quint64 generation = connectionGeneration(m_db);
    if (!m_prepared || generation != m_generation) {
        m_query = QSqlQuery(m_db);
        m_query.setForwardOnly(true);
        m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!m_query.prepare(m_positional)) {
            const DbError e = DbError::fromSqlError(m_query.lastError(), m_sql);
            m_prepared = false;
            statementFailed(m_db, e, StatementKind::Exec);
            throw e;
        }
        m_prepared = true;
        m_generation = generation;
    }
    for (int i = 0; i < m_names.size(); ++i) {
        // A name never bound is an error, while a name bound to a null value is found here and
        // travels as SQL NULL.
        const auto it = m_values.constFind(m_names[i].toUpper());
        if (it == m_values.constEnd())
            throw DatasetError(QStringLiteral("O parâmetro '%1' não recebeu valor").arg(m_names[i]));
        m_query.bindValue(i, bindable(*it));
    }
    if (!m_query.exec()) {
        const DbError e = DbError::fromSqlError(m_query.lastError(), m_sql);
        // Other errors, such as a duplicate key, leave the prepared statement usable for the next
        // run.
        if (isConnectionLost(e.code()))
            m_prepared = false;
        statementFailed(m_db, e, StatementKind::Exec);
        throw e;
    }
    return m_query;
}

int SqlCommand::exec()
{
    QSqlQuery& q = run();
    // Both results are read before finish(), which makes the query inactive; Qt then reports -1
    // affected rows.
    const int n = q.numRowsAffected();
    m_lastId = q.lastInsertId();
    q.finish();
    return n;
}

QVariant SqlCommand::scalar()
{
    QSqlQuery& q = run();
    const QVariant v = q.next() ? columnValue(q, 0) : QVariant();
    q.finish();
    return v;
}

std::optional<QVariantList> SqlCommand::firstRow()
{
    QSqlQuery& q = run();
    std::optional<QVariantList> row;
    if (q.next()) {
        // The row exists before its columns are added, so a row of NULLs differs from the empty
        // optional that means no row.
        row.emplace();
        for (int i = 0; i < q.record().count(); ++i)
            row->append(columnValue(q, i));
    }
    q.finish();
    return row;
}

QList<QVariantList> SqlCommand::rows()
{
    QSqlQuery& q = run();
    QList<QVariantList> out = fetchAll(q);
    q.finish();
    return out;
}

QVariant SqlCommand::lastInsertId() const
{
    return m_lastId;
}

int execSql(const QSqlDatabase& db, const QString& sql, const QVariantHash& values)
{
    return SqlCommand(db, sql).bind(values).exec();
}

QVariant scalarSql(const QSqlDatabase& db, const QString& sql, const QVariantHash& values)
{
    return SqlCommand(db, sql).bind(values).scalar();
}

QList<QVariantList> rowsSql(const QSqlDatabase& db, const QString& sql, const QVariantHash& values)
{
    return SqlCommand(db, sql).bind(values).rows();
}

ColumnKind columnKind(const QSqlField& field)
{
    // Tested first because Qt can report a DECIMAL field as double too, and the exact text would
    // then be rounded.
    if (isDecimalColumnType(field.typeID()))
        return ColumnKind::Decimal;
    if (field.metaType().id() == QMetaType::Double || field.metaType().id() == QMetaType::Float)
        return ColumnKind::Floating;
    return ColumnKind::Other;
}

QVariant columnValue(const QVariant& value, ColumnKind kind)
{
    if (kind == ColumnKind::Floating && value.typeId() == QMetaType::QString)
        return value.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(value.toDouble());
    return value;
}

QVariant columnValue(const QSqlQuery& query, int i)
{
    return columnValue(query.value(i), columnKind(query.record().field(i)));
}

QVariant scalarText(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q = execStatement(db, sql);
    return q.next() ? columnValue(q, 0) : QVariant();
}

QVariantList firstRowText(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q = execStatement(db, sql);
    QVariantList row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row << columnValue(q, i);
    return row;
}

// Existing quotes are taken off and put back, so quoting twice does no harm: both shop.item and
// `shop`.`item` give `shop`.`item`.
QString quoteIdentifier(const QString& name)
{
    QStringList parts;
    for (QString part : name.split(u'.')) {
        part = part.trimmed();
        // The length test keeps a lone backtick, which both starts and ends the part, from
        // counting as a pair.
        if (part.startsWith(u'`') && part.endsWith(u'`') && part.size() >= 2)
            part = part.mid(1, part.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
        parts << u'`' + part.replace(u'`', QStringLiteral("``")) + u'`';
    }
    return parts.join(u'.');
}

} // namespace corvane::db

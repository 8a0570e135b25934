#include "Statement.h"

#include "DbError.h"
#include "Decimal.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

namespace corvane::db {

QSqlQuery execStatement(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                        const StatementHook& hook, const QString& shownSql)
{
    if (hook)
        hook(sql, binds);
    const QString shown = shownSql.isEmpty() ? sql : shownSql;
    if (!db.isOpen())
        throw DbError(-1, QStringLiteral("The database connection is not open"), shown);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : binds) // an exact decimal travels as the server's text
                q.addBindValue(v.metaType() == QMetaType::fromType<Decimal>() ? QVariant(v.value<Decimal>().toString()) : v);
            ok = q.exec();
        }
    }
    if (!ok)
        throw DbError::fromSqlError(q.lastError(), shown);
    return q;
}

ColumnKind columnKind(const QSqlField& field)
{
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

QString quoteIdentifier(const QString& name)
{
    QStringList parts;
    for (QString part : name.split(u'.')) {
        part = part.trimmed();
        if (part.startsWith(u'`') && part.endsWith(u'`') && part.size() >= 2)
            part = part.mid(1, part.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
        parts << u'`' + part.replace(u'`', QStringLiteral("``")) + u'`';
    }
    return parts.join(u'.');
}

} // namespace corvane::db

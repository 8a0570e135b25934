/*
 * Runs SQL on a connection, loads the result into the dataset and writes row changes back. Macros
 * expand first, then named parameters become positional binds, and run sends the statement.
 * Opening also records the source table and lists the query under its connection name, where
 * closeAll finds it. A change reaches writeChange, which fills a given statement or generates one
 * from cached table metadata and the key fields. A linked master drives masterRecordChanged, which
 * copies its field values into the parameters and reopens.
 */
#include "Query.h"

#include "DatasetError.h"
#include "DbError.h"
#include "Decimal.h"
#include "SqlText.h"
#include "Transaction.h"

#include <QMutex>
#include <QPointer>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

namespace corvane::db {

namespace {

// The open queries of each connection, so that closing a connection can close them first.
QMutex openMutex;
QHash<QString, QList<QPointer<Query>>>& openQueries()
{
    static QHash<QString, QList<QPointer<Query>>> open;
    return open;
}

// Drops q and entries whose query is already destroyed, then the connection's own entry once its
// list is empty. Takes openMutex itself, so the caller must not hold it.
void forget(const QString& connection, const Query* q)
{
    QMutexLocker lock(&openMutex);
    auto it = openQueries().find(connection);
    if (it == openQueries().end())
        return;
    it->removeIf([q](const QPointer<Query>& p) { return !p || p.data() == q; });
    if (it->isEmpty())
        openQueries().erase(it);
}

} // namespace

Query::~Query()
{
    forget(m_db.connectionName(), this);
}

void Query::closeAll(const QSqlDatabase& db)
{
    // The list is taken out under the lock but closed after it: close reaches doClose, whose
    // forget locks the same non-recursive mutex and would deadlock. A QPointer turns null if
    // closing one query destroys another.
    QList<QPointer<Query>> open;
    {
        QMutexLocker lock(&openMutex);
        open = openQueries().take(db.connectionName());
    }
    for (const QPointer<Query>& q : open)
        if (q)
            q->close();
}

void Query::doClose()
{
    forget(m_db.connectionName(), this);
}

Query::Query(QObject* parent)
    : Query(QSqlDatabase::database(), parent)
{
}

Query::Query(const QSqlDatabase& db, QObject* parent)
    : Dataset(parent), m_db(db)
{
}

void Query::setSql(const QString& sql)
{
    if (active())
        close();
    m_sql = sql;
    // Macros are reshaped first because shapeParams reads their values.
    m_macros.reshape(SqlText::macroNames(sql));
    shapeParams();
}

void Query::shapeParams()
{
    QStringList names = SqlText::parameterNames(m_sql);
    // Fragments can hold parameters of their own, so their names count too, even while the macro
    // is inactive; otherwise reshape would drop those values.
    for (qsizetype i = 0; i < m_macros.size(); ++i)
        names << SqlText::parameterNames(m_macros.at(i).value());
    m_params.reshape(names);
}

QString Query::expandedSql() const
{
    return SqlText::expandMacros(m_sql, [this](const QString& name) {
        const Macro* m = m_macros.find(name);
        return m ? m->expansion() : QString();
    });
}

Query::Bound Query::bind(const QString& text) const
{
    const SqlText::Positional p = SqlText::toPositional(text);
    Bound b{p.sql, {}};
    // One value per occurrence: `A = :X OR B = :X` yields two marks and two binds. An unknown name
    // binds an invalid QVariant.
    for (const QString& name : p.names)
        b.binds << m_params.valueOf(name);
    return b;
}

QSqlQuery Query::run(const QString& sql, const QVariantList& binds, StatementKind kind) const
{
    return execStatement(m_db, sql, binds, m_hook, {}, kind);
}

void Query::doOpen()
{
    const Bound b = bind(expandedSql());
    QSqlQuery q = run(b.sql, b.binds, StatementKind::Open);
    if (!q.isSelect())
        throw DatasetError(QStringLiteral("O comando de %1 não retorna registros").arg(objectName()));
    // Makes tableColumns read the metadata again the next time it is asked about a named table.
    m_columnsOf.clear();
    const QSqlRecord rec = q.record();
    QSet<QString> tables;
    for (int i = 0; i < rec.count(); ++i)
        tables.insert(rec.field(i).tableName());
    // A second table name, even an empty one reported for some column, leaves the source table
    // empty; generated statements then need setUpdateTable.
    m_sourceTable = tables.size() == 1 ? *tables.begin() : QString();
    setFieldsFrom(rec);
    fetchFrom(q);
    // Registered last, so an open that throws adds no entry and the lock is not held while the
    // statement runs.
    QMutexLocker lock(&openMutex);
    QList<QPointer<Query>>& open = openQueries()[m_db.connectionName()];
    if (!open.contains(this))
        open.append(this);
}

int Query::exec()
{
    if (active())
        close();
    const Bound b = bind(expandedSql());
    QSqlQuery q = run(b.sql, b.binds);
    // Qt gives -1 when the count can't be determined.
    m_rowsAffected = q.numRowsAffected();
    return m_rowsAffected;
}

QString Query::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    return m_sourceTable;
}

void Query::setKeyFields(const QString& fields)
{
    m_keyFields.clear();
    for (const QString& f : fields.split(u';', Qt::SkipEmptyParts))
        m_keyFields << f.trimmed();
}

const QSet<QString>& Query::tableColumns() const
{
    const QString table = updateTable();
    // Metadata is cached per table name. An empty name clears it; a table that is not found leaves
    // an empty set, which writeChange reports.
    if (m_columnsOf != table || table.isEmpty()) {
        m_columns.clear();
        m_primaryKey.clear();
        m_columnsOf = table;
        if (!table.isEmpty()) {
            const QSqlRecord rec = m_db.record(table);
            for (int i = 0; i < rec.count(); ++i)
                m_columns.insert(rec.fieldName(i).toUpper());
            const QSqlIndex pk = m_db.primaryIndex(table);
            for (int i = 0; i < pk.count(); ++i)
                m_primaryKey << pk.fieldName(i);
        }
    }
    return m_columns;
}

QStringList Query::keyFieldNames() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    if (updateTable().isEmpty())
        return {};
    // Called for its side effect of filling m_primaryKey.
    tableColumns();
    return m_primaryKey;
}

QHash<int, QVariant> Query::writeChange(const Change& change)
{
    QString sql;
    QVariantList binds;
    int whereFrom = -1; // the key values of a generated update start here
    const QString& given = change.kind == UpdateStatus::Inserted ? m_insertSql
        : change.kind == UpdateStatus::Modified                  ? m_updateSql
                                                                  : m_deleteSql;
    if (!given.isEmpty()) {
        const SqlText::Positional p = SqlText::toPositional(given);
        sql = p.sql;
        for (const QString& name : p.names) {
            // OLD_ID reads the original value of field ID, unless a field is itself named OLD_ID,
            // which then supplies its new value.
            const bool old = name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive) && !findField(name);
            Field* f = findField(old ? name.mid(4) : name);
            if (!f)
                throw DatasetError(QStringLiteral("O parâmetro '%1' de %2 não corresponde a nenhum campo").arg(name, objectName()));
            const QList<QVariant>& from = old ? change.original : change.values;
            binds << (f->index() < from.size() ? from[f->index()] : QVariant());
        }
    } else {
        const QString table = updateTable();
        if (table.isEmpty())
            throw DatasetError(QStringLiteral("%1 não tem tabela de atualização").arg(objectName()));
        const QSet<QString>& columns = tableColumns();
        if (columns.isEmpty())
            throw DatasetError(QStringLiteral("Tabela de atualização '%1' de %2 não encontrada").arg(table, objectName()));
        // Fields with no column of that name in the update table, such as computed ones, are left
        // out of the generated column lists.
        auto writable = [&](const Field* f) { return f->inUpdate() && columns.contains(f->name().toUpper()); };
        auto where = [&](QString& out, QVariantList& values) {
            const QStringList keys = keyFieldNames();
            if (keys.isEmpty())
                throw DatasetError(QStringLiteral("%1 não tem campos chave para gravar").arg(objectName()));
            QStringList parts;
            for (const QString& k : keys) {
                const Field& f = field(k);
                // The key is matched by its values before the change, so a row whose key was
                // edited is still found.
                const QVariant v = change.original.value(f.index());
                // `= NULL` is never true in SQL, so a null key part is tested with IS NULL and
                // adds no bind.
                if (v.isNull()) {
                    parts << quoteIdentifier(f.name()) + QStringLiteral(" IS NULL");
                } else {
                    parts << quoteIdentifier(f.name()) + QStringLiteral(" = ?");
                    values << v;
                }
            }
            out += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
        };
        if (change.kind == UpdateStatus::Inserted) {
            QStringList cols, marks;
            for (Field* f : fields()) {
                const int i = f->index();
                const QVariant v = change.values.value(i);
                // A null that was never assigned is omitted so that the column's database default
                // applies; an explicitly assigned null is sent.
                if (!writable(f) || (!change.assigned.testBit(i) && v.isNull()))
                    continue;
                cols << quoteIdentifier(f->name());
                marks << QStringLiteral("?");
                binds << v;
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdentifier(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        } else if (change.kind == UpdateStatus::Modified) {
            QStringList sets;
            for (Field* f : fields()) {
                const int i = f->index();
                if (!writable(f) || Field::sameValue(change.values.value(i), change.original.value(i)))
                    continue;
                sets << quoteIdentifier(f->name()) + QStringLiteral(" = ?");
                binds << change.values.value(i);
            }
            // No writable field differs, so no statement is sent.
            if (sets.isEmpty())
                return {};
            sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(table), sets.join(QStringLiteral(", ")));
            // Two changed fields and a one-field key give three binds and whereFrom 2, so
            // requireRowFound can rebind just the key value.
            whereFrom = int(binds.size());
            where(sql, binds);
        } else {
            sql = QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(table));
            where(sql, binds);
        }
    }
    QSqlQuery q = run(sql, binds, m_applying ? StatementKind::Apply : StatementKind::Exec);
    if (change.kind == UpdateStatus::Modified && q.numRowsAffected() == 0) {
        // a given statement is checked where the connection counts found rows instead of changed ones
        if (whereFrom >= 0)
            requireRowFound(sql, binds, whereFrom);
        else if (m_db.connectOptions().contains(QStringLiteral("CLIENT_FOUND_ROWS")))
            throw DbError(kErrRowGone, QStringLiteral("The update matched no row"), sql);
    }
    QHash<int, QVariant> back;
    if (change.kind == UpdateStatus::Inserted) {
        const QVariant id = q.lastInsertId();
        if (id.isValid() && id.toLongLong() != 0) {
            Field* nullKey = nullptr;
            int nulls = 0;
            for (const QString& k : keyFieldNames())
                if (Field* f = findField(k); f && change.values.value(f->index()).isNull()) {
                    nullKey = f;
                    ++nulls;
                }
            // The generated id is handed back only if exactly one key field was null; with two the
            // target would be ambiguous, with none the key is already known.
            if (nulls == 1) {
                QVariant v = id;
                if (nullKey->type() != QMetaType::UnknownType)
                    v.convert(QMetaType(nullKey->type()));
                back.insert(nullKey->index(), v);
            }
        }
    }
    return back;
}

// An update that changed nothing either found its row holding the new values already, or found no
// row: another user deleted it (or changed its key) meanwhile.
void Query::requireRowFound(const QString& sql, const QVariantList& binds, int whereFrom) const
{
    // Reuses the WHERE part and its binds: `UPDATE T SET A = ? WHERE ID = ?` is probed with
    // `SELECT COUNT(*) FROM T WHERE ID = ?`.
    const qsizetype at = sql.lastIndexOf(QStringLiteral(" WHERE "));
    const QString probe = QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(quoteIdentifier(updateTable()), sql.mid(at));
    QSqlQuery q = run(probe, binds.mid(whereFrom));
    if (!q.next() || q.value(0).toLongLong() == 0)
        throw DbError(kErrRowGone, QStringLiteral("The update found no row"), sql);
}

void Query::runApply(const std::function<void()>& body)
{
    Transaction t(m_db);
    m_applying = true;
    try {
        body();
    } catch (...) {
        // Reset on both paths, or later single posts would go out as Apply. On a throw, t leaves
        // scope without a commit.
        m_applying = false;
        throw;
    }
    m_applying = false;
    t.commit();
}

void Query::setMaster(Dataset* master, const QString& paramPrefix)
{
    // Stored before linking so that anything linkMaster triggers sees the new prefix.
    m_masterPrefix = paramPrefix;
    linkMaster(master);
}

void Query::masterRecordChanged()
{
    Dataset* m = linkedMaster();
    if (!m)
        return;
    if (!m->active()) {
        close();
        return;
    }
    // Macro values may have changed since the last open. This must also come before pointers into
    // m_params are collected, as reshape replaces the items.
    shapeParams();
    // A closed detail opens even when no value differs.
    bool changed = !active();
    QList<std::pair<Param*, QVariant>> assign;
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        Param& p = m_params.at(i);
        QString name = p.name();
        if (!m_masterPrefix.isEmpty()) {
            // The prefix match is case-sensitive. With prefix M_, parameter M_ID follows field ID,
            // and parameters without the prefix keep their own values.
            if (!name.startsWith(m_masterPrefix))
                continue;
            name = name.mid(m_masterPrefix.size()).trimmed();
        }
        const Field* f = m->findField(name);
        if (!f)
            continue;
        const QVariant v = f->value();
        // A change of type alone also counts as a change.
        if (!Field::sameValue(v, p.value()) || v.typeId() != p.value().typeId())
            changed = true;
        assign.append({&p, v});
    }
    if (!changed)
        return;
    for (auto& [p, v] : assign)
        p->setValue(v);
    close();
    open();
}

} // namespace corvane::db

/*
 * Keeps a process-wide registry, by connection name, of the handlers to run around statements and
 * of a count of reopenings. A statement calls the check before it runs and reports its failure
 * afterwards; only failures that mean a lost connection reach the handler. One mutex guards the
 * registry.
 */
#include "Connection.h"

#include "DbError.h"
#include "Transaction.h"

#include <QHash>
#include <QMutex>

namespace corvane::db {

namespace {

struct Watched {
    ConnectionWatch watch;
    quint64 generation = 0;
};

QMutex mutex;
QHash<QString, Watched>& registry()
{
    static QHash<QString, Watched> watched;
    return watched;
}

// Returns a copy so that handlers run with the mutex released: one that calls reopenConnection
// takes the same non-recursive mutex and would deadlock otherwise. An unregistered name gives
// empty handlers.
ConnectionWatch watchOf(const QSqlDatabase& db)
{
    QMutexLocker lock(&mutex);
    return registry().value(db.connectionName()).watch;
}

} // namespace

bool isConnectionLost(int code)
{
    // server gone away, lost during query, lost at reading the reply, lost the link, idle timeout
    return code == 2006 || code == 2013 || code == 2055 || code == 4031 || code == 1927;
}

bool isServerUnreachable(int code)
{
    // no local socket, no TCP server, unknown host, refused handshake
    return code == 2002 || code == 2003 || code == 2005 || code == 2012;
}

void watchConnection(const QString& connectionName, ConnectionWatch watch)
{
    QMutexLocker lock(&mutex);
    registry()[connectionName].watch = std::move(watch);
}

void unwatchConnection(const QString& connectionName)
{
    QMutexLocker lock(&mutex);
    auto it = registry().find(connectionName);
    if (it != registry().end())
        it->watch = {};
}

void beforeStatement(const QSqlDatabase& db)
{
    const ConnectionWatch w = watchOf(db);
    if (w.beforeStatement)
        w.beforeStatement(db);
}

void statementFailed(const QSqlDatabase& db, const DbError& error, StatementKind kind)
{
    if (!isConnectionLost(error.code()))
        return;
    const ConnectionWatch w = watchOf(db);
    if (w.lost)
        w.lost(error, kind, Transaction::inTransaction(db));
}

bool reopenConnection(QSqlDatabase db)
{
    db.close();
    const bool ok = db.open();
    QMutexLocker lock(&mutex);
    // Counted even when open() fails, since close() has already ended the old session.
    ++registry()[db.connectionName()].generation;
    return ok;
}

quint64 connectionGeneration(const QSqlDatabase& db)
{
    QMutexLocker lock(&mutex);
    return registry().value(db.connectionName()).generation;
}

} // namespace corvane::db

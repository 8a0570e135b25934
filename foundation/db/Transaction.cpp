/*
 * Keeps one depth count per connection name, shared by the whole process under a mutex. The first
 * guard starts the server transaction and becomes the outer one; later guards only raise the
 * depth. An inner rollback marks the shared entry, which makes the outer commit roll back and
 * throw.
 */
#include "Transaction.h"

#include "Connection.h"
#include "DbError.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>

namespace corvane::db {

namespace {

struct OpenTransaction {
    int depth = 0;
    // Once raised it holds until the outer guard ends, even if later inner guards commit.
    bool rollbackOnly = false;
};

QMutex registryMutex;
QHash<QString, OpenTransaction>& registry()
{
    static QHash<QString, OpenTransaction> open;
    return open;
}

} // namespace

Transaction::Transaction(const QSqlDatabase& db)
    : m_db(db)
{
    // Asked before the lock is taken, because inTransaction locks the same non-recursive mutex. A
    // reconnect inside a transaction would lose its uncommitted work.
    if (!inTransaction(m_db))
        beforeStatement(m_db); // may reconnect: only outside a transaction
    QMutexLocker lock(&registryMutex);
    OpenTransaction& t = registry()[m_db.connectionName()];
    if (t.depth == 0) {
        if (!m_db.isOpen() || !m_db.transaction()) {
            registry().remove(m_db.connectionName());
            const QSqlError e = m_db.lastError();
            // Released so that statementFailed runs without the mutex and code it reaches can
            // still call inTransaction.
            lock.unlock();
            if (e.type() == QSqlError::NoError || !m_db.isOpen())
                throw DbError(kErrNotConnected, QStringLiteral("The database connection is not open"),
                              QStringLiteral("START TRANSACTION"));
            const DbError erro = DbError::fromSqlError(e, QStringLiteral("START TRANSACTION"));
            statementFailed(m_db, erro, StatementKind::Transaction);
            throw erro;
        }
        m_outer = true;
        t.rollbackOnly = false;
    }
    ++t.depth;
}

Transaction::~Transaction()
{
    if (!m_done)
        rollback();
}

bool Transaction::inTransaction(const QSqlDatabase& db)
{
    QMutexLocker lock(&registryMutex);
    return registry().value(db.connectionName()).depth > 0;
}

// The caller must hold registryMutex. Setting m_done keeps the destructor from rolling back again.
void Transaction::finish()
{
    m_done = true;
    auto& reg = registry();
    auto it = reg.find(m_db.connectionName());
    if (it != reg.end() && --it->depth <= 0)
        reg.erase(it);
}

void Transaction::commit()
{
    if (m_done)
        return;
    QMutexLocker lock(&registryMutex);
    if (!m_outer) {
        finish();
        return;
    }
    // Read before finish(), which erases the entry when the depth falls to 0.
    const bool rollbackOnly = registry().value(m_db.connectionName()).rollbackOnly;
    finish();
    if (rollbackOnly) {
        m_db.rollback();
        throw DbError(-1, QStringLiteral("Uma etapa da transação falhou; nada foi gravado"), QStringLiteral("COMMIT"));
    }
    if (!m_db.commit()) {
        // Copied before the rollback, which could replace the connection's last error.
        const QSqlError e = m_db.lastError();
        m_db.rollback();
        const DbError erro = DbError::fromSqlError(e, QStringLiteral("COMMIT"));
        lock.unlock();
        statementFailed(m_db, erro, StatementKind::Transaction);
        throw erro;
    }
}

void Transaction::rollback()
{
    if (m_done)
        return;
    QMutexLocker lock(&registryMutex);
    // An inner guard sends nothing to the server; the outer one does the real rollback.
    if (!m_outer) {
        auto it = registry().find(m_db.connectionName());
        if (it != registry().end())
            it->rollbackOnly = true;
        finish();
        return;
    }
    finish();
    m_db.rollback();
}

} // namespace corvane::db

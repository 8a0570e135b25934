#pragma once

#include <QSqlDatabase>

namespace corvane::db {

// A transaction on a connection: begins in the constructor, commit() makes it durable, and the
// destructor rolls it back otherwise (an exception on the way out included). A guard made while
// another is open on the same connection joins it: only the outermost one commits, and an inner
// one that ends without commit makes the outer commit fail and roll back. There is no reconnect.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db = QSqlDatabase::database());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();   // throws DbError when the server refuses; the transaction is then rolled back
    void rollback();
    bool pending() const { return !m_done; }
    bool outermost() const { return m_outer; }

    static bool inTransaction(const QSqlDatabase& db);

private:
    void finish();
    QSqlDatabase m_db;
    bool m_outer = false;
    bool m_done = false;
};

} // namespace corvane::db

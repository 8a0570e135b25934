#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace corvane::db {

class DbError;

// What a statement was doing when the server went away.
enum class StatementKind { Exec, Open, Refresh, Apply, Transaction, Connect };

// A lost or gone server (2006, 2013 and their kin) and a server that cannot be reached (2002, 2003...).
bool isConnectionLost(int code);
bool isServerUnreachable(int code);

// Watching a connection (by its name): `lost` runs when one of its statements finds the server gone,
// with whether a transaction was open; `beforeStatement` runs before each statement and may reopen
// the connection (reopenConnection) or throw. Every statement of the dataset layer goes through them.
struct ConnectionWatch {
    std::function<void(const DbError& error, StatementKind kind, bool inTransaction)> lost;
    std::function<void(const QSqlDatabase& db)> beforeStatement;
};
void watchConnection(const QString& connectionName, ConnectionWatch watch);
void unwatchConnection(const QString& connectionName);

// Called by the layer's statements: the watch's check before, and the lost handler after a failure.
void beforeStatement(const QSqlDatabase& db);
void statementFailed(const QSqlDatabase& db, const DbError& error, StatementKind kind);

// Closes and opens the connection again; prepared statements made before are prepared anew.
bool reopenConnection(QSqlDatabase db);
// Counts the opens of a connection by reopenConnection.
quint64 connectionGeneration(const QSqlDatabase& db);

} // namespace corvane::db

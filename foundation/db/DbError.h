#pragma once

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <stdexcept>

class QSqlQuery;

namespace corvane::db {

// A failure of the database: the server's error number and text, and the statement that failed.
// what() and message() give the text for users, in Portuguese for the common refusals (naming the
// column); serverText() keeps the server's own words for the log.
class DbError : public std::runtime_error {
public:
    DbError(int code, const QString& serverText, const QString& statement = {});

    int code() const { return m_code; }
    const QString& serverText() const { return m_serverText; }
    const QString& statement() const { return m_statement; }
    QString message() const;
    // The server's text and the statement, for the log.
    QString logText() const;
    // A duplicate key (1062) whose refused entry holds `value` (alone, or as one part of a key of
    // several columns).
    bool isDuplicateOf(const QVariant& value) const;
    bool connectionLost() const;

    // The text users read for a code and the server's text.
    static QString userMessage(int code, const QString& serverText);

    static DbError fromSqlError(const QSqlError& error, const QString& statement = {});
    static DbError fromQuery(const QSqlQuery& query);

private:
    int m_code;
    QString m_serverText;
    QString m_statement;
};

// MySQL's refusal to delete a row that other rows still reference.
inline constexpr int kErrRowIsReferenced = 1451;
inline constexpr int kErrNoReferencedRow = 1452;
inline constexpr int kErrDuplicateKey = 1062;
inline constexpr int kErrDataTooLong = 1406;
inline constexpr int kErrBadNull = 1048;
// The row to change was not found: another user deleted it (or changed its key) meanwhile.
inline constexpr int kErrRowGone = 1032;
// The layer's own: the connection is closed.
inline constexpr int kErrNotConnected = -2;
QString rowIsReferencedMessage();
QString rowGoneMessage();
QString connectionLostMessage();
QString serverUnreachableMessage();

} // namespace corvane::db

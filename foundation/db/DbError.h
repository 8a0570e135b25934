#pragma once

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <stdexcept>

class QSqlQuery;

namespace corvane::db {

// A failure of the database: the server's error number and text, and the statement that failed.
class DbError : public std::runtime_error {
public:
    DbError(int code, const QString& serverText, const QString& statement = {});

    int code() const { return m_code; }
    const QString& serverText() const { return m_serverText; }
    const QString& statement() const { return m_statement; }
    // The text shown to users: the 1451 message for a refused delete, else the server's text.
    QString message() const;
    // A duplicate key (1062) whose refused entry holds `value` (alone, or as one part of a key of
    // several columns).
    bool isDuplicateOf(const QVariant& value) const;

    static DbError fromSqlError(const QSqlError& error, const QString& statement = {});
    static DbError fromQuery(const QSqlQuery& query);

private:
    int m_code;
    QString m_serverText;
    QString m_statement;
};

// MySQL's refusal to delete a row that other rows still reference.
inline constexpr int kErrRowIsReferenced = 1451;
inline constexpr int kErrDuplicateKey = 1062;
QString rowIsReferencedMessage();

} // namespace corvane::db

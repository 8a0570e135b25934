#include "DbError.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace corvane::db {

DbError::DbError(int code, const QString& serverText, const QString& statement)
    : std::runtime_error((code == kErrRowIsReferenced ? rowIsReferencedMessage() : serverText).toStdString())
    , m_code(code)
    , m_serverText(serverText)
    , m_statement(statement)
{
}

QString DbError::message() const
{
    return QString::fromStdString(what());
}

bool DbError::isDuplicateOf(const QVariant& value) const
{
    if (m_code != kErrDuplicateKey || value.isNull())
        return false;
    static const QRegularExpression re(QStringLiteral("Duplicate entry '(.*)' for key"));
    const QRegularExpressionMatch m = re.match(m_serverText);
    if (!m.hasMatch())
        return false;
    const QString entry = m.captured(1);
    const QString want = value.toString();
    return entry == want || entry.split(u'-').contains(want);
}

DbError DbError::fromSqlError(const QSqlError& error, const QString& statement)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return DbError(ok ? code : -1, text, statement);
}

DbError DbError::fromQuery(const QSqlQuery& query)
{
    return fromSqlError(query.lastError(), query.lastQuery());
}

QString rowIsReferencedMessage()
{
    return QStringLiteral("Exclusão não permitida pois a tabela possui registros relacionados");
}

} // namespace corvane::db

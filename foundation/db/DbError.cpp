/*
 * Turns a database failure into an exception that carries the code, the server's text and the
 * statement. fromQuery() passes to fromSqlError(), which repairs the text's encoding and builds
 * the error; the constructor then fixes the user's message through userMessage(). Column, key and
 * value names are cut out of the server's English wording, so the patterns here depend on that
 * wording.
 */
#include "DbError.h"

#include "Connection.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringDecoder>

namespace corvane::db {

namespace {

// Gives a null string when the pattern does not match, which callers can test with isEmpty().
QString captured(const QString& text, const QString& pattern, int group = 1)
{
    const QRegularExpression re(pattern);
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(group) : QString();
}

} // namespace

// userMessage() is static, so it can run before the members exist. toStdString() writes UTF-8,
// which message() reads back.
DbError::DbError(int code, const QString& serverText, const QString& statement)
    : std::runtime_error(userMessage(code, serverText).toStdString())
    , m_code(code)
    , m_serverText(serverText)
    , m_statement(statement)
{
}

QString DbError::message() const
{
    return QString::fromStdString(what());
}

QString DbError::logText() const
{
    QString t = QStringLiteral("[ERRO_BD] %1 %2").arg(m_code).arg(m_serverText);
    // simplified() folds line breaks and runs of spaces, so a statement written over several lines
    // takes one line in the log.
    if (!m_statement.isEmpty())
        t += QStringLiteral(" | ") + QString(m_statement).simplified();
    return t;
}

bool DbError::connectionLost() const
{
    return isConnectionLost(m_code);
}

// Codes with a fixed text are answered first, then those that need names from the server's text.
// An unlisted code shows the server's text unchanged.
QString DbError::userMessage(int code, const QString& text)
{
    if (code == kErrRowIsReferenced)
        return rowIsReferencedMessage();
    if (code == kErrRowGone)
        return rowGoneMessage();
    if (isConnectionLost(code))
        return connectionLostMessage();
    if (isServerUnreachable(code) || code == kErrNotConnected)
        return serverUnreachableMessage();
    if (code == kErrNoReferencedRow) {
        // "... FOREIGN KEY (`COL`) REFERENCES `PARENT` (`KEY`)"
        const QString col = captured(text, QStringLiteral("FOREIGN KEY \\(`([^`]+)`"));
        const QString parent = captured(text, QStringLiteral("REFERENCES `([^`]+)`")).toUpper();
        // A server text without the constraint's details names no column, so the general sentence
        // is used.
        if (!col.isEmpty())
            return QStringLiteral("O valor do campo \"%1\" não existe no cadastro relacionado (%2)").arg(col, parent);
        return QStringLiteral("O valor informado não existe no cadastro relacionado");
    }
    if (code == kErrDataTooLong) {
        const QString col = captured(text, QStringLiteral("column '([^']+)'"));
        return QStringLiteral("O valor do campo \"%1\" é maior que o tamanho permitido").arg(col);
    }
    if (code == kErrBadNull) {
        const QString col = captured(text, QStringLiteral("Column '([^']+)'"));
        return QStringLiteral("O campo \"%1\" precisa ser preenchido").arg(col);
    }
    if (code == kErrDuplicateKey) {
        // The greedy group runs to the last "' for key", so a value with a quote inside stays
        // whole: 'D'Avila' gives D'Avila.
        const QString entry = captured(text, QStringLiteral("Duplicate entry '(.*)' for key"));
        QString key = captured(text, QStringLiteral("for key '([^']+)'"));
        // "clientes.PRIMARY" becomes "PRIMARY". Without a dot lastIndexOf() gives -1, so mid(0)
        // keeps the whole name.
        key = key.mid(key.lastIndexOf(u'.') + 1); // MariaDB may give "table.key"
        const QString campo = key.compare(QStringLiteral("PRIMARY"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("chave primária")
            : key;
        return QStringLiteral("Já existe um registro com o valor \"%1\" no campo \"%2\"").arg(entry, campo);
    }
    return text;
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
    // The server joins the parts of a composite key with hyphens: the entry "12-7" matches 12, 7
    // and "12-7" itself.
    return entry == want || entry.split(u'-').contains(want);
}

// The driver reads the server's message as Latin-1, but the server writes it in the connection's
// UTF-8: accented texts (a trigger's message, a duplicate 'São Paulo') are decoded again.
static QString serverTextOf(const QString& text)
{
    // A character above 0xFF cannot come from a Latin-1 reading, so such a text is already
    // decoded, and toLatin1() would lose that character.
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return text;
    const QByteArray bytes = text.toLatin1();
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    // Bytes C3 A3, read as two characters, become "ã". Bytes that are not valid UTF-8 leave the
    // text as it came, and plain ASCII is the same either way.
    return utf8.hasError() ? text : decoded;
}

DbError DbError::fromSqlError(const QSqlError& error, const QString& statement)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString text = error.databaseText().isEmpty() ? error.text() : serverTextOf(error.databaseText());
    // A native code that is missing or not a number becomes -1, which differs from every kErr
    // constant, including kErrNotConnected (-2).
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

QString rowGoneMessage()
{
    return QStringLiteral("O registro foi excluído ou alterado por outro usuário");
}

QString connectionLostMessage()
{
    return QStringLiteral("A conexão com o banco de dados foi perdida. A operação não foi concluída");
}

QString serverUnreachableMessage()
{
    return QStringLiteral("Não foi possível conectar ao banco de dados: o servidor não está acessível");
}

} // namespace corvane::db

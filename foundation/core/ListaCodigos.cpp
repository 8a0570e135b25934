/*
 * Turns text into a list of numeric codes and a list of codes into an SQL condition with one
 * parameter per code, so that the values reach the query as parameters and not as part of its
 * text.
 */
#include "ListaCodigos.h"

#include "Query.h"

#include <QRegularExpression>
#include <QStringList>

std::optional<QList<qint64>> ListaCodigos(const QString& Texto)
{
    // At most 18 digits keep every code inside a qint64, so toLongLong cannot overflow. An empty
    // text, "1,,2" and "1," do not match.
    static const QRegularExpression lista(QStringLiteral("^[0-9]{1,18}(,[0-9]{1,18})*$"));
    const QString codigos = QString(Texto).remove(QLatin1Char(' '));
    if (!lista.match(codigos).hasMatch())
        return std::nullopt;
    QList<qint64> valores;
    for (const QString& c : codigos.split(QLatin1Char(',')))
        valores << c.toLongLong();
    return valores;
}

QString CondicaoLista(corvane::db::Query& Query, const QString& Campo, const QList<qint64>& Codigos)
{
    QStringList marcadores;
    for (int i = 0; i < Codigos.size(); ++i) {
        marcadores << QStringLiteral(":C%1").arg(i);
        Query.param(QStringLiteral("C%1").arg(i)).setValue(Codigos[i]);
    }
    return Campo + QStringLiteral(" IN (") + marcadores.join(QStringLiteral(", ")) + QLatin1Char(')');
}

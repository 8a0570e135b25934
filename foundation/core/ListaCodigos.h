#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace corvane::db {
class Query;
}

// Codes handed over as text by another screen or program: digits separated by commas (blanks
// ignored); nothing for any other text.
std::optional<QList<qint64>> ListaCodigos(const QString& Texto);

// "CAMPO IN (:C0, :C1, ...)" for a query, its parameters set to the codes. Campo is a column name
// that code supplies.
QString CondicaoLista(corvane::db::Query& Query, const QString& Campo, const QList<qint64>& Codigos);

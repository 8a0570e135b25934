#pragma once

#include "Decimal.h"

#include <QString>
#include <QVariant>

namespace corvane::db {

// Display masks as the grids use them, with the Brazilian separators ("." thousands, "," decimals).
namespace DisplayFormat {

// Whether a QMetaType id is one of the integer or floating-point types.
bool isNumberType(int id);

// FormatFloat masks: "0" and "#" digits, "." the decimal point, "," thousands grouping, sections
// "positive;negative;zero", quoted literals. formatFloat("R$ ###,###,##0.00", 1234.5) == "R$ 1.234,50".
QString formatFloat(const QString& mask, double value);
// The same for an exact decimal, rounded half up to the mask's decimals, never through a double:
// formatDecimal("R$ ###,###,##0.00", 1234.50) == "R$ 1.234,50".
QString formatDecimal(const QString& mask, const Decimal& value);

// Date masks in the usual letters, case-insensitive: d dd ddd dddd, m mm mmm mmmm, yy yyyy,
// h hh, n nn (minutes; "m" right after an hour is minutes too), s ss, z zzz; quoted literals.
QString formatDateTime(const QString& mask, const QDateTime& value);
QString formatDate(const QString& mask, const QDate& value);

// The text of a value without a mask: dates "dd/MM/yyyy", numbers with a decimal comma.
QString plainText(const QVariant& value);

// The text of a value under a mask fitting its type (numbers, dates); plainText without a mask.
QString format(const QString& mask, const QVariant& value);

} // namespace DisplayFormat
} // namespace corvane::db

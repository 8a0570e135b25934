/*
 * Gives typed access to one column of whatever record the dataset holds current. A Field stores no
 * record value: a read fetches the dataset's buffer and takes the entry at m_index, while
 * setValue() converts its input to the column's type and hands it to Dataset::setFieldValue().
 * DECIMAL fields take a separate path through decimalValue(), since they are stored as text with a
 * point and must stay exact. Input that cannot be converted throws DatasetError before anything is
 * written.
 */
#include "Field.h"

#include "Dataset.h"
#include "DatasetError.h"
#include "Decimal.h"
#include "DisplayFormat.h"

namespace corvane::db {

Field::Field(Dataset* dataset, const QString& name, QMetaType::Type type, int size)
    : m_dataset(dataset), m_name(name), m_type(type), m_size(size)
{
}

bool Field::isNumeric() const
{
    switch (m_type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool Field::isDateOrTime() const
{
    return m_type == QMetaType::QDate || m_type == QMetaType::QDateTime || m_type == QMetaType::QTime;
}

bool Field::sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Normalizing first lets a char type holding 1 compare as the number 1.
    const QVariant x = normalized(a);
    const QVariant y = normalized(b);
    if (x == y)
        return true;
    const bool xs = x.typeId() == QMetaType::QString, ys = y.typeId() == QMetaType::QString;
    if (xs != ys) { // DECIMAL text against a number
        if (const std::optional<bool> same = sameDecimalValue(x, y))
            return *same;
        // For pairs that sameDecimalValue() does not judge. Both sides must convert, so "abc" does
        // not equal 0.
        bool ok1 = false, ok2 = false;
        const double dx = x.toDouble(&ok1), dy = y.toDouble(&ok2);
        return ok1 && ok2 && dx == dy;
    }
    // Two texts are compared only as text, so "1.5" and "1.50" differ here.
    return false;
}

QVariant Field::normalized(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // A null char type becomes a null int, so the type stays the same with or without a value.
        return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
    default:
        return v;
    }
}

QVariant Field::value() const
{
    const QList<QVariant>* b = m_dataset->currentBuffer();
    // No current record, an unbound field (-1) or a record shorter than the index reads as an
    // invalid variant, which counts as null.
    if (!b || m_index < 0 || m_index >= b->size())
        return {};
    return normalized((*b)[m_index]);
}

bool Field::isNull() const
{
    const QList<QVariant>* b = m_dataset->currentBuffer();
    return !b || m_index < 0 || m_index >= b->size() || (*b)[m_index].isNull();
}

// DECIMAL text comes back with its point, "1234.50"; text() gives the comma form.
QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return DisplayFormat::plainText(v);
    return v.toString();
}

Field& Field::setDecimals(int scale)
{
    if (scale < 0 || scale > Decimal::MaxScale)
        throw DatasetError(QStringLiteral("Escala decimal inválida: %1").arg(scale));
    m_decimals = scale;
    return *this;
}

int Field::asInt() const { return isDecimal() ? int(asLongLong()) : value().toInt(); }

// DECIMAL text is rounded half away from zero, not truncated: "1234.50" gives 1235 and "-0.50"
// gives -1. A plain toLongLong() on such text would fail and give 0.
qlonglong Field::asLongLong() const
{
    if (!isDecimal())
        return value().toLongLong();
    const std::optional<Decimal> d = Decimal::parse(value().toString());
    return d ? d->rounded(0).units() : value().toLongLong();
}

double Field::asDouble() const { return value().toDouble(); }

Decimal Field::asDecimal() const
{
    const QVariant v = value();
    // Callers that must tell null from zero have to ask isNull() first.
    if (v.isNull())
        return Decimal::fromUnits(0, qMax(m_decimals, 0));
    std::optional<Decimal> d;
    // A double is read at 9 decimals (MaxScale / 2), which leaves the 64-bit count room for whole
    // parts up to about 9.2 billion.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        d = Decimal::fromDouble(v.toDouble(), Decimal::MaxScale / 2);
    else
        d = Decimal::parse(v.toString());
    if (!d)
        throw DatasetError(QStringLiteral("'%1' não é um valor válido para o campo %2").arg(v.toString(), displayLabel()));
    return *d;
}

bool Field::asBool() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        // Case and outer spaces are ignored, but the whole text must match: " s " is true, "SIM"
        // is false.
        const QString s = v.toString().trimmed().toUpper();
        return s == u"S" || s == u"T" || s == u"TRUE" || s == u"1" || s == u"Y";
    }
    return v.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

QString Field::displayText() const
{
    if (m_getText)
        return m_getText(*this, true);
    // With an empty mask DisplayFormat would return the stored text with its point, so the comma
    // form is made here. Null is kept out because asDecimal() turns it into 0, which would show
    // "0,00" for an empty value at scale 2.
    if (isDecimal() && m_displayFormat.isEmpty() && !isNull())
        return asDecimal().toTypedString();
    return DisplayFormat::format(m_displayFormat, value());
}

QString Field::text() const
{
    if (m_getText)
        return m_getText(*this, false);
    // The comma form can be given back to setValue(), which reads it through parseTyped().
    if (isDecimal() && !isNull())
        return asDecimal().toTypedString();
    return asString();
}

// Turns accepted input into the text a DECIMAL column stores, with exactly m_decimals decimals. At
// scale 2, "R$ 1.234,50" becomes "1234.50" and the integer 20 becomes "20.00".
QVariant Field::decimalValue(const QVariant& v) const
{
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    std::optional<Decimal> d;
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        d = v.value<Decimal>();
    } else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString s = v.toString().trimmed();
        // Blank text clears the value; the null keeps the string type that DECIMAL values have.
        if (s.isEmpty())
            return QVariant(QMetaType::fromType<QString>());
        d = Decimal::parseTyped(s);
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        d = Decimal::fromDouble(v.toDouble(), m_decimals);
    } else if (DisplayFormat::isNumberType(v.typeId())) {
        bool ok = false;
        const qlonglong whole = v.toLongLong(&ok);
        if (ok)
            d = Decimal::fromUnits(whole, 0);
    }
    // Still empty for text that is no number and for types without a branch above, such as dates.
    if (!d)
        throw DatasetError(QStringLiteral("'%1' não é um valor válido para o campo %2").arg(v.toString(), displayLabel()));
    return d->rounded(m_decimals).toString();
}

void Field::setValue(const QVariant& v)
{
    if (m_readOnly)
        throw DatasetError(QStringLiteral("O campo '%1' não pode ser alterado").arg(m_name));
    if (isDecimal()) {
        m_dataset->setFieldValue(m_index, decimalValue(v));
        return;
    }
    QVariant value = v;
    // DECIMAL fields have already returned, so here the Decimal becomes a double and is then
    // converted to the column's type if that differs.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        value = value.value<Decimal>().toDouble();
    // Nulls, values already of the column's type and fields of unknown type are passed on
    // unconverted.
    if (!value.isNull() && value.typeId() != int(m_type) && m_type != QMetaType::UnknownType) {
        // An emptied editor means null for numbers and dates; a text column keeps its empty
        // string.
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty()
            && (isNumeric() || isDateOrTime())) {
            value = QVariant();
        } else if (value.typeId() == QMetaType::QString && isDateOrTime()) {
            const QString s = value.toString().trimmed();
            // The day-first forms are tried before ISO, with time and then without, so
            // "05/03/2024" is 5 March at the start of the day.
            QDateTime dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            if (!dt.isValid())
                dt = QDate::fromString(s, QStringLiteral("dd/MM/yyyy")).startOfDay();
            if (!dt.isValid())
                dt = QDateTime::fromString(s, Qt::ISODate);
            if (!dt.isValid())
                throw DatasetError(QStringLiteral("'%1' não é uma data válida").arg(s));
            value = m_type == QMetaType::QDate ? QVariant(dt.date()) : QVariant(dt);
        } else {
            QVariant converted = value;
            if (isNumeric() && value.typeId() == QMetaType::QString) {
                QString s = value.toString().trimmed();
                // Only a comma marks typed Brazilian text. Without one the point is the decimal
                // sign, so "1.234" means 1.234, not 1234.
                if (s.contains(u',')) { // "1.234,50"
                    s.remove(u'.');
                    s.replace(u',', u'.');
                }
                converted = QVariant(s);
            }
            // The message quotes v as the caller gave it, not the rewritten text.
            if (!converted.convert(QMetaType(m_type)))
                throw DatasetError(QStringLiteral("'%1' não é um valor válido para o campo %2")
                                       .arg(v.toString(), displayLabel()));
            value = converted;
        }
    }
    m_dataset->setFieldValue(m_index, value);
}

} // namespace corvane::db

/*
 * Exact decimal numbers held as 64-bit units with a scale: 12.50 is 1250 units at scale 2. Text
 * goes through splitNumber() into digit strings and through fromDigits() into units; doubles take
 * the same road through their shortest text. Arithmetic widens to 128 bits, brings both sides to
 * one scale and narrows the result back. Input that cannot be read gives nullopt, while a result
 * beyond 64 bits throws DatasetError.
 */
#include "Decimal.h"

#include "DatasetError.h"

#include <QLocale>
#include <limits>

namespace corvane::db {

namespace {

using Wide = __int128;

// 10^36 still fits in the signed 128-bit type, whose maximum is about 1.7 * 10^38.
constexpr int MaxWideScale = 36;

// Does not check for overflow: n must not exceed 38.
Wide pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

bool fits(Wide v)
{
    return v >= Wide(std::numeric_limits<std::int64_t>::min()) && v <= Wide(std::numeric_limits<std::int64_t>::max());
}

[[noreturn]] void overflow()
{
    throw DatasetError(QStringLiteral("Valor fora do intervalo permitido"));
}

// The way back from 128 bits for the arithmetic: it throws instead of dropping the high bits.
std::int64_t narrow(Wide v)
{
    if (!fits(v))
        overflow();
    return std::int64_t(v);
}

// `units` at `from` decimals brought to `to` decimals.
Wide rescale(Wide units, int from, int to, Decimal::Rounding mode)
{
    // Gaining decimals is exact, so the rounding mode plays no part.
    if (to >= from)
        return units * pow10(to - from);
    const Wide p = pow10(from - to);
    // Division truncates toward zero and the remainder keeps the sign of units. For -125 with one
    // decimal dropped, q is -12, r is -5 and twice equals p (10): HalfUp gives -13, HalfEven keeps
    // the even -12, Down keeps -12.
    Wide q = units / p;
    const Wide r = units % p;
    const Wide twice = (r < 0 ? -r : r) * 2;
    // The sign comes from units because q may be 0: -7 tenths rounded to whole units has q 0 and
    // must still become -1.
    const int sign = units < 0 ? -1 : 1;
    bool up = false;
    switch (mode) {
    case Decimal::Rounding::HalfUp: up = twice >= p; break;
    case Decimal::Rounding::HalfEven: up = twice > p || (twice == p && q % 2 != 0); break;
    case Decimal::Rounding::Down: break;
    }
    if (up)
        q += sign;
    return q;
}

// Holds the magnitude as text, apart from the sign, so any length can be read before a limit is
// applied.
struct Digits {
    bool negative = false;
    QString whole;    // digits before the point
    QString fraction; // digits after it
};

// Sign, digits, point, digits and an optional exponent, the point moved by the exponent.
std::optional<Digits> splitNumber(QStringView text)
{
    text = text.trimmed();
    Digits d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        d.negative = text[i] == u'-';
        ++i;
    }
    bool point = false, any = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit() also accepts digits of other scripts, and fromDigits() subtracts '0' from each
        // character, so only ASCII ones may pass.
        if (c.isDigit() && c.unicode() < 128) {
            (point ? d.fraction : d.whole) += c;
            any = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point is refused, while "5." and ".5" are accepted.
    if (!any)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        bool ok = false;
        const int exponent = text.mid(i + 1).toInt(&ok);
        // The limit on the exponent also bounds the zeros added below.
        if (!ok || exponent > 400 || exponent < -400)
            return std::nullopt;
        QString all = d.whole + d.fraction;
        // The point's new place in the joined digits. "1.25e3" gives "125" with at 4, so one zero
        // is appended: 1250. "1.25e-3" gives at -2, so two zeros go in front: fraction "00125".
        qsizetype at = d.whole.size() + exponent;
        if (at < 0) {
            all.prepend(QString(-at, u'0'));
            at = 0;
        } else if (at > all.size()) {
            all.append(QString(at - all.size(), u'0'));
        }
        d.whole = all.left(at);
        d.fraction = all.mid(at);
    }
    while (d.whole.size() > 1 && d.whole.startsWith(u'0'))
        d.whole.remove(0, 1);
    return d;
}

// The digits at `scale` decimals, the ones beyond rounded by `mode`.
std::optional<Decimal> fromDigits(const Digits& d, int scale, Decimal::Rounding mode)
{
    QString whole = d.whole;
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    QString kept = d.fraction.left(scale);
    kept.append(QString(scale - kept.size(), u'0'));
    const QString all = whole + kept;
    // 38 digits always fit in 128 bits, so the loop below cannot overflow, nor can the later
    // increment.
    if (all.size() > 38)
        return std::nullopt;
    Wide units = 0;
    for (QChar c : all)
        units = units * 10 + (c.unicode() - u'0');
    const QStringView rest = QStringView(d.fraction).mid(qMin(scale, int(d.fraction.size())));
    if (!rest.isEmpty()) {
        // Rounds on the first dropped digit; sticky tells whether anything but zeros follows it.
        // At scale 2 with HalfEven, 0.125 is an exact half and stays 0.12, while 0.1251 goes up to
        // 0.13.
        const int first = rest[0].unicode() - u'0';
        bool sticky = false;
        for (QChar c : rest.mid(1))
            sticky = sticky || c != u'0';
        bool up = false;
        switch (mode) {
        case Decimal::Rounding::HalfUp: up = first >= 5; break;
        case Decimal::Rounding::HalfEven: up = first > 5 || (first == 5 && (sticky || units % 2 != 0)); break;
        case Decimal::Rounding::Down: break;
        }
        if (up)
            ++units;
    }
    // The sign is applied after rounding, so HalfUp moves away from zero, as in rescale(), and
    // before fits(), so the lowest 64-bit value is accepted.
    if (d.negative)
        units = -units;
    if (!fits(units))
        return std::nullopt;
    return Decimal::fromUnits(std::int64_t(units), scale);
}

// Generic code reads a Decimal held by a variant as text or as a number.
const bool conversoesRegistradas = [] {
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    return true;
}();

} // namespace

Decimal Decimal::fromUnits(std::int64_t units, int scale)
{
    if (scale < 0 || scale > MaxScale)
        throw DatasetError(QStringLiteral("Escala decimal inválida: %1").arg(scale));
    return Decimal(units, scale);
}

// Keeps the decimals as written: "1.50" has scale 2. Zeros at the end are cut only beyond
// MaxScale, and other digits beyond it are refused, so nothing is rounded away here.
std::optional<Decimal> Decimal::parse(QStringView text)
{
    std::optional<Digits> d = splitNumber(text);
    if (!d)
        return std::nullopt;
    while (d->fraction.size() > MaxScale && d->fraction.endsWith(u'0'))
        d->fraction.chop(1);
    if (d->fraction.size() > MaxScale)
        return std::nullopt;
    return fromDigits(*d, int(d->fraction.size()), Rounding::Down);
}

std::optional<Decimal> Decimal::parseTyped(QStringView text)
{
    QString s = text.trimmed().toString();
    if (s.startsWith(QStringLiteral("R$")))
        s = s.mid(2).trimmed();
    s.remove(u' ');
    // Dots are grouping only when there is a comma: "R$ 1.234,50" is 1234.50, but "1.234" is one
    // and 234 thousandths. The dots must go before the comma turns into the point.
    if (s.contains(u',')) { // "1.234,50"
        s.remove(u'.');
        s.replace(u',', u'.');
    }
    return parse(s);
}

std::optional<Decimal> Decimal::fromDouble(double value, int scale, Rounding mode)
{
    // value != value catches NaN. The bound of 1e19 is only a coarse filter; fromDigits() applies
    // the exact 64-bit range.
    if (scale < 0 || scale > MaxScale || value != value || value > 1e19 || value < -1e19)
        return std::nullopt;
    // The shortest text that reads back as the same double is what gets rounded: 1.005 at scale 2
    // with HalfUp gives 1.01, though the stored binary value lies slightly below 1.005.
    const QString shortest = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const std::optional<Digits> d = splitNumber(shortest);
    if (!d)
        return std::nullopt;
    return fromDigits(*d, scale, mode);
}

QString Decimal::toString() const
{
    const bool negative = m_units < 0;
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, which has no
    // positive counterpart.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(m_units) : std::uint64_t(m_units);
    QString digits = QString::number(magnitude);
    // Leaves at least one digit before the point: 5 units at scale 2 are padded to "005" and
    // become "0.05".
    if (digits.size() <= m_scale)
        digits.prepend(QString(m_scale + 1 - digits.size(), u'0'));
    if (m_scale > 0)
        digits.insert(digits.size() - m_scale, u'.');
    return negative ? u'-' + digits : digits;
}

// Writes no grouping dots, and parseTyped() reads the result back.
QString Decimal::toTypedString() const
{
    return toString().replace(u'.', u',');
}

double Decimal::toDouble() const
{
    // Reading the exact text rounds once, where converting the units and then dividing could round
    // twice.
    return toString().toDouble();
}

std::int64_t Decimal::truncated() const
{
    // Drops the decimals toward zero: -1.99 gives -1.
    return std::int64_t(Wide(m_units) / pow10(m_scale));
}

Decimal Decimal::rounded(int scale, Rounding mode) const
{
    if (scale < 0 || scale > MaxScale)
        throw DatasetError(QStringLiteral("Escala decimal inválida: %1").arg(scale));
    return Decimal(narrow(rescale(m_units, m_scale, scale, mode)), scale);
}

// The result takes the larger scale: 1.5 + 0.25 adds 150 and 25 units at scale 2, giving 1.75.
Decimal Decimal::operator+(const Decimal& other) const
{
    const int s = qMax(m_scale, other.m_scale);
    return Decimal(narrow(Wide(m_units) * pow10(s - m_scale) + Wide(other.m_units) * pow10(s - other.m_scale)), s);
}

Decimal Decimal::operator-(const Decimal& other) const
{
    return *this + -other;
}

Decimal Decimal::operator-() const
{
    // Widened first, so negating the lowest 64-bit value throws instead of overflowing.
    return Decimal(narrow(-Wide(m_units)), m_scale);
}

Decimal Decimal::operator*(std::int64_t quantity) const
{
    return Decimal(narrow(Wide(m_units) * quantity), m_scale);
}

// Rounds once, from the exact product: 1.25 times 0.5 is 625 units at scale 3, which at scale 2 is
// 0.63 with HalfUp and 0.62 with HalfEven.
Decimal Decimal::times(const Decimal& quantity, int scale, Rounding mode) const
{
    if (scale < 0 || scale > MaxScale)
        throw DatasetError(QStringLiteral("Escala decimal inválida: %1").arg(scale));
    const int productScale = m_scale + quantity.m_scale;
    static_assert(2 * MaxScale <= MaxWideScale);
    const Wide product = Wide(m_units) * Wide(quantity.m_units); // |product| < 2^126
    return Decimal(narrow(rescale(product, productScale, scale, mode)), scale);
}

// Compares values, not their written form: 1.5 and 1.50 come out equal.
std::strong_ordering Decimal::operator<=>(const Decimal& other) const
{
    const int s = qMax(m_scale, other.m_scale);
    const Wide a = Wide(m_units) * pow10(s - m_scale);
    const Wide b = Wide(other.m_units) * pow10(s - other.m_scale);
    return a < b ? std::strong_ordering::less : a > b ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// Reads a variant without rounding. Text must have the point as decimal mark, as parse() takes it,
// not the typed form with a comma. Null, other types and values that do not fit give nullopt.
std::optional<Decimal> decimalOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return Decimal::fromUnits(value.toLongLong(), 0);
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // Unsigned values above the signed 64-bit maximum would turn negative in the cast below.
        if (u > qulonglong(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return Decimal::fromUnits(std::int64_t(u), 0);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::parse(QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest));
    case QMetaType::QString:
        return Decimal::parse(value.toString());
    default:
        return std::nullopt;
    }
}

// Answers only when exactly one side is text, such as "10" against the integer 10, which gives
// true. nullopt means the question is not decided here, not that the values differ.
std::optional<bool> sameDecimalValue(const QVariant& a, const QVariant& b)
{
    const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
    if (aText == bText)
        return std::nullopt;
    const std::optional<Decimal> x = decimalOf(a), y = decimalOf(b);
    if (!x || !y)
        return std::nullopt;
    return *x == *y;
}

bool isDecimalColumnType(int nativeType)
{
    return nativeType == 246; // MYSQL_TYPE_NEWDECIMAL
}

} // namespace corvane::db

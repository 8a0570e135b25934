#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace corvane::db {

// An exact decimal number as the server's DECIMAL columns hold it: a signed 64-bit count of units
// of 10^-scale (cents at scale 2). Arithmetic never passes through a double; a result that does not
// fit throws DatasetError. The text form is the server's ("-1234.50"), which is how values travel
// to and from the database.
class Decimal {
public:
    enum class Rounding {
        HalfUp,   // halves away from zero: 0.125 -> 0.13, -0.125 -> -0.13 (the server's ROUND)
        HalfEven, // halves to the even neighbour: 0.125 -> 0.12, 0.135 -> 0.14
        Down,     // towards zero: 0.129 -> 0.12
    };
    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;
    static Decimal fromUnits(std::int64_t units, int scale);
    static Decimal fromCents(std::int64_t cents) { return fromUnits(cents, 2); }
    // The server's text or a program's literal: optional sign, digits, optional "." and digits,
    // optional exponent. Empty when the text is not such a number or does not fit.
    static std::optional<Decimal> parse(QStringView text);
    // Typed text: "R$ 1.234,50", "1234,5", "-0,30"; a text without a comma is read as parse() does.
    static std::optional<Decimal> parseTyped(QStringView text);
    // The shortest text that reads back as the double, rounded to `scale`.
    static std::optional<Decimal> fromDouble(double value, int scale, Rounding mode = Rounding::HalfUp);

    std::int64_t units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // "-1234.50": the server's text, with exactly scale() decimals.
    QString toString() const;
    // The same with a comma: "-1234,50".
    QString toTypedString() const;
    double toDouble() const;
    // The whole part, truncated towards zero.
    std::int64_t truncated() const;

    // The value at `scale` decimals; more decimals are exact, fewer are rounded by `mode`.
    Decimal rounded(int scale, Rounding mode = Rounding::HalfUp) const;
    Decimal toCents(Rounding mode = Rounding::HalfUp) const { return rounded(2, mode); }

    // Exact sum and difference, at the larger scale of the two.
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    // Amount times a whole quantity, exact.
    Decimal operator*(std::int64_t quantity) const;
    // Amount times a quantity with decimals (litres, hours, a rate), rounded to `scale` by `mode`.
    Decimal times(const Decimal& quantity, int scale, Rounding mode = Rounding::HalfUp) const;

    // By value: 1.5 == 1.50.
    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }
    std::strong_ordering operator<=>(const Decimal& other) const;

private:
    constexpr Decimal(std::int64_t units, int scale) : m_units(units), m_scale(scale) {}
    std::int64_t m_units = 0;
    int m_scale = 0;
};

// A number held by a variant: integers, doubles (their shortest text), Decimal, or the server's
// DECIMAL text. Empty for anything else.
std::optional<Decimal> decimalOf(const QVariant& value);
// Whether a number and the server's DECIMAL text hold the same value (20 and "20.00"); empty when
// the two are not such a pair.
std::optional<bool> sameDecimalValue(const QVariant& a, const QVariant& b);

// Whether a column of this native MySQL type (QSqlField::typeID) is a DECIMAL.
bool isDecimalColumnType(int nativeType);

} // namespace corvane::db

Q_DECLARE_METATYPE(corvane::db::Decimal)

/*
 * Turns numbers and dates into Brazilian-style text under display masks. format() picks the route
 * by the variant's type. Numbers and numeric text end in formatMagnitude(), which splits the mask
 * into sections, chooses one by zero and sign, and lets formatSection() lay out the digits. Dates
 * and times have their mask rewritten for Qt and are printed with a fixed Brazilian locale.
 * Doubles and Decimals share the number code through Magnitude, which rounds only once the mask's
 * count of decimals is known.
 */
#include "DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <functional>

namespace corvane::db::DisplayFormat {

namespace {

// A mask character once the quotes are removed; `literal` keeps a quoted '0' or '.' from being
// read as a placeholder.
struct MaskChar {
    QChar c;
    bool literal;
};

// Splits at ';' outside quotes and marks quoted characters as literals.
QList<QList<MaskChar>> sections(const QString& mask)
{
    // Starts with one empty section, so callers can use secs[0] even for an empty mask.
    QList<QList<MaskChar>> out(1);
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            // Only the kind of quote that opened the text closes it; the other kind inside is kept
            // as a character.
            if (c == quote)
                quote = QChar();
            else
                out.last().append(MaskChar{c, true});
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u';') {
            out.append(QList<MaskChar>());
            continue;
        }
        out.last().append(MaskChar{c, false});
    }
    return out;
}

// A ',' also leading the digits (",0.00") asks for thousands separators.
bool isPlaceholder(const MaskChar& m)
{
    return !m.literal && (m.c == u'0' || m.c == u'#' || m.c == u'.' || m.c == u',');
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A point goes in wherever a multiple of three digits remains: in "1234567" before i = 1
        // and i = 4, giving "1.234.567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += digits[i];
    }
    return out;
}

QString literalText(const QList<MaskChar>& section)
{
    QString s;
    for (const MaskChar& m : section)
        s += m.c;
    return s;
}

// A number's magnitude as text with the given decimals ("1234.50"), and its sign.
struct Magnitude {
    // A function rather than a text, since sections may ask for different decimals and each
    // rounding has to start from the full value.
    std::function<QString(int decimals)> fixed;
    bool negative;
};

Magnitude magnitudeOf(double value)
{
    return {[value](int decimals) { return QString::number(std::fabs(value), 'f', decimals); }, value < 0};
}

Magnitude magnitudeOf(const Decimal& value)
{
    // Half up goes away from zero, so dropping the sign before rounding changes no digit: -0.125
    // and 0.125 both give "0.13".
    const Decimal magnitude = value.isNegative() ? -value : value;
    return {[magnitude](int decimals) { return magnitude.rounded(decimals).toString(); }, value.isNegative()};
}

// Fills the span from the first placeholder to the last and copies the text around it. For "R$
// ###,###,##0.00" and 1234.5 the loop finds minInt 1, minDec 2, maxDec 2 and grouping; fixed(2)
// gives "1234.50", which is then split at the point and grouped.
QString formatSection(const QList<MaskChar>& section, const Magnitude& value)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i)
        if (isPlaceholder(section[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return literalText(section);
    int minInt = 0, minDec = 0, maxDec = 0;
    bool group = false, afterPoint = false;
    for (qsizetype i = first; i <= last; ++i) {
        const MaskChar& m = section[i];
        if (m.literal)
            continue;
        if (m.c == u'.') {
            afterPoint = true;
        } else if (m.c == u',') {
            if (!afterPoint)
                group = true;
        } else if (afterPoint) {
            ++maxDec;
            // The last '0' after the point sets the fewest decimals: "0.0#" gives minDec 1 and
            // maxDec 2, so 1.5 prints "1,5" and 1.25 prints "1,25".
            if (m.c == u'0')
                minDec = maxDec;
        } else if (m.c == u'0') {
            ++minInt;
        }
    }
    const QString fixed = value.fixed(maxDec);
    const qsizetype dot = fixed.indexOf(u'.');
    QString intPart = dot < 0 ? fixed : fixed.left(dot);
    QString frac = dot < 0 ? QString() : fixed.mid(dot + 1);
    while (frac.size() > minDec && frac.endsWith(u'0'))
        frac.chop(1);
    // Without a '0' before the point a zero whole part disappears: "#.##" shows 0.5 as ",5".
    if (intPart == u"0" && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    // Grouping follows the padding, so filler zeros are grouped too: "0,000" shows 7 as "0.007".
    if (group)
        intPart = groupThousands(intPart);
    QString out = literalText(section.mid(0, first)) + intPart;
    if (!frac.isEmpty())
        out += u',' + frac;
    return out + literalText(section.mid(last + 1));
}

// Judges the value as the section would print it: at two decimals 0.004 becomes "0.00" and counts
// as zero, while 0.006 does not.
bool roundsToZero(const QList<MaskChar>& section, const Magnitude& value)
{
    int decimals = 0;
    bool afterPoint = false;
    for (const MaskChar& m : section) {
        if (m.literal)
            continue;
        if (m.c == u'.')
            afterPoint = true;
        else if (afterPoint && (m.c == u'0' || m.c == u'#'))
            ++decimals;
    }
    const QString fixed = value.fixed(decimals);
    for (QChar c : fixed)
        if (c.isDigit() && c != u'0')
            return false;
    return true;
}

QString formatMagnitude(const QString& mask, const Magnitude& value)
{
    const auto secs = sections(mask);
    // Tested before the sign, so -0.004 under "0.00;(0.00);'nil'" shows "nil" and not "(0,00)".
    // The first section's decimals decide what counts as zero.
    if (secs.size() >= 3 && !secs[2].isEmpty() && roundsToZero(secs[0], value))
        return formatSection(secs[2], magnitudeOf(0.0));
    // The section receives the magnitude alone and must bring its own sign: "0.00;(0.00)" shows -5
    // as "(5,00)".
    if (value.negative && secs.size() >= 2 && !secs[1].isEmpty())
        return formatSection(secs[1], value);
    const QString text = formatSection(secs[0], value);
    // The minus goes before the whole text, prefix included ("-R$ 5,00"), and is dropped when the
    // printed digits are all zero, so -0.004 shows "0,00".
    return value.negative && !roundsToZero(secs[0], value) ? u'-' + text : text;
}

// Rewrites the mask one run of equal letters at a time, ignoring case: "DD/MM/YYYY HH:NN" becomes
// "dd/MM/yyyy hh:mm".
QString toQtDateFormat(const QString& mask)
{
    QString out;
    QChar quote;
    // Set by an hour and kept across separators and quoted text, so in "dd/mm hh:mm" the first mm
    // is the month (MM) and the second the minutes (mm). Any other letter run clears it.
    bool lastWasHour = false;
    const qsizetype n = mask.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = mask[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
                out += u'\'';
            } else {
                // Qt writes an apostrophe inside quoted text as two.
                out += c == u'\'' ? QStringLiteral("''") : QString(c);
            }
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += u'\'';
            ++i;
            continue;
        }
        // Must be matched before the letter runs, which would take its 'm' for a month or minutes.
        // With AP present, Qt prints h and hh on the 12-hour clock.
        if (QStringView(mask).mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 5;
            continue;
        }
        const QChar l = c.toLower();
        qsizetype run = 1;
        while (i + run < n && mask[i + run].toLower() == l)
            ++run;
        if (l == u'd') {
            out += run >= 5 ? QStringLiteral("dd/MM/yyyy") : QString(qMin<qsizetype>(run, 4), u'd');
            lastWasHour = false;
        } else if (l == u'm') {
            if (lastWasHour)
                out += QString(qMin<qsizetype>(run, 2), u'm');
            else
                out += QString(qMin<qsizetype>(run, 4), u'M');
            lastWasHour = false;
        } else if (l == u'n') {
            out += QString(qMin<qsizetype>(run, 2), u'm');
            lastWasHour = false;
        } else if (l == u'y') {
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            lastWasHour = false;
        } else if (l == u'h') {
            out += QString(qMin<qsizetype>(run, 2), u'h');
            lastWasHour = true;
        } else if (l == u's') {
            out += QString(qMin<qsizetype>(run, 2), u's');
            lastWasHour = false;
        } else if (l == u'z') {
            out += run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            lastWasHour = false;
        } else if (c.isLetter()) {
            // Letters with no meaning in a mask are quoted, because Qt reads some of them, such as
            // 'a' and 't', as format codes.
            out += u'\'' + QString(run, c) + u'\'';
            lastWasHour = false;
        } else {
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

// Independent of the system's locale, so month and day names come out in Portuguese on any
// machine.
const QLocale& brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

} // namespace

// Bool is left out. The char types count as numbers here, unlike in Field::isNumeric().
bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}


QString formatFloat(const QString& mask, double value)
{
    if (mask.isEmpty())
        return plainText(value);
    return formatMagnitude(mask, magnitudeOf(value));
}

QString formatDecimal(const QString& mask, const Decimal& value)
{
    // Keeps the value's own scale, so 1234.50 shows "1234,50"; as a double the same amount would
    // print "1234,5".
    if (mask.isEmpty())
        return value.toTypedString();
    return formatMagnitude(mask, magnitudeOf(value));
}

QString formatDateTime(const QString& mask, const QDateTime& value)
{
    if (!value.isValid())
        return {};
    return brazil().toString(value, toQtDateFormat(mask));
}

QString formatDate(const QString& mask, const QDate& value)
{
    if (!value.isValid())
        return {};
    // startOfDay() gives the first valid moment of the day, so a date whose midnight is skipped by
    // a clock change still prints.
    return brazil().toString(value.startOfDay(), toQtDateFormat(mask));
}

QString plainText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is taken as "no time given", so only the date is shown.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints "0,3".
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QString::number(value.toInt());
    default:
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return value.value<Decimal>().toTypedString();
        return value.toString();
    }
}

QString format(const QString& mask, const QVariant& value)
{
    if (value.isNull())
        return {};
    if (mask.isEmpty())
        return plainText(value);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return formatDate(mask, value.toDate());
    case QMetaType::QDateTime:
        return formatDateTime(mask, value.toDateTime());
    case QMetaType::QTime:
        // The date only carries the time; a mask with date letters would print it.
        return formatDateTime(mask, QDateTime(QDate(2000, 1, 1), value.toTime()));
    default:
        break;
    }
    if (isNumberType(value.typeId()))
        return formatFloat(mask, value.toDouble());
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return formatDecimal(mask, value.value<Decimal>());
    // DECIMAL columns arrive as text, formatted exactly
    if (const std::optional<Decimal> d = Decimal::parse(value.toString()))
        return formatDecimal(mask, *d);
    // Reached by text Decimal cannot hold, such as a number too large for it, and by ordinary
    // words, which come back unchanged.
    bool ok = false;
    const double d = value.toString().toDouble(&ok);
    return ok ? formatFloat(mask, d) : value.toString();
}

} // namespace corvane::db::DisplayFormat

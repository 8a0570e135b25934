/*
 * Parses report texts with {...} placeholders and visibility conditions, and evaluates them
 * against a row of data. Parsing happens once and gives segments or terms; expand(), value() and
 * holds() then read them for any number of scopes. Conditions use the text parser for their
 * operands, so both follow the same naming rules. Looked-up fields are cached inside the segments
 * even during const calls, so one parsed text must not be evaluated by two threads at once. Page
 * numbers are unknown during expansion and travel as marks until pageText() replaces them.
 */
#include "ReportText.h"

#include "Dataset.h"
#include "Decimal.h"
#include "DisplayFormat.h"
#include "ReportLayout.h"
#include "VarGlobais.h"

#include <QRegularExpression>

namespace corvane::report {

namespace {

// Private-use characters hold the place of the page number and page count. Having no standard
// meaning, they do not clash with ordinary text.
constexpr QChar kPageMark(0xE000);
constexpr QChar kPagesMark(0xE001);

// Lets a value that already carries punctuation take a named mask: 12.345-678 becomes 12345678.
QString digitsOf(const QString& text)
{
    QString d;
    for (QChar c : text)
        if (c.isDigit())
            d += c;
    return d;
}

// Gives the code that FormataCampo() expects, ignoring case. For other masks, the empty one
// included, -1 sends the value on to DisplayFormat.
int namedMask(const QString& mask)
{
    static const QHash<QString, int> kinds{{"fone", 0}, {"cep", 1}, {"cpf", 2}, {"cnpj", 3}, {"celular", 4}};
    return kinds.value(mask.toLower(), -1);
}

} // namespace

QVariant ReportData::parameter(const QString& name) const
{
    // Scans all keys because lookup by key would respect case. A missing name gives an invalid
    // value, which prints as nothing and counts as false.
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString formatValue(const QVariant& value, const QString& mask)
{
    if (value.isNull())
        return {};
    const int named = namedMask(mask);
    if (named >= 0) {
        const QString d = digitsOf(value.toString());
        // A value without digits prints as nothing instead of as an empty pattern.
        return d.isEmpty() ? QString() : FormataCampo(d, named);
    }
    // Without a mask, text keeps the form it came in and is not examined for dates.
    if (!mask.isEmpty() && value.typeId() == QMetaType::QString) {
        // Times, dates and stamps that a view hands over as text take date masks too.
        static const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}(:\\d{2})?$"));
        static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2})?$"));
        // The patterns must match the whole trimmed text, so a sentence that contains a date
        // remains text, as does a stamp with fractions of a second.
        const QString text = value.toString().trimmed();
        if (time.match(text).hasMatch())
            return db::DisplayFormat::format(mask, QTime::fromString(text, Qt::ISODate));
        if (date.match(text).hasMatch())
            return db::DisplayFormat::format(mask, QDate::fromString(text, Qt::ISODate));
        // A space between date and time is replaced to get the ISO form: 2024-05-01 08:30 is read
        // as 2024-05-01T08:30.
        if (stamp.match(text).hasMatch())
            return db::DisplayFormat::format(mask, QDateTime::fromString(QString(text).replace(u' ', u'T'), Qt::ISODate));
    }
    return db::DisplayFormat::format(mask, value);
}

bool isTruthy(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Tested by its own type, since a custom type is not one of the built-in numbers.
    if (v.metaType() == QMetaType::fromType<db::Decimal>())
        return !v.value<db::Decimal>().isZero();
    if (db::DisplayFormat::isNumberType(v.typeId()))
        return v.toDouble() != 0;
    // Blank text, N, F, FALSE and 0 count as false in either case. Other text counts as true, so
    // the text 0.00 is true while the number 0.00 is false.
    const QString t = v.toString().trimmed().toUpper();
    return !t.isEmpty() && t != u"N" && t != u"F" && t != u"FALSE" && t != u"0";
}

ReportText ReportText::parse(const QString& text, const QString& origin)
{
    ReportText t;
    t.m_origin = origin;
    QString literal;
    const auto flush = [&] {
        if (!literal.isEmpty())
            t.m_segments.push_back(Segment{Kind::Literal, literal, {}, {}});
        literal.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A doubled brace stands for the brace itself, so {{x}} prints {x}. This must be tested
        // first, or the pair would be taken for a placeholder or an error.
        if ((c == u'{' || c == u'}') && i + 1 < n && text[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        if (c == u'}')
            throw ReportError(QStringLiteral("%1: \"}\" without \"{\" in \"%2\"").arg(origin, text));
        if (c != u'{') {
            literal += c;
            continue;
        }
        // The first closing brace ends the placeholder, so neither a name nor a mask can contain
        // one.
        const qsizetype close = text.indexOf(u'}', i + 1);
        if (close < 0)
            throw ReportError(QStringLiteral("%1: unclosed \"{\" in \"%2\"").arg(origin, text));
        // The literal text before the placeholder has to be stored first to keep the segments in
        // printing order.
        flush();
        QString body = text.mid(i + 1, close - i - 1).trimmed();
        i = close;
        Segment s;
        // The first bar separates name and mask. The name is trimmed, but a space right after the
        // bar stays in the mask.
        const qsizetype bar = body.indexOf(u'|');
        if (bar >= 0) {
            s.mask = body.mid(bar + 1);
            body = body.left(bar).trimmed();
        }
        if (body.startsWith(u'#')) {
            // The word ends at the first colon and ignores case: #SUM:VALOR gives sum, and VALOR
            // is taken as the field below.
            const QString word = body.mid(1).section(u':', 0, 0).toLower();
            static const QHash<QString, Kind> specials{{"page", Kind::Page},   {"pages", Kind::Pages},
                                                       {"count", Kind::Count}, {"sum", Kind::Sum},
                                                       {"row", Kind::Row},     {"now", Kind::Now}};
            if (!specials.contains(word))
                throw ReportError(QStringLiteral("%1: unknown \"{%2}\"").arg(origin, body));
            s.kind = specials[word];
            if (s.kind == Kind::Sum) {
                s.text = body.section(u':', 1).trimmed();
                if (s.text.isEmpty())
                    throw ReportError(QStringLiteral("%1: \"{#sum:FIELD}\" needs a field").arg(origin));
            }
            // Remembered for the whole text, so that painting can skip the replacement where no
            // page number occurs.
            t.m_pageMarks = t.m_pageMarks || s.kind == Kind::Page || s.kind == Kind::Pages;
        } else if (body.startsWith(u'@')) {
            s.kind = Kind::Param;
            s.text = body.mid(1);
        } else {
            if (body.isEmpty())
                throw ReportError(QStringLiteral("%1: empty \"{}\" in \"%2\"").arg(origin, text));
            s.kind = Kind::Field;
            // Only the first dot separates the dataset. Without a dot the name belongs to
            // whichever dataset the band is printed with.
            const qsizetype dot = body.indexOf(u'.');
            if (dot >= 0) {
                s.dataset = body.left(dot);
                s.text = body.mid(dot + 1);
            } else {
                s.text = body;
            }
        }
        t.m_segments.push_back(s);
    }
    flush();
    return t;
}

QVariant ReportText::valueOf(const Segment& s, const ReportData& data, const ReportScope& scope, db::Field** field)
{
    if (field)
        *field = nullptr;
    if (s.kind == Kind::Param)
        return data.parameter(s.text);
    const db::Dataset* ds = scope.dataset;
    int pos = scope.pos;
    if (!s.dataset.isEmpty()) {
        const db::Dataset* other = data.dataset(s.dataset);
        if (!other)
            throw ReportError(QStringLiteral("Report: no dataset \"%1\" for {%1.%2}").arg(s.dataset, s.text));
        // The scope's position applies to its own dataset only. Another dataset is read at its
        // current record, whose number counts from 1 while positions count from 0.
        if (other != ds)
            pos = other->recNo() - 1; // its current row
        ds = other;
    }
    if (!ds)
        throw ReportError(QStringLiteral("Report: {%1} outside a band with a dataset").arg(s.text));
    // The same text may meet different datasets, for example a page header after a detail row and
    // then after a sub-detail row, so the cached field is valid only for the dataset it was found
    // in.
    if (s.resolvedIn != ds || !s.field) {
        s.field = ds->findField(s.text);
        s.resolvedIn = ds;
        if (!s.field)
            throw ReportError(QStringLiteral("Report: no field \"%1\" in \"%2\"").arg(s.text, ds->objectName()));
    }
    if (field)
        *field = s.field;
    // Checked after the field lookup, so a wrong field name is reported even when the dataset is
    // empty.
    if (pos < 0 || pos >= ds->recordCount())
        return {};
    return ds->valueAt(pos, s.field->index());
}

QString ReportText::fieldText(const Segment& s, const ReportData& data, const ReportScope& scope) const
{
    db::Field* f = nullptr;
    const QVariant v = valueOf(s, data, scope, &f);
    if (!s.mask.isEmpty() || !f)
        return formatValue(v, s.mask);
    // Without a mask the field's own display text is used. That call takes no position, so it runs
    // inside withRecord() for the row in question.
    const db::Dataset& ds = f->dataset();
    const int pos = &ds == scope.dataset ? scope.pos : ds.recNo() - 1;
    if (pos < 0 || pos >= ds.recordCount())
        return {};
    return ds.withRecord(pos, [&] { return f->displayText(); });
}

QString ReportText::expand(const ReportData& data, const ReportScope& scope) const
{
    QString out;
    for (const Segment& s : m_segments) {
        switch (s.kind) {
        case Kind::Literal:
            out += s.text;
            break;
        case Kind::Field:
            out += fieldText(s, data, scope);
            break;
        case Kind::Param:
            out += formatValue(data.parameter(s.text), s.mask);
            break;
        case Kind::Page:
            out += kPageMark;
            break;
        case Kind::Pages:
            out += kPagesMark;
            break;
        case Kind::Count:
            // Counts the rows of the scope's range: 3 to 7 gives 5, and the empty range 0 to -1
            // gives 0.
            out += QString::number(scope.dataset ? qMax(0, scope.last - scope.first + 1) : 0);
            break;
        case Kind::Row:
            out += QString::number(scope.row);
            break;
        case Kind::Now:
            // The time comes from the report data rather than from the clock, so all pages of a
            // run show the same one.
            out += formatValue(data.now, s.mask.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : s.mask);
            break;
        case Kind::Sum: {
            db::Decimal total;
            if (scope.dataset) {
                // Works on a copy moved through each row of the range by position, so no cursor
                // moves. Values that give no decimal are skipped, and an empty range prints a zero
                // total.
                Segment field = s;
                field.kind = Kind::Field;
                for (int p = scope.first; p <= scope.last; ++p) {
                    ReportScope at = scope;
                    at.pos = p;
                    if (const std::optional<db::Decimal> d = db::decimalOf(valueOf(field, data, at, nullptr)))
                        total += *d;
                }
                // Hands the looked-up field back to the original segment; otherwise every
                // expansion would search for it again.
                s.field = field.field;
                s.resolvedIn = field.resolvedIn;
            }
            out += s.mask.isEmpty() ? total.toTypedString() : db::DisplayFormat::formatDecimal(s.mask, total);
            break;
        }
        }
    }
    return out;
}

QVariant ReportText::value(const ReportData& data, const ReportScope& scope) const
{
    // Checked on use and not while parsing, because only here must the text be a single raw value.
    // An image source such as #page parses but fails at this point.
    if (m_segments.size() != 1 || (m_segments[0].kind != Kind::Field && m_segments[0].kind != Kind::Param))
        throw ReportError(QStringLiteral("%1: a value must be one field or parameter").arg(m_origin));
    return valueOf(m_segments[0], data, scope, nullptr);
}

// Works on its own copy of the text, so the expanded original keeps its marks.
QString ReportText::pageText(QString expanded, int page, int pages)
{
    expanded.replace(kPageMark, QString::number(page));
    expanded.replace(kPagesMark, QString::number(pages));
    return expanded;
}

ReportCondition ReportCondition::parse(const QString& text, const QString& origin)
{
    ReportCondition c;
    // The split looks for a lower-case "and" between spaces and ignores quotes, so a compared
    // value cannot contain it. Empty text gives no terms, and such a condition always holds.
    for (QString term : text.split(QStringLiteral(" and "), Qt::SkipEmptyParts)) {
        term = term.trimmed();
        Term t;
        QString operand = term;
        // The order matters: A!=1 also contains "=", which would leave "A!" as the operand if it
        // were tried first.
        static const QStringList ops{QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("=")};
        for (const QString& op : ops) {
            const qsizetype at = term.indexOf(op);
            if (at < 0)
                continue;
            operand = term.left(at).trimmed();
            t.op = op == u"=" ? Term::Op::Equal : Term::Op::NotEqual;
            t.value = term.mid(at + op.size()).trimmed();
            // Quotes are optional and allow an empty value or outer spaces: the value in X = ''
            // becomes empty text.
            if (t.value.size() >= 2 && (t.value.front() == u'\'' || t.value.front() == u'"') &&
                t.value.back() == t.value.front())
                t.value = t.value.mid(1, t.value.size() - 2);
            break;
        }
        // Negation applies only to a term without a comparison: !ACTIVE holds when ACTIVE is
        // false.
        if (t.op == Term::Op::Truthy && operand.startsWith(u'!')) {
            t.op = Term::Op::Falsy;
            operand = operand.mid(1).trimmed();
        }
        if (operand.isEmpty() || operand.contains(u'{') || operand.contains(u' '))
            throw ReportError(QStringLiteral("%1: invalid condition \"%2\"").arg(origin, text));
        t.operand = ReportText::parse(u'{' + operand + u'}', origin);
        // Placeholders such as #row or #count parse without error but are not field or parameter
        // values, so they are refused here.
        if (t.operand.m_segments.size() != 1 || (t.operand.m_segments[0].kind != ReportText::Kind::Field &&
                                                 t.operand.m_segments[0].kind != ReportText::Kind::Param))
            throw ReportError(QStringLiteral("%1: invalid condition \"%2\"").arg(origin, text));
        c.m_terms.push_back(std::move(t));
    }
    return c;
}

// All terms must hold, and the first that fails ends the test, so the terms after it are not
// evaluated.
bool ReportCondition::holds(const ReportData& data, const ReportScope& scope) const
{
    for (const Term& t : m_terms) {
        const QVariant v = ReportText::valueOf(t.operand.m_segments[0], data, scope, nullptr);
        bool ok = false;
        switch (t.op) {
        case Term::Op::Truthy:
            ok = isTruthy(v);
            break;
        case Term::Op::Falsy:
            ok = !isTruthy(v);
            break;
        case Term::Op::Equal:
        case Term::Op::NotEqual: {
            // A boolean is compared as 1 or 0, because its normal text would be true or false.
            const QString left = v.typeId() == QMetaType::Bool ? QString(v.toBool() ? u'1' : u'0')
                                 : v.metaType() == QMetaType::fromType<db::Decimal>() ? v.value<db::Decimal>().toString()
                                                                                      : v.toString();
            bool n1 = false, n2 = false;
            const double a = left.toDouble(&n1), b = t.value.toDouble(&n2);
            // Two numbers are compared by value, so 1.50 equals 1.5. Otherwise the texts must
            // match exactly, case included, and a null value equals empty text.
            const bool equal = (n1 && n2) ? a == b : left == t.value;
            ok = (t.op == Term::Op::Equal) == equal;
            break;
        }
        }
        if (!ok)
            return false;
    }
    return true;
}

} // namespace corvane::report

/*
 * Scans SQL text without fully parsing it, recognising markers, keywords and delimiters outside
 * quoted strings and comments. skipLiteral decides where such a stretch ends, and the scanners
 * rely on it. walk finds parameters or macros and hands the text between them to its caller, which
 * collects names or builds new text. expandMacros also looks back at what it has built, using
 * tokens and openConditionStart, to group a condition before an AND fragment is added.
 * splitStatements cuts a script at the current delimiter.
 */
#include "SqlText.h"

#include <QSet>

namespace corvane::db::SqlText {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }

// A character where a quoted string or a comment can start.
inline bool literalStart(QChar c)
{
    // A cheap filter before skipLiteral; it must list each character skipLiteral reacts to, or
    // that literal would be scanned as code.
    const char16_t u = c.unicode();
    return u == u'\'' || u == u'"' || u == u'`' || u == u'-' || u == u'#' || u == u'/';
}
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// At i a ':' that opens a parameter: not "::", not ":=", followed by a name.
bool isParameterAt(const QString& s, qsizetype i)
{
    if (s[i] != u':' || i + 1 >= s.size())
        return false;
    if (i > 0 && s[i - 1] == u':')
        return false;
    return isNameStart(s[i + 1]);
}

bool isMacroAt(const QString& s, qsizetype i)
{
    if (s[i] != u'&' || i + 1 >= s.size())
        return false;
    // Keeps `a &&b` an operator. A lone & touching a name is a macro, so `a & b` needs its space
    // to stay a bitwise AND.
    if (i > 0 && s[i - 1] == u'&')
        return false;
    return isNameStart(s[i + 1]);
}

qsizetype nameEnd(const QString& s, qsizetype i)
{
    while (i < s.size() && isNameChar(s[i]))
        ++i;
    return i;
}

// Walks the code outside strings and comments; `onMarker` sees each parameter or macro and the text
// between is copied to `out`.
template <typename Marker, typename Copy>
void walk(const QString& s, QChar marker, Marker onMarker, Copy copy)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Start of the text not yet copied; skipped literals stay inside it and reach copy unchanged.
    // For `a=:B c`, copy gets `a=`, onMarker gets `B`, then copy gets the rest.
    qsizetype plain = 0;
    while (i < n) {
        if (literalStart(s[i])) {
            const qsizetype after = skipLiteral(s, i);
            if (after != i) {
                i = after;
                continue;
            }
        }
        const bool hit = marker == u':' ? isParameterAt(s, i) : isMacroAt(s, i);
        if (hit) {
            copy(QStringView(s).mid(plain, i - plain));
            const qsizetype end = nameEnd(s, i + 1);
            onMarker(s.mid(i + 1, end - i - 1));
            i = plain = end;
            continue;
        }
        ++i;
    }
    copy(QStringView(s).mid(plain));
}

} // namespace

// Gives the index after the string or comment starting at i, or i itself when none starts there,
// which callers test. Unterminated ones run to the end. i must be inside s.
qsizetype skipLiteral(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
        qsizetype j = i + 1;
        while (j < n) {
            // A backslash escapes the next character in single and double quotes but not in
            // backticks. The step may pass n, hence the plain return of n below.
            if (s[j] == u'\\' && c != u'`') {
                j += 2;
                continue;
            }
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) { // doubled quote
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    // Two dashes need a blank, a control character or the end of the text after them, so `5--3`
    // stays an expression.
    const bool dashComment = c == u'-' && i + 1 < n && s[i + 1] == u'-'
        && (i + 2 == n || s[i + 2].isSpace() || s[i + 2].unicode() < 32);
    if (dashComment || c == u'#') {
        const qsizetype eol = s.indexOf(u'\n', i);
        return eol < 0 ? n : eol;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}


QStringList parameterNames(const QString& sql)
{
    QStringList names;
    walk(sql, u':', [&](const QString& name) { names << name; }, [](QStringView) {});
    return names;
}

Positional toPositional(const QString& sql)
{
    Positional p;
    p.sql.reserve(sql.size());
    walk(
        sql, u':',
        [&](const QString& name) {
            // One entry per mark, repeats included, so binds line up by position.
            p.names << name;
            p.sql += u'?';
        },
        [&](QStringView text) { p.sql += text; });
    return p;
}

QStringList macroNames(const QString& sql)
{
    QStringList names;
    walk(
        sql, u'&',
        [&](const QString& name) {
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        },
        [](QStringView) {});
    return names;
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

bool beginsWithAnd(const QString& fragment)
{
    qsizetype i = 0;
    while (i < fragment.size() && fragment[i].isSpace())
        ++i;
    // Whole word only: `AND X = 1` matches, `ANDROID = 1` does not.
    return QStringView(fragment).mid(i, 3).compare(QLatin1StringView("AND"), Qt::CaseInsensitive) == 0
        && (i + 3 == fragment.size() || !isWordChar(fragment[i + 3]));
}

} // namespace

// AND binds tighter than OR, so adding `AND C = 3` to `WHERE A = 1 OR B = 2` would restrict only B
// = 2. Here that text first becomes `WHERE (A = 1 OR B = 2)`. Text with no open condition, or no
// looser operator at its top level, is left as is.
void groupOpenCondition(QString& out)
{
    const qsizetype start = openConditionStart(out);
    if (start < 0)
        return;
    const QString body = out.mid(start);
    const QList<Token> rest = tokens(body);
    // only OR, XOR and || bind looser than AND
    bool looser = false;
    int depth = 0;
    for (qsizetype k = 0; k < rest.size() && !looser; ++k) {
        const Token& t = rest[k];
        if (t.kind == Token::Open)
            ++depth;
        else if (t.kind == Token::Close)
            --depth;
        else if (depth == 0)
            looser = t.is(body, QLatin1StringView("OR")) || t.is(body, QLatin1StringView("XOR"))
                || (t.kind == Token::Symbol && body[t.begin] == u'|' && k + 1 < rest.size()
                    && rest[k + 1].begin == t.end && body[t.end] == u'|');
    }
    if (!looser)
        return;
    // Strings yield no token, so when a condition ends in 'x' the last token lies before the
    // string, and the loop below moves the parenthesis to the end of out.
    qsizetype close = start + rest.back().end;
    // after the last code only blanks, or a comment that the parenthesis must follow
    for (qsizetype i = close; i < out.size(); ++i)
        if (!out[i].isSpace()) {
            close = out.size();
            break;
        }
    // The later position goes first, as inserting the opening parenthesis would shift it.
    out.insert(close, u')');
    out.insert(start + rest.front().begin, u'(');
}

QString expandMacros(const QString& sql, const std::function<QString(const QString&)>& valueOf)
{
    QString out;
    out.reserve(sql.size());
    walk(
        sql, u'&',
        [&](const QString& name) {
            const QString value = valueOf(name);
            // walk has already copied the text before the marker, so out ends where the fragment
            // will go. Inserted values are not scanned again for macros.
            if (beginsWithAnd(value))
                groupOpenCondition(out);
            out += value;
        },
        [&](QStringView text) { out += text; });
    return out;
}

QList<Token> tokens(const QString& sql)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    out.reserve(n / 4);
    qsizetype i = 0;
    while (i < n) {
        if (literalStart(sql[i])) {
            const qsizetype after = skipLiteral(sql, i);
            if (after != i) {
                i = after;
                continue;
            }
        }
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype begin = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.append({Token::Word, begin, i});
        } else {
            const Token::Kind kind = c == u'(' ? Token::Open : c == u')' ? Token::Close : Token::Symbol;
            // Symbols are one character each, so `||` comes out as two adjacent tokens, which
            // groupOpenCondition relies on.
            out.append({kind, i, i + 1});
            ++i;
        }
    }
    return out;
}

QString keywordOf(const QString& sql, const Token& t)
{
    const qsizetype n = t.end - t.begin;
    // The bounds fit the keywords looked up here, from ON to STRAIGHT_JOIN with 13 characters; a
    // longer one would need a higher limit.
    if (t.kind != Token::Word || n < 2 || n > 13 || !sql[t.begin].isLetter())
        return {};
    return sql.mid(t.begin, n).toUpper();
}

// Tracks one start per nesting level and returns that of the level still open at the end, or -1.
// In `WHERE A IN (SELECT B FROM T WHERE C = 1)` the inner start is popped and the outer one
// returned.
qsizetype openConditionStart(const QString& sql)
{
    static const QSet<QString> opens{QStringLiteral("WHERE"), QStringLiteral("ON"), QStringLiteral("HAVING")};
    // words that end a condition clause (LEFT, RIGHT are also functions: JOIN follows them)
    static const QSet<QString> ends{
        QStringLiteral("GROUP"),  QStringLiteral("ORDER"), QStringLiteral("LIMIT"),     QStringLiteral("WINDOW"),
        QStringLiteral("UNION"),  QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("JOIN"),
        QStringLiteral("STRAIGHT_JOIN"), QStringLiteral("FOR"), QStringLiteral("LOCK"), QStringLiteral("INTO"),
        QStringLiteral("SELECT"), QStringLiteral("SET"), QStringLiteral("RETURNING"), QStringLiteral("USING")};
    // per open parenthesis: where its current condition clause starts
    QList<qsizetype> starts{-1};
    for (const Token& t : tokens(sql)) {
        if (t.kind == Token::Open) {
            starts.append(-1);
        } else if (t.kind == Token::Close) {
            if (starts.size() > 1)
                starts.removeLast();
        } else if (t.kind == Token::Word) {
            const QString word = keywordOf(sql, t);
            if (opens.contains(word))
                starts.back() = t.end;
            else if (ends.contains(word))
                starts.back() = -1;
        }
    }
    return starts.back();
}

namespace {

bool onlyBlanksAndComments(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        const qsizetype after = skipLiteral(s, i);
        const QChar c = s[i];
        const bool comment = after != i && c != u'\'' && c != u'"' && c != u'`';
        if (!comment)
            return false;
        i = after;
    }
    return true;
}

// A "DELIMITER x" line starting at i (i at the start of a line); gives the new delimiter and the
// index after the line.
bool delimiterLine(const QString& s, qsizetype i, QString* delimiter, qsizetype* next)
{
    qsizetype j = i;
    while (j < s.size() && (s[j] == u' ' || s[j] == u'\t'))
        ++j;
    static const QString keyword = QStringLiteral("DELIMITER");
    if (QStringView(s).mid(j, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0)
        return false;
    j += keyword.size();
    if (j >= s.size() || (s[j] != u' ' && s[j] != u'\t'))
        return false;
    qsizetype eol = s.indexOf(u'\n', j);
    if (eol < 0)
        eol = s.size();
    const QString d = s.mid(j, eol - j).trimmed();
    if (d.isEmpty())
        return false;
    *delimiter = d;
    *next = eol;
    return true;
}

} // namespace

QStringList splitStatements(const QString& script)
{
    QStringList out;
    QString delimiter = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype start = 0;
    qsizetype i = 0;
    // Pieces holding no code, such as blanks after the last delimiter, are dropped.
    auto flush = [&](qsizetype end) {
        const QString stmt = script.mid(start, end - start);
        if (!onlyBlanksAndComments(stmt))
            out << stmt.trimmed();
    };
    while (i < n) {
        const bool lineStart = i == 0 || script[i - 1] == u'\n';
        qsizetype next = 0;
        QString d;
        if (lineStart && delimiterLine(script, i, &d, &next)) {
            // A DELIMITER line ends the pending statement and is not output itself. After
            // `DELIMITER $$`, semicolons inside a routine body no longer split it.
            flush(i);
            delimiter = d;
            i = start = next;
            continue;
        }
        // Tested before the delimiter, so a semicolon inside a string or comment does not split.
        const qsizetype after = skipLiteral(script, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (QStringView(script).mid(i, delimiter.size()) == delimiter) {
            flush(i);
            i = start = i + delimiter.size();
            continue;
        }
        ++i;
    }
    flush(n);
    return out;
}

} // namespace corvane::db::SqlText

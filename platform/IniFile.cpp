/*
 * Parses ini text into a list of lines, answers lookups by scanning that list, and joins it back
 * into text for saving. An untouched line still carries its raw text and its own ending, so it is
 * written as it was read; an empty raw on a section or key line means it is built from its fields.
 * Reads and writes find their line through the same two searches, so both act on the first of
 * duplicated names. Changes stay in memory until save, and reload discards them.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace corvane::platform {

namespace {

QString decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    // Dropping the mark up front also covers the Latin-1 fallback, which would turn its three
    // bytes into characters before the first line.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    // One invalid sequence rejects the whole text: a lone byte 0xE7 sends all of it to fromLatin1,
    // so a result never mixes the two encodings.
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
}

QString unquote(const QString& value)
{
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\'')))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    reload();
}

void IniFile::reload()
{
    m_lines.clear();
    QFile f(m_path);
    if (m_path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    setText(decode(f.readAll()));
}

void IniFile::setText(const QString& text)
{
    m_lines.clear();
    m_eol = QStringLiteral("\n");
    bool primeiroFim = true;
    // each line keeps its own ending, so that a save leaves untouched lines byte for byte
    for (qsizetype inicio = 0; inicio < text.size();) {
        qsizetype fim = inicio;
        // For "a=1\r\nb=2" the first line stops at 3 and the next starts at 5; the second runs to
        // the end of the text, 8, and has no ending.
        while (fim < text.size() && text[fim] != QLatin1Char('\n') && text[fim] != QLatin1Char('\r'))
            ++fim;
        QString eol = QStringLiteral("");
        if (fim < text.size())
            eol = text[fim] == QLatin1Char('\r') && fim + 1 < text.size() && text[fim + 1] == QLatin1Char('\n')
                      ? QStringLiteral("\r\n")
                      : QString(text[fim]);
        if (primeiroFim && !eol.isEmpty()) {
            m_eol = eol;
            primeiroFim = false;
        }
        const QString row = text.mid(inicio, fim - inicio);
        inicio = fim + eol.size();
        Line line;
        line.raw = row;
        line.eol = eol;
        const QString t = row.trimmed();
        if (t.startsWith('[') && t.contains(']')) {
            line.kind = Line::Section;
            // "[Geral] x" has its bracket at 6, so mid(1, 5) gives "Geral"; the rest of the line
            // survives only in raw.
            line.section = t.mid(1, t.indexOf(']') - 1).trimmed();
        } else if (!t.isEmpty() && !t.startsWith(';') && !t.startsWith('#') && t.contains('=')) {
            // The first "=" splits the line, so "url=a=b" has the key "url" and the value "a=b".
            const int eq = t.indexOf('=');
            line.kind = Line::Key;
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
            if (line.key.isEmpty())
                line.kind = Line::Other;
        }
        m_lines.append(line);
    }
}

QString IniFile::text() const
{
    QString out;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        switch (line.kind) {
        case Line::Section:
            out += line.raw.isEmpty() ? "[" + line.section + "]" : line.raw;
            break;
        case Line::Key:
            out += line.raw.isEmpty() ? line.key + "=" + line.value : line.raw;
            break;
        case Line::Other:
            out += line.raw;
            break;
        }
        const bool ultima = i + 1 == m_lines.size();
        // A null ending belongs to a line added by writeString. A line read without an ending also
        // needs m_eol once another line follows it, or the two would run together.
        out += line.eol.isNull() || (line.eol.isEmpty() && !ultima) ? m_eol : line.eol;
    }
    return out;
}

bool IniFile::save() const
{
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text().toUtf8();
    if (f.write(bytes) != bytes.size())
        return false;
    // The old file stays in place until this commit, so the earlier returns leave it untouched.
    return f.commit();
}

int IniFile::sectionLine(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Section && m_lines[i].section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::keyLine(const QString& section, const QString& key) const
{
    const int s = sectionLine(section);
    if (s < 0)
        return -1;
    // The search ends at the next header, whatever its name, so keys under a repeated section are
    // not seen.
    for (int i = s + 1; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i)
        if (m_lines[i].kind == Line::Key && m_lines[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return keyLine(section, key) >= 0;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const int i = keyLine(section, key);
    // A key that is present with an empty value gives the empty text, not the fallback.
    return i < 0 ? fallback : unquote(m_lines[i].value);
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const
{
    bool ok = false;
    const QString v = readString(section, key);
    // "0x1F" is read as "1F" in base 16 and gives 31; a number too large for int leaves ok false
    // and gives the fallback.
    const int n = v.startsWith("0x", Qt::CaseInsensitive) ? v.mid(2).toInt(&ok, 16) : v.toInt(&ok);
    return ok ? n : fallback;
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    const QString v = readString(section, key);
    if (v == "1" || v.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (v == "0" || v.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const int k = keyLine(section, key);
    if (k >= 0) {
        if (m_lines[k].value != value) {
            m_lines[k].value = value;
            // With raw empty, text() rebuilds the line as key=value, keeping the key's spelling
            // and the line's ending.
            m_lines[k].raw.clear();
        }
        return;
    }
    Line entry;
    entry.kind = Line::Key;
    entry.key = key;
    entry.value = value;
    int s = sectionLine(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !(m_lines.back().kind == Line::Other && m_lines.back().raw.trimmed().isEmpty()))
            m_lines.append(Line{});
        Line header;
        header.kind = Line::Section;
        header.section = section;
        m_lines.append(header);
        m_lines.append(entry);
        return;
    }
    // after the section's last key, before the blank lines and comments that close it
    int insertAt = s + 1;
    // With the header at 3, keys at 4 and 6 and a blank line at 7, the entry goes in at 7; without
    // keys it follows the header.
    for (int i = s + 1; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i)
        if (m_lines[i].kind == Line::Key)
            insertAt = i + 1;
    m_lines.insert(insertAt, entry);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    const int k = keyLine(section, key);
    // Only the first match goes; a later duplicate in the section is then the one found.
    if (k >= 0)
        m_lines.removeAt(k);
}

} // namespace corvane::platform

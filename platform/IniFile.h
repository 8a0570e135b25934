#pragma once

#include <QList>
#include <QString>

namespace corvane::platform {

// An ini file with the behaviour programs expect from Windows' profile functions: sections and keys
// compared without regard to case, the first of duplicated sections or keys wins, comments and any
// other lines kept as they were when the file is written back. Files are read as UTF-8, or as
// Latin-1 when they are not valid UTF-8; they are always written as UTF-8.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }
    // Reads the file again; a missing file gives an empty one.
    void reload();
    // Writes the file as UTF-8 (atomically, through a temporary file); false on failure.
    bool save() const;

    bool contains(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    int readInteger(const QString& section, const QString& key, int fallback = 0) const;
    // "1"/"0" and "True"/"False" (any case); anything else gives the fallback.
    bool readBool(const QString& section, const QString& key, bool fallback = false) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Written as "1" or "0".
    void writeBool(const QString& section, const QString& key, bool value);
    void removeKey(const QString& section, const QString& key);

    QString text() const;
    void setText(const QString& text);

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QString raw;     // the line as read (kept for Other lines)
        QString section; // section name for Section lines
        QString key;     // key as written, for Key lines
        QString value;   // value for Key lines
        QString eol;     // the line's ending as read ("" for a last line without one); null for new lines
    };

    // Index of the section's header line, or -1.
    int sectionLine(const QString& section) const;
    // Index of the key's line inside the section, or -1.
    int keyLine(const QString& section, const QString& key) const;

    QString m_path;
    QList<Line> m_lines;
    QString m_eol = QStringLiteral("\n"); // the file's first line ending, given to new lines
};

} // namespace corvane::platform

/*
 * Pins down how IniFile looks up values and how it rewrites a file. Lookups are tested in memory
 * through setText() and text(). Saving is tested on disk: raw bytes are written, loaded by path,
 * changed with the write methods, saved and compared again as bytes, so that line ends, encoding
 * and untouched lines all count.
 */
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using corvane::platform::IniFile;

namespace {

// Takes bytes and not text so a test controls encoding and line ends exactly. The file closes when
// f goes out of scope, before the caller opens the returned path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath("Corvane.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(IniFile, SectionsAndKeysIgnoreCaseAndTheFirstDuplicateWins)
{
    IniFile ini;
    // The spaces around "Host" and "servidor01" are not part of the key or the value. The second
    // section differs only in case, so it counts as a duplicate and is ignored as a whole.
    ini.setText("[Conexao]\nHost = servidor01 \nhost=outro\n[CONEXAO]\nPORTA=9999\n");
    EXPECT_EQ(ini.readString("CONEXAO", "HOST"), "servidor01");
    EXPECT_EQ(ini.readString("conexao", "host"), "servidor01");
    EXPECT_EQ(ini.readInteger("CONEXAO", "PORTA", 3307), 3307); // only in the second, ignored section
    EXPECT_EQ(ini.readString("CONEXAO", "DATABASE", "padrao"), "padrao");
}

TEST(IniFile, BooleansReadAsDigitsOrWordsAndWrittenAsDigits)
{
    struct Case { const char* value; bool fallback; bool expected; };
    // "sim" is neither a digit nor a known word, so it appears with both fallbacks and must return
    // whichever was given; an empty value also yields the fallback.
    const Case cases[] = {
        {"1", false, true}, {"0", true, false}, {"True", false, true}, {"false", true, false},
        {"TRUE", false, true}, {"sim", true, true}, {"sim", false, false}, {"", true, true},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.setText(QStringLiteral("[FOTOS]\nUSALOC=%1\n").arg(c.value));
        EXPECT_EQ(ini.readBool("FOTOS", "USALOC", c.fallback), c.expected) << c.value;
    }
    IniFile ini;
    ini.writeBool("FOTOS", "USALOC", true);
    ini.writeBool("CONEXAO", "REDEEXT", false);
    EXPECT_EQ(ini.text(), "[FOTOS]\nUSALOC=1\n\n[CONEXAO]\nREDEEXT=0\n");
}

TEST(IniFile, RewriteKeepsCommentsAndOtherLinesAndTheKeysSpelling)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "; gerado pela instalação\r\n[CONEXAO]\r\nHost=antigo\r\n# porta padrão\r\n"
                                        "Porta = 3307\r\nlinha sem igual\r\n\r\n[FOTOS]\r\nUSALOC=1\r\n");
    IniFile ini(path);
    ini.writeString("conexao", "HOST", "novo");
    // A new key goes after the section's last key line, here "Porta = 3307", and so before "linha
    // sem igual", which is not a key. A new section such as DIV goes to the end, after a blank
    // line.
    ini.writeString("CONEXAO", "DATABASE", "corvane");
    ini.writeString("DIV", "VER", "2.19.01");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(QString::fromUtf8(readFile(path)),
              "; gerado pela instalação\r\n[CONEXAO]\r\nHost=novo\r\n# porta padrão\r\nPorta = 3307\r\nDATABASE=corvane\r\n"
              "linha sem igual\r\n\r\n[FOTOS]\r\nUSALOC=1\r\n\r\n[DIV]\r\nVER=2.19.01\r\n");
    IniFile again(path);
    EXPECT_EQ(again.readInteger("CONEXAO", "PORTA"), 3307);
    EXPECT_EQ(again.readString("DIV", "ver"), "2.19.01");
}

TEST(IniFile, Latin1FileIsReadAndWrittenBackAsUtf8)
{
    QTemporaryDir dir;
    // \xF3 and \xE7 do not form valid UTF-8 here, which tells the file apart as Latin-1. The
    // literal is split before the last "a" because that letter would otherwise join the
    // hexadecimal escape.
    const QString path = writeFile(dir, QByteArray("[DIVERSOS]\nUL_BACKUP=/srv/C\xF3pias de seguran\xE7" "a\n"));
    IniFile ini(path);
    EXPECT_EQ(ini.readString("DIVERSOS", "UL_BACKUP"), QStringLiteral("/srv/Cópias de segurança"));
    // Changes another section, yet saving converts the whole file: the untouched line goes from F3
    // to C3 B3.
    ini.writeString("CONEXAO", "HOST", "localhost");
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(readFile(path).contains("UL_BACKUP=/srv/C\xC3\xB3pias de seguran\xC3\xA7" "a"));
}

TEST(IniFile, UmaGravacaoMantemAsOutrasLinhasByteAByte)
{
    struct Caso {
        const char* nome;
        QByteArray antes;
        QByteArray depois;
    };
    // Each case changes HOST and adds PORTA. Unrelated lines keep even their odd spaces, as in "X
    // = 1 ". The added line takes the CRLF of its section although "X=1" ends in a bare LF, and a
    // last line without an end does not gain one.
    const Caso casos[] = {
        {"lf", "[A]\nX = 1 \n\n[CONEXAO]\nHOST=a\n", "[A]\nX = 1 \n\n[CONEXAO]\nHOST=b\nPORTA=2\n"},
        {"crlf", "[A]\r\nX = 1 \r\n\r\n[CONEXAO]\r\nHOST=a\r\n", "[A]\r\nX = 1 \r\n\r\n[CONEXAO]\r\nHOST=b\r\nPORTA=2\r\n"},
        {"semFimNaUltima", "[CONEXAO]\r\nHOST=a\r\n[B]\r\nY=2", "[CONEXAO]\r\nHOST=b\r\nPORTA=2\r\n[B]\r\nY=2"},
        {"misturado", "[A]\r\nX=1\n[CONEXAO]\r\nHOST=a\r\n", "[A]\r\nX=1\n[CONEXAO]\r\nHOST=b\r\nPORTA=2\r\n"},
    };
    for (const Caso& c : casos) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Corvane.ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.antes);
        f.close();
        IniFile ini(path);
        ini.writeString("CONEXAO", "HOST", "b");
        ini.writeString("CONEXAO", "PORTA", "2");
        ASSERT_TRUE(ini.save());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.depois) << c.nome;
    }
}

/*
 * Reads settings from an ini file in a temporary folder, first without the file, then with
 * passwords in plain text. Plain passwords are accepted on reading, and Grava() replaces them by
 * their protected form, from which a second object must get the same values.
 */
#include "ConfiguracaoIni.h"
#include "VarGlobais.h"
#include "SecretStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ConfiguracaoIni, DefaultsOfAMissingFile)
{
    QTemporaryDir dir;
    const ConfiguracaoIni ini(dir.filePath("Corvane.ini"));
    EXPECT_EQ(ini.Host(), "localhost");
    EXPECT_EQ(ini.Porta(), 3307);
    EXPECT_EQ(ini.Database(), "");
    EXPECT_EQ(ini.Usuario(), "tellarin");
    EXPECT_EQ(ini.Senha(), "k7m4p9");
    EXPECT_FALSE(ini.RedeExt());
    EXPECT_TRUE(ini.UsaLoc());
    EXPECT_EQ(ini.CaminhoLoc(), PastaExecutavel());
    EXPECT_EQ(ini.Pwss(), "");
    EXPECT_EQ(ini.UlBackup(), "");
}

TEST(ConfiguracaoIni, PlainPasswordsAreReadAndStoredProtectedAtTheNextWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Corvane.ini");
    {
        // The inner block closes the file, and so writes it out, before ConfiguracaoIni reads it.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("[conexao]\nhost=srv\nsenha=antiga\n[FTPCONN]\nPWSS=ftp123\n");
    }
    ConfiguracaoIni ini(path);
    EXPECT_EQ(ini.Senha(), "antiga");
    EXPECT_EQ(ini.Pwss(), "ftp123");

    ini.SetRedeExt(true); // any write of the file
    ini.Grava();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    // Only RedeExt was changed, yet both passwords must have left the file in plain form.
    EXPECT_FALSE(text.contains("antiga"));
    EXPECT_FALSE(text.contains("ftp123"));
    EXPECT_TRUE(text.contains("senha=" + corvane::platform::SecretStore::prefix()));

    // A fresh object has to take everything from the disk, so this shows that the protected form
    // can be read back and that host survived the rewrite.
    const ConfiguracaoIni again(path);
    EXPECT_EQ(again.Senha(), "antiga");
    EXPECT_EQ(again.Pwss(), "ftp123");
    EXPECT_TRUE(again.RedeExt());
    EXPECT_EQ(again.Host(), "srv");
}

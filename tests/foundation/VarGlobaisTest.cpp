/*
 * Checks the helpers and global code tables of VarGlobais through their visible results: formatted
 * text, folders on disk and list entries. The formatting and weekday tests are pure value checks.
 * The folder tests work on the real file system, one inside a temporary directory and one in the
 * folder PastaTemp hands out. The last test fills the global tables through their Carrega
 * functions before reading them.
 */
#include "VarGlobais.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(VarGlobais, FormataCampo)
{
    // The digits are cut by position into fixed groups, and the separators are written even when a
    // group is short or empty. With tipo 2, "1234" gives "123", "4" and two empty groups, hence
    // "123.4.-". A tipo outside 0 to 4, here 5 and -1, gives an empty string.
    struct Case { const char* texto; int tipo; const char* esperado; };
    const Case cases[] = {
        {"5433221100", 0, "(54)3322-1100"},
        {"54999887766", 0, "(54)9998-8776"}, // 11 digits as a phone lose the last one
        {"54999887766", 4, "(54)99988-7766"},
        {"99010000", 1, "99010-000"},
        {"12345678901", 2, "123.456.789-01"},
        {"12345678000190", 3, "12.345.678/0001-90"},
        {"", 0, "()-"},
        {"", 3, "../-"},
        {"1234", 2, "123.4.-"},
        {"12345678901", 5, ""},
        {"12345678901", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormataCampo(QString::fromUtf8(c.texto), c.tipo), QString::fromUtf8(c.esperado))
            << c.texto << " tipo " << c.tipo;
}

TEST(VarGlobais, DiaSemanaExtenso)
{
    EXPECT_EQ(DiaSemanaExtenso(QDate(2018, 1, 14)), "DOMINGO");
    EXPECT_EQ(DiaSemanaExtenso(QDate(2018, 1, 16)), QStringLiteral("TERÇA FEIRA"));
    EXPECT_EQ(DiaSemanaExtenso(QDate(2018, 1, 20)), QStringLiteral("SÁBADO"));
}

TEST(VarGlobais, ForcaDiretoriosCreatesLevelsEndingWithASeparator)
{
    QTemporaryDir tmp;
    const QString base = tmp.path() + "/";
    // The text after the last slash counts as a file name, so c is not created here, while the
    // doubled slash adds no level.
    ForcaDiretorios(base + "a//b/c");
    EXPECT_TRUE(QFileInfo(base + "a/b").isDir());
    EXPECT_FALSE(QFileInfo::exists(base + "a/b/c"));
    ForcaDiretorios(base + "a/b/c/");
    EXPECT_TRUE(QFileInfo(base + "a/b/c").isDir());

    // only the first ten levels of the path take part; "/" is the first
    const int baseLevels = QDir::cleanPath(tmp.path()).count('/') + 1;
    // For a temporary path such as /tmp/x, baseLevels is 3 ("/", tmp, x), so the loop appends n4
    // to n12 and each number is the level of its folder.
    QString deep = base;
    for (int level = baseLevels + 1; level <= 12; ++level)
        deep += QStringLiteral("n%1/").arg(level);
    ForcaDiretorios(deep);
    // With ten or more base levels there would be no n10 in the path and the indexOf lookups below
    // would fail to find it.
    ASSERT_LT(baseLevels, 10);
    EXPECT_TRUE(QFileInfo(deep.left(deep.indexOf("n10/") + 4)).isDir());
    EXPECT_FALSE(QFileInfo::exists(deep.left(deep.indexOf("n11/") + 4)));
}

TEST(VarGlobais, PastaTempIsOnePrivateFolderPerProcess)
{
    const QString first = PastaTemp();
    EXPECT_TRUE(first.endsWith('/'));
    EXPECT_TRUE(QFileInfo(first).isDir());
    EXPECT_EQ(QFileInfo(first).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);
    // The marker shows that a second call returns the same folder without emptying it.
    QFile marker(first + "marca.txt");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(PastaTemp(), first);
    EXPECT_TRUE(QFileInfo::exists(first + "marca.txt"));
}

TEST(VarGlobais, CodeTablesHoldTheirEntriesInOrder)
{
    CarregaCondicoesPesquisa();
    CarregaOpcoesPesquisa();
    CarregaPotenciaisCompra();
    CarregaTemperaturas();
    CarregaTiposCliente();
    CarregaFormasAquisicao();
    ASSERT_EQ(CondicoesPesquisa.size(), 7);
    EXPECT_EQ(CondicoesPesquisa[2].Descricao, QStringLiteral("Contém: "));
    EXPECT_EQ(CondicoesPesquisa[2].Valor, "%<p>%");
    EXPECT_EQ(CondicoesPesquisa[6].Valor, "<i1>|<i2>");
    EXPECT_EQ(OpcoesPesquisa, QStringList({QStringLiteral("Contém: "), QStringLiteral("É igual a: "),
                                           QStringLiteral("Começando por: "), QStringLiteral("Terminando por: ")}));
    EXPECT_EQ(FormasAquisicao[0].Descricao, QStringLiteral("À vista"));
    EXPECT_EQ(FormasAquisicao[0].Valor, "V");
    EXPECT_EQ(TiposCliente.size(), 8);
    EXPECT_EQ(TiposCliente[4].Descricao, "Frotista: ");
    EXPECT_TRUE(TiposCliente[4].Valor.isEmpty());
    EXPECT_EQ(Temperaturas[1].Valor, "M");
    EXPECT_EQ(PotenciaisCompra[1].Descricao, QStringLiteral("Médio"));
}

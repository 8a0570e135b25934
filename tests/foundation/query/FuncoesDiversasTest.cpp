/*
 * Checks small helper functions: reading and writing INI values, marking a birthday message on a
 * customer, moving a dataset to a code, converting text and variants to integers, and testing for
 * a file. The first three tests use the fixture's folder or database. The conversion and file
 * tests need neither and are plain tests.
 */
#include "QueryFixture.h"

#include "FuncoesQuery.h"

#include <QFile>
#include <QTemporaryDir>

class FuncoesDiversasTest : public QueryFixture {};

TEST_F(FuncoesDiversasTest, LeValorIniLeComPadraoEGravaOPadrao)
{
    const QString ini = dir.filePath("Corvane.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Three cases come from this content: UL_BACKUP is present but empty, OUTRO has a value
        // and FALTA is absent. The first and last must give the default.
        f.write("[DIVERSOS]\nUL_BACKUP=\nOUTRO=valor\n");
    }
    QString valor = "lixo";
    LeValorIni("DIVERSOS", "UL_BACKUP", "01/01/2024", valor, false, ini);
    EXPECT_EQ(valor, "01/01/2024") << "empty in the file";
    LeValorIni("DIVERSOS", "OUTRO", "padrão", valor, false, ini);
    EXPECT_EQ(valor, "valor");
    LeValorIni("DIVERSOS", "FALTA", "padrão", valor, false, ini);
    EXPECT_EQ(valor, "padrão");

    // With the flag set, the third argument is written to the file. The variable comes out empty
    // and not with the new date, so a second call without the flag is needed to read it.
    LeValorIni("DIVERSOS", "UL_BACKUP", "19/12/2026", valor, true, ini);
    EXPECT_EQ(valor, "");
    LeValorIni("DIVERSOS", "UL_BACKUP", "x", valor, false, ini);
    EXPECT_EQ(valor, "19/12/2026");
    // Writing one key must leave the others in the section intact.
    LeValorIni("DIVERSOS", "OUTRO", "x", valor, false, ini);
    EXPECT_EQ(valor, "valor");
}

TEST_F(FuncoesDiversasTest, MarcaDoAniversarioNoCliente)
{
    // The second customer is there to show that the update stays on the given code.
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI) VALUES (5, 'Ana'), (6, 'Beto')");
    RegistraEnvioAniversario(5, "E", QDate(2026, 12, 31));
    EXPECT_EQ(scalar("SELECT CONCAT(DATANIVENV, '/', TPANIVENV) FROM TABCLIENTE WHERE CODCLI = 5").toString(),
              "2026-12-31/E");
    EXPECT_TRUE(scalar("SELECT DATANIVENV FROM TABCLIENTE WHERE CODCLI = 6").isNull());
}

TEST_F(FuncoesDiversasTest, LocalizaCodigoSoComValorPositivo)
{
    auto q = consulta("SELECT 1 AS COD UNION ALL SELECT 2 UNION ALL SELECT 3");
    q->open();
    q->setRecNo(2);
    struct {
        // The cases share one cursor that is not reset, so those expected to leave it on record 2
        // must come before 3 and "1", which move it.
        QVariant valor;
        int recNo;
    } const casos[] = {{0, 2}, {-3, 2}, {QVariant(), 2}, {"", 2}, {3, 3}, {"1", 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        LocalizaCodigo(*q, "COD", c.valor);
        EXPECT_EQ(q->recNo(), c.recNo);
    }
}

TEST(FuncoesConversao, TextoEVariantParaInteiro)
{
    EXPECT_EQ(TextoParaInteiro("", 7), 7);
    EXPECT_EQ(TextoParaInteiro(" 42 ", 7), 42);
    EXPECT_EQ(TextoParaInteiro("-5", 7), -5);
    EXPECT_THROW(TextoParaInteiro("12a", 7), EConvertError);
    // Spaces around a number are accepted, but text made of spaces alone is an error. The default
    // replaces an empty text and nothing else.
    EXPECT_THROW(TextoParaInteiro("   ", 7), EConvertError);

    struct {
        QVariant valor;
        int inteiro;
    } const casos[] = {
        {QVariant(), 0},        {QString(), 0}, {"abc", 0},   {"12", 12}, {" 8 ", 8},
        {"7,0", 7},             {3.0, 3},       {qlonglong(9), 9},        {1e20, 0},
        {QVariant::fromValue(QDate(2024, 1, 1)), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        EXPECT_EQ(VariantParaInteiro(c.valor), c.inteiro);
    }
}

TEST(FuncoesConversao, ArquivoExistente)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("foto.jpg");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(ArquivoExistente(arquivo), arquivo);
    EXPECT_EQ(ArquivoExistente(pasta.filePath("falta.jpg")), "");
    // A path that exists but is a folder does not count as a file.
    EXPECT_EQ(ArquivoExistente(pasta.path()), "");
    EXPECT_EQ(ArquivoExistente(""), "");
}

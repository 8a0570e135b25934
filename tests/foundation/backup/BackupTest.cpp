#include "uDmBackup.h"

#include "support/ConexoesFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <zip.h>

using corvane::test::TestDatabase;

namespace {

// CHECKSUM TABLE of every base table of a database.
QMap<QString, QString> somas(QSqlDatabase db, const QString& banco)
{
    QMap<QString, QString> resultado;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                             "AND TABLE_TYPE = 'BASE TABLE'"));
    q.addBindValue(banco);
    EXPECT_TRUE(q.exec());
    QStringList tabelas;
    while (q.next())
        tabelas << q.value(0).toString();
    for (const QString& t : tabelas) {
        QSqlQuery c(db);
        EXPECT_TRUE(c.exec(QStringLiteral("CHECKSUM TABLE `%1`.`%2`").arg(banco, t)));
        if (c.next())
            resultado.insert(t, c.value(1).toString());
    }
    return resultado;
}

class BackupTest : public ConexoesTest {
protected:
    void SetUp() override
    {
        ConexoesTest::SetUp();
        if (HasFatalFailure())
            return;
        ini = escreveIni();
        exec(QStringLiteral("CREATE TABLE TESTE_BK (ID INT PRIMARY KEY, TXT VARCHAR(60)) DEFAULT CHARSET=utf8mb4"));
        exec(QStringLiteral("INSERT INTO TESTE_BK VALUES (1, 'Peças & Serviços | ''Ltda'''), (2, NULL), (3, 'ação')"));
        pasta = dir.filePath(QStringLiteral("Backups & Cia | 2026"));
    }

    QStringList zips() const { return QDir(pasta).entryList({QStringLiteral("*.zip")}, QDir::Files); }
    QStringList arquivos() const { return QDir(pasta).entryList(QDir::Files); }

    QString ini;
    QString pasta;
};

TEST_F(BackupTest, BackupERestauracaoNoBancoConfigurado)
{
    QDir(dir.path()).mkpath(QStringLiteral("pic"));
    QFile foto(dir.filePath(QStringLiteral("pic/cliente 1.jpg")));
    ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
    foto.write("jpeg");
    foto.close();
    const auto antes = somas(db(), database->name());
    ASSERT_GT(antes.size(), 1);

    TdmBackup backup(ini);
    ASSERT_TRUE(backup.ExecutarBackup(TTipoBackup::bkParcial, pasta, true)) << backup.UltimoErro().toStdString();
    ASSERT_EQ(zips().size(), 1);
    EXPECT_EQ(arquivos(), zips()) << "the dump stays behind";
    EXPECT_TRUE(zips().first().startsWith(QLatin1Char('P')));
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Informacao).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).first().texto, QStringLiteral("Backup realizado com sucesso!"));

    // the restore goes into the database of the settings, not the one named in the dump
    TestDatabase outro;
    ConfiguracaoIni config(ini);
    config.SetDatabase(outro.name());
    config.Grava();
    exec(QStringLiteral("DELETE FROM TESTE_BK"));
    mensagens.clear();
    for (bool resposta : {true, true, true, false})
        mensagens.answer(resposta);
    ASSERT_TRUE(backup.RestauraBackup(QDir(pasta).filePath(zips().first()), true)) << backup.UltimoErro().toStdString();
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Confirmacao).size(), 4) << "asks before replacing a live database";
    EXPECT_EQ(somas(outro.db(), outro.name()), antes);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TESTE_BK")).toInt(), 0);
    EXPECT_TRUE(QFile::exists(QDir(backup.PastaRestauracao()).filePath(QStringLiteral("pic/cliente 1.jpg"))));

    // back into the first one
    config.SetDatabase(database->name());
    config.Grava();
    for (bool resposta : {true, true, true, false})
        mensagens.answer(resposta);
    ASSERT_TRUE(backup.RestauraBackup(QDir(pasta).filePath(zips().first()), true)) << backup.UltimoErro().toStdString();
    EXPECT_EQ(somas(db(), database->name()), antes);
}

TEST_F(BackupTest, NaoSubstituiBancoEmUsoSemConfirmacao)
{
    TdmBackup backup(ini);
    ASSERT_TRUE(backup.ExecutarBackup(TTipoBackup::bkTotal, pasta, true));
    ASSERT_EQ(zips().size(), 1);
    EXPECT_TRUE(zips().first().startsWith(QLatin1Char('T')));
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).first().texto, QStringLiteral("Backup total realizado com sucesso"));
    exec(QStringLiteral("DELETE FROM TESTE_BK"));
    for (bool resposta : {true, true, false})
        mensagens.answer(resposta);
    EXPECT_FALSE(backup.RestauraBackup(QDir(pasta).filePath(zips().first()), true));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TESTE_BK")).toInt(), 0);
}

TEST_F(BackupTest, FalhasDaFerramentaSaoRelatadas)
{
    QFile lento(dir.filePath(QStringLiteral("lento.sh")));
    ASSERT_TRUE(lento.open(QIODevice::WriteOnly));
    lento.write("#!/bin/sh\nexec sleep 30\n");
    lento.close();
    lento.setPermissions(lento.permissions() | QFileDevice::ExeOwner);

    struct Caso {
        const char* nome;
        QString dump;
        bool senhaErrada;
        const char* trecho;
    };
    const Caso casos[] = {
        {"ferramenta ausente", dir.filePath(QStringLiteral("nao-existe/mariadb-dump")), false, "Não foi possível executar"},
        {"conta errada", QStringLiteral("mariadb-dump"), true, "falhou"},
        {"ferramenta parada", lento.fileName(), false, "tempo limite"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ConfiguracaoIni config(ini);
        config.SetSenha(caso.senhaErrada ? QStringLiteral("errada") : database->server().password);
        config.Grava();
        mensagens.clear();
        TdmBackup backup(ini);
        backup.SetFerramentas(caso.dump, QStringLiteral("mariadb"));
        backup.SetPrazoFerramenta(1500);
        EXPECT_FALSE(backup.ExecutarBackup(TTipoBackup::bkParcial, pasta, true));
        EXPECT_TRUE(backup.UltimoErro().contains(QString::fromUtf8(caso.trecho))) << backup.UltimoErro().toStdString();
        EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Informacao).isEmpty());
        EXPECT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
    }
}

TEST_F(BackupTest, EntradaForaDaPastaRecusada)
{
    const QString arquivo = dir.filePath(QStringLiteral("malicioso.zip"));
    int erro = 0;
    zip_t* za = zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(za, nullptr);
    static const char dados[] = "x";
    for (const char* nome : {"20260101000000.sql", "../x"})
        zip_file_add(za, nome, zip_source_buffer(za, dados, 1, 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(za), 0);

    for (const char* nome : {"../x", "/etc/x", "a/../../x", "..\\x", "C:\\x"})
        EXPECT_FALSE(TdmBackup::EntradaSegura(QString::fromUtf8(nome))) << nome;
    EXPECT_TRUE(TdmBackup::EntradaSegura(QStringLiteral("pic/a..b.jpg")));

    TdmBackup backup(ini);
    mensagens.answer(true);
    EXPECT_FALSE(backup.RestauraBackup(arquivo, true));
    EXPECT_TRUE(backup.UltimoErro().contains(QStringLiteral("../x")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("Restaura_*")}, QDir::Dirs).isEmpty());
}

} // namespace

namespace {

TEST(LimpaInsert, SegredosViramNull)
{
    struct Caso {
        const char* linha;
        QStringList secretas;
        const char* colunaNome;
        const char* colunaValor;
        const char* esperado;
    };
    const Caso casos[] = {
        {"INSERT INTO `TABUSUARIO` (`CODUSU`, `NOMEUSU`, `SENHA`) VALUES (1,'ANA','$argon2id$x');\n", {"SENHA"}, "", "",
         "INSERT INTO `TABUSUARIO` (`CODUSU`, `NOMEUSU`, `SENHA`) VALUES (1,'ANA',NULL);\n"},
        // commas, quotes and escapes inside a value stay data
        {"INSERT INTO `T` (`A`, `SENHA`, `B`) VALUES ('x, \\'y\\'','s,\\\\',0x2C27);\n", {"SENHA"}, "", "",
         "INSERT INTO `T` (`A`, `SENHA`, `B`) VALUES ('x, \\'y\\'',NULL,0x2C27);\n"},
        {"INSERT INTO `T` (`A`, `SENHA`) VALUES ('it''s','a''b');\n", {"senha"}, "", "",
         "INSERT INTO `T` (`A`, `SENHA`) VALUES ('it''s',NULL);\n"},
        {"INSERT INTO `TABCONFIGURACAO` (`SEQ`, `CONNOME`, `CONVAL`, `CONUSU`) VALUES (3,'EMAILNAORESPONDASENHA','CVSB1:abc',NULL);\n",
         {}, "CONNOME", "CONVAL",
         "INSERT INTO `TABCONFIGURACAO` (`SEQ`, `CONNOME`, `CONVAL`, `CONUSU`) VALUES (3,'EMAILNAORESPONDASENHA',NULL,NULL);\n"},
        {"INSERT INTO `TABCONFIGURACAO` (`SEQ`, `CONNOME`, `CONVAL`, `CONUSU`) VALUES (4,'DIASSINC','5',NULL);\n", {},
         "CONNOME", "CONVAL",
         "INSERT INTO `TABCONFIGURACAO` (`SEQ`, `CONNOME`, `CONVAL`, `CONUSU`) VALUES (4,'DIASSINC','5',NULL);\n"},
        // a row that cannot be read is left out
        {"INSERT INTO `T` (`A`, `SENHA`) VALUES ('a','b','c');\n", {"SENHA"}, "", "", ""},
        {"INSERT INTO `T` (`A`, `SENHA`) VALUES ('a','b);\n", {"SENHA"}, "", "", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TdmBackup::LimpaInsert(c.linha, c.secretas, QString::fromLatin1(c.colunaNome),
                                         QString::fromLatin1(c.colunaValor)),
                  QByteArray(c.esperado))
            << c.linha;
    }
    for (const char* nome : {"SENHA", "SINCSENHATOT", "PASSWORD", "TOKENSMS", "SENSMS", "SUPORTESMTPSENHA", "PWSS", "api_secret"})
        EXPECT_TRUE(TdmBackup::NomeSecreto(QString::fromLatin1(nome))) << nome;
    for (const char* nome : {"NOMEUSU", "EMAIL", "DIASSINC", "CONVAL"})
        EXPECT_FALSE(TdmBackup::NomeSecreto(QString::fromLatin1(nome))) << nome;
}

} // namespace

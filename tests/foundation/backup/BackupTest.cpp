/*
 * Runs TdmBackup against a live database server and compares table checksums from before a backup
 * with those after its restore. BackupTest supplies the settings file, a table with awkward text
 * and a target folder, and BackupTellarinTest adds two more databases under a separate account.
 * Questions that a restore asks are answered from a queue, so the answers have to be queued before
 * the call. Further tests cover tool failures, archive entries that leave the folder, and the
 * removal of secrets from dumped INSERT lines, which needs no server.
 */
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
    // The key is the bare table name, without the database, so the maps of two different databases
    // can be compared directly.
    QMap<QString, QString> resultado;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                             "AND TABLE_TYPE = 'BASE TABLE'"));
    q.addBindValue(banco);
    EXPECT_TRUE(q.exec());
    QStringList tabelas;
    while (q.next())
        tabelas << q.value(0).toString();
    // The names are read out completely before the checksum statements run on the same connection.
    for (const QString& t : tabelas) {
        QSqlQuery c(db);
        EXPECT_TRUE(c.exec(QStringLiteral("CHECKSUM TABLE `%1`.`%2`").arg(banco, t)));
        // CHECKSUM TABLE returns the table name in column 0 and the checksum in column 1.
        if (c.next())
            resultado.insert(t, c.value(1).toString());
    }
    return resultado;
}

class BackupTest : public ConexoesTest {
protected:
    void SetUp() override
    {
        // A fatal assertion only leaves the function it stands in, so a failure in the base SetUp
        // has to be checked here before its members are used.
        ConexoesTest::SetUp();
        if (HasFatalFailure())
            return;
        ini = escreveIni();
        exec(QStringLiteral("CREATE TABLE TESTE_BK (ID INT PRIMARY KEY, TXT VARCHAR(60)) DEFAULT CHARSET=utf8mb4"));
        // Quotes, a pipe, an ampersand, accents and a NULL have to survive the dump and the
        // restore. The doubled quotes are SQL escapes, so the stored text is: Peças & Serviços |
        // 'Ltda'.
        exec(QStringLiteral("INSERT INTO TESTE_BK VALUES (1, 'Peças & Serviços | ''Ltda'''), (2, NULL), (3, 'ação')"));
        // The folder is named but not created here. Its spaces, ampersand and pipe would break a
        // command line that passed through a shell unquoted.
        pasta = dir.filePath(QStringLiteral("Backups & Cia | 2026"));
    }

    // Comparing this list with arquivos() reveals a leftover dump, since arquivos() also returns
    // files that are not archives.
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
    // More tables than TESTE_BK must be present, so that the checksum comparison covers the schema
    // of the fixture as well.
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
    // The backup object already exists when the settings file is rewritten, so the restore has to
    // read the database name from the file again.
    ConfiguracaoIni config(ini);
    config.SetDatabase(outro.name());
    config.Grava();
    // Emptying the source makes the target visible: a restore into the wrong database would bring
    // three rows back, and the count of 0 further down would fail.
    exec(QStringLiteral("DELETE FROM TESTE_BK"));
    mensagens.clear();
    // The answers are used up in the order they are queued. The third must be yes for the restore
    // to go ahead, as NaoSubstituiBancoEmUsoSemConfirmacao shows, while a no to the fourth does
    // not stop it.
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
    // These checksums were taken before the DELETE, so equality means that the three rows are
    // back.
    EXPECT_EQ(somas(db(), database->name()), antes);
}

TEST_F(BackupTest, NaoSubstituiBancoEmUsoSemConfirmacao)
{
    TdmBackup backup(ini);
    ASSERT_TRUE(backup.ExecutarBackup(TTipoBackup::bkTotal, pasta, true));
    ASSERT_EQ(zips().size(), 1);
    EXPECT_TRUE(zips().first().startsWith(QLatin1Char('T')));
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).first().texto, QStringLiteral("Backup total realizado com sucesso"));
    // With the table emptied, a count of 0 after the refused restore proves that nothing was
    // loaded; a restore would have made it 3.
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
    // exec replaces the shell with sleep, so stopping the started process stops the sleep itself
    // and leaves no child behind. Thirty seconds is far beyond the limit of 1500 set below.
    lento.write("#!/bin/sh\nexec sleep 30\n");
    lento.close();
    // A newly written file has no execute permission, and without it the case would fail at the
    // start of the tool rather than at the time limit.
    lento.setPermissions(lento.permissions() | QFileDevice::ExeOwner);

    struct Caso {
        const char* nome;
        QString dump;
        bool senhaErrada;
        // A part of the expected error text, enough to tell which of the three failures was
        // reported.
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
        // The password is written in each round, so the wrong one of the second case does not
        // carry over into the third.
        config.SetSenha(caso.senhaErrada ? QStringLiteral("errada") : database->server().password);
        config.Grava();
        // The counts below are per case, so messages from the previous round have to go first.
        mensagens.clear();
        TdmBackup backup(ini);
        backup.SetFerramentas(caso.dump, QStringLiteral("mariadb"));
        backup.SetPrazoFerramenta(1500);
        EXPECT_FALSE(backup.ExecutarBackup(TTipoBackup::bkParcial, pasta, true));
        EXPECT_TRUE(backup.UltimoErro().contains(QString::fromUtf8(caso.trecho))) << backup.UltimoErro().toStdString();
        // A failed run must leave neither a partial dump nor an archive in the target folder.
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
    // zip_source_buffer does not copy its data, and libzip reads it when zip_close writes the
    // archive, so the buffer has to live at least until then.
    static const char dados[] = "x";
    // The first entry has the name of an ordinary dump, so the refusal has to come from the second
    // one, which climbs out of the folder.
    for (const char* nome : {"20260101000000.sql", "../x"})
        zip_file_add(za, nome, zip_source_buffer(za, dados, 1, 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(za), 0);

    // A climb counts wherever it stands: a/../../x enters one folder and leaves two. Backslashes
    // and drive letters are refused too, even where the platform treats them as plain characters.
    for (const char* nome : {"../x", "/etc/x", "a/../../x", "..\\x", "C:\\x"})
        EXPECT_FALSE(TdmBackup::EntradaSegura(QString::fromUtf8(nome))) << nome;
    // Two dots inside a file name are not a parent step.
    EXPECT_TRUE(TdmBackup::EntradaSegura(QStringLiteral("pic/a..b.jpg")));

    TdmBackup backup(ini);
    mensagens.answer(true);
    EXPECT_FALSE(backup.RestauraBackup(arquivo, true));
    EXPECT_TRUE(backup.UltimoErro().contains(QStringLiteral("../x")));
    // Unpacked from a folder directly under dir, ../x would land exactly here. The next check
    // makes sure that no Restaura_ folder is left after the refusal.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("Restaura_*")}, QDir::Dirs).isEmpty());
}

} // namespace

namespace {

TEST(LimpaInsert, SegredosViramNull)
{
    struct Caso {
        const char* linha;
        // Columns whose value becomes NULL whatever the row holds. The name is matched without
        // regard to case, as the case with "senha" shows.
        QStringList secretas;
        // In a table of name and value pairs the row decides: the value column is cleared if the
        // text in the name column is a secret name. EMAILNAORESPONDASENHA loses its value,
        // DIASSINC keeps '5'.
        const char* colunaNome;
        const char* colunaValor;
        const char* esperado;
    };
    // A line is split by SQL quoting rules, not at each comma. In the second case the password
    // ends in an escaped backslash, so the quote after it closes the string and the next column
    // starts there. Three values for two columns, or a string that is never closed, give an empty
    // result, so a line that cannot be matched to its columns does not reach the output.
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
    // A secret word may stand anywhere in the name and in either case, as in SINCSENHATOT and
    // api_secret.
    for (const char* nome : {"SENHA", "SINCSENHATOT", "PASSWORD", "TOKENSMS", "SENSMS", "SUPORTESMTPSENHA", "PWSS", "api_secret"})
        EXPECT_TRUE(TdmBackup::NomeSecreto(QString::fromLatin1(nome))) << nome;
    // CONVAL is not secret by itself, which is why LimpaInsert needs the name column to judge such
    // a row.
    for (const char* nome : {"NOMEUSU", "EMAIL", "DIASSINC", "CONVAL"})
        EXPECT_FALSE(TdmBackup::NomeSecreto(QString::fromLatin1(nome))) << nome;
}

} // namespace

namespace {

// Two maker-side databases on the test server, reached by an account of their own.
class BackupTellarinTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        if (HasFatalFailure())
            return;
        prefixo = QStringLiteral("tellarin_") + database->name();
        // Three characters plus at most 20 give a name of at most 23, within MySQL's limit of 32
        // for account names.
        usuario = QStringLiteral("mk_") + database->name().right(20);
        for (const QString& b : bancos()) {
            database->execAdmin(QStringLiteral("CREATE DATABASE `%1`").arg(b));
            database->execAdmin(QStringLiteral("CREATE TABLE `%1`.PECAS (ID INT PRIMARY KEY, NOME VARCHAR(40))").arg(b));
            // arg() replaces both occurrences of %1, so the second row holds the name of its own
            // database and the contents of the two differ.
            database->execAdmin(QStringLiteral("INSERT INTO `%1`.PECAS VALUES (1, 'Peça \"A\" & B'), (2, '%1')").arg(b));
        }
        database->execAdmin(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'mk senha'").arg(usuario));
        // The account gets rights on these two databases and no others, so the tests see what a
        // restricted login can do.
        for (const QString& b : bancos())
            database->execAdmin(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'127.0.0.1'").arg(b, usuario));

        QDir(dir.path()).mkpath(QStringLiteral("Tellarin"));
        transfer_write(dir.filePath(QStringLiteral("Tellarin/Config.ini")), "[CONEXAO]\r\nCaminho dos dados=127.0.0.1\r\n");
        transfer_write(dir.filePath(QStringLiteral("Tellarin/TELLARIN.chm")), "ajuda");
        conta(usuario, QStringLiteral("mk senha"));
    }
    void TearDown() override
    {
        // The connection has to be closed and removed before its account is dropped. The handle
        // from database() is a temporary that is gone by the time removeDatabase runs, which Qt
        // requires.
        if (QSqlDatabase::contains(usuario)) {
            QSqlDatabase::database(usuario, false).close();
            QSqlDatabase::removeDatabase(usuario);
        }
        // database may be unset if the base SetUp failed. IF EXISTS covers a setup that stopped
        // halfway and the test that drops a database itself.
        if (database) {
            for (const QString& b : bancos())
                database->execAdmin(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(b));
            database->execAdmin(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(usuario));
        }
        // The base comes last because the clean-up above still needs its server connection.
        BackupTest::TearDown();
    }
    QStringList bancos() const { return {prefixo + QStringLiteral("_a"), prefixo + QStringLiteral("_b")}; }
    void conta(const QString& u, const QString& s)
    {
        // Rewrites the account in the settings file, so a TdmBackup built afterwards works with
        // it.
        ConfiguracaoIni config(ini);
        config.SetTellarinConfig(dir.filePath(QStringLiteral("Tellarin/Config.ini")));
        config.SetTellarinPorta(database->server().port);
        config.SetTellarinUsuario(u);
        config.SetTellarinSenha(s);
        config.Grava();
    }
    static void transfer_write(const QString& caminho, const QByteArray& bytes)
    {
        QFile f(caminho);
        // ASSERT_TRUE needs a function returning void. A failure is recorded and ends this helper,
        // but the caller carries on. The file is flushed and closed when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList entradas(const QString& arquivo) const
    {
        QStringList nomes;
        int erro = 0;
        zip_t* za = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
        // An archive that cannot be opened gives an empty list, which the size check in the caller
        // then reports.
        if (!za)
            return nomes;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
            nomes << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
        // zip_discard closes the archive without writing anything back.
        zip_discard(za);
        return nomes;
    }

    // A connection with the maker-side account.
    QSqlDatabase conexaoTellarin()
    {
        // The connection is registered under the account name and reused, since adding the same
        // name again would replace the one in use.
        QSqlDatabase c = QSqlDatabase::contains(usuario) ? QSqlDatabase::database(usuario, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), usuario);
        c.setHostName(QStringLiteral("127.0.0.1"));
        c.setPort(database->server().port);
        c.setUserName(usuario);
        c.setPassword(QStringLiteral("mk senha"));
        EXPECT_TRUE(c.open());
        return c;
    }

    QString prefixo;
    QString usuario;
};

TEST_F(BackupTellarinTest, CadaBancoNoSeuDumpEDeVolta)
{
    QDir().mkpath(pasta);
    // A foreign .sql file placed here beforehand must neither be packed nor be deleted along with
    // the dumps.
    transfer_write(QDir(pasta).filePath(QStringLiteral("outro.sql")), "-- de outra pessoa");
    const auto antes = somas(conexaoTellarin(), bancos()[0]);
    ASSERT_EQ(antes.size(), 1);

    TdmBackup backup(ini);
    ASSERT_TRUE(backup.ExecutarBackupTellarin(TTipoBackup::bkTotal, pasta, true)) << backup.UltimoErro().toStdString();
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).first().texto, QStringLiteral("Backup realizado com sucesso!"));
    // the folder's own files stay as they were; the dumps are gone
    QStringList ficaram = arquivos();
    ficaram.sort();
    // Upper case sorts before lower case, so the archive starting with T comes ahead of outro.sql.
    EXPECT_EQ(ficaram, (QStringList{QFileInfo(backup.UltimoArquivo()).fileName(), QStringLiteral("outro.sql")}));
    const QStringList nomes = entradas(backup.UltimoArquivo());
    QStringList dumps = nomes.filter(QStringLiteral(".sql"));
    ASSERT_EQ(dumps.size(), 2) << nomes.join(',').toStdString();
    EXPECT_NE(dumps[0], dumps[1]);
    EXPECT_TRUE(nomes.contains(QStringLiteral("TELLARIN.chm")));
    EXPECT_TRUE(nomes.contains(QStringLiteral("Config.ini")));
    EXPECT_TRUE(QFileInfo(backup.UltimoArquivo()).fileName().startsWith(QLatin1Char('T')));
    // Dropping the leading T leaves the 14-character stamp: T20260101000000.zip would go with
    // 20260101000000.sql. The archive shares its stamp with the last dump, and the other dump has
    // a different name.
    EXPECT_EQ(QFileInfo(backup.UltimoArquivo()).fileName().mid(1, 14) + QStringLiteral(".sql"), dumps.last());

    // One database stays but loses its rows, the other disappears entirely. The restore has to
    // refill the first and create the second.
    database->execAdmin(QStringLiteral("DELETE FROM `%1`.PECAS").arg(bancos()[0]));
    database->execAdmin(QStringLiteral("DROP DATABASE `%1`").arg(bancos()[1]));
    mensagens.clear();
    for (bool resposta : {true, true, true, false})
        mensagens.answer(resposta);
    ASSERT_TRUE(backup.RestauraBackupTellarin(backup.UltimoArquivo(), true)) << backup.UltimoErro().toStdString();
    // asked before replacing the live one only
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Confirmacao).size(), 4);
    EXPECT_EQ(somas(conexaoTellarin(), bancos()[0]), antes);
    QSqlQuery q(conexaoTellarin());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`.PECAS").arg(bancos()[1])));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
}

TEST_F(BackupTellarinTest, ContaSemConfiguracaoOuRootSemSenhaRecusada)
{
    // An empty password is refused for root in either case before any login. The unknown account
    // gets as far as the server, whose own "Access denied" has to reach the error text.
    struct Caso {
        const char* usuario;
        const char* senha;
        const char* trecho;
    } casos[] = {
        {"", "", "não foi configurada"},
        {"root", "", "root sem senha"},
        {"ROOT", "", "root sem senha"},
        {"mk_ninguem", "x", "Access denied"},
    };
    for (const Caso& c : casos) {
        conta(QString::fromLatin1(c.usuario), QString::fromLatin1(c.senha));
        mensagens.clear();
        TdmBackup backup(ini);
        EXPECT_FALSE(backup.ExecutarBackupTellarin(TTipoBackup::bkParcial, pasta, true)) << c.usuario;
        EXPECT_TRUE(backup.UltimoErro().contains(QString::fromUtf8(c.trecho))) << backup.UltimoErro().toStdString();
        EXPECT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
        EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Informacao).isEmpty());
        EXPECT_TRUE(arquivos().isEmpty());
    }
}

TEST_F(BackupTellarinTest, DumpDeOutroBancoNaoERestaurado)
{
    QDir().mkpath(pasta);
    const QString dump = QDir(pasta).filePath(QStringLiteral("20260101000000.sql"));
    // The entry name has the form of a real dump, but the statements inside aim at the server's
    // own mysql database.
    transfer_write(dump, "CREATE DATABASE IF NOT EXISTS `mysql`;\nUSE `mysql`;\nCREATE TABLE X (A INT);\n");
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("P20260101000000.zip"));
    QString erro;
    ASSERT_TRUE(TdmBackup::GravaZip(arquivo, {{dump, QStringLiteral("20260101000000.sql")}}, {}, &erro)) << erro.toStdString();
    TdmBackup backup(ini);
    // The queued answers are yes, so the refusal has to come from the content of the dump and not
    // from the user.
    for (bool resposta : {true, true})
        mensagens.answer(resposta);
    EXPECT_FALSE(backup.RestauraBackupTellarin(arquivo, true));
    EXPECT_TRUE(backup.UltimoErro().contains(QStringLiteral("não é o backup de um banco de dados Tellarin")));
}

} // namespace

// The backup of the laptop's database taken before a run.
#include "OfflineFixture.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QProcess>

namespace {

class BackupAntesDaSincronizacaoTest : public OfflineTest {
protected:
    // A failed ASSERT in the base SetUp only returns from that function, so the check is needed to
    // avoid working on a half-built fixture.
    void SetUp() override
    {
        OfflineTest::SetUp();
        if (HasFatalFailure())
            return;
        soATabelaA();
        abre();
        respostas = {kSenhaTerminal};
    }

    // Adds up the log rows of both databases, laptop and central. 0 means that no run was logged
    // on either side; a completed run is expected to give 2.
    int execucoes() const
    {
        return database->scalar("SELECT COUNT(*) FROM TABLOGSINCOFFLINE").toInt() +
               central->scalar("SELECT COUNT(*) FROM TABLOGSINCOFFLINE").toInt();
    }
};

// Lists the archive with Python's zipfile, independently of the code that wrote it. An unreadable
// archive makes the script exit with an error, which fails the check on the exit code.
QStringList entradasZip(const QString& arquivo)
{
    QProcess p;
    p.start("python3", {"-c", "import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))", arquivo});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(BackupAntesDaSincronizacaoTest, BackupQueFalhaImpedeAExecucao)
{
    // the backup folder cannot be made: a file is in the way
    QFile obstaculo(dir.filePath("ocupado"));
    ASSERT_TRUE(obstaculo.open(QIODevice::WriteOnly));
    obstaculo.close();
    // "ocupado" is a plain file, so no folder can be created below it.
    offline->DefineBackup(dir.filePath("Corvane.ini"), dir.filePath("ocupado/backup"));

    EXPECT_FALSE(offline->SincronizarDados(TTipoSincronizacao::Parcial));
    const auto avisos = mensagens.ofKind(TipoMensagem::Aviso);
    ASSERT_EQ(avisos.size(), 1);
    // With an empty detail MensagemBackup gives just the fixed beginning of the text, so the test
    // does not depend on the wording of the cause.
    EXPECT_TRUE(avisos[0].texto.startsWith(TdmOffline::MensagemBackup({}))) << avisos[0].texto.toStdString();
    // The laptop's row with ID 1 must not have reached the central database; the next test shows
    // it arriving when the backup succeeds.
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM SYNC_A WHERE ID = 1").toInt(), 0);
    EXPECT_EQ(execucoes(), 0);
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Informacao).isEmpty());
}

TEST_F(BackupAntesDaSincronizacaoTest, BackupBomDeixaOArquivoEAExecucaoSegue)
{
    const QString pasta = dir.filePath("backup");
    offline->DefineBackup(dir.filePath("Corvane.ini"), pasta);

    // On failure the first captured message is printed, as it usually names the cause.
    EXPECT_TRUE(offline->SincronizarDados(TTipoSincronizacao::Parcial)) << mensagens.records().value(0).texto.toStdString();
    const QStringList arquivos = QDir(pasta).entryList({"P*.zip"}, QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    const QStringList entradas = entradasZip(QDir(pasta).filePath(arquivos[0]));
    // The archive holds a single SQL dump and nothing else.
    ASSERT_EQ(entradas.size(), 1);
    EXPECT_TRUE(entradas[0].endsWith(".sql"));
    // and the run went on
    EXPECT_EQ(central->scalar("SELECT NOME FROM SYNC_A WHERE ID = 1").toString(), "do laptop");
    // Unlike the refused run above, this one is logged.
    EXPECT_EQ(execucoes(), 2);
    EXPECT_TRUE(situacoes.contains("Fazendo backup das informações atuais"));
}

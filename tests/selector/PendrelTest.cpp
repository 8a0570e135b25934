/*
 * Tests the database selector as a form and as a running program. The form tests write an ini file
 * into a temporary directory, let the form read it, call its handlers directly, and then compare
 * the file and the database with what is expected. Message boxes are answered in advance by a
 * scripted object that also records the warnings, so an answer must be set before the click that
 * asks for it. The last test starts the real program in a private runtime directory and checks
 * when the updater makes it quit.
 */
#include "FPendrel.h"

#include "Atualizacoes.h"
#include "CanalEncerramento.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

using namespace corvane::test;

namespace {

class PendrelTest : public DatabaseTest {
protected:
    void escreveIni(const QByteArray& texto)
    {
        // The file is closed when this function returns, so the content is on disk before a form
        // opens it. No text mode is used, which keeps line endings byte for byte.
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    QByteArray leIni() const
    {
        QFile f(arquivo());
        // An unreadable file gives an empty array, which then fails the caller's comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString arquivo() const { return dir.filePath(QStringLiteral("Corvane.ini")); }
    QByteArray conta() const
    {
        // These lines carry no section header, so they must follow the [CONEXAO] entries.
        return "USUARIO=" + database->server().user.toUtf8() + "\nSENHA=" + database->server().password.toUtf8() + "\n";
    }

    QTemporaryDir dir;
    ScriptedMessages mensagens;
};

TEST_F(PendrelTest, ListaSoBancosDeUsuarioESelecionaOConfigurado)
{
    escreveIni("[CONEXAO]\nHOST=127.0.0.1\nPORTA=" + QByteArray::number(database->server().port) + "\nDATABASE="
               + database->name().toUtf8() + "\n" + conta());
    TfrmPendrel form(arquivo());
    EXPECT_EQ(form.cbxBanco->currentText(), database->name());
    for (int i = 0; i < form.cbxBanco->count(); ++i)
        EXPECT_FALSE(TfrmPendrel::BancoDoSistema(form.cbxBanco->itemText(i))) << form.cbxBanco->itemText(i).toStdString();
    // The loop above relies on BancoDoSistema and would pass if that function rejected nothing, so
    // two system schemas are also looked up by name. findText returns -1 when the text is absent.
    EXPECT_EQ(form.cbxBanco->findText(QStringLiteral("mysql")), -1);
    EXPECT_EQ(form.cbxBanco->findText(QStringLiteral("information_schema")), -1);
}

TEST_F(PendrelTest, SalvarMantemAsOutrasSecoesIntactas)
{
    // Spaces around the equals sign, trailing blanks, a comment and an accented letter are details
    // that a parse and rewrite of the whole file would lose.
    const QByteArray outras = "; comentário\n[FOTOS]\nCAMINHO = /srv/fotos  \n\n[DIVERSOS]\nUL_BACKUP=/b\n";
    const QByteArray conexao = "[CONEXAO]\nHOST=127.0.0.1\nPORTA=" + QByteArray::number(database->server().port)
                               + "\nDATABASE=outro\n" + conta();
    // Windows line endings and a closing comment after the edited section must come through
    // unchanged as well.
    const QByteArray depois = "\n[FTPCONN]\r\nSERVERNAME=ftp.x\r\n;fim\n";
    escreveIni(outras + conexao + depois);
    TfrmPendrel form(arquivo());
    form.cbxBanco->setCurrentIndex(form.cbxBanco->findText(database->name()));
    // The index is -1 when the test database is not in the list, and saving would then prove
    // nothing.
    ASSERT_GE(form.cbxBanco->currentIndex(), 0);

    // No writes nothing
    mensagens.answer(false);
    EXPECT_FALSE(form.btnSalvarClick());
    EXPECT_EQ(leIni(), outras + conexao + depois);

    mensagens.answer(true);
    ASSERT_TRUE(form.btnSalvarClick());
    const QByteArray gravado = leIni();
    // Text before and after the section is compared exactly, while inside it only the new database
    // name is checked.
    EXPECT_TRUE(gravado.startsWith(outras)) << gravado.toStdString();
    EXPECT_TRUE(gravado.endsWith(depois)) << gravado.toStdString();
    EXPECT_TRUE(gravado.contains("DATABASE=" + database->name().toUtf8())) << gravado.toStdString();
}

TEST_F(PendrelTest, SoSalvaDepoisDeConectar)
{
    // Neither host nor port is given, and the list is expected to stay empty.
    escreveIni("[CONEXAO]\n" + conta());
    TfrmPendrel form(arquivo());
    EXPECT_EQ(form.cbxBanco->count(), 0);
    const QByteArray antes = leIni();
    // One port is not a number, the other is a valid number on which no MySQL server is expected.
    for (const char* porta : {"abc", "1"}) {
        form.edtHost->setText(QStringLiteral("127.0.0.1"));
        form.edtPorta->setText(QString::fromLatin1(porta));
        // Drops the warnings of the previous port, so that first() below belongs to this one.
        mensagens.clear();
        EXPECT_FALSE(form.btnTestarClick());
        // The answer is Yes, so the refusal to save cannot come from the user declining.
        mensagens.answer(true);
        EXPECT_FALSE(form.btnSalvarClick());
        EXPECT_EQ(leIni(), antes);
        ASSERT_FALSE(mensagens.ofKind(TipoMensagem::Aviso).isEmpty());
        EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Aviso).first().texto.startsWith(
            QStringLiteral("Erro de conexão com o servidor MySQL\rDescrição: \r")));
    }
}

TEST_F(PendrelTest, PaginaDoLancadorSoParaAdministrador)
{
    const QByteArray outras = "[FOTOS]\nCAMINHO = /srv/fotos  \n";
    escreveIni(outras + "[CONEXAO]\nHOST=127.0.0.1\nPORTA=" + QByteArray::number(database->server().port) + "\nDATABASE="
               + database->name().toUtf8() + "\nREDEEXT=1\nCAMREDEEXT=//ext/corvane\n" + conta());
    // Stores the result of Password instead of the typed text, which is what lets the plain word
    // given to MostraLancador match.
    const auto usuario = [&](int cod, const char* nome, int adm, const char* ativo) {
        exec(QStringLiteral("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, SENHA, ADMINISTRADOR, ATIVO) VALUES (%1, '%2', '%3', %4, '%5')")
                 .arg(cod)
                 .arg(QString::fromLatin1(nome), TdmConexoes::Password(QStringLiteral("s3nha")))
                 .arg(adm)
                 .arg(QString::fromLatin1(ativo)));
    };
    usuario(1, "ADMIN", 1, "S");
    usuario(2, "MARIA", 0, "S");
    usuario(3, "ANTIGO", 1, "N");
    // A row with key 40 is already there, so the row made by the form must get a higher SEQ.
    exec("INSERT INTO TABCONFIGURACAO (SEQ, CONNOME, CONVAL, CONUSU) VALUES (40, 'OUTRA', 'x', NULL)");

    TfrmPendrel form(arquivo());
    ASSERT_EQ(form.cbxBanco->currentText(), database->name());
    EXPECT_FALSE(form.pgcPrincipal->isTabVisible(1));
    // Saving is refused by the handler itself, not just by the page being hidden.
    EXPECT_FALSE(form.btnSalvarConfigClick());

    struct Caso {
        const char* usuario;
        const char* senha;
    } recusados[] = {{"ADMIN", "errada"}, {"MARIA", "s3nha"}, {"ANTIGO", "s3nha"}, {"NINGUEM", "s3nha"}, {"ADMIN", ""}};
    // The refusals cover a wrong password, a user who is not administrator, an inactive
    // administrator, an unknown name and an empty password. Each must give exactly one warning.
    for (const Caso& c : recusados) {
        mensagens.clear();
        EXPECT_FALSE(form.MostraLancador(QString::fromLatin1(c.usuario), QString::fromLatin1(c.senha))) << c.usuario;
        EXPECT_FALSE(form.pgcPrincipal->isTabVisible(1)) << c.usuario;
        EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1) << c.usuario;
    }

    ASSERT_TRUE(form.MostraLancador(QStringLiteral("ADMIN"), QStringLiteral("s3nha")));
    EXPECT_TRUE(form.pgcPrincipal->isTabVisible(1));
    EXPECT_TRUE(form.chkRedeExt->isChecked());
    EXPECT_EQ(form.edtCaminhoRedeExt->text(), QStringLiteral("//ext/corvane"));
    EXPECT_TRUE(form.edtCaminhoServidor->text().isEmpty());

    // the row is made with its key and no user, then kept
    for (const char* caminho : {"//srv/corvane", "//srv2/corvane"}) {
        form.edtCaminhoServidor->setText(QString::fromLatin1(caminho));
        form.chkRedeExt->setChecked(false);
        ASSERT_TRUE(form.btnSalvarConfigClick());
        // The first path creates the row and the second must update it, so the count stays at 1 in
        // both passes.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCONFIGURACAO WHERE CONNOME = 'CAMINHOSERVERCORVANE'").toInt(), 1);
        EXPECT_EQ(scalar("SELECT CONVAL FROM TABCONFIGURACAO WHERE CONNOME = 'CAMINHOSERVERCORVANE' AND CONUSU IS NULL "
                         "AND SEQ > 40").toString(),
                  QString::fromLatin1(caminho));
    }
    const QByteArray gravado = leIni();
    EXPECT_TRUE(gravado.startsWith(outras)) << gravado.toStdString();
    EXPECT_TRUE(gravado.contains("REDEEXT=0\n")) << gravado.toStdString();
}

// The updater's quit channel ends the real selector program, and only once the updater exists.
TEST(PendrelEncerramento, AtualizadorEncerraOSeletorEmExecucao)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // The XDG rules want a runtime directory that only its owner can reach, and mkpath may create
    // a more open one depending on the umask.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString pasta = runtime + QStringLiteral("/corvane");

    QProcess pendrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A private runtime directory keeps the sockets of another selector running on this machine
    // out of the count.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    pendrel.setProcessEnvironment(env);
    pendrel.setProcessChannelMode(QProcess::ForwardedChannels);
    pendrel.start(QStringLiteral(CORVANE_PENDREL), {});
    ASSERT_TRUE(pendrel.waitForStarted(10000));
    const QDeadlineTimer prazo(30000);
    // waitForStarted only says that the process exists. Its quit socket appears later, so it is
    // polled for up to 30 seconds.
    while (corvane::platform::CanalEncerramento::socketsDe(QStringLiteral("Pendrel"), pasta).isEmpty() && !prazo.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(corvane::platform::CanalEncerramento::socketsDe(QStringLiteral("Pendrel"), pasta).size(), 1);

    QString erro;
    // No updater file exists yet, so the call must fail and leave the selector running. The wait
    // below is expected to time out.
    EXPECT_FALSE(EncerraModulosEAtualiza(dir.filePath(QStringLiteral("Fennodar")), 5000, &erro, pasta));
    EXPECT_FALSE(pendrel.waitForFinished(500));
    EXPECT_EQ(pendrel.state(), QProcess::Running);

    QFile script(dir.filePath(QStringLiteral("Fennodar")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    // Linux refuses to execute a file that is still open for writing, so it is closed before the
    // updater is run.
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    ASSERT_TRUE(EncerraModulosEAtualiza(script.fileName(), 20000, &erro, pasta)) << erro.toStdString();
    ASSERT_TRUE(pendrel.waitForFinished(5000));
    // A normal exit with code 0 shows that the program ended by itself and was not killed.
    EXPECT_EQ(pendrel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pendrel.exitCode(), 0);
}

} // namespace

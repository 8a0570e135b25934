#include "FPendrel.h"

#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace corvane::test;

namespace {

class PendrelTest : public DatabaseTest {
protected:
    void escreveIni(const QByteArray& texto)
    {
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    QByteArray leIni() const
    {
        QFile f(arquivo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString arquivo() const { return dir.filePath(QStringLiteral("Corvane.ini")); }
    QByteArray conta() const
    {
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
    EXPECT_EQ(form.cbxBanco->findText(QStringLiteral("mysql")), -1);
    EXPECT_EQ(form.cbxBanco->findText(QStringLiteral("information_schema")), -1);
}

TEST_F(PendrelTest, SalvarMantemAsOutrasSecoesIntactas)
{
    const QByteArray outras = "; comentário\n[FOTOS]\nCAMINHO = /srv/fotos  \n\n[DIVERSOS]\nUL_BACKUP=/b\n";
    const QByteArray conexao = "[CONEXAO]\nHOST=127.0.0.1\nPORTA=" + QByteArray::number(database->server().port)
                               + "\nDATABASE=outro\n" + conta();
    escreveIni(outras + conexao);
    TfrmPendrel form(arquivo());
    form.cbxBanco->setCurrentIndex(form.cbxBanco->findText(database->name()));
    ASSERT_GE(form.cbxBanco->currentIndex(), 0);

    // No writes nothing
    mensagens.answer(false);
    EXPECT_FALSE(form.btnSalvarClick());
    EXPECT_EQ(leIni(), outras + conexao);

    mensagens.answer(true);
    ASSERT_TRUE(form.btnSalvarClick());
    const QByteArray gravado = leIni();
    EXPECT_TRUE(gravado.startsWith(outras)) << gravado.toStdString();
    EXPECT_TRUE(gravado.contains("DATABASE=" + database->name().toUtf8())) << gravado.toStdString();
}

TEST_F(PendrelTest, SoSalvaDepoisDeConectar)
{
    escreveIni("[CONEXAO]\n" + conta());
    TfrmPendrel form(arquivo());
    EXPECT_EQ(form.cbxBanco->count(), 0);
    const QByteArray antes = leIni();
    for (const char* porta : {"abc", "1"}) {
        form.edtHost->setText(QStringLiteral("127.0.0.1"));
        form.edtPorta->setText(QString::fromLatin1(porta));
        mensagens.clear();
        EXPECT_FALSE(form.btnTestarClick());
        mensagens.answer(true);
        EXPECT_FALSE(form.btnSalvarClick());
        EXPECT_EQ(leIni(), antes);
        ASSERT_FALSE(mensagens.ofKind(TipoMensagem::Aviso).isEmpty());
        EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Aviso).first().texto.startsWith(
            QStringLiteral("Erro de conexão com o servidor MySQL\rDescrição: \r")));
    }
}

} // namespace

#include "foundation/FuncoesMensagem.h"
#include "foundation/MemoMensagem.h"
#include "foundation/fDialogoSenha.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using corvane::test::ScriptedMessages;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { DefineCaminhoLog(dir.filePath("MonLog.txt")); }
    void TearDown() override { DefineCaminhoLog({}); }
    QString log() const
    {
        QFile f(dir.filePath("MonLog.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
};

// Runs `check` on the modal window once it is shown.
void whenModal(std::function<void(QWidget*)> check)
{
    QTimer::singleShot(0, [check] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        check(w);
    });
}

void pressEnter(QWidget* w)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
}

} // namespace

TEST(FuncoesMensagem, ErrorReportTextAndCaption)
{
    ScriptedMessages messages;
    MostraErroProcesso("frmClientes", "Gravar cliente", "Tabela bloqueada");
    MostraErroProcesso("", "ConectarBD", "");
    ASSERT_EQ(messages.records().size(), 2);
    EXPECT_EQ(messages.records()[0].titulo, "Error");
    EXPECT_EQ(messages.records()[0].texto,
              QStringLiteral("Foram encontrados erros durante o processo de (Gravar cliente). \rPor favor tente novamente. "
                             "Caso o erro persista, \rentre em contato com a equipe da Tellarin.\r\r(Tela: frmClientes)\r"
                             "Descrição do Erro: \r(Tabela bloqueada)"));
    EXPECT_TRUE(messages.records()[1].texto.contains("Tellarin.\r\r()\rDescrição do Erro: \r()"));
}

TEST(FuncoesMensagem, MessagesCarryTheirCaptions)
{
    ScriptedMessages messages;
    messages.answer(true);
    EXPECT_TRUE(Confirma("Deseja realmente sair?"));
    EXPECT_FALSE(Confirma("Excluir?", true)); // empty script answers No
    Aviso("cuidado");
    Informa("pronto");
    ErroExcecao("Falha ao gravar", RIZAVADOVuveduduz::CreateErrCode("Cliente sem CNPJ", 42));
    MostraMemoMensagem("Itens pendentes", "um\ndois");
    const QList<Mensagem>& r = messages.records();
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[0].titulo, QStringLiteral("Confirmação"));
    EXPECT_TRUE(r[1].padraoNao);
    EXPECT_EQ(r[2].titulo, "Warning");
    EXPECT_EQ(r[3].titulo, "Information");
    EXPECT_EQ(r[4].titulo, "Error");
    EXPECT_EQ(r[4].texto, QStringLiteral("Falha ao gravar\rExceção: Cliente sem CNPJ"));
    EXPECT_EQ(r[5].titulo, "Alerta!");
    EXPECT_EQ(r[5].memo, "um\ndois");
}

TEST(FuncoesMensagem, ExceptionKeepsItsCode)
{
    try {
        throw RIZAVADOVuveduduz::CreateErrCode(QStringLiteral("Operação não permitida"), 7);
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_EQ(e.ErrorCode(), 7);
        EXPECT_EQ(e.Message(), QStringLiteral("Operação não permitida"));
    }
}

TEST(FuncoesMensagem, LogLineFormat)
{
    EXPECT_EQ(LinhaLog(QDateTime(QDate(2018, 1, 12), QTime(14, 30, 5)), QStringLiteral("[ERRO]Módulo: x")),
              QStringLiteral("[12/01/2018 14:30:05][ERRO]Módulo: x\n"));
}

TEST_F(LogTest, ErrorReportToTheLogIsOneUtf8Line)
{
    MostraErroProcesso("dmConexoes", "ConectarBD", "Can't connect", true);
    GravaLog(QStringLiteral("segunda linha"));
    const QStringList lines = log().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\]"));
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines[0].mid(21), QStringLiteral("[ERRO]Módulo: dmConexoes / Processo: ConectarBD/ Mensagem: Can't connect"));
    EXPECT_EQ(lines[1].mid(21), "segunda linha");
}

TEST_F(LogTest, ServiceWritesEveryMessageToTheLogAndAnswersNo)
{
    MensagensServico service;
    Mensagens* previous = DefineMensagens(&service);
    Aviso("Aviso do monitor");
    EXPECT_FALSE(Confirma("Continuar?"));
    MostraErroProcesso("dmMonitor", "Backup", "disco cheio");
    ErroExcecao("Falha", std::runtime_error("linha 1\rlinha 2"));
    DefineMensagens(previous);
    const QStringList lines = log().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].mid(21), "Aviso do monitor");
    EXPECT_EQ(lines[2].mid(21), QStringLiteral("[ERRO]Módulo: dmMonitor / Processo: Backup/ Mensagem: disco cheio"));
    EXPECT_EQ(lines[3].mid(21), QStringLiteral("Falha Exceção: linha 1 linha 2"));
}

TEST_F(LogTest, AnUnwritableLogNeverBreaksAnErrorReport)
{
    DefineCaminhoLog(dir.filePath("no-such-folder/MonLog.txt"));
    EXPECT_THROW(GravaLog("x"), std::system_error);
    EXPECT_NO_THROW(MostraErroProcesso("t", "p", "m", true));
    MensagensServico service;
    Mensagens* previous = DefineMensagens(&service);
    EXPECT_NO_THROW(Aviso("x"));
    DefineMensagens(previous);
}

TEST(MessageDialogs, ConfirmaDefaultButtonAnswersEnter)
{
    struct Case { bool padraoNao; bool expected; };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        QString caption;
        whenModal([&](QWidget* w) {
            caption = w->windowTitle();
            pressEnter(w);
        });
        EXPECT_EQ(Confirma("Deseja realmente sair?", c.padraoNao), c.expected);
        EXPECT_EQ(caption, QStringLiteral("Confirmação"));
    }
}

TEST(MessageDialogs, AvisoIsAWarningBoxClosedWithOk)
{
    QString caption, text;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        pressEnter(w);
    });
    Aviso("linha 1\rlinha 2");
    EXPECT_EQ(caption, "Warning");
    EXPECT_EQ(text, "linha 1\nlinha 2");
}

TEST(MessageDialogs, MemoAlertShowsTheListAndClosesWithOk)
{
    QString caption, label, memo;
    whenModal([&](QWidget* w) {
        caption = w->windowTitle();
        label = w->findChild<QLabel*>("lblMensagem")->text();
        memo = w->findChild<QPlainTextEdit*>("cxmItens")->toPlainText();
        EXPECT_TRUE(w->findChild<QPlainTextEdit*>("cxmItens")->isReadOnly());
        EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
        QTest::mouseClick(w->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    });
    MostraMemoMensagem("Clientes sem e-mail:", "JOÃO\nMARIA");
    EXPECT_EQ(caption, "Alerta!");
    EXPECT_EQ(label, "Clientes sem e-mail:");
    EXPECT_EQ(memo, QStringLiteral("JOÃO\nMARIA"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmMemoMensagem, nullptr);
}

TEST(MessageDialogs, PasswordPromptWithDigitsOnly)
{
    TfrmDialogoSenha dialog(nullptr, true, "", true);
    EXPECT_EQ(dialog.lbSolicitacao->text(), "Insira a senha");
    EXPECT_EQ(dialog.edtSenha->echoMode(), QLineEdit::Password);
    int result = -1;
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(dialog.edtSenha, "a1b2c3");
        QTest::keyClick(dialog.edtSenha, Qt::Key_Backspace);
        EXPECT_EQ(dialog.edtSenha->text(), "12");
        QTest::keyClick(dialog.edtSenha, Qt::Key_Return);
    });
    result = dialog.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.edtSenha->text(), "12");

    TfrmDialogoSenha plain(nullptr, false, "Insira a sua senha de sincronização", false);
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(plain.edtSenha, "ab1");
        plain.reject(); // closed from the title bar
    });
    EXPECT_EQ(plain.exec(), QDialog::Rejected);
    EXPECT_EQ(plain.edtSenha->text(), "ab1");
    EXPECT_EQ(plain.edtSenha->echoMode(), QLineEdit::Normal);
}

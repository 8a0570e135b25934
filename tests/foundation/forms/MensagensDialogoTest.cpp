/*
 * Drives the real modal dialogs for confirmations, warnings, memo lists and passwords, and checks
 * their texts and the answers they return. A modal call blocks the test, so the code that inspects
 * and closes the dialog is queued on a zero timer first and runs inside the dialog's own event
 * loop. Values the tests need afterwards are copied into local variables from there.
 */
#include "MensagensDialogo.h"
#include "MemoMensagem.h"
#include "fDialogoSenha.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Installs the dialog-based messages for the length of a test. DefineMensagens hands back the
// previous handler, which TearDown restores so that later tests do not keep a pointer to the
// destroyed member.
class MessageDialogs : public ::testing::Test {
protected:
    void SetUp() override { anterior = DefineMensagens(&dialogos); }
    void TearDown() override { DefineMensagens(anterior); }
    MensagensDialogo dialogos;
    Mensagens* anterior = nullptr;
};

// Runs `check` on the modal window once it is shown.
void whenModal(std::function<void(QWidget*)> check)
{
    // Call this before opening the dialog. The function returns before the timer fires, so check
    // is captured by value; the callers' own reference captures hold because their stack frame is
    // still waiting in the modal call.
    QTimer::singleShot(0, [check] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        check(w);
    });
}

void pressEnter(QWidget* w)
{
    // Enter goes to the focused widget, as a real key press would, and to the window itself when
    // nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
}

} // namespace

TEST_F(MessageDialogs, ConfirmaDefaultButtonAnswersEnter)
{
    struct Case { bool padraoNao; bool expected; };
    // With padraoNao true, Enter answers No and Confirma returns false; with it false, Enter
    // answers Yes and the result is true.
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

TEST_F(MessageDialogs, AvisoIsAWarningBoxClosedWithOk)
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
    // A lone carriage return in the text must reach the box as a line feed.
    Aviso("linha 1\rlinha 2");
    EXPECT_EQ(caption, "Warning");
    EXPECT_EQ(text, "linha 1\nlinha 2");
}

TEST_F(MessageDialogs, MemoAlertShowsTheListAndClosesWithOk)
{
    QString caption, label, memo;
    whenModal([&](QWidget* w) {
        caption = w->windowTitle();
        label = w->findChild<QLabel*>("lblMensagem")->text();
        memo = w->findChild<QPlainTextEdit*>("cxmItens")->toPlainText();
        EXPECT_TRUE(w->findChild<QPlainTextEdit*>("cxmItens")->isReadOnly());
        EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
        // The click has to come last, because it closes the dialog and lets MostraMemoMensagem
        // return.
        QTest::mouseClick(w->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    });
    MostraMemoMensagem("Clientes sem e-mail:", "JOÃO\nMARIA");
    EXPECT_EQ(caption, "Alerta!");
    EXPECT_EQ(label, "Clientes sem e-mail:");
    EXPECT_EQ(memo, QStringLiteral("JOÃO\nMARIA"));
    // Deferred deletions are delivered by hand here, so the dialog is really gone before the
    // global pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmMemoMensagem, nullptr);
}

TEST_F(MessageDialogs, PasswordPromptWithDigitsOnly)
{
    TfrmDialogoSenha dialog(nullptr, true, "", true);
    EXPECT_EQ(dialog.lbSolicitacao->text(), "Insira a senha");
    EXPECT_EQ(dialog.edtSenha->echoMode(), QLineEdit::Password);
    int result = -1;
    QTimer::singleShot(0, [&] {
        // The letters are refused, leaving 123, and Backspace then removes the 3, which gives 12.
        QTest::keyClicks(dialog.edtSenha, "a1b2c3");
        QTest::keyClick(dialog.edtSenha, Qt::Key_Backspace);
        EXPECT_EQ(dialog.edtSenha->text(), "12");
        QTest::keyClick(dialog.edtSenha, Qt::Key_Return);
    });
    result = dialog.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.edtSenha->text(), "12");

    // With both flags turned off, letters are accepted and the text is shown as typed.
    TfrmDialogoSenha plain(nullptr, false, "Insira a sua senha de sincronização", false);
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(plain.edtSenha, "ab1");
        plain.reject(); // closed from the title bar
    });
    EXPECT_EQ(plain.exec(), QDialog::Rejected);
    // Rejecting the dialog does not clear what was typed.
    EXPECT_EQ(plain.edtSenha->text(), "ab1");
    EXPECT_EQ(plain.edtSenha->echoMode(), QLineEdit::Normal);
}

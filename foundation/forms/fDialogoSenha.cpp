/*
 * Asks for one line of text and ends as Accepted through the OK button. The edit's key presses
 * pass through eventFilter first, which turns Enter into a click on OK and, in numeric mode, drops
 * unwanted characters. The text stays in edtSenha for the caller to read.
 */
#include "fDialogoSenha.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDialogoSenha::TfrmDialogoSenha(QWidget* Sender, bool Password, const QString& TextoLabel, bool ApenasNum)
    : QDialog(Sender, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , pApenasNum(ApenasNum)
{
    setObjectName("frmDialogoSenha");
    setWindowTitle(QString());

    lbSolicitacao = new QLabel(TextoLabel.isEmpty() ? QStringLiteral("Insira a senha") : TextoLabel, this);
    lbSolicitacao->setObjectName("lbSolicitacao");
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName("edtSenha");
    if (Password)
        edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName("btnOK");
    // Enter is handled by the event filter alone, so the button does not also act as the dialog's
    // automatic default.
    btnOK->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDialogoSenha::btnOKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbSolicitacao);
    layout->addWidget(edtSenha);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    // Taken last, when the layout holds all widgets and its size hint is complete.
    setFixedSize(sizeHint());
}

void TfrmDialogoSenha::btnOKClick()
{
    accept();
}

bool TfrmDialogoSenha::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtSenha && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btnOK->click();
            return true;
        }
        if (pApenasNum && key->key() != Qt::Key_Backspace) {
            const QString t = key->text();
            // Returning true swallows the key: 'a' is dropped, '7' passes. Keys without printable
            // text, such as arrows and Tab, go on to the edit.
            if (!t.isEmpty() && t.at(0).isPrint() && !(t.size() == 1 && t.at(0) >= '0' && t.at(0) <= '9'))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Asks for a message text and accepts the dialog only when something has been typed. The text
 * stays in memObs, where the caller reads it after the dialog closes.
 */
#include "fLancaMsg.h"

#include "FuncoesMensagem.h"
#include "NovoWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLancaMsg::TfrmLancaMsg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLancaMsg"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setModal(true);
    lblMsg = NovoWidget<QLabel>(this, "lblMsg");
    memObs = NovoWidget<QPlainTextEdit>(this, "memObs");
    btnConfirmar = NovoWidget<QPushButton>(this, "btnConfirmar");
    btnConfirmar->setText(QStringLiteral(" Confirmar"));
    btnCancelar = NovoWidget<QPushButton>(this, "btnCancelar");
    btnCancelar->setText(QStringLiteral(" Cancelar"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
    // trigger one of them.
    for (QPushButton* b : {btnConfirmar, btnCancelar})
        b->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMsg);
    layout->addWidget(memObs, 1);
    layout->addLayout(botoes);
    resize(480, 260);

    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmLancaMsg::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmLancaMsg::btnCancelarClick);
}

void TfrmLancaMsg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Prompt and focus are set on each show, so a dialog that is shown again starts with the
    // cursor in the text.
    lblMsg->setText(QStringLiteral("Digite a mensagem a ser enviada"));
    memObs->setFocus();
}

void TfrmLancaMsg::btnConfirmarClick()
{
    // An empty text keeps the dialog open and returns the focus to the editor, so Accepted implies
    // a non-empty memObs.
    if (memObs->toPlainText().isEmpty()) {
        Informa(QStringLiteral("Digite a mensagem a ser enviada."));
        memObs->setFocus();
        return;
    }
    accept();
}

void TfrmLancaMsg::btnCancelarClick()
{
    reject();
}

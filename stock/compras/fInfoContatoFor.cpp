/*
 * Shows a supplier contact in a small dialog whose texts can be selected for copying. The caller
 * fills gNome, gFone and gEmail before showing it, and showEvent copies them to the labels.
 */
#include "fInfoContatoFor.h"

#include "NovoWidget.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInfoContatoFor::TfrmInfoContatoFor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfoContatoFor"));
    setWindowTitle(QStringLiteral("Informações do Contato"));
    lblNome = NovoWidget<QLabel>(this, "lblNome");
    lblFone = NovoWidget<QLabel>(this, "lblFone");
    lblEmail = NovoWidget<QLabel>(this, "lblEmail");
    for (QLabel* l : {lblNome, lblFone, lblEmail})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnFechar = NovoWidget<QPushButton>(this, "btnFechar");
    btnFechar->setText(QStringLiteral("Fechar"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nome:"), lblNome);
    form->addRow(QStringLiteral("Fone:"), lblFone);
    form->addRow(QStringLiteral("E-mail:"), lblEmail);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(btnFechar, 0, Qt::AlignRight);
    // Closing goes through reject, so a caller using exec gets Rejected.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInfoContatoFor::showEvent(QShowEvent* event)
{
    // The copy happens at each show, so values changed while the dialog is visible appear only the
    // next time.
    lblNome->setText(gNome);
    lblFone->setText(gFone);
    lblEmail->setText(gEmail);
    QDialog::showEvent(event);
}

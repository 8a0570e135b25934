/*
 * Builds the about box in code: name, version, two lines of text and an OK button stacked in one
 * column. It holds no state beyond its labels and reads the version from TFrmLogin.
 */
#include "Sobre.h"

#include "Login.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSobre::TFrmSobre(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSobre"));
    setWindowTitle(QStringLiteral("Sobre o Corvane"));
    auto* layout = new QVBoxLayout(this);
    auto* nome = new QLabel(QStringLiteral("Corvane"), this);
    QFont fonte = nome->font();
    // Sized relative to the default font, so 9 points become 17 and the heading keeps pace with
    // the desktop setting.
    fonte.setPointSize(fonte.pointSize() + 8);
    fonte.setBold(true);
    nome->setFont(fonte);
    layout->addWidget(nome);
    // Taken from the login form's constant, so the number is maintained in one place.
    lblVersao = new QLabel(QStringLiteral("Versão : ") + TFrmLogin::Versao, this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    layout->addWidget(lblVersao);
    layout->addWidget(new QLabel(QStringLiteral("Sistema de gestão para concessionárias de máquinas agrícolas."), this));
    layout->addWidget(new QLabel(QStringLiteral("Suporte: de segunda a sexta-feira, das 8h às 18h."), this));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

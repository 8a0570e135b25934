/*
 * Builds the warning dialog from a text and a list, both fixed at construction. The object lives
 * until it is closed and then deletes itself; the global pointer is set by whoever creates it and
 * cleared by the destructor.
 */
#include "MemoMensagem.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFrmMemoMensagem* FrmMemoMensagem = nullptr;

TFrmMemoMensagem::TFrmMemoMensagem(const QString& Titulo, const QString& Memo)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("FrmMemoMensagem");
    // Requires creation with new. Once exec returns the dialog is gone and must not be touched.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Alerta!"));
    setFixedSize(311, 311);

    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);

    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName("lblMensagem");
    lblMensagem->setWordWrap(true);
    // The label does not grow with its text, so long content belongs in the memo, which scrolls.
    lblMensagem->setFixedSize(255, 94);
    lblMensagem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMensagem->setText(Titulo);

    cxmItens = new QPlainTextEdit(this);
    cxmItens->setObjectName("cxmItens");
    cxmItens->setReadOnly(true);
    cxmItens->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxmItens->clear();
    cxmItens->setPlainText(Memo);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    QFont bold = BitBtn1->font();
    bold.setBold(true);
    BitBtn1->setFont(bold);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(lblMensagem, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cxmItens, 1);
    layout->addLayout(bottom);
}

TFrmMemoMensagem::~TFrmMemoMensagem()
{
    // A newer alert may have taken over the global pointer; the older one must then leave it
    // alone.
    if (FrmMemoMensagem == this)
        FrmMemoMensagem = nullptr;
}

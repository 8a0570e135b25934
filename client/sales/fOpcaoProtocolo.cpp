/*
 * Asks which orders of a status to show and returns the choice as a TResult. Pergunta builds the
 * dialog, sets the status name, runs it and reads the result; the button ids carry the choice into
 * gResult.
 */
#include "fOpcaoProtocolo.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmOpcProtocolo::TfrmOpcProtocolo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOpcProtocolo"));
    setWindowTitle(QStringLiteral("Confirmação"));
    setModal(true);
    // Listing only the title hint leaves out the window's close button, so the choice is made with
    // the two buttons below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    lblPergunta = new QLabel(QStringLiteral("Como deseja visualizar os Pedidos de Venda do status DESCRIÇÃOSTATUS?"), this);
    lblPergunta->setObjectName(QStringLiteral("lblPergunta"));
    lblPergunta->setWordWrap(true);
    rgOpcoes = new QGroupBox(this);
    rgOpcoes->setObjectName(QStringLiteral("rgOpcoes"));
    grupoOpcoes = new QButtonGroup(this);
    auto* opcoes = new QVBoxLayout(rgOpcoes);
    // The position of each text becomes its button id and is cast to TResult, so the order must
    // match that enum: the third option has id 2 and yields TResult(2).
    const QStringList textos{QStringLiteral("Status atual"), QStringLiteral("Status no Histórico, Pedidos Pendentes"),
                             QStringLiteral("Status no Histórico, Pedidos Concluídos"),
                             QStringLiteral("Status no Histórico, Todos os Pedidos")};
    for (int i = 0; i < textos.size(); ++i) {
        auto* r = new QRadioButton(textos[i], rgOpcoes);
        r->setObjectName(QStringLiteral("rbOpcao%1").arg(i));
        grupoOpcoes->addButton(r, i);
        opcoes->addWidget(r);
    }
    // Checking by code does not emit idClicked, so gResult keeps its initial reAtual; the first
    // option must therefore be the one reAtual stands for.
    grupoOpcoes->button(0)->setChecked(true);
    connect(grupoOpcoes, &QButtonGroup::idClicked, this, [this](int id) { gResult = TResult(id); });
    btnConfirmar = new QPushButton(QStringLiteral(" Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral(" Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblPergunta);
    l->addWidget(rgOpcoes);
    l->addLayout(botoes);
}

// The status is assigned after construction, so the placeholder question from the constructor is
// replaced here, just before the dialog appears.
void TfrmOpcProtocolo::showEvent(QShowEvent* event)
{
    lblPergunta->setText(QStringLiteral("Como deseja visualizar os Pedidos de Venda do status \"") + gStatus +
                         QStringLiteral("\"?"));
    QDialog::showEvent(event);
}

// Cancelling gives nullopt and not the default option, so the caller can tell a refusal from a
// confirmed "Status atual".
std::optional<TResult> TfrmOpcProtocolo::Pergunta(QWidget* parent, const QString& Status)
{
    TfrmOpcProtocolo frm(parent);
    frm.gStatus = Status;
    if (frm.exec() != QDialog::Accepted)
        return std::nullopt;
    return frm.gResult;
}

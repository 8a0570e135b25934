/*
 * Lets the user answer a protocol, with the chosen status driving the rest of the dialog. A change
 * of status looks up its CONCLUIDO letter, which shows or hides the order group, sets the order's
 * situation and, from that, StatusVenda and whether a loss reason can be given. The answer button
 * gathers the fields into a TDadosResposta and passes them to RespondeProtocolo, and the dialog is
 * accepted only when that returns true. StatusVenda is not part of that record; it stays on the
 * dialog as a public field.
 */
#include "RespondeProtocolo.h"

#include "EditoresPadrao.h"
#include "Query.h"
#include "uDmProtocolos.h"
#include "uRespostaProtocolo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmRespondeProtocolo::TfrmRespondeProtocolo(QWidget* parent, TdmProtocolos& Protocolos)
    : QDialog(parent), m_dm(Protocolos)
{
    setObjectName(QStringLiteral("frmRespondeProtocolo"));
    setWindowTitle(QStringLiteral("Responder protocolo"));
    setModal(true);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    edtPrevisao = new QDateEdit(QDate::currentDate(), this);
    edtPrevisao->setObjectName(QStringLiteral("edtPrevisao"));
    edtPrevisao->setCalendarPopup(true);
    edtPrevisao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cmbStatus = new TLookupCombo(this);
    cmbStatus->setObjectName(QStringLiteral("cmbStatus"));
    // The status query belongs to the module, so one that is already active is used as it stands.
    // cmbStatusKeyValueChanged looks up rows in this same query, so it has to stay open while the
    // dialog is in use.
    if (!m_dm.qryStatusOco->active())
        m_dm.qryStatusOco->open();
    cmbStatus->setLista(m_dm.qryStatusOco, QStringLiteral("ID"), QStringLiteral("DESCRICAO"));
    cmbStatus->setValor(QVariant());
    memObservacoes = new QPlainTextEdit(this);
    memObservacoes->setObjectName(QStringLiteral("memObservacoes"));
    memObservacoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    grpFinalizarPedido = new QGroupBox(QStringLiteral("Finalizar pedido"), this);
    grpFinalizarPedido->setObjectName(QStringLiteral("grpFinalizarPedido"));
    cmbStatusPedido = new QComboBox(grpFinalizarPedido);
    cmbStatusPedido->setObjectName(QStringLiteral("cmbStatusPedido"));
    // The order matters: the handlers work by index, with 0 for blank, 1 for Aprovado and 2 for
    // Rejeitado.
    cmbStatusPedido->addItems({QString(), QStringLiteral("Aprovado"), QStringLiteral("Rejeitado")});
    cmbStatusPedido->setEnabled(false); // follows the status chosen
    // Owned by the dialog but run on the module's connection, so the module must outlive the
    // dialog.
    qryMotivoPerda = new corvane::db::Query(m_dm.conexao(), this);
    qryMotivoPerda->setObjectName(QStringLiteral("qryMotivoPerda"));
    qryMotivoPerda->setSql(QStringLiteral("SELECT CODMOTPERDA, DESMOTPERDA FROM TABMOTPERDA ORDER BY DESMOTPERDA"));
    qryMotivoPerda->setReadOnly(true);
    qryMotivoPerda->open();
    cmbMotivoCancelamento = new TLookupCombo(grpFinalizarPedido);
    cmbMotivoCancelamento->setObjectName(QStringLiteral("cmbMotivoCancelamento"));
    cmbMotivoCancelamento->setLista(qryMotivoPerda, QStringLiteral("CODMOTPERDA"), QStringLiteral("DESMOTPERDA"));
    cmbMotivoCancelamento->setValor(QVariant());
    cmbMotivoCancelamento->setEnabled(false);
    auto* fin = new QFormLayout(grpFinalizarPedido);
    fin->addRow(QStringLiteral("Situação do Pedido"), cmbStatusPedido);
    fin->addRow(QStringLiteral("Motivo do Cancelamento"), cmbMotivoCancelamento);
    grpFinalizarPedido->setVisible(false);

    btnResponderOcorrencia = new QPushButton(QStringLiteral("Responder ocorrência"), this);
    btnResponderOcorrencia->setObjectName(QStringLiteral("btnResponderOcorrencia"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Previsão"), edtPrevisao);
    campos->addRow(QStringLiteral("Status"), cmbStatus);
    campos->addRow(QStringLiteral("Observações"), memObservacoes);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnResponderOcorrencia);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addWidget(grpFinalizarPedido);
    l->addLayout(botoes);
    // Height with the order group hidden; cmbStatusKeyValueChanged switches between this and the
    // taller size.
    setFixedSize(480, 291);

    // Connected after the combo was cleared above, so building the dialog does not run the
    // handler.
    connect(cmbStatus, &TLookupCombo::valorAlterado, this, [this] { cmbStatusKeyValueChanged(); });
    connect(memObservacoes, &QPlainTextEdit::textChanged, this, [this] {
        // at most the column's length
        const QString t = memObservacoes->toPlainText();
        // setPlainText emits textChanged again, but the shortened text no longer passes this test,
        // so the recursion ends after one step. It also puts the cursor at the start, hence the
        // move to the end.
        if (t.size() > TamanhoObservacao) {
            memObservacoes->setPlainText(t.left(TamanhoObservacao));
            memObservacoes->moveCursor(QTextCursor::End);
        }
    });
    connect(btnResponderOcorrencia, &QPushButton::clicked, this, [this] { btnResponderOcorrenciaClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmRespondeProtocolo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The zero timer puts this off until control returns to the event loop, so the list drops down
    // after the show event has been handled.
    QTimer::singleShot(0, this, [this] {
        cmbStatus->setFocus();
        cmbStatus->showPopup();
    });
}

// Letters P and A approve, G and T reject, and any other result leaves the order alone. With T,
// for example, the group appears, the height becomes 379, the index becomes 2, StatusVenda becomes
// "C" and the loss reason is enabled.
void TfrmRespondeProtocolo::cmbStatusKeyValueChanged()
{
    const QString letra =
        m_dm.qryStatusOco->lookup(QStringLiteral("ID"), {cmbStatus->valor()}, QStringLiteral("CONCLUIDO")).toString();
    const bool aprova = letra == u"P" || letra == u"A";
    const bool rejeita = letra == u"G" || letra == u"T";
    grpFinalizarPedido->setVisible(aprova || rejeita);
    setFixedSize(width(), aprova || rejeita ? 379 : 291);
    cmbStatusPedido->setCurrentIndex(aprova ? 1 : rejeita ? 2 : 0);
    // The constructor connects no signal of cmbStatusPedido, so setting its index does not update
    // the reason and StatusVenda; this call does.
    cmbStatusPedidoPropertiesCloseUp();
}

void TfrmRespondeProtocolo::cmbStatusPedidoPropertiesCloseUp()
{
    const int i = cmbStatusPedido->currentIndex();
    cmbMotivoCancelamento->setEnabled(i == 2);
    // Drops a reason picked under a rejecting status when the user then moves to another one.
    if (i != 2)
        cmbMotivoCancelamento->setValor(QVariant());
    StatusVenda = i == 1 ? QStringLiteral("F") : i == 2 ? QStringLiteral("C") : QString();
}

void TfrmRespondeProtocolo::btnResponderOcorrenciaClick()
{
    TDadosResposta d;
    // A null value converts to 0, so that is the code passed on when no status is chosen.
    d.CodStatus = cmbStatus->valor().toInt();
    d.Previsao = edtPrevisao->date();
    d.Observacoes = memObservacoes->toPlainText();
    d.MotivoPerda = cmbMotivoCancelamento->isEnabled() ? cmbMotivoCancelamento->valor() : QVariant();
    // On false the dialog stays open with the entries kept, so the user can correct them and try
    // again.
    if (RespondeProtocolo(m_dm, d))
        accept();
}

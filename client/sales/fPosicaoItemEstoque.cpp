/*
 * Shows a read-only summary of the purchase request and purchase order behind one item of a sales
 * order. The constructor does all the work: it runs the caller's query for the item, copies the
 * row into label texts and lays them out. Nothing is read from the query afterwards, and it is
 * left open for its owner to close.
 */
#include "fPosicaoItemEstoque.h"

#include "DisplayFormat.h"
#include "Query.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Formats a date field for the labels; an invalid QDate gives an empty string, so the caption then
// stands alone.
QString textoData(const corvane::db::Query& q, const char* campo)
{
    return q.field(QString::fromLatin1(campo)).asDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString dinheiro(const corvane::db::Query& q, const char* campo)
{
    return corvane::db::DisplayFormat::formatDecimal(QStringLiteral("R$ ###,###,##0.00"),
                                                     q.field(QString::fromLatin1(campo)).asDecimal());
}

} // namespace

// The query must have the parameters CODPEDIDO and CODITEMPEDIDO and is closed first, so that open
// runs it with the new values. Only the row it stands on after opening is shown; further rows are
// not visited.
TfrmPosicaoItemEstoque::TfrmPosicaoItemEstoque(QWidget* parent, corvane::db::Query& q, int CodPedido, int CodItemPedido)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPosicaoItemEstoque"));
    setWindowTitle(QStringLiteral("Acompanhamento de processo de compra resumido"));
    setModal(true);
    q.close();
    q.param(QStringLiteral("CODPEDIDO")).setValue(CodPedido);
    q.param(QStringLiteral("CODITEMPEDIDO")).setValue(CodItemPedido);
    q.open();
    // The empty check comes first, so the field is not read without a row. A null order code means
    // that the request has no purchase order yet.
    const bool temOC = !q.isEmpty() && !q.field(QStringLiteral("codOrdemCompra")).isNull();
    lblSC = new QLabel(this);
    lblSC->setObjectName(QStringLiteral("lblSC"));
    lblOC = new QLabel(this);
    lblOC->setObjectName(QStringLiteral("lblOC"));
    lblSituacao = new QLabel(this);
    lblSituacao->setObjectName(QStringLiteral("lblSituacao"));
    // With no row the labels stay blank; the request box is still shown, while the order box is
    // hidden below.
    if (!q.isEmpty()) {
        lblSC->setText(QStringLiteral("Número da SC: ") + q.field(QStringLiteral("codSolicitacaoCompras")).asString() +
                       QStringLiteral("\nData de abertura: ") + textoData(q, "DATAABERTURASC") +
                       QStringLiteral("\nPrevisão de entrega: ") + textoData(q, "DATAENTREGASC") +
                       QStringLiteral("\nStatus: ") + q.field(QStringLiteral("STATUSSC")).asString() +
                       QStringLiteral("\nPreço estimado do ítem: ") + dinheiro(q, "PRECOSC") +
                       QStringLiteral("\nStatus do ítem: ") + q.field(QStringLiteral("STATUSITEMSC")).asString());
        if (temOC)
            lblOC->setText(QStringLiteral("Número da OC: ") + q.field(QStringLiteral("codOrdemCompra")).asString() +
                           QStringLiteral("\nData de abertura: ") + textoData(q, "DATAABERTURAOC") +
                           QStringLiteral("\nPrevisão de entrega: ") + textoData(q, "DATAENTREGAOC") +
                           QStringLiteral("\nStatus: ") + q.field(QStringLiteral("STATUSOC")).asString() +
                           QStringLiteral("\nPreço estimado do ítem: ") + dinheiro(q, "PRECOOC") +
                           QStringLiteral("\nStatus do ítem: ") + q.field(QStringLiteral("STATUSITEMOC")).asString());
        lblSituacao->setText(QStringLiteral("Situação atual: ") + q.field(QStringLiteral("SITUACAO")).asString());
    }
    auto* grupoSC = new QGroupBox(QStringLiteral("Solicitação de compras"), this);
    (new QVBoxLayout(grupoSC))->addWidget(lblSC);
    auto* grupoOC = new QGroupBox(QStringLiteral("Ordem de compra"), this);
    (new QVBoxLayout(grupoOC))->addWidget(lblOC);
    // Hides the whole box, title included, when there is no order, since its label was never
    // filled.
    grupoOC->setVisible(temOC);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    // The font is copied, made bold and set back, which keeps the label's family and size.
    QFont f = lblSituacao->font();
    f.setBold(true);
    lblSituacao->setFont(f);
    l->addWidget(lblSituacao);
    l->addWidget(grupoSC);
    l->addWidget(grupoOC);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnFechar);
    l->addLayout(b);
}

/*
 * Builds a modal check list from the rows of a dataset and reports which of them the user ticked.
 * The constructor makes an empty list, CarregaCheckListBox adds the rows, and after exec the
 * caller reads the item codes with ItensMarcados. The check states held in chkItens are the sole
 * record of the choice; atualizaBotao derives the state of the confirm button from them.
 */
#include "fSelecionaItemPedido.h"

#include "Dataset.h"
#include "DisplayFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelecionaItemPedido::TfrmSelecionaItemPedido(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelecionaItemPedido"));
    setWindowTitle(QStringLiteral("Selecionar ítens do pedido de venda"));
    setModal(true);
    resize(420, 320);
    lblCabecalho = new QLabel(QStringLiteral("Selecione os ítens a serem concluídos"), this);
    lblCabecalho->setObjectName(QStringLiteral("lblCabecalho"));
    chkItens = new QListWidget(this);
    chkItens->setObjectName(QStringLiteral("chkItens"));
    btnEncerrar = new QPushButton(QStringLiteral("Encerrar selecionado(s)"), this);
    btnEncerrar->setObjectName(QStringLiteral("btnEncerrar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnEncerrar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblCabecalho);
    l->addWidget(chkItens);
    l->addLayout(botoes);
    // Ticking or clearing an entry raises itemChanged, so the button follows each change.
    connect(chkItens, &QListWidget::itemChanged, this, [this] { atualizaBotao(); });
    connect(btnEncerrar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The list is still empty here, so this disables the button.
    atualizaBotao();
}

void TfrmSelecionaItemPedido::CarregaCheckListBox(corvane::db::Dataset& DataSet, const QString& CampoCodigo,
                                                  const QString& CampoStatus, const QString& CampoValor,
                                                  const QString& CampoModelo, const QString& CampoMarca)
{
    // The loop moves the cursor of the caller's dataset, so its position is noted first.
    const int posicao = DataSet.recNo();
    for (DataSet.first(); !DataSet.eof(); DataSet.next()) {
        if (DataSet.field(CampoStatus).asString() != u"A")
            continue;
        const QString valor = corvane::db::DisplayFormat::formatDecimal(QStringLiteral("R$ ###,###,##0.00"),
                                                                        DataSet.field(CampoValor).asDecimal());
        auto* item = new QListWidgetItem(DataSet.field(CampoMarca).asString() + QStringLiteral(" - ") +
                                         DataSet.field(CampoModelo).asString() + QStringLiteral("(") + valor +
                                         QStringLiteral(")"));
        // The code travels with the entry, so ItensMarcados needs no dataset.
        item->setData(Qt::UserRole, DataSet.field(CampoCodigo).asInt());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once the item has a check state, so it is set even for
        // unticked entries.
        item->setCheckState(Qt::Unchecked);
        chkItens->addItem(item);
    }
    // With no position above zero there is nothing to go back to, and the cursor stays at the end.
    if (posicao > 0)
        DataSet.setRecNo(posicao);
    atualizaBotao();
}

// An empty list gives true, since no entry is found unticked.
bool TfrmSelecionaItemPedido::TodosMarcados() const
{
    for (int i = 0; i < chkItens->count(); ++i)
        if (chkItens->item(i)->checkState() != Qt::Checked)
            return false;
    return true;
}

// Codes come in list order; the result is empty when nothing is ticked.
QList<int> TfrmSelecionaItemPedido::ItensMarcados() const
{
    QList<int> itens;
    for (int i = 0; i < chkItens->count(); ++i)
        if (chkItens->item(i)->checkState() == Qt::Checked)
            itens << chkItens->item(i)->data(Qt::UserRole).toInt();
    return itens;
}

void TfrmSelecionaItemPedido::atualizaBotao()
{
    btnEncerrar->setEnabled(!ItensMarcados().isEmpty());
}

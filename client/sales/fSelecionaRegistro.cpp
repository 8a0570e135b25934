/*
 * Shows the rows of a caller's query in a read-only grid and tells whether one was chosen. The
 * constructor turns the column list into a model and captions, binds the grid to it and wires the
 * buttons. The two functions at the end supply the columns for their screens, run the dialog and
 * return a bool; the chosen row itself is read from the query, which the caller keeps. The query
 * must be open before the dialog is built, because its emptiness is tested there.
 */
#include "fSelecionaRegistro.h"

#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "Query.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmSelecionaRegistro::TfrmSelecionaRegistro(QWidget* parent, const QString& Titulo, corvane::db::Query& Lista,
                                             const QList<TColunaSelecao>& Colunas, const QString& LegendaSelecionar,
                                             const QString& LegendaCancelar)
    : QDialog(parent)
{
    setWindowTitle(Titulo);
    setModal(true);
    resize(900, 420);
    QStringList campos;
    for (const TColunaSelecao& c : Colunas) {
        campos << QString::fromLatin1(c.Campo);
        // The caption is set on the query's own field, so it stays there after the dialog closes.
        // Captions hold accented letters and are read as UTF-8, while field names are read as
        // Latin-1.
        Lista.field(QString::fromLatin1(c.Campo)).setDisplayLabel(QString::fromUtf8(c.Legenda));
    }
    dsLista = new corvane::db::DatasetModel(&Lista, this);
    // The model's columns follow the order of Colunas, which lets the width loop below use one
    // index for both.
    dsLista->setColumns(campos);
    grdLista = new QTableView(this);
    grdLista->setObjectName(QStringLiteral("grdLista"));
    grdLista->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLista->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLista->verticalHeader()->hide();
    new corvane::DatasetGridBinding(grdLista, dsLista);
    // Widths come after the binding because a view has no columns to size until it has a model. A
    // width of 0 leaves the column as it is.
    for (int i = 0; i < Colunas.size(); ++i)
        if (Colunas[i].Largura > 0)
            grdLista->setColumnWidth(i, Colunas[i].Largura);
    btnSelecionar = new QPushButton(LegendaSelecionar, this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    // Read once: the button does not follow later changes to the list.
    btnSelecionar->setEnabled(!Lista.isEmpty());
    btnCancelar = new QPushButton(LegendaCancelar, this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnSelecionar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grdLista);
    l->addLayout(botoes);
    connect(btnSelecionar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double click obeys the same condition as the button, so an empty list cannot be accepted
    // this way.
    connect(grdLista, &QTableView::doubleClicked, this, [this] {
        if (btnSelecionar->isEnabled())
            accept();
    });
}

// True means accepted with at least one row. No widths are given, so the columns keep the grid's
// defaults.
bool SelecionaSolicitacaoCompra(QWidget* parent, corvane::db::Query& Lista)
{
    TfrmSelecionaRegistro frm(parent, QStringLiteral("Selecionar solicitação de compra"), Lista,
                              {{"codSolicitacaoCompras", "Nº SC"},
                               {"NOMETIPOEQUIP", "Tipo de Equip."},
                               {"MARCA", "Marca"},
                               {"MODELO", "Modelo"},
                               {"VERSAO", "Série/Versão"},
                               {"quantidade", "Qtd."},
                               {"codpedido", "Nº. Pedido"},
                               {"STATUSSC", "Status da SC"},
                               {"NOMECLI", "Cliente"},
                               {"dataAbertura", "Data Aber."},
                               {"dataEntregaEstimada", "Data Prev. Entr."},
                               {"NOMEVENDEDOR", "Vendedor"},
                               {"STATUSITEM", "Status ítem SC"},
                               {"EMPRESA", "Empresa"}},
                              QStringLiteral(" Selecionar"), QStringLiteral(" Cancelar"));
    frm.setObjectName(QStringLiteral("frmSelecionaSolicitacaoCompra"));
    return frm.exec() == QDialog::Accepted && !Lista.isEmpty();
}

// Works as SelecionaSolicitacaoCompra does, but with a width for each column. They add up to 930
// pixels against a dialog 900 wide, so they do not all fit at the opening size.
bool SelecionaProdutoEstoque(QWidget* parent, corvane::db::Query& Lista)
{
    TfrmSelecionaRegistro frm(parent, QStringLiteral("Busca de Produtos"), Lista,
                              {{"CODIGO", "Código", 60},
                               {"PRODUTO", "Produto", 150},
                               {"CODINTERNO", "Cód. Interno", 80},
                               {"MODELO", "Modelo", 150},
                               {"VERSAO", "Versão", 60},
                               {"ANO", "Ano", 60},
                               {"IDENTUNICO", "Ident. Único", 80},
                               {"VALIDENT", "Val. Ident.", 80},
                               {"DISP", "Disp.", 30},
                               {"RES", "Res.", 30},
                               {"EMPRESA", "Empresa", 150}},
                              QStringLiteral("Selecionar"), QStringLiteral("Cancelar"));
    // The constructor sets no object name, so each screen gives its own.
    frm.setObjectName(QStringLiteral("frmBuscaProdutos"));
    return frm.exec() == QDialog::Accepted && !Lista.isEmpty();
}

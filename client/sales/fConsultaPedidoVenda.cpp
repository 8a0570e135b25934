/*
 * Shows sales orders and their items under the filters on screen, with a footer that counts and
 * sums the orders. The widgets are the only store of the filters: Filtro gathers them into one
 * structure, which Visualizar hands to the data module's search and Imprimir to its report. The
 * footer is worked out from the rows already loaded, so it has to be refreshed after each search,
 * and it also decides whether printing is enabled. Each window creates its own data module, while
 * the lookup lists come from the shared dmConsultasGerais.
 */
#include "fConsultaPedidoVenda.h"

#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "DisplayFormat.h"
#include "AcaoDataset.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "MemTable.h"
#include "Query.h"
#include "dmConsGerais.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Points to the window created last, or is null once that one is destroyed.
TfrmConsultaPedidoVenda* frmConsultaPedidoVenda = nullptr;

namespace {

struct Coluna {
    const char* campo;
    const char* legenda;
};

// The order of the entries is the order of the grid columns, since prepara returns the names as it
// meets them.
const Coluna kColunasPedido[] = {
    {"CODPEDIDO", "Pedido"},         {"DATAPEDIDO", "Data Pedido"},
    {"NOMECLI", "Cliente"},          {"NOMEVENDEDOR", "Vendedor"},
    {"EMPENHOVENDEDOR", "Empenho do Vendedor"}, {"DESTIPOFIM", "Tipo de Financiamento"},
    {"DESCCONDPGTO", "Cond. Pagamento"}, {"DESCSTATUS", "Status"},
    {"TOTALPEDIDO", "Valor Total"},  {"CODPROTOCOLO", "Protocolo"},
    {"STATUSPROTOCOLO", "Status do Protocolo"},
};

const Coluna kColunasItem[] = {
    {"MARCA", "Marca"}, {"MODELO", "Modelo"}, {"ANO", "Ano"}, {"QUANTIDADE", "Qtde."}, {"VALOR", "Valor"},
};

// Declares a label for each column and returns the field names for setColumns, so labels and
// columns come from one table. N is deduced from the array, so a plain pointer to columns is not
// accepted.
template <size_t N>
QStringList prepara(corvane::db::Query* q, const Coluna (&colunas)[N])
{
    QStringList nomes;
    for (const Coluna& c : colunas) {
        nomes << QString::fromLatin1(c.campo);
        q->declareField(QString::fromLatin1(c.campo)).setDisplayLabel(QString::fromUtf8(c.legenda));
    }
    return nomes;
}

// Common set-up of both grids: read only, with one whole row selected at a time.
QTableView* grade(QWidget* pai, const char* nome, corvane::db::DatasetModel* modelo)
{
    auto* g = new QTableView(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    new corvane::DatasetGridBinding(g, modelo);
    return g;
}

} // namespace

// The order of the steps counts: the data module comes first because the grids are built on its
// queries, and the signals are connected only after the widgets have their starting values, so no
// handler runs half way through.
TfrmConsultaPedidoVenda::TfrmConsultaPedidoVenda(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmConsultaPedidoVenda"));
    setWindowTitle(QStringLiteral("Consulta de pedidos de venda"));
    // Closing deletes the window, so it must be created with new, and pointers to it are not to be
    // kept past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 640);
    frmConsultaPedidoVenda = this;
    Dados = new TdmConsultaPedidoVenda(this, dmConsultasGerais->conexao());

    cmbCliente = new TLookupCombo(this);
    cmbCliente->setObjectName(QStringLiteral("cmbCliente"));
    cmbCliente->setLista(dmConsultasGerais->qCliente, QStringLiteral("CODCLI"), QStringLiteral("NOMECLI"));
    cmbVendedor = new TLookupCombo(this);
    cmbVendedor->setObjectName(QStringLiteral("cmbVendedor"));
    cmbVendedor->setLista(dmConsultasGerais->QVendedores, QStringLiteral("CODVENDEDOR"), QStringLiteral("NOMEVENDEDOR"));
    lstSituacao = new QListWidget(this);
    lstSituacao->setObjectName(QStringLiteral("lstSituacao"));
    lstSituacao->setMaximumHeight(110);
    // Row i of the list stands for entry i of SituacoesPedido(); Filtro passes the ticks by
    // position, so the list must not be sorted or have rows added.
    for (const TSituacaoPedido& s : SituacoesPedido()) {
        auto* item = new QListWidgetItem(QString::fromUtf8(s.Legenda), lstSituacao);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    lblSituacao = new QLabel(QStringLiteral("Todos"), this);
    lblSituacao->setObjectName(QStringLiteral("lblSituacao"));
    // The period starts as the last 30 days: opened on 31 March, it runs from 1 March to 31 March.
    edtDataInicial = new QDateEdit(QDate::currentDate().addDays(-30), this);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataInicial->setCalendarPopup(true);
    edtDataFinal = new QDateEdit(QDate::currentDate(), this);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    edtDataFinal->setCalendarPopup(true);
    edtDataInicial->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDataFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cmbEmpenho = new TLookupCombo(this);
    cmbEmpenho->setObjectName(QStringLiteral("cmbEmpenho"));
    cmbEmpenho->setLista(dmConsultasGerais->memEmpenho, QStringLiteral("EMPENHO"), QStringLiteral("EMPENHO"));
    chkTodosEmpenho = new QCheckBox(QStringLiteral("Todos"), this);
    chkTodosEmpenho->setObjectName(QStringLiteral("chkTodosEmpenho"));
    chkTodosEmpenho->setChecked(true);
    cmbEmpenho->setMinimumWidth(80);
    cmbEmpenho->setEnabled(false);
    btnVisualizar = new QPushButton(QStringLiteral("Visualizar"), this);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setEnabled(false);

    const QStringList colunasPedido = prepara(Dados->qryPedidos, kColunasPedido);
    // The money format is added after prepara has set the label, on the same field name.
    Dados->qryPedidos->declareField(QStringLiteral("TOTALPEDIDO")).setDisplayFormat(QStringLiteral("R$ ###,###,##0.00"));
    dsPedidos = new corvane::db::DatasetModel(Dados->qryPedidos, this);
    dsPedidos->setColumns(colunasPedido);
    grdPedidos = grade(this, "grdPedidos", dsPedidos);
    const QStringList colunasItem = prepara(Dados->qryItens, kColunasItem);
    Dados->qryItens->declareField(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("R$ ###,###,##0.00"));
    dsItens = new corvane::db::DatasetModel(Dados->qryItens, this);
    dsItens->setColumns(colunasItem);
    grdItens = grade(this, "grdItens", dsItens);
    grdItens->setMaximumHeight(150);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));

    actAbrirPedido = new QAction(QStringLiteral("Abrir pedido de venda"), this);
    actAbrirPedido->setObjectName(QStringLiteral("actAbrirPedido"));
    // the sales-order screen is not part of this program yet
    actAbrirPedido->setEnabled(false);
    actAbrirPedido->setToolTip(QStringLiteral("Tela de pedido de venda indisponível nesta versão"));
    // With this policy Qt builds the context menu from the grid's own actions, so adding the
    // action is enough.
    grdPedidos->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdPedidos->addAction(actAbrirPedido);

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 0, 0);
    filtros->addWidget(cmbCliente, 0, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Vendedor:"), this), 1, 0);
    filtros->addWidget(cmbVendedor, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Data Inicial:"), this), 2, 0);
    auto* datas = new QHBoxLayout;
    datas->addWidget(edtDataInicial);
    datas->addWidget(new QLabel(QStringLiteral("Data Final:"), this));
    datas->addWidget(edtDataFinal);
    datas->addStretch();
    filtros->addLayout(datas, 2, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Empenho do Vendedor:"), this), 3, 0);
    auto* empenho = new QHBoxLayout;
    empenho->addWidget(cmbEmpenho);
    empenho->addWidget(chkTodosEmpenho);
    empenho->addStretch();
    filtros->addLayout(empenho, 3, 1);
    auto* situacao = new QVBoxLayout;
    auto* titulo = new QHBoxLayout;
    titulo->addWidget(new QLabel(QStringLiteral("Situação: "), this));
    titulo->addWidget(lblSituacao);
    titulo->addStretch();
    situacao->addLayout(titulo);
    situacao->addWidget(lstSituacao);
    // Spans the four filter rows in a column of its own, as the buttons do beside it.
    filtros->addLayout(situacao, 0, 2, 4, 1);
    auto* botoes = new QVBoxLayout;
    botoes->addWidget(btnVisualizar);
    botoes->addWidget(btnImprimir);
    botoes->addStretch();
    filtros->addLayout(botoes, 0, 3, 4, 1);
    filtros->setColumnStretch(1, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(filtros);
    // The stretch gives spare height to the orders, while the items stay within their maximum
    // height.
    l->addWidget(grdPedidos, 1);
    l->addWidget(lblTotal);
    l->addWidget(grdItens);

    connect(chkTodosEmpenho, &QCheckBox::toggled, cmbEmpenho, [this](bool m) { cmbEmpenho->setEnabled(!m); });
    connect(lstSituacao, &QListWidget::itemChanged, this, &TfrmConsultaPedidoVenda::atualizaSituacao);
    // The buttons go through ExecutaAcaoDataset; code that calls Visualizar or Imprimir directly
    // does without it and receives the exceptions itself.
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutaAcaoDataset([this] { Visualizar(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcaoDataset([this] { Imprimir(); }); });
    // With no search made yet this writes a count of zero and leaves printing disabled.
    atualizaRodape();
}

// The test protects a newer window: if a second one has registered itself since, closing the first
// must not clear the pointer to it.
TfrmConsultaPedidoVenda::~TfrmConsultaPedidoVenda()
{
    if (frmConsultaPedidoVenda == this)
        frmConsultaPedidoVenda = nullptr;
}

TFiltroConsultaPedido TfrmConsultaPedidoVenda::Filtro() const
{
    TFiltroConsultaPedido f;
    f.CodCli = cmbCliente->valor();
    f.CodVendedor = cmbVendedor->valor();
    f.DataInicial = edtDataInicial->date();
    f.DataFinal = edtDataFinal->date();
    // One flag for each situation, ticked or not: ticking the first and third of four gives true,
    // false, true, false.
    for (int i = 0; i < lstSituacao->count(); ++i)
        f.Situacoes << (lstSituacao->item(i)->checkState() == Qt::Checked);
    f.TodosEmpenhos = chkTodosEmpenho->isChecked();
    f.Empenho = cmbEmpenho->valor().toString();
    return f;
}

// The footer comes last because it reads the rows that the search has just loaded.
void TfrmConsultaPedidoVenda::Visualizar()
{
    Dados->Pesquisa(Filtro());
    grdPedidos->resizeColumnsToContents();
    grdItens->resizeColumnsToContents();
    atualizaRodape();
}

void TfrmConsultaPedidoVenda::Imprimir()
{
    // Guards calls that do not come from the button, which is already disabled when there are no
    // rows; without a search or rows it returns silently.
    if (!Dados->qryPedidos->active() || Dados->qryPedidos->isEmpty())
        return;
    Dados->Imprime(Filtro());
}

// Fills the filters on screen and searches, so the user sees what was applied and can adjust it.
// The seller and Empenho filters are left as they stand.
void TfrmConsultaPedidoVenda::CarregaPedidosAbertosCliente(int Codcli)
{
    cmbCliente->setValor(Codcli);
    // Only the first situation is ticked, so the open orders must stay the first entry of
    // SituacoesPedido().
    for (int i = 0; i < lstSituacao->count(); ++i)
        lstSituacao->item(i)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
    // 1800 days is a little under five years, taken on both sides of today.
    edtDataInicial->setDate(QDate::currentDate().addDays(-1800));
    edtDataFinal->setDate(QDate::currentDate().addDays(1800));
    Visualizar();
}

void TfrmConsultaPedidoVenda::atualizaSituacao()
{
    QStringList marcadas;
    for (int i = 0; i < lstSituacao->count(); ++i)
        if (lstSituacao->item(i)->checkState() == Qt::Checked)
            marcadas << lstSituacao->item(i)->text();
    lblSituacao->setText(marcadas.isEmpty() ? QStringLiteral("Todos") : marcadas.join(QStringLiteral(", ")));
}

// Sums in Decimal rather than floating point, so cents add up exactly. Orders of 100.50, null and
// 20.00 give a count of 3 and a total of 120.50.
void TfrmConsultaPedidoVenda::atualizaRodape()
{
    corvane::db::Query* q = Dados->qryPedidos;
    int n = 0;
    corvane::db::Decimal total;
    if (q->active()) {
        n = q->recordCount();
        for (int i = 0; i < n; ++i) {
            const QVariant v = q->valueAt(i, q->field(QStringLiteral("TOTALPEDIDO")).index());
            // A null total adds nothing, though its order still counts. The value is read again as
            // a Decimal for row i, without going through the QVariant.
            if (!v.isNull())
                total += q->withRecord(i, [q] { return q->field(QStringLiteral("TOTALPEDIDO")).asDecimal(); });
        }
    }
    lblTotal->setText(QStringLiteral("Total de registros: ") + QString::number(n) + QStringLiteral("    ") +
                      corvane::db::DisplayFormat::formatDecimal(QStringLiteral("R$ ###,###,##0.00"), total));
    // Printing follows the count, so a search that finds nothing disables it again.
    btnImprimir->setEnabled(n > 0);
}

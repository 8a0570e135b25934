/*
 * Lets the user pick one of a customer's purchase interests and a version of its model, working
 * directly on the queries of the TdmPedidoVenda it is given. Moving through the interests reloads
 * the versions, and moving through the versions shows their details. The list holds only the
 * version names; its row number leads back to the record in qryVersoes, so list and query must
 * stay in the same order. After the dialog is accepted, the caller reads the choice through
 * InteresseSelecionado and VersaoSelecionada, which need both queries still open at the same rows.
 */
#include "fLocalizaEquipPedido.h"

#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "Query.h"
#include "fLancaInteresseCompra.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmLocalizaEquipPedido::TfrmLocalizaEquipPedido(QWidget* parent, TdmPedidoVenda* Dados, int CodCli,
                                                 const QString& NomeCliente)
    : QDialog(parent), fDados(Dados), fCodCli(CodCli)
{
    setObjectName(QStringLiteral("frmLocalizaEquipPedido"));
    setWindowTitle(QStringLiteral("Selecionar interesses de compra"));
    setModal(true);
    resize(760, 480);
    lblCliente = new QLabel(QStringLiteral(" Cliente: ") + NomeCliente, this);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    // The query belongs to the data module; the labels and the format declared here are for the
    // grid columns set below.
    corvane::db::Query* q = fDados->qryInteresse;
    q->declareField(QStringLiteral("MODELO")).setDisplayLabel(QStringLiteral("Modelo"));
    q->declareField(QStringLiteral("ANO")).setDisplayLabel(QStringLiteral("Ano"));
    q->declareField(QStringLiteral("VALOR")).setDisplayLabel(QStringLiteral("Valor")).setDisplayFormat(
        QStringLiteral("R$ ###,###,##0.00"));
    q->declareField(QStringLiteral("DESAQUISICAO")).setDisplayLabel(QStringLiteral("Tip. Aquisição"));
    q->declareField(QStringLiteral("OBSERVACAO")).setDisplayLabel(QStringLiteral("Observações"));
    dsInteresses = new corvane::db::DatasetModel(q, this);
    dsInteresses->setColumns({"MODELO", "ANO", "VALOR", "DESAQUISICAO", "OBSERVACAO"});
    grdInteresses = new QTableView(this);
    grdInteresses->setObjectName(QStringLiteral("grdInteresses"));
    grdInteresses->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdInteresses->setSelectionMode(QAbstractItemView::SingleSelection);
    grdInteresses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdInteresses->verticalHeader()->hide();
    new corvane::DatasetGridBinding(grdInteresses, dsInteresses);
    lstVersoes = new QListWidget(this);
    lstVersoes->setObjectName(QStringLiteral("lstVersoes"));
    lblDetalhes = new QLabel(this);
    lblDetalhes->setObjectName(QStringLiteral("lblDetalhes"));
    lblDetalhes->setWordWrap(true);
    btnSelecionar = new QPushButton(QStringLiteral("Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnNovoInteresse =
        new QPushButton(QStringLiteral("Inserir novo interesse de compra para ser vinculado ao pedido de venda"), this);
    btnNovoInteresse->setObjectName(QStringLiteral("btnNovoInteresse"));
    // Recording a new interest starts with a model search supplied from outside, so without that
    // callback the button stays disabled. It is checked once, when the dialog is built.
    btnNovoInteresse->setEnabled(bool(TelasPedidoVenda().PesquisaModelo));

    auto* versoes = new QVBoxLayout;
    versoes->addWidget(new QLabel(QStringLiteral("Séries/Versões disponíveis"), this));
    versoes->addWidget(lstVersoes);
    versoes->addWidget(new QLabel(QStringLiteral("Detalhes da versão"), this));
    versoes->addWidget(lblDetalhes);
    auto* meio = new QHBoxLayout;
    meio->addWidget(grdInteresses, 2);
    meio->addLayout(versoes, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnNovoInteresse);
    botoes->addStretch();
    botoes->addWidget(btnSelecionar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblCliente);
    l->addLayout(meio);
    l->addLayout(botoes);

    // The connections are made before CarregaInteresses at the end, so the first load already
    // fills the versions and the details.
    connect(q, &corvane::db::Dataset::currentChanged, this, [this] { carregaVersoes(); });
    connect(lstVersoes, &QListWidget::currentRowChanged, this, [this] { mostraDetalhes(); });
    // A double click obeys the same condition as the button, so the dialog cannot be accepted this
    // way without an interest.
    connect(lstVersoes, &QListWidget::itemDoubleClicked, this, [this] {
        if (btnSelecionar->isEnabled())
            accept();
    });
    connect(btnSelecionar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNovoInteresse, &QPushButton::clicked, this, &TfrmLocalizaEquipPedido::InserirNovoInteresse);
    CarregaInteresses();
}

// Closes the query before setting the customer, so that open runs it again and picks up newly
// recorded interests. The versions are then loaded explicitly, which keeps them right even if
// opening signals no change of row, as with an empty result.
void TfrmLocalizaEquipPedido::CarregaInteresses()
{
    corvane::db::Query* q = fDados->qryInteresse;
    q->close();
    q->param(QStringLiteral("CODCLI")).setValue(fCodCli);
    q->open();
    btnSelecionar->setEnabled(!q->isEmpty());
    carregaVersoes();
}

// Rebuilds the list for the model of the focused interest. With no interests it stops after
// clearing the list and closing the query, so no versions of an earlier model remain.
void TfrmLocalizaEquipPedido::carregaVersoes()
{
    lstVersoes->clear();
    corvane::db::Query* v = fDados->qryVersoes;
    v->close();
    if (fDados->qryInteresse->isEmpty())
        return;
    v->param(QStringLiteral("CODMODELO")).setValue(fDados->qryInteresse->field(QStringLiteral("CODMODELO")).value());
    v->open();
    // Records are added in query order without skipping any, which is what lets list row 0 stand
    // for record 1, row 1 for record 2 and so on.
    for (v->first(); !v->eof(); v->next())
        lstVersoes->addItem(v->field(QStringLiteral("VERSAO")).asString());
    // Selecting the first row triggers mostraDetalhes, which also brings the query back from the
    // end where the loop left it.
    if (lstVersoes->count() > 0)
        lstVersoes->setCurrentRow(0);
}

// Record numbers start at 1 and list rows at 0, hence the + 1: the third version, row 2, is record
// 3. With no row selected or the query closed, the details are blanked.
void TfrmLocalizaEquipPedido::mostraDetalhes()
{
    const int linha = lstVersoes->currentRow();
    if (linha < 0 || !fDados->qryVersoes->active()) {
        lblDetalhes->clear();
        return;
    }
    fDados->qryVersoes->setRecNo(linha + 1);
    lblDetalhes->setText(fDados->qryVersoes->field(QStringLiteral("DETALHES")).asString());
}

std::optional<int> TfrmLocalizaEquipPedido::InteresseSelecionado() const
{
    if (fDados->qryInteresse->isEmpty())
        return std::nullopt;
    return fDados->qryInteresse->field(QStringLiteral("CODIGO")).asInt();
}

// Positions qryVersoes on the selected row again before reading, so the result does not depend on
// where the cursor was; the move remains although the method is const. A model without versions
// gives nullopt even when an interest is selected, so callers must check the two results
// separately.
std::optional<TVersaoEscolhida> TfrmLocalizaEquipPedido::VersaoSelecionada() const
{
    const int linha = lstVersoes->currentRow();
    if (linha < 0)
        return std::nullopt;
    fDados->qryVersoes->setRecNo(linha + 1);
    return TVersaoEscolhida{fDados->qryVersoes->field(QStringLiteral("CODMODVERSAO")).asInt(),
                            fDados->qryVersoes->field(QStringLiteral("VERSAO")).asString(),
                            fDados->qryVersoes->field(QStringLiteral("DETALHES")).asString()};
}

// Ends without a trace if there is no search callback or the search returns no model. The
// interests are reloaded only when the new one was saved.
void TfrmLocalizaEquipPedido::InserirNovoInteresse()
{
    const auto& pesquisa = TelasPedidoVenda().PesquisaModelo;
    const std::optional<qint64> modelo = pesquisa ? pesquisa() : std::nullopt;
    if (!modelo)
        return;
    TfrmLancaInteresseCompra frm(this, fDados->conexao());
    // The row is started before its values are set. CODMODELO goes straight into the dataset,
    // which the editors do not follow, so Carrega must come after it for the dialog to show the
    // new row.
    frm.Dados()->NovoInteresse();
    frm.SetCodCli(fCodCli);
    frm.SetTipoAquisicao(TipoAquisicao);
    frm.SetTemperatura(QStringLiteral("Q"));
    frm.Dados()->qryInteresse->field(QStringLiteral("CODMODELO")).setValue(*modelo);
    frm.Carrega();
    if (frm.exec() == QDialog::Accepted)
        CarregaInteresses();
}

/*
 * Builds the sales order window and keeps its editors, buttons and lists in step with the order
 * and item datasets of the data module it creates. The click handlers pass their work to the rules
 * object or to that module, mostly inside ExecutaAcaoDataset. The datasets then signal the change,
 * and HabilitaComponentes, atualizaInformativos and atualizaTotal redraw the window from their
 * current state. A new customer or dealer reopens the lists that depend on it and reloads the
 * bound editors. The customer and seller queries belong to dmConsultasGerais and are shared with
 * other screens, so the destructor undoes the filters set here.
 */
#include "PedidoDeVenda.h"

#include "AcaoDataset.h"
#include "BuscaPadraoSQL.h"
#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "DisplayFormat.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "MemTable.h"
#include "NovoWidget.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "VinculoCampos.h"
#include "dmConsGerais.h"
#include "fCadModelos.h"
#include "fConsultaEstoque.h"
#include "fConsultaPedidoVenda.h"
#include "TelasPedidoVenda.h"
#include "fLocalizaEquipPedido.h"
#include "uDmPedidoVenda.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using corvane::db::Dataset;
using corvane::db::DatasetState;
using corvane::db::Query;

// The window now open, set by the constructor and cleared by the destructor. Abre and
// CriaPedidoDeVenda test it to reuse that window instead of making a second one.
TFrmPedidoDeVenda* FrmPedidoDeVenda = nullptr;

namespace {

// The items grid: only the typed columns are editable, and nothing while the order says so.
class ModeloItens : public corvane::db::DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Starts true, so no cell can be edited until HabilitaComponentes copies the rule from the
    // order's state.
    bool SomenteLeitura = true;
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The base flags are kept and at most the editable bit is taken away, so a cell the base
        // model refuses to edit stays refused.
        Qt::ItemFlags f = DatasetModel::flags(index);
        const corvane::db::Field* campo = fieldAt(index.column());
        static const QStringList editaveis{QStringLiteral("ANO"), QStringLiteral("QUANTIDADE"), QStringLiteral("VALOR")};
        // The list is in upper case, so the field name is raised before the comparison. With
        // SomenteLeitura false, QUANTIDADE keeps its editable bit and MODELO loses it; a column
        // without a field loses it too.
        if (SomenteLeitura || !campo || !editaveis.contains(campo->name().toUpper()))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
};

// Makes the boxes that show a value without being bound to a field. atualizaInformativos fills
// them, so typing into one would have nowhere to go.
QLineEdit* somenteLeitura(QWidget* pai, const char* nome)
{
    auto* e = NovoWidget<QLineEdit>(pai, nome);
    e->setReadOnly(true);
    return e;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = NovoWidget<QPushButton>(pai, nome);
    b->setText(texto);
    b->setAutoDefault(false);
    return b;
}

// Takes its background from CorItemHex, the same source as the grid's row colours, so the legend
// and the rows cannot drift apart.
QLabel* legenda(QWidget* pai, const char* nome, const QString& texto, TCorItem cor)
{
    auto* l = NovoWidget<QLabel>(pai, nome);
    l->setText(texto);
    l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; padding: 2px 6px; }").arg(CorItemHex(cor)));
    return l;
}

} // namespace

// The order of the steps matters. The module, its queries and the rules exist before the two monta
// methods bind editors to them, and the dataset signals are connected after the widgets are made,
// because their handlers touch widgets of both panels.
TFrmPedidoDeVenda::TFrmPedidoDeVenda(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmPedidoDeVenda"));
    setWindowTitle(QStringLiteral("Pedido de Venda"));
    // An accepted close destroys the window, so a pointer to it must not be kept past that point.
    // The globals are cleared and the shared lists restored in the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    FrmPedidoDeVenda = this;
    fDm = new TdmPedidoVenda(this);
    dmPedidoVenda = fDm;
    fRegras = std::make_unique<TRegrasPedidoDeVenda>(*fDm);
    // Number 0 stands for no order: the query is open, so its fields and state can be read, but no
    // order has been asked for. btnInserirPedidoClick goes back to the same 0.
    fDm->qryPedido->param(QStringLiteral("CODPEDIDO")).setValue(0);
    fDm->qryPedido->open();
    fDm->qryTipoFinanciamento->open();
    fDm->qryRevenda->open();

    montaCabecalho();
    montaItens();

    auto* botoesPedido = new QHBoxLayout;
    btnInserirPedido = botao(this, "btnInserirPedido", QStringLiteral("Novo pedido"));
    btnAlterarPedido = botao(this, "btnAlterarPedido", QStringLiteral("Editar pedido atual"));
    btnGravarPedido = botao(this, "btnGravarPedido", QStringLiteral("Gravar informações"));
    btnCancelarPedido = botao(this, "btnCancelarPedido", QStringLiteral("Cancelar alterações"));
    btnExcluirPedido = botao(this, "btnExcluirPedido", QStringLiteral("Cancelar Pedido"));
    btnImprimir = botao(this, "btnImprimir", QStringLiteral("Imprimir proposta de venda"));
    btnEnviarProp = botao(this, "btnEnviarProp", QStringLiteral("Enviar proposta por e-mail"));
    btnGerarProtocolo = botao(this, "btnGerarProtocolo", QStringLiteral("Gerar protocolo PDPV"));
    for (QPushButton* b : {btnInserirPedido, btnAlterarPedido, btnGravarPedido, btnCancelarPedido, btnExcluirPedido,
                           btnImprimir, btnEnviarProp, btnGerarProtocolo})
        botoesPedido->addWidget(b);
    botoesPedido->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(botoesPedido);
    // The header panel is not kept in a member. It is found by the object name montaCabecalho
    // gives it, so the two names must stay equal.
    auto* cabecalho = findChild<QWidget*>(QStringLiteral("pnlCabecalho"));
    layout->addWidget(cabecalho);
    layout->addWidget(grpItens, 1);

    connect(btnInserirPedido, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnInserirPedidoClick);
    connect(btnAlterarPedido, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnAlterarPedidoClick);
    connect(btnGravarPedido, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnGravarPedidoClick);
    connect(btnCancelarPedido, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnCancelarPedidoClick);
    connect(btnExcluirPedido, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnExcluirPedidoClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnImprimirClick);
    connect(btnEnviarProp, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnEnviarPropClick);
    connect(btnGerarProtocolo, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnGerarProtocoloClick);

    // A new state, new contents or another current row in either dataset can change what is
    // allowed. Each of these signals recomputes the whole set of buttons from the current state,
    // so no handler has to know what exactly changed.
    for (Dataset* d : std::initializer_list<Dataset*>{fDm->qryPedido, fDm->qryItem}) {
        connect(d, &Dataset::stateChanged, this, [this] { HabilitaComponentes(); });
        connect(d, &Dataset::resetDone, this, [this] { HabilitaComponentes(); });
        connect(d, &Dataset::currentChanged, this, [this] { HabilitaComponentes(); });
    }
    connect(fDm->qryPedido, &Dataset::recordChanged, this, [this] { atualizaInformativos(); });
    connect(fDm->qryPedido, &Dataset::resetDone, this, [this] { atualizaInformativos(); });
    // resetDone covers the items being read anew and rowChanged covers one item changing in place;
    // both can move the total.
    connect(fDm->qryItem, &Dataset::resetDone, this, [this] { atualizaTotal(); });
    connect(fDm->qryItem, &Dataset::rowChanged, this, [this] { atualizaTotal(); });

    // with numbers drawn by the system the number is only searched
    edtCodPedido->setReadOnly(true);
    // a user kept from closing sales does not see the button
    btnGerarProtocolo->setVisible(ValorRecursoUsuario(QStringLiteral("BLOQUEIA_PDPV")) != u"S");
    // The legend for lost items is left out of this list because the row style in montaItens
    // colours those rows even without stock control.
    for (QLabel* l : {lblLegProduto, lblLegSolicitacao, lblLegOrdemCompra})
        l->setVisible(gControlaEstoque);
    // The queries were opened before their signals were connected, so the first state has to be
    // drawn by hand. atualizaInformativos also opens the customer's and the dealer's lists if they
    // are still closed.
    HabilitaComponentes();
    atualizaInformativos();
    resize(1100, 760);
}

TFrmPedidoDeVenda::~TFrmPedidoDeVenda()
{
    // Each global is cleared if it still points to this window's object, so one that has since
    // been set to another object is left as it is.
    if (FrmPedidoDeVenda == this)
        FrmPedidoDeVenda = nullptr;
    if (dmPedidoVenda == fDm)
        dmPedidoVenda = nullptr;
    // the shared look-ups as the other screens expect them
    if (dmConsultasGerais) {
        // Restores the filter for active customers, which atualizaInformativos lifts for closed,
        // lost, blocked or cancelled orders.
        listaClientes(true);
        Query& vendedores = *dmConsultasGerais->QVendedores;
        // Removes the company filter that btnAlterarPedidoClick may have set. The query must be
        // closed and opened again for the full seller list to come back.
        vendedores.macro(QStringLiteral("FILTROCOND")).setValue(QString());
        vendedores.close();
        vendedores.open();
    }
}

// Reuses the open window if there is one, and dono then has no effect. With CodPedido 42 that
// order is loaded into it; with 0 the window just comes to the front with whatever it was showing.
TFrmPedidoDeVenda* TFrmPedidoDeVenda::Abre(QWidget* dono, int CodPedido, bool FiltrarConcluido)
{
    TFrmPedidoDeVenda* frm = FrmPedidoDeVenda ? FrmPedidoDeVenda : new TFrmPedidoDeVenda(dono);
    if (CodPedido > 0) {
        ExecutaAcaoDataset([&] { frm->fDm->CarregaPedidoVenda(CodPedido, FiltrarConcluido); });
        frm->HabilitaComponentes();
    }
    frm->show();
    frm->raise();
    frm->activateWindow();
    return frm;
}

// Hands back the open window or a new one without showing it or loading an order, so both are left
// to the caller.
QWidget* CriaPedidoDeVenda(QWidget* dono)
{
    return FrmPedidoDeVenda ? FrmPedidoDeVenda : new TFrmPedidoDeVenda(dono);
}

// Works in passes: the editors are made with their lists, then bound to the order's fields, then
// placed in the grid, and the signals are connected last. A new editor needs an entry in both the
// binding table and the layout.
void TFrmPedidoDeVenda::montaCabecalho()
{
    auto* painel = NovoWidget<QWidget>(this, "pnlCabecalho");
    auto* grade = new QGridLayout(painel);
    grade->setContentsMargins(0, 0, 0, 0);
    fVinculo = new TVinculoCampos(fDm->qryPedido, this);

    edtCodPedido = NovoWidget<QLineEdit>(painel, "edtCodPedido");
    actLocalizar = edtCodPedido->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::TrailingPosition);
    actLocalizar->setObjectName(QStringLiteral("actLocalizar"));
    actLocalizar->setToolTip(QStringLiteral("Localizar"));
    connect(actLocalizar, &QAction::triggered, this, &TFrmPedidoDeVenda::actLocalizarClick);
    dtpDataPedido = NovoWidget<QDateEdit>(painel, "dtpDataPedido");
    dtpDataPedido->setCalendarPopup(true);
    dtpDataPedido->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cmbVendedor = NovoWidget<TLookupCombo>(painel, "cmbVendedor");
    cmbCliente = NovoWidget<TLookupCombo>(painel, "cmbCliente");
    // Without the shared look-up module the combos are simply left without a list, and the window
    // can still be built. The city and commitment combos below follow the same rule.
    if (dmConsultasGerais) {
        cmbVendedor->setLista(dmConsultasGerais->QVendedores, QStringLiteral("CODVENDEDOR"),
                              QStringLiteral("NOMEVENDEDOR"));
        cmbCliente->setLista(dmConsultasGerais->qCliente, QStringLiteral("CODCLI"), QStringLiteral("NOMECLI"));
    }
    // eventFilter watches this combo for the loss of focus, which is when saiDoCliente checks for
    // other open orders.
    cmbCliente->installEventFilter(this);
    btnCadCliente = botao(painel, "btnCadCliente", QStringLiteral("..."));
    btnCadCliente->setToolTip(QStringLiteral("Acessar cadastro do cliente"));
    cmbPropriedade = NovoWidget<TLookupCombo>(painel, "cmbPropriedade");
    cmbPropriedade->setLista(fDm->qryProp, QStringLiteral("CODPROP"), QStringLiteral("NOMEPROP"));
    edtEndEntrega = NovoWidget<QLineEdit>(painel, "edtEndEntrega");
    edtEndEntrega->setMaxLength(200);
    btnEndCliente = botao(painel, "btnEndCliente", QStringLiteral("Cliente"));
    btnEndCliente->setToolTip(QStringLiteral("Definir endereço do cliente como endereço de entrega"));
    btnEndPropriedade = botao(painel, "btnEndPropriedade", QStringLiteral("Propriedade"));
    btnEndPropriedade->setToolTip(QStringLiteral("Definir endereço da propriedade como endereço de entrega"));
    edtNumero = NovoWidget<QLineEdit>(painel, "edtNumero");
    edtNumero->setMaxLength(5);
    edtBairro = NovoWidget<QLineEdit>(painel, "edtBairro");
    edtBairro->setMaxLength(100);
    cmbCidade = NovoWidget<TLookupCombo>(painel, "cmbCidade");
    if (dmConsultasGerais)
        cmbCidade->setLista(dmConsultasGerais->QCidade, QStringLiteral("CODIGO"), QStringLiteral("CIDADE"));
    edtCEP = NovoWidget<QLineEdit>(painel, "edtCEP");
    edtCEP->setMaxLength(10);
    cmbCondPgto = NovoWidget<TLookupCombo>(painel, "cmbCondPgto");
    // Each choice pairs the text shown with a letter code for CONDPGTO. btnInserirItemClick reads
    // that same field and passes it on as TipoAquisicao, so a new code has to be understood there
    // too.
    cmbCondPgto->addItem(QStringLiteral("À Vista"), QStringLiteral("V"));
    cmbCondPgto->addItem(QStringLiteral("Consórcio"), QStringLiteral("C"));
    cmbCondPgto->addItem(QStringLiteral("Financiado"), QStringLiteral("F"));
    cmbTipoFinanciamento = NovoWidget<TLookupCombo>(painel, "cmbTipoFinanciamento");
    cmbTipoFinanciamento->setLista(fDm->qryTipoFinanciamento, QStringLiteral("CODTIPOFIN"),
                                   QStringLiteral("DESTIPOFIM"));
    cmbBanco = NovoWidget<TLookupCombo>(painel, "cmbBanco");
    cmbBanco->setLista(fDm->qryClienteBanco, QStringLiteral("id"), QStringLiteral("NOME"));
    edtAgenciaBanco = somenteLeitura(painel, "edtAgenciaBanco");
    edtTelefoneBanco = somenteLeitura(painel, "edtTelefoneBanco");
    edtEmail = somenteLeitura(painel, "edtEmail");
    edtCPF = somenteLeitura(painel, "edtCPF");
    edtCNPJ = somenteLeitura(painel, "edtCNPJ");
    edtProtocolo = somenteLeitura(painel, "edtProtocolo");
    memObsPedido = NovoWidget<QPlainTextEdit>(painel, "memObsPedido");
    memObsPedido->setMaximumHeight(60);
    cmbTipo = NovoWidget<TLookupCombo>(painel, "cmbTipo");
    cmbTipo->addItem(QStringLiteral("Pedido"), QStringLiteral("P"));
    cmbTipo->addItem(QStringLiteral("Orçamento"), QStringLiteral("O"));
    edtPrazoEntrega = NovoWidget<QLineEdit>(painel, "edtPrazoEntrega");
    edtPrazoEntrega->setMaxLength(50);
    edtValidade = NovoWidget<QLineEdit>(painel, "edtValidade");
    cmbEmpenho = NovoWidget<TLookupCombo>(painel, "cmbEmpenho");
    if (dmConsultasGerais)
        cmbEmpenho->setLista(dmConsultasGerais->memEmpenho, QStringLiteral("EMPENHO"), QStringLiteral("EMPENHO"));
    lblStatus = NovoWidget<QLabel>(painel, "lblStatus");
    lblCancelado = NovoWidget<QLabel>(painel, "lblCancelado");
    lblCancelado->setText(QStringLiteral("Pedido Marcado como Cancelado"));
    lblCancelado->setStyleSheet(QStringLiteral("QLabel { color: #C00000; font-weight: bold; }"));
    lblCancelado->setVisible(false);

    grpRevenda = NovoWidget<QGroupBox>(painel, "grpRevenda");
    grpRevenda->setTitle(QStringLiteral("Informações da Revenda"));
    cmbRevenda = NovoWidget<TLookupCombo>(grpRevenda, "cmbRevenda");
    cmbRevenda->setLista(fDm->qryRevenda, QStringLiteral("CODREVENDA"), QStringLiteral("NOME"));
    cmbRevendaBanco = NovoWidget<TLookupCombo>(grpRevenda, "cmbRevendaBanco");
    cmbRevendaBanco->setLista(fDm->qryRevendaBanco, QStringLiteral("CODREVBAN"), QStringLiteral("NOME"));
    edtAgenciaRevenda = somenteLeitura(grpRevenda, "edtAgenciaRevenda");
    edtCCRevenda = somenteLeitura(grpRevenda, "edtCCRevenda");
    edtTelefoneRevenda = somenteLeitura(grpRevenda, "edtTelefoneRevenda");
    auto* revenda = new QFormLayout(grpRevenda);
    revenda->addRow(QStringLiteral("Revenda / Fornecedor"), cmbRevenda);
    revenda->addRow(QStringLiteral("Banco"), cmbRevendaBanco);
    revenda->addRow(QStringLiteral("Agência"), edtAgenciaRevenda);
    revenda->addRow(QStringLiteral("CC"), edtCCRevenda);
    revenda->addRow(QStringLiteral("Telefone"), edtTelefoneRevenda);

    // The editors that load from and write to the order through fVinculo. edtCodPedido is absent
    // on purpose: atualizaInformativos shows the number and btnGravarPedidoClick stores one typed
    // by hand. The read-only boxes are absent too.
    const struct {
        QWidget* editor;
        const char* campo;
    } vinculos[] = {
        {dtpDataPedido, "DATAPEDIDO"},  {cmbVendedor, "CODVENDEDOR"},   {cmbCliente, "CODCLI"},
        {cmbPropriedade, "CODPROP"},    {edtEndEntrega, "ENDENTREGA"},  {edtNumero, "NUMERO"},
        {edtBairro, "BAIRRO"},          {cmbCidade, "CODCIDADE"},       {edtCEP, "CEP"},
        {cmbCondPgto, "CONDPGTO"},      {cmbTipoFinanciamento, "CODTIPOFIN"}, {cmbBanco, "CODBANCOCLI"},
        {memObsPedido, "OBSPEDIDO"},    {cmbTipo, "TIPOPED"},           {edtPrazoEntrega, "PRAZOENTREGA"},
        {edtValidade, "VALPROPOSTA"},   {cmbEmpenho, "EMPENHOVENDEDOR"}, {cmbRevenda, "CODREVENDA"},
        {cmbRevendaBanco, "CODREVBAN"},
    };
    for (const auto& v : vinculos)
        fVinculo->vincula(v.editor, QString::fromLatin1(v.campo));

    // The captions hold accented letters and are read as UTF-8, while the field names above are
    // plain ASCII, for which Latin-1 is enough.
    const auto rotulo = [painel](const char* texto) { return new QLabel(QString::fromUtf8(texto), painel); };
    auto* linhaCliente = new QHBoxLayout;
    linhaCliente->addWidget(cmbCliente, 1);
    linhaCliente->addWidget(btnCadCliente);
    auto* linhaEndereco = new QHBoxLayout;
    linhaEndereco->addWidget(edtEndEntrega, 1);
    linhaEndereco->addWidget(btnEndCliente);
    linhaEndereco->addWidget(btnEndPropriedade);
    auto* validade = new QHBoxLayout;
    validade->addWidget(edtValidade);
    validade->addWidget(rotulo("dias"));
    // each row: label and editor pairs, an editor spanning the columns given
    struct Celula {
        const char* texto; // null: no label
        QObject* editor;   // a widget or a layout
        int colunas = 1;
    };
    int l = 0;
    // Fills one grid row from left to right: a label takes one column, its editor takes colunas,
    // and c moves on by the same amount. For the customer row the label is in column 0, the editor
    // in 1 to 3, the next label in 4 and the property combo in 5. A row should therefore add up to
    // six columns.
    const auto linha = [&](std::initializer_list<Celula> celulas) {
        int c = 0;
        for (const Celula& k : celulas) {
            if (k.texto)
                grade->addWidget(rotulo(k.texto), l, c++);
            // A failed cast to QWidget is taken to mean a layout, and the static_cast below is
            // unchecked, so a cell may hold nothing but a widget or a layout.
            if (auto* w = qobject_cast<QWidget*>(k.editor))
                grade->addWidget(w, l, c, 1, k.colunas);
            else
                grade->addLayout(static_cast<QLayout*>(k.editor), l, c, 1, k.colunas);
            c += k.colunas;
        }
        ++l;
    };
    linha({{"Número", edtCodPedido}, {"Data", dtpDataPedido}, {"Vendedor", cmbVendedor}});
    linha({{"Cliente", linhaCliente, 3}, {"Propriedade", cmbPropriedade}});
    linha({{"Endereço de entrega", linhaEndereco, 3}, {"Número", edtNumero}});
    linha({{"Bairro", edtBairro}, {"Cidade", cmbCidade}, {"CEP", edtCEP}});
    linha({{"Forma de pagamento", cmbCondPgto}, {"Tipo de Financiamento", cmbTipoFinanciamento}, {"Banco", cmbBanco}});
    linha({{"Agência", edtAgenciaBanco}, {"Telefone", edtTelefoneBanco}, {"E-Mail", edtEmail}});
    linha({{"CPF", edtCPF}, {"CNPJ", edtCNPJ}, {"Protocolo", edtProtocolo}});
    linha({{"Tipo", cmbTipo}, {"Prazo de entrega", edtPrazoEntrega}, {"Validade da proposta", validade}});
    linha({{"Empenho do Vendedor", cmbEmpenho}, {nullptr, lblStatus, 2}, {nullptr, lblCancelado, 2}});
    linha({{"Observações / Condições de venda", memObsPedido, 5}});
    // l has by now counted the ten rows laid out above, so the dealer's box stands in column 6
    // beside all of them. This line must stay after the last call of linha.
    grade->addWidget(grpRevenda, 0, 6, l, 1);
    // The editors sit in the odd columns and share the spare width; the label columns keep their
    // natural size.
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    grade->setColumnStretch(5, 1);

    connect(btnCadCliente, &QPushButton::clicked, this, [this] {
        const QVariant cliente = fDm->qryPedido->active() ? fDm->qryPedido->field(QStringLiteral("CODCLI")).value()
                                                          : QVariant();
        // The customer query is refreshed before clienteAlterado, because that method ends by
        // reloading the editors from the lists and has to find the new data there.
        if (AbreCadastroCliente(this, cliente)) {
            if (dmConsultasGerais)
                ExecutaAcaoDataset([] { dmConsultasGerais->qCliente->refresh(); });
            clienteAlterado();
        }
    });
    connect(btnEndCliente, &QPushButton::clicked, this,
            [this] { ExecutaAcaoDataset([this] { fRegras->UsarEnderecoCliente(); }); });
    connect(btnEndPropriedade, &QPushButton::clicked, this,
            [this] { ExecutaAcaoDataset([this] { fRegras->UsarEnderecoPropriedade(); }); });
    // clienteAlterado and revendaAlterada read the choice from the order's field, not from the
    // combo, so the binding must have stored the new value before they run.
    connect(cmbCliente, &TLookupCombo::valorAlterado, this, [this] { clienteAlterado(); });
    connect(cmbRevenda, &TLookupCombo::valorAlterado, this, [this] { revendaAlterada(); });
    // A change of bank account affects no other list, so it is enough to refresh the branch and
    // phone boxes.
    connect(cmbBanco, &TLookupCombo::valorAlterado, this, [this] { atualizaInformativos(); });
    connect(cmbRevendaBanco, &TLookupCombo::valorAlterado, this, [this] { atualizaInformativos(); });
}

// Sets captions and formats on the item fields, then builds the grid over them, the memos bound to
// the current item, the buttons and the colour legend.
void TFrmPedidoDeVenda::montaItens()
{
    grpItens = NovoWidget<QGroupBox>(this, "grpItens");
    grpItens->setTitle(QStringLiteral("Itens do pedido"));
    Query& itens = *fDm->qryItem;
    const struct {
        const char* campo;
        const char* legenda;
    } colunas[] = {{"MODELO", "Modelo"},          {"VERSAO", "Série/Versão"}, {"MARCA", "Marca"},
                   {"ANO", "Ano"},                {"QUANTIDADE", "Qtde."},    {"CLAFISCAL", "Cla. Fiscal"},
                   {"CODFINAME", "Cód. FINAME"},  {"CODMDA", "MDA"},          {"VALOR", "Valor"},
                   {"TOTALITEM", "Total"}};
    QStringList nomes;
    for (const auto& c : colunas) {
        // The caption belongs to the field, while nomes collects the same names in the same order
        // for the grid's columns. That order is relied on elsewhere: btnInserirItemClick counts on
        // VERSAO being column 1.
        itens.declareField(QString::fromLatin1(c.campo)).setDisplayLabel(QString::fromUtf8(c.legenda));
        nomes << QString::fromLatin1(c.campo);
    }
    // TOTALITENS is not a column of the grid; it is the field that atualizaTotal adds up.
    for (const char* dinheiro : {"VALOR", "TOTALITEM", "TOTALITENS"})
        itens.declareField(QString::fromLatin1(dinheiro)).setDisplayFormat(QStringLiteral("R$ ###,###,##0.00"));
    grdItens = NovoWidget<QTableView>(grpItens, "grdItens");
    // dsItens keeps this model under its base type, and HabilitaComponentes casts it back to
    // ModeloItens, so no other class may be put here.
    auto* modelo = new ModeloItens(&itens, grdItens);
    dsItens = modelo;
    dsItens->setColumns(nomes);
    dsItens->setErrorHandler([](const std::exception& e) { MostraErroGrade(e); });
    dsItens->setRowStyle([](const Dataset& d, int, const corvane::db::Field&, int role) -> QVariant {
        // Only the background is decided here. For the other roles an empty value leaves the
        // appearance as it was.
        if (role != Qt::BackgroundRole)
            return {};
        // An item counts as linked to a product when CODPRODUTO is neither null nor 0. The status
        // of its purchase request and that of the negotiation decide the rest inside
        // CorItemOnline.
        const TCorItem cor =
            CorItemOnline(gControlaEstoque, !d.field(QStringLiteral("CODPRODUTO")).isNull() &&
                                                d.field(QStringLiteral("CODPRODUTO")).asInt() != 0,
                          d.field(QStringLiteral("STATUSITEMSC")).asString(),
                          d.field(QStringLiteral("SATATUSNEGOCIACAO")).asString());
        // a lost item shows in its colour whether stock is controlled or not, as the legend says
        const QString hex = cor == TCorItem::Nenhuma && d.field(QStringLiteral("SATATUSNEGOCIACAO")).asString() == u"N"
                                ? CorItemHex(TCorItem::Perdido)
                                : CorItemHex(cor);
        // An empty colour text becomes an invalid variant, which keeps the grid's normal
        // background instead of painting the row.
        return hex.isEmpty() ? QVariant() : QVariant(QColor(hex));
    });
    new corvane::DatasetGridBinding(grdItens, dsItens);
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    grdItens->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter see the keys before the grid does, both to save with Enter and to refuse
    // typing in the version column.
    grdItens->installEventFilter(this);
    grdItens->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdItens, &QWidget::customContextMenuRequested, this, &TFrmPedidoDeVenda::mostraMenuItem);

    lblTotalItens = NovoWidget<QLabel>(grpItens, "lblTotalItens");
    lblTotalItens->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnSerieVersao = botao(grpItens, "btnSerieVersao", QStringLiteral("Série/Versão..."));
    btnSerieVersao->setToolTip(QStringLiteral("Localizar Série/Versão"));
    memObsItem = NovoWidget<QPlainTextEdit>(grpItens, "memObsItem");
    memDetalhes = NovoWidget<QPlainTextEdit>(grpItens, "memDetalhes");
    memDetalhes->setReadOnly(true);
    for (QPlainTextEdit* m : {memObsItem, memDetalhes})
        m->setMaximumHeight(64);
    // The items have a binding of their own, since their memos follow the current item while
    // fVinculo follows the order.
    fVinculoItem = new TVinculoCampos(fDm->qryItem, this);
    fVinculoItem->vincula(memObsItem, QStringLiteral("OBSITEM"));
    fVinculoItem->vincula(memDetalhes, QStringLiteral("DETALHES"));

    btnInserirItem = botao(grpItens, "btnInserirItem", QStringLiteral("Adicionar novo item"));
    btnExcluiItem = botao(grpItens, "btnExcluiItem", QStringLiteral("Excluir item selecionado"));
    btnAlterarItem = botao(grpItens, "btnAlterarItem", QStringLiteral("Editar item selecionado"));
    btnGravarItem = botao(grpItens, "btnGravarItem", QStringLiteral("Gravar informações"));
    btnCancelItem = botao(grpItens, "btnCancelItem", QStringLiteral("Cancelar alterações"));
    lblLegProduto = legenda(grpItens, "lblLegProduto", QStringLiteral("Produto vinculado"), TCorItem::Produto);
    lblLegSolicitacao =
        legenda(grpItens, "lblLegSolicitacao", QStringLiteral("Solicitação de compras"), TCorItem::Solicitacao);
    lblLegOrdemCompra =
        legenda(grpItens, "lblLegOrdemCompra", QStringLiteral("Ordem de compra"), TCorItem::OrdemCompra);
    lblLegCancelado = legenda(grpItens, "lblLegCancelado", QStringLiteral("Item Cancelado"), TCorItem::Perdido);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnInserirItem, btnExcluiItem, btnAlterarItem, btnGravarItem, btnCancelItem, btnSerieVersao})
        botoes->addWidget(b);
    botoes->addStretch();
    for (QLabel* l : {lblLegProduto, lblLegSolicitacao, lblLegOrdemCompra, lblLegCancelado})
        botoes->addWidget(l);
    auto* card = new QFormLayout;
    card->addRow(QStringLiteral("Informações adicionais"), memObsItem);
    card->addRow(QStringLiteral("Detalhes da Série/Versão"), memDetalhes);
    auto* layout = new QVBoxLayout(grpItens);
    layout->addLayout(botoes);
    layout->addWidget(grdItens, 1);
    layout->addWidget(lblTotalItens);
    layout->addLayout(card);

    // Created empty; mostraMenuItem fills it again each time it opens.
    pmItem = new QMenu(this);
    pmItem->setObjectName(QStringLiteral("pmItem"));

    connect(btnInserirItem, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnInserirItemClick);
    connect(btnExcluiItem, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnExcluiItemClick);
    connect(btnAlterarItem, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnAlterarItemClick);
    connect(btnGravarItem, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnGravarItemClick);
    connect(btnCancelItem, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnCancelItemClick);
    connect(btnSerieVersao, &QPushButton::clicked, this, &TFrmPedidoDeVenda::btnSerieVersaoClick);
}

// Copies onto the widgets what EstadoBotoesPedido derives from the rules' Estado. It changes no
// data, so it can be called at any moment and as often as needed.
void TFrmPedidoDeVenda::HabilitaComponentes()
{
    // While this flag is set the widgets keep the state they last had.
    if (fAtualizando)
        return;
    const TBotoesTelaPedido b = EstadoBotoesPedido(fRegras->Estado());
    btnInserirPedido->setEnabled(b.Novo);
    btnAlterarPedido->setEnabled(b.Editar);
    btnGravarPedido->setEnabled(b.Gravar);
    btnCancelarPedido->setEnabled(b.Cancelar);
    btnExcluirPedido->setEnabled(b.CancelarPedido);
    // One button serves both directions. Only its caption changes here; the click handler calls
    // the same CancelarPedido in either case.
    btnExcluirPedido->setText(b.Estornar ? QStringLiteral("Estornar Cancelamento") : QStringLiteral("Cancelar Pedido"));
    lblCancelado->setVisible(b.AvisoCancelado);
    lblStatus->setVisible(b.StatusVisivel);
    btnImprimir->setEnabled(b.Imprimir);
    btnEnviarProp->setEnabled(b.Email);
    btnGerarProtocolo->setEnabled(b.Protocolo);
    for (QWidget* w : std::initializer_list<QWidget*>{dtpDataPedido, cmbVendedor, cmbCliente, cmbPropriedade})
        w->setEnabled(b.Cabecalho);
    // without a customer there is no property to choose
    const bool temCliente = cmbCliente->valor().isValid() && !cmbCliente->valor().isNull();
    // Narrows what the loop above has just set for the property combo, so it must come after that
    // loop.
    cmbPropriedade->setEnabled(b.Cabecalho && temCliente);
    const bool editando = fDm->qryPedido->editing();
    btnEndPropriedade->setEnabled(temCliente);
    // These editors follow the plain edit state of the order and not b.Cabecalho, so they can be
    // open for changes while the date, seller and customer stay locked.
    for (QWidget* w : std::initializer_list<QWidget*>{edtEndEntrega, edtNumero, edtBairro, cmbCidade, edtCEP, cmbCondPgto,
                                                      cmbTipoFinanciamento, cmbBanco, memObsPedido, cmbTipo,
                                                      edtPrazoEntrega, edtValidade, cmbEmpenho, grpRevenda})
        w->setEnabled(editando);
    edtCodPedido->setReadOnly(!b.NumeroEditavel);
    grdItens->setEnabled(b.Grade);
    // The model reads this flag each time it is asked for a cell's flags, so the change applies to
    // the columns that can be edited without rebuilding the grid.
    static_cast<ModeloItens*>(dsItens)->SomenteLeitura = b.ItensSomenteLeitura;
    btnInserirItem->setEnabled(b.ItemNovo);
    btnAlterarItem->setEnabled(b.ItemEditar);
    btnExcluiItem->setEnabled(b.ItemExcluir);
    btnGravarItem->setEnabled(b.ItemGravar);
    btnCancelItem->setEnabled(b.ItemCancelar);
    // The version can be changed both when an item is ready to be edited and while an edit is
    // waiting to be saved.
    btnSerieVersao->setEnabled(b.ItemEditar || b.ItemGravar);
    // Read-only instead of disabled, so a long note can still be scrolled and copied outside
    // editing.
    memObsItem->setReadOnly(!fDm->qryItem->editing());
}

// Fills the boxes that have no binding, then brings the dependent lists and the customer filter
// into line with the order shown. Without an order, linha is false and the boxes fall back to
// empty text.
void TFrmPedidoDeVenda::atualizaInformativos()
{
    Query& p = *fDm->qryPedido;
    const bool linha = p.active() && !p.isEmpty();
    const auto texto = [&](const char* nome) { return linha ? p.field(QString::fromLatin1(nome)).asString() : QString(); };
    const int numero = linha ? p.field(QStringLiteral("CODPEDIDO")).asInt() : 0;
    // a number being typed for a new order stays as typed
    if (p.state() != DatasetState::Insert)
        edtCodPedido->setText(numero > 0 ? QString::number(numero) : QString());
    edtProtocolo->setText(texto("CODPROTOCOLO"));
    lblStatus->setText(QStringLiteral("Status: ") + texto("STATUSPEDIDO"));
    const QVariant cliente = linha ? p.field(QStringLiteral("CODCLI")).value() : QVariant();
    // Takes a detail of the customer from the shared customer list already in memory, so no query
    // is run. A missing module or customer gives an empty text.
    const auto doCliente = [&](const char* campo) {
        if (!dmConsultasGerais || cliente.isNull() || !cliente.isValid())
            return QString();
        return dmConsultasGerais->qCliente->lookup(QStringLiteral("CODCLI"), {cliente}, QString::fromLatin1(campo))
            .toString();
    };
    edtEmail->setText(doCliente("EMAILCOBCLI"));
    edtCPF->setText(doCliente("CPF"));
    edtCNPJ->setText(doCliente("CNPJ"));
    const QVariant banco = linha ? p.field(QStringLiteral("CODBANCOCLI")).value() : QVariant();
    edtAgenciaBanco->setText(fDm->qryClienteBanco->active()
                                 ? fDm->qryClienteBanco->lookup(QStringLiteral("id"), {banco}, QStringLiteral("AGENCIA"))
                                       .toString()
                                 : QString());
    // The phone is read from the table by the account's id, and a null account skips that query.
    edtTelefoneBanco->setText(banco.isNull() ? QString()
                                             : corvane::db::scalarSql(fDm->conexao(),
                                                                      QStringLiteral("SELECT FONEBANCO FROM "
                                                                                     "TABCLIENTEBANCO WHERE id = :B"),
                                                                      {{QStringLiteral("B"), banco}})
                                                   .toString());
    const QVariant conta = linha ? p.field(QStringLiteral("CODREVBAN")).value() : QVariant();
    // Both the branch and the account number need an open list and a chosen account; otherwise
    // their boxes are emptied.
    const bool temConta = fDm->qryRevendaBanco->active() && !conta.isNull();
    edtAgenciaRevenda->setText(
        temConta ? fDm->qryRevendaBanco->lookup(QStringLiteral("CODREVBAN"), {conta}, QStringLiteral("AGENCIA")).toString()
                 : QString());
    edtCCRevenda->setText(
        temConta ? fDm->qryRevendaBanco->lookup(QStringLiteral("CODREVBAN"), {conta}, QStringLiteral("CC")).toString()
                 : QString());
    // During editing revendaAlterada fills this box with the phone of the dealer just picked, and
    // the value from the loaded row must not replace it.
    if (!p.editing())
        edtTelefoneRevenda->setText(texto("TELEFONE1"));
    // the customer's lists follow the order shown
    if (fDm->qryProp->param(QStringLiteral("CODCLI")).value() != cliente || !fDm->qryProp->active())
        clienteAlterado();
    // The parameter remembers the dealer the accounts were last opened for, so changes to other
    // fields cause no new query. With 7 in both places an open list is left alone; when the order
    // moves to 9 it is opened again.
    const QVariant revenda = linha ? p.field(QStringLiteral("CODREVENDA")).value() : QVariant();
    if (fDm->qryRevendaBanco->param(QStringLiteral("CODREVENDA")).value() != revenda || !fDm->qryRevendaBanco->active())
        revendaAlterada();
    // a closed, lost, blocked or cancelled order still shows its inactive customer
    const QString status = texto("STATUS");
    // With STATUS "F" the argument is false, the filter is switched off and the list is reopened,
    // so the editors are loaded again to find the customer in it. For a second such order the
    // filter is already off, the call returns false and nothing is reloaded.
    if (listaClientes(!(status == u"F" || status == u"C" || status == u"B" || texto("CANCELADO") == u"S")))
        fVinculo->carrega();
}

// Switches the shared customer list between active customers and everyone. True means the filter
// changed, which tells the caller that the combos need loading again.
bool TFrmPedidoDeVenda::listaClientes(bool ApenasAtivos)
{
    if (!dmConsultasGerais)
        return false;
    Query& clientes = *dmConsultasGerais->qCliente;
    auto& macro = clientes.macro(QStringLiteral("ATIVO"));
    // The macro's own active flag serves as the memory of the current filter, so asking twice for
    // the same one does not read the list again.
    if (macro.active() == ApenasAtivos)
        return false;
    macro.setActive(ApenasAtivos);
    ExecutaAcaoDataset([&] {
        clientes.close();
        clientes.open();
    });
    return true;
}

// Opens the properties and bank accounts again for the customer stored in the order; without an
// order the parameter becomes an invalid value.
void TFrmPedidoDeVenda::clienteAlterado()
{
    Query& p = *fDm->qryPedido;
    const QVariant cliente = p.active() && !p.isEmpty() ? p.field(QStringLiteral("CODCLI")).value() : QVariant();
    ExecutaAcaoDataset([&] {
        // The parameter is changed while the query is closed and takes effect on opening.
        // atualizaInformativos later compares this same parameter with the order's customer.
        for (Query* q : {fDm->qryProp, fDm->qryClienteBanco}) {
            q->close();
            q->param(QStringLiteral("CODCLI")).setValue(cliente);
            q->open();
        }
    });
    // the lists read anew show the order's choices again
    fVinculo->carrega();
    // Whether a property may be chosen depends on there being a customer, so the widgets are
    // judged again after the reload.
    HabilitaComponentes();
}

// Does for the dealer's bank accounts what clienteAlterado does for the customer's lists, and
// looks up the phone of a dealer picked during editing. Outside editing the phone comes from the
// order's row in atualizaInformativos.
void TFrmPedidoDeVenda::revendaAlterada()
{
    Query& p = *fDm->qryPedido;
    const QVariant revenda = p.active() && !p.isEmpty() ? p.field(QStringLiteral("CODREVENDA")).value() : QVariant();
    ExecutaAcaoDataset([&] {
        fDm->qryRevendaBanco->close();
        fDm->qryRevendaBanco->param(QStringLiteral("CODREVENDA")).setValue(revenda);
        fDm->qryRevendaBanco->open();
    });
    fVinculo->carrega();
    if (p.editing())
        edtTelefoneRevenda->setText(revenda.isNull()
                                        ? QString()
                                        : corvane::db::scalarSql(fDm->conexao(),
                                                                 QStringLiteral("SELECT TELEFONE1 FROM TABREVENDA "
                                                                                "WHERE CODREVENDA = :R"),
                                                                 {{QStringLiteral("R"), revenda}})
                                              .toString());
}

// Adds TOTALITENS over the loaded rows in Decimal, which avoids binary rounding of money. Rows
// holding 1200.50, null and 300.00 give 1500.50: nulls and texts that do not parse are skipped,
// and a closed query gives zero.
void TFrmPedidoDeVenda::atualizaTotal()
{
    corvane::db::Decimal total;
    Query& itens = *fDm->qryItem;
    if (itens.active()) {
        const int coluna = itens.field(QStringLiteral("TOTALITENS")).index();
        for (int i = 0; i < itens.recordCount(); ++i) {
            // Reads by row number without moving the current record, so summing disturbs neither
            // the selection nor an edit in progress.
            const QVariant v = itens.valueAt(i, coluna);
            if (!v.isNull())
                if (const auto d = corvane::db::Decimal::parse(v.toString()))
                    total = total + *d;
        }
    }
    lblTotalItens->setText(QStringLiteral("Total: ") +
                           corvane::db::DisplayFormat::formatDecimal(QStringLiteral("R$ ###,###,##0.00"), total));
}

void TFrmPedidoDeVenda::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    HabilitaComponentes();
}

// An item edit in progress is dropped without a question, and PodeFechar then decides about the
// order. The item must be cancelled first so that the decision is made with no item open.
void TFrmPedidoDeVenda::closeEvent(QCloseEvent* event)
{
    bool fecha = true;
    ExecutaAcaoDataset([&] {
        if (fDm->qryItem->editing())
            fDm->qryItem->cancel();
        fecha = fRegras->PodeFechar();
    });
    if (!fecha) {
        // Refusing the event keeps the window alive, since WA_DeleteOnClose acts on an accepted
        // close.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Returning true consumes the event, so the grid does not see that key. Whatever is not handled
// here goes on to the base class and then to the widget.
bool TFrmPedidoDeVenda::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == grdItens && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QModelIndex atual = grdItens->currentIndex();
        const corvane::db::Field* campo = atual.isValid() ? dsItens->fieldAt(atual.column()) : nullptr;
        // Enter and Tab can also carry text, so they are excluded by key code; otherwise moving
        // about or saving from the version column would bring up the message.
        if (campo && campo->name().compare(QLatin1String("VERSAO"), Qt::CaseInsensitive) == 0 && !tecla->text().isEmpty() &&
            tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter && tecla->key() != Qt::Key_Tab) {
            Informa(QStringLiteral("Para alterar a Série/Versão utilize o botão de localizar."));
            return true;
        }
        // Delete may arrive without any text and would then pass the test above, so it is checked
        // by its key code.
        if (campo && tecla->key() == Qt::Key_Delete &&
            campo->name().compare(QLatin1String("VERSAO"), Qt::CaseInsensitive) == 0) {
            Informa(QStringLiteral("Para alterar a Série/Versão utilize o botão de localizar."));
            return true;
        }
        // Enter saves the item while it is being edited; at other times the grid treats the key as
        // usual. Keys typed inside an open cell editor go to that editor and do not pass through
        // here.
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && fDm->qryItem->editing()) {
            btnGravarItemClick();
            return true;
        }
    }
    // The event is not consumed, because the combo still needs it to finish losing the focus.
    if (objeto == cmbCliente && evento->type() == QEvent::FocusOut)
        saiDoCliente();
    return QWidget::eventFilter(objeto, evento);
}

// Warns about other open orders of the customer chosen, but only while the order is being edited,
// so merely tabbing through a loaded order asks nothing.
void TFrmPedidoDeVenda::saiDoCliente()
{
    if (!fDm->qryPedido->editing())
        return;
    const QVariant cliente = cmbCliente->valor();
    // Starts false, so without an answer from the check the user is not asked.
    bool abertos = false;
    ExecutaAcaoDataset([&] { abertos = fDm->ClientePossuiPedidoAberto(cliente); });
    if (!abertos || !Confirma(QStringLiteral("Cliente já possui pedidos de venda abertos. Deseja visualizá-los?")))
        return;
    // The new window is not kept here: the next lines reach it through the global
    // frmConsultaPedidoVenda, which its constructor has to set.
    if (!frmConsultaPedidoVenda)
        new TfrmConsultaPedidoVenda(this);
    frmConsultaPedidoVenda->CarregaPedidosAbertosCliente(cliente.toInt());
    frmConsultaPedidoVenda->show();
    frmConsultaPedidoVenda->raise();
}

// Builds the menu anew for the current item, because the stock actions on offer depend on how that
// item is linked. With no items there is no menu.
void TFrmPedidoDeVenda::mostraMenuItem(const QPoint& ponto)
{
    if (!fDm->qryItem->active() || fDm->qryItem->isEmpty())
        return;
    pmItem->clear();
    const TAcoesEstoque a = fDm->AcoesEstoqueItemAtual();
    pmItem->addAction(QStringLiteral("Alterar informações do equipamento selecionado"), this,
                      &TFrmPedidoDeVenda::alteraEquipamento);
    if (a.Submenu) {
        QMenu* estoque = pmItem->addMenu(QStringLiteral("Ações de Estoque"));
        // Handled apart from the entries below because it calls a method of this window, while
        // entrada takes methods of the data module.
        if (a.ConsultarDisponibilidade)
            estoque->addAction(QStringLiteral("Consultar disponibilidade"), this,
                               &TFrmPedidoDeVenda::consultaDisponibilidade);
        // Adds an entry if its flag allows it. The method pointer is captured by value because the
        // click comes after this function has returned and its locals are gone.
        const auto entrada = [&](bool visivel, const char* texto, void (TdmPedidoVenda::*acao)()) {
            if (visivel)
                estoque->addAction(QString::fromUtf8(texto), this, [this, acao] {
                    ExecutaAcaoDataset([&] { (fDm->*acao)(); });
                });
        };
        entrada(a.CriarSC, "Criar solicitação de compra para este ítem", &TdmPedidoVenda::criarSolicitacaoCompra);
        entrada(a.VincularSC, "Vincular solicitação de compra existente", &TdmPedidoVenda::vincularSC);
        entrada(a.DesvincularSC, "Desvincular solicitação de compra", &TdmPedidoVenda::desvincularSC);
        entrada(a.VincularProduto, "Vincular produto do estoque", &TdmPedidoVenda::vincularProduto);
        entrada(a.DesvincularProduto, "Desvincular produto do estoque", &TdmPedidoVenda::desvincularProduto);
        entrada(a.VerificarPosicao, "Verificar posição do ítem atual", &TdmPedidoVenda::mostraPosicaoItemEstoque);
    }
    if (a.EmailDesvincular)
        pmItem->addAction(QStringLiteral("Enviar e-mail de solicitação para desvincular equipamento do estoque"), this,
                          [this] { ExecutaAcaoDataset([this] { fDm->EmailDesvincular(); }); });
    // popup does not wait for a choice, so the menu must outlive this call; that is why it is a
    // member.
    if (!pmItem->isEmpty())
        pmItem->popup(grdItens->viewport()->mapToGlobal(ponto));
}

// Opens the stock query already narrowed to the current item's equipment. exec waits until the
// dialog closes, so the unique_ptr can destroy it at the end of the function.
void TFrmPedidoDeVenda::consultaDisponibilidade()
{
    Query& item = *fDm->qryItem;
    std::unique_ptr<QWidget> janela(CriaConsultaEstoque(this));
    // The factory returns a plain QWidget and the cast is unchecked, so it has to go on producing
    // a TfrmConsultaEstoqueBase.
    auto* consulta = static_cast<TfrmConsultaEstoqueBase*>(janela.get());
    consulta->fPreDefinido = true;
    consulta->fCodModelo = item.field(QStringLiteral("CODMODELO")).asInt();
    consulta->fCodVersao = item.field(QStringLiteral("CODMODVERSAO")).asInt();
    // The equipment type and brand are taken from the model's record, using the fCodModelo set
    // just above. If the model is not found, both fields keep the values the dialog started with.
    const QList<QVariantList> modelo = corvane::db::rowsSql(
        fDm->conexao(), QStringLiteral("SELECT CODTIPOEQUIP, marca FROM TABMODELOS WHERE id = :M"),
        {{QStringLiteral("M"), consulta->fCodModelo}});
    if (!modelo.isEmpty()) {
        consulta->fCodEquip = modelo.first().value(0).toInt();
        consulta->fCodMarca = modelo.first().value(1).toInt();
    }
    consulta->exec();
}

void TFrmPedidoDeVenda::alteraEquipamento()
{
    // the right of the main form's model register
    QAction* registro = nullptr;
    // Looks through the open top-level windows and keeps the first action with this name. Whether
    // it is enabled stands for the user's right, and finding none counts as having no right.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!registro)
            registro = w->findChild<QAction*>(QStringLiteral("actOpenModelo"));
    if (!registro || !registro->isEnabled()) {
        Aviso(QStringLiteral("Acesso não permitido. Entre em contato com o administrador do sistema"));
        return;
    }
    const QVariant modelo = fDm->qryItem->field(QStringLiteral("CODMODELO")).value();
    auto* cadastro = new TfrmCadModelos(this);
    cadastro->setWindowFlag(Qt::Window, true);
    cadastro->setWindowModality(Qt::ApplicationModal);
    // show returns at once, so the order is reloaded when the register is destroyed. Without this
    // attribute closing would merely hide it, and the item would go on showing the old model data.
    cadastro->setAttribute(Qt::WA_DeleteOnClose);
    ExecutaAcaoDataset([&] { cadastro->qryModelos->locate(QStringLiteral("id"), modelo); });
    connect(cadastro, &QObject::destroyed, this, [this] {
        ExecutaAcaoDataset([this] { fRegras->Recarrega(); });
    });
    cadastro->show();
}

// ---- order buttons ------------------------------------------------------------------------------

void TFrmPedidoDeVenda::btnInserirPedidoClick()
{
    // Drops an edit in progress and reopens the query with number 0, so that the new record is not
    // appended beside the order that was on screen.
    ExecutaAcaoDataset([this] {
        Query& p = *fDm->qryPedido;
        if (p.editing())
            p.cancel();
        p.close();
        p.param(QStringLiteral("CODPEDIDO")).setValue(0);
        p.open();
        p.append();
    });
    // With manual numbering the user begins with the number; otherwise the system supplies it and
    // the first thing to fill in is the seller.
    if (fDm->PedidoVendaManual())
        edtCodPedido->setFocus();
    else
        cmbVendedor->setFocus();
}

void TFrmPedidoDeVenda::btnAlterarPedidoClick()
{
    // Stays false when the rules refuse the edit, and then neither the seller list nor the focus
    // is touched.
    bool editou = false;
    ExecutaAcaoDataset([&] { editou = fRegras->EditarPedido(); });
    if (!editou)
        return;
    if (cmbVendedor->isEnabled() && dmConsultasGerais) {
        const int empresa = fDm->qryPedido->field(QStringLiteral("CODEMP")).asInt();
        Query& vendedores = *dmConsultasGerais->QVendedores;
        // Limits the sellers to the order's company: for CODEMP 3 the macro becomes "AND V.CODEMP
        // = 3". It takes effect when the query is reopened below and stays on the shared list
        // until the destructor clears it.
        vendedores.macro(QStringLiteral("FILTROCOND")).setValue(QStringLiteral("AND V.CODEMP = ") + QString::number(empresa));
        ExecutaAcaoDataset([&] {
            vendedores.close();
            vendedores.open();
        });
        cmbVendedor->setFocus();
    }
}

void TFrmPedidoDeVenda::btnGravarPedidoClick()
{
    // a manual number typed in the box
    Query& p = *fDm->qryPedido;
    // Applies to a new order whose number box is open for typing; in the other cases the number in
    // the record is left alone.
    if (p.state() == DatasetState::Insert && !edtCodPedido->isReadOnly()) {
        bool ok = false;
        const int n = edtCodPedido->text().trimmed().toInt(&ok);
        // " 120 " is stored as 120. An empty box, "12a", 0, a negative number or one too large for
        // an int is stored as null, and GravarPedido receives the order in that state.
        p.field(QStringLiteral("CODPEDIDO")).setValue(ok && n > 0 ? QVariant(n) : QVariant());
    }
    ExecutaAcaoDataset([this] { fRegras->GravarPedido(); });
}

void TFrmPedidoDeVenda::btnCancelarPedidoClick()
{
    ExecutaAcaoDataset([this] { fRegras->CancelarEdicao(); });
}

void TFrmPedidoDeVenda::btnExcluirPedidoClick()
{
    ExecutaAcaoDataset([this] { fDm->CancelarPedido(); });
    HabilitaComponentes();
}

void TFrmPedidoDeVenda::btnImprimirClick()
{
    // The box itself tells whether an order is loaded, since atualizaInformativos leaves it blank
    // when there is none. The e-mail button uses the same test.
    if (edtCodPedido->text().trimmed().isEmpty()) {
        Aviso(QStringLiteral("Nenhum pedido de venda carregado"));
        return;
    }
    ExecutaAcaoDataset([this] { fDm->imprimirPedido(diPreview); });
}

void TFrmPedidoDeVenda::btnEnviarPropClick()
{
    if (edtCodPedido->text().trimmed().isEmpty()) {
        Aviso(QStringLiteral("Nenhum pedido de venda carregado"));
        return;
    }
    ExecutaAcaoDataset([this] { fDm->enviarEmailPedidoAtual(); });
}

void TFrmPedidoDeVenda::btnGerarProtocoloClick()
{
    ExecutaAcaoDataset([this] { fRegras->GerarProtocolo(ProtocolosDoPedido(*fDm)); });
    HabilitaComponentes();
}

void TFrmPedidoDeVenda::actLocalizarClick()
{
    // The condition 1 = 1 lets each macro add its own AND or stay empty. Orders without a property
    // are still listed thanks to the LEFT JOIN, while the customer is required.
    TFrmBuscaPadraoSQL busca(
        this, ppCustom,
        QStringLiteral("SELECT A.CODPEDIDO, A.DATAPEDIDO, B.NOMECLI, P.NOMEPROP FROM TABPEDIDOVENDA A "
                       "INNER JOIN TABCLIENTE B ON B.CODCLI = A.CODCLI "
                       "LEFT JOIN TABVENDEDORES ZZ ON ZZ.CODVENDEDOR = A.CODVENDEDOR "
                       "LEFT JOIN TABPROP P ON P.CODPROP = A.CODPROP "
                       "WHERE 1 = 1 &CONDICAOUSUARIO &FILTROCOND ORDER BY A.CODPEDIDO DESC"));
    busca.AdicionaFiltroPesquisa(QStringLiteral("A.CODPEDIDO"), QStringLiteral("Pedido"));
    busca.AdicionaFiltroPesquisa(QStringLiteral("B.NOMECLI"), QStringLiteral("Cliente"));
    busca.setCampoPesquisaPadrao(QStringLiteral("A.CODPEDIDO"));
    // The positions 0 to 3 follow the columns of the SELECT, so a change in that list has to be
    // repeated here.
    busca.ConfiguraColuna(0, 100, QStringLiteral("Código"));
    busca.ConfiguraColuna(1, 150, QStringLiteral("Data"));
    busca.ConfiguraColuna(2, 300, QStringLiteral("Cliente"));
    busca.ConfiguraColuna(3, 300, QStringLiteral("Propriedade"));
    if (busca.exec() != QDialog::Accepted)
        return;
    // An empty or unreadable value converts to 0, which the test below discards before anything is
    // loaded.
    const int numero = busca.RetornaValorCampo(QStringLiteral("CODPEDIDO")).toInt();
    if (numero <= 0)
        return;
    ExecutaAcaoDataset([&] { fDm->CarregaPedidoVenda(numero, false); });
    HabilitaComponentes();
}

// ---- items --------------------------------------------------------------------------------------

void TFrmPedidoDeVenda::btnInserirItemClick()
{
    // Adding an item starts from a customer's interest and needs a version as well. The dialog
    // works on the same fDm, so an interest recorded in it appears in the qryInteresse tested
    // here.
    Query& p = *fDm->qryPedido;
    const int cliente = p.field(QStringLiteral("CODCLI")).asInt();
    TfrmLocalizaEquipPedido frm(this, fDm, cliente, p.field(QStringLiteral("NOMECLI")).asString());
    frm.TipoAquisicao = p.field(QStringLiteral("CONDPGTO")).asString();
    // without open interests the new one is recorded first
    if (fDm->qryInteresse->isEmpty())
        frm.InserirNovoInteresse();
    // Tested a second time because the user may have given up recording the new interest; there is
    // then nothing to choose from and the dialog is not opened.
    if (fDm->qryInteresse->isEmpty() || frm.exec() != QDialog::Accepted)
        return;
    const std::optional<int> interesse = frm.InteresseSelecionado();
    const std::optional<TVersaoEscolhida> versao = frm.VersaoSelecionada();
    if (!interesse)
        return;
    if (!versao) {
        Aviso(QStringLiteral("Não é possível incluir o item. Produto não possui série/versão cadastrada."));
        return;
    }
    if (ExecutaAcaoDataset([&] { fRegras->NovoItem(*interesse, *versao); })) {
        grdItens->setFocus();
        // recNo counts from 1 and the model's rows from 0, so record 3 is row 2. Column 1 is
        // VERSAO, as ordered in montaItens.
        grdItens->setCurrentIndex(dsItens->index(fDm->qryItem->recNo() - 1, 1));
    }
}

void TFrmPedidoDeVenda::btnExcluiItemClick()
{
    ExecutaAcaoDataset([this] { fRegras->ExcluirItem(); });
}

void TFrmPedidoDeVenda::btnAlterarItemClick()
{
    // Entering edit mode raises stateChanged, through which HabilitaComponentes makes the memo
    // writable before it receives the focus.
    ExecutaAcaoDataset([this] { fDm->qryItem->edit(); });
    memObsItem->setFocus();
}

void TFrmPedidoDeVenda::btnGravarItemClick()
{
    ExecutaAcaoDataset([this] { fRegras->GravarItem(); });
}

void TFrmPedidoDeVenda::btnCancelItemClick()
{
    ExecutaAcaoDataset([this] {
        fDm->qryItem->cancel();
    });
}

void TFrmPedidoDeVenda::btnSerieVersaoClick()
{
    std::optional<qint64> modelo;
    // The rules are asked before the selection opens. They answer with the model whose versions
    // may be offered, or with nothing, which ends the action.
    ExecutaAcaoDataset([&] { modelo = fRegras->PodeAlterarSerie(); });
    if (!modelo)
        return;
    // The selection screen is a replaceable function and may not be set. In that case, or when the
    // user picks nothing, versao stays empty and the item keeps its version.
    const auto& seleciona = TelasPedidoVenda().SelecionaVersao;
    const std::optional<TVersaoEscolhida> versao = seleciona ? seleciona(*modelo) : std::nullopt;
    if (versao)
        ExecutaAcaoDataset([&] { fRegras->AlteraSerie(*versao); });
}

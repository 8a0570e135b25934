/*
 * Runs the purchase-request screen: a header record with its item lines, both read and written
 * through the data module dmSC. The constructor binds datasets, grids and editors, then connects
 * signals, and most of those end in HabilitaBotoesStatus, which derives what may be edited from
 * the current request. Clicks and the base class hooks are passed on to dmSC, which holds the
 * business rules, while this code supplies dialogs and messages. Creating a purchase order works
 * through callbacks: dmSC asks the screen for the order to link to and later asks it to open an
 * order.
 */
#include "FSolicitacaoCompras.h"

#include "Abort.h"
#include "EditorDataOpcional.h"
#include "EditoresPadrao.h"
#include "FOrdensCompra.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "NovoWidget.h"
#include "SelecaoModeloVersao.h"
#include "TravaEditor.h"
#include "UConfiguracoesPar.h"
#include "VarGlobais.h"
#include "fPrincEstoque.h"
#include "fVincularSCOC.h"
#include "uDMConexoes.h"
#include "uSolicitacaoCompras.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace corvane::db;

namespace {

// Reads a yes/no option for the logged-in user, gCodUsuario. A failure thrown as a std::exception
// counts as false, so it doesn't stop the form from being built.
bool configuracaoUsuario(TConfigNome nome)
{
    try {
        TConfiguracao cfg;
        return cfg.getConfigBoolean(nome, gCodUsuario);
    } catch (const std::exception&) {
        return false; // no value: off
    }
}

} // namespace

// Builds the screen in dependent steps: data module, dataset and key names, field declarations,
// editors and their bindings, and last the signals with a first refresh of the button states.
TfrmSolicitacaoCompras::TfrmSolicitacaoCompras(QWidget* AOwner) : TfrmCadastroMestreDetalheAbas(AOwner)
{
    setObjectName(QStringLiteral("frmSolicitacaoCompras"));
    setWindowTitle(QStringLiteral("Solicitação de Compras"));
    // Must come first, since the bindings, the combo lists and the button rules below use dmSC and
    // its queries. The form is passed as its owner.
    dmSC = new TdmSolicitacaoCompras(dmConexoes->MyConnection1(), this);
    Query* qrySolicitacoes = dmSC->qrySolicitacoes;
    Query* qryItensSC = dmSC->qryItensSC;

    setDataSetPrincipal(qrySolicitacoes);
    setTabelaPrincipal(QStringLiteral("TABESTSOLICITACAOCOMPRAS"));
    setCampoChave(QStringLiteral("CODSOLICITACAOCOMPRAS"));
    setChaveOffline(false);
    setTabelaDetalhe(QStringLiteral("TABESTITENSSOLICITACAOCOMPRAS"));
    setCampoChaveDetalhe(QStringLiteral("CODITENSOLICITACAOCOMPRAS"));
    setChaveOfflineDetalhe(false);
    setDataSetDetalhe(qryItensSC);
    setCampoPrincipalBusca(QStringLiteral("NOMECLI"));
    setCampoGridAfterInsert(QStringLiteral("DESCMODELO"));
    abas->pgcCadastro->setTabText(1, QStringLiteral("Solicitação de Compras"));
    lblTituloDetalhe->setText(QStringLiteral("Ítens da solicitação de compra"));

    abas->Modelo();
    // Fields with Grava = false are display names or texts, such as NOMECLI and NOME, which come
    // from other aliases than S. The codes behind them, codcli and CODEMP, are declared separately
    // with Coluna = false, so they can be bound to editors without taking a grid column.
    TfrmFormGenericoFixo::DeclaraCampos(
        qrySolicitacoes,
        {
            {.Nome = "codSolicitacaoCompras", .Rotulo = "Código Solicitação", .Tag = 1, .Origem = "S.codSolicitacaoCompras"},
            {.Nome = "NOMECLI", .Rotulo = "Cliente", .Tag = 1, .Origem = "C.NOMECLI", .Grava = false},
            {.Nome = "NOME", .Rotulo = "Empresa", .Tag = 1, .Origem = "E.NOME", .Grava = false},
            {.Nome = "dataAbertura", .Rotulo = "Data Abertura", .Requerido = true, .Formato = "dd/mm/yyyy"},
            {.Nome = "dsc_status", .Rotulo = "Status", .Grava = false},
            {.Nome = "dataEntregaEstimada", .Rotulo = "Previsão de Entrega", .Coluna = false},
            {.Nome = "status", .Rotulo = "Status", .Requerido = true, .Coluna = false},
            {.Nome = "CODEMP", .Rotulo = "Empresa", .Requerido = true, .Coluna = false},
            {.Nome = "CODVENDEDOR", .Rotulo = "Vendedor", .Requerido = true, .Coluna = false},
            {.Nome = "CODUSU", .Coluna = false},
            {.Nome = "codpedido", .Rotulo = "Número Pedido", .Coluna = false},
            {.Nome = "codcli", .Rotulo = "Cliente", .Coluna = false},
            {.Nome = "observacoes", .Rotulo = "Observações", .Coluna = false},
        },
        abas->grdLocalizacao);
    ModeloDetalhe();
    // Model and version are shown as read-only text, while the codes that are stored, codmodelo
    // and CODMODVERSAO, stay out of the grid; both are filled by the picker buttons. precoEstimado
    // is the one visible column not marked SomenteLeitura. quantidade is required yet read-only
    // here, so its value has to come from code and not from typing in the grid.
    TfrmFormGenericoFixo::DeclaraCampos(
        qryItensSC,
        {
            {.Nome = "coditenSolicitacaoCompras", .Rotulo = "Seq.", .Editor = TEditorCampo::SomenteLeitura},
            {.Nome = "codSolicitacaoCompras", .Coluna = false},
            {.Nome = "DESCMODELO", .Rotulo = "Modelo", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "VERSAO", .Rotulo = "Série/Versão", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "DESCMARCA", .Rotulo = "Marca", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "quantidade", .Rotulo = "Qtde.", .Requerido = true, .Editor = TEditorCampo::SomenteLeitura},
            {.Nome = "precoEstimado", .Rotulo = "Preço de Venda", .Requerido = true, .Formato = "###,###,##0.00"},
            {.Nome = "DESCSTATUS", .Rotulo = "Status", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "status", .Rotulo = "Status", .Requerido = true, .Coluna = false},
            {.Nome = "codmodelo", .Rotulo = "Modelo", .Requerido = true, .Coluna = false},
            {.Nome = "custo", .Rotulo = "Custo", .Formato = "###,###,##0.00", .Coluna = false},
            {.Nome = "CODMODVERSAO", .Coluna = false},
            {.Nome = "CODITEMPEDIDO", .Coluna = false},
            {.Nome = "IDMARCA", .Grava = false, .Coluna = false},
        },
        grdDetalhe);
    grdDetalhe->setToolTip(QStringLiteral("Clique aqui para adicionar um novo item"));

    QWidget* campos = abas->pnlCampos;
    edtNumeroSC = NovoWidget<QLineEdit>(campos, "edtNumeroSC");
    edtNumeroSC->setReadOnly(true);
    auto* pedido = new QWidget(campos);
    auto* layPedido = new QHBoxLayout(pedido);
    layPedido->setContentsMargins(0, 0, 0, 0);
    edtNumeroPedido = NovoWidget<QLineEdit>(pedido, "edtNumeroPedido");
    edtNumeroPedido->setEnabled(false);
    btnVisualizarPedido = NovoWidget<QToolButton>(pedido, "btnVisualizarPedido");
    btnVisualizarPedido->setText(QStringLiteral("Visualizar pedido"));
    // Starts hidden because the origin of the screen is set after construction; FormShow makes the
    // decision.
    btnVisualizarPedido->setVisible(false);
    layPedido->addWidget(edtNumeroPedido);
    layPedido->addWidget(btnVisualizarPedido);
    edtDataAbertura = NovoWidget<QLineEdit>(campos, "edtDataAbertura");
    edtDataAbertura->setReadOnly(true);
    edtPrevisaoEntrega = NovoWidget<TEditDataOpcional>(campos, "edtPrevisaoEntrega");
    edtStatus = NovoWidget<QLineEdit>(campos, "edtStatus");
    edtStatus->setReadOnly(true);
    cmbEmpresa = repLookupComboDef(campos);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setLista(dmSC->qryEmpresas, QStringLiteral("CODEMP"), QStringLiteral("NOME"));
    cmbVendedor = repLookupComboDef(campos);
    cmbVendedor->setObjectName(QStringLiteral("cmbVendedor"));
    cmbVendedor->setLista(dmSC->qryVendedores, QStringLiteral("CODVENDEDOR"), QStringLiteral("NOMEVENDEDOR"));
    cmbCliente = repLookupComboDef(campos);
    cmbCliente->setObjectName(QStringLiteral("cmbCliente"));
    cmbCliente->setLista(dmSC->qryClientes, QStringLiteral("CODCLI"), QStringLiteral("NOMECLI"));
    mmoObservacoes = NovoWidget<QPlainTextEdit>(campos, "mmoObservacoes");
    mmoObservacoes->setMaximumHeight(70);

    TVinculoCampos* v = Vinculo();
    // Adds a labelled row and binds its editor to the named field. A null name adds the row
    // without a binding.
    const auto campo = [&](const QString& rotulo, QWidget* editor, const char* nome) {
        abas->AdicionaCampo(rotulo, editor);
        if (nome)
            v->vincula(editor, QString::fromLatin1(nome));
    };
    campo(QStringLiteral("Número S.C."), edtNumeroSC, "codSolicitacaoCompras");
    // The row holds a container with the number and its button, so the row and the binding use
    // different widgets and the helper above doesn't fit.
    abas->AdicionaCampo(QStringLiteral("Número Pedido"), pedido);
    v->vincula(edtNumeroPedido, QStringLiteral("codpedido"));
    campo(QStringLiteral("Data Abertura"), edtDataAbertura, "dataAbertura");
    campo(QStringLiteral("Previsão de Entrega"), edtPrevisaoEntrega, "dataEntregaEstimada");
    campo(QStringLiteral("Status"), edtStatus, "dsc_status");
    campo(QStringLiteral("Empresa"), cmbEmpresa, "CODEMP");
    campo(QStringLiteral("Vendedor"), cmbVendedor, "CODVENDEDOR");
    campo(QStringLiteral("Cliente"), cmbCliente, "codcli");
    campo(QStringLiteral("Observações"), mmoObservacoes, "observacoes");
    setComponentePrincipal(edtPrevisaoEntrega);

    btnCancelarSC = NovoWidget<QPushButton>(campos, "btnCancelarSC");
    btnCancelarSC->setText(QStringLiteral("Cancelar S.C."));
    btnCancelarSC->setToolTip(QStringLiteral("Cancelar Solicitação de Compras"));
    btnGerarOC = NovoWidget<QPushButton>(campos, "btnGerarOC");
    btnGerarOC->setText(QStringLiteral("Gerar O.C."));
    btnGerarOC->setToolTip(QStringLiteral("Gerar Ordem de Compras"));
    auto* botoes = new QWidget(campos);
    auto* layBotoes = new QHBoxLayout(botoes);
    layBotoes->setContentsMargins(0, 0, 0, 0);
    layBotoes->addWidget(btnCancelarSC);
    layBotoes->addWidget(btnGerarOC);
    layBotoes->addStretch();
    abas->AdicionaCampo({}, botoes);

    btnModelo = NovoWidget<QPushButton>(pnlDetalhe, "btnModelo");
    btnModelo->setText(QStringLiteral("Modelo..."));
    btnVersao = NovoWidget<QPushButton>(pnlDetalhe, "btnVersao");
    btnVersao->setText(QStringLiteral("Série/Versão..."));
    auto* layItens = new QHBoxLayout;
    layItens->addWidget(btnModelo);
    layItens->addWidget(btnVersao);
    layItens->addStretch();
    // Index 1 places the buttons just after the first entry of the panel. The cast relies on the
    // panel's layout being a QVBoxLayout, so changing that layout type in the base form would
    // break this line.
    static_cast<QVBoxLayout*>(pnlDetalhe->layout())->insertLayout(1, layItens);

    actCancelarItemSC = new QAction(QStringLiteral("Cancelar Item S.C."), this);
    actCancelarItemSC->setObjectName(QStringLiteral("actCancelarItemSC"));
    grdDetalhe->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdDetalhe->addAction(actCancelarItemSC);

    // a request of a sales order keeps its company, seller and customer
    const struct {
        TLookupCombo* editor;
        const char* aviso;
    } travados[] = {
        {cmbEmpresa, "Não é possível alterar a empresa desta solicitação pois ela possui vínculo com pedido de "
                     "venda.\rPara alterar a empresa será necessário desfazer o vínculo com o pedido de venda."},
        {cmbVendedor, "Não é possível alterar o vendedor desta solicitação pois ela possui vínculo com pedido de "
                      "venda.\rPara alterar o vendedor será necessário desfazer o vínculo com o pedido de venda."},
        {cmbCliente, "Não é possível alterar o cliente desta solicitação pois ela possui vínculo com pedido de "
                     "venda.\rPara alterar o cliente será necessário desfazer o vínculo com o pedido de venda."},
    };
    for (const auto& t : travados) {
        // Copied into the lambda by value, because the lock outlives both this loop and the
        // travados table.
        const QString aviso = QString::fromUtf8(t.aviso);
        // The lock asks for its message each time through the first function: the warning text
        // while the request is linked to a sales order, an empty string otherwise. The answer
        // therefore follows the current record and isn't fixed at construction.
        new TTravaEditor(
            t.editor, [this, aviso] { return dmSC->VinculadaPedido() ? aviso : QString(); },
            [this] {
                // Cancelling drops the whole pending header edit, not just the change in this
                // combo. The test skips the call when no edit is open.
                if (dmSC->qrySolicitacoes->editing())
                    ExecutaAcaoDataset([this] { dmSC->qrySolicitacoes->cancel(); });
            });
    }

    connect(cmbEmpresa, &TLookupCombo::valorAlterado, this, [this] { ExecutaAcaoDataset([this] { dmSC->EmpresaEscolhida(); }); });
    connect(cmbVendedor, &TLookupCombo::valorAlterado, this, [this] { ExecutaAcaoDataset([this] { dmSC->VendedorEscolhido(); }); });
    // Three events lead to the same refresh: a change of header state, a move to another item and
    // a change of tab. The item signal matters because PodeCancelarItem is asked again for each
    // refresh.
    connect(qrySolicitacoes, &Dataset::stateChanged, this, [this] { HabilitaBotoesStatus(); });
    connect(qryItensSC, &Dataset::currentChanged, this, [this] { HabilitaBotoesStatus(); });
    connect(abas->pgcCadastro, &QTabWidget::currentChanged, this, [this] { HabilitaBotoesStatus(); });
    connect(btnCancelarSC, &QPushButton::clicked, this, &TfrmSolicitacaoCompras::btnCancelarSCClick);
    connect(btnGerarOC, &QPushButton::clicked, this, &TfrmSolicitacaoCompras::btnGerarOCClick);
    connect(actCancelarItemSC, &QAction::triggered, this, &TfrmSolicitacaoCompras::actCancelarItemSCExecute);
    connect(btnModelo, &QPushButton::clicked, this, &TfrmSolicitacaoCompras::ModeloButtonClick);
    connect(btnVersao, &QPushButton::clicked, this, &TfrmSolicitacaoCompras::VersaoButtonClick);
    // The clicked column is recognised by its header text, so the label "Modelo" declared for
    // DESCMODELO has to match the text compared here.
    connect(grdDetalhe, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const QString campo = i.model()->headerData(i.column(), Qt::Horizontal).toString();
        if (campo == QLatin1String("Modelo"))
            ModeloButtonClick();
        else if (campo == QLatin1String("Série/Versão"))
            VersaoButtonClick();
    });

    // Read once per form, so a changed option shows only when the screen is created again. It
    // controls visibility, while HabilitaBotoesStatus touches only the enabled state, so the two
    // don't undo each other.
    const bool criaOC = configuracaoUsuario(tcnESTCRIAOCDASC);
    btnCancelarSC->setVisible(criaOC);
    btnGerarOC->setVisible(criaOC);
    HabilitaBotoesStatus();
}

// Runs after the opener had its chance to call setOrigemTela. With otMenu the order button
// appears; with otPedidoVenda it stays hidden.
void TfrmSolicitacaoCompras::FormShow()
{
    TfrmCadastroMestreDetalheAbas::FormShow();
    btnVisualizarPedido->setVisible(fOrigemTela != TOrigemTela::otPedidoVenda);
}

// Recomputes buttons and item access from the current request. It can be called repeatedly, since
// it keeps no state of its own.
void TfrmSolicitacaoCompras::HabilitaBotoesStatus()
{
    const bool aberta = dmSC->EmAberto();
    btnCancelarSC->setEnabled(aberta);
    btnGerarOC->setEnabled(aberta);
    Query* itens = dmSC->qryItensSC;
    // A request being inserted must accept items even if EmAberto is false. For example, not open
    // and browsing gives true and locks the items; not open but in Insert gives false and leaves
    // them editable.
    const bool somenteLeitura = !aberta && dmSC->qrySolicitacoes->state() != DatasetState::Insert;
    // The navigator is handed the dataset again only when the flag really flips, so the frequent
    // refreshes don't rebind it each time.
    if (itens->readOnly() != somenteLeitura) {
        itens->setReadOnly(somenteLeitura);
        navDetalhe->setDataset(itens);
    }
    actCancelarItemSC->setEnabled(dmSC->PodeCancelarItem());
    btnModelo->setEnabled(!somenteLeitura);
    btnVersao->setEnabled(!somenteLeitura);
}

void TfrmSolicitacaoCompras::AposRolarPrincipal()
{
    TfrmCadastroMestreDetalheAbas::AposRolarPrincipal();
    HabilitaBotoesStatus();
}

// The base checks run first. Nothing is tested after ValidaPrincipal, so a refusal must leave it
// as an exception to stop the save.
void TfrmSolicitacaoCompras::AntesGravarPrincipal()
{
    TfrmCadastroMestreDetalheAbas::AntesGravarPrincipal();
    dmSC->ValidaPrincipal();
}

void TfrmSolicitacaoCompras::AntesEditarDetalhe()
{
    TfrmCadastroMestreDetalheAbas::AntesEditarDetalhe();
    dmSC->AntesEditarItem();
}

void TfrmSolicitacaoCompras::AposInserirDetalhe()
{
    TfrmCadastroMestreDetalheAbas::AposInserirDetalhe();
    dmSC->AposInserirItem();
}

// The item rules in dmSC are consulted only if the base validation passes.
bool TfrmSolicitacaoCompras::isValidoDataSetDetalhe()
{
    return TfrmCadastroMestreDetalheAbas::isValidoDataSetDetalhe() && dmSC->ItemValido();
}

// Refreshes explicitly afterwards and doesn't count on the cancellation raising one of the
// connected signals.
void TfrmSolicitacaoCompras::btnCancelarSCClick()
{
    ExecutaAcaoDataset([this] { dmSC->CancelarSC(); });
    HabilitaBotoesStatus();
}

void TfrmSolicitacaoCompras::actCancelarItemSCExecute()
{
    ExecutaAcaoDataset([this] { dmSC->CancelarItemSC(); });
    HabilitaBotoesStatus();
}

// Serves as the opening callback of GerarOC. Without the right to the orders screen it only shows
// a message and returns, undoing nothing.
void TfrmSolicitacaoCompras::abreOrdemCompra(int codOC)
{
    if (!AcaoEstoqueHabilitada(QStringLiteral("actOrdensCompra"))) {
        Aviso(QStringLiteral("Você não possui direito de acesso à esse recurso"));
        return;
    }
    // The unique_ptr destroys the form on return; with only its parent as owner, each opened order
    // would stay in memory until this screen closes.
    auto f = std::make_unique<TfrmOrdensCompra>(this);
    f->setHabilitaEntradaNF(AcaoEstoqueHabilitada(QStringLiteral("actEntradaNF")));
    // Right and record are set before exec, which blocks until the order screen closes.
    f->LocalizarEditarRegistro(codOC);
    f->exec();
}

// Hands dmSC two callbacks: one picks the order and item to link, the other opens an order.
void TfrmSolicitacaoCompras::btnGerarOCClick()
{
    ExecutaAcaoDataset([this] {
        dmSC->GerarOC(
            [this](TdmVincularSCOC& vinculo, int& codOC, int& itemOC) {
                TfrmVincularSCOC dialogo(this, &vinculo);
                // A rejected dialog returns false and leaves codOC and itemOC untouched.
                if (dialogo.exec() != QDialog::Accepted)
                    return false;
                // Copied out here because the dialog is destroyed when the lambda returns.
                codOC = dialogo.fCodOC;
                itemOC = dialogo.fItemOC;
                return true;
            },
            [this](int codOC) { abreOrdemCompra(codOC); });
    });
    HabilitaBotoesStatus();
}

// Also reached by double-clicking the grid, which bypasses the disabled state of btnModelo, so
// permission is asked before the picker opens. Leaving the picker without a choice changes
// nothing.
void TfrmSolicitacaoCompras::ModeloButtonClick()
{
    if (!dmSC->PodeAlterarModeloItem())
        return;
    const std::optional<TModeloEscolhido> m = EscolheModelo(this);
    if (!m)
        return;
    // Captures m by reference, so the action has to run before this method returns.
    ExecutaAcaoDataset([&] { dmSC->DefineModeloItem(m->Id, m->Modelo, m->IdMarca, m->DescMarca); });
}

void TfrmSolicitacaoCompras::VersaoButtonClick()
{
    if (!dmSC->PodeAlterarModeloItem())
        return;
    Query& itens = *dmSC->qryItensSC;
    if (itens.readOnly()) {
        Aviso(QStringLiteral("Localização não permitida!"));
        return;
    }
    // An empty item list stops here unless a row is being edited: a first item still being
    // inserted goes on.
    if (itens.isEmpty() && !itens.editing())
        return;
    // The picker receives the model of the current item, so a version is chosen in relation to
    // that model.
    const std::optional<TVersaoEscolhida> v = EscolheVersao(this, itens.field(QStringLiteral("codmodelo")).asLongLong(),
                                                            itens.field(QStringLiteral("DESCMODELO")).asString());
    if (!v)
        return;
    ExecutaAcaoDataset([&] { dmSC->DefineVersaoItem(v->Codigo, v->Versao); });
}

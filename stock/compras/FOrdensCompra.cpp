/*
 * Edits purchase orders as a master with items, where the datasets and the rules about them belong
 * to dmOC and this form supplies the widgets. Buttons and lookups ask whether an operation is
 * allowed, let the user choose, and hand the result to dmOC. The overrides of the base form pass
 * its scroll, insert, edit and write events on to the same object. aplicaTravas brings editors and
 * buttons in line with the order and runs again after each scroll and each change of dataset
 * state. Invoice entry is opened by a function registered through DefineAbreEntradaNF, which has
 * to be set beforehand.
 */
#include "FOrdensCompra.h"

#include "EditorDataOpcional.h"
#include "EditoresPadrao.h"
#include "FCadFornecedores.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "NovoWidget.h"
#include "SelecaoModeloVersao.h"
#include "TravaEditor.h"
#include "fInfoContatoFor.h"
#include "uDMConexoes.h"
#include "uOrdensCompra.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace corvane::db;

namespace {

// Holds the one function shared by all windows of this class. Being a local static it is created
// on first use, so it can be set at any point of the program's start. It is returned by reference
// because the setter writes to it and the button reads it; until set, it is empty.
TfrmOrdensCompra::TAbreEntradaNF& abreEntradaNF()
{
    static TfrmOrdensCompra::TAbreEntradaNF abre;
    return abre;
}

} // namespace

// Replaces whatever was registered before. Passing an empty function makes the invoice button show
// its notice again.
void TfrmOrdensCompra::DefineAbreEntradaNF(TAbreEntradaNF abre)
{
    abreEntradaNF() = std::move(abre);
}

TfrmOrdensCompra::TfrmOrdensCompra(QWidget* AOwner) : TfrmCadastroMestreDetalheAbas(AOwner)
{
    setObjectName(QStringLiteral("frmOrdensCompra"));
    setWindowTitle(QStringLiteral("Ordens de Compra"));
    // Comes first, because the field lists, lookups, bindings and locks below all take their
    // datasets from it.
    dmOC = new TdmOrdensCompra(dmConexoes->MyConnection1(), this);
    Query* qryOC = dmOC->qryOC;
    Query* qryItensOC = dmOC->qryItensOC;

    setDataSetPrincipal(qryOC);
    setTabelaPrincipal(QStringLiteral("TABESTORDENSCOMPRA"));
    setCampoChave(QStringLiteral("CODORDEMCOMPRA"));
    setChaveOffline(false);
    setTabelaDetalhe(QStringLiteral("TABESTITENSORDEMCOMPRA"));
    setCampoChaveDetalhe(QStringLiteral("CODITENSOC"));
    setChaveOfflineDetalhe(false);
    setDataSetDetalhe(qryItensOC);
    setCampoGridAfterInsert(QStringLiteral("MODELO"));
    lblTituloDetalhe->setText(QStringLiteral("Ítens"));

    abas->Modelo();
    // Customer, supplier and status are each held twice: the code is stored without a column, and
    // the name from a joined table is shown but not written. Origem says which alias a searchable
    // column belongs to, as both codcli and NOMECLI carry the caption "Cliente".
    TfrmFormGenericoFixo::DeclaraCampos(
        qryOC,
        {
            {.Nome = "codOrdemCompra", .Rotulo = "Código da O.C.", .Tag = 1, .Origem = "O.codOrdemCompra"},
            {.Nome = "dataAbertura", .Rotulo = "Data Abertura", .Requerido = true, .Formato = "dd/mm/yyyy"},
            {.Nome = "dataEntregaEstimada", .Rotulo = "Data Entrega", .Formato = "dd/mm/yyyy"},
            {.Nome = "codSolicitacaoCompras", .Rotulo = "Solicitação de Compras"},
            {.Nome = "dsc_status", .Rotulo = "Status", .Grava = false},
            {.Nome = "RAZAOSOCIAL", .Rotulo = "Fornecedor", .Tag = 1, .Origem = "F.RAZAOSOCIAL", .Grava = false},
            {.Nome = "NOMECLI", .Rotulo = "Cliente", .Tag = 1, .Origem = "C.NOMECLI", .Grava = false},
            {.Nome = "codcli", .Rotulo = "Cliente", .Requerido = true, .Tag = 1, .Origem = "O.codcli", .Coluna = false},
            {.Nome = "codfornecedor", .Rotulo = "Fornecedor", .Requerido = true, .Coluna = false},
            {.Nome = "status", .Rotulo = "Status", .Requerido = true, .Coluna = false},
            {.Nome = "CODUSU", .Rotulo = "Usuário Responsável", .Requerido = true, .Coluna = false},
            {.Nome = "observacoes", .Coluna = false},
            {.Nome = "codContatoFornec", .Coluna = false},
            {.Nome = "codCondicaoPgto", .Coluna = false},
            {.Nome = "dataEntregaReal", .Coluna = false},
            {.Nome = "codEmpFaturamento", .Coluna = false},
            {.Nome = "NumPedidoFornec", .Coluna = false},
            {.Nome = "NUMNFE", .Grava = false, .Coluna = false},
            {.Nome = "NOMEUSU", .Grava = false, .Coluna = false},
        },
        abas->grdLocalizacao);
    ModeloDetalhe();
    // In the grid only cost and delivery date can be typed. Model and version are chosen with the
    // buttons, which fill hidden codes such as codModelo; as that one is required, an item without
    // a model is not complete.
    TfrmFormGenericoFixo::DeclaraCampos(
        qryItensOC,
        {
            {.Nome = "MODELO", .Rotulo = "Modelo", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "VERSAO", .Rotulo = "Versão", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "MARCA", .Rotulo = "Marca", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "quantidade", .Rotulo = "Qtde.", .Editor = TEditorCampo::SomenteLeitura},
            {.Nome = "CUSTO", .Rotulo = "Custo", .Formato = "###,###,##0.00"},
            {.Nome = "dataEntregaEstimada", .Rotulo = "Data Entrega", .Formato = "dd/mm/yyyy"},
            {.Nome = "dsc_statusitem", .Rotulo = "Status", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "coditensOC", .Rotulo = "Cód. Item", .Coluna = false},
            {.Nome = "codOrdemCompra", .Coluna = false},
            {.Nome = "coditenSolicitacaoCompras", .Rotulo = "Código Item na S.C.", .Coluna = false},
            {.Nome = "codModelo", .Rotulo = "Modelo", .Requerido = true, .Coluna = false},
            {.Nome = "precoEstimado", .Coluna = false},
            {.Nome = "status", .Coluna = false},
            {.Nome = "CODMODVERSAO", .Coluna = false},
        },
        grdDetalhe);
    grdDetalhe->setToolTip(QStringLiteral("Clique aqui para adicionar um novo item"));

    QWidget* campos = abas->pnlCampos;
    // Creates the editor and stores it in the member passed by reference. The read-only state
    // given here is a starting value, which aplicaTravas later changes for the order number and
    // the supplier's order number.
    const auto linha = [campos](QLineEdit*& e, const char* nome, bool somenteLeitura) {
        e = NovoWidget<QLineEdit>(campos, nome);
        e->setReadOnly(somenteLeitura);
    };
    // Creates a lookup that stores the key column and shows the text column of the given dataset.
    const auto lista = [campos](TLookupCombo*& c, const char* nome, Dataset* ds, const char* chave, const char* texto) {
        c = repLookupComboDef(campos);
        c->setObjectName(QString::fromLatin1(nome));
        c->setLista(ds, QString::fromLatin1(chave), QString::fromLatin1(texto));
    };
    linha(edtNumeroOC, "edtNumeroOC", true);
    linha(edtNumeroSC, "edtNumeroSC", true);
    linha(edtDataAbertura, "edtDataAbertura", true);
    edtDataEntregaEstimada = NovoWidget<TEditDataOpcional>(campos, "edtDataEntregaEstimada");
    lista(cmbFornecedor, "cmbFornecedor", dmOC->qryFornec, "CODFORNECEDOR", "RAZAOSOCIAL");
    auto* fornecedor = new QWidget(campos);
    auto* layFornecedor = new QHBoxLayout(fornecedor);
    layFornecedor->setContentsMargins(0, 0, 0, 0);
    // The combo was created directly on the page and moves into a small container, so that it
    // shares one row with the button that opens the supplier register.
    cmbFornecedor->setParent(fornecedor);
    btnFornecedor = NovoWidget<QToolButton>(fornecedor, "btnFornecedor");
    btnFornecedor->setText(QStringLiteral("..."));
    btnFornecedor->setToolTip(QStringLiteral("Cadastro de fornecedores"));
    layFornecedor->addWidget(cmbFornecedor, 1);
    layFornecedor->addWidget(btnFornecedor);
    linha(edtStatus, "edtStatus", true);
    mmoObservacao = NovoWidget<QPlainTextEdit>(campos, "mmoObservacao");
    mmoObservacao->setMaximumHeight(60);
    lista(cmbCliente, "cmbCliente", dmOC->qryClientes, "CODCLI", "NOMECLI");
    lista(cmbContato, "cmbContato", dmOC->qryContatosFornec, "codcontatoFornec", "nome");
    edtDataEntregaReal = NovoWidget<TEditDataOpcional>(campos, "edtDataEntregaReal");
    lista(cmbEmpresaFaturamento, "cmbEmpresaFaturamento", dmOC->qryEmpresas, "CODEMP", "NOME");
    linha(edtNumPedidoFornec, "edtNumPedidoFornec", false);
    edtNumPedidoFornec->setMaxLength(30);
    lista(cmbCondPgto, "cmbCondPgto", dmOC->qryCondPgto, "codCondicaoPgto", "descricaoCondPgto");
    linha(edtUsuario, "edtUsuario", true);
    linha(edtNumeroNF, "edtNumeroNF", true);

    TVinculoCampos* v = Vinculo();
    // Takes the widget to place and the widget to bind separately. They differ only for the
    // supplier, where the container goes on the page and the combo inside it is bound.
    const auto campo = [&](const QString& rotulo, QWidget* editor, QWidget* vinculado, const char* nome) {
        abas->AdicionaCampo(rotulo, editor);
        v->vincula(vinculado, QString::fromLatin1(nome));
    };
    campo(QStringLiteral("Número O.C."), edtNumeroOC, edtNumeroOC, "codOrdemCompra");
    campo(QStringLiteral("Número S.C."), edtNumeroSC, edtNumeroSC, "codSolicitacaoCompras");
    campo(QStringLiteral("Data Abertura"), edtDataAbertura, edtDataAbertura, "dataAbertura");
    campo(QStringLiteral("Data Entrega Estimada"), edtDataEntregaEstimada, edtDataEntregaEstimada, "dataEntregaEstimada");
    campo(QStringLiteral("Fornecedor"), fornecedor, cmbFornecedor, "codfornecedor");
    campo(QStringLiteral("Status"), edtStatus, edtStatus, "dsc_status");
    campo(QStringLiteral("Observação"), mmoObservacao, mmoObservacao, "observacoes");
    campo(QStringLiteral("Empresa Faturamento"), cmbEmpresaFaturamento, cmbEmpresaFaturamento, "codEmpFaturamento");
    campo(QStringLiteral("Cliente"), cmbCliente, cmbCliente, "codcli");
    campo(QStringLiteral("Contato"), cmbContato, cmbContato, "codContatoFornec");
    campo(QStringLiteral("Data Entrega Real"), edtDataEntregaReal, edtDataEntregaReal, "dataEntregaReal");
    campo(QStringLiteral("Nº Pedido Fornec."), edtNumPedidoFornec, edtNumPedidoFornec, "NumPedidoFornec");
    campo(QStringLiteral("Condições de Pagamento"), cmbCondPgto, cmbCondPgto, "codCondicaoPgto");
    campo(QStringLiteral("Usuário Responsável"), edtUsuario, edtUsuario, "NOMEUSU");
    campo(QStringLiteral("Número N.F."), edtNumeroNF, edtNumeroNF, "NUMNFE");
    setComponentePrincipal(edtDataEntregaEstimada);

    btnAbrirNF = NovoWidget<QPushButton>(campos, "btnAbrirNF");
    btnAbrirNF->setText(QStringLiteral("Abrir entrada de nota fiscal"));
    btnInfoContato = NovoWidget<QPushButton>(campos, "btnInfoContato");
    btnInfoContato->setText(QStringLiteral("  Ver info do contato"));
    auto* botoes = new QWidget(campos);
    auto* layBotoes = new QHBoxLayout(botoes);
    layBotoes->setContentsMargins(0, 0, 0, 0);
    layBotoes->addWidget(btnAbrirNF);
    layBotoes->addWidget(btnInfoContato);
    layBotoes->addStretch();
    abas->AdicionaCampo({}, botoes);

    btnModelo = NovoWidget<QPushButton>(pnlDetalhe, "btnModelo");
    btnModelo->setText(QStringLiteral("Modelo..."));
    btnVersao = NovoWidget<QPushButton>(pnlDetalhe, "btnVersao");
    btnVersao->setText(QStringLiteral("Versão..."));
    auto* layItens = new QHBoxLayout;
    layItens->addWidget(btnModelo);
    layItens->addWidget(btnVersao);
    layItens->addStretch();
    // The cast is not checked at run time, so it relies on the detail panel having a QVBoxLayout.
    // Index 1 puts the buttons right after the first element of the panel.
    static_cast<QVBoxLayout*>(pnlDetalhe->layout())->insertLayout(1, layItens);

    // supplier, billing company and customer hold while their lock applies, by mouse or keyboard
    const struct {
        // The lookup to be held.
        TLookupCombo* editor;
        // The operation whose refusal holds the lookup. Contact and payment terms share the
        // general one for the order's header.
        TOperacaoOC operacao;
    } travados[] = {{cmbFornecedor, TOperacaoOC::AlterarFornecedor},
                    {cmbEmpresaFaturamento, TOperacaoOC::AlterarEmpresa},
                    {cmbCliente, TOperacaoOC::AlterarCliente},
                    {cmbContato, TOperacaoOC::EditarCabecalho},
                    {cmbCondPgto, TOperacaoOC::EditarCabecalho}};
    for (const auto& t : travados) {
        // Copied because the lambda outlives both the loop variable and the local array.
        const TOperacaoOC operacao = t.operacao;
        // The first function is asked anew each time, so the lock follows the order's present
        // situation and not the one at construction. It returns the reason for refusing, or an
        // empty text when the change is allowed. The second cancels an edit under way on the
        // order, and does nothing if there is none.
        new TTravaEditor(
            t.editor, [this, operacao] { return RecusaOC(dmOC->Situacao(), operacao); },
            [this] {
                if (dmOC->qryOC->editing())
                    ExecutaAcaoDataset([this] { dmOC->qryOC->cancel(); });
            });
    }

    connect(cmbEmpresaFaturamento, &TLookupCombo::valorAlterado, this,
            [this] { ExecutaAcaoDataset([this] { dmOC->EmpresaFaturamentoAlterada(); }); });
    connect(cmbFornecedor, &TLookupCombo::valorAlterado, this,
            [this] { ExecutaAcaoDataset([this] { dmOC->FornecedorAlterado(); }); });
    // Both datasets are watched because the locks depend on either being edited: an item in edit
    // also disables the invoice button.
    connect(qryOC, &Dataset::stateChanged, this, [this] { aplicaTravas(); });
    connect(qryItensOC, &Dataset::stateChanged, this, [this] { aplicaTravas(); });
    connect(btnFornecedor, &QToolButton::clicked, this, &TfrmOrdensCompra::btnFornecedorClick);
    connect(btnInfoContato, &QPushButton::clicked, this, &TfrmOrdensCompra::btnInfoContatoClick);
    connect(btnAbrirNF, &QPushButton::clicked, this, &TfrmOrdensCompra::btnAbrirNFClick);
    connect(btnModelo, &QPushButton::clicked, this, &TfrmOrdensCompra::ModeloButtonClick);
    connect(btnVersao, &QPushButton::clicked, this, &TfrmOrdensCompra::VersaoButtonClick);
    // The column is recognised by its header text, so changing the caption "Modelo" in the item
    // fields means changing it here too.
    connect(grdDetalhe, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const QString campo = i.model()->headerData(i.column(), Qt::Horizontal).toString();
        if (campo == QLatin1String("Modelo"))
            ModeloButtonClick();
        else if (campo == QLatin1String("Versão"))
            VersaoButtonClick();
    });
    // No state has changed yet at this point, so the first setting of the locks has to be called
    // for.
    aplicaTravas();
}

// Works out afresh what may be edited from the order's situation and the state of both datasets.
// It keeps nothing between calls, so it can be called at any time after the widgets exist.
void TfrmOrdensCompra::aplicaTravas()
{
    Query& oc = *dmOC->qryOC;
    const TSituacaoOC s = dmOC->Situacao();
    // An empty reason means the operation is allowed.
    const bool cabecalhoLivre = RecusaOC(s, TOperacaoOC::EditarCabecalho).isEmpty();
    // The number can be typed only while the order is being inserted; afterwards it identifies the
    // order.
    edtNumeroOC->setReadOnly(oc.state() != DatasetState::Insert);
    // The casts give the list a single element type, which the loop needs. The lookups are not in
    // it, as each has its own TTravaEditor.
    for (QLineEdit* e : {static_cast<QLineEdit*>(edtDataEntregaEstimada), static_cast<QLineEdit*>(edtDataEntregaReal),
                         edtNumPedidoFornec})
        e->setReadOnly(!cabecalhoLivre);
    mmoObservacao->setReadOnly(!cabecalhoLivre);
    const bool editando = oc.editing() || dmOC->qryItensOC->editing();
    // Needs an order and no edit in progress: with an item still in edit the button stays off even
    // when the order itself is at rest.
    btnAbrirNF->setEnabled(!editando && !oc.isEmpty());
    Query& itens = *dmOC->qryItensOC;
    // Both buttons change the current item, so they follow the read-only state of the items.
    btnModelo->setEnabled(!itens.readOnly());
    btnVersao->setEnabled(!itens.readOnly());
}

void TfrmOrdensCompra::AposRolarPrincipal()
{
    TfrmCadastroMestreDetalheAbas::AposRolarPrincipal();
    ExecutaAcaoDataset([this] {
        // AposRolar may switch the items between read-only and editable for the new order. The
        // navigator gets the dataset again only when that has flipped, so going from one editable
        // order to another leaves it alone.
        const bool antes = dmOC->qryItensOC->readOnly();
        dmOC->AposRolar();
        if (antes != dmOC->qryItensOC->readOnly())
            navDetalhe->setDataset(dmOC->qryItensOC);
    });
    // Moving between two orders need not change any dataset state, so the locks are set here as
    // well. It comes after AposRolar because the item buttons read the read-only state that it may
    // just have changed.
    aplicaTravas();
}

// As in the three item overrides that follow, the inherited step runs first and the rule of dmOC
// after it. If the inherited step throws, dmOC is not asked.
void TfrmOrdensCompra::AntesGravarPrincipal()
{
    TfrmCadastroMestreDetalheAbas::AntesGravarPrincipal();
    dmOC->ValidaPrincipal();
}

void TfrmOrdensCompra::AntesEditarDetalhe()
{
    TfrmCadastroMestreDetalheAbas::AntesEditarDetalhe();
    dmOC->AntesEditarItem();
}

// The values dmOC sets on the new item come after those of the base form and so have the last
// word.
void TfrmOrdensCompra::AposInserirDetalhe()
{
    TfrmCadastroMestreDetalheAbas::AposInserirDetalhe();
    dmOC->AposInserirItem();
}

void TfrmOrdensCompra::AntesGravarDetalhe()
{
    TfrmCadastroMestreDetalheAbas::AntesGravarDetalhe();
    dmOC->ValidaItem();
}

void TfrmOrdensCompra::btnFornecedorClick()
{
    // Orders in status CA or RC end here without a message. With no order the status is empty, and
    // the decision is left to the next test.
    const QString status = dmOC->qryOC->isEmpty() ? QString() : dmOC->qryOC->field(QStringLiteral("status")).asString();
    if (status == QLatin1String("CA") || status == QLatin1String("RC"))
        return;
    if (dmOC->Recusa(TOperacaoOC::AlterarFornecedor))
        return;
    auto picker = std::make_unique<TfrmCadFornecedores>(this);
    picker->setLocalizando(true);
    const bool escolheu = picker->exec() == QDialog::Accepted;
    // The list is refreshed even if nothing was chosen, since suppliers may have been added or
    // changed in the register meanwhile. It comes before DefineFornecedor so that a supplier just
    // created is already in the list the combo shows.
    ExecutaAcaoDataset([&] {
        dmOC->qryFornec->refresh();
        if (escolheu)
            dmOC->DefineFornecedor(picker->getValorCampoInt(QStringLiteral("codFornecedor")));
    });
}

void TfrmOrdensCompra::btnInfoContatoClick()
{
    const std::optional<TdmOrdensCompra::TContato> c = dmOC->ContatoDaOrdem();
    // Without a contact for the order no window is opened.
    if (!c)
        return;
    auto f = std::make_unique<TfrmInfoContatoFor>();
    f->gNome = c->Nome;
    f->gFone = c->Fone;
    f->gEmail = c->Email;
    f->exec();
}

void TfrmOrdensCompra::btnAbrirNFClick()
{
    ExecutaAcaoDataset([this] {
        // The permission is asked before the registered function is looked at, so a refused order
        // does not get the notice about the missing screen.
        if (!dmOC->PodeLancarNF(fHabilitaEntradaNF))
            return;
        if (!abreEntradaNF()) {
            Aviso(QStringLiteral("Tela ainda não disponível nesta versão."));
            return;
        }
        // The form receives this window and the order's number; the button is enabled only with an
        // order present and no edit pending.
        abreEntradaNF()(this, dmOC->qryOC->field(QStringLiteral("codOrdemCompra")).asInt());
    });
}

void TfrmOrdensCompra::ModeloButtonClick()
{
    // Asked before the choice, so the user does not pick a model that would then be refused.
    if (!dmOC->PodeAlterarModeloItem())
        return;
    const std::optional<TModeloEscolhido> m = EscolheModelo(this);
    // An empty result means nothing was chosen, and the item stays as it is.
    if (!m)
        return;
    // Name and brand go along with the id because the grid shows them, while only the id is stored
    // with the item.
    ExecutaAcaoDataset([&] { dmOC->DefineModeloItem(m->Id, m->Modelo, m->DescMarca); });
}

// Offers the versions of the model the current item already has, so the model has to be chosen
// first. The chosen code and its text are then handed over together.
void TfrmOrdensCompra::VersaoButtonClick()
{
    if (!dmOC->PodeAlterarModeloItem())
        return;
    Query& itens = *dmOC->qryItensOC;
    if (itens.readOnly()) {
        Aviso(QStringLiteral("Localização não permitida!"));
        return;
    }
    // With no items there is no model to look up versions for. An item being inserted into an
    // empty list still goes on, which is why editing is tested as well.
    if (itens.isEmpty() && !itens.editing())
        return;
    const std::optional<TVersaoEscolhida> v = EscolheVersao(this, itens.field(QStringLiteral("codModelo")).asLongLong(),
                                                            itens.field(QStringLiteral("MODELO")).asString());
    if (!v)
        return;
    ExecutaAcaoDataset([&] { dmOC->DefineVersaoItem(v->Codigo, v->Versao); });
}

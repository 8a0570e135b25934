/*
 * Runs the product register screen: one dataset, qryProdutos, feeds the bound editors, and
 * TdmProdutos holds the rules and the SQL that the screen calls before saving, deleting or
 * changing links. Dataset signals all lead to atualizaTela, which recomputes what has no binding
 * of its own, such as the total cost and the identifier mask. The constructor builds and wires the
 * widgets; filters and direct insertion are set after it and take effect in FormCreate. The same
 * form works as a picker, where done has the last word on whether a product may be handed to an
 * invoice. The identifier editor keeps the plain value apart from the masked text it shows.
 */
#include "FCadProdutos.h"

#include "Abort.h"
#include "DatasetModel.h"
#include "DisplayFormat.h"
#include "EditoresPadrao.h"
#include "FConsultaPadrao.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "NovoWidget.h"
#include "Statement.h"
#include "Usuario.h"
#include "dmProdutos.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

// Starts empty and is assigned from outside this class; transfere tests it before the call,
// because calling an empty std::function throws.
TfrmCadProd::TelaTransferencia TfrmCadProd::AbreTransferencia;

namespace {

// Two sections split by the semicolon, the second one for negative amounts with "- " in front. The
// bound cost fields and the computed total share it, so that they read alike.
const char* const kMoeda = ",0.00;- ,0.00";

} // namespace

// ---- the identifier editor --------------------------------------------------------------------------

TEditIdentificador::TEditIdentificador(QWidget* parent) : QLineEdit(parent)
{
    // QLineEdit applies this limit to setText as well as to typing, so a masked text longer than
    // 100 characters is cut on screen while fValor stays whole.
    setMaxLength(100);
    // textEdited fires for the user's edits only, not for setText. That is why the setText below
    // does not re-enter this handler, and why the masked text written by mostra never ends up in
    // fValor.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& texto) {
        // setText sends the cursor to the end, so the position is kept first. Typing b between A
        // and C gives "AbC" with the cursor at 2; after the rewrite to "ABC" it would stand at 3
        // and is put back to 2.
        const int pos = cursorPosition();
        fValor = texto.toUpper();
        if (fValor != texto) {
            setText(fValor);
            setCursorPosition(pos);
        }
        // Sent only for what the user types. setValor stays silent, so loading a record into the
        // editor does not count as a change by the user.
        emit valorAlterado(fValor);
    });
}

void TEditIdentificador::setValor(const QString& v)
{
    // Writing back the value the editor already holds must leave the text alone, or the cursor
    // would jump while the user types.
    if (v == fValor)
        return;
    fValor = v;
    // With focus the user is editing the plain value, so the mask stays off until the focus
    // leaves.
    if (hasFocus())
        setText(fValor);
    else
        mostra();
}

void TEditIdentificador::setMascara(const QString& mascara)
{
    // The mask is stored even when the editor has the focus; focusOutEvent then lays the text on
    // the new one.
    fMascara = mascara;
    if (!hasFocus())
        mostra();
}

void TEditIdentificador::mostra()
{
    // Changes only the text on screen: fValor remains the plain value that valor() returns.
    setText(TdmProdutos::IdentificadorFormatado(fMascara, fValor));
}

void TEditIdentificador::focusInEvent(QFocusEvent* event)
{
    // The plain text goes in before the base handler, which selects the whole text when the focus
    // comes by Tab; a setText after it would drop that selection.
    setText(fValor);
    QLineEdit::focusInEvent(event);
}

void TEditIdentificador::focusOutEvent(QFocusEvent* event)
{
    // The base handler runs first because it may emit editingFinished, and its listeners then
    // still find the plain text. Only afterwards is the mask put on.
    QLineEdit::focusOutEvent(event);
    mostra();
}

void TEditIdentificador::keyPressEvent(QKeyEvent* event)
{
    // A key counts as a change when it carries text, deletes, pastes or cuts. Arrows, Home and End
    // carry no text and pass freely.
    const bool altera = !event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                        event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    // Tab, Enter and Escape carry a control character as their text, so the test above would take
    // them for typing. Without this exception the user could not leave the field while changes are
    // refused.
    const bool navega = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
                        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
    // PodeAlterar comes last because it may show a message, which should appear only for a key
    // that would really alter the value. With no PodeAlterar set, nothing is refused.
    if (altera && !navega && !isReadOnly() && PodeAlterar && !PodeAlterar()) {
        // Accepting the key ends it here; an ignored key would travel on to the parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- the register -----------------------------------------------------------------------------------

TfrmCadProd::TfrmCadProd(QWidget* AOwner) : TfrmCadastroPadraoAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadProd"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    // Must come before the rest of the setup: the main dataset, the lookup lists and the stock
    // grid all take their queries from it.
    dmProdutos = new TdmProdutos(dmConexoes->MyConnection1(), this);
    qryProdutos = dmProdutos->qryProdutos;
    // The versions list is not opened here but in FormCreate, once the caller has had the chance
    // to set the model and version filters.
    ExecutaAcaoDataset([this] {
        for (Query* q : {dmProdutos->qryGrupos, dmProdutos->qryTiposIdentificador, dmProdutos->qryClientes})
            q->open();
    });

    setDataSetPrincipal(qryProdutos);
    setTabelaPrincipal(QStringLiteral("TABESTPRODUTOS"));
    setCampoChave(QStringLiteral("codproduto"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("descricao"));
    // Fields with Grava = false are there for the screen, such as VERSAO_MODELO, which comes from
    // alias V and not from the product's own A. The handlers below still set some of them in
    // memory, so that the screen follows a choice before the record is saved.
    DeclaraCampos({
        {.Nome = "codproduto", .Rotulo = "Código", .Tag = 1, .Origem = "A.codproduto"},
        {.Nome = "descricao", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Origem = "A.descricao"},
        {.Nome = "VERSAO_MODELO", .Rotulo = "Versão", .Tag = 1, .Origem = "V.VERSAO", .Grava = false},
        {.Nome = "codInterno", .Rotulo = "Código Interno", .Tag = 1, .Origem = "A.codInterno"},
        {.Nome = "codIdentUnica", .Rotulo = "Identificação Única", .Requerido = true, .Tag = 1, .Origem = "A.codIdentUnica"},
        {.Nome = "codgrupoProduto", .Rotulo = "Grupo", .Requerido = true, .Coluna = false},
        {.Nome = "codmodelo", .Rotulo = "Modelo associado", .Requerido = true, .Coluna = false},
        {.Nome = "CODMODVERSAO", .Rotulo = "Série / Versão", .Requerido = true, .Coluna = false},
        {.Nome = "codIdentificadorUnico", .Rotulo = "Tipo Identificador Único", .Requerido = true, .Coluna = false},
        {.Nome = "custo", .Rotulo = "Custo da NF", .Requerido = true, .Formato = kMoeda, .Coluna = false},
        {.Nome = "impostos", .Rotulo = "Impostos", .Formato = kMoeda, .Coluna = false},
        {.Nome = "outrosCustos", .Rotulo = "Outros Custos", .Formato = kMoeda, .Coluna = false},
        {.Nome = "custoatualizado", .Rotulo = "Custo atualizado", .Formato = kMoeda, .Coluna = false},
        {.Nome = "controlaEstoque", .Rotulo = "Controla Estoque", .Requerido = true, .Coluna = false},
        {.Nome = "EMPFISICO", .Grava = false, .Coluna = false},
        {.Nome = "DESCRICAO_MODELO", .Rotulo = "Modelo", .Grava = false, .Coluna = false},
        {.Nome = "CODMARCA", .Grava = false, .Coluna = false},
        {.Nome = "DESCRICAO_MARCA", .Rotulo = "Marca", .Grava = false, .Coluna = false},
        {.Nome = "MASCARAIDENT", .Grava = false, .Coluna = false},
    });

    QWidget* campos = abas->pnlCampos;
    edtCodigo = NovoWidget<QLineEdit>(campos, "edtCodigo");
    edtCodigo->setReadOnly(true);
    edtCodInterno = NovoWidget<QLineEdit>(campos, "edtCodInterno");
    edtCodInterno->setMaxLength(50);
    edtDescricao = NovoWidget<QLineEdit>(campos, "edtDescricao");
    edtDescricao->setMaxLength(100);
    cmbGrupo = repLookupComboDef(campos);
    cmbGrupo->setObjectName(QStringLiteral("cmbGrupo"));
    cmbGrupo->setLista(dmProdutos->qryGrupos, QStringLiteral("codgrupoProduto"), QStringLiteral("descricao"));
    cmbTipoIdentificador = repLookupComboDef(campos);
    cmbTipoIdentificador->setObjectName(QStringLiteral("cmbTipoIdentificador"));
    cmbTipoIdentificador->setLista(dmProdutos->qryTiposIdentificador, QStringLiteral("codIdentificadorUnico"),
                                   QStringLiteral("descricao"));
    edtIdentificador = NovoWidget<TEditIdentificador>(campos, "edtIdentificador");
    edtModelo = repButtonEditPesquisa(campos);
    edtModelo->setObjectName(QStringLiteral("edtModelo"));
    // The model is not typed: the text shows DESCRICAO_MODELO, and a new one comes only through
    // the button, where btnModeloClick first checks the product's links.
    edtModelo->setReadOnly(true);
    edtMarca = NovoWidget<QLineEdit>(campos, "edtMarca");
    edtMarca->setReadOnly(true);
    cmbVersao = repLookupComboDef(campos);
    cmbVersao->setObjectName(QStringLiteral("cmbVersao"));
    cmbVersao->setLista(dmProdutos->qryVersoes, QStringLiteral("CODMODVERSAO"), QStringLiteral("VERSAO"));
    // Lets eventFilter stop a key or a click before the combo acts on it, which a handler of
    // valorAlterado could do only after the change.
    cmbVersao->installEventFilter(this);
    edtAnoModelo = NovoWidget<QLineEdit>(campos, "edtAnoModelo");
    edtAnoModelo->setMaxLength(9);
    edtNumChassi = NovoWidget<QLineEdit>(campos, "edtNumChassi");
    edtNumChassi->setMaxLength(100);
    edtNumMotor = NovoWidget<QLineEdit>(campos, "edtNumMotor");
    edtNumMotor->setMaxLength(100);
    for (QLineEdit* e : {edtCodInterno, edtDescricao, edtAnoModelo, edtNumChassi, edtNumMotor})
        Maiusculas(e);
    mmoObservacoes = NovoWidget<QPlainTextEdit>(campos, "mmoObservacoes");
    mmoObservacoes->setMaximumHeight(70);

    TVinculoCampos* v = Vinculo();
    // Adds a labelled row and binds the editor to its field. Rows of the main layout go through
    // AdicionaCampo; any other layout gets its label built here, named after the editor, so
    // edtCusto has lbledtCusto.
    const auto campo = [&](QFormLayout* lay, const QString& rotulo, QWidget* editor, const char* nome) {
        if (lay == abas->layCampos) {
            abas->AdicionaCampo(rotulo, editor);
        } else {
            auto* lbl = new QLabel(rotulo, editor->parentWidget());
            lbl->setObjectName(QStringLiteral("lbl") + editor->objectName());
            lbl->setBuddy(editor);
            lay->addRow(lbl, editor);
        }
        // A null name leaves the editor unbound, as for the total cost, which is computed and has
        // no field.
        if (nome)
            v->vincula(editor, QString::fromLatin1(nome));
    };
    QFormLayout* lay = abas->layCampos;
    campo(lay, QStringLiteral("Código"), edtCodigo, "codproduto");
    campo(lay, QStringLiteral("Código Interno"), edtCodInterno, "codInterno");
    campo(lay, QStringLiteral("Descrição"), edtDescricao, "descricao");
    campo(lay, QStringLiteral("Grupo"), cmbGrupo, "codgrupoProduto");
    campo(lay, QStringLiteral("Tipo Identificador Único"), cmbTipoIdentificador, "codIdentificadorUnico");
    campo(lay, QStringLiteral("Identificador"), edtIdentificador, "codIdentUnica");
    campo(lay, QStringLiteral("Modelo associado"), edtModelo, "DESCRICAO_MODELO");
    campo(lay, QStringLiteral("Marca"), edtMarca, "DESCRICAO_MARCA");
    campo(lay, QStringLiteral("Série / Versão"), cmbVersao, "CODMODVERSAO");
    campo(lay, QStringLiteral("Ano/Modelo"), edtAnoModelo, "ANOMODELO");
    campo(lay, QStringLiteral("Número do Chassi"), edtNumChassi, "NUMCHASSI");
    campo(lay, QStringLiteral("Número do Motor"), edtNumMotor, "NUMMOTOR");
    campo(lay, QStringLiteral("Observações"), mmoObservacoes, "OBSPRODUTO");

    auto* linha = new QWidget(campos);
    auto* layLinha = new QHBoxLayout(linha);
    layLinha->setContentsMargins(0, 0, 0, 0);
    grpValores = new QGroupBox(QStringLiteral("Valores"), linha);
    grpValores->setObjectName(QStringLiteral("grpValores"));
    auto* layValores = new QFormLayout(grpValores);
    edtMargemLucro = NovoWidget<QLineEdit>(grpValores, "edtMargemLucro");
    edtCusto = NovoWidget<QLineEdit>(grpValores, "edtCusto");
    edtImpostos = NovoWidget<QLineEdit>(grpValores, "edtImpostos");
    edtOutrosCustos = NovoWidget<QLineEdit>(grpValores, "edtOutrosCustos");
    edtCustoTotal = NovoWidget<QLineEdit>(grpValores, "edtCustoTotal");
    // Read-only and bound to no field: atualizaTela writes the sum that dmProdutos works out.
    edtCustoTotal->setReadOnly(true);
    edtCustoAtualizado = NovoWidget<QLineEdit>(grpValores, "edtCustoAtualizado");
    campo(layValores, QStringLiteral("Margem Lucro(%)"), edtMargemLucro, "margemLucro");
    campo(layValores, QStringLiteral("Custo da NF"), edtCusto, "custo");
    campo(layValores, QStringLiteral("Impostos"), edtImpostos, "impostos");
    campo(layValores, QStringLiteral("Outros Custos"), edtOutrosCustos, "outrosCustos");
    campo(layValores, QStringLiteral("Custo total"), edtCustoTotal, nullptr);
    campo(layValores, QStringLiteral("Custo atualizado"), edtCustoAtualizado, "custoatualizado");

    grpOpcoes = new QGroupBox(linha);
    grpOpcoes->setObjectName(QStringLiteral("grpOpcoes"));
    auto* layOpcoes = new QVBoxLayout(grpOpcoes);
    chkPermDefPreco = new TCheckSN(QStringLiteral("Permite Definição de Preço"), grpOpcoes);
    chkPermDefPreco->setObjectName(QStringLiteral("chkPermDefPreco"));
    chkControlaEstoque = new TCheckSN(QStringLiteral("Controla Estoque"), grpOpcoes);
    chkControlaEstoque->setObjectName(QStringLiteral("chkControlaEstoque"));
    chkPermiteTransferencia = new TCheckSN(QStringLiteral("Transferência Automática"), grpOpcoes);
    chkPermiteTransferencia->setObjectName(QStringLiteral("chkPermiteTransferencia"));
    chkDemonstracao = NovoWidget<QCheckBox>(grpOpcoes, "chkDemonstracao");
    chkDemonstracao->setText(QStringLiteral("Em Demonstração"));
    lblCliente = new QLabel(QStringLiteral("Cliente"), grpOpcoes);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    cmbCliente = repLookupComboDef(grpOpcoes);
    cmbCliente->setObjectName(QStringLiteral("cmbCliente"));
    cmbCliente->setLista(dmProdutos->qryClientes, QStringLiteral("CODCLI"), QStringLiteral("NOMECLI"));
    lblCliente->setBuddy(cmbCliente);
    // The list type is spelled out because the pointers are of different classes, and a bare
    // braced list could not deduce one type for them.
    for (QWidget* w : std::initializer_list<QWidget*>{chkPermDefPreco, chkControlaEstoque, chkPermiteTransferencia,
                                                      chkDemonstracao, lblCliente, cmbCliente})
        layOpcoes->addWidget(w);
    layOpcoes->addStretch();
    v->vincula(chkPermDefPreco, QStringLiteral("permDefPreco"));
    v->vincula(chkControlaEstoque, QStringLiteral("controlaEstoque"));
    v->vincula(chkPermiteTransferencia, QStringLiteral("permiteTransferencia"));
    v->vincula(chkDemonstracao, QStringLiteral("DEMONSTRACAO"));
    v->vincula(cmbCliente, QStringLiteral("CODCLIDEM"));
    layLinha->addWidget(grpValores);
    layLinha->addWidget(grpOpcoes, 1);
    lay->addRow(linha);

    btnInserirProdutoNF = NovoWidget<QPushButton>(campos, "btnInserirProdutoNF");
    btnInserirProdutoNF->setText(QStringLiteral(" Inserir produto na entrada de NF"));
    // Hidden until FormCreate, which shows it only when the form is used as a picker.
    btnInserirProdutoNF->setVisible(false);
    lay->addRow(btnInserirProdutoNF);
    setComponentePrincipal(edtCodInterno);

    // the stock tab
    tbsEstoque = new QWidget;
    tbsEstoque->setObjectName(QStringLiteral("tbsEstoque"));
    auto* layEstoque = new QVBoxLayout(tbsEstoque);
    grdEstoque = NovoWidget<QTableView>(tbsEstoque, "grdEstoque");
    DatasetModel* modeloEstoque = PreparaGrade(grdEstoque, dmProdutos->qryEstoque, false);
    dmProdutos->qryEstoque->declareField(QStringLiteral("NOME")).setDisplayLabel(QStringLiteral("Empresa"));
    dmProdutos->qryEstoque->declareField(QStringLiteral("disponivel")).setDisplayLabel(QStringLiteral("Qtde. Disponível"));
    dmProdutos->qryEstoque->declareField(QStringLiteral("reservada")).setDisplayLabel(QStringLiteral("Qtde. Reservada"));
    modeloEstoque->setColumns({QStringLiteral("NOME"), QStringLiteral("disponivel"), QStringLiteral("reservada")});
    btnTransferir = NovoWidget<QPushButton>(tbsEstoque, "btnTransferir");
    btnTransferir->setText(QStringLiteral("   Transferir estoque entre empresas"));
    grpLocalizacaoFisica = new QGroupBox(QStringLiteral("Localização Física"), tbsEstoque);
    grpLocalizacaoFisica->setObjectName(QStringLiteral("grpLocalizacaoFisica"));
    auto* layFisico = new QHBoxLayout(grpLocalizacaoFisica);
    lblEmpFisico = NovoWidget<QLabel>(grpLocalizacaoFisica, "lblEmpFisico");
    btnAlterar = NovoWidget<QPushButton>(grpLocalizacaoFisica, "btnAlterar");
    btnAlterar->setText(QStringLiteral("Alterar"));
    layFisico->addWidget(lblEmpFisico, 1);
    layFisico->addWidget(btnAlterar);
    layEstoque->addWidget(grdEstoque, 1);
    layEstoque->addWidget(btnTransferir, 0, Qt::AlignLeft);
    layEstoque->addWidget(grpLocalizacaoFisica);
    abas->pgcCadastro->addTab(tbsEstoque, QStringLiteral("Estoque"));

    // Called by the editor on each key that would alter the identifier. The mask depends on the
    // type, so with no type in the record, or with the dataset closed, the user is told and the
    // key is dropped.
    edtIdentificador->PodeAlterar = [this] {
        if (qryProdutos->active() && !qryProdutos->field(QStringLiteral("codIdentificadorUnico")).isNull())
            return true;
        Aviso(QStringLiteral("Informe o tipo do identificador antes de continuar!"));
        return false;
    };
    connect(cmbTipoIdentificador, &TLookupCombo::valorAlterado, this, [this](const QVariant& tipo) {
        // Outside an edit or an insertion the record must not be written to, whatever moves the
        // combo.
        if (!qryProdutos->editing())
            return;
        Query* tipos = dmProdutos->qryTiposIdentificador;
        // locate places the types list on the chosen row, and the mask is read from that row. A
        // cleared or unknown type stores a null mask, so that the mask of the previous type does
        // not linger.
        const bool achou = !tipo.isNull() && tipos->locate(QStringLiteral("codIdentificadorUnico"), tipo);
        qryProdutos->field(QStringLiteral("MASCARAIDENT"))
            .setValue(achou ? tipos->field(QStringLiteral("mascara")).value() : QVariant());
    });
    // The record stores CODMODVERSAO; the version's text is copied beside it so that the Versão
    // column agrees with the choice before the record is read again.
    connect(cmbVersao, &TLookupCombo::valorAlterado, this, [this] {
        if (qryProdutos->editing())
            qryProdutos->field(QStringLiteral("VERSAO_MODELO")).setValue(cmbVersao->currentText());
    });
    connect(edtModelo, &TEditPesquisa::BotaoClicado, this, &TfrmCadProd::btnModeloClick);
    connect(btnTransferir, &QPushButton::clicked, this, &TfrmCadProd::btnTransferirClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TfrmCadProd::btnAlterarClick);
    connect(btnInserirProdutoNF, &QPushButton::clicked, this, &TfrmCadProd::btnInserirProdutoNFClick);
    // The page is recognised by its widget and not by its index, so reordering the tabs does no
    // harm. The stock is read only when its tab is opened.
    connect(abas->pgcCadastro, &QTabWidget::currentChanged, this, [this](int i) {
        if (abas->pgcCadastro->widget(i) == tbsEstoque)
            AtualizaEstoque();
    });
    // One user action may raise several of these signals, so atualizaTela has to stay repeatable:
    // it derives everything from the current state and writes nothing to the dataset.
    connect(qryProdutos, &Dataset::recordChanged, this, &TfrmCadProd::atualizaTela);
    connect(qryProdutos, &Dataset::currentChanged, this, &TfrmCadProd::atualizaTela);
    connect(qryProdutos, &Dataset::stateChanged, this, &TfrmCadProd::atualizaTela);
    connect(qryProdutos, &Dataset::rowChanged, this, &TfrmCadProd::atualizaTela);
    qryProdutos->beforeDelete += [this](Dataset&) { dmProdutos->AntesExcluir(); };
    // The navigator saves through Grava, which can still refuse the record after
    // AntesGravarPrincipal has let it pass. The focus then goes to the identifier if that was the
    // refused field.
    abas->cxDBNavigator4->setGravacao([this](Dataset&) {
        try {
            dmProdutos->Grava();
        } catch (const Abort&) {
            if (dmProdutos->CampoRecusado == QLatin1String("codIdentUnica"))
                edtIdentificador->setFocus();
            // Rethrown so that the navigator learns that nothing was saved; swallowing it here
            // would look like success.
            throw;
        }
    });
}

void TfrmCadProd::FormCreate()
{
    TfrmCadastroPadraoAbas::FormCreate();
    // Comes before the direct insertion below, so that the version combo has its list when the new
    // record appears.
    dmProdutos->AbreVersoes();
    const bool filtra = dmProdutos->FiltraModelo;
    edtModelo->setEnabled(!filtra);
    // Under a model filter the version is free only if the filter names none: with FiltraModelo
    // on, a CodVersaoFiltro of 0 leaves the combo enabled and 12 locks it. The model itself is
    // locked in both cases.
    cmbVersao->setEnabled(!filtra || dmProdutos->CodVersaoFiltro <= 0);
    btnInserirProdutoNF->setVisible(Localizando());
    // Direct insertion skips the list and opens the form on the register tab with a new record
    // already started.
    if (fInsercaoDireta) {
        abas->pgcCadastro->setCurrentWidget(abas->tbsCadastro);
        ExecutaAcaoDataset([this] { qryProdutos->append(); });
    }
    atualizaTela();
}

void TfrmCadProd::setcodModeloFiltro(qint64 codigo)
{
    // Only stores the filter and the model's name; the list is not reopened here. On a form
    // already created, set the model and the version first and call setFiltraModelo last.
    dmProdutos->CodModeloFiltro = codigo;
    dmProdutos->DescricaoModeloFiltro =
        scalarSql(dmConexoes->MyConnection1(), QStringLiteral("SELECT MODELO FROM TABMODELOS WHERE ID = :ID"),
                  {{QStringLiteral("ID"), codigo}})
            .toString();
}

void TfrmCadProd::setcodVersaoModelo(int codigo)
{
    dmProdutos->CodVersaoFiltro = codigo;
}

void TfrmCadProd::setFiltraModelo(bool on)
{
    dmProdutos->FiltraModelo = on;
    // Before the form is created the flag is just kept. Later the list is reopened at once, but
    // edtModelo and cmbVersao get their locks only in FormCreate, so a caller that wants them
    // locked must set the filter before that.
    if (fCriado)
        ExecutaAcaoDataset([this] { dmProdutos->AbreProdutos(); });
}

void TfrmCadProd::setFCusto(const QVariant& custo)
{
    dmProdutos->CustoInicial = custo;
}

void TfrmCadProd::atualizaTela()
{
    // A record being inserted into an empty list counts as a row too. Without any row the fields
    // are not read and the controls are blanked.
    const bool temLinha = qryProdutos->active() && (!qryProdutos->isEmpty() || qryProdutos->editing());
    // The return type is written out because a plain auto would drop the reference and return a
    // copy of the field.
    const auto campo = [this](const char* nome) -> const Field& { return qryProdutos->field(QString::fromLatin1(nome)); };
    edtIdentificador->setMascara(temLinha ? campo("MASCARAIDENT").asString() : QString());
    edtCustoTotal->setText(temLinha ? DisplayFormat::formatDecimal(QString::fromLatin1(kMoeda), dmProdutos->CustoTotal())
                                    : QString());
    lblEmpFisico->setText(temLinha ? campo("EMPFISICO").asString() : QString());
    const bool demonstracao = temLinha && campo("DEMONSTRACAO").asBool();
    lblCliente->setVisible(demonstracao);
    cmbCliente->setVisible(demonstracao);
    // The group's height is fixed, so it must change by hand when the client label and combo
    // appear or go: 132 with them, 98 without.
    grpOpcoes->setFixedHeight(demonstracao ? 132 : 98);
    // A record with pending changes cannot go to the invoice; it has to be saved or cancelled
    // first.
    btnInserirProdutoNF->setEnabled(!qryProdutos->editing());
}

void TfrmCadProd::AntesGravarPrincipal()
{
    // The general checks of the base class run first, so the product's own rules see a record that
    // has passed them.
    TfrmCadastroPadraoAbas::AntesGravarPrincipal();
    try {
        dmProdutos->AntesGravar();
    } catch (const Abort&) {
        // CampoRecusado names the field behind the refusal, and only these two move the focus from
        // here. For any other field the Abort just goes on.
        if (dmProdutos->CampoRecusado == QLatin1String("CODCLIDEM"))
            cmbCliente->setFocus();
        else if (dmProdutos->CampoRecusado == QLatin1String("codIdentUnica"))
            edtIdentificador->setFocus();
        // The save has to stop, so the refusal is passed on after the focus is set.
        throw;
    }
}

bool TfrmCadProd::versaoBloqueada()
{
    // A product still being inserted has no links yet, so its version is free to change.
    if (!qryProdutos->active() || qryProdutos->state() == DatasetState::Insert)
        return false;
    // The answer is the text to show, and an empty one means that nothing holds the product. The
    // second argument says what the user was about to change; btnModeloClick asks the same about
    // the model.
    const QString vinculo =
        dmProdutos->VinculoProduto(qryProdutos->field(QStringLiteral("codproduto")).value(), QStringLiteral("a versão"));
    if (vinculo.isEmpty())
        return false;
    Aviso(vinculo);
    // The whole edit is cancelled, not only the version: changes pending in other fields of the
    // record are lost with it.
    if (qryProdutos->editing())
        ExecutaAcaoDataset([this] { qryProdutos->cancel(); });
    return true;
}

bool TfrmCadProd::eventFilter(QObject* obj, QEvent* event)
{
    // Tab and Shift+Tab are let through so that the user can still move past a locked version.
    if (obj == cmbVersao) {
        // the lock holds for the keyboard as for the mouse
        const bool muda = event->type() == QEvent::MouseButtonPress ||
                          (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Tab &&
                           static_cast<QKeyEvent*>(event)->key() != Qt::Key_Backtab);
        // The links are looked up only for a press, never for the many other events the combo
        // receives. Returning true swallows the event, so the list does not open and the value
        // stays.
        if (muda && versaoBloqueada())
            return true;
    }
    return TfrmCadastroPadraoAbas::eventFilter(obj, event);
}

void TfrmCadProd::btnModeloClick()
{
    try {
        // A new product is passed as null, since it has no code to look up yet.
        const QString vinculo =
            dmProdutos->VinculoProduto(qryProdutos->state() == DatasetState::Insert
                                           ? QVariant()
                                           : qryProdutos->field(QStringLiteral("codproduto")).value(),
                                       QStringLiteral("o modelo"));
        if (!vinculo.isEmpty()) {
            Aviso(vinculo);
            return;
        }
    } catch (const std::exception& e) {
        // If the links cannot be read, the model search is not opened, so a failed check never
        // passes for permission.
        MostraErroGrade(e);
        return;
    }
    TfrmConsultaPadrao f(this, QStringLiteral("Consulta de Modelos"));
    // Only active models are offered. The columns read after the dialog closes, CODMODELO,
    // DESCMODELO and DESCMARCA, have to stay in this select.
    f.setSQL(QStringLiteral("select CODMODELO, DESCMODELO, DESCMARCA, NOMETIPOEQUIP FROM V_LISTA_EQUIPAMENTOS WHERE ATIVO = 1"));
    f.HabilitaCampoPesquisa(QStringLiteral("CODMODELO"), {}, QStringLiteral("Código"), false, 0, 100);
    f.HabilitaCampoPesquisa(QStringLiteral("DESCMODELO"), {}, QStringLiteral("Modelo"), true, 1, 200);
    f.HabilitaCampoPesquisa(QStringLiteral("DESCMARCA"), {}, QStringLiteral("Marca"), false, 2, 200);
    f.HabilitaCampoPesquisa(QStringLiteral("NOMETIPOEQUIP"), {}, QStringLiteral("Tipo de Equipamento"), false, 3, 150);
    if (f.exec() != QDialog::Accepted)
        return;
    // Code, model name and brand are handed over together, so that the texts on screen match the
    // model just chosen.
    ExecutaAcaoDataset([this, &f] {
        dmProdutos->AtribuiModelo(f.GetValorCampo(QStringLiteral("CODMODELO")),
                                  f.GetValorCampo(QStringLiteral("DESCMODELO")).toString(),
                                  f.GetValorCampo(QStringLiteral("DESCMARCA")).toString());
    });
}

void TfrmCadProd::AtualizaEstoque()
{
    ExecutaAcaoDataset([this] {
        dmProdutos->AbreEstoque();
        // With no current product a null goes to TemEstoque instead of reading a field from an
        // empty list.
        const QVariant produto = qryProdutos->active() && !qryProdutos->isEmpty()
                                     ? qryProdutos->field(QStringLiteral("codproduto")).value()
                                     : QVariant();
        const bool temEstoque = dmProdutos->TemEstoque(produto);
        btnAlterar->setEnabled(temEstoque);
        // Moving stock between companies takes at least two of them, while changing the physical
        // location asks only for stock. With stock and a single company, btnAlterar is enabled and
        // btnTransferir is not.
        btnTransferir->setEnabled(temEstoque && dmProdutos->QuantidadeEmpresas() > 1);
    });
}

void TfrmCadProd::transfere(bool fisico)
{
    // Both buttons end here. The physical mode starts from the company in CODEMPFISICO and asks
    // nothing; the company mode may be refused, asks whether the location should follow, and
    // starts from the company that EmpresaOrigem gives.
    ExecutaAcaoDataset([this, fisico] {
        const QVariant produto = qryProdutos->field(QStringLiteral("codproduto")).value();
        int empresa = 0;
        bool atualizaFisico = true;
        if (fisico) {
            empresa = qryProdutos->field(QStringLiteral("CODEMPFISICO")).asInt();
        } else {
            const QString recusa = dmProdutos->RecusaTransferencia(produto);
            if (!recusa.isEmpty()) {
                Aviso(recusa);
                return;
            }
            atualizaFisico = Confirma(QStringLiteral("Deseja atualizar também a localização física?"));
            empresa = dmProdutos->EmpresaOrigem(produto);
        }
        if (!AbreTransferencia) {
            Aviso(QStringLiteral("A transferência de estoque ainda não está disponível nesta versão."));
            return;
        }
        // False means the user gave up on the transfer screen, so nothing is read again and no
        // success is announced.
        if (!AbreTransferencia(this, produto, empresa, fisico, atualizaFisico))
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Override cursors form a stack, so each set needs its restore. Without the one in the
        // catch, a failing refresh would leave the wait cursor on the whole application.
        try {
            // The product is read again for its physical location, and AtualizaEstoque then renews
            // the grid and both buttons, as the transfer may have changed whether they apply.
            qryProdutos->refresh();
            AtualizaEstoque();
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        // Restored before the message, so that the user does not answer it under a wait cursor.
        QApplication::restoreOverrideCursor();
        Informa(QStringLiteral("Transferência efetuada com sucesso!!"));
    });
}

void TfrmCadProd::btnTransferirClick()
{
    transfere(false);
}

void TfrmCadProd::btnAlterarClick()
{
    transfere(true);
}

bool TfrmCadProd::produtoEmNotaFiscal()
{
    QString nota;
    // A lookup that fails answers true, the same as a product already invoiced: when in doubt the
    // product is not handed over.
    if (!ExecutaAcaoDataset(
            [&] { nota = dmProdutos->NotaFiscalDoProduto(qryProdutos->field(QStringLiteral("codproduto")).value()); }))
        return true;
    if (nota.isEmpty())
        return false;
    Informa(QStringLiteral("Não é possível inserir este produto pois ele já faz parte da Nota Fiscal nº ") + nota +
            QStringLiteral("."));
    return true;
}

void TfrmCadProd::done(int r)
{
    // Checked only when a picker is being accepted, and the invoice lookup comes last because it
    // queries and may show a message. Returning without the base call keeps the dialog open for
    // another choice; closing by rejection is never held back.
    if (r == QDialog::Accepted && Localizando() && qryProdutos->active() && !qryProdutos->isEmpty() &&
        produtoEmNotaFiscal())
        return;
    TfrmCadastroPadraoAbas::done(r);
}

void TfrmCadProd::btnInserirProdutoNFClick()
{
    // The invoice is checked before the question, so the user is not asked to confirm a product
    // that would be refused.
    if (qryProdutos->editing() || !qryProdutos->active() || qryProdutos->isEmpty() || produtoEmNotaFiscal())
        return;
    // Answering no also closes the picker, as rejected. Answering yes in picker mode passes
    // through the check in done once more before the dialog closes.
    done(Confirma(QStringLiteral("Deseja inserir este produto no lançamento de NF atual?")) ? QDialog::Accepted
                                                                                             : QDialog::Rejected);
}

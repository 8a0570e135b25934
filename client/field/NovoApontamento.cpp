/*
 * Runs the modal dialog that creates a visit or contact of the agenda or changes a stored one. The
 * visit is a row of the agenda module's qrHistorico; fDados opens, checks, saves or cancels it,
 * while bound editors move values between that row and the screen. Choosing a customer or a
 * contact type reloads the customer's data and decides whether the visit's place can be chosen.
 * fCarregando mutes those two reactions while the code itself changes rows. Confirming validates
 * first, then either saves or, with GravacaoAdiada, leaves the row typed for the caller. The two
 * functions at the end build the form, show it and delete it, one at a time.
 */
#include "NovoApontamento.h"

#include "AcaoDataset.h"
#include "Agenda.h"
#include "BaixaApontamento.h"
#include "BuscaPadraoSQL.h"
#include "DMTerravel.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "MemTable.h"
#include "NovoWidget.h"
#include "Query.h"
#include "VinculoCampos.h"
#include "dmConsGerais.h"
#include "uDmAgenda.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using corvane::db::Dataset;
using corvane::db::Field;
using corvane::db::Query;

// A QPointer becomes null by itself when the form is deleted, so outraAberta can test it without
// anyone resetting it.
QPointer<TFrmNovoApontamento> FrmNovoApontamento;

namespace {

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto)
{
    auto* l = NovoWidget<QLabel>(pai, nome);
    l->setText(texto);
    return l;
}

const QString kTextoSemPropriedade = QStringLiteral("O cadastro de propriedades não está disponível nesta versão.");

} // namespace

TFrmNovoApontamento::TFrmNovoApontamento(QWidget* AOwner, bool Insere, qint64 CodHist, qint64 CodHistRef,
                                         const QDate& DataSel, int CodCli, const QTime& Hora, int CodVendedor,
                                         TdmAgenda* Agenda)
    : QDialog(AOwner)
{
    Q_UNUSED(CodHistRef);
    setObjectName(QStringLiteral("FrmNovoApontamento"));
    setWindowTitle(QStringLiteral("Novo Apontamento"));
    setModal(true);
    // From here on the parameter holds a usable module. One created here is a child of the form
    // and lives no longer than it.
    if (!Agenda)
        Agenda = dmAgenda ? dmAgenda : new TdmAgenda(this);
    fDados = new TDadosNovoApontamento(Agenda, this);
    montaTela();

    // Set while lists, row and editors are filled, so the customer and contact type handlers
    // return at once and don't take loaded values for choices of the user. The constructor
    // therefore calls carregaCliente itself where it needs it.
    fCarregando = true;
    // the shared lists as they are now
    if (dmConsultasGerais) {
        // The result is not checked: when the refresh fails, the form still goes on opening.
        ExecutaAcaoDataset([] {
            dmConsultasGerais->qCliente->refresh();
            dmConsultasGerais->qMotivoVisita->refresh();
        });
    }
    fDados->qryMotivoVisita->open();
    fDados->qryTipoContato->open();

    Query& h = *Agenda->qrHistorico;
    if (Insere) {
        fDados->NovaVisita(DataSel);
        const auto [inicio, fim] = TDadosNovoApontamento::HorariosPadrao(Hora);
        edHoraIni->setTime(inicio);
        edHoraFim->setTime(fim);
        // The seller is set in up to three steps, a later one replacing an earlier: the current
        // row of QVendedores, then the customer's own seller through carregaCliente, then
        // CodVendedor. With 3 in the list, 7 on the customer and CodVendedor 0 the visit gets 7;
        // with CodVendedor 12 it gets 12.
        if (dmConsultasGerais && dmConsultasGerais->QVendedores->active() && !dmConsultasGerais->QVendedores->isEmpty())
            h.field(QStringLiteral("CODVENDEDOR")).setValue(dmConsultasGerais->QVendedores->field(QStringLiteral("CODVENDEDOR")).value());
        if (CodCli != 0) {
            h.field(QStringLiteral("CODCLI")).setValue(CodCli);
            carregaCliente(CodCli, true);
        }
        if (CodVendedor > 0)
            h.field(QStringLiteral("CODVENDEDOR")).setValue(CodVendedor);
        // Comes after carregaCliente, which may have enabled the place. A new visit starts with it
        // disabled, until a choice of customer or contact type finds that a place is required.
        HabilitaLocalizacao(false);
    } else {
        fDados->EditaVisita(CodHist);
        const int cliente = h.field(QStringLiteral("CODCLI")).asInt();
        // Passing false keeps the seller stored with the visit, even if the customer has since
        // been given another one.
        if (cliente > 0)
            carregaCliente(cliente, false);
        // as for a new visit: the place only for a farmer's visit on the farm
        HabilitaLocalizacao(fDados->CategoriaVisita(CodHist) == u"P" && cliente > 0 && ClienteAgricultor(cliente));
        edHoraIni->setTime(h.field(QStringLiteral("HORA_INI")).value().toTime());
        edHoraFim->setTime(h.field(QStringLiteral("HORA_FIM")).value().toTime());
    }
    // Only now does the row hold all its starting values, so the bound editors are loaded last,
    // still under fCarregando.
    fVinculoVisita->carrega();
    fCarregando = false;
}

TFrmNovoApontamento::~TFrmNovoApontamento()
{
    // Null after EntregaDados: the visit then belongs to the caller and must be neither cancelled
    // nor deleted here.
    if (!fDados)
        return;
    fDados->Cancela(); // the agenda module's rows are shared
    // Qt deletes children in the order they were added, and an agenda module made by the
    // constructor was added before fDados. Left to Qt, the module would go first and fDados would
    // outlive the datasets it works on.
    delete fDados;     // before an agenda module of the form's own
}

// Hands ownership to the caller, who must delete the object; a second call returns null. Call it
// only after the dialog has ended accepted with GravacaoAdiada: done and the handlers use fDados
// without testing it.
TDadosNovoApontamento* TFrmNovoApontamento::EntregaDados()
{
    TDadosNovoApontamento* dados = fDados;
    // Without a parent the object survives the form's deletion.
    if (dados)
        dados->setParent(nullptr);
    fDados = nullptr;
    return dados;
}

// Creates the widgets, then the lists, the bindings, the layout and the connections. It needs
// fDados, so the constructor calls it right after creating that. Connections come last, so filling
// the lists and binding the editors can't reach the handlers.
void TFrmNovoApontamento::montaTela()
{
    TdmAgenda* agenda = fDados->Agenda();

    cmbCliente = NovoWidget<TLookupCombo>(this, "cmbCliente");
    btPesquisa = NovoWidget<QPushButton>(this, "btPesquisa");
    btPesquisa->setText(QStringLiteral("..."));
    btPesquisa->setToolTip(QStringLiteral("Localizar cliente"));
    AdvSmoothButton3 = NovoWidget<QPushButton>(this, "AdvSmoothButton3");
    AdvSmoothButton3->setText(QStringLiteral("Abrir cadastro do cliente"));
    edtData = NovoWidget<QDateEdit>(this, "edtData");
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edHoraIni = NovoWidget<QTimeEdit>(this, "edHoraIni");
    edHoraFim = NovoWidget<QTimeEdit>(this, "edHoraFim");
    for (QTimeEdit* t : {edHoraIni, edHoraFim})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    cmbTipoContato = NovoWidget<TLookupCombo>(this, "cmbTipoContato");
    cmbMotivoVisita = NovoWidget<TLookupCombo>(this, "cmbMotivoVisita");
    cmbVendedor = NovoWidget<TLookupCombo>(this, "cmbVendedor");
    lblPropriedade = rotulo(this, "lblPropriedade", QStringLiteral("Local da Visita"));
    cmbPropriedade = NovoWidget<TLookupCombo>(this, "cmbPropriedade");
    btnAddProp = NovoWidget<QPushButton>(this, "btnAddProp");
    btnAddProp->setText(QStringLiteral("+"));
    // The button works only if a function for opening the customer form at a new property has been
    // registered. Otherwise it stays disabled and a second line of the tooltip tells why.
    const bool cadastroClientes = bool(FormulariosOrv().MostraClientesNovaPropriedade);
    btnAddProp->setToolTip(QStringLiteral("Adicionar nova Propriedade ao cliente selecionado") +
                           (cadastroClientes ? QString() : u'\n' + kTextoSemPropriedade));
    btnAddProp->setEnabled(cadastroClientes);

    montaCoordenadas(this, agenda->qryPropriedade);
    fLocalizacao << lblPropriedade << cmbPropriedade;

    DBMemo1 = NovoWidget<QPlainTextEdit>(this, "DBMemo1");
    DBMemo1->setMaximumHeight(120);
    ckBaixaVisita = NovoWidget<QCheckBox>(this, "ckBaixaVisita");
    ckBaixaVisita->setText(QStringLiteral("Baixar visita"));
    AdvSmoothButton1 = NovoWidget<QPushButton>(this, "AdvSmoothButton1");
    AdvSmoothButton1->setText(QStringLiteral("Confirmar"));
    AdvSmoothButton1->setDefault(true);
    AdvSmoothButton2 = NovoWidget<QPushButton>(this, "AdvSmoothButton2");
    AdvSmoothButton2->setText(QStringLiteral("Cancelar"));
    Label1 = rotulo(this, "Label1", QStringLiteral("<a href=\"ajuda\">Ajuda</a>"));

    montaDadosCliente(this, fDados->qryCliente, 70);
    btnGravaCliente = NovoWidget<QPushButton>(this, "btnGravaCliente");
    btnGravaCliente->setText(QStringLiteral("Gravar informações"));
    lblProjecao = NovoWidget<QLabel>(this, "lblProjecao");
    lblProjecao->setWordWrap(true);
    lblProjecao->setVisible(false);
    lblClienteProp = rotulo(this, "lblClienteProp",
                            QStringLiteral("Cliente não possui propriedades e culturas cadastradas. Recomenda-se "
                                           "cadastrar essas informações"));
    lblClienteProp->setWordWrap(true);
    lblClienteProp->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblClienteProp->setVisible(false);
    lstCamposObrigatorios = NovoWidget<QListWidget>(this, "lstCamposObrigatorios");
    lstCamposObrigatorios->setFlow(QListView::TopToBottom);
    lstCamposObrigatorios->setWrapping(true);
    lstCamposObrigatorios->setResizeMode(QListView::Adjust);
    lstCamposObrigatorios->setMaximumHeight(90);

    // lists
    if (dmConsultasGerais) {
        // The column arguments are the key, which becomes the combo's value, and the text shown.
        // Without dmConsultasGerais the customer and seller combos get no list.
        cmbCliente->setLista(dmConsultasGerais->qCliente, QStringLiteral("CODCLI"), QStringLiteral("NOMECLI"));
        cmbVendedor->setLista(dmConsultasGerais->QVendedores, QStringLiteral("CODVENDEDOR"),
                              QStringLiteral("NOMEVENDEDOR"));
    }
    cmbTipoContato->setLista(fDados->qryTipoContato, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    cmbMotivoVisita->setLista(fDados->qryMotivoVisita, QStringLiteral("CODMOT"), QStringLiteral("DESMOT"));
    cmbPropriedade->setLista(agenda->qryPropriedade, QStringLiteral("CODPROP"), QStringLiteral("NOMEPROP"));

    // bound editors
    fVinculoVisita = new TVinculoCampos(agenda->qrHistorico, this);
    // Each binding ties an editor to a column of the visit row. The two time editors are not
    // bound: the constructor fills them, and AdvSmoothButton1Click reads them and passes the times
    // on to be saved.
    fVinculoVisita->vincula(cmbCliente, QStringLiteral("CODCLI"));
    fVinculoVisita->vincula(edtData, QStringLiteral("DATA"));
    fVinculoVisita->vincula(cmbMotivoVisita, QStringLiteral("CODMOT"));
    fVinculoVisita->vincula(DBMemo1, QStringLiteral("HISTORICO"));
    fVinculoVisita->vincula(cmbVendedor, QStringLiteral("CODVENDEDOR"));
    fVinculoVisita->vincula(cmbTipoContato, QStringLiteral("CODTPVISITA"));
    fVinculoVisita->vincula(cmbPropriedade, QStringLiteral("CODPROP"));

    // layout: the visit on the left, the customer on the right
    auto* esquerda = new QFormLayout;
    auto* linhaCliente = new QHBoxLayout;
    linhaCliente->addWidget(cmbCliente, 1);
    linhaCliente->addWidget(btPesquisa);
    esquerda->addRow(QStringLiteral("Cliente"), linhaCliente);
    esquerda->addRow(QString(), AdvSmoothButton3);
    esquerda->addRow(QStringLiteral("Data"), edtData);
    auto* horas = new QHBoxLayout;
    horas->addWidget(edHoraIni);
    horas->addWidget(new QLabel(QStringLiteral("Hora Término"), this));
    horas->addWidget(edHoraFim);
    horas->addStretch();
    esquerda->addRow(QStringLiteral("Hora Início"), horas);
    esquerda->addRow(QStringLiteral("Tipo de Contato"), cmbTipoContato);
    esquerda->addRow(QStringLiteral("Motivo da Visita"), cmbMotivoVisita);
    esquerda->addRow(QStringLiteral("Vendedor"), cmbVendedor);
    auto* linhaLocal = new QHBoxLayout;
    linhaLocal->addWidget(cmbPropriedade, 1);
    linhaLocal->addWidget(btnAddProp);
    esquerda->addRow(lblPropriedade, linhaLocal);
    esquerda->addRow(grpCoordenadas);
    esquerda->addRow(QStringLiteral("Comentários"), DBMemo1);
    esquerda->addRow(QString(), ckBaixaVisita);

    QFormLayout* direita = nullptr;
    QGroupBox* grpCliente = grupoDadosCliente(this, &direita);
    direita->addRow(QString(), btnGravaCliente);
    direita->addRow(lblProjecao);
    direita->addRow(lblClienteProp);
    direita->addRow(new QLabel(QStringLiteral("Pendências no cadastro"), grpCliente));
    direita->addRow(lstCamposObrigatorios);

    auto* metades = new QHBoxLayout;
    metades->addLayout(esquerda, 3);
    metades->addWidget(grpCliente, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Label1);
    botoes->addStretch();
    botoes->addWidget(AdvSmoothButton1);
    botoes->addWidget(AdvSmoothButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(metades);
    layout->addLayout(botoes);

    connect(cmbCliente, &TLookupCombo::valorAlterado, this, &TFrmNovoApontamento::cmbClienteKeyValueChanged);
    connect(cmbTipoContato, &TLookupCombo::valorAlterado, this, &TFrmNovoApontamento::cmbTipoContatoKeyValueChanged);
    // Moves qryPropriedade, the dataset the coordinate editors were built on, to the chosen place.
    // Unlike the customer and contact type handlers, this one also runs while fCarregando is set.
    connect(cmbPropriedade, &TLookupCombo::valorAlterado, this, [this](const QVariant& v) {
        ExecutaAcaoDataset([&] { fDados->PosicionaPropriedade(v); });
    });
    connect(btPesquisa, &QPushButton::clicked, this, &TFrmNovoApontamento::btPesquisaClick);
    connect(AdvSmoothButton1, &QPushButton::clicked, this, &TFrmNovoApontamento::AdvSmoothButton1Click);
    connect(AdvSmoothButton2, &QPushButton::clicked, this, &TFrmNovoApontamento::AdvSmoothButton2Click);
    connect(AdvSmoothButton3, &QPushButton::clicked, this, &TFrmNovoApontamento::AdvSmoothButton3Click);
    connect(btnGravaCliente, &QPushButton::clicked, this, &TFrmNovoApontamento::btnGravaClienteClick);
    connect(btnAddProp, &QPushButton::clicked, this, &TFrmNovoApontamento::btnAddPropClick);
    connect(Label1, &QLabel::linkActivated, this, &TFrmNovoApontamento::Label1Click);
    connect(fDados->qryCliente, &Dataset::resetDone, this, &TFrmNovoApontamento::MostrarCamposEmBranco);
}

void TFrmNovoApontamento::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Decided here and not in montaTela because callers can set GravacaoAdiada only after the form
    // is constructed.
    ckBaixaVisita->setVisible(!GravacaoAdiada); // a visit not saved yet has no result
    cmbCliente->setFocus();
}

// Puts the customer's default place in the visit after a change of contact type. Nothing happens
// unless the row is being edited and has a customer; without a default, the place already chosen
// stays.
void TFrmNovoApontamento::SelecionaPropriedadePadrao()
{
    Query& h = *fDados->Agenda()->qrHistorico;
    if (!h.editing() || h.field(QStringLiteral("CODCLI")).asInt() <= 0)
        return;
    const QVariant padrao = fDados->PropriedadePadrao();
    if (padrao.isNull())
        return;
    // The field stores the place in the visit; the second call moves qryPropriedade to the same
    // one, so that both agree.
    h.field(QStringLiteral("CODPROP")).setValue(padrao);
    fDados->PosicionaPropriedade(padrao);
}

// Call it after qryPropriedade has been read again, since it searches the rows loaded at that
// moment. With CODPROP 15 in the visit and only 20 and 21 loaded, find returns a negative index
// and the field is cleared. A visit not being edited is left alone.
void TFrmNovoApontamento::confereLocal()
{
    Query& h = *fDados->Agenda()->qrHistorico;
    if (!h.editing())
        return;
    Field& prop = h.field(QStringLiteral("CODPROP"));
    if (prop.isNull())
        return;
    if (fDados->Agenda()->qryPropriedade->find(QStringLiteral("CODPROP"), {prop.value()}) < 0)
        prop.clear(); // a place of another customer
    else
        fDados->PosicionaPropriedade(prop.value());
}

// Brings everything that depends on the customer up to date: quick data, projection, pending
// fields, seller and place. trocaVendedor is true when the customer is newly chosen and false when
// a stored visit is opened. Callers set fCarregando around it, because it changes fields the
// combos are bound to.
void TFrmNovoApontamento::carregaCliente(int CodCli, bool trocaVendedor)
{
    // Must come first: the seller, the check of the place and the label colours below read what
    // this opens.
    fDados->AbreCliente(CodCli);
    const QString projecao = dmPrincipal ? dmPrincipal->InformaProjecao(CodCli) : QString();
    lblProjecao->setText(projecao);
    lblProjecao->setVisible(!projecao.isEmpty());
    if (dmConsultasGerais) {
        Query& clientes = *dmConsultasGerais->qCliente;
        // The required fields are marked before the list is built, because ListaCamposObrigatorios
        // picks fields by their tag. It reads the current row, hence the locate; if the customer
        // isn't in the shared list, the list is cleared so the previous customer's entries don't
        // remain.
        AplicaCamposObrigatorios(clientes, QStringLiteral("TABCLIENTE"));
        if (clientes.locate(QStringLiteral("CODCLI"), CodCli))
            ListaCamposObrigatorios(clientes);
        else
            lstCamposObrigatorios->clear();
    }
    Query& h = *fDados->Agenda()->qrHistorico;
    // No customer row gives a null value, and the visit then keeps the seller it has.
    const QVariant vendedor = fDados->qryCliente->isEmpty()
                                  ? QVariant()
                                  : fDados->qryCliente->field(QStringLiteral("CODVENDEDOR")).value();
    if (trocaVendedor && h.editing() && !vendedor.isNull())
        h.field(QStringLiteral("CODVENDEDOR")).setValue(vendedor);
    // Without a contact type there is no place to ask for. The place is checked afterwards,
    // against the customer just opened.
    const QVariant tipo = cmbTipoContato->valor();
    HabilitaLocalizacao(!tipo.isNull() && fDados->LocalExigido(CodCli, tipo));
    confereLocal();
    qryClienteAfterOpen();
}

// Not connected to a signal: whoever opens or refreshes qryCliente has to call it. With no row the
// code is 0, which hides the warning without looking for properties.
void TFrmNovoApontamento::qryClienteAfterOpen()
{
    const int cliente = fDados->qryCliente->isEmpty() ? 0 : fDados->qryCliente->field(QStringLiteral("CODCLI")).asInt();
    lblClienteProp->setVisible(cliente > 0 && fDados->ClienteSemPropriedade(cliente));
    MostrarCamposEmBranco();
}

void TFrmNovoApontamento::ListaCamposObrigatorios(Dataset& DataSet)
{
    lstCamposObrigatorios->clear();
    // A field is pending when it carries the required tag and is null or blank; a text of spaces
    // only is trimmed to nothing and so is listed too.
    for (const Field* f : DataSet.fields())
        if (f->tag() == TagObrigatorio && (f->isNull() || f->asString().trimmed().isEmpty()))
            lstCamposObrigatorios->addItem(f->displayLabel());
}

void TFrmNovoApontamento::MostrarCamposEmBranco()
{
    pintaCamposEmBranco(*fDados->qryCliente);
    const Query& c = *fDados->qryCliente;
    // With no customer loaded, no label is coloured. With a row, a column missing from the query
    // counts as empty, just like a null or blank value.
    const bool temLinha = c.active() && !c.isEmpty();
    for (const auto& [rotuloCampo, campo] : std::as_const(fRotulosCliente)) {
        const Field* f = temLinha ? c.findField(QString::fromLatin1(campo)) : nullptr;
        ColorirLabel(temLinha && (!f || f->isNull() || f->asString().trimmed().isEmpty()), rotuloCampo);
    }
}

void TFrmNovoApontamento::cmbClienteKeyValueChanged()
{
    if (fCarregando)
        return;
    const int cliente = VariantParaInteiro(cmbCliente->valor());
    if (cliente <= 0) {
        HabilitaLocalizacao(false);
        return;
    }
    // carregaCliente writes to the visit row and the combos follow it; the flag keeps that from
    // starting this handler again. Clearing it afterwards relies on ExecutaAcaoDataset returning
    // even when the action fails.
    fCarregando = true;
    ExecutaAcaoDataset([&] { carregaCliente(cliente, true); });
    fCarregando = false;
}

void TFrmNovoApontamento::cmbTipoContatoKeyValueChanged()
{
    if (fCarregando)
        return;
    fCarregando = true;
    ExecutaAcaoDataset([&] {
        const QVariant cliente = cmbCliente->valor();
        // A place applies only with a customer chosen and when LocalExigido says so for this pair.
        // The default place is tried after that, whatever the answer, under its own conditions.
        HabilitaLocalizacao(VariantParaInteiro(cliente) > 0 && fDados->LocalExigido(cliente, cmbTipoContato->valor()));
        SelecionaPropriedadePadrao();
    });
    fCarregando = false;
}

void TFrmNovoApontamento::btPesquisaClick()
{
    // Searches active customers only. The LEFT JOINs keep customers without a city or seller in
    // the result. The filters below must use the aliases of this statement, such as A.NOMECLI,
    // while the result is read by the bare column name.
    TFrmBuscaPadraoSQL busca(this, ppCustom,
                             QStringLiteral("SELECT A.CODCLI, A.NOMECLI, B.CIDADE, B.UF, A.CPF, A.CNPJ, A.FONECOBCLI, "
                                            "A.EMAILCOBCLI FROM TABCLIENTE A "
                                            "LEFT JOIN TABCIDADE B ON B.CODIGO = A.CODCIDADE "
                                            "LEFT JOIN TABVENDEDORES ZZ ON ZZ.CODVENDEDOR = A.CODVENDEDOR "
                                            "WHERE A.ATIVO = 'S' &CONDICAOUSUARIO &FILTROCOND ORDER BY A.NOMECLI"));
    busca.AdicionaFiltroPesquisa(QStringLiteral("A.CODCLI"), QStringLiteral("Código"));
    busca.AdicionaFiltroPesquisa(QStringLiteral("A.NOMECLI"), QStringLiteral("Nome"));
    busca.AdicionaFiltroPesquisa(QStringLiteral("B.CIDADE"), QStringLiteral("Cidade"));
    busca.setCampoPesquisaPadrao(QStringLiteral("A.NOMECLI"));
    if (busca.exec() != QDialog::Accepted)
        return;
    const QVariant cliente = busca.RetornaValorCampo(QStringLiteral("CODCLI"));
    // The shared list is positioned on the customer before the combo gets the value; the
    // customer's data is then loaded by cmbClienteKeyValueChanged when the combo reports the
    // change.
    if (dmConsultasGerais)
        LocalizaCodigo(*dmConsultasGerais->qCliente, QStringLiteral("CODCLI"), cliente);
    cmbCliente->setValor(cliente);
}

// Takes the values from the editors, validates, and then prepares or saves the visit. The form
// closes only when that last step succeeds; otherwise it stays open with what was typed.
void TFrmNovoApontamento::AdvSmoothButton1Click()
{
    TEntradaApontamento e;
    e.CodCli = cmbCliente->valor();
    e.CodTipoContato = cmbTipoContato->valor();
    e.CodMot = cmbMotivoVisita->valor();
    e.CodVendedor = cmbVendedor->valor();
    e.TextoLocal = cmbPropriedade->currentText();
    e.HoraIni = edHoraIni->time();
    e.HoraFim = edHoraFim->time();
    TPendenciaApontamento pendencia = TPendenciaApontamento::Nenhuma;
    // A check that fails to run leaves pendencia at Nenhuma, so without this return the visit
    // would pass as valid.
    if (!ExecutaAcaoDataset([&] { pendencia = fDados->Valida(e); }))
        return;
    QWidget* foco = nullptr;
    switch (pendencia) {
    case TPendenciaApontamento::Nenhuma: break;
    case TPendenciaApontamento::Expediente: foco = edHoraIni; break;
    case TPendenciaApontamento::Cliente: foco = cmbCliente; break;
    case TPendenciaApontamento::Local: foco = cmbPropriedade; break;
    case TPendenciaApontamento::TipoContato: foco = cmbTipoContato; break;
    case TPendenciaApontamento::Motivo: foco = cmbMotivoVisita; break;
    case TPendenciaApontamento::Vendedor: foco = cmbVendedor; break;
    // Both problems with the times are corrected at the end time, so they share its editor.
    case TPendenciaApontamento::HoraTermino:
    case TPendenciaApontamento::Intervalo: foco = edHoraFim; break;
    }
    if (foco) {
        foco->setFocus();
        return;
    }
    // Nothing is saved on this path. accept leads to done, which leaves the row in editing for the
    // caller to take with EntregaDados.
    if (GravacaoAdiada) {
        bool pronta = false;
        ExecutaAcaoDataset([&] { pronta = fDados->Prepara(e.HoraIni, e.HoraFim); });
        if (pronta)
            accept();
        return;
    }
    bool gravou = false;
    fCarregando = true; // rows put back after a failed save are no choice of the user
    ExecutaAcaoDataset([&] { gravou = fDados->Grava(e.HoraIni, e.HoraFim); });
    fCarregando = false;
    if (!gravou)
        return;
    // Asked only after the save, since the closing form is opened with the code of the stored
    // visit. Refusing doesn't undo the save: the dialog still ends accepted. frmAgenda may be
    // null, so its day is reloaded only when the agenda is open.
    if (ckBaixaVisita->isChecked() && Confirma(QStringLiteral("Confirma baixa da visita?"))) {
        AbreBaixaApontamento(this, fDados->Agenda()->CodHistorico());
        if (frmAgenda)
            frmAgenda->CalendarioDaySelect();
    }
    accept();
}

void TFrmNovoApontamento::AdvSmoothButton2Click()
{
    reject();
}

// Confirm, Cancel, Esc and the window's close button all end here, so the question and the
// cancelling are written once. The question appears only when the form isn't accepted and the
// visit is still being edited; answering no keeps the form open.
void TFrmNovoApontamento::done(int r)
{
    if (r != QDialog::Accepted && fDados->VisitaEmEdicao() &&
        !Confirma(QStringLiteral("Deseja abandonar sem salvar?")))
        return;
    // Any ending but a deferred confirmation releases the row. In that one case Cancela would
    // throw away the visit the caller is about to take.
    if (!(GravacaoAdiada && r == QDialog::Accepted))
        fDados->Cancela();
    QDialog::done(r);
}

void TFrmNovoApontamento::AdvSmoothButton3Click()
{
    const int cliente = VariantParaInteiro(cmbCliente->valor());
    if (cliente <= 0)
        return;
    Query& c = *fDados->qryCliente;
    // When the query found no row, the code from the combo is used instead.
    if (c.active())
        AbreCadastroCliente(this, c.isEmpty() ? QVariant(cliente) : c.field(QStringLiteral("CODCLI")).value());
    ExecutaAcaoDataset([&] {
        if (c.active()) {
            // Quick data typed but not saved is dropped here, so that the refresh shows the
            // customer as stored.
            if (c.editing())
                c.cancel();
            c.refresh();
        }
        if (!cmbTipoContato->valor().isNull())
            HabilitaLocalizacao(ClienteAgricultor(cliente));
        Query& p = *fDados->Agenda()->qryPropriedade;
        // Places being edited are not read again, which keeps coordinates typed but not saved.
        // confereLocal follows, because the visit's place may be gone from the refreshed rows.
        if (p.active() && !p.editing())
            p.refresh();
        confereLocal();
        qryClienteAfterOpen();
    });
}

void TFrmNovoApontamento::btnGravaClienteClick()
{
    // Rows changed by the save are no choice of the user, so the handlers stay muted. GravaCliente
    // is told whether a place applies by the combo's enabled state.
    fCarregando = true;
    ExecutaAcaoDataset([&] {
        if (fDados->GravaCliente(cmbPropriedade->isEnabled()))
            Informa(QStringLiteral("Alterações salvas com sucesso."));
    });
    fCarregando = false;
    // Runs whether or not the save worked, so the colours match the row as it is now.
    MostrarCamposEmBranco();
}

void TFrmNovoApontamento::btnAddPropClick()
{
    const auto& abre = FormulariosOrv().MostraClientesNovaPropriedade;
    // Tested again although the button is disabled without the function, because this is a public
    // slot that other code can call.
    if (!abre) {
        Aviso(kTextoSemPropriedade);
        return;
    }
    const int cliente = VariantParaInteiro(cmbCliente->valor());
    Query& c = *fDados->qryCliente;
    if (cliente <= 0 || !c.active())
        return;
    abre(c.isEmpty() ? cliente : c.field(QStringLiteral("CODCLI")).asInt());
    // the chosen place stays chosen while the customer's places are read again
    ExecutaAcaoDataset([&] {
        if (c.editing())
            c.cancel();
        c.refresh();
        Query& p = *fDados->Agenda()->qryPropriedade;
        if (p.active() && !p.editing())
            p.refresh();
        confereLocal();
    });
}

void TFrmNovoApontamento::Label1Click()
{
    AbreAjuda(QStringLiteral("novoapontamento.html"));
}

namespace {

// exec blocks until the dialog ends, and the form is deleted here because nothing else does it on
// closing. The result is read before the deletion, which also empties FrmNovoApontamento.
bool mostra(TFrmNovoApontamento* form)
{
    FrmNovoApontamento = form;
    const bool gravou = form->exec() == QDialog::Accepted;
    delete form;
    return gravou;
}

bool outraAberta()
{
    if (!FrmNovoApontamento)
        return false;
    FrmNovoApontamento->raise();
    FrmNovoApontamento->activateWindow();
    return true;
}

} // namespace

bool AbreNovoApontamento(QWidget* Dono, const QDate& DataSel, int CodCli, const QTime& Hora, int CodVendedor)
{
    // Tested before constructing, because the constructor already starts a new row in the agenda
    // module that the open form may be using.
    if (outraAberta())
        return false;
    TFrmNovoApontamento* form = nullptr;
    // The constructor opens and edits datasets, so it runs inside ExecutaAcaoDataset. If it fails,
    // form is still null and there is nothing to show or delete.
    if (!ExecutaAcaoDataset([&] { form = new TFrmNovoApontamento(Dono, true, 0, 0, DataSel, CodCli, Hora, CodVendedor); }))
        return false;
    return mostra(form);
}

bool AbreAlteracaoApontamento(QWidget* Dono, qint64 CodHist)
{
    if (outraAberta())
        return false;
    TFrmNovoApontamento* form = nullptr;
    // With Insere false the constructor doesn't use the day, customer, hour and seller, so empty
    // values are passed; they come from the stored visit.
    if (!ExecutaAcaoDataset([&] { form = new TFrmNovoApontamento(Dono, false, CodHist, 0, QDate(), 0, QTime(), 0); }))
        return false;
    return mostra(form);
}

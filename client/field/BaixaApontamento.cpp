/*
 * Modal dialog that closes a visit: it loads one history record, collects the result from the user
 * and writes it once the confirm button passes validation. The widgets hold the input until
 * entrada() copies it into a plain TEntradaBaixa, while fDados owns the queries, the validation
 * and the writes. The constructor builds the widgets first and loads the record second, with
 * fCarregando muting the handlers that would otherwise react to half-filled fields. Confirming
 * goes in a fixed order: validate, ask the follow-up questions, write, report, accept.
 * AbreBaixaApontamento runs the dialog and returns true when it was accepted.
 */
#include "BaixaApontamento.h"

#include "AcaoDataset.h"
#include "Clientes.h"
#include "DMTerravel.h"
#include "DadosNovoApontamento.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "MemTable.h"
#include "ModuloDados.h"
#include "NovoApontamento.h"
#include "NovoWidget.h"
#include "Query.h"
#include "VinculoCampos.h"
#include "dmConsGerais.h"
#include "fFechaTelemark.h"
#include "fLancaIndice.h"
#include "fLancaInteresseCompra.h"
#include "fPesquisaModelos.h"
#include "uDmAgenda.h"
#include "uDmLancaIndice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using corvane::db::Dataset;
using corvane::db::Field;
using corvane::db::Query;

// The dialog currently open, or null. AbreBaixaApontamento reads it to keep a second closing from
// starting on top of the first.
QPointer<TfrmBaixaApontamento> frmBaixaApontamento;

namespace {

const QString kTela = QStringLiteral("Baixa de Apontamentos - Resultado da Visita");

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto)
{
    auto* l = NovoWidget<QLabel>(pai, nome);
    l->setText(texto);
    return l;
}

// Read-only grid over a dataset, limited to the given fields. Whole rows are selected one at a
// time, which lets cxGridDBTableView1DblClick turn the current row into a record number.
QTableView* grade(QWidget* pai, const char* nome, Dataset* dados, const QStringList& colunas)
{
    auto* g = NovoWidget<QTableView>(pai, nome);
    auto* modelo = NovaFonte(g, "ds", dados);
    modelo->setColumns(colunas);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

// The load runs inside the constructor and does not catch its own failures, so callers should wrap
// the construction the way AbreBaixaApontamento does.
TfrmBaixaApontamento::TfrmBaixaApontamento(QWidget* AOwner, qint64 CodHist, TdmAgenda* Agenda)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmBaixaApontamento"));
    setWindowTitle(kTela);
    setModal(true);
    // Has to exist before montaTela, which hands its queries to the combos and grids. As a child
    // of the dialog it is still alive while the destructor body runs.
    fDados = new TDadosBaixaApontamento(Agenda, this);
    montaTela();
    carrega(CodHist);
}

TfrmBaixaApontamento::~TfrmBaixaApontamento()
{
    // The place query belongs to the agenda module, which a caller may have passed in, so an edit
    // left open by typed coordinates is cancelled instead of staying pending there.
    Query& p = *fDados->Agenda()->qryPropriedade;
    if (p.active() && p.editing())
        p.cancel();
    // Clears the global just for the instance it points to; a dialog built directly does not
    // disturb the registered one.
    if (frmBaixaApontamento == this)
        frmBaixaApontamento = nullptr;
}

void TfrmBaixaApontamento::montaTela()
{
    TdmAgenda* agenda = fDados->Agenda();
    lblCliente = rotulo(this, "lblCliente", QString());
    lblCliente->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblTipoContato = rotulo(this, "lblTipoContato", QString());

    cmbStatus = NovoWidget<TLookupCombo>(this, "cmbStatus");
    cmbStatus->setLista(fDados->qryStatus, QStringLiteral("ID"), QStringLiteral("DESCRICAO"));
    cmbVendedor = NovoWidget<TLookupCombo>(this, "cmbVendedor");
    cmbVendedor->setLista(fDados->qryVendedores, QStringLiteral("CODVENDEDOR"), QStringLiteral("NOMEVENDEDOR"));
    cmbVendedor->setMaxVisibleItems(10);
    cmbDepartamento = NovoWidget<TLookupCombo>(this, "cmbDepartamento");
    cmbDepartamento->setLista(fDados->qryDepartamentos, QStringLiteral("CODDEP"), QStringLiteral("DESDEP"));
    lblPropriedade = rotulo(this, "lblPropriedade", QStringLiteral("Local"));
    cmbPropriedade = NovoWidget<TLookupCombo>(this, "cmbPropriedade");
    cmbPropriedade->setLista(agenda->qryPropriedade, QStringLiteral("CODPROP"), QStringLiteral("NOMEPROP"));
    btnAddProp = NovoWidget<QPushButton>(this, "btnAddProp");
    btnAddProp->setText(QStringLiteral("+"));
    btnAddProp->setToolTip(QStringLiteral("Adicionar nova Propriedade ao cliente"));

    montaCoordenadas(this, agenda->qryPropriedade);
    fLocalizacao << lblPropriedade << cmbPropriedade;

    memObs = NovoWidget<QPlainTextEdit>(this, "memObs");
    memObs->setMaximumHeight(110);
    memComentario = NovoWidget<QPlainTextEdit>(this, "memComentario");
    memComentario->setReadOnly(true);
    memComentario->setMaximumHeight(80);

    ckReagenda = NovoWidget<QCheckBox>(this, "ckReagenda");
    ckReagenda->setText(QStringLiteral("Reagendar visita"));
    pnReagenda = NovoWidget<QGroupBox>(this, "pnReagenda");
    pnReagenda->setTitle(QStringLiteral("Opções de Reagendamento"));
    // Stays disabled until ckReagenda is ticked; ckReagendaClick switches it.
    pnReagenda->setEnabled(false);
    rbPadraoCliente = NovoWidget<QRadioButton>(pnReagenda, "rbPadraoCliente");
    rbPadraoCliente->setText(QStringLiteral("Utilizar prazo do cadastro do cliente"));
    // Initial text only: mostraPrazo replaces it with RotuloDiasVis during the load.
    lblDiasVis = rotulo(pnReagenda, "lblDiasVis", QStringLiteral("(30 dias)"));
    rbDataManual = NovoWidget<QRadioButton>(pnReagenda, "rbDataManual");
    rbDataManual->setText(QStringLiteral("Definir data manualmente"));
    dtDataVisita = NovoWidget<QDateEdit>(pnReagenda, "dtDataVisita");
    dtDataVisita->setCalendarPopup(true);
    dtDataVisita->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtDataVisita->setDate(QDate::currentDate());
    // Shown by rbPadraoClienteClick when the manual option is chosen. The date is still read by
    // entrada() while hidden, and Prazo tells whether it counts.
    dtDataVisita->setVisible(false);
    edHoraIni = NovoWidget<QTimeEdit>(pnReagenda, "edHoraIni");
    edHoraFim = NovoWidget<QTimeEdit>(pnReagenda, "edHoraFim");
    for (QTimeEdit* t : {edHoraIni, edHoraFim})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* reagenda = new QGridLayout(pnReagenda);
    reagenda->addWidget(rbPadraoCliente, 0, 0);
    reagenda->addWidget(lblDiasVis, 0, 1);
    reagenda->addWidget(rbDataManual, 1, 0);
    reagenda->addWidget(dtDataVisita, 1, 1);
    auto* horas = new QHBoxLayout;
    horas->addWidget(new QLabel(QStringLiteral("Horário da nova visita"), pnReagenda));
    horas->addWidget(edHoraIni);
    horas->addWidget(new QLabel(QStringLiteral("às"), pnReagenda));
    horas->addWidget(edHoraFim);
    horas->addStretch();
    reagenda->addLayout(horas, 2, 0, 1, 2);

    chkGeraNovoApontamento = NovoWidget<QCheckBox>(this, "chkGeraNovoApontamento");
    chkGeraNovoApontamento->setText(
        QStringLiteral("Criar novo apontamento para outro usuário solicitando uma visita ao cliente."));
    chkGeraPesquisa = NovoWidget<QCheckBox>(this, "chkGeraPesquisa");
    chkGeraPesquisa->setText(QStringLiteral("Gerar pesquisa de índice de satisfação"));
    cxButton1 = NovoWidget<QPushButton>(this, "cxButton1");
    cxButton1->setText(QStringLiteral("  Confirmar"));
    cxButton1->setDefault(true);
    cxButton2 = NovoWidget<QPushButton>(this, "cxButton2");
    cxButton2->setText(QStringLiteral("  Fechar"));

    // the customer's quick data, interests and the seller's day
    montaDadosCliente(this, fDados->qryCliente, 60);
    cxButton3 = NovoWidget<QPushButton>(this, "cxButton3");
    cxButton3->setText(QStringLiteral("Gravar informações"));
    btnCadastroCliente = NovoWidget<QPushButton>(this, "btnCadastroCliente");
    btnCadastroCliente->setText(QStringLiteral("Abrir cadastro do cliente"));
    btnLancaProjecao = NovoWidget<QPushButton>(this, "btnLancaProjecao");
    btnLancaProjecao->setText(QStringLiteral("Lançar Projeção"));
    lblProjecao = NovoWidget<QLabel>(this, "lblProjecao");
    lblProjecao->setWordWrap(true);
    lblClienteProp = rotulo(this, "lblClienteProp",
                            QStringLiteral("Cliente não possui propriedades e culturas cadastradas. Recomenda-se "
                                           "cadastrar essas informações"));
    lblClienteProp->setWordWrap(true);
    lblClienteProp->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Hidden until qryClienteAfterOpen has checked the customer.
    lblClienteProp->setVisible(false);
    btnInteresse = NovoWidget<QPushButton>(this, "btnInteresse");
    btnInteresse->setText(QStringLiteral("Inserir novo interesse"));
    grdInteresse = grade(this, "grdInteresse", fDados->qryInteresse,
                         {QStringLiteral("DESCMODELO"), QStringLiteral("ANO"), QStringLiteral("VALOR"),
                          QStringLiteral("DESSTATUSNEG"), QStringLiteral("DESTEMPERATURA"),
                          QStringLiteral("DESAQUISICAO"), QStringLiteral("DATACOMPRA"), QStringLiteral("OBSERVACAO")});
    grdAgenda = grade(this, "grdAgenda", fDados->qryAgenda,
                      {QStringLiteral("HORA_INI"), QStringLiteral("HORA_FIM"), QStringLiteral("NOMECLI"),
                       QStringLiteral("TIPOCONTATO"), QStringLiteral("DESMOT"), QStringLiteral("HISTORICO")});
    lblAgendaVazia = rotulo(this, "lblAgendaVazia", QStringLiteral("Nenhum compromisso agendado"));
    lblAgendaVazia->setAlignment(Qt::AlignCenter);


    // layout: the result on the left, the customer on the right
    auto* esquerda = new QFormLayout;
    esquerda->addRow(QStringLiteral("Cliente"), lblCliente);
    esquerda->addRow(QStringLiteral("Tipo de Contato"), lblTipoContato);
    esquerda->addRow(QStringLiteral("Status do Cliente"), cmbStatus);
    esquerda->addRow(QStringLiteral("Vendedor"), cmbVendedor);
    esquerda->addRow(QStringLiteral("Departamento"), cmbDepartamento);
    auto* linhaLocal = new QHBoxLayout;
    linhaLocal->addWidget(cmbPropriedade, 1);
    linhaLocal->addWidget(btnAddProp);
    esquerda->addRow(lblPropriedade, linhaLocal);
    esquerda->addRow(grpCoordenadas);
    esquerda->addRow(QStringLiteral("Observações"), memObs);
    esquerda->addRow(QStringLiteral("Comentários do Agendamento Inicial"), memComentario);
    esquerda->addRow(ckReagenda);
    esquerda->addRow(pnReagenda);
    esquerda->addRow(chkGeraNovoApontamento);
    esquerda->addRow(chkGeraPesquisa);

    // Filled in by grupoDadosCliente through its second argument; the rows added below go into
    // that form layout.
    QFormLayout* direita = nullptr;
    QGroupBox* grpCliente = grupoDadosCliente(this, &direita);
    auto* botoesCliente = new QHBoxLayout;
    botoesCliente->addWidget(cxButton3);
    botoesCliente->addWidget(btnCadastroCliente);
    botoesCliente->addWidget(btnLancaProjecao);
    direita->addRow(botoesCliente);
    direita->addRow(lblProjecao);
    direita->addRow(lblClienteProp);
    auto* linhaInteresse = new QHBoxLayout;
    linhaInteresse->addWidget(new QLabel(QStringLiteral("Interesses de compra em aberto"), grpCliente), 1);
    linhaInteresse->addWidget(btnInteresse);
    direita->addRow(linhaInteresse);
    direita->addRow(grdInteresse);
    direita->addRow(new QLabel(QStringLiteral("Agenda do vendedor no dia da próxima visita"), grpCliente));
    direita->addRow(grdAgenda);
    direita->addRow(lblAgendaVazia);

    auto* metades = new QHBoxLayout;
    metades->addLayout(esquerda, 1);
    metades->addWidget(grpCliente, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cxButton1);
    botoes->addWidget(cxButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(metades);
    layout->addLayout(botoes);

    // Connections come after the widgets have their initial values, so setting today's date above
    // does not reach dtDataVisitaPropertiesEditValueChanged.
    connect(cmbVendedor, &TLookupCombo::valorAlterado, this, &TfrmBaixaApontamento::cmbVendedorKeyValueChanged);
    // Moves the place query to the chosen place. During a load the handler does nothing, so code
    // that sets the combo under fCarregando must call locate itself.
    connect(cmbPropriedade, &TLookupCombo::valorAlterado, this, [this](const QVariant& v) {
        if (fCarregando)
            return;
        ExecutaAcaoDataset([&] {
            Query& p = *fDados->Agenda()->qryPropriedade;
            if (p.active() && !v.isNull()) {
                if (p.editing())
                    p.cancel(); // coordinates typed for the place left behind are dropped
                p.locate(QStringLiteral("CODPROP"), v);
            }
        });
    });
    // The clicked signal fires on user action and not on setChecked. Code that ticks these boxes
    // itself therefore calls the handler afterwards, as mostraPrazo and cxButton1Click do.
    connect(ckReagenda, &QCheckBox::clicked, this, &TfrmBaixaApontamento::ckReagendaClick);
    // Both radio buttons share one handler, which looks at rbDataManual to see which one won.
    connect(rbPadraoCliente, &QRadioButton::clicked, this, &TfrmBaixaApontamento::rbPadraoClienteClick);
    connect(rbDataManual, &QRadioButton::clicked, this, &TfrmBaixaApontamento::rbPadraoClienteClick);
    connect(dtDataVisita, &QDateEdit::dateChanged, this, &TfrmBaixaApontamento::dtDataVisitaPropertiesEditValueChanged);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmBaixaApontamento::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TfrmBaixaApontamento::cxButton2Click);
    connect(cxButton3, &QPushButton::clicked, this, &TfrmBaixaApontamento::cxButton3Click);
    connect(btnAddProp, &QPushButton::clicked, this, &TfrmBaixaApontamento::btnAddPropClick);
    connect(btnInteresse, &QPushButton::clicked, this, &TfrmBaixaApontamento::btnInteresseClick);
    connect(btnCadastroCliente, &QPushButton::clicked, this, &TfrmBaixaApontamento::btnCadastroClienteClick);
    connect(btnLancaProjecao, &QPushButton::clicked, this, &TfrmBaixaApontamento::btnLancaProjecaoClick);
    connect(grdInteresse, &QTableView::doubleClicked, this, &TfrmBaixaApontamento::cxGridDBTableView1DblClick);
    // Each time the customer query is reset, the blank fields are marked again.
    connect(fDados->qryCliente, &Dataset::resetDone, this, &TfrmBaixaApontamento::MostrarCamposEmBranco);
    // The notice takes the place of rows: it shows when the day's query is closed or has no
    // records.
    connect(fDados->qryAgenda, &Dataset::resetDone, this,
            [this] { lblAgendaVazia->setVisible(!fDados->qryAgenda->active() || fDados->qryAgenda->isEmpty()); });
}

// Fills the screen from one history record. Everything between the two fCarregando assignments
// sets widgets without triggering queries; the reactions are then run once at the end.
void TfrmBaixaApontamento::carrega(qint64 CodHist)
{
    fCarregando = true;
    fDados->Carrega(CodHist);
    lblCliente->setText(fDados->NomeCliente());
    lblTipoContato->setText(fDados->qrHistorico->field(QStringLiteral("DESCRICAO")).asString());
    // dmPrincipal may be absent, in which case the text is empty and the label is hidden, just as
    // when there is nothing to report.
    const QString projecao = dmPrincipal ? dmPrincipal->InformaProjecao(fDados->CodCli()) : QString();
    lblProjecao->setText(projecao);
    lblProjecao->setVisible(!projecao.isEmpty());
    const Query& h = *fDados->qrHistorico;
    const QVariant vendedor = h.field(QStringLiteral("CODVENDEDOR")).value();
    // A visit without a seller falls back to the row the seller list stands on, provided the list
    // has rows.
    if (!vendedor.isNull())
        cmbVendedor->setValor(vendedor);
    else if (!fDados->qryVendedores->isEmpty())
        cmbVendedor->setValor(fDados->qryVendedores->field(QStringLiteral("CODVENDEDOR")).value());
    const QVariant prop = h.field(QStringLiteral("CODPROP")).value();
    if (!prop.isNull()) {
        cmbPropriedade->setValor(prop);
        // The combo's handler is muted here, so the query is positioned by hand; otherwise it
        // would stay on another place than the one displayed.
        fDados->Agenda()->qryPropriedade->locate(QStringLiteral("CODPROP"), prop);
    }
    // Runs after the locate above, so that the place fields are read from the visit's own place.
    fVinculoLocal->carrega();
    fVinculoCliente->carrega();
    mostraPrazo();
    fCarregando = false;
    // Makes up for the muted signal: derives the department from the seller and loads the seller's
    // day, now that all the inputs are in place.
    cmbVendedorKeyValueChanged();
    qryClienteAfterOpen();
}

// Shows the rescheduling term and, when rescheduling is mandatory, ticks the box and locks it.
// Also called after the customer's register closes, because the term may have been edited there.
void TfrmBaixaApontamento::mostraPrazo()
{
    lblDiasVis->setText(fDados->RotuloDiasVis());
    if (fDados->ReagendamentoObrigatorio()) {
        ckReagenda->setChecked(true);
        ckReagenda->setEnabled(false);
        // setChecked emits no clicked, so the panel is enabled and the hours are filled by calling
        // the handler directly.
        ckReagendaClick();
    }
}

void TfrmBaixaApontamento::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // HISTORICO holds the comment written when the visit was scheduled. It goes to the read-only
    // box, while memObs stays free for the result.
    memComentario->setPlainText(fDados->qrHistorico->field(QStringLiteral("HISTORICO")).asString());
    const bool local = fDados->LocalHabilitado();
    HabilitaLocalizacao(local);
    // The result text is where the user starts typing, so it takes the focus after the place
    // fields have been enabled or disabled.
    memObs->setFocus();
}

// Called directly by carrega and by the two handlers that reopen the customer's register, once the
// customer data are current. The warning needs a real customer: with code 0 it stays hidden even
// though no place exists.
void TfrmBaixaApontamento::qryClienteAfterOpen()
{
    lblClienteProp->setVisible(fDados->CodCli() > 0 && !fDados->ClienteTemPropriedade());
    MostrarCamposEmBranco();
}

void TfrmBaixaApontamento::MostrarCamposEmBranco()
{
    pintaCamposEmBranco(*fDados->qryCliente);
}

// Choosing a seller replaces the department with that seller's own, including one the user had
// picked by hand. A null or zero seller leaves the department alone, but the day's agenda is still
// reloaded.
void TfrmBaixaApontamento::cmbVendedorKeyValueChanged()
{
    if (fCarregando)
        return;
    if (VariantParaInteiro(cmbVendedor->valor()) > 0)
        ExecutaAcaoDataset([&] { cmbDepartamento->setValor(fDados->DepartamentoVendedor(cmbVendedor->valor())); });
    recarregaAgendaDia();
}

// Ticking the box proposes the hours of the visit being closed for the new one. A null hour
// converts to an invalid QTime, which the time edit ignores, keeping what it showed. Unticking
// just disables the panel.
void TfrmBaixaApontamento::ckReagendaClick()
{
    pnReagenda->setEnabled(ckReagenda->isChecked());
    if (!ckReagenda->isChecked())
        return;
    const Query& h = *fDados->qrHistorico;
    edHoraIni->setTime(h.field(QStringLiteral("HORA_INI")).value().toTime());
    edHoraFim->setTime(h.field(QStringLiteral("HORA_FIM")).value().toTime());
}

// Shows the date field for the manual option and reloads the day, since switching the option can
// change the date of the next visit.
void TfrmBaixaApontamento::rbPadraoClienteClick()
{
    dtDataVisita->setVisible(rbDataManual->isChecked());
    recarregaAgendaDia();
}

void TfrmBaixaApontamento::dtDataVisitaPropertiesEditValueChanged()
{
    recarregaAgendaDia();
}

// Shows what the seller already has on the day of the next visit. The day comes from NovaData over
// the current inputs; when they give no valid date, nothing is queried and the grid keeps its
// contents.
void TfrmBaixaApontamento::recarregaAgendaDia()
{
    if (fCarregando)
        return;
    const QDate dia = fDados->NovaData(entrada());
    if (!dia.isValid())
        return;
    ExecutaAcaoDataset([&] { fDados->CarregaAgendaDia(cmbVendedor->valor(), dia); });
}

// Snapshot of the widgets with no validation; Valida judges it later. Also used by
// recarregaAgendaDia, so it must work on a half-filled screen.
TEntradaBaixa TfrmBaixaApontamento::entrada() const
{
    TEntradaBaixa e;
    e.CodStatus = cmbStatus->valor();
    e.CodVendedor = cmbVendedor->valor();
    e.CodDep = cmbDepartamento->valor();
    // A disabled place combo counts as no place, even if it still displays one from the history
    // record.
    e.CodProp = cmbPropriedade->isEnabled() ? cmbPropriedade->valor() : QVariant();
    e.Observacao = memObs->toPlainText();
    e.Reagenda = ckReagenda->isChecked();
    // Neither radio is checked when the dialog opens, so Nenhum is a real state and means the user
    // has not yet said how to reschedule.
    e.Prazo = rbPadraoCliente->isChecked() ? TPrazoReagendamento::PadraoCliente
              : rbDataManual->isChecked()  ? TPrazoReagendamento::Manual
                                           : TPrazoReagendamento::Nenhum;
    e.DataManual = dtDataVisita->date();
    e.HoraIni = edHoraIni->time();
    e.HoraFim = edHoraFim->time();
    return e;
}

// Every question is asked here, before the writes. False when the user left the result.
bool TfrmBaixaApontamento::coletaRespostas(TRespostasBaixa& r, std::unique_ptr<TDadosNovoApontamento>& extra,
                                           std::unique_ptr<TdmAgenda>& agendaExtra)
{
    const qint64 codHist = fDados->CodHist();
    // A telemarketing contact needs its own closing data. Without them the user is asked whether
    // to leave; either answer returns false, and after a No the dialog stays open with the input
    // intact.
    if (fDados->ContatoTelemarketing()) {
        r.Telemarketing = ColetaFechamentoTelemarketing(this, codHist, fDados->CodCli());
        if (!r.Telemarketing) {
            cxButton2Click();
            return false;
        }
    }
    if (chkGeraPesquisa->isChecked()) {
        // Choosing no survey is not an error: Pesquisa stays unset and the closing goes on without
        // one.
        if (const qint64 pesquisa = EscolhePesquisaIndice(this, fDados->qrHistorico, mpVisita); pesquisa > 0)
            r.Pesquisa = pesquisa;
    }
    if (chkGeraNovoApontamento->isChecked()) {
        Informa(QStringLiteral("Será aberta a tela de novo apontamento para que seja cadastrada a notificação ao "
                               "usuário desejado"));
        // The extra visit gets its own agenda module on the same connection, so its queries do not
        // move the ones this dialog is working with.
        agendaExtra = std::make_unique<TdmAgenda>(nullptr, fDados->conexao());
        auto* form = new TFrmNovoApontamento(this, true, 0, 0, QDate::currentDate(), fDados->CodCli(), QTime(), 0,
                                             agendaExtra.get());
        // Must be set before exec. The form then serves to collect the data, which reach the
        // database step through VisitaExtra and Grava.
        form->GravacaoAdiada = true;
        FrmNovoApontamento = form;
        const bool ok = form->exec() == QDialog::Accepted;
        // Ownership of the data passes to the caller's pointer and has to be taken before the form
        // is deleted.
        if (ok)
            extra.reset(form->EntregaDados());
        delete form;
        // Cancelling the extra form leaves extra empty, which skips the e-mail question but does
        // not stop the closing.
        if (extra) {
            // A plain pointer without ownership: extra must stay alive until Grava has returned,
            // which is why the caller holds it.
            r.VisitaExtra = extra.get();
            r.AvisaVendedor = Confirma(QStringLiteral("Deseja enviar um e-mail ao vendedor selecionado notificando a "
                                                      "criação do novo apontamento?"));
        }
    }
    return true;
}

void TfrmBaixaApontamento::cxButton1Click()
{
    // Taken once, so validation, writing and the success message all work on the same values.
    const TEntradaBaixa e = entrada();
    TPendenciaBaixa pendencia = TPendenciaBaixa::Nenhuma;
    // Valida reports the first matter to settle as a TPendenciaBaixa; the switch below maps it to
    // the widget that receives the focus.
    if (!ExecutaAcaoDataset([&] { pendencia = fDados->Valida(e); }))
        return;
    QWidget* foco = nullptr;
    switch (pendencia) {
    case TPendenciaBaixa::Nenhuma: break;
    // The customer's register has no term to use, so the manual option is selected for the user.
    // The explicit call shows the date field, since setChecked does not emit clicked.
    case TPendenciaBaixa::SemPrazoCliente:
        rbDataManual->setChecked(true);
        rbPadraoClienteClick();
        foco = rbDataManual;
        break;
    case TPendenciaBaixa::Vendedor: foco = cmbVendedor; break;
    case TPendenciaBaixa::Local: foco = cmbPropriedade; break;
    case TPendenciaBaixa::Status: foco = cmbStatus; break;
    case TPendenciaBaixa::Observacao: foco = memObs; break;
    case TPendenciaBaixa::Expediente: foco = edHoraIni; break;
    case TPendenciaBaixa::HoraTermino: foco = edHoraFim; break;
    case TPendenciaBaixa::TipoReagendamento: foco = rbPadraoCliente; break;
    // Both concern the date: focus goes to the date field if it is in use, otherwise to the option
    // that would reveal it. The cast gives the two branches a common pointer type.
    case TPendenciaBaixa::ClienteQuente:
    case TPendenciaBaixa::DataPassada: foco = rbDataManual->isChecked() ? static_cast<QWidget*>(dtDataVisita) : rbDataManual; break;
    }
    // The widget is the stop signal. A new TPendenciaBaixa value needs a case that sets foco, or
    // the closing would go on to the writes despite it.
    if (foco) {
        foco->setFocus();
        return;
    }

    // the other screens' windows close here; the ones of the extra visit stay until the writes end
    std::unique_ptr<TdmAgenda> agendaExtra;
    // Declared after agendaExtra so that on an early return it is destroyed first, before the
    // module its form worked on.
    std::unique_ptr<TDadosNovoApontamento> extra;
    TRespostasBaixa respostas;
    bool seguir = false;
    // Two ways to stop: the action itself failed, or the user backed out of a question and seguir
    // stayed false. Nothing has been passed to Grava yet.
    if (!ExecutaAcaoDataset([&] { seguir = coletaRespostas(respostas, extra, agendaExtra); }) || !seguir)
        return;

    TResultadoBaixa resultado;
    bool gravou = false;
    // A refusal by the rules is shown as a plain warning, any other exception as a process error.
    // In both cases gravou stays false and the dialog remains open with the input, so the user can
    // correct it and confirm again.
    try {
        gravou = fDados->Grava(e, respostas, resultado);
    } catch (const RIZAVADOVuveduduz& recusa) {
        Aviso(recusa.Message());
    } catch (const std::exception& erro) {
        MostraErroProcesso(kTela, QStringLiteral("Baixa do apontamento"), QString::fromUtf8(erro.what()));
    }
    // Same order as the automatic destruction: the data first, then the agenda module. Both are
    // released before the messages below.
    extra.reset();
    agendaExtra.reset();
    if (!gravou)
        return;

    Informa(fDados->MensagemSucesso(e, resultado));
    // The closing is already recorded at this point. Trouble with the e-mail produces a warning
    // and does not undo it, and the dialog is accepted all the same.
    if (!resultado.AvisoEmail.isEmpty())
        Aviso(resultado.AvisoEmail);
    // An id above zero means the write queued a message; sending it is a separate step after the
    // write.
    if (resultado.IdEmail > 0) {
        QString erro;
        ExecutaAcaoDataset([&] { erro = fDados->EnviaEmailFila(resultado.IdEmail); });
        if (erro.isEmpty())
            Informa(QStringLiteral("Mensagem Enviada com Sucesso !"));
        else
            Aviso(erro);
    }
    accept();
}

// Serves the close button and also coletaRespostas when the telemarketing data are missing.
// Answering No keeps the dialog open.
void TfrmBaixaApontamento::cxButton2Click()
{
    if (Confirma(QStringLiteral("O apontamento não será baixado. Continuar?")))
        reject();
}

// Saves the customer's quick data on their own, independent of whether the visit is closed
// afterwards. The blank-field marks are repainted whatever the outcome.
void TfrmBaixaApontamento::cxButton3Click()
{
    ExecutaAcaoDataset([&] {
        if (fDados->GravaCliente())
            Informa(QStringLiteral("Alterações salvas com sucesso."));
    });
    MostrarCamposEmBranco();
}

// Opens the customer's register and then rereads what it may have changed: the shared customer
// list, the rescheduling term and the places. Nothing happens without a customer code above zero.
void TfrmBaixaApontamento::btnAddPropClick()
{
    if (fDados->CodCli() <= 0)
        return;
    MostraCadastroClientes(fDados->CodCli(), true);
    ExecutaAcaoDataset([&] {
        if (dmConsultasGerais)
            dmConsultasGerais->qCliente->refresh();
        fDados->CarregaPrazoReagendamento();
        mostraPrazo();
        // the place chosen stays chosen while the list is read again
        const QVariant escolhido = cmbPropriedade->valor();
        Query& p = *fDados->Agenda()->qryPropriedade;
        // An edit in progress is dropped before the refresh, so coordinates typed but not yet
        // saved are lost here.
        if (p.editing())
            p.cancel();
        p.refresh();
        // Rebuilding the list and restoring the choice would fire the combo's handler; while
        // muted, the locate below does its work once.
        fCarregando = true;
        cmbPropriedade->carregaLista();
        cmbPropriedade->setValor(escolhido);
        if (!escolhido.isNull())
            p.locate(QStringLiteral("CODPROP"), escolhido);
        fCarregando = false;
        // The query now stands on the restored place, so the place fields are read again from it.
        fVinculoLocal->carrega();
        qryClienteAfterOpen();
    });
}

// Counterpart of btnAddPropClick for the whole register: here the customer query is reread instead
// of the places.
void TfrmBaixaApontamento::btnCadastroClienteClick()
{
    if (fDados->CodCli() <= 0)
        return;
    AbreCadastroCliente(this, fDados->CodCli());
    ExecutaAcaoDataset([&] {
        if (dmConsultasGerais)
            dmConsultasGerais->qCliente->refresh();
        fDados->CarregaPrazoReagendamento();
        mostraPrazo();
        // Quick data typed but not saved with cxButton3 are dropped, so the refresh shows what the
        // register holds.
        if (fDados->qryCliente->editing())
            fDados->qryCliente->cancel();
        fDados->qryCliente->refresh();
        fVinculoCliente->carrega();
        qryClienteAfterOpen();
    });
}

// Asks for the model first, since a new interest is created for one; leaving that search ends the
// action with nothing created.
void TfrmBaixaApontamento::btnInteresseClick()
{
    const std::optional<TModeloEscolhido> modelo = PesquisaModelo(this);
    if (!modelo)
        return;
    TfrmLancaInteresseCompra frm(this, fDados->conexao());
    if (!ExecutaAcaoDataset([&] {
            // The new record comes first because the setters and fields below fill it. Carrega
            // comes last, so the form opens with these values.
            frm.Dados()->NovoInteresse();
            frm.SetDefPerdido(false);
            frm.SetStatusPadrao(spnAberto);
            frm.SetCodCli(fDados->CodCli());
            Query& i = *frm.Dados()->qryInteresse;
            i.field(QStringLiteral("CODMODELO")).setValue(modelo->id);
            // The observation is copied from the visit's result only if the query has that column;
            // findField gives null otherwise.
            if (Field* obs = i.findField(QStringLiteral("OBSERVACAO")))
                obs->setValue(memObs->toPlainText());
            frm.Carrega();
        }))
        return;
    if (frm.exec() != QDialog::Accepted)
        return;
    ExecutaAcaoDataset([&] {
        // With a code above zero the new interest is linked to this visit; without one there is
        // nothing to link and the list is just reread.
        if (frm.fCodInteresse() > 0)
            fDados->VinculaInteresse(frm.fCodInteresse());
        else
            fDados->qryInteresse->refresh();
    });
}

// Opens the interest under the cursor for editing. With no current row the index gives -1 and the
// call ends here.
void TfrmBaixaApontamento::cxGridDBTableView1DblClick()
{
    Query& i = *fDados->qryInteresse;
    const int linha = grdInteresse->currentIndex().row();
    if (!i.active() || i.isEmpty() || linha < 0)
        return;
    // Grid rows count from 0 and records from 1: row 0 is record 1, row 4 is record 5. This relies
    // on the grid showing records in dataset order.
    i.setRecNo(linha + 1);
    TfrmLancaInteresseCompra frm(this, fDados->conexao());
    if (!ExecutaAcaoDataset([&] {
            frm.SetCodCli(fDados->CodCli());
            frm.editarInteresseLancado(i.field(QStringLiteral("CODIGO")).asInt());
        }))
        return;
    frm.exec();
    // Reread whether or not the form was accepted, which costs one query and keeps the grid
    // current.
    ExecutaAcaoDataset([&] { fDados->qryInteresse->refresh(); });
}

void TfrmBaixaApontamento::btnLancaProjecaoClick()
{
    if (dmPrincipal)
        ExecutaAcaoDataset([&] { dmPrincipal->LancaProjecaoCliente(fDados->CodCli()); });
}

// Runs the closing of one visit and tells the caller whether it was recorded. If a dialog is
// already open it is brought to the front, and false means that this call recorded nothing.
bool AbreBaixaApontamento(QWidget* Dono, qint64 CodHist)
{
    if (frmBaixaApontamento) {
        frmBaixaApontamento->raise();
        frmBaixaApontamento->activateWindow();
        return false;
    }
    TfrmBaixaApontamento* form = nullptr;
    // The constructor loads the record, so a failure surfaces here; form is then still null and
    // the global untouched.
    if (!ExecutaAcaoDataset([&] { form = new TfrmBaixaApontamento(Dono, CodHist); }))
        return false;
    // Registered after construction has succeeded and before exec, whose event loop could let
    // another call in.
    frmBaixaApontamento = form;
    const bool gravou = form->exec() == QDialog::Accepted;
    // The result was read beforehand; the destructor also clears the global, so the next call can
    // open a new dialog.
    delete form;
    return gravou;
}

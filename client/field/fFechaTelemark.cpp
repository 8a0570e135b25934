/*
 * Modal form that closes a telemarketing contact: the user picks a negotiation result, then either
 * a loss reason or the parts and services sold with their amounts. The negotiation combo drives
 * the rest, as its value decides which editors are enabled and whether item rows are prepared or
 * discarded in the data module the form owns. Editor text goes into those rows before a total is
 * computed or the items are validated. Confirming either saves through the data module or, in
 * collect mode, only gathers the values for the caller. The two free functions at the end build a
 * form, set its codes and mode before running it, and turn the dialog result into their return
 * value.
 */
#include "fFechaTelemark.h"

#include "DisplayFormat.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "MemTable.h"
#include "NovoWidget.h"
#include "Query.h"
#include "uDmTelemarketing.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using corvane::db::Decimal;
using corvane::db::Query;

namespace {

// The pattern covers the whole text: 1 to 16 digits, then optionally a comma and one or two
// decimals. "1234,5" is accepted, while a point, a sign or a thousands separator cannot be typed.
// The readers below rely on this comma form.
QLineEdit* editorNumero(QWidget* pai, const char* nome)
{
    auto* e = NovoWidget<QLineEdit>(pai, nome);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,16}(,\\d{1,2})?")), e));
    return e;
}

QDateEdit* editorData(QWidget* pai, const char* nome)
{
    auto* d = NovoWidget<QDateEdit>(pai, nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setDate(QDate::currentDate());
    return d;
}

// Blank or all-space text becomes a null QVariant, so the field receives null instead of an empty
// string.
QVariant texto(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant quantidade(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const double q = QString(t).replace(u',', u'.').toDouble(&ok);
    return ok ? QVariant(q) : QVariant();
}

// Amounts go through Decimal and not double, so cents are not exposed to binary rounding. Text
// that parseTyped cannot read gives a null QVariant.
QVariant valor(const QLineEdit* e)
{
    const std::optional<Decimal> d = Decimal::parseTyped(e->text().trimmed());
    return d ? QVariant::fromValue(*d) : QVariant();
}

} // namespace

TfrmFechaTelemark::TfrmFechaTelemark(QWidget* parent)
    : QDialog(parent), fDados(new TdmTelemarketing(this))
{
    setObjectName(QStringLiteral("frmFechaTelemark"));
    setWindowTitle(QStringLiteral("Fechamento do Telemarketing"));
    setModal(true);

    cmbNegociacao = NovoWidget<TLookupCombo>(this, "cmbNegociacao");
    lblMotPerdaTel = new QLabel(QStringLiteral("Motivo da perda:"), this);
    lblMotPerdaTel->setObjectName(QStringLiteral("lblMotPerdaTel"));
    cmbMotPerdaTel = NovoWidget<TLookupCombo>(this, "cmbMotPerdaTel");
    memObsTelem = NovoWidget<QPlainTextEdit>(this, "memObsTelem");
    memObsTelem->setMaximumHeight(90);

    grpDetalhes = NovoWidget<QGroupBox>(this, "grpDetalhes");
    grpDetalhes->setTitle(QStringLiteral("Detalhes"));
    lblPcServ = new QLabel(QStringLiteral("Peças/Serviços:"), grpDetalhes);
    lblPcServ->setObjectName(QStringLiteral("lblPcServ"));
    cmbPcServ = NovoWidget<QComboBox>(grpDetalhes, "cmbPcServ");
    // The position of each item is its meaning: the index is cast to TPecasServicos and compared
    // with the ps constants. Reordering or inserting items requires the same change in that enum.
    // The blank first item stands for no choice.
    cmbPcServ->addItems({QString(), QStringLiteral("Peças"), QStringLiteral("Serviços"), QStringLiteral("Peças e Serviços")});
    lblTotalFat = new QLabel(QStringLiteral("Valor faturamento:"), grpDetalhes);
    lblTotalFat->setObjectName(QStringLiteral("lblTotalFat"));
    lblVlrTotal = NovoWidget<QLabel>(grpDetalhes, "lblVlrTotal");

    grpPecas = NovoWidget<QGroupBox>(grpDetalhes, "grpPecas");
    grpPecas->setTitle(QStringLiteral("Peças"));
    edtEquipOrv = NovoWidget<QLineEdit>(grpPecas, "edtEquipOrv");
    edtEquipOrv->setMaxLength(50);
    edtQtdePeca = editorNumero(grpPecas, "edtQtdePeca");
    edtValorPeca = editorNumero(grpPecas, "edtValorPeca");
    dtpDtPeca = editorData(grpPecas, "dtpDtPeca");
    auto* fPecas = new QFormLayout(grpPecas);
    fPecas->addRow(QStringLiteral("Descrição:"), edtEquipOrv);
    fPecas->addRow(QStringLiteral("Quantidade:"), edtQtdePeca);
    fPecas->addRow(QStringLiteral("Valor total:"), edtValorPeca);
    fPecas->addRow(QStringLiteral("Data:"), dtpDtPeca);

    grpServicos = NovoWidget<QGroupBox>(grpDetalhes, "grpServicos");
    grpServicos->setTitle(QStringLiteral("Serviços"));
    edtServicoOrv = NovoWidget<QLineEdit>(grpServicos, "edtServicoOrv");
    edtServicoOrv->setMaxLength(50);
    edtQtdeServico = editorNumero(grpServicos, "edtQtdeServico");
    edtValorServico = editorNumero(grpServicos, "edtValorServico");
    dtpDtServico = editorData(grpServicos, "dtpDtServico");
    edtEquipServico = NovoWidget<QLineEdit>(grpServicos, "edtEquipServico");
    edtEquipServico->setMaxLength(50);
    auto* fServicos = new QFormLayout(grpServicos);
    fServicos->addRow(QStringLiteral("Descrição:"), edtServicoOrv);
    fServicos->addRow(QStringLiteral("Quantidade:"), edtQtdeServico);
    fServicos->addRow(QStringLiteral("Valor total:"), edtValorServico);
    fServicos->addRow(QStringLiteral("Data:"), dtpDtServico);
    fServicos->addRow(QStringLiteral("Equipamento em que foi realizado:"), edtEquipServico);

    auto* topoDetalhes = new QHBoxLayout;
    topoDetalhes->addWidget(lblPcServ);
    topoDetalhes->addWidget(cmbPcServ, 1);
    topoDetalhes->addWidget(lblTotalFat);
    topoDetalhes->addWidget(lblVlrTotal, 1);
    auto* grupos = new QHBoxLayout;
    grupos->addWidget(grpPecas);
    grupos->addWidget(grpServicos);
    auto* lDetalhes = new QVBoxLayout(grpDetalhes);
    lDetalhes->addLayout(topoDetalhes);
    lDetalhes->addLayout(grupos);

    btnConfirmar = NovoWidget<QPushButton>(this, "btnConfirmar");
    btnConfirmar->setText(QStringLiteral("  Confirmar"));
    btnFechar = NovoWidget<QPushButton>(this, "btnFechar");
    btnFechar->setText(QStringLiteral("  Fechar"));
    // Enter in an editor takes the amount; it does not confirm
    for (QPushButton* b : {btnConfirmar, btnFechar})
        b->setAutoDefault(false);

    auto* topo = new QFormLayout;
    topo->addRow(QStringLiteral("Negociação:"), cmbNegociacao);
    topo->addRow(lblMotPerdaTel, cmbMotPerdaTel);
    topo->addRow(QStringLiteral("Observações:"), memObsTelem);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(grpDetalhes);
    layout->addLayout(botoes);

    // The data module is opened before the combos are given their lists from it. Both combos then
    // start with no value, so the user has to choose.
    fDados->Abre();
    cmbNegociacao->setLista(fDados->memNegociacao, QStringLiteral("CODIGO"), QStringLiteral("OPCAO"));
    cmbNegociacao->setValor({});
    cmbMotPerdaTel->setLista(fDados->qryMotPerdaTel, QStringLiteral("CODMOTPERDA"), QStringLiteral("DESMOTPERDA"));
    cmbMotPerdaTel->setValor({});

    lblMotPerdaTel->setEnabled(false);
    cmbMotPerdaTel->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPcServ, cmbPcServ, lblTotalFat, lblVlrTotal})
        w->setEnabled(false);
    // Only the editors inside the two boxes are switched off here; cmbPcServChange turns them on
    // once a kind of item is chosen.
    habilitaGrupo(grpPecas, false);
    habilitaGrupo(grpServicos, false);

    // Connected after the lists and starting values are set, so that filling the form does not run
    // the handlers.
    connect(cmbNegociacao, &TLookupCombo::valorAlterado, this, &TfrmFechaTelemark::cmbNegociacaoKeyValueChanged);
    connect(cmbPcServ, &QComboBox::currentIndexChanged, this, &TfrmFechaTelemark::cmbPcServChange);
    for (QLineEdit* e : {edtValorPeca, edtValorServico})
        connect(e, &QLineEdit::editingFinished, this, &TfrmFechaTelemark::CalculaValorTotal);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmFechaTelemark::btnConfirmarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TfrmFechaTelemark::btnFecharClick);
}

TfrmFechaTelemark::~TfrmFechaTelemark() = default;

// The search is recursive: called on grpDetalhes it also reaches the editors inside grpPecas and
// grpServicos, and cmbPcServ itself. The box passed in is not among its own children, so its state
// does not change.
void TfrmFechaTelemark::habilitaGrupo(QGroupBox* grupo, bool on)
{
    // the inner boxes stay enabled so that their own editors can be switched on again
    for (QWidget* w : grupo->findChildren<QWidget*>())
        if (!qobject_cast<QGroupBox*>(w))
            w->setEnabled(on);
}

void TfrmFechaTelemark::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lblVlrTotal->clear();
    cmbNegociacao->setFocus();
}

// accept, reject, Esc and the window's close button all end up here, so the data is closed
// whichever way the form ends. Since Abre runs in the constructor and not at show, each showing
// needs a new form. Anything wanted from the data module must be taken before accept is called.
void TfrmFechaTelemark::done(int r)
{
    fDados->Fecha();
    QDialog::done(r);
}

// Value 0 is a lost negotiation: the item rows are dropped, a reason can be chosen and the details
// are locked. Any other value locks the reason, opens the choice of parts or services and prepares
// the item rows. With no value the form stays as it is.
void TfrmFechaTelemark::cmbNegociacaoKeyValueChanged()
{
    const QVariant v = cmbNegociacao->valor();
    if (v.isNull())
        return;
    if (v.toInt() == 0) {
        fDados->DescartaItens();
        lblMotPerdaTel->setEnabled(true);
        cmbMotPerdaTel->setEnabled(true);
        cmbMotPerdaTel->setFocus();
        // Going back to the blank item also runs cmbPcServChange when another item was selected,
        // which switches both item groups off.
        cmbPcServ->setCurrentIndex(0);
        habilitaGrupo(grpDetalhes, false);
    } else {
        lblMotPerdaTel->setEnabled(false);
        cmbMotPerdaTel->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{lblPcServ, cmbPcServ, lblTotalFat, lblVlrTotal})
            w->setEnabled(true);
        cmbPcServ->setFocus();
        fDados->PreparaItens();
    }
}

// Each group follows the choice: "Peças" enables only the parts editors, "Peças e Serviços"
// enables both and puts the focus on parts, and the blank item disables both.
void TfrmFechaTelemark::cmbPcServChange()
{
    const int i = cmbPcServ->currentIndex();
    if (i > 0)
        grpDetalhes->setEnabled(true);
    habilitaGrupo(grpPecas, i == psPecas || i == psPecasServicos);
    habilitaGrupo(grpServicos, i == psServicos || i == psPecasServicos);
    if (i == psPecas || i == psPecasServicos)
        edtEquipOrv->setFocus();
    else if (i == psServicos)
        edtServicoOrv->setFocus();
}

// The editors into the prepared rows.
void TfrmFechaTelemark::escreveItens()
{
    Query* peca = fDados->qryClientePeca;
    // A row is written only while its query is open and in edit state. The choice in cmbPcServ is
    // not looked at here; it is passed separately to the data module's methods.
    if (peca->active() && peca->editing()) {
        peca->field(QStringLiteral("EQUIPAMENTOORV")).setValue(texto(edtEquipOrv));
        peca->field(QStringLiteral("QTDEPECA")).setValue(quantidade(edtQtdePeca));
        peca->field(QStringLiteral("VALORPECA")).setValue(valor(edtValorPeca));
        peca->field(QStringLiteral("DATAPECA")).setValue(dtpDtPeca->date());
    }
    Query* servico = fDados->qryClienteServico;
    if (servico->active() && servico->editing()) {
        servico->field(QStringLiteral("SERVICOORV")).setValue(texto(edtServicoOrv));
        servico->field(QStringLiteral("QTDESERVICO")).setValue(quantidade(edtQtdeServico));
        servico->field(QStringLiteral("VALORSERVICO")).setValue(valor(edtValorServico));
        servico->field(QStringLiteral("DATASERVICO")).setValue(dtpDtServico->date());
        servico->field(QStringLiteral("EQUIPAMENTO")).setValue(texto(edtEquipServico));
    }
}

// Shows the amount so far; the amount written is taken again when confirming.
void TfrmFechaTelemark::CalculaValorTotal()
{
    // ValorFaturamento receives only the choice and no amounts, so the editors have to be in the
    // rows first. A zero total is shown as blank.
    escreveItens();
    const Decimal total = fDados->ValorFaturamento(TPecasServicos(cmbPcServ->currentIndex()));
    lblVlrTotal->setText(total.isZero() ? QString()
                                        : corvane::db::DisplayFormat::formatDecimal(QStringLiteral("R$ ###,###,##0.00"), total));
}

void TfrmFechaTelemark::btnConfirmarClick()
{
    // This test must come before the value is read: a null value converts to 0, which would pass
    // for a lost negotiation.
    if (cmbNegociacao->currentText().isEmpty()) {
        Aviso(QStringLiteral("Selecione um status de negociação."));
        cmbNegociacao->setFocus();
        return;
    }
    const int negociacao = cmbNegociacao->valor().toInt();
    const auto ps = TPecasServicos(cmbPcServ->currentIndex());
    if (negociacao == 0 && cmbMotPerdaTel->currentText().isEmpty()) {
        Aviso(QStringLiteral("Selecione um motivo de perda."));
        cmbMotPerdaTel->setFocus();
        return;
    }
    // Items are required and validated for value 1 only; other values go on without this step.
    // When ValidaItens returns false the form stays open with what was typed.
    if (negociacao == 1) {
        if (ps == psNenhum) {
            Aviso(QStringLiteral("Não há opção entre peças e serviços selecionada."));
            cmbPcServ->setFocus();
            return;
        }
        escreveItens();
        if (!fDados->ValidaItens(ps))
            return;
    }
    // Collect mode does not call Grava. The values are taken before accept, because accept closes
    // the data through done.
    if (SomenteColeta) {
        Coletado = fDados->Fechamento(negociacao, cmbMotPerdaTel->valor(), memObsTelem->toPlainText(), ps);
        accept();
        return;
    }
    // The form closes only when Grava returns true. On false or an exception it stays open with
    // the entries kept, so the user can try again.
    try {
        if (fDados->Grava(negociacao, cmbMotPerdaTel->valor(), memObsTelem->toPlainText(), ps, gCodHis, gCodCliOrv))
            accept();
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Não foi possível gravar o fechamento do telemarketing."), e);
    }
}

void TfrmFechaTelemark::btnFecharClick()
{
    reject();
}

// Returns true only after a successful save; closing the form any other way gives false. The codes
// are set before exec because confirming passes them to Grava.
bool FechaTelemarketing(QWidget* Dono, qint64 CodHist, int CodCliOrv)
{
    TfrmFechaTelemark form(Dono);
    form.gCodHis = CodHist;
    form.gCodCliOrv = CodCliOrv;
    return form.exec() == QDialog::Accepted;
}

// Runs the same form without saving and hands the collected values to the caller. Closing without
// confirming gives nullopt, so a cancelled form cannot be mistaken for an empty closing.
// SomenteColeta must be set before exec, since the confirm button reads it.
std::optional<TFechamentoTelemarketing> ColetaFechamentoTelemarketing(QWidget* Dono, qint64 CodHist, int CodCliOrv)
{
    TfrmFechaTelemark form(Dono);
    form.gCodHis = CodHist;
    form.gCodCliOrv = CodCliOrv;
    form.SomenteColeta = true;
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Coletado;
}

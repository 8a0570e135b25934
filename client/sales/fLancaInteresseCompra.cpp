/*
 * Edits one purchase interest in a modal dialog whose editors are not bound to the dataset:
 * Carrega copies the row of fDados->qryInteresse into them, and escreve copies them back just
 * before Grava. The constructor already starts a new interest; editarInteresseLancado switches the
 * dialog to an existing one. Setters hand their value to fDados and also update the matching
 * editor, because the editors are what escreve reads. The conclusion date and the loss reason are
 * shown or hidden by signals from fDados, and the reason by the status combo as well.
 */
#include "fLancaInteresseCompra.h"

#include "DisplayFormat.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "ModuloDados.h"
#include "NovoWidget.h"
#include "PreencheCombos.h"
#include "Query.h"
#include "uDMConexoes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using corvane::db::Field;

namespace {

// Selects the entry whose item data equals the stored code. A null value gives index -1, and
// findData also returns -1 for a code that is not in the list, so both leave the combo with
// nothing selected.
void escolhe(QComboBox* combo, const QVariant& valor)
{
    combo->setCurrentIndex(valor.isNull() ? -1 : combo->findData(valor.toString()));
}

// Turns an amount typed with dots for thousands and a comma for decimals into text with a decimal
// point: "1.234,56" becomes "1234,56" and then "1234.56". Blank text gives a null QVariant, so an
// empty editor is stored as null and not as zero.
QVariant numero(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    // The dots must go before the comma is replaced; in the reverse order the new decimal point
    // would be removed too.
    t.remove(u'.').replace(u',', u'.');
    return t;
}

} // namespace

TfrmLancaInteresseCompra::TfrmLancaInteresseCompra(QWidget* parent, QSqlDatabase conexao)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLancaInteresseCompra"));
    setWindowTitle(QStringLiteral("Lançar novo interesse de compra"));
    setModal(true);
    // An invalid connection, which is what the default argument gives, falls back to the shared
    // one when dmConexoes exists.
    if (!conexao.isValid() && dmConexoes)
        conexao = dmConexoes->MyConnection1();
    fDados = new TInteresseCompra(conexao, this);
    qryMotivoPerda = NovaConsulta(this, conexao, "qryMotivoPerda",
                                  QStringLiteral("SELECT CODMOTPERDA, DESMOTPERDA FROM TABMOTPERDA ORDER BY DESMOTPERDA"));

    lblModelo = NovoWidget<QLabel>(this, "lblModelo");
    edtAno = NovoWidget<QLineEdit>(this, "edtAno");
    edtValor = NovoWidget<QLineEdit>(this, "edtValor");
    cbAquisicao = NovoWidget<QComboBox>(this, "cbAquisicao");
    cbTemperatura = NovoWidget<QComboBox>(this, "cbTemperatura");
    cbStatus = NovoWidget<QComboBox>(this, "cbStatus");
    dtpDataCompra = NovoWidget<QDateEdit>(this, "dtpDataCompra");
    memObs = NovoWidget<QPlainTextEdit>(this, "memObs");
    lblDataConclusao = new QLabel(QStringLiteral("Data da Conclusão:"), this);
    dtpDataConclusao = NovoWidget<QDateEdit>(this, "dtpDataConclusao");
    lblMotivoPerda = new QLabel(QStringLiteral("Motivo da Perda:"), this);
    cbMotivoPerda = NovoWidget<TLookupCombo>(this, "cbMotivoPerda");
    btnGravar = NovoWidget<QPushButton>(this, "btnGravar");
    btnGravar->setText(QStringLiteral("Gravar"));
    btnFechar = NovoWidget<QPushButton>(this, "btnFechar");
    btnFechar->setText(QStringLiteral("Fechar"));

    PreencheComboAquisicao(cbAquisicao);
    PreencheComboTemperatura(cbTemperatura);
    // The order of the items matters: SetStatusPadrao and SetDefPerdido use the enum value as the
    // row index, while Carrega and escreve go by the letters A, C and N.
    cbStatus->addItem(QStringLiteral("Aberto"), QStringLiteral("A"));
    cbStatus->addItem(QStringLiteral("Concluido"), QStringLiteral("C"));
    cbStatus->addItem(QStringLiteral("Não Concluido"), QStringLiteral("N"));
    cbStatus->setEnabled(false);
    for (QDateEdit* d : {dtpDataCompra, dtpDataConclusao}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
    }
    qryMotivoPerda->open();
    cbMotivoPerda->setLista(qryMotivoPerda, QStringLiteral("CODMOTPERDA"), QStringLiteral("DESMOTPERDA"));
    for (QWidget* w : std::initializer_list<QWidget*>{edtValor, cbAquisicao, cbTemperatura})
        w->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Modelo: "), lblModelo);
    form->addRow(QStringLiteral("Ano:"), edtAno);
    form->addRow(QStringLiteral("Valor Aproximado:"), edtValor);
    form->addRow(QStringLiteral("Aquisição:"), cbAquisicao);
    form->addRow(QStringLiteral("Temperatura:"), cbTemperatura);
    form->addRow(QStringLiteral("Status: "), cbStatus);
    form->addRow(QStringLiteral("Data Aproximada da Compra:"), dtpDataCompra);
    form->addRow(QStringLiteral("Obs:"), memObs);
    form->addRow(lblDataConclusao, dtpDataConclusao);
    form->addRow(lblMotivoPerda, cbMotivoPerda);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(botoes);
    // Ties the dialog to its size hint, so it grows and shrinks as the optional rows appear and
    // disappear.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnGravar, &QPushButton::clicked, this, &TfrmLancaInteresseCompra::btnGravarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TfrmLancaInteresseCompra::btnFecharClick);
    // Also runs when code changes the index, so Carrega and SetDefPerdido bring up the loss reason
    // when the status becomes N, although the combo is disabled for the user.
    connect(cbStatus, &QComboBox::currentIndexChanged, this, [this] {
        const bool perdido = cbStatus->currentData().toString() == u"N";
        lblMotivoPerda->setVisible(perdido);
        cbMotivoPerda->setVisible(perdido);
    });
    // activated fires only on a user's choice, so loading a row or calling a setter neither moves
    // the focus nor opens the next list.
    connect(cbAquisicao, &QComboBox::activated, this, [this] {
        cbTemperatura->setFocus();
        cbTemperatura->showPopup();
    });
    connect(fDados, &TInteresseCompra::MotivoPerdaVisivel, this, [this](bool v) {
        lblMotivoPerda->setVisible(v);
        cbMotivoPerda->setVisible(v);
    });
    connect(fDados, &TInteresseCompra::ConclusaoVisivel, this, [this](bool v) {
        lblDataConclusao->setVisible(v);
        dtpDataConclusao->setVisible(v);
    });

    // Hiding comes before NovoInteresse, with the handlers already connected, so any visibility it
    // signals is not overwritten here.
    lblDataConclusao->setVisible(false);
    dtpDataConclusao->setVisible(false);
    lblMotivoPerda->setVisible(false);
    cbMotivoPerda->setVisible(false);
    fDados->NovoInteresse();
    Carrega();
}

// Overwrites whatever is in the editors with the current row, so text not yet passed through
// escreve is lost.
void TfrmLancaInteresseCompra::Carrega()
{
    corvane::db::Query& q = *fDados->qryInteresse;
    const auto campo = [&q](const char* nome) -> Field& { return q.field(QString::fromLatin1(nome)); };
    lblModelo->setText(campo("DESCMODELO").asString() + QStringLiteral(" - ") + campo("DESCMARCA").asString() +
                       QStringLiteral(" - ") + campo("NOMETIPOEQUIP").asString());
    edtAno->setText(campo("ANO").asString());
    edtValor->setText(campo("VALOR").isNull()
                          ? QString()
                          : corvane::db::DisplayFormat::formatDecimal(QStringLiteral("###,###,##0.00"), campo("VALOR").asDecimal()));
    escolhe(cbAquisicao, campo("TIPOAQUISICAO").value());
    escolhe(cbTemperatura, campo("TEMPERATURA").value());
    escolhe(cbStatus, campo("SATATUSNEGOCIACAO").value());
    // A date editor cannot show "no date", so a null field leaves the date it already has, which
    // is today in a new dialog.
    if (!campo("DATACOMPRA").isNull())
        dtpDataCompra->setDate(campo("DATACOMPRA").asDate());
    if (!campo("DATACONCLUSAO").isNull())
        dtpDataConclusao->setDate(campo("DATACONCLUSAO").asDate());
    memObs->setPlainText(campo("OBSERVACAO").asString());
    cbMotivoPerda->setValor(campo("CODMOTPERDA").value());
}

// Copies the editors into the row without saving it; blank texts and combos with no selection
// become null. Does nothing unless the query is open and in an editing state, since the fields may
// only be set then.
void TfrmLancaInteresseCompra::escreve()
{
    corvane::db::Query& q = *fDados->qryInteresse;
    if (!q.active() || !q.editing())
        return;
    const auto campo = [&q](const char* nome) -> Field& { return q.field(QString::fromLatin1(nome)); };
    const auto valor = [](const QString& t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t.trimmed()); };
    campo("ANO").setValue(valor(edtAno->text()));
    campo("VALOR").setValue(numero(edtValor->text()));
    campo("TIPOAQUISICAO").setValue(cbAquisicao->currentIndex() < 0 ? QVariant() : cbAquisicao->currentData());
    campo("TEMPERATURA").setValue(cbTemperatura->currentIndex() < 0 ? QVariant() : cbTemperatura->currentData());
    campo("SATATUSNEGOCIACAO").setValue(cbStatus->currentData());
    campo("DATACOMPRA").setValue(dtpDataCompra->date());
    // isVisibleTo ignores whether the dialog itself is on screen and asks only if this editor is
    // hidden within it. While it is hidden the field keeps its value, so the default date is not
    // stored for an interest that has no conclusion.
    if (dtpDataConclusao->isVisibleTo(this))
        campo("DATACONCLUSAO").setValue(dtpDataConclusao->date());
    campo("OBSERVACAO").setValue(valor(memObs->toPlainText()));
    // A reason is kept only with status N; any other status clears it, even if the combo still has
    // a selection.
    campo("CODMOTPERDA").setValue(cbStatus->currentData().toString() == u"N" ? cbMotivoPerda->valor() : QVariant());
}

void TfrmLancaInteresseCompra::SetCodCli(int Valor)
{
    fDados->SetCodCli(Valor);
}

void TfrmLancaInteresseCompra::SetTipoAquisicao(const QString& Valor)
{
    fDados->SetTipoAquisicao(Valor);
    escolhe(cbAquisicao, Valor);
}

void TfrmLancaInteresseCompra::SetTemperatura(const QString& Valor)
{
    fDados->SetTemperatura(Valor);
    escolhe(cbTemperatura, Valor);
}

void TfrmLancaInteresseCompra::SetStatusPadrao(TStatusPadraoNegociacao Valor)
{
    fDados->SetStatusPadrao(Valor);
    cbStatus->setCurrentIndex(int(Valor));
}

// True selects the "Não Concluido" row, whose change handler shows the loss reason, and proposes
// today as conclusion date. False is only passed on to fDados and leaves the editors as they are.
void TfrmLancaInteresseCompra::SetDefPerdido(bool Valor)
{
    fDados->SetDefPerdido(Valor);
    if (Valor) {
        cbStatus->setCurrentIndex(int(spnNaoConcluido));
        dtpDataConclusao->setDate(QDate::currentDate());
    }
}

void TfrmLancaInteresseCompra::editarInteresseLancado(int Codigo)
{
    fDados->editarInteresseLancado(Codigo);
    Carrega();
}

// The editors must reach the row before Grava runs. The dialog closes only when Grava returns
// true; on false or on an exception, which is reported, it stays open with what was typed.
void TfrmLancaInteresseCompra::btnGravarClick()
{
    escreve();
    try {
        if (fDados->Grava())
            accept();
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Inserção de apontamento á partir de interesse de compra"), e);
    }
}

void TfrmLancaInteresseCompra::btnFecharClick()
{
    fDados->Cancela();
    reject();
}

// Starts at the loss reason with its list open when that row is in use, otherwise at the value.
void TfrmLancaInteresseCompra::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (cbMotivoPerda->isVisibleTo(this)) {
        cbMotivoPerda->setFocus();
        cbMotivoPerda->showPopup();
    } else {
        edtValor->setFocus();
    }
}

// Makes Enter walk from value to acquisition to temperature, opening each list on arrival. On the
// temperature there is no next editor, but the key is still consumed; otherwise it could reach
// QDialog and press the default button.
bool TfrmLancaInteresseCompra::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            QComboBox* proximo = objeto == edtValor ? cbAquisicao : objeto == cbAquisicao ? cbTemperatura : nullptr;
            if (proximo) {
                proximo->setFocus();
                proximo->showPopup();
            }
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

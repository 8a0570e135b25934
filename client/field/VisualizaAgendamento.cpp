/*
 * Shows one visit read-only and, if it belongs to a chain of reschedulings, the related visits in
 * a grid with the details of the selected one. The data module does the querying; the form turns
 * its fields into text and decides what is visible. The constructor builds the widgets, opens the
 * data and picks the window width, while the texts are filled at the first show. That split
 * matters because the callers set Tag between the two steps, and the approval state depends on it.
 * An event filter keeps the composed notes as they were loaded.
 */
#include "VisualizaAgendamento.h"

#include "AcaoDataset.h"
#include "DatasetModel.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "MemTable.h"
#include "NovoWidget.h"
#include "Query.h"
#include "VarGlobais.h"
#include "fAprovaAgenda.h"
#include "uDmVisualizaAgendamento.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using corvane::db::Query;

QPointer<TfrmVisualizaAgendamento> frmVisualizaAgendamento;

namespace {

constexpr int kLarguraEstreita = 586;
constexpr int kLarguraLarga = 1024;

// The text can be selected with the mouse, so a phone number or e-mail can be copied from an
// otherwise fixed label.
QLabel* valor(QWidget* pai, const char* nome)
{
    auto* l = NovoWidget<QLabel>(pai, nome);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPlainTextEdit* memo(QWidget* pai, const char* nome)
{
    auto* m = NovoWidget<QPlainTextEdit>(pai, nome);
    m->setReadOnly(true);
    return m;
}

QString texto(const Query& q, const char* campo)
{
    return q.field(QString::fromLatin1(campo)).displayText();
}

// Keeps hours and minutes: "08:30:00" becomes "08:30", and an empty value stays empty.
QString hora(const Query& q, const char* campo)
{
    return q.field(QString::fromLatin1(campo)).asString().left(5);
}

// The notes keep the dataset's line breaks (carriage returns) as lines.
QString linhas(const QString& t)
{
    QString s = t;
    // Pairs are replaced before single carriage returns. In the other order "a\r\nb" would become
    // "a\n\nb", with a blank line between the two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

} // namespace

TfrmVisualizaAgendamento::TfrmVisualizaAgendamento(qint64 CodHist, QWidget* parent)
    : QDialog(parent), fDados(new TdmVisualizaAgendamento(this))
{
    setObjectName(QStringLiteral("frmVisualizaAgendamento"));
    setWindowTitle(QStringLiteral("Visualização de Agendamentos"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* pnlVisita = new QWidget(this);
    pnlVisita->setObjectName(QStringLiteral("pnlVisita"));
    lblNumero = valor(pnlVisita, "lblNumero");
    lblData = valor(pnlVisita, "lblData");
    lblHoraIni = valor(pnlVisita, "lblHoraIni");
    lblHoraFim = valor(pnlVisita, "lblHoraFim");
    lblCliente = valor(pnlVisita, "lblCliente");
    lblCidade = valor(pnlVisita, "lblCidade");
    lblFone = valor(pnlVisita, "lblFone");
    lblCelular = valor(pnlVisita, "lblCelular");
    lblEmail = valor(pnlVisita, "lblEmail");
    lblSituacao = valor(pnlVisita, "lblSituacao");
    lblTipoVisita = valor(pnlVisita, "lblTipoVisita");
    lblMotivoVisita = valor(pnlVisita, "lblMotivoVisita");
    lblLocal = valor(pnlVisita, "lblLocal");
    lblLocal->setWordWrap(true);
    memDescricao = memo(pnlVisita, "memDescricao");
    memObsPosVisita = memo(pnlVisita, "memObsPosVisita");
    // Mouse presses in a text edit reach its viewport, while focus events reach the edit itself,
    // so the filter has to be installed on both.
    memObsPosVisita->viewport()->installEventFilter(this);
    memObsPosVisita->installEventFilter(this);
    lblTmkt = new QLabel(QStringLiteral("Telemarketing:"), pnlVisita);
    lblTmkt->setObjectName(QStringLiteral("lblTmkt"));
    lblTmktStatus = valor(pnlVisita, "lblTmktStatus");
    lblMotivo = new QLabel(QStringLiteral("Motivo:"), pnlVisita);
    lblMotivo->setObjectName(QStringLiteral("lblMotivo"));
    lblMotValor = valor(pnlVisita, "lblMotValor");
    lblRota = NovoWidget<QLabel>(pnlVisita, "lblRota");
    lblAprovada = NovoWidget<QLabel>(pnlVisita, "lblAprovada");
    QFont negrito = lblAprovada->font();
    negrito.setBold(true);
    lblAprovada->setFont(negrito);

    auto* grade = new QGridLayout;
    int linha = 0;
    // Puts a caption in the given column and its value in the next one, on the current row; linha
    // is captured by reference, so each ++linha moves the following calls down. With column 2,
    // "Data:" sits in column 2 and its value in column 3; with column 0 and span 3, the customer's
    // name covers columns 1 to 3.
    const auto par = [&](const char* rotulo, QWidget* w, int coluna = 0, int span = 1) {
        grade->addWidget(new QLabel(QString::fromUtf8(rotulo), pnlVisita), linha, coluna);
        grade->addWidget(w, linha, coluna + 1, 1, span);
    };
    par("Número:", lblNumero);
    par("Data:", lblData, 2);
    ++linha;
    par("Hora de Início: ", lblHoraIni);
    par("Hora de Término: ", lblHoraFim, 2);
    ++linha;
    par("Cliente: ", lblCliente, 0, 3);
    ++linha;
    par("Cidade:", lblCidade);
    par("E-Mail: ", lblEmail, 2);
    ++linha;
    par("Fone: ", lblFone);
    par("Celular: ", lblCelular, 2);
    ++linha;
    par("Situação: ", lblSituacao);
    par("Tipo de visita:", lblTipoVisita, 2);
    ++linha;
    par("Motivo da visita: ", lblMotivoVisita, 0, 3);
    ++linha;
    par("Local:", lblLocal, 0, 3);
    ++linha;
    // This row is placed by hand because its captions are members: mostraVisita hides them or
    // changes their text, which the unnamed captions made by par do not allow.
    grade->addWidget(lblTmkt, linha, 0);
    grade->addWidget(lblTmktStatus, linha, 1);
    grade->addWidget(lblMotivo, linha, 2);
    grade->addWidget(lblMotValor, linha, 3);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);

    auto* lVisita = new QVBoxLayout(pnlVisita);
    lVisita->setContentsMargins(0, 0, 0, 0);
    lVisita->addLayout(grade);
    lVisita->addWidget(new QLabel(QStringLiteral("Descrição da visita:"), pnlVisita));
    lVisita->addWidget(memDescricao, 1);
    lVisita->addWidget(new QLabel(QStringLiteral("Observação após fechamento da visita:"), pnlVisita));
    lVisita->addWidget(memObsPosVisita, 1);
    lVisita->addWidget(lblRota);
    lVisita->addWidget(lblAprovada);

    pnlRelacionados = NovoWidget<QGroupBox>(this, "pnlRelacionados");
    pnlRelacionados->setTitle(QStringLiteral("Agendamentos relacionados"));
    grdRelacionados = NovoWidget<QTableView>(pnlRelacionados, "grdRelacionados");
    corvane::db::DatasetModel* modelo = PreparaGrade(grdRelacionados, fDados->cdsRelacionados, false);
    modelo->setColumns({QStringLiteral("CODHIST"), QStringLiteral("DATAHISTORICO"), QStringLiteral("HORA_INI"),
                        QStringLiteral("HORA_FIM"), QStringLiteral("TIPOCONTATO")});
    lblDetSituacao = valor(pnlRelacionados, "lblDetSituacao");
    lblDetVendedor = valor(pnlRelacionados, "lblDetVendedor");
    lblDetMotivo = valor(pnlRelacionados, "lblDetMotivo");
    memDetDescricao = memo(pnlRelacionados, "memDetDescricao");
    memDetObservacao = memo(pnlRelacionados, "memDetObservacao");
    auto* detalhe = new QFormLayout;
    detalhe->addRow(QStringLiteral("Situação"), lblDetSituacao);
    detalhe->addRow(QStringLiteral("Vendedor"), lblDetVendedor);
    detalhe->addRow(QStringLiteral("Motivo da Visita"), lblDetMotivo);
    detalhe->addRow(QStringLiteral("Descrição da Visita"), memDetDescricao);
    detalhe->addRow(QStringLiteral("Observação após fechamento da visita"), memDetObservacao);
    auto* lRelacionados = new QVBoxLayout(pnlRelacionados);
    lRelacionados->addWidget(grdRelacionados, 1);
    lRelacionados->addLayout(detalhe);

    btnAprova = NovoWidget<QPushButton>(this, "btnAprova");
    btnAprova->setText(QStringLiteral(" Visualizar Histórico de Aprovação"));
    btnFechar = NovoWidget<QPushButton>(this, "btnFechar");
    btnFechar->setText(QStringLiteral(" Fechar"));
    for (QPushButton* b : {btnAprova, btnFechar})
        b->setAutoDefault(false);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(pnlVisita, 0);
    corpo->addWidget(pnlRelacionados, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAprova);
    botoes->addWidget(btnFechar);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo, 1);
    layout->addLayout(botoes);
    // 586 - 24 gives a fixed 562 pixels for the visit. In the 1024-pixel layout this column keeps
    // its width, and the space left after margins goes to the related visits.
    pnlVisita->setFixedWidth(kLarguraEstreita - 24);

    connect(btnAprova, &QPushButton::clicked, this, &TfrmVisualizaAgendamento::btnAprovaClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    // Moving through the grid changes the current record, and the detail fields below it are then
    // filled again.
    connect(fDados->cdsRelacionados, &corvane::db::Dataset::recordChanged, this,
            &TfrmVisualizaAgendamento::mostraDetalhe);

    // The data is opened here and not at the first show because the width and the visibility of
    // the second panel depend on what it finds.
    ExecutaAcaoDataset([&] { fDados->Abre(CodHist); });
    // narrow unless the visit belongs to a chain of reschedulings
    const bool relacionados = fDados->PossuiRelacionados();
    pnlRelacionados->setVisible(relacionados);
    // The panel has just been shown or hidden; activating the layout makes it recalculate, so that
    // sizeHint gives a height for the widgets really visible.
    layout->activate();
    resize(relacionados ? kLarguraLarga : kLarguraEstreita, sizeHint().height());
}

TfrmVisualizaAgendamento::~TfrmVisualizaAgendamento()
{
    // Clears the global pointer only if it still refers to this window; another one may have been
    // opened since and taken its place.
    if (frmVisualizaAgendamento == this)
        frmVisualizaAgendamento = nullptr;
}

void TfrmVisualizaAgendamento::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later show events leave the form as it is, so the visit is filled in once per window.
    if (fMostrado)
        return;
    fMostrado = true;
    ExecutaAcaoDataset([this] { mostraVisita(); });
}

// Loads the related visits, fills their detail panel and then the visit itself. If the visit was
// not found it stops before reading any field, and the labels stay empty.
void TfrmVisualizaAgendamento::mostraVisita()
{
    const Query& r = *fDados->qryResumo;
    if (fDados->PossuiRelacionados())
        fDados->CarregaRelacionados();
    mostraDetalhe();
    if (!fDados->Encontrado())
        return;

    lblNumero->setText(texto(r, "CODHIST"));
    lblData->setText(r.field(QStringLiteral("DATAHISTORICO")).asDate().toString(QStringLiteral("dd/MM/yyyy")));
    lblHoraIni->setText(hora(r, "HORA_INI"));
    lblHoraFim->setText(hora(r, "HORA_FIM"));
    lblCliente->setText(texto(r, "NOMECLI"));
    lblCidade->setText(texto(r, "MUNICCOBCLI"));
    lblFone->setText(FormataCampo(r.field(QStringLiteral("FONECOBCLI")).asString(), 0));
    lblCelular->setText(FormataCampo(r.field(QStringLiteral("CELCOBCLI")).asString(), 4));
    lblEmail->setText(texto(r, "EMAILCOBCLI"));
    lblSituacao->setText(texto(r, "STARESUMO"));
    lblTipoVisita->setText(texto(r, "TIPOCONTATO"));
    lblMotivoVisita->setText(texto(r, "DESMOT"));
    lblLocal->setText(texto(r, "PROPRIEDADE"));
    memDescricao->setPlainText(linhas(texto(r, "HISTORICO")));

    const bool tmkt = fDados->MostraTelemarketing();
    // The whole telemarketing row appears or disappears together, captions included.
    for (QWidget* w : std::initializer_list<QWidget*>{lblTmkt, lblTmktStatus, lblMotivo, lblMotValor})
        w->setVisible(tmkt);
    lblTmktStatus->setText(texto(r, "STATUSTMKT"));
    // The same pair of labels serves two cases: a positive contact shows the billing value, any
    // other shows the reason for the loss.
    if (fDados->TelemarketingPositivo()) {
        lblMotivo->setText(QStringLiteral("Valor Faturamento:"));
        lblMotValor->setText(texto(r, "VLR_FATURAMENTO"));
    } else {
        lblMotivo->setText(QStringLiteral("Motivo:"));
        lblMotValor->setText(texto(r, "DESMOTPERDA"));
    }
    // Stored before the memo is filled because eventFilter compares the two. Turning carriage
    // returns into line feeds matters here: toPlainText returns line feeds, so an unconverted text
    // would differ at each click and be loaded again every time.
    fObservacao = linhas(fDados->ObservacaoComposta());
    memObsPosVisita->setPlainText(fObservacao);

    const QString rota = fDados->NomeRota();
    // Visibility depends on the route code and the wording on its name. A visit with a code but no
    // name still shows the sentence, without a trailing space.
    lblRota->setVisible(!r.field(QStringLiteral("CODROTA")).isNull());
    lblRota->setText(QStringLiteral("Esse agendamento foi lançado utilizando a rota") +
                     (rota.isEmpty() ? QString() : QStringLiteral(" ") + rota));

    // Tag must already hold the caller's value, 0 from the modeless function and 1 from the modal
    // one. The returned state sets the text, its colour and whether the approval history button is
    // offered.
    const TEstadoAprovacaoVisita estado = fDados->EstadoAprovacao(Tag);
    lblAprovada->setVisible(estado.Visivel);
    lblAprovada->setText(estado.Texto);
    lblAprovada->setStyleSheet(estado.Verde ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
    btnAprova->setVisible(estado.BotaoAprova);
}

// Serves both the first fill and each move in the grid. With the detail query closed or empty,
// every field is blanked, so the values of the previously selected visit do not remain on screen.
void TfrmVisualizaAgendamento::mostraDetalhe()
{
    const Query& d = *fDados->qryDetalhes;
    const bool linha = d.active() && !d.isEmpty();
    lblDetSituacao->setText(linha ? texto(d, "STARESUMO") : QString());
    lblDetVendedor->setText(linha ? texto(d, "NOMEVENDEDOR") : QString());
    lblDetMotivo->setText(linha ? texto(d, "DESMOT") : QString());
    memDetDescricao->setPlainText(linha ? linhas(texto(d, "HISTORICO")) : QString());
    memDetObservacao->setPlainText(linha ? linhas(texto(d, "OBSPOSVISITA")) : QString());
}

// Puts the composed notes back if the memo's text has changed when it loses focus or is clicked.
// Equal text is left alone, because setPlainText would drop the cursor position and selection. The
// event then goes on to the base class and is not swallowed here.
bool TfrmVisualizaAgendamento::eventFilter(QObject* watched, QEvent* event)
{
    // the composed notes stay in the memo when it is left or clicked
    if ((watched == memObsPosVisita || watched == memObsPosVisita->viewport()) &&
        (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress) &&
        memObsPosVisita->toPlainText() != fObservacao)
        memObsPosVisita->setPlainText(fObservacao);
    return QDialog::eventFilter(watched, event);
}

void TfrmVisualizaAgendamento::btnAprovaClick()
{
    // When the visit was not found, mostraVisita returns before setting this button's visibility,
    // so it can still be clicked; there is then no date to pass on.
    if (!fDados->Encontrado())
        return;
    MostraAprovacaoDaVisita(this, fDados->CodHist(),
                            fDados->qryResumo->field(QStringLiteral("DATAHISTORICO")).asDate());
}

// Opens the visit in an independent window. If the construction does not complete, the function
// returns without touching the global pointer, which may still refer to an earlier window.
void MostraVisualizacaoAgendamento(qint64 CodHist)
{
    TfrmVisualizaAgendamento* form = nullptr;
    if (!ExecutaAcaoDataset([&] { form = new TfrmVisualizaAgendamento(CodHist); }))
        return;
    frmVisualizaAgendamento = form;
    // Set before show, since the first show event reads it for the approval state.
    form->Tag = 0;
    form->show();
}

void MostraVisualizacaoAgendamentoModal(QWidget* Dono, qint64 CodHist)
{
    TfrmVisualizaAgendamento* form = nullptr;
    // Dono becomes the parent, so the dialog stays above that window and blocks it while open.
    if (!ExecutaAcaoDataset([&] { form = new TfrmVisualizaAgendamento(CodHist, Dono); }))
        return;
    frmVisualizaAgendamento = form;
    form->Tag = 1;
    form->exec(); // deletes itself when closed
}

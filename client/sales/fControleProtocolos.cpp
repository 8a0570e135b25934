/*
 * Shows the after-sales protocols with their occurrences, days by status and summaries, and starts
 * the answers and reports on them. The data and the rules sit in the data module m_dm; this window
 * binds grids to its datasets and turns clicks into calls on it. Those calls pass through executa,
 * which first copies the period on screen into the module and then shows any failure as a message.
 * Loading therefore needs the date widgets to exist, which is why the constructor loads the list
 * as its last step.
 */
#include "fControleProtocolos.h"

#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "FRelProtocolos.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "MemTable.h"
#include "Query.h"
#include "Report.h"
#include "uDmProtocolos.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// Points to the window created last, or is null once that one is destroyed.
TfrmControleProtocolos* frmControleProtocolos = nullptr;

namespace {

struct Coluna {
    const char* campo;
    const char* legenda;
};

// Takes the base Dataset, so it serves the queries and the memory table of the summary alike. The
// columns appear in the order given, and the list is read only during the call, so a braced
// temporary will do.
QTableView* grade(QWidget* pai, const char* nome, corvane::db::Dataset* dados, std::initializer_list<Coluna> colunas)
{
    QStringList nomes;
    for (const Coluna& c : colunas) {
        nomes << QString::fromLatin1(c.campo);
        dados->declareField(QString::fromLatin1(c.campo)).setDisplayLabel(QString::fromUtf8(c.legenda));
    }
    // The model is a child of the window and not of the grid, so it lasts as long as the window
    // does.
    auto* modelo = new corvane::db::DatasetModel(dados, pai);
    modelo->setColumns(nomes);
    auto* g = new QTableView(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    new corvane::DatasetGridBinding(g, modelo);
    return g;
}

// Putting the content into the layout makes the box its parent, whichever parent it was created
// with.
QGroupBox* caixa(QWidget* pai, const QString& titulo, QWidget* conteudo)
{
    auto* g = new QGroupBox(titulo, pai);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(conteudo);
    return g;
}

} // namespace

// The data module is obtained first, in the initialiser list, because the grids are built on its
// datasets. It is given qApp and not this window as its argument, and the destructor leaves it
// alone.
TfrmControleProtocolos::TfrmControleProtocolos(QWidget* parent)
    : QWidget(parent, Qt::Window), m_dm(*CriaDmProtocolos(qApp))
{
    setObjectName(QStringLiteral("frmControleProtocolos"));
    setWindowTitle(QStringLiteral("PDPV - Protocolos de Documentação de Pós Venda"));
    // Closing deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1180, 700);
    frmControleProtocolos = this;

    ckFiltraDataGO = new QCheckBox(QStringLiteral("Data de geração"), this);
    ckFiltraDataGO->setObjectName(QStringLiteral("ckFiltraDataGO"));
    const QDate hoje = QDate::currentDate();
    // The period starts as the current month so far, for example 1 to 17 May when opened on 17
    // May. It counts only while the box is ticked, and the box starts unticked.
    edtDataIGO = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), this);
    edtDataIGO->setObjectName(QStringLiteral("edtDataIGO"));
    edtDataFGO = new QDateEdit(hoje, this);
    edtDataFGO->setObjectName(QStringLiteral("edtDataFGO"));
    for (QDateEdit* e : {edtDataIGO, edtDataFGO}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));

    grdProtocolo = grade(this, "grdProtocolo", m_dm.qryProtocolo,
                         {{"CODPROTOCOLO", "Protocolo"}, {"DATAGERACAO", "Data"}, {"CODPEDIDO", "Pedido"},
                          {"NOMECLI", "Cliente"}, {"NOMEVENDEDOR", "Vendedor"}, {"DESCRICAO", "Status"},
                          {"PREVISAO", "Previsão"}, {"ULTIMAOCO", "Última ocorrência"}, {"NOME", "Banco"},
                          {"DESTIPOFIM", "Tipo financiamento"}, {"NUMREFERENCIA", "Referência"},
                          {"NOMEEMP", "Empresa"}});
    // Labels belong to the dataset, so DESCRICAO can read "Comentários" here and "Status" in the
    // other grids.
    grdOcorrencia = grade(this, "grdOcorrencia", m_dm.qryOcorrencia,
                          {{"OCORRENCIA", "Ocorrência"}, {"NOMECOMPUSU", "Usuário"}, {"DIASOCO", "Dias"},
                           {"PRAZO", "Ultrapassou o prazo"}, {"PREVISAO", "Previsão"}, {"DESCRICAO", "Comentários"}});
    grdTotalOcorrencia = grade(this, "grdTotalOcorrencia", m_dm.qryTotalOcorrencia,
                               {{"DESCRICAO", "Status"}, {"TOTAL", "Dias"}, {"PRAZO", "Ultrapassou o prazo"}});
    grdContProtocolo = grade(this, "grdContProtocolo", m_dm.qryContProtocolo, {{"DESCRICAO", "Status"}, {"QTD", "Qtde."}});
    grdResumo = grade(this, "grdResumo", m_dm.memResumo, {{"TIPO", "Tipo"}, {"QTD", "Qtde."}, {"PERC", "%"}});

    pmFiltroCont = new QMenu(this);
    pmFiltroCont->setObjectName(QStringLiteral("pmFiltroCont"));
    // The text passed to executa names the process in the error message; it does not select what
    // is run.
    pmFiltroCont->addAction(QStringLiteral("Filtrar pelo status selecionado"), this, [this] {
        executa(QStringLiteral("Filtrarpelostatusselecionado1Click"), [this] { m_dm.Filtrarpelostatusselecionado1Click(); });
    });
    pmFiltroCont->addAction(QStringLiteral("Mostrar todos os protocolos"), this, [this] {
        executa(QStringLiteral("Mostrartodososprotocolos1Click"), [this] { m_dm.Mostrartodososprotocolos1Click(); });
    });
    pmResumo = new QMenu(this);
    pmResumo->setObjectName(QStringLiteral("pmResumo"));
    pmResumo->addAction(QStringLiteral("Filtrar pelo ítem selecionado"), this, [this] {
        executa(QStringLiteral("Filtrarpelotemselecionado1Click"), [this] { m_dm.Filtrarpelotemselecionado1Click(); });
    });
    pmResumo->addAction(QStringLiteral("Mostrar todos os protocolos"), this, [this] {
        executa(QStringLiteral("Mostrartodososprotocolos2Click"), [this] { m_dm.Mostrartodososprotocolos2Click(); });
    });
    // Ties each summary grid to its own menu. The lambda copies both pointers because it outlives
    // the loop.
    for (auto [g, menu] : {std::pair{grdContProtocolo, pmFiltroCont}, std::pair{grdResumo, pmResumo}}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area such as a table view, Qt gives this position relative to the viewport,
        // so mapping it from the grid itself would shift the menu by the height of the header.
        connect(g, &QWidget::customContextMenuRequested, this,
                [g, menu](const QPoint& p) { menu->popup(g->viewport()->mapToGlobal(p)); });
    }

    btnResponderOcorrencia = new QPushButton(QStringLiteral("Responder ocorrência"), this);
    btnResponderOcorrencia->setObjectName(QStringLiteral("btnResponderOcorrencia"));
    // Only the value "S" hides the button; an empty or different value leaves it visible. It is
    // read once, so a change shows up in the next window opened.
    btnResponderOcorrencia->setVisible(ValorRecursoUsuario(QStringLiteral("BLOQRESPPDPV")) != u"S");
    btnSintetico = new QPushButton(QStringLiteral("Sintético"), this);
    btnSintetico->setObjectName(QStringLiteral("btnSintetico"));
    btnAnalitico = new QPushButton(QStringLiteral("Analítico"), this);
    btnAnalitico->setObjectName(QStringLiteral("btnAnalitico"));

    auto* filtro = new QHBoxLayout;
    filtro->addWidget(ckFiltraDataGO);
    filtro->addWidget(edtDataIGO);
    filtro->addWidget(new QLabel(QStringLiteral("a"), this));
    filtro->addWidget(edtDataFGO);
    filtro->addWidget(btnAtualizar);
    filtro->addStretch();
    filtro->addWidget(btnResponderOcorrencia);
    filtro->addWidget(btnSintetico);
    filtro->addWidget(btnAnalitico);

    auto* direita = new QSplitter(Qt::Vertical, this);
    direita->addWidget(caixa(this, QStringLiteral("Protocolos por Status"), grdContProtocolo));
    direita->addWidget(caixa(this, QStringLiteral("Resumo Geral"), grdResumo));
    auto* baixo = new QSplitter(Qt::Horizontal, this);
    baixo->addWidget(caixa(this, QStringLiteral("Ocorrências"), grdOcorrencia));
    baixo->addWidget(caixa(this, QStringLiteral("Dias por status"), grdTotalOcorrencia));
    // Gives extra width to the occurrences, whose comments need it more than the short table of
    // days.
    baixo->setStretchFactor(0, 3);
    auto* esquerda = new QSplitter(Qt::Vertical, this);
    esquerda->addWidget(caixa(this, QStringLiteral("Protocolos"), grdProtocolo));
    esquerda->addWidget(baixo);
    auto* centro = new QSplitter(Qt::Horizontal, this);
    centro->addWidget(esquerda);
    // The protocol side takes most of the extra width and the summaries the rest.
    centro->addWidget(direita);
    centro->setStretchFactor(0, 4);
    centro->setStretchFactor(1, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(filtro);
    l->addWidget(centro, 1);

    // A plain lambda drops the signal's checked argument, which the method does not take.
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { CarregaAbertos(); });
    connect(btnResponderOcorrencia, &QPushButton::clicked, this, [this] { btnResponderOcorrenciaClick(); });
    connect(btnSintetico, &QPushButton::clicked, this, [this] { btnSinteticoClick(); });
    connect(btnAnalitico, &QPushButton::clicked, this, [this] { btnAnaliticoClick(); });
    // Comes last because it reads the date widgets and fills the grids. Errors derived from
    // std::exception are shown by executa, so they do not stop the window from opening.
    CarregaAbertos();
}

// Clears the pointer only while it still refers to this window; a newer one may have replaced it.
TfrmControleProtocolos::~TfrmControleProtocolos()
{
    if (frmControleProtocolos == this)
        frmControleProtocolos = nullptr;
}

// Common path of the window's actions. The period is refreshed before each one, so a date changed
// on screen takes effect without a separate step. Exceptions of types other than the two caught
// here go on to the caller.
void TfrmControleProtocolos::executa(const QString& processo, const std::function<void()>& acao)
{
    try {
        lePeriodo();
        // The module's own exception carries a text meant for the user and is shown as a plain
        // notice. It has its own handler ahead of the general one, which reports the failure
        // together with the process name.
        acao();
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("dmProtocolos"), processo, QString::fromUtf8(e.what()));
    }
}

// Copies the box and both dates together, so the module never holds a period that mixes old and
// new values. It overwrites whatever the module held, including a change made by CarregaProtocolo.
void TfrmControleProtocolos::lePeriodo()
{
    m_dm.Periodo = TPeriodoProtocolos{ckFiltraDataGO->isChecked(), edtDataIGO->date(), edtDataFGO->date()};
}

// Loads the list with no protocol number. The final true sets it apart from CarregaProtocolo,
// which passes false there.
void TfrmControleProtocolos::CarregaAbertos()
{
    executa(QStringLiteral("CarregaProtocolos"), [this] {
        m_dm.CarregaProtocolos(0, 0, {}, {}, {}, {}, {}, {}, {}, QString(), true);
    });
}

// Loads a single protocol by its number, for callers that already know which one they want.
void TfrmControleProtocolos::CarregaProtocolo(int Protocolo)
{
    executa(QStringLiteral("CarregaProtocolos"), [this, Protocolo] {
        // This has to be inside the action: executa has just copied the period from the screen, so
        // switching it off earlier would be undone. With the box ticked for May, a protocol from
        // March is still found. The box itself is not changed, and the next action reads it again.
        m_dm.Periodo.Ativo = false; // the protocol whatever its date
        m_dm.CarregaProtocolos(Protocolo, {}, {}, {}, {}, {}, {}, {}, {}, QString(), false);
    });
}

void TfrmControleProtocolos::btnResponderOcorrenciaClick()
{
    executa(QStringLiteral("ResponderOcorrencia"), [this] { m_dm.ResponderOcorrencia(); });
}

void TfrmControleProtocolos::btnSinteticoClick()
{
    executa(QStringLiteral("rvProtocolos"), [this] {
        // The text printed on the report, with both dates in the same day, month, year form as the
        // editors.
        const QString periodo = edtDataIGO->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                                edtDataFGO->date().toString(QStringLiteral("dd/MM/yyyy"));
        m_dm.RelatorioSintetico(QStringLiteral("Relatório Sintético de Protocolos"), periodo).execute();
    });
}

void TfrmControleProtocolos::btnAnaliticoClick()
{
    executa(QStringLiteral("RelProtocolos"), [this] {
        // The report is a local object that lasts only for this call, so it must be filled before
        // Visualiza and nothing may keep a pointer to it afterwards.
        TfrmRelProtocolos rel(nullptr, m_dm);
        // Both memos are filled from the datasets behind the two summary grids, so the report
        // repeats the figures on screen instead of querying for them again here.
        rel.PreencheMemosStatus(*m_dm.qryContProtocolo);
        rel.PreencheMemoGeral(*m_dm.memResumo);
        rel.Visualiza(this);
    });
}

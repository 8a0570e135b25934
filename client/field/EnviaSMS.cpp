/*
 * Gathers recipients in the memory table of TdmEnviaSMS and drives sending, exporting and phone
 * list generation from one window. Recipients come in through AdicionaClientes for a list of codes
 * or through the "+" button, and both end in InsereClienteTelefone, which also refreshes the count
 * in the status bar. The grid shows that same table, and selecting a row moves the table's current
 * record, which the "-" button then removes. During a send, fEnviando and habilita keep the window
 * open and its inputs locked, while signals of the data module feed the status text and the
 * progress bar.
 */
#include "EnviaSMS.h"

#include "AguardeProgresso.h"
#include "BuscaPadraoSQL.h"
#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "Field.h"
#include "FuncoesMensagem.h"
#include "FuncoesQueryTela.h"
#include "ListaCodigos.h"
#include "MemTable.h"
#include "Query.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"
#include "uDmEnviaSMS.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Turns null by itself when the form is destroyed, which lets Cria tell an open form from a closed
// one.
QPointer<TFrmEnviaSMS> FrmEnviaSMS;

namespace {

// Rows that will not be sent in red; the number with the mobile mask.
class ModeloDestinatarios : public QIdentityProxyModel {
public:
    // Keeps a plain pointer to the table, so the table has to outlive the model. The form meets
    // this by handing over a table of its own data module.
    ModeloDestinatarios(corvane::db::MemTable* tabela, QObject* parent)
        : QIdentityProxyModel(parent)
        , m_tabela(tabela)
    {
    }
    // Overrides the text colour alone; other roles, and rows whose ENVIAR is true, go to the
    // source model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole) {
            // The proxy neither sorts nor filters, so the row of the index is also the row in the
            // table. A model that reorders rows would need a mapping here.
            const int enviar = m_tabela->field("ENVIAR").index();
            if (!m_tabela->valueAt(index.row(), enviar).toBool())
                return QColor(Qt::red);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    corvane::db::MemTable* m_tabela;
};

} // namespace

// The data module is created first because Criticas is a reference to a counter inside it. As a
// child of the window it is destroyed along with it.
TFrmEnviaSMS::TFrmEnviaSMS(bool /*Aniversario*/, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , dm(new TdmEnviaSMS(this))
    , Criticas(dm->Criticas)
{
    setObjectName(QStringLiteral("FrmEnviaSMS"));
    setWindowTitle(QStringLiteral("Envio de SMS"));
    // Closing destroys the window, so a caller that kept a pointer has to go through FrmEnviaSMS
    // or Cria again.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 560);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Mensagem"), this));
    mmMensagem = new QPlainTextEdit(this);
    mmMensagem->setObjectName(QStringLiteral("mmMensagem"));
    mmMensagem->setMaximumHeight(120);
    layout->addWidget(mmMensagem);
    layout->addWidget(new QLabel(QStringLiteral("Caracteres especiais não são suportados pela rotina de SMS, por isso ao "
                                                "criar a mensagem, retire os acentos das palavras."),
                                 this));

    auto* cabGrade = new QHBoxLayout;
    cabGrade->addWidget(new QLabel(QStringLiteral("Destinatários"), this), 1);
    cxButton1 = new QPushButton(QStringLiteral("+"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setToolTip(QStringLiteral("Adicionar destinatário"));
    cxButton2 = new QPushButton(QStringLiteral("-"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setToolTip(QStringLiteral("Remover destinatário"));
    cabGrade->addWidget(cxButton1);
    cabGrade->addWidget(cxButton2);
    layout->addLayout(cabGrade);

    grdNomes = new QTableView(this);
    grdNomes->setObjectName(QStringLiteral("grdNomes"));
    auto* modelo = new corvane::db::DatasetModel(dm->memDestinatarios, grdNomes);
    auto* cores = new ModeloDestinatarios(dm->memDestinatarios, grdNomes);
    // The chain is table, DatasetModel, colour proxy, view. Both models are children of the grid
    // and go away with it.
    cores->setSourceModel(modelo);
    grdNomes->setModel(cores);
    grdNomes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdNomes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdNomes->horizontalHeader()->setStretchLastSection(true);
    grdNomes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdNomes, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("Exportar consulta")), &QAction::triggered, this,
                &TFrmEnviaSMS::ExportaResumoEnvio);
        menu.exec(grdNomes->viewport()->mapToGlobal(p));
    });
    // Has to come after setModel, which gives the view a new selection model; a connection made
    // earlier would stay with the old one. Record numbers start at 1, so grid row 0 becomes record
    // 1.
    connect(grdNomes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                if (atual.isValid())
                    dm->memDestinatarios->setRecNo(atual.row() + 1);
            });
    layout->addWidget(grdNomes, 1);
    layout->addWidget(new QLabel(QStringLiteral("* Clientes marcados em vermelho não receberão SMS."), this));

    auto* botoes = new QHBoxLayout;
    btnEnviar = new QPushButton(QStringLiteral("Enviar"), this);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    btnGerarTelefones = new QPushButton(QStringLiteral("Gerar Telefones"), this);
    btnGerarTelefones->setObjectName(QStringLiteral("btnGerarTelefones"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar envio"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Enabled only during a send; habilita keeps it opposite to the other buttons.
    btnCancelar->setEnabled(false);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addWidget(btnEnviar);
    botoes->addWidget(btnGerarTelefones);
    botoes->addStretch(1);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);

    auto* status = new QHBoxLayout;
    stbPainel0 = new QLabel(this);
    stbPainel0->setObjectName(QStringLiteral("stbPainel0"));
    stbProgresso = new QProgressBar(this);
    stbProgresso->setObjectName(QStringLiteral("stbProgresso"));
    status->addWidget(stbPainel0, 1);
    status->addWidget(stbProgresso, 1);
    layout->addLayout(status);

    connect(btnEnviar, &QPushButton::clicked, this, &TFrmEnviaSMS::btnEnviarClick);
    connect(btnGerarTelefones, &QPushButton::clicked, this, &TFrmEnviaSMS::btnGerarTelefonesClick);
    connect(cxButton1, &QPushButton::clicked, this, &TFrmEnviaSMS::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TFrmEnviaSMS::cxButton2Click);
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);
    connect(btnCancelar, &QPushButton::clicked, dm, &TdmEnviaSMS::Cancelar);
    connect(dm, &TdmEnviaSMS::Status, stbPainel0, &QLabel::setText);
    // The bar's range is set to the number of recipients before a send, so the row number can be
    // used as its value directly. The second argument of the signal is not needed.
    connect(dm, &TdmEnviaSMS::Progresso, stbProgresso, [this](int linha, int) { stbProgresso->setValue(linha); });
}

TFrmEnviaSMS::~TFrmEnviaSMS() = default;

// Parent counts only when a form is created; an already open form keeps the parent it has. The
// counter is cleared for a new form only, so calling this again does not lose what an open one has
// counted.
TFrmEnviaSMS* TFrmEnviaSMS::Cria(QWidget* parent)
{
    if (!FrmEnviaSMS) {
        FrmEnviaSMS = new TFrmEnviaSMS(false, parent);
        FrmEnviaSMS->Criticas = 0;
    }
    return FrmEnviaSMS;
}

void TFrmEnviaSMS::InsereClienteTelefone(int CodCli, const QString& Nome, const QString& Telefone)
{
    dm->InsereClienteTelefone(CodCli, Nome, Telefone);
    mostraQuantidade();
}

bool TFrmEnviaSMS::AdicionaClientes(const QString& Codigos)
{
    // A text that is not a list of codes stops here, before any query is built from it.
    const auto codigos = ListaCodigos(Codigos);
    if (!codigos)
        return false;
    corvane::db::Query q(dmConexoes->MyConnection1());
    q.setSql(QStringLiteral("SELECT CODCLI, NOMECLI, CELCOBCLI, RECSMS FROM TABCLIENTE WHERE ") +
             CondicaoLista(q, QStringLiteral("CODCLI"), *codigos));
    q.open();
    TFrmAguardeProgresso progresso(QStringLiteral("Gerando lista de telefones..."), q.recordCount(), 0);
    progresso.show();
    // The bar advances for skipped customers as well, since its total is the number of rows read
    // and not the number accepted. With ten rows and three accepted it still runs to ten.
    for (q.first(); !q.eof(); q.next()) {
        if (q.field("RECSMS").asString() == u"S")
            InsereClienteTelefone(q.field("CODCLI").asInt(), q.field("NOMECLI").asString(), q.field("CELCOBCLI").asString());
        progresso.AlimentaBarraProgresso(q.recNo());
    }
    // True means the list was readable, not that somebody was added: customers whose RECSMS is
    // other than "S" are passed over silently.
    return true;
}

void TFrmEnviaSMS::mostraQuantidade()
{
    stbPainel0->setText(QStringLiteral("SMSs a enviar: %1").arg(dm->memDestinatarios->recordCount()));
}

// Recipients may have been added before the window was shown, so the count is written again here.
void TFrmEnviaSMS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    mostraQuantidade();
}

void TFrmEnviaSMS::closeEvent(QCloseEvent* event)
{
    // The window deletes itself on close, and btnEnviarClick still uses its widgets once
    // EnviaMensagensSMS returns. The close is therefore refused until the send has ended;
    // cancelling is the way to end it early.
    if (fEnviando) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The grid is left out on purpose of the locked widgets, so the list can still be scrolled during
// a send.
void TFrmEnviaSMS::habilita(bool sim)
{
    for (QWidget* w : std::initializer_list<QWidget*>{mmMensagem, cxButton1, cxButton2, btnEnviar, btnGerarTelefones, btnFechar})
        w->setEnabled(sim);
    btnCancelar->setEnabled(!sim);
}

void TFrmEnviaSMS::btnEnviarClick()
{
    // Guards against a second send starting while the first is still running.
    if (fEnviando)
        return;
    TContaSMS conta;
    // The account is loaded before anything is locked, so a failure here can simply return and
    // leave the window usable.
    try {
        conta = dm->CarregaConta(gCodUsuario);
    } catch (const RIZAVADOVuveduduz& e) {
        ErroExcecao(e.Message(), e);
        return;
    }
    fEnviando = true;
    habilita(false);
    // Must match the row numbers the Progresso signal reports; 25 recipients give a range of 0 to
    // 25.
    stbProgresso->setRange(0, dm->memDestinatarios->recordCount());
    stbProgresso->setValue(0);
    TResumoEnvioSMS resumo;
    // An exception is turned into an interrupted result instead of leaving the method. Otherwise
    // habilita(true) would be skipped, and fEnviando would stay set and block closing for good.
    try {
        resumo = dm->EnviaMensagensSMS(conta, mmMensagem->toPlainText());
    } catch (const std::exception& e) {
        resumo.Interrompido = true;
        resumo.Erro = QString::fromUtf8(e.what());
    }
    // The window is unlocked before the message boxes below, since nothing is being sent by then.
    habilita(true);
    fEnviando = false;
    if (resumo.Interrompido)
        MostraErroProcesso(QStringLiteral("Envio de SMS"), QStringLiteral("EnviaMensagensSMS"),
                           QStringLiteral("O envio foi interrompido: ") + resumo.Erro +
                               QStringLiteral(". Os destinatários não enviados recebem a mensagem ao clicar em "
                                              "\"Enviar\" novamente."));
    if (Confirma(QStringLiteral("Envio concluído. Deseja exportar um resumo do processo para uma planilha do Excel?")))
        ExportaResumoEnvio();
    Informa(QStringLiteral("Para consultar a situação das mensagens enviadas, acesse o site da contele através do "
                           "endereço ") +
            dm->Configuracao(ConfiguracoesSMS::SITEGATEWAY));
    stbPainel0->setText(QStringLiteral("Concluído"));
}

// Shared by the grid's context menu and the end of a send. Errors are reported here, so neither
// caller has to handle them.
void TFrmEnviaSMS::ExportaResumoEnvio()
{
    try {
        ExportaConsulta(grdNomes, 0);
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Não foi possível exportar o resumo."), e);
    }
}

void TFrmEnviaSMS::btnGerarTelefonesClick()
{
    const QString escolhido = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("CSV (*.csv)"));
    // The file dialog returns an empty name when the user cancels.
    if (escolhido.isEmpty()) {
        Aviso(QStringLiteral("Operação Cancelada"));
        return;
    }
    GerarTelefones(escolhido);
}

// Kept apart from the file dialog so that a caller that already has a path can use it directly.
void TFrmEnviaSMS::GerarTelefones(const QString& Escolhido)
{
    QPair<int, int> contagem;
    {
        // The block ends before the result message, which destroys the progress window first.
        // Override cursors form a stack, so each way out of the block has to restore this one
        // exactly once.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TFrmAguardeProgresso progresso(QStringLiteral("Gerando lista CSV de telefones..."),
                                       dm->memDestinatarios->recordCount(), 0);
        progresso.show();
        const auto conexao = connect(dm, &TdmEnviaSMS::Progresso, &progresso,
                                     [&progresso](int linha, int) { progresso.AlimentaBarraProgresso(linha); });
        try {
            contagem = dm->GeraListaTelefones(NomeArquivoCsv(Escolhido));
        } catch (const std::exception& e) {
            // The wait cursor is removed before the error box opens, so the user does not face a
            // dialog with a busy pointer.
            disconnect(conexao);
            QApplication::restoreOverrideCursor();
            ErroExcecao(QStringLiteral("Não foi possível gerar a lista."), e);
            return;
        }
        disconnect(conexao);
        QApplication::restoreOverrideCursor();
    }
    // The pair holds the valid numbers first and the invalid ones second.
    Aviso(QStringLiteral("Lista Gerada com Sucesso!") + "\r" + QStringLiteral("Total de Telefones Válidos: %1").arg(contagem.first) +
          "\r" + QStringLiteral("Total de Telefones Inválidos: %1").arg(contagem.second));
    if (Confirma(QStringLiteral("Deseja gerar automaticamente os apontamentos para a lista gerada?"))) {
        dm->RegistraContatosLista(mmMensagem->toPlainText());
        Aviso(QStringLiteral("Apontamentos gerados com sucesso!"));
    }
    dm->memDestinatarios->first();
}

void TFrmEnviaSMS::cxButton1Click()
{
    TFrmBuscaPadraoSQL busca(this, ppCliente);
    if (busca.exec() != QDialog::Accepted)
        return;
    // The search dialog supplies just the code; name and mobile number are read here. RECSMS is
    // not consulted on this path, unlike in AdicionaClientes.
    corvane::db::Query q(dmConexoes->MyConnection1());
    q.setSql(QStringLiteral("SELECT CODCLI, NOMECLI, CELCOBCLI FROM TABCLIENTE WHERE CODCLI = :CODCLI"));
    q.param("CODCLI").setValue(busca.RetornaValorCampo(QStringLiteral("CODCLI")));
    q.open();
    if (!q.isEmpty())
        InsereClienteTelefone(q.field("CODCLI").asInt(), q.field("NOMECLI").asString(), q.field("CELCOBCLI").asString());
}

void TFrmEnviaSMS::cxButton2Click()
{
    if (dm->memDestinatarios->isEmpty()) {
        Aviso(QStringLiteral("Não há destinarários a excluir"));
        return;
    }
    // Removes the table's current record, which the selection handler keeps in step with the grid
    // row.
    if (Confirma(QStringLiteral("Confirma exclusão?")))
        dm->memDestinatarios->remove();
    mostraQuantidade();
}

/*
 * Shows a customer's documents on two tabs, scanned images as thumbnails and other files as panels
 * with an editable description, and lets the user scan, attach, open and delete them. Atualiza is
 * the centre: it loads the current tab's rows into m_documentos and rebuilds that tab's list,
 * whose items carry an index into m_documentos. The add and delete actions end in a reload, so
 * indexes and rows stay in step. Descriptions are saved when an edit is finished, on a tab change,
 * before the panels are rebuilt and on closing. CodCli must be set before the window is first
 * shown.
 */
#include "VissualizaGrid.h"

#include "AbreNoSistema.h"
#include "AguardeProgresso.h"
#include "Digitalizador.h"
#include "EscolheTpDoc.h"
#include "FuncoesMensagem.h"
#include "FuncoesQueryFotos.h"
#include "SegundoPlano.h"
#include "Statement.h"
#include "VarGlobais.h"
#include "Visualiza.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

QPointer<TFrmVisualizaGrid> FrmVisualizaGrid;

namespace {

const QString ArquivoDigitalizado = QStringLiteral("35rDF45Ggfdf56hgH65HF.jpg");
// These two values are tab positions and must follow the order of the addTab calls in the
// constructor.
constexpr int PaginaEscaneados = 0;
constexpr int PaginaOutros = 1;
// Item data role that holds the row's index in m_documentos. It is valid until the next Atualiza,
// which replaces the rows and rebuilds the list on show.
constexpr int PapelIndice = Qt::UserRole + 1;

void erro(const QString& texto)
{
    mensagensAtuais().exibe({TipoMensagem::Erro, QStringLiteral("Erro"), texto, {}, false});
}

} // namespace

TFrmVisualizaGrid::TFrmVisualizaGrid(QWidget* parent, const QSqlDatabase& db)
    : QWidget(parent, Qt::Window)
    , m_dados(db)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmVisualizaGrid"));
    setWindowTitle(QStringLiteral("Documentos Diveros"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(880, 620);

    EscolheArquivo = [](QWidget* dono) { return QFileDialog::getOpenFileName(dono); };
    AbreNoDesktop = [](const QString& arquivo) { return AbreNoSistema(QUrl::fromLocalFile(arquivo)); };

    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Tipo de Documento: "), this));
    cbTipoDoc = new QComboBox(this);
    cbTipoDoc->setObjectName(QStringLiteral("cbTipoDoc"));
    cbTipoDoc->setMinimumWidth(220);
    topo->addWidget(cbTipoDoc);
    chkTodos = new QCheckBox(QStringLiteral("Todos"), this);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    chkTodos->setChecked(true);
    cbTipoDoc->setEnabled(false);
    topo->addWidget(chkTodos);
    topo->addStretch();
    layout->addLayout(topo);

    pgDocumentos = new QTabWidget(this);
    pgDocumentos->setObjectName(QStringLiteral("pgDocumentos"));
    lvEscaneados = new QListWidget;
    lvEscaneados->setObjectName(QStringLiteral("lvEscaneados"));
    lvEscaneados->setViewMode(QListView::IconMode);
    lvEscaneados->setIconSize({200, 200});
    lvEscaneados->setGridSize({220, 250});
    lvEscaneados->setResizeMode(QListView::Adjust);
    lvEscaneados->setMovement(QListView::Static);
    lvEscaneados->setWordWrap(true);
    lvEscaneados->setToolTip(QStringLiteral("Duplo clique para visualizar em tamanho real"));
    pgDocumentos->addTab(lvEscaneados, QStringLiteral("Documentos Escaneados"));
    lvOutros = new QListWidget;
    lvOutros->setObjectName(QStringLiteral("lvOutros"));
    lvOutros->setSpacing(4);
    pgDocumentos->addTab(lvOutros, QStringLiteral("Outros Documentos"));
    layout->addWidget(pgDocumentos, 1);

    auto* botoes = new QHBoxLayout;
    btnDigitalizar = new QPushButton(QStringLiteral("Digitalizar novo"), this);
    btnDigitalizar->setObjectName(QStringLiteral("btnDigitalizar"));
    btnInserir = new QPushButton(QStringLiteral("Inserir novo"), this);
    btnInserir->setObjectName(QStringLiteral("btnInserir"));
    btnExcluir = new QPushButton(QStringLiteral("Excluir Selecionado"), this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* b : {btnDigitalizar, btnInserir, btnExcluir})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);

    // The types are loaded before the signals are connected, so filling the combo starts no reload
    // while CodCli is still 0. The item text is the description and the item data is the code that
    // Atualiza uses as filter.
    for (const QVariantList& tipo : corvane::db::rowsSql(
             m_db, QStringLiteral("SELECT CODTIPDOC, DESTIPDOC FROM TABTIPODOCUMENTO ORDER BY DESTIPDOC")))
        cbTipoDoc->addItem(tipo.value(1).toString(), tipo.value(0));

    connect(btnDigitalizar, &QPushButton::clicked, this, &TFrmVisualizaGrid::btnDigitalizarClick);
    connect(btnInserir, &QPushButton::clicked, this, &TFrmVisualizaGrid::btnInserirClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TFrmVisualizaGrid::btnExcluirClick);
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);
    // Ticking the box drops the type filter, and clearing it applies the type currently chosen in
    // the combo; both need a reload.
    connect(chkTodos, &QCheckBox::toggled, this, [this](bool todos) {
        cbTipoDoc->setEnabled(!todos);
        Atualiza();
    });
    connect(cbTipoDoc, &QComboBox::currentIndexChanged, this, [this] {
        if (!chkTodos->isChecked())
            Atualiza();
    });
    // When this signal arrives the index is already that of the new tab, so Atualiza loads the new
    // tab's rows. Descriptions typed on the tab being left are saved first.
    connect(pgDocumentos, &QTabWidget::currentChanged, this, [this] {
        gravaDescricoes();
        Atualiza();
    });
    connect(lvEscaneados, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int i = item->data(PapelIndice).toInt();
        // The index is checked against the current rows before it is used to build the path of the
        // full-size image.
        if (i >= 0 && i < m_documentos.size())
            VisualizaFoto(gPastaFotos + m_documentos[i].Arquivo);
    });
}

TFrmVisualizaGrid::~TFrmVisualizaGrid() = default;

// Maps the tab to the document form used in the query: the second tab gives Outro, and any other
// index, -1 included, counts as Escaneado.
int TFrmVisualizaGrid::formaDaPagina() const
{
    return pgDocumentos->currentIndex() == PaginaOutros ? TDocumentoCliente::Outro : TDocumentoCliente::Escaneado;
}

void TFrmVisualizaGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can receive several show events, for example after being hidden; only the first one
    // loads the list. Loading here and not in the constructor gives the caller time to set CodCli.
    if (!m_aberto) {
        m_aberto = true;
        Atualiza();
    }
}

void TFrmVisualizaGrid::Atualiza()
{
    const QVariant tipo = chkTodos->isChecked() ? QVariant() : cbTipoDoc->currentData();
    try {
        m_documentos = m_dados.Lista(CodCli, formaDaPagina(), tipo);
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Erro ao carregar os documentos do cliente."), e);
        // After a failed load the list is rebuilt empty, so the rows of an earlier filter or tab
        // are not left on show as if they were the answer.
        m_documentos.clear();
    }
    if (formaDaPagina() == TDocumentoCliente::Escaneado)
        montaMiniaturas();
    else
        montaPaineis();
}

// Builds two parallel lists, stored names and local thumbnail paths, and then one item for each
// document. The paths come from the local folder or from a background download.
void TFrmVisualizaGrid::montaMiniaturas()
{
    QStringList nomes;
    for (const TDocumentoCliente& d : std::as_const(m_documentos))
        nomes << d.Arquivo;
    QStringList locais;
    if (gUsaPastaLocal) {
        for (const QString& nome : std::as_const(nomes)) {
            const QString caminho = CaminhoArquivoImagem(gPastaMiniaturas, nome);
            // A missing thumbnail still adds an empty path. Skipping it would shift the later
            // paths: with the second of three files missing, the third picture would appear on the
            // second document.
            locais << (QFileInfo(caminho).isFile() ? caminho : QString());
        }
    } else {
        locais = BaixarArquivosSegundoPlano(nomes, QStringLiteral("M"));
    }

    lvEscaneados->clear();
    for (int i = 0; i < m_documentos.size(); ++i) {
        auto* item = new QListWidgetItem(lvEscaneados);
        // value(i) gives an empty path when the list is shorter than the documents. The pixmap is
        // then null and the item reads "Sem Imagem", unless the document has a description, which
        // replaces that text below.
        const QPixmap miniatura(locais.value(i));
        if (miniatura.isNull())
            item->setText(QStringLiteral("Sem Imagem"));
        else
            item->setIcon(QIcon(miniatura));
        if (!m_documentos[i].DesDoc.isEmpty())
            item->setText(m_documentos[i].DesDoc);
        item->setToolTip(m_documentos[i].DesDoc);
        item->setData(PapelIndice, i);
    }
    if (lvEscaneados->count() > 0)
        lvEscaneados->setCurrentRow(0);
}

void TFrmVisualizaGrid::montaPaineis()
{
    // Clearing the list destroys the edits, so text not yet saved has to be written first.
    gravaDescricoes();
    lvOutros->clear();
    m_paineis.clear();
    lvOutros->setVisible(!m_documentos.isEmpty());
    for (int i = 0; i < m_documentos.size(); ++i) {
        const TDocumentoCliente& d = m_documentos[i];
        auto* painel = new QWidget;
        painel->setObjectName(QStringLiteral("pnlDocumento%1").arg(i));
        auto* linha = new QHBoxLayout(painel);
        auto* icone = new QLabel(painel);
        QPixmap pixmap;
        // An empty icon or one that cannot be decoded leaves the label blank; its fixed size below
        // keeps the texts of the panels aligned.
        if (!d.Icone.isEmpty() && pixmap.loadFromData(d.Icone))
            icone->setPixmap(pixmap.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        icone->setFixedSize(52, 52);
        linha->addWidget(icone);
        auto* textos = new QVBoxLayout;
        textos->addWidget(new QLabel(QStringLiteral("Nome do Arquivo: ") + d.NomeArqOri, painel));
        textos->addWidget(new QLabel(QStringLiteral("Data de Criação: ") + d.DataDoc.toString(QStringLiteral("dd/MM/yyyy HH:mm")), painel));
        auto* obs = new QHBoxLayout;
        obs->addWidget(new QLabel(QStringLiteral("Observações:"), painel));
        auto* descricao = new QLineEdit(d.DesDoc, painel);
        descricao->setObjectName(QStringLiteral("edtDesDoc"));
        descricao->setMaxLength(45);
        obs->addWidget(descricao, 1);
        textos->addLayout(obs);
        linha->addLayout(textos, 1);
        auto* abrir = new QLabel(QStringLiteral("<a href=\"#\">Abrir Arquivo</a>"), painel);
        abrir->setObjectName(QStringLiteral("lblAbrirArquivo"));
        // The index is captured by value and refers to m_documentos as loaded for this build; a
        // reload of this tab creates new panels with new indexes.
        connect(abrir, &QLabel::linkActivated, this, [this, i] { AbreArquivo(i); });
        linha->addWidget(abrir);
        // Keeps a copy of the row next to its edit, so a description can still be saved after
        // m_documentos has been replaced by another load.
        m_paineis.append({d, descricao});
        connect(descricao, &QLineEdit::editingFinished, this, [this] { gravaDescricoes(); });

        auto* item = new QListWidgetItem(lvOutros);
        item->setData(PapelIndice, i);
        // QListWidget does not take the row height from the widget placed in it, so without this
        // hint the panel would be squeezed into a text-height row.
        item->setSizeHint(painel->sizeHint());
        lvOutros->setItemWidget(item, painel);
    }
    if (lvOutros->count() > 0)
        lvOutros->setCurrentRow(0);
}

// Writes each description that differs from the stored one. Called from several events, it does
// nothing for unchanged text, and it skips edits that have already been destroyed.
void TFrmVisualizaGrid::gravaDescricoes()
{
    for (Painel& p : m_paineis) {
        if (!p.Descricao || p.Descricao->text() == p.Documento.DesDoc)
            continue;
        try {
            m_dados.AtualizaDescricao(p.Documento, p.Descricao->text());
            // The copy is updated only after the write succeeds. After a failure it still differs
            // from the edit, so the next call tries again, and the loop goes on with the other
            // panels.
            p.Documento.DesDoc = p.Descricao->text();
        } catch (const std::exception& e) {
            ErroExcecao(QStringLiteral("Erro ao gravar a descrição do documento."), e);
        }
    }
}

// Asks for the type, scans, saves to a temporary JPEG and shows a preview; only an accepted
// preview is stored. The file is stored before the row is inserted, because the row needs the name
// that storing produces.
void TFrmVisualizaGrid::btnDigitalizarClick()
{
    QVariant tipo;
    if (!EscolheTipoDocumento(this, tipo, m_db))
        return;

    TDigitalizacao digitalizacao;
    {
        TFrmAguardeProgresso espera(QStringLiteral("Digitalizando... Aguarde"), 0, 0);
        espera.show();
        ExecutaForaDaThread([&digitalizacao] { digitalizacao = DigitalizaPrimeiraFonte(); });
    }
    if (digitalizacao.Imagem.isNull()) {
        Aviso(QStringLiteral("Não foi possível digitalizar o documento.\n") + digitalizacao.Erro);
        return;
    }

    const QString temporario = PastaTemp() + ArquivoDigitalizado;
    if (!digitalizacao.Imagem.save(temporario, "JPG", 50)) {
        erro(QStringLiteral("Erro ao salvar arquivo"));
        return;
    }
    TFrmVisualiza visualiza(this);
    visualiza.CarregarImagem(temporario, true, true);
    if (visualiza.exec() == QDialog::Accepted) {
        QString nome;
        if (GravaArquivoImagem(temporario, true, nome, this)) {
            TDocumentoCliente d;
            d.CodCli = CodCli;
            d.CodTipDoc = tipo;
            d.Arquivo = nome;
            d.DesDoc = visualiza.Observacoes();
            d.FormDoc = TDocumentoCliente::Escaneado;
            try {
                m_dados.Insere(d);
            } catch (const std::exception& e) {
                QString naoExcluido;
                ExcluiArquivoImagem(nome, true, naoExcluido); // no file without its row
                ErroExcecao(QStringLiteral("Erro ao gravar o documento."), e);
            }
        }
    }
    // The temporary file goes whether the preview was accepted or refused, as an accepted image
    // has been handed to GravaArquivoImagem by then.
    QFile::remove(temporario);
    Atualiza();
}

void TFrmVisualizaGrid::btnInserirClick()
{
    QVariant tipo;
    if (!EscolheTipoDocumento(this, tipo, m_db))
        return;
    // An unset picker and a cancelled dialog both give an empty path, which ends the action before
    // anything is stored.
    const QString arquivo = EscolheArquivo ? EscolheArquivo(this) : QString();
    if (arquivo.isEmpty())
        return;
    QString nome;
    if (!GravaArquivoImagem(arquivo, false, nome, this))
        return;
    TDocumentoCliente d;
    d.CodCli = CodCli;
    d.CodTipDoc = tipo;
    d.Arquivo = nome;
    d.FormDoc = TDocumentoCliente::Outro;
    // The stored name is produced by GravaArquivoImagem, so the user's own file name is kept apart
    // for the panel and for messages: "/home/ana/contrato.pdf" is recorded as "contrato.pdf".
    d.NomeArqOri = QFileInfo(arquivo).fileName();
    try {
        m_dados.Insere(d);
    } catch (const std::exception& e) {
        QString naoExcluido;
        // Takes back the file just stored, which would otherwise remain with no row pointing to
        // it.
        ExcluiArquivoImagem(nome, false, naoExcluido);
        ErroExcecao(QStringLiteral("Erro ao gravar o documento."), e);
    }
    // Changing the tab already triggers a reload through currentChanged; calling Atualiza in that
    // case too would load the list twice.
    if (pgDocumentos->currentIndex() != PaginaOutros)
        pgDocumentos->setCurrentIndex(PaginaOutros); // shows the new file
    else
        Atualiza();
}

void TFrmVisualizaGrid::btnExcluirClick()
{
    QListWidget* lista = formaDaPagina() == TDocumentoCliente::Escaneado ? lvEscaneados : lvOutros;
    QListWidgetItem* item = lista->currentItem();
    if (!item)
        return;
    const int i = item->data(PapelIndice).toInt();
    // The index is tested first, so the question appears only for an item that has a row behind
    // it.
    if (i < 0 || i >= m_documentos.size() || !Confirma(QStringLiteral("Confirma exclusão?")))
        return;
    const TDocumentoCliente d = m_documentos[i];
    // Scanned documents were stored with the thumbnail flag on and other files with it off; the
    // deletion passes the matching flag.
    const bool miniatura = d.FormDoc == TDocumentoCliente::Escaneado;
    QString motivo;
    try {
        // The file removal is passed in as a callback, so Exclui decides when it runs. A false
        // result brings a reason to show, while an exception is reported separately; the list is
        // reloaded in either case.
        if (!m_dados.Exclui(d, [&](QString& e) { return ExcluiArquivoImagem(d.Arquivo, miniatura, e); }, motivo))
            Aviso(motivo);
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Erro ao excluir o documento."), e);
    }
    Atualiza();
}

void TFrmVisualizaGrid::AbreArquivo(int Indice)
{
    if (Indice < 0 || Indice >= m_documentos.size())
        return;
    const TDocumentoCliente& d = m_documentos[Indice];
    // The type is checked before the path is resolved, so a refused file is not even downloaded.
    // The message prefers the original name, which the user recognises, over the stored one.
    if (!TipoDocumentoPermitido(d.Arquivo)) {
        Aviso(QStringLiteral("Este tipo de arquivo não pode ser aberto pelo sistema: %1").arg(d.NomeArqOri.isEmpty() ? d.Arquivo : d.NomeArqOri));
        return;
    }
    QString caminho = CaminhoArquivoImagem(gPastaFotos, d.Arquivo);
    // A copy already in the photo folder is used as it is. The download is tried only when the
    // local folder is not in use, and a failed one may give an empty path, which the next test
    // catches.
    if (!gUsaPastaLocal && !QFileInfo(caminho).isFile())
        caminho = BaixarArquivosSegundoPlano({d.Arquivo}, QStringLiteral("F")).value(0);
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) {
        Aviso(QStringLiteral("Arquivo não encontrado"));
        return;
    }
    if (AbreNoDesktop && !AbreNoDesktop(caminho))
        Aviso(QStringLiteral("Não foi possível abrir o arquivo."));
}

void TFrmVisualizaGrid::closeEvent(QCloseEvent* event)
{
    // Catches text still being typed, since WA_DeleteOnClose destroys the edits after the close.
    gravaDescricoes();
    QWidget::closeEvent(event);
}

// Opens a new window at each call, and the global pointer follows the latest one. The customer is
// set before show, because the first show event runs the query. The returned pointer must not be
// kept past the closing of the window, which deletes itself.
TFrmVisualizaGrid* MostraDocumentosCliente(QWidget* Dono, int CodCli)
{
    auto* form = new TFrmVisualizaGrid(Dono, dmConexoes->MyConnection1());
    form->CodCli = CodCli;
    form->pgDocumentos->setCurrentIndex(PaginaEscaneados);
    FrmVisualizaGrid = form;
    form->show();
    return form;
}

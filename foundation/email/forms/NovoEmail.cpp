/*
 * Lets the user write an e-mail, with recipients, attachments, formatted text and pictures, and
 * sends it through a queue. Callers build the window, add recipients, attachments and subject, and
 * then show it; the first showing fills in the message text and the signature. Recipients live in
 * the in-memory table memDestinatarios, which feeds the grid, the queue and the client history.
 * Sending saves the body pictures to files, queues the message unless an unchanged copy is already
 * queued, and asks dmEnviaEmail to send it. A failed send leaves the window open with the queued
 * message remembered, so that another click can reuse it.
 */
#include "NovoEmail.h"

#include "BuscaPadraoSQL.h"
#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "Field.h"
#include "FuncoesEmail.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "ListaCodigos.h"
#include "MemTable.h"
#include "Query.h"
#include "VarGlobais.h"
#include "uDmEnviaEmail.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

using corvane::db::MemTable;
using corvane::db::Query;

// Names of refused recipients, one per line. The constructor empties it, the adding methods fill
// it and FormShow displays it, so it belongs to the window built last.
QString gDestinatariosInvalidos;
// Takes the Aniversario argument of the window built last; each window keeps its own copy in
// fAniversario and works from that.
bool gEnvioAniversario = false;

namespace {

void acrescentaInvalido(const QString& nome)
{
    if (!gDestinatariosInvalidos.isEmpty())
        gDestinatariosInvalidos += QLatin1Char('\n');
    gDestinatariosInvalidos += nome;
}

} // namespace

// Builds the widgets in code, connects them and loads the sender. Recipients can be added as soon
// as it returns, before the window is shown, because the table is already open.
TfrmNovoEmail::TfrmNovoEmail(QWidget* AOwner, bool Aniversario, bool NaoResponda)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmNovoEmail"));
    setWindowTitle(QStringLiteral("Novo E-Mail"));
    resize(820, 640);

    // Created first because the connections and CarregaDadosRemetente below depend on it.
    dmEnviaEmail = new TdmEnviaEmail(this);
    memDestinatarios = new MemTable(this);
    memDestinatarios->setObjectName(QStringLiteral("memDestinatarios"));
    // The order of these fields is the order of the values in adiciona's appendRecord, so both
    // must change together. The hidden fields serve the queue and the history; only type and text
    // show in the grid.
    memDestinatarios->addField("CODCLI", QMetaType::Int).setVisible(false);
    memDestinatarios->addField("NOMECLI", QMetaType::QString, 150).setVisible(false);
    memDestinatarios->addField("EMAIL", QMetaType::QString, 300).setVisible(false);
    memDestinatarios->addField("TIPODEST", QMetaType::QString, 1).setDisplayLabel("Tipo");
    memDestinatarios->addField("TEXTOGRID", QMetaType::QString, 150).setDisplayLabel(QStringLiteral("Destinatário"));
    memDestinatarios->open();

    // Recipients, attachments and subject share this panel, so btnEnviaClick can lock them all by
    // disabling one widget.
    pnlCabecalho = new QWidget(this);
    auto* cab = new QVBoxLayout(pnlCabecalho);
    lblRemetente = new QLabel(pnlCabecalho);
    lblRemetente->setObjectName(QStringLiteral("lblRemetente"));
    cab->addWidget(lblRemetente);

    auto* linhaDest = new QHBoxLayout;
    cbTipoDest = new QComboBox(pnlCabecalho);
    cbTipoDest->setObjectName(QStringLiteral("cbTipoDest"));
    // The item data is the one-letter type stored in TIPODEST: P for Para, C for CC and B for CCo.
    cbTipoDest->addItem(QStringLiteral("Para"), QStringLiteral("P"));
    cbTipoDest->addItem(QStringLiteral("CC"), QStringLiteral("C"));
    cbTipoDest->addItem(QStringLiteral("CCo"), QStringLiteral("B"));
    edtDestinatario = new QLineEdit(pnlCabecalho);
    edtDestinatario->setObjectName(QStringLiteral("edtDestinatario"));
    edtDestinatario->setPlaceholderText(QStringLiteral("Nome <endereço>"));
    btnAdicionaDestinatario = new QPushButton(QStringLiteral("Adicionar"), pnlCabecalho);
    btnAdicionaDestinatario->setObjectName(QStringLiteral("btnAdicionaDestinatario"));
    btnBuscaCliente = new QPushButton(QStringLiteral("..."), pnlCabecalho);
    btnBuscaCliente->setObjectName(QStringLiteral("btnBuscaCliente"));
    btnBuscaCliente->setToolTip(QStringLiteral("Localizar cliente"));
    linhaDest->addWidget(cbTipoDest);
    linhaDest->addWidget(edtDestinatario, 1);
    linhaDest->addWidget(btnAdicionaDestinatario);
    linhaDest->addWidget(btnBuscaCliente);
    cab->addLayout(linhaDest);

    cxGrid1 = new QTableView(pnlCabecalho);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* modelo = new corvane::db::DatasetModel(memDestinatarios, cxGrid1);
    new corvane::DatasetGridBinding(cxGrid1, modelo);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setMaximumHeight(140);
    cab->addWidget(cxGrid1);

    auto* linhaAnexo = new QHBoxLayout;
    lstAnexos = new QListWidget(pnlCabecalho);
    lstAnexos->setObjectName(QStringLiteral("lstAnexos"));
    lstAnexos->setMaximumHeight(60);
    cxButton1 = new QPushButton(QStringLiteral("Adicionar anexo"), pnlCabecalho);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    linhaAnexo->addWidget(lstAnexos, 1);
    linhaAnexo->addWidget(cxButton1);
    cab->addLayout(linhaAnexo);

    auto* linhaAssunto = new QHBoxLayout;
    auto* lblAssunto = new QLabel(QStringLiteral("Assunto"), pnlCabecalho);
    edtAssunto = new QLineEdit(pnlCabecalho);
    edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
    lblAssunto->setBuddy(edtAssunto);
    linhaAssunto->addWidget(lblAssunto);
    linhaAssunto->addWidget(edtAssunto, 1);
    cab->addLayout(linhaAssunto);

    WPRichText1 = new QTextEdit(this);
    WPRichText1->setObjectName(QStringLiteral("WPRichText1"));
    WPRichText1->setAcceptRichText(true);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSize(11);
    WPRichText1->document()->setDefaultFont(fonte);

    WPToolBar1 = new QToolBar(this);
    WPToolBar1->setObjectName(QStringLiteral("WPToolBar1"));
    // Makes a toolbar action that changes one property of the current format. aplica sets it on an
    // empty format, and merging that leaves font, size and the other properties as they were.
    const auto formato = [this](const QString& texto, auto aplica) {
        QAction* a = WPToolBar1->addAction(texto);
        connect(a, &QAction::triggered, this, [this, aplica] {
            QTextCharFormat f;
            aplica(f, WPRichText1->currentCharFormat());
            WPRichText1->mergeCurrentCharFormat(f);
        });
    };
    // Toggles: a weight above Normal goes back to Normal, anything else becomes Bold.
    formato(QStringLiteral("N"), [](QTextCharFormat& f, const QTextCharFormat& atual) {
        f.setFontWeight(atual.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    });
    formato(QStringLiteral("I"), [](QTextCharFormat& f, const QTextCharFormat& atual) { f.setFontItalic(!atual.fontItalic()); });
    formato(QStringLiteral("S"), [](QTextCharFormat& f, const QTextCharFormat& atual) {
        f.setFontUnderline(!atual.fontUnderline());
    });
    for (const auto& [texto, alinhamento] : {std::pair{QStringLiteral("Esquerda"), Qt::AlignLeft},
                                             std::pair{QStringLiteral("Centro"), Qt::AlignHCenter},
                                             std::pair{QStringLiteral("Direita"), Qt::AlignRight}}) {
        // Copied into a plain local so that the lambda can hold its own value after the loop has
        // moved on.
        const Qt::Alignment a = alinhamento;
        connect(WPToolBar1->addAction(texto), &QAction::triggered, this, [this, a] { WPRichText1->setAlignment(a); });
    }
    connect(WPToolBar1->addAction(QStringLiteral("Marcadores")), &QAction::triggered, this,
            [this] { WPRichText1->textCursor().createList(QTextListFormat::ListDisc); });
    QAction* picture = WPToolBar1->addAction(QStringLiteral("Imagem"));
    picture->setObjectName(QStringLiteral("WPToolButton6"));
    connect(picture, &QAction::triggered, this, &TfrmNovoEmail::WPToolButton6Click);

    auto* rodape = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setValue(0);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar envio"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Enabled only while btnEnviaClick is sending.
    btnCancelar->setEnabled(false);
    btnEnvia = new QPushButton(QStringLiteral("Enviar mensagem"), this);
    btnEnvia->setObjectName(QStringLiteral("btnEnvia"));
    rodape->addWidget(lblStatus, 1);
    rodape->addWidget(pbProgresso);
    rodape->addWidget(btnCancelar);
    rodape->addWidget(btnEnvia);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlCabecalho);
    layout->addWidget(WPToolBar1);
    layout->addWidget(WPRichText1, 1);
    layout->addLayout(rodape);

    connect(btnEnvia, &QPushButton::clicked, this, &TfrmNovoEmail::btnEnviaClick);
    connect(btnCancelar, &QPushButton::clicked, dmEnviaEmail, &TdmEnviaEmail::Cancelar);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmNovoEmail::cxButton1Click);
    connect(btnBuscaCliente, &QPushButton::clicked, this, &TfrmNovoEmail::cxGrid1DBTableView1TEXTOGRIDPropertiesButtonClick);
    connect(btnAdicionaDestinatario, &QPushButton::clicked, this, [this] {
        // The typed text is cleared only when it was accepted, so a refused address can be
        // corrected in place.
        if (AdicionarTextoDestinatario(edtDestinatario->text(), cbTipoDest->currentData().toString()))
            edtDestinatario->clear();
    });
    connect(dmEnviaEmail, &TdmEnviaEmail::Status, lblStatus, &QLabel::setText);
    // Turns bytes into a percentage: 512 of 2048 gives 25. A total of 0, when the size is not
    // known yet, shows 0 and avoids a division by zero.
    connect(dmEnviaEmail, &TdmEnviaEmail::Progresso, pbProgresso, [this](qint64 enviado, qint64 total) {
        pbProgresso->setMaximum(100);
        pbProgresso->setValue(total > 0 ? int(enviado * 100 / total) : 0);
    });

    // User 0 selects the no-reply account when EnviarEmail is called; the queued message itself is
    // still created under gCodUsuario.
    fCodUsuario = NaoResponda ? 0 : gCodUsuario;
    // Must happen before the caller adds recipients, so that FormShow lists only names refused for
    // this window.
    gDestinatariosInvalidos.clear();
    gEnvioAniversario = Aniversario;
    fAniversario = Aniversario;
    CarregaDadosRemetente();
}

TfrmNovoEmail::~TfrmNovoEmail() = default;

// Loads name, address and signature of the logged-in user, and keeps the signature picture as a
// file.
void TfrmNovoEmail::CarregaDadosRemetente()
{
    Query* usuario = dmEnviaEmail->qryUsuario;
    usuario->close();
    usuario->param(QStringLiteral("CODUSU")).setValue(gCodUsuario);
    usuario->open();
    fNomeUsuario = usuario->field(QStringLiteral("NOMECOMPUSU")).asString();
    fEmailUsuario = usuario->field(QStringLiteral("EMAIL")).asString();
    fAssinatura = usuario->field(QStringLiteral("ASSINATURA")).asString();
    // Stays empty when there is no picture or the file cannot be written; FormShow then leaves the
    // picture out and the rest of the signature is still used.
    fAssinaturaImagem.clear();
    if (!usuario->isEmpty() && !usuario->field(QStringLiteral("IMAGEMASSINATURA")).isNull()) {
        // InserePicture loads from a path, so the stored bytes go to a temporary file first. The
        // name is fixed, so each load with a picture overwrites the previous file.
        fAssinaturaImagem = PastaTemp() + QStringLiteral("assinatura.jpg");
        QFile arquivo(fAssinaturaImagem);
        if (!arquivo.open(QIODevice::WriteOnly) ||
            arquivo.write(usuario->field(QStringLiteral("IMAGEMASSINATURA")).value().toByteArray()) < 0)
            fAssinaturaImagem.clear();
    }
    lblRemetente->setText(fNomeUsuario + "(" + fEmailUsuario + ")");
}

// The one place where rows enter memDestinatarios. It expects a checked address, cuts the texts to
// the field sizes and does not look for duplicates, so the same address added twice gives two
// rows. A CodCli of 0 means that the recipient is not a known client.
bool TfrmNovoEmail::adiciona(int CodCli, const QString& Nome, const QString& Email, const QString& Tipo)
{
    memDestinatarios->appendRecord({CodCli, Nome.left(150), Email.left(300), Tipo.left(1),
                                    (Nome + "<" + Email + ">").left(150)});
    atualizaTitulo();
    return true;
}

void TfrmNovoEmail::atualizaTitulo()
{
    setWindowTitle(QStringLiteral("Novo E-mail: %1 destinatário(s) adicionado(s)").arg(memDestinatarios->recordCount()));
}

// Looks up the client's billing address and adds it if valid. An unknown code is refused like a
// bad address.
bool TfrmNovoEmail::AdicionarDestinatario(int CodCli, bool AvisaInvalido, const QString& Tipo)
{
    Query* q = dmEnviaEmail->qryClienteEmail;
    q->close();
    q->param(QStringLiteral("CODCLI")).setValue(CodCli);
    q->open();
    const QString email = q->field(QStringLiteral("EMAILCOBCLI")).asString().trimmed();
    const QString nome = q->field(QStringLiteral("NOMECLI")).asString();
    if (!q->isEmpty() && ValidaEmail(email))
        return adiciona(CodCli, nome, email, Tipo);
    // The name is noted in either case. With AvisaInvalido the user is told at once and the whole
    // list is emptied, so FormShow does not report it again; without it the name waits for
    // FormShow.
    acrescentaInvalido(nome);
    if (AvisaInvalido) {
        Aviso(QStringLiteral("Endereço de e-mail não preenchido ou inválido"));
        gDestinatariosInvalidos.clear();
    }
    return false;
}

// Adds an address that does not come from the client table. It is stored with code 0, so
// btnEnviaClick writes no client history for it.
bool TfrmNovoEmail::AdicionarDestinatarioManual(const QString& Nome, const QString& Email, bool AvisaInvalido,
                                                const QString& Tipo)
{
    if (ValidaEmail(Email.trimmed()))
        return adiciona(0, Nome, Email.trimmed(), Tipo);
    acrescentaInvalido(Nome);
    if (AvisaInvalido) {
        Aviso(QStringLiteral("Endereço de e-mail não preenchido ou inválido: ") + "\r" + Email);
        gDestinatariosInvalidos.clear();
    }
    return false;
}

// Adds the clients of a code list with a single query. A list that ListaCodigos does not accept
// returns false before anything is read or added.
bool TfrmNovoEmail::AdicionarVariosDestinatarios(const QString& ACodCli, bool AvisaInvalido, const QString& Tipo)
{
    const auto codigos = ListaCodigos(ACodCli);
    if (!codigos)
        return false;
    Query* q = dmEnviaEmail->qryClientesEmails;
    q->close();
    // A macro is part of the SQL text, not a bound value, so the condition is built from the
    // parsed codes and never from the raw ACodCli.
    q->macro(QStringLiteral("CODCLI")).setValue(QStringLiteral("WHERE ") + CondicaoLista(*q, QStringLiteral("CODCLI"), *codigos));
    q->open();
    // With more than one code, "P" becomes "B" so that clients do not see each other's addresses.
    // "C" is kept. The codes asked for are counted, not the rows found: two codes with one match
    // still give "B".
    const QString tipo = codigos->size() > 1 && Tipo == u"P" ? QStringLiteral("B") : Tipo;
    bool resultado = false;
    QStringList recusados;
    for (q->first(); !q->eof(); q->next()) {
        const QString email = q->field(QStringLiteral("EMAILCOBCLI")).asString().trimmed();
        const QString nome = q->field(QStringLiteral("NOMECLI")).asString();
        resultado = ValidaEmail(email);
        if (resultado)
            adiciona(q->field(QStringLiteral("CODCLI")).asInt(), nome, email, tipo);
        else {
            recusados << nome;
            acrescentaInvalido(nome);
        }
    }
    // One box names all the refused clients of this call, instead of one box per client.
    if (AvisaInvalido && !recusados.isEmpty()) {
        Aviso(QStringLiteral("Os clientes abaixo não possuem e-mail preenchido ou são inválidos:") + "\r" +
              recusados.join(QLatin1Char('\n')));
        gDestinatariosInvalidos.clear();
    }
    return resultado;
}

bool TfrmNovoEmail::AdicionarTextoDestinatario(const QString& Texto, const QString& Tipo)
{
    const corvane::email::Endereco e = SeparaEndereco(Texto);
    // enderecoSeguro is the check that the SMTP send applies to each recipient, so an address it
    // would refuse is caught here, while the user can still correct it.
    if (!ValidaEmail(e.email) || !corvane::email::enderecoSeguro(e.email)) {
        Aviso(QStringLiteral("Endereço de e-mail inválido"));
        return false;
    }
    return adiciona(0, e.nome, e.email, Tipo.isEmpty() ? QStringLiteral("P") : Tipo);
}

// Keeps the full path for the queue and shows only the file name. The file is not opened here.
void TfrmNovoEmail::AdicionarAnexo(const QString& Arquivo)
{
    fAnexos << Arquivo;
    lstAnexos->addItem(QFileInfo(Arquivo).fileName());
}

// Fills the edit box, and it is the box, with whatever the user changes in it, that is sent.
void TfrmNovoEmail::setAssunto(const QString& Assunto)
{
    fAssunto = Assunto;
    edtAssunto->setText(Assunto);
}

void TfrmNovoEmail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt delivers a show event each time the window appears again; without the flag the text and
    // the signature would be inserted once more.
    if (!fMostrado) {
        fMostrado = true;
        FormShow();
    }
}

// Runs once, at the first showing: reports the refused names, then writes the message lines, some
// blank lines and the signature into the editor.
void TfrmNovoEmail::FormShow()
{
    if (!gDestinatariosInvalidos.isEmpty())
        MostraMemoMensagem(QStringLiteral("Os seguintes clientes não foram enviados à lista de destinatários.") + "\r" +
                               QStringLiteral("As possíveis causas são ausência de endereço de e-mail ou endereço de "
                                              "e-mail inválido"),
                           gDestinatariosInvalidos);
    QTextCursor c(WPRichText1->document());
    c.movePosition(QTextCursor::End);
    // texts handed by callers come from the database: plain text, never markup
    for (const QString& linha : fMensagem) {
        c.insertText(linha);
        c.insertBlock();
    }
    c.insertBlock();
    c.insertBlock();
    c.insertBlock();
    if (!fAssinatura.isEmpty()) {
        // A signature may be stored as HTML or as plain text; plain text goes in as is, so its
        // line breaks are not lost to HTML parsing.
        if (Qt::mightBeRichText(fAssinatura))
            c.insertHtml(fAssinatura);
        else
            c.insertText(fAssinatura);
    }
    if (!fAssinaturaImagem.isEmpty()) {
        c.insertBlock();
        // InserePicture inserts at the editor's own cursor, not at c, so the editor's cursor is
        // moved to the end first.
        WPRichText1->setTextCursor(c);
        InserePicture(fAssinaturaImagem);
    }
    // Puts the cursor back at the top, so that typing starts above the prepared text and the
    // signature.
    c.movePosition(QTextCursor::Start);
    WPRichText1->setTextCursor(c);
}

// Stores the picture as a document resource named imagem:1, imagem:2 and so on, and inserts a
// reference to that name, which SalvaCorpoHTML later uses to find it. An unreadable file is
// ignored and uses up no number.
void TfrmNovoEmail::InserePicture(const QString& Arquivo)
{
    const QImage imagem(Arquivo);
    if (imagem.isNull())
        return;
    const QUrl nome(QStringLiteral("imagem:%1").arg(++fImagens));
    WPRichText1->document()->addResource(QTextDocument::ImageResource, nome, imagem);
    QTextImageFormat f;
    f.setName(nome.toString());
    WPRichText1->textCursor().insertImage(f);
}

void TfrmNovoEmail::WPToolButton6Click()
{
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        QStringLiteral("Imagens JPG (*.jpg);;Imagens JPEG (*.jpeg);;Imagens BMP (*.bmp);;Imagens PNG (*.png)"));
    // A cancelled file dialog returns an empty path.
    if (!arquivo.isEmpty())
        InserePicture(arquivo);
}

void TfrmNovoEmail::cxButton1Click()
{
    const QString arquivo = QFileDialog::getOpenFileName(this);
    if (!arquivo.isEmpty())
        AdicionarAnexo(arquivo);
}

// Lets the user pick a client in the search window and adds it as a "P" recipient, whatever
// cbTipoDest shows; a client without a valid address is reported at once.
void TfrmNovoEmail::cxGrid1DBTableView1TEXTOGRIDPropertiesButtonClick()
{
    TFrmBuscaPadraoSQL busca(this, ppCliente);
    if (busca.exec() == QDialog::Accepted)
        AdicionarDestinatario(busca.RetornaValorCampo(QStringLiteral("CODCLI")).toInt(), true, QStringLiteral("P"));
}

// Returns the body as HTML with each picture saved as a PNG file and referred to by "cid:", and
// lists those files in fImgCorpo. It works on a clone, so the editor keeps its own picture names
// and the method can run again for a second attempt.
QString TfrmNovoEmail::SalvaCorpoHTML()
{
    fImgCorpo.clear();
    std::unique_ptr<QTextDocument> copia(WPRichText1->document()->clone());
    int numero = 0;
    for (QTextBlock b = copia->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragmento = it.fragment();
            if (!fragmento.charFormat().isImageFormat())
                continue;
            QTextImageFormat f = fragmento.charFormat().toImageFormat();
            const QImage imagem = WPRichText1->document()->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
            // The number advances even when saving fails, so file and cid names still match: if
            // the second of three pictures fails, img1.png and img3.png remain. The failed one
            // keeps its old reference and is not listed.
            const QString arquivo = PastaTemp() + QStringLiteral("img%1.png").arg(++numero);
            if (imagem.isNull() || !imagem.save(arquivo, "PNG"))
                continue;
            fImgCorpo << arquivo;
            f.setName(QStringLiteral("cid:img%1.png").arg(numero));
            QTextCursor c(copia.get());
            // Selects the whole fragment, because setCharFormat changes only the selected
            // characters.
            c.setPosition(fragmento.position());
            c.setPosition(fragmento.position() + fragmento.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(f);
        }
    }
    const QString html = copia->toHtml();
    QFile arquivo(PastaTemp() + QStringLiteral("lasthtml.html"));
    // The file is only a copy of the last body; failing to write it does not stop the send.
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        arquivo.write(html.toUtf8());
    return html;
}

// A text that changes whenever subject, body, attachment paths, addresses or recipient types
// change. btnEnviaClick compares it with the one taken at queueing time. A file changed on disk
// under the same path is not noticed.
QString TfrmNovoEmail::conteudo() const
{
    QStringList partes{edtAssunto->text(), WPRichText1->toHtml(), fAnexos.join('\n')};
    for (int i = 0; i < memDestinatarios->recordCount(); ++i)
        partes << memDestinatarios->valueAt(i, memDestinatarios->field("EMAIL").index()).toString() + "/" +
                      memDestinatarios->valueAt(i, memDestinatarios->field("TIPODEST").index()).toString();
    // The unit separator control character is unlikely in typed text, so moving text from one
    // field to another still changes the result.
    return partes.join(QChar(0x1f));
}

// Locks the window, queues the message when needed, sends it and records the contacts. The
// unlocking stands after the try block, so it also runs when an exception was caught. Only a
// message that went out closes the window.
void TfrmNovoEmail::btnEnviaClick()
{
    if (fEnviando)
        return;
    fEnviando = true;
    lblStatus->setText(QStringLiteral("Conectando"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget* w : {static_cast<QWidget*>(pnlCabecalho), static_cast<QWidget*>(WPRichText1),
                       static_cast<QWidget*>(WPToolBar1), static_cast<QWidget*>(btnEnvia)})
        w->setEnabled(false);
    btnCancelar->setEnabled(true);

    bool enviado = false;
    try {
        // Must run before the pictures are handed over below, because it fills fImgCorpo.
        const QString html = SalvaCorpoHTML();
        const QString texto = WPRichText1->toPlainText();
        const QString agora = conteudo();
        // the window changed since it was queued: the stale copy goes and the current one is queued
        if (fIdEmail != 0 && agora != fConteudoFila) {
            dmEnviaEmail->DescartarPendente(fIdEmail);
            fIdEmail = 0;
        }
        // 0 means that nothing is queued for this window. After a failed send with unchanged
        // content the id is still set, so the same queued message is tried again and no duplicate
        // is made.
        if (fIdEmail == 0) {
            const int id = dmEnviaEmail->NovoEmail(gCodUsuario, edtAssunto->text(), texto, html);
            for (int i = 1; i <= memDestinatarios->recordCount(); ++i) {
                memDestinatarios->setRecNo(i);
                dmEnviaEmail->AdicionarDestinatario(id, memDestinatarios->field("NOMECLI").asString(),
                                                    memDestinatarios->field("EMAIL").asString(),
                                                    memDestinatarios->field("TIPODEST").asString(),
                                                    memDestinatarios->field("CODCLI").asInt());
            }
            for (const QString& anexo : fAnexos)
                dmEnviaEmail->AdicionarAnexo(id, anexo);
            // Set only after all recipients and attachments are stored. If one of those calls
            // throws, the id stays 0 and the next click queues a new message instead of sending an
            // incomplete one.
            fIdEmail = id;
            fConteudoFila = agora;
        }
        // Handed over on each attempt, also when an already queued message is reused.
        dmEnviaEmail->fImagensCorpo = fImgCorpo;
        enviado = dmEnviaEmail->EnviarEmail(fIdEmail, mmTextHTML, fCodUsuario, true);
        if (enviado) {
            for (int i = 1; i <= memDestinatarios->recordCount(); ++i) {
                memDestinatarios->setRecNo(i);
                const int codCli = memDestinatarios->field("CODCLI").asInt();
                // Typed recipients have code 0 and no client to record the contact for.
                if (codCli <= 0)
                    continue;
                // The mail is already out at this point. If recording throws, enviado stays true,
                // so the window still closes after the error box and the user is not led to send
                // again.
                RegistraContatoHistorico(codCli, QStringLiteral("ENVIO DE EMAIL") + "\r" + texto, true, QStringLiteral("E"));
                if (fAniversario)
                    RegistraEnvioAniversario(codCli, QStringLiteral("E"), QDate::currentDate());
            }
            fIdEmail = 0;
        } else {
            lblStatus->setText(QStringLiteral("Mensagem não enviada; ela continua na fila como pendente."));
        }
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Não foi possível enviar a mensagem."), e);
    }
    QApplication::restoreOverrideCursor();
    for (QWidget* w : {static_cast<QWidget*>(pnlCabecalho), static_cast<QWidget*>(WPRichText1),
                       static_cast<QWidget*>(WPToolBar1), static_cast<QWidget*>(btnEnvia)})
        w->setEnabled(true);
    btnCancelar->setEnabled(false);
    // Cleared before accept(), since closing the window is refused while it is set.
    fEnviando = false;
    if (enviado) {
        Informa(QStringLiteral("E-mail enviado com sucesso!"));
        accept();
    }
}

void TfrmNovoEmail::closeEvent(QCloseEvent* event)
{
    if (fEnviando) {
        event->ignore(); // the send ends (or is cancelled) first; the queued message is kept either way
        return;
    }
    QDialog::closeEvent(event);
}

// The Esc key reaches reject() without a close event, so the same guard is needed here as in
// closeEvent.
void TfrmNovoEmail::reject()
{
    if (!fEnviando)
        QDialog::reject();
}

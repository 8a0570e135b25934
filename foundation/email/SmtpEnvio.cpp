/*
 * Turns one message into a MIME tree plus header lines and sends it over SMTP with libcurl, giving
 * the outcome back as a ResultadoSmtp. A send first checks host, sender and recipients, then
 * builds the tree and the headers, sets the options and performs the exchange. The curl handle is
 * the only state carried from one send to the next: success keeps it with its connection, a failed
 * exchange drops it. The lists, the tree and the progress state live only as long as one send, so
 * the handle is detached from them before that send returns.
 */
#include "SmtpEnvio.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>
#include <curl/curl.h>
#include <mutex>

namespace corvane::email {

namespace {

// curl_global_init must run once per process before the first handle is made; call_once keeps that
// true when several senders are built on different threads.
void iniciaCurl()
{
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns a curl_slist until it goes out of scope. curl_slist_append copies the text, so a temporary
// QByteArray may be passed to adiciona.
struct Lista {
    curl_slist* itens = nullptr;
    ~Lista() { curl_slist_free_all(itens); }
    void adiciona(const QByteArray& linha) { itens = curl_slist_append(itens, linha.constData()); }
};

// Owns the root of the MIME tree; freeing the root also frees each subtree attached to it.
struct Mime {
    curl_mime* raiz = nullptr;
    ~Mime() { curl_mime_free(raiz); }
};

struct Progresso {
    const ProgressoSmtp* funcao = nullptr;
    bool cancelado = false;
};

// Progress callback of libcurl. A non-zero return aborts the transfer, and cancelado records that
// the caller asked for it, so that envia can tell a cancel from a failure.
int aoProgredir(void* p, curl_off_t, curl_off_t, curl_off_t total, curl_off_t enviado)
{
    auto* estado = static_cast<Progresso*>(p);
    if (!estado->funcao || !*estado->funcao)
        return 0;
    if (!(*estado->funcao)(qint64(enviado), qint64(total))) {
        estado->cancelado = true;
        return 1;
    }
    return 0;
}

bool ascii(const QString& texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Keeps a header value on one line: a CR or LF left inside would end the header and start another.
// A CR LF pair becomes two spaces.
QString semQuebras(QString texto)
{
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return texto;
}

// A value for a header parameter: quoted ASCII, or RFC 2231 for anything else.
QByteArray parametroNome(const QString& nome)
{
    // A quote or backslash also takes the percent-encoded form, so the quoted form needs no
    // escaping: nota.pdf gives filename="nota.pdf", ação.pdf gives
    // filename*=UTF-8''a%C3%A7%C3%A3o.pdf.
    const QString limpo = semQuebras(nome);
    if (ascii(limpo) && !limpo.contains(QLatin1Char('"')) && !limpo.contains(QLatin1Char('\\')))
        return "filename=\"" + limpo.toLatin1() + "\"";
    return "filename*=UTF-8''" + QUrl::toPercentEncoding(limpo);
}

// Decides by the extension alone, without reading the file; an unknown extension falls back to
// application/octet-stream.
QByteArray tipoDoArquivo(const QString& nome)
{
    static const QMimeDatabase banco;
    const QMimeType tipo = banco.mimeTypeForFile(nome, QMimeDatabase::MatchExtension);
    return tipo.isValid() && !tipo.isDefault() ? tipo.name().toLatin1() : QByteArray("application/octet-stream");
}

void parteTexto(curl_mime* mime, const QString& texto, const char* tipo)
{
    curl_mimepart* parte = curl_mime_addpart(mime);
    const QByteArray bytes = texto.toUtf8();
    // curl_mime_data copies the bytes, so the local buffer may die when this function returns.
    curl_mime_data(parte, bytes.constData(), size_t(bytes.size()));
    curl_mime_type(parte, tipo);
    curl_mime_encoder(parte, "quoted-printable");
}

// Adds one file to a multipart, as an inline picture with a Content-ID or as an attachment. On
// false the part stays in the tree, so the caller must give up the whole message.
bool parteArquivo(curl_mime* mime, const ArquivoMime& arquivo, bool embutido, QString* erro)
{
    curl_mimepart* parte = curl_mime_addpart(mime);
    const QByteArray caminho = QFile::encodeName(arquivo.caminho);
    // The content is only read during the transfer; checking readability now turns a missing file
    // into a clear message before the server is contacted.
    if (curl_mime_filedata(parte, caminho.constData()) != CURLE_OK || !QFileInfo(arquivo.caminho).isReadable()) {
        *erro = QStringLiteral("Arquivo não encontrado: %1").arg(arquivo.nome);
        return false;
    }
    const QString nome = arquivo.nome.isEmpty() ? QFileInfo(arquivo.caminho).fileName() : arquivo.nome;
    curl_mime_type(parte, tipoDoArquivo(nome).constData());
    curl_mime_encoder(parte, "base64");
    Lista cabecalhos;
    cabecalhos.adiciona(QByteArray(embutido ? "Content-Disposition: inline; " : "Content-Disposition: attachment; ") +
                        parametroNome(nome));
    if (embutido)
        cabecalhos.adiciona("Content-ID: <" + semQuebras(arquivo.contentId).toUtf8() + ">");
    // The last argument hands the list to the part, so cabecalhos must let go of it or it would be
    // freed twice.
    curl_mime_headers(parte, cabecalhos.itens, 1);
    cabecalhos.itens = nullptr; // the part owns them now
    return true;
}

// multipart/mixed [ body, attachments... ], where body is text/plain or
// multipart/alternative [ text/plain, text/html | multipart/related [ text/html, pictures... ] ].
bool montaMime(CURL* curl, const MensagemSmtp& m, curl_mime* raiz, QString* erro)
{
    // Without HTML the message is plain text and the pictures are not used, since only HTML can
    // refer to them.
    if (m.html.isEmpty()) {
        parteTexto(raiz, m.texto, "text/plain; charset=UTF-8");
    } else if (m.texto.isEmpty() && m.imagens.isEmpty()) {
        parteTexto(raiz, m.html, "text/html; charset=UTF-8");
    } else {
        curl_mime* alternativa = curl_mime_init(curl);
        parteTexto(alternativa, m.texto, "text/plain; charset=UTF-8");
        if (m.imagens.isEmpty()) {
            parteTexto(alternativa, m.html, "text/html; charset=UTF-8");
        } else {
            curl_mime* relacionada = curl_mime_init(curl);
            parteTexto(relacionada, m.html, "text/html; charset=UTF-8");
            bool ok = true;
            for (const ArquivoMime& imagem : m.imagens)
                ok = ok && parteArquivo(relacionada, imagem, true, erro);
            // The picture group is attached before ok is tested, so freeing alternativa on failure
            // releases both levels. The root is still untouched then and stays with the caller.
            curl_mimepart* parte = curl_mime_addpart(alternativa);
            curl_mime_subparts(parte, relacionada);
            curl_mime_type(parte, "multipart/related");
            if (!ok) {
                curl_mime_free(alternativa);
                return false;
            }
        }
        curl_mimepart* parte = curl_mime_addpart(raiz);
        curl_mime_subparts(parte, alternativa);
        curl_mime_type(parte, "multipart/alternative");
    }
    for (const ArquivoMime& anexo : m.anexos) {
        if (!parteArquivo(raiz, anexo, false, erro))
            return false;
    }
    return true;
}

QByteArray listaCabecalho(const QList<Endereco>& enderecos)
{
    QByteArray linha;
    for (const Endereco& e : enderecos) {
        if (!linha.isEmpty())
            linha += ", ";
        linha += formataEndereco(e);
    }
    return linha;
}

// Tells failures of reaching, securing or logging in to the server from failures of the message
// itself. It reads timings from the handle, so it must run before the handle is cleaned up.
bool falhaDeConexao(CURLcode codigo, CURL* curl)
{
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_URL_MALFORMAT:
        return true;
    case CURLE_OPERATION_TIMEDOUT: {
        // A time-out counts as a connection failure only while the pre-transfer time is still 0,
        // that is, when the exchange had not got as far as the transfer.
        curl_off_t preparado = 0;
        curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &preparado);
        return preparado == 0;
    }
    default:
        return false;
    }
}

} // namespace

struct EnvioSmtp::Estado {
    CURL* curl = nullptr;
};

EnvioSmtp::EnvioSmtp()
    : d(std::make_unique<Estado>())
{
    iniciaCurl();
}

EnvioSmtp::~EnvioSmtp() { desconecta(); }

void EnvioSmtp::desconecta()
{
    if (d->curl) {
        curl_easy_cleanup(d->curl);
        d->curl = nullptr;
    }
}

// Problems found before the exchange return early and leave an open connection alone. Only an
// empty host among them sets falhaConexao, as it concerns the account and not the message.
ResultadoSmtp EnvioSmtp::envia(const ContaSmtp& conta, const MensagemSmtp& m, const ProgressoSmtp& progresso)
{
    ResultadoSmtp r;
    if (conta.host.trimmed().isEmpty()) {
        r.falhaConexao = true;
        r.erro = QStringLiteral("Servidor de saída (SMTP) não configurado");
        return r;
    }
    if (!enderecoSeguro(m.remetente.email)) {
        r.erro = QStringLiteral("Endereço do remetente inválido: %1").arg(semQuebras(m.remetente.email));
        return r;
    }
    Lista destinos;
    int quantos = 0;
    // All three lists go into the envelope, but copiaOculta gets no header further down, which is
    // what keeps those recipients hidden from the others.
    for (const auto* lista : {&m.para, &m.copia, &m.copiaOculta}) {
        for (const Endereco& e : *lista) {
            if (!enderecoSeguro(e.email)) {
                r.erro = QStringLiteral("Endereço de destinatário inválido: %1").arg(semQuebras(e.email));
                return r;
            }
            destinos.adiciona("<" + e.email.toUtf8() + ">");
            ++quantos;
        }
    }
    if (quantos == 0) {
        r.erro = QStringLiteral("Mensagem sem destinatários");
        return r;
    }

    if (!d->curl)
        d->curl = curl_easy_init();
    else
        curl_easy_reset(d->curl); // keeps the open connection for the next message
    CURL* c = d->curl;
    if (!c) {
        r.erro = QStringLiteral("Falha ao iniciar o envio");
        return r;
    }

    Mime mime;
    mime.raiz = curl_mime_init(c);
    if (!montaMime(c, m, mime.raiz, &r.erro))
        return r;

    Lista cabecalhos;
    cabecalhos.adiciona("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    // enderecoSeguro has already ensured a single "@" with text on both sides, so this is never
    // empty: a@b gives b.
    const QString dominio = m.remetente.email.section(QLatin1Char('@'), 1);
    cabecalhos.adiciona("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
                        dominio.toUtf8() + ">");
    cabecalhos.adiciona("From: " + formataEndereco(m.remetente));
    // A message with only Cc or Bcc recipients still gets a To header, holding an empty group.
    cabecalhos.adiciona("To: " + (m.para.isEmpty() ? QByteArray("undisclosed-recipients:;") : listaCabecalho(m.para)));
    if (!m.copia.isEmpty())
        cabecalhos.adiciona("Cc: " + listaCabecalho(m.copia));
    cabecalhos.adiciona("Subject: " + codificaCabecalho(m.assunto));
    cabecalhos.adiciona("X-Mailer: " + agenteCorreio().toLatin1());
    if (m.confirmaLeitura)
        cabecalhos.adiciona("Disposition-Notification-To: " + formataEndereco(m.remetente));
    if (m.prioridadeAlta) {
        cabecalhos.adiciona("X-Priority: 1");
        cabecalhos.adiciona("Importance: high");
    }

    const bool implicita = conta.seguranca == SegurancaSmtp::Implicita;
    const QByteArray url = QByteArray(implicita ? "smtps://" : "smtp://") + QUrl::toAce(conta.host.trimmed()) + ":" +
                           QByteArray::number(conta.porta);
    const QByteArray de = "<" + m.remetente.email.toUtf8() + ">";
    const QByteArray usuario = conta.usuario.toUtf8();
    const QByteArray senha = conta.senha.toUtf8();
    const QByteArray ca = QFile::encodeName(conta.arquivoCA);
    // libcurl writes into this buffer without copying it, so it must outlive the exchange; the
    // empty start shows later whether anything was written.
    char erro[CURL_ERROR_SIZE];
    erro[0] = '\0';
    Progresso estado{&progresso, false};

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // Keeps libcurl from using signals for time-outs, which is needed when sending from a worker
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinos.itens);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.itens);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.raiz);
    // CURLUSESSL_ALL makes the exchange fail when the server does not offer STARTTLS, instead of
    // going on in clear text. Implicit TLS needs nothing here.
    curl_easy_setopt(c, CURLOPT_USE_SSL, conta.seguranca == SegurancaSmtp::StartTls ? long(CURLUSESSL_ALL)
                                                                                    : long(CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    // Zero or a negative limit falls back to 60 seconds.
    const long limite = conta.tempoLimiteSegundos > 0 ? conta.tempoLimiteSegundos : 60;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limite);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, limite);
    // Gives up when less than 1 byte per second moves for the whole limit. There is no cap on the
    // total time, so a large attachment may take long as long as it advances.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limite);
    // libcurl calls the progress function only when NOPROGRESS is 0.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, aoProgredir);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &estado);

    const CURLcode codigo = curl_easy_perform(c);
    // the lists and the parts die with this call: the handle must not point at them afterwards
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);

    r.ok = codigo == CURLE_OK;
    if (!r.ok) {
        // A cancel is never reported as a connection failure. falhaRede is the narrower flag: a
        // refused login sets falhaConexao but not falhaRede.
        r.cancelado = estado.cancelado;
        r.falhaConexao = !r.cancelado && falhaDeConexao(codigo, c);
        r.falhaRede = codigo == CURLE_COULDNT_RESOLVE_HOST || codigo == CURLE_COULDNT_CONNECT;
        r.erro = r.cancelado ? QStringLiteral("Envio cancelado")
                             : QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(codigo));
        desconecta(); // a failed exchange leaves the session in an unknown state
    }
    return r;
}

QString agenteCorreio() { return QStringLiteral("Corvane"); }

// Plain ASCII passes unchanged; other text becomes base64 words, so "Olá" gives
// =?UTF-8?B?T2zDoQ==?=. With 12 characters of framing a full word takes 72, within the 75 that RFC
// 2047 allows.
QByteArray codificaCabecalho(const QString& texto)
{
    const QString limpo = semQuebras(texto);
    if (ascii(limpo))
        return limpo.toLatin1();
    // words of at most 45 bytes of UTF-8 (60 of base64), never splitting a character
    QByteArray saida;
    QByteArray pedaco;
    const auto fecha = [&] {
        if (pedaco.isEmpty())
            return;
        // Readers drop the blank between two adjacent encoded words, so the split does not show in
        // the decoded text.
        if (!saida.isEmpty())
            saida += ' ';
        saida += "=?UTF-8?B?" + pedaco.toBase64() + "?=";
        pedaco.clear();
    };
    for (int i = 0; i < limpo.size(); ++i) {
        // A surrogate pair is taken as one character; converting its halves apart would spoil it.
        int n = limpo.at(i).isHighSurrogate() && i + 1 < limpo.size() ? 2 : 1;
        const QByteArray caractere = limpo.mid(i, n).toUtf8();
        i += n - 1;
        // The word is closed before it would overflow: with two-byte letters it holds 22 (44
        // bytes), and the 23rd opens the next one.
        if (pedaco.size() + caractere.size() > 45)
            fecha();
        pedaco += caractere;
    }
    fecha();
    return saida;
}

QByteArray formataEndereco(const Endereco& endereco)
{
    const QByteArray email = "<" + semQuebras(endereco.email).toUtf8() + ">";
    const QString nome = semQuebras(endereco.nome).trimmed();
    if (nome.isEmpty())
        return email;
    if (ascii(nome)) {
        QString citado = nome;
        // Backslashes are doubled first; the other way round, those added before the quotes would
        // be doubled too.
        citado.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        citado.replace(QLatin1String("\""), QLatin1String("\\\""));
        return "\"" + citado.toLatin1() + "\" " + email;
    }
    return codificaCabecalho(nome) + " " + email;
}

// Checks only what could break the envelope or a header, not whether the address exists or its
// domain has a dot. An empty text fails on the "@" count.
bool enderecoSeguro(const QString& email)
{
    if (email.count(QLatin1Char('@')) != 1 || email.startsWith(QLatin1Char('@')) || email.endsWith(QLatin1Char('@')))
        return false;
    for (const QChar c : email) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u'<' || c == u'>' || c == u',' ||
            c == u';' || c == u'"')
            return false;
    }
    return true;
}

} // namespace corvane::email

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace corvane::email {

enum class SegurancaSmtp {
    Nenhuma,  // plain SMTP
    StartTls, // STARTTLS after the greeting, required
    Implicita // TLS from the first byte (smtps)
};

// One SMTP account for a send. Certificates are always verified; `arquivoCA` adds a trusted
// certificate file (empty: the system's store). The TLS floor is 1.2.
struct ContaSmtp {
    QString host;
    int porta = 587;
    QString usuario;
    QString senha;
    SegurancaSmtp seguranca = SegurancaSmtp::Nenhuma;
    QString arquivoCA;
    int tempoLimiteSegundos = 60; // connect and every server reply
};

struct Endereco {
    QString nome;
    QString email;
};

struct ArquivoMime {
    QString caminho; // local file, streamed from disk
    QString nome;    // name shown in the message
    QString contentId; // inline (related) pictures only
};

// A message as it goes out: UTF-8 bodies (quoted-printable), RFC 2047 headers, base64 files.
struct MensagemSmtp {
    Endereco remetente;
    QList<Endereco> para, copia, copiaOculta;
    QString assunto;
    QString texto;               // text/plain
    QString html;                // text/html alternative when not empty
    QList<ArquivoMime> imagens;  // related to the HTML part, referred to by "cid:"
    QList<ArquivoMime> anexos;
    bool confirmaLeitura = false;
    bool prioridadeAlta = false;
};

struct ResultadoSmtp {
    bool ok = false;
    bool falhaConexao = false; // the server could not be reached, greeted badly or refused the login
    bool falhaRede = false;    // the server's name was not found or nothing answered on its port
    bool cancelado = false;
    QString erro;
};

// Called from the sending thread with bytes sent and the total; return false to cancel.
using ProgressoSmtp = std::function<bool(qint64 enviado, qint64 total)>;

// Sends messages over one libcurl handle, so that consecutive messages to the same server reuse
// the connection. Not for concurrent use; any one thread at a time.
class EnvioSmtp {
public:
    EnvioSmtp();
    ~EnvioSmtp();
    EnvioSmtp(const EnvioSmtp&) = delete;
    EnvioSmtp& operator=(const EnvioSmtp&) = delete;

    ResultadoSmtp envia(const ContaSmtp& conta, const MensagemSmtp& mensagem, const ProgressoSmtp& progresso = {});
    // Drops the open connection (the next send connects again).
    void desconecta();

private:
    struct Estado;
    std::unique_ptr<Estado> d;
};

// The X-Mailer header's value.
QString agenteCorreio();

// "=?UTF-8?B?...?=" words for a header text that is not plain ASCII; line breaks removed.
QByteArray codificaCabecalho(const QString& texto);
// "Name <address>" for a header, the name encoded when needed.
QByteArray formataEndereco(const Endereco& endereco);
// An address fit for the envelope and the headers: no blanks, controls, angle brackets, commas or
// semicolons, one "@" with text on both sides.
bool enderecoSeguro(const QString& email);

} // namespace corvane::email

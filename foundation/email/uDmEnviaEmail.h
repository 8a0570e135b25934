#pragma once

#include "SmtpEnvio.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <atomic>

namespace corvane::db {
class Query;
}
class TdmConexoes;

enum TTipoMime { mmTextPlain, mmTextHTML };

// The e-mail queue (TABEMAIL, TABEMAILDEST, TABEMAILANEXO) and its sending over SMTP. Made by a
// caller for one job and freed afterwards. The database work runs on the caller's thread; each
// SMTP exchange runs on a worker thread while the caller's events go on, so windows repaint and
// Cancelar can stop a send.
class TdmEnviaEmail : public QObject {
    Q_OBJECT
public:
    // On the given connection, or dmConexoes' main one (created, owned by this module, when the
    // program has none).
    explicit TdmEnviaEmail(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});
    ~TdmEnviaEmail() override;

    // Queues a message and returns its IDEMAIL; CodUsu 0 queues it under the no-reply account.
    // Aborts silently (corvane::db::Abort) when no key can be drawn.
    int NovoEmail(int CodUsu, const QString& Assunto, const QString& Corpo, const QString& Html);
    void AdicionarDestinatario(int IdEmail, const QString& Nome, const QString& Endereco, const QString& Tipo,
                               int CodCli = 0);
    // Stores the file's bytes under its bare name, cut to the column keeping the extension.
    void AdicionarAnexo(int IdEmail, const QString& Anexo);
    void CarregarEmail(int IdEmail);

    // Sends IdEmail (whatever its status), or with 0 the pending messages (of CodUsu when not 0).
    // CodUsu 0 sends through the no-reply account; otherwise each message leaves through the
    // account of the user who queued it. Each message is claimed before it is sent, so that two
    // senders never send one twice. A sent message is deleted (with its rows) or marked "E" with
    // DTENVIO and HRENVIO; a failed one stays as it was with MSGERRO. True only when every
    // selected message went out; false when nothing was selected, any failed, the server could not
    // be reached (the rest stay pending) or the send was cancelled.
    bool EnviarEmail(int IdEmail, TTipoMime TipoMime, int CodUsu, bool ExcluiAposEnviar);

    void getUsuarioEmail(int CodUsu, QString& Nome, QString& Email);
    // Deletes a message still pending and not being sent (its rows go with it); false otherwise.
    bool DescartarPendente(int IdEmail);

    // Stops the running send: the message being sent stays pending, the rest are not tried.
    void Cancelar() { m_cancelar = true; }

    // Messages sent and failed by the last EnviarEmail.
    int Enviados() const { return m_enviados; }
    int Falhas() const { return m_falhas; }
    const QString& UltimoErro() const { return m_ultimoErro; }
    bool FalhaConexao() const { return m_falhaConexao; }

    bool fServico = false;
    QStringList fImagensCorpo; // pictures of the HTML body; their file names are their Content-IDs

    corvane::db::Query* qryEmail;
    corvane::db::Query* qryDestEmail;
    corvane::db::Query* qryAnexoEmail;
    corvane::db::Query* qryUsuario;
    corvane::db::Query* qryDelAnexo;
    corvane::db::Query* qryClienteEmail;
    corvane::db::Query* qryClientesEmails;

signals:
    void Status(const QString& texto);
    // Bytes of the current message (emitted from the sending thread).
    void Progresso(qint64 enviado, qint64 total);
    // After each message tried: its number in the run and how many were selected.
    void MensagemTratada(int numero, int total);

private:
    struct Enviado;
    bool enviaUm(int IdEmail, TTipoMime TipoMime, int CodUsu, bool ExcluiAposEnviar, bool somentePendente,
                 corvane::email::EnvioSmtp& envio);
    bool reivindica(int IdEmail);
    void libera(int IdEmail);
    corvane::email::ContaSmtp contaDoUsuario(int CodUsu, corvane::email::Endereco& remetente);
    void registraFalha(int IdEmail, const QString& erro);
    QString configuracao(const struct ChaveConfiguracao& chave);

    QSqlDatabase m_db;
    TdmConexoes* m_conexoesProprias = nullptr;
    std::atomic<bool> m_cancelar{false};
    int m_enviados = 0;
    int m_falhas = 0;
    bool m_falhaConexao = false;
    QString m_ultimoErro;
};

// A bare file name for an attachment name read from the database: no folders, no "..", no
// control characters; "anexo" when nothing is left.
QString NomeAnexoSeguro(const QString& Nome);
// A file name cut to Maximo characters, its extension kept.
QString CortaNomeArquivo(const QString& Nome, int Maximo);

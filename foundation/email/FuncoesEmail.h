#pragma once

#include "SmtpEnvio.h"

#include <QSqlDatabase>
#include <QString>

namespace corvane::db {
class Dataset;
}
struct ChaveConfiguracao;

// The settings of one SMTP account for a direct send, in the stored field order.
struct TConfigEmail {
    QString Host;
    QString Senha;
    int Porta = 587;
    QString Usuario;
    QString ReqAut;    // "True" switches TLS on
    int Protocolo = 1; // every value gives TLS 1.2 or newer
    QString NomeExib;
    QString Email;
};

extern TConfigEmail gConfigEmail;

// Installation settings of the no-reply account and of every SMTP exchange (TABCONFIGURACAO).
namespace ConfiguracoesEmail {
extern const ChaveConfiguracao NAORESPONDA_HOST;
extern const ChaveConfiguracao NAORESPONDA_EMAIL;
extern const ChaveConfiguracao NAORESPONDA_SENHA; // kept protected by the secret store
extern const ChaveConfiguracao NAORESPONDA_PORTA;
extern const ChaveConfiguracao TEMPOLIMITE;       // seconds for the connect and each server reply
extern const ChaveConfiguracao ARQUIVOCA;         // extra trusted certificate file; empty: the system's
} // namespace ConfiguracoesEmail

// A setting of TABCONFIGURACAO (installation-wide row) read on a connection; its default when missing.
QString LeConfiguracaoEmail(const QSqlDatabase& db, const ChaveConfiguracao& chave);
// The no-reply account's settings read on a connection.
TConfigEmail ConfigNaoResponda(const QSqlDatabase& db);

// Display names of the no-reply account: the queued rows' and the sender's.
QString RemetenteNaoResponda();
QString NomeExibNaoResponda();

// The key file of the secret store ("Corvane.key" beside "Corvane.ini" unless set otherwise).
QString ArquivoChaveSegredos();
void DefineArquivoChaveSegredos(const QString& caminho);
// The clear value of a stored secret (a plain legacy value as is; empty when it cannot be opened).
QString RevelaSegredo(const QString& guardado);
// The stored form of a secret.
QString ProtegeSegredo(const QString& valor);
// Stores the no-reply account's password, protected.
void GravaSenhaNaoResponda(const QString& senha);

// Fills gConfigEmail: without a data set the no-reply account; with one, from its current row
// (HOST, SENHA_EMAIL, PORTA, USUARIO_EMAIL, REQUER_AUTENTICACAO, EMAIL_PROTOCOLO, NOMEEXIB, EMAIL).
void CarregaConfigEmail(corvane::db::Dataset* DataSet);

// The SMTP account of a TConfigEmail: "True" in ReqAut means TLS (implicit on port 465, STARTTLS
// otherwise), and the exchange settings of the installation.
corvane::email::ContaSmtp ContaDaConfig(const TConfigEmail& Config, const QSqlDatabase& db);
// The installation's exchange settings applied to an account (time-out, trusted certificates).
void AplicaConfiguracaoEnvio(corvane::email::ContaSmtp& conta, const QSqlDatabase& db);

// Sends one HTML message at once, off the calling thread; addresses separated by "," or ";".
// Errors are shown in boxes and never raised; true when the message went out. A read receipt is
// asked for only with ConfirmaLeitura.
bool EnviaEmailDireto(corvane::db::Dataset* DataSet, const QString& Para, const QString& Cc, const QString& Cco,
                      const QString& Assunto, const QString& Corpo, bool MostraMensagem, bool ConfirmaLeitura = false);

// A text from the database made fit for an HTML body: markup characters escaped, line breaks as <br>.
QString TextoHtml(const QString& Texto);

// The addresses of a list typed as text: split at "," and ";", each "Name <address>" or a bare address.
QList<corvane::email::Endereco> SeparaEnderecos(const QString& Lista);
// "Name <address>" or a bare address.
corvane::email::Endereco SeparaEndereco(const QString& Texto);

#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <atomic>

namespace corvane::db {
class MemTable;
}
struct ChaveConfiguracao;

// Installation settings of the SMS gateway (TABCONFIGURACAO).
namespace ConfiguracoesSMS {
extern const ChaveConfiguracao ENDERECOGATEWAY; // base address, ending in "/api/"
extern const ChaveConfiguracao SITEGATEWAY;     // the gateway's web site, shown after a run
extern const ChaveConfiguracao TEMPOLIMITE;     // seconds for one request
} // namespace ConfiguracoesSMS

// Why a mobile number is refused, empty when it is valid: at least 9 characters, a known area
// code in the first two, 8 or 9 characters after it, and digits only.
QString isValidoTelefone(const QString& ANumero);
// Percent-encoding of a request parameter: UTF-8, every character but letters, digits, "-", "_"
// and "~" encoded.
QString CodificaURL(const QString& Texto);
// The phone list's file name: ".csv" added unless the name already ends with it.
QString NomeArquivoCsv(const QString& Escolhido);

// The gateway's account of a user (TABUSUEMAIL); the token is kept protected.
struct TContaSMS {
    QString Usuario;
    QString Senha;
    QString Numero;
    QString Token;
};

// Outcome of one run of the send loop.
struct TResumoEnvioSMS {
    int Enviados = 0;
    int Recusados = 0;      // the gateway answered with a refusal
    bool Interrompido = false; // the gateway could not be reached or failed; the rest were not sent
    bool Cancelado = false;
    QString Erro;
};

// The widget-free side of the bulk SMS form: the recipient list, the account check, the send loop
// (one request per recipient, off the calling thread), the log and the phone list.
class TdmEnviaSMS : public QObject {
    Q_OBJECT
public:
    explicit TdmEnviaSMS(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});

    // CODCLI, NOMECLI, TELEFONE, ENVIADO, CRITICA, ENVIAR, DTENVIO, HRENVIO, STAENVIO.
    corvane::db::MemTable* memDestinatarios;
    int Criticas = 0;

    void InsereClienteTelefone(int CodCli, const QString& Nome, const QString& Telefone);
    // The user's account; RIZAVADOVuveduduz "Usuário inválido!" or "Senha inválida!" when missing.
    TContaSMS CarregaConta(int CodUsu);
    // Sends Mensagem to every row to be sent that has not been sent yet, after row Inicio. An
    // accepted request marks the row sent; every request made is logged in TABLOGSMS with its
    // outcome. A refusal goes on with the next row; a failure of the gateway stops the run.
    TResumoEnvioSMS EnviaMensagensSMS(const TContaSMS& Conta, const QString& Mensagem, int Inicio = 0);
    void Cancelar() { m_cancelar = true; }

    // Writes the valid numbers to Arquivo; gives the counts of valid and invalid rows.
    QPair<int, int> GeraListaTelefones(const QString& Arquivo);
    // A contact to be made (not done) in the history of each customer of the phone list.
    void RegistraContatosLista(const QString& Mensagem);

    QString Configuracao(const ChaveConfiguracao& chave) const;

signals:
    void Progresso(int linha, int total);
    void Status(const QString& texto);

private:
    void registraLog(const QString& Mensagem, const QString& Situacao);

    QSqlDatabase m_db;
    std::atomic<bool> m_cancelar{false};
};

#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct ChaveConfiguracao;

// Installation settings of the support channel (TABCONFIGURACAO, installation-wide rows).
namespace ConfiguracoesSuporte {
extern const ChaveConfiguracao ENDERECOS;      // the support addresses offered, separated by ";"
extern const ChaveConfiguracao SMTPHOST;
extern const ChaveConfiguracao SMTPPORTA;      // STARTTLS on any port but 465 (TLS from the start)
extern const ChaveConfiguracao SMTPUSUARIO;
extern const ChaveConfiguracao SMTPSENHA;      // kept protected by the secret store
extern const ChaveConfiguracao REMETENTE;      // the sender's address
extern const ChaveConfiguracao SENHAARQUIVO;   // the database archive's password, kept protected
extern const ChaveConfiguracao TAMANHOMAXIMO;  // the largest archive sent, in MB
} // namespace ConfiguracoesSuporte

// What the user tells the support team.
struct ChamadoSuporte {
    QString Contato;
    QString Telefones;
    QString Email;
    QString Mensageiro;
    QString Destinatario; // one of the configured support addresses
    QString Problema;
    QString Reproduzir;
    QString Detalhes;
    bool EnviaBanco = true;
};

// A support call by e-mail, optionally with the system database: a dump without accounts or
// secrets, in a zip archive encrypted with AES-256 under the configured password, sent over TLS
// with the support sender account. The dump and the archive live in a private folder of the send
// and go with it. Widget-free: every message goes through the Mensagens interface.
class TEnvioSuporte : public QObject {
    Q_OBJECT
public:
    // arquivoIni: "Corvane.ini" with the database account; db: the connection of the settings.
    TEnvioSuporte(const QString& arquivoIni, const QSqlDatabase& db, QObject* parent = nullptr);

    // The configured support addresses, the first one preselected by the window.
    QStringList EnderecosSuporte() const;
    // Sends the call; every refusal and error is shown. True when the message went out.
    bool Envia(const ChamadoSuporte& chamado);

    QString UltimoErro() const { return m_erro; }
    // "Solicitação Terravel. Cliente: " and the company's name.
    static QString Assunto(const QString& empresa);
    static QString Corpo(const QString& empresa, const ChamadoSuporte& chamado);
    // Stores a secret setting of the channel protected.
    static void GravaSegredo(const ChaveConfiguracao& chave, const QString& valor);

    // The name of the current company.
    QString NomeEmpresa() const;

signals:
    void Status(const QString& texto);
    void Progresso(qint64 posicao, qint64 maximo);

private:
    QString configuracao(const ChaveConfiguracao& chave) const;
    bool erro(const QString& texto);

    QString m_ini;
    QSqlDatabase m_db;
    QString m_erro;
};

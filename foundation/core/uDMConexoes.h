#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include "Dataset.h"
#include "GeradorSequencial.h"
#include "VarGlobais.h"

#include <QSet>
#include <memory>
#include <optional>

namespace corvane::db {
class DbError;
}

enum TTipoDefConfig { dcInserir = 0, dcRetornar = 1 };

// A named setting of TABCONFIGURACAO with the default its readers pass for a missing row.
struct ChaveConfiguracao {
    const char* Nome;
    const char* Padrao;
    bool PorUsuario; // one row per user (CONUSU); otherwise the installation-wide row (CONUSU null)
};

namespace Configuracoes {
inline constexpr ChaveConfiguracao AGENDAAUTOMATICODIAS{"AGENDAAUTOMATICODIAS", "False", false};
inline constexpr ChaveConfiguracao OBRIGAVISCLIENTEQUENTE{"OBRIGAVISCLIENTEQUENTE", "False", false};
inline constexpr ChaveConfiguracao DIASVISCLIENTEQUENTE{"DIASVISCLIENTEQUENTE", "15", false};
inline constexpr ChaveConfiguracao PEDIDOVENDAMANUAL{"PEDIDOVENDAMANUAL", "False", false};
inline constexpr ChaveConfiguracao DIASRETROGO{"DIASRETROGO", "0", false};
inline constexpr ChaveConfiguracao DIASSINC{"DIASSINC", "0", false};
inline constexpr ChaveConfiguracao CONTROLAAPROVAVISITA{"CONTROLAAPROVAVISITA", "False", false};
inline constexpr ChaveConfiguracao CONTROLAESTOQUE{"CONTROLAESTOQUE", "False", false};
inline constexpr ChaveConfiguracao BANCOOBRIGATORIO{"BANCOOBRIGATORIO", "False", false};
inline constexpr ChaveConfiguracao GRAVACLIENTESEMCNPJ{"GRAVACLIENTESEMCNPJ", "False", false};
inline constexpr ChaveConfiguracao NAOGRAVACNPJREPETIDO{"NAOGRAVACNPJREPETIDO", "False", false};
inline constexpr ChaveConfiguracao CAMINHOSERVERCORVANE{"CAMINHOSERVERCORVANE", "", false};
inline constexpr ChaveConfiguracao DESPVENDEDORCIDADE{"DESPVENDEDORCIDADE", "False", false};
inline constexpr ChaveConfiguracao UTILIZANPS{"UTILIZANPS", "False", false};
inline constexpr ChaveConfiguracao INTERVALOMINIMO{"INTERVALOMINIMO", "", true};
inline constexpr ChaveConfiguracao BUSCACLI_CMP{"BUSCACLI_CMP", "", true};
inline constexpr ChaveConfiguracao BUSCACLI_CRI{"BUSCACLI_CRI", "", true};
inline constexpr ChaveConfiguracao VERUSUARIOSINATIVOS{"VERUSUARIOSINATIVOS", "False", false};
} // namespace Configuracoes

// What the connection was doing when it was lost; chooses the service's log line.
enum class CausaPerdaConexao {
    Desconhecida,
    Execucao,
    Abertura,
    Refresh,
    Apply,
    ServiceQuery,
    Transacao,
    ConnectionApply,
    Conexao,
};

// How the module is created: the ini file and the connection retries.
struct ParametrosConexao {
    QString arquivoIni = ArquivoIni();
    int tentativas = 22;          // attempts of ConectarBD
    int intervaloTentativas = 1000; // ms between attempts
};

// The connection data module: the two connections to the database, key generation with the
// terminal ranges, installation settings, the access log and the database messages.
class TdmConexoes : public QObject {
    Q_OBJECT
public:
    TdmConexoes(QObject* AOwner, bool AServico, const ParametrosConexao& parametros = {});
    ~TdmConexoes() override;

    QSqlDatabase MyConnection1() const;
    QSqlDatabase ZcTerravel() const;

    // (Re)opens both connections, up to `tentativas` attempts apart by `intervaloTentativas` ms while
    // events keep being processed; false, after the "ConectarBD" report, when all failed.
    bool ConectarBD(bool ZeraTryCount);
    void EncerrarConexoes();
    // True when the constructor could not connect. It has reported it; a program other than the
    // service then ends (main() checks this before its event loop: an exit asked for before the loop
    // runs would be lost).
    bool FalhaNaCriacao() const { return fFalhaCriacao; }

    // The next key of column Chave of Tabela. With the offline module and UtilizaSeqOffline, the
    // next key of this database's terminal range (none, after a warning, when the range is used up
    // or this terminal is not registered); otherwise the largest key plus 1, kept outside every
    // terminal's range where the offline module is used.
    // Condicao is appended to the maximum's query as is: only for conditions that code builds (no
    // typed text). Tabela and Chave must be plain identifiers.
    // ConfereMaximo reads the column's largest key again (a key drawn before was found taken).
    std::optional<qint64> GeraSequencial(const QString& Tabela, const QString& Chave, bool UtilizaSeqOffline,
                                         const QString& Condicao = {}, bool ConfereMaximo = false);
    // The same draw by the installed module (dmConexoes) as a dataset's key generator.
    static corvane::db::KeyGenerator GeradorChave(const QString& Tabela, const QString& Chave, bool UtilizaSeqOffline,
                                           const QString& Condicao = {});
    // Whether a key typed by hand lies in the central server's or a terminal's range, where the
    // offline module is used (such keys are the terminals' own).
    bool ChaveEmFaixaReservada(qint64 Valor);

    // Reads (dcRetornar: the stored CONVAL, or Valor when there is no row) or writes (dcInserir: stores
    // Valor, returns an empty text) a setting. CodUsu > 0: the user's own row; null or 0: the
    // installation-wide row.
    QString DefineConfiguracao(const QString& Nome, TTipoDefConfig InsRet, const QString& Valor,
                               const QVariant& CodUsu = {});
    QString DefineConfiguracao(const ChaveConfiguracao& Chave, const QVariant& CodUsu = {});

    // With AIdSessao 0 opens this run's access-log row for gCodUsuario and returns its id (also in
    // idSessao); otherwise closes the row of AIdSessao and CodUsu (gCodUsuario when 0).
    qint64 CriaEncerraSessao(const QString& AModulo, qint64 AIdSessao, int CodUsu = 0);

    // CodTerminal from the terminal's serial number: its TABTERMINAL code; 1 (the central server)
    // when no row matches, or 0 when this database is a terminal's yet unregistered.
    void SetCodTerminal();
    // The synchroniser sets the code it has verified.
    void DefineCodTerminal(int codigo) { fCodTerminal = codigo; }
    // The terminal's serial number, 8 upper-case hexadecimal digits ("C" kept for the callers;
    // there is one serial per machine).
    QString SerialNum(const QString& FDrive = QStringLiteral("C")) const;
    bool isTerminal();
    bool UtilizandoModuloOffline();

    // The digest to store for a password: argon2id (libsodium's crypto_pwhash_str), made here.
    static QString Password(const QString& Senha);
    // Whether a password matches a digest made by Password.
    static bool VerificaPassword(const QString& Senha, const QString& Digest);

    // 1451 (a row still referenced) becomes the warning; true when handled that way.
    bool MyConnection1Error(const corvane::db::DbError& erro);
    // A lost connection, told by the dataset layer for every statement of the module's connections:
    // the service logs it, the client tells the user once. The connection is opened again before
    // its next statement when no transaction is open; a transaction in progress fails (its
    // statement's error reaches the caller) and is never replayed.
    void MyConnection1ConnectionLost(CausaPerdaConexao causa, bool emTransacao);
    static bool ConexaoPerdida(const QSqlError& erro);
    static QString MensagemConexaoPerdida(bool emTransacao);
    // Reads the offline settings again at the next key draw (after they were changed).
    void RecarregaConfiguracaoOffline() { fModuloOffline.reset(); }
    static QString LinhaConexaoPerdida(CausaPerdaConexao causa);

    static QString MensagemHostNaoEncontrado(const QString& host);
    static QString MensagemLimiteSequencial();
    static QString MensagemTerminalNaoCadastrado();

    quint32 TryCount = 0;
    qint64 idSessao() const { return fIdSessao; }
    bool Servico() const { return fServico; }
    int CodTerminal() const { return fCodTerminal; }
    QString Host() const { return fHost; }

signals:
    // Progress text of a connection attempt (for the progress window).
    void TentativaConexao(const QString& texto, int tentativa, int maximo);

private:
    void configura(QSqlDatabase db) const;
    void vigia(const QString& nome);
    void reconectaSePreciso(const QSqlDatabase& db);
    QSqlDatabase conexaoSequencial();
    GeradorSequencial& gerador();
    QList<int> faixasReservadas();
    void avisa(const QString& texto);
    void registra(const QString& tela, const QString& processo, const QString& mensagem);

    QString fSufixo;
    bool fServico;
    bool fFalhaCriacao = false;
    int fCodTerminal = 0;
    qint64 fIdSessao = 0;
    QString fHost;
    int fPorta = 0;
    QString fDatabase;
    QString fUsuario;
    QString fSenha;
    QString fSerialIni;
    int fTentativas;
    int fIntervalo;
    std::optional<bool> fModuloOffline;        // read once per session
    std::unique_ptr<GeradorSequencial> fGerador; // keeps its statements prepared
    QSet<QString> fPerdidas;                   // connections to open again before their next statement
    bool fAvisado = false;                     // the user was told of the current loss
};

extern TdmConexoes* dmConexoes;

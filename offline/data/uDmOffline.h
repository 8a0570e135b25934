#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include "Sincronizador.h"

#include <functional>
#include <memory>

namespace corvane::db {
class Query;
}
class TdmConexoes;

// The offline settings row (TABCFGOFFLINE) of a database, read at creation and written back
// through openInsertEdit, the setters and salvarConfiguracao.
class TConfigOffline {
public:
    explicit TConfigOffline(const QSqlDatabase& db);
    ~TConfigOffline();
    TConfigOffline(const TConfigOffline&) = delete;
    TConfigOffline& operator=(const TConfigOffline&) = delete;

    bool IsTerminal() const;
    bool UtilOffline() const;
    QString SincServidor() const;
    int SincPorta() const;
    // The stored argon2id digests of the synchronisation passwords (never the passwords).
    QString SincSenha() const;
    QString SincSenhaTot() const;
    QDate SincUltData() const;
    // The certificate authority file for TLS to the central server (empty: no TLS).
    QString SincCertificado() const;

    void SetIsTerminal(bool valor);
    void SetUtilOffline(bool valor);
    void SetSincServidor(const QString& valor);
    void SetSincPorta(int valor);
    // Store the digest of the given password.
    void SetSincSenha(const QString& senha);
    void SetSincSenhaTot(const QString& senha);
    // Store a digest as it came from the server's row.
    void SetSincSenhaDigest(const QString& digest);
    void SetSincSenhaTotDigest(const QString& digest);
    void SetSincUltData(const QDate& valor);

    void limparConfiguracoes();
    void openInsertEdit();
    void salvarConfiguracao();

private:
    QString texto(const char* coluna) const;
    void grava(const char* coluna, const QVariant& valor);

    std::unique_ptr<corvane::db::Query> qryConfig;
};

// One table of the synchronised list, its name checked against the catalogue.
struct TTabelaOffline {
    int Seq = 0;
    QString Nome;       // as the list names it
    QString NomeSql;    // quoted as an identifier
    QString Descricao;
    QChar Attr;         // E, R, A, L or I (any other letter reads as E)
};

namespace TabelasOffline {

// The list of TABTABELASOFFLINE in SEQ order. A name that is no table of the connection's
// database is refused with its message.
QList<TTabelaOffline> Lista(const QSqlDatabase& db);
QString MensagemTabelaInexistente(const QString& nome);

// One row of TABLOGSINCOFFLINE (Tipo 'T' total, 'P' partial).
void GravaLog(const QSqlDatabase& db, int CodTerm, const QDate& Data, const QTime& Inicio, const QTime& Fim,
              QChar Tipo);

} // namespace TabelasOffline

// A laptop to register on the central database.
struct TDadosTerminal {
    QString Serial;      // 8 hexadecimal digits
    QString Responsavel;
    QString Senha;       // stored as its digest
    QString Email;
};

namespace TerminaisOffline {

// Registers the laptop under the next free code above 1 and returns it. A serial already
// registered or not 8 hexadecimal digits is refused with its message.
int Registra(const QSqlDatabase& db, const TDadosTerminal& dados);
// Stores the digest of a new password for the terminal.
void GravaSenha(const QSqlDatabase& db, int CodTerm, const QString& Senha);
// Changes a registered terminal; an empty password keeps the stored one.
void Atualiza(const QSqlDatabase& db, int CodTerm, const TDadosTerminal& dados, bool Bloqueado);
// The terminals above 1: CODTERM, SERIALHD, RESPTERM, EMAILTERM, BLOQTERM and the last run's date
// (or "N/D"), in code order.
QList<QVariantList> Lista(const QSqlDatabase& db);
QString MensagemSerialInvalido();
QString MensagemSerialRepetido();

} // namespace TerminaisOffline

// What the configurator and the synchroniser share: the settings, the checks before a run, the
// connection to the central server and the diagnostic log.
class TdmOffline : public QObject {
    Q_OBJECT
public:
    explicit TdmOffline(TdmConexoes* conexoes, QObject* AOwner = nullptr);
    ~TdmOffline() override;

    TConfigOffline& ConfigOffline() { return *fConfigOffline; }
    QSqlDatabase connOffline() const;
    void FechaConnOffline();

    // The volume serial the terminal is registered by (empty when it cannot be read).
    QString SerialVolume(const QString& Drive = QStringLiteral("C")) const;

    // The typed text, or empty when the prompt was cancelled or no prompt is set.
    QString SolicitaSenha(const QString& Solicitacao);
    // The status line; lets the message loop run once.
    void AtualizaSituacao(const QString& Texto);

    // The programs' prompt and status line (both optional).
    std::function<QString(const QString&)> fSolicitaSenha;
    std::function<void(const QString&)> fLabelSituacao;

    // The central database's name when it differs from the local one.
    void DefineBancoServidor(const QString& nome) { fBancoServidor = nome; }

    // The checks before a run; throws RIZAVADOVuveduduz with the first failed check's message.
    void VerificaInformacoesIniciais(TTipoSincronizacao Tipo);

    // One whole run: the checks, the backup, the table work (TSincronizador) on a thread of its
    // own while this thread's events go on, and the outcome shown through the messages. True when
    // the run finished. Never two runs at once.
    bool SincronizarDados(TTipoSincronizacao Tipo);
    // The progress bar (position, maximum); optional.
    std::function<void(int, int)> fBarraProgresso;
    // The backup taken before a run, of the database of "Corvane.ini" into Pasta (none when unset).
    void DefineBackup(const QString& arquivoIni, const QString& Pasta);
    // Rows per statement of the table work.
    void DefineLote(int linhas) { fLote = linhas; }
    // The configurator's "Gravar configurações": the settings row replaced in one transaction; an
    // empty password box keeps the stored digest. A port that is not a whole number changes nothing.
    void GravarConfiguracoes(const QString& Host, const QString& Porta, const QString& Senha, const QString& SenhaTot);
    // The sealed control file from the stored settings, in Pasta; returns its path.
    QString GerarArquivoControle(const QString& Pasta);
    // E-mails the control file to the terminal's responsible person (CodTerm > 1) or to every
    // terminal that is not blocked (CodTerm 0); true when sent.
    bool EnviaArquivoControle(const QString& Arquivo, int CodTerm);
    static QString MensagemPortaInvalida(const QString& texto);

    static QString MensagemErroSincronizacao(const QString& tabela, int registro, const QString& erro);
    static QString MensagemBackup(const QString& erro);

    // One line in "SincLog.txt" of Pasta when the first argument is exactly "/log".
    static void LogSincronizador(const QString& Tipo, const QString& Tabela, const QString& Chave,
                                 const QString& Registro);
    static void LogSincronizador(const QStringList& Argumentos, const QString& Pasta, const QString& Tipo,
                                 const QString& Tabela, const QString& Chave, const QString& Registro);

    bool fForcarSincTotal = false;

    static QString MensagemNaoUtiliza();
    static QString MensagemProprioServidor();
    static QString MensagemConfiguracaoInvalida();
    static QString MensagemErroConexao(const QString& erro);
    static QString MensagemVersoes(const QString& servidor, const QString& terminal);
    static QString MensagemSenhaServidor();
    static QString MensagemNaoRegistrado();
    static QString MensagemTotalRequerida();
    static QString MensagemSenhaTerminal();
    static QString MensagemBloqueado();
    static QString MensagemSenhaTotal();

private:
    void abreConnOffline();

    TdmConexoes* fConexoes;
    std::unique_ptr<TConfigOffline> fConfigOffline;
    QString fNomeConexao;
    QString fBancoServidor;
    QString fIniBackup;
    QString fPastaBackup;
    int fLote = 1000;
};

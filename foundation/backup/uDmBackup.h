#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

enum class TTipoBackup { bkParcial, bkTotal };

// Backup of the system database and the pictures into a zip archive, and its restore, through the
// server's command-line tools started without a shell. Widget-free: the main client's dialog, the
// monitor service and the offline configurator all use it; in service mode errors go to the log.
class TdmBackup : public QObject {
    Q_OBJECT
public:
    // arquivoIni: "Corvane.ini" with the connection; the program folder is its folder.
    explicit TdmBackup(const QString& arquivoIni, QObject* parent = nullptr);

    void SetServico(bool servico) { fServico = servico; }
    void SetPastaPrograma(const QString& pasta) { fPastaPrograma = pasta; }
    // The tools (a name on PATH or a path) and the time each may run.
    void SetFerramentas(const QString& dump, const QString& cliente);
    void SetPrazoFerramenta(int ms) { fPrazo = ms; }

    // Backup of the configured database into Pasta; true when dump and archive are complete.
    bool ExecutarBackup(TTipoBackup Tipo, const QString& Pasta, bool AvisaConcluido);
    // Extracts the archive into "Restaura_HHMMSS" of the program folder and, when confirmed,
    // restores its dump into the configured database; true when it completed.
    bool RestauraBackup(const QString& Arquivo, bool AvisaConcluido);

    // Backup of every database of the maker-side server whose name begins with "tellarin", one dump
    // each, through the account of the TELLARIN section of "Corvane.ini"; true when complete.
    bool ExecutarBackupTellarin(TTipoBackup Tipo, const QString& Pasta, bool AvisaConcluido);
    // Extracts a maker-side archive and, when confirmed, restores each dump into the maker-side
    // database it names (refused for any other database).
    bool RestauraBackupTellarin(const QString& Arquivo, bool AvisaConcluido);

    // One dump of the configured database into Arquivo; false with UltimoErro on any failure.
    bool GeraDumpBanco(const QString& Arquivo, bool P_DataBase, bool P_Routines, bool P_Replace, bool P_SkipAddDrop,
                       const QStringList& P_Restricoes = {});
    // Loads a dump into the configured database, whatever database the dump names.
    bool RestauraDumpBanco(const QString& Arquivo);
    // A whole dump of the configured database (routines, triggers, column names in every insert)
    // for the maker's support: no accounts or definers, and every password, token and secret setting
    // left out (NULL). False with UltimoErro on any failure; no file stays then.
    bool GeraDumpSemSegredos(const QString& Arquivo);

    QString UltimoErro() const { return fErro; }
    QString UltimoArquivo() const { return fArquivo; }
    QString PastaRestauracao() const { return fPastaRestauracao; }

    // The archive's entries that would land outside a folder (absolute, "..").
    static bool EntradaSegura(const QString& nome);
    // One part of an archive: the file on disk and its name inside.
    struct ParteArquivo {
        QString arquivo;
        QString nome;
    };
    // Writes a zip archive of the parts at maximum compression, each entry AES-256 encrypted when a
    // password is given; no archive stays after a failure. progresso gets each part as it is added.
    static bool GravaZip(const QString& Arquivo, const QList<ParteArquivo>& Partes, const QString& Senha,
                         QString* erro, const std::function<void(int, int, const QString&)>& progresso = {});
    // Whether a column or a setting of that name holds a secret (passwords, tokens, keys).
    static bool NomeSecreto(const QString& nome);
    // An INSERT line of a dump with the named columns set to NULL, and, for a settings table, the
    // value column set to NULL where the name column holds a secret's name.
    static QByteArray LimpaInsert(const QByteArray& linha, const QStringList& secretas,
                                  const QString& colunaNome = {}, const QString& colunaValor = {});
    // Extracts every entry of a zip archive into Pasta; refuses the whole archive when one entry is unsafe.
    static bool ExtraiArquivo(const QString& Arquivo, const QString& Pasta, QString* erro);

signals:
    void progresso(int posicao, int maximo);
    void situacao(const QString& texto);

private:
    struct Conta {
        QString host, database, usuario, senha;
        int porta = 0;
    };
    Conta leConta() const;
    bool contaTellarin(Conta& conta, QString& pastaTellarin);
    bool executa(const Conta& conta, const QString& programa, const QStringList& argumentos, const QString& entrada,
                 const QString& saida, const QString& database);
    bool criaBanco(const Conta& conta);
    bool extrai(const QString& Arquivo, const QString& processo);
    bool concluiRestauracao(bool AvisaConcluido);
    bool falha(const QString& processo, const QString& mensagem);
    bool confirmaSubstituicao(const Conta& conta);

    QString fIni;
    QString fPastaPrograma;
    QString fDump = QStringLiteral("mariadb-dump");
    QString fCliente = QStringLiteral("mariadb");
    int fPrazo = 30 * 60 * 1000;
    bool fServico = false;
    QString fErro;
    QString fArquivo;
    QString fPastaRestauracao;
};

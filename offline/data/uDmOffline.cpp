/*
 * Runs the offline synchronisation of a laptop terminal with the central server and keeps the
 * settings, table list and terminal register it depends on. A run starts in SincronizarDados,
 * which has the checks open the server connection and identify the terminal, makes a backup if one
 * is configured, and then gives the parameters of both databases to the engine in a worker thread.
 * The checks must come first, because the engine is built with the terminal code they store in
 * fConexoes. Refusals travel as RIZAVADOVuveduduz exceptions and end in SincronizarDados as a
 * message and a false result.
 */
#include "uDmOffline.h"

#include "DbError.h"
#include "FuncoesMensagem.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "uDMConexoes.h"
#include "ArquivoControle.h"
#include "uDmEnviaEmail.h"
#include "uDmBackup.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSet>
#include <QTextStream>
#include <QThread>

#include <exception>

using corvane::db::Query;
using corvane::db::quoteIdentifier;
using corvane::db::rowsSql;
using corvane::db::scalarSql;

// ---- TConfigOffline

TConfigOffline::TConfigOffline(const QSqlDatabase& db)
    : qryConfig(std::make_unique<Query>(db))
{
    // The dataset stays open as long as the object lives, so the getters and setters work on this
    // one loaded row instead of querying again.
    qryConfig->setSql(QStringLiteral(" SELECT * FROM TABCFGOFFLINE "));
    qryConfig->open();
}

TConfigOffline::~TConfigOffline()
{
    qryConfig->close();
}

// Without a settings row this gives an empty string, so the flags read as false and the port as 0,
// which the checks before a run refuse.
QString TConfigOffline::texto(const char* coluna) const
{
    return qryConfig->isEmpty() ? QString() : qryConfig->field(QLatin1String(coluna)).asString();
}

// Sets the value on the dataset's current row, so openInsertEdit has to come before it and
// salvarConfiguracao after it.
void TConfigOffline::grava(const char* coluna, const QVariant& valor)
{
    qryConfig->field(QLatin1String(coluna)).setValue(valor);
}

// Only the exact text "S" counts as true; "N", a lower-case "s" or a missing row is false.
bool TConfigOffline::IsTerminal() const { return texto("TERMINAL") == QLatin1String("S"); }
bool TConfigOffline::UtilOffline() const { return texto("UTILOFFLINE") == QLatin1String("S"); }
QString TConfigOffline::SincServidor() const { return texto("SINCSERVIDOR"); }
// Text that is not a number turns into 0, the value that VerificaInformacoesIniciais takes as not
// configured.
int TConfigOffline::SincPorta() const { return texto("SINCPORTA").toInt(); }
// Gives the stored digest, not the password the user typed.
QString TConfigOffline::SincSenha() const { return texto("SINCSENHA"); }
QString TConfigOffline::SincSenhaTot() const { return texto("SINCSENHATOT"); }
QString TConfigOffline::SincCertificado() const { return texto("SINCCERTIFICADO"); }

QDate TConfigOffline::SincUltData() const
{
    return qryConfig->isEmpty() ? QDate() : qryConfig->field(QStringLiteral("SINCULTDATA")).asDate();
}

void TConfigOffline::SetIsTerminal(bool valor) { grava("TERMINAL", valor ? "S" : "N"); }
void TConfigOffline::SetUtilOffline(bool valor) { grava("UTILOFFLINE", valor ? "S" : "N"); }
void TConfigOffline::SetSincServidor(const QString& valor) { grava("SINCSERVIDOR", valor); }
void TConfigOffline::SetSincPorta(int valor) { grava("SINCPORTA", valor); }
// Takes the typed password and stores its digest; a value that is already a digest belongs in
// SetSincSenhaDigest, or it would be digested twice.
void TConfigOffline::SetSincSenha(const QString& senha) { grava("SINCSENHA", TdmConexoes::Password(senha)); }
void TConfigOffline::SetSincSenhaTot(const QString& senha) { grava("SINCSENHATOT", TdmConexoes::Password(senha)); }
// Stores the digest as it stands, which lets GravarConfiguracoes carry an old password over into
// the row it creates anew.
void TConfigOffline::SetSincSenhaDigest(const QString& digest) { grava("SINCSENHA", digest); }
void TConfigOffline::SetSincSenhaTotDigest(const QString& digest) { grava("SINCSENHATOT", digest); }
void TConfigOffline::SetSincUltData(const QDate& valor) { grava("SINCULTDATA", valor); }

void TConfigOffline::limparConfiguracoes()
{
    if (!qryConfig->isEmpty())
        qryConfig->remove();
}

// A new row starts as neither terminal nor offline user, while an existing row keeps each column
// the caller does not set afterwards.
void TConfigOffline::openInsertEdit()
{
    if (qryConfig->isEmpty()) {
        qryConfig->append();
        grava("CODCFG", 1);
        grava("TERMINAL", "N");
        grava("UTILOFFLINE", "N");
    } else {
        qryConfig->edit();
    }
}

void TConfigOffline::salvarConfiguracao()
{
    qryConfig->post();
}

// ---- the table list and the run log

namespace TabelasOffline {

QString MensagemTabelaInexistente(const QString& nome)
{
    return QStringLiteral("A tabela \"%1\" da lista de sincronização não existe no banco de dados.").arg(nome);
}

// Returns the tables in SEQ order. A single unknown name refuses the whole list instead of being
// skipped.
QList<TTabelaOffline> Lista(const QSqlDatabase& db)
{
    // names of the list are data: only a table the catalogue knows is ever put into a statement
    const auto linhas = rowsSql(db, QStringLiteral("SELECT SEQ, TABLE_NAME, TABLE_DESC, ATTR FROM TABTABELASOFFLINE ORDER BY SEQ"));
    // the catalogue asked for the listed names alone (a join reads a row for every table there)
    QSet<QString> existentes;
    // An empty list skips the catalogue query, since "IN ()" is not valid SQL, and the function
    // then returns an empty list.
    if (!linhas.isEmpty()) {
        QStringList marcas;
        QVariantHash valores;
        // Each name is bound as its own parameter: three rows give "IN (:N0, :N1, :N2)" with the
        // values N0 to N2.
        for (int i = 0; i < linhas.size(); ++i) {
            marcas << QStringLiteral(":N%1").arg(i);
            valores.insert(QStringLiteral("N%1").arg(i), linhas[i][1]);
        }
        // Names are lowered here and again at the lookup below, so a listed name that differs from
        // the catalogue only in case still matches. Views do not count as existing tables.
        for (const auto& l : rowsSql(db, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                                        "DATABASE() AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME IN (%1)")
                                             .arg(marcas.join(QStringLiteral(", "))),
                                     valores))
            existentes.insert(l[0].toString().toLower());
    }
    QList<TTabelaOffline> lista;
    for (const auto& l : linhas) {
        if (!existentes.contains(l[1].toString().toLower()))
            throw RIZAVADOVuveduduz(MensagemTabelaInexistente(l[1].toString()));
        TTabelaOffline t;
        t.Seq = l[0].toInt();
        t.Nome = l[1].toString();
        t.NomeSql = quoteIdentifier(t.Nome);
        t.Descricao = l[2].toString();
        // " a " becomes 'A', while an empty value, a longer one such as "RA" or a letter outside
        // the five falls back to 'E'.
        const QString attr = l[3].toString().trimmed().toUpper();
        t.Attr = attr.size() == 1 && QStringLiteral("ERALI").contains(attr[0]) ? attr[0] : QChar('E');
        lista.append(t);
    }
    return lista;
}

// The values go in by position, so a change in the table's columns has to be matched here.
// TerminaisOffline::Lista takes each terminal's latest date from this table.
void GravaLog(const QSqlDatabase& db, int CodTerm, const QDate& Data, const QTime& Inicio, const QTime& Fim,
              QChar Tipo)
{
    // no column list: the column order is part of the table
    corvane::db::execSql(db, QStringLiteral("INSERT INTO TABLOGSINCOFFLINE VALUES (:CODTERM, :DATA, :INI, :FIM, :TIPO)"),
                         {{"CODTERM", CodTerm}, {"DATA", Data}, {"INI", Inicio}, {"FIM", Fim}, {"TIPO", QString(Tipo)}});
}

} // namespace TabelasOffline

// ---- terminals

namespace TerminaisOffline {

QString MensagemSerialInvalido()
{
    return QStringLiteral("Número de série inválido. Informe os 8 dígitos hexadecimais do volume do terminal.");
}

QString MensagemSerialRepetido()
{
    return QStringLiteral("Já existe um terminal cadastrado com este número de série.");
}

namespace {
bool serialCadastrado(const QSqlDatabase& db, const QString& serial)
{
    return scalarSql(db, QStringLiteral("SELECT COUNT(*) FROM TABTERMINAL WHERE SERIALHD = :S"), {{"S", serial}}).toInt() > 0;
}
} // namespace

// Adds a terminal and returns its new code. The code is drawn from the table inside the
// transaction that inserts the row, and the whole step is repeated if another writer got there
// first.
int Registra(const QSqlDatabase& db, const TDadosTerminal& dados)
{
    // The serial is brought to one form before it is tested, compared and stored: " 1a2b3c4d "
    // becomes "1A2B3C4D".
    const QString serial = dados.Serial.trimmed().toUpper();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{8}$"));
    if (!hex.match(serial).hasMatch())
        throw RIZAVADOVuveduduz(MensagemSerialInvalido());
    // This early test gives the clear message in the usual case; the unique key still decides when
    // two writers race.
    if (serialCadastrado(db, serial))
        throw RIZAVADOVuveduduz(MensagemSerialRepetido());
    const QString digest = TdmConexoes::Password(dados.Senha);
    // the serial and the code are both unique keys: a writer that took either meanwhile makes
    // the insert fail, and the serial is read again before the next try
    for (int tentativa = 0;; ++tentativa) {
        try {
            corvane::db::Transaction t(db);
            // Codes start at 2: an empty table gives 1 + 1 = 2, and a highest code of 7 gives 8.
            // Code 1 is never handed out, as the login check and the terminal list both leave it
            // out. FOR UPDATE keeps the rows read locked until the transaction ends.
            const int codigo = scalarSql(db, QStringLiteral(
                "SELECT GREATEST(COALESCE(MAX(CODTERM), 1), 1) + 1 FROM TABTERMINAL FOR UPDATE")).toInt();
            corvane::db::execSql(db, QStringLiteral(
                "INSERT INTO TABTERMINAL (CODTERM, SERIALHD, RESPTERM, SENHATERM, EMAILTERM, BLOQTERM, FORCATOT) "
                "VALUES (:C, :S, :R, :P, :E, 'N', 'N')"),
                {{"C", codigo}, {"S", serial}, {"R", dados.Responsavel.toUpper()}, {"P", digest}, {"E", dados.Email}});
            t.commit();
            return codigo;
        } catch (const corvane::db::DbError& e) {
            // 1062 is MySQL's duplicate key error. Any other error goes straight to the caller,
            // and so does a duplicate on the sixth try, when tentativa is 5.
            if (e.code() != 1062 || tentativa >= 5)
                throw;
            // If the serial is there now, another try could never succeed. Otherwise it was the
            // code that got taken, and the loop draws a new one.
            if (serialCadastrado(db, serial))
                throw RIZAVADOVuveduduz(MensagemSerialRepetido());
        }
    }
}

// Replaces the digest whatever the password is, even an empty one; Atualiza tests for a blank
// before it calls this.
void GravaSenha(const QSqlDatabase& db, int CodTerm, const QString& Senha)
{
    corvane::db::execSql(db, QStringLiteral("UPDATE TABTERMINAL SET SENHATERM = :P WHERE CODTERM = :C"),
                         {{"P", TdmConexoes::Password(Senha)}, {"C", CodTerm}});
}

void Atualiza(const QSqlDatabase& db, int CodTerm, const TDadosTerminal& dados, bool Bloqueado)
{
    const QString serial = dados.Serial.trimmed().toUpper();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{8}$"));
    if (!hex.match(serial).hasMatch())
        throw RIZAVADOVuveduduz(MensagemSerialInvalido());
    // The terminal's own row is left out of the count, so saving it with its serial unchanged is
    // not taken as a repeat.
    if (scalarSql(db, QStringLiteral("SELECT COUNT(*) FROM TABTERMINAL WHERE SERIALHD = :S AND CODTERM <> :C"),
                  {{"S", serial}, {"C", CodTerm}}).toInt() > 0)
        throw RIZAVADOVuveduduz(MensagemSerialRepetido());
    // The terminal's data and its password change together or not at all.
    corvane::db::Transaction t(db);
    corvane::db::execSql(db, QStringLiteral("UPDATE TABTERMINAL SET SERIALHD = :S, RESPTERM = :R, EMAILTERM = :E, "
                                            "BLOQTERM = :B WHERE CODTERM = :C"),
                         {{"S", serial}, {"R", dados.Responsavel.toUpper()}, {"E", dados.Email},
                          {"B", Bloqueado ? "S" : "N"}, {"C", CodTerm}});
    // A blank password means "keep the present one". The trim serves only this test; the password
    // itself is digested as typed.
    if (!dados.Senha.trimmed().isEmpty())
        GravaSenha(db, CodTerm, dados.Senha);
    t.commit();
}

QList<QVariantList> Lista(const QSqlDatabase& db)
{
    // The outer join keeps terminals that have no log row and shows them as 'N/D'; the date is
    // cast to text so that the column holds text in both cases.
    return rowsSql(db, QStringLiteral(
        "SELECT A.CODTERM, A.SERIALHD, A.RESPTERM, A.EMAILTERM, A.BLOQTERM, IFNULL(B.ULTSINC, 'N/D') AS ULTSINC "
        "FROM TABTERMINAL A LEFT OUTER JOIN (SELECT CODTERM, CAST(MAX(DATASINC) AS CHAR) AS ULTSINC "
        "FROM TABLOGSINCOFFLINE GROUP BY CODTERM) B ON B.CODTERM = A.CODTERM WHERE A.CODTERM > 1 ORDER BY A.CODTERM"));
}

} // namespace TerminaisOffline

// ---- TdmOffline

TdmOffline::TdmOffline(TdmConexoes* conexoes, QObject* AOwner)
    : QObject(AOwner)
    , fConexoes(conexoes)
    , fConfigOffline(std::make_unique<TConfigOffline>(conexoes->MyConnection1()))
{
    // Qt keeps connections in one register by name, so each object takes its own: connOffline_0,
    // connOffline_1 and so on. A shared name would make two objects use one connection.
    static QAtomicInt serie;
    fNomeConexao = QStringLiteral("connOffline_%1").arg(serie.fetchAndAddRelaxed(1));
}

TdmOffline::~TdmOffline()
{
    fLabelSituacao = nullptr;
    fConfigOffline.reset();
    FechaConnOffline();
    // Qt wants no query or QSqlDatabase copy in use when a connection is removed. FechaConnOffline
    // has closed the queries, and its own copy ended when it returned.
    if (QSqlDatabase::contains(fNomeConexao))
        QSqlDatabase::removeDatabase(fNomeConexao);
}

// The false argument stops Qt from opening the connection as a side effect. Before the first
// abreConnOffline the result is an invalid QSqlDatabase.
QSqlDatabase TdmOffline::connOffline() const
{
    return QSqlDatabase::contains(fNomeConexao) ? QSqlDatabase::database(fNomeConexao, false) : QSqlDatabase();
}

// Closes the connection but leaves its name registered, so abreConnOffline can use it again.
// Calling it when nothing was ever opened does nothing.
void TdmOffline::FechaConnOffline()
{
    if (QSqlDatabase::contains(fNomeConexao)) {
        QSqlDatabase db = QSqlDatabase::database(fNomeConexao, false);
        Query::closeAll(db);
        db.close();
    }
}

QString TdmOffline::SerialVolume(const QString& Drive) const
{
    return fConexoes->SerialNum(Drive);
}

// With no callback set the answer is empty, which both callers treat as a wrong password.
QString TdmOffline::SolicitaSenha(const QString& Solicitacao)
{
    return fSolicitaSenha ? fSolicitaSenha(Solicitacao) : QString();
}

void TdmOffline::AtualizaSituacao(const QString& Texto)
{
    if (fLabelSituacao)
        fLabelSituacao(Texto);
    // Lets the window repaint between the blocking steps. Other event handlers can run here too,
    // so a second start may come in during the checks; the flag in SincronizarDados turns it away.
    QCoreApplication::processEvents();
}

// Connects to the server with the user and password of the local connection; only the host, port
// and certificate come from the settings. The old session is closed first because Qt applies these
// values when a connection opens.
void TdmOffline::abreConnOffline()
{
    FechaConnOffline();
    QSqlDatabase db = QSqlDatabase::contains(fNomeConexao) ? QSqlDatabase::database(fNomeConexao, false)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), fNomeConexao);
    const QSqlDatabase local = fConexoes->MyConnection1();
    db.setHostName(ConfigOffline().SincServidor());
    db.setPort(ConfigOffline().SincPorta());
    db.setUserName(local.userName());
    db.setPassword(local.password());
    // The server's database is expected to have the same name as the local one unless
    // fBancoServidor says otherwise.
    db.setDatabaseName(fBancoServidor.isEmpty() ? local.databaseName() : fBancoServidor);
    // An attempt to reach a server that does not answer is limited to 30 seconds, and the traffic
    // is compressed.
    QString opcoes = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=30;CLIENT_COMPRESS");
    // TLS when the settings name the certificate authority (a name with ";" would split the options)
    const QString ca = ConfigOffline().SincCertificado().trimmed();
    if (ca.contains(u';'))
        throw RIZAVADOVuveduduz(MensagemConfiguracaoInvalida());
    if (!ca.isEmpty())
        opcoes += QStringLiteral(";SSL_CA=") + ca;
    db.setConnectOptions(opcoes);
    AtualizaSituacao(QStringLiteral("Buscando servidor"));
    if (!db.open())
        throw RIZAVADOVuveduduz(MensagemErroConexao(db.lastError().text()));
    // asked for TLS: a session that is not encrypted goes no further
    if (!ca.isEmpty() && corvane::db::firstRowText(db, QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")).value(1)
                             .toString().isEmpty()) {
        db.close();
        throw RIZAVADOVuveduduz(MensagemErroConexao(QStringLiteral("a conexão com o servidor não é criptografada (TLS)")));
    }
    // the same character set as the local connection, so accented text arrives intact
    corvane::db::execSql(db, QStringLiteral("SET NAMES utf8mb4"));
    AtualizaSituacao(QStringLiteral("Conectado"));
}

// Makes the checks from cheapest to dearest and throws at the first that fails: local settings,
// then the connection, then what the server knows of this terminal, and last the passwords. On
// success it leaves the server connection open, the terminal code set and fForcarSincTotal
// updated.
void TdmOffline::VerificaInformacoesIniciais(TTipoSincronizacao Tipo)
{
    TConfigOffline& cfg = ConfigOffline();
    if (!cfg.UtilOffline())
        throw RIZAVADOVuveduduz(MensagemNaoUtiliza());
    if (!cfg.IsTerminal())
        throw RIZAVADOVuveduduz(MensagemProprioServidor());
    if (cfg.SincServidor().isEmpty() || cfg.SincSenha().isEmpty() || cfg.SincPorta() == 0)
        throw RIZAVADOVuveduduz(MensagemConfiguracaoInvalida());

    abreConnOffline();
    const QSqlDatabase servidor = connOffline();
    const QSqlDatabase local = fConexoes->MyConnection1();

    const QString host = fConexoes->Host();
    // The local side must be a database on this very machine. A connection to any other host is
    // refused as a server synchronising with a server.
    if (host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1"))
        throw RIZAVADOVuveduduz(MensagemProprioServidor());

    // Only VER is compared, and a side with no applied version counts as 0; VERFORM serves the
    // message.
    const QString versao = QStringLiteral(" SELECT MAX(VER), MAX(VERFORM) FROM TABVER WHERE BAIXADA = 1 AND ATU = 1 ");
    const auto vServidor = corvane::db::firstRowText(servidor, versao);
    const auto vLocal = corvane::db::firstRowText(local, versao);
    if (vServidor.value(0).toLongLong() != vLocal.value(0).toLongLong())
        throw RIZAVADOVuveduduz(MensagemVersoes(vServidor.value(1).toString(), vLocal.value(1).toString()));

    // The two stored digests are compared as text, with no password asked. GerarArquivoControle
    // puts the server's digest into the control file. A missing row or a NULL is refused.
    const QVariant senhaServidor = corvane::db::scalarText(servidor, QStringLiteral("SELECT SINCSENHA FROM TABCFGOFFLINE"));
    if (senhaServidor.isNull() || senhaServidor.toString() != cfg.SincSenha())
        throw RIZAVADOVuveduduz(MensagemSenhaServidor());

    AtualizaSituacao(QStringLiteral("Verificando credenciais"));
    const QString serial = SerialVolume(QStringLiteral("C"));
    const auto terminal = rowsSql(servidor, QStringLiteral("SELECT CODTERM, FORCATOT, BLOQTERM, SENHATERM FROM TABTERMINAL "
                                                           "WHERE SERIALHD = :SERIAL"), {{"SERIAL", serial}});
    if (serial.isEmpty() || terminal.isEmpty())
        throw RIZAVADOVuveduduz(MensagemNaoRegistrado());

    // A terminal marked "S" on the server may only run a total synchronisation; a partial one is
    // refused before any password is asked.
    fForcarSincTotal = terminal[0][1].toString() == QLatin1String("S");
    if (fForcarSincTotal && Tipo == TTipoSincronizacao::Parcial)
        throw RIZAVADOVuveduduz(MensagemTotalRequerida());

    const QString senha = SolicitaSenha(QStringLiteral("Insira a sua senha de sincronização"));
    const QVariantList* achado = nullptr;
    // The password picks the row among those with this serial, and an empty one matches none. The
    // pointer stays valid because terminal lives to the end of the method.
    for (const auto& linha : terminal)
        if (!senha.isEmpty() && TdmConexoes::VerificaPassword(senha, linha[3].toString())) {
            achado = &linha;
            break;
        }
    // Registra gives codes from 2 up, so a row with code 1 or less is not accepted as a terminal.
    if (!achado || (*achado)[0].toInt() <= 1)
        throw RIZAVADOVuveduduz(MensagemSenhaTerminal());

    // SincronizarDados reads this code back through CodTerminal() when it builds the engine.
    fConexoes->DefineCodTerminal((*achado)[0].toInt());

    if ((*achado)[2].toString() == QLatin1String("S"))
        throw RIZAVADOVuveduduz(MensagemBloqueado());

    // A total run needs a second password, verified against the digest on the server and not
    // against the laptop's own copy.
    if (Tipo == TTipoSincronizacao::Total) {
        const QString digest = corvane::db::scalarText(servidor, QStringLiteral("SELECT SINCSENHATOT FROM TABCFGOFFLINE")).toString();
        const QString total = SolicitaSenha(QStringLiteral("Insira a senha para a sincronização TOTAL"));
        if (total.isEmpty() || !TdmConexoes::VerificaPassword(total, digest))
            throw RIZAVADOVuveduduz(MensagemSenhaTotal());
    }
}

// An empty arquivoIni switches off the backup step of SincronizarDados.
void TdmOffline::DefineBackup(const QString& arquivoIni, const QString& Pasta)
{
    fIniBackup = arquivoIni;
    fPastaBackup = Pasta;
}

// Returns true only after the whole run has finished. Each refusal or failure is shown to the user
// here, so the caller needs only the result.
bool TdmOffline::SincronizarDados(TTipoSincronizacao Tipo)
{
    // one run at a time in this program; the engine's lock on the laptop's database keeps other
    // programs out as well
    static QAtomicInt emAndamento;
    // The flag is static and so shared by all objects of the class. The guard that clears it is
    // made only after this test, or a refused call would free the flag of the run in progress.
    if (!emAndamento.testAndSetAcquire(0, 1)) {
        Aviso(TSincronizador::MensagemEmAndamento());
        return false;
    }
    const auto libera = qScopeGuard([] { emAndamento.storeRelease(0); });
    // Guards run in reverse order, so the server connection is closed before another run may
    // start.
    const auto fecha = qScopeGuard([this] { FechaConnOffline(); });

    // Declared outside the try so the handler can name the place of a failure; they stay empty and
    // 0 if it happens before the engine has run.
    QString tabela;
    int registro = 0;
    try {
        VerificaInformacoesIniciais(Tipo);
        // The backup comes before any table work, and if it fails the run stops with the data
        // untouched by the engine.
        if (!fIniBackup.isEmpty()) {
            AtualizaSituacao(QStringLiteral("Fazendo backup das informações atuais"));
            TdmBackup backup(fIniBackup);
            if (fBarraProgresso)
                connect(&backup, &TdmBackup::progresso, this, [this](int p, int m) { fBarraProgresso(p, m); });
            if (!backup.ExecutarBackup(TTipoBackup::bkParcial, fPastaBackup, false))
                throw RIZAVADOVuveduduz(MensagemBackup(backup.UltimoErro()));
        }

        // Only parameters are handed over, since a Qt SQL connection may be used only in the
        // thread that created it.
        TSincronizador sinc(ParametrosBanco::De(fConexoes->MyConnection1()), ParametrosBanco::De(connOffline()),
                            fConexoes->CodTerminal(), Tipo);
        sinc.DefineLote(fLote);
        // the work reports through this thread's events
        sinc.progresso = [this](int p, int m) {
            // The engine calls this from the worker thread. The queued call moves it to this
            // object's thread, with p and m copied because it runs later.
            QMetaObject::invokeMethod(this, [this, p, m] { if (fBarraProgresso) fBarraProgresso(p, m); }, Qt::QueuedConnection);
        };
        sinc.situacao = [this](const QString& t) {
            QMetaObject::invokeMethod(this, [this, t] { if (fLabelSituacao) fLabelSituacao(t); }, Qt::QueuedConnection);
        };
        const QStringList argumentos = QCoreApplication::arguments();
        if (argumentos.size() >= 2 && argumentos[1] == QLatin1String("/log")) {
            const QString pasta = QCoreApplication::applicationDirPath();
            // This also runs in the worker thread, so it holds its own copies of the arguments and
            // folder and uses nothing of this object.
            sinc.log = [argumentos, pasta](const QString& a, const QString& b, const QString& c, const QString& d) {
                LogSincronizador(argumentos, pasta, a, b, c, d);
            };
        }
        std::exception_ptr falha;
        // An exception that left the thread's function would end the program, so it is kept in
        // falha and thrown again in the calling thread. The references stay valid because this
        // method waits for the thread to end.
        QThread* trabalho = QThread::create([&sinc, &falha] {
            try {
                sinc.Executa();
            } catch (...) {
                falha = std::current_exception();
            }
        });
        QEventLoop espera;
        // The signal comes from another thread, so quit arrives as a queued event. Even a run that
        // ends before exec() starts will therefore stop the loop.
        connect(trabalho, &QThread::finished, &espera, &QEventLoop::quit);
        trabalho->start();
        espera.exec();
        // finished is emitted while the thread is still closing down; it must have ended before
        // the object is deleted.
        trabalho->wait();
        delete trabalho;
        // Delivers the reports still in the queue, so that none arrives after the label and bar
        // are cleared below.
        QCoreApplication::sendPostedEvents(this);
        // Read once the worker has ended, so nothing is writing them, and before the rethrow, so
        // that the error message has them.
        tabela = sinc.TabelaAtual();
        registro = sinc.RegistroAtual();
        if (falha)
            std::rethrow_exception(falha);
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
        return false;
    } catch (const std::exception& e) {
        const QString texto = dynamic_cast<const corvane::db::DbError*>(&e)
                                  ? static_cast<const corvane::db::DbError&>(e).message()
                                  : QString::fromUtf8(e.what());
        mensagensAtuais().exibe({TipoMensagem::Erro, QStringLiteral("Erro"), MensagemErroSincronizacao(tabela, registro, texto),
                                 {}, false});
        return false;
    }
    if (fLabelSituacao)
        fLabelSituacao(QString());
    if (fBarraProgresso)
        fBarraProgresso(0, 0);
    Informa(QStringLiteral("Processo concluído"));
    return true;
}

QString TdmOffline::MensagemPortaInvalida(const QString& texto)
{
    return QStringLiteral("'%1' não é um valor inteiro válido").arg(texto);
}

// Saves this machine's settings as a server that uses the offline module, then reloads what
// fConexoes holds of them.
void TdmOffline::GravarConfiguracoes(const QString& Host, const QString& Porta, const QString& Senha,
                                     const QString& SenhaTot)
{
    bool ok = false;
    // " 3306 " is accepted, while "33a" or an empty text is refused before anything is changed.
    const int porta = Porta.trimmed().toInt(&ok);
    if (!ok)
        throw RIZAVADOVuveduduz(MensagemPortaInvalida(Porta));
    TConfigOffline& cfg = ConfigOffline();
    // The digests have to be read before the row is removed, because the getters read that same
    // row.
    const QString senhaAntiga = cfg.SincSenha();
    const QString totalAntiga = cfg.SincSenhaTot();
    // Removing the old row and inserting the new one form one transaction, so a failure between
    // them does not leave the installation without settings.
    corvane::db::Transaction t(fConexoes->MyConnection1());
    cfg.limparConfiguracoes();
    cfg.openInsertEdit();
    cfg.SetUtilOffline(true);
    cfg.SetIsTerminal(false);
    cfg.SetSincServidor(Host);
    cfg.SetSincPorta(porta);
    // An empty field means the password was not changed, so the old digest is put back;
    // SetSincSenha would store the digest of an empty text.
    if (Senha.isEmpty())
        cfg.SetSincSenhaDigest(senhaAntiga);
    else
        cfg.SetSincSenha(Senha);
    if (SenhaTot.isEmpty())
        cfg.SetSincSenhaTotDigest(totalAntiga);
    else
        cfg.SetSincSenhaTot(SenhaTot);
    cfg.salvarConfiguracao();
    t.commit();
    // the installation may just have turned offline: keys are drawn from this server's range now
    fConexoes->RecarregaConfiguracaoOffline();
    fConexoes->SetCodTerminal();
}

// Writes the server, port and digest of the synchronisation password, but not the password for
// total runs, and returns the path that EnviaArquivoControle can attach.
QString TdmOffline::GerarArquivoControle(const QString& Pasta)
{
    const QString arquivo = QDir(Pasta).filePath(ArquivoControle::NomeArquivo());
    TConfigOffline& cfg = ConfigOffline();
    ArquivoControle::Grava(arquivo, {cfg.SincServidor(), cfg.SincPorta(), cfg.SincSenha()},
                           ArquivoControle::Chave(*fConexoes));
    return arquivo;
}

// CodTerm 0 addresses every terminal that is not blocked and has an e-mail, and another value only
// that one. False means either that nobody could be addressed or that the sending failed.
bool TdmOffline::EnviaArquivoControle(const QString& Arquivo, int CodTerm)
{
    // blocked terminals are not sent the file
    const auto destinos = rowsSql(fConexoes->MyConnection1(), QStringLiteral(
        "SELECT RESPTERM, EMAILTERM FROM TABTERMINAL WHERE CODTERM > 1 AND BLOQTERM <> 'S' "
        "AND (:C = 0 OR CODTERM = :C) AND IFNULL(EMAILTERM, '') <> '' ORDER BY CODTERM"), {{"C", CodTerm}});
    if (destinos.isEmpty())
        return false;
    TdmEnviaEmail email(nullptr, fConexoes->MyConnection1());
    const int id = email.NovoEmail(0, QStringLiteral("Arquivo de configuração do Módulo Offline - Corvane"), QStringLiteral(
        "Prezao usuário,\rEste e-mail foi enviado com o arquivo de configuração. Nele estão as informações necessárias "
        "para a sincronização de seu sistema com o servidor. Para inserir os novos dados siga os seguintes passos: \r\r"
        " 1 - Salve o arquivo anexo na pasta de sua preferência;\r 2 - Abra o Brisquel e clique em configurações do "
        "módulo offline;\r 3 - Localize e processe o arquivo enviado.\rSeguidos estes passos, as novas configurações "
        "serão gravadas com sucesso.\rEm caso de problemas ou dúvidas, favor contatar o responsável."), QString());
    // One message carries all the recipients; it is not sent once per terminal.
    for (const auto& d : destinos)
        email.AdicionarDestinatario(id, d[0].toString(), d[1].toString(), QStringLiteral("P"));
    email.AdicionarAnexo(id, Arquivo);
    if (!email.EnviarEmail(id, mmTextPlain, 0, true))
        return false;
    Informa(QStringLiteral("E-mail enviado com sucesso!"));
    return true;
}

QString TdmOffline::MensagemErroSincronizacao(const QString& tabela, int registro, const QString& erro)
{
    return QStringLiteral("Erro durante o processo de sincronizção total!\rTabela: ") + tabela + QStringLiteral("\r") +
           QStringLiteral("Registro: ") + QString::number(registro) + QStringLiteral("Erro: ") + erro;
}

QString TdmOffline::MensagemBackup(const QString& erro)
{
    return QStringLiteral("Não foi possível fazer o backup das informações atuais. A sincronização não foi iniciada.\r") + erro;
}

void TdmOffline::LogSincronizador(const QString& Tipo, const QString& Tabela, const QString& Chave,
                                  const QString& Registro)
{
    // Passes on the running program's own arguments and folder; the other overload does the work
    // and can be given different ones.
    LogSincronizador(QCoreApplication::arguments(), QCoreApplication::applicationDirPath(), Tipo, Tabela, Chave, Registro);
}

// Opens and closes the file for each line, so a line is handed to the system before the next step
// of the work. If the file cannot be opened the line is dropped and the synchronisation goes on.
void TdmOffline::LogSincronizador(const QStringList& Argumentos, const QString& Pasta, const QString& Tipo,
                                  const QString& Tabela, const QString& Chave, const QString& Registro)
{
    // the first argument after the program's name
    if (Argumentos.size() < 2 || Argumentos[1] != QLatin1String("/log"))
        return;
    QFile f(QDir(Pasta).filePath(QStringLiteral("SincLog.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream s(&f);
    s << Tipo << " --- " << Tabela << " --- " << Chave << " --- " << Registro << "\n";
}

QString TdmOffline::MensagemNaoUtiliza() { return QStringLiteral("Este computador não utiliza módulo offline"); }

// Serves two refusals: the settings do not mark this machine as a terminal, or its local database
// is on another host.
QString TdmOffline::MensagemProprioServidor()
{
    return QStringLiteral("ATENÇÃO! Operação não permitida. Foi detectada uma tentativa de sincronização do servidor "
                          "com o próprio servidor");
}

// Also used when the certificate name holds a ";", besides a missing server, password or port.
QString TdmOffline::MensagemConfiguracaoInvalida()
{
    return QStringLiteral("Configurações do módulo offline inexistentes ou inválidas.\rSolicite um novo arquivo de "
                          "configuração junto ao responsável");
}

QString TdmOffline::MensagemErroConexao(const QString& erro)
{
    return QStringLiteral("Erro durante a conexão com o banco de dados do servidor. As possíveis causas são:\r\r"
                          "- Ausência de conexão com a internet ou instabilidades na conexão; \r"
                          "- O servidor de dados não está disponível no momento.\r\r"
                          "Tente executar o processo novamente mais tarde. Caso o erro persista, contate o responsável \r\r"
                          "Mensagem do erro: ") + erro;
}

// Receives the VERFORM texts, although the difference was found by comparing VER.
QString TdmOffline::MensagemVersoes(const QString& servidor, const QString& terminal)
{
    return QStringLiteral("Versões diferentes entre o servidor e o terminal offline!\rVersão do servidor: ") + servidor +
           QStringLiteral("\rVersão do terminal: ") + terminal +
           QStringLiteral("\r\rÉ necessária a atualização do sistema antes de prosseguir");
}

QString TdmOffline::MensagemSenhaServidor() { return QStringLiteral("Senha de sincronização do servidor não confere."); }

QString TdmOffline::MensagemNaoRegistrado()
{
    return QStringLiteral("Terminal não registrado. Solicite o cadastro do mesmo junto ao responsável.");
}

QString TdmOffline::MensagemTotalRequerida()
{
    return QStringLiteral("Sincronização total requerida. Favor selecionar essa opção e tentar novamente.");
}

QString TdmOffline::MensagemSenhaTerminal() { return QStringLiteral("Senha do terminal inválida"); }

QString TdmOffline::MensagemBloqueado() { return QStringLiteral("Terminal bloqueado. Entre em contato com o responsável"); }

QString TdmOffline::MensagemSenhaTotal()
{
    return QStringLiteral("Senha da sincronização total incorreta. O processo será cancelado");
}

/*
 * Keeps three MySQL connections for the running program and builds key generation, settings,
 * access sessions and password digests on top of them. Construction registers and watches the
 * connections, opens the first two through `ConectarBD` and, with the offline module in use, finds
 * the terminal's code. A lost connection is only marked; the next statement on it outside a
 * transaction reopens it. Key requests go through the third connection, opened on demand, and the
 * terminal's code decides the number range they draw from.
 */
#include "uDMConexoes.h"

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "GeradorSequencial.h"
#include "Abort.h"
#include "DbError.h"
#include "MachineSerial.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QtDebug>
#include <sodium.h>

using corvane::db::DbError;

TdmConexoes* dmConexoes = nullptr;

namespace {

// Numbers the instances. Qt keeps connections in one global table by name, and adding a name twice
// replaces the earlier connection, so each instance needs a suffix of its own.
QAtomicInt g_instancias;

QString valorCfgOffline(const QSqlDatabase& db, const char* coluna)
{
    // A column name cannot be bound as a parameter and goes into the SQL text, so pass fixed names
    // only. Without a row the result is an empty text, which the callers read as "not S".
    return corvane::db::scalarSql(db, QStringLiteral("SELECT %1 FROM TABCFGOFFLINE LIMIT 1").arg(QLatin1String(coluna)))
        .toString();
}

CausaPerdaConexao causaDe(corvane::db::StatementKind kind)
{
    using K = corvane::db::StatementKind;
    // Maps the kind of statement that failed to the cause used in the log line; a value outside
    // the list ends as Desconhecida.
    switch (kind) {
    case K::Exec: return CausaPerdaConexao::Execucao;
    case K::Open: return CausaPerdaConexao::Abertura;
    case K::Refresh: return CausaPerdaConexao::Refresh;
    case K::Apply: return CausaPerdaConexao::Apply;
    case K::Transaction: return CausaPerdaConexao::Transacao;
    case K::Connect: return CausaPerdaConexao::Conexao;
    }
    return CausaPerdaConexao::Desconhecida;
}

const char* const kConexoes[] = {"MyConnection1#", "ZcTerravel#", "Sequencial#"};

} // namespace

// A connection failure does not leave the constructor: it is logged, the connections are closed
// and `fFalhaCriacao` stays true, so the creator has to check that flag before using the object.
// At least one attempt is made, whatever the parameters say.
TdmConexoes::TdmConexoes(QObject* AOwner, bool AServico, const ParametrosConexao& parametros)
    : QObject(AOwner)
    , fSufixo(QString::number(g_instancias.fetchAndAddOrdered(1)))
    , fServico(AServico)
    , fTentativas(std::max(1, parametros.tentativas))
    , fIntervalo(std::max(0, parametros.intervaloTentativas))
{
    setObjectName("dmConexoes");
    const ConfiguracaoIni ini(parametros.arquivoIni);
    fHost = ini.Host();
    fPorta = ini.Porta();
    fDatabase = ini.Database();
    fUsuario = ini.Usuario();
    fSenha = ini.Senha();
    fSerialIni = ini.SerialTerminal();

    for (const char* nome : kConexoes) {
        // Only registers the connection and its settings; nothing is opened until `ConectarBD`.
        configura(QSqlDatabase::addDatabase("QMYSQL", QLatin1String(nome) + fSufixo));
        vigia(QLatin1String(nome) + fSufixo);
    }

    try {
        if (!ConectarBD(true))
            throw DbError(-1, MyConnection1().lastError().text());
        if (UtilizandoModuloOffline())
            SetCodTerminal();
    } catch (const std::exception&) {
        fFalhaCriacao = true;
        registra("dmConexoes", "DataModuleCreate", MensagemHostNaoEncontrado(fHost));
        EncerrarConexoes();
    }
}

TdmConexoes::~TdmConexoes()
{
    // The order matters: datasets and connections close first, then the generator gives up its
    // handle, and only then are the names removed, because Qt warns about and invalidates
    // connections still referenced at removal. The watches go too, as their handlers hold `this`.
    EncerrarConexoes();
    fGerador.reset();
    for (const char* nome : kConexoes) {
        corvane::db::unwatchConnection(QLatin1String(nome) + fSufixo);
        QSqlDatabase::removeDatabase(QLatin1String(nome) + fSufixo);
    }
    // Another instance may have become the global one; its pointer is left alone.
    if (dmConexoes == this)
        dmConexoes = nullptr;
}

// `QSqlDatabase` is a handle to shared data, so setting the by-value copy configures the
// registered connection. The settings take effect at the next open.
void TdmConexoes::configura(QSqlDatabase db) const
{
    // "localhost" would make the client library use the local socket; the module talks TCP
    db.setHostName(fHost.compare("localhost", Qt::CaseInsensitive) == 0 ? QStringLiteral("127.0.0.1") : fHost);
    db.setPort(fPorta);
    db.setDatabaseName(fDatabase);
    db.setUserName(fUsuario);
    db.setPassword(fSenha);
    // found rows: an update of a row that another user deleted meanwhile is told from one whose
    // values were already the same
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=50;CLIENT_COMPRESS;CLIENT_FOUND_ROWS"));
}

void TdmConexoes::vigia(const QString& nome)
{
    // `nome` is captured by value, since the handlers outlive this call. `lost` only records and
    // announces the loss; the repair waits for `beforeStatement`.
    corvane::db::ConnectionWatch w;
    w.lost = [this, nome](const DbError&, corvane::db::StatementKind kind, bool emTransacao) {
        fPerdidas.insert(nome);
        MyConnection1ConnectionLost(causaDe(kind), emTransacao);
    };
    w.beforeStatement = [this](const QSqlDatabase& db) { reconectaSePreciso(db); };
    corvane::db::watchConnection(nome, std::move(w));
}

// One attempt, before the next statement of a lost connection and only outside a transaction; a
// server still away fails this statement and the next one tries again.
void TdmConexoes::reconectaSePreciso(const QSqlDatabase& db)
{
    // Inside a transaction a new connection would have lost the earlier statements, and the rest
    // would be written without them. The statement is left to fail instead, so that the whole
    // operation ends.
    if (!fPerdidas.contains(db.connectionName()) || corvane::db::Transaction::inTransaction(db))
        return;
    if (!corvane::db::reopenConnection(db))
        throw DbError::fromSqlError(db.lastError(), QStringLiteral("CONNECT"));
    // The notice is armed again only when no connection is still lost, so one outage that hits
    // several connections warns once. The offline flag is dropped because it may have changed
    // while the server was away.
    fPerdidas.remove(db.connectionName());
    if (fPerdidas.isEmpty())
        fAvisado = false;
    fModuloOffline.reset();
}

QSqlDatabase TdmConexoes::MyConnection1() const
{
    // `false` stops Qt from opening the connection by itself; a closed one is returned closed.
    return QSqlDatabase::database("MyConnection1#" + fSufixo, false);
}

QSqlDatabase TdmConexoes::ZcTerravel() const
{
    return QSqlDatabase::database("ZcTerravel#" + fSufixo, false);
}

QSqlDatabase TdmConexoes::conexaoSequencial()
{
    // `ConectarBD` closes this connection and does not reopen it, so the first key request
    // afterwards opens it here.
    QSqlDatabase db = QSqlDatabase::database("Sequencial#" + fSufixo, false);
    if (!db.isOpen() && !corvane::db::reopenConnection(db))
        throw DbError::fromSqlError(db.lastError(), QStringLiteral("CONNECT"));
    return db;
}

GeradorSequencial& TdmConexoes::gerador()
{
    // Asked for on every call, even when the generator exists, because this is what reopens a
    // closed connection before the generator uses it.
    QSqlDatabase db = conexaoSequencial();
    if (!fGerador)
        fGerador = std::make_unique<GeradorSequencial>(db);
    return *fGerador;
}

void TdmConexoes::avisa(const QString& texto)
{
    // A service has no user to show a message to, so the text goes to the log. A failure to write
    // the log must not break the operation being reported and ends as a Qt warning.
    if (!fServico) {
        Aviso(texto);
        return;
    }
    try {
        GravaLog(texto);
    } catch (const std::exception& e) {
        qWarning().noquote() << "MonLog.txt:" << e.what() << texto;
    }
}

void TdmConexoes::registra(const QString& tela, const QString& processo, const QString& mensagem)
{
    MostraErroProcesso(tela, processo, mensagem, fServico);
}

// Opens both main connections or reports failure after the last attempt. With 3 attempts,
// `TryCount` runs 0, 1, 2 and the third failure meets 2 + 1 >= 3, is logged and returns false.
// With `ZeraTryCount` false the count goes on from the earlier call, so fewer attempts remain.
bool TdmConexoes::ConectarBD(bool ZeraTryCount)
{
    if (ZeraTryCount)
        TryCount = 0;
    QSqlDatabase principal = MyConnection1();
    QSqlDatabase segunda = ZcTerravel();
    for (;;) {
        emit TentativaConexao(QStringLiteral("Conectando ao banco de dados (tentativa %1 de %2)...")
                                  .arg(TryCount + 1)
                                  .arg(fTentativas),
                              int(TryCount) + 1, fTentativas);
        QSqlDatabase::database("Sequencial#" + fSufixo, false).close();
        fModuloOffline.reset();
        QString erro;
        // The second connection is tried only once the first is open, and a failure of either
        // repeats both. Success therefore means that both are open, which is why all loss marks
        // can be cleared.
        if (!corvane::db::reopenConnection(principal))
            erro = principal.lastError().text();
        else if (!corvane::db::reopenConnection(segunda))
            erro = segunda.lastError().text();
        if (erro.isEmpty()) {
            fPerdidas.clear();
            fAvisado = false;
            return true;
        }
        if (TryCount + 1 >= quint32(fTentativas)) {
            registra("dmConexoes", "ConectarBD", erro);
            return false;
        }
        ++TryCount;
        // wait without freezing the window: timers and painting go on, user input waits
        QEventLoop espera;
        QTimer::singleShot(fIntervalo, &espera, &QEventLoop::quit);
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void TdmConexoes::EncerrarConexoes()
{
    for (const char* nome : {"ZcTerravel#", "MyConnection1#", "Sequencial#"}) {
        const QString n = QLatin1String(nome) + fSufixo;
        if (!QSqlDatabase::contains(n))
            continue;
        QSqlDatabase db = QSqlDatabase::database(n, false);
        // Datasets are closed while their connection is still open; closing the connection first
        // would leave them with results that are no longer valid.
        corvane::db::Query::closeAll(db);
        db.close();
    }
}

QList<int> TdmConexoes::faixasReservadas()
{
    // Range 1 is reserved even without a registered terminal, because `SetCodTerminal` gives code
    // 1 to a machine that is not a terminal.
    QList<int> codigos{1};
    for (const QVariantList& r :
         corvane::db::rowsSql(MyConnection1(), QStringLiteral("SELECT CODTERM FROM TABTERMINAL WHERE CODTERM IS NOT NULL")))
        if (!codigos.contains(r[0].toInt()))
            codigos.append(r[0].toInt());
    return codigos;
}

// Draws the next key in one of three ways: freely without the offline module, with the reserved
// ranges passed along for tables that do not use terminal ranges, or from this terminal's own
// range. An empty result means that the user or the log has already been told and no key was
// taken.
std::optional<qint64> TdmConexoes::GeraSequencial(const QString& Tabela, const QString& Chave,
                                                  bool UtilizaSeqOffline, const QString& Condicao, bool ConfereMaximo)
{
    // Read once and kept, since keys are asked for often; reconnecting or changing a setting
    // clears it.
    if (!fModuloOffline)
        fModuloOffline = UtilizandoModuloOffline();
    if (!*fModuloOffline)
        return gerador().Proxima(Tabela, Chave, {}, Condicao, ConfereMaximo);
    if (!UtilizaSeqOffline)
        return gerador().Proxima(Tabela, Chave, faixasReservadas(), Condicao, ConfereMaximo);
    // Code 0 marks a terminal that is not registered. It has no range of its own, so no key may be
    // drawn.
    if (fCodTerminal < 1) {
        avisa(MensagemTerminalNaoCadastrado());
        return std::nullopt;
    }
    qint64 valor = 0;
    if (gerador().ProximaDaFaixa(Tabela, Chave, fCodTerminal, valor, Condicao, ConfereMaximo) ==
        GeradorSequencial::Resultado::FaixaEsgotada) {
        avisa(MensagemLimiteSequencial());
        return std::nullopt;
    }
    return valor;
}

bool TdmConexoes::ChaveEmFaixaReservada(qint64 Valor)
{
    if (!fModuloOffline)
        fModuloOffline = UtilizandoModuloOffline();
    // Negative keys are ruled out first: integer division cuts toward zero, so a small negative
    // key would seem to lie in range 0.
    if (!*fModuloOffline || Valor < 0)
        return false;
    // The range is the whole part of the division: if the range size were 1000, key 2057 would lie
    // in range 2.
    return faixasReservadas().contains(int(Valor / GeradorSequencial::TamanhoFaixa));
}

corvane::db::KeyGenerator TdmConexoes::GeradorChave(const QString& Tabela, const QString& Chave,
                                                    bool UtilizaSeqOffline, const QString& Condicao)
{
    // The arguments are copied and `dmConexoes` is looked up at each call, so a dataset may keep
    // this function while the module is replaced; without a module it raises an error. From the
    // second attempt on, the generator is also told to check the table's highest key.
    return [Tabela, Chave, UtilizaSeqOffline, Condicao](int tentativa) -> std::optional<qint64> {
        if (!dmConexoes)
            throw DbError(-1, QStringLiteral("Não há conexão com o banco de dados"));
        return dmConexoes->GeraSequencial(Tabela, Chave, UtilizaSeqOffline, Condicao, tentativa > 1);
    };
}

QString TdmConexoes::DefineConfiguracao(const QString& Nome, TTipoDefConfig InsRet, const QString& Valor,
                                        const QVariant& CodUsu)
{
    // An invalid, null, zero or negative user means the general setting. That case needs IS NULL,
    // because a comparison with = never matches a null. With duplicate rows, reading and updating
    // both take the one with the lowest SEQ.
    const bool porUsuario = CodUsu.isValid() && !CodUsu.isNull() && CodUsu.toLongLong() > 0;
    corvane::db::SqlCommand sel(MyConnection1(),
                                QStringLiteral("SELECT SEQ, CONVAL FROM TABCONFIGURACAO WHERE CONNOME = :NOME AND ") +
                                    (porUsuario ? QStringLiteral("CONUSU = :USU") : QStringLiteral("CONUSU IS NULL")) +
                                    QStringLiteral(" ORDER BY SEQ LIMIT 1"));
    sel.bind("NOME", Nome);
    if (porUsuario)
        sel.bind("USU", CodUsu.toLongLong());
    const std::optional<QVariantList> achou = sel.firstRow();

    // The default applies only when there is no row; a row with a null value gives an empty text.
    // A user without a row of their own gets the default too, not the general setting.
    if (InsRet == dcRetornar)
        return achou ? achou->at(1).toString() : Valor;

    fModuloOffline.reset(); // a settings change: the offline flag is read again
    if (achou) {
        corvane::db::execSql(MyConnection1(), QStringLiteral("UPDATE TABCONFIGURACAO SET CONVAL = :VAL WHERE SEQ = :SEQ"),
                             {{"VAL", Valor}, {"SEQ", achou->at(0)}});
        return {};
    }
    // The condition 1 = 0 opens the dataset without rows, just to have its fields for the insert.
    // The key comes from the generator when the row is posted.
    corvane::db::Query ins(MyConnection1());
    ins.setSql(QStringLiteral("SELECT SEQ, CONNOME, CONVAL, CONUSU FROM TABCONFIGURACAO WHERE 1 = 0"));
    ins.setUpdateTable(QStringLiteral("TABCONFIGURACAO"));
    ins.setKeyGenerator(QStringLiteral("SEQ"), [this](int tentativa) {
        return GeraSequencial(QStringLiteral("TABCONFIGURACAO"), QStringLiteral("SEQ"), false, {}, tentativa > 1);
    });
    ins.open();
    ins.append();
    ins.field(QStringLiteral("CONNOME")).setValue(Nome);
    ins.field(QStringLiteral("CONVAL")).setValue(Valor);
    if (porUsuario)
        ins.field(QStringLiteral("CONUSU")).setValue(CodUsu.toLongLong());
    try {
        ins.post();
    } catch (const corvane::db::Abort&) {
        // An Abort by itself carries no text for the caller, so it is replaced by an exception
        // with the message.
        throw RIZAVADOVuveduduz(MensagemLimiteSequencial());
    }
    return {};
}

QString TdmConexoes::DefineConfiguracao(const ChaveConfiguracao& Chave, const QVariant& CodUsu)
{
    return DefineConfiguracao(QString::fromUtf8(Chave.Nome), dcRetornar, QString::fromUtf8(Chave.Padrao), CodUsu);
}

// With an id it stamps the end time on that session and returns the same id; with 0 it starts a
// session, stores its id in `fIdSessao` and returns it. A user code below 1 stands for the current
// user.
qint64 TdmConexoes::CriaEncerraSessao(const QString& AModulo, qint64 AIdSessao, int CodUsu)
{
    const int usuario = CodUsu > 0 ? CodUsu : gCodUsuario;
    const QDateTime agora = QDateTime::currentDateTime();
    if (AIdSessao != 0) {
        corvane::db::execSql(MyConnection1(),
                             QStringLiteral("UPDATE TABLOGACESSO SET HORASEC_FIM = :FIM WHERE IDSESSAO = :ID AND CODUSU = :USU"),
                             {{"FIM", agora}, {"ID", AIdSessao}, {"USU", usuario}});
        return AIdSessao;
    }
    // two runs of one user starting in the same second: the later takes the next free second
    corvane::db::SqlCommand ins(MyConnection1(),
                                QStringLiteral("INSERT INTO TABLOGACESSO (IDSESSAO, CODUSU, DATASEC, HORASEC_INI, CODTERMINAL, "
                                               "MODULO, IDCONEXAO) VALUES (:ID, :USU, :DATA, :INI, :TERM, :MOD, CONNECTION_ID())"));
    ins.bind("USU", usuario).bind("DATA", agora.date()).bind("INI", agora).bind("TERM", fCodTerminal).bind("MOD", AModulo.left(30));
    for (int passo = 0;; ++passo) {
        // The id is the terminal code followed by date and time: terminal 3 at 14:03:09 gives 3,
        // eight date digits and 140309. Terminal codes of up to four digits keep it within 64
        // bits. `passo` moves only the id; the recorded start time stays the real one.
        const qint64 id =
            (QString::number(fCodTerminal) + agora.addSecs(passo).toString(QStringLiteral("yyyyMMddHHmmss"))).toLongLong();
        try {
            ins.bind("ID", id).exec();
            fIdSessao = id;
            return id;
        } catch (const DbError& e) {
            // Only a duplicate id is tried again, up to 120 seconds ahead; any other error goes to
            // the caller at once.
            if (e.code() != corvane::db::kErrDuplicateKey || passo >= 120)
                throw;
        }
    }
}

QString TdmConexoes::SerialNum(const QString& FDrive) const
{
    Q_UNUSED(FDrive);
    // `FDrive` has no effect; the serial configured in the ini file is handed to the platform
    // function.
    return corvane::platform::machineSerial(fSerialIni);
}

void TdmConexoes::SetCodTerminal()
{
    // A registered serial gives its own code. Otherwise an offline terminal gets 0, which makes
    // `GeraSequencial` refuse terminal keys, and any other machine gets 1, the range that
    // `faixasReservadas` always lists.
    const QVariant codigo = corvane::db::scalarSql(
        MyConnection1(), QStringLiteral("SELECT CODTERM FROM TABTERMINAL WHERE SERIALHD = :SERIAL"), {{"SERIAL", SerialNum("C")}});
    if (!codigo.isNull())
        fCodTerminal = codigo.toInt();
    else
        fCodTerminal = isTerminal() ? 0 : 1;
}

bool TdmConexoes::isTerminal()
{
    return valorCfgOffline(MyConnection1(), "TERMINAL") == QLatin1String("S");
}

bool TdmConexoes::UtilizandoModuloOffline()
{
    return valorCfgOffline(MyConnection1(), "UTILOFFLINE") == QLatin1String("S");
}

QString TdmConexoes::Password(const QString& Senha)
{
    // `sodium_init` returns 1 when the library is already initialised, so only a negative result
    // is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    const QByteArray senha = Senha.toUtf8();
    char digest[crypto_pwhash_STRBYTES];
    // The digest text holds a random salt and its cost settings, so the same password gives a
    // different digest each time. Compare with `VerificaPassword`, never by equality.
    if (crypto_pwhash_str(digest, senha.constData(), senha.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory computing a password digest");
    return QString::fromLatin1(digest);
}

bool TdmConexoes::VerificaPassword(const QString& Senha, const QString& Digest)
{
    if (sodium_init() < 0)
        return false;
    const QByteArray digest = Digest.toLatin1();
    // The digest needs room for its closing zero within STRBYTES, hence >=. A missing or overlong
    // digest counts as a wrong password, not as an error.
    if (digest.isEmpty() || digest.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray senha = Senha.toUtf8();
    return crypto_pwhash_str_verify(digest.constData(), senha.constData(), senha.size()) == 0;
}

bool TdmConexoes::MyConnection1Error(const DbError& erro)
{
    // Handles only a delete or change refused because other rows refer to the record. True tells
    // the caller that the message was given; other errors are left to it.
    if (erro.code() != corvane::db::kErrRowIsReferenced)
        return false;
    avisa(corvane::db::rowIsReferencedMessage());
    return true;
}

bool TdmConexoes::ConexaoPerdida(const QSqlError& erro)
{
    // Qt gives the native code as text; one that is not a number becomes 0.
    return corvane::db::isConnectionLost(erro.nativeErrorCode().toInt());
}

QString TdmConexoes::MensagemConexaoPerdida(bool emTransacao)
{
    return emTransacao ? QStringLiteral("A conexão com o banco de dados foi perdida durante uma gravação: a operação "
                                        "em andamento não foi gravada. A conexão será refeita na próxima operação.")
                       : QStringLiteral("A conexão com o banco de dados foi perdida. A conexão será refeita na próxima "
                                        "operação.");
}

// The fixed log line for each cause, written in service mode only.
QString TdmConexoes::LinhaConexaoPerdida(CausaPerdaConexao causa)
{
    switch (causa) {
    case CausaPerdaConexao::Execucao: return QStringLiteral("[ERRO_CONEXAO] Conexão perdida durante execução de query");
    case CausaPerdaConexao::Abertura: return QStringLiteral("[ERRO_CONEXAO] Conexão perdida durante abertura de query");
    case CausaPerdaConexao::Refresh: return QStringLiteral("[ERRO_CONEXAO] Conexão perdida durante comando refresh");
    case CausaPerdaConexao::Apply: return QStringLiteral("[ERRO_CONEXAO] Conexão perdida. Apply");
    case CausaPerdaConexao::ServiceQuery: return QStringLiteral("[ERRO_CONEXAO] Conexão perdida. Service query");
    case CausaPerdaConexao::Transacao: return QStringLiteral("[ERRO_CONEXAO] Conexão perdida durante abertura de transação");
    case CausaPerdaConexao::ConnectionApply: return QStringLiteral("[ERRO_CONEXAO] Conexão perdida. Connection apply");
    case CausaPerdaConexao::Conexao: return QStringLiteral("[ERRO_CONEXAO] Conexão perdida durante tentativa de conexão");
    case CausaPerdaConexao::Desconhecida: break;
    }
    return QStringLiteral("[ERRO_CONEXAO] Conexão perdida. Causa desconhecida");
}

void TdmConexoes::MyConnection1ConnectionLost(CausaPerdaConexao causa, bool emTransacao)
{
    // A service logs every loss with its cause. With a user present, only the first loss of an
    // outage is shown, until a reconnection clears `fAvisado`.
    if (fServico) {
        try {
            GravaLog(LinhaConexaoPerdida(causa));
        } catch (const std::exception& e) {
            qWarning().noquote() << "MonLog.txt:" << e.what();
        }
        return;
    }
    if (fAvisado)
        return;
    // Set before the message, so that another loss reported while it is on screen does not show a
    // second one.
    fAvisado = true;
    Aviso(MensagemConexaoPerdida(emTransacao));
}

QString TdmConexoes::MensagemHostNaoEncontrado(const QString& host)
{
    // Shows the host as configured, so "localhost" appears even though the connection uses
    // 127.0.0.1.
    return QStringLiteral("Host (%1) não encontrado. As possíveis causas são:\r\rSe este computador não for o servidor da "
                          "aplicação: \r- Verifique se o endereço IP ou nome do Servidor estão corretos ou se há "
                          "conectividade com a rede.\r\rSe este computador for o servidor da aplicação: \r- Verifique o "
                          "status do serviço do MySQL e se já foi executada a configuração para primeiro acesso.")
        .arg(host);
}

QString TdmConexoes::MensagemLimiteSequencial()
{
    return QStringLiteral("O terminal atingiu o limite máximo de sequenciais disponíveis. Favor contactar o administrador");
}

QString TdmConexoes::MensagemTerminalNaoCadastrado()
{
    // Given when the terminal has no code at all, unlike the limit message, which means its range
    // is used up.
    return QStringLiteral("Este terminal não está cadastrado no servidor: não é possível gerar códigos do módulo "
                          "offline sem a faixa do terminal. Favor contactar o administrador");
}

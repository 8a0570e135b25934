/*
 * Backs up MySQL databases and program files into zip archives and restores them by running
 * external dump and client tools. The total and partial backups write their dumps to disk, list
 * them as parts beside the chosen files and pass that list to GravaZip. The restores unpack the
 * archive into a new folder through extrai and then, if the user agrees, stream the dumps into the
 * client. Tool runs go through executa, which takes the account as an argument, so the same code
 * serves the program's own server and the Tellarin one. Results are shared through fErro, fArquivo
 * and fPastaRestauracao, which are reset when an operation starts. A restore that returns false
 * with fErro empty was declined by the user, not failed.
 */
#include "uDmBackup.h"

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "IniFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <zip.h>

namespace {

const QString kTela = QStringLiteral("dmBackup");

// A value of an option file, quoted so that blanks, quotes and backslashes stay data.
QByteArray valorOpcao(const QString& valor)
{
    QByteArray v = valor.toUtf8();
    v.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + v + '"';
}

QString erroZip(zip_t* za)
{
    // The message belongs to the archive handle, so it is copied here and must be fetched before
    // zip_discard frees that handle.
    return QString::fromUtf8(zip_strerror(za));
}

// Top-level lines of a dump that pick or create a database: the restore goes into the configured
// one instead.
bool linhaDeBanco(const QByteArray& linha)
{
    // Looks at the start of the line only, so the same words further along in a row's text don't
    // match. executa drops these lines, which is why it has to give the client the target database
    // as an argument.
    return linha.startsWith("USE `") || linha.startsWith("CREATE DATABASE ");
}

// The definer of a routine, view or trigger becomes the restoring account, which may not act for
// the account that made them; rows are left untouched.
QByteArray semDefiner(const QByteArray& linha)
{
    // Row data may contain the text DEFINER=` as an ordinary value, so lines that carry rows
    // return before the search.
    if (linha.startsWith("INSERT ") || linha.startsWith("REPLACE "))
        return linha;
    const int inicio = linha.indexOf("DEFINER=`");
    if (inicio < 0)
        return linha;
    // The 9 skips DEFINER=` and the 3 skips the `@` between user and host, so fim is the backtick
    // that closes the host. From "DEFINER=`a`@`b` SQL SECURITY DEFINER" only " SQL SECURITY
    // DEFINER" is left. A line without the full user and host pair is returned unchanged.
    const int usuario = linha.indexOf("`@`", inicio + 9);
    const int fim = usuario < 0 ? -1 : linha.indexOf('`', usuario + 3);
    if (fim < 0)
        return linha;
    return linha.left(inicio) + linha.mid(fim + 1);
}

// A connection of its own to a server, removed when it goes.
class ConexaoAvulsa {
public:
    // The random connection name lets several of these objects exist at once, since Qt would
    // replace an earlier connection that has the same name. An empty database connects to the
    // server alone, which is needed when the database may not exist yet. A failed open doesn't
    // throw: check ok() before using db().
    ConexaoAvulsa(const QString& host, int porta, const QString& usuario, const QString& senha,
                  const QString& database = {})
        : m_nome(QStringLiteral("backup-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_nome);
        db.setHostName(host);
        db.setPort(porta);
        db.setUserName(usuario);
        db.setPassword(senha);
        db.setDatabaseName(database);
        m_ok = db.open();
        if (!m_ok)
            m_erro = db.lastError().text();
    }
    ~ConexaoAvulsa()
    {
        // No QSqlDatabase handle or query may still use the connection when it is removed. Declare
        // a QSqlQuery after the ConexaoAvulsa it uses, in the same or an inner scope, so that it
        // is destroyed first.
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    ConexaoAvulsa(const ConexaoAvulsa&) = delete;
    ConexaoAvulsa& operator=(const ConexaoAvulsa&) = delete;

    bool ok() const { return m_ok; }
    QString erro() const { return m_erro; }
    // The false keeps Qt from trying to open the connection again when it is closed. The handle
    // returned should not outlive this object.
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }

private:
    QString m_nome;
    bool m_ok = false;
    QString m_erro;
};

// Settings tables: the column with the setting's name and the one with its value.
struct TabelaConfiguracao {
    const char* tabela;
    const char* nome;
    const char* valor;
};
// Table names are compared without regard to case. Adding an entry sends that table through the
// filtered dump of GeraDumpSemSegredos, where the value column is blanked in rows whose setting
// name NomeSecreto recognises.
const TabelaConfiguracao kConfiguracoes[] = {
    {"TABCONFIGURACAO", "CONNOME", "CONVAL"},
    {"TABCONFIGNOVO", "CONFIGNOME", "CONFIGVALP"},
    {"TABCONFIGUSU", "CONFIGNOME", "CONFIGVAL"},
};

// The text of a quoted value of a dump ('a\'b' -> a'b); other values as they are.
QString textoValor(const QByteArray& valor)
{
    const QByteArray v = valor.trimmed();
    if (v.size() < 2 || !v.startsWith('\'') || !v.endsWith('\''))
        return QString::fromUtf8(v);
    QByteArray texto;
    // The loop leaves out the outer quotes. A backslash is dropped and the character after it is
    // taken literally, which is enough to compare setting names but does not turn sequences such
    // as \n into control characters.
    for (int i = 1; i < v.size() - 1; ++i) {
        if (v[i] == '\\' && i + 1 < v.size() - 1)
            ++i;
        texto += v[i];
    }
    return QString::fromUtf8(texto);
}

} // namespace

// The program folder is taken from where the settings file lies, not from the running executable.
// Backups collect their files there, and restores create their extraction folder in it.
TdmBackup::TdmBackup(const QString& arquivoIni, QObject* parent)
    : QObject(parent)
    , fIni(arquivoIni)
    , fPastaPrograma(QFileInfo(arquivoIni).absolutePath())
{
}

// The programs are only stored here; one that can't be run shows up later, when executa fails to
// start it.
void TdmBackup::SetFerramentas(const QString& dump, const QString& cliente)
{
    fDump = dump;
    fCliente = cliente;
}

TdmBackup::Conta TdmBackup::leConta() const
{
    // The settings are read again on each call, so a change to the file takes effect with the next
    // operation without recreating this object.
    const ConfiguracaoIni ini(fIni);
    return {ini.Host(), ini.Database(), ini.Usuario(), ini.Senha(), ini.Porta()};
}

// The common end of a failed operation: it records the message, shows it, resets the progress
// display and returns false so that callers can write "return falha(...)". Methods that only set
// fErro, such as executa and criaBanco, show nothing themselves and rely on their caller for this.
bool TdmBackup::falha(const QString& processo, const QString& mensagem)
{
    fErro = mensagem;
    MostraErroProcesso(kTela, processo, mensagem, fServico);
    emit progresso(0, 0);
    emit situacao({});
    return false;
}

// Runs a tool with the account in a private option file; entrada is streamed to its input with the
// database-choosing lines left out, saida receives its output. Stopped after the time limit.
bool TdmBackup::executa(const Conta& conta, const QString& programa, const QStringList& argumentos,
                        const QString& entrada, const QString& saida, const QString& database)
{
    QTemporaryFile opcoes(QDir::tempPath() + QStringLiteral("/corvane-backup-XXXXXX.cnf"));
    if (!opcoes.open()) {
        fErro = QStringLiteral("Não foi possível criar o arquivo de opções: %1").arg(opcoes.errorString());
        return false;
    }
    // Permissions are narrowed before the password is written. The file is deleted when opcoes
    // goes out of scope, so the object must live until the tool has ended.
    opcoes.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    opcoes.write("[client]\nuser=" + valorOpcao(conta.usuario) + "\npassword=" + valorOpcao(conta.senha)
                 + "\nhost=" + valorOpcao(conta.host) + "\nport=" + QByteArray::number(conta.porta)
                 + "\nprotocol=TCP\ndefault-character-set=utf8mb4\n");
    // The tool reads the file from disk, so Qt's write buffer has to be emptied before the process
    // starts.
    opcoes.flush();

    // The MySQL tools accept --defaults-file only as the first argument. It also makes them read
    // this file alone, so option files on the machine can't change the account. The database goes
    // last, after the caller's arguments.
    QStringList args{QStringLiteral("--defaults-file=") + opcoes.fileName()};
    args << argumentos;
    if (!database.isEmpty())
        args << database;

    QProcess processo;
    // Standard output goes straight to a file or is thrown away, so a large dump is not held in
    // memory. The error stream stays in the pipe for the failure message below.
    if (!saida.isEmpty())
        processo.setStandardOutputFile(saida, QIODevice::Truncate);
    else
        processo.setStandardOutputFile(QProcess::nullDevice());
    processo.start(programa, args);
    if (!processo.waitForStarted(10000)) {
        fErro = QStringLiteral("Não foi possível executar %1: %2").arg(programa, processo.errorString());
        return false;
    }
    // The limit starts counting once the tool is running and covers both feeding its input and
    // waiting for it to end.
    const QDeadlineTimer prazo(fPrazo);
    // Gives the waits at least 1 ms, so a deadline that has just passed still allows one short
    // check of the process.
    auto restante = [&] { return int(std::max<qint64>(1, prazo.remainingTime())); };
    if (!entrada.isEmpty()) {
        QFile dump(entrada);
        if (!dump.open(QIODevice::ReadOnly)) {
            processo.kill();
            processo.waitForFinished();
            fErro = QStringLiteral("Não foi possível abrir o arquivo %1").arg(entrada);
            return false;
        }
        QByteArray bloco;
        // Reading also stops when the client ends early, for example on an SQL error, because
        // nobody would take the remaining input. The exit code further down then supplies the
        // reason.
        while (!dump.atEnd() && !prazo.hasExpired() && processo.state() == QProcess::Running) {
            const QByteArray linha = dump.readLine();
            if (!linhaDeBanco(linha))
                bloco += semDefiner(linha);
            // Lines are gathered into blocks of about 1 MiB to avoid one write per line. A long
            // line is not cut, so a block may be larger. The atEnd test sends the last partial
            // block, even when the final line itself was filtered out.
            if (bloco.size() >= (1 << 20) || dump.atEnd()) {
                processo.write(bloco);
                bloco.clear();
                // QProcess queues writes in memory. Waiting for the queue to empty before reading
                // on keeps a large dump from piling up there when the client is slower than the
                // disk.
                while (processo.bytesToWrite() > 0 && processo.state() == QProcess::Running && !prazo.hasExpired())
                    processo.waitForBytesWritten(restante());
            }
        }
        // Closing the channel gives the client its end of input; without it the client would wait
        // for more statements until the time limit.
        processo.closeWriteChannel();
    }
    // waitForFinished also returns false when the process had already ended, so the state is
    // checked too. Only a tool that is still running counts as timed out.
    if (!processo.waitForFinished(restante()) && processo.state() != QProcess::NotRunning) {
        processo.kill();
        processo.waitForFinished(5000);
        fErro = QStringLiteral("%1 não terminou no tempo limite e foi interrompido.").arg(QFileInfo(programa).fileName());
        return false;
    }
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0) {
        const QString detalhe = QString::fromLocal8Bit(processo.readAllStandardError()).trimmed();
        fErro = QStringLiteral("%1 falhou (código %2): %3")
                    .arg(QFileInfo(programa).fileName())
                    .arg(processo.exitCode())
                    .arg(detalhe);
        return false;
    }
    return true;
}

// Dumps the configured database to Arquivo. P_DataBase adds the lines that create and select the
// database, P_Replace writes REPLACE instead of INSERT, and P_SkipAddDrop leaves out table
// definitions, table locks and triggers so that mainly the rows remain. P_Restricoes goes to the
// tool as it is.
bool TdmBackup::GeraDumpBanco(const QString& Arquivo, bool P_DataBase, bool P_Routines, bool P_Replace,
                              bool P_SkipAddDrop, const QStringList& P_Restricoes)
{
    fErro.clear();
    const Conta conta = leConta();
    // Reads InnoDB tables from one consistent snapshot, so users can keep working during the
    // backup.
    QStringList args{QStringLiteral("--single-transaction")};
    if (P_Routines)
        args << QStringLiteral("--routines");
    if (P_Replace)
        args << QStringLiteral("--replace");
    if (P_SkipAddDrop)
        args << QStringLiteral("--no-create-info") << QStringLiteral("--skip-add-locks")
             << QStringLiteral("--skip-triggers");
    args << P_Restricoes;
    // This must stay the last option: executa appends the database name right after it, and the
    // tool treats the names after --databases as databases. Extra options therefore go in before
    // it.
    if (P_DataBase)
        args << QStringLiteral("--databases");
    if (!executa(conta, fDump, args, {}, Arquivo, conta.database)) {
        // The tool creates the file before it fails, so a partial dump is removed rather than left
        // to look like a complete one.
        QFile::remove(Arquivo);
        return false;
    }
    return true;
}

// Creates the account's database if the server doesn't have it. Both restore paths call this
// before the client runs, because the client is started with that database selected and would
// refuse one that doesn't exist.
bool TdmBackup::criaBanco(const Conta& conta)
{
    ConexaoAvulsa c(conta.host, conta.porta, conta.usuario, conta.senha);
    fErro = c.erro();
    if (!c.ok())
        return false;
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"));
    q.addBindValue(conta.database);
    bool ok = q.exec();
    // A database name can't be a bound value in this statement, so it is quoted by hand with inner
    // backticks doubled: a`b becomes `a``b`. No character set is given, so the server's default
    // applies.
    if (ok && !q.next())
        ok = q.exec(QStringLiteral("CREATE DATABASE `%1`")
                        .arg(QString(conta.database).replace(QLatin1Char('`'), QStringLiteral("``"))));
    if (!ok)
        fErro = q.lastError().text();
    return ok;
}

bool TdmBackup::RestauraDumpBanco(const QString& Arquivo)
{
    fErro.clear();
    const Conta conta = leConta();
    // The client starts only if the database exists or could be created. Either step leaves its
    // message in fErro for the caller to show.
    return criaBanco(conta) && executa(conta, fCliente, {}, Arquivo, {}, conta.database);
}

bool TdmBackup::NomeSecreto(const QString& nome)
{
    // Matches anywhere in the name and in either case, so both EMAILSENHA and apiToken count. The
    // same test serves column names and the names stored in settings tables; widening the pattern
    // affects both.
    static const QRegularExpression secreto(QStringLiteral("SENHA|SENSMS|PASSW|PWD|TOKEN|SECRET|PWSS"),
                                            QRegularExpression::CaseInsensitiveOption);
    return secreto.match(nome).hasMatch();
}

// Replaces the secret values of one INSERT line with NULL and keeps the rest of the text as it
// was. It needs the column list written by --complete-insert and a single row per line. Two rows
// of three columns would split into six values, which doesn't match the three columns, and the
// line would be dropped.
QByteArray TdmBackup::LimpaInsert(const QByteArray& linha, const QStringList& secretas, const QString& colunaNome,
                                  const QString& colunaValor)
{
    static const QByteArray kValores = QByteArrayLiteral(") VALUES (");
    const int abre = linha.indexOf(" (`");
    const int valores = linha.indexOf(kValores);
    // The last ");" is taken because a text value may contain the same characters.
    const int fim = linha.lastIndexOf(");");
    if (!linha.startsWith("INSERT INTO `") || abre < 0 || valores < abre || fim < valores)
        return linha;
    QStringList colunas;
    // abre + 2 skips the blank and the parenthesis, so the list starts at the first backtick and
    // stops before the closing parenthesis. (`ID`,`SENHA`) gives ID and SENHA.
    for (const QByteArray& c : linha.mid(abre + 2, valores - abre - 2).split(','))
        colunas << QString::fromUtf8(c.trimmed()).remove(QLatin1Char('`'));

    // the values, split at the commas outside quotes
    const int inicioValores = valores + kValores.size();
    const QByteArray corpo = linha.mid(inicioValores, fim - inicioValores);
    QList<QByteArray> itens;
    bool aspas = false;
    int inicio = 0;
    // Follows the quoting to tell separators from text. Inside quotes, a backslash hides the next
    // character and a doubled quote counts as text; any other quote ends the value. In
    // 1,'a,b','it\'s' the splits fall after 1 and after 'a,b', giving three values.
    for (int i = 0; i < corpo.size(); ++i) {
        const char ch = corpo[i];
        if (aspas) {
            if (ch == '\\')
                ++i;
            else if (ch == '\'' && i + 1 < corpo.size() && corpo[i + 1] == '\'')
                ++i;
            else if (ch == '\'')
                aspas = false;
        } else if (ch == '\'') {
            aspas = true;
        } else if (ch == ',') {
            itens << corpo.mid(inicio, i - inicio);
            inicio = i + 1;
        }
    }
    itens << corpo.mid(inicio);
    // a row that cannot be read is left out rather than passed on with its secrets
    if (aspas || itens.size() != colunas.size())
        return {};

    auto indice = [&](const QString& nome) {
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas[i].compare(nome, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (const QString& s : secretas) {
        const int i = indice(s);
        if (i >= 0)
            itens[i] = QByteArrayLiteral("NULL");
    }
    if (!colunaNome.isEmpty()) {
        const int n = indice(colunaNome);
        const int v = indice(colunaValor);
        // In a settings table the secret is recognised by the row's content, not by its column. A
        // row whose name column holds 'SMTPSENHA' has its value column set to NULL, while other
        // rows keep theirs.
        if (n >= 0 && v >= 0 && NomeSecreto(textoValor(itens[n])))
            itens[v] = QByteArrayLiteral("NULL");
    }
    // The text from fim on keeps the closing ");" and the line break, so the result is still one
    // complete statement line.
    return linha.left(inicioValores) + itens.join(',') + linha.mid(fim);
}

// Writes a dump in which secret values are NULL. Tables without secrets are dumped normally, those
// with secrets go to a second dump in a form that LimpaInsert can read, and both are then joined
// into Arquivo. The structure of the filtered tables is kept; only values change.
bool TdmBackup::GeraDumpSemSegredos(const QString& Arquivo)
{
    fErro.clear();
    const Conta conta = leConta();
    // the tables that hold secrets: their secret columns, or their secret settings
    QMap<QString, QStringList> secretas;
    QMap<QString, TabelaConfiguracao> configuracoes;
    {
        // The inner block closes the connection before the dumps start, as they may run for a long
        // time.
        ConexaoAvulsa c(conta.host, conta.porta, conta.usuario, conta.senha);
        if (!c.ok()) {
            fErro = c.erro();
            return false;
        }
        QSqlQuery q(c.db());
        // Views are left out by the BASE TABLE condition: they hold no rows of their own and go
        // with the general dump.
        q.prepare(QStringLiteral("SELECT C.TABLE_NAME, C.COLUMN_NAME FROM information_schema.COLUMNS C "
                                 "JOIN information_schema.TABLES T ON T.TABLE_SCHEMA = C.TABLE_SCHEMA "
                                 "AND T.TABLE_NAME = C.TABLE_NAME "
                                 "WHERE C.TABLE_SCHEMA = ? AND T.TABLE_TYPE = 'BASE TABLE'"));
        q.addBindValue(conta.database);
        if (!q.exec()) {
            fErro = q.lastError().text();
            return false;
        }
        while (q.next()) {
            const QString tabela = q.value(0).toString();
            const QString coluna = q.value(1).toString();
            if (NomeSecreto(coluna))
                secretas[tabela] << coluna;
            for (const TabelaConfiguracao& t : kConfiguracoes) {
                if (tabela.compare(QLatin1String(t.tabela), Qt::CaseInsensitive) == 0) {
                    configuracoes.insert(tabela, t);
                    // Indexing the map creates an empty list, which registers the settings table
                    // even if none of its columns has a secret name. Without this entry it would
                    // stay in the general dump and its rows would not be filtered.
                    secretas[tabela];
                }
            }
        }
    }

    const QString geral = Arquivo + QStringLiteral(".1");
    const QString filtradas = Arquivo + QStringLiteral(".2");
    // The second temporary dump still holds the secret values, so the exits past this point call
    // limpa first. Removing a file that was not created does no harm.
    auto limpa = [&] {
        QFile::remove(geral);
        QFile::remove(filtradas);
    };
    QStringList args{QStringLiteral("--single-transaction"), QStringLiteral("--routines"), QStringLiteral("--complete-insert")};
    // The option takes one table in the form database.table, so it is repeated for each. These are
    // the same keys passed to the second dump, which keeps a table from being missed or written
    // twice.
    for (auto it = secretas.cbegin(); it != secretas.cend(); ++it)
        args << QStringLiteral("--ignore-table=%1.%2").arg(conta.database, it.key());
    args << conta.database;
    bool ok = executa(conta, fDump, args, {}, geral, {});
    // Without this test an empty table list would make the tool dump the whole database a second
    // time.
    if (ok && !secretas.isEmpty()) {
        // one row per line, so that each row's secrets can be left out
        QStringList argsFiltradas{QStringLiteral("--single-transaction"), QStringLiteral("--complete-insert"),
                                  QStringLiteral("--skip-extended-insert"), QStringLiteral("--hex-blob"), conta.database};
        // Names after the database are read as tables. That is why the database is placed in the
        // list here and the last argument of executa stays empty; otherwise it would be appended
        // as one more table.
        argsFiltradas << secretas.keys();
        ok = executa(conta, fDump, argsFiltradas, {}, filtradas, {});
    }
    if (!ok) {
        limpa();
        return false;
    }

    QFile saida(Arquivo);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fErro = QStringLiteral("Não foi possível criar o arquivo %1").arg(Arquivo);
        limpa();
        return false;
    }
    // The second file is missing when no table holds secrets, and is then skipped.
    for (const QString& parte : {geral, filtradas}) {
        QFile entrada(parte);
        if (!entrada.exists())
            continue;
        if (!entrada.open(QIODevice::ReadOnly)) {
            fErro = QStringLiteral("Não foi possível abrir o arquivo %1").arg(parte);
            ok = false;
            break;
        }
        while (!entrada.atEnd()) {
            const QByteArray linha = entrada.readLine();
            if (linha.startsWith("INSERT INTO `")) {
                // The prefix INSERT INTO ` has 13 characters, so the name runs from position 13 to
                // the next backtick. For INSERT INTO `ABC` that backtick is at 16, giving three
                // characters.
                const QString tabela = QString::fromUtf8(linha.mid(13, linha.indexOf('`', 13) - 13));
                if (secretas.contains(tabela)) {
                    const auto conf = configuracoes.constFind(tabela);
                    // Settings tables also pass their name and value columns, so both secret
                    // columns and secret settings are blanked. A row that can't be read comes back
                    // empty and adds nothing to the file.
                    saida.write(conf == configuracoes.cend()
                                    ? LimpaInsert(linha, secretas[tabela])
                                    : LimpaInsert(linha, secretas[tabela], QString::fromLatin1(conf->nome),
                                                  QString::fromLatin1(conf->valor)));
                    continue;
                }
            }
            saida.write(semDefiner(linha));
        }
    }
    limpa();
    // Buffered data may fail to reach the disk only now, for example when it is full, so the flush
    // is part of the success test. An incomplete result is deleted.
    if (!ok || !saida.flush()) {
        if (fErro.isEmpty())
            fErro = QStringLiteral("Não foi possível gravar o arquivo %1").arg(Arquivo);
        saida.close();
        QFile::remove(Arquivo);
        return false;
    }
    return true;
}

// Writes the parts into a new archive, replacing one of the same name. libzip reads the source
// files only in zip_close, so they must stay in place until this method returns, and the progress
// callback reports parts as they are queued, before they are compressed. An empty Senha means no
// encryption. On failure the output is removed and the reason is put in erro, if given.
bool TdmBackup::GravaZip(const QString& Arquivo, const QList<ParteArquivo>& Partes, const QString& Senha,
                         QString* erro, const std::function<void(int, int, const QString&)>& progresso)
{
    auto recusa = [&](const QString& texto) {
        QFile::remove(Arquivo);
        if (erro)
            *erro = QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(Arquivo, texto);
        return false;
    };
    int codigo = 0;
    zip_t* za = zip_open(QFile::encodeName(Arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, codigo);
        const QString texto = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return recusa(texto);
    }
    const QByteArray senha = Senha.toUtf8();
    QString falhaZip;
    for (int i = 0; i < Partes.size() && falhaZip.isEmpty(); ++i) {
        zip_source_t* fonte = zip_source_file(za, QFile::encodeName(Partes[i].arquivo).constData(), 0, -1);
        // With ZIP_FL_OVERWRITE, a part whose name is already in the archive replaces the earlier
        // one, so callers need distinct names to keep both.
        const zip_int64_t indice =
            fonte ? zip_file_add(za, Partes[i].nome.toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (indice < 0) {
            // Once zip_file_add succeeds the archive owns the source; it may be freed here only
            // because the call failed.
            if (fonte)
                zip_source_free(fonte);
            falhaZip = erroZip(za);
            break;
        }
        zip_set_file_compression(za, zip_uint64_t(indice), ZIP_CM_DEFLATE, 9);
        if (!senha.isEmpty() && zip_file_set_encryption(za, zip_uint64_t(indice), ZIP_EM_AES_256, senha.constData()) < 0)
            falhaZip = erroZip(za);
        else if (progresso)
            progresso(i + 1, int(Partes.size()), Partes[i].nome);
    }
    // A successful zip_close frees the handle, and the next branch returns. A failed one leaves
    // the handle open, so that case falls through to zip_discard along with the earlier errors.
    if (falhaZip.isEmpty() && zip_close(za) != 0)
        falhaZip = erroZip(za);
    else if (falhaZip.isEmpty())
        return true;
    zip_discard(za);
    return recusa(falhaZip);
}

// Backs up the program's own database, its pictures and, for bkTotal, its settings, executables
// and libraries. Archive names start with T or P followed by the time stamp. fArquivo is set only
// when the archive is complete, so callers can take it as the result.
bool TdmBackup::ExecutarBackup(TTipoBackup Tipo, const QString& Pasta, bool AvisaConcluido)
{
    fErro.clear();
    fArquivo.clear();
    const QString processo = QStringLiteral("ExecutaBackupTotal");
    if (Pasta.trimmed().isEmpty())
        return falha(processo, QStringLiteral("Informe a pasta do backup."));
    if (!QDir().mkpath(Pasta))
        return falha(processo, QStringLiteral("Não foi possível criar a pasta %1").arg(Pasta));
    emit progresso(0, 0);
    emit situacao({});

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QDir pasta(Pasta);
    const QString nomeDump = stamp + QStringLiteral(".sql");
    const QString dump = pasta.filePath(nomeDump);
    const QString arquivo = pasta.filePath((Tipo == TTipoBackup::bkTotal ? QStringLiteral("T") : QStringLiteral("P"))
                                           + stamp + QStringLiteral(".zip"));

    emit situacao(QStringLiteral("Gerando backup do banco: ") + leConta().database);
    // The arguments ask for the database lines, routines and REPLACE, with table definitions
    // included. The dump is written into the backup folder itself, so that folder needs room for
    // the plain SQL as well as the archive.
    if (!GeraDumpBanco(dump, true, true, true, false))
        return falha(processo, fErro);

    // the archive's parts: the dump, the pictures, and for a total backup the program's files
    QList<ParteArquivo> partes{{dump, nomeDump}};
    const QDir programa(fPastaPrograma);
    // A missing folder gives an empty list and is simply skipped. Files keep their folder name as
    // a prefix in the archive, so equal names in pic and tbs don't collide.
    for (const QString& sub : {QStringLiteral("pic"), QStringLiteral("tbs")}) {
        const QDir d(programa.filePath(sub));
        for (const QFileInfo& f : d.entryInfoList(QDir::Files))
            partes.append({f.absoluteFilePath(), sub + QLatin1Char('/') + f.fileName()});
    }
    if (Tipo == TTipoBackup::bkTotal) {
        for (const QFileInfo& f : programa.entryInfoList(QDir::Files)) {
            if (f.suffix().compare(QStringLiteral("ini"), Qt::CaseInsensitive) == 0 || f.isExecutable()
                || f.suffix() == QStringLiteral("so"))
                partes.append({f.absoluteFilePath(), f.fileName()});
        }
    }

    emit situacao(QStringLiteral("Criando arquivo de backup..."));
    emit progresso(0, int(partes.size()));
    QString motivo;
    const bool gravado = GravaZip(arquivo, partes, {}, &motivo, [this](int posicao, int total, const QString& nome) {
        emit situacao(QStringLiteral("Fazendo backup do arquivo: ") + nome);
        emit progresso(posicao, total);
    });
    if (!gravado) {
        QFile::remove(dump);
        return falha(processo, motivo);
    }
    // Deleted only now because GravaZip needs the dump until the archive is closed.
    QFile::remove(dump);
    fArquivo = arquivo;
    emit progresso(0, 0);
    emit situacao({});
    if (AvisaConcluido)
        Informa(Tipo == TTipoBackup::bkTotal ? QStringLiteral("Backup total realizado com sucesso")
                                              : QStringLiteral("Backup realizado com sucesso!"));
    return true;
}

bool TdmBackup::EntradaSegura(const QString& nome)
{
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('/')) || nome.startsWith(QLatin1Char('\\'))
        || (nome.size() >= 2 && nome[1] == QLatin1Char(':')))
        return false;
    const QStringList partes = QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !partes.contains(QStringLiteral(".."));
}

bool TdmBackup::ExtraiArquivo(const QString& Arquivo, const QString& Pasta, QString* erro)
{
    auto recusa = [erro](const QString& texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    int codigo = 0;
    zip_t* za = zip_open(QFile::encodeName(Arquivo).constData(), ZIP_RDONLY, &codigo);
    if (!za)
        return recusa(QStringLiteral("Não foi possível abrir o arquivo %1").arg(Arquivo));
    const zip_int64_t total = zip_get_num_entries(za, 0);
    QStringList nomes;
    // Names are all checked before the first file is written, so an archive refused in this loop
    // leaves the target folder untouched.
    for (zip_int64_t i = 0; i < total; ++i) {
        const QString nome = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (!EntradaSegura(nome)) {
            zip_discard(za);
            return recusa(QStringLiteral("O arquivo %1 contém a entrada \"%2\", fora da pasta de destino.").arg(Arquivo, nome));
        }
        nomes << nome;
    }
    const QDir destino(Pasta);
    // The trailing slash makes the prefix test stop at a folder boundary; without it /x/Restaura_1
    // would also match a path in /x/Restaura_10.
    const QString raiz = QDir::cleanPath(destino.absolutePath()) + QLatin1Char('/');
    for (zip_int64_t i = 0; i < total; ++i) {
        const QString nome = nomes[int(i)];
        const QString caminho = QDir::cleanPath(destino.absoluteFilePath(nome));
        if (!caminho.startsWith(raiz)) {
            zip_discard(za);
            return recusa(QStringLiteral("O arquivo %1 contém a entrada \"%2\", fora da pasta de destino.").arg(Arquivo, nome));
        }
        if (nome.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(caminho);
            continue;
        }
        // Folders are created from the file's path because an archive need not contain folder
        // entries; GravaZip, for one, adds only files.
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        zip_file_t* entrada = zip_fopen_index(za, zip_uint64_t(i), 0);
        QFile saida(caminho);
        // No password is set on the archive, so an encrypted entry fails to open and ends the
        // extraction here.
        if (!entrada || !saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (entrada)
                zip_fclose(entrada);
            zip_discard(za);
            return recusa(QStringLiteral("Não foi possível extrair %1").arg(nome));
        }
        char bloco[65536];
        zip_int64_t lidos = 0;
        while ((lidos = zip_fread(entrada, bloco, sizeof bloco)) > 0)
            saida.write(bloco, lidos);
        zip_fclose(entrada);
        // zip_fread returns 0 at the end and a negative number on an error such as a bad checksum,
        // so the loop's last result tells a complete file from a broken one. Files already
        // extracted stay; extrai removes the folder.
        if (lidos < 0) {
            zip_discard(za);
            return recusa(QStringLiteral("Não foi possível extrair %1").arg(nome));
        }
    }
    zip_discard(za);
    return true;
}

// Asks before a restore overwrites a database that already has tables; a missing or empty one
// needs no question. If the server can't be reached the count stays 0, and it is left to criaBanco
// to report the connection error. The inner block closes the connection before the user is asked.
bool TdmBackup::confirmaSubstituicao(const Conta& conta)
{
    int tabelas = 0;
    {
        ConexaoAvulsa c(conta.host, conta.porta, conta.usuario, conta.senha);
        if (c.ok()) {
            QSqlQuery q(c.db());
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"));
            q.addBindValue(conta.database);
            if (q.exec() && q.next())
                tabelas = q.value(0).toInt();
        }
    }
    if (tabelas == 0)
        return true;
    return Confirma(QStringLiteral("O banco de dados \"%1\" já possui dados, que serão substituídos pelos do backup.\r"
                                   "Deseja continuar?")
                        .arg(conta.database),
                    true);
}

// Unpacks the archive into a new folder below the program folder and publishes it in
// fPastaRestauracao only on success. A failed extraction removes the folder again, so no partial
// copy is left behind.
bool TdmBackup::extrai(const QString& Arquivo, const QString& processo)
{
    const QDir programa(fPastaPrograma);
    QString pasta = programa.filePath(QStringLiteral("Restaura_") + QTime::currentTime().toString(QStringLiteral("HHmmss")));
    // The name holds only the time of day, so it can return on another day. A number starting at 2
    // is then added, as in Restaura_101500_2, until the name is free.
    for (int n = 2; QFileInfo::exists(pasta); ++n)
        pasta = programa.filePath(QStringLiteral("Restaura_%1_%2").arg(QTime::currentTime().toString(QStringLiteral("HHmmss"))).arg(n));
    if (!QDir().mkpath(pasta))
        return falha(processo, QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
    emit situacao(QStringLiteral("Extraindo arquivos..."));
    QString erro;
    if (!ExtraiArquivo(Arquivo, pasta, &erro)) {
        QDir(pasta).removeRecursively();
        return falha(processo, erro);
    }
    fPastaRestauracao = pasta;
    return true;
}

namespace {

const QString kRestauraAutomatico =
    QStringLiteral("Deseja restaurar automaticamente seu banco de dados?\r"
                   "Nota: confirmando este recurso é recomendável que seus arquivos de sistema também "
                   "sejam restaurados por se tratar de um backup total!");

} // namespace

// The extracted folder is kept after a restore. Pictures, settings and programs are not copied
// back over the installation, so this folder is where the user finds them.
bool TdmBackup::concluiRestauracao(bool AvisaConcluido)
{
    emit progresso(0, 0);
    emit situacao({});
    if (AvisaConcluido
        && Confirma(QStringLiteral("Backup restaurado com sucesso! Deseja abrir a pasta onde os arquivos foram extraídos?")))
        AbreUrl(QUrl::fromLocalFile(fPastaRestauracao));
    return true;
}

// Extracts the archive and, if the user agrees, loads its dump into the configured database.
// Declining that second question still counts as success, with only the files extracted. Declining
// the first question or the overwrite returns false without setting fErro.
bool TdmBackup::RestauraBackup(const QString& Arquivo, bool AvisaConcluido)
{
    fErro.clear();
    fPastaRestauracao.clear();
    const QString processo = QStringLiteral("RestauraBackup");
    emit progresso(0, 0);
    emit situacao({});
    if (!Confirma(QStringLiteral("Confirma restauração do arquivo de backup?"))) {
        Informa(QStringLiteral("Processo abortado"));
        return false;
    }
    if (!extrai(Arquivo, processo))
        return false;
    const QString pasta = fPastaRestauracao;
    if (Confirma(kRestauraAutomatico)) {
        // the dump is the archive's own top-level ".sql" entry
        const QStringList dumps = QDir(pasta).entryList({QStringLiteral("*.sql")}, QDir::Files);
        // Exactly one dump is required, since with several there would be no way to tell which
        // belongs in the configured database. The check comes before the database is touched.
        if (dumps.size() != 1)
            return falha(processo, dumps.isEmpty()
                                       ? QStringLiteral("O arquivo de backup não contém o banco de dados.")
                                       : QStringLiteral("O arquivo de backup contém mais de um banco de dados."));
        if (!confirmaSubstituicao(leConta())) {
            Informa(QStringLiteral("Processo abortado"));
            return false;
        }
        emit situacao(QStringLiteral("Restaurando o banco de dados..."));
        if (!RestauraDumpBanco(QDir(pasta).filePath(dumps.first())))
            return falha(processo, fErro);
    }
    return concluiRestauracao(AvisaConcluido);
}

// ---- the maker-side installation ------------------------------------------------------------------

namespace {

bool bancoTellarin(const QString& nome)
{
    // Compares the first eight letters in either case, so names such as Tellarin_2 count. It
    // selects the databases to back up and limits which ones a restore may write to.
    return nome.left(8).compare(QStringLiteral("tellarin"), Qt::CaseInsensitive) == 0;
}

// The database a dump made with --databases picks ("USE `name`;"), or empty.
QString bancoDoDump(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The line stands near the top of a dump, so 1000 lines are enough and a large file without it
    // is not read to the end.
    for (int n = 0; n < 1000 && !f.atEnd(); ++n) {
        const QByteArray linha = f.readLine().trimmed();
        // Five characters are cut in front (USE `) and two behind (`;), and doubled backticks
        // become single: USE `tellarin``a`; gives tellarin`a. An unreadable file or one without
        // such a line gives an empty name, which bancoTellarin then refuses.
        if (linha.startsWith("USE `") && linha.endsWith("`;"))
            return QString::fromUtf8(linha.mid(5, linha.size() - 7)).replace(QStringLiteral("``"), QStringLiteral("`"));
    }
    return {};
}

} // namespace

// Fills the account for the other server from two files: the host comes from the file that
// TellarinConfig names, while port, user and password come from this program's own settings. The
// database is left empty for callers to choose. pastaTellarin receives the folder of that other
// file, where a total backup collects its files.
bool TdmBackup::contaTellarin(Conta& conta, QString& pastaTellarin)
{
    const ConfiguracaoIni ini(fIni);
    const QString config = ini.TellarinConfig();
    const corvane::platform::IniFile tellarin(config);
    conta.host = tellarin.readString(QStringLiteral("CONEXAO"), QStringLiteral("Caminho dos dados"), QStringLiteral("LocalHost"));
    conta.porta = ini.TellarinPorta();
    conta.usuario = ini.TellarinUsuario().trimmed();
    conta.senha = ini.TellarinSenha();
    conta.database.clear();
    pastaTellarin = QFileInfo(config).absolutePath();
    // no built-in account: the installer sets one, and never root without a password
    if (conta.usuario.isEmpty()) {
        fErro = QStringLiteral("A conta do servidor Tellarin não foi configurada (seção TELLARIN de %1).")
                    .arg(QFileInfo(fIni).fileName());
        return false;
    }
    if (conta.usuario.compare(QStringLiteral("root"), Qt::CaseInsensitive) == 0 && conta.senha.isEmpty()) {
        fErro = QStringLiteral("A conta root sem senha não é aceita para o servidor Tellarin.");
        return false;
    }
    return true;
}

// Dumps the server's Tellarin databases one by one into a temporary folder and packs them
// together, adding the installation's files for bkTotal. One failed dump ends the whole backup, so
// an archive does not silently lack a database.
bool TdmBackup::ExecutarBackupTellarin(TTipoBackup Tipo, const QString& Pasta, bool AvisaConcluido)
{
    fErro.clear();
    fArquivo.clear();
    const QString processo = QStringLiteral("ExecutaBackupTotal");
    emit progresso(0, 1);
    emit situacao(QStringLiteral("Configurando backup..."));
    Conta conta;
    QString pastaTellarin;
    if (!contaTellarin(conta, pastaTellarin))
        return falha(processo, fErro);
    if (Pasta.trimmed().isEmpty())
        return falha(processo, QStringLiteral("Informe a pasta do backup."));
    if (!QDir().mkpath(Pasta))
        return falha(processo, QStringLiteral("Não foi possível criar a pasta %1").arg(Pasta));

    QStringList bancos;
    {
        ConexaoAvulsa c(conta.host, conta.porta, conta.usuario, conta.senha);
        if (!c.ok())
            return falha(processo, c.erro());
        QSqlQuery q(c.db());
        if (!q.exec(QStringLiteral("SHOW DATABASES")))
            return falha(processo, q.lastError().text());
        while (q.next()) {
            if (bancoTellarin(q.value(0).toString()))
                bancos << q.value(0).toString();
        }
    }
    if (bancos.isEmpty())
        return falha(processo, QStringLiteral("Nenhum banco de dados Tellarin foi encontrado no servidor."));
    emit progresso(0, int(bancos.size()));

    // the dumps live in a private folder; each is named by its own time stamp, one second apart
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/corvane-backup-XXXXXX"));
    if (!temp.isValid())
        return falha(processo, QStringLiteral("Não foi possível criar a pasta temporária: %1").arg(temp.errorString()));
    QList<ParteArquivo> partes;
    QDateTime momento;
    QString stamp;
    for (int i = 0; i < bancos.size(); ++i) {
        const QDateTime agora = QDateTime::currentDateTime();
        // Uses the clock only if it has moved on by a whole second, otherwise the previous stamp
        // plus one. Three quick dumps starting at second 05 are named 05, 06 and 07. Equal names
        // would overwrite each other in the folder and in the archive. The last stamp also names
        // the archive.
        momento = i == 0 || agora.toSecsSinceEpoch() > momento.toSecsSinceEpoch() ? agora : momento.addSecs(1);
        stamp = momento.toString(QStringLiteral("yyyyMMddHHmmss"));
        const QString nome = stamp + QStringLiteral(".sql");
        const QString dump = QDir(temp.path()).filePath(nome);
        emit situacao(QStringLiteral("Gerando backup do banco: ") + bancos[i]);
        // With --databases the dump contains the USE line from which bancoDoDump later learns
        // where it belongs. The name is already in the list, so the last argument stays empty.
        if (!executa(conta, fDump, {QStringLiteral("--single-transaction"), QStringLiteral("--databases"), bancos[i]}, {},
                     dump, {}))
            return falha(processo, fErro);
        partes.append({dump, nome});
        emit progresso(i + 1, int(bancos.size()));
    }
    if (Tipo == TTipoBackup::bkTotal) {
        // Entries must be in lower case, since file names are lowered before the lookup.
        static const QStringList avulsos{QStringLiteral("logo.bmp"), QStringLiteral("tellarin.chm"),
                                         QStringLiteral("tellarin.htm"), QStringLiteral("esttellarin.xml")};
        for (const QFileInfo& f : QDir(pastaTellarin).entryInfoList(QDir::Files)) {
            if (f.suffix().compare(QStringLiteral("ini"), Qt::CaseInsensitive) == 0 || f.isExecutable()
                || avulsos.contains(f.fileName().toLower()))
                partes.append({f.absoluteFilePath(), f.fileName()});
        }
    }

    emit situacao(QStringLiteral("Criando arquivo de backup..."));
    const QString arquivo = QDir(Pasta).filePath(
        (Tipo == TTipoBackup::bkTotal ? QStringLiteral("T") : QStringLiteral("P")) + stamp + QStringLiteral(".zip"));
    QString motivo;
    if (!GravaZip(arquivo, partes, {}, &motivo))
        return falha(processo, motivo);
    emit situacao(QStringLiteral("Finalizando o backup..."));
    fArquivo = arquivo;
    emit progresso(0, 0);
    emit situacao({});
    if (AvisaConcluido)
        Informa(QStringLiteral("Backup realizado com sucesso!"));
    return true;
}

// Restores an archive that may hold several databases, in three passes: find the target of each
// dump, ask about the ones that have data, then load them. A foreign dump or a refused question
// therefore stops the restore before any database has been changed.
bool TdmBackup::RestauraBackupTellarin(const QString& Arquivo, bool AvisaConcluido)
{
    fErro.clear();
    fPastaRestauracao.clear();
    const QString processo = QStringLiteral("RestauraBackup");
    emit progresso(0, 0);
    emit situacao({});
    if (!Confirma(QStringLiteral("Confirma restauração do arquivo de backup?"))) {
        Informa(QStringLiteral("Processo cancelado."));
        return false;
    }
    Conta conta;
    QString pastaTellarin;
    if (!contaTellarin(conta, pastaTellarin))
        return falha(processo, fErro);
    if (!extrai(Arquivo, processo))
        return false;
    if (Confirma(kRestauraAutomatico)) {
        // each dump goes back into the maker-side database it names, and only into such a one
        QList<QPair<QString, Conta>> dumps;
        for (const QFileInfo& f : QDir(fPastaRestauracao).entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            // Each dump gets its own copy of the account, differing only in the database, so the
            // later passes need no further lookup.
            Conta destino = conta;
            destino.database = bancoDoDump(f.absoluteFilePath());
            if (!bancoTellarin(destino.database))
                return falha(processo, QStringLiteral("O arquivo %1 não é o backup de um banco de dados Tellarin.").arg(f.fileName()));
            dumps.append({f.absoluteFilePath(), destino});
        }
        if (dumps.isEmpty())
            return falha(processo, QStringLiteral("O arquivo de backup não contém o banco de dados."));
        for (const auto& [dump, destino] : dumps) {
            if (!confirmaSubstituicao(destino)) {
                Informa(QStringLiteral("Processo cancelado."));
                return false;
            }
        }
        // Databases are loaded one after another with no common transaction. If one fails, those
        // before it stay restored, and the extracted dumps remain in fPastaRestauracao.
        for (const auto& [dump, destino] : dumps) {
            emit situacao(QStringLiteral("Restaurando o banco de dados ") + destino.database);
            if (!criaBanco(destino) || !executa(destino, fCliente, {}, dump, {}, destino.database))
                return falha(processo, fErro);
        }
    }
    return concluiRestauracao(AvisaConcluido);
}

// Fills a database with a deterministic volume of customers and their properties, crops, machines,
// visits, purchase interests and sales orders, for the benchmarks.
//
//   gera_volume --db NAME [--dir var/db | --host H --port P --user U] [--clientes N] [--semente S]
//
// The registers (companies, sellers, cities, statuses, models, crops, contact types, visit reasons)
// come from the demo data: load it first (scripts/db apply --demo --db NAME). Over TCP the password
// is read from CORVANE_DB_PASSWORD. Rows go in as multi-row prepared inserts.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <pwd.h>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace {

// Single exit for errors: it throws, main catches the exception, prints the text to stderr and
// returns 1. Callers can rely on it never returning, so they need no value or cleanup after it.
[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Collects rows of one table and writes them as multi-row prepared inserts. A batch is sized so that
// children are written only when flushed, after their parents.
class InsercaoEmLote {
public:
    // The order of colunas fixes the order of the values in each row passed to add.
    // linhasPorComando is the row count at which add writes by itself; whatever is left below that
    // count waits for an explicit flush.
    InsercaoEmLote(QSqlDatabase db, QString tabela, QStringList colunas, int linhasPorComando)
        : m_db(db), m_tabela(std::move(tabela)), m_colunas(std::move(colunas)), m_porComando(linhasPorComando)
    {
        m_valores.reserve(m_colunas.size() * m_porComando);
    }
    void add(const QVariantList& linha)
    {
        // Values are kept in one flat list with no row marks, so a row of the wrong length would
        // shift the columns of the rows after it. It is refused before anything is appended.
        if (linha.size() != m_colunas.size())
            fail(m_tabela + ": wrong number of values");
        m_valores.append(linha);
        // Full batch: with 4 columns and 400 rows per command, the write happens when the list
        // reaches 1600 values.
        if (m_valores.size() == m_colunas.size() * m_porComando)
            flush();
    }

    // Writes the rows collected so far as one INSERT and empties the list. It must be called once
    // after the last add, because the destructor does not write a remainder.
    void flush()
    {
        // The division is exact because add accepts complete rows alone: 548 values in 4 columns
        // are 137 rows.
        const int linhas = int(m_valores.size() / m_colunas.size());
        if (linhas == 0)
            return;
        // Full batches and remainders use separate statements, so writing a short remainder does
        // not discard the prepared full-size one.
        QSqlQuery& q = linhas == m_porComando ? m_cheio : m_parcial;
        // The SQL text depends on the row count, so a statement can be reused only for the count
        // it was prepared with. The slot starts at 0, which never matches here because an empty
        // batch has already returned.
        if (linhas != m_preparadoPara[linhas == m_porComando ? 0 : 1]) {
            // One group of placeholders per row: 3 columns and 2 rows give (?,?,?),(?,?,?).
            const QString um = "(" + QStringList(m_colunas.size(), "?").join(',') + ")";
            q = QSqlQuery(m_db);
            if (!q.prepare("INSERT INTO " + m_tabela + " (" + m_colunas.join(',') + ") VALUES " +
                           QStringList(linhas, um).join(',')))
                fail(m_tabela + ": " + q.lastError().text());
            m_preparadoPara[linhas == m_porComando ? 0 : 1] = linhas;
        }
        // Placeholders are numbered across the rows, in the same order as the flat list: with 4
        // columns, the second column of the third row is position 2 * 4 + 1 = 9.
        for (int i = 0; i < m_valores.size(); ++i)
            q.bindValue(i, m_valores[i]);
        if (!q.exec())
            fail(m_tabela + ": " + q.lastError().text());
        // Counted and cleared only after a successful exec; on failure the exception leaves both
        // as they were.
        m_total += linhas;
        m_valores.clear();
    }

    qint64 total() const { return m_total; }

private:
    QSqlDatabase m_db;
    QString m_tabela;
    QStringList m_colunas;
    int m_porComando;
    QVariantList m_valores;
    QSqlQuery m_cheio, m_parcial;
    // Row count each statement was last prepared for: index 0 for m_cheio, index 1 for m_parcial,
    // 0 while not prepared.
    int m_preparadoPara[2] = {0, 0};
    qint64 m_total = 0;
};

// Returns the first column of the query as a list to draw foreign keys from. An empty result is an
// error, so the random choice in gerar always has at least one element.
QList<QVariant> chaves(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    // The rows are read once from start to end, so the driver need not keep the result for moving
    // backwards.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(sql + ": " + q.lastError().text());
    QList<QVariant> out;
    while (q.next())
        out << q.value(0);
    if (out.isEmpty())
        fail("no rows for \"" + sql + "\": load the demo data first (scripts/db apply --demo)");
    return out;
}

// First free key of a table: the highest key plus one, or 1 when the table is empty, since MAX is
// then NULL and IFNULL turns it into 0. A second run therefore adds customers after those of the
// first.
qint64 proximaChave(QSqlDatabase db, const QString& tabela, const QString& coluna)
{
    QSqlQuery q(db);
    if (!q.exec("SELECT IFNULL(MAX(" + coluna + "),0) + 1 FROM " + tabela) || !q.next())
        fail(tabela + ": " + q.lastError().text());
    return q.value(0).toLongLong();
}

// Defaults for options that are not given. An empty host selects the local socket under dir; a
// filled one selects TCP with port, user and the password from the environment.
struct Opcoes {
    QString dir = QStringLiteral("var/db");
    QString host, user;
    int port = 0;
    QString db;
    int clientes = 100000;
    quint64 semente = 1;
};

Opcoes lerOpcoes(const QStringList& args)
{
    Opcoes o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Each option takes a value. When the last one has none, v is empty, which becomes 0 for
        // the numeric options.
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == "--dir") o.dir = v;
        else if (a == "--host") o.host = v;
        else if (a == "--port") o.port = v.toInt();
        else if (a == "--user") o.user = v;
        else if (a == "--db") o.db = v;
        else if (a == "--clientes") o.clientes = v.toInt();
        else if (a == "--semente") o.semente = v.toULongLong();
        else fail("unknown option " + a);
        // Skips the value just consumed; the loop's own increment then moves to the next option.
        ++i;
    }
    // A customer count that is not a number is read by toInt as 0 and so ends here with the usage
    // text, as does a missing database name.
    if (o.db.isEmpty() || o.clientes <= 0)
        fail("usage: gera_volume --db NAME [--dir D | --host H --port P --user U] [--clientes N] [--semente S]");
    return o;
}

QSqlDatabase conectar(const Opcoes& o)
{
    // The connection has its own name and is not Qt's default one, so each QSqlQuery has to be
    // given db explicitly.
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "volume");
    db.setDatabaseName(o.db);
    if (o.host.isEmpty()) {
        // On the socket the database user is the account the process runs as, taken from the
        // effective user id; root is the fallback when that id has no passwd entry.
        const passwd* pw = ::getpwuid(::geteuid());
        db.setUserName(QString::fromLocal8Bit(pw ? pw->pw_name : "root"));
        db.setConnectOptions("UNIX_SOCKET=" + o.dir + "/mysqld.sock");
    } else {
        db.setHostName(o.host);
        db.setPort(o.port);
        db.setUserName(o.user);
        db.setPassword(qEnvironmentVariable("CORVANE_DB_PASSWORD"));
    }
    if (!db.open())
        fail("cannot connect: " + db.lastError().text());
    return db;
}

// Reads the registers and the first free keys, then writes customers in blocks of 200, each block
// in its own transaction. An error stops the run, but the blocks already committed stay in the
// database.
void gerar(QSqlDatabase db, const Opcoes& o)
{
    // A single generator feeds all the choices, so adding, removing or moving one draw changes the
    // data that follows it. The standard leaves the distribution's algorithm to the library, so
    // equal seeds need the same library to give equal values.
    std::mt19937_64 rng(o.semente);
    // Both ends are included: entre(0, 9) has ten possible results.
    auto entre = [&rng](qint64 a, qint64 b) { return std::uniform_int_distribution<qint64>(a, b)(rng); };
    auto um = [&](const QList<QVariant>& lista) { return lista[int(entre(0, lista.size() - 1))]; };
    // Picks one character with equal chance per position, so repeating a letter gives it more
    // weight: in "AACNX" the A comes out 2 times in 5 and the others 1 in 5. The strings must be
    // plain ASCII, as one byte becomes one character.
    auto letra = [&](const char* opcoes) {
        const int n = int(strlen(opcoes));
        return QString(QChar(opcoes[entre(0, n - 1)]));
    };

    const auto empresas = chaves(db, "SELECT CODEMP FROM EMPRESA");
    const auto vendedores = chaves(db, "SELECT CODVENDEDOR FROM TABVENDEDORES");
    const auto cidades = chaves(db, "SELECT CODIGO FROM TABCIDADE");
    const auto status = chaves(db, "SELECT id FROM TABSTATUS WHERE TIPSTATUS = 'C'");
    const auto modelos = chaves(db, "SELECT id FROM TABMODELOS");
    const auto culturas = chaves(db, "SELECT CODCULTURA FROM TABCULTURA");
    const auto tiposVisita = chaves(db, "SELECT CODIGO FROM TABTIPOCONTATO WHERE CATEGORIA IN ('P','V','C')");
    const auto motivos = chaves(db, "SELECT CODMOT FROM TABMOTIVOVISITA");

    // The keys are read once and then counted in memory, so nothing else may insert into these
    // tables during the run, or the keys could collide.
    qint64 codCli = proximaChave(db, "TABCLIENTE", "CODCLI");
    qint64 codProp = proximaChave(db, "TABPROP", "CODPROP");
    qint64 codCultura = proximaChave(db, "TABPROPCULDETALHE", "CODIGO");
    qint64 codEquip = proximaChave(db, "TABCLIENTEEQUIP", "CODIGO");
    qint64 codHist = proximaChave(db, "TABHISTORICO", "CODHIST");
    qint64 codInteresse = proximaChave(db, "TABCLIEQUIPINTERESSE", "CODIGO");
    qint64 codPedido = proximaChave(db, "TABPEDIDOVENDA", "CODPEDIDO");
    qint64 codItem = proximaChave(db, "TABPEDIDOVENDAITEM", "CODITEMPEDIDO");

    QSqlQuery s(db);
    // With this session setting InnoDB may skip uniqueness checks on secondary indexes while
    // loading, which makes large inserts faster. The rows must therefore really be unique where
    // the tables demand it.
    s.exec("SET unique_checks = 0");

    // Dates are relative to the day of the run, so the same seed on another day gives other dates.
    const QDate hoje = QDate::currentDate();
    // 13 surnames here and 14 first names below; the bounds 0 to 12 and 0 to 13 used to build the
    // name must change with these lists.
    static const char* nomes[] = {"Silva", "Souza", "Oliveira", "Pereira", "Lima", "Costa", "Ferreira",
                                  "Rodrigues", "Almeida", "Nascimento", "Carvalho", "Gomes", "Martins"};
    static const char* prenomes[] = {"João", "Maria", "José", "Ana", "Antônio", "Francisca", "Carlos",
                                     "Paulo", "Lúcia", "Pedro", "Marcos", "Luiz", "Sandra", "Rita"};

    const int lote = 200; // customers per transaction
    for (int inicio = 0; inicio < o.clientes; inicio += lote) {
        if (!db.transaction())
            fail("begin: " + db.lastError().text());
        {
            // The batchers live in an inner scope, so their prepared statements are released
            // before the commit. Sizes are the most rows a block can produce, such as 2 properties
            // or 10 visits per customer; a full block then fills a child batch only at its last
            // customer, when the parent rows are already written.
            InsercaoEmLote cli(db, "TABCLIENTE",
                               {"CODCLI", "NOMECLI", "CODCIDADE", "CODVENDEDOR", "CODEMP", "idStatus", "FISJUR", "CPF",
                                "DATACADASTRO", "DATANASC", "FONECOBCLI", "EMAILCOBCLI", "ATIVO", "TEMPERATURA",
                                "POTENCIAL", "CLIENTEEFET"},
                               lote);
            InsercaoEmLote prop(db, "TABPROP", {"CODPROP", "NOMEPROP", "CODCLI", "CODCIDADE"}, 2 * lote);
            InsercaoEmLote cult(db, "TABPROPCULDETALHE", {"CODIGO", "CODPROP", "CODCULTURA", "AREAHE"}, 2 * lote);
            InsercaoEmLote equip(db, "TABCLIENTEEQUIP", {"CODIGO", "ANO", "CODCLI", "CODMODELO"}, lote);
            InsercaoEmLote hist(db, "TABHISTORICO",
                                {"CODHIST", "DATA", "HISTORICO", "CODCLI", "HORA_INI", "HORA_FIM", "CODMOT",
                                 "DTHORA_INI", "DTHORA_FIM", "CODTPVISITA", "CODVENDEDOR", "BAIXA", "REAGENDADO",
                                 "APROVADO", "DATACRIACAO"},
                                10 * lote);
            InsercaoEmLote inter(db, "TABCLIEQUIPINTERESSE",
                                 {"CODIGO", "CODCLI", "CODMODELO", "ANO", "VALOR", "TIPOAQUISICAO", "TEMPERATURA",
                                  "DATACOMPRA", "SATATUSNEGOCIACAO", "DATACRIACAO"},
                                 lote);
            InsercaoEmLote ped(db, "TABPEDIDOVENDA",
                               {"CODPEDIDO", "DATAPEDIDO", "HORAPEDIDO", "CODCLI", "CODVENDEDOR", "CODEMP", "STATUS",
                                "DATACRIACAO"},
                               lote);
            InsercaoEmLote item(db, "TABPEDIDOVENDAITEM",
                                {"CODITEMPEDIDO", "CODPEDIDO", "CODMODELO", "ANO", "QUANTIDADE", "VALOR",
                                 "CODINTERESSE"},
                                lote);

            std::vector<QVariantList> interesses, pedidos, itens;
            for (int i = inicio; i < std::min(o.clientes, inicio + lote); ++i) {
                // The key is assigned here and not by the database, so child rows can refer to the
                // customer before its row is written.
                const qint64 cliente = codCli++;
                const QVariant vendedor = um(vendedores);
                const QVariant cidade = um(cidades);
                const QVariant empresa = um(empresas);
                const QString nome = QString::fromUtf8(prenomes[entre(0, 13)]) + " " + nomes[entre(0, 12)] + " " +
                                     nomes[entre(0, 12)] + " " + QString::number(cliente);
                // The document number is 11 random digits padded with zeros, so 42 becomes
                // 00000000042, and no check digits are calculated. The birth day stops at 28 so
                // that the date exists in each month.
                cli.add({cliente, nome, cidade, vendedor, empresa, um(status), "F",
                         QString("%1").arg(entre(0, 99999999999LL), 11, 10, QChar('0')),
                         hoje.addDays(-entre(0, 3650)), QDate(int(entre(1940, 2000)), int(entre(1, 12)), int(entre(1, 28))),
                         QString::number(entre(1100000000LL, 9999999999LL)),
                         QString("cliente%1@exemplo.com.br").arg(cliente), "S", letra("QMF"), letra("AMB"), letra("SN")});

                const int nProp = int(entre(1, 2));
                for (int p = 0; p < nProp; ++p) {
                    const qint64 propriedade = codProp++;
                    prop.add({propriedade, QString("Fazenda %1-%2").arg(cliente).arg(p + 1), cliente, cidade});
                    // One crop row per property, with an area from 10 to 5000.
                    cult.add({codCultura++, propriedade, um(culturas), double(entre(10, 5000))});
                }
                equip.add({codEquip++, entre(1990, hoje.year()), cliente, um(modelos)});

                for (int v = 0; v < 10; ++v) {
                    // Visits spread from 180 days back to 60 days ahead, so a customer usually has
                    // both past and future ones.
                    const QDate dia = hoje.addDays(entre(-180, 60));
                    // Starts fall on the hour or half hour from 07:00 to 16:30; with one hour
                    // added, the latest end is 17:30 and never crosses midnight.
                    const QTime ini(int(entre(7, 16)), int(entre(0, 1)) * 30);
                    const QTime fim = ini.addSecs(3600);
                    const bool passada = dia < hoje;
                    // Only visits before today can be closed, about 8 in 10 of them; a tenth of
                    // the closed ones are also marked as rescheduled. Visits of today and later
                    // stay open with approval P.
                    const bool baixada = passada && entre(0, 9) < 8;
                    const bool reagendada = baixada && entre(0, 9) == 0;
                    hist.add({codHist++, dia, "Visita de acompanhamento", cliente, ini, fim, um(motivos),
                              QDateTime(dia, ini), QDateTime(dia, fim), um(tiposVisita), vendedor, baixada ? 1 : 0,
                              reagendada ? 1 : 0, baixada ? letra("PAN") : "P", dia.addDays(-entre(1, 30))});
                }

                // Half of the customers get a purchase interest, with a value from 50000 to 900000
                // in steps of 1000.
                if (entre(0, 1) == 0) {
                    const qint64 interesse = codInteresse++;
                    const QVariant modelo = um(modelos);
                    const double valor = double(entre(50, 900)) * 1000.0;
                    const QString situacao = letra("AACNX");
                    inter.add({interesse, cliente, modelo, entre(2015, hoje.year() + 1), valor, letra("VCF"),
                               letra("QMF"), hoje.addDays(entre(-60, 180)), situacao, hoje.addDays(-entre(1, 365))});
                    // Status C always produces an order; other statuses do so 1 time in 10. That
                    // is 0.2 + 0.8 * 0.1 = 28% of the interests, or about 28 orders per block of
                    // 200 customers.
                    if (situacao == "C" || entre(0, 9) == 0) {
                        const qint64 pedido = codPedido++;
                        const QDate dia = hoje.addDays(-entre(0, 365));
                        pedidos.push_back({pedido, dia, QTime(int(entre(8, 17)), 0), cliente, vendedor, empresa,
                                           situacao == "C" ? "F" : "A", dia});
                        // The order has one item that repeats the model and value of the interest
                        // and carries its key.
                        itens.push_back({codItem++, pedido, modelo, hoje.year(), 1, valor, interesse});
                    }
                }
            }
            // Parents go first: customers, then properties before their crops, and interests
            // before the order items that refer to them. A batch that already wrote itself when
            // full has nothing left, and its flush returns at once.
            cli.flush();
            prop.flush();
            cult.flush();
            equip.flush();
            hist.flush();
            inter.flush();
            // Orders and items were held back in vectors until the interests were written.
            for (auto& r : pedidos) ped.add(r);
            ped.flush();
            for (auto& r : itens) item.add(r);
            item.flush();
        }
        if (!db.commit())
            fail("commit: " + db.lastError().text());
        // Progress about each 10000 customers, that is 50 blocks of 200. The carriage return
        // rewrites the same terminal line.
        if ((inicio / lote) % 50 == 0)
            std::fprintf(stderr, "\r%d / %d clientes", std::min(o.clientes, inicio + lote), o.clientes);
    }
    std::fprintf(stderr, "\r%d / %d clientes\n", o.clientes, o.clientes);
}

} // namespace

int main(int argc, char** argv)
{
    // Needed before the database is opened, because Qt uses the application object to find and
    // load the SQL driver plugin.
    QCoreApplication app(argc, argv);
    try {
        const Opcoes o = lerOpcoes(app.arguments());
        QSqlDatabase db = conectar(o);
        QElapsedTimer t;
        // The clock starts after connecting, so the time covers reading the registers and
        // generating the data.
        t.start();
        gerar(db, o);
        // The result goes to stdout while progress and errors go to stderr, so it can be
        // redirected alone.
        std::printf("%d clientes gerados em %.1f s\n", o.clientes, t.elapsed() / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gera_volume: %s\n", e.what());
        return 1;
    }
    return 0;
}

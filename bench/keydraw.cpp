// Eight clients each storing 2,000 new rows through the dataset layer at once: keys drawn by the
// connection module against keys given by AUTO_INCREMENT, in one run. Needs a running server:
// CORVANE_TEST_DB_DIR and CORVANE_TEST_DB_PORT.
#include "ConfiguracaoIni.h"
#include "Query.h"
#include "Statement.h"
#include "support/TestDatabase.h"
#include "uDMConexoes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// KEYDRAW_CLIENTS changes the number of clients
const int kClients = qEnvironmentVariableIntValue("KEYDRAW_CLIENTS") > 0 ? qEnvironmentVariableIntValue("KEYDRAW_CLIENTS") : 8;
constexpr int kRows = 2000;

// Used by the main thread alone, before the clients start and after they are joined; each client
// opens its own connection.
corvane::test::TestDatabase* database = nullptr;
// Written once in main before any thread exists and only read afterwards, so it needs no lock.
QString iniPath;
// Atomic because the clients add to it at the same time. It also decides the exit code.
std::atomic<int> failures{0};

// One client: its own connection module; every row posted by a Query over `table`.
void client(const QString& table, bool drawn, int id)
{
    ParametrosConexao p;
    p.arquivoIni = iniPath;
    // Built inside the thread because a Qt database connection may be used only by the thread that
    // created it.
    TdmConexoes dm(nullptr, true, p);
    if (dm.FalhaNaCriacao()) {
        ++failures;
        return;
    }
    corvane::db::Query q(dm.MyConnection1());
    // The condition matches no row, so opening brings just the two columns and nothing is loaded
    // before the appends.
    q.setSql(QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE 1 = 0").arg(table));
    q.setUpdateTable(table);
    // The generator holds dm by reference, which works because q is declared later and so
    // destroyed first. Without a generator CODIGO is left for the server to fill.
    if (drawn)
        q.setKeyGenerator(QStringLiteral("CODIGO"), [&dm, table](int tentativa) {
            // The last argument becomes true from the second attempt at a key onwards.
            return dm.GeraSequencial(table, QStringLiteral("CODIGO"), false, {}, tentativa > 1);
        });
    // An exception leaving a thread's function would end the whole program. Caught here, it stops
    // this client's remaining rows and counts as one failure.
    try {
        q.open();
        for (int i = 0; i < kRows; ++i) {
            q.append();
            q.field(QStringLiteral("NOME")).setValue(QStringLiteral("cliente %1 linha %2").arg(id).arg(i));
            q.post();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "client %d: %s\n", id, e.what());
        ++failures;
    }
    q.close();
}

// Recreates the table, so every pass starts empty, and returns the elapsed milliseconds.
double run(const QString& table, bool drawn)
{
    database->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    database->exec(QStringLiteral("CREATE TABLE %1 (CODIGO INT NOT NULL %2 PRIMARY KEY, NOME VARCHAR(60)) ENGINE=InnoDB")
                       .arg(table, drawn ? QString() : QStringLiteral("AUTO_INCREMENT")));
    // Removes the sequence row kept for this table, so a pass doesn't continue from the keys of
    // the one before.
    database->exec(QStringLiteral("DELETE FROM TABSEQUENCIAL WHERE TABELA = '%1'").arg(table));
    QElapsedTimer t;
    // The time covers starting the threads and opening their connections as well as the inserts,
    // equally for both kinds of key.
    t.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back(client, table, drawn, c);
    // All clients must have finished before the clock is read and the rows are counted.
    for (auto& th : threads)
        th.join();
    const double ms = t.nsecsElapsed() / 1e6;
    // With 8 clients 16,000 distinct keys are expected. Rows that were never stored lower the
    // number and are reported too.
    const int rows = database->scalar(QStringLiteral("SELECT COUNT(DISTINCT CODIGO) FROM %1").arg(table)).toInt();
    if (rows != kClients * kRows) {
        std::fprintf(stderr, "%s: %d distinct keys of %d rows\n", qPrintable(table), rows, kClients * kRows);
        ++failures;
    }
    return ms;
}

void BM_DrawnKeys(benchmark::State& state)
{
    for (auto _ : state)
        run(QStringLiteral("KD_BENCH"), true);
    state.SetItemsProcessed(state.iterations() * kClients * kRows);
}

void BM_AutoIncrementKeys(benchmark::State& state)
{
    for (auto _ : state)
        run(QStringLiteral("KA_BENCH"), false);
    state.SetItemsProcessed(state.iterations() * kClients * kRows);
}

// The work is done in other threads and on the server, so the main thread's CPU time would show
// little of it; real time is measured instead.
BENCHMARK(BM_AutoIncrementKeys)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DrawnKeys)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto db = std::make_unique<corvane::test::TestDatabase>();
    database = db.get();
    // Holds the ini file that every client reads, so it must last until the final pass.
    QTemporaryDir dir;
    {
        ConfiguracaoIni ini(dir.filePath(QStringLiteral("Corvane.ini")));
        ini.SetHost(QStringLiteral("127.0.0.1"));
        ini.SetPorta(db->server().port);
        ini.SetDatabase(db->name());
        ini.SetUsuario(db->server().user);
        ini.SetSenha(db->server().password);
        ini.Grava();
        iniPath = ini.caminho();
    }
    benchmark::RunSpecifiedBenchmarks();

    // alternate the two, best of 3 each
    double drawn = 1e300, automatic = 1e300;
    for (int i = 0; i < 3; ++i) {
        automatic = std::min(automatic, run(QStringLiteral("KA_BENCH"), false));
        drawn = std::min(drawn, run(QStringLiteral("KD_BENCH"), true));
    }
    const double n = kClients * kRows;
    std::printf("\n%d clients x %d inserts, best of 3\n", kClients, kRows);
    // 16,000 rows in 4,000 ms are 4,000 rows per second.
    std::printf("AUTO_INCREMENT: %8.1f ms  %8.0f rows/s\n", automatic, n / automatic * 1000);
    std::printf("drawn keys:     %8.1f ms  %8.0f rows/s\n", drawn, n / drawn * 1000);
    // Throughput is the inverse of time, so the times are divided the other way round: 2,000 ms
    // automatic against 4,000 ms drawn is 0.50.
    std::printf("throughput drawn / AUTO_INCREMENT: %5.2f (goal >= 0.50), failures or duplicates: %d\n",
                automatic / drawn, failures.load());
    benchmark::Shutdown();
    database = nullptr;
    // Any failed client or wrong key count in any pass, including the registered benchmarks, makes
    // the program return 1.
    return failures.load() == 0 ? 0 : 1;
}

// The offline synchronisation between two servers (the laptop's and the central one) over a table
// of 1,000,000 rows (CORVANE_BENCH_LINHAS changes it):
//   - a partial run moving 1,000 rows changed on the laptop, against reading those rows and
//     writing them to the server in batched INSERT ... ON DUPLICATE KEY UPDATE statements
//     (goal: at most 2x), with the rows each server read per row changed (goal: at most 1.2);
//   - a total run, against `mariadb-dump | mariadb` of the same table (goal: at most 1.5x).
// Needs both test servers: CORVANE_TEST_DB_DIR/PORT and CORVANE_TEST_DB2_DIR/PORT.
#include "Sincronizador.h"
#include "Statement.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using corvane::test::TestDatabase;
using corvane::test::TestServer;

const int kLinhas = qEnvironmentVariableIntValue("CORVANE_BENCH_LINHAS") > 0 ? qEnvironmentVariableIntValue("CORVANE_BENCH_LINHAS")
                                                                             : 1000000;
constexpr int kMudadas = 1000;

std::unique_ptr<TestDatabase> laptop;
std::unique_ptr<TestDatabase> central;

ParametrosBanco parametros(const TestDatabase& d)
{
    return {"127.0.0.1", d.server().port, d.server().user, d.server().password, d.name(), {}};
}

void prepara(const TestDatabase& d)
{
    d.exec("DELETE FROM TABTABELASOFFLINE");
    d.exec("CREATE TABLE BENCH_SYNC (ID INT NOT NULL PRIMARY KEY, NOME VARCHAR(40) NULL, VALOR DECIMAL(15,2) NULL, "
           "DATA DATE NULL, OBS VARCHAR(100) NULL)");
    d.exec("CALL corvane_offline_table(10, 'BENCH_SYNC', 'Bench', 'A')");
    d.exec("CALL corvane_offline_log_triggers('BENCH_SYNC')");
    d.exec("SET @OFFLINE_SEMLOG = 1, @DISABLE_TRIGGERS = 1");
    d.exec(QStringLiteral("INSERT INTO BENCH_SYNC SELECT seq, CONCAT('nome ', seq), seq / 100, '2026-01-01' + "
                          "INTERVAL (seq MOD 365) DAY, CONCAT('observação da linha ', seq), 100, '2026-01-01' "
                          "FROM seq_1_to_%1").arg(kLinhas));
    d.exec("SET @OFFLINE_SEMLOG = NULL, @DISABLE_TRIGGERS = NULL");
}

// Rows the server's handlers read so far.
qint64 linhasLidas(const TestDatabase& d)
{
    return corvane::db::scalarText(d.db(), "SELECT SUM(VARIABLE_VALUE) FROM information_schema.GLOBAL_STATUS "
                                           "WHERE VARIABLE_NAME LIKE 'HANDLER\\_READ\\_%'").toLongLong();
}

// Rows read from the bench table and from the change log (the server's table statistics; zero
// when they cannot be turned on).
struct LidasPorTabela {
    qint64 tabela = 0;
    qint64 log = 0;
};

LidasPorTabela lidasPorTabela(const TestDatabase& d)
{
    LidasPorTabela r;
    const QString sql = QStringLiteral("SELECT IFNULL(SUM(ROWS_READ), 0) FROM information_schema.TABLE_STATISTICS "
                                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'");
    r.tabela = corvane::db::scalarText(d.db(), sql.arg("bench_sync")).toLongLong();
    r.log = corvane::db::scalarText(d.db(), sql.arg("taboffalteracoes")).toLongLong();
    return r;
}

// Table statistics on, through the server's socket as its owner.
bool ligaEstatisticas(const TestServer& s)
{
    QProcess p;
    p.start("mariadb", {"--no-defaults", "--socket=" + s.socket(), "--user=" + qEnvironmentVariable("USER", "root"),
                        "-e", "SET GLOBAL userstat = 1"});
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// What one reading of the counters reads itself.
qint64 custoLeitura(const TestDatabase& d)
{
    const qint64 a = linhasLidas(d);
    return linhasLidas(d) - a;
}

// Waits until the sessions of the runs before have ended on both servers, so that what they read
// is in the counters before a measure starts.
void esperaSessoes()
{
    for (const TestDatabase* d : {laptop.get(), central.get()}) {
        QElapsedTimer t;
        t.start();
        while (corvane::db::scalarText(d->db(), "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> "
                                                "CONNECTION_ID() AND USER = CURRENT_USER() AND DB = DATABASE()")
                       .toInt() > 0 &&
               t.elapsed() < 5000)
            QThread::msleep(10);
    }
}

double segundos(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

void muda(int rodada)
{
    laptop->exec(QStringLiteral("UPDATE BENCH_SYNC SET NOME = 'mudado %1' WHERE ID MOD %2 = 0")
                     .arg(rodada).arg(kLinhas / kMudadas));
}

// The same rows read from the laptop and written to the server in batches, bare.
void copiaEmLotes()
{
    const QString sel = QStringLiteral("SELECT ID, NOME, VALOR, DATA, OBS, OFFSEQ, OFFDATE FROM BENCH_SYNC WHERE ID IN (%1)");
    QStringList ids;
    for (int i = 1; i <= kMudadas; ++i)
        ids << QString::number(i * (kLinhas / kMudadas));
    QSqlQuery q(laptop->db());
    q.setForwardOnly(true);
    q.exec(sel.arg(ids.join(',')));
    QVariantList linha;
    QStringList lugares;
    QVariantList binds;
    auto grava = [&] {
        if (lugares.isEmpty())
            return;
        QSqlQuery w(central->db());
        w.prepare("INSERT INTO BENCH_SYNC (ID, NOME, VALOR, DATA, OBS, OFFSEQ, OFFDATE) VALUES " + lugares.join(',') +
                  " ON DUPLICATE KEY UPDATE NOME = VALUES(NOME), VALOR = VALUES(VALOR), DATA = VALUES(DATA), "
                  "OBS = VALUES(OBS), OFFSEQ = VALUES(OFFSEQ), OFFDATE = VALUES(OFFDATE)");
        for (const QVariant& v : binds)
            w.addBindValue(v);
        if (!w.exec())
            std::fprintf(stderr, "baseline: %s\n", qPrintable(w.lastError().text()));
        lugares.clear();
        binds.clear();
    };
    while (q.next()) {
        lugares << "(?,?,?,?,?,?,?)";
        for (int i = 0; i < 7; ++i)
            binds << q.value(i);
        if (lugares.size() == 500)
            grava();
    }
    grava();
}

void Parcial(benchmark::State& state)
{
    int rodada = 0;
    double motor = 0, base = 0;
    qint64 lidasL = 0, lidasS = 0;
    LidasPorTabela porL, porS;
    const qint64 custoL = custoLeitura(*laptop), custoS = custoLeitura(*central);
    for (auto _ : state) {
        muda(++rodada);
        esperaSessoes();
        const LidasPorTabela tl0 = lidasPorTabela(*laptop), ts0 = lidasPorTabela(*central);
        const qint64 l0 = linhasLidas(*laptop), s0 = linhasLidas(*central);
        QElapsedTimer t;
        t.start();
        TSincronizador m(parametros(*laptop), parametros(*central), 2, TTipoSincronizacao::Parcial);
        m.Executa();
        motor += segundos(t);
        lidasL += linhasLidas(*laptop) - l0 - custoL;
        lidasS += linhasLidas(*central) - s0 - custoS;
        const LidasPorTabela tl1 = lidasPorTabela(*laptop), ts1 = lidasPorTabela(*central);
        porL.tabela += tl1.tabela - tl0.tabela;
        porL.log += tl1.log - tl0.log;
        porS.tabela += ts1.tabela - ts0.tabela;
        porS.log += ts1.log - ts0.log;

        muda(++rodada);
        t.restart();
        copiaEmLotes();
        base += segundos(t);
        // the baseline's rows are synchronised already: the next run starts from the same state
        TSincronizador(parametros(*laptop), parametros(*central), 2, TTipoSincronizacao::Parcial).Executa();
    }
    const double n = double(state.iterations());
    std::printf("partial run of %d changed rows among %d: %.3f s, batched INSERT %.3f s, ratio %.2f (goal <= 2)\n",
                kMudadas, kLinhas, motor / n, base / n, motor / base);
    std::printf("rows read per row changed: laptop %.2f, server %.2f (goal <= 1.2 each; the laptop's include its change log)\n",
                double(lidasL) / n / kMudadas, double(lidasS) / n / kMudadas);
    std::printf("of which: bench table laptop %.2f, server %.2f; change log laptop %.2f, server %.2f (the window "
                "read and the entries pruned)\n",
                double(porL.tabela) / n / kMudadas, double(porS.tabela) / n / kMudadas,
                double(porL.log) / n / kMudadas, double(porS.log) / n / kMudadas);
    state.counters["ratio"] = motor / base;
}

// A total run onto a laptop holding the rows already (0) or onto an emptied laptop table (1).
void Total(benchmark::State& state)
{
    double motor = 0, base = 0;
    const TestServer& s = central->server();
    const bool vazia = state.range(0) == 1;
    for (auto _ : state) {
        if (vazia)
            laptop->exec("TRUNCATE TABLE BENCH_SYNC");
        QElapsedTimer t;
        t.start();
        TSincronizador m(parametros(*laptop), parametros(*central), 2, TTipoSincronizacao::Total);
        m.Executa();
        motor += segundos(t);
        const auto soma = [](const TestDatabase& d) {
            return corvane::db::firstRowText(d.db(), "CHECKSUM TABLE BENCH_SYNC").value(1);
        };
        if (soma(*laptop) != soma(*central))
            std::fprintf(stderr, "total run: the laptop's table differs from the server's\n");

        t.restart();
        QProcess dump, load;
        dump.setStandardOutputProcess(&load);
        // without the triggers, whose definer the bench's user cannot give (they are put back below)
        dump.start("mariadb-dump", {"--no-defaults", "--skip-triggers", "-h127.0.0.1", QString("-P%1").arg(s.port), "-u" + s.user,
                                    "-p" + s.password, central->name(), "BENCH_SYNC"});
        const TestServer& l = laptop->server();
        load.start("mariadb", {"--no-defaults", "-h127.0.0.1", QString("-P%1").arg(l.port), "-u" + l.user,
                               "-p" + l.password, laptop->name()});
        dump.waitForFinished(-1);
        load.closeWriteChannel();
        load.waitForFinished(-1);
        base += segundos(t);
        if (load.exitCode() != 0)
            std::fprintf(stderr, "mariadb: %s\n", load.readAllStandardError().constData());
        // the dump dropped the table with its triggers: put them back for the next round
        laptop->exec("CALL corvane_offline_table(10, 'BENCH_SYNC', 'Bench', 'A')");
        laptop->exec("CALL corvane_offline_log_triggers('BENCH_SYNC')");
    }
    const double n = double(state.iterations());
    std::printf("total run of %d rows onto %s: %.3f s, mariadb-dump | mariadb %.3f s, ratio %.2f (goal <= 1.5)\n",
                kLinhas, vazia ? "an empty laptop table" : "a laptop holding them", motor / n, base / n, motor / base);

    state.counters["ratio"] = motor / base;
}

BENCHMARK(Parcial)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Total)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    laptop = std::make_unique<TestDatabase>();
    central = std::make_unique<TestDatabase>(TestServer::secondFromEnvironment());
    prepara(*laptop);
    prepara(*central);
    if (!ligaEstatisticas(laptop->server()) || !ligaEstatisticas(central->server()))
        std::fprintf(stderr, "table statistics unavailable: the split of rows read shows zeros\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    laptop.reset();
    central.reset();
    return 0;
}

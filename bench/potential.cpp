// The purchase-potential recalculation of one crop (what the crop register's button runs) on the
// volume data, against the recalculation of every customer: time, the rows the server's handlers
// read (Handler_read_*) and the customers whose potential changed. Each run first moves the crop's
// high threshold between two values, so that each run has customers to change.
// Needs a running server (CORVANE_TEST_DB_DIR, CORVANE_TEST_DB_PORT) holding the volume database
// (CORVANE_BENCH_DB, "volume" by default; bench/README.md says how to fill it), reached through its
// socket as the server's owner. CORVANE_BENCH_CULTURA names the crop (default 1).
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace {

qint64 gCultura = 1;

void executa(const QString& sql)
{
    QSqlQuery q;
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

qint64 numero(const QString& sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
    return q.value(0).toLongLong();
}

// Rows read by the session's handlers so far.
qint64 linhasLidas()
{
    return numero(QStringLiteral("SELECT SUM(VARIABLE_VALUE) FROM information_schema.SESSION_STATUS "
                                 "WHERE VARIABLE_NAME LIKE 'HANDLER\\_READ\\_%'"));
}

QHash<qint64, QString> potenciais()
{
    QHash<qint64, QString> out;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT CODCLI, POTENCIAL FROM TABCLIENTE"));
    while (q.next())
        out.insert(q.value(0).toLongLong(), q.value(1).toString());
    return out;
}

int alterados(const QHash<qint64, QString>& antes, const QHash<qint64, QString>& depois)
{
    int n = 0;
    for (auto it = depois.cbegin(); it != depois.cend(); ++it)
        if (antes.value(it.key()) != it.value())
            ++n;
    return n;
}

int gAlto = 0;

// Moves the crop's high threshold, so that the next recalculation has customers to change.
void moveLimiar()
{
    gAlto = gAlto == 500 ? 2500 : 500;
    executa(QStringLiteral("UPDATE TABCULTURA SET PARPOTALTO = %1 WHERE CODCULTURA = %2").arg(gAlto).arg(gCultura));
}

// One recalculation in its transaction, as the registers run it.
void recalcula(bool soCultura)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    executa(soCultura ? QStringLiteral("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(NULL, %1, NULL)").arg(gCultura)
                      : QStringLiteral("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(NULL, NULL, NULL)"));
    db.commit();
}

void BM_Recalculo(benchmark::State& state)
{
    const bool soCultura = state.range(0) == 0;
    for (auto _ : state) {
        state.PauseTiming();
        moveLimiar();
        state.ResumeTiming();
        recalcula(soCultura);
    }
}

BENCHMARK(BM_Recalculo)->Arg(0)->Arg(1)->ArgNames({"all"})->Unit(benchmark::kMillisecond)->Iterations(5);

struct Medida {
    double ms = 1e300;
    qint64 lidas = 0;
    int alteradas = 0;
};

Medida mede(bool soCultura)
{
    Medida m;
    for (int i = 0; i < 5; ++i) {
        moveLimiar();
        const auto antes = potenciais();
        const qint64 l0 = linhasLidas();
        QElapsedTimer t;
        t.start();
        recalcula(soCultura);
        m.ms = std::min(m.ms, t.nsecsElapsed() / 1e6);
        // the status query itself reads a few rows of its own; it is the same on both sides
        m.lidas = linhasLidas() - l0;
        m.alteradas = alterados(antes, potenciais());
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const corvane::test::TestServer server = corvane::test::TestServer::fromEnvironment();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + server.socket());
    db.setDatabaseName(qEnvironmentVariable("CORVANE_BENCH_DB", QStringLiteral("volume")));
    const passwd* pw = ::getpwuid(::geteuid());
    db.setUserName(QString::fromLocal8Bit(pw ? pw->pw_name : "root"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open the volume database: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    gCultura = qEnvironmentVariableIntValue("CORVANE_BENCH_CULTURA") > 0
                   ? qEnvironmentVariableIntValue("CORVANE_BENCH_CULTURA")
                   : 1;
    const qint64 alto = numero(QStringLiteral("SELECT PARPOTALTO FROM TABCULTURA WHERE CODCULTURA = %1").arg(gCultura));

    benchmark::RunSpecifiedBenchmarks();

    const qint64 clientes = numero(QStringLiteral("SELECT COUNT(*) FROM TABCLIENTE"));
    const qint64 cultivam =
        numero(QStringLiteral("SELECT COUNT(DISTINCT P.CODCLI) FROM TABPROPCULDETALHE D JOIN TABPROP P "
                              "ON P.CODPROP = D.CODPROP WHERE D.CODCULTURA = %1").arg(gCultura));
    const Medida cultura = mede(true);
    const Medida todos = mede(false);
    executa(QStringLiteral("UPDATE TABCULTURA SET PARPOTALTO = %1 WHERE CODCULTURA = %2").arg(alto).arg(gCultura));
    recalcula(false);

    std::printf("\n%lld customers, %lld of them grow crop %lld; best of 5 runs\n", clientes, cultivam, gCultura);
    const struct {
        const char* nome;
        const Medida& m;
    } linhas[] = {{"one crop", cultura}, {"every customer", todos}};
    for (const auto& l : linhas)
        std::printf("%-15s %8.1f ms  rows read %9lld  customers changed %6d  rows read per change %7.1f\n", l.nome,
                    l.m.ms, l.m.lidas, l.m.alteradas, l.m.alteradas ? double(l.m.lidas) / l.m.alteradas : 0.0);
    std::printf("one crop / every customer: time %.2f, rows read %.2f\n", cultura.ms / todos.ms,
                double(cultura.lidas) / double(todos.lidas));
    return 0;
}

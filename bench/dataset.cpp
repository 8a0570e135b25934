// Opening 100,000 rows of 10 columns into a Query and walking them, against a plain forward-only
// QSqlQuery over the same rows. Needs a running server: CORVANE_TEST_DB_DIR and CORVANE_TEST_DB_PORT.
#include "Query.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 100000;
// kRows must be a multiple of this, since fill always binds whole batches: 100,000 rows make 100
// executions of 1,000.
constexpr int kBatch = 1000;
const QString kSelect = QStringLiteral("SELECT * FROM BENCH ORDER BY ID");

// Borrowed from the unique_ptr in main, which must set it before fill or a walk is called.
corvane::test::TestDatabase* database = nullptr;

// Prepares one INSERT with 1,000 groups of ten placeholders and executes it once per batch, which
// saves a round trip for each row.
void fill()
{
    database->exec(QStringLiteral(
        "CREATE TABLE BENCH (ID INT PRIMARY KEY, NOME VARCHAR(60), CIDADE VARCHAR(40), UF CHAR(2), "
        "VALOR DECIMAL(12,2), QTD INT, PESO DOUBLE, DATA DATE, CRIADO DATETIME, ATIVO CHAR(1)) ENGINE=InnoDB"));
    QString sql = QStringLiteral("INSERT INTO BENCH VALUES ");
    for (int i = 0; i < kBatch; ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery q(database->db());
    q.prepare(sql);
    const QDate day(2024, 1, 1);
    for (int start = 0; start < kRows; start += kBatch) {
        // Values are bound by position, so their order must follow the columns of the table. After
        // exec the positions start again from the first placeholder.
        for (int i = start; i < start + kBatch; ++i) {
            q.addBindValue(i + 1);
            q.addBindValue(QStringLiteral("Cliente número %1").arg(i));
            q.addBindValue(QStringLiteral("Cidade %1").arg(i % 500));
            q.addBindValue(QStringLiteral("RS"));
            // Sent as text with two decimals, so no binary rounding reaches the DECIMAL column:
            // row 12345 gives "123.45".
            q.addBindValue(QString::number((i % 100000) / 100.0, 'f', 2));
            q.addBindValue(i % 1000);
            q.addBindValue(i * 0.25);
            q.addBindValue(day.addDays(i % 365));
            q.addBindValue(day.startOfDay().addSecs(i));
            q.addBindValue(i % 3 ? QStringLiteral("S") : QStringLiteral("N"));
        }
        // A partly filled table would make the comparison meaningless, so the program ends here.
        if (!q.exec()) {
            std::fprintf(stderr, "fill failed: %s\n", qPrintable(q.lastError().text()));
            std::exit(1);
        }
    }
}

// Reads every field of every row; the sum keeps the work from being optimised away.
qint64 plainWalk()
{
    QSqlQuery q(database->db());
    // Tells Qt that no earlier row will be asked for again, so it needs no cache of the rows
    // passed.
    q.setForwardOnly(true);
    q.exec(kSelect);
    const int n = q.record().count();
    qint64 sum = 0;
    while (q.next())
        for (int i = 0; i < n; ++i)
            sum += q.value(i).toString().size();
    return sum;
}

// The same reading as plainWalk, but through Query. The object is new on each call, so opening and
// loading are part of the measured time.
qint64 datasetWalk()
{
    corvane::db::Query q(database->db());
    q.setSql(kSelect);
    q.open();
    const int n = q.fieldCount();
    qint64 sum = 0;
    for (q.first(); !q.eof(); q.next())
        for (int i = 0; i < n; ++i)
            sum += q.field(i).asString().size();
    return sum;
}

void BM_PlainQuery(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainWalk());
    // Lets the library report rows per second next to the time per pass.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DatasetQuery(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(datasetWalk());
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_PlainQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatasetQuery)->Unit(benchmark::kMillisecond);

// Keeps the fastest pass, as other activity on the machine can only make a pass slower.
// Nanoseconds divided by 1e6 give milliseconds.
double bestOf(int runs, qint64 (*walk)())
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(walk());
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Compares the heap bytes in use before and after opening the query, while its rows are still
// held. A growth of 40,000,000 bytes over 100,000 rows would be 400 per row.
double heapBytesPerRow()
{
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    corvane::db::Query q(database->db());
    q.setSql(kSelect);
    q.open();
    const size_t after = mallinfo2().uordblks;
    return double(after - before) / q.recordCount();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto db = std::make_unique<corvane::test::TestDatabase>();
    database = db.get();
    fill();
    benchmark::RunSpecifiedBenchmarks();

    // Measured apart from the registered benchmarks, so that the ratio comes from the best of
    // three passes on each side.
    const double plain = bestOf(3, plainWalk);
    const double dataset = bestOf(3, datasetWalk);
    std::printf("\n%d rows x 10 columns, best of 3\n", kRows);
    std::printf("plain forward-only QSqlQuery: %8.1f ms\n", plain);
    std::printf("Query open + walk:            %8.1f ms\n", dataset);
    std::printf("ratio dataset / plain:        %8.2f (target <= 1.50)\n", dataset / plain);
    std::printf("dataset heap per row:         %8.0f bytes\n", heapBytesPerRow());
    benchmark::Shutdown();
    // Cleared while the database object still exists; db destroys it when main returns.
    database = nullptr;
    return 0;
}

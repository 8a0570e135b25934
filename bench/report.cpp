// The reduced agenda (reports/rvAgendaPeq.json) over 13,650 visits in memory, to PDF: about 500 pages.
// Prints the pages and the pages per second. Needs no database.
#include "MemTable.h"
#include "Report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// At 40 visits a day these span day offsets 0 to 341, so the last date is 7 December 2024, inside
// the period passed to the report.
constexpr int kVisits = 13650;

// Owned here because a benchmark function receives only its State; fill() must run before the
// benchmark, which just borrows the table.
corvane::db::MemTable* visits = nullptr;
// Overwritten by each render, so main prints the last one's count, or 0 if a command-line filter
// skipped the benchmark.
int pagesRendered = 0;

// Values are appended by position, so the addField order and each record's list must change
// together.
void fill()
{
    visits = new corvane::db::MemTable;
    visits->setObjectName(QStringLiteral("qConsultaAgenda"));
    const auto text = [](const char* name, int size) { visits->addField(QString::fromLatin1(name), QMetaType::QString, size); };
    visits->addField(QStringLiteral("DATAHISTORICO"), QMetaType::QDate);
    visits->addField(QStringLiteral("HORA_INI"), QMetaType::QTime);
    visits->addField(QStringLiteral("HORA_FIM"), QMetaType::QTime);
    text("NOMECLI", 100);
    text("MUNICCOBCLI", 100);
    text("FONECOBCLI", 15);
    text("TIPOCONTATO", 27);
    text("DESMOT", 45);
    text("NOMEVENDEDOR", 100);
    text("HISTORICO", 2500);
    visits->addField(QStringLiteral("POS"), QMetaType::Int);
    visits->addField(QStringLiteral("REAGENDADO"), QMetaType::Int);
    visits->addField(QStringLiteral("BAIXA"), QMetaType::Int);
    const QDate start(2024, 1, 1);
    for (int i = 0; i < kVisits; ++i) {
        // Starts run from 7:00 to 16:30, so adding an hour never crosses midnight; i = 13 gives
        // 10:30 to 11:30.
        const QTime begin(7 + (i % 10), (i % 2) * 30);
        visits->appendRecord({start.addDays(i / 40), begin, begin.addSecs(3600),
                              QStringLiteral("CLIENTE NÚMERO %1 AGROPECUÁRIA").arg(i), QStringLiteral("PASSO FUNDO"),
                              QStringLiteral("5433%1").arg(i % 1000000, 6, 10, QChar(u'0')), QStringLiteral("VISITA AO CLIENTE"),
                              QStringLiteral("NEGOCIAÇÃO"), QStringLiteral("VENDEDOR %1").arg(i % 12),
                              i % 7 == 0 ? QStringLiteral("Apresentar a linha de tratores e negociar a proposta de "
                                                          "financiamento com a família; retorno na semana seguinte.")
                                         : QStringLiteral("Acompanhar pós-venda"),
                              i % 13 == 0 ? 1 : 0, i % 11 == 0 ? 1 : 0, i % 3 == 0 ? 1 : 0});
    }
    // Appending is done, so put the cursor back on the first record for the report.
    visits->first();
}

void BM_AgendaPeqToPdf(benchmark::State& state)
{
    // Set up outside the loop, so only renderPdf is timed, each pass writing to the same path.
    corvane::report::Report report(QStringLiteral("rvAgendaPeq"));
    report.setDataset(QStringLiteral("qConsultaAgenda"), visits);
    report.setParameter(QStringLiteral("Data"), QStringLiteral("Período de 01/01/2024 à 31/12/2024"));
    QTemporaryDir dir;
    for (auto _ : state)
        pagesRendered = report.renderPdf(dir.filePath(QStringLiteral("agenda.pdf")));
    state.counters["pages"] = pagesRendered;
    // Pages of one render times the iterations gives the total, which kIsRate divides by CPU time,
    // as UseRealTime is not set.
    state.counters["pages_per_s"] = benchmark::Counter(double(pagesRendered) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AgendaPeqToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QGuiApplication is constructed, so this must come first; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fill();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("rvAgendaPeq: %d visits, %d pages\n", kVisits, pagesRendered);
    delete visits;
    benchmark::Shutdown();
    return 0;
}

// The customer search dialog on the volume data against the same search written for the index and
// run bare (a forward-only QSqlQuery reading every value), for a prefix and an infix search, as the
// administrator and as a seller restricted to one seller; and what opening the dialog fetches.
// Needs a running server (CORVANE_TEST_DB_DIR, CORVANE_TEST_DB_PORT) holding the volume database
// (CORVANE_BENCH_DB, "volume" by default; bench/README.md says how to fill it), reached through its
// socket as the server's owner.
#include "BuscaPadraoSQL.h"
#include "EstiloCorvane.h"
#include "VarGlobais.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kSelect = QStringLiteral(
    "SELECT A.CODCLI, A.NOMECLI, B.CIDADE, B.UF, A.CPF, A.CNPJ, A.FONECOBCLI, A.EMAILCOBCLI "
    "FROM TABCLIENTE A "
    "LEFT JOIN TABCIDADE B ON A.CODCIDADE = B.CODIGO "
    "INNER JOIN TABVENDEDORES ZZ ON ZZ.CODVENDEDOR = A.CODVENDEDOR ");
const QString kRestricao = QStringLiteral(
    "ZZ.CODVENDEDOR IN (SELECT VV.CODVENDEDOR FROM V_VENDEDORES VV WHERE VV.CODUSU = %1) AND ");

struct Busca {
    const char* nome;
    int criterio; // cbCriterio: 0 Começando por, 1 Contém
    QString texto;
    QString padrao; // the same search as a LIKE pattern
};

const Busca kBuscas[] = {
    {"narrow prefix", 0, QStringLiteral("JOSÉ PEREIRA COSTA"), QStringLiteral("JOSÉ PEREIRA COSTA%")},
    {"prefix", 0, QStringLiteral("JOSÉ PEREIRA"), QStringLiteral("JOSÉ PEREIRA%")},
    {"infix", 1, QStringLiteral("SOUZA COSTA 12"), QStringLiteral("%SOUZA COSTA 12%")},
};

struct Usuario {
    const char* nome;
    int codigo;
    bool administrador;
};

const Usuario kUsuarios[] = {{"administrator", 1, true}, {"seller 1 only", 2, false}};

void entra(const Usuario& u)
{
    gCodUsuario = u.codigo;
    gAdministrador = u.administrador;
}

// The search written for the index, run bare: rows read.
int bare(const Usuario& u, const Busca& b)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    const QString where = QStringLiteral("WHERE ") + (u.administrador ? QString() : kRestricao.arg(u.codigo));
    q.prepare(kSelect + where + QStringLiteral("A.NOMECLI LIKE ? ORDER BY A.NOMECLI"));
    q.addBindValue(b.padrao);
    if (!q.exec()) {
        std::fprintf(stderr, "bare search failed: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    const int n = q.record().count();
    int rows = 0;
    qint64 sum = 0;
    while (q.next()) {
        ++rows;
        for (int i = 0; i < n; ++i)
            sum += q.value(i).toString().size();
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

// The search as the dialog's user makes it: rows found.
int dialogo(TFrmBuscaPadraoSQL& dlg, const Busca& b)
{
    dlg.findChild<QComboBox*>("cbCriterio")->setCurrentIndex(b.criterio);
    dlg.findChild<QLineEdit*>("edPesquisa")->setText(b.texto);
    dlg.Pesquisar();
    return dlg.qryConsulta()->recordCount();
}

double bestOf(int runs, const std::function<void()>& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void BM_DialogSearch(benchmark::State& state)
{
    entra(kUsuarios[state.range(0)]);
    TFrmBuscaPadraoSQL dlg(nullptr, ppCliente);
    for (auto _ : state)
        benchmark::DoNotOptimize(dialogo(dlg, kBuscas[state.range(1)]));
}

void BM_BareSearch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bare(kUsuarios[state.range(0)], kBuscas[state.range(1)]));
}

void BM_DialogOpen(benchmark::State& state)
{
    entra(kUsuarios[state.range(0)]);
    for (auto _ : state) {
        TFrmBuscaPadraoSQL dlg(nullptr, ppCliente);
        benchmark::DoNotOptimize(dlg.qryConsulta()->recordCount());
    }
}

BENCHMARK(BM_DialogSearch)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSearch)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogOpen)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstalaEstiloCorvane();
    benchmark::Initialize(&argc, argv);

    // through the server's socket as its owner, like the volume generator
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
    const int clientes = [] {
        QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM TABCLIENTE"));
        return q.next() ? q.value(0).toInt() : 0;
    }();
    corvane::test::ScriptedMessages mensagens; // "Nenhum resultado encontrado" and errors are recorded

    benchmark::RunSpecifiedBenchmarks();

    std::printf("\n%d customers, best of 15 alternating runs (target: dialog / bare <= 1.20)\n", clientes);
    for (const Usuario& u : kUsuarios) {
        entra(u);
        TFrmBuscaPadraoSQL dlg(nullptr, ppCliente);
        int aberto = 0;
        const double abre = bestOf(3, [&] {
            TFrmBuscaPadraoSQL d(nullptr, ppCliente);
            aberto = d.qryConsulta()->recordCount();
        });
        std::printf("%-14s opening the dialog: %7.1f ms, %d rows fetched\n", u.nome, abre, aberto);
        for (const Busca& b : kBuscas) {
            // alternating, so that both see the same load
            int linhasDialogo = 0, linhasBare = 0;
            double d = 1e300, r = 1e300;
            for (int i = 0; i < 15; ++i) {
                d = std::min(d, bestOf(1, [&] { linhasDialogo = dialogo(dlg, b); }));
                r = std::min(r, bestOf(1, [&] { linhasBare = bare(u, b); }));
            }
            std::printf("%-14s %-13s dialog %7.1f ms (%d rows)  bare %7.1f ms (%d rows)  ratio %5.2f\n", u.nome,
                        b.nome, d, linhasDialogo, r, linhasBare, d / r);
        }
    }
    if (!mensagens.records().isEmpty())
        for (const Mensagem& m : mensagens.records())
            std::fprintf(stderr, "message: %s\n", qPrintable(m.texto));
    return 0;
}

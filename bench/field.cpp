// The customer file and the agenda on volume data, against the same statements run bare in the same
// process:
//   - the customer list opened and 1,000 customers moved to (each move reopens the customer's
//     details) on 100,000 customers;
//   - CarregarCalendario for three months on 50,000 visits.
// The bare side replays the statements the modules sent (recorded on a first pass) with plain
// QSqlQuery, prepared, bound and read to the last value. Needs a running server
// (CORVANE_TEST_DB_DIR, CORVANE_TEST_DB_PORT, CORVANE_TEST_DEMO_SQL) and gera_volume beside this
// program. CORVANE_BENCH_CLIENTES overrides the 100,000 customers.
#include "ConfiguracaoIni.h"
#include "DMTerravel.h"
#include "FuncoesMensagem.h"
#include "Query.h"
#include "VarGlobais.h"
#include "support/TestDatabase.h"
#include "support/VolumeBench.h"
#include "uDMConexoes.h"
#include "uDmAgenda.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kMovimentos = 1000;

using namespace corvane::bench;

// The statements of the helpers the customer move calls outside the module's queries.
void acrescentaAuxiliares(std::vector<Comando>& comandos)
{
    // The values stand in the order of the question marks, as they are bound by position when
    // replayed.
    comandos.push_back({QStringLiteral("SELECT VALOR FROM TABUSURECURSO WHERE CODUSU = ? AND RECURSO = ?"),
                        {gCodUsuario, QStringLiteral("BLOQUEIACLIENTEEFET")}});
    comandos.push_back({QStringLiteral(" SELECT UPPER(CAMPO) as CAMPO, DESCCAMPO, OBRIGATORIO, BLOQPOST FROM TABCMPOBRIG "
                                       " WHERE TABELA = ? "),
                        {QStringLiteral("TABCLIENTE")}});
}

// Closing first makes open run the statement again with CODCLI set to null. The moves then start
// from the first row and stop early if the list is shorter than kMovimentos.
qint64 listaClientes(TdmPrincipal& principal)
{
    corvane::db::Query& c = *principal.QrCliente;
    c.close();
    c.param(QStringLiteral("CODCLI")).setValue(QVariant());
    c.open();
    // The sum gives the timed call a result that depends on the rows read.
    qint64 soma = c.recordCount();
    for (int i = 0; i < kMovimentos && !c.eof(); ++i) {
        c.next();
        soma += c.field(QStringLiteral("NOMECLI")).asString().size();
    }
    return soma;
}


// Members are destroyed in reverse order: the connection first, then the folder, then the database
// it was connected to. Changing the order of the fields changes that.
struct Cenario {
    std::unique_ptr<corvane::test::TestDatabase> banco;
    QTemporaryDir pasta;
    std::unique_ptr<TdmConexoes> conexoes;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Must outlive every module that may show a message, so it is declared at the top of main and
    // unregistered at the end.
    SemMensagens semMensagens;
    DefineMensagens(&semMensagens);
    gCodUsuario = 1;
    gAdministrador = true;
    gCodEmpresa = 1;
    const int clientes = qEnvironmentVariableIsSet("CORVANE_BENCH_CLIENTES")
                             ? qEnvironmentVariableIntValue("CORVANE_BENCH_CLIENTES")
                             : 100000;

    // customer file
    double moduloClientes = 0, bareClientes = 0;
    int linhas = 0;
    {
        // The block ends the customer database and its connection before the agenda gets its own,
        // so the two measurements don't share data.
        Cenario c;
        c.banco = std::make_unique<corvane::test::TestDatabase>(true);
        std::fprintf(stderr, "filling %d customers...\n", clientes);
        gera(*c.banco, clientes);
        c.conexoes = conecta(*c.banco, c.pasta);
        // Declared after c, so it is destroyed before the connection it uses.
        TdmPrincipal principal(nullptr, c.conexoes->MyConnection1(), c.conexoes->ZcTerravel());
        std::vector<Comando> comandos;
        // Recording is on for this one pass and stopped before the timing, otherwise the timed
        // passes would add to the list being replayed.
        grava({&principal}, &comandos);
        listaClientes(principal);
        grava({&principal}, nullptr);
        linhas = principal.QrCliente->recordCount();
        // The upper bound is included on purpose: one round for the opening and one for each move,
        // 1,001 rounds of two statements, or 2,002 added. They are needed because recording the
        // module's queries doesn't catch them.
        for (int i = 0; i <= kMovimentos; ++i)
            acrescentaAuxiliares(comandos);
        std::printf("customer list: %d customers, %zu statements per pass\n", linhas, comandos.size());
        const QSqlDatabase db = c.conexoes->MyConnection1();
        moduloClientes = melhorDe(3, [&] { return listaClientes(principal); });
        bareClientes = melhorDe(3, [&] { return repete(db, comandos, false); });
    }

    // agenda
    double moduloAgenda = 0, bareAgenda = 0;
    int visitas = 0, noCalendario = 0;
    {
        Cenario c;
        c.banco = std::make_unique<corvane::test::TestDatabase>(true);
        std::fprintf(stderr, "filling 5000 customers with 10 visits each...\n");
        gera(*c.banco, 5000);
        c.conexoes = conecta(*c.banco, c.pasta);
        // Counts every visit in the database, to be printed beside the number the calendar loaded.
        visitas = c.banco->scalar(QStringLiteral("SELECT COUNT(*) FROM TABHISTORICO")).toInt();
        TdmAgenda agenda(nullptr, c.conexoes->MyConnection1());
        // Taken once, so the recorded pass and the timed ones ask for the same months even if the
        // date changes during the run.
        const QDate hoje = QDate::currentDate();
        std::vector<Comando> comandos;
        grava({&agenda}, &comandos);
        agenda.CarregarCalendario(hoje.month(), hoje.year());
        grava({&agenda}, nullptr);
        noCalendario = agenda.qrVisitas->recordCount();
        const QSqlDatabase db = c.conexoes->MyConnection1();
        // Loads the calendar and then reads every field of every visit, because the bare side also
        // reads its rows to the last value.
        auto carrega = [&]() -> qint64 {
            agenda.CarregarCalendario(hoje.month(), hoje.year());
            qint64 soma = 0;
            const int n = agenda.qrVisitas->fieldCount();
            for (agenda.qrVisitas->first(); !agenda.qrVisitas->eof(); agenda.qrVisitas->next())
                for (int i = 0; i < n; ++i)
                    soma += agenda.qrVisitas->field(i).asString().size();
            return soma;
        };
        // Here the two sides run one after the other, five passes each, and the fastest of each is
        // kept.
        moduloAgenda = melhorDe(5, carrega);
        bareAgenda = melhorDe(5, [&] { return repete(db, comandos, true); });
    }

    std::printf("\nbest of 3 (customers) and 5 (calendar)\n");
    // 300 ms in the module against 200 ms bare gives 1.50, the limit of the goal.
    std::printf("customer list, open %d + %d moves: module %8.1f ms, bare %8.1f ms, ratio %5.2f (goal <= 1.50)\n",
                linhas, kMovimentos, moduloClientes, bareClientes, moduloClientes / bareClientes);
    std::printf("CarregarCalendario, %d of %d visits: module %8.1f ms, bare %8.1f ms, ratio %5.2f (goal <= 1.50)\n",
                noCalendario, visitas, moduloAgenda, bareAgenda, moduloAgenda / bareAgenda);
    // The connections ended with their blocks, so the global must not keep pointing at one.
    dmConexoes = nullptr;
    DefineMensagens(nullptr);
    benchmark::Shutdown();
    return 0;
}

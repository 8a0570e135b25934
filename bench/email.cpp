// 1,000 queued messages with a 1 MB attachment each, sent from the queue to a loopback aiosmtpd
// server: messages per second and the peak memory of the send. Needs a running server:
// CORVANE_TEST_DB_DIR and CORVANE_TEST_DB_PORT; CORVANE_BENCH_EMAILS changes the count.
#include "ConfiguracaoIni.h"
#include "FuncoesEmail.h"
#include "support/SmtpPeer.h"
#include "support/TestDatabase.h"
#include "uDMConexoes.h"
#include "uDmEnviaEmail.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it never falls, so a difference
// between two calls shows only growth beyond the earlier peak.
long picoKb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

void BM_EnviaFila(benchmark::State& state)
{
    // Unset, zero, negative or non-numeric values all fall back to 1,000 messages.
    const int quantas = qEnvironmentVariableIntValue("CORVANE_BENCH_EMAILS") > 0
                            ? qEnvironmentVariableIntValue("CORVANE_BENCH_EMAILS")
                            : 1000;
    corvane::test::TestDatabase database;
    QTemporaryDir dir;
    ConfiguracaoIni ini(dir.filePath("Corvane.ini"));
    ini.SetHost("127.0.0.1");
    ini.SetPorta(database.server().port);
    ini.SetDatabase(database.name());
    ini.SetUsuario(database.server().user);
    ini.SetSenha(database.server().password);
    // The settings must be on disk before TdmConexoes is built, because it is given only the path
    // of the file.
    ini.Grava();
    ParametrosConexao parametros;
    parametros.arquivoIni = ini.caminho();
    TdmConexoes conexoes(nullptr, false, parametros);
    dmConexoes = &conexoes;

    transfer_test::SmtpPeer peer({"--count-only"});
    if (!peer.started()) {
        state.SkipWithError("the loopback SMTP server did not start");
        return;
    }
    database.exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU) VALUES (1, 'BENCH')");
    // The account points at the loopback server, so the peer must already be running for its port
    // to be known.
    database.exec(QStringLiteral("INSERT INTO TABUSUEMAIL (CODUSU, NOMEEXIB, EMAIL, HOST, PORTA, REQAUT) "
                                 "VALUES (1, 'Bench', 'bench@corvane.test', '127.0.0.1', %1, 0)")
                      .arg(peer.port()));

    const QString anexo = dir.filePath("anexo.bin");
    QByteArray bytes(1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) & 0xff);
    transfer_test::writeFile(anexo, bytes);
    // clear and squeeze give the megabyte back, so this buffer is not held during the send.
    bytes.clear();
    bytes.squeeze();

    TdmEnviaEmail dm;
    // The queue is filled outside the timed loop. Each message has its own recipient, while all
    // attach the same file.
    for (int i = 0; i < quantas; ++i) {
        const int id = dm.NovoEmail(1, QStringLiteral("Mensagem %1").arg(i), QStringLiteral("Corpo da mensagem"), {});
        dm.AdicionarDestinatario(id, QStringLiteral("Destino"), QStringLiteral("d%1@cliente.test").arg(i), "P");
        dm.AdicionarAnexo(id, anexo);
    }
    // Read after queueing, so the peak of the preparation is not counted as growth of the send.
    const long antes = picoKb();

    double segundos = 0;
    bool ok = false;
    for (auto _ : state) {
        QElapsedTimer relogio;
        relogio.start();
        ok = dm.EnviarEmail(0, mmTextPlain, 1, true);
        segundos = relogio.nsecsElapsed() / 1e9;
    }
    const long depois = picoKb();
    // The server's own count is compared with the number queued, so a true result from EnviarEmail
    // is not enough by itself.
    const int recebidas = peer.recebidas().size();
    dmConexoes = nullptr;
    if (!ok || recebidas != quantas) {
        state.SkipWithError("not every message went out");
        return;
    }
    // 1,000 messages in 20 seconds give 50 per second.
    state.counters["mensagens_por_s"] = quantas / segundos;
    state.counters["pico_antes_MB"] = antes / 1024.0;
    state.counters["pico_envio_MB"] = depois / 1024.0;
    std::printf("%d messages of 1 MB in %.1f s: %.1f messages/s; peak memory %.1f MB before the send, %.1f MB after "
                "(growth %.1f MB)\n",
                quantas, segundos, quantas / segundos, antes / 1024.0, depois / 1024.0, (depois - antes) / 1024.0);
}

// One iteration only, since the queue is filled once and a second pass would find those messages
// already sent. Real time is used because much of the send is waiting for the server, which CPU
// time would not show.
BENCHMARK(BM_EnviaFila)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

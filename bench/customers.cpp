// The customer screen on volume data (100,000 customers from gera_volume over the demo data):
//   - the screen's search (through its widgets, every row read) against the same statement run by
//     the `mariadb` client (one client session running it repeatedly, output discarded);
//   - a search inside the name through the 4-gram index against the same select with a bare
//     LIKE '%x%' scan (both with QSqlQuery, every value read);
//   - moving through 1,000 customers with every panel open, painting the screen at each step,
//     against the statements of the same moves run bare (recorded on a first pass).
// Needs a running server (CORVANE_TEST_DB_DIR, CORVANE_TEST_DB_PORT, CORVANE_TEST_DEMO_SQL) and
// gera_volume beside this program. CORVANE_BENCH_CLIENTES overrides the 100,000 customers;
// CORVANE_BENCH_PARTE runs one part only ("busca", "indice" or "movimentos").
#include "Clientes.h"
#include "ConfiguracaoIni.h"
#include "DMTerravel.h"
#include "EditoresPadrao.h"
#include "EstiloCorvane.h"
#include "FuncoesMensagem.h"
#include "PesquisaClientes.h"
#include "Query.h"
#include "VarGlobais.h"
#include "dmConsGerais.h"
#include "support/TestDatabase.h"
#include "support/VolumeBench.h"
#include "uDMConexoes.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// An upper bound: the loop in move also stops at the end of the list, so a smaller customer count
// gives fewer moves.
constexpr int kMovimentos = 1000;
// The statement is written this many times into one script, which spreads the client's start and
// login over ten runs. A script taking 500 ms counts as 50 ms per search.
constexpr int kRepeticoesCliente = 10;

// Shows nothing, answers nothing, and says on standard error what it was asked to show.
class MostraMensagens : public Mensagens {
public:
    // Answering false at once keeps an unattended run from waiting on a dialog. Standard error
    // keeps the text out of the results table on standard output.
    bool exibe(const Mensagem& m) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.texto));
        return false;
    }
};

using namespace corvane::bench;

// The statement with its values written in, for the command-line client.
QString literal(const Comando& c)
{
    QString sql;
    int k = 0;
    for (const QChar ch : c.sql) {
        if (ch != u'?' || k >= c.valores.size()) {
            sql += ch;
            continue;
        }
        const QVariant& v = c.valores[k++];
        // Null is tested first because a null QVariant can still carry a type and would otherwise
        // be written as a value. Integers go in bare; everything else is quoted, with backslashes
        // and quotes doubled, so O'Neil becomes 'O''Neil'.
        if (v.isNull())
            sql += QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sql += v.toString();
        else
            sql += u'\'' + v.toString().replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    return sql;
}

struct Busca {
    const char* nome;
    const char* coluna;
    // Goes straight to setCurrentIndex on the criterion combo, so the entries there must stand in
    // the order of the cbc constants.
    int criterio;
    const char* texto;
};

// Each text is turned into a QString with fromUtf8, so this source must stay in UTF-8 for the
// accented name to match.
const Busca kBuscas[] = {
    {"name prefix", "NOMECLI", cbcComecaPor, "JOSÉ PEREIRA COSTA"},
    {"name infix", "NOMECLI", cbcContem, "SOUZA COSTA 12"},
    {"name suffix", "NOMECLI", cbcTerminaPor, "LIMA 4711"},
    {"document infix", "CPF", cbcContem, "4567890"},
    {"phone prefix", "FONECOBCLI", cbcComecaPor, "54999"},
    {"city prefix", "CODCIDADE", cbcComecaPor, "PASSO"},
};

} // namespace

// Builds the connection, then the two data modules, then the form, and takes them down in the
// opposite order. The three measured parts share that one form and database.
int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so the default must be in place
    // before that. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstalaEstiloCorvane();
    // Line buffering shows each result row as soon as it is finished, even when the output goes to
    // a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    benchmark::Initialize(&argc, argv);
    MostraMensagens mostra;
    DefineMensagens(&mostra);
    gCodUsuario = 1;
    gAdministrador = true;
    gCodEmpresa = 1;
    CarregaOpcoesPesquisa();
    CarregaPotenciaisCompra();
    CarregaTemperaturas();
    CarregaFormasAquisicao();
    // Used as the number to generate. With an existing database it is replaced below by the number
    // of rows found there.
    int clientes = qEnvironmentVariableIsSet("CORVANE_BENCH_CLIENTES")
                             ? qEnvironmentVariableIntValue("CORVANE_BENCH_CLIENTES")
                             : 100000;

    // CORVANE_BENCH_DB names a database filled before (by an earlier run's gera_volume) to use instead
    const QString existente = qEnvironmentVariable("CORVANE_BENCH_DB");
    auto banco = std::make_unique<corvane::test::TestDatabase>(existente.isEmpty());
    const QString nomeBanco = existente.isEmpty() ? banco->name() : existente;
    if (existente.isEmpty()) {
        std::fprintf(stderr, "filling %d customers...\n", clientes);
        gera(*banco, clientes);
    } else {
        // The database comes from an earlier run, so this run's user is given rights on it before
        // connecting. The server matches the host part of an account too, hence both localhost and
        // 127.0.0.1.
        banco->execAdmin(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'localhost', '%2'@'127.0.0.1'")
                             .arg(nomeBanco, banco->server().user));
        clientes = banco->scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`.TABCLIENTE").arg(nomeBanco)).toInt();
    }
    // Refreshes the statistics the optimizer chooses its plans from, so that the timings don't
    // depend on figures from before the bulk fill.
    banco->exec(QStringLiteral("ANALYZE TABLE `%1`.TABCLIENTE, `%1`.TABCLIENTEBUSCA, `%1`.TABCIDADE").arg(nomeBanco));
    // Holds the client's option file and the SQL script, and is deleted with its contents when
    // main ends. It must therefore outlive every client run.
    QTemporaryDir pasta;
    auto conexoes = conecta(banco->server(), nomeBanco, pasta);
    const QSqlDatabase db = conexoes->MyConnection1();
    auto consultas = std::make_unique<TdmConsultasGerais>(nullptr, db);
    // The global only borrows the object; the unique_ptr owns it. That is why it is set to null
    // before the reset at the end, as is dmPrincipal.
    dmConsultasGerais = consultas.get();
    auto principal = std::make_unique<TdmPrincipal>(nullptr, db, conexoes->ZcTerravel());
    dmPrincipal = principal.get();

    auto form = std::make_unique<TFrmClientes>();
    form->show();
    // Handles the pending show and paint events now, so they don't fall into the first
    // measurement.
    QApplication::processEvents();
    corvane::db::Query& c = *principal->QrCliente;

    // an option file readable only by its owner carries the client's password
    const QString opcoes = pasta.filePath(QStringLiteral("cliente.cnf"));
    {
        // The enclosing block closes the file, which flushes it before the client reads it.
        QFile f(opcoes);
        f.open(QIODevice::WriteOnly);
        // Comes before the write, so the password is not yet in the file while the default
        // permissions apply.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(QStringLiteral("[client]\nhost=127.0.0.1\nport=%1\nuser=%2\npassword=%3\n")
                    .arg(banco->server().port)
                    .arg(banco->server().user, banco->server().password)
                    .toUtf8());
    }

    const QString parte = qEnvironmentVariable("CORVANE_BENCH_PARTE");
    // An empty CORVANE_BENCH_PARTE selects every part; otherwise the name must match exactly,
    // including case.
    auto roda = [&](const char* nome) { return parte.isEmpty() || parte == QLatin1String(nome); };
    std::printf("\n%d customers\n", c.active() ? clientes : 0);
    if (roda("busca"))
        std::printf("search                screen ms  rows statements  mariadb ms  ratio (goal <= 1.20)\n");
    for (const Busca& b : kBuscas) {
        if (!roda("busca"))
            break;
        std::vector<Comando> comandos;
        // One search as the user makes it: field, criterion, text, click. The pending events are
        // processed inside the timed call, so the screen's reaction to the result counts too.
        auto pesquisa = [&]() -> qint64 {
            form->cmbCampos->setValor(QString::fromLatin1(b.coluna));
            form->cmbCriterio->setCurrentIndex(b.criterio);
            form->edtPesquisa->setText(QString::fromUtf8(b.texto));
            form->btnPesquisaClick();
            QApplication::processEvents();
            return c.recordCount();
        };
        // Recording covers a single pass. Passing nullptr stops it before the timed passes, so
        // comandos keeps the statements of one search and its size is the printed count.
        grava({principal.get()}, &comandos);
        pesquisa();
        grava({principal.get()}, nullptr);
        // A search may send several statements; the last one reading from TABCLIENTE A is taken as
        // the one to compare.
        Comando busca;
        for (const Comando& k : comandos)
            if (k.sql.contains(QStringLiteral("FROM TABCLIENTE A")))
                busca = k;
        const int linhas = c.recordCount();
        // the same statement, repeated in one client session
        const QString arquivo = pasta.filePath(QStringLiteral("busca.sql"));
        {
            QFile f(arquivo);
            f.open(QIODevice::WriteOnly);
            for (int i = 0; i < kRepeticoesCliente; ++i)
                f.write((literal(busca) + QStringLiteral(";\n")).toUtf8());
        }
        auto cliente = [&]() -> qint64 {
            // Starts a new process per call and discards the rows. The -1 removes the time limit
            // on waiting, so a slow scan is not cut off.
            QProcess p;
            p.setStandardInputFile(arquivo);
            p.setStandardOutputFile(QProcess::nullDevice());
            // The client accepts --defaults-extra-file only as its first option, so nothing may be
            // put before it.
            p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-extra-file=") + opcoes, nomeBanco});
            p.waitForFinished(-1);
            if (p.exitCode() != 0)
                std::fprintf(stderr, "mariadb: %s\n", p.readAllStandardError().constData());
            return p.exitCode();
        };
        // Larger than any real time, so the first measurement always replaces it.
        double tela = 1e300, mariadb = 1e300;
        // Screen and client take turns, so a change in the server's load touches both. The lowest
        // of five passes is kept for each.
        for (int i = 0; i < 5; ++i) {
            tela = std::min(tela, melhorDe(1, pesquisa));
            mariadb = std::min(mariadb, melhorDe(1, cliente) / kRepeticoesCliente);
        }
        // With 60 ms on the screen and 50 ms in the client the ratio is 1.20, just within the
        // goal.
        std::printf("%-20s %10.2f %5d %10zu %11.2f %6.2f\n", b.nome, tela, linhas, comandos.size(), mariadb,
                    tela / mariadb);
    }

    // the 4-gram index against a LIKE scan, the same select otherwise
    if (roda("indice"))
        std::printf("\nsearch inside the name  index ms  rows   LIKE scan ms  rows  ratio (goal <= 0.10)\n");
    for (const char* texto : {"SOUZA COSTA 12", "MARTINS 9876", "ILVA LIMA 5"}) {
        if (!roda("indice"))
            break;
        const TPesquisaCliente p = MontaPesquisaCliente({QStringLiteral("NOMECLI")}, QStringLiteral("NOMECLI"), cbcContem,
                                                        QString::fromUtf8(texto), false);
        // Both statements share the columns, the join and the order, so the difference in time
        // comes from the condition put in place of %1.
        const QString base = QStringLiteral("SELECT A.CODCLI, A.NOMECLI, A.CPF, A.FONECOBCLI, A.CELCOBCLI, B.CIDADE "
                                            "FROM TABCLIENTE A LEFT JOIN TABCIDADE B ON B.CODIGO = A.CODCIDADE "
                                            "WHERE 1=1 %1 ORDER BY A.NOMECLI");
        const QString indice = base.arg(p.condicao);
        // Reuses the PESQ_TEXTO value built by MontaPesquisaCliente, so that key must be among its
        // parameters.
        const QString varredura = base.arg(QStringLiteral(" AND A.NOMECLI LIKE :PESQ_TEXTO AND A.ATIVO = 'S'"));
        int linhasIndice = 0, linhasVarredura = 0;
        // From here to the end of the loop body this name hides the outer roda: it runs a
        // statement instead of testing the chosen part.
        auto roda = [&](const QString& sql, int& linhas) -> qint64 {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(sql);
            // The two conditions need not use the same parameters, so only those named in the
            // statement are bound.
            for (auto it = p.parametros.cbegin(); it != p.parametros.cend(); ++it)
                if (sql.contains(u':' + it.key()))
                    q.bindValue(u':' + it.key(), it.value());
            if (!q.exec())
                std::fprintf(stderr, "search: %s\n", qPrintable(q.lastError().text()));
            // Set back on each call, so the printed number is the rows of one pass and not the sum
            // of five.
            linhas = 0;
            qint64 soma = 0;
            const int n = q.record().count();
            while (q.next()) {
                ++linhas;
                // Converting every value puts the cost of reading the rows into both times.
                for (int i = 0; i < n; ++i)
                    soma += q.value(i).toString().size();
            }
            return soma;
        };
        double a = 1e300, b = 1e300;
        for (int i = 0; i < 5; ++i) {
            a = std::min(a, melhorDe(1, [&] { return roda(indice, linhasIndice); }));
            b = std::min(b, melhorDe(1, [&] { return roda(varredura, linhasVarredura); }));
        }
        // A ratio of 0.050 means 5 ms through the index against 100 ms for the scan. The two row
        // counts let the results be compared as well.
        std::printf("%-22s %9.2f %5d %14.2f %5d %6.3f\n", texto, a, linhasIndice, b, linhasVarredura, a / b);
    }

    // moving through 1,000 customers with every panel open
    form->fCodCliFiltro = 0;
    form->pgCliente->setCurrentWidget(form->tsDadosCadastrais);
    form->ativaQueries(true);
    QApplication::processEvents();
    // Starts from the first customer each time, so the recorded pass and the timed ones cover the
    // same rows.
    auto move = [&]() -> qint64 {
        c.first();
        qint64 soma = 0;
        for (int i = 0; i < kMovimentos && !c.eof(); ++i) {
            c.next();
            // repaint() paints immediately, whereas update() would let Qt merge several moves into
            // one paint.
            form->repaint();
            soma += c.field(QStringLiteral("NOMECLI")).asString().size();
        }
        return soma;
    };
    if (roda("movimentos")) {
        std::vector<Comando> comandos;
        // All three owners are recorded, because a move can send statements from the form's own
        // queries as well as from both modules.
        grava({principal.get(), consultas.get(), form.get()}, &comandos);
        move();
        grava({principal.get(), consultas.get(), form.get()}, nullptr);
        const double tela = melhorDe(3, move);
        const double bare = melhorDe(3, [&] { return repete(db, comandos); });
        std::printf("\n%d moves with every panel open and painted: screen %8.1f ms, bare %8.1f ms (%zu statements), "
                    "ratio %5.2f (goal <= 2.00)\n",
                    kMovimentos, tela, bare, comandos.size(), tela / bare);
    }

    // The form goes first because it works on the modules, and the modules go before the
    // connection they were given. Each global is cleared before its object is destroyed.
    form.reset();
    dmPrincipal = nullptr;
    principal.reset();
    dmConsultasGerais = nullptr;
    consultas.reset();
    dmConexoes = nullptr;
    conexoes.reset();
    // mostra is a local of main, so it is unregistered before it goes out of scope.
    DefineMensagens(nullptr);
    benchmark::Shutdown();
    return 0;
}

// The agenda screen's planner on volume data, against the statements its reload sends run bare:
//   - reload (CalendarioDaySelect: the three months of visits, the places for the hints, the items
//     built and laid out, one paint) with at least 2,000 visits on the days shown;
//   - scroll through the whole day a page at a time, painting each page, and a hint for every item:
//     both must send no statement.
// The bare side replays the reload's statements (recorded on a first pass) with plain QSqlQuery,
// prepared, bound and read to the last value. Needs a running server (CORVANE_TEST_DB_DIR,
// CORVANE_TEST_DB_PORT, CORVANE_TEST_DEMO_SQL) and gera_volume beside this program.
#include "Agenda.h"
#include "CalendarioDias.h"
#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "PlanejadorDia.h"
#include "Query.h"
#include "VarGlobais.h"
#include "support/TestDatabase.h"
#include "uDMConexoes.h"
#include "uDmAgenda.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kVisitasNaTela = 2000;

struct Comando {
    QString sql;
    QVariantList valores;
};

class SemMensagens : public Mensagens {
public:
    bool exibe(const Mensagem&) override { return false; }
};

void gera(const corvane::test::TestDatabase& db, int clientes)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_DB_PASSWORD"), db.server().password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/gera_volume"),
            {QStringLiteral("--db"), db.name(), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
             QStringLiteral("--port"), QString::number(db.server().port), QStringLiteral("--user"), db.server().user,
             QStringLiteral("--clientes"), QString::number(clientes), QStringLiteral("--semente"), QStringLiteral("1")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "gera_volume failed\n");
        std::exit(1);
    }
}

std::unique_ptr<TdmConexoes> conecta(const corvane::test::TestDatabase& db, const QTemporaryDir& pasta)
{
    ConfiguracaoIni ini(pasta.filePath(QStringLiteral("Corvane.ini")));
    ini.SetHost(QStringLiteral("127.0.0.1"));
    ini.SetPorta(db.server().port);
    ini.SetDatabase(db.name());
    ini.SetUsuario(db.server().user);
    ini.SetSenha(db.server().password);
    ini.Grava();
    ParametrosConexao p;
    p.arquivoIni = ini.caminho();
    auto c = std::make_unique<TdmConexoes>(nullptr, false, p);
    dmConexoes = c.get();
    return c;
}

void grava(QObject& modulo, std::vector<Comando>* destino)
{
    for (corvane::db::Query* q : modulo.findChildren<corvane::db::Query*>())
        q->setStatementHook(destino ? corvane::db::StatementHook([destino](const QString& sql, const QVariantList& v) {
            destino->push_back({sql, v});
        })
                                    : corvane::db::StatementHook());
}

qint64 repete(const QSqlDatabase& db, const std::vector<Comando>& comandos)
{
    qint64 soma = 0;
    for (const Comando& c : comandos) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(c.sql);
        for (const QVariant& v : c.valores)
            q.addBindValue(v);
        if (!q.exec())
            std::fprintf(stderr, "bare: %s\n", qPrintable(q.lastError().text()));
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                soma += q.value(i).toString().size();
    }
    return soma;
}

double melhorDe(int vezes, const std::function<qint64()>& corrida)
{
    double melhor = 1e300;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(corrida());
        melhor = std::min(melhor, t.nsecsElapsed() / 1e6);
    }
    return melhor;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SemMensagens semMensagens;
    DefineMensagens(&semMensagens);
    gCodUsuario = 1;
    gAdministrador = true;
    gCodEmpresa = 1;

    corvane::test::TestDatabase banco(true);
    QTemporaryDir pasta;
    std::fprintf(stderr, "filling 5000 customers with 10 visits each...\n");
    gera(banco, 5000);
    auto conexoes = conecta(banco, pasta);

    // the days from today until at least 2,000 visits are in view
    const QDate hoje = QDate::currentDate();
    int dias = 1;
    int naTela = 0;
    for (; dias <= 31; ++dias) {
        naTela = banco.scalar(QStringLiteral("SELECT COUNT(*) FROM TABHISTORICO WHERE DATA BETWEEN '%1' AND '%2'")
                                  .arg(hoje.toString(Qt::ISODate), hoje.addDays(dias - 1).toString(Qt::ISODate)))
                     .toInt();
        if (naTela >= kVisitasNaTela)
            break;
    }

    auto agenda = std::make_unique<TdmAgenda>(nullptr, conexoes->MyConnection1());
    TdmAgenda& modulo = *agenda;
    dmAgenda = &modulo;
    double recarga = 0, bare = 0, rolagem = 0;
    int paginas = 0, itens = 0;
    size_t comandosRecarga = 0, comandosRolagem = 0;
    {
        TfrmAgenda tela;
        tela.resize(1600, 1000);
        tela.show();
        QCoreApplication::processEvents();
        tela.Calendario->selecionaDias(hoje, dias);
        QImage imagem(tela.DBPlanner1->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        auto pinta = [&] {
            QPainter p(&imagem);
            tela.DBPlanner1->viewport()->render(&p);
        };
        auto recarrega = [&]() -> qint64 {
            tela.CalendarioDaySelect();
            pinta();
            return tela.DBPlanner1->itens().size();
        };

        std::vector<Comando> comandos;
        grava(modulo, &comandos);
        recarrega();
        grava(modulo, nullptr);
        comandosRecarga = comandos.size();
        itens = int(tela.DBPlanner1->itens().size());
        const QSqlDatabase db = conexoes->MyConnection1();
        for (int i = 0; i < 7; ++i) { // alternated, so that both see the same server
            recarga += melhorDe(1, recarrega) / 7;
            bare += melhorDe(1, [&] { return repete(db, comandos); }) / 7;
        }

        // scroll and hints: nothing goes to the server
        std::vector<Comando> durante;
        grava(modulo, &durante);
        QScrollBar* barra = tela.DBPlanner1->verticalScrollBar();
        QElapsedTimer t;
        t.start();
        for (int volta = 0; volta < 3; ++volta)
            for (int v = 0; v <= barra->maximum(); v += barra->singleStep(), ++paginas) {
                barra->setValue(v);
                pinta();
            }
        rolagem = t.nsecsElapsed() / 1e6 / std::max(1, paginas);
        qint64 dicas = 0;
        for (int i = 0; i < itens; ++i)
            dicas += tela.DicaItem(i).size();
        benchmark::DoNotOptimize(dicas);
        grava(modulo, nullptr);
        comandosRolagem = durante.size();
    }
    dmAgenda = nullptr;
    const int carregadas = modulo.qrVisitas->recordCount();

    std::printf("\nplanner: %d days from today, %d visits in view (%d loaded for the calendar)\n", dias, itens,
                carregadas);
    std::printf("reload, %zu statements: screen %8.1f ms, bare %8.1f ms, ratio %5.2f (goal <= 2.00)\n",
                comandosRecarga, recarga, bare, recarga / bare);
    std::printf("scroll: %d cell steps painted, %.2f ms a step; statements while scrolling and hinting: %zu (goal 0)\n",
                paginas, rolagem, comandosRolagem);
    agenda.reset();
    dmConexoes = nullptr;
    conexoes.reset();
    DefineMensagens(nullptr);
    benchmark::Shutdown();
    return comandosRolagem == 0 ? 0 : 1;
}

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
#include "EstiloCorvane.h"
#include "FuncoesMensagem.h"
#include "PlanejadorDia.h"
#include "Query.h"
#include "VarGlobais.h"
#include "support/TestDatabase.h"
#include "support/VolumeBench.h"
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

using namespace corvane::bench;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstalaEstiloCorvane();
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
        grava({&modulo}, &comandos);
        recarrega();
        grava({&modulo}, nullptr);
        comandosRecarga = comandos.size();
        itens = int(tela.DBPlanner1->itens().size());
        const QSqlDatabase db = conexoes->MyConnection1();
        for (int i = 0; i < 7; ++i) { // alternated, so that both see the same server
            recarga += melhorDe(1, recarrega) / 7;
            bare += melhorDe(1, [&] { return repete(db, comandos); }) / 7;
        }

        // scroll and hints: nothing goes to the server
        std::vector<Comando> durante;
        grava({&modulo}, &durante);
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
        grava({&modulo}, nullptr);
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

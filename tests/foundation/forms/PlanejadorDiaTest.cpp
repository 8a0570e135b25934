/*
 * Checks the day planner and the calendar that selects runs of days. The planner divides each day
 * into equal cells, and the first test pins the conversion between cell number and time that the
 * others build on. The fixture shows a planner with known items, finds click points through the
 * planner's own rectangles, and observes the results through signal spies and the selection and
 * cursor getters. Items are addressed by their position in the list given to setItens, while their
 * key is what survives when that list is replaced.
 */
#include "CalendarioDias.h"
#include "PlanejadorDia.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct CasoCelula {
    int passo;
    int celula;
    const char* hora; // nullptr: outside the day
};

TEST(CelulasDoPlanejador, HoraDeCadaCelula)
{
    // The time is the cell number times the step, counted from midnight: cell 19 at 30 minutes is
    // 570 minutes, or 09:30, and cell 39 at 15 minutes is 585 minutes, or 09:45. The first cell
    // past the day, 48 or 96, and the negative one have no time.
    const CasoCelula casos[] = {
        {30, 0, "00:00"},  {30, 19, "09:30"}, {30, 16, "08:00"}, {30, 47, "23:30"}, {30, 48, nullptr},
        {15, 39, "09:45"}, {15, 1, "00:15"},  {15, 95, "23:45"}, {15, 96, nullptr}, {15, -1, nullptr},
    };
    for (const CasoCelula& c : casos) {
        // Adds the step and cell to any failure message, since the cases share the same checks.
        SCOPED_TRACE(testing::Message() << c.passo << " " << c.celula);
        const QTime hora = Planejador::HoraDaCelula(c.celula, c.passo);
        if (!c.hora) {
            EXPECT_FALSE(hora.isValid());
            continue;
        }
        EXPECT_EQ(hora.toString("HH:mm"), QLatin1String(c.hora));
        EXPECT_EQ(Planejador::CelulaDaHora(hora, c.passo), c.celula);
        // For a 30-minute step this adds 29 minutes, so 09:30 becomes 09:59 and must still map to
        // cell 19. One more minute would belong to the next cell.
        EXPECT_EQ(Planejador::CelulaDaHora(hora.addSecs(c.passo * 60 - 60), c.passo), c.celula); // last minute
    }
    // A day has 1440 minutes, so 30-minute cells give 48 and 15-minute cells give 96.
    EXPECT_EQ(Planejador::CelulasPorDia(30), 48);
    EXPECT_EQ(Planejador::CelulasPorDia(15), 96);
}

// Builds an item from its key and two times on the same day. Id is ten times the key, so the two
// numbers differ and cannot be confused unnoticed.
TItemPlanejador item(qint64 chave, const QDate& dia, const char* inicio, const char* fim)
{
    TItemPlanejador it;
    it.Chave = chave;
    it.Id = int(chave) * 10;
    it.Inicio = QDateTime(dia, QTime::fromString(QLatin1String(inicio), "HH:mm"));
    it.Fim = QDateTime(dia, QTime::fromString(QLatin1String(fim), "HH:mm"));
    it.Legenda = QStringLiteral("item %1").arg(chave);
    it.Cor = it.CorLegenda = Qt::blue;
    it.Cor2 = it.CorLegenda2 = Qt::cyan;
    return it;
}

// Three days from Monday 10 June 2024 with a 30-minute step: two overlapping items on the first
// day (09:00-10:00 and 09:30-10:30), one on the second (14:00-15:00), one outside the days.
class PlanejadorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        planejador.resize(900, 600);
        planejador.setPassoMinutos(30);
        planejador.setPrimeiroDia(segunda);
        planejador.setNumeroDias(3);
        planejador.setItens({item(1, segunda, "09:00", "10:00"), item(2, segunda, "09:30", "10:30"),
                             item(3, segunda.addDays(1), "14:00", "15:00"), item(4, segunda.addDays(5), "09:00", "10:00")});
        planejador.show();
        // Scrolled to 08:00 so that the morning cells and items the tests click on are in view.
        planejador.rolaPara(QTime(8, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&planejador));
    }
    // Takes the list position, not the key: centro(1) is the middle of the item whose key is 2.
    QPoint centro(int indice) const { return planejador.retanguloItem(indice).center(); }
    // The day is an offset from the Monday, and the step of 30 must match the one set in SetUp.
    // For example, celula(2, "09:30") is the middle of cell 19 on Wednesday 12 June.
    QPoint celula(int dia, const char* hora) const
    {
        return planejador
            .retanguloCelula(segunda.addDays(dia), Planejador::CelulaDaHora(QTime::fromString(hora, "HH:mm"), 30))
            .center();
    }

    const QDate segunda{2024, 6, 10};
    TPlanejadorDia planejador;
};

TEST_F(PlanejadorTest, ItensSobrepostosDividemOCampoDoDia)
{
    const QRect a = planejador.retanguloItem(0), b = planejador.retanguloItem(1), c = planejador.retanguloItem(2);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_LT(a.right(), b.left());                          // side by side
    EXPECT_NEAR(a.width(), b.width(), 2);
    // The second item starts at 09:30 and the first at 09:00, which is one 30-minute cell of
    // distance.
    EXPECT_EQ(b.top() - a.top(), planejador.alturaCelula()); // half an hour later
    // One hour covers two cells.
    EXPECT_EQ(a.height(), 2 * planejador.alturaCelula());
    // Without an overlap the item takes the whole width of the day, about both lanes together; the
    // 4 pixels allow for gaps and rounding.
    EXPECT_GT(c.width(), a.width() + b.width() - 4);         // alone on its day
    EXPECT_TRUE(planejador.retanguloItem(3).isEmpty());      // not in the days shown
    EXPECT_EQ(planejador.itemEm(centro(1)), 1);
    // A point on a free cell gives -1, the same value that stands for no selection.
    EXPECT_EQ(planejador.itemEm(celula(2, "09:00")), -1);
}

TEST_F(PlanejadorTest, CliquesSelecionamEDuploCliqueSinaliza)
{
    QSignalSpy selecao(&planejador, &TPlanejadorDia::itemSelecionadoAlterado);
    QSignalSpy duploItem(&planejador, &TPlanejadorDia::itemDuploClique);
    QSignalSpy duploCelula(&planejador, &TPlanejadorDia::celulaDuploClique);

    QTest::mouseClick(planejador.viewport(), Qt::LeftButton, {}, centro(2));
    EXPECT_EQ(planejador.itemSelecionado(), 2);
    ASSERT_EQ(selecao.count(), 1);
    // The signal carries the list position of the item.
    EXPECT_EQ(selecao.at(0).at(0).toInt(), 2);

    QTest::mouseDClick(planejador.viewport(), Qt::LeftButton, {}, centro(0));
    ASSERT_EQ(duploItem.count(), 1);
    EXPECT_EQ(duploItem.at(0).at(0).toInt(), 0);
    // A double click on an item must not be reported as one on the cell underneath it.
    EXPECT_EQ(duploCelula.count(), 0);

    QTest::mouseDClick(planejador.viewport(), Qt::LeftButton, {}, celula(2, "09:30"));
    ASSERT_EQ(duploCelula.count(), 1);
    // The cell signal carries the day and start time of the cell: third day, cell 19, so 12 June
    // at 09:30.
    EXPECT_EQ(duploCelula.at(0).at(0).toDateTime(), QDateTime(segunda.addDays(2), QTime(9, 30)));

    // a click on a free cell clears the selection
    QTest::mouseClick(planejador.viewport(), Qt::LeftButton, {}, celula(2, "11:00"));
    EXPECT_EQ(planejador.itemSelecionado(), -1);
}

TEST_F(PlanejadorTest, MenuDoItemAbreSobreOItemDoBotaoDireito)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Cancelar"));
    planejador.setMenuItem(&menu);
    QSignalSpy abrindo(&planejador, &TPlanejadorDia::itemMenuAbrindo);
    // The right button selects the item before the menu is used, so the menu's actions have a
    // selection to work on.
    QTest::mouseClick(planejador.viewport(), Qt::RightButton, {}, centro(1));
    ASSERT_EQ(abrindo.count(), 1);
    EXPECT_EQ(abrindo.at(0).at(0).toInt(), 1);
    EXPECT_EQ(planejador.itemSelecionado(), 1);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    // not on a free cell
    QTest::mouseClick(planejador.viewport(), Qt::RightButton, {}, celula(2, "11:00"));
    // The count stays at 1, so the second right click did not announce a menu.
    EXPECT_EQ(abrindo.count(), 1);
}

TEST_F(PlanejadorTest, TecladoMoveCursorSelecaoEDias)
{
    QSignalSpy duploCelula(&planejador, &TPlanejadorDia::celulaDuploClique);
    QSignalSpy navegou(&planejador, &TPlanejadorDia::navegou);
    planejador.setFocus();
    planejador.posicionaCursor(segunda, 17); // 08:30, free
    QTest::keyClick(&planejador, Qt::Key_Down);
    EXPECT_EQ(planejador.celulaCursor(), 18);
    EXPECT_EQ(planejador.itemSelecionado(), 0); // 09:00 holds the first item
    QTest::keyClick(&planejador, Qt::Key_Down);
    // Cell 19 belongs to both overlapping items, and the selection stays with the first one.
    EXPECT_EQ(planejador.itemSelecionado(), 0); // 09:30: the first lane wins
    // Two steps lead to cell 21. The first lands on 10:00, where just the second item still runs;
    // the second lands on 10:30, which is that item's end and no longer part of it.
    QTest::keyClick(&planejador, Qt::Key_Down);
    QTest::keyClick(&planejador, Qt::Key_Down);
    EXPECT_EQ(planejador.itemSelecionado(), -1); // 10:30: past both

    // Tab walks the items in time order
    QTest::keyClick(&planejador, Qt::Key_Tab);
    EXPECT_EQ(planejador.itemSelecionado(), 0);
    QTest::keyClick(&planejador, Qt::Key_Tab);
    EXPECT_EQ(planejador.itemSelecionado(), 1);
    QTest::keyClick(&planejador, Qt::Key_Tab);
    EXPECT_EQ(planejador.itemSelecionado(), 2);
    // The cursor follows the selection to the item's day and start: 14:00 is 840 minutes, which is
    // cell 28.
    EXPECT_EQ(planejador.diaCursor(), segunda.addDays(1));
    EXPECT_EQ(planejador.celulaCursor(), 28);
    QTest::keyClick(&planejador, Qt::Key_Backtab);
    EXPECT_EQ(planejador.itemSelecionado(), 1);

    // Enter on a free cell proposes its time
    planejador.posicionaCursor(segunda.addDays(2), 39);
    QTest::keyClick(&planejador, Qt::Key_Return);
    ASSERT_EQ(duploCelula.count(), 1);
    // Cell 39 is 1170 minutes after midnight, so 19:30.
    EXPECT_EQ(duploCelula.at(0).at(0).toDateTime(), QDateTime(segunda.addDays(2), QTime(19, 30)));

    // past the last day the days page forward, and back
    QTest::keyClick(&planejador, Qt::Key_Right);
    ASSERT_EQ(navegou.count(), 1);
    // True means that the days moved forward.
    EXPECT_TRUE(navegou.at(0).at(0).toBool());
    EXPECT_EQ(planejador.primeiroDia(), segunda.addDays(3));
    EXPECT_EQ(planejador.diaCursor(), segunda.addDays(3));
    QTest::keyClick(&planejador, Qt::Key_Left);
    EXPECT_EQ(planejador.primeiroDia(), segunda);
    EXPECT_EQ(planejador.diaCursor(), segunda.addDays(2));
    QTest::keyClick(&planejador, Qt::Key_End);
    // End goes to the last cell of the day, 23:30.
    EXPECT_EQ(planejador.celulaCursor(), 47);
}

TEST_F(PlanejadorTest, NovaListaMantemOItemSelecionadoPelaChave)
{
    planejador.selecionaItem(2);
    // The spy is created after the selection, so its count covers just the changes caused by the
    // new lists.
    QSignalSpy selecao(&planejador, &TPlanejadorDia::itemSelecionadoAlterado);
    planejador.setItens({item(3, segunda.addDays(1), "14:00", "15:00"), item(1, segunda, "09:00", "10:00")});
    // The item with key 3 moves from position 2 to position 0 and stays selected. The next list no
    // longer contains it, which leaves nothing selected.
    EXPECT_EQ(planejador.itemSelecionado(), 0);
    EXPECT_EQ(planejador.item(0)->Chave, 3);
    planejador.setItens({item(1, segunda, "09:00", "10:00")});
    EXPECT_EQ(planejador.itemSelecionado(), -1);
    // One signal for the move from 2 to 0 and one for the loss of the item; a changed position is
    // reported even though the item is the same.
    EXPECT_EQ(selecao.count(), 2);
    // and a 15-minute step keeps the same time in view
    planejador.setPassoMinutos(15);
    // With 15-minute cells, cell 37 is 555 minutes, or 09:15, inside the remaining item from 09:00
    // to 10:00.
    EXPECT_EQ(planejador.itemEm(planejador.retanguloCelula(segunda, 37).center()), 0); // 09:15
}

TEST(CalendarioDias, SelecionaUmaSequenciaDeDias)
{
    TCalendarioDias calendario;
    calendario.show();
    QSignalSpy alterados(&calendario, &TCalendarioDias::diasSelecionadosAlterados);
    calendario.selecionaDias(QDate(2024, 6, 10), 3);
    EXPECT_EQ(calendario.primeiroDiaSelecionado(), QDate(2024, 6, 10));
    EXPECT_EQ(calendario.diasSelecionados(), 3);
    EXPECT_EQ(calendario.monthShown(), 6);

    // Shift and the arrows stretch the run from the day first chosen; an arrow alone starts again
    auto* tabela = calendario.findChild<QTableView*>();
    ASSERT_TRUE(tabela);
    tabela->setFocus();
    calendario.selecionaDias(QDate(2024, 6, 28), 1);
    // Three steps from 28 June pass the 29th and 30th and end on 1 July, so the run has to
    // continue across the change of month.
    QTest::keyClick(tabela, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(tabela, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(tabela, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(calendario.primeiroDiaSelecionado(), QDate(2024, 6, 28));
    EXPECT_EQ(calendario.ultimoDiaSelecionado(), QDate(2024, 7, 1));
    // Without Shift the step starts from the moving end, 1 July, and selects 2 July alone.
    QTest::keyClick(tabela, Qt::Key_Right);
    EXPECT_EQ(calendario.diasSelecionados(), 1);
    EXPECT_EQ(calendario.primeiroDiaSelecionado(), QDate(2024, 7, 2));
    // A lower bound, so additional notifications do not fail the test.
    EXPECT_GE(alterados.count(), 4);

    calendario.setDiasMarcados({QDate(2024, 7, 3)});
    EXPECT_TRUE(calendario.marcado(QDate(2024, 7, 3)));
    // 2 July is selected but not marked: marks and selection are separate.
    EXPECT_FALSE(calendario.marcado(QDate(2024, 7, 2)));
}

} // namespace

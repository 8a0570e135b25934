// The order query's data: its situation macro, its rows and totals, the stock queries' condition.

#include "PedidoVendaFixture.h"

#include "Query.h"
#include "uConsultaPedidoVenda.h"

#include <gtest/gtest.h>

namespace {

// Checks the order search at two levels: the functions that turn ticked situations and chosen ids
// into SQL conditions, and the query object run against five seeded orders. linhas() runs one
// filter and flattens each returned row into a string of number, status, payment condition and
// total. The fixture tests vary the filter or the user and compare whole lists, so the order of
// the rows is part of what is checked.
TEST(MacroStatusPedido, TickedSituationsInTheOrderOfTheList)
{
    struct Caso {
        QList<bool> marcados;
        const char* esperado;
    };
    // Position in the list picks the letter: A, N, F, C, X, B. Ticks at positions 2 and 4 give 'F'
    // and 'X'. A list shorter than six is accepted, no tick gives no condition, and six ticks
    // still give the full IN list.
    const Caso casos[] = {
        {{}, ""},
        {{false, false, false, false, false, false}, ""},
        {{true}, " AND A.STATUS IN ('A')"},
        {{true, true, false, false, false, false}, " AND A.STATUS IN ('A', 'N')"},
        {{false, false, true, false, true, false}, " AND A.STATUS IN ('F', 'X')"},
        {{false, false, false, true, false, true}, " AND A.STATUS IN ('C', 'B')"},
        {{true, true, true, true, true, true}, " AND A.STATUS IN ('A', 'N', 'F', 'C', 'X', 'B')"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MacroStatusPedido(c.marcados), QString::fromLatin1(c.esperado));
    QStringList legendas;
    for (const TSituacaoPedido& s : SituacoesPedido())
        legendas << QString::fromUtf8(s.Legenda);
    // The captions must stand in the same order as the letters above, because a tick is matched to
    // its situation by position alone.
    EXPECT_EQ(legendas, (QStringList{"Abertos", "Em análise", "Finalizados", "Cancelados", "Finalizados (Neutros)",
                                     "Bloqueados"}));
}

TEST(CondicaoEstoque, OnlyTheChosenFilters)
{
    // Both 0 and -1 mean that nothing was chosen, so (1, -1, 7, 0) yields just the first and third
    // conditions. The trailing space is part of the expected text.
    EXPECT_EQ(CondicaoEstoque(0, 0, 0, 0), "");
    EXPECT_EQ(CondicaoEstoque(1, -1, 7, 0), "AND (TPE.CODTIPOEQUIP = 1) AND (MDO.ID = 7) ");
    EXPECT_EQ(CondicaoEstoque(0, 2, 0, 9), "AND (MAR.ID = 2) AND (MVE.CODMODVERSAO = 9) ");
}

// Orders 1 (open, seller 1), 2 (blocked, seller 2), 3 (cancelled), 4 (no items), 5 (closed, an item
// whose interest is lost beside a live one).
class ConsultaPedidoTest : public PedidoTest {
protected:
    void SetUp() override
    {
        PedidoTest::SetUp();
        if (HasFatalFailure())
            return;
        // Order 3 has STATUS 'A' like order 1, so its absence from the results cannot come from
        // the status; CANCELADO 'S' sets it apart.
        exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, CODVENDEDOR, CODEMP, STATUS, "
             "CANCELADO, CONDPGTO) VALUES "
             "(1, CURDATE(), CURTIME(), 100, 1, 10, 'A', 'N', 'V'), (2, CURDATE(), CURTIME(), 101, 2, 20, 'B', 'N', 'F'), "
             "(3, CURDATE(), CURTIME(), 100, 1, 10, 'A', 'S', 'V'), (4, CURDATE(), CURTIME(), 100, 1, 10, 'A', 'N', 'V'), "
             "(5, CURDATE(), CURTIME(), 100, 1, 10, 'F', 'N', 'C')");
        interesse(501, 100);
        // With interest 501 at 'N', item 52 and its 1000.00 must stay out of order 5's total.
        exec("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'N' WHERE CODIGO = 501");
        exec("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODMODELO, CODMODVERSAO, QUANTIDADE, VALOR, "
             "CODINTERESSE) VALUES (11, 1, 1, 1, 2, 100.00, NULL), (21, 2, 1, 1, 1, 50.00, NULL), "
             "(31, 3, 1, 1, 1, 10.00, NULL), (51, 5, 1, 1, 1, 70.00, 500), (52, 5, 1, 1, 1, 1000.00, 501)");
        consulta = std::make_unique<TdmConsultaPedidoVenda>(nullptr, conexoes->MyConnection1());
    }
    QStringList linhas(const TFiltroConsultaPedido& f)
    {
        // The loop leaves the cursor past the last row, so a caller that wants the items of one
        // order has to locate it afterwards.
        consulta->Pesquisa(f);
        QStringList r;
        corvane::db::Query& q = *consulta->qryPedidos;
        for (q.first(); !q.eof(); q.next())
            r << q.field("CODPEDIDO").asString() + " " + q.field("DESCSTATUS").asString() + " " +
                     q.field("DESCCONDPGTO").asString() + " " + q.field("TOTALPEDIDO").asDecimal().toString();
        return r;
    }
    std::unique_ptr<TdmConsultaPedidoVenda> consulta;
};

TEST_F(ConsultaPedidoTest, ListsLiveOrdersWithItemsAndTotalsOnlyLiveItems)
{
    // Order 1 totals 2 x 100.00 = 200.00; order 5 shows 70.00 and not 1070.00.
    EXPECT_EQ(linhas({}), (QStringList{"1 Aberto À Vista 200.00", "2 Bloqueado Financiado 50.00",
                                       "5 Finalizado Consórcio 70.00"}));
    TFiltroConsultaPedido f;
    f.Situacoes = {true, false, false, false, false, true};
    EXPECT_EQ(linhas(f), (QStringList{"1 Aberto À Vista 200.00", "2 Bloqueado Financiado 50.00"}));
    f.CodCli = 100;
    EXPECT_EQ(linhas(f), (QStringList{"1 Aberto À Vista 200.00"}));
    f = {};
    // The seeded orders are dated today, so a period starting tomorrow finds none.
    f.DataInicial = QDate::currentDate().addDays(1);
    EXPECT_TRUE(linhas(f).isEmpty());
    // the items follow the current order
    linhas({});
    consulta->qryPedidos->locate("CODPEDIDO", 5);
    // The item with the lost interest is still listed, although the total leaves it out.
    EXPECT_EQ(consulta->qryItens->recordCount(), 2);
}

TEST_F(ConsultaPedidoTest, APlainUserSeesTheOrdersOfCustomersOfItsSellersOnly)
{
    entraComo(2);
    // Order 2, of customer 101 and seller 2, drops out for this user.
    EXPECT_EQ(linhas({}), (QStringList{"1 Aberto À Vista 200.00", "5 Finalizado Consórcio 70.00"}));
    TFiltroConsultaPedido f;
    f.TodosEmpenhos = false;
    f.Empenho = QStringLiteral("A");
    exec("UPDATE TABPEDIDOVENDA SET EMPENHOVENDEDOR = 'A' WHERE CODPEDIDO = 5");
    EXPECT_EQ(linhas(f), (QStringList{"5 Finalizado Consórcio 70.00"}));
}

} // namespace

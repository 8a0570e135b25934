// The stock actions of a sales-order item: which are offered, the link colours, and the links to
// purchase requests and stock units.

#include "PedidoVendaFixture.h"

#include "FuncoesMensagem.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"

#include <QSqlDatabase>

#include <atomic>
#include <barrier>
#include <thread>

#include <gtest/gtest.h>

namespace {

using corvane::db::Transaction;

// Each row pairs an item state with the whole set of actions expected for it, and the two are
// compared as one value. No database is involved, because AcoesEstoqueItem decides from the state
// struct alone.
TEST(AcoesEstoqueItem, VisibilityFollowsStockControlOrderStateLinksAndSwitches)
{
    struct Caso {
        const char* nome;
        TEstadoItemEstoque e;
        TAcoesEstoque esperado;
    };
    // The last argument fills the three trailing members of the state at once, so the table
    // exercises the switches either all on or all off. Rows that leave it out have them on.
    const auto estado = [](bool estoque, const char* pedido, const char* interesse, bool produto, bool sc,
                           bool chaves = true) {
        return TEstadoItemEstoque{estoque, QString::fromLatin1(pedido), QString::fromLatin1(interesse), produto, sc,
                                  chaves, chaves, chaves};
    };
    // submenu, disponibilidade, criar SC, vincular SC, desvincular SC, vincular produto, desvincular
    // produto, posição, e-mail
    const auto acoes = [](bool sub, bool cria, bool vsc, bool dsc, bool vp, bool dp, bool pos, bool email) {
        // Eight arguments fill nine members: sub is used twice because the submenu and the
        // availability action are expected to appear together.
        return TAcoesEstoque{sub, sub, cria, vsc, dsc, vp, dp, pos, email};
    };
    // Neighbouring rows differ in few inputs, so a failure points at one rule. With a product
    // linked, moving the interest from A to C removes the product unlinking but keeps the e-mail,
    // and moving it to N removes everything. An order in state B loses the submenu yet keeps the
    // e-mail, while F and C lose both.
    const Caso casos[] = {
        {"livre", estado(true, "A", "A", false, false), acoes(true, true, true, false, true, false, false, false)},
        {"em analise", estado(true, "N", "Q", false, false), acoes(true, true, true, false, true, false, false, false)},
        {"sem chaves", estado(true, "A", "A", false, false, false), acoes(true, false, false, false, false, false, false, false)},
        {"com SC", estado(true, "A", "A", false, true), acoes(true, false, false, true, false, false, true, false)},
        {"com produto", estado(true, "A", "A", true, false), acoes(true, false, false, false, false, true, false, true)},
        {"produto e interesse concluido", estado(true, "A", "C", true, false),
         acoes(true, false, false, false, false, false, false, true)},
        {"interesse perdido", estado(true, "A", "N", true, false), acoes(false, false, false, false, false, false, false, false)},
        {"bloqueado", estado(true, "B", "A", true, false), acoes(false, false, false, false, false, false, false, true)},
        {"fechado", estado(true, "F", "C", true, false), acoes(false, false, false, false, false, false, false, false)},
        {"cancelado", estado(true, "C", "A", true, false), acoes(false, false, false, false, false, false, false, false)},
        {"sem controle", estado(false, "A", "A", true, false), acoes(false, false, false, false, false, false, false, true)},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row name in
    // the message tells which one failed.
    for (const Caso& c : casos)
        EXPECT_TRUE(AcoesEstoqueItem(c.e) == c.esperado) << c.nome;
}

TEST(CorItem, OnlineFromTheItemOnATerminalFromItsOfflineRow)
{
    EXPECT_EQ(CorItemHex(TCorItem::Produto), "#B0D8FF");
    EXPECT_EQ(CorItemHex(TCorItem::Solicitacao), "#93FF93");
    EXPECT_EQ(CorItemHex(TCorItem::OrdemCompra), "#FFBC79");
    EXPECT_EQ(CorItemHex(TCorItem::Perdido), "#FF4422");
    // No link gives an empty string, not a default colour.
    EXPECT_EQ(CorItemHex(TCorItem::Nenhuma), "");
    struct Online {
        bool estoque, produto;
        const char* itemSC;
        const char* interesse;
        TCorItem cor;
    };
    // The rows fix the precedence: a linked product wins over the request status, and AB or OC
    // wins over a lost interest. Thus OC with interest N is still the purchase-order colour, and N
    // shows as lost only when the status is empty. Without stock control even a linked product
    // gives no colour.
    const Online online[] = {
        {true, true, "AB", "N", TCorItem::Produto},   {true, false, "AB", "A", TCorItem::Solicitacao},
        {true, false, "OC", "N", TCorItem::OrdemCompra}, {true, false, "", "N", TCorItem::Perdido},
        {true, false, "CA", "A", TCorItem::Nenhuma},  {false, true, "AB", "N", TCorItem::Nenhuma},
    };
    for (const Online& c : online)
        EXPECT_EQ(CorItemOnline(c.estoque, c.produto, QString::fromLatin1(c.itemSC), QString::fromLatin1(c.interesse)),
                  c.cor)
            << c.itemSC << " " << c.interesse;
    struct Terminal {
        // An empty optional means the item has no offline row, which differs from a row whose
        // links are all zero.
        std::optional<TLinhaEstoqueOffline> linha;
        const char* interesse;
        TCorItem cor;
    };
    // The first non-zero value decides, from left to right: {7, 3, 2} is a product, {0, 3, 2} a
    // purchase order, {0, 0, 2} a request. With all three at zero a lost interest shows, but with
    // no row at all the same interest N gives no colour.
    const Terminal terminal[] = {
        {TLinhaEstoqueOffline{7, 3, 2}, "N", TCorItem::Produto},
        {TLinhaEstoqueOffline{0, 3, 2}, "A", TCorItem::OrdemCompra},
        {TLinhaEstoqueOffline{0, 0, 2}, "A", TCorItem::Solicitacao},
        {TLinhaEstoqueOffline{0, 0, 0}, "N", TCorItem::Perdido},
        {TLinhaEstoqueOffline{0, 0, 0}, "A", TCorItem::Nenhuma},
        {std::nullopt, "N", TCorItem::Nenhuma},
    };
    for (const Terminal& c : terminal)
        EXPECT_EQ(CorItemTerminal(true, c.linha, QString::fromLatin1(c.interesse)), c.cor) << c.interesse;
}

// An order of customer 100 with items A (interest 500) and B (interest 501); units 1 and 2 of
// model 1 version 1 in company 10, one available each.
class VinculoTest : public PedidoTest {
protected:
    void SetUp() override
    {
        PedidoTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before the connection and modules are used.
        if (HasFatalFailure())
            return;
        gControlaEstoque = true;
        exec("INSERT INTO TabEstGrupoProdutos (codgrupoProduto, descricao) VALUES (1, 'TRATORES')");
        exec("INSERT INTO TabEstTipoIdUnico (codIdentificadorUnico, descricao, tamanho) VALUES (1, 'Chassi', 17)");
        // Both units are physically in company 20 while their stock rows below belong to company
        // 10. That difference is what makes a location move visible in the tests.
        exec("INSERT INTO TABESTPRODUTOS (codproduto, descricao, codgrupoProduto, codmodelo, CODMODVERSAO, "
             "codIdentificadorUnico, codIdentUnica, CODEMPFISICO) VALUES (1, 'VT 6150 CAB', 1, 1, 1, 1, 'CH1', 20), "
             "(2, 'VT 6150 CAB', 1, 1, 1, 1, 'CH2', 20)");
        exec("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel, reservada) VALUES (1, 10, 1, 0), "
             "(2, 10, 1, 0)");
        // The interest has to exist before NovoItemPedido refers to it for the second item.
        interesse(501, 100);
        pedido = pedidoComItem();
        dm->NovoItemPedido(pedido, 501, 1, 2026, dinheiro("99000.00"));
        // Reloading brings both items into qryItem, so their generated keys can be read in row
        // order.
        dm->CarregaPedidoVenda(pedido, false);
        dm->qryItem->first();
        itemA = dm->qryItem->field("CODITEMPEDIDO").asInt();
        dm->qryItem->next();
        itemB = dm->qryItem->field("CODITEMPEDIDO").asInt();
        // Tests start with item A current; the link actions work on the current row of qryItem.
        dm->qryItem->first();
    }
    // request 900 serving both items, with items 901 (A) and 902 (B)
    void solicitacaoDosDois()
    {
        exec(QStringLiteral("INSERT INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, status, CODEMP, "
                            "CODVENDEDOR, codpedido, codcli) VALUES (900, NOW(), 'AB', 10, 1, %1, 100)")
                 .arg(pedido));
        exec(QStringLiteral("INSERT INTO TABESTITENSSOLICITACAOCOMPRAS (coditenSolicitacaoCompras, codSolicitacaoCompras, "
                            "quantidade, status, codmodelo, CODMODVERSAO, CODITEMPEDIDO) VALUES "
                            "(901, 900, 1, 'AB', 1, 1, %1), (902, 900, 1, 'AB', 1, 1, %2)")
                 .arg(itemA)
                 .arg(itemB));
        // There is no WHERE clause, so the offline rows of both items point at request 900.
        exec("UPDATE TABESTESTOQUEOFFLINE SET CODSOLCOMPRA = 900");
        // The request was written with plain SQL, so the module has to load the order again to see
        // the links.
        dm->CarregaPedidoVenda(pedido, false);
    }
    QString situacaoSC() const
    {
        // Sums up request 900 in one string: its status, its order, then status and link of each
        // item in key order. IFNULL is needed because CONCAT returns NULL when one argument is
        // NULL. An open request of order 5 with both items linked reads "AB 5 AB:1,AB:1";
        // cancelled and unlinked it reads "CA - CA:-,CA:-".
        return texto("SELECT CONCAT(S.status, ' ', IFNULL(S.codpedido, '-'), ' ', GROUP_CONCAT(CONCAT(I.status, ':', "
                     "IFNULL(I.CODITEMPEDIDO > 0, '-')) ORDER BY I.coditenSolicitacaoCompras)) FROM "
                     "TABESTSOLICITACAOCOMPRAS S JOIN TABESTITENSSOLICITACAOCOMPRAS I ON I.codSolicitacaoCompras = "
                     "S.codSolicitacaoCompras WHERE S.codSolicitacaoCompras = 900 GROUP BY S.codSolicitacaoCompras");
    }
    // The keys are generated by the database, so tests compare against these values and not
    // against literals.
    int pedido = 0, itemA = 0, itemB = 0;
};

TEST_F(VinculoTest, UnlinkingAllItemsCancelsTheRequestInOneTransaction)
{
    solicitacaoDosDois();
    // Answers are queued before the call and used in the order the questions are asked, so these
    // two lines must not be swapped.
    mensagens.answer(true); // all items
    mensagens.answer(true); // cancel the request
    dm->desvincularSC();
    EXPECT_EQ(situacaoSC(), "CA - CA:-,CA:-");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABESTESTOQUEOFFLINE WHERE CODSOLCOMPRA <> 0").toInt(), 0);
}

TEST_F(VinculoTest, OneFailureRollsTheWholeUnlinkBack)
{
    solicitacaoDosDois();
    // The trigger rejects only the cancellation of item 902. If item 901 has already been changed
    // by then, that change must be undone too, which is what shows that both share a transaction.
    exec("CREATE TRIGGER TESTE_FALHA_CI BEFORE UPDATE ON TABESTITENSSOLICITACAOCOMPRAS FOR EACH ROW "
         "BEGIN IF NEW.status = 'CA' AND OLD.coditenSolicitacaoCompras = 902 THEN "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha simulada'; END IF; END");
    mensagens.answer(true);
    mensagens.answer(true);
    dm->desvincularSC();
    // The request is as it was before the call: open, tied to the order and with both items
    // linked.
    EXPECT_EQ(situacaoSC(), QStringLiteral("AB %1 AB:1,AB:1").arg(pedido));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABESTESTOQUEOFFLINE WHERE CODSOLCOMPRA = 900").toInt(), 2);
    const auto erros = mensagens.ofKind(TipoMensagem::Erro);
    // ASSERT is needed here because first() must not be called on an empty list.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().texto.startsWith("Remoção de vínculo de todos os itens de pedido e SC")) << erros.first().texto.toStdString();
    // The message carries the database's own error text after the heading, so the cause reaches
    // the user.
    EXPECT_TRUE(erros.first().texto.contains("falha simulada"));
}

TEST_F(VinculoTest, AnItemServedAloneIsUnlinkedByItselfAndItsOpenRequestItemMayBeCancelled)
{
    solicitacaoDosDois();
    // With item 902 detached, the request serves just item A of this order, which leads to the
    // single-item path instead of the question about all items.
    exec(QStringLiteral("UPDATE TABESTITENSSOLICITACAOCOMPRAS SET CODITEMPEDIDO = NULL WHERE coditenSolicitacaoCompras = 902"));
    dm->CarregaPedidoVenda(pedido, false);
    mensagens.answer(true); // unlink
    mensagens.answer(true); // cancel its request item
    dm->desvincularSC();
    // The request loses its order but stays open, because item 902 was not cancelled with 901.
    EXPECT_EQ(situacaoSC(), "AB - CA:-,AB:-");
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Confirmacao).size(), 2);
}

TEST_F(VinculoTest, TheRequestListOffersOnlyFreeSingleItemRequestsOfTheItemsModelAndVersion)
{
    exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO) VALUES (2, 1, 'ROPS')");
    // Only request 10 qualifies. Request 11 has two items, 12 belongs to order 77, 13 asks for
    // version 2 through its item, and 14 is cancelled.
    exec("INSERT INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, status, CODEMP, CODVENDEDOR, "
         "codpedido) VALUES (10, NOW(), 'AB', 10, 1, NULL), (11, NOW(), 'AB', 10, 1, NULL), "
         "(12, NOW(), 'AB', 10, 1, 77), (13, NOW(), 'AB', 10, 1, NULL), (14, NOW(), 'CA', 10, 1, NULL)");
    exec("INSERT INTO TABESTITENSSOLICITACAOCOMPRAS (coditenSolicitacaoCompras, codSolicitacaoCompras, quantidade, "
         "status, codmodelo, CODMODVERSAO) VALUES (1, 10, 1, 'AB', 1, 1), (2, 11, 1, 'AB', 1, 1), (3, 11, 1, 'AB', 1, 1), "
         "(4, 12, 1, 'AB', 1, 1), (5, 13, 1, 'AB', 1, 2), (6, 14, 1, 'AB', 1, 1)");
    dm->AbreSolicitacoesDisponiveis();
    ASSERT_EQ(dm->qrySelecionaSC->recordCount(), 1);
    EXPECT_EQ(dm->qrySelecionaSC->field("codSolicitacaoCompras").asInt(), 10);

    // The current set of screens is copied and one callback replaced, so the others keep working.
    // Returning true accepts the row the list stands on, here the only one.
    TTelasPedidoVenda t = TelasPedidoVenda();
    t.SelecionaSC = [](corvane::db::Query&) { return true; };
    DefineTelasPedidoVenda(t);
    mensagens.answer(true);
    dm->vincularSC();
    // Comparisons yield 1 in SQL, so "1 1" means the request has this order and its item has item
    // A.
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT(S.codpedido = %1, ' ', I.CODITEMPEDIDO = %2) FROM "
                                   "TABESTSOLICITACAOCOMPRAS S JOIN TABESTITENSSOLICITACAOCOMPRAS I ON "
                                   "I.codSolicitacaoCompras = S.codSolicitacaoCompras WHERE S.codSolicitacaoCompras = 10")
                        .arg(pedido)
                        .arg(itemA)),
              "1 1");
    EXPECT_EQ(dm->CorItemAtual(), TCorItem::Solicitacao);
    EXPECT_EQ(dm->AcoesEstoqueItemAtual().DesvincularSC, false); // the switches are off for this user
}

TEST_F(VinculoTest, ARequestIsCreatedForTheItemAndShownInTheRequestColour)
{
    mensagens.answer(true);
    dm->criarSolicitacaoCompra();
    // The new request's key is not known here, so it is found through the item it was created for.
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT(S.status, ' ', S.codpedido = %1, ' ', S.CODEMP, ' ', I.status) FROM "
                                   "TABESTSOLICITACAOCOMPRAS S JOIN TABESTITENSSOLICITACAOCOMPRAS I ON "
                                   "I.codSolicitacaoCompras = S.codSolicitacaoCompras WHERE I.CODITEMPEDIDO = %2")
                        .arg(pedido)
                        .arg(itemA)),
              "AB 1 10 AB");
    // The same item must still be current after the request is created, or the colour check below
    // would be about another row.
    EXPECT_EQ(dm->qryItem->field("CODITEMPEDIDO").asInt(), itemA);
    EXPECT_EQ(dm->CorItemAtual(), TCorItem::Solicitacao);
}

TEST_F(VinculoTest, TakingAUnitMovesItsLocationWithTheReservationAndUnlinkingRestoresIt)
{
    TTelasPedidoVenda t = TelasPedidoVenda();
    // The result of locate doubles as the answer of the screen: true when unit 2 is in the list,
    // and the list is then positioned on it.
    t.SelecionaProduto = [](corvane::db::Query& lista) { return lista.locate("CODIGO", 2); };
    DefineTelasPedidoVenda(t);
    {
        // The transaction is never committed, so leaving the block rolls it back. This shows that
        // vinculaProduto does its writes inside the caller's transaction.
        Transaction tr(conexoes->MyConnection1());
        dm->vinculaProduto(2, true);
        // rolled back: neither the reservation nor the location stay
    }
    EXPECT_EQ(texto("SELECT CONCAT(E.disponivel, ' ', P.CODEMPFISICO) FROM tabestestoqueprodutos E JOIN TABESTPRODUTOS "
                    "P ON P.codproduto = E.codproduto WHERE E.codproduto = 2"),
              "1 20");
    mensagens.answer(true); // move the location
    dm->vincularProduto();
    // Available goes from 1 to 0, reserved from 0 to 1, and the location from company 20 to 10.
    EXPECT_EQ(texto("SELECT CONCAT(E.disponivel, ' ', E.reservada, ' ', P.CODEMPFISICO) FROM tabestestoqueprodutos E "
                    "JOIN TABESTPRODUTOS P ON P.codproduto = E.codproduto WHERE E.codproduto = 2"),
              "0 1 10");
    EXPECT_EQ(dm->CorItemAtual(), TCorItem::Produto);
    mensagens.answer(true);
    dm->desvincularProduto();
    EXPECT_EQ(texto("SELECT CONCAT(disponivel, ' ', reservada) FROM tabestestoqueprodutos WHERE codproduto = 2"), "1 0");
    EXPECT_TRUE(dm->qryItem->field("CODPRODUTO").isNull());
    // Unlinking the unit must leave the item's single offline row in place, neither deleted nor
    // doubled.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TABESTESTOQUEOFFLINE WHERE CODITEMPEDIDO = %1").arg(itemA)).toInt(), 1);
}

TEST_F(VinculoTest, TwoConnectionsTakingTheSameUnitExactlyOneGetsIt)
{
    // Both threads increment these counters, hence the atomics.
    std::atomic<int> sucessos{0};
    std::atomic<int> recusas{0};
    // Holds each thread until both have loaded the order, so neither starts with data read after
    // the other took the unit.
    std::barrier prontos(2);
    auto sessao = [&](int item) {
        const QString nome = QStringLiteral("vinculo%1").arg(item);
        {
            // A Qt connection may be used only in the thread that opened it, so each thread opens
            // its own under a name made from its item. The enclosing block destroys the module and
            // the handle before removeDatabase, which needs the connection to be out of use.
            QSqlDatabase conexao = database->connect(nome);
            TdmPedidoVenda modulo(nullptr, conexao);
            modulo.CarregaPedidoVenda(pedido, false);
            modulo.qryItem->locate(QStringLiteral("CODITEMPEDIDO"), item);
            prontos.arrive_and_wait();
            try {
                Transaction t(conexao);
                modulo.vinculaProduto(1, true);
                // Keeps the transaction open after the unit is taken, so the other thread meets a
                // reservation that is not committed yet.
                corvane::db::execSql(conexao, QStringLiteral("DO SLEEP(0.2)"));
                t.commit();
                ++sucessos;
            } catch (const std::exception&) {
                // The transaction has already been rolled back by unwinding when this runs.
                // Catching here also matters because an exception leaving a thread function ends
                // the process.
                ++recusas;
            }
        }
        QSqlDatabase::removeDatabase(nome);
    };
    std::thread a(sessao, itemA);
    std::thread b(sessao, itemB);
    // Both threads use locals of this test by reference, so they must finish before the counters
    // are read or the test returns.
    a.join();
    b.join();
    EXPECT_EQ(sucessos.load(), 1);
    EXPECT_EQ(recusas.load(), 1);
    // One unit was available, so a double sale would show here as counts other than 0 and 1, or as
    // two items holding product 1 in the next check.
    EXPECT_EQ(texto("SELECT CONCAT(disponivel, ' ', reservada) FROM tabestestoqueprodutos WHERE codproduto = 1"), "0 1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPEDIDOVENDAITEM WHERE CODPRODUTO = 1").toInt(), 1);
}

} // namespace

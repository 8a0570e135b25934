// A sales order made from an open purchase interest in one transaction.

#include "PedidoVendaFixture.h"

#include "FuncoesMensagem.h"
#include "Transaction.h"
#include "uPedidoInteresse.h"

#include <QSqlDatabase>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Runs CriaPedidoDeInteresse against the fixture's database and checks its three results: one
// order with one item for an open interest, 0 and no stored order on a refusal, and a single order
// when two callers want the same interest. linha() builds the list row handed to the call and
// pedidos() counts what was stored. The row lives in memory and goes on describing an open
// interest whatever happens to the table, so refusals have to come from the data read at call time
// and from the version choice.
class PedidoInteresseTest : public PedidoTest {
protected:
    TInteressePedido linha(int codigo = 500) const
    {
        // customer 100's interest as the list shows it, with seller 2 (company 20)
        return TInteressePedido{codigo, 100, 2, 1, 2026, dinheiro("150000.50"), QStringLiteral("C"),
                                QStringLiteral("Quer cabine")};
    }
    int pedidos() const { return scalar("SELECT COUNT(*) FROM TABPEDIDOVENDA").toInt(); }
};

TEST_F(PedidoInteresseTest, MakesOneOrderWithOneItemOfTheInterest)
{
    const int n = CriaPedidoDeInteresse(linha(), conexoes->MyConnection1());
    ASSERT_GT(n, 0);
    // The condition C comes from the row, since the fixture stores interest 500 with TIPOAQUISICAO
    // 'F'. Company 20 is not in the row and follows from seller 2.
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT(P.CODCLI, ' ', P.CODVENDEDOR, ' ', P.CODEMP, ' ', P.CONDPGTO, ' ', "
                                   "P.OBSPEDIDO, ' ', I.CODINTERESSE, ' ', I.CODMODVERSAO, ' ', I.QUANTIDADE, ' ', "
                                   "I.VALOR) FROM TABPEDIDOVENDA P JOIN TABPEDIDOVENDAITEM I ON I.CODPEDIDO = "
                                   "P.CODPEDIDO WHERE P.CODPEDIDO = %1")
                        .arg(n)),
              "100 2 20 C Quer cabine 500 1 1 150000.50");
    EXPECT_TRUE(mensagens.records().isEmpty());
}

TEST_F(PedidoInteresseTest, RefusalsLeaveNothing)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        TipoMensagem tipo;
        const char* mensagem;
    };
    // each case keeps the one before it: their order matters
    const Caso casos[] = {
        {"série não escolhida", [this] { versao.reset(); }, TipoMensagem::Aviso,
         "A criação do pedido de venda foi cancelada pois não foi escolhida uma versão para o modelo correspondente "
         "ao interesse de compra."},
        {"interesse perdido", [this] {
             // Puts back the choice the first case removed, so that this refusal comes from the
             // status 'N' alone.
             versao = TVersaoEscolhida{1, QStringLiteral("CAB"), {}};
             exec("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'N'");
         },
         TipoMensagem::Aviso, "O interesse de compra já possui pedido de venda ou não está mais em aberto."},
        {"sem série", [this] { exec("DELETE FROM TABMODELOVERSAO"); },
         TipoMensagem::Informacao, "Não é possível gerar um pedido. Interesse de compra está sem série."},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        c.prepara();
        EXPECT_EQ(CriaPedidoDeInteresse(linha(), conexoes->MyConnection1()), 0) << c.nome;
        EXPECT_EQ(pedidos(), 0) << c.nome;
        ASSERT_EQ(mensagens.records().size(), 1) << c.nome;
        EXPECT_EQ(mensagens.records().first().tipo, c.tipo) << c.nome;
        EXPECT_EQ(mensagens.records().first().texto, QString::fromUtf8(c.mensagem)) << c.nome;
    }
}

TEST_F(PedidoInteresseTest, TwoManagersFromOneInterestMakeExactlyOneOrder)
{
    // the second manager's list still shows the interest open
    ASSERT_GT(CriaPedidoDeInteresse(linha(), conexoes->MyConnection1()), 0);
    EXPECT_EQ(CriaPedidoDeInteresse(linha(), conexoes->MyConnection1()), 0);
    EXPECT_EQ(pedidos(), 1);

    // at the same time: the second waits on the first's lock and then finds the interest taken
    interesse(501, 100);
    // -1 means the other thread has no answer yet; it is atomic because both threads use it.
    std::atomic<int> disponivel{-1};
    corvane::db::Transaction t(conexoes->MyConnection1());
    // The check takes the lock inside t, which holds it until the commit below.
    ASSERT_TRUE(InteresseDisponivelParaPedido(conexoes->MyConnection1(), 501));
    std::thread outro([&] {
        {
            QSqlDatabase c = database->connect(QStringLiteral("gerente2"));
            corvane::db::Transaction t2(c);
            disponivel = InteresseDisponivelParaPedido(c, 501) ? 1 : 0;
        }
        // The inner block ends first because Qt wants no QSqlDatabase copy left when a connection
        // is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("gerente2"));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // EXPECT rather than ASSERT, since returning with outro still joinable would terminate the
    // program.
    EXPECT_EQ(disponivel.load(), -1); // still waiting
    const int n = dm->NovoPedidoNumerado(100, 2, QStringLiteral("V"), QString(), 0);
    dm->NovoItemPedido(n, 501, 1, 2026, dinheiro("10.00"), *versao);
    // Must come before the join: outro waits for this lock, so joining first would block.
    t.commit();
    outro.join();
    EXPECT_EQ(disponivel.load(), 0);
    // One order from interest 500 above and one from 501.
    EXPECT_EQ(pedidos(), 2);
}

} // namespace

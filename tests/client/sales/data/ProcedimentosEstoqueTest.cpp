// The link procedures between sales-order items, purchase requests, purchase orders and stock,
// called through their unit.

#include "ProcedimentosEstoque.h"

#include "DbError.h"
#include "GeradorSequencial.h"
#include "Transaction.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <barrier>
#include <thread>

#include <gtest/gtest.h>

namespace {

using corvane::db::DbError;
using corvane::test::DatabaseTest;
using Vinculo = ProcedimentosEstoque::Vinculo;

// Seeds a small dealership database and runs ProcedimentosEstoque against it through the
// connection given by db(). The static builders fill a Vinculo for each operation code, the tests
// hand it to LinkPedidoEstoque, and the query helpers fold the touched rows into short strings, so
// one comparison covers several columns. Each test starts from the same rows, and its expected
// strings are worked out from them, so a changed seed value shifts expectations throughout the
// tests.
class ProcedimentosEstoqueTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // companies 1 and 2, seller 1, customer 1; model 1 with version 1; unit 1 in stock in
        // company 1; order 1 of company 1 with items 11 and 12 (model 1, one each) and their
        // offline rows 101 and 102
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'PASSO FUNDO', 'RS')");
        // The inserts run parents first: a city before the companies in it, model and version
        // before the product, the order before its items. A new row has to go after the ones it
        // refers to.
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL, SEGMENTO) "
             "VALUES (1, 'MATRIZ', 'MATRIZ', '1', 1, 'a@b.c', 3), (2, 'FILIAL', 'FILIAL', '2', 1, 'b@b.c', 3)");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP) VALUES (1, 'VENDEDOR', 1)");
        exec("INSERT INTO TABSTATUS (id, descricao, DIASLIM, TIPSTATUS) VALUES (1, 'NOVO', 0, 'C')");
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'TRATOR')");
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'VALTERRA')");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (1, 1, 'VT 6150', 1)");
        exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO) VALUES (1, 1, 'CAB')");
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, CODEMP, CODCIDADE, idStatus) "
             "VALUES (1, 'CLIENTE', 1, 1, 1, 1)");
        exec("INSERT INTO TabEstGrupoProdutos (codgrupoProduto, descricao) VALUES (1, 'TRATORES')");
        exec("INSERT INTO TabEstTipoIdUnico (codIdentificadorUnico, descricao, tamanho) VALUES (1, 'CHASSI', 17)");
        exec("INSERT INTO TABESTPRODUTOS (codproduto, descricao, codgrupoProduto, codmodelo, CODMODVERSAO, "
             "codIdentificadorUnico, codIdentUnica) VALUES (1, 'VT 6150 CAB', 1, 1, 1, 1, 'CH1')");
        // This row is the starting point of the stock checks: estoque() reads "1/0", one unit
        // available and none reserved.
        exec("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel, reservada) VALUES (1, 1, 1, 0)");
        exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, CODVENDEDOR, CODEMP) "
             "VALUES (1, CURDATE(), CURTIME(), 1, 1, 1)");
        exec("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODMODELO, CODMODVERSAO, QUANTIDADE) "
             "VALUES (11, 1, 1, 1, 1), (12, 1, 1, 1, 1)");
        // The link columns start at 0 and not NULL. CONCAT gives NULL as soon as one argument is
        // NULL, so offline() can only show the whole row while each of these columns holds a
        // value.
        exec("INSERT INTO TABESTESTOQUEOFFLINE (CODESTOFF, CODITEMPEDIDO, IDMODELO, CODMODVERSAO, CODSOLCOMPRA, "
             "CODORDCOMPRA, CODPRODUTO, CODEMP) VALUES (101, 11, 1, 1, 0, 0, 0, 0), (102, 12, 1, 1, 0, 0, 0, 0)");
        procs = std::make_unique<ProcedimentosEstoque>(db());
    }
    void TearDown() override
    {
        // procs was built on db(), so it is released before the base class tears its part down.
        procs.reset();
        DatabaseTest::TearDown();
    }

    // Builds a "VP" link, which reserves stock of a product for an item of order 1. Company 1 is
    // the one asked for, though the unit may come from another company when company 1 has none.
    static Vinculo reserva(int item, int produto = 1, int qtd = 1)
    {
        Vinculo v;
        v.Operacao = QStringLiteral("VP");
        v.CodUsu = 1;
        v.CodPedido = 1;
        v.CodItemPed = item;
        v.CodProduto = produto;
        v.Qtd = qtd;
        v.CodEmp = 1;
        return v;
    }
    // Builds a "DP" link, the reverse of reserva() for the same product, quantity and company. The
    // request fields are zeroed, so the procedure has to find the item's purchase request by
    // itself. novaChaveOffline becomes the key of the offline row that replaces the item's present
    // one.
    static Vinculo liberacao(int item, int novaChaveOffline)
    {
        Vinculo v = reserva(item);
        v.Operacao = QStringLiteral("DP");
        v.CodSC = 0;
        v.CodItemSC = 0;
        v.CodOffline = novaChaveOffline;
        return v;
    }
    // Builds a "DS" link, which detaches one order item from a purchase request. Only the request
    // and the order item are named; the request's own item is left unset.
    static Vinculo desvinculoSC(int sc, int item)
    {
        Vinculo v;
        v.Operacao = QStringLiteral("DS");
        v.CodUsu = 1;
        v.CodSC = sc;
        v.CodPedido = 1;
        v.CodItemPed = item;
        return v;
    }
    // Builds a "VS" link from the same base as desvinculoSC(), adding the request item to tie and
    // the company, seller and customer of the order.
    Vinculo vinculoSC(int sc, int itemSc, int item) const
    {
        Vinculo v = desvinculoSC(sc, item);
        v.Operacao = QStringLiteral("VS");
        v.CodItemSC = itemSc;
        v.CodEmp = 1;
        v.CodVendedor = 1;
        v.CodCli = 1;
        return v;
    }
    // Returns product 1's stock in one company as "available/reserved". Reserving one unit turns
    // "1/0" into "0/1": the sum stays the same until a sale takes the unit out.
    QString estoque(int empresa = 1) const
    {
        return scalar(QString("SELECT CONCAT(disponivel, '/', reservada) FROM tabestestoqueprodutos "
                              "WHERE codproduto = 1 AND CODEMP = %1").arg(empresa)).toString();
    }
    // Returns the raw QVariant so that a test can tell NULL, no unit held, from a product code;
    // toInt() alone would turn both NULL and 0 into 0.
    QVariant produtoDoItem(int item) const
    {
        return scalar(QString("SELECT CODPRODUTO FROM TABPEDIDOVENDAITEM WHERE CODITEMPEDIDO = %1").arg(item));
    }
    // Returns the item's offline row as "key:request/purchase order/product/company".
    // "101:500/0/1/1" is row 101 tied to request 500, with no purchase order, holding product 1 of
    // company 1. The key comes first so that a replaced row shows up as well as a changed one.
    QString offline(int item) const
    {
        return scalar(QString("SELECT CONCAT(CODESTOFF, ':', CODSOLCOMPRA, '/', CODORDCOMPRA, '/', CODPRODUTO, '/', "
                              "CODEMP) FROM TABESTESTOQUEOFFLINE WHERE CODITEMPEDIDO = %1").arg(item)).toString();
    }
    // Prefers the server's text of a DbError, where the tests look for the message of the refusal,
    // and falls back to what() for other exceptions.
    static std::string texto(const std::exception& e)
    {
        if (const auto* d = dynamic_cast<const DbError*>(&e))
            return d->serverText().toStdString();
        return e.what();
    }

    std::unique_ptr<ProcedimentosEstoque> procs;
};

TEST_F(ProcedimentosEstoqueTest, ReservingThenReleasingRestoresQuantitiesAndLinks)
{
    // The call returns the request key it was handed, 500; 600 is the key for the request's item.
    EXPECT_EQ(procs->CriaSCPeloPv(1, 1, 11, 500, 600), 500);
    EXPECT_EQ(offline(11).toStdString(), "101:500/0/0/0");
    procs->LinkPedidoEstoque(reserva(11));
    EXPECT_EQ(estoque().toStdString(), "0/1");
    EXPECT_EQ(produtoDoItem(11).toInt(), 1);
    // Reserving keeps the link to request 500 and adds the product and its company to the same
    // row.
    EXPECT_EQ(offline(11).toStdString(), "101:500/0/1/1");

    // The release names no request, yet both the request item 600 and the header 500 must lose
    // their links to the order.
    procs->LinkPedidoEstoque(liberacao(11, 700));
    EXPECT_EQ(estoque().toStdString(), "1/0");
    EXPECT_TRUE(produtoDoItem(11).isNull());
    EXPECT_TRUE(scalar("SELECT CODITEMPEDIDO FROM TABESTITENSSOLICITACAOCOMPRAS WHERE coditenSolicitacaoCompras = 600")
                    .isNull());
    EXPECT_TRUE(scalar("SELECT codpedido FROM TABESTSOLICITACAOCOMPRAS WHERE codSolicitacaoCompras = 500").isNull());
    EXPECT_EQ(offline(11).toStdString(), "700:0/0/0/0");
    // The new row 700 must replace row 101; a leftover would give the item two offline rows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABESTESTOQUEOFFLINE WHERE CODITEMPEDIDO = 11").toInt(), 1);
}

TEST_F(ProcedimentosEstoqueTest, RequestCreatedForAnItemCarriesTheOrderAndTheSessionUser)
{
    exec("INSERT INTO TABGRPUSUARIO (CODGRPUSU, DESCGRPUSU) VALUES (1, 'G')");
    exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, CODGRPUSU) VALUES (7, 'ANA', 1)");
    // Ties user 7 to the current connection through CONNECTION_ID(). No user is passed to
    // CriaSCPeloPv, so the 7 expected below can only come from this session row.
    exec("INSERT INTO TABLOGACESSO (IDSESSAO, CODUSU, HORASEC_INI, IDCONEXAO) VALUES (1, 7, NOW(), CONNECTION_ID())");
    procs->CriaSCPeloPv(1, 2, 12, 500, 600);
    // The request belongs to company 2, the second argument, although order 1 is of company 1.
    // Seller and customer match those of the order.
    EXPECT_EQ(scalar("SELECT CONCAT(status, '/', CODEMP, '/', CODVENDEDOR, '/', codpedido, '/', codcli, '/', CODUSU) "
                     "FROM TABESTSOLICITACAOCOMPRAS WHERE codSolicitacaoCompras = 500").toString().toStdString(),
              "AB/2/1/1/1/7");
    // Model, version and quantity of the request item equal those of order item 12.
    EXPECT_EQ(scalar("SELECT CONCAT(status, '/', codmodelo, '/', CODMODVERSAO, '/', quantidade, '/', CODITEMPEDIDO) "
                     "FROM TABESTITENSSOLICITACAOCOMPRAS WHERE coditenSolicitacaoCompras = 600").toString().toStdString(),
              "AB/1/1/1/12");
}

// One stock situation, the quantity asked for and the stock expected afterwards.
struct ReservaCase {
    const char* nome;
    const char* estoques; // rows (produto, empresa, disponivel, reservada) replacing the fixture's
    int qtd;
    bool aceita;
    const char* depois; // empresa 1 and empresa 2 as "disp/res|disp/res"
};

class ReservaTest : public ProcedimentosEstoqueTest, public ::testing::WithParamInterface<ReservaCase> {};

// Each case reserves for item 11 from company 1 and checks three things together: whether the call
// was accepted, the stock of both companies, and whether the item now holds the product. A refusal
// must leave all of it as it was.
TEST_P(ReservaTest, ReservesOnlyWhatIsAvailable)
{
    const ReservaCase& c = GetParam();
    // The seed row for product 1 in company 1 has to go first, since the cases insert that pair
    // again.
    exec("DELETE FROM tabestestoqueprodutos");
    exec(QString("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel, reservada) VALUES %1")
             .arg(QString::fromUtf8(c.estoques)));
    // Keeps the item's quantity equal to the quantity being reserved, so the two do not disagree
    // in the case of 2.
    exec(QString("UPDATE TABPEDIDOVENDAITEM SET QUANTIDADE = %1 WHERE CODITEMPEDIDO = 11").arg(c.qtd));
    bool aceitou = true;
    try {
        procs->LinkPedidoEstoque(reserva(11, 1, c.qtd));
    } catch (const DbError& e) {
        aceitou = false;
        // Checking the message tells a refusal for lack of stock from any other database error,
        // which would also arrive as a DbError.
        EXPECT_NE(texto(e).find("disponível"), std::string::npos) << texto(e);
    }
    EXPECT_EQ(aceitou, c.aceita) << c.nome;
    EXPECT_EQ((estoque(1) + "|" + estoque(2)).toStdString(), c.depois) << c.nome;
    EXPECT_EQ(produtoDoItem(11).isNull(), !c.aceita) << c.nome;
}

// In the second case company 1 has nothing available, so the unit comes from company 2, whose
// stock goes from "1/0" to "0/1". In the last case the two companies hold one unit each, but a
// request for 2 is still refused: the quantity must be available in a single company and is not
// added up across them.
INSTANTIATE_TEST_SUITE_P(
    Casos, ReservaTest,
    ::testing::Values(ReservaCase{"disponível na empresa do pedido", "(1, 1, 1, 0), (1, 2, 1, 0)", 1, true, "0/1|1/0"},
                      ReservaCase{"só em outra empresa", "(1, 1, 0, 1), (1, 2, 1, 0)", 1, true, "0/1|0/1"},
                      ReservaCase{"nenhuma empresa tem", "(1, 1, 0, 1), (1, 2, 0, 0)", 1, false, "0/1|0/0"},
                      ReservaCase{"quantidade maior que a disponível", "(1, 1, 1, 0), (1, 2, 1, 0)", 2, false,
                                  "1/0|1/0"}));

TEST_F(ProcedimentosEstoqueTest, AnItemHoldingAUnitCannotReserveAnother)
{
    // With two units available, the second call cannot fail for lack of stock; it fails because
    // item 11 already holds one. The final "1/1" shows that just one unit moved.
    exec("UPDATE tabestestoqueprodutos SET disponivel = 2");
    procs->LinkPedidoEstoque(reserva(11));
    EXPECT_THROW(procs->LinkPedidoEstoque(reserva(11)), DbError);
    EXPECT_EQ(estoque().toStdString(), "1/1");
}

// Two threads, each with its own connection, reserve the single available unit for items 11 and
// 12. The reservation has to lock what it reads, or both could see one unit available and both
// take it.
TEST_F(ProcedimentosEstoqueTest, TwoSessionsReservingTheLastUnitExactlyOneSucceeds)
{
    std::atomic<int> sucessos{0};
    std::atomic<int> recusas{0};
    // Holds both threads until each has its connection, so that the reservations start close
    // together and not one after the other.
    std::barrier prontos(2);
    auto sessao = [&](int item) {
        const QString nome = QStringLiteral("reserva%1").arg(item);
        {
            // The connection is opened inside the thread because Qt lets a connection be used only
            // from the thread that created it. The name carries the item number, which keeps the
            // two apart.
            QSqlDatabase conexao = database->connect(nome);
            ProcedimentosEstoque p(conexao);
            prontos.arrive_and_wait();
            try {
                // An explicit transaction keeps the locks beyond the procedure call, up to the
                // commit after the sleep.
                corvane::db::Transaction t(conexao);
                p.LinkPedidoEstoque(reserva(item));
                // the first holds its locks a moment so that the other one really waits
                QSqlQuery(conexao).exec(QStringLiteral("DO SLEEP(0.2)"));
                t.commit();
                ++sucessos;
            } catch (const DbError&) {
                ++recusas;
            }
        }
        // Called after the inner block closes, since Qt requires that no QSqlDatabase or query
        // still use a connection when it is removed.
        QSqlDatabase::removeDatabase(nome);
    };
    std::thread a(sessao, 11);
    std::thread b(sessao, 12);
    a.join();
    b.join();
    // One success and one refusal, not just one success, proves that the loser was turned down
    // with a DbError and did not pass unnoticed.
    EXPECT_EQ(sucessos.load(), 1);
    EXPECT_EQ(recusas.load(), 1);
    EXPECT_EQ(estoque().toStdString(), "0/1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPEDIDOVENDAITEM WHERE CODPRODUTO = 1").toInt(), 1);
}

TEST_F(ProcedimentosEstoqueTest, UnlinkingARequestKeepsTheOrderWhileAnotherItemIsServed)
{
    // The request starts in company 2 with no order or customer, so the "1/1/1" read after linking
    // shows that the link overwrote the company as well as filling the other two.
    exec("INSERT INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, CODEMP, CODVENDEDOR) "
         "VALUES (500, NOW(), 2, 1)");
    exec("INSERT INTO TABESTITENSSOLICITACAOCOMPRAS (coditenSolicitacaoCompras, codSolicitacaoCompras, codmodelo) "
         "VALUES (600, 500, 1), (601, 500, 1)");
    procs->LinkPedidoEstoque(vinculoSC(500, 600, 11));
    procs->LinkPedidoEstoque(vinculoSC(500, 601, 12));
    EXPECT_EQ(scalar("SELECT CONCAT(codpedido, '/', CODEMP, '/', codcli) FROM TABESTSOLICITACAOCOMPRAS")
                  .toString().toStdString(), "1/1/1");
    EXPECT_EQ(offline(12).toStdString(), "102:500/0/0/0");

    // Detaching item 11 frees request item 600, but 601 still serves item 12, so the header must
    // keep order 1.
    procs->LinkPedidoEstoque(desvinculoSC(500, 11));
    EXPECT_TRUE(scalar("SELECT CODITEMPEDIDO FROM TABESTITENSSOLICITACAOCOMPRAS WHERE coditenSolicitacaoCompras = 600")
                    .isNull());
    EXPECT_EQ(scalar("SELECT codpedido FROM TABESTSOLICITACAOCOMPRAS").toInt(), 1);
    EXPECT_EQ(offline(11).toStdString(), "101:0/0/0/0");

    // With item 12 detached no request item serves the order any more, and only now is the
    // header's order cleared.
    procs->LinkPedidoEstoque(desvinculoSC(500, 12));
    EXPECT_TRUE(scalar("SELECT codpedido FROM TABESTSOLICITACAOCOMPRAS").isNull());
    EXPECT_EQ(offline(12).toStdString(), "102:0/0/0/0");
}

TEST_F(ProcedimentosEstoqueTest, CancellingItemsCancelsTheRequestWithTheLastOne)
{
    exec("INSERT INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, CODEMP, CODVENDEDOR) "
         "VALUES (500, NOW(), 1, 1), (501, NOW(), 1, 1)");
    exec("INSERT INTO TABESTITENSSOLICITACAOCOMPRAS (coditenSolicitacaoCompras, codSolicitacaoCompras, codmodelo) "
         "VALUES (600, 500, 1), (601, 500, 1), (602, 501, 1)");
    // Lists the statuses of requests and request items in key order: 500, 501, 600, 601, 602.
    // "AB,AB,CA,AB,AB" therefore means that only item 600 is cancelled. It works because the
    // request and item keys used here do not overlap.
    const auto situacao = [this] {
        return scalar("SELECT GROUP_CONCAT(S ORDER BY K) FROM (SELECT codSolicitacaoCompras AS K, status AS S FROM "
                      "TABESTSOLICITACAOCOMPRAS UNION ALL SELECT coditenSolicitacaoCompras, status FROM "
                      "TABESTITENSSOLICITACAOCOMPRAS) X").toString().toStdString();
    };
    // "CI" cancels one request item and returns no value; 601 is still open, so request 500 stays
    // "AB".
    EXPECT_FALSE(procs->CtrlSolicitacaoCompras(500, "CI", 600, {}).has_value());
    EXPECT_EQ(situacao(), "AB,AB,CA,AB,AB");
    // 601 was the last open item of request 500, so the header turns to "CA" with it.
    procs->CtrlSolicitacaoCompras(500, "CI", 601, {});
    EXPECT_EQ(situacao(), "CA,AB,CA,CA,AB");
    EXPECT_THROW(procs->CtrlSolicitacaoCompras(501, "CI", 600, {}), DbError); // not an item of 501
    // "CS" cancels a whole request: 501 and its item 602 change in one call, with no item named.
    procs->CtrlSolicitacaoCompras(501, "CS", {}, 1);
    EXPECT_EQ(situacao(), "CA,CA,CA,CA,CA");
}

TEST_F(ProcedimentosEstoqueTest, UnknownOperationsFailAndChangeNothing)
{
    exec("INSERT INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, CODEMP, CODVENDEDOR) "
         "VALUES (500, NOW(), 1, 1)");
    // The link is a valid reservation in everything but its operation code, so the code is the
    // only ground for refusal.
    Vinculo v = reserva(11);
    for (const char* op : {"XX", "", "ZZ"}) {
        v.Operacao = QString::fromLatin1(op);
        try {
            procs->LinkPedidoEstoque(v);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining codes are
            // still tried.
            ADD_FAILURE() << "accepted '" << op << "'";
        } catch (const DbError& e) {
            EXPECT_NE(texto(e).find("desconhecida"), std::string::npos) << texto(e);
        }
        try {
            procs->CtrlSolicitacaoCompras(500, QString::fromLatin1(op), {}, 1);
            ADD_FAILURE() << "accepted '" << op << "'";
        } catch (const DbError& e) {
            EXPECT_NE(texto(e).find("desconhecida"), std::string::npos) << texto(e);
        }
    }
    EXPECT_EQ(estoque().toStdString(), "1/0");
    EXPECT_EQ(scalar("SELECT status FROM TABESTSOLICITACAOCOMPRAS").toString().toStdString(), "AB");
}

// Adds to the base rows what "GO" needs to turn a request into a purchase order: a default status,
// suppliers with price tables, and two requests with open items.
class GeraOrdemTest : public ProcedimentosEstoqueTest {
protected:
    void SetUp() override
    {
        ProcedimentosEstoqueTest::SetUp();
        // Type 'E' with PADRAO 'S' makes this the default status that the order's history row
        // receives; without it the order is refused.
        exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES (2, 'AGUARDANDO', 'E', 'S')");
        exec("INSERT INTO TABESTFORNECEDORES (codfornecedor, nomeFantasia, CNPJ, inscriEstadual, logradouro, CODCIDADE) "
             "VALUES (1, 'CARA', '1', '1', 'RUA', 1), (2, 'BARATO', '2', '2', 'RUA', 1)");
        // The dates are relative to today: tables 1 and 2 are in force, while table 3 ended 30
        // days ago and must not be used for a new order.
        exec("INSERT INTO TABESTTABELAPRECO (codTabelaPreco, codfornecedor, descricao, dataInicioVigencia, "
             "dataFimVigencia) VALUES (1, 1, 'T1', CURDATE() - INTERVAL 1 DAY, CURDATE() + INTERVAL 1 DAY), "
             "(2, 2, 'T2', CURDATE() - INTERVAL 1 DAY, CURDATE() + INTERVAL 1 DAY), "
             "(3, 2, 'VELHA', CURDATE() - INTERVAL 60 DAY, CURDATE() - INTERVAL 30 DAY)");
        // Supplier 2 costs 200000 less 10 percent plus 500, that is 180500, against 300000 at
        // supplier 1. The 100000 of the expired table is lower than both, so choosing it would
        // show that the dates were ignored.
        exec("INSERT INTO TABESTITENSTABELAPRECO (iditemTabelaPreco, idTabelaPreco, CODMODELO, custo, desconto, impostos) "
             "VALUES (1, 1, 1, 300000, 0, 0), (2, 2, 1, 200000, 10, 500), (3, 3, 1, 100000, 0, 0)");
        for (int sc : {500, 501})
            exec(QString("INSERT INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, CODEMP, "
                         "CODVENDEDOR, codcli) VALUES (%1, NOW(), 1, 1, 1)").arg(sc));
        // Item 601 has quantity 2 and no sales-order item, so a purchase order must also accept
        // request items that serve no customer order.
        exec("INSERT INTO TABESTITENSSOLICITACAOCOMPRAS (coditenSolicitacaoCompras, codSolicitacaoCompras, codmodelo, "
             "CODMODVERSAO, quantidade, CODITEMPEDIDO) VALUES (600, 500, 1, 1, 1, 11), (601, 500, 1, 1, 2, NULL), "
             "(602, 501, 1, 1, 1, 12)");
    }
};

TEST_F(GeraOrdemTest, MakesAPurchaseOrderFromTheRequestAtTheCheapestSupplier)
{
    exec("INSERT INTO TABGRPUSUARIO (CODGRPUSU, DESCGRPUSU) VALUES (1, 'G')");
    exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, CODGRPUSU) VALUES (7, 'ANA', 1)");
    exec("INSERT INTO TABLOGACESSO (IDSESSAO, CODUSU, HORASEC_INI, IDCONEXAO) VALUES (1, 7, NOW(), CONNECTION_ID())");
    const std::optional<int> oc = procs->CtrlSolicitacaoCompras(500, "GO", {}, 3);
    ASSERT_TRUE(oc.has_value());
    // Supplier 2 is the cheaper one, and user 7 comes from the session row above.
    EXPECT_EQ(scalar(QString("SELECT CONCAT(codfornecedor, '/', codcli, '/', status, '/', CODUSU, '/', "
                             "codSolicitacaoCompras, '/', codEmpFaturamento) FROM TABESTORDENSCOMPRA "
                             "WHERE codOrdemCompra = %1").arg(*oc)).toString().toStdString(),
              "2/1/AT/7/500/1");
    // CUSTO is the cost per unit: item 601, with quantity 2, still shows 180500.00 and not
    // 361000.00.
    EXPECT_EQ(scalar(QString("SELECT GROUP_CONCAT(CONCAT(coditenSolicitacaoCompras, ':', quantidade, ':', CUSTO) "
                             "ORDER BY coditenSolicitacaoCompras) FROM TABESTITENSORDEMCOMPRA WHERE codOrdemCompra = %1")
                         .arg(*oc)).toString().toStdString(),
              "600:1:180500.00,601:2:180500.00");
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(status ORDER BY coditenSolicitacaoCompras) FROM TABESTITENSSOLICITACAOCOMPRAS "
                     "WHERE codSolicitacaoCompras = 500").toString().toStdString(), "OC,OC");
    EXPECT_EQ(scalar(QString("SELECT CONCAT(CODSTATUS, '/', USUCRIACAO) FROM TABESTHISTORDEMCOMPRA "
                             "WHERE CODORDEMCOMPRA = %1").arg(*oc)).toString().toStdString(), "2/7");
    // The purchase order is also written to the offline row of item 11, the item that request item
    // 600 serves.
    EXPECT_EQ(offline(11).toStdString(), QString("101:0/%1/0/0").arg(*oc).toStdString());

    // With no draw in between, the next purchase order gets the next key.
    const std::optional<int> outra = procs->CtrlSolicitacaoCompras(501, "GO", {}, 3);
    ASSERT_TRUE(outra.has_value());
    EXPECT_EQ(*outra, *oc + 1);
    EXPECT_THROW(procs->CtrlSolicitacaoCompras(500, "GO", {}, 3), DbError); // nothing left open
}

TEST_F(GeraOrdemTest, DrawsTheOrderKeysFromTheSequencesOfThePrograms)
{
    // a program has drawn keys of each table and not written them yet
    GeradorSequencial programa(database->connect(QStringLiteral("programa")));
    const qint64 ordem = programa.Proxima(QStringLiteral("TABESTORDENSCOMPRA"), QStringLiteral("CODORDEMCOMPRA"));
    const qint64 item = programa.Proxima(QStringLiteral("TABESTITENSORDEMCOMPRA"), QStringLiteral("CODITENSOC"));
    const qint64 hist = programa.Proxima(QStringLiteral("TABESTHISTORDEMCOMPRA"), QStringLiteral("CODHISTORDEMCOMPRA"));
    const std::optional<int> oc = procs->CtrlSolicitacaoCompras(500, "GO", {}, 3);
    ASSERT_TRUE(oc.has_value());
    // Keys already drawn by the other connection are in no table yet, so a key taken from the
    // highest written one could repeat them. Each key the procedure uses must lie above the one
    // drawn from the same sequence.
    EXPECT_GT(*oc, ordem);
    EXPECT_GT(scalar("SELECT MIN(coditensOC) FROM TABESTITENSORDEMCOMPRA").toLongLong(), item);
    EXPECT_GT(scalar("SELECT MIN(CODHISTORDEMCOMPRA) FROM TABESTHISTORDEMCOMPRA").toLongLong(), hist);
    // and the program's next draws come after what the procedure wrote
    EXPECT_GT(programa.Proxima(QStringLiteral("TABESTORDENSCOMPRA"), QStringLiteral("CODORDEMCOMPRA")), *oc);
    EXPECT_GT(programa.Proxima(QStringLiteral("TABESTITENSORDEMCOMPRA"), QStringLiteral("CODITENSOC")),
              scalar("SELECT MAX(coditensOC) FROM TABESTITENSORDEMCOMPRA").toLongLong());
}

TEST_F(GeraOrdemTest, KeysWrittenByOtherMeansComeFirst)
{
    // The highest written key is 700 and the stored last value is 900. The new order gets 901 and
    // not 701, because the larger of the two decides here.
    exec("INSERT INTO TABESTORDENSCOMPRA (codOrdemCompra, codfornecedor, codcli, dataAbertura, CODUSU) "
         "VALUES (700, 1, 1, NOW(), 1)");
    exec("INSERT INTO TABSEQUENCIAL (TABELA, CAMPO, ULTIMO) VALUES ('TABESTORDENSCOMPRA', 'CODORDEMCOMPRA', 900)");
    const std::optional<int> oc = procs->CtrlSolicitacaoCompras(500, "GO", {}, 3);
    ASSERT_TRUE(oc.has_value());
    EXPECT_EQ(*oc, 901);
}

TEST_F(GeraOrdemTest, IsRefusedWithoutVersionOrDefaultStatusAndWritesNothing)
{
    // preparo breaks one thing the order needs, desfaz restores it for the next case, and mensagem
    // is a piece of the expected error text.
    struct Caso {
        const char* preparo;
        const char* desfaz;
        const char* mensagem;
    };
    // In the first case only item 601 lacks its version, yet the whole order is refused, although
    // 600 is complete. The last case removes the prices in force and leaves only the expired
    // table, so no supplier qualifies; those prices are not put back, so this case has to stay
    // last.
    const Caso casos[] = {
        {"UPDATE TABESTITENSSOLICITACAOCOMPRAS SET CODMODVERSAO = NULL WHERE coditenSolicitacaoCompras = 601",
         "UPDATE TABESTITENSSOLICITACAOCOMPRAS SET CODMODVERSAO = 1", "série/versão"},
        {"UPDATE TABSTATUS SET PADRAO = 'N' WHERE id = 2", "UPDATE TABSTATUS SET PADRAO = 'S' WHERE id = 2",
         "Status padrão"},
        {"DELETE FROM TABESTITENSTABELAPRECO WHERE idTabelaPreco IN (1, 2)", "", "fornecedor"},
    };
    for (const Caso& c : casos) {
        exec(QString::fromUtf8(c.preparo));
        try {
            // The transaction object is gone by the time the catch block runs, so the counts below
            // show whether anything written before the error survived.
            corvane::db::Transaction t(db());
            procs->CtrlSolicitacaoCompras(500, "GO", {}, 1);
            t.commit();
            ADD_FAILURE() << c.preparo;
        } catch (const DbError& e) {
            EXPECT_NE(texto(e).find(c.mensagem), std::string::npos) << texto(e);
        }
        if (*c.desfaz)
            exec(QString::fromUtf8(c.desfaz));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABESTORDENSCOMPRA").toInt(), 0) << c.preparo;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABESTITENSSOLICITACAOCOMPRAS WHERE status = 'OC'").toInt(), 0);
    }
}

TEST_F(GeraOrdemTest, CostOfAModelComesFromTheTableInForceOnTheDate)
{
    // value_or(-1) turns a missing cost into a failed comparison. Forty days ago falls inside
    // table 3, which ran from 60 to 30 days back, so supplier 2 gives 100000 for that date;
    // supplier 1 had no table then, and the result is empty.
    EXPECT_EQ(procs->CustoModeloTabPreco(1, 2, QDate::currentDate()).value_or(-1), 180500.0);
    EXPECT_EQ(procs->CustoModeloTabPreco(1, 2, QDate::currentDate().addDays(-40)).value_or(-1), 100000.0);
    EXPECT_FALSE(procs->CustoModeloTabPreco(1, 1, QDate::currentDate().addDays(-40)).has_value());
}

// What one closing letter must leave behind: the stock, whether the item keeps its product, and
// the statuses of the request item and the request.
struct BaixaCase {
    const char* status;
    const char* estoque;
    bool ficaComProduto;
    const char* itemSC;
    const char* sc;
};

class BaixaTest : public ProcedimentosEstoqueTest, public ::testing::WithParamInterface<BaixaCase> {};

TEST_P(BaixaTest, SettlesTheReservationByTheClosingLetter)
{
    const BaixaCase& c = GetParam();
    exec("INSERT INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, CODEMP, CODVENDEDOR, codpedido) "
         "VALUES (500, NOW(), 1, 1, 1)");
    // Request item 600 points at order item 11, which lets the closing of that item reach the
    // request.
    exec("INSERT INTO TABESTITENSSOLICITACAOCOMPRAS (coditenSolicitacaoCompras, codSolicitacaoCompras, codmodelo, "
         "CODITEMPEDIDO) VALUES (600, 500, 1, 11)");
    // The reservation comes first and brings stock to "0/1"; the expected values in the cases are
    // counted from there.
    procs->LinkPedidoEstoque(reserva(11));
    procs->BaixaItemEstoquePV(11, QString::fromLatin1(c.status), 1, 1);
    EXPECT_EQ(estoque().toStdString(), c.estoque) << c.status;
    EXPECT_EQ(!produtoDoItem(11).isNull(), c.ficaComProduto) << c.status;
    EXPECT_EQ(scalar("SELECT status FROM TABESTITENSSOLICITACAOCOMPRAS").toString().toStdString(), c.itemSC);
    EXPECT_EQ(scalar("SELECT status FROM TABESTSOLICITACAOCOMPRAS").toString().toStdString(), c.sc);
}

// With "F" the reserved unit leaves the stock, "0/1" to "0/0", the item keeps its product and the
// request item becomes "FI" while the header stays "AB". With "X" and "N" the unit returns to
// available, "1/0", the item loses its product, and the header is cancelled along with its only
// item.
INSTANTIATE_TEST_SUITE_P(Letras, BaixaTest,
                         ::testing::Values(BaixaCase{"F", "0/0", true, "FI", "AB"},
                                           BaixaCase{"X", "1/0", false, "CA", "CA"},
                                           BaixaCase{"N", "1/0", false, "CA", "CA"}));

// A unit is available here, but item 11 never reserved it. Closing with "F" must fail and not take
// that unit from the free stock.
TEST_F(ProcedimentosEstoqueTest, SellingAnItemWithoutUnitIsRefused)
{
    EXPECT_THROW(procs->BaixaItemEstoquePV(11, "F", 1, 1), DbError);
    EXPECT_EQ(estoque().toStdString(), "1/0");
}

} // namespace

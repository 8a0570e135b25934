// Purchase requests: the path "Gerar O.C." takes, the link to an open purchase order (items paired one
// to one), the cancellations and the keys of hand-made requests.

#include "ComprasFixture.h"

#include "Query.h"
#include "uSolicitacaoCompras.h"
#include "uVincularSCOC.h"

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// Runs TdmSolicitacaoCompras and its helpers against a real database without a screen: generating
// or linking a purchase order from a request, and cancelling requests and their items. Each test
// writes its rows through the fixture, calls posiciona() to put the module's datasets on a
// request, queues the answers to the coming questions and then calls the action. gera() plays the
// link dialog through a callback and records what it was offered. Results are mostly read back by
// SQL through statusItem(), statusSC() and servidos(), so they show what was stored and not what a
// dataset still holds.
class SolicitacaoTest : public ComprasTest {
protected:
    void SetUp() override
    {
        ComprasTest::SetUp();
        if (HasFatalFailure())
            return;
        dm = std::make_unique<TdmSolicitacaoCompras>(conexoes->MyConnection1());
    }
    void TearDown() override
    {
        // The module was built on a connection taken from the fixture, so it is released before
        // the base class tears down.
        dm.reset();
        ComprasTest::TearDown();
    }
    // The request on the module's datasets, as the screen shows it.
    void posiciona(int sc)
    {
        // The tests insert rows by SQL, which an open dataset does not show, so both queries are
        // closed and opened again.
        dm->qrySolicitacoes->close();
        dm->qrySolicitacoes->open();
        ASSERT_TRUE(dm->qrySolicitacoes->locate(QStringLiteral("codSolicitacaoCompras"), sc));
        dm->qryItensSC->close();
        // The item query is tied to the request only by this parameter, so it must be set before
        // the query is opened.
        dm->qryItensSC->param(QStringLiteral("MSC_CODSOLICITACAOCOMPRAS")).setValue(sc);
        dm->qryItensSC->open();
    }
    // "Gerar O.C." with the link dialog choosing its first row; what the dialog was offered.
    struct Oferta {
        // Stays false when GerarOC never asks for a choice, which tells "not offered" apart from
        // "offered an empty list".
        bool mostrado = false;
        bool variosItens = false;
        QList<int> ordens;
    };
    // The callback stands in for the dialog: it hands its choice back through the two reference
    // arguments and accepts by returning true. The second callback, which would open a newly
    // generated order, is left empty because these tests link to an existing one.
    Oferta gera()
    {
        Oferta o;
        dm->GerarOC(
            [&o](TdmVincularSCOC& v, int& codOC, int& itemOC) {
                o.mostrado = true;
                o.variosItens = v.VariosItens();
                Query& q = *v.qryOrdemCOmpra;
                for (q.first(); !q.eof(); q.next())
                    o.ordens << q.field(QStringLiteral("codOrdemCompra")).asInt();
                // The loop leaves the query past its last row, so it has to return to the first
                // before the choice is read.
                q.first();
                codOC = q.field(QStringLiteral("codOrdemCompra")).asInt();
                itemOC = q.field(QStringLiteral("CODITENSOC")).asInt();
                return true;
            },
            {});
        return o;
    }
    QString statusItem(int item) const
    {
        return texto(QStringLiteral("SELECT status FROM TABESTITENSSOLICITACAOCOMPRAS WHERE coditenSolicitacaoCompras = %1")
                         .arg(item));
    }
    QString statusSC(int sc) const
    {
        return texto(QStringLiteral("SELECT status FROM TABESTSOLICITACAOCOMPRAS WHERE codSolicitacaoCompras = %1").arg(sc));
    }
    // The request item each order item serves, "-" for none, in item order.
    QString servidos(int oc) const
    {
        // A null link is read as 0 and written as "-", so two free items give "-,-" and two linked
        // ones give, for example, "11,12". The fixed order by item lets the tests compare plain
        // strings.
        QStringList out;
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT COALESCE(coditenSolicitacaoCompras, 0) FROM TABESTITENSORDEMCOMPRA "
                              "WHERE codOrdemCompra = %1 ORDER BY coditensOC")
                   .arg(oc));
        while (q.next())
            out << (q.value(0).toInt() ? q.value(0).toString() : QStringLiteral("-"));
        return out.join(',');
    }
    std::unique_ptr<TdmSolicitacaoCompras> dm;
};

TEST(CaminhoGerarOC, CountsOnlyTheItemsThatCount)
{
    using C = TdmSolicitacaoCompras::TCaminhoOC;
    // The count decides the path: nothing to do at 0, the single-item path at exactly 1, and the
    // several-items path from 2 upwards.
    const std::pair<int, C> casos[] = {{0, C::Nenhum}, {1, C::UmItem}, {2, C::VariosItens}, {5, C::VariosItens}};
    for (const auto& [n, caminho] : casos)
        EXPECT_EQ(TdmSolicitacaoCompras::CaminhoGerarOC(n), caminho) << n;
}

// A pairing must cover every request item, match model and version together and use each order
// item once; otherwise the result is empty. In the crossed case request item 1 (model 10, version
// 1) takes order item 8 and item 2 (model 20, version 2) takes 7, whatever their positions.
TEST(ParesVinculo, EachOrderItemServesOneRequestItem)
{
    const struct {
        const char* nome;
        // Each entry is the item's key, its model and its version.
        QList<TItemVinculo> sc, oc;
        // Pairs of request item and order item, in the order of the request items. No value means
        // no complete pairing. The swapped case shows why models and versions cannot be compared
        // separately: both sides hold models 10 and 20 and versions 1 and 2, yet no single item
        // matches.
        std::optional<QList<QPair<int, int>>> pares;
    } casos[] = {
        {"one", {{1, 10, 1}}, {{7, 10, 1}}, QList<QPair<int, int>>{{1, 7}}},
        {"two identical", {{1, 10, 1}, {2, 10, 1}}, {{7, 10, 1}, {8, 10, 1}}, QList<QPair<int, int>>{{1, 7}, {2, 8}}},
        {"crossed", {{1, 10, 1}, {2, 20, 2}}, {{7, 20, 2}, {8, 10, 1}}, QList<QPair<int, int>>{{1, 8}, {2, 7}}},
        {"version differs", {{1, 10, 1}}, {{7, 10, 2}}, std::nullopt},
        {"model and version swapped", {{1, 10, 1}, {2, 20, 2}}, {{7, 10, 2}, {8, 20, 1}}, std::nullopt},
        {"one order item for two", {{1, 10, 1}, {2, 10, 1}}, {{7, 10, 1}, {8, 20, 2}}, std::nullopt},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ParesVinculo(c.sc, c.oc), c.pares) << c.nome;
}

// The cancelled item in the last case must not count: with one open item left, the single-item
// path is taken, an order with just that item is offered, and the cancelled item keeps its status.
TEST_F(SolicitacaoTest, GerarOCPicksThePathByTheItemsThatAreNotCancelled)
{
    const struct {
        const char* nome;
        QList<std::tuple<int, int, const char*>> itens; // model, version, status
        QList<QPair<int, int>> itensOC;                 // model, version of the open order 50's items
        bool variosItens;
        QList<int> servidos;                            // the request item (1-based) each item of order 50 serves
        const char* status;                             // the request items after it
    } casos[] = {
        {"single", {{1, 1, "AB"}}, {{1, 1}}, false, {1}, "OC"},
        {"several", {{1, 1, "AB"}, {2, 2, "AB"}}, {{1, 1}, {2, 2}}, true, {1, 2}, "OC,OC"},
        {"one open and one cancelled", {{1, 1, "AB"}, {2, 2, "CA"}}, {{1, 1}}, false, {1}, "OC,CA"},
    };
    int sc = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Orders from the previous case would also be offered, so each case starts with none. The
        // items go first because they refer to their orders.
        exec("DELETE FROM TABESTITENSORDEMCOMPRA");
        exec("DELETE FROM TABESTORDENSCOMPRA");
        ++sc;
        solicitacao(sc);
        // Keys are built from the request number so that cases never collide: the second case uses
        // request 2 with items 2101 and 2102, and the expected list further down is built by the
        // same sum.
        int item = sc * 1000 + 100;
        for (const auto& [modelo, versao, status] : c.itens)
            itemSC(++item, sc, modelo, versao, status);
        ordem(50);
        int i = 0;
        for (const auto& [modelo, versao] : c.itensOC)
            itemOC(++i, 50, modelo, versao);
        posiciona(sc);
        mensagens.clear();
        mensagens.answer(true); // consult and link
        const Oferta o = gera();
        EXPECT_TRUE(o.mostrado);
        EXPECT_EQ(o.variosItens, c.variosItens);
        EXPECT_EQ(o.ordens, QList<int>{50});
        QStringList esperado;
        for (int k : c.servidos)
            esperado << QString::number(sc * 1000 + 100 + k);
        EXPECT_EQ(servidos(50), esperado.join(','));
        QStringList status;
        for (int k = 1; k <= c.itens.size(); ++k)
            status << statusItem(sc * 1000 + 100 + k);
        EXPECT_EQ(status.join(','), QLatin1String(c.status));
        // The request is finished in every case, including the one with a cancelled item, since no
        // open item remains.
        EXPECT_EQ(statusSC(sc), "FI");
        EXPECT_EQ(inteiro("SELECT codSolicitacaoCompras FROM TABESTORDENSCOMPRA WHERE codOrdemCompra = 50"), sc);
        EXPECT_TRUE(avisos().contains("Vinculo realizado com sucesso.")) << avisos().join('|').toStdString();
    }
}

TEST_F(SolicitacaoTest, TwoIdenticalRequestItemsTakeOneOrderItemEach)
{
    solicitacao(1);
    itemSC(11, 1, 1, 1);
    itemSC(12, 1, 1, 1);
    ordem(60); // a crossed order: model 1 with version 2 and model 2 with version 1 match neither pair
    // Order 60 holds just one item of model 1 and version 1, so the second request item finds no
    // partner there. Order 70 holds two, so 71 serves 11 and 72 serves 12.
    itemOC(61, 60, 1, 1);
    itemOC(62, 60, 2, 2);
    ordem(70);
    itemOC(71, 70, 1, 1);
    itemOC(72, 70, 1, 1);
    posiciona(1);
    mensagens.answer(true);
    const Oferta o = gera();
    EXPECT_EQ(o.ordens, QList<int>{70}) << "only the order whose items pair with the request's";
    EXPECT_EQ(servidos(70), "11,12");
    EXPECT_EQ(servidos(60), "-,-");
    EXPECT_EQ(statusItem(11), "OC");
    EXPECT_EQ(statusItem(12), "OC");
    EXPECT_TRUE(avisos().contains("A solicitação 1 possui mais de um item, portanto apenas as ordens de compra com os "
                                  "mesmos itens serão mostradas a seguir."));
}

// Linking several items must be all or nothing. The trigger lets item 11 through and raises an
// error on item 12, after which the order's links, item 11, the request and the order's own
// request number must all be as before.
TEST_F(SolicitacaoTest, AFailedLinkLeavesNothingLinked)
{
    solicitacao(1);
    itemSC(11, 1, 1, 1);
    itemSC(12, 1, 2, 2);
    ordem(70);
    itemOC(71, 70, 1, 1);
    itemOC(72, 70, 2, 2);
    // the second link's update fails: the first one must go with it
    exec("CREATE TRIGGER TRG_FALHA BEFORE UPDATE ON TABESTITENSSOLICITACAOCOMPRAS FOR EACH ROW "
         "BEGIN IF NEW.coditenSolicitacaoCompras = 12 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'; END IF; END");
    posiciona(1);
    mensagens.answer(true);
    gera();
    EXPECT_EQ(servidos(70), "-,-");
    EXPECT_EQ(statusItem(11), "AB");
    EXPECT_EQ(statusSC(1), "AB");
    // The count is used as a truth value: 1 means that order 70 still exists and names no request.
    EXPECT_TRUE(inteiro("SELECT COUNT(*) FROM TABESTORDENSCOMPRA WHERE codOrdemCompra = 70 AND codSolicitacaoCompras "
                        "IS NULL"));
    ASSERT_FALSE(mensagens.ofKind(TipoMensagem::Erro).isEmpty());
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Erro).first().texto.startsWith(
        "Erro ao vincular ordem de compra com vários itens"));
}

// Two users can both be offered the same open order before either links it. The link must
// therefore check the order again when it writes, and not rely on the earlier answer of
// ExisteOCAberto.
TEST_F(SolicitacaoTest, AnOrderLinkedMeanwhileIsNotTakenOver)
{
    solicitacao(1);
    itemSC(11, 1, 1, 1);
    solicitacao(2);
    itemSC(21, 2, 1, 1);
    ordem(70);
    itemOC(71, 70, 1, 1);
    TdmVincularSCOC primeiro(conexoes->MyConnection1());
    TdmVincularSCOC segundo(conexoes->MyConnection1());
    ASSERT_TRUE(primeiro.ExisteOCAberto({{11, 1, 1}}));
    ASSERT_TRUE(segundo.ExisteOCAberto({{21, 1, 1}}));
    primeiro.VinculaItens(1, 1, 10, {{11, 1, 1}}, 70, 71);
    EXPECT_THROW(segundo.VinculaItens(2, 1, 10, {{21, 1, 1}}, 70, 71), RIZAVADOVuveduduz);
    // The refused link changed nothing: the order item still serves the first request, and the
    // second request and its item stay open.
    EXPECT_EQ(servidos(70), "11");
    EXPECT_EQ(statusSC(2), "AB");
    EXPECT_EQ(statusItem(21), "AB");
}

TEST_F(SolicitacaoTest, WithoutAnOrderToLinkTheDatabaseGeneratesOne)
{
    const struct {
        const char* nome;
        int versao;
        bool gera;
        const char* erro;
    } casos[] = {
        {"generated", 1, true, nullptr},
        {"item without version", 0, false, "Algum(s) item(s) não possuem série/versão vinculada."},
    };
    int sc = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++sc;
        solicitacao(sc);
        itemSC(sc * 10, sc, 1, c.versao);
        // The cancelled item goes along to show that generating an order skips it: it remains "CA"
        // while the open one becomes "OC".
        itemSC(sc * 10 + 1, sc, 2, 2, "CA");
        posiciona(sc);
        mensagens.clear();
        // Answers are used in the order they are queued, so generating must be answered before
        // opening.
        mensagens.answer(true); // generate
        mensagens.answer(false); // do not open it
        int aberta = 0;
        dm->GerarOC([](TdmVincularSCOC&, int&, int&) { return false; }, [&aberta](int oc) { aberta = oc; });
        const int ordens = inteiro(QStringLiteral("SELECT COUNT(*) FROM TABESTORDENSCOMPRA WHERE codSolicitacaoCompras = %1").arg(sc));
        EXPECT_EQ(ordens, c.gera ? 1 : 0);
        EXPECT_EQ(aberta, 0);
        if (c.gera) {
            EXPECT_EQ(statusItem(sc * 10), "OC");
            EXPECT_EQ(statusItem(sc * 10 + 1), "CA");
        } else {
            ASSERT_FALSE(mensagens.ofKind(TipoMensagem::Erro).isEmpty());
            const QString erro = mensagens.ofKind(TipoMensagem::Erro).first().texto;
            // The message joins a fixed opening with the reason for the failure, so the two parts
            // are checked separately.
            EXPECT_TRUE(erro.startsWith("Falha Gerando ordem de compra.")) << erro.toStdString();
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << erro.toStdString();
            EXPECT_EQ(statusItem(sc * 10), "AB");
        }
    }
}

// Cancelling one item leaves the request open while another item is open; cancelling the last one
// closes the request too. Cancelling the request itself cancels its items with it.
TEST_F(SolicitacaoTest, CancellationsAndTheRequestClosedWithItsLastItem)
{
    solicitacao(1);
    itemSC(11, 1, 1, 1);
    itemSC(12, 1, 2, 2);
    posiciona(1);
    ASSERT_TRUE(dm->qryItensSC->locate(QStringLiteral("coditenSolicitacaoCompras"), 11));
    mensagens.answer(true);
    dm->CancelarItemSC();
    EXPECT_EQ(statusItem(11), "CA");
    EXPECT_EQ(statusSC(1), "AB");
    // The cancelled row was current, so the remaining open item has to be located before the next
    // call.
    ASSERT_TRUE(dm->qryItensSC->locate(QStringLiteral("coditenSolicitacaoCompras"), 12));
    mensagens.answer(true);
    dm->CancelarItemSC();
    EXPECT_EQ(statusItem(12), "CA");
    EXPECT_EQ(statusSC(1), "CA") << "the last open item closes the request";

    // the item and the request close together or not at all
    solicitacao(4);
    itemSC(41, 4, 1, 1);
    exec("CREATE TRIGGER TRG_FALHA BEFORE UPDATE ON TABESTSOLICITACAOCOMPRAS FOR EACH ROW "
         "BEGIN IF NEW.status = 'CA' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'; END IF; END");
    posiciona(4);
    mensagens.clear();
    mensagens.answer(true);
    dm->CancelarItemSC();
    // The trigger rejects only the change to the request, so an item still "AB" proves that its
    // own cancellation was undone with it.
    EXPECT_EQ(statusItem(41), "AB");
    EXPECT_EQ(statusSC(4), "AB");
    ASSERT_FALSE(mensagens.ofKind(TipoMensagem::Erro).isEmpty());
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Erro).first().texto.startsWith("Falha cancelando item."));
    // Must go before the last part, where request 3 has to reach "CA".
    exec("DROP TRIGGER TRG_FALHA");

    solicitacao(2, "AB", "7");
    itemSC(21, 2, 1, 1);
    posiciona(2);
    mensagens.clear();
    // No answer is queued, because a request of a sales order is refused before any question.
    dm->CancelarSC();
    EXPECT_EQ(avisos(), QStringList{"Solicitação de Compras vinculada à Pedido de Venda. Cancelamento não permitido."});
    EXPECT_EQ(statusSC(2), "AB");

    solicitacao(3);
    itemSC(31, 3, 1, 1);
    itemSC(32, 3, 1, 1);
    posiciona(3);
    mensagens.answer(true);
    dm->CancelarSC();
    EXPECT_EQ(statusSC(3), "CA");
    // The two statuses are joined, so "CACA" means both items were cancelled.
    EXPECT_EQ(statusItem(31) + statusItem(32), "CACA");
    EXPECT_EQ(dm->qrySolicitacoes->field(QStringLiteral("dsc_status")).asString(), "CANCELADA") << "refreshed";
}

} // namespace

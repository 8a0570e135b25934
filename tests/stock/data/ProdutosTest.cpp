// Products without their screen: the unique identifier (insert, edit, two connections at once),
// the checks of a save, the link check of model and version, and the checks before a transfer.

#include "ProdutosFixture.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "Query.h"
#include "dmProdutos.h"

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// Opens the data module on the fixture's connection. Tests drive qryProdutos as a form would, then
// read the outcome from the database, the recorded messages or CampoRecusado.
class DmProdutosTest : public ProdutosTest {
protected:
    void SetUp() override
    {
        ProdutosTest::SetUp();
        if (HasFatalFailure())
            return;
        dm = std::make_unique<TdmProdutos>(conexoes->MyConnection1());
        // Makes the checks run inside each post of this dataset. The test with two connections
        // adds a second handler and relies on this one having run before it.
        dm->qryProdutos->beforePost += [this](Dataset&) { dm->AntesGravar(); };
        dm->AbreProdutos();
    }
    void TearDown() override
    {
        // The module works on a connection that the base TearDown destroys. Left to the member's
        // destructor, it would outlive that connection.
        dm.reset();
        ProdutosTest::TearDown();
    }
    // Leaves the new row unposted, so the caller goes on to post or cancel it. The module is a
    // parameter so that a second connection can use the same values. Identifier type 2 has no
    // mask, which leaves the form of the identifier free.
    static void novo(TdmProdutos& d, const QString& identificador)
    {
        Query& q = *d.qryProdutos;
        q.append();
        q.field("descricao").setValue("NOVO");
        q.field("codgrupoProduto").setValue(1);
        q.field("codmodelo").setValue(1);
        q.field("CODMODVERSAO").setValue(1);
        q.field("codIdentificadorUnico").setValue(2);
        q.field("codIdentUnica").setValue(identificador);
        q.field("custo").setValue(500);
    }
    // Posts through the data module; false when refused.
    bool grava(TdmProdutos& d)
    {
        // Abort alone becomes false. Other exceptions, such as the one for a missing right, pass
        // through to the caller. After a refusal the row is still being edited, so the caller
        // corrects or cancels it.
        try {
            d.Grava();
            return true;
        } catch (const Abort&) {
            return false;
        }
    }
    // Counts in the table and not in the open dataset, so rows stored by another connection are
    // included.
    int comIdentificador(const QString& id)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM TABESTPRODUTOS WHERE codIdentUnica = '%1'").arg(id)).toInt();
    }
    std::unique_ptr<TdmProdutos> dm;
};

// The cases share one database and run in order, so a stored row stays for the later ones. At the
// start product 1 has ABC123 and product 2 has XYZ789; the third case adds NEW001 and the last
// moves product 2 to XYZ000.
TEST_F(DmProdutosTest, TheIdentifierIsUniqueOnInsertAndOnEdit)
{
    struct Caso {
        const char* nome;
        int editado; // 0: a new product
        const char* identificador;
        bool gravado;
    };
    // The second case expects blanks and lower case not to turn a used identifier into a new one.
    // The fifth expects the check to leave out the row being edited, or no product could be saved
    // again with its own identifier.
    const Caso casos[] = {
        {"new with another's identifier", 0, "ABC123", false},
        {"new, typed in lower case with a blank", 0, " abc123", false},
        {"new with a free identifier", 0, "NEW001", true},
        {"edit onto another's identifier", 2, "ABC123", false},
        {"edit keeping its own identifier", 1, "ABC123", true},
        {"edit onto a free identifier", 2, "XYZ000", true},
    };
    for (const Caso& c : casos) {
        // Messages add up over the cases, and the check below expects exactly one.
        mensagens.clear();
        Query& q = *dm->qryProdutos;
        if (c.editado == 0) {
            novo(*dm, QString::fromUtf8(c.identificador));
        } else {
            ASSERT_TRUE(q.locate("codproduto", c.editado));
            q.edit();
            q.field("codIdentUnica").setValue(QString::fromUtf8(c.identificador));
        }
        EXPECT_EQ(grava(*dm), c.gravado) << c.nome;
        if (!c.gravado) {
            ASSERT_EQ(mensagens.records().size(), 1) << c.nome;
            EXPECT_EQ(mensagens.records()[0].texto, TdmProdutos::kIdentificadorRepetido) << c.nome;
            EXPECT_EQ(dm->CampoRecusado, "codIdentUnica");
            // Gives up the refused row so that the next case can locate or append from a clean
            // state.
            q.cancel();
        }
    }
    // One row each shows that the refused saves stored nothing and the accepted ones were written
    // once.
    EXPECT_EQ(comIdentificador("ABC123"), 1);
    EXPECT_EQ(comIdentificador("NEW001"), 1);
    EXPECT_EQ(comIdentificador("XYZ000"), 1);
}

TEST_F(DmProdutosTest, TwoConnectionsStoringOneIdentifierAtOnceKeepOneRow)
{
    // the second user stores the identifier after the first one's check passed and before his write
    QSqlDatabase outra = database->connect("segunda");
    TdmProdutos segundo(outra);
    // The second module is not the fixture's, so it needs its own handler for the checks.
    segundo.qryProdutos->beforePost += [&](Dataset&) { segundo.AntesGravar(); };
    segundo.AbreProdutos();
    bool feito = false;
    // This handler was added after the fixture's. AntesGravar has therefore already found RACE01
    // free when the second connection stores it, and the first connection then writes the same
    // value.
    dm->qryProdutos->beforePost += [&](Dataset&) {
        // The handler runs again at the corrected save below. Without the flag it would try to
        // store RACE01 a second time there.
        if (feito)
            return;
        feito = true;
        novo(segundo, "RACE01");
        EXPECT_TRUE(grava(segundo));
    };
    novo(*dm, "RACE01");
    // The check passed before the other row existed, so this refusal has to come from the write
    // itself. The user still gets the same message as from the check.
    EXPECT_FALSE(grava(*dm));
    EXPECT_EQ(dm->qryProdutos->state(), DatasetState::Insert) << "the typed product is kept to be corrected";
    ASSERT_EQ(mensagens.records().size(), 1);
    EXPECT_EQ(mensagens.records()[0].texto, TdmProdutos::kIdentificadorRepetido);
    EXPECT_EQ(comIdentificador("RACE01"), 1);
    // Corrects the row that is still in insert state; no second append is needed.
    dm->qryProdutos->field("codIdentUnica").setValue("RACE02");
    EXPECT_TRUE(grava(*dm)) << "a new identifier then saves";
}

TEST_F(DmProdutosTest, ChecksOfASave)
{
    struct Caso {
        const char* nome;
        bool demonstracao, itemPedido;
        QVariant cliente;
        const char* custoAtualizado;
        bool gravado;
        const char* aviso;
        const char* custoGravado;
        bool clienteGravado;
    };
    const char* semVinculo =
        "Não é possível lançar um produto para Demonstração sem que ele possua vínculo com pedido de venda.";
    const char* semCliente = "Selecione o Cliente que possui o equipamento em demonstração.";
    // With an updated cost of 0 the save works it out: custo 1000.00 + impostos 100 + outrosCustos
    // 50 = 1150.00. A positive value such as 999.00 is kept. The fourth case passes customer 1
    // without demonstration and expects the column to end up null.
    const Caso casos[] = {
        {"demonstration without an order item", true, false, 1, "0", false, semVinculo, nullptr, false},
        {"demonstration without a customer", true, true, QVariant(), "0", false, semCliente, nullptr, false},
        {"demonstration with both", true, true, 1, "0", true, nullptr, "1150.00", true},
        {"no demonstration clears the customer", false, false, 1, "0", true, nullptr, "1150.00", false},
        {"a positive updated cost stays", false, false, QVariant(), "999.00", true, nullptr, "999.00", false},
    };
    for (const Caso& c : casos) {
        // Removes the item of the previous case, which would otherwise count as the sales link of
        // this one. Order 1 itself may stay, as itemPedido tolerates it.
        exec("DELETE FROM TABPEDIDOVENDAITEM");
        if (c.itemPedido)
            itemPedido(1, false);
        mensagens.clear();
        Query& q = *dm->qryProdutos;
        ASSERT_TRUE(q.locate("codproduto", 1));
        q.edit();
        q.field("impostos").setValue(100);
        q.field("outrosCustos").setValue(50);
        q.field("custoatualizado").setValue(QString::fromLatin1(c.custoAtualizado));
        q.field("DEMONSTRACAO").setValue(c.demonstracao ? 1 : 0);
        q.field("CODCLIDEM").setValue(c.cliente);
        EXPECT_EQ(grava(*dm), c.gravado) << c.nome;
        // A case with a message is a refused one: nothing was written, so the row is cancelled and
        // the reads of the stored values are skipped.
        if (c.aviso) {
            ASSERT_EQ(mensagens.records().size(), 1) << c.nome;
            EXPECT_EQ(mensagens.records()[0].texto, QString::fromUtf8(c.aviso)) << c.nome;
            q.cancel();
            continue;
        }
        // CONCAT makes the database return the decimal as text, so the comparison is with
        // "1150.00" digit for digit and not with a rounded double.
        EXPECT_EQ(scalar("SELECT CONCAT(custoatualizado, '') FROM TABESTPRODUTOS WHERE codproduto = 1").toString(), c.custoGravado)
            << c.nome;
        EXPECT_EQ(!scalar("SELECT CODCLIDEM FROM TABESTPRODUTOS WHERE codproduto = 1").isNull(), c.clienteGravado)
            << c.nome;
        // Puts the product back by SQL and reopens the dataset so that it does not keep the old
        // values. impostos and outrosCustos can stay, since each case sets them again.
        exec("UPDATE TABESTPRODUTOS SET custoatualizado = 0, DEMONSTRACAO = 0, CODCLIDEM = NULL WHERE codproduto = 1");
        dm->AbreProdutos();
    }
}

TEST_F(DmProdutosTest, WritesNeedTheProductsRight)
{
    struct Caso {
        int usuario;
        bool administrador, permitido;
    };
    for (const Caso& c : {Caso{1, true, true}, Caso{2, false, true}, Caso{3, false, false}}) {
        entra(c.usuario, c.administrador);
        Query& q = *dm->qryProdutos;
        ASSERT_TRUE(q.locate("codproduto", 2));
        q.edit();
        q.field("descricao").setValue(QStringLiteral("ALTERADO %1").arg(c.usuario));
        bool gravou = false;
        // A missing right is reported by an exception that grava does not catch. The row is then
        // still in edit state and has to be cancelled before the next locate.
        try {
            gravou = grava(*dm);
        } catch (const RIZAVADOVuveduduz&) {
            q.cancel();
        }
        EXPECT_EQ(gravou, c.permitido) << c.usuario;
        // Calls the check before a delete directly, so product 2 stays in place for the next user.
        bool excluiu = true;
        try {
            dm->AntesExcluir();
        } catch (const RIZAVADOVuveduduz&) {
            excluiu = false;
        }
        EXPECT_EQ(excluiu, c.permitido) << c.usuario;
    }
    // User 2 overwrote the text of user 1, and the text of user 3 did not reach the table.
    EXPECT_EQ(scalar("SELECT descricao FROM TABESTPRODUTOS WHERE codproduto = 2").toString(), "ALTERADO 2");
}

TEST_F(DmProdutosTest, TheLinkCheckNamesTheInvoiceBeforeTheOrder)
{
    EXPECT_EQ(dm->VinculoProduto(1, "o modelo"), "");
    itemPedido(1, false);
    // The second argument goes into the message as it is, so it must carry its article.
    EXPECT_EQ(dm->VinculoProduto(1, "a versão"),
              "Não é possível alterar a versão do produto pois ele está vinculado com o Pedido nº: 1.");
    // The order item is still there, so the product now has both links and the invoice is the one
    // named.
    notaFiscal(1);
    EXPECT_EQ(dm->VinculoProduto(1, "o modelo"),
              "Não é possível alterar o modelo do produto pois ele está vinculado com a Nota Fiscal nº: 000123.");
    EXPECT_EQ(dm->VinculoProduto(2, "o modelo"), "");
    EXPECT_EQ(dm->NotaFiscalDoProduto(1), "000123");
    EXPECT_EQ(dm->NotaFiscalDoProduto(2), "");
}

// Each case sets the stock row and the order items of product 1 afresh, then asks for the refusal
// text, the stock and the company of origin.
TEST_F(DmProdutosTest, TransferChecksLookAtEveryOrderItemOfTheProduct)
{
    const QString reservado = "Não é possível realizar a transferência de um produto com estoque reservado.\r"
                              "Operação cancelada.";
    const QString faturado = "Não é possível realizar a transferência de um produto com pedido de venda faturado.\r"
                             "Operação cancelada.";
    struct Caso {
        const char* nome;
        double disponivel, reservada;
        QList<bool> itensFaturados;
        QString recusa;
        bool temEstoque;
    };
    const Caso casos[] = {
        {"available, no order", 1, 0, {}, "", true},
        {"reserved", 0, 1, {}, reservado, true},
        {"an open item", 1, 0, {false}, "", true},
        {"the second item is invoiced", 1, 0, {false, true}, faturado, true},
        {"nothing in stock", 0, 0, {}, "", false},
    };
    for (const Caso& c : casos) {
        exec("DELETE FROM TABPEDIDOVENDAITEM");
        exec(QStringLiteral("UPDATE tabestestoqueprodutos SET disponivel = %1, reservada = %2 WHERE codproduto = 1")
                 .arg(c.disponivel)
                 .arg(c.reservada));
        // Items are numbered from 11, so the fourth case stores 11 open and 12 invoiced. A check
        // that read just the first item would miss the refusal.
        int item = 11;
        for (bool f : c.itensFaturados)
            itemPedido(1, f, item++);
        // With nothing in stock the refusal text is empty, so a caller also has to ask TemEstoque.
        // Reserved stock counts as stock: 0 available and 1 reserved gives true. EmpresaOrigem
        // answers 0 when there is none.
        EXPECT_EQ(dm->RecusaTransferencia(1), c.recusa) << c.nome;
        EXPECT_EQ(dm->TemEstoque(1), c.temEstoque) << c.nome;
        EXPECT_EQ(dm->EmpresaOrigem(1), c.temEstoque ? 1 : 0) << c.nome;
    }
    // Product 2 has no stock row at all, unlike the last case above, where the row holds zeros.
    EXPECT_FALSE(dm->TemEstoque(2));
    EXPECT_EQ(dm->QuantidadeEmpresas(), 2);
}

// The function is static and gets the mask as an argument, so this test needs no database fixture.
TEST(IdentificadorFormatado, TheMaskLaysOutTheIdentifier)
{
    struct Caso {
        const char *mascara, *valor, *mostrado;
    };
    // Under ">LLL-000", "abc123" is put in upper case and split by the dash into ABC-123. The
    // shorter "AB" has its open places filled with "_", giving "AB_-___". An empty value stays
    // empty instead of showing a bare mask, and an empty mask returns the value unchanged.
    const Caso casos[] = {
        {">LLL-000", "abc123", "ABC-123"}, {">LLL-000", "AB", "AB_-___"}, {">LLL-000", "", ""}, {"", "SN-1", "SN-1"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TdmProdutos::IdentificadorFormatado(c.mascara, c.valor), c.mostrado) << c.mascara << " " << c.valor;
}

} // namespace

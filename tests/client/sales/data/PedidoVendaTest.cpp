// The sales-order module: numbering, items, closing items and orders, cancellation, the proposal
// and its e-mail.

#include "PedidoVendaFixture.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "Query.h"
#include "Transaction.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using corvane::db::Transaction;

// Drives the sales-order module through an order's life and checks the outcome mostly by reading
// the tables back with SQL, so that a value held only in a dataset does not pass for a stored one.
// Most tests start from pedidoComItem(), act on the loaded order and compare one concatenated row.
// Changes made directly with exec() bypass the module's datasets, so tests call CarregaPedidoVenda
// before relying on them there. Where a test opens a Transaction, the caller owns commit and
// rollback. todas() gives the message texts in order, so comparing the whole list also proves that
// nothing else was shown.
QStringList todas(const corvane::test::ScriptedMessages& m)
{
    QStringList t;
    for (const Mensagem& r : m.records())
        t << r.texto;
    return t;
}

struct CasoNumeracao {
    const char* nome;
    bool manual;
    // What the number prompt returns: nullopt stands for a cancelled prompt, while an empty string
    // is a confirmed but blank entry. The two lead to different warnings.
    std::optional<QString> digitado;
    bool gravado;         // an order was stored
    int numeroEsperado;   // 0: drawn (any number above the existing order 500)
    const char* mensagem; // the warning, "" when none
};

class NumeracaoTest : public PedidoTest, public ::testing::WithParamInterface<CasoNumeracao> {};

TEST_P(NumeracaoTest, ManualOrDrawnNumbers)
{
    const CasoNumeracao& c = GetParam();
    // Order 500 belongs to customer 101. It makes a typed 500 a duplicate, gives drawn numbers a
    // floor to exceed, and is why the counts below are 2 or 1 instead of 1 or 0.
    exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, CODVENDEDOR, CODEMP) "
         "VALUES (500, CURDATE(), CURTIME(), 101, 2, 20)");
    // This setting decides whether the typed number counts: with it off, a prompt text of 500 is
    // ignored and a number is still drawn.
    conexoes->DefineConfiguracao(QStringLiteral("PEDIDOVENDAMANUAL"), dcInserir,
                                 c.manual ? QStringLiteral("True") : QStringLiteral("False"));
    numero = c.digitado;
    const int n = dm->NovoPedido(100, 1, QStringLiteral("V"), QString());
    const int pedidos = scalar("SELECT COUNT(*) FROM TABPEDIDOVENDA").toInt();
    if (c.gravado) {
        if (c.numeroEsperado)
            EXPECT_EQ(n, c.numeroEsperado);
        else
            EXPECT_GT(n, 500);
        EXPECT_EQ(pedidos, 2);
        // Customer 100 proves the returned number is that of the new row and not of order 500.
        EXPECT_EQ(scalar(QStringLiteral("SELECT CODCLI FROM TABPEDIDOVENDA WHERE CODPEDIDO = %1").arg(n)).toInt(), 100);
    } else {
        EXPECT_EQ(n, 0);
        EXPECT_EQ(pedidos, 1);
    }
    const auto avisos = mensagens.ofKind(TipoMensagem::Aviso);
    // Tests the first character, so "" means that no warning is expected.
    if (*c.mensagem) {
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_EQ(avisos.first().texto, QString::fromUtf8(c.mensagem));
    } else {
        EXPECT_TRUE(avisos.isEmpty()) << todas(mensagens).join(" | ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pedido, NumeracaoTest,
    ::testing::Values(CasoNumeracao{"SemManualSorteia", false, std::nullopt, true, 0, ""},
                      CasoNumeracao{"SemManualIgnoraDigitado", false, QStringLiteral("500"), true, 0, ""},
                      CasoNumeracao{"ManualVazio", true, QString(), false, 0, "Número do pedido inválido"},
                      CasoNumeracao{"ManualExistente", true, QStringLiteral("500"), false, 0, "Número de pedido já existe"},
                      CasoNumeracao{"ManualNovo", true, QStringLiteral(" 777 "), true, 777, ""},
                      CasoNumeracao{"ManualCancelado", true, std::nullopt, false, 0, "Processo cancelado"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(PedidoTest, AManualNumberTakenByAnotherUserMeanwhileIsRefusedWithoutAnError)
{
    conexoes->DefineConfiguracao(QStringLiteral("PEDIDOVENDAMANUAL"), dcInserir, QStringLiteral("True"));
    numero = QStringLiteral("777");
    // after the check, another user stores order 777 on a connection of their own
    dm->qryPedido->beforePost += [this](corvane::db::Dataset&) {
        exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, CODVENDEDOR, CODEMP) "
             "VALUES (777, CURDATE(), CURTIME(), 101, 2, 20)");
    };
    EXPECT_EQ(dm->NovoPedido(100, 1, QStringLiteral("V"), QString()), 0);
    // The late collision must read just like one found by the check, with no database error shown
    // beside it.
    EXPECT_EQ(todas(mensagens), QStringList{"Número de pedido já existe"});
    EXPECT_EQ(texto("SELECT GROUP_CONCAT(CODCLI) FROM TABPEDIDOVENDA"), "101");
    // The failed insert has to be abandoned, or the dataset would stay in edit mode with the
    // refused row pending.
    EXPECT_FALSE(dm->qryPedido->editing());
}

TEST_F(PedidoTest, ANewOrderTakesItsSellersCompanyAndTheCustomersAddress)
{
    // the shared sellers look-up stands on seller 1 (company 10); the order is seller 2's
    const int n = dm->NovoPedido(101, 2, QStringLiteral("C"), QStringLiteral("obs"));
    ASSERT_GT(n, 0);
    EXPECT_EQ(dm->qryPedido->field("CODEMP").asInt(), 20);
    // District and postal code are the ones the fixture gave to the customers. A new order starts
    // with STATUS A and CANCELADO N.
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT(CODEMP, ' ', ENDENTREGA, ' ', BAIRRO, ' ', CEP, ' ', STATUS, ' ', "
                                   "CANCELADO, ' ', CONDPGTO, ' ', USUCRIACAO) FROM TABPEDIDOVENDA WHERE CODPEDIDO = %1")
                        .arg(n)),
              "20 Rua B Centro 99010000 A N C 1");
}

TEST_F(PedidoTest, AnOrderWithoutItsRequiredFieldsIsNotStoredAndGivesNoNumber)
{
    // The order takes its district from the customer, so emptying it here leaves a required field
    // of the order blank.
    exec("UPDATE TABCLIENTE SET BAIRROCOBCLI = NULL WHERE CODCLI = 100");
    EXPECT_EQ(dm->NovoPedido(100, 1, QStringLiteral("V"), QString()), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPEDIDOVENDA").toInt(), 0);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
}

TEST_F(PedidoTest, AnItemFromAnInterestWritesTheInterestAndItsOfflineRow)
{
    const int n = pedidoComItem();
    ASSERT_EQ(dm->qryItem->recordCount(), 1);
    EXPECT_EQ(dm->qryItem->field("VERSAO").asString(), "CAB");
    // The fixture stored the interest with temperature 'M'; adding the item to an order turns it
    // into 'Q'.
    EXPECT_EQ(texto("SELECT CONCAT(TEMPERATURA, ' ', TIPOAQUISICAO, ' ', VALOR) FROM TABCLIEQUIPINTERESSE WHERE "
                    "CODIGO = 500"),
              "Q F 150000.50");
    const int item = dm->qryItem->field("CODITEMPEDIDO").asInt();
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT(IDMODELO, ' ', CODMODVERSAO, ' ', CODEMP) FROM TABESTESTOQUEOFFLINE "
                                   "WHERE CODITEMPEDIDO = %1")
                        .arg(item)),
              "1 1 0");
    // the interest is no longer offered for another item
    dm->qryInteresse->param("CODCLI").setValue(100);
    dm->qryInteresse->open();
    EXPECT_TRUE(dm->qryInteresse->isEmpty());
    EXPECT_EQ(dm->qryPedido->field("CODPEDIDO").asInt(), n);
}

TEST_F(PedidoTest, WithoutAVersionNoItemIsAddedAndTheCallerRollsBack)
{
    // The version screen answers from this member, so an empty value acts as a user who chose
    // nothing.
    versao.reset();
    {
        // NovoPedido succeeds inside this transaction. The exception is caught within the block
        // and t is then destroyed without a commit, which takes the stored order away again.
        Transaction t(conexoes->MyConnection1());
        const int n = dm->NovoPedido(100, 1, QStringLiteral("V"), QString());
        try {
            dm->NovoItemPedido(n, 500, 1, 2026, dinheiro("1.00"));
            FAIL() << "no exception";
        } catch (const RIZAVADOVuveduduz& e) {
            EXPECT_EQ(e.Message(), "A criação do pedido de venda foi cancelada pois não foi escolhida uma versão para o "
                                   "modelo correspondente ao interesse de compra.");
        }
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPEDIDOVENDA").toInt(), 0);
    // The flag must not stay set after the exception, or later work on the same module would start
    // from it.
    EXPECT_FALSE(dm->PedInteresse);
}

TEST_F(PedidoTest, ItemsOfDeactivatedOrLostInterestsStayListedAndLostOnesAreNotTotalled)
{
    interesse(501, 100, "1000.00");
    const int n = pedidoComItem();
    dm->NovoItemPedido(n, 501, 1, 2025, dinheiro("1000.00"));
    exec("UPDATE TABCLIEQUIPINTERESSE SET ATIVO = 0 WHERE CODIGO = 500");
    exec("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'N' WHERE CODIGO = 501");
    // Quantity 2 makes the item's total 2 × 150000.50 = 300001.00, so a total that ignored the
    // quantity would show.
    exec("UPDATE TABPEDIDOVENDAITEM SET QUANTIDADE = 2 WHERE CODINTERESSE = 500");
    dm->CarregaPedidoVenda(n, true);
    ASSERT_EQ(dm->qryItem->recordCount(), 2);
    dm->qryItem->first();
    EXPECT_EQ(dm->qryItem->field("TOTALITEM").asDecimal(), dinheiro("300001.00"));
    // The order's total leaves out the 1000.00 of interest 501, which is lost, but keeps interest
    // 500, which is only deactivated.
    EXPECT_EQ(dm->qryItem->field("TOTALITENS").asDecimal(), dinheiro("300001.00"));
    dm->qryItem->next();
    EXPECT_EQ(dm->qryItem->field("TOTALITEM").asDecimal(), dinheiro("1000.00"));
    // A lost item still has its own TOTALITEM; only its share in the order's total is null.
    EXPECT_TRUE(dm->qryItem->field("TOTALITENS").isNull());
}

TEST_F(PedidoTest, PendingRegistrationListsTheEmptyRequiredFieldsOfTheCustomerAndTheOrdersBank)
{
    // Clears the existing rules so that the three rows below alone decide which fields are
    // required.
    exec("DELETE FROM TABCMPOBRIG");
    exec("INSERT INTO TABCMPOBRIG (TABELA, CAMPO, DESCCAMPO, OBRIGATORIO) VALUES "
         "('TABCLIENTE', 'FONECOBCLI', 'Telefone', 1), ('TABCLIENTE', 'NOMECLI', 'Nome', 1), "
         "('TABCLIENTEBANCO', 'GERENTE', 'Gerente', 1)");
    pedidoComItem();
    QString campos;
    EXPECT_FALSE(dm->clienteCadastroPendente(campos));
    EXPECT_TRUE(campos.isEmpty());
    // With no bank registered for the customer, the bank check reports that fact instead of a list
    // of fields. The customer check above does not mention it.
    EXPECT_TRUE(dm->ClienteBancoCadastroPendente(campos));
    EXPECT_EQ(campos, "Cliente não possui banco cadastrado");

    exec("UPDATE TABCLIENTE SET CADPENDENTE = 'S', FONECOBCLI = NULL WHERE CODCLI = 100");
    exec("INSERT INTO TABCLIENTEBANCO (id, cliente, CADPENDENTE) VALUES (9, 100, 'S')");
    exec("UPDATE TABPEDIDOVENDA SET CODBANCOCLI = 9");
    conexoes->DefineConfiguracao(QStringLiteral("BANCOOBRIGATORIO"), dcInserir, QStringLiteral("True"));
    // The order's bank was set with exec(), so the loaded order has to be read again before the
    // checks can see it.
    dm->CarregaPedidoVenda(dm->qryPedido->field("CODPEDIDO").asInt(), false);
    campos.clear();
    EXPECT_TRUE(dm->clienteCadastroPendente(campos));
    // The names come from DESCCAMPO and are joined with \r. NOMECLI is required too but is filled,
    // so Nome is absent. With BANCOOBRIGATORIO on, the bank's fields join the customer's own list.
    EXPECT_EQ(campos, "Telefone\rGerente");
    campos.clear();
    EXPECT_TRUE(dm->ClienteBancoCadastroPendente(campos));
    EXPECT_EQ(campos, "Gerente");
}

// One way of closing an item. Status F turns the interest to C and records a machine, X leaves X,
// and both N and T end as N; these last three record no machine. The payment condition sets the
// machine's two flags: F gives "S N", C gives "N S" and V gives "N N".
struct CasoBaixa {
    const char* nome;
    const char* status;
    const char* condicao;
    bool estoque;
    const char* interesse; // status of the interest afterwards
    const char* maquina;   // FINANCIAMENTO and CONSORCO of the recorded machine, "" when none
};

class BaixaItemTest : public PedidoTest, public ::testing::WithParamInterface<CasoBaixa> {
protected:
    // unit 1 of model 1 in company 10, reserved for the item
    void reservaUnidade()
    {
        exec("INSERT INTO TabEstGrupoProdutos (codgrupoProduto, descricao) VALUES (1, 'TRATORES')");
        exec("INSERT INTO TabEstTipoIdUnico (codIdentificadorUnico, descricao, tamanho) VALUES (1, 'Chassi', 17)");
        exec("INSERT INTO TABESTPRODUTOS (codproduto, descricao, codgrupoProduto, codmodelo, CODMODVERSAO, "
             "codIdentificadorUnico, codIdentUnica) VALUES (1, 'VT 6150 CAB', 1, 1, 1, 1, 'CH1')");
        // One unit available and none reserved is the starting point for the stock figures checked
        // after closing.
        exec("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel, reservada) VALUES (1, 10, 1, 0)");
        Transaction t(conexoes->MyConnection1());
        dm->vinculaProduto(1, false);
        t.commit();
        // Reloads the order so that qryItem carries the link to the unit just made.
        dm->CarregaPedidoVenda(dm->qryPedido->field("CODPEDIDO").asInt(), false);
    }
};

TEST_P(BaixaItemTest, ClosesTheInterestAndRecordsAMachineOnlyWhenSold)
{
    const CasoBaixa& c = GetParam();
    pedidoComItem(QString::fromLatin1(c.condicao));
    if (c.estoque) {
        reservaUnidade();
        // Switched on only after the item exists and its unit is linked, because the fixture keeps
        // stock control off during the set-up.
        gControlaEstoque = true;
    }
    const int item = dm->qryItem->field("CODITEMPEDIDO").asInt();
    {
        Transaction t(conexoes->MyConnection1());
        dm->BaixaItemPedido(item, QString::fromLatin1(c.status), QStringLiteral("Fechado na feira"), 1);
        t.commit();
    }
    EXPECT_EQ(texto("SELECT CONCAT(SATATUSNEGOCIACAO, ' ', DATACONCLUSAO = CURDATE(), ' ', OBSERVACAO) FROM "
                    "TABCLIEQUIPINTERESSE WHERE CODIGO = 500"),
              QString::fromLatin1(c.interesse) + " 1 Fechado na feira");
    // GROUP_CONCAT gives NULL when there are no rows; IFNULL turns that into the empty text
    // expected when no machine is recorded. More than one machine would show up as a longer list.
    EXPECT_EQ(texto("SELECT IFNULL(GROUP_CONCAT(CONCAT(FINANCIAMENTO, ' ', CONSORCO, ' ', CODCLI, ' ', CODMODELO, ' ', "
                    "ANO, ' ', ADQEMPRESA)), '') FROM TABCLIENTEEQUIP"),
              *c.maquina ? QString::fromLatin1(c.maquina) + " 100 1 2026 1" : QString());
    // A sale takes the unit out of both counters, 0 0. Any other closing gives the reservation
    // back, 1 0.
    if (c.estoque)
        EXPECT_EQ(texto("SELECT CONCAT(disponivel, ' ', reservada) FROM tabestestoqueprodutos WHERE codproduto = 1"),
                  QString::fromLatin1(c.status) == "F" ? "0 0" : "1 0");
}

INSTANTIATE_TEST_SUITE_P(
    Pedido, BaixaItemTest,
    ::testing::Values(CasoBaixa{"VendidoAVista", "F", "V", false, "C", "N N"},
                      CasoBaixa{"VendidoFinanciado", "F", "F", false, "C", "S N"},
                      CasoBaixa{"VendidoConsorcio", "F", "C", false, "C", "N S"},
                      CasoBaixa{"VendidoComEstoque", "F", "F", true, "C", "S N"},
                      CasoBaixa{"NeutroFinanciado", "X", "F", false, "X", ""},
                      CasoBaixa{"NeutroComEstoque", "X", "C", true, "X", ""},
                      CasoBaixa{"PerdidoConsorcio", "N", "C", false, "N", ""},
                      CasoBaixa{"PerdidoComEstoque", "T", "V", true, "N", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(PedidoTest, SellingAnItemWithoutUnitUnderStockControlRaisesAndTheCallerKeepsNothing)
{
    pedidoComItem();
    // The item was added without a linked unit, so turning stock control on now is what makes the
    // sale impossible.
    gControlaEstoque = true;
    const int item = dm->qryItem->field("CODITEMPEDIDO").asInt();
    {
        Transaction t(conexoes->MyConnection1());
        // Closes the order first, so there is already work to undo when the item fails.
        dm->FinalizaPedido(dm->qryPedido->field("CODPEDIDO").asInt(), QStringLiteral("F"));
        try {
            dm->BaixaItemPedido(item, QStringLiteral("F"), QStringLiteral("x"), {});
            FAIL() << "no exception";
        } catch (const RIZAVADOVuveduduz& e) {
            EXPECT_EQ(e.Message(), "Não existe produto vinculado ao item VT 6150.\rÉ necessário vincular um produto antes "
                                   "de finalizar o item.\rA operação será cancelada.");
        }
    }
    // Order open, customer not effective and interest open: the changes FinalizaPedido made went
    // away with the uncommitted transaction.
    EXPECT_EQ(texto("SELECT CONCAT(P.STATUS, ' ', C.CLIENTEEFET, ' ', I.SATATUSNEGOCIACAO) FROM TABPEDIDOVENDA P "
                    "JOIN TABCLIENTE C ON C.CODCLI = P.CODCLI JOIN TABCLIEQUIPINTERESSE I ON I.CODIGO = 500"),
              "A N A");
}

TEST_F(PedidoTest, ClosingNotesAreAppendedOnANewLineAndCutToTheColumnWithAMark)
{
    const QString cheio(65530, QLatin1Char('a'));
    // 65530 bytes leave room for 5 more in the column's 65535, too few for the new note and its
    // separator.
    exec(QStringLiteral("UPDATE TABCLIEQUIPINTERESSE SET OBSERVACAO = REPEAT('a', 65530) WHERE CODIGO = 500"));
    pedidoComItem();
    dm->BaixaItemPedido(dm->qryItem->field("CODITEMPEDIDO").asInt(), QStringLiteral("N"), QStringLiteral("Preço alto"), 1);
    const QString obs = texto("SELECT OBSERVACAO FROM TABCLIEQUIPINTERESSE WHERE CODIGO = 500");
    // Measured in UTF-8 bytes, as the column's limit is: 6 for the mark "[...] ", 65517 kept
    // letters, 1 for \r and 11 for "Preço alto", whose ç takes two.
    EXPECT_EQ(obs.toUtf8().size(), 65535);
    EXPECT_TRUE(obs.startsWith("[...] a"));
    EXPECT_TRUE(obs.endsWith("a\rPreço alto"));
}

TEST(AcrescentaObservacao, KeepsTheNewestTextWithinTheLimit)
{
    struct Caso {
        QString antiga, nova;
        int limite;
        QString esperado;
    };
    // The limit counts UTF-8 bytes and the oldest text is dropped first. With 12, the mark takes
    // 6, \r 1 and "fim" 3, leaving 2 for "ij". With 13 there are 3 left, but ç needs 2, so one is
    // kept and the result is 12 bytes long. An empty old text adds no separator.
    const Caso casos[] = {
        {"", "novo", 100, "novo"},
        {"velho", "novo", 100, "velho\rnovo"},
        {"abcdefghij", "fim", 12, "[...] ij\rfim"},
        {"ççççç", "fim", 13, "[...] ç\rfim"}, // whole characters only
    };
    for (const Caso& c : casos) {
        const QString r = AcrescentaObservacao(c.antiga, c.nova, c.limite);
        EXPECT_EQ(r, c.esperado) << c.antiga.toStdString();
        EXPECT_LE(r.toUtf8().size(), c.limite);
    }
}

TEST_F(PedidoTest, ClosingTheOrderMakesTheCustomerEffectiveAndAFailureRaises)
{
    const int n = pedidoComItem();
    dm->FinalizaPedido(n, QStringLiteral("F"));
    // Closing the order also reaches the customer, whose CLIENTEEFET becomes S and temperature Q.
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT(P.STATUS, ' ', C.CLIENTEEFET, ' ', IFNULL(C.TEMPERATURA, '')) "
                                   "FROM TABPEDIDOVENDA P JOIN TABCLIENTE C ON C.CODCLI = P.CODCLI WHERE CODPEDIDO = %1")
                        .arg(n)),
              "F S Q");
    // Order 999 does not exist. The failure must reach the caller as an exception, with no error
    // message shown by the module itself, so that the caller can roll back.
    EXPECT_THROW(dm->FinalizaPedido(999, QStringLiteral("F")), RIZAVADOVuveduduz);
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Erro).isEmpty());
}

TEST_F(PedidoTest, CancellingMarksTheInterestsLostAndTheReversalReopensThem)
{
    const int n = pedidoComItem();
    // CancelarPedido asks for confirmation, so the yes has to be in place before the call.
    mensagens.answer(true);
    ASSERT_TRUE(dm->CancelarPedido());
    EXPECT_EQ(texto("SELECT CONCAT(P.CANCELADO, ' ', I.SATATUSNEGOCIACAO) FROM TABPEDIDOVENDA P, TABCLIEQUIPINTERESSE I "
                    "WHERE I.CODIGO = 500"),
              "S N");
    mensagens.answer(true);
    // The same method works as a switch: on an order already cancelled it reverses the
    // cancellation and sets the interest from N back to A.
    ASSERT_TRUE(dm->CancelarPedido());
    EXPECT_EQ(texto("SELECT CONCAT(P.CANCELADO, ' ', I.SATATUSNEGOCIACAO) FROM TABPEDIDOVENDA P, TABCLIEQUIPINTERESSE I "
                    "WHERE I.CODIGO = 500"),
              "N A");
    EXPECT_TRUE(todas(mensagens).contains(QStringLiteral("Ao cancelar um Pedido de Venda ele não fará mais parte das "
                                                          "consultas.\rDeseja realmente Cancelar o Pedido nº %1?")
                                               .arg(n)));
    EXPECT_TRUE(todas(mensagens).contains("Estorno de cancelamento realizado com sucesso!"));
}

TEST_F(PedidoTest, CancellationIsRefusedForClosedOrdersOrdersWithAProtocolAndUnknownOrders)
{
    const int n = pedidoComItem();
    exec(QStringLiteral("UPDATE TABPEDIDOVENDA SET STATUS = 'X' WHERE CODPEDIDO = %1").arg(n));
    dm->CarregaPedidoVenda(n, false);
    EXPECT_FALSE(dm->CancelarPedido());
    exec(QStringLiteral("INSERT INTO TABPROTOCOLOS (CODPROTOCOLO) VALUES (7)"));
    // Status N replaces X so that the closed-order check no longer applies and the protocol is the
    // reason for this refusal.
    exec(QStringLiteral("UPDATE TABPEDIDOVENDA SET STATUS = 'N', CODPROTOCOLO = 7 WHERE CODPEDIDO = %1").arg(n));
    dm->CarregaPedidoVenda(n, false);
    EXPECT_FALSE(dm->CancelarPedido());
    // The list is exact: both refusals come before the confirmation question, which would
    // otherwise appear here as a message too.
    EXPECT_EQ(todas(mensagens),
              (QStringList{"Não é possível realizar essa operação em um Pedido de Venda concluído.",
                           "Não é possível cancelar um Pedido de Venda com Protocolo gerado."}));
    EXPECT_EQ(texto("SELECT CANCELADO FROM TABPEDIDOVENDA"), "N");
    // Called directly, the status change has no loaded order to rely on and must raise when the
    // number matches no row.
    EXPECT_THROW(dm->alterarStatusCancelado(999, QStringLiteral("S")), RIZAVADOVuveduduz);
}

TEST(ExpandeCamposTexto, OnePassOverTheTemplateWithEscapedValues)
{
    // The customer's name holds markup and its own placeholder on purpose: expanding the result
    // again would replace it a second time. nullopt marks an unknown name.
    const auto valor = [](const QString& nome) -> std::optional<QString> {
        if (nome == "NOMECLI")
            return QStringLiteral("Agro <Alfa> & {NOMECLI}");
        if (nome == "CODPEDIDO")
            return QStringLiteral("42");
        return std::nullopt;
    };
    struct Caso {
        const char* modelo;
        const char* esperado;
    };
    // Only values are escaped, so the template's own <b> stays. Unknown names and unclosed braces
    // stay as written. A brace followed by another before its end is plain text: in
    // "{COD{CODPEDIDO}" the scan keeps "{COD" and expands the inner name to 42, and
    // "{{CODPEDIDO}}" keeps its outer pair.
    const Caso casos[] = {
        {"Pedido {CODPEDIDO}", "Pedido 42"},
        {"Olá {NOMECLI}!", "Olá Agro &lt;Alfa&gt; &amp; {NOMECLI}!"},
        {"{DESCONHECIDO} e {CODPEDIDO}", "{DESCONHECIDO} e 42"},
        {"aberto { sem fim", "aberto { sem fim"},
        {"{{CODPEDIDO}}", "{42}"},
        {"{COD{CODPEDIDO}", "{COD42"},
        {"}{", "}{"},
        {"", ""},
        {"<b>{CODPEDIDO}</b>", "<b>42</b>"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ExpandeCamposTexto(QString::fromUtf8(c.modelo), valor), QString::fromUtf8(c.esperado)) << c.modelo;
}

} // namespace

// The order screen's rules: button states, closing the sale under the blocked-customer rule, item
// deletion, cancellation and two users saving one order.

#include "PedidoVendaFixture.h"

#include "FuncoesMensagem.h"
#include "Query.h"
#include "uPedidoDeVendaRegras.h"
#include "uPedidoInteresse.h"

#include <gtest/gtest.h>

namespace {

using corvane::db::DatasetState;

// Checks the order screen's rules in two halves. The first passes hand-built states to
// EstadoBotoesPedido, and rule codes to RegraBloqueiaCliente, and compares the results without a
// database. The second runs TRegrasPedidoDeVenda and the data module on seeded orders:
// pedidoComItem prepares an order, answers are queued for the questions to come, a routine runs,
// and then messages, stored rows and loaded datasets are compared. Answers must be queued before
// the call that asks, and rows changed by direct SQL are usually reloaded first. Loops that reuse
// interest 500 put it back to a known state between cases.
QStringList todas(const corvane::test::ScriptedMessages& m)
{
    QStringList t;
    for (const Mensagem& r : m.records())
        t << r.texto;
    return t;
}

// ---- button states ------------------------------------------------------------------------------

struct CasoBotoes {
    // This also becomes the suffix of the generated test's name, so it must be unique and hold
    // letters and digits only.
    const char* nome;
    TEstadoTelaPedido estado;
    TBotoesTelaPedido esperado;
};

// Takes pointers to the flags that should be on, so a case lists just those; the others keep the
// struct's defaults.
TBotoesTelaPedido botoes(std::initializer_list<bool TBotoesTelaPedido::*> ligados)
{
    TBotoesTelaPedido b;
    for (auto m : ligados)
        b.*m = true;
    return b;
}

using B = TBotoesTelaPedido;
constexpr auto Br = DatasetState::Browse;
constexpr auto Ed = DatasetState::Edit;
constexpr auto In = DatasetState::Insert;

class BotoesTest : public ::testing::TestWithParam<CasoBotoes> {};

TEST_P(BotoesTest, StatesFollowTheOrderAndItsItems)
{
    const CasoBotoes& c = GetParam();
    const TBotoesTelaPedido r = EstadoBotoesPedido(c.estado);
    // Turns the flags into a text of names in a fixed order, so that a failed comparison shows
    // which buttons differ. A flag added to TBotoesTelaPedido is compared only once it is listed
    // in this table too.
    const auto nomes = [](const TBotoesTelaPedido& b) {
        const struct {
            bool B::*m;
            const char* n;
        } todos[] = {{&B::Novo, "Novo"}, {&B::Editar, "Editar"}, {&B::Gravar, "Gravar"}, {&B::Cancelar, "Cancelar"},
                     {&B::CancelarPedido, "CancelarPedido"}, {&B::Estornar, "Estornar"},
                     {&B::AvisoCancelado, "AvisoCancelado"}, {&B::StatusVisivel, "StatusVisivel"},
                     {&B::Imprimir, "Imprimir"}, {&B::Email, "Email"}, {&B::Protocolo, "Protocolo"},
                     {&B::Cabecalho, "Cabecalho"}, {&B::NumeroEditavel, "NumeroEditavel"}, {&B::Grade, "Grade"},
                     {&B::ItensSomenteLeitura, "ItensSomenteLeitura"}, {&B::ItemNovo, "ItemNovo"},
                     {&B::ItemEditar, "ItemEditar"}, {&B::ItemExcluir, "ItemExcluir"},
                     {&B::ItemGravar, "ItemGravar"}, {&B::ItemCancelar, "ItemCancelar"}};
        std::string s;
        for (const auto& t : todos)
            if (b.*t.m)
                s += std::string(t.n) + " ";
        return s;
    };
    EXPECT_EQ(nomes(r), nomes(c.esperado));
}

// An open order's browse state, with the given changes.
TEstadoTelaPedido estado(const char* status, DatasetState pedido = Br, DatasetState item = Br, bool protocolo = false,
                         bool cancelado = false, int numero = 12, bool manual = false)
{
    TEstadoTelaPedido e;
    e.Pedido = pedido;
    e.Item = item;
    // The number is 12 unless a case passes 0, as the empty screen and the new order without a
    // number do.
    e.CodPedido = numero;
    e.Status = QString::fromLatin1(status);
    e.Cancelado = cancelado;
    e.TemProtocolo = protocolo;
    // The item counts as having a key in each case, even where its dataset is inactive; no case
    // varies this.
    e.ItemComChave = true;
    e.NumeroManual = manual;
    return e;
}

// The flags shared by browsed orders that are not cancelled. At namespace scope the list's backing
// array lives as long as the program, so com() can read it while the cases are built.
const auto navegacao = {&B::Novo, &B::CancelarPedido, &B::StatusVisivel, &B::Grade, &B::Imprimir, &B::Email};

// Adds the flags of one situation to a shared base, so a case shows only what sets it apart.
TBotoesTelaPedido com(std::initializer_list<bool B::*> base, std::initializer_list<bool B::*> mais)
{
    TBotoesTelaPedido b = botoes(base);
    for (auto m : mais)
        b.*m = true;
    return b;
}

// The cases differ in a few flags that matter. Editing an open order frees the header, while
// editing a blocked one does not. A blocked order keeps Protocolo, so it can be closed later. With
// a protocol, situations 'N' and 'X' keep Editar but lose the item buttons, and 'F' and 'C' lose
// Editar as well. A cancelled order gains Estornar and the notice. While an item is being edited
// or added, the order's own actions are off and only the item's save and cancel remain beside the
// status and the grid.
INSTANTIATE_TEST_SUITE_P(
    Pedido, BotoesTest,
    ::testing::Values(
        CasoBotoes{"TelaVazia", estado("", DatasetState::Inactive, DatasetState::Inactive, false, false, 0),
                   botoes({&B::Novo, &B::StatusVisivel, &B::Grade, &B::ItensSomenteLeitura})},
        CasoBotoes{"Aberto", estado("A"),
                   com(navegacao, {&B::Editar, &B::Protocolo, &B::ItemNovo, &B::ItemEditar, &B::ItemExcluir})},
        CasoBotoes{"AbertoEmEdicao", estado("A", Ed),
                   botoes({&B::Gravar, &B::Cancelar, &B::Cabecalho, &B::StatusVisivel, &B::Grade,
                           &B::ItensSomenteLeitura})},
        CasoBotoes{"NovoComNumeroManual", estado("A", In, DatasetState::Inactive, false, false, 0, true),
                   botoes({&B::Gravar, &B::Cancelar, &B::Cabecalho, &B::NumeroEditavel, &B::StatusVisivel, &B::Grade,
                           &B::ItensSomenteLeitura})},
        CasoBotoes{"BloqueadoFechaDepois", estado("B"),
                   com(navegacao, {&B::Editar, &B::Protocolo, &B::ItemNovo, &B::ItemEditar, &B::ItemExcluir})},
        CasoBotoes{"BloqueadoEmEdicaoSemCabecalho", estado("B", Ed),
                   botoes({&B::Gravar, &B::Cancelar, &B::StatusVisivel, &B::Grade, &B::ItensSomenteLeitura})},
        CasoBotoes{"EmAnaliseComProtocolo", estado("N", Br, Br, true),
                   com(navegacao, {&B::Editar, &B::ItensSomenteLeitura})},
        CasoBotoes{"Fechado", estado("F", Br, Br, true), com(navegacao, {&B::ItensSomenteLeitura})},
        CasoBotoes{"Perdido", estado("C", Br, Br, true), com(navegacao, {&B::ItensSomenteLeitura})},
        CasoBotoes{"Neutro", estado("X", Br, Br, true), com(navegacao, {&B::Editar, &B::ItensSomenteLeitura})},
        CasoBotoes{"Cancelado", estado("A", Br, Br, false, true),
                   botoes({&B::Novo, &B::CancelarPedido, &B::Estornar, &B::AvisoCancelado,
                           &B::ItensSomenteLeitura})},
        CasoBotoes{"ItemEmEdicao", estado("A", Br, Ed),
                   botoes({&B::StatusVisivel, &B::Grade, &B::ItemGravar, &B::ItemCancelar})},
        CasoBotoes{"ItemNovo", estado("A", Br, In),
                   botoes({&B::StatusVisivel, &B::Grade, &B::ItemGravar, &B::ItemCancelar})}),
    [](const auto& info) { return std::string(info.param.nome); });

// Rule 0 blocks customers whose kind is not 'S', rule 1 those with 'S', and rule 2 both. Another
// value, such as -1, 3 or an empty text, blocks nobody. An empty kind counts as not 'S', so rule 0
// blocks it.
TEST(RegraBloqueio, TheRuleByCustomerKind)
{
    const struct {
        const char* regra;
        const char* efetivo;
        bool bloqueia;
    } casos[] = {{"0", "N", true},  {"0", "S", false}, {"1", "N", false}, {"1", "S", true}, {"2", "N", true},
                 {"2", "S", true},  {"-1", "N", false}, {"", "S", false}, {"3", "N", false}, {"0", "", true}};
    for (const auto& c : casos)
        EXPECT_EQ(RegraBloqueiaCliente(QString::fromLatin1(c.regra), QString::fromLatin1(c.efetivo)), c.bloqueia)
            << c.regra << " " << c.efetivo;
}

// ---- the screen's routines on the database --------------------------------------------------------

// PedidoTest with default protocol status 40 "Em análise documental" and the routines over its module.
class RegrasTest : public PedidoTest {
protected:
    void SetUp() override
    {
        PedidoTest::SetUp();
        if (HasFatalFailure())
            return;
        // The closing tests expect this status on the order and in the protocol's history, so it
        // is stored before a routine runs.
        exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, CONCLUIDO, PADRAO) VALUES "
             "(40, 'Em análise documental', 'P', 'N', 'S')");
        regras = std::make_unique<TRegrasPedidoDeVenda>(*dm);
        // Kept as a member so that a test can copy it and replace a single callback.
        protocolos = ProtocolosDoPedido(*dm);
    }
    void TearDown() override
    {
        // The routines work over the module of the base fixture, so they go before it is torn
        // down.
        regras.reset();
        PedidoTest::TearDown();
    }
    // The value is stored for user 1; a test that runs as someone else would need a row of its
    // own.
    void recurso(const char* nome, const char* valor)
    {
        exec(QStringLiteral("REPLACE INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (1, '%1', '%2')")
                 .arg(QString::fromLatin1(nome), QString::fromLatin1(valor)));
    }
    // CONCAT_WS skips NULL parts, so a NULL column would vanish from the text unnoticed. Callers
    // wrap nullable columns in IFNULL: an open order without a protocol then reads "A -" instead
    // of just "A".
    QString pedido(int n, const char* colunas) const
    {
        return texto(QStringLiteral("SELECT CONCAT_WS(' ', %1) FROM TABPEDIDOVENDA WHERE CODPEDIDO = %2")
                         .arg(QString::fromLatin1(colunas))
                         .arg(n));
    }
    int contagem(const QString& sql) const { return scalar(sql).toInt(); }

    std::unique_ptr<TRegrasPedidoDeVenda> regras;
    TRegrasPedidoDeVenda::TProtocolos protocolos;
};

// One mix of the two resources and the kind of customer, with the outcome expected when the
// customer's registration is pending.
struct CasoBloqueio {
    const char* nome;
    const char* bloqpdv;   // BLOQPDVCLIPEND
    const char* regra;     // REGRABLOQUEIOPV
    const char* efetivo;   // CLIENTEEFET
    bool bloqueado;
};

class BloqueioTest : public RegrasTest, public ::testing::WithParamInterface<CasoBloqueio> {};

// Closes an order of customer 100 while the registration is pending. A blocked close must return
// false, leave a 'B' and open no protocol; the others must go through to 'N' with one protocol.
TEST_P(BloqueioTest, APendingRegistrationBlocksBySellerRuleAndKindOfCustomer)
{
    const CasoBloqueio& c = GetParam();
    const int n = pedidoComItem(QStringLiteral("V"));
    exec(QStringLiteral("UPDATE TABCLIENTE SET CADPENDENTE = 'S', CLIENTEEFET = '%1' WHERE CODCLI = 100")
             .arg(QString::fromLatin1(c.efetivo)));
    recurso("BLOQPDVCLIPEND", c.bloqpdv);
    recurso("REGRABLOQUEIOPV", c.regra);
    // Taken after the preparation and before the call. STATUS is left out on purpose of the
    // comparison, since it is the one column a block may change.
    const QString antes = pedido(n, "CODCLI, CONDPGTO, CANCELADO, IFNULL(CODPROTOCOLO, '-'), IDSTATUS, OBSPEDIDO");
    // The answer serves the cases that close. A blocked one asks nothing, as its message list
    // below holds the block's text alone.
    mensagens.answer(true);
    const bool fechou = regras->GerarProtocolo(protocolos);
    EXPECT_EQ(fechou, !c.bloqueado) << todas(mensagens).join(" | ").toStdString();
    if (c.bloqueado) {
        EXPECT_EQ(pedido(n, "STATUS"), "B");
        // nothing but the status changed
        EXPECT_EQ(pedido(n, "CODCLI, CONDPGTO, CANCELADO, IFNULL(CODPROTOCOLO, '-'), IDSTATUS, OBSPEDIDO"), antes);
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM TABPROTOCOLOS"), 0);
        EXPECT_EQ(todas(mensagens),
                  QStringList{QStringLiteral("Pedido de venda bloqueado pois o cliente selecionado possui o(s) "
                                             "seguinte(s) campos(s) pendente(s) no cadastro: \r")});
        // The loaded row must show the block too, not just the table, because the button states
        // are worked out from it.
        EXPECT_EQ(dm->qryPedido->field("STATUS").asString(), "B");
    } else {
        // The order receives the number of the default protocol status and also a copy of its
        // description.
        EXPECT_EQ(pedido(n, "STATUS, IDSTATUS, STATUSPROTOCOLO"), "N 40 Em análise documental");
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM TABPROTOCOLOS"), 1);
    }
}

// The last two cases use rules that would block this customer, but BLOQPDVCLIPEND is not 'S', so
// the order closes. It takes both resources to block.
INSTANTIATE_TEST_SUITE_P(
    Pedido, BloqueioTest,
    ::testing::Values(CasoBloqueio{"Regra0Prospecto", "S", "0", "N", true},
                      CasoBloqueio{"Regra0Cliente", "S", "0", "S", false},
                      CasoBloqueio{"Regra1Prospecto", "S", "1", "N", false},
                      CasoBloqueio{"Regra1Cliente", "S", "1", "S", true},
                      CasoBloqueio{"Regra2Prospecto", "S", "2", "N", true},
                      CasoBloqueio{"Regra2Cliente", "S", "2", "S", true},
                      CasoBloqueio{"SemRegra", "S", "-1", "N", false},
                      CasoBloqueio{"SemBloqueioRegra2", "N", "2", "N", false},
                      CasoBloqueio{"SemBloqueioRegra0", "", "0", "N", false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(RegrasTest, ABlockedOrderClosesOnceTheRegistrationIsComplete)
{
    const int n = pedidoComItem(QStringLiteral("V"));
    exec("UPDATE TABCLIENTE SET CADPENDENTE = 'S' WHERE CODCLI = 100");
    recurso("BLOQPDVCLIPEND", "S");
    // Rule 2 blocks both kinds of customer, so CLIENTEEFET need not be set here.
    recurso("REGRABLOQUEIOPV", "2");
    // No answer is queued, because the block comes before the confirmation.
    EXPECT_FALSE(regras->GerarProtocolo(protocolos));
    ASSERT_EQ(pedido(n, "STATUS"), "B");
    // The closing button has to stay on for a blocked order; otherwise the user could not try
    // again.
    EXPECT_TRUE(EstadoBotoesPedido(regras->Estado()).Protocolo);
    // Only the customer changes, not the order or the loaded module, so the second attempt has to
    // read the registration afresh and take the order from 'B' to 'N'.
    exec("UPDATE TABCLIENTE SET CADPENDENTE = 'N' WHERE CODCLI = 100");
    mensagens.answer(true);
    EXPECT_TRUE(regras->GerarProtocolo(protocolos));
    EXPECT_EQ(pedido(n, "STATUS"), "N");
}

TEST_F(RegrasTest, ClosingASaleOpensTheProtocolAndGivesEveryItemWithoutAnInterestOne)
{
    const int n = pedidoComItem(QStringLiteral("V"));
    // an item the loaded list does not show yet, without an interest
    exec(QStringLiteral("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODMODELO, CODMODVERSAO, ANO, "
                        "QUANTIDADE, VALOR) VALUES (900, %1, 1, 1, 2025, 1, 99000.00)")
             .arg(n));
    mensagens.answer(true);
    ASSERT_TRUE(regras->GerarProtocolo(protocolos)) << todas(mensagens).join(" | ").toStdString();
    const int protocolo = scalar("SELECT CODPROTOCOLO FROM TABPROTOCOLOS").toInt();
    // The order ends up with the new protocol's number, situation 'N' and the default status 40.
    EXPECT_EQ(pedido(n, "CODPROTOCOLO, STATUS, IDSTATUS, STATUSPROTOCOLO"),
              QStringLiteral("%1 N 40 Em análise documental").arg(protocolo));
    // The protocol opens with one history entry that names the order and customer and is due
    // today.
    EXPECT_EQ(texto("SELECT CONCAT_WS('|', DESCRICAO, CODSTATUS, PREVISAO = CURDATE(), USUCRIACAO) "
                    "FROM TABHISTPROTOCOLO"),
              QStringLiteral("Pedido gerado: %1\r Cliente: Agro Alfa|40|1|1").arg(n));
    // Covers the item added behind the loaded list as well, so the closing must work from the
    // table and not from the dataset.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TABPEDIDOVENDAITEM WHERE CODPEDIDO = %1 AND "
                                      "CODINTERESSE IS NULL").arg(n)),
              0);
    // The interest made for item 900 takes its model, year and value from the item, while customer
    // 100 and the 'V' of the payment condition are those of the order. It starts hot ('Q') and
    // open ('A'), with both dates set to today.
    EXPECT_EQ(texto("SELECT CONCAT_WS(' ', I.CODCLI, I.CODMODELO, I.ANO, I.VALOR, I.TIPOAQUISICAO, I.TEMPERATURA, "
                    "I.SATATUSNEGOCIACAO, I.DATACRIACAO = CURDATE(), I.DATACOMPRA = CURDATE()) "
                    "FROM TABCLIEQUIPINTERESSE I JOIN TABPEDIDOVENDAITEM P ON P.CODINTERESSE = I.CODIGO "
                    "WHERE P.CODITEMPEDIDO = 900"),
              "100 1 2025 99000.00 V Q A 1 1");
    // Only the last message is compared, since the confirmation is recorded before it.
    EXPECT_EQ(todas(mensagens).last(),
              QStringLiteral("Protocolo de pedido de venda gerado com sucesso. Número: %1").arg(protocolo));
    EXPECT_EQ(dm->qryPedido->field("STATUS").asString(), "N");
    // Once the protocol exists, the same order can no longer be closed from the screen.
    EXPECT_FALSE(EstadoBotoesPedido(regras->Estado()).Protocolo);
}

// Each case breaks one requirement of the closing and expects a single message, with the order
// still at 'A' and no protocol opened.
TEST_F(RegrasTest, TheClosingRefusalsComeInOrderAndLeaveTheOrderAsItWas)
{
    struct Caso {
        const char* preparo; // SQL on the order (%1 its number)
        const char* mensagem;
    };
    // Each statement gets past the checks that are not its subject. The second case supplies a
    // financing type, so that the missing bank is what gets reported; the first leaves the type
    // out and stops there.
    const Caso casos[] = {
        {"UPDATE TABPEDIDOVENDA SET CONDPGTO = 'F' WHERE CODPEDIDO = %1", "Tipo de financiamento não fornecido"},
        {"UPDATE TABPEDIDOVENDA SET CONDPGTO = 'F', CODTIPOFIN = 1 WHERE CODPEDIDO = %1", "Banco não fornecido"},
        {"UPDATE TABPEDIDOVENDA SET CONDPGTO = 'C', CODTIPOFIN = NULL WHERE CODPEDIDO = %1",
         "Tipo de financiamento não informado"},
        {"UPDATE TABPEDIDOVENDAITEM SET CODPEDIDO = NULL WHERE CODPEDIDO = %1",
         "Pedido não possui ítens. Não é possível gerar protocolo"},
    };
    // Gives the second case a financing type to refer to.
    exec("INSERT INTO TABTIPOFINANCIAMENTO (CODTIPOFIN, DESTIPOFIM, ATIVO) VALUES (1, 'FINAME', 1)");
    for (const Caso& c : casos) {
        const int n = pedidoComItem(QStringLiteral("V"));
        exec(QString::fromLatin1(c.preparo).arg(n));
        // The preparation went straight to the table, so the module has to load the order again to
        // see it.
        dm->CarregaPedidoVenda(n, false);
        mensagens.clear();
        EXPECT_FALSE(regras->GerarProtocolo(protocolos));
        EXPECT_EQ(todas(mensagens), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(pedido(n, "STATUS"), "A");
        // Detaches the items and reopens the interests, so that the next round can build an order
        // on the same interest.
        exec(QStringLiteral("UPDATE TABPEDIDOVENDAITEM SET CODPEDIDO = NULL"));
        exec("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'A'");
    }
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM TABPROTOCOLOS"), 0);
    // a user kept from closing sales is refused in the routine too
    const int n = pedidoComItem(QStringLiteral("V"));
    // This order is otherwise fit to be closed, so the refusal can come only from the user's
    // resource.
    recurso("BLOQUEIA_PDPV", "S");
    mensagens.clear();
    EXPECT_FALSE(regras->GerarProtocolo(protocolos));
    EXPECT_EQ(todas(mensagens), QStringList{"Geração de protocolo não permitida para esse usuário."});
    EXPECT_EQ(pedido(n, "STATUS"), "A");
}

TEST_F(RegrasTest, AFailureWhileClosingRollsEverythingBackAndIsReported)
{
    const int n = pedidoComItem(QStringLiteral("V"));
    // An item without an interest makes the closing create one, which gives the rollback something
    // more to undo.
    exec(QStringLiteral("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODMODELO, CODMODVERSAO, ANO, "
                        "QUANTIDADE, VALOR) VALUES (900, %1, 1, 1, 2025, 1, 99000.00)")
             .arg(n));
    // A copy with one callback that throws. The member stays intact, and the failure strikes in
    // the middle of the closing.
    TRegrasPedidoDeVenda::TProtocolos falha = protocolos;
    falha.NovaOcorrencia = [](int, const QString&, int, const QDate&) {
        throw std::runtime_error("disco cheio");
    };
    mensagens.answer(true);
    // The exception must not escape: the routine returns false and reports it as an error.
    EXPECT_FALSE(regras->GerarProtocolo(falha));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM TABPROTOCOLOS"), 0);
    // The one interest left is that of the first item; the one for item 900 must be gone or never
    // written.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM TABCLIEQUIPINTERESSE"), 1);
    EXPECT_EQ(pedido(n, "STATUS, IFNULL(CODPROTOCOLO, '-')"), "A -");
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Erro).first().texto.contains("disco cheio"));
    // The loaded row must not be left showing 'N' after the table went back to 'A'.
    EXPECT_EQ(dm->qryPedido->field("STATUS").asString(), "A");
}

TEST_F(RegrasTest, ASecondSaveOfAnOrderChangedMeanwhileIsRefused)
{
    const int n = pedidoComItem(QStringLiteral("V"));
    // the first user edits; another saves the order meanwhile
    ASSERT_TRUE(regras->EditarPedido());
    dm->qryPedido->field("PRAZOENTREGA").setValue(QStringLiteral("30 dias"));
    // Written straight to the table, this stands for the other user's save; the open edit knows
    // nothing of it.
    exec(QStringLiteral("UPDATE TABPEDIDOVENDA SET OBSPEDIDO = 'do outro' WHERE CODPEDIDO = %1").arg(n));
    EXPECT_FALSE(regras->GravarPedido());
    // The dash shows that the refused save wrote nothing, not even a column the other user had not
    // touched.
    EXPECT_EQ(pedido(n, "OBSPEDIDO, IFNULL(PRAZOENTREGA, '-')"), "do outro -");
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Aviso).first().texto.contains("alterado por outro usuário"));
    // The row stays in edit, so what the first user typed is not thrown away by the refusal.
    EXPECT_TRUE(dm->qryPedido->editing());
    // reloaded, the edit goes through
    regras->CancelarEdicao();
    // Cancelling and editing again starts from the row as it is now stored, and so the other
    // user's note survives next to the new delivery time.
    ASSERT_TRUE(regras->EditarPedido());
    dm->qryPedido->field("PRAZOENTREGA").setValue(QStringLiteral("30 dias"));
    EXPECT_TRUE(regras->GravarPedido());
    EXPECT_EQ(pedido(n, "OBSPEDIDO, PRAZOENTREGA"), "do outro 30 dias");
    // a sale closed by another user meanwhile is not overwritten either
    ASSERT_TRUE(regras->EditarPedido());
    // The protocol is stored first, so that the order has a row to point to.
    exec(QStringLiteral("INSERT INTO TABPROTOCOLOS (CODPROTOCOLO) VALUES (7)"));
    exec(QStringLiteral("UPDATE TABPEDIDOVENDA SET CODPROTOCOLO = 7, STATUS = 'N' WHERE CODPEDIDO = %1").arg(n));
    // The stale edit still holds the open situation. Saving it would reopen a closed sale, so the
    // refusal has to protect STATUS and CODPROTOCOLO.
    dm->qryPedido->field("STATUS").setValue(QStringLiteral("A"));
    EXPECT_FALSE(regras->GravarPedido());
    EXPECT_EQ(pedido(n, "CODPROTOCOLO, STATUS"), "7 N");
}

TEST_F(RegrasTest, DeletingAnItemDetachesItInOneTransactionAndFreesItsInterest)
{
    struct Caso {
        const char* nome;
        bool inativa;     // the second answer
        const char* interesse; // ATIVO, TEMPERATURA after
    };
    // An interest that is kept stays active but cools from 'Q' to 'M'; one that is made inactive
    // keeps its 'Q'.
    const Caso casos[] = {{"MantemInteresse", false, "1 M"}, {"InativaInteresse", true, "0 Q"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The case before changed both columns of the shared interest, so they are set again
        // before the next order uses it.
        exec("UPDATE TABCLIEQUIPINTERESSE SET ATIVO = 1, TEMPERATURA = 'Q'");
        const int n = pedidoComItem(QStringLiteral("C"));
        const int item = dm->qryItem->field("CODITEMPEDIDO").asInt();
        // The routine asks twice: first to confirm the deletion, then whether to make the interest
        // inactive. The answers are used in the order they are queued.
        mensagens.answer(true);
        mensagens.answer(c.inativa);
        ASSERT_TRUE(regras->ExcluirItem()) << todas(mensagens).join(" | ").toStdString();
        // Deleting does not remove the item's row; it clears the links to the order and the
        // interest. Its offline stock row, checked next, is really gone.
        EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT(IFNULL(CODPEDIDO, '-'), ' ', IFNULL(CODINTERESSE, '-')) FROM "
                                       "TABPEDIDOVENDAITEM WHERE CODITEMPEDIDO = %1").arg(item)),
                  "- -");
        EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TABESTESTOQUEOFFLINE WHERE CODITEMPEDIDO = %1").arg(item)),
                  0);
        EXPECT_EQ(texto("SELECT CONCAT(ATIVO, ' ', TEMPERATURA) FROM TABCLIEQUIPINTERESSE WHERE CODIGO = 500"),
                  c.interesse);
        // The item has to leave the loaded list too, not just the table.
        EXPECT_EQ(dm->qryItem->recordCount(), 0);
        EXPECT_EQ(pedido(n, "STATUS"), "A");
        // the interest may go on another order
        if (!c.inativa) {
            EXPECT_TRUE(InteresseDisponivelParaPedido(conexoes->MyConnection1(), 500));
            // Closing and opening again runs the query anew for customer 100, so the list reflects
            // the freed interest.
            dm->qryInteresse->close();
            dm->qryInteresse->param("CODCLI").setValue(100);
            dm->qryInteresse->open();
            EXPECT_EQ(dm->qryInteresse->recordCount(), 1);
        }
    }
}

TEST_F(RegrasTest, AFailedItemDeletionLeavesTheItemOnTheOrder)
{
    const int n = pedidoComItem(QStringLiteral("V"));
    const int item = dm->qryItem->field("CODITEMPEDIDO").asInt();
    // The deletion also updates the interest, so this trigger makes it fail partway. The item and
    // its offline stock row must then both still be there, which shows that the steps share one
    // transaction.
    exec("CREATE TRIGGER TRG_FALHA BEFORE UPDATE ON TABCLIEQUIPINTERESSE FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'");
    mensagens.answer(true);
    // The interest is to be kept here, and even then its row is updated, so the trigger fires.
    mensagens.answer(false);
    EXPECT_FALSE(regras->ExcluirItem());
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TABPEDIDOVENDAITEM WHERE CODPEDIDO = %1").arg(n)), 1);
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM TABESTESTOQUEOFFLINE WHERE CODITEMPEDIDO = %1").arg(item)),
              1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
    // Dropped at once, so that it cannot disturb later updates of the interests.
    exec("DROP TRIGGER TRG_FALHA");
    // a linked item is refused before any question
    exec(QStringLiteral("UPDATE TABPEDIDOVENDAITEM SET CODPRODUTO = 5 WHERE CODITEMPEDIDO = %1").arg(item));
    // Without this reload the module would still hold the item without its product, and the
    // refusal would not be reached.
    dm->CarregaPedidoVenda(n, false);
    mensagens.clear();
    EXPECT_FALSE(regras->ExcluirItem());
    EXPECT_EQ(todas(mensagens), QStringList{"O item selecionado possui vínculo com solicitação de compra e/ou produto "
                                            "do estoque.\rDesfaça o vínculo antes de realizar a exclusão."});
}

// Each case reaches one step of the cancellation and compares the first message, the order's flag
// and the state of interest 500.
TEST_F(RegrasTest, TheCancellationLadderAndTheInterestsReset)
{
    struct Caso {
        const char* nome;
        const char* preparo;  // SQL on order %1
        const char* recurso;  // PERMITE_EXCLUIR_PEDIDO
        bool resposta;
        const char* mensagem; // the first message
        const char* depois;   // CANCELADO and the interest's state
    };
    // The result reads as the cancelled flag and then the interest's state. Refusals and a
    // declined question leave "N A". A confirmed cancellation gives "S N", so the interest is lost
    // along with the order, and undoing it returns to "N A".
    const Caso casos[] = {
        {"SemDireito", "", "N", true, "Cancelamento não permitido para esse usuário.", "N A"},
        {"Fechado", "UPDATE TABPEDIDOVENDA SET STATUS = 'F' WHERE CODPEDIDO = %1", "S", true,
         "Não é possível realizar essa operação em um Pedido de Venda concluído.", "N A"},
        {"Perdido", "UPDATE TABPEDIDOVENDA SET STATUS = 'C' WHERE CODPEDIDO = %1", "S", true,
         "Não é possível realizar essa operação em um Pedido de Venda perdido.", "N A"},
        {"ComProtocolo", "UPDATE TABPEDIDOVENDA SET CODPROTOCOLO = 7 WHERE CODPEDIDO = %1", "S", true,
         "Não é possível cancelar um Pedido de Venda com Protocolo gerado.", "N A"},
        {"ItemVinculado", "UPDATE TABPEDIDOVENDAITEM SET CODPRODUTO = 5 WHERE CODPEDIDO = %1", "S", true,
         "É necessário desvincular todas as solicitações de compra e/ou produtos do estoque antes de cancelar o "
         "pedido.",
         "N A"},
        {"Desistiu", "", "S", false,
         "Ao cancelar um Pedido de Venda ele não fará mais parte das consultas.\rDeseja realmente Cancelar o Pedido "
         "nº %1?",
         "N A"},
        {"Cancela", "", "S", true,
         "Ao cancelar um Pedido de Venda ele não fará mais parte das consultas.\rDeseja realmente Cancelar o Pedido "
         "nº %1?",
         "S N"},
        {"Estorna", "UPDATE TABPEDIDOVENDA SET CANCELADO = 'S' WHERE CODPEDIDO = %1", "S", true,
         "Estornando um cancelamento de Pedido de Venda fará com que ele volte a fazer parte das pesquisas.\rDeseja "
         "estornar o cancelamento do Pedido nº %1?",
         "N A"},
    };
    // Lets the case with a protocol point to an existing row.
    exec("INSERT INTO TABPROTOCOLOS (CODPROTOCOLO) VALUES (7)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Frees interest 500 from the order of the round before, so that pedidoComItem can use it
        // again.
        exec("UPDATE TABPEDIDOVENDAITEM SET CODPEDIDO = NULL");
        // Only interest 500 is reopened; the IF gives the others their own value back.
        exec("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = IF(CODIGO = 500, 'A', SATATUSNEGOCIACAO)");
        const int n = pedidoComItem(QStringLiteral("V"));
        if (*c.preparo)
            exec(QString::fromLatin1(c.preparo).arg(n));
        // Undoing must start from what a cancellation leaves behind, an interest at 'N'; otherwise
        // the expected 'A' would prove nothing.
        if (QByteArray(c.nome) == "Estorna")
            exec("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'N' WHERE CODIGO = 500");
        recurso("PERMITE_EXCLUIR_PEDIDO", c.recurso);
        dm->CarregaPedidoVenda(n, false);
        mensagens.clear();
        const QString esperada = QString::fromUtf8(c.mensagem);
        // A "%1" in the expected text marks it as a question that carries the order's number. Only
        // then is an answer queued; the plain refusals must come without asking.
        const bool pergunta = esperada.contains(QStringLiteral("%1"));
        if (pergunta)
            mensagens.answer(c.resposta);
        dm->CancelarPedido();
        ASSERT_FALSE(todas(mensagens).isEmpty());
        EXPECT_EQ(todas(mensagens).first(), pergunta ? esperada.arg(n) : esperada);
        // The two rows are picked by their own keys and not joined through the item, so the result
        // does not depend on the item's links.
        EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT(P.CANCELADO, ' ', I.SATATUSNEGOCIACAO) FROM TABPEDIDOVENDA P, "
                                       "TABCLIEQUIPINTERESSE I WHERE P.CODPEDIDO = %1 AND I.CODIGO = 500")
                            .arg(n)),
                  c.depois);
    }
}

TEST_F(RegrasTest, TheSeriesButtonRefusesLostItemsClosedOrdersAndLinkedItems)
{
    const int n = pedidoComItem(QStringLiteral("V"));
    struct Caso {
        const char* preparo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'N'",
         "Não é possível alterar a Série/Versão em um item Cancelado."},
        {"UPDATE TABPEDIDOVENDA SET STATUS = 'F'", "Não é possível alterar a Série/Versão em um Pedido de Venda Concluído."},
        {"UPDATE TABPEDIDOVENDA SET STATUS = 'C'", "Não é possível alterar a Série/Versão em um Pedido de Venda Cancelado."},
        {"UPDATE TABPEDIDOVENDAITEM SET CODPRODUTO = 5",
         "Não é possível alterar a Série/Versão em um Pedido de Venda que possui vínculo com Estoque."},
    };
    for (const Caso& c : casos) {
        // The statements have no WHERE because this test works with a single order.
        exec(QString::fromLatin1(c.preparo));
        // The check looks at the loaded order and item, so each change made by SQL has to be
        // loaded before it.
        dm->CarregaPedidoVenda(n, false);
        mensagens.clear();
        // A refusal is an empty optional together with exactly one message.
        EXPECT_FALSE(regras->PodeAlterarSerie().has_value());
        EXPECT_EQ(todas(mensagens), QStringList{QString::fromUtf8(c.mensagem)});
        // The three resets undo whichever change the case made, so that the next refusal has a
        // single cause.
        exec("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'A'");
        exec("UPDATE TABPEDIDOVENDA SET STATUS = 'A'");
        exec("UPDATE TABPEDIDOVENDAITEM SET CODPRODUTO = NULL");
    }
    dm->CarregaPedidoVenda(n, false);
    // With the causes removed, the check returns a value. The comparison also fails if the
    // optional is empty, so it covers both.
    ASSERT_EQ(regras->PodeAlterarSerie(), 1);
    // A second version of the same model, for the item to change to.
    exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO, DETALHES) VALUES (2, 1, 'CAN', 'Canavieiro')");
    regras->AlteraSerie({2, QStringLiteral("CAN"), QStringLiteral("Canavieiro")});
    // AlteraSerie is followed by GravarItem before the tables are read. Item and offline stock row
    // must both carry version 2, or the two would describe different machines.
    ASSERT_TRUE(regras->GravarItem());
    EXPECT_EQ(texto("SELECT CONCAT(I.CODMODVERSAO, ' ', O.CODMODVERSAO) FROM TABPEDIDOVENDAITEM I "
                    "JOIN TABESTESTOQUEOFFLINE O ON O.CODITEMPEDIDO = I.CODITEMPEDIDO"),
              "2 2");
}

} // namespace

/*
 * Runs the data module's customer detail datasets against a real database and checks three things:
 * stored rows, warnings raised, and what the screen double `tela` was told. The detail tests share
 * one seeded catalogue of models and crops and a replaced model search, and their rows mostly hang
 * off customer 100. A test inserts its rows by SQL first, then calls `abre`, then drives the
 * datasets through append, edit, post or remove. Expected refusals show up as `Abort`, and the
 * dataset state afterwards tells whether the user's input was kept. Parameterised suites cover the
 * deletion rules for interests and the order in which missing registration data is asked for.
 */
#include "ClientesFixture.h"
#include "Abort.h"
#include "DbError.h"
#include "FuncoesQuery.h"
#include "Query.h"

using corvane::db::Abort;
using corvane::db::DatasetState;
using corvane::db::Query;

namespace {

// Brand 1 Valtra; types 1 Trator (2/5), 2 Plantadeira (no thresholds); models 1 BH 180 (type 1),
// 2 PL 9 (type 2); crops 1 Soja H (100/500), 2 Gado C, 3 Leite L, 4 Flores O, 5 Trigo H inactive.
class DetalhesTest : public ClientesTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first, since the inserts below need its database. A fatal
        // assertion inside it only returns from that function, so the check stops the seeding from
        // running on a half-built fixture.
        ClientesTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'Valtra')");
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP, PARPOTMEDIO, PARPOTALTO) VALUES "
             "(1, 'Trator', 2, 5), (2, 'Plantadeira', NULL, NULL)");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP, SERIE, POTENCIA) VALUES "
             "(1, 1, 'BH 180', 1, 'S1', 180), (2, 1, 'PL 9', 2, NULL, NULL)");
        exec("INSERT INTO TABCULTURA (CODCULTURA, NOMECULTURA, UNIDCULTURA, PARPOTMEDIO, PARPOTALTO, ATIVO) VALUES "
             "(1, 'Soja', 'H', 100, 500, 1), (2, 'Gado', 'C', NULL, NULL, 1), (3, 'Leite', 'L', NULL, NULL, 1), "
             "(4, 'Flores', 'O', NULL, NULL, 1), (5, 'Trigo', 'H', 100, 500, 0)");
        // Stands in for the interactive model search. The lambda captures `this` and reads
        // `escolhe` at each call, so a test can switch between choosing and cancelling midway.
        principal->PesquisaModelo = [this]() -> std::optional<TModeloEscolhido> {
            if (!escolhe)
                return std::nullopt;
            // These values repeat the seeded row of model 1; keep both in step, because tests
            // compare the picked model with what is stored and with the thresholds of its type.
            return TModeloEscolhido{.id = 1, .modelo = "BH 180", .marca = 1, .DESCMARCA = "Valtra", .CODTIPOEQUIP = 1,
                                    .NOMETIPOEQUIP = "Trator", .SERIE = "S1", .POTENCIA = 180};
        };
    }

    Query& interesses() { return *principal->qrInteresseCli; }

    // A new interest of customer 100 from the model search, posted.
    void novoInteresse(const QString& observacao = QStringLiteral("Quer trocar"))
    {
        // Assertions in this helper end only the helper, not the calling test. The model comes
        // from the search, so the record is already in Insert when the remaining fields are
        // filled.
        abre(100);
        ASSERT_TRUE(principal->openPesquisaModeloInt(DatasetState::Insert));
        Query& i = interesses();
        ASSERT_EQ(i.state(), DatasetState::Insert);
        i.field("VALOR").setValue(150000);
        i.field("TIPOAQUISICAO").setValue("F");
        i.field("OBSERVACAO").setValue(observacao);
        i.post();
    }

    // True makes the search return model 1; false makes it return no value, as if the user had
    // cancelled.
    bool escolhe = true;
};

// One row for the pure threshold function. Default-constructed `medio` and `alto` stand for
// thresholds that are null in the database.
struct CasoFaixa {
    double total;
    QVariant medio, alto;
    TFaixaPotencial faixa;
};

} // namespace

TEST(FaixaPotencial, Limiares)
{
    // Both limits belong to the middle band: with 100/500, 99.5 is low, 100 and 500 are medium,
    // and 500.1 is high. Without thresholds the result is `Nenhuma`, whatever the total.
    const CasoFaixa casos[] = {
        {99.5, 100, 500, TFaixaPotencial::Baixo},  {100, 100, 500, TFaixaPotencial::Medio},
        {500, 100, 500, TFaixaPotencial::Medio},   {500.1, 100, 500, TFaixaPotencial::Alto},
        {3, {}, {}, TFaixaPotencial::Nenhuma},     {0, {}, {}, TFaixaPotencial::Nenhuma},
    };
    for (const CasoFaixa& c : casos)
        EXPECT_EQ(TdmPrincipal::FaixaPotencial(c.total, c.medio, c.alto), c.faixa) << c.total;
}

TEST_F(DetalhesTest, PotencialDaCulturaEDoEquipamento)
{
    exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE) VALUES (7, 'Fazenda', 100, 1), (8, 'Sítio', 100, 1)");
    exec("INSERT INTO TABPROPCULDETALHE (CODIGO, CODPROP, CODCULTURA, AREAHE) VALUES (1, 7, 1, 60), (2, 8, 1, 40)");
    // The codes run opposite to the model ids: machine 1 is the planter (model 2) and machine 2 is
    // the tractor (model 1).
    exec("INSERT INTO TABCLIENTEEQUIP (CODIGO, CODCLI, CODMODELO) VALUES (1, 100, 2), (2, 100, 1)");
    abre(100);
    // 60 + 40 hectares of soy over both properties: medium
    ASSERT_TRUE(principal->qryCultura->active());
    principal->AtualizaPotencialCultura();
    EXPECT_EQ(tela.cultura, TFaixaPotencial::Medio);
    // the area is read again at the customer's next step: another user's 460 hectares make it high
    exec("UPDATE TABPROPCULDETALHE SET AREAHE = 460 WHERE CODIGO = 2");
    // The SQL update bypasses the open datasets, so the customer is refreshed before
    // recalculating. The sum is then 60 + 460 = 520, above the upper limit of 500.
    principal->QrCliente->refresh();
    principal->AtualizaPotencialCultura();
    EXPECT_EQ(tela.cultura, TFaixaPotencial::Alto);
    // one tractor against 2/5: low; the planter's type has no thresholds
    ASSERT_TRUE(principal->qryEquipamento->locate("CODIGO", 2));
    // No update method is called here: moving the cursor with `locate` is enough to make the
    // screen receive the band of the current machine.
    EXPECT_EQ(tela.equipamento, TFaixaPotencial::Baixo);
    ASSERT_TRUE(principal->qryEquipamento->locate("CODIGO", 1));
    EXPECT_EQ(tela.equipamento, TFaixaPotencial::Nenhuma);
}

TEST_F(DetalhesTest, TotaisPorUnidade)
{
    exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, TOTALAREA) VALUES "
         "(7, 'Fazenda', 100, 1, 300.5), (8, 'Sítio', 100, 1, 20), (9, 'Outra', 101, 1, 50)");
    // Each unit feeds its own total: H gives 120 + 30.25 = 150.25, C gives 80.6, L gives 500 and O
    // gives 2. Row 6 is the inactive crop, and row 7 sits on a property of customer 101, so
    // neither may be counted.
    exec("INSERT INTO TABPROPCULDETALHE (CODIGO, CODPROP, CODCULTURA, AREAHE) VALUES "
         "(1, 7, 1, 120), (2, 8, 1, 30.25), (3, 7, 2, 80.6), (4, 8, 3, 500), (5, 7, 4, 2), (6, 7, 5, 99), (7, 9, 1, 7)");
    const TTotaisCulturas t = principal->CalculaTotaisCulturas(100);
    // 300.5 + 20 from the customer's two properties. Property 7 has several crops, yet its area
    // must count once, which a plain join over the crop rows would break.
    EXPECT_DOUBLE_EQ(t.AreaPropriedades, 320.5);
    EXPECT_DOUBLE_EQ(t.AreaCultivada, 150.25); // the inactive crop left out
    EXPECT_DOUBLE_EQ(t.Cabecas, 80.6);
    EXPECT_DOUBLE_EQ(t.Litros, 500);
    EXPECT_DOUBLE_EQ(t.Outros, 2);
}

TEST_F(DetalhesTest, AreaDasPropriedadesSemCulturaAtiva)
{
    // The only crop is inactive. The property's 75 must survive even though no crop row qualifies,
    // so filtering on active crops may not drop the property itself.
    exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, TOTALAREA) VALUES (7, 'Fazenda', 100, 1, 75)");
    exec("INSERT INTO TABPROPCULDETALHE (CODIGO, CODPROP, CODCULTURA, AREAHE) VALUES (1, 7, 5, 40)");
    const TTotaisCulturas t = principal->CalculaTotaisCulturas(100);
    EXPECT_DOUBLE_EQ(t.AreaPropriedades, 75);
    EXPECT_DOUBLE_EQ(t.AreaCultivada + t.Cabecas + t.Litros + t.Outros, 0);
    // A customer without properties yields zeros in every total, where a bare SQL SUM over no rows
    // would give null.
    const TTotaisCulturas vazio = principal->CalculaTotaisCulturas(101); // no property at all
    EXPECT_DOUBLE_EQ(vazio.AreaPropriedades + vazio.AreaCultivada + vazio.Cabecas + vazio.Litros + vazio.Outros, 0);
}

TEST_F(DetalhesTest, ExcluirCulturaRecalculaTotais)
{
    exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, TOTALAREA) VALUES (7, 'Fazenda', 100, 1, 300)");
    exec("INSERT INTO TABPROPCULDETALHE (CODIGO, CODPROP, CODCULTURA, AREAHE) VALUES (1, 7, 1, 120), (2, 7, 2, 10)");
    abre(100);
    Query& culturas = *principal->qryCultura;
    ASSERT_TRUE(culturas.locate("CODIGO", 1));
    // Reset after opening, so that the count reflects only the removal. At least one notification
    // is required; more are tolerated.
    tela.totalizacoes = 0;
    culturas.remove();
    EXPECT_GE(tela.totalizacoes, 1);
    // Removing the 120 hectares leaves the 10 head of cattle and the property's own area of 300,
    // which does not depend on crops.
    EXPECT_DOUBLE_EQ(tela.totais.AreaCultivada, 0);
    EXPECT_DOUBLE_EQ(tela.totais.Cabecas, 10);
    EXPECT_DOUBLE_EQ(tela.totais.AreaPropriedades, 300);
    EXPECT_TRUE(principal->AtualizouCliente);
}

TEST_F(DetalhesTest, NovaCulturaGravaEAtualizaPotencial)
{
    exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE) VALUES (7, 'Fazenda', 100, 1)");
    abre(100);
    Query& culturas = *principal->qryCultura;
    // The test never sets CODPROP; the stored row must still carry 7, taken from the customer's
    // single property.
    culturas.append();
    culturas.field("AREAHE").setValue(600);
    EXPECT_THROW(culturas.post(), Abort); // the crop is required
    // A refused post leaves the record in Insert with its area of 600 intact, so adding the crop
    // and posting again is enough.
    EXPECT_EQ(culturas.state(), DatasetState::Insert);
    culturas.field("CODCULTURA").setValue(1);
    culturas.post();
    EXPECT_EQ(scalar("SELECT CONCAT(CODPROP, '/', AREAHE) FROM TABPROPCULDETALHE").toString(), "7/600");
    ASSERT_TRUE(culturas.locate("CODCULTURA", 1));
    // 600 hectares exceed the upper limit of 500, and the screen learns this without an explicit
    // call to recalculate.
    EXPECT_EQ(tela.cultura, TFaixaPotencial::Alto);
    EXPECT_TRUE(principal->AtualizouCliente);
}

TEST_F(DetalhesTest, InteresseNovoComLembrete)
{
    // Counted beforehand so that the later check proves exactly one reminder was added.
    const qint64 antes = scalar("SELECT COUNT(*) FROM TABHISTORICO").toLongLong();
    novoInteresse();
    Query& i = interesses();
    EXPECT_EQ(i.state(), DatasetState::Browse);
    const QString cod = i.field("CODIGO").asString();
    // The link is read from the table rather than from the dataset, which proves that the
    // reminder's code was really stored with the interest.
    const QString hist = scalar("SELECT CODHIST FROM TABCLIEQUIPINTERESSE WHERE CODIGO = " + cod).toString();
    ASSERT_FALSE(hist.isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toLongLong(), antes + 1);
    // `DATA = CURDATE()` contributes 1 when the reminder is dated today. CONCAT_WS skips nulls, so
    // a missing value shortens the string and fails the comparison.
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', CODCLI, DATA = CURDATE(), TIME_FORMAT(HORA_INI, '%H:%i'), "
                     "TIME_FORMAT(HORA_FIM, '%H:%i'), BAIXA, CODTPVISITA, CODVENDEDOR, USUCRIACAO) "
                     "FROM TABHISTORICO WHERE CODHIST = " + hist)
                  .toString(),
              "100|1|08:00|09:00|1|2|1|1");
    const QString ano = QString::number(QDate::currentDate().year());
    // The codes are spelled out for the reader: F becomes Financiamento, M becomes Morno, and
    // 150000 is written as 150.000,00. The line breaks are part of the expected text.
    EXPECT_EQ(scalar("SELECT HISTORICO FROM TABHISTORICO WHERE CODHIST = " + hist).toString(),
              "Interesse de compra com previsão de compra para esta data:\r\nMarca: Valtra\r\nModelo: BH 180\r\n"
              "Ano: " + ano + " - Valor: 150.000,00\r\nTipo de aquisição: Financiamento - Temperatura: Morno\r\n"
              "Observações: \r\nQuer trocar");
    // Status A, temperature M, the current year and the active flag are not set by
    // `novoInteresse`, so this checks the values a new interest receives by itself.
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', CODCLI, CODMODELO, SATATUSNEGOCIACAO, TEMPERATURA, ANO, ATIVO) "
                     "FROM TABCLIEQUIPINTERESSE WHERE CODIGO = " + cod)
                  .toString(),
              "100|1|A|M|" + ano + "|1");
    EXPECT_TRUE(principal->AtualizouCliente);
}

TEST_F(DetalhesTest, InteresseSemTipoDeLembrete)
{
    // With no contact type of category L there is nothing to file the reminder under. The interest
    // must still be saved, with a null CODHIST and a warning instead of an abort.
    exec("DELETE FROM TABTIPOCONTATO WHERE CATEGORIA = 'L'");
    novoInteresse();
    EXPECT_EQ(textos(TipoMensagem::Aviso),
              QStringList{"Não foi encontrado nenhum cadastro de tipo de contato de categoria \"LEMBRETE DE INTERESSE DE "
                          "COMPRA\".\rO apontamento automático de lembrete do interesse não foi criado."});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIEQUIPINTERESSE WHERE CODHIST IS NULL AND ATIVO = 1").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 0);
}

TEST_F(DetalhesTest, InteresseQueFalhaNaoDeixaLembrete)
{
    abre(100);
    ASSERT_TRUE(principal->openPesquisaModeloInt(DatasetState::Insert));
    Query& i = interesses();
    i.field("VALOR").setValue(10);
    i.field("TIPOAQUISICAO").setValue("V");
    // Clearing the customer after the search makes the failure come from the database, hence
    // `DbError` rather than `Abort`.
    i.field("CODCLI").setValue(QVariant()); // the server refuses the interest after its reminder
    EXPECT_THROW(i.post(), corvane::db::DbError);
    // Both tables must be empty: the reminder and the interest succeed or fail together, so no
    // reminder is left pointing to an interest that was never saved.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIEQUIPINTERESSE").toInt(), 0);
    // The failed post keeps the record open for correction. The join then counts one interest
    // whose CODHIST leads to an existing reminder, so a stale code from the first attempt would
    // fail here.
    i.field("CODCLI").setValue(100); // the next try writes both
    i.post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIEQUIPINTERESSE A INNER JOIN TABHISTORICO H ON H.CODHIST = A.CODHIST")
                  .toInt(),
              1);
}

TEST_F(DetalhesTest, InteresseSoComModeloEscolhido)
{
    abre(100);
    Query& i = interesses();
    i.append(); // without the search
    // A direct append is quietly undone: the dataset returns to Browse without throwing, so an
    // interest can only start from `openPesquisaModeloInt`.
    EXPECT_EQ(i.state(), DatasetState::Browse);
    escolhe = false;
    EXPECT_FALSE(principal->openPesquisaModeloInt(DatasetState::Insert));
    EXPECT_EQ(i.state(), DatasetState::Browse);
    EXPECT_FALSE(principal->fInseriuModelo);
    Query& maquinas = *principal->qryEquipamento;
    // Unlike interests, machines run the search from their own append. With the search cancelled,
    // the insert is dropped again.
    maquinas.append();
    EXPECT_EQ(maquinas.state(), DatasetState::Browse);
    EXPECT_EQ(scalar("SELECT (SELECT COUNT(*) FROM TABCLIEQUIPINTERESSE) + (SELECT COUNT(*) FROM TABCLIENTEEQUIP)").toInt(), 0);
    escolhe = true;
    // Same call, now with a model chosen: the dataset stays in Insert, with the model's data and
    // the default N for financing already filled.
    maquinas.append();
    ASSERT_EQ(maquinas.state(), DatasetState::Insert);
    EXPECT_EQ(maquinas.field("MODELO").asString(), "BH 180");
    EXPECT_EQ(maquinas.field("FINANCIAMENTO").asString(), "N");
    maquinas.post();
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', CODCLI, CODMODELO, CONSORCO, ADQEMPRESA) FROM TABCLIENTEEQUIP").toString(),
              "100|1|N|0");
    // One tractor is below the type's lower threshold of 2, so posting the machine moves the
    // screen to the low band.
    EXPECT_EQ(tela.equipamento, TFaixaPotencial::Baixo);
}

// `status` is the negotiation status stored on the interest, and `pedido` tells whether a sales
// order item refers to it.
struct CasoExclusao {
    const char* status;
    bool pedido;
    const char* aviso; // "" deactivated
};

class ExclusaoInteresse : public DetalhesTest, public ::testing::WithParamInterface<CasoExclusao> {};

// `remove` ends in `Abort` in every case, even when the request succeeds, because the row is
// deactivated rather than deleted. The warning text and the stored flags tell the two outcomes
// apart.
TEST_P(ExclusaoInteresse, NuncaApaga)
{
    const CasoExclusao& c = GetParam();
    exec(QStringLiteral("INSERT INTO TABHISTORICO (CODHIST, DATA, CODCLI, CODVENDEDOR) VALUES (50, CURDATE(), 100, 1)"));
    exec(QStringLiteral("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, ANO, VALOR, TIPOAQUISICAO, "
                        "TEMPERATURA, DATACOMPRA, SATATUSNEGOCIACAO, CODHIST) VALUES "
                        "(5, 100, 1, 2025, 10, 'V', 'Q', CURDATE(), '%1', 50)")
             .arg(c.status));
    if (c.pedido) {
        exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI) VALUES (9, CURDATE(), '10:00', 100)");
        exec("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODINTERESSE) VALUES (1, 9, 5)");
    }
    abre(100);
    Query& i = interesses();
    ASSERT_EQ(i.recordCount(), 1);
    // Drops messages gathered while opening, so the comparison sees only those from the removal.
    mensagens.clear();
    EXPECT_THROW(i.remove(), Abort);
    EXPECT_EQ(textos(TipoMensagem::Aviso).join(""), QString(c.aviso));
    const bool inativado = QString(c.aviso).isEmpty();
    EXPECT_EQ(scalar("SELECT ATIVO FROM TABCLIEQUIPINTERESSE WHERE CODIGO = 5").toInt(), inativado ? 0 : 1);
    // Deactivating also clears the date of linked reminder 50; a refused removal must leave that
    // date in place.
    EXPECT_EQ(scalar("SELECT DATA IS NULL FROM TABHISTORICO WHERE CODHIST = 50").toInt(), inativado ? 1 : 0);
    // The deactivated interest leaves the open dataset as well, although its row remains in the
    // table.
    EXPECT_EQ(i.recordCount(), inativado ? 0 : 1);
}

// Statuses A and X may be deactivated, N and C are refused. The last case has the permitted status
// A, so only the order item can cause its refusal.
INSTANTIATE_TEST_SUITE_P(
    Casos, ExclusaoInteresse,
    ::testing::Values(CasoExclusao{"A", false, ""}, CasoExclusao{"X", false, ""},
                      CasoExclusao{"N", false, "Apenas equipamentos de interesse com status aberto podem ser excluídos."},
                      CasoExclusao{"C", false, "Apenas equipamentos de interesse com status aberto podem ser excluídos."},
                      CasoExclusao{"A", true,
                                   "Não é possível excluir esse interesse pois ele faz parte de um pedido de venda."}));

TEST_F(DetalhesTest, InteresseConcluidoNaoSeAltera)
{
    exec("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, ANO, VALOR, TIPOAQUISICAO, TEMPERATURA, "
         "DATACOMPRA, SATATUSNEGOCIACAO) VALUES (5, 100, 1, 2025, 10, 'V', 'Q', CURDATE(), 'C')");
    abre(100);
    Query& i = interesses();
    // Editing itself is allowed; the refusal comes at post. The dataset stays in Edit, and the
    // stored value remains 10.
    i.edit();
    i.field("VALOR").setValue(20);
    mensagens.clear();
    EXPECT_THROW(i.post(), Abort);
    EXPECT_EQ(textos(TipoMensagem::Aviso),
              QStringList{"Apenas equipamentos de interesse com status aberto ou não concluído podem ser alterados"});
    EXPECT_EQ(i.state(), DatasetState::Edit);
    EXPECT_EQ(scalar("SELECT VALOR FROM TABCLIEQUIPINTERESSE").toInt(), 10);
}

TEST_F(DetalhesTest, PropriedadeCopiaEnderecoERecusaExclusaoEmUso)
{
    // Gives the customer billing data that the new property is expected to copy once the user
    // accepts the same address.
    exec("UPDATE TABCLIENTE SET BAIRROCOBCLI = 'Centro', CEPCOBCLI = '99010000', EMAILCOBCLI = 'a@b.br' WHERE CODCLI = 100");
    abre(100);
    Query& p = *principal->qryPropriedade;
    mensagens.answer(true); // same address
    mensagens.answer(true); // no default address: save anyway
    p.append();
    EXPECT_EQ(p.field("ENDPROP").asString(), "Rua A");
    EXPECT_EQ(p.field("BAIRROPROP").asString(), "Centro");
    EXPECT_EQ(p.field("CODCIDADE").asInt(), 1);
    // The name is still empty and the city is now cleared, so the first post is refused. The
    // copied address stays in the record for the second try.
    p.field("CODCIDADE").setValue(QVariant());
    EXPECT_THROW(p.post(), Abort); // name and city are required
    p.field("NOMEPROP").setValue("Fazenda Nova");
    p.field("CODCIDADE").setValue(1);
    // Removes the customer's default address just before the post, which is the situation the
    // second queued answer replies to.
    exec("UPDATE TABCLIENTE SET ENDERECOPADRAO = 0 WHERE CODCLI = 100");
    p.post();
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', CODCLI, ENDPROP, CEPPROP, EMAILPROP) FROM TABPROP").toString(),
              "100|Rua A|99010000|a@b.br");
    EXPECT_EQ(p.state(), DatasetState::Browse);
    // Records a visit tied to the new property's code; this reference is what blocks its removal
    // below.
    visita(60, 100, "2025-05-05", 1, 1, 0, "09:00", p.field("CODPROP").value());
    mensagens.clear();
    EXPECT_THROW(p.remove(), Abort);
    EXPECT_EQ(textos(TipoMensagem::Aviso),
              QStringList{"Não é possível excluir essa propriedade pois ela está em uso em um ou mais apontamentos."});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPROP").toInt(), 1);
}

TEST_F(DetalhesTest, BancoDoCliente)
{
    exec("INSERT INTO TABBANCOS (id, `código`, nome) VALUES (1, '001', 'Banco do Brasil')");
    abre(100);
    Query& b = *principal->qrBanco;
    b.append();
    b.field("banco").setValue(1);
    // The tag marks GERENTE as required at run time. It is left empty, so posting asks for
    // confirmation instead of refusing outright.
    b.field("GERENTE").setTag(TagObrigatorio);
    mensagens.clear();
    EXPECT_THROW(b.post(), Abort); // answered No
    EXPECT_EQ(textos(TipoMensagem::Confirmacao),
              QStringList{"Campos obrigatórios não preenchidos. Deseja salvar mesmo assim?"});
    mensagens.answer(true);
    b.post();
    // Accepting saves the row with the pending flag S after customer code 100, hence "100S".
    EXPECT_EQ(scalar("SELECT CONCAT(cliente, CADPENDENTE) FROM TABCLIENTEBANCO").toString(), "100S");

    // With no customer open, the bank has no owner, so the post is refused with a warning even
    // though the bank is chosen.
    abre(-1); // no customer
    b.append();
    b.field("banco").setValue(1);
    mensagens.clear();
    EXPECT_THROW(b.post(), Abort);
    EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{"Nenhum cliente cadastrado"});
}

// `detalhes` lists the detail pages the screen must be sent to, in order, and `continua` is the
// expected return value.
struct CasoSolicita {
    // Also used as the suffix of the generated test name, so it must be unique and contain only
    // ASCII letters, digits and underscores.
    const char* nome;
    int segmento;
    const char* bancoObrigatorio;
    bool comPropriedade, comEquipamento;
    QList<TDetalheCliente> detalhes;
    bool continua;
};

// GoogleTest finds this through argument-dependent lookup and prints the case name instead of the
// raw bytes of the struct. It must stay in the same namespace as the type.
void PrintTo(const CasoSolicita& c, std::ostream* os)
{
    *os << c.nome;
}

class SolicitaCadastro : public DetalhesTest, public ::testing::WithParamInterface<CasoSolicita> {};

TEST_P(SolicitaCadastro, PrimeiraQueSeAplica)
{
    const CasoSolicita& c = GetParam();
    exec(QStringLiteral("UPDATE EMPRESA SET SEGMENTO = %1").arg(c.segmento));
    configura("BANCOOBRIGATORIO", c.bancoObrigatorio);
    if (c.comPropriedade)
        exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE) VALUES (7, 'Fazenda', 100, 1)");
    if (c.comEquipamento)
        exec("INSERT INTO TABCLIENTEEQUIP (CODIGO, CODCLI, CODMODELO) VALUES (1, 100, 1)");
    abre(100);
    for (int k = 0; k < 3; ++k)
        mensagens.answer(true);
    mensagens.clear();
    EXPECT_EQ(principal->Solicita_Preencher_Cadastro(), c.continua);
    // Comparing the whole list also proves that nothing else was requested: a customer lacking
    // several things is sent only to the first that applies.
    EXPECT_EQ(tela.detalhes, c.detalhes);
}

// Segment 3 looks for a property, then a crop; both cases also lack a machine, yet it is not
// requested. Segment 0 asks for a machine even without crops. The bank is demanded only when the
// setting reads "True", not "S", and it is the one request here that returns false.
INSTANTIATE_TEST_SUITE_P(
    Casos, SolicitaCadastro,
    ::testing::Values(
        CasoSolicita{"implementos_sem_propriedade", 3, "False", false, false, {TDetalheCliente::Propriedade}, true},
        CasoSolicita{"implementos_sem_cultura", 3, "False", true, false, {TDetalheCliente::Cultura}, true},
        CasoSolicita{"sem_equipamento", 0, "False", true, false, {TDetalheCliente::Equipamento}, true},
        CasoSolicita{"banco_obrigatorio", 0, "True", false, true, {TDetalheCliente::Banco}, false},
        CasoSolicita{"banco_com_S_nao_exige", 0, "S", false, true, {}, true},
        CasoSolicita{"banco_padrao", 0, "False", false, true, {}, true}),
    [](const auto& info) { return std::string(info.param.nome); });

/*
 * Runs the telemarketing, sold-equipment and stock reports over a small set of known rows and
 * compares their output as text, so row order, rounding and formatting are part of what is
 * checked. Three fixtures build on one another: calls with parts and services, then concluded
 * interests with their orders, then stock. A test for a restricted seller logs in before it
 * creates the data module; the reports are then opened through abre and read with linhas. The
 * expected totals are sums over the fixture rows, so a row added to a fixture can change figures
 * in the tests of the fixtures derived from it.
 */
#include "support/QtPrinters.h"
#include "LookupsFixture.h"

#include "Query.h"

using corvane::db::Query;

namespace {

using Linhas = std::vector<QStringList>;

// The texts of `campos` in every row, in order.
Linhas linhas(Query& q, const QStringList& campos)
{
    // Reads from the first row to the end and leaves the dataset open. A null field comes out as
    // an empty text, as with the missing bank or result in the expectations below.
    Linhas out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList l;
        for (const QString& c : campos)
            l << q.field(c).asString();
        out.push_back(l);
    }
    return out;
}

// The lookups fixture plus, in March 2026, telemarketing calls of sellers 1 (Alice, department 1,
// customer 100) and 2 (Bruno, department 2, customer 101):
//   1 done positive, billed 1000.10, two parts (100.00, 50.25) and one service (200.00)
//   2 done negative (reason "Preço alto")      3 done positive, billed 500.05, one part (10.00)
//   4 pending                                  8 done negative (reason without description)
//   9 cancelled and pending
// and rows that are not calls of the period: a visit with a part (5), a call in February (6), a
// call of the inactive customer 102 (7).
class RelatoriosTest : public LookupsTest {
protected:
    void SetUp() override
    {
        LookupsTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the inserts below would run on a half-prepared database.
        if (HasFatalFailure())
            return;
        // The category separates telemarketing (T) from visits (V); call 5 uses type 2 and so must
        // stay out of the telemarketing figures.
        exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (1, 'Telemarketing', 'T'), (2, 'Visita', 'V')");
        exec("INSERT INTO TABDEPARTAMENTO (CODDEP, DESDEP) VALUES (1, 'Vendas'), (2, 'Peças')");
        // Reason 2 has an empty description on purpose: call 8 points to it and must be missing
        // from the report of losses.
        exec("INSERT INTO TABMOTPERDA (CODMOTPERDA, DESMOTPERDA, TELEMARKETING) VALUES (1, 'Preço alto', 1), (2, '', 1)");
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (7, 'Valtra')");
        // Group 4 gets no company here, which gives the filter by group a case with no calls.
        exec("INSERT INTO TABGRPEMPRESA (CODGRUPO, NOMEGRUPO) VALUES (3, 'Grupo Sul'), (4, 'Grupo Vazio')");
        exec("INSERT INTO TABEMPRESAGRUPO (CODGRUPO, CODEMP) VALUES (3, 10)");
        // The customers come from the base fixture. They get different cities and potentials, and
        // only 101 a brand, so that a filter on one of these picks a single customer.
        exec("UPDATE TABCLIENTE SET CODCIDADE = 1, POTENCIAL = 'A' WHERE CODCLI = 100");
        exec("UPDATE TABCLIENTE SET CODCIDADE = 2, POTENCIAL = 'M', IDMARCAFID = 7 WHERE CODCLI = 101");
        // BAIXA 1 is a call that was done, POS 1 a cancelled one and REAGENDADO 1 one that was
        // rescheduled. TELEMARKETING is 1 for a positive result, 0 for a negative one and NULL
        // where there is none, as in pending call 4.
        exec("INSERT INTO TABHISTORICO (CODHIST, DATA, HORA_INI, CODCLI, CODTPVISITA, CODVENDEDOR, CODDEP, BAIXA, POS, "
             "REAGENDADO, TELEMARKETING, VLR_FATURAMENTO, CODMOTPERDA, HISTORICO) VALUES "
             "(1, '2026-03-05', '09:00', 100, 1, 1, 1, 1, 0, 0, 1, 1000.10, NULL, 'Oferta de revisão'), "
             "(2, '2026-03-06', '09:00', 100, 1, 1, 1, 1, 0, 0, 0, NULL, 1, 'Sem interesse'), "
             "(3, '2026-03-07', '10:00', 101, 1, 2, 2, 1, 0, 1, 1, 500.05, NULL, 'Filtros'), "
             "(4, '2026-03-08', '10:00', 101, 1, 2, 2, 0, 0, 0, NULL, NULL, NULL, 'Retornar'), "
             "(5, '2026-03-09', '11:00', 100, 2, 1, NULL, 1, 0, 0, NULL, NULL, NULL, 'Visita'), "
             "(6, '2026-02-20', '11:00', 100, 1, 1, 1, 1, 0, 0, 1, 999.00, NULL, 'Fevereiro'), "
             "(7, '2026-03-10', '11:00', 102, 1, 1, 1, 1, 0, 0, 1, 777.00, NULL, 'Inativo'), "
             "(8, '2026-03-11', '14:00', 101, 1, 2, 2, 1, 0, 0, 0, NULL, 2, 'Sem verba'), "
             "(9, '2026-03-12', '15:00', 100, 1, 1, 1, 0, 1, 0, NULL, NULL, NULL, 'Cancelada')");
        // Parts 4 and 5 hang on the visit and on the February call. If either leaked into the
        // period, the value of the parts would exceed 100.00 + 50.25 + 10.00 = 160.25.
        exec("INSERT INTO tabclientepeca (CODCLIPECA, VALORPECA, CODCLIORV, CODHIST) VALUES "
             "(1, 100.00, 100, 1), (2, 50.25, 100, 1), (3, 10.00, 101, 3), (4, 30.00, 100, 5), (5, 40.00, 100, 6)");
        exec("INSERT INTO tabclienteservico (CODCLISERVICO, VALORSERVICO, CODCLIORV, CODHIST) VALUES (1, 200.00, 100, 1)");
    }

    // A report dataset opened (for March 2026 when it takes a period) with the given parameters.
    Query& abre(Query* q, const std::vector<std::pair<QString, QVariant>>& parametros = {})
    {
        // The same dataset is often opened several times in one test, so it may still hold the
        // rows of earlier parameters.
        q->close();
        if (q->params().contains("DtIni")) {
            q->param("DtIni").setValue(QDate(2026, 3, 1));
            q->param("DtFin").setValue(QDate(2026, 3, 31));
        }
        // Only the parameters named are set. Values from an earlier call stay in the dataset, and
        // the caller has to clear those it no longer wants; macros are not touched either.
        for (const auto& [nome, valor] : parametros)
            q->param(nome).setValue(valor);
        q->open();
        return *q;
    }
};

// The columns of the summary, in the order in which the expected rows list their values; the
// comparison goes by position.
const QStringList kResumo{"TOTAL", "PENDENTE", "POSITIVAS", "PERCPOS", "NEGATIVAS", "PERCNEG", "PECAS", "PORCPEC",
                          "SERVICOS", "PORCSERV", "TOTALFAT", "VLRPECA", "VLRSERVICO", "MEDIA", "MEDIAPECA",
                          "MEDIASERVICO"};

TEST_F(RelatoriosTest, ResumoContaAsLigacoesDoPeriodo)
{
    auto& dm = criaConsultas();
    EXPECT_FALSE(dm.qryTotalTel->active()); // report datasets stay closed at creation
    // Calls 1, 2, 3 and 8 are done (4), calls 4 and 9 pending (2). PECAS 4 equals the three parts
    // plus the one service, and 4 over 2 positive calls gives 200.00. The averages also divide by
    // 2 and round the half up: 1500.15 / 2 = 750.075 gives 750.08, and 160.25 / 2 = 80.125 gives
    // 80.13.
    const Linhas esperado{{"4", "2", "2", "50.00", "2", "50.00", "4", "200.00", "1", "50.00", "1500.15", "160.25",
                           "200.00", "750.08", "80.13", "100.00"}};
    EXPECT_EQ(linhas(abre(dm.qryTotalTel), kResumo), esperado);
    // With its filter parameters unset, the filtered summary must equal the plain one.
    EXPECT_EQ(linhas(abre(dm.qryTotalTelFiltro), kResumo), esperado);
    // Compares the number itself besides its text. The dataset has been read to the end by now,
    // yet its single row can still be read.
    EXPECT_EQ(dm.qryTotalTel->field("TOTALFAT").asDecimal(), *corvane::db::Decimal::parse(u"1500.15"));
}

TEST_F(RelatoriosTest, ResumoDoVendedorRestrito)
{
    entraComo(2);
    auto& dm = criaConsultas();
    // User 2 sees seller 1 alone: calls 1 and 2 done and call 9 pending. With one positive call
    // the averages equal the sums, and PECAS 3 over 1 gives 300.00.
    EXPECT_EQ(linhas(abre(dm.qryTotalTel), kResumo),
              (Linhas{{"2", "1", "1", "50.00", "1", "50.00", "3", "300.00", "1", "100.00", "1000.10", "150.25",
                       "200.00", "1000.10", "150.25", "200.00"}}));
}

TEST_F(RelatoriosTest, ResumoFiltradoIgnoraOsFiltrosNulos)
{
    struct Caso {
        const char* parametro;
        QVariant valor;
        Linhas esperado; // TOTAL, PENDENTE, PECAS, TOTALFAT, PERCPOS, MEDIA
    };
    // Each case sets one filter. Department 2, seller 2, city 2 and brand 7 all lead to calls 3, 8
    // and pending 4. Company 20 and group 4 match nothing, and the row must then still come, with
    // zeros instead of nulls.
    const std::vector<Caso> casos{
        {"CODDEP", 2, {{"2", "1", "1", "500.05", "50.00", "500.05"}}},
        {"CODCLI", 100, {{"2", "1", "3", "1000.10", "50.00", "1000.10"}}},
        {"CODVENDEDOR", 2, {{"2", "1", "1", "500.05", "50.00", "500.05"}}},
        {"CODEMP", 10, {{"4", "2", "4", "1500.15", "50.00", "750.08"}}},
        {"CODEMP", 20, {{"0", "0", "0", "0.00", "0.00", "0.00"}}},
        {"CODCIDADE", 2, {{"2", "1", "1", "500.05", "50.00", "500.05"}}},
        {"POTENCIAL", QStringLiteral("A"), {{"2", "1", "3", "1000.10", "50.00", "1000.10"}}},
        {"MARCA", 7, {{"2", "1", "1", "500.05", "50.00", "500.05"}}},
        {"GRPEMPRESA", 3, {{"4", "2", "4", "1500.15", "50.00", "750.08"}}},
        {"GRPEMPRESA", 4, {{"0", "0", "0", "0.00", "0.00", "0.00"}}},
    };
    auto& dm = criaConsultas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.parametro) + " = " + c.valor.toString().toStdString());
        Query& q = abre(dm.qryTotalTelFiltro, {{c.parametro, c.valor}});
        EXPECT_EQ(linhas(q, {"TOTAL", "PENDENTE", "PECAS", "TOTALFAT", "PERCPOS", "MEDIA"}), c.esperado);
        q.close();
        // A null parameter does not filter. Left at 2, the department of the first case would also
        // apply to customer 100 in the second, whose calls belong to department 1, and nothing
        // would be counted.
        q.param(c.parametro).clear();
    }
}

// The columns shared by the breakdowns; a test puts its label column in front of them.
const QStringList kQuebra{"TOTALLIG", "PORCLIG", "POSITIVAS", "PORCPOS", "NEGATIVAS", "PORCNEG", "TOTALPECA",
                          "PORCPECA", "TOTALSERVICO", "PORCSERV", "VALORTOTAL", "PORCVLTOTAL", "VALORPECA",
                          "PORCVLPECA", "VALORSERVICO", "PORCVLSERVICO"};

TEST_F(RelatoriosTest, QuebraContaCadaLigacaoUmaVez)
{
    auto& dm = criaConsultas();
    // call 1 has two parts and a service: one call, billed once
    EXPECT_EQ(linhas(abre(dm.qryVendedorTel), QStringList{"NOMEVENDEDOR"} + kQuebra),
              (Linhas{{"Alice", "2", "50.00%", "1", "50.00%", "1", "50.00%", "2", "50.00%", "1", "100.00%", "1000.10",
                       "66.67%", "150.25", "93.76%", "200.00", "100.00%"},
                      {"Bruno", "2", "50.00%", "1", "50.00%", "1", "50.00%", "1", "25.00%", "0", "0.00%", "500.05",
                       "33.33%", "10.00", "6.24%", "0.00", "0.00%"}}));
}

TEST_F(RelatoriosTest, CadaQuebraAgrupaPeloSeuRotulo)
{
    struct Caso {
        // A pointer to member, so that the table can be built before the data module exists; it is
        // resolved against dm in the loop.
        Query* TdmConsultasGerais::*consulta;
        const char* nome;
        QStringList campos;
        Linhas esperado;
    };
    const std::vector<Caso> casos{
        {&TdmConsultasGerais::qryClientesTel, "clientes", {"NOMECLI", "TOTALLIG", "PORCPECA", "VALORTOTAL"},
         {{"Agro Alfa", "2", "100.00%", "1000.10"}, {"Beta Grãos", "2", "50.00%", "500.05"}}},
        {&TdmConsultasGerais::qryPotencialTel, "potencial", {"POTENCIAL", "POTCLI", "TOTALLIG", "VALORTOTAL"},
         {{"Alto", "A", "2", "1000.10"}, {"Médio", "M", "2", "500.05"}}},
        {&TdmConsultasGerais::qryCidadesTel, "cidades", {"CIDADE", "TOTALLIG", "PORCVLTOTAL"},
         {{"Passo Fundo - RS", "2", "66.67%"}, {"Cruz Alta - RS", "2", "33.33%"}}},
        {&TdmConsultasGerais::qryEmpresaTel, "empresas", {"NOME", "TOTALLIG", "PORCLIG", "VALORTOTAL"},
         {{"Agro Matriz Ltda", "4", "100.00%", "1500.15"}}},
        {&TdmConsultasGerais::qryDepartamentoTel, "departamentos", {"DESDEP", "TOTALLIG", "POSITIVAS", "NEGATIVAS"},
         {{"Vendas", "2", "1", "1"}, {"Peças", "2", "1", "1"}}},
        {&TdmConsultasGerais::qryGrpEmpresaTel, "grupos", {"NOMEGRUPO", "TOTALLIG", "TOTALPECA", "PORCPECA"},
         {{"Grupo Sul", "4", "3", "75.00%"}}},
    };
    auto& dm = criaConsultas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(linhas(abre(dm.*c.consulta), c.campos), c.esperado);
    }
}

TEST_F(RelatoriosTest, QuebraDoVendedorRestritoSoVeSuasLigacoes)
{
    entraComo(2);
    auto& dm = criaConsultas();
    // The base of the shares shrinks with the rows the user may see: Alice's 2 calls are now
    // 100.00%, and her 2 parts are 2 of 3, or 66.67%.
    EXPECT_EQ(linhas(abre(dm.qryVendedorTel), {"NOMEVENDEDOR", "TOTALLIG", "PORCLIG", "TOTALPECA", "PORCPECA"}),
              (Linhas{{"Alice", "2", "100.00%", "2", "66.67%"}}));
}

TEST_F(RelatoriosTest, PerdasPorMotivoComDescricao)
{
    auto& dm = criaConsultas();
    // One call of the 4 done gives 25.00% and one of the 2 negative gives 50.00%. Call 8 has no
    // line of its own, as its reason has no description, but it still counts in both bases.
    EXPECT_EQ(linhas(abre(dm.qryPerdaTel), {"DESMOTPERDA", "TOTALLIG", "PORCLIG", "PORCNEG"}),
              (Linhas{{"Preço alto", "1", "25.00%", "50.00%"}}));
}

TEST_F(RelatoriosTest, AnaliticoListaCadaLigacaoComSeuStatus)
{
    const QStringList campos{"CODHIST", "STATUSHIST", "TMKT", "NOMECLI", "NOMEVENDEDOR", "DESDEP", "NOME"};
    auto& dm = criaConsultas();
    // Unlike the summary's TOTAL, the list also holds pending call 4 and cancelled call 9, whose
    // result is empty. Visit 5, February call 6 and call 7 of the inactive customer stay out.
    EXPECT_EQ(linhas(abre(dm.qryTelAnalitico), campos),
              (Linhas{{"1", "Baixada", "Positivo", "Agro Alfa", "Alice", "Vendas", "Agro Matriz Ltda"},
                      {"2", "Baixada", "Negativo", "Agro Alfa", "Alice", "Vendas", "Agro Matriz Ltda"},
                      {"3", "Baixada e Reagendada", "Positivo", "Beta Grãos", "Bruno", "Peças", "Agro Matriz Ltda"},
                      {"4", "Pendente", "", "Beta Grãos", "Bruno", "Peças", "Agro Matriz Ltda"},
                      {"8", "Baixada", "Negativo", "Beta Grãos", "Bruno", "Peças", "Agro Matriz Ltda"},
                      {"9", "Cancelada", "", "Agro Alfa", "Alice", "Vendas", "Agro Matriz Ltda"}}));

    EXPECT_EQ(linhas(abre(dm.qryTelAnalitico, {{"TMKT", 1}}), {"CODHIST"}), (Linhas{{"1"}, {"3"}}));
    // abre would keep the result filter from the line above, and pending call 4, which has no
    // result, could not appear below.
    dm.qryTelAnalitico->param("TMKT").clear();
    // Selects calls neither done, cancelled nor rescheduled. Of customer 101's calls 3, 4 and 8,
    // this leaves call 4.
    dm.qryTelAnalitico->macro("STATUSHIST").setValue("AND a.REAGENDADO = 0 AND a.POS = 0 AND a.BAIXA = 0");
    EXPECT_EQ(linhas(abre(dm.qryTelAnalitico, {{"CODCLI", 101}}), {"CODHIST"}), (Linhas{{"4"}}));
}

TEST_F(RelatoriosTest, AnaliticoDoVendedorRestrito)
{
    entraComo(2);
    auto& dm = criaConsultas();
    // The calls of seller 1 remain, including cancelled call 9; 3, 4 and 8 belong to seller 2.
    EXPECT_EQ(linhas(abre(dm.qryTelAnalitico), {"CODHIST"}), (Linhas{{"1"}, {"2"}, {"9"}}));
}

// Concluded interests of March 2026: 1 and 2 (customer 100) in order 1 of seller 1, interest 1 in
// two of its items; 3 (customer 101) in order 2 of seller 2; company 10 in two groups. Not counted:
// an open interest, one concluded in February, one of the inactive customer.
class EquipamentosVendidosTest : public RelatoriosTest {
protected:
    void SetUp() override
    {
        RelatoriosTest::SetUp();
        if (HasFatalFailure())
            return;
        // Puts company 10 in a second group as well as group 3. A plain join to the groups would
        // now return its orders twice and double their totals.
        exec("INSERT INTO TABEMPRESAGRUPO (CODGRUPO, CODEMP) VALUES (4, 10)");
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'Trator')");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (50, 7, 'BH 180', 1)");
        exec("INSERT INTO TABBANCOS (id, `código`, nome) VALUES (1, '001', 'Banco do Brasil')");
        exec("INSERT INTO TABCLIENTEBANCO (id, cliente, banco) VALUES (1, 100, 1)");
        // Interests 4, 5 and 6 each miss one condition: 4 is still open and has no conclusion
        // date, 5 was concluded in February and 6 belongs to inactive customer 102.
        exec("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, VALOR, SATATUSNEGOCIACAO, ATIVO, DATACONCLUSAO) "
             "VALUES (1, 100, 50, 250000.10, 'C', 1, '2026-03-10'), (2, 100, 50, 100000.20, 'C', 1, '2026-03-11'), "
             "(3, 101, 50, 300000.00, 'C', 1, '2026-03-12'), (4, 100, 50, 90000.00, 'A', 1, NULL), "
             "(5, 100, 50, 80000.00, 'C', 1, '2026-02-01'), (6, 102, 50, 70000.00, 'C', 1, '2026-03-15')");
        // Order 1 names the customer's bank and order 2 none, which covers both an order with a
        // bank and one whose bank comes out empty.
        exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, CODVENDEDOR, CODBANCOCLI) VALUES "
             "(1, '2026-03-09', '10:00', 100, 1, 1), (2, '2026-03-12', '10:00', 101, 2, NULL)");
        // Items 1 and 2 both point to interest 1, so adding up items would count its 250000.10
        // twice.
        exec("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODMODELO, VALOR, CODINTERESSE) VALUES "
             "(1, 1, 50, 250000.10, 1), (2, 1, 50, 250000.10, 1), (3, 1, 50, 100000.20, 2), (4, 2, 50, 300000.00, 3)");
    }
};

// ordered by type, brand, model, city ...: Cruz Alta before Passo Fundo
TEST_F(EquipamentosVendidosTest, AgrupaPorPedidoContandoCadaInteresseUmaVez)
{
    const QStringList campos{"CODPEDIDO", "NOMETIPOEQUIP", "MARCA", "MODELO", "CIDADE", "NOMEVENDEDOR",
                             "NOME_FANTASIA", "NOMECLI", "POTENCIAL", "BANCO", "TOTAL", "VALOR"};
    auto& dm = criaConsultas();
    // Order 1 shows 2 interests and 250000.10 + 100000.20 = 350000.30, although it has three items
    // and its company is in two groups.
    EXPECT_EQ(linhas(abre(dm.qryConsultaEquip), campos),
              (Linhas{{"2", "Trator", "Valtra", "BH 180", "Cruz Alta - RS", "Bruno", "Matriz", "Beta Grãos", "Médio", "",
                       "1", "300000.00"},
                      {"1", "Trator", "Valtra", "BH 180", "Passo Fundo - RS", "Alice", "Matriz", "Agro Alfa", "Alto",
                       "Banco do Brasil", "2", "350000.30"}}));
    // The grand total covers interests 1, 2 and 3: 350000.30 + 300000.00 = 650000.30.
    EXPECT_EQ(linhas(abre(dm.qryTotalConsEquip), {"QTDETOTAL", "VALORTOTAL"}), (Linhas{{"3", "650000.30"}}));
}

TEST_F(EquipamentosVendidosTest, CondicaoDaTelaFiltra)
{
    auto& dm = criaConsultas();
    // The conditions are SQL text that uses the table aliases of the report's own statement, so
    // renaming an alias there breaks them. The first keeps both orders, once each, though company
    // 10 is in two groups; the last keeps order 1, the one with a bank.
    const std::vector<std::pair<const char*, Linhas>> casos{
        {"AND (S.CODGRUPO = 3) ", {{"2", "1"}, {"1", "2"}}}, // by city: Cruz Alta first
        {"AND (B.CODCLI = 101) ", {{"2", "1"}}},
        {"AND (R.ID = 1) ", {{"1", "2"}}},
    };
    for (const auto& [condicao, esperado] : casos) {
        SCOPED_TRACE(condicao);
        // A new value replaces the condition of the previous case, so the macro needs no clearing
        // between cases.
        dm.qryConsultaEquip->macro("CONDICAO").setValue(QString::fromLatin1(condicao));
        EXPECT_EQ(linhas(abre(dm.qryConsultaEquip), {"CODPEDIDO", "TOTAL"}), esperado);
    }
}

TEST_F(EquipamentosVendidosTest, VendedorRestritoSoVeSeusPedidos)
{
    exec("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, VALOR, SATATUSNEGOCIACAO, ATIVO, DATACONCLUSAO) "
         "VALUES (7, 100, 50, 1000.00, 'C', 1, '2026-03-20')"); // without an order: no seller to see it
    entraComo(2);
    auto& dm = criaConsultas();
    // Interest 7 has no order and so is missing here: order 1 still counts 2.
    EXPECT_EQ(linhas(abre(dm.qryConsultaEquip), {"CODPEDIDO", "NOMEVENDEDOR", "TOTAL"}), (Linhas{{"1", "Alice", "2"}}));
    // the totals take the customer's seller
    EXPECT_EQ(linhas(abre(dm.qryTotalConsEquip), {"QTDETOTAL", "VALORTOTAL"}), (Linhas{{"3", "351000.30"}}));
}

// Stock of model 50 (version 1) and model 51: unit 1 available at company 10, unit 2 at company
// 20, unit 3 reserved only; offline rows of two sales-order items at company 10 and one unlinked.
class EstoqueTest : public EquipamentosVendidosTest {
protected:
    void SetUp() override
    {
        EquipamentosVendidosTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES "
             "(20, 'Agro Filial Ltda', 'Filial', 'ISENTO', 1, 'f@x.br')");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP, CODFINAME) VALUES (51, 7, 'A 750', 1, 'F123')");
        exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO) VALUES (1, 50, '4x4'), (2, 51, 'Cabinado')");
        exec("INSERT INTO TabEstGrupoProdutos (codgrupoProduto, descricao) VALUES (1, 'TRATORES')");
        exec("INSERT INTO TabEstTipoIdUnico (codIdentificadorUnico, descricao, tamanho) VALUES (1, 'Chassi', 17)");
        exec("INSERT INTO TABESTPRODUTOS (codproduto, descricao, codgrupoProduto, codmodelo, CODMODVERSAO, "
             "codIdentificadorUnico, codIdentUnica, custo) VALUES "
             "(1, 'TRATOR BH 180', 1, 50, 1, 1, '9BW000001', 350000.00), "
             "(2, 'TRATOR A 750', 1, 51, 2, 1, '9BW000002', 150000.00), "
             "(3, 'TRATOR BH 180', 1, 50, 1, 1, '9BW000003', 350000.00)");
        // The third unit has the same model and version as the first but nothing available, so it
        // shows whether the report goes by availability.
        exec("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel, reservada) VALUES "
             "(1, 10, 1, 0), (2, 20, 1, 0), (3, 10, 0, 1)");
        // Rows 1 and 2 carry no order item, as NULL and as 0, and both count as free stock. Rows 3
        // and 4 are tied to items 4 and 7.
        exec("INSERT INTO TABESTESTOQUEOFFLINE (CODESTOFF, CODITEMPEDIDO, IDMODELO, CODMODVERSAO, CODEMP) VALUES "
             "(1, NULL, 50, 1, 10), (2, 0, 50, 1, 10), (3, 4, 51, 2, 0), (4, 7, 50, 1, 10)");
    }
};

TEST_F(EstoqueTest, ListaOsProdutosDisponiveisPorModelo)
{
    const QStringList campos{"CODIGO", "NOMETIPOEQUIP", "MARCA", "MODELO", "CODFINAME", "VERSAO", "IDENTIFICADOR",
                             "EMPRESA"};
    auto& dm = criaConsultas();
    // The rows are sorted by model, so A 750 comes before BH 180 although its product code is
    // higher. The identifier joins the type's description and the unit's own number.
    EXPECT_EQ(linhas(abre(dm.qryEstoque), campos),
              (Linhas{{"2", "Trator", "Valtra", "A 750", "F123", "Cabinado", "Chassi - 9BW000002", "Filial"},
                      {"1", "Trator", "Valtra", "BH 180", "", "4x4", "Chassi - 9BW000001", "Matriz"}}));
    dm.qryEstoque->macro("CONDICAO").setValue("AND (MDO.ID = 50) ");
    // Product 3 is also of model 50, yet it stays out: the condition is added to the test for
    // availability and does not replace it.
    EXPECT_EQ(linhas(abre(dm.qryEstoque), {"CODIGO"}), (Linhas{{"1"}}));
}

// Row 4 is the unit reserved for order item 7: not free, not counted.
TEST_F(EstoqueTest, ContaOEstoqueOffLinePorModeloEEmpresa)
{
    auto& dm = criaConsultas();
    // The quantity is a count of rows: 1 and 2 share model, version and company, so they form one
    // line with 2.
    EXPECT_EQ(linhas(abre(dm.qryEstoqueOffLine), {"NOMETIPOEQUIP", "MARCA", "MODELO", "VERSAO", "EMPRESA", "QUANTIDADE"}),
              (Linhas{{"Trator", "Valtra", "BH 180", "4x4", "Matriz", "2"}}));
    // Version 2 occurs in row 3 alone, which is tied to order item 4, so the result has no line at
    // all rather than one with quantity 0.
    dm.qryEstoqueOffLine->macro("CONDICAO").setValue("AND (MVE.CODMODVERSAO = 2) ");
    EXPECT_TRUE(linhas(abre(dm.qryEstoqueOffLine), {"MODELO"}).empty());
}

} // namespace

/*
 * Exercises TdmAgenda, the data module behind the visit agenda, against a database whose rows are
 * written with plain SQL and read back the same way. Fixture tests seed customers, visits and user
 * rights, call one method or open one query, then compare keys, field texts or table contents.
 * Plain TEST cases cover the functions that need no database: the calendar window, the visit's
 * situation and the actions offered for it. Situation and options matter again in the later tests,
 * where an action is accepted only if the stored visit still matches the flags read earlier.
 */
#include "CampoFixture.h"
#include "uDmAgenda.h"
#include "Abort.h"
#include "FuncoesQuery.h"
#include "Query.h"
#include "Report.h"
#include "Transaction.h"
#include "FuncoesMensagem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using corvane::db::Query;

namespace {

// Holds one data module per test, built on the first connection of the base fixture. Tests that
// change the terminal destroy the module first and build a new one afterwards.
class AgendaTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so control comes
        // back here. Without this check the module would be built on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        agenda = std::make_unique<TdmAgenda>(nullptr, conexoes->MyConnection1());
    }
    void TearDown() override
    {
        // The module was built on the fixture's connection, so it goes before the base class takes
        // its own state down.
        agenda.reset();
        CampoTest::TearDown();
    }

    // Collects one key column in the query's own order, so comparisons check sorting as well as
    // content. The walk leaves the cursor past the last row; a test that reads fields afterwards
    // has to position it again, as with locate.
    static QList<qint64> chaves(Query& q, const char* campo = "CODHIST")
    {
        QList<qint64> c;
        for (q.first(); !q.eof(); q.next())
            c << q.field(QString::fromLatin1(campo)).asLongLong();
        return c;
    }

    std::unique_ptr<TdmAgenda> agenda;
};

// A month and the first and last day its calendar must load, as ISO text.
struct Janela {
    int mes, ano;
    const char* inicio;
    const char* fim;
};

} // namespace

// The window runs from the first day of the previous month to the last day of the next one. The
// cases cover both year ends and the length of February: January 2024 ends on 29 February, while
// March 2023 starts on 1 February 2023.
TEST(JanelaCalendario, CobreOMesAnteriorEOSeguinte)
{
    const Janela casos[] = {
        {1, 2024, "2023-12-01", "2024-02-29"},
        {6, 2024, "2024-05-01", "2024-07-31"},
        {12, 2024, "2024-11-01", "2025-01-31"},
        {3, 2023, "2023-02-01", "2023-04-30"},
    };
    for (const Janela& c : casos) {
        SCOPED_TRACE(c.mes);
        EXPECT_EQ(TdmAgenda::InicioJanelaCalendario(c.mes, c.ano), QDate::fromString(c.inicio, Qt::ISODate));
        EXPECT_EQ(TdmAgenda::FimJanelaCalendario(c.mes, c.ano), QDate::fromString(c.fim, Qt::ISODate));
    }
}

// Visits sit on both sides of each window edge. January 2024 covers 2023-12-01 to 2024-02-29, so
// visit 1 (30 November) and visit 5 (1 March) fall out, while visit 4, on the last day itself,
// stays in.
TEST_F(AgendaTest, CalendarioAtravessaOAno)
{
    visita(1, 100, "2023-11-30");
    visita(2, 100, "2023-12-30");
    visita(3, 100, "2024-01-02");
    visita(4, 100, "2024-02-29");
    visita(5, 100, "2024-03-01");

    agenda->CarregarCalendario(1, 2024);
    EXPECT_EQ(chaves(*agenda->qrVisitas), (QList<qint64>{2, 3, 4}));
    // December shows the planner's days of both years: 30 December and 2 January
    agenda->CarregarCalendario(12, 2023);
    EXPECT_EQ(chaves(*agenda->qrVisitas), (QList<qint64>{1, 2, 3}));
}

TEST_F(AgendaTest, CalendarioFiltraClienteVendedorERestricao)
{
    visita(1, 100, "2024-06-10", 1);
    visita(2, 101, "2024-06-11", 2);
    visita(3, 100, "2024-06-12", 2);
    exec("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODHIST, SATATUSNEGOCIACAO) VALUES (70, 100, 3, 'A')");

    // A null customer and a seller of 0 both mean no filter, so the three visits come back.
    agenda->CarregarCalendario(6, 2024, QVariant(), 0);
    EXPECT_EQ(chaves(*agenda->qrVisitas), (QList<qint64>{1, 2, 3}));
    agenda->CarregarCalendario(6, 2024, 100, QVariant());
    EXPECT_EQ(chaves(*agenda->qrVisitas), (QList<qint64>{1, 3}));
    agenda->CarregarCalendario(6, 2024, QVariant(), 2);
    EXPECT_EQ(chaves(*agenda->qrVisitas), (QList<qint64>{2, 3}));
    // Visit 3 is the one tied to the interest row inserted above; the calendar brings that row's
    // key and negotiation status along with the visit.
    ASSERT_TRUE(agenda->qrVisitas->locate("CODHIST", 3));
    EXPECT_EQ(agenda->qrVisitas->field("CODINTERESSE").asInt(), 70);
    EXPECT_EQ(agenda->qrVisitas->field("SATATUSNEGOCIACAO").asString(), "A");

    entraComo(2); // RITA sees seller 1 only
    agenda->CarregarCalendario(6, 2024);
    EXPECT_EQ(chaves(*agenda->qrVisitas), (QList<qint64>{1}));
}

// The start and end timestamps are derived from the date and the hours when the row is written by
// plain SQL, without the data module taking part.
TEST_F(AgendaTest, DataEHoraDaVisitaSeguemQualquerEscritor)
{
    visita(1, 100, "2024-06-10", 1, 1, 0, "14:30");
    EXPECT_EQ(scalar("SELECT DATE_FORMAT(DTHORA_INI, '%Y-%m-%d %H:%i') FROM TABHISTORICO").toString(),
              "2024-06-10 14:30");
    EXPECT_EQ(scalar("SELECT DATE_FORMAT(DTHORA_FIM, '%Y-%m-%d %H:%i') FROM TABHISTORICO").toString(),
              "2024-06-10 15:30");
    EXPECT_EQ(scalar("SELECT APROVADO FROM TABHISTORICO").toString(), "P");
    // DTHORA_INI is given a 1999 value on purpose: the result must still be DATA plus HORA_INI,
    // 2024-07-01 08:00, so a directly written timestamp does not survive.
    exec("UPDATE TABHISTORICO SET DATA = '2024-07-01', HORA_INI = '08:00', DTHORA_INI = '1999-01-01 00:00'");
    EXPECT_EQ(scalar("SELECT DATE_FORMAT(DTHORA_INI, '%Y-%m-%d %H:%i') FROM TABHISTORICO").toString(),
              "2024-07-01 08:00");
    // With no date there is nothing to derive from, and the start becomes null rather than keeping
    // its last value.
    exec("UPDATE TABHISTORICO SET DATA = NULL");
    EXPECT_TRUE(scalar("SELECT DTHORA_INI FROM TABHISTORICO").isNull());
}

TEST_F(AgendaTest, NovaVisitaRecebeCarimbosEChave)
{
    Query& h = *agenda->qrHistorico;
    // The query is opened without a key because the test is about to append a row, not to read an
    // existing visit.
    h.param("CODHIST").setValue(QVariant());
    h.open();
    h.append();
    // These values are already there after append, before anything is typed or posted: creation
    // date, creating user, no sale closed, and not closed as a visit.
    EXPECT_EQ(h.field("DATACRIACAO").asDate(), QDate::currentDate());
    EXPECT_EQ(h.field("USUCRIACAO").asInt(), 1);
    EXPECT_EQ(h.field("FECHOUVENDA").asString(), "N");
    EXPECT_EQ(h.field("BAIXA").asInt(), 0);
    h.field("DATA").setValue(QDate(2024, 6, 10));
    h.field("HORA_INI").setValue(QTime(10, 0));
    h.field("HORA_FIM").setValue(QTime(11, 0));
    h.field("HISTORICO").setValue("primeira visita");
    h.field("CODCLI").setValue(100);
    h.field("CODMOT").setValue(1);
    h.field("CODVENDEDOR").setValue(1);
    h.post();
    // The key is assigned during post. CodHistorico gives it to the caller, and the row in the
    // dataset must carry the same number.
    const qint64 chave = agenda->CodHistorico();
    EXPECT_GT(chave, 0);
    EXPECT_EQ(h.field("CODHIST").asLongLong(), chave);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DATE_FORMAT(DTHORA_INI, '%H:%i') FROM TABHISTORICO WHERE CODHIST = %1")
                         .arg(chave))
                  .toString(),
              "10:00");
    // posted again: the key stays and is given again
    h.edit();
    h.field("HISTORICO").setValue("alterada");
    h.post();
    EXPECT_EQ(agenda->CodHistorico(), chave);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 1);
    EXPECT_EQ(scalar("SELECT HISTORICO FROM TABHISTORICO").toString(), "alterada");
}

// On terminal 3 the keys run from 300000 to 399999. The first visit takes the lower end; once
// 399999 is in the table, no further key can be given.
TEST_F(AgendaTest, ChaveNoTerminalEFimDaFaixa)
{
    agenda.reset();
    tornaTerminal3();
    // Built after the switch, so the module starts its life under terminal 3.
    agenda = std::make_unique<TdmAgenda>(nullptr, conexoes->MyConnection1());
    Query& h = *agenda->qrHistorico;
    auto nova = [&] {
        h.append();
        h.field("DATA").setValue(QDate(2024, 6, 10));
        h.field("CODCLI").setValue(100);
        h.field("CODMOT").setValue(1);
        h.post();
    };
    h.open();
    nova();
    EXPECT_EQ(agenda->CodHistorico(), 300000);

    visita(399999, 100, "2024-06-11");
    // Clears earlier messages, so the comparison below sees just the warning raised by the refused
    // post.
    mensagens.clear();
    EXPECT_THROW(nova(), corvane::db::Abort);
    EXPECT_EQ(h.state(), corvane::db::DatasetState::Insert); // the row stays in editing
    // After a refused post the last key is 0, not the 300000 of the previous success, so a caller
    // cannot take an old key for the new visit.
    EXPECT_EQ(agenda->CodHistorico(), 0);
    EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{TdmConexoes::MensagemLimiteSequencial()});
    // The two rows are 300000 and the seeded 399999; the refused one never reached the table.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 2);
}

// Checks which columns each action touches and, just as much, which it leaves alone. Cancelling or
// reverting keeps the telemarketing outcome; only EstornarBaixaComTelemarketing clears it and
// deletes the visit's parts.
TEST_F(AgendaTest, BaixaCancTemApenasAsAtribuicoesConhecidas)
{
    struct Caso {
        TAcaoBaixaCanc acao;
        const char* antes;
        const char* depois; // POS, BAIXA, TELEMARKETING, VLR_FATURAMENTO, OBS_TELEMARKETING
    };
    // The last expected text ends in a bar because the note becomes an empty string. CONCAT_WS
    // skips nulls together with their separator, so a null note would give "0|0|NULL|0.00" with no
    // final bar.
    const Caso casos[] = {
        {TAcaoBaixaCanc::Cancelar, "POS = 0", "1|0|1|50.00|bom"},
        {TAcaoBaixaCanc::EstornarCancelamento, "POS = 1", "0|0|1|50.00|bom"},
        {TAcaoBaixaCanc::EstornarBaixa, "BAIXA = 1", "0|0|1|50.00|bom"},
        {TAcaoBaixaCanc::EstornarBaixaComTelemarketing, "BAIXA = 1", "0|0|NULL|0.00|"},
    };
    visita(1, 100, "2024-06-10");
    visita(2, 100, "2024-06-11");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.depois);
        // The case's own assignment comes last in the list, and MySQL applies assignments from
        // left to right. With "POS = 1" the earlier POS = 0 is therefore replaced, while the other
        // columns start from the same values in each turn.
        exec(QStringLiteral("UPDATE TABHISTORICO SET POS = 0, BAIXA = 0, TELEMARKETING = 1, VLR_FATURAMENTO = 50, "
                            "OBS_TELEMARKETING = 'bom', %1 WHERE CODHIST = 1")
                 .arg(c.antes));
        exec("DELETE FROM tabclientepeca");
        // One part for each visit: the second shows that the delete is limited to the visit passed
        // in.
        exec("INSERT INTO tabclientepeca (CODCLIPECA, CODCLIERP, CODCLIORV, CODHIST) VALUES (1, 0, 100, 1), (2, 0, 100, 2)");
        EXPECT_EQ(agenda->ExecutaBaixaCanc(c.acao, 1), 1);
        EXPECT_EQ(scalar("SELECT CONCAT_WS('|', POS, BAIXA, IFNULL(TELEMARKETING, 'NULL'), "
                         "FORMAT(VLR_FATURAMENTO, 2), OBS_TELEMARKETING) FROM TABHISTORICO WHERE CODHIST = 1")
                      .toString(),
                  c.depois);
        const bool telemarketing = c.acao == TAcaoBaixaCanc::EstornarBaixaComTelemarketing;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM tabclientepeca WHERE CODHIST = 1").toInt(), telemarketing ? 0 : 1);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM tabclientepeca WHERE CODHIST = 2").toInt(), 1);
    }
    EXPECT_EQ(scalar("SELECT POS + BAIXA FROM TABHISTORICO WHERE CODHIST = 2").toInt(), 0);
}

// Only topics that are both standard and active are added, here 1 and 4. Topic 2 is inactive and
// topic 3 is optional.
TEST_F(AgendaTest, TopicosPadraoUmaVezEPorInteiro)
{
    exec("INSERT INTO TABTOPICOAPROVACAO (CODTOPICO, NOMETOPICO, PADRAO, ATIVO) VALUES "
         "(1, 'Pontualidade', 1, 1), (2, 'Antigo', 1, 0), (3, 'Opcional', 0, 1), (4, 'Cordialidade', 1, 1)");
    visita(10, 100, "2024-06-10");
    // Topic 4 is already on the visit, so the first call has only topic 1 to add and the second
    // call has none. Both still return true, and the list stays "1,4" without a repeated topic.
    exec("INSERT INTO TABHISTTOPICO (CODIGO, CODHIST, CODTOPICO) VALUES (1, 10, 4)");

    EXPECT_TRUE(agenda->InsereTopicoPadrao(10));
    EXPECT_TRUE(agenda->InsereTopicoPadrao(10));
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CODTOPICO ORDER BY CODTOPICO) FROM TABHISTTOPICO WHERE CODHIST = 10")
                  .toString(),
              "1,4");
    EXPECT_EQ(scalar("SELECT CODUSU FROM TABHISTTOPICO WHERE CODTOPICO = 1").toInt(), 1);

    // on a terminal with one key left, the second topic finds none: neither is inserted
    agenda.reset();
    tornaTerminal3();
    agenda = std::make_unique<TdmAgenda>(nullptr, conexoes->MyConnection1());
    // With 399998 taken, 399999 is the last key of this terminal, but visit 11 needs two, for
    // topics 1 and 4.
    exec("INSERT INTO TABHISTTOPICO (CODIGO, CODHIST, CODTOPICO) VALUES (399998, 10, 3)");
    visita(11, 100, "2024-06-11");
    EXPECT_FALSE(agenda->InsereTopicoPadrao(11));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTTOPICO WHERE CODHIST = 11").toInt(), 0);
}

// Builds the text of a visit's parts and services, one entry each: date, quantity, name, equipment
// if there is one, and value with two decimals.
TEST_F(AgendaTest, InformacoesTelemarketing)
{
    visita(1, 100, "2024-06-10");
    visita(2, 100, "2024-06-11");
    exec("INSERT INTO tabclienteservico (CODCLISERVICO, CODCLIERP, SERVICOORV, DATASERVICO, QTDESERVICO, VALORSERVICO, "
         "EQUIPAMENTO, CODCLIORV, CODHIST) VALUES (1, 0, 'Revisão', '2024-06-10', 1, 250.5, 'Trator', 100, 1)");
    // The carriage return stands before the services even when there are no parts, so a visit with
    // services alone gives a text that begins with "\r".
    EXPECT_EQ(agenda->InformacoesTelemarketing(1), "\r2024-06-10 : 1 - Revisão, Trator, R$ 250.50");
    exec("INSERT INTO tabclientepeca (CODCLIPECA, CODCLIERP, EQUIPAMENTOORV, DATAPECA, QTDEPECA, VALORPECA, CODCLIORV, "
         "CODHIST) VALUES (1, 0, 'Filtro', '2024-06-10', 2, 30, 100, 1)");
    // Parts come ahead of services whatever the order in which they were inserted.
    EXPECT_EQ(agenda->InformacoesTelemarketing(1),
              "2024-06-10 : 2 - Filtro, R$ 30.00\r2024-06-10 : 1 - Revisão, Trator, R$ 250.50");
    EXPECT_EQ(agenda->InformacoesTelemarketing(2), "");
}

// The visit's property decides whose coordinates are shown: 0 takes the customer's own, a property
// key takes that property's, and null gives none, even though the customer has coordinates.
TEST_F(AgendaTest, CoordenadasDoLocalDaVisita)
{
    exec("UPDATE TABCLIENTE SET LATPOS = 'S', LATGRAU = 28, LATMIN = 15, LATSEC = 12.5, LONGPOS = 'W', LONGGRAU = 52, "
         "LONGMIN = 24, LONGSEC = 3 WHERE CODCLI = 100");
    // Property 7 has a latitude and no longitude, property 8 has neither, so the two halves are
    // shown to be built independently.
    exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, LATPOS, LATGRAU, LATMIN, LATSEC) VALUES "
         "(7, 'Fazenda Boa Vista', 100, 1, 'S', 29, 1, 0), (8, 'Sítio Vazio', 100, 1, NULL, NULL, NULL, NULL)");
    visita(1, 100, "2024-06-10", 1, 1, 0, "09:00", 0);
    visita(2, 100, "2024-06-10", 1, 1, 0, "10:00", QVariant());
    visita(3, 100, "2024-06-10", 1, 1, 0, "11:00", 7);
    visita(4, 100, "2024-06-10", 1, 1, 0, "12:00", 8);

    Query& q = *agenda->qConsultaAgenda;
    q.param("DATAI").setValue("2024-06-01");
    q.param("DATAF").setValue("2024-06-30");
    q.open();
    ASSERT_EQ(q.recordCount(), 4);
    QStringList obtido;
    for (q.first(); !q.eof(); q.next())
        obtido << q.field("LATITUDE").asString() + " / " + q.field("LONGITUDE").asString();
    // Seconds use a decimal comma and drop an empty fraction: 12.5 becomes 12,5 and 3 stays 3. The
    // " / " comes from the loop above, which is why a visit without coordinates yields just that
    // separator.
    EXPECT_EQ(obtido, (QStringList{"28º15'12,5\"S / 52º24'3\"W", " / ", "29º1'0\"S / ", " / "}));
}

// Opening the period query also opens the seller counters and the customer status totals, which
// follow its dates and its seller filter. The test never opens those two itself.
TEST_F(AgendaTest, ListaDoPeriodoEContadores)
{
    visita(1, 100, "2024-06-10", 1, 1, 1);
    visita(2, 100, "2024-06-11", 1, 1, 0);
    visita(3, 101, "2024-06-12", 2, 1, 0);
    visita(4, 101, "2024-06-12", 2, 3, 0); // an e-mail contact is not a visit
    visita(5, 100, "2024-07-12", 1, 1, 0);
    exec("UPDATE TABHISTORICO SET REAGENDADO = 1, BAIXA = 1 WHERE CODHIST = 1");
    exec("UPDATE TABCLIENTE SET DATACADASTRO = '2024-06-05' WHERE CODCLI = 100");

    Query& q = *agenda->qConsultaAgenda;
    q.param("DATAI").setValue("2024-06-01");
    q.param("DATAF").setValue("2024-06-30");
    q.open();
    // Visit 4 is left out by its kind and visit 5 by its July date, so only the first three are
    // listed.
    EXPECT_EQ(chaves(q), (QList<qint64>{1, 2, 3}));
    Query& c = *agenda->qContadorVendedor;
    ASSERT_TRUE(c.active());
    EXPECT_TRUE(c.param("CODVENDEDOR").isNull());
    // Traced from the rows above: two customers, of whom only 100 was registered in June; visit 1
    // is both the closed and the rescheduled one; visits 2 and 3 are open.
    EXPECT_EQ(c.field("CONTCLI").asInt(), 2);
    EXPECT_EQ(c.field("CONTCLICAD").asInt(), 1);
    EXPECT_EQ(c.field("CONTHISTBAIXA").asInt(), 1);
    EXPECT_EQ(c.field("CONTHISTREAGENDA").asInt(), 1);
    EXPECT_EQ(c.field("CONTHISTBAIXA0").asInt(), 2);
    EXPECT_EQ(c.field("PENDENCIA").asInt(), 0);

    q.close();
    q.macro("ANDVENDEDOR").setValue(" AND A.CODVENDEDOR = 2");
    q.macro("ANDVENDEDOR").setActive(true);
    q.open();
    EXPECT_EQ(chaves(q), (QList<qint64>{3}));
    // The filter was set as macro text on the list query, yet the counter receives seller 2 as its
    // parameter. Counters and list would disagree if this value were not carried over.
    EXPECT_EQ(c.param("CODVENDEDOR").value().toInt(), 2);
    EXPECT_EQ(c.field("CONTCLI").asInt(), 1);
    EXPECT_EQ(c.field("CONTHISTBAIXA0").asInt(), 1);
    // an empty list of a chosen seller still counts that seller's customers
    q.close();
    agenda->DefineVendedorConsultaAgenda(1);
    q.param("DATAI").setValue("2024-08-01");
    q.param("DATAF").setValue("2024-08-31");
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(c.param("CODVENDEDOR").value().toInt(), 1);
    EXPECT_EQ(c.field("CONTCLI").asInt(), 1);
    q.close();
    // A null seller removes the filter again, and the counter's parameter goes back to null with
    // it.
    agenda->DefineVendedorConsultaAgenda(QVariant());
    q.param("DATAI").setValue("2024-06-01");
    q.param("DATAF").setValue("2024-06-30");
    q.open();
    EXPECT_EQ(chaves(q), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(c.param("CODVENDEDOR").isNull());
    // The seller is changed here while the query is open; closing and opening it afterwards brings
    // the list for seller 2.
    agenda->DefineVendedorConsultaAgenda(2);
    q.close();
    q.open();
    EXPECT_EQ(chaves(q), (QList<qint64>{3}));

    Query& s = *agenda->qClienteStatus;
    ASSERT_TRUE(s.active());
    ASSERT_EQ(s.recordCount(), 1);
    // Customers without a status are grouped under this fixed description. Seller 2 is still the
    // filter, so the total is 1.
    EXPECT_EQ(s.field("DESCRICAO").asString(), "SEM STATUS DEFINIDO");
    EXPECT_EQ(s.field("QUANTIDADE").asInt(), 1);
}

// Lists customers with no closed visit in the period, once each. Open visits do not count as
// visits made, and customers without visits at all, such as 104, are listed too.
TEST_F(AgendaTest, ClientesSemVisitaUmaVezCada)
{
    exec("INSERT INTO TABSTATUS (id, descricao, DIASLIM, TIPSTATUS) VALUES (1, 'Ativo', 30, 'C')");
    // Last visits are relative to CURDATE(), so the remaining days come out the same whenever the
    // test runs.
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, CODEMP, CODCIDADE, ATIVO, CELCOBCLI, ULTVISITA, idStatus) "
         "VALUES (103, 'Duna', 1, 10, 1, 'S', '54999887766', CURDATE() - INTERVAL 10 DAY, 1), "
         "(104, 'Eira', 1, 10, 1, 'S', NULL, CURDATE(), NULL)");
    visita(1, 100, "2024-06-10", 1, 1, 1); // closed: Agro Alfa had its visit
    visita(2, 100, "2024-06-11", 1, 1, 0);
    visita(3, 101, "2024-06-12", 1, 1, 0); // two open visits by sellers of two companies
    visita(4, 101, "2024-06-13", 2, 1, 0);
    visita(5, 103, "2024-05-13", 1, 1, 1); // closed before the period

    Query& q = *agenda->qClienteSemVisita;
    q.param("DATAI").setValue("2024-06-01");
    q.param("DATAF").setValue("2024-06-30");
    q.open();
    // Customer 100 is out because visit 1 was closed in June, although visit 2 is still open.
    // Customer 103 stays in since its closed visit dates from May, and 101 appears once despite
    // two open visits.
    EXPECT_EQ(chaves(q, "CODCLI"), (QList<qint64>{103, 104, 101}));
    ASSERT_TRUE(q.locate("CODCLI", 103));
    // The status allows 30 days and the last visit was 10 days ago, leaving 20. The field is text
    // because it also carries messages, for a customer with no limit and for one never visited.
    EXPECT_EQ(q.field("PERIODO").asString(), "20");
    // The stored value is digits alone; the mask is applied only to the display text.
    EXPECT_EQ(q.field("CELCOBCLI").displayText(), "(54)99988-7766");
    EXPECT_EQ(q.field("MUNICCOBCLI").asString(), "Passo Fundo");
    ASSERT_TRUE(q.locate("CODCLI", 104));
    EXPECT_EQ(q.field("PERIODO").asString(), QString("LIMITE NÃO FORNECIDO"));
    ASSERT_TRUE(q.locate("CODCLI", 101));
    EXPECT_EQ(q.field("ULTVISITA").asString(), "NUNCA VISITADO");
    EXPECT_EQ(q.field("PERIODO").asString(), QString("NÃO DISPONÍVEL"));

    q.close();
    q.macro("ANDEMPRESA").setValue(" AND B.CODEMP = 20");
    q.macro("ANDEMPRESA").setActive(true);
    q.open();
    EXPECT_EQ(chaves(q, "CODCLI"), (QList<qint64>{101}));
}

TEST_F(AgendaTest, GravaCoordenadasDoClienteEDaPropriedade)
{
    exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE) VALUES (7, 'Fazenda Boa Vista', 100, 1)");
    // A property of 0 directs the write to the customer row. Values arrive as typed text: the
    // decimal comma in "12,5" is stored as 12.5, and empty strings are stored as nulls.
    agenda->GravaInfoLocalizacao(0, 100, "S", "28", "15", "12,5", "", "", "", "");
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', LATPOS, LATGRAU, LATMIN, LATSEC, IFNULL(LONGPOS, 'nulo'), "
                     "IFNULL(LONGSEC, 'nulo')) FROM TABCLIENTE WHERE CODCLI = 100")
                  .toString(),
              "S|28|15|12.5|nulo|nulo");
    // Text that is not a number raises a conversion error instead of being stored as null like an
    // empty one.
    EXPECT_THROW(agenda->GravaInfoLocalizacao(0, 100, "S", "vinte", "", "", "", "", "", ""), EConvertError);

    Query& p = *agenda->qryPropriedade;
    p.param("CODCLI").setValue(100);
    p.open();
    // The customer has a single property, and the other record is the address from the customer's
    // own registration, worded differently so the user can tell them apart.
    ASSERT_EQ(p.recordCount(), 2);
    EXPECT_EQ(p.field("NOMEPROP").asString(), "Rua A, Passo Fundo - RS (Endereço do Cadastro)");
    ASSERT_TRUE(p.locate("CODPROP", 7));
    EXPECT_EQ(p.field("NOMEPROP").asString(), "Propriedade Fazenda Boa Vista, Passo Fundo, RS");
    // The property row is put in editing with the same values that are handed to the call below,
    // and the table itself is then read to confirm they arrived.
    p.edit();
    p.field("LONGPOS").setValue("W");
    p.field("LONGGRAU").setValue(52);
    agenda->GravaInfoLocalizacao(7, 100, "", "", "", "", "W", "52", "", "");
    EXPECT_EQ(scalar("SELECT CONCAT(LONGPOS, LONGGRAU) FROM TABPROP WHERE CODPROP = 7").toString(), "W52");

    // the customer's own coordinates follow the effective customer's locks
    exec("INSERT INTO TABCMPOBRIG (TABELA, CAMPO, DESCCAMPO, BLOQEFET) VALUES ('TABCLIENTE', 'LATPOS', 'Latitude', 1)");
    exec("UPDATE TABCLIENTE SET CLIENTEEFET = 'S' WHERE CODCLI = 100");
    exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (1, 'BLOQUEIACLIENTEEFET', 'S')");
    EXPECT_THROW(agenda->GravaInfoLocalizacao(0, 100, "N", "1", "", "", "", "", "", ""), RIZAVADOVuveduduz);
    EXPECT_EQ(scalar("SELECT LATPOS FROM TABCLIENTE WHERE CODCLI = 100").toString(), "S");
}

// Two models of the same make and type, of which only model 5 has a version row; that row alone
// decides the answer.
TEST_F(AgendaTest, PossuiSerie)
{
    exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'Marca')");
    exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'Trator')");
    exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (5, 1, 'T1', 1), (6, 1, 'T2', 1)");
    exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO) VALUES (1, 5, 'Série A')");
    EXPECT_TRUE(agenda->possuiSerie(5));
    EXPECT_FALSE(agenda->possuiSerie(6));
}

TEST_F(AgendaTest, SalvaSQLConsultaSoParaAdministradorNaPastaPrivada)
{
    Query& q = *agenda->qConsultaAgenda;
    // DATAF is left unset on purpose, to see how a null parameter is written out.
    q.param("DATAI").setValue("2024-06-01");
    q.macro("ANDCLIENTE").setValue(" AND A.CODCLI = 100");
    q.macro("ANDCLIENTE").setActive(true);

    entraComo(2);
    // A refusal is an empty path, not an exception, so callers have to test the result before
    // using it.
    EXPECT_EQ(TdmAgenda::SalvaSQLConsulta(q, true), "");

    entraComo(1);
    const QString caminho = TdmAgenda::SalvaSQLConsulta(q, true);
    ASSERT_FALSE(caminho.isEmpty());
    EXPECT_EQ(QFileInfo(caminho).fileName(), "qConsultaAgenda.sql");
    // The file goes to the application's own temporary folder, not straight into the system's
    // shared one, and takes its name from the query.
    EXPECT_EQ(QFileInfo(caminho).absolutePath() + '/', PastaTemp());
    EXPECT_NE(QDir(QFileInfo(caminho).absolutePath()), QDir(QDir::tempPath()));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    // Parameter values replace their placeholders without quotes, and the unset one becomes NULL.
    EXPECT_TRUE(texto.contains("BETWEEN 2024-06-01 AND  NULL ")) << texto.toStdString();
    // The active macro is expanded in place, and an inactive one leaves a marker where it would
    // have stood, so the reader can see which filters were off.
    EXPECT_TRUE(texto.contains(" AND A.CODCLI = 100 /*MACRO INATIVA*/"));
    EXPECT_TRUE(texto.contains("/* PARAMETROS */\nDATAI = 2024-06-01\nDATAF = null\n"));
    EXPECT_TRUE(texto.contains("/* MACROS */\nANDCLIENTE =  AND A.CODCLI = 100\nANDVENDEDOR = /* INATIVO  */\n"));
    // The saved file outlives the data module, so the test removes it.
    QFile::remove(caminho);
}

// The global pointer follows the life of the module made by CriaDmAgenda: set on creation and null
// again once that module is deleted, leaving no pointer to a destroyed object.
TEST_F(AgendaTest, CriaEDestroiOGlobal)
{
    TdmAgenda* criado = CriaDmAgenda(nullptr);
    EXPECT_EQ(dmAgenda, criado);
    delete criado;
    EXPECT_EQ(dmAgenda, nullptr);
}

TEST_F(AgendaTest, AgendaReduzidaSobreAListaDoPeriodo)
{
    visita(1, 100, "2024-06-10");
    Query& q = *agenda->qConsultaAgenda;
    q.param("DATAI").setValue("2024-06-01");
    q.param("DATAF").setValue("2024-06-30");
    q.open();
    QString periodo;
    corvane::db::Dataset* lista = nullptr;
    // A viewer in place of the usual one receives the finished report, letting the test inspect
    // it. It captures locals by reference, so the previous viewer has to be put back before the
    // test returns.
    const auto anterior = corvane::report::Report::setViewer([&](corvane::report::Report& r) {
        periodo = r.parameter("Data").toString();
        lista = r.dataset("qConsultaAgenda");
    });
    agenda->ImprimeAgendaPeq("Período de 01/06/2024 à 30/06/2024");
    corvane::report::Report::setViewer(anterior);
    EXPECT_EQ(periodo, QString("Período de 01/06/2024 à 30/06/2024"));
    // The report works on the very query the user has open, not on a second one, so it shows the
    // same rows and filters as the list.
    EXPECT_EQ(lista, &q);
}

// Later tests override earlier ones, in rising order: rescheduled or cancelled, closed, e-mail or
// SMS, and last the category "L". For example, a cancelled and closed visit counts as closed, and
// a closed one sent by e-mail with category "L" ends as a reminder.
TEST(SituacaoVisita, CadaTesteSobrepoeOAnterior)
{
    struct Caso {
        bool pos, baixa, reagendado;
        const char* emailSms;
        const char* categoria;
        TSituacaoVisita esperada;
    };
    const Caso casos[] = {
        {false, false, false, "N", "V", svPendente},
        {false, false, true, "N", "V", svReagendada},
        {false, true, true, "N", "V", svBaixada}, // closed and rescheduled counts as closed
        {true, false, false, "N", "V", svCancelada},
        {true, true, false, "N", "P", svBaixada},
        {false, false, false, "S", "E", svEmail},
        {false, true, false, "S", "S", svEmail},
        {false, true, false, "S", "L", svLembrete},
        {true, false, false, "N", "L", svLembrete},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.pos << c.baixa << c.reagendado << c.emailSms << c.categoria);
        TFlagsVisita f;
        f.Pos = c.pos;
        f.Baixa = c.baixa;
        f.Reagendado = c.reagendado;
        f.EmailSms = QString::fromLatin1(c.emailSms);
        f.Categoria = QString::fromLatin1(c.categoria);
        EXPECT_EQ(SituacaoVisita(f), c.esperada);
    }
}

// The right to revert governs cancelling and both reverts, but not the interest option. That one
// depends on category "L" and, for a closed visit, takes the place of reverting the closing.
TEST(OpcoesApontamento, PorSituacaoCategoriaERecurso)
{
    struct Caso {
        TSituacaoVisita situacao;
        const char* categoria;
        bool podeEstornar;
        TOpcoesApontamento esperadas; // interest, cancel, revert cancel, revert close
    };
    const Caso casos[] = {
        {svPendente, "V", true, {false, true, false, false}},
        {svPendente, "V", false, {false, false, false, false}},
        {svReagendada, "P", true, {false, true, false, false}},
        {svCancelada, "C", true, {false, false, true, false}},
        {svCancelada, "C", false, {false, false, false, false}},
        {svBaixada, "V", true, {false, false, false, true}},
        {svBaixada, "V", false, {false, false, false, false}},
        {svBaixada, "L", true, {true, false, false, false}},
        {svLembrete, "L", true, {true, false, false, false}},
        {svLembrete, "L", false, {true, false, false, false}},
        {svEmail, "E", true, {false, false, false, false}},
        {svPendente, "S", true, {false, true, false, false}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.situacao << c.categoria << c.podeEstornar);
        EXPECT_EQ(OpcoesApontamento(c.situacao, QString::fromLatin1(c.categoria), c.podeEstornar), c.esperadas);
    }
}

namespace {

// Adds the right to revert for user 1 and a single visit, then offers a one-line picture of that
// visit so a test can compare its whole state before and after an action.
class AcaoApontamentoTest : public AgendaTest {
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (1, 'ESTORNAVISBAIXADA', 'S')");
        visita(1, 100, "2024-06-10");
    }
    // Flags of visit 1, its telemarketing outcome, and how many parts and services it keeps.
    QString estado()
    {
        // The outcome passes through IFNULL because CONCAT_WS would drop a null and shift the
        // fields after it. For instance "0|1|0|1|1|1" is a closed visit with outcome 1, one part
        // and one service.
        return scalar("SELECT CONCAT_WS('|', POS, BAIXA, REAGENDADO, IFNULL(TELEMARKETING, 'NULL'), "
                      "(SELECT COUNT(*) FROM tabclientepeca P WHERE P.CODHIST = 1), "
                      "(SELECT COUNT(*) FROM tabclienteservico S WHERE S.CODHIST = 1)) "
                      "FROM TABHISTORICO WHERE CODHIST = 1")
            .toString();
    }
    // Visit 1's parts and services, with or without a telemarketing outcome.
    void telemarketing(bool comResultado = true)
    {
        if (comResultado)
            exec("UPDATE TABHISTORICO SET TELEMARKETING = 1, VLR_FATURAMENTO = 50 WHERE CODHIST = 1");
        // A part and a service are added in both modes, so a test can tell whether they were
        // deleted because of the outcome or kept for lack of one.
        exec("INSERT INTO tabclientepeca (CODCLIPECA, CODCLIERP, CODCLIORV, CODHIST) VALUES (1, 0, 100, 1)");
        exec("INSERT INTO tabclienteservico (CODCLISERVICO, CODCLIERP, CODCLIORV, CODHIST) VALUES (1, 0, 100, 1)");
    }
};

} // namespace

// Each refusal must carry its own message, leave the row and its parts and services as they were,
// and leave no transaction open on the connection.
TEST_F(AcaoApontamentoTest, RecusasNaoMudamNada)
{
    struct Caso {
        const char* nome;
        const char* flags;    // the row in the database
        const char* vistas;   // the row as the user saw it, when it differs
        TAcaoApontamento acao;
        bool comDireito;
        QString mensagem;
    };
    // In the outcome case the stored value goes from null to 0, and that alone counts as a change.
    // In the last case nothing changed in between, yet the action is refused with the same message
    // because a closed visit does not offer cancelling.
    const Caso casos[] = {
        {"baixado e reagendado", "BAIXA = 1, REAGENDADO = 1", nullptr, aapEstornarBaixa, true,
         TdmAgenda::MensagemEstornoReagendado()},
        {"sem direito ao cancelamento", "POS = 0", nullptr, aapCancelar, false, TdmAgenda::MensagemSemDireitoEstorno()},
        {"sem direito ao estorno do cancelamento", "POS = 1", nullptr, aapEstornarCancel, false,
         TdmAgenda::MensagemSemDireitoEstorno()},
        {"sem direito ao estorno da baixa", "BAIXA = 1", nullptr, aapEstornarBaixa, false,
         TdmAgenda::MensagemSemDireitoEstorno()},
        {"cancelado por outro usuário", "POS = 1", "POS = 0", aapCancelar, true,
         TdmAgenda::MensagemApontamentoAlterado()},
        {"telemarketing gravado depois", "BAIXA = 1, TELEMARKETING = 0", "BAIXA = 1", aapEstornarBaixa, true,
         TdmAgenda::MensagemApontamentoAlterado()},
        {"ação que a situação não oferece", "BAIXA = 1", nullptr, aapCancelar, true,
         TdmAgenda::MensagemApontamentoAlterado()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE TABUSURECURSO SET VALOR = '%1'").arg(c.comDireito ? "S" : "N"));
        // Puts the row back to a neutral state, since flags left by the previous case would mix
        // with those of this one.
        exec("UPDATE TABHISTORICO SET POS = 0, BAIXA = 0, REAGENDADO = 0, TELEMARKETING = NULL WHERE CODHIST = 1");
        // the user saw the visit before another user changed it, or as it is
        exec(QStringLiteral("UPDATE TABHISTORICO SET %1 WHERE CODHIST = 1").arg(c.vistas ? c.vistas : c.flags));
        // The flags are read between the two updates. They stand for what the user had on screen,
        // while the next update makes the row what the action will find.
        const TFlagsVisita vistas = agenda->LeFlagsVisita(1).value();
        exec(QStringLiteral("UPDATE TABHISTORICO SET %1 WHERE CODHIST = 1").arg(c.flags));
        const QString antes = estado();
        // A try block is used because the message is compared as well as the type. ADD_FAILURE
        // does not stop the test, so the state is still checked when an action is accepted by
        // mistake.
        try {
            agenda->AplicaAcaoApontamento(c.acao, 1, vistas);
            ADD_FAILURE() << "accepted";
        } catch (const RIZAVADOVuveduduz& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
        EXPECT_EQ(estado(), antes);
        EXPECT_FALSE(corvane::db::Transaction::inTransaction(conexoes->MyConnection1()));
    }
    // a visit that is gone
    const TFlagsVisita vistas = agenda->LeFlagsVisita(1).value();
    exec("UPDATE TABUSURECURSO SET VALOR = 'S'");
    exec("DELETE FROM TABHISTORICO WHERE CODHIST = 1");
    EXPECT_FALSE(agenda->LeFlagsVisita(1).has_value());
    try {
        agenda->AplicaAcaoApontamento(aapCancelar, 1, vistas);
        ADD_FAILURE() << "accepted";
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_EQ(e.Message(), TdmAgenda::MensagemApontamentoInexistente());
    }
}

// Runs the accepted path with flags read just before the call, so nothing differs between what was
// seen and what is stored.
TEST_F(AcaoApontamentoTest, AcoesAceitasNoApontamentoEscolhido)
{
    struct Caso {
        const char* antes;
        bool comTelemarketing;
        TAcaoApontamento acao;
        const char* depois; // POS|BAIXA|REAGENDADO|TELEMARKETING|parts|services
    };
    // Reverting a closing deletes parts and services only when there is an outcome, which is
    // cleared in the same step. Cancelling a rescheduled visit keeps its REAGENDADO flag.
    const Caso casos[] = {
        {"POS = 0", false, aapCancelar, "1|0|0|NULL|1|1"},
        {"POS = 1", false, aapEstornarCancel, "0|0|0|NULL|1|1"},
        {"BAIXA = 1", false, aapEstornarBaixa, "0|0|0|NULL|1|1"}, // no outcome: parts and services stay
        {"BAIXA = 1", true, aapEstornarBaixa, "0|0|0|NULL|0|0"},
        {"REAGENDADO = 1", false, aapCancelar, "1|0|1|NULL|1|1"},
    };
    visita(2, 100, "2024-06-10");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.antes);
        // The helper inserts a part and a service on each turn, so those of the previous case are
        // removed first; otherwise the counts would no longer describe this case.
        exec("DELETE FROM tabclientepeca");
        exec("DELETE FROM tabclienteservico");
        exec(QStringLiteral("UPDATE TABHISTORICO SET POS = 0, BAIXA = 0, REAGENDADO = 0, TELEMARKETING = NULL, %1 "
                            "WHERE CODHIST = 1")
                 .arg(c.antes));
        telemarketing(c.comTelemarketing);
        agenda->AplicaAcaoApontamento(c.acao, 1, agenda->LeFlagsVisita(1).value());
        EXPECT_EQ(estado(), c.depois);
    }
    // the other visit is untouched
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', POS, BAIXA) FROM TABHISTORICO WHERE CODHIST = 2").toString(), "0|0");
}

// Reverting a closing with an outcome changes the visit and deletes from two tables, and these
// must succeed or fail together.
TEST_F(AcaoApontamentoTest, EstornoDaBaixaEmUmaTransacao)
{
    exec("UPDATE TABHISTORICO SET BAIXA = 1 WHERE CODHIST = 1");
    telemarketing();
    // the last statement of the revert fails: the first ones are undone with it
    exec("CREATE TRIGGER tabclienteservico_recusa BEFORE DELETE ON tabclienteservico FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'");
    const QString antes = estado();
    EXPECT_EQ(antes, "0|1|0|1|1|1");
    EXPECT_ANY_THROW(agenda->AplicaAcaoApontamento(aapEstornarBaixa, 1, agenda->LeFlagsVisita(1).value()));
    EXPECT_EQ(estado(), antes);
    // With the trigger gone the same call goes through, which shows that the failed attempt left
    // the visit in a state that can be reverted again.
    exec("DROP TRIGGER tabclienteservico_recusa");
    agenda->AplicaAcaoApontamento(aapEstornarBaixa, 1, agenda->LeFlagsVisita(1).value());
    EXPECT_EQ(estado(), "0|0|0|NULL|0|0");
}

// Works on the visits already loaded by CarregarCalendario, so that call has to come first and its
// filters carry over. The result maps each customer to its properties.
TEST_F(AgendaTest, PropriedadesDosClientesVisitadosNosDias)
{
    // The keys and the insertion order put Sítio Lua and Fazenda Sol against each other, so the
    // expected list can only come from sorting by name or by key, not from insertion.
    exec("INSERT INTO TABPROP (CODPROP, CODCLI, NOMEPROP, CODCIDADE) VALUES "
         "(2, 100, 'Sítio Lua', 1), (1, 100, 'Fazenda Sol', 1), (3, 101, 'Granja Beta', 1)");
    visita(1, 100, "2024-06-10");
    visita(2, 101, "2024-06-20", 2);
    agenda->CarregarCalendario(6, 2024);
    const QHash<int, QStringList> dias = agenda->PropriedadesClientes(QDate(2024, 6, 9), QDate(2024, 6, 11));
    EXPECT_EQ(dias.value(100), (QStringList{"Fazenda Sol, Passo Fundo-RS", "Sítio Lua, Passo Fundo-RS"}));
    // Customer 101 was visited on the 20th, inside the loaded window but outside the days asked
    // for, so it has no entry at all rather than an empty list.
    EXPECT_FALSE(dias.contains(101));
    agenda->CarregarCalendario(6, 2024, {}, 2); // the seller filter applies too
    // Customer 100 has a visit in June too, but by seller 1, so the calendar loaded for seller 2
    // leaves only 101.
    EXPECT_EQ(agenda->PropriedadesClientes(QDate(2024, 6, 1), QDate(2024, 6, 30)).keys(), QList<int>{101});
}

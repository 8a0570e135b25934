// The telemarketing outcome written by its data module.

#include "uDmTelemarketing.h"

#include "Decimal.h"
#include "MemTable.h"
#include "Query.h"
#include "client/field/data/TelemarketingFixture.h"

#include <gtest/gtest.h>

using corvane::db::Decimal;

namespace {

// Runs the telemarketing data module on the connection of the fixture, so the rows it writes are
// read back through scalar() and linhas(). The two fill helpers type into the insert rows that
// PreparaItens() opens, so a test calls that first.
class DmTelemarketingTest : public TelemarketingTest {
protected:
    void SetUp() override
    {
        TelemarketingTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function; this check keeps
        // the module from being built on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        dm = std::make_unique<TdmTelemarketing>(nullptr, conexoes->MyConnection1());
        dm->Abre();
    }
    void TearDown() override
    {
        // The module goes before the base teardown because it was built on a connection the base
        // fixture holds. The reset also copes with a SetUp that stopped before creating it.
        dm.reset();
        TelemarketingTest::TearDown();
    }

    // valor is the amount of the whole row: with quantity 2 and 150.00 the tests expect 150.00 in
    // the visit, not 300.00. A QVariant lets a test pass a Decimal or a plain integer.
    void preenchePeca(const QVariant& valor)
    {
        auto& q = *dm->qryClientePeca;
        q.field("EQUIPAMENTOORV").setValue(QStringLiteral("Filtro de óleo"));
        q.field("DATAPECA").setValue(QDate(2026, 3, 2));
        q.field("QTDEPECA").setValue(2.0);
        q.field("VALORPECA").setValue(valor);
    }
    void preencheServico(const QVariant& valor)
    {
        // EQUIPAMENTO is filled as well because ValidaItens() reports it when it is empty.
        auto& q = *dm->qryClienteServico;
        q.field("SERVICOORV").setValue(QStringLiteral("Revisão"));
        q.field("DATASERVICO").setValue(QDate(2026, 3, 3));
        q.field("QTDESERVICO").setValue(1.5);
        q.field("VALORSERVICO").setValue(valor);
        q.field("EQUIPAMENTO").setValue(QStringLiteral("VT 6150"));
    }

    std::unique_ptr<TdmTelemarketing> dm;
};

TEST_F(DmTelemarketingTest, ListsHoldTheTwoOutcomesAndOnlyTheTelemarketingReasons)
{
    EXPECT_EQ(dm->memNegociacao->recordCount(), 2);
    EXPECT_EQ(dm->memNegociacao->lookup("CODIGO", {1}, "OPCAO").toString().toStdString(), "POSITIVA");
    // Of the two reasons of the fixture only code 1 carries TELEMARKETING = 1. The check is fatal
    // because the next line reads the current row.
    ASSERT_EQ(dm->qryMotPerdaTel->recordCount(), 1);
    EXPECT_EQ(dm->qryMotPerdaTel->field("DESMOTPERDA").asString().toStdString(), "Preço");
}

TEST_F(DmTelemarketingTest, ItemDatasetsOpenWithOnlyTheNewRow)
{
    // Two parts and one service are stored beforehand, so a count of 1 proves that stored rows are
    // not loaded; otherwise the parts would count 3.
    exec("INSERT INTO tabclientepeca (CODCLIPECA, EQUIPAMENTOORV, CODCLIORV) VALUES (1, 'antiga', 101), (2, 'outra', 101)");
    exec("INSERT INTO tabclienteservico (CODCLISERVICO, SERVICOORV, CODCLIORV) VALUES (1, 'antigo', 101)");
    dm->PreparaItens();
    EXPECT_EQ(dm->qryClientePeca->recordCount(), 1);
    EXPECT_EQ(dm->qryClienteServico->recordCount(), 1);
    EXPECT_EQ(dm->qryClientePeca->state(), corvane::db::DatasetState::Insert);
    EXPECT_EQ(dm->qryClienteServico->state(), corvane::db::DatasetState::Insert);
}

// One choice with the row counts and the amount it must leave, kept as text because linhas() and
// the CONCAT query return text.
struct Escolha {
    // Lets GoogleTest print the choice as a number instead of dumping the bytes of the struct,
    // which hold pointers.
    friend void PrintTo(const Escolha& e, std::ostream* os) { *os << int(e.ps); }
    TPecasServicos ps;
    const char* pecas;
    const char* servicos;
    const char* valor;
};

class RowsPerChoice : public DmTelemarketingTest, public ::testing::WithParamInterface<Escolha> {};

TEST_P(RowsPerChoice, WritesTheEnabledRowsAndTheirAmount)
{
    dm->PreparaItens();
    // Both rows are filled for each choice, so the row that is not chosen holds typed data that
    // Grava() has to leave out.
    preenchePeca(QVariant::fromValue(*Decimal::parse(u"150.00")));
    preencheServico(QVariant::fromValue(*Decimal::parse(u"25.505")));
    ASSERT_TRUE(dm->Grava(1, {}, QStringLiteral("ligou de volta"), GetParam().ps, 500, 100));
    EXPECT_EQ(linhas("tabclientepeca").toStdString(), GetParam().pecas);
    EXPECT_EQ(linhas("tabclienteservico").toStdString(), GetParam().servicos);
    // CONCAT gives NULL as soon as one argument is NULL, hence the IFNULL around the reason, which
    // is empty for a positive outcome. The amount replaces the 99 set by the fixture.
    EXPECT_EQ(scalar("SELECT CONCAT(TELEMARKETING, '/', OBS_TELEMARKETING, '/', VLR_FATURAMENTO, '/', "
                     "IFNULL(CODMOTPERDA, '-')) FROM TABHISTORICO WHERE CODHIST = 500").toString().toStdString(),
              std::string("1/ligou de volta/") + GetParam().valor + "/-");
    // Counts the rows that break the pattern, so the expected 0 also fits the choice that writes
    // no part.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tabclientepeca WHERE NOT (CODHIST = 500 AND CODCLIORV = 100 AND CODCLIERP = 0 "
                     "AND CODPECAERP = 0)").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tabclienteservico WHERE NOT (CODHIST = 500 AND CODCLIORV = 100 AND "
                     "CODCLIERP = 0 AND CODSERVICOERP = 0 AND EQUIPAMENTO = 'VT 6150')").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Choices, RowsPerChoice,
                         ::testing::Values(Escolha{psPecas, "1", "0", "150.00"}, Escolha{psServicos, "0", "1", "25.51"},
                                           Escolha{psPecasServicos, "1", "1", "175.51"}),
                         [](const ::testing::TestParamInfo<Escolha>& i) {
                             return std::string(i.param.ps == psPecas ? "Parts" : i.param.ps == psServicos ? "Services" : "Both");
                         });

TEST_F(DmTelemarketingTest, NegativeOutcomeWritesTheReasonAndNoRows)
{
    dm->PreparaItens();
    preenchePeca(150);
    // Drops the part typed above, so the negative outcome has nothing to write to the item tables.
    dm->DescartaItens();
    ASSERT_TRUE(dm->Grava(0, 1, QStringLiteral("sem verba"), psNenhum, 500, 100));
    EXPECT_EQ(linhas("tabclientepeca").toStdString(), "0");
    EXPECT_EQ(linhas("tabclienteservico").toStdString(), "0");
    // The amount must stay at the 99.00 of the fixture, since a negative outcome does not touch
    // it.
    EXPECT_EQ(scalar("SELECT CONCAT(TELEMARKETING, '/', OBS_TELEMARKETING, '/', VLR_FATURAMENTO, '/', CODMOTPERDA) "
                     "FROM TABHISTORICO WHERE CODHIST = 500").toString().toStdString(),
              "0/sem verba/99.00/1");
}

TEST_F(DmTelemarketingTest, MissingValuesCountZeroAndTheAmountIsRoundedToCents)
{
    dm->PreparaItens();
    // Right after PreparaItens() both values are still empty and count as zero.
    EXPECT_TRUE(dm->ValorFaturamento(psPecasServicos).isZero());
    dm->qryClientePeca->field("VALORPECA").setValue(QVariant::fromValue(*Decimal::parse(u"10.005")));
    EXPECT_EQ(dm->ValorFaturamento(psPecasServicos).toString().toStdString(), "10.01");
    // The choice decides what is summed: the 10.005 typed in the part is ignored when only
    // services are chosen.
    EXPECT_TRUE(dm->ValorFaturamento(psServicos).isZero());
}

TEST_F(DmTelemarketingTest, RequiredFieldsOfTheEnabledRowsAreChecked)
{
    dm->PreparaItens();
    preenchePeca(150);
    EXPECT_TRUE(dm->ValidaItens(psPecas));
    // The service row is still empty, so the same data that passes for parts alone fails once
    // services are included.
    EXPECT_FALSE(dm->ValidaItens(psPecasServicos));
    const QStringList avisos = textos(TipoMensagem::Aviso);
    // One message gathers the missing fields, and the successful check before it added none.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("Os seguintes campos precisam ser preenchidos: ")));
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("Serviços - Equipamento")));
    EXPECT_FALSE(avisos[0].contains(QStringLiteral("Peças")));
}

TEST_F(DmTelemarketingTest, AFailingVisitUpdateLeavesNoRowsAndKeepsTheTypedOnes)
{
    // The trigger refuses each update of TABHISTORICO, so the save fails at the visit and the item
    // rows must not survive it.
    exec("CREATE TRIGGER tst_recusa_visita BEFORE UPDATE ON TABHISTORICO FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusada'");
    dm->PreparaItens();
    preenchePeca(150);
    preencheServico(40);
    EXPECT_ANY_THROW(dm->Grava(1, {}, QString(), psPecasServicos, 500, 100));
    EXPECT_EQ(linhas("tabclientepeca").toStdString(), "0");
    EXPECT_EQ(linhas("tabclienteservico").toStdString(), "0");

    exec("DROP TRIGGER tst_recusa_visita");
    // Nothing is typed again: the second save must write the rows kept from the failed one, which
    // gives 150 + 40 = 190.00.
    ASSERT_TRUE(dm->Grava(1, {}, QString(), psPecasServicos, 500, 100));
    EXPECT_EQ(linhas("tabclientepeca").toStdString(), "1");
    EXPECT_EQ(scalar("SELECT CONCAT(VLR_FATURAMENTO) FROM TABHISTORICO WHERE CODHIST = 500").toString().toStdString(), "190.00");
}

TEST_F(DmTelemarketingTest, AnUnknownVisitIsRefusedWithNothingWritten)
{
    dm->PreparaItens();
    preenchePeca(150);
    // An UPDATE that matches no row is no SQL error, so the missing visit has to be detected
    // apart: Grava() returns false with a warning instead of throwing.
    EXPECT_FALSE(dm->Grava(1, {}, QString(), psPecas, 999, 100));
    EXPECT_EQ(linhas("tabclientepeca").toStdString(), "0");
    EXPECT_EQ(textos(TipoMensagem::Aviso).join(u'|').toStdString(), "O agendamento 999 não foi encontrado.");
}

} // namespace

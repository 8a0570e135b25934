// The procedures that derive a customer's purchase potential and negotiation temperature.

#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

namespace {

using corvane::test::DatabaseTest;
using corvane::test::TestDatabase;

class CustomerProceduresTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // customers 1..3; crop 1 rated from 150 to 500 units, crop 2 inactive; equipment type 1
        // rated from 2 to 3 machines, model 1 of that type
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'PASSO FUNDO', 'RS')");
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, POTENCIAL, TEMPERATURA) VALUES "
             "(1, 'UM', 'M', 'F'), (2, 'DOIS', 'M', 'F'), (3, 'TRES', 'M', 'F')");
        exec("INSERT INTO TABCULTURA (CODCULTURA, NOMECULTURA, PARPOTMEDIO, PARPOTALTO, ATIVO) VALUES "
             "(1, 'SOJA', 150, 500, 1), (2, 'TRIGO', 1, 2, 0)");
        // Customer 1 has properties 1 and 2, customer 2 has property 3. Customer 3 has none, so
        // his potential can come from machines alone.
        exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE) VALUES "
             "(1, 'SEDE', 1, 1), (2, 'RETIRO', 1, 1), (3, 'SEDE', 2, 1)");
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP, PARPOTMEDIO, PARPOTALTO) VALUES (1, 'TRATOR', 2, 3)");
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'VALTERRA')");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (1, 1, 'VT 6150', 1)");
    }

    // The customer is given through the property: crop(2, 3, 1, 10) adds 10 units of crop 1 to
    // customer 2. Each detail code may be used once in a test.
    void crop(int detail, int property, int cropCode, double area)
    {
        exec(QString("INSERT INTO TABPROPCULDETALHE (CODIGO, CODPROP, CODCULTURA, AREAHE) VALUES (%1, %2, %3, %4)")
                 .arg(detail).arg(property).arg(cropCode).arg(area));
    }
    // Codes start at customer * 100, so four machines of customer 3 get 300 to 303. Up to 100
    // machines per customer stay apart from the next customer's; a second call for the same
    // customer would repeat codes.
    void machines(int customer, int count)
    {
        for (int i = 0; i < count; ++i)
            exec(QString("INSERT INTO TABCLIENTEEQUIP (CODIGO, CODCLI, CODMODELO) VALUES (%1, %2, 1)")
                     .arg(customer * 100 + i).arg(customer));
    }
    // In these tests the temperatures rank F, M, Q from cold to hot, and status 'A' with active 1
    // is what counts as open.
    void interest(int code, int customer, const char* temperature, const char* status, int active)
    {
        exec(QString("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, TEMPERATURA, "
                     "SATATUSNEGOCIACAO, ATIVO) VALUES (%1, %2, 1, '%3', '%4', %5)")
                 .arg(code).arg(customer).arg(temperature).arg(status).arg(active));
    }
    // A failed assertion leaves this helper but not the test that called it, so the expectations
    // after it still run and may fail as well.
    void call(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    QString potential(int customer) const
    {
        return scalar(QString("SELECT POTENCIAL FROM TABCLIENTE WHERE CODCLI = %1").arg(customer)).toString();
    }
    QString temperature(int customer) const
    {
        return scalar(QString("SELECT TEMPERATURA FROM TABCLIENTE WHERE CODCLI = %1").arg(customer)).toString();
    }
};

struct AreaCase {
    double area;
    const char* expected;
};

// The database fixture already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class PotentialFromAreaTest : public CustomerProceduresTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(PotentialFromAreaTest, RatesTheAreaOfACropAgainstItsThresholds)
{
    crop(1, 1, 1, GetParam().area);
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(1, NULL, NULL)");
    EXPECT_EQ(potential(1).toStdString(), GetParam().expected) << "area " << GetParam().area;
}

INSTANTIATE_TEST_SUITE_P(Bands, PotentialFromAreaTest,
                         ::testing::Values(AreaCase{149.99, "B"}, AreaCase{150, "M"}, AreaCase{500, "M"},
                                           AreaCase{500.01, "A"}, AreaCase{0, "B"}));

// Each property alone holds 300, which is M; the A is reached only by the sum, 600 > 500.
TEST_F(CustomerProceduresTest, SumsACropOverTheCustomersProperties)
{
    crop(1, 1, 1, 300);
    crop(2, 2, 1, 300);
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(1, NULL, NULL)");
    EXPECT_EQ(potential(1), "A");
}

// Were crop 2 counted, its 99 units against an upper threshold of 2 would give A.
TEST_F(CustomerProceduresTest, IgnoresInactiveCrops)
{
    crop(1, 1, 1, 10);  // low on the active crop
    crop(2, 1, 2, 99);  // far above the thresholds of the inactive one
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(1, NULL, NULL)");
    EXPECT_EQ(potential(1), "B");
}

// With thresholds 2 and 3, one machine is below the band and four are above it.
TEST_F(CustomerProceduresTest, RatesTheNumberOfMachinesOfAType)
{
    machines(2, 1);
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(2, NULL, NULL)");
    EXPECT_EQ(potential(2), "B");
    machines(3, 4);
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(3, NULL, NULL)");
    EXPECT_EQ(potential(3), "A");
}

TEST_F(CustomerProceduresTest, TakesTheHighestRatingOfCropsAndMachines)
{
    crop(1, 1, 1, 10);  // low
    machines(1, 2);     // medium
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(1, NULL, NULL)");
    EXPECT_EQ(potential(1), "M");
}

TEST_F(CustomerProceduresTest, CustomerWithNothingToRateIsMedium)
{
    // The start value from SetUp is already M, so it is moved to A first; otherwise a procedure
    // that did nothing would pass.
    exec("UPDATE TABCLIENTE SET POTENCIAL = 'A' WHERE CODCLI = 3");
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(3, NULL, NULL)");
    EXPECT_EQ(potential(3), "M");
}

// Customer 2's 10 units would rate B, so the M kept from SetUp shows that he was not rated.
TEST_F(CustomerProceduresTest, OneCustomerLeavesTheOthersAlone)
{
    crop(1, 1, 1, 10);
    crop(2, 3, 1, 10);
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(1, NULL, NULL)");
    EXPECT_EQ(potential(1), "B");
    EXPECT_EQ(potential(2), "M");
}

// A crop rates again the customers growing it, on all they hold; the others are left as they are.
// Without a crop or a customer every customer is rated.
TEST_F(CustomerProceduresTest, ACropRatesItsGrowersAndNoCropRatesEveryCustomer)
{
    // Customer 1 grows crop 1 on property 1 and the inactive crop 2 on property 2; customer 2
    // grows 1000 units of crop 1, which is A; customer 3 has machines and no crop.
    crop(1, 1, 1, 10);
    crop(2, 3, 1, 1000);
    crop(3, 2, 2, 5);
    machines(1, 3); // medium from the machines beats the crop's low
    machines(3, 2);
    // Two machines would give customer 3 an M, so the A set here tells whether a call rated him:
    // it must outlast the call for crop 1 and give way in the call for equipment type 1.
    exec("UPDATE TABCLIENTE SET POTENCIAL = 'A' WHERE CODCLI = 3");
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(NULL, 1, NULL)");
    EXPECT_EQ(potential(1), "M");
    EXPECT_EQ(potential(2), "A");
    EXPECT_EQ(potential(3), "A") << "grows nothing of crop 1";
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(NULL, NULL, 1)");
    EXPECT_EQ(potential(3), "M");
    // With both thresholds at 1, the three machines of customer 1 and the two of customer 3 are
    // above the band. The call without arguments must therefore raise both to A.
    exec("UPDATE TABTIPOEQUIP SET PARPOTMEDIO = 1, PARPOTALTO = 1");
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(NULL, NULL, NULL)");
    EXPECT_EQ(potential(1), "A");
    EXPECT_EQ(potential(3), "A");
}

TEST_F(CustomerProceduresTest, RecalculationDoesNotMarkUnchangedCustomersForSynchronisation)
{
    crop(1, 1, 1, 10);
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(NULL, 1, NULL)");
    // The first call has already moved customer 1 from M to B, so the OFFSEQ values read here come
    // after that change. Going from 10 to 600 units then moves him to A and must raise his OFFSEQ,
    // while customer 2, who grows nothing, keeps his.
    const qint64 unchanged = scalar("SELECT OFFSEQ FROM TABCLIENTE WHERE CODCLI = 2").toLongLong();
    const qint64 changed = scalar("SELECT OFFSEQ FROM TABCLIENTE WHERE CODCLI = 1").toLongLong();
    exec("UPDATE TABPROPCULDETALHE SET AREAHE = 600 WHERE CODIGO = 1");
    call("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(NULL, 1, NULL)");
    EXPECT_EQ(scalar("SELECT OFFSEQ FROM TABCLIENTE WHERE CODCLI = 2").toLongLong(), unchanged);
    EXPECT_GT(scalar("SELECT OFFSEQ FROM TABCLIENTE WHERE CODCLI = 1").toLongLong(), changed);
    EXPECT_EQ(potential(1), "A");
}

TEST_F(CustomerProceduresTest, TemperatureIsTheHottestOpenActiveInterest)
{
    // The hotter interest has the lower code, so a procedure that took the latest one would give F
    // instead of M.
    interest(1, 1, "M", "A", 1);
    interest(2, 1, "F", "A", 1);
    call("CALL SP_SET_TEMPERATURA_CLIENTE(1)");
    EXPECT_EQ(temperature(1), "M");
    interest(3, 1, "Q", "A", 1);
    call("CALL SP_SET_TEMPERATURA_CLIENTE(1)");
    EXPECT_EQ(temperature(1), "Q");
    EXPECT_EQ(temperature(2), "F");
}

// Each of the three Q interests would beat the M if it were counted, so the result M proves that
// all three were left out.
TEST_F(CustomerProceduresTest, TemperatureIgnoresClosedAndInactiveInterests)
{
    interest(1, 1, "Q", "C", 1);  // concluded
    interest(2, 1, "Q", "N", 1);  // lost
    interest(3, 1, "Q", "A", 0);  // deactivated
    interest(4, 1, "M", "A", 1);
    call("CALL SP_SET_TEMPERATURA_CLIENTE(1)");
    EXPECT_EQ(temperature(1), "M");
}

TEST_F(CustomerProceduresTest, TemperatureWithoutOpenInterestIsCold)
{
    // SetUp leaves the customer at F, the expected answer; starting from Q shows that the
    // procedure really writes it.
    exec("UPDATE TABCLIENTE SET TEMPERATURA = 'Q' WHERE CODCLI = 1");
    interest(1, 1, "Q", "X", 1);
    call("CALL SP_SET_TEMPERATURA_CLIENTE(1)");
    EXPECT_EQ(temperature(1), "F");
}

// The demo's customers carry the potential and temperature that their crops, machines and
// interests give: recalculating every customer changes no row.
TEST(SchemaDemoDerived, CustomersAgreeWithTheProcedures)
{
    TestDatabase demo(true);
    // The rows are joined in the order of CODCLI so that both snapshots compare as plain strings.
    // MAX(OFFSEQ) is a second sign of change, for a row marked as changed although its letters end
    // up the same.
    const QString snapshot = "SELECT GROUP_CONCAT(CODCLI, POTENCIAL, TEMPERATURA ORDER BY CODCLI), MAX(OFFSEQ) "
                             "FROM TABCLIENTE";
    QSqlQuery before(demo.db());
    ASSERT_TRUE(before.exec(snapshot) && before.next()) << before.lastError().text().toStdString();
    // Without customers GROUP_CONCAT gives NULL, and two empty snapshots would agree without
    // proving anything.
    ASSERT_FALSE(before.value(0).toString().isEmpty());
    demo.exec("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(NULL, NULL, NULL)");
    // The potential is recalculated for everyone in one call, but the temperature procedure takes
    // one customer, hence the loop over the codes.
    QSqlQuery customers(demo.db());
    ASSERT_TRUE(customers.exec("SELECT CODCLI FROM TABCLIENTE"));
    while (customers.next())
        demo.exec(QString("CALL SP_SET_TEMPERATURA_CLIENTE(%1)").arg(customers.value(0).toInt()));
    QSqlQuery after(demo.db());
    ASSERT_TRUE(after.exec(snapshot) && after.next()) << after.lastError().text().toStdString();
    EXPECT_EQ(after.value(0).toString().toStdString(), before.value(0).toString().toStdString());
    EXPECT_EQ(after.value(1).toLongLong(), before.value(1).toLongLong());
}

} // namespace

#include "support/ConexoesFixture.h"
#include "AvisosPainel.h"
#include "Query.h"

#include <gtest/gtest.h>

namespace {

// Customers 1 (born 15/03/1980), 2 (29/02/1984), 3 (15/03/1990, greeted in 2027); 4 with seller 1
// and an open visit on 10/03/2027; 5 without a seller and an open visit; 6 in a status of 10 days
// since 01/03/2027; 7 with a closed visit and one already done (POS).
class AvisosPainelTest : public ComDmConexoes<> {
protected:
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, ATIVO) VALUES (1, 'Alice', 'S')");
        exec("INSERT INTO TABSTATUS (id, descricao, DIASLIM, TIPSTATUS) VALUES (1, 'Em negociação', 10, 'C')");
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, DATANASC, DATANIVENV, CODVENDEDOR, idStatus, datastatus) VALUES "
             "(1, 'Ana', '1980-03-15', NULL, NULL, NULL, NULL), (2, 'Bia', '1984-02-29', NULL, NULL, NULL, NULL), "
             "(3, 'Caio', '1990-03-15', '2027-01-10', NULL, NULL, NULL), (4, 'Davi', NULL, NULL, 1, NULL, NULL), "
             "(5, 'Edu', NULL, NULL, NULL, NULL, NULL), (6, 'Fabi', NULL, NULL, NULL, 1, '2027-03-01'), "
             "(7, 'Gil', NULL, NULL, 1, NULL, NULL)");
        exec("INSERT INTO TABHISTORICO (CODHIST, DATA, CODCLI, CODVENDEDOR, BAIXA, POS) VALUES "
             "(1, '2027-03-10', 4, 1, 0, 0), (2, '2027-03-10', 5, NULL, 0, 0), "
             "(3, '2027-03-10', 7, 1, 1, 0), (4, '2027-03-10', 7, 1, 0, 1)");
    }
};

struct CasoAvisos {
    const char* hoje;
    qlonglong aniversariantes, visitas, status;
};

TEST_F(AvisosPainelTest, ContagensDoDia)
{
    const CasoAvisos casos[] = {
        {"2027-03-15", 1, 1, 1}, // Caio already greeted this year
        {"2028-03-15", 2, 1, 1},
        {"2027-02-28", 1, 0, 0}, // no 29 February in 2027: Bia today
        {"2028-02-28", 0, 1, 1}, // a leap year: Bia tomorrow
        {"2028-02-29", 1, 1, 1},
        {"2027-03-10", 0, 0, 0}, // the visit is today; 9 days in the status
        {"2027-03-11", 0, 1, 0}, // 10 days: not beyond the limit
        {"2027-03-12", 0, 1, 1},
    };
    TAvisosPainel avisos(conexoes->MyConnection1());
    for (const CasoAvisos& c : casos) {
        const QDate hoje = QDate::fromString(QString::fromLatin1(c.hoje), Qt::ISODate);
        avisos.Hoje = [hoje] { return hoje; };
        const bool ha = avisos.HaAvisos();
        QHash<QString, qlonglong> totais;
        for (avisos.qryPainel->first(); !avisos.qryPainel->eof(); avisos.qryPainel->next())
            totais.insert(avisos.qryPainel->field("TIPO").asString(), avisos.qryPainel->field("TOTAL").asLongLong());
        EXPECT_EQ(totais.size(), 3) << c.hoje;
        EXPECT_EQ(totais.value("Aniversariantes do dia"), c.aniversariantes) << c.hoje;
        EXPECT_EQ(totais.value("Visitas pendentes"), c.visitas) << c.hoje;
        EXPECT_EQ(totais.value("Clientes que ultrapassaram o prazo de status"), c.status) << c.hoje;
        EXPECT_EQ(ha, c.aniversariantes + c.visitas + c.status > 0) << c.hoje;
    }
}

} // namespace

// The purchase interest's save: the interest, its history entry and the customer's temperature in
// one transaction.

#include "uInteresseCompra.h"

#include "Query.h"
#include "client/sales/data/InteresseFixture.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using corvane::db::Field;

// Customer 103 has no seller.
class InteresseCompraTest : public InteresseTest {
protected:
    void SetUp() override
    {
        InteresseTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODEMP, CODCIDADE, ENDCOBCLI, ATIVO, TEMPERATURA) VALUES "
             "(103, 'Sem Vendedor', 10, 1, 'Rua D', 'S', 'F')");
        // With each customer at 'F', a later 'Q' shows that the save changed the temperature, and
        // an 'F' after a refusal shows that it did not.
        exec("UPDATE TABCLIENTE SET TEMPERATURA = 'F'");
        dados = std::make_unique<TInteresseCompra>(conexoes->MyConnection1());
    }
    void TearDown() override
    {
        // The object was built on a connection of the base fixture, so it is released before that
        // fixture is torn down.
        dados.reset();
        InteresseTest::TearDown();
    }

    // The method is const but the field it returns can be written, since constness stops at the
    // pointer.
    Field& campo(const char* nome) const { return dados->qryInteresse->field(QString::fromLatin1(nome)); }

    // A new interest typed as the dialog does: model, value, acquisition, temperature.
    void novo(int cliente, const QVariant& valor = QStringLiteral("150000.50"))
    {
        // The new row has to exist first: SetCodCli is refused with a warning while the query is
        // closed.
        dados->NovoInteresse();
        dados->SetCodCli(cliente);
        campo("CODMODELO").setValue(1);
        campo("DESCMODELO").setValue(QStringLiteral("VT 6150"));
        campo("DESCMARCA").setValue(QStringLiteral("Valterra"));
        // A null value leaves the price blank, which is how the refusal case without a value is
        // made.
        campo("VALOR").setValue(valor);
        campo("TIPOAQUISICAO").setValue(QStringLiteral("F"));
        campo("TEMPERATURA").setValue(QStringLiteral("Q"));
        // The date is fixed because the history entry is compared with it as text.
        campo("DATACOMPRA").setValue(QDate(2027, 3, 15));
        campo("OBSERVACAO").setValue(QStringLiteral("Quer cabine"));
    }
    int conta(const char* tabela) const
    {
        return scalar(QString("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela))).toInt();
    }
    QString temperatura(int cliente) const
    {
        return scalar(QString("SELECT TEMPERATURA FROM TABCLIENTE WHERE CODCLI = %1").arg(cliente)).toString();
    }

    std::unique_ptr<TInteresseCompra> dados;
};

TEST_F(InteresseCompraTest, NewInterestWritesItsHistoryEntryAndTheTemperature)
{
    novo(100);
    ASSERT_TRUE(dados->Grava());
    ASSERT_EQ(conta("TABCLIEQUIPINTERESSE"), 1);
    const qint64 codigo = scalar("SELECT CODIGO FROM TABCLIEQUIPINTERESSE").toLongLong();
    const qint64 hist = scalar("SELECT CODHIST FROM TABCLIEQUIPINTERESSE").toLongLong();
    // After the save the object itself carries the keys of both new rows.
    EXPECT_EQ(dados->fCodInteresse, codigo);
    EXPECT_EQ(dados->fCodHistInteresse, hist);
    // CONCAT gives NULL as soon as one part is NULL, so a column left unset fails the comparison.
    // The date comparisons come out as 1 when true. ANO is the current year although novo() never
    // types it.
    EXPECT_EQ(scalar("SELECT CONCAT(CODCLI, '/', SATATUSNEGOCIACAO, '/', DATACRIACAO = CURDATE(), '/', "
                     "DATACONCLUSAO = CURDATE(), '/', ANO, '/', VALOR) FROM TABCLIEQUIPINTERESSE")
                  .toString().toStdString(),
              QString("100/A/1/1/%1/150000.50").arg(QDate::currentDate().year()).toStdString());
    // The history entry is dated on the planned purchase day, 2027-03-15, and not on the day of
    // the save, and takes the hour from 08:00 to 09:00.
    EXPECT_EQ(scalar(QString("SELECT CONCAT(DATA, '/', HORA_INI, '/', HORA_FIM, '/', BAIXA, '/', CODTPVISITA, '/', "
                             "CODVENDEDOR, '/', USUCRIACAO) FROM TABHISTORICO WHERE CODHIST = %1").arg(hist))
                  .toString().toStdString(),
              "2027-03-15/08:00:00/09:00:00/1/2/1/1");
    // The text spells out the codes: 'F' becomes Financiado, 'Q' becomes Quente, and 150000.50 is
    // written as 150.000,50. Its lines are parted by \r alone.
    EXPECT_EQ(scalar(QString("SELECT HISTORICO FROM TABHISTORICO WHERE CODHIST = %1").arg(hist)).toString().toStdString(),
              "Interesse de compra com previsão de compra para esta data:\rMarca: Valterra\rModelo: VT 6150\r"
              "Ano: " + std::to_string(QDate::currentDate().year()) + " - Valor: 150.000,50\r"
              "Tipo de aquisição: Financiado - Temperatura: Quente\rObservações: Quer cabine");
    EXPECT_EQ(temperatura(100).toStdString(), "Q");
}

TEST_F(InteresseCompraTest, ACustomerWithoutSellerStillGetsTheHistoryEntry)
{
    novo(103);
    ASSERT_TRUE(dados->Grava());
    // Seller and department have to be stored as NULL, not as 0.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO WHERE CODCLI = 103 AND CODVENDEDOR IS NULL AND CODDEP IS NULL")
                  .toInt(), 1);
}

TEST_F(InteresseCompraTest, EditingWritesNoHistoryAndDeclaringLostNeedsTheReason)
{
    novo(100);
    ASSERT_TRUE(dados->Grava());
    const int codigo = int(dados->fCodInteresse);

    TInteresseCompra edicao(conexoes->MyConnection1());
    // The customer is assigned to the member directly, because SetCodCli needs an open row and
    // none is loaded yet.
    edicao.fCodCli = 100;
    ASSERT_TRUE(edicao.editarInteresseLancado(codigo));
    edicao.qryInteresse->field("VALOR").setValue(QStringLiteral("140000.00"));
    ASSERT_TRUE(edicao.Grava());
    // The one entry is the one written by the first save.
    EXPECT_EQ(conta("TABHISTORICO"), 1);
    EXPECT_EQ(scalar("SELECT CAST(VALOR AS CHAR) FROM TABCLIEQUIPINTERESSE").toString().toStdString(), "140000.00");

    TInteresseCompra perda(conexoes->MyConnection1());
    perda.fCodCli = 100;
    ASSERT_TRUE(perda.editarInteresseLancado(codigo));
    perda.SetDefPerdido(true);
    // Earlier messages are dropped so that the count below covers this save alone.
    mensagens.clear();
    EXPECT_FALSE(perda.Grava());
    EXPECT_EQ(textos(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(scalar("SELECT SATATUSNEGOCIACAO FROM TABCLIEQUIPINTERESSE").toString().toStdString(), "A");
    // The refused save left the edit open, so the same object can be given the reason and saved
    // again.
    perda.qryInteresse->field("CODMOTPERDA").setValue(1);
    ASSERT_TRUE(perda.Grava());
    EXPECT_EQ(scalar("SELECT CONCAT(SATATUSNEGOCIACAO, '/', CODMOTPERDA, '/', DATACONCLUSAO = CURDATE()) "
                     "FROM TABCLIEQUIPINTERESSE").toString().toStdString(), "N/1/1");
    EXPECT_EQ(conta("TABHISTORICO"), 1);
    // The first save had raised the temperature to 'Q'; losing the customer's one interest brings
    // it back to 'F'.
    EXPECT_EQ(temperatura(100).toStdString(), "F");
    // a lost interest is no longer open for editing
    TInteresseCompra depois(conexoes->MyConnection1());
    depois.fCodCli = 100;
    EXPECT_FALSE(depois.editarInteresseLancado(codigo));
}

struct Recusa {
    const char* nome;
    const char* preparo; // statement run before the save
    bool semValor;
    bool lanca;          // a database failure (thrown) rather than a refusal with a warning
};

// Joining the fixture with WithParamInterface gives each case the seeded database as well as its
// parameter.
class RecusaTest : public InteresseCompraTest, public ::testing::WithParamInterface<Recusa> {};

TEST_P(RecusaTest, RefusedSavesLeaveNothingAndKeepTheTypedRow)
{
    const Recusa& r = GetParam();
    // An empty string means no preparation. The pointer is dereferenced here, so preparo must not
    // be null.
    if (*r.preparo)
        exec(QString::fromUtf8(r.preparo));
    novo(100, r.semValor ? QVariant() : QVariant(QStringLiteral("150000.50")));
    mensagens.clear();
    // A database failure has to leave Grava() as an exception, while a broken rule returns false
    // with exactly one warning. The checks that follow are the same for both: no interest, no
    // history and the old temperature.
    if (r.lanca)
        EXPECT_ANY_THROW(dados->Grava()) << r.nome;
    else {
        EXPECT_FALSE(dados->Grava()) << r.nome;
        EXPECT_EQ(textos(TipoMensagem::Aviso).size(), 1) << r.nome;
    }
    EXPECT_EQ(conta("TABCLIEQUIPINTERESSE"), 0) << r.nome;
    EXPECT_EQ(conta("TABHISTORICO"), 0) << r.nome;
    EXPECT_EQ(temperatura(100).toStdString(), "F") << r.nome;
    // The row stays in insert state with its typed text and no key, so the user can correct it and
    // save again as a new interest.
    EXPECT_EQ(dados->qryInteresse->state(), corvane::db::DatasetState::Insert) << r.nome;
    EXPECT_EQ(campo("OBSERVACAO").asString().toStdString(), "Quer cabine") << r.nome;
    EXPECT_TRUE(campo("CODIGO").isNull()) << r.nome;
}

// The three cases stop the save at different points: a blank value, no contact type of category
// 'L', and a dropped procedure that makes a database call fail.
INSTANTIATE_TEST_SUITE_P(
    Casos, RecusaTest,
    ::testing::Values(Recusa{"valor em branco", "", true, false},
                      Recusa{"sem tipo de contato L", "DELETE FROM TABTIPOCONTATO WHERE CATEGORIA = 'L'", false, false},
                      Recusa{"falha ao recalcular a temperatura", "DROP PROCEDURE SP_SET_TEMPERATURA_CLIENTE", false,
                             true}));

TEST_F(InteresseCompraTest, PropertiesOutsideAnEditAreRefusedWithTheirWarning)
{
    // Closing the query takes the row away, so both setters have to refuse. The warnings are
    // compared in the order of the calls.
    dados->qryInteresse->close();
    mensagens.clear();
    dados->SetCodCli(100);
    dados->SetTemperatura(QStringLiteral("Q"));
    EXPECT_EQ(textos(TipoMensagem::Aviso),
              QStringList({QStringLiteral("Propriedade CodCli definida incorretamente. Verificar"),
                           QStringLiteral("Propriedade Temperatura definida incorretamente. Verificar")}));
}

} // namespace

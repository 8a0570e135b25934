// The purchase-interest dialog driven through its editors and buttons.

#include "fLancaInteresseCompra.h"

#include "EditoresPadrao.h"
#include "Query.h"
#include "client/sales/data/InteresseFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the dialog against the test database without entering exec(): tests set its properties,
// type into its editors, click its buttons, then compare result() and the stored row. The dialog
// is built after the base fixture has opened the connection and destroyed before the base closes
// down, since it works on that connection.
class LancaInteresseCompraTest : public InteresseTest {
protected:
    void SetUp() override
    {
        InteresseTest::SetUp();
        if (HasFatalFailure())
            return;
        form = std::make_unique<TfrmLancaInteresseCompra>(nullptr, conexoes->MyConnection1());
    }
    void TearDown() override
    {
        form.reset();
        InteresseTest::TearDown();
    }
    // Puts a model into the dialog by writing the dataset fields directly, with no selection
    // screen. The editors do not follow by themselves here, so Carrega is called to show the new
    // values.
    void escolheModelo()
    {
        form->Dados()->qryInteresse->field("CODMODELO").setValue(1);
        form->Dados()->qryInteresse->field("DESCMODELO").setValue(QStringLiteral("VT 6150"));
        form->Dados()->qryInteresse->field("DESCMARCA").setValue(QStringLiteral("Valterra"));
        form->Carrega();
    }

    std::unique_ptr<TfrmLancaInteresseCompra> form;
};

TEST_F(LancaInteresseCompraTest, TypedInterestIsSavedWhenGravarIsClicked)
{
    form->SetCodCli(100);
    form->SetTipoAquisicao(QStringLiteral("V"));
    form->SetTemperatura(QStringLiteral("M"));
    escolheModelo();
    EXPECT_EQ(form->lblModelo->text().toStdString(), "VT 6150 - Valterra - ");
    // The value is typed with Brazilian separators, and "25.000,75" must be stored as 25000.75.
    QTest::keyClicks(form->edtValor, QStringLiteral("25.000,75"));
    form->memObs->setPlainText(QStringLiteral("Pronta entrega"));
    QTest::mouseClick(form->btnGravar, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The last part is a comparison, so the 1 at the end of the expected text means a history key
    // was filled in.
    EXPECT_EQ(scalar("SELECT CONCAT(CODCLI, '/', VALOR, '/', TIPOAQUISICAO, '/', TEMPERATURA, '/', OBSERVACAO, '/', "
                     "CODHIST IS NOT NULL) FROM TABCLIEQUIPINTERESSE").toString().toStdString(),
              "100/25000.75/V/M/Pronta entrega/1");
    EXPECT_EQ(form->fCodInteresse(), scalar("SELECT CODIGO FROM TABCLIEQUIPINTERESSE").toLongLong());
}

TEST_F(LancaInteresseCompraTest, DeclaringLostShowsTheReasonAndTheConclusionDate)
{
    form->SetCodCli(100);
    form->SetTipoAquisicao(QStringLiteral("V"));
    form->SetTemperatura(QStringLiteral("Q"));
    escolheModelo();
    QTest::keyClicks(form->edtValor, QStringLiteral("1000"));
    QTest::mouseClick(form->btnGravar, Qt::LeftButton);
    // The first dialog leaves an open interest in the table; its key lets a second dialog edit
    // that same row.
    const int codigo = int(form->fCodInteresse());

    TfrmLancaInteresseCompra perda(nullptr, conexoes->MyConnection1());
    perda.setWindowTitle(QStringLiteral("Definir interesse de compra como perdido"));
    perda.SetCodCli(100);
    perda.editarInteresseLancado(codigo);
    perda.SetDefPerdido(true);
    perda.SetStatusPadrao(spnNaoConcluido);
    // isVisible() is false for children of a window that is not shown, so the checks below need
    // this call.
    perda.show();
    EXPECT_TRUE(perda.cbMotivoPerda->isVisible());
    EXPECT_TRUE(perda.dtpDataConclusao->isVisible());
    EXPECT_EQ(perda.cbStatus->currentText().toStdString(), "Não Concluido");
    // Drops earlier messages so that the count covers only the next click.
    mensagens.clear();
    QTest::mouseClick(perda.btnGravar, Qt::LeftButton);
    // Saving without a loss reason gives one warning and leaves the dialog usable, so the second
    // click can succeed once a reason is chosen.
    EXPECT_EQ(textos(TipoMensagem::Aviso).size(), 1);
    perda.cbMotivoPerda->setValor(1);
    QTest::mouseClick(perda.btnGravar, Qt::LeftButton);
    EXPECT_EQ(perda.result(), QDialog::Accepted);
    // The row of the first dialog is updated, not duplicated: the query would otherwise return
    // more than one row. N is the stored form of spnNaoConcluido.
    EXPECT_EQ(scalar("SELECT CONCAT(SATATUSNEGOCIACAO, '/', CODMOTPERDA) FROM TABCLIEQUIPINTERESSE")
                  .toString().toStdString(), "N/1");
}

TEST_F(LancaInteresseCompraTest, FecharSavesNothing)
{
    form->SetCodCli(100);
    escolheModelo();
    QTest::keyClicks(form->edtValor, QStringLiteral("1000"));
    QTest::mouseClick(form->btnFechar, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // The typed value must not reach the table, even though the dataset was already being filled.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIEQUIPINTERESSE").toInt(), 0);
}

} // namespace

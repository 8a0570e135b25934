/*
 * Tests the city, vehicle and region registers from button click to stored row. RegisterTest seeds
 * the cities, and the derived fixtures add the vehicles or regions their tests need. Tests mostly
 * set values through the form's dataset, click the navigator, then compare the messages, the
 * dataset and the database. The region tests also meet a modal customer selection, whose answer
 * must be scheduled before the click that opens it. What is chosen there decides whether customers
 * move to the region's seller or the change is undone.
 */
#include "support/ConexoesFixture.h"

#include "fCadCidade.h"
#include "fCadRegioes.h"
#include "fCadVeiculos.h"
#include "fMultiSelecao.h"

#include "DbError.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

class RegisterTest : public ComDmConexoes<> {
protected:
    // Derived fixtures call this first and then add their own rows, which refer to these cities.
    // Key 3 is the highest, so a key drawn for a new city must be above it.
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'ARARAS', 'SP'), (2, 'BAURU', 'SP'), "
             "(3, 'CASTRO', 'PR')");
    }
    // Finds the button by object name inside the named navigator, since a form can hold several
    // navigators with equal button names. A failed ASSERT ends this helper but not the calling
    // test.
    static void clica(QWidget* form, const char* navegador, const char* botao)
    {
        auto* nav = form->findChild<QWidget*>(navegador);
        ASSERT_NE(nav, nullptr);
        auto* b = nav->findChild<QToolButton*>(botao);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << botao;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Includes confirmations as well as warnings, in the order shown, so tests that expect a
    // refusal look at the last entry.
    QStringList avisos() const
    {
        QStringList out;
        for (const Mensagem& m : mensagens.records())
            out << m.texto;
        return out;
    }
};

// ---- grid: cities -----------------------------------------------------------------------------------

TEST_F(RegisterTest, GridPostDrawsTheKeyAndWritesTheRow)
{
    TfrmCadCidade f;
    f.show();
    clica(&f, "navCadastro", "nbInsert");
    f.qryCidade->field("CIDADE").setValue("DOURADOS");
    f.qryCidade->field("UF").setValue("MS");
    clica(&f, "navCadastro", "nbPost");
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT UF FROM TABCIDADE WHERE CIDADE = 'DOURADOS'").toString(), "MS");
    // CODIGO is never set by the test, so a value above 3 must have been drawn by the save.
    EXPECT_GT(scalar("SELECT CODIGO FROM TABCIDADE WHERE CIDADE = 'DOURADOS'").toInt(), 3);
    EXPECT_EQ(f.qryCidade->recordCount(), 4);
}

TEST_F(RegisterTest, GridCancelWritesNothing)
{
    TfrmCadCidade f;
    f.show();
    clica(&f, "navCadastro", "nbInsert");
    f.qryCidade->field("CIDADE").setValue("X");
    clica(&f, "navCadastro", "nbCancel");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCIDADE").toInt(), 3);
    // The abandoned row must be gone from the open dataset too, not just absent from the table.
    EXPECT_EQ(f.qryCidade->recordCount(), 3);
}

TEST_F(RegisterTest, GridRefusesACityWithoutUf)
{
    TfrmCadCidade f;
    f.show();
    clica(&f, "navCadastro", "nbInsert");
    f.qryCidade->field("CIDADE").setValue("SEM UF");
    clica(&f, "navCadastro", "nbPost");
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), "Campos obrigatórios não preenchidos:\nUF");
    // A refused save leaves the dataset in Insert, so what was typed is kept and can be completed.
    EXPECT_EQ(f.qryCidade->state(), DatasetState::Insert);
}

TEST_F(RegisterTest, GridDeleteOfAReferencedCityIsRefusedWithTheMessage)
{
    // Builds the chain needed for a region city row pointing at city 1. The company uses city 2,
    // so that row is the one reference to the city being deleted.
    exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES (1, 'E', 'E', '1', 2, 'e@e')");
    exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP) VALUES (7, 'V', 1)");
    exec("INSERT INTO TABREGIAO (CODREGIAO, DESREGIAO, CODVENDEDOR) VALUES (1, 'R', 7)");
    exec("INSERT INTO TABREGIAOCIDADE (SEQ, CODREGIAO, CODCIDADE) VALUES (1, 1, 1)");
    TfrmCadCidade f;
    f.show();
    ASSERT_TRUE(f.qryCidade->locate("CODIGO", 1));
    mensagens.answer(true); // "Confirma exclusão?"
    clica(&f, "navCadastro", "nbDelete");
    ASSERT_FALSE(avisos().isEmpty());
    // The confirmation is recorded first and the refusal after it, hence last().
    EXPECT_EQ(avisos().last(), rowIsReferencedMessage());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCIDADE WHERE CODIGO = 1").toInt(), 1);
}

// ---- tabs: vehicles ---------------------------------------------------------------------------------

class VeiculosTest : public RegisterTest {
protected:
    void SetUp() override
    {
        RegisterTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABVEIMARCA VALUES (1, 'FIAT'), (2, 'FORD')");
        exec("INSERT INTO TABVEIMODELOS VALUES (10, 'UNO', 1), (20, 'KA', 2)");
        // The highest vehicle key is 6, from which the insert test expects 7 for the next vehicle.
        exec("INSERT INTO TABVEICULOS (CODVEI, CODVEIMODELO, PLACA, COR, KMRODADO, TANQUELITROS) VALUES "
             "(5, 10, 'AAA1111', 'BRANCO', 100, 40), (6, 20, 'BBB2222', 'PRETO', 200, 50)");
    }
};

TEST_F(VeiculosTest, ChoosingAModelFillsTheBrandAndThePostDrawsTheKey)
{
    TfrmCadVeiculos f;
    f.show();
    clica(&f, "cxDBNavigator4", "nbInsert");
    auto* modelo = f.findChild<QComboBox*>("cmbModelo");
    // The items carry the model code as their data, so 20 selects KA, whose brand is 2.
    modelo->setCurrentIndex(modelo->findData(20));
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so it
    // is emitted here to make the form fill in the brand.
    emit modelo->activated(modelo->currentIndex());
    EXPECT_EQ(f.qryVeiculos->field("CODVEIMARCA").asInt(), 2);
    for (auto [nome, texto] : {std::pair{"edtPlaca", "ccc3333"}, {"edtCor", "AZUL"}, {"edtKmRodado", "10"}}) {
        auto* e = f.findChild<QLineEdit*>(nome);
        // Moves the focus as a user would when going from box to box. The last box still has it
        // when the save is clicked.
        e->setFocus();
        QTest::keyClicks(e, texto);
    }
    clica(&f, "cxDBNavigator4", "nbPost");
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT CODVEIMODELO FROM TABVEICULOS WHERE PLACA = 'CCC3333'").toInt(), 20);
    EXPECT_EQ(scalar("SELECT CODVEI FROM TABVEICULOS WHERE PLACA = 'CCC3333'").toInt(), 7);
}

TEST_F(VeiculosTest, AVehicleWithoutModelListsTheModelAndPaintsItsLabelRed)
{
    TfrmCadVeiculos f;
    f.show();
    auto* rotulo = f.findChild<QLabel*>("lblcmbModelo");
    ASSERT_NE(rotulo, nullptr);
    // Checked before any insert: the label of a required field is red from the start, while that
    // of an optional one such as edtConsumo stays black.
    EXPECT_EQ(rotulo->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(f.findChild<QLabel*>("lbledtConsumo")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    clica(&f, "cxDBNavigator4", "nbInsert");
    f.qryVeiculos->field("PLACA").setValue("X");
    f.qryVeiculos->field("COR").setValue("X");
    f.qryVeiculos->field("KMRODADO").setValue(1);
    clica(&f, "cxDBNavigator4", "nbPost");
    ASSERT_FALSE(avisos().isEmpty());
    // The message uses the field's display label, not its column name. Plate, colour and mileage
    // are filled in, so the model is the only one listed.
    EXPECT_EQ(avisos().last(), "Campos obrigatórios não preenchidos:\nCód Modelo");
}

TEST_F(VeiculosTest, LocalizarEditarRegistroOpensTheEditTabOnTheRow)
{
    TfrmCadVeiculos f;
    // Called before show, so the chosen tab and row must survive the form being shown.
    f.LocalizarEditarRegistro(6);
    f.show();
    auto* pgc = f.findChild<QTabWidget*>("pgcCadastro");
    EXPECT_EQ(pgc->currentWidget()->objectName(), "tbsCadastro");
    EXPECT_EQ(f.findChild<QLineEdit*>("edtPlaca")->text(), "BBB2222");
    // The row is opened for viewing; editing has not started yet.
    EXPECT_EQ(f.qryVeiculos->state(), DatasetState::Browse);
}

TEST_F(VeiculosTest, PickerModeClosesWithOkOnTheChosenRow)
{
    struct Caso {
        bool localizando;
        int resultado;
        const char* aba;
    };
    // When picking, the double click accepts the dialog and stays on the search tab. Otherwise it
    // switches to the edit tab, and the result is still Rejected, the value a QDialog starts with.
    for (const Caso& c : {Caso{true, QDialog::Accepted, "tbsLocalizacao"}, Caso{false, QDialog::Rejected, "tbsCadastro"}}) {
        TfrmCadVeiculos f;
        f.setLocalizando(c.localizando);
        f.show();
        auto* grid = f.findChild<QTableView*>("grdLocalizacao");
        // Row 1 is the second vehicle, BBB2222. The rectangle is in viewport coordinates, so the
        // mouse events below go to the viewport and not to the grid itself.
        const QRect r = grid->visualRect(grid->model()->index(1, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(f.result(), c.resultado);
        EXPECT_EQ(f.qryVeiculos->field("PLACA").asString(), "BBB2222");
        EXPECT_EQ(f.findChild<QTabWidget*>("pgcCadastro")->currentWidget()->objectName(), c.aba);
    }
}

// ---- master/detail: regions --------------------------------------------------------------------------

class RegioesTest : public RegisterTest {
protected:
    // Region 1 has seller 7 and ARARAS; region 2 has seller 3 and CASTRO. DITO lives in CASTRO and
    // serves as the control that changes to region 1 must not touch.
    void SetUp() override
    {
        RegisterTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES (1, 'E', 'MATRIZ', '1', 2, 'e@e')");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP) VALUES (7, 'SETE', 1), (9, 'NOVE', 1), "
             "(3, 'TRES', 1)");
        exec("INSERT INTO TABREGIAO (CODREGIAO, DESREGIAO, CODVENDEDOR) VALUES (1, 'NORTE', 7), (2, 'SUL', 3)");
        exec("INSERT INTO TABREGIAOCIDADE (SEQ, CODREGIAO, CODCIDADE) VALUES (1, 1, 1), (2, 2, 3)");
        // Customers of ARARAS (region 1): own, old seller's, another seller's, inactive elsewhere.
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODCIDADE, CODVENDEDOR, CODREGIAO, ATIVO) VALUES "
             "(101, 'ANA', 1, 7, 1, 'S'), (102, 'BETO', 1, 3, 2, 'S'), (103, 'CARLA', 1, 3, 1, 'N'), "
             "(104, 'DITO', 3, 3, 2, 'S')");
    }
    // Answers the next customer selection: ticks the codes given, then presses the button.
    void respondeSelecao(QList<int> marcar, const char* botao, QStringList* listados)
    {
        // The save opens a modal dialog and doesn't return until it closes, so this must be called
        // before the click. The zero timer then fires inside the dialog's own event loop. The list
        // behind listados is filled at that moment and must still exist.
        QTimer::singleShot(0, [=] {
            auto* dlg = qobject_cast<TfrmMultiSelecao*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            for (int i = 0; i < dlg->clbSelecao->count(); ++i) {
                QListWidgetItem* it = dlg->clbSelecao->item(i);
                *listados << it->text();
                // The code is the part before the first " - ", so "102 - BETO" gives 102.
                const int cod = it->text().section(" - ", 0, 0).toInt();
                // Sets each item either way, so the result doesn't depend on what the dialog ticks
                // by itself.
                it->setCheckState(marcar.contains(cod) ? Qt::Checked : Qt::Unchecked);
            }
            // Closes the dialog, which lets the save that opened it carry on.
            QTest::mouseClick(dlg->findChild<QPushButton*>(botao), Qt::LeftButton);
        });
    }
};

TEST_F(RegioesTest, TheDetailFollowsTheMasterRow)
{
    TfrmCadRegioes f;
    f.show();
    ASSERT_TRUE(f.qryRegiao->locate("CODREGIAO", 2));
    // The detail query must reload by itself as the master moves: region 2 holds city 3, region 1
    // holds city 1.
    ASSERT_EQ(f.qryRegiaoCidade->recordCount(), 1);
    EXPECT_EQ(f.qryRegiaoCidade->field("CODCIDADE").asInt(), 3);
    ASSERT_TRUE(f.qryRegiao->locate("CODREGIAO", 1));
    EXPECT_EQ(f.qryRegiaoCidade->field("CODCIDADE").asInt(), 1);
}

TEST_F(RegioesTest, ADetailRowIsRefusedWhileTheMasterIsEdited)
{
    TfrmCadRegioes f;
    f.show();
    f.qryRegiao->edit();
    clica(&f, "navDetalhe", "nbInsert");
    EXPECT_EQ(avisos().last(), "Não é permitido editar pois a tabela principal está em modo de inserção/edição. "
                               "Por favor, salve as informações antes");
    // The refusal must leave the detail dataset out of insert mode, not just show the message.
    EXPECT_FALSE(f.qryRegiaoCidade->editing());
}

TEST_F(RegioesTest, AddingACityAndAcceptingMovesTheListedCustomers)
{
    // BAURU joins region 1: its customers are none, so ARARAS's elsewhere-customers are listed.
    TfrmCadRegioes f;
    f.show();
    ASSERT_TRUE(f.qryRegiao->locate("CODREGIAO", 1));
    clica(&f, "navDetalhe", "nbInsert");
    f.qryRegiaoCidade->field("CODCIDADE").setValue(2);
    // The new detail row takes its region from the current master row; the test sets only the
    // city.
    EXPECT_EQ(f.qryRegiaoCidade->field("CODREGIAO").asInt(), 1);
    QStringList listados;
    respondeSelecao({102}, "btnOpc2", &listados);
    clica(&f, "navDetalhe", "nbPost");
    // ANA already has seller 7 and region 1, so she isn't listed. CARLA is, because her seller is
    // 3, even though she is inactive and already in region 1.
    EXPECT_EQ(listados, (QStringList{"102 - BETO", "103 - CARLA"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABREGIAOCIDADE WHERE CODREGIAO = 1").toInt(), 2);
    // BETO was ticked and goes from 3/2 to the region's own pair, 7/1.
    EXPECT_EQ(scalar("SELECT CONCAT(CODVENDEDOR, '/', CODREGIAO) FROM TABCLIENTE WHERE CODCLI = 102").toString(), "7/1");
    // Left unticked: keeps its seller and region.
    EXPECT_EQ(scalar("SELECT CONCAT(CODVENDEDOR, '/', CODREGIAO) FROM TABCLIENTE WHERE CODCLI = 103").toString(), "3/1");
    // DITO's city isn't in region 1, so he keeps 3/2.
    EXPECT_EQ(scalar("SELECT CONCAT(CODVENDEDOR, '/', CODREGIAO) FROM TABCLIENTE WHERE CODCLI = 104").toString(), "3/2");
}

TEST_F(RegioesTest, AddingACityAndDecliningRemovesItAgain)
{
    TfrmCadRegioes f;
    f.show();
    ASSERT_TRUE(f.qryRegiao->locate("CODREGIAO", 1));
    clica(&f, "navDetalhe", "nbInsert");
    f.qryRegiaoCidade->field("CODCIDADE").setValue(2);
    QStringList listados;
    respondeSelecao({}, "btnCancelar", &listados);
    clica(&f, "navDetalhe", "nbPost");
    // Declining takes BAURU out again, leaving the one city from SetUp in the table and in the
    // open dataset.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABREGIAOCIDADE WHERE CODREGIAO = 1").toInt(), 1);
    EXPECT_EQ(f.qryRegiaoCidade->recordCount(), 1);
    EXPECT_EQ(avisos().last(), "Atualização de clientes cancelada.\nNenhuma alteração no cadastro de regiões foi realizada.");
}

TEST_F(RegioesTest, ChangingTheSellerAndDecliningRestoresTheRowAsItWas)
{
    // A previous seller other than 7 makes the undo visible: a change to seller 9 would write 7
    // here, so reading 3 afterwards proves that the old value came back.
    exec("UPDATE TABREGIAO SET CODVENDEDOR_ANT = 3 WHERE CODREGIAO = 1");
    TfrmCadRegioes f;
    f.show();
    ASSERT_TRUE(f.qryRegiao->locate("CODREGIAO", 1));
    f.qryRegiao->edit();
    f.qryRegiao->field("CODVENDEDOR").setValue(9);
    QStringList listados;
    respondeSelecao({}, "btnCancelar", &listados);
    clica(&f, "navCadastro", "nbPost");
    // Seller 9 and the previous seller 7 with region 1 are the region's own: not listed.
    EXPECT_EQ(listados, (QStringList{"102 - BETO", "103 - CARLA"}));
    EXPECT_EQ(scalar("SELECT CONCAT(CODVENDEDOR, '/', CODVENDEDOR_ANT) FROM TABREGIAO WHERE CODREGIAO = 1").toString(),
              "7/3");
    // The open form must show the restored seller as well, not the 9 that was typed.
    EXPECT_EQ(f.qryRegiao->field("CODVENDEDOR").asInt(), 7);
    EXPECT_EQ(scalar("SELECT CODVENDEDOR FROM TABCLIENTE WHERE CODCLI = 101").toInt(), 7);
}

TEST_F(RegioesTest, ChangingTheSellerAndChoosingAllMovesEveryCustomerOfTheCities)
{
    TfrmCadRegioes f;
    f.show();
    ASSERT_TRUE(f.qryRegiao->locate("CODREGIAO", 1));
    f.qryRegiao->edit();
    f.qryRegiao->field("CODVENDEDOR").setValue(9);
    QStringList listados;
    // Nothing is ticked, yet everyone moves: this button ignores the ticks.
    respondeSelecao({}, "btnOpc1", &listados);
    clica(&f, "navCadastro", "nbPost");
    EXPECT_EQ(scalar("SELECT CONCAT(CODVENDEDOR, '/', CODVENDEDOR_ANT) FROM TABREGIAO WHERE CODREGIAO = 1").toString(),
              "9/7");
    // The three are ANA, BETO and CARLA. ANA moves with the region although she would not be
    // listed for selection, and CARLA moves although inactive.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTE WHERE CODCIDADE = 1 AND CODVENDEDOR = 9 AND CODREGIAO = 1").toInt(), 3);
    EXPECT_EQ(scalar("SELECT CODVENDEDOR FROM TABCLIENTE WHERE CODCLI = 104").toInt(), 3);
}

TEST_F(RegioesTest, ChangingTheSellerOfARegionWithoutCitiesAsksNothing)
{
    // Region 5 has no cities and so no customers to offer. No answer is scheduled, because no
    // dialog may open here; one would block the click.
    exec("INSERT INTO TABREGIAO (CODREGIAO, DESREGIAO, CODVENDEDOR) VALUES (5, 'LESTE', 7)");
    TfrmCadRegioes f;
    f.show();
    ASSERT_TRUE(f.qryRegiao->locate("CODREGIAO", 5));
    f.qryRegiao->edit();
    f.qryRegiao->field("CODVENDEDOR").setValue(9);
    clica(&f, "navCadastro", "nbPost");
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    // The seller and the previous seller are still recorded when there is nobody to move.
    EXPECT_EQ(scalar("SELECT CONCAT(CODVENDEDOR, '/', CODVENDEDOR_ANT) FROM TABREGIAO WHERE CODREGIAO = 5").toString(),
              "9/7");
}

} // namespace

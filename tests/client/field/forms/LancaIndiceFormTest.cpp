// The survey dispatch screen driven through its combos, choices and button.

#include "fLancaIndice.h"

#include "MemTable.h"
#include "uDmLancaIndice.h"
#include "client/field/data/CampoFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using corvane::db::MemTable;

namespace {

// Departments 1 "Pós-venda" (survey 10 "Atendimento", one question) and 2 "Vendas" (survey 12,
// also "Atendimento"), and 3 "Peças" without surveys; a period list of two visits.
class LancaIndiceFormTest : public CampoTest {
protected:
    // Creates the form without showing it. The list, the mode and the selection differ between
    // tests, and each test sets them before show().
    void SetUp() override
    {
        CampoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABDEPARTAMENTO (CODDEP, DESDEP) VALUES (1, 'Pós-venda'), (2, 'Vendas'), (3, 'Peças')");
        // Both surveys have the same description, so only the key, 10 or 12, tells which one is
        // chosen.
        exec("INSERT INTO TABINDSATPESQUISA (CODINDSATPESQ, DESCRICAO, CODDEP, PONTUACAOMAX) VALUES "
             "(10, 'Atendimento', 1, 50), (12, 'Atendimento', 2, 30)");
        exec("INSERT INTO tabindsatpergunta (CODINDSATPERG, PERGUNTA, CODINDSATPESQ) VALUES (2, 'Foi bem atendido?', 10)");
        visitas.addField("CODCLI", QMetaType::LongLong);
        visitas.addField("NOMECLI", QMetaType::QString, 100);
        visitas.addField("CODHIST", QMetaType::LongLong);
        // The values follow the order of the addField calls: customer, name, visit.
        visitas.appendRecord({100, "Agro Alfa", 500});
        visitas.appendRecord({101, "Beta Grãos", 501});
        // Makes customer 100 the current record, the one offered by the choice for a single
        // customer.
        visitas.first();
        form = std::make_unique<TfrmLancaIndice>();
    }
    void TearDown() override
    {
        form.reset();
        CampoTest::TearDown();
    }

    // The captions of the choices in the order of the button group, so that one comparison covers
    // their number, order and wording.
    QStringList itens() const
    {
        QStringList t;
        for (QAbstractButton* b : form->grpDefinicao->buttons())
            t << b->text();
        return t;
    }
    // Moves down with the arrow key from the current department, as a user would: from the first,
    // one step reaches Vendas and two reach Peças.
    void departamento(int passos)
    {
        for (int i = 0; i < passos; ++i)
            QTest::keyClick(form->cmbDepartamento, Qt::Key_Down);
    }

    // The form is given a plain pointer to this list. Declared before the form, the list is also
    // destroyed after it.
    MemTable visitas;
    std::unique_ptr<TfrmLancaIndice> form;
};

TEST_F(LancaIndiceFormTest, ShowsTheModeTheChoicesAndTheDepartmentsSurveys)
{
    form->qryPesquisa = &visitas;
    form->modoPesquisa = mpVisitasPeriodo;
    form->show();
    EXPECT_EQ(form->windowTitle().toStdString(), "Enviar Pesquisa de Índice de Satisfação (Visitas por período)");
    EXPECT_EQ(itens().join(u'|').toStdString(), "Somente para AGRO ALFA|Todos os 2 registros");
    // button() looks up by id and not by position: 0 is the current customer, 1 the whole list.
    EXPECT_TRUE(form->grpDefinicao->button(0)->isChecked());
    EXPECT_EQ(form->cmbDepartamento->currentText().toStdString(), "Pós-venda");
    EXPECT_EQ(form->cmbPesquisa->currentData().toInt(), 10);
    // The question's key is 2, so the 1 in front does not come from the key.
    EXPECT_EQ(form->lblNumPerg->text().toStdString(), "1 - Primeira pergunta: Foi bem atendido?");
    EXPECT_EQ(form->lblVlrPesoMax->text().toStdString(), "50");
    EXPECT_FALSE(form->grdPesquisados->isVisible());

    // Peças has no surveys: the combo is disabled and shows a notice in place of a survey, and
    // confirming must stop with a warning before anything is written.
    departamento(2);
    EXPECT_FALSE(form->cmbPesquisa->isEnabled());
    EXPECT_EQ(form->cmbPesquisa->currentText().toStdString(), "Não há Pesquisas cadastrados para esse Departamento.");
    EXPECT_EQ(form->lblNumPerg->text().toStdString(), "-");
    QTest::mouseClick(form->btnConfirma, Qt::LeftButton);
    EXPECT_EQ(textos(TipoMensagem::Aviso).join(u'|').toStdString(), "É necessário haver uma Pesquisa definida.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPESQUISA").toInt(), 0);
}

TEST_F(LancaIndiceFormTest, AllRowsGetTheSurveyChosenByItsKey)
{
    form->qryPesquisa = &visitas;
    form->modoPesquisa = mpVisitasPeriodo;
    form->show();
    departamento(1);
    // Under Vendas the combo shows the same text as before, so the key is what proves that the
    // survey changed.
    ASSERT_EQ(form->cmbPesquisa->currentData().toInt(), 12);
    form->grpDefinicao->button(1)->click();
    mensagens.answer(true);
    QTest::mouseClick(form->btnConfirma, Qt::LeftButton);
    EXPECT_EQ(textos(TipoMensagem::Confirmacao).join(u'|').toStdString(),
              "Deseja criar pesquisas pendentes para o(s) cliente(s) selecionado(s)?");
    EXPECT_EQ(textos(TipoMensagem::Informacao).join(u'|').toStdString(), "2 pesquisa(s) incluída(s) com sucesso!");
    // Pairs each customer with the survey stored, which would expose a mix-up between 10 and 12.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(CODCLI, ':', CODINDSATPESQ) ORDER BY CODCLI) FROM TABPESQUISA")
                  .toString().toStdString(),
              "100:12,101:12");
    EXPECT_TRUE(form->grdPesquisados->isVisible());
    EXPECT_EQ(form->grdPesquisados->model()->rowCount(), 2);
    EXPECT_TRUE(form->btnConfirma->isEnabled());
    // The list belongs to the caller, so its controls must be enabled again once the run is over.
    EXPECT_FALSE(visitas.controlsDisabled());

    mensagens.clear();
    mensagens.answer(true);
    // The second run finds that both customers already have survey 12: it adds nothing and lists
    // them in the other grid.
    QTest::mouseClick(form->btnConfirma, Qt::LeftButton);
    EXPECT_EQ(textos(TipoMensagem::Informacao).join(u'|').toStdString(), "Nenhuma pesquisa adicionada.");
    EXPECT_EQ(form->grdJaPesquisados->model()->rowCount(), 2);
}

TEST_F(LancaIndiceFormTest, ASelectionOfCustomersIsSurveyedWhole)
{
    form->Tag = 1;
    // No list is set here; the customers come from this string of keys. The form then offers a
    // single choice, for the whole selection.
    form->gCliSel = QStringLiteral("100,101,102");
    form->modoPesquisa = mpAvulsa;
    form->show();
    EXPECT_EQ(form->windowTitle().toStdString(), "Enviar Pesquisa de Índice de Satisfação (Avulsa)");
    EXPECT_EQ(itens().join(u'|').toStdString(), "Todos os 3 registros selecionados");
    mensagens.answer(true);
    QTest::mouseClick(form->btnConfirma, Qt::LeftButton);
    // Three keys are selected but only two surveys result: 100 and 101 get one, 102 does not.
    EXPECT_EQ(textos(TipoMensagem::Informacao).join(u'|').toStdString(), "2 pesquisa(s) incluída(s) com sucesso!");
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CODCLI ORDER BY CODCLI) FROM TABPESQUISA").toString().toStdString(), "100,101");
}

TEST_F(LancaIndiceFormTest, DecliningTheQuestionWritesNothing)
{
    form->qryPesquisa = &visitas;
    form->modoPesquisa = mpVisitasPeriodo;
    form->show();
    mensagens.answer(false);
    QTest::mouseClick(form->btnConfirma, Qt::LeftButton);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPESQUISA").toInt(), 0);
    // The group table is checked too, so that a declined question does not leave a group without
    // surveys.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPESQUISAGRUPO").toInt(), 0);
}

} // namespace

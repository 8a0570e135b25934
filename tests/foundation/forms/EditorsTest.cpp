/*
 * Exercises the standard editors and the classes that tie them to data. TVinculoCampos links
 * widgets to fields of a MemTable: the record's values appear in the editors, and a user's change
 * puts the dataset into edit and sets the field. The fixture holds the record being edited and the
 * colour list behind the look-up combo. The masks and the search edit are tested without a
 * binding, and the last test attaches a TDBNavegador to a Query whose first open fails.
 */
#include "support/ConexoesFixture.h"

#include "DBNavegador.h"
#include "EditoresPadrao.h"
#include "GradeEditores.h"
#include "MemTable.h"
#include "Query.h"
#include "VinculoCampos.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

class EditoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabela.addField("NOME", QMetaType::QString, 30);
        tabela.addField("CEP", QMetaType::QString, 8);
        tabela.addField("ATIVO", QMetaType::Int);
        tabela.addField("QTD", QMetaType::Int);
        tabela.addField("VALOR", QMetaType::Double);
        tabela.addField("UF", QMetaType::QString, 2);
        tabela.addField("COR", QMetaType::Int);
        // COR holds a code: 2 leads to VERDE in cores, and that name is what the look-up combo
        // shows.
        tabela.appendRecord({"ANA", "99010010", 1, 3, 2.5, "RS", 2});
        cores.addField("CODIGO", QMetaType::Int);
        cores.addField("NOME", QMetaType::QString, 20);
        cores.appendRecord({1, "AZUL"});
        cores.appendRecord({2, "VERDE"});
    }
    corvane::test::ScriptedMessages mensagens;
    // Fixture members, so both tables outlive the widgets and bindings that a test creates on
    // them.
    MemTable tabela;
    MemTable cores;
};

// Every kind of editor goes through its user property: none needs code of its own.
TEST_F(EditoresTest, EveryEditorIsBoundThroughItsUserProperty)
{
    // Owns the editors and is declared before the binding v, so v is destroyed first and never
    // outlives the widgets it refers to.
    QWidget janela;
    auto* nome = new QLineEdit(&janela);
    Maiusculas(nome);
    auto* cep = repMaskEditCEP(&janela);
    auto* ativo = new QCheckBox(&janela);
    auto* qtd = new QSpinBox(&janela);
    auto* valor = new QLineEdit(&janela);
    auto* uf = repCmbUF(&janela);
    auto* cor = repLookupComboDef(&janela);
    // Set before the field is bound, so that code 2 already has a row to be found in.
    cor->setLista(&cores, "CODIGO", "NOME");
    TVinculoCampos v(&tabela);
    const std::pair<QWidget*, const char*> vinculos[] = {{nome, "NOME"}, {cep, "CEP"}, {ativo, "ATIVO"},
                                                         {qtd, "QTD"},   {valor, "VALOR"}, {uf, "UF"},
                                                         {cor, "COR"}};
    for (auto [editor, campo] : vinculos)
        v.vincula(editor, campo);

    // shown as the record holds them
    EXPECT_EQ(nome->text(), "ANA");
    EXPECT_EQ(cep->text(), "99010-010");
    EXPECT_TRUE(ativo->isChecked());
    EXPECT_EQ(qtd->value(), 3);
    // Numbers use the decimal comma on screen: 2.5 shows as "2,5", and "1.234,56" further down is
    // read back as 1234.56.
    EXPECT_EQ(valor->text(), "2,5");
    EXPECT_EQ(uf->currentText(), "RS");
    EXPECT_EQ(cor->currentText(), "VERDE");
    EXPECT_EQ(tabela.state(), DatasetState::Browse) << "showing is no edit";

    // a change by the user starts the edit and sets the field
    nome->setFocus();
    // Typing now replaces the old text; without the selection "bia" would be added after "ANA".
    nome->selectAll();
    QTest::keyClicks(nome, "bia");
    EXPECT_EQ(tabela.state(), DatasetState::Edit);
    // The dataset is already in edit from the typing above, so these changes join the same edit
    // and one post() stores them all.
    cep->setText("01310100");
    ativo->setChecked(false);
    qtd->setValue(7);
    valor->setText("1.234,56");
    uf->setCurrentText("SC");
    // Choosing the name stores its code, so COR becomes 1.
    cor->setCurrentIndex(cor->findText("AZUL"));
    tabela.post();
    EXPECT_EQ(tabela.field("NOME").asString(), "BIA");
    EXPECT_EQ(tabela.field("CEP").asString(), "01310100");
    EXPECT_EQ(tabela.field("ATIVO").asInt(), 0);
    EXPECT_EQ(tabela.field("QTD").asInt(), 7);
    EXPECT_DOUBLE_EQ(tabela.field("VALOR").asDouble(), 1234.56);
    EXPECT_EQ(tabela.field("UF").asString(), "SC");
    EXPECT_EQ(tabela.field("COR").asInt(), 1);
}

// Without automatic editing a change by the user is undone unless the record is already being
// edited; a read-only look-up combo neither opens nor changes.
TEST_F(EditoresTest, WithoutAutomaticEditingOnlyAnEditTakesChanges)
{
    QWidget janela;
    auto* nome = new QLineEdit(&janela);
    auto* cor = repLookupComboDef(&janela);
    cor->setLista(&cores, "CODIGO", "NOME");
    TVinculoCampos v(&tabela);
    v.vincula(nome, "NOME");
    v.vincula(cor, "COR");
    v.setEdicaoAutomatica(false);
    janela.show();

    nome->setFocus();
    QTest::keyClicks(nome, "X");
    EXPECT_EQ(nome->text(), "ANA");
    EXPECT_EQ(tabela.state(), DatasetState::Browse);
    // With the record opened explicitly the same key is kept: "ANA" plus "X" gives "ANAX". The
    // cancel() below drops it, so the combo part starts from an unedited record.
    tabela.edit();
    QTest::keyClicks(nome, "X");
    EXPECT_EQ(tabela.field("NOME").asString(), "ANAX");
    tabela.cancel();

    cor->setReadOnly(true);
    cor->setFocus();
    // Either of these would normally move the selection or open the list; read-only has to block
    // both the keyboard and the mouse.
    QTest::keyClick(cor, Qt::Key_Down);
    QTest::mouseClick(cor, Qt::LeftButton);
    EXPECT_EQ(cor->currentText(), "VERDE");
    EXPECT_FALSE(cor->view()->isVisible());
    cor->setReadOnly(false);
    // Needed for the next key press: the record is not in edit, so the change would otherwise be
    // undone. Up goes from VERDE, the second row, to AZUL, whose code is 1.
    v.setEdicaoAutomatica(true);
    QTest::keyClick(cor, Qt::Key_Up);
    EXPECT_EQ(cor->currentText(), "AZUL");
    EXPECT_EQ(tabela.field("COR").asInt(), 1);
}

TEST_F(EditoresTest, MasksKeepTheDigitsOnly)
{
    struct Caso {
        TEditMascara* (*cria)(QWidget*);
        const char* digitos;
        const char* mostrado;
    };
    // Each row gives the creating function, the bare digits and the text shown. The first mask
    // splits 15 digits as 3-3-3-4-2.
    const Caso casos[] = {
        {repMaskEditCNPJ, "123456780001950", "123.456.780/0019-50"},
        {repMaskEditCEP, "99010010", "99010-010"},
        {repMaskEditTelefone, "5433211234", "(54)3321-1234"},
    };
    for (const Caso& c : casos) {
        QWidget janela;
        TEditMascara* e = c.cria(&janela);
        e->setValor(c.digitos);
        EXPECT_EQ(e->text(), c.mostrado);
        // text() has the punctuation and valor() does not, so a value survives the round trip
        // unchanged.
        EXPECT_EQ(e->valor(), c.digitos);
    }
}

TEST_F(EditoresTest, TheSearchEditIsUpperCaseWithOneButton)
{
    QWidget janela;
    TEditPesquisa* e = repButtonEditPesquisa(&janela);
    int cliques = 0;
    QObject::connect(e, &TEditPesquisa::BotaoClicado, [&] { ++cliques; });
    QTest::keyClicks(e, "arroz");
    EXPECT_EQ(e->text(), "ARROZ");
    // Fires the button's action directly, so the window need not be shown.
    e->botao()->trigger();
    EXPECT_EQ(cliques, 1);
}

class NavegadorTest : public ComDmConexoes<> {};

// A failed open leaves the dataset closed: only "Atualizar" stays, and it opens the dataset.
TEST_F(NavegadorTest, AfterAFailedOpenRefreshStaysUsableAndOpens)
{
    Query q(dmConexoes->MyConnection1());
    q.setSql("SELECT CODIGO, CIDADE FROM TABELA_QUE_NAO_EXISTE");
    TDBNavegador nav(TDBNavegador::Todos());
    // Attached before the open, so the navigator has to notice the failure through the dataset
    // itself.
    nav.setDataset(&q);
    EXPECT_THROW(q.open(), std::exception);
    for (TDBNavegador::Botao b : TDBNavegador::Todos())
        EXPECT_EQ(nav.botao(b)->isEnabled(), b == TDBNavegador::nbRefresh) << int(b);
    // The dataset is still closed, so the refresh click has to open it with the new SQL; the
    // insert button coming back shows that the buttons follow the dataset's state.
    q.setSql("SELECT CODIGO, CIDADE FROM TABCIDADE");
    nav.clica(TDBNavegador::nbRefresh);
    EXPECT_TRUE(q.active());
    EXPECT_TRUE(nav.botao(TDBNavegador::nbInsert)->isEnabled());
}

} // namespace

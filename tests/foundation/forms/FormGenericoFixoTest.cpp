/*
 * Runs a small cities register against a test database and checks what happens when its query is
 * posted. The form class supplies the query, key field and search macro, and the tests insert or
 * edit through that query and then read the table back with SQL. They cover three paths: required
 * fields that stop a post with Abort and a recorded message, an edit that leaves the key as it
 * was, and an insert whose drawn key turns out to be taken. The tests show the form before they
 * insert or edit.
 */
#include "support/ConexoesFixture.h"

#include "FuncoesQuery.h"
#include "Abort.h"
#include "fCadastroSimplesPadrao.h"
#include "fFramePesquisaDataSet.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// A grid register over the cities, declared as the registers declare themselves.
class FormCidades : public TfrmCadastroSimplesPadrao {
public:
    FormCidades()
    {
        qry = new Query(dmConexoes->MyConnection1(), this);
        qry->setSql("SELECT CODIGO, CIDADE, CODIBGE, UF FROM TABCIDADE &MACROPESQUISA ORDER BY CIDADE");
        qry->setUpdateTable("TABCIDADE");
        // The declaration makes CIDADE required, and the test on blank texts depends on that. The
        // rule test shows that applying the TABCMPOBRIG rows takes the requirement away again.
        qry->declareField("CIDADE").setDisplayLabel("Nome").setRequired(true).setTag(1);
        qry->declareField("UF").setTag(1);
        setDataSetPrincipal(qry);
        setTabelaPrincipal("TABCIDADE");
        setCampoChave("CODIGO");
        fpdLocaliza->setPesquisaMacro("MACROPESQUISA");
        fpdLocaliza->setPesquisaMetodo(mbWHERE);
    }
    Query* qry;
};

class FormTest : public ComDmConexoes<> {};

TEST_F(FormTest, RuleTagsOfTabcmpobrigMakeAFieldRequiredButASearchTagDoesNot)
{
    exec("INSERT INTO TABCMPOBRIG (TABELA, CAMPO, DESCCAMPO, OBRIGATORIO, BLOQPOST) VALUES "
         "('TABCIDADE', 'CODIBGE', 'Código IBGE', 1, 1)");
    FormCidades f;
    f.show();
    // Applied after show and before insert, so the rules replace what the form declared. With a
    // single row, for CODIBGE, that field becomes the one required field.
    AplicaCamposObrigatorios(*f.qry, "TABCIDADE");
    f.qry->insert();
    f.qry->field("CIDADE").setValue("CAMPINAS");
    // UF is still blank here as well, yet the message names just CODIBGE, which proves that a tag
    // of 1 does not make a field required.
    EXPECT_THROW(f.qry->post(), Abort);
    // CIDADE lost its required flag to the rules but has no rule row; UF is only searchable.
    ASSERT_FALSE(mensagens.records().isEmpty());
    EXPECT_EQ(mensagens.records().last().texto, "Campos obrigatórios não preenchidos:\nCódigo IBGE");
    f.qry->field("CODIBGE").setValue("3509502");
    f.qry->field("UF").setValue("SP");
    f.qry->post();
    // CODIGO > 0 also checks that the post filled in a key, since the test does not set one.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCIDADE WHERE CIDADE = 'CAMPINAS' AND CODIGO > 0").toInt(), 1);
}

TEST_F(FormTest, BlankRequiredTextsAreListedTogetherByLabel)
{
    FormCidades f;
    // Declaring UF a second time adds the required flag to the field the constructor already
    // declared. It is done before show, so the form opens with two required fields.
    f.qry->declareField("UF").setRequired(true);
    f.show();
    f.qry->insert();
    // Three spaces must count as blank: CIDADE is listed under its label Nome together with UF,
    // which has no label of its own and appears by field name.
    f.qry->field("CIDADE").setValue("   ");
    EXPECT_THROW(f.qry->post(), Abort);
    EXPECT_EQ(mensagens.records().last().texto, "Campos obrigatórios não preenchidos:\nNome\nUF");
    // The refused post leaves the record open for editing, so the user can fill in the blanks and
    // post again.
    EXPECT_TRUE(f.qry->editing());
}

TEST_F(FormTest, AnEditKeepsItsKey)
{
    exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (40, 'LINS', 'SP')");
    FormCidades f;
    f.show();
    f.LocalizarEditarRegistro(40);
    ASSERT_EQ(f.qry->state(), DatasetState::Edit);
    f.qry->field("CIDADE").setValue("LINS NOVA");
    f.qry->post();
    EXPECT_EQ(scalar("SELECT CIDADE FROM TABCIDADE WHERE CODIGO = 40").toString(), "LINS NOVA");
}

// The navigator's post draws the key from the key table; another user stores a row with that key
// between the draw and the insert, and the post draws again.
TEST_F(FormTest, TheNavigatorsPostDrawsAgainWhenAnotherUserTookTheKey)
{
    exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (7, 'LINS', 'SP')");
    FormCidades f;
    f.show();
    ASSERT_EQ(f.qry->generatedKeyField(), "CODIGO");
    // The ordinary generator is kept so the replacement below can delegate to it and draw real
    // keys.
    const KeyGenerator sorteio = TdmConexoes::GeradorChave("TABCIDADE", "CODIGO", false);
    int sorteios = 0;
    f.qry->setKeyGenerator("CODIGO", [&](int tentativa) -> std::optional<qint64> {
        const std::optional<qint64> k = sorteio(tentativa);
        // Just the first draw is sabotaged. Key 7 exists, so the first draw gives 8 and OUTRA is
        // stored with it at once; the second draw gives 9 and MARILIA gets that. Inserting a rival
        // on every draw would make each attempt collide.
        if (++sorteios == 1)
            exec(QStringLiteral("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (%1, 'OUTRA', 'PR')").arg(*k));
        return k;
    });
    auto* nav = f.findChild<QWidget*>("navCadastro");
    ASSERT_NE(nav, nullptr);
    QTest::mouseClick(nav->findChild<QToolButton*>("nbInsert"), Qt::LeftButton);
    f.qry->field("CIDADE").setValue("MARILIA");
    f.qry->field("UF").setValue("SP");
    QTest::mouseClick(nav->findChild<QToolButton*>("nbPost"), Qt::LeftButton);
    // The collision is settled without telling the user anything.
    EXPECT_TRUE(mensagens.records().isEmpty());
    EXPECT_EQ(sorteios, 2);
    EXPECT_EQ(scalar("SELECT CODIGO FROM TABCIDADE WHERE CIDADE = 'OUTRA'").toInt(), 8);
    EXPECT_EQ(scalar("SELECT CODIGO FROM TABCIDADE WHERE CIDADE = 'MARILIA'").toInt(), 9);
    EXPECT_EQ(f.qry->state(), DatasetState::Browse);
}

} // namespace

#include "support/ConexoesFixture.h"

#include "FuncoesQuery.h"
#include "Abort.h"
#include "fCadastroSimplesPadrao.h"
#include "fFramePesquisaDataSet.h"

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
    AplicaCamposObrigatorios(*f.qry, "TABCIDADE");
    f.qry->insert();
    f.qry->field("CIDADE").setValue("CAMPINAS");
    EXPECT_THROW(f.Grava(*f.qry), Abort);
    // CIDADE lost its required flag to the rules but has no rule row; UF is only searchable.
    ASSERT_FALSE(mensagens.records().isEmpty());
    EXPECT_EQ(mensagens.records().last().texto, "Campos obrigatórios não preenchidos:\nCódigo IBGE");
    f.qry->field("CODIBGE").setValue("3509502");
    f.qry->field("UF").setValue("SP");
    f.Grava(*f.qry);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCIDADE WHERE CIDADE = 'CAMPINAS' AND CODIGO > 0").toInt(), 1);
}

TEST_F(FormTest, BlankRequiredTextsAreListedTogetherByLabel)
{
    FormCidades f;
    f.qry->declareField("UF").setRequired(true);
    f.show();
    f.qry->insert();
    f.qry->field("CIDADE").setValue("   ");
    EXPECT_THROW(f.Grava(*f.qry), Abort);
    EXPECT_EQ(mensagens.records().last().texto, "Campos obrigatórios não preenchidos:\nNome\nUF");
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
    f.Grava(*f.qry);
    EXPECT_EQ(scalar("SELECT CIDADE FROM TABCIDADE WHERE CODIGO = 40").toString(), "LINS NOVA");
}

} // namespace

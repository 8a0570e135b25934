/*
 * Writes settings through TConfiguracao and reads them back, checking both the typed results and
 * the rows left in the tables. General values go to TABCONFIGNOVO and a user's own values to
 * TABCONFIGUSU. The reads take a user code: the user's value wins, and the general one answers
 * when there is none. Each test starts with its own TConfiguracao on the fixture's database.
 */
#include "QueryFixture.h"

#include "FuncoesQuery.h"
#include "UConfiguracoesPar.h"

class ConfiguracaoTest : public QueryFixture {};

TEST_F(ConfiguracaoTest, ValorDoUsuarioSobrepoeOGeral)
{
    TConfiguracao cfg;
    cfg.setValorConfiguracaoGeral(tcnPAINELREFT, "60");
    EXPECT_EQ(scalar("SELECT CONFIGVALP FROM TABCONFIGNOVO WHERE CONFIGNOME = 'PAINELREFT'").toString(), "60");

    EXPECT_EQ(cfg.getConfigInteger(tcnPAINELREFT, 2), 60) << "user without a row";
    EXPECT_EQ(cfg.getConfigInteger(tcnPAINELREFT, 0), 60) << "user code 0";

    cfg.setValorConfiguracao(tcnPAINELREFT, 2, "15");
    EXPECT_EQ(cfg.getConfigInteger(tcnPAINELREFT, 2), 15);
    EXPECT_EQ(cfg.getConfigInteger(tcnPAINELREFT, 3), 60);
    EXPECT_EQ(cfg.getConfigInteger(tcnPAINELREFT, 0), 60);

    // The user already has a row, so this write must change it and not add a second one, which the
    // count of 1 below confirms. The new general value 90 reaches user 3 but leaves user 2 at 20.
    cfg.setValorConfiguracao(tcnPAINELREFT, 2, "20");
    cfg.setValorConfiguracaoGeral(tcnPAINELREFT, "90");
    EXPECT_EQ(cfg.getConfigInteger(tcnPAINELREFT, 2), 20);
    EXPECT_EQ(cfg.getConfigInteger(tcnPAINELREFT, 3), 90);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCONFIGUSU WHERE CONFIGNOME = 'PAINELREFT'").toInt(), 1);

    exec("UPDATE TABCONFIGUSU SET CONFIGVAL = NULL WHERE CONFIGNOME = 'PAINELREFT' AND CODUSU = 2");
    EXPECT_EQ(cfg.getConfigInteger(tcnPAINELREFT, 2), 90) << "a null user value reads the general one";
}

TEST_F(ConfiguracaoTest, LeiturasTipadas)
{
    TConfiguracao cfg;
    cfg.setValorConfiguracaoGeral(tcnDEFTEXPDV, "Pedido sujeito à aprovação");
    EXPECT_EQ(cfg.getConfigString(tcnDEFTEXPDV, 0), "Pedido sujeito à aprovação");
    EXPECT_EQ(cfg.getConfigVariant(tcnDEFTEXPDV, 2).toString(), "Pedido sujeito à aprovação");
    EXPECT_EQ(cfg.getConfigString(tcnPAINELSKIN, 2), "") << "no row at all";

    // "-1" and "1" both read as true, and the words are accepted in either case.
    struct {
        const char* texto;
        bool valor;
    } const booleanos[] = {{"-1", true}, {"0", false}, {"True", true}, {"false", false}, {"1", true}};
    for (const auto& b : booleanos) {
        SCOPED_TRACE(b.texto);
        cfg.setValorConfiguracao(tcnESTVISPRECUSTO, 3, b.texto);
        EXPECT_EQ(cfg.getConfigBoolean(tcnESTVISPRECUSTO, 3), b.valor);
    }
    cfg.setValorConfiguracao(tcnESTVISPRECUSTO, 3, TConfiguracao::TextoBooleano(true));
    EXPECT_TRUE(cfg.getConfigBoolean(tcnESTVISPRECUSTO, 3));

    // Boolean and integer reads throw on text they cannot convert and on a missing value, while
    // the string read above gives an empty string.
    cfg.setValorConfiguracao(tcnESTCRIASCPV, 3, "talvez");
    EXPECT_THROW(cfg.getConfigBoolean(tcnESTCRIASCPV, 3), EConvertError);
    EXPECT_THROW(cfg.getConfigBoolean(tcnESTCRIAOCDASC, 3), EConvertError) << "no value";
    EXPECT_THROW(cfg.getConfigInteger(tcnDEFMOVESTOQRES, 0), EConvertError) << "no value";

    // The decimal separator is a comma, so "2,5" reads as 2.5.
    cfg.setValorConfiguracaoGeral(tcnDEFMOVESTOQENT, "2,5");
    EXPECT_DOUBLE_EQ(cfg.getConfigFloat(tcnDEFMOVESTOQENT, 0), 2.5);
    cfg.setValorConfiguracaoGeral(tcnDEFMOVESTOQENT, "7");
    EXPECT_EQ(cfg.getConfigInteger(tcnDEFMOVESTOQENT, 0), 7);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCONFIGNOVO WHERE CONFIGNOME = 'DEFMOVESTOQENT'").toInt(), 1);
}

/*
 * Loads and stores the values of the settings screen through TConfiguracao. The skin is kept under
 * the user's code, while the three movement types are shared by the installation, so saving them
 * changes the defaults of other users as well.
 */
#include "ConfiguracoesEstoque.h"

#include "Transaction.h"
#include "UConfiguracoesPar.h"
#include "uDMConexoes.h"

// The list is static, so the returned reference stays valid between calls.
const QStringList& SkinsEstoque()
{
    static const QStringList nomes = {
        "Black",           "Blue",           "Caramel",         "Coffee",          "Darkroom",      "DarkSide",
        "Foggy",           "GlassOceans",    "iMaginary",       "Lilian",          "LiquidSky",     "LondonLiquidSky",
        "McSkin",          "MoneyTwins",     "Office2007Black", "Office2007Blue",  "Office2007Green", "Office2007Pink",
        "Office2007Silver", "Pumpkin",       "Seven",           "Sharp",           "Silver",        "Springtime",
        "Stardust",        "Summer2008",     "UserSkin",        "Valentine",       "Xmas2008Blue"};
    return nomes;
}

TConfiguracoesEstoque LeConfiguracoesEstoque(int CodUsu)
{
    TConfiguracao config;
    TConfiguracoesEstoque v;
    v.Skin = config.getConfigString(tcnPAINELSKIN, CodUsu);
    // A failed read becomes 0 for that value alone, and the other types are still loaded.
    const auto inteiro = [&config](TConfigNome nome) {
        try {
            return config.getConfigInteger(nome, 0);
        } catch (const std::exception&) {
            return 0; // never stored
        }
    };
    v.MovReserva = inteiro(tcnDEFMOVESTOQRES);
    v.MovEntrada = inteiro(tcnDEFMOVESTOQENT);
    v.MovSaida = inteiro(tcnDEFMOVESTOQSAI);
    return v;
}

void GravaConfiguracoesEstoque(int CodUsu, const TConfiguracoesEstoque& v)
{
    // The four writes share this transaction, and commit() is reached when none of them has
    // thrown.
    corvane::db::Transaction t(dmConexoes->MyConnection1());
    TConfiguracao config;
    config.setValorConfiguracao(tcnPAINELSKIN, CodUsu, v.Skin);
    config.setValorConfiguracaoGeral(tcnDEFMOVESTOQRES, QString::number(v.MovReserva));
    config.setValorConfiguracaoGeral(tcnDEFMOVESTOQENT, QString::number(v.MovEntrada));
    config.setValorConfiguracaoGeral(tcnDEFMOVESTOQSAI, QString::number(v.MovSaida));
    t.commit();
}

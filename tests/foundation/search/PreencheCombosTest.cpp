/*
 * Fills combo boxes from the option lists and checks the display texts together with the codes
 * kept under Qt::UserRole. The lists are loaded first, then several fillers run on one combo to
 * show which append and which clear.
 */
#include "PreencheCombos.h"
#include "VarGlobais.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// An item without data gives an empty string, as "antigo" does for Qt::UserRole.
QStringList itens(const QComboBox& c, int role)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemData(i, role).toString();
    return out;
}

TEST(PreencheCombos, FillersAppendTextsWithTheirCodes)
{
    CarregaOpcoesPesquisa();
    CarregaPotenciaisCompra();
    CarregaTemperaturas();
    CarregaTiposCliente();
    CarregaFormasAquisicao();
    QComboBox combo;
    combo.addItem("antigo");
    PreencheComboPotencial(&combo);
    PreencheComboAquisicao(&combo);
    PreencheComboTemperatura(&combo);
    EXPECT_EQ(itens(combo, Qt::DisplayRole),
              (QStringList{"antigo", "Alto", "Médio", "Baixo", "À vista", "Consórcio", "Financiado", "Quente", "Morno",
                           "Frio"}));
    // "F" stands for both Financiado and Frio, so a code identifies an option only within its own
    // list.
    EXPECT_EQ(itens(combo, Qt::UserRole), (QStringList{"", "A", "M", "B", "V", "C", "F", "Q", "M", "F"}));

    QComboBox tipos;
    PreencheComboTipoCliente(&tipos);
    ASSERT_EQ(tipos.count(), 8);
    EXPECT_EQ(tipos.itemText(4), "Frotista: ");
    EXPECT_EQ(tipos.itemData(4).toString(), "Frotista: "); // the text is what is stored

    PreencheComboOpcoesPesquisa(&combo); // clears first
    EXPECT_EQ(itens(combo, Qt::DisplayRole),
              (QStringList{"Contém: ", "É igual a: ", "Começando por: ", "Terminando por: "}));
}

} // namespace

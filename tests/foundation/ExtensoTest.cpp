/*
 * Compares amounts written out in Portuguese by ValorPorExtenso with the expected words, one gtest
 * case per row of a table. The largest amount has its own test, which looks only at both ends of
 * the long text.
 */
#include "uExtenso.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    double valor;
    const char* texto;
};

class ExtensoTest : public ::testing::TestWithParam<Caso> {};

TEST_P(ExtensoTest, EscreveOValor)
{
    EXPECT_EQ(ValorPorExtenso(GetParam().valor).toStdString(), GetParam().texto) << GetParam().valor;
}

// Amounts are rounded to whole centavos before the words are chosen: 0.996 becomes 1.00 and reads
// "um real". Groups of thousands are joined by commas, a round million takes "de reais", and 1e15
// gives an error text instead of words.
INSTANTIATE_TEST_SUITE_P(
    Tabela, ExtensoTest,
    ::testing::Values(Caso{0, "zero"}, Caso{0.01, "um centavo"}, Caso{0.50, "cinquenta centavos"},
                      Caso{1, "um real"}, Caso{2, "dois reais"}, Caso{100, "cem reais"},
                      Caso{121, "cento e vinte e um reais"}, Caso{1000, "um mil reais"},
                      Caso{1001, "um mil, um reais"}, Caso{1100, "um mil, cem reais"},
                      Caso{1000000, "um milhão de reais"}, Caso{1000001, "um milhão, um reais"},
                      Caso{2500000, "dois milhões, quinhentos mil reais"},
                      Caso{1000000.01, "um milhão de reais e um centavo"},
                      Caso{1.01, "um real e um centavo"},
                      Caso{21.35, "vinte e um reais e trinta e cinco centavos"},
                      Caso{0.996, "um real"}, Caso{1.999, "dois reais"},
                      Caso{1999.99, "um mil, novecentos e noventa e nove reais e noventa e nove centavos"},
                      Caso{1e15, "Erro: valor superior a 999 trilhões."}));

TEST(Extenso, MaiorValorEscritoPorInteiro)
{
    // One real below the refused 1e15. It is under 2^53, so the double holds it exactly.
    const QString texto = ValorPorExtenso(999999999999999.0);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("novecentos e noventa e nove trilhões, "))) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(QStringLiteral("novecentos e noventa e nove reais"))) << texto.toStdString();
}

} // namespace

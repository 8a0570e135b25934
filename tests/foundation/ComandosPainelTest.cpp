/*
 * Passes pairs of command number and argument text to ArgumentoComando and compares the optional
 * list of codes it returns. A refused text must give nullopt, and so must a command number the
 * function does not know, such as -1 or 8.
 */
#include "ComandosPainel.h"

#include <gtest/gtest.h>

namespace {

struct CasoArgumento {
    int numero;
    const char* texto;
    // Holds nullopt when the text must be refused as a whole; one bad part, as in "1,,2", spoils
    // the codes around it too.
    std::optional<QList<qint64>> codigos;
};

TEST(ComandosPainel, ArgumentoPorComando)
{
    const QList<qint64> um{12345};
    const CasoArgumento casos[] = {
        {tcsAgenda, "12345", um},
        {tcsEmail, "12345", um},
        {tcsCadCli, "12345", um},
        {tcsPedVenda, "12345", um},
        {tcsBaixaVis, "12345", um},
        {tcsProtocolo, "12345", um},
        {tcsEmailAniv, "1,22,333", QList<qint64>{1, 22, 333}},
        {tcsSMS, "7", QList<qint64>{7}},
        // one code only where the command takes one
        {tcsEmail, "1,2", std::nullopt},
        {tcsCadCli, "1,2", std::nullopt},
        // lists as the panel joins them: no blanks, no empty codes
        {tcsSMS, "1, 2", std::nullopt},
        {tcsSMS, "1,,2", std::nullopt},
        {tcsSMS, "1,", std::nullopt},
        {tcsSMS, "1;rm -rf", std::nullopt},
        {tcsEmailAniv, "1) OR (1=1", std::nullopt},
        {tcsCadCli, "", std::nullopt},
        {tcsCadCli, "0", std::nullopt},
        {tcsCadCli, "-4", std::nullopt},
        {tcsCadCli, "../etc/passwd", std::nullopt},
        {tcsCadCli, "99999999999", std::nullopt}, // beyond a code
        {-1, "1", std::nullopt},
        {8, "1", std::nullopt},
    };
    // EXPECT rather than ASSERT lets the later rows run after a failure, and the printed number
    // and text tell which row it was.
    for (const CasoArgumento& c : casos)
        EXPECT_EQ(ArgumentoComando(c.numero, QString::fromLatin1(c.texto)), c.codigos) << c.numero << " " << c.texto;
}

} // namespace

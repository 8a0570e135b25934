/*
 * Checks how a text is laid into an edit mask, whether a value satisfies the mask, and which masks
 * are accepted at all. The first two functions run over the same table, so each row gives both the
 * displayed text and the verdict.
 */
#include "MascaraEdicao.h"

#include <gtest/gtest.h>

TEST(MascaraEdicao, FormatsAndChecksValuesAsTable)
{
    struct Caso {
        const char *mascara, *valor, *texto;
        bool confere;
    };
    // Places without a character show the mask's third part, or "_" by default: "123" in
    // "00000-000;0;*" gives "123**-***". An empty 0 fails the check, an empty 9 passes. Literals
    // may be present in the value or not: "\\A00" gives "A12" for both "12" and "A12". A value too
    // long is cut to the mask and fails, as "12345" in "000" shows "123". After "<>" letters keep
    // their case.
    const Caso casos[] = {
        {"000.000.000-00;0;_", "12345678901", "123.456.789-01", true},
        {"000.000.000-00", "123.456.789-01", "123.456.789-01", true},
        {"00000-000;0;_", "12345", "12345-___", false},
        {"00000-000;0;*", "123", "123**-***", false},
        {">LLL-0000", "abc1234", "ABC-1234", true},
        {"<LL", "AB", "ab", true},
        {">L<>l", "ab", "Ab", true},
        {"\\A00", "12", "A12", true},
        {"\\A00", "A12", "A12", true},
        {"LL00", "1234", "1234", false},
        {"99", "", "__", true},
        {"99-0", "3", "3_-_", false},
        {"#99", "-12", "-12", true},
        {"AAA", "a1b", "a1b", true},
        {"AAA", "a-b", "a-b", false},
        {"aa0", "7", "7__", false},
        {"CCC", "#$%", "#$%", true},
        {"000", "12345", "123", false},
        {"00/00 00:00", "311220262359", "31/12 20:26", false},
        {"00/00/0000", "31122026", "31/12/2026", true},
        {"", "qualquer coisa", "qualquer coisa", true},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(FormataMascara(c.mascara, c.valor), QString::fromUtf8(c.texto)) << c.mascara << " " << c.valor;
        // The check receives the raw value, not the text formatted above.
        EXPECT_EQ(ValorConfereMascara(c.mascara, c.valor), c.confere) << c.mascara << " " << c.valor;
    }
}

TEST(MascaraEdicao, OnlyTheMaskCharactersAreAccepted)
{
    // Only the mask itself is accepted here: "00;0;_" is refused for its extra parts, although
    // FormataMascara reads them.
    const struct {
        const char* mascara;
        bool aceita;
    } casos[] = {
        {"", true},          {">LL-000.000/00", true}, {"\\A aa:cc#9", true}, {"<>Cc", true},
        {"00;0;_", false},   {"XX", false},            {"00_00", false},      {"!000", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MascaraPermitida(c.mascara), c.aceita) << c.mascara;
}

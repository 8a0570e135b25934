/*
 * Turns a panel command's text into its codes, refusing the whole text when one code is unfit.
 */
#include "ComandosPainel.h"

#include "ListaCodigos.h"

std::optional<QList<qint64>> ArgumentoComando(int numero, const QString& texto)
{
    if (numero < 0 || numero > UltimoComandoPainel || texto.contains(QLatin1Char(' ')))
        return std::nullopt;
    auto codigos = ListaCodigos(texto);
    if (!codigos)
        return std::nullopt;
    const bool lista = numero == tcsEmailAniv || numero == tcsSMS;
    if (!lista && codigos->size() != 1)
        return std::nullopt;
    // Codes must be positive and fit 32 bits: 0 and 2147483648 are refused.
    for (qint64 c : *codigos)
        if (c <= 0 || c > std::numeric_limits<qint32>::max())
            return std::nullopt;
    return codigos;
}

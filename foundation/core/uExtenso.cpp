/*
 * Writes an amount in reais as Portuguese words. The amount is split into whole reais and cents,
 * the reais are cut into groups of three digits from the right, and each group is worded by one
 * helper and followed by its scale name. Groups are put in front of the text built so far, so the
 * loop runs from units upwards while the text reads from the largest scale down. The currency
 * words and the cents come last.
 */
#include "uExtenso.h"

#include <QStringList>
#include <cmath>

namespace {

const char* const kUnidades[] = {"",       "um",     "dois",     "três",      "quatro",    "cinco",    "seis",
                                 "sete",   "oito",   "nove",     "dez",       "onze",      "doze",     "treze",
                                 "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                                "oitenta", "noventa"};
const char* const kCentenas[] = {"",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
                                 "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Both scale tables are indexed by the group's place: 0 for units, 1 for thousands, up to 4.
const char* const kSingular[] = {"", "mil", "milhão", "bilhão", "trilhão"};
const char* const kPlural[] = {"", "mil", "milhões", "bilhões", "trilhões"};

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The words of 1..999.
QString grupoPorExtenso(int n)
{
    // Exactly 100 has its own word; the table's "cento" serves 101 to 199.
    if (n == 100)
        return QStringLiteral("cem");
    QStringList palavras;
    const int h = n / 100, r = n % 100;
    if (h > 0)
        palavras << u8(kCentenas[h]);
    // Numbers below 20 are single words, so only from 20 up are tens and units split: 121 gives h
    // = 1 and r = 21, hence "cento e vinte e um".
    if (r >= 20) {
        palavras << u8(kDezenas[r / 10]);
        if (r % 10 > 0)
            palavras << u8(kUnidades[r % 10]);
    } else if (r > 0) {
        palavras << u8(kUnidades[r]);
    }
    return palavras.join(QStringLiteral(" e "));
}

} // namespace

QString ValorPorExtenso(double Valor)
{
    if (Valor == 0)
        return QStringLiteral("zero");
    const double inteiro = std::trunc(Valor);
    // The limit keeps the number within five groups of three digits, which is as many as the scale
    // tables hold.
    if (std::fabs(inteiro) >= 1e15)
        return QStringLiteral("Erro: valor superior a 999 trilhões.");
    qint64 reais = qint64(inteiro);
    // halves to the even neighbour; a fraction that rounds to 100 cents is one more real
    qint64 centavos = qint64(std::nearbyint((Valor - inteiro) * 100));
    // For 1.999 the fraction gives 99.9, rounded to 100, so reais becomes 2 and centavos 0.
    if (centavos >= 100) {
        reais += centavos / 100;
        centavos %= 100;
    }
    if (reais >= 1000000000000000LL)
        return QStringLiteral("Erro: valor superior a 999 trilhões.");

    QString resultado;
    bool unidadesOuMilhares = false;
    qint64 resto = reais;
    for (int indice = 0; resto > 0; ++indice, resto /= 1000) {
        const int grupo = int(resto % 1000);
        if (grupo != 0) {
            QString texto = grupoPorExtenso(grupo);
            const char* nome = grupo == 1 ? kSingular[indice] : kPlural[indice];
            if (indice > 0)
                texto += QLatin1Char(' ') + u8(nome);
            resultado = resultado.isEmpty() ? texto : texto + QStringLiteral(", ") + resultado;
        }
        // Remembers whether the units or the thousands group has words. 1000000 has neither and
        // reads "um milhão de reais", while 1001000 reads "um milhão, um mil reais".
        if (indice <= 1 && !resultado.isEmpty())
            unidadesOuMilhares = true;
    }
    if (!resultado.isEmpty()) {
        if (reais == 1)
            resultado += QStringLiteral(" real");
        else if (unidadesOuMilhares)
            resultado += QStringLiteral(" reais");
        else
            resultado += QStringLiteral(" de reais");
    }
    if (centavos > 0) {
        if (!resultado.isEmpty())
            resultado += QStringLiteral(" e ");
        if (centavos == 1)
            resultado += QStringLiteral("um centavo");
        else
            resultado += grupoPorExtenso(int(centavos)) + QStringLiteral(" centavos");
    }
    return resultado;
}

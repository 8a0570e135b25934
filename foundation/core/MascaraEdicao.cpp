/*
 * Parses an edit mask into a list of positions and walks a value over it in one pass, which yields
 * both the laid-out text and whether the value fits. FormataMascara and ValorConfereMascara each
 * parse the mask anew and take one of the two results, so formatting and checking follow the same
 * rules.
 */
#include "MascaraEdicao.h"

#include <QList>

namespace {

enum class Caso { Nenhum, Maiusculo, Minusculo };

struct Posicao {
    QChar tipo;        // mask character of an input position; null for a literal
    QChar literal;
    Caso caso = Caso::Nenhum;
};

struct Mascara {
    QList<Posicao> posicoes;
    QChar branco = QLatin1Char('_');
};

bool entrada(QChar c)
{
    return QStringLiteral("LlAaCc09#").contains(c);
}

bool obrigatoria(QChar tipo)
{
    return tipo == QLatin1Char('L') || tipo == QLatin1Char('A') || tipo == QLatin1Char('C') || tipo == QLatin1Char('0');
}

bool aceita(QChar tipo, QChar c)
{
    switch (tipo.toLatin1()) {
    case 'L':
    case 'l':
        return c.isLetter();
    case 'A':
    case 'a':
        return c.isLetterOrNumber();
    case '0':
    case '9':
        return c.isDigit();
    case '#':
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    // 'C' and 'c' come here.
    default:
        return true;
    }
}

Mascara interpreta(const QString& texto)
{
    Mascara m;
    // the fields after the mask: whether literals are kept (ignored: both are read) and the blank
    QString corpo = texto;
    const int campo = texto.indexOf(QLatin1Char(';'));
    if (campo >= 0) {
        corpo = texto.left(campo);
        // "00/00;1;*" leaves "00/00" as the mask and {"1", "*"} here, so the blank becomes '*'.
        // Without a third field it stays '_'.
        const QStringList resto = texto.mid(campo + 1).split(QLatin1Char(';'));
        if (resto.size() > 1 && !resto[1].isEmpty())
            m.branco = resto[1].at(0);
    }
    Caso caso = Caso::Nenhum;
    for (int i = 0; i < corpo.size(); ++i) {
        const QChar c = corpo.at(i);
        // The pair is tested before the single signs; otherwise "<>" would be read as lower case
        // and then upper case, leaving upper case on.
        if (c == QLatin1Char('<') && i + 1 < corpo.size() && corpo.at(i + 1) == QLatin1Char('>')) {
            caso = Caso::Nenhum;
            ++i;
        } else if (c == QLatin1Char('>')) {
            caso = Caso::Maiusculo;
        } else if (c == QLatin1Char('<')) {
            caso = Caso::Minusculo;
        } else if (c == QLatin1Char('\\')) {
            // A backslash that ends the mask adds no position.
            if (++i < corpo.size())
                m.posicoes.append({QChar(), corpo.at(i)});
        } else if (entrada(c)) {
            m.posicoes.append({c, QChar(), caso});
        } else {
            m.posicoes.append({QChar(), c});
        }
    }
    return m;
}

QChar comCaso(QChar c, Caso caso)
{
    return caso == Caso::Maiusculo ? c.toUpper() : caso == Caso::Minusculo ? c.toLower() : c;
}

// Walks the value over the mask. A literal of the mask found in the value is taken with it; an
// optional position whose kind the next character does not fit stays blank.
struct Leitura {
    QString texto;
    bool confere = true;
};

Leitura le(const Mascara& m, const QString& valor)
{
    Leitura r;
    // Index of the next unread character of the value.
    int j = 0;
    for (const Posicao& p : m.posicoes) {
        // A literal missing from the value is no error: on "00/00" both "1234" and "12/34" give
        // "12/34".
        if (p.tipo.isNull()) {
            r.texto += p.literal;
            if (j < valor.size() && valor.at(j) == p.literal)
                ++j;
            continue;
        }
        // Takes the blank with its position, so that a text already laid out can be read again
        // without shifting.
        if (j < valor.size() && valor.at(j) == m.branco && !obrigatoria(p.tipo)) {
            r.texto += m.branco;
            ++j;
            continue;
        }
        if (j < valor.size() && aceita(p.tipo, valor.at(j))) {
            r.texto += comCaso(valor.at(j++), p.caso);
            continue;
        }
        // The wrong character is kept and consumed, so the positions after it stay aligned: "1x"
        // on "00" gives "1x" and does not fit.
        if (j < valor.size() && obrigatoria(p.tipo)) {
            r.confere = false;
            r.texto += comCaso(valor.at(j++), p.caso);
            continue;
        }
        if (obrigatoria(p.tipo))
            r.confere = false;
        // The character that did not fit is not consumed and is tried at the next position: "/12"
        // on "99/00" gives "__/12".
        r.texto += m.branco;
    }
    if (j < valor.size())
        r.confere = false;
    return r;
}

} // namespace

QString FormataMascara(const QString& mascara, const QString& valor)
{
    if (mascara.isEmpty())
        return valor;
    return le(interpreta(mascara), valor).texto;
}

bool ValorConfereMascara(const QString& mascara, const QString& valor)
{
    if (mascara.isEmpty())
        return true;
    return le(interpreta(mascara), valor).confere;
}

const QString& CaracteresMascara()
{
    // ';' is not in the set, so MascaraPermitida refuses a mask that carries the extra fields.
    static const QString c = QStringLiteral(" .><\\LlAaCc09#:/-");
    return c;
}

bool MascaraPermitida(const QString& mascara)
{
    for (QChar c : mascara)
        if (!CaracteresMascara().contains(c))
            return false;
    return true;
}

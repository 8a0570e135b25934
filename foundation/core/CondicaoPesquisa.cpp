#include "CondicaoPesquisa.h"

#include "SqlText.h"

#include <QStringList>

namespace corvane::pesquisa {

namespace {

constexpr QChar kEscape = u'!';

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The upper-case words of the text at parenthesis depth 0, outside strings and comments.
QStringList topLevelWords(const QString& s)
{
    QStringList words;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype after = corvane::db::SqlText::skipLiteral(s, i);
        if (after != i) {
            i = after;
            continue;
        }
        const QChar c = s[i];
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(s[j]))
                ++j;
            if (depth == 0)
                words << s.mid(i, j - i).toUpper();
            i = j;
            continue;
        }
        ++i;
    }
    return words;
}

} // namespace

QString EscapaLike(const QString& texto)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == u'%' || c == u'_' || c == kEscape)
            out += kEscape;
        out += c;
    }
    return out;
}

Condicao MontaCondicao(const QString& coluna, Comparacao comparacao, const QString& texto,
                       const QString& parametro)
{
    const QString upperCol = QStringLiteral("UPPER(%1)").arg(coluna);
    const QString upperPar = QStringLiteral("UPPER(:%1)").arg(parametro);
    if (comparacao == Comparacao::Igual)
        return {upperCol + QStringLiteral(" = ") + upperPar, texto};
    const QString like = EscapaLike(texto);
    QString valor;
    switch (comparacao) {
    case Comparacao::Contem: valor = u'%' + like + u'%'; break;
    case Comparacao::ComecaPor: valor = like + u'%'; break;
    case Comparacao::TerminaPor: valor = u'%' + like; break;
    case Comparacao::Igual: break;
    }
    return {upperCol + QStringLiteral(" LIKE ") + upperPar + QStringLiteral(" ESCAPE '!'"), valor};
}

QString EnvolveConsulta(const QString& sql)
{
    QString inner = sql.trimmed();
    while (inner.endsWith(u';'))
        inner = inner.chopped(1).trimmed();
    const QStringList words = topLevelWords(inner);
    bool ordered = false;
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words[i] == QLatin1String("ORDER") && words[i + 1] == QLatin1String("BY"))
            ordered = true;
    // with a LIMIT the server materialises the derived table in the caller's order
    if (ordered && !words.contains(QLatin1String("LIMIT")))
        inner += QStringLiteral("\nLIMIT 18446744073709551615");
    return QStringLiteral("SELECT * FROM (\n%1\n) AS X").arg(inner);
}

QString NomeColunaResultado(const QString& expressao)
{
    QString nome = expressao.trimmed();
    const qsizetype ponto = nome.lastIndexOf(u'.');
    if (ponto >= 0)
        nome = nome.mid(ponto + 1);
    if (nome.size() >= 2 && nome.startsWith(u'`') && nome.endsWith(u'`'))
        nome = nome.mid(1, nome.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    return nome;
}

} // namespace corvane::pesquisa

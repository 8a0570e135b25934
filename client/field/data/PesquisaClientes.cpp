/*
 * Turns a column, a criterion and a typed text into an SQL condition plus its bound values.
 * MontaPesquisaCliente first refuses bad input, then may put a gram filter before the LIKE
 * condition, and last adds the active-customer test. The gram filter narrows the candidates
 * through TABCLIENTEBUSCA, and the ordinary condition still decides what matches, so the two must
 * stay together.
 */
#include "PesquisaClientes.h"

#include "CondicaoPesquisa.h"
#include "FuncoesMensagem.h"

#include <QRegularExpression>

namespace {

// The gram index's column codes.
char colunaIndexada(const QString& coluna)
{
    // A column outside this table gives 0, which the caller reads as having no gram index.
    static const QHash<QString, char> codigos = {
        {QStringLiteral("NOMECLI"), 'N'},    {QStringLiteral("CPF"), 'C'},       {QStringLiteral("CNPJ"), 'J'},
        {QStringLiteral("FONECOBCLI"), 'F'}, {QStringLiteral("CELCOBCLI"), 'L'},
    };
    return codigos.value(coluna.toUpper(), 0);
}

// Candidate grams read to pick the rarest, and how far each is counted.
constexpr int kMaxGramas = 6;
constexpr int kContagemMaxima = 1000;

// The customers whose column holds the rarest of the text's 4-grams (counted up to a cap, so that
// the choice costs little); the LIKE after it keeps only real matches.
QString filtroGrama(char coluna, const QStringList& gramas, QVariantHash& parametros)
{
    QStringList escolhidos;
    const int n = int(gramas.size());
    const int k = std::min(n, kMaxGramas);
    // Spreads the picks evenly from the first gram to the last: 11 grams with k = 6 give positions
    // 0, 2, 4, 6, 8 and 10. A single gram is handled apart because k - 1 would divide by zero.
    for (int i = 0; i < k; ++i)
        escolhidos << gramas[k == 1 ? 0 : i * (n - 1) / (k - 1)];
    escolhidos.removeDuplicates();
    QStringList contagens;
    for (int i = 0; i < escolhidos.size(); ++i) {
        const QString par = QStringLiteral("PESQ_T%1").arg(i);
        parametros.insert(par, escolhidos[i]);
        contagens << QStringLiteral("SELECT CAST(:%1 AS CHAR(4)) AS GR, (SELECT COUNT(*) FROM (SELECT 1 FROM "
                                    "TABCLIENTEBUSCA WHERE COLUNA = '%2' AND GRAMA = :%1 LIMIT %3) Z) AS QT")
                         .arg(par, QChar::fromLatin1(coluna))
                         .arg(kContagemMaxima);
    }
    return QStringLiteral(" AND A.CODCLI IN (SELECT T.CODCLI FROM TABCLIENTEBUSCA T WHERE T.COLUNA = '%1' "
                          "AND T.GRAMA = (SELECT X.GR FROM (%2) X ORDER BY X.QT LIMIT 1))")
        .arg(QChar::fromLatin1(coluna), contagens.join(QStringLiteral(" UNION ALL ")));
}

} // namespace

QString CondicaoClientesAtivos()
{
    return QStringLiteral(" AND A.ATIVO = 'S'");
}

QStringList GramasBusca(const QString& Texto)
{
    QStringList t;
    // "MARIA" gives "MARI" and "ARIA"; a text under four characters gives an empty list, so no
    // gram filter is added.
    for (qsizetype i = 0; i + 4 <= Texto.size(); ++i) {
        const QString tri = Texto.mid(i, 4).toUpper();
        if (!t.contains(tri))
            t << tri;
    }
    return t;
}

TPesquisaCliente MontaPesquisaCliente(const QStringList& CamposLista, const QString& Coluna, int Criterio,
                                      const QString& Texto, bool IncluiInativos)
{
    using corvane::pesquisa::Comparacao;
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    if (Coluna.trimmed().isEmpty())
        throw RIZAVADOVuveduduz(QStringLiteral("Defina o campo que deseja buscar."));
    // The column name is joined into the SQL as text and cannot be a bound value, so it must pass
    // both tests before it is used.
    if (!identificador.match(Coluna).hasMatch() || !CamposLista.contains(Coluna, Qt::CaseInsensitive))
        throw RIZAVADOVuveduduz(QStringLiteral("Campo de pesquisa inválido: %1").arg(Coluna.left(64)));
    static const Comparacao comparacoes[] = {Comparacao::Contem, Comparacao::Igual, Comparacao::ComecaPor,
                                             Comparacao::TerminaPor};
    if (Criterio < 0 || Criterio > 3)
        throw RIZAVADOVuveduduz(QStringLiteral("Defina o critério da busca."));

    TPesquisaCliente p;
    const bool cidade = Coluna.contains(QStringLiteral("CIDADE"), Qt::CaseInsensitive);
    const QString expressao = cidade ? QStringLiteral("B.CIDADE") : QStringLiteral("A.") + Coluna.toUpper();
    const QString texto = Texto.toUpper();
    const auto c = corvane::pesquisa::MontaCondicao(expressao, comparacoes[Criterio], texto, QStringLiteral("PESQ_TEXTO"));
    const char indexada = cidade ? 0 : colunaIndexada(Coluna);
    const QStringList gramas = GramasBusca(texto);
    // Equality and prefix searches skip the grams, since the column's own index can serve them.
    if (indexada && !gramas.isEmpty() && (Criterio == cbcContem || Criterio == cbcTerminaPor))
        p.condicao += filtroGrama(indexada, gramas, p.parametros);
    p.condicao += QStringLiteral(" AND ") + c.sql;
    p.parametros.insert(QStringLiteral("PESQ_TEXTO"), c.valor);
    if (!IncluiInativos)
        p.condicao += CondicaoClientesAtivos();
    return p;
}

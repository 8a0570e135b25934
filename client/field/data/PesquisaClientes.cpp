#include "PesquisaClientes.h"

#include "CondicaoPesquisa.h"
#include "FuncoesMensagem.h"

#include <QRegularExpression>

namespace {

// The trigram index's column codes.
char colunaIndexada(const QString& coluna)
{
    static const QHash<QString, char> codigos = {
        {QStringLiteral("NOMECLI"), 'N'},    {QStringLiteral("CPF"), 'C'},       {QStringLiteral("CNPJ"), 'J'},
        {QStringLiteral("FONECOBCLI"), 'F'}, {QStringLiteral("CELCOBCLI"), 'L'},
    };
    return codigos.value(coluna.toUpper(), 0);
}

// Candidate trigrams read to pick the rarest, and how far each is counted.
constexpr int kMaxTrigramas = 6;
constexpr int kContagemMaxima = 2000;

// The customers whose column holds the rarest of the text's trigrams (counted up to a cap, so that
// the choice costs little); the LIKE after it keeps only real matches.
QString filtroTrigrama(char coluna, const QStringList& trigramas, QVariantHash& parametros)
{
    QStringList escolhidos;
    const int n = int(trigramas.size());
    const int k = std::min(n, kMaxTrigramas);
    for (int i = 0; i < k; ++i)
        escolhidos << trigramas[k == 1 ? 0 : i * (n - 1) / (k - 1)];
    escolhidos.removeDuplicates();
    QStringList contagens;
    for (int i = 0; i < escolhidos.size(); ++i) {
        const QString par = QStringLiteral("PESQ_T%1").arg(i);
        parametros.insert(par, escolhidos[i]);
        contagens << QStringLiteral("SELECT CAST(:%1 AS CHAR(3)) AS TRI, (SELECT COUNT(*) FROM (SELECT 1 FROM "
                                    "TABCLIENTEBUSCA WHERE COLUNA = '%2' AND TRIGRAMA = :%1 LIMIT %3) Z) AS QT")
                         .arg(par, QChar::fromLatin1(coluna))
                         .arg(kContagemMaxima);
    }
    return QStringLiteral(" AND A.CODCLI IN (SELECT T.CODCLI FROM TABCLIENTEBUSCA T WHERE T.COLUNA = '%1' "
                          "AND T.TRIGRAMA = (SELECT X.TRI FROM (%2) X ORDER BY X.QT LIMIT 1))")
        .arg(QChar::fromLatin1(coluna), contagens.join(QStringLiteral(" UNION ALL ")));
}

} // namespace

QString CondicaoClientesAtivos()
{
    return QStringLiteral(" AND A.ATIVO = 'S'");
}

QStringList TrigramasBusca(const QString& Texto)
{
    QStringList t;
    for (qsizetype i = 0; i + 3 <= Texto.size(); ++i) {
        const QString tri = Texto.mid(i, 3).toUpper();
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
    const QStringList trigramas = TrigramasBusca(texto);
    if (indexada && !trigramas.isEmpty() && (Criterio == cbcContem || Criterio == cbcTerminaPor))
        p.condicao += filtroTrigrama(indexada, trigramas, p.parametros);
    p.condicao += QStringLiteral(" AND ") + c.sql;
    p.parametros.insert(QStringLiteral("PESQ_TEXTO"), c.valor);
    if (!IncluiInativos)
        p.condicao += CondicaoClientesAtivos();
    return p;
}

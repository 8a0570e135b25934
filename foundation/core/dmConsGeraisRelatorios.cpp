// The report datasets of the shared lookups module: telemarketing statistics, sold equipment and
// stock. They stay closed until a management screen opens them with its parameters.

#include "dmConsGerais.h"

#include "FuncoesQuery.h"
#include "Query.h"

using corvane::db::Dataset;
using corvane::db::Query;

namespace {

// Per cent of `parte` over `base`, rounded to 2 decimals; 0.00 without a base.
QString percentual(const QString& parte, const QString& base)
{
    // Multiplying by 100 before the division keeps the precision: 3 over 8 gives 300 / 8 = 37.50.
    // A null `parte` counts as 0, and a null or zero `base` fails the `> 0` test and falls to
    // ELSE. Both texts go in through one two-argument `arg`, so nothing inside an inserted
    // expression can be taken for a place marker.
    return QStringLiteral("CAST(CASE WHEN %2 > 0 THEN ROUND(IFNULL(%1, 0) * 100 / %2, 2) ELSE 0 END AS DECIMAL(15,2))")
        .arg(parte, base);
}

// The same as text followed by "%"; "0.00%" without a base.
QString percentualTexto(const QString& parte, const QString& base)
{
    // The DECIMAL(15,2) from `percentual` fixes the two decimals, so 3 over 8 reads "37.50%". The
    // result is text: order by the value columns, because as text "9.00%" sorts after "37.50%".
    return QStringLiteral("CONCAT(%1, '%')").arg(percentual(parte, base));
}

// `valor` over `base` rounded to cents; 0.00 without a base.
QString media(const QString& valor, const QString& base)
{
    // The same guard as in `percentual`, without the factor 100: 1000 over 3 gives 333.33, and a
    // null `valor` gives 0.00.
    return QStringLiteral("CAST(CASE WHEN %2 > 0 THEN ROUND(IFNULL(%1, 0) / %2, 2) ELSE 0 END AS DECIMAL(15,2))").arg(valor, base);
}

// The sum of a column or CASE expression as a fixed two-decimal number. SUM over no rows, or over
// nulls only, is null in SQL; IFNULL turns that into 0.00, so screens and later divisions get a
// number.
QString soma(const QString& valor)
{
    return QStringLiteral("CAST(IFNULL(SUM(%1), 0) AS DECIMAL(15,2))").arg(valor);
}

// The optional filters of the filtered summary and the analytic list, each passing when its
// parameter is null; `h` is the call's alias, its seller joined as `<h>v`.
QString filtrosTelemarketing(const QString& h)
{
    // The text starts with " AND", so it can only follow an existing WHERE. Company and group are
    // tested on the seller, who is left joined: once one of these filters is set, a call without a
    // seller drops out. The group test uses EXISTS rather than a join, because a company in two
    // groups would otherwise bring each of its calls twice and double the counts.
    return QStringLiteral(" AND (:CODDEP IS NULL OR %1.CODDEP = :CODDEP)"
                          " AND (:CODCLI IS NULL OR %1.CODCLI = :CODCLI)"
                          " AND (:CODEMP IS NULL OR %1v.CODEMP = :CODEMP)"
                          " AND (:CODVENDEDOR IS NULL OR %1.CODVENDEDOR = :CODVENDEDOR)"
                          " AND (:CODCIDADE IS NULL OR %1c.CODCIDADE = :CODCIDADE)"
                          " AND (:POTENCIAL IS NULL OR %1c.POTENCIAL = :POTENCIAL)"
                          " AND (:MARCA IS NULL OR %1c.IDMARCAFID = :MARCA)"
                          " AND (:GRPEMPRESA IS NULL OR EXISTS (SELECT 1 FROM TABEMPRESAGRUPO %1g "
                          "WHERE %1g.CODEMP = %1v.CODEMP AND %1g.CODGRUPO = :GRPEMPRESA))")
        .arg(h);
}

// The customer `<h>c` and seller `<h>v` of history rows `h`.
QString juncoesHistorico(const QString& h)
{
    // The inner join drops history rows without a customer, and `condicoesHistorico` needs the
    // customer's ATIVO anyway. The seller is left joined so that calls without one still count;
    // they show up with null seller and company.
    return QStringLiteral("INNER JOIN TABCLIENTE %1c ON %1c.CODCLI = %1.CODCLI "
                          "LEFT JOIN TABVENDEDORES %1v ON %1v.CODVENDEDOR = %1.CODVENDEDOR ")
        .arg(h);
}

// History rows of active customers in the period, under the seller restriction and, when asked,
// the optional filters.
QString condicoesHistorico(const QString& h, bool filtrado)
{
    // BETWEEN takes in both ends of the period. `&CONDICAOUSUARIO` is a macro filled in before
    // each open, with a text written for one fixed alias, so `h` must be the alias given to
    // `DefineCondicaoUsuario` for that dataset.
    return QStringLiteral("WHERE %1c.ATIVO = 'S' AND %1.DATA BETWEEN :DtIni AND :DtFin &CONDICAOUSUARIO").arg(h) +
           (filtrado ? filtrosTelemarketing(h) : QString());
}

// Telemarketing calls: history rows whose contact type `<h>t` is of category 'T'; `juncoes` come
// after the customer's and the seller's.
QString ligacoes(const QString& h, bool filtrado, const QString& juncoes = {})
{
    // `juncoes` is placed after the joins of `<h>t`, `<h>c` and `<h>v`, so its ON clauses may
    // refer to them. The text ends inside the WHERE clause: callers can add further " AND ..."
    // conditions, then GROUP BY or ORDER BY, but no more joins.
    return QStringLiteral("FROM TABHISTORICO %1 INNER JOIN TABTIPOCONTATO %1t ON %1t.CODIGO = %1.CODTPVISITA ").arg(h) +
           juncoesHistorico(h) + juncoes + condicoesHistorico(h, filtrado) +
           QStringLiteral(" AND %1t.CATEGORIA = 'T'").arg(h);
}

// Part or service rows of the period, whatever the category of their history row: the count and the
// value of those whose history row has TELEMARKETING 1.
QString itensDoPeriodo(const QString& tabela, const QString& valor, const QString& qtd, const QString& vlr,
                       const QString& h, bool filtrado)
{
    // The count takes all matching rows, the value only those of positive history rows, since the
    // CASE without ELSE gives null and SUM skips nulls. A history row with TELEMARKETING 0 and
    // three parts of 100.00 adds 3 to PECAS and 0.00 to VLRPECA. With `h` "a" the item table is
    // called `ai`. The brackets are closed here, and the caller adds the alias.
    return QStringLiteral("(SELECT COUNT(*) AS %2, %3 AS %4 FROM %1 %5i INNER JOIN TABHISTORICO %5 ON %5.CODHIST = %5i.CODHIST ")
               .arg(tabela, qtd, soma(QStringLiteral("CASE WHEN %1.TELEMARKETING = 1 THEN %1i.%2 END").arg(h, valor)),
                    vlr, h) +
           juncoesHistorico(h) + condicoesHistorico(h, filtrado) + QStringLiteral(" AND %1i.CODHIST > 0)").arg(h);
}

// One row of counts and sums of the period: TOTAL, PENDENTE, POSITIVAS, NEGATIVAS, TOTALFAT (from
// the calls), PECAS, VLRPECA, SERVICOS, VLRSERVICO (from the part and service rows).
QString totaisDoPeriodo(const QString& h, bool filtrado)
{
    // COUNT over a CASE without ELSE counts the matching rows only. TOTAL means done calls, with
    // pending ones apart: of 10 calls with 2 pending, 5 positive and 3 negative, TOTAL is 8 and
    // PENDENTE 2. L, P and S are aggregates without GROUP BY, so each gives exactly one row even
    // for an empty period, and the cross join stays at one row. Joining calls, parts and services
    // directly would multiply them. The text begins with a bracket and must follow FROM.
    return QStringLiteral("(SELECT COUNT(CASE WHEN %1.BAIXA = 1 THEN 1 END) AS TOTAL, "
                          "COUNT(CASE WHEN %1.BAIXA = 0 THEN 1 END) AS PENDENTE, "
                          "COUNT(CASE WHEN %1.BAIXA = 1 AND %1.TELEMARKETING = 1 THEN 1 END) AS POSITIVAS, "
                          "COUNT(CASE WHEN %1.BAIXA = 1 AND %1.TELEMARKETING = 0 THEN 1 END) AS NEGATIVAS, ")
               .arg(h) +
           soma(QStringLiteral("CASE WHEN %1.BAIXA = 1 AND %1.TELEMARKETING = 1 THEN %1.VLR_FATURAMENTO END").arg(h)) +
           QStringLiteral(" AS TOTALFAT ") + ligacoes(h, filtrado) + QStringLiteral(") L CROSS JOIN ") +
           itensDoPeriodo(QStringLiteral("tabclientepeca"), QStringLiteral("VALORPECA"), QStringLiteral("PECAS"),
                          QStringLiteral("VLRPECA"), h, filtrado) +
           QStringLiteral(" P CROSS JOIN ") +
           itensDoPeriodo(QStringLiteral("tabclienteservico"), QStringLiteral("VALORSERVICO"), QStringLiteral("SERVICOS"),
                          QStringLiteral("VLRSERVICO"), h, filtrado) +
           QStringLiteral(" S");
}

// The one-row summary of the period. Positives and negatives are measured against the done calls,
// parts and services against the positive calls: 5 positives of 8 calls give PERCPOS 62.50, while
// 6 part rows over those 5 give PORCPEC 120.00, so these two shares may pass 100. The averages
// also divide by the positive calls. The alias `a` is the one the restriction of these datasets is
// written for.
QString resumoTelemarketing(bool filtrado)
{
    return QStringLiteral("SELECT L.TOTAL, L.PENDENTE, L.POSITIVAS, %1 AS PERCPOS, L.NEGATIVAS, %2 AS PERCNEG, "
                          "P.PECAS, %3 AS PORCPEC, S.SERVICOS, %4 AS PORCSERV, L.TOTALFAT, P.VLRPECA, S.VLRSERVICO, "
                          "%5 AS MEDIA, %6 AS MEDIAPECA, %7 AS MEDIASERVICO FROM ")
               .arg(percentual(QStringLiteral("L.POSITIVAS"), QStringLiteral("L.TOTAL")),
                    percentual(QStringLiteral("L.NEGATIVAS"), QStringLiteral("L.TOTAL")),
                    percentual(QStringLiteral("P.PECAS"), QStringLiteral("L.POSITIVAS")),
                    percentual(QStringLiteral("S.SERVICOS"), QStringLiteral("L.POSITIVAS")),
                    media(QStringLiteral("L.TOTALFAT"), QStringLiteral("L.POSITIVAS")),
                    media(QStringLiteral("P.VLRPECA"), QStringLiteral("L.POSITIVAS")),
                    media(QStringLiteral("S.VLRSERVICO"), QStringLiteral("L.POSITIVAS"))) +
           totaisDoPeriodo(QStringLiteral("a"), filtrado);
}

// Number and value of the part (service) rows of each history row.
QString itensPorLigacao(const QString& tabela, const QString& valor)
{
    // Grouping first leaves at most one row per call, so joining it cannot repeat the call. A
    // direct join of a call with 3 parts and 2 services would give 6 rows and add its billing six
    // times. A call without items has no row here and shows nulls after the left join.
    return QStringLiteral("(SELECT CODHIST, COUNT(*) AS QTD, SUM(%2) AS VALOR FROM %1 WHERE CODHIST > 0 GROUP BY CODHIST)")
        .arg(tabela, valor);
}

// The period's totals as the one-row table T, for the shares of a break-down.
QString totaisComoTabela()
{
    // The alias is `aa`, as in the outer query, because both hold `&CONDICAOUSUARIO` and its text
    // is written for `aa.`; another alias here would break the statement. The inner `aa` lives in
    // its own subselect and does not clash. SELECT * needs the column names of L, P and S to stay
    // distinct, since a derived table may not repeat a name.
    return QStringLiteral("CROSS JOIN (SELECT * FROM ") + totaisDoPeriodo(QStringLiteral("aa"), false) +
           QStringLiteral(") T ");
}

// What differs between the break-downs; `quebraTelemarketing` supplies the rest. A join that
// matches several rows for one call puts that call in several groups.
struct Agrupamento {
    // Written without a trailing comma. Each column must be in `chaves` or follow from it, or a
    // server in full GROUP BY mode refuses the statement.
    QString colunas; // the group's label (and code) columns
    // May be empty. Use left joins to keep calls that lack the related row.
    QString juncoes; // joins from the call aa, its customer aac and seller aav
    // The bare key columns; the columns of T are appended after them.
    QString chaves;  // GROUP BY
    // When true, part and service counts are measured against the period's positive calls instead
    // of its part and service rows.
    bool pecasSobrePositivas = false;
};

// A break-down of the done calls of the period: each call counts once and adds its billing once,
// whatever the number of its part and service rows; shares are of the whole period.
QString quebraTelemarketing(const Agrupamento& g)
{
    // The five markers are filled in the final expression, in this order. The part and service
    // counts add up the per-call QTD; IFNULL covers groups in which no call has items.
    const QString colunas = QStringLiteral(
        "COUNT(*) AS TOTALLIG, %1 AS PORCLIG, "
        "COUNT(CASE WHEN aa.TELEMARKETING = 1 THEN 1 END) AS POSITIVAS, %2 AS PORCPOS, "
        "COUNT(CASE WHEN aa.TELEMARKETING = 0 THEN 1 END) AS NEGATIVAS, %3 AS PORCNEG, "
        "IFNULL(SUM(pp.QTD), 0) AS TOTALPECA, %4 AS PORCPECA, "
        "IFNULL(SUM(ps.QTD), 0) AS TOTALSERVICO, %5 AS PORCSERV, ");
    // For a group with 4 parts in a period of 20 parts and 10 positive calls, the share is 20.00%
    // over T.PECAS and 40.00% over T.POSITIVAS.
    const QString pecasBase = g.pecasSobrePositivas ? QStringLiteral("T.POSITIVAS") : QStringLiteral("T.PECAS");
    const QString servicosBase = g.pecasSobrePositivas ? QStringLiteral("T.POSITIVAS") : QStringLiteral("T.SERVICOS");
    // The value shares keep their own bases whatever `pecasSobrePositivas` says; the flag touches
    // only the counts. VALORTOTAL comes from `soma` and is a number, which lets the ORDER BY below
    // sort it by amount.
    const QString valores = QStringLiteral("%1 AS VALORTOTAL, %2 AS PORCVLTOTAL, %3 AS VALORPECA, %4 AS PORCVLPECA, "
                                           "%5 AS VALORSERVICO, %6 AS PORCVLSERVICO ")
                                .arg(soma(QStringLiteral("aa.VLR_FATURAMENTO")),
                                     percentualTexto(QStringLiteral("SUM(aa.VLR_FATURAMENTO)"), QStringLiteral("T.TOTALFAT")),
                                     soma(QStringLiteral("pp.VALOR")),
                                     percentualTexto(QStringLiteral("SUM(pp.VALOR)"), QStringLiteral("T.VLRPECA")),
                                     soma(QStringLiteral("ps.VALOR")),
                                     percentualTexto(QStringLiteral("SUM(ps.VALOR)"), QStringLiteral("T.VLRSERVICO")));
    // The group's joins come first, then the per-call item tables, then T, all ahead of the WHERE
    // that `ligacoes` writes. BAIXA = 1 leaves pending calls out, matching T.TOTAL, which counts
    // done calls too. The T columns stand in GROUP BY because the shares use them outside an
    // aggregate; T has one row, so they never split a group.
    return QStringLiteral("SELECT ") + g.colunas + QStringLiteral(", ") +
           colunas.arg(percentualTexto(QStringLiteral("COUNT(*)"), QStringLiteral("T.TOTAL")),
                       percentualTexto(QStringLiteral("COUNT(CASE WHEN aa.TELEMARKETING = 1 THEN 1 END)"),
                                       QStringLiteral("T.POSITIVAS")),
                       percentualTexto(QStringLiteral("COUNT(CASE WHEN aa.TELEMARKETING = 0 THEN 1 END)"),
                                       QStringLiteral("T.NEGATIVAS")),
                       percentualTexto(QStringLiteral("IFNULL(SUM(pp.QTD), 0)"), pecasBase),
                       percentualTexto(QStringLiteral("IFNULL(SUM(ps.QTD), 0)"), servicosBase)) +
           valores +
           ligacoes(QStringLiteral("aa"), false,
                    g.juncoes + QStringLiteral(" LEFT JOIN ") +
                        itensPorLigacao(QStringLiteral("tabclientepeca"), QStringLiteral("VALORPECA")) +
                        QStringLiteral(" pp ON pp.CODHIST = aa.CODHIST LEFT JOIN ") +
                        itensPorLigacao(QStringLiteral("tabclienteservico"), QStringLiteral("VALORSERVICO")) +
                        QStringLiteral(" ps ON ps.CODHIST = aa.CODHIST ") + totaisComoTabela()) +
           QStringLiteral(" AND aa.BAIXA = 1 GROUP BY ") + g.chaves +
           QStringLiteral(", T.TOTAL, T.POSITIVAS, T.NEGATIVAS, T.PECAS, T.SERVICOS, T.TOTALFAT, T.VLRPECA, "
                                     "T.VLRSERVICO ORDER BY VALORTOTAL DESC");
}

QString rotuloPotencial(const QString& coluna)
{
    // Any code other than 'A' or 'M', null included, reads "Baixo".
    return QStringLiteral("CASE %1 WHEN 'A' THEN 'Alto' WHEN 'M' THEN 'Médio' ELSE 'Baixo' END").arg(coluna);
}

// Sold equipment: the concluded interests of the period, the order's seller Z (or the customer's,
// for the totals) with company H and group S; `&CONDICAO` takes the screen's filters.
QString interessesConcluidos(const QString& vendedor)
{
    // `vendedor` is a column of B or N, which is why Z is joined after both. Order items and
    // company groups can repeat an interest: two items in a company of two groups give four rows.
    // The callers therefore select DISTINCT on the interest before they count or sum. S is joined
    // although no caller selects from it, so that `&CONDICAO` can filter on the group. Left joins
    // keep interests that have no order yet.
    return QStringLiteral(
               "FROM TABCLIEQUIPINTERESSE A "
               "INNER JOIN TABCLIENTE B ON B.CODCLI = A.CODCLI "
               "INNER JOIN TABMODELOS C ON C.ID = A.CODMODELO "
               "LEFT JOIN TABCIDADE I ON I.CODIGO = B.CODCIDADE "
               "LEFT JOIN TABTIPOEQUIP K ON K.CODTIPOEQUIP = C.CODTIPOEQUIP "
               "LEFT JOIN TABMARCAS D ON D.ID = C.MARCA "
               "LEFT JOIN TABPEDIDOVENDAITEM M ON M.CODINTERESSE = A.CODIGO "
               "LEFT JOIN TABPEDIDOVENDA N ON N.CODPEDIDO = M.CODPEDIDO "
               "LEFT JOIN TABVENDEDORES Z ON Z.CODVENDEDOR = %1 "
               "LEFT JOIN EMPRESA H ON H.CODEMP = Z.CODEMP "
               "LEFT JOIN TABCLIENTEBANCO Q ON Q.id = N.CODBANCOCLI "
               "LEFT JOIN TABBANCOS R ON R.id = Q.banco "
               "LEFT JOIN TABEMPRESAGRUPO S ON S.CODEMP = H.CODEMP "
               "WHERE A.SATATUSNEGOCIACAO = 'C' AND A.ATIVO = 1 AND B.ATIVO = 'S' "
               "AND A.DATACONCLUSAO BETWEEN :DtIni AND :DtFin &CONDICAO &CONDICAOUSUARIO")
        .arg(vendedor);
}

// The stock datasets' joins from model MDO: brand MAR, type TPE and, from `versao`, version MVE.
QString juncoesModelo(const QString& versao)
{
    // MDO must already be joined before this text. The version comes from the stock row rather
    // than from the model, so each caller passes its own column. The left joins keep stock whose
    // model lacks a brand, type or version.
    return QStringLiteral("LEFT JOIN TABMARCAS MAR ON MAR.ID = MDO.marca "
                          "LEFT JOIN TABTIPOEQUIP TPE ON TPE.CODTIPOEQUIP = MDO.CODTIPOEQUIP "
                          "LEFT JOIN TABMODELOVERSAO MVE ON MVE.CODMODVERSAO = %1 ")
        .arg(versao);
}

} // namespace

// Builds each dataset with its SQL, then hooks the seller restriction to `beforeOpen`, so it is
// worked out again at every open. A new dataset must join the loop whose prefix is an alias in its
// SQL: in the wrong one, the restriction would name a table the statement does not have.
void TdmConsultasGerais::criaConsultasRelatorios()
{
    // Both summaries return the same columns; only the second has the optional filter parameters,
    // which may all stay null.
    qryTotalTel = consulta("qryTotalTel", resumoTelemarketing(false), false);
    qryTotalTelFiltro = consulta("qryTotalTelFiltro", resumoTelemarketing(true), false);

    // Shortens the calls below: each one gives a name and the parts of its `Agrupamento`.
    const auto quebra = [this](const char* nome, const Agrupamento& g) { return consulta(nome, quebraTelemarketing(g), false); };
    // The one break-down that measures parts and services against the positive calls. Grouping by
    // code as well as name keeps two customers of the same name apart.
    qryClientesTel = quebra("qryClientesTel", {QStringLiteral("aa.CODCLI, aac.NOMECLI"), QString(),
                                               QStringLiteral("aa.CODCLI, aac.NOMECLI"), true});
    // Grouped by the stored code, not by the label, so different codes that share the label
    // "Baixo" get rows of their own; POTCLI tells them apart.
    qryPotencialTel = quebra("qryPotencialTel", {rotuloPotencial(QStringLiteral("aac.POTENCIAL")) +
                                                     QStringLiteral(" AS POTENCIAL, aac.POTENCIAL AS POTCLI"),
                                                 QString(), QStringLiteral("aac.POTENCIAL")});
    // The city is the customer's. Where no city matches, CONCAT with a null gives null, so those
    // calls gather in rows without a label.
    qryCidadesTel = quebra("qryCidadesTel", {QStringLiteral("aac.CODCIDADE, CONCAT(aai.CIDADE, ' - ', aai.UF) AS CIDADE"),
                                             QStringLiteral("LEFT JOIN TABCIDADE aai ON aai.CODIGO = aac.CODCIDADE"),
                                             QStringLiteral("aac.CODCIDADE, aai.CIDADE, aai.UF")});
    // The company is that of the call's seller; calls without a seller form a group with a null
    // company.
    qryEmpresaTel = quebra("qryEmpresaTel", {QStringLiteral("aav.CODEMP, aae.NOME"),
                                             QStringLiteral("LEFT JOIN EMPRESA aae ON aae.CODEMP = aav.CODEMP"),
                                             QStringLiteral("aav.CODEMP, aae.NOME")});
    // The seller is already joined by `juncoesHistorico`, so no further join is needed.
    qryVendedorTel = quebra("qryVendedorTel", {QStringLiteral("aa.CODVENDEDOR, aav.NOMEVENDEDOR"), QString(),
                                               QStringLiteral("aa.CODVENDEDOR, aav.NOMEVENDEDOR")});
    // The department is read from the call itself, not from its seller.
    qryDepartamentoTel = quebra("qryDepartamentoTel",
                                {QStringLiteral("aa.CODDEP, aad.DESDEP"),
                                 QStringLiteral("LEFT JOIN TABDEPARTAMENTO aad ON aad.CODDEP = aa.CODDEP"),
                                 QStringLiteral("aa.CODDEP, aad.DESDEP")});
    // A company in two groups has its calls counted in both, so the rows can add up to more than
    // the period's total. Calls of companies without a group gather under a null group.
    qryGrpEmpresaTel = quebra("qryGrpEmpresaTel",
                              {QStringLiteral("aag.CODGRUPO, aagr.NOMEGRUPO"),
                               QStringLiteral("LEFT JOIN TABEMPRESAGRUPO aag ON aag.CODEMP = aav.CODEMP "
                                              "LEFT JOIN TABGRPEMPRESA aagr ON aagr.CODGRUPO = aag.CODGRUPO"),
                               QStringLiteral("aag.CODGRUPO, aagr.NOMEGRUPO")});

    // The inner join keeps only calls with a loss reason, and reasons with a blank description are
    // left out. With 20 done calls of which 12 negative, a reason with 4 calls, 3 of them
    // negative, shows 20.00% of the calls and 25.00% of the negatives. Only T.TOTAL and
    // T.NEGATIVAS are selected, so only these two join the GROUP BY.
    qryPerdaTel = consulta(
        "qryPerdaTel",
        QStringLiteral("SELECT aam.CODMOTPERDA, aam.DESMOTPERDA, COUNT(*) AS TOTALLIG, %1 AS PORCLIG, %2 AS PORCNEG ")
                .arg(percentualTexto(QStringLiteral("COUNT(*)"), QStringLiteral("T.TOTAL")),
                     percentualTexto(QStringLiteral("COUNT(CASE WHEN aa.TELEMARKETING = 0 THEN 1 END)"),
                                     QStringLiteral("T.NEGATIVAS"))) +
            ligacoes(QStringLiteral("aa"), false,
                     QStringLiteral("INNER JOIN TABMOTPERDA aam ON aam.CODMOTPERDA = aa.CODMOTPERDA ") +
                         totaisComoTabela()) +
            QStringLiteral(" AND aa.BAIXA = 1 AND IFNULL(aam.DESMOTPERDA, '') <> '' "
                           "GROUP BY aam.CODMOTPERDA, aam.DESMOTPERDA, T.TOTAL, T.NEGATIVAS ORDER BY TOTALLIG DESC"),
        false);

    // One row per call, with the optional filters. The first matching CASE branch wins: a
    // cancelled call reads "Cancelada" even when it is also done, and a rescheduled one never
    // reads plain "Baixada". TMKT stays blank while the call is pending. `&STATUSHIST` is a macro
    // for a further condition, and CODHIST settles the order of calls with the same date and time.
    qryTelAnalitico = consulta(
        "qryTelAnalitico",
        QStringLiteral("SELECT a.CODHIST, a.DATA, a.HORA_INI, a.CODCLI, ac.NOMECLI, a.CODVENDEDOR, av.NOMEVENDEDOR, "
                       "a.CODDEP, ad.DESDEP, "
                       "CASE WHEN a.POS = 1 THEN 'Cancelada' WHEN a.REAGENDADO = 1 THEN 'Baixada e Reagendada' "
                       "WHEN a.BAIXA = 1 THEN 'Baixada' ELSE 'Pendente' END AS STATUSHIST, "
                       "CASE WHEN a.BAIXA = 1 AND a.TELEMARKETING = 1 THEN 'Positivo' "
                       "WHEN a.BAIXA = 1 AND a.TELEMARKETING = 0 THEN 'Negativo' ELSE '' END AS TMKT, "
                       "av.CODEMP, ae.NOME, a.HISTORICO, a.OBSPOSVISITA, a.OBS_TELEMARKETING ") +
            ligacoes(QStringLiteral("a"), true,
                     QStringLiteral("LEFT JOIN TABDEPARTAMENTO ad ON ad.CODDEP = a.CODDEP "
                                    "LEFT JOIN EMPRESA ae ON ae.CODEMP = av.CODEMP ")) +
            QStringLiteral(" AND (:TMKT IS NULL OR a.TELEMARKETING = :TMKT) &STATUSHIST "
                           "ORDER BY a.DATA, a.HORA_INI, a.CODHIST"),
        false);

    // one row per group of interests, each interest once per group whatever the company's groups
    qryConsultaEquip = consulta(
        "qryConsultaEquip",
        QStringLiteral("SELECT MIN(X.CODIGO) AS CODIGO, X.NOMETIPOEQUIP, X.MARCA, X.MODELO, X.CIDADE, X.NOMEVENDEDOR, "
                       "X.NOME_FANTASIA, X.NOMECLI, %1 AS POTENCIAL, X.BANCO, COUNT(*) AS TOTAL, %2 AS VALOR, "
                       "X.CODCLI, X.DATAPEDIDO, X.CODPEDIDO FROM (SELECT DISTINCT A.CODIGO, A.VALOR, "
                       "K.CODTIPOEQUIP, K.NOMETIPOEQUIP, D.ID AS CODMARCA, D.MARCA, C.ID AS CODMODELO, C.MODELO, "
                       "I.CODIGO AS CODCIDADE, CONCAT(I.CIDADE, ' - ', I.UF) AS CIDADE, Z.CODVENDEDOR, Z.NOMEVENDEDOR, "
                       "H.CODEMP, H.NOME_FANTASIA, B.CODCLI, B.NOMECLI, B.POTENCIAL, R.id AS CODBANCO, R.nome AS BANCO, "
                       "N.CODPEDIDO, N.DATAPEDIDO ")
                .arg(rotuloPotencial(QStringLiteral("X.POTENCIAL")), soma(QStringLiteral("X.VALOR"))) +
            interessesConcluidos(QStringLiteral("N.CODVENDEDOR")) +
            QStringLiteral(") X GROUP BY X.CODPEDIDO, X.DATAPEDIDO, X.CODTIPOEQUIP, X.NOMETIPOEQUIP, X.CODMARCA, X.MARCA, "
                           "X.CODMODELO, X.MODELO, X.CODCIDADE, X.CIDADE, X.CODVENDEDOR, X.NOMEVENDEDOR, X.CODEMP, "
                           "X.NOME_FANTASIA, X.CODCLI, X.NOMECLI, X.POTENCIAL, X.CODBANCO, X.BANCO "
                           "ORDER BY X.NOMETIPOEQUIP, X.MARCA, X.MODELO, X.CIDADE, X.NOMEVENDEDOR, X.NOME_FANTASIA, "
                           "X.NOMECLI, POTENCIAL, X.BANCO"),
        false);
    // every interest once, whatever its order items
    qryTotalConsEquip = consulta("qryTotalConsEquip",
                                 QStringLiteral("SELECT COUNT(*) AS QTDETOTAL, %1 AS VALORTOTAL "
                                                "FROM (SELECT DISTINCT A.CODIGO, A.VALOR ")
                                         .arg(soma(QStringLiteral("X.VALOR"))) +
                                     interessesConcluidos(QStringLiteral("B.CODVENDEDOR")) + QStringLiteral(") X"),
                                 false);

    // One row per product and company stock row with something available. The inner join to the
    // model leaves out products without one. IFNULL covers a missing identifier type only; a null
    // `codIdentUnica` makes the whole IDENTIFICADOR null.
    qryEstoque = consulta(
        "qryEstoque",
        QStringLiteral("SELECT P.codproduto AS CODIGO, TPE.NOMETIPOEQUIP, MAR.MARCA, MDO.MODELO, MDO.CODFINAME, "
                       "MVE.VERSAO, P.ANOMODELO, P.descricao AS DESCRICAO, P.codInterno AS CODINTERNO, "
                       "CONCAT(IFNULL(TIU.descricao, ''), ' - ', P.codIdentUnica) AS IDENTIFICADOR, EP.CODEMP, "
                       "E.NOME_FANTASIA AS EMPRESA, EP.disponivel AS DISPONIVEL "
                       "FROM tabestestoqueprodutos EP "
                       "INNER JOIN TABESTPRODUTOS P ON P.codproduto = EP.codproduto "
                       "INNER JOIN TABMODELOS MDO ON MDO.id = P.codmodelo ") +
            juncoesModelo(QStringLiteral("P.CODMODVERSAO")) +
            QStringLiteral("LEFT JOIN TabEstTipoIdUnico TIU ON TIU.codIdentificadorUnico = P.codIdentificadorUnico "
                           "LEFT JOIN EMPRESA E ON E.CODEMP = EP.CODEMP "
                           "WHERE EP.disponivel > 0 &CONDICAO ORDER BY MDO.MODELO, P.codproduto"),
        false);
    // Here each table row stands for one unit, so COUNT(*) is the quantity per model, version and
    // company: three free rows of one version in one company give a single line with 3. The GROUP
    // BY lists codes beside names, so equal names under different codes stay apart.
    qryEstoqueOffLine = consulta(
        "qryEstoqueOffLine",
        QStringLiteral("SELECT TPE.CODTIPOEQUIP, TPE.NOMETIPOEQUIP, MAR.ID AS CODMARCA, MAR.MARCA, MDO.id AS CODMODELO, "
                       "MDO.MODELO, MVE.CODMODVERSAO, MVE.VERSAO, O.CODEMP, E.NOME_FANTASIA AS EMPRESA, "
                       "COUNT(*) AS QUANTIDADE FROM TABESTESTOQUEOFFLINE O "
                       "INNER JOIN TABMODELOS MDO ON MDO.id = O.IDMODELO ") +
            juncoesModelo(QStringLiteral("O.CODMODVERSAO")) +
            // free units only: a row tied to an order item marks the unit that item holds
            QStringLiteral("LEFT JOIN EMPRESA E ON E.CODEMP = O.CODEMP WHERE O.CODEMP > 0 AND IFNULL(O.CODITEMPEDIDO, 0) = 0 "
                           "&CONDICAO "
                           "GROUP BY TPE.CODTIPOEQUIP, TPE.NOMETIPOEQUIP, MAR.ID, MAR.MARCA, MDO.id, MDO.MODELO, "
                           "MVE.CODMODVERSAO, MVE.VERSAO, O.CODEMP, E.NOME_FANTASIA ORDER BY MDO.MODELO"),
        false);

    // the seller restriction, without the resource exception
    for (Query* q : {qryTotalTel, qryTotalTelFiltro, qryTelAnalitico})
        q->beforeOpen += [q](Dataset&) { DefineCondicaoUsuario(*q, QStringLiteral("a."), false); };
    // `q` is captured by value, so each handler keeps its own dataset; a reference to the loop
    // variable would be dead by the time the dataset opens.
    for (Query* q : {qryClientesTel, qryPotencialTel, qryCidadesTel, qryEmpresaTel, qryVendedorTel,
                     qryDepartamentoTel, qryGrpEmpresaTel, qryPerdaTel})
        q->beforeOpen += [q](Dataset&) { DefineCondicaoUsuario(*q, QStringLiteral("aa."), false); };
    // Z carries the seller in both, taken from the order in the list and from the customer in the
    // total.
    for (Query* q : {qryConsultaEquip, qryTotalConsEquip})
        q->beforeOpen += [q](Dataset&) { DefineCondicaoUsuario(*q, QStringLiteral("Z."), false); };
}

/*
 * Counts three kinds of customer notice in one query and tells whether at least one is pending.
 * The constructor only sets the SQL; HaAvisos fills the parameters, runs it and scans the rows.
 * The day comes from Hoje, which a caller can replace.
 */
#include "AvisosPainel.h"

#include "Query.h"

using corvane::db::Query;

TAvisosPainel::TAvisosPainel(const QSqlDatabase& conexao, QObject* parent)
    : QObject(parent)
    , Hoje([] { return QDate::currentDate(); })
    , qryPainel(new Query(conexao, this))
{
    qryPainel->setObjectName(QStringLiteral("qryPainel"));
    qryPainel->setReadOnly(true);
    // The first SELECT sets the width of TIPO: 44 characters, the length of the longest label, in
    // the third SELECT. Without GROUP BY, each COUNT(*) gives a row even at 0.
    qryPainel->setSql(QStringLiteral(
        "SELECT CAST('Aniversariantes do dia' AS CHAR(44)) AS TIPO, COUNT(*) AS TOTAL"
        "  FROM TABCLIENTE C LEFT JOIN EMPRESA E ON E.CODEMP = C.CODEMP"
        " WHERE C.DATANASC IS NOT NULL"
        "   AND (C.DATANIVENV IS NULL OR YEAR(C.DATANIVENV) <> YEAR(:HOJE))"
        "   AND ((MONTH(C.DATANASC) = MONTH(:HOJE) AND DAY(C.DATANASC) = DAY(:HOJE))"
        "        OR (:BISSEXTOFORA = 1 AND MONTH(C.DATANASC) = 2 AND DAY(C.DATANASC) = 29))"
        " UNION ALL "
        "SELECT 'Visitas pendentes', COUNT(*)"
        "  FROM TABCLIENTE C JOIN TABVENDEDORES V ON V.CODVENDEDOR = C.CODVENDEDOR"
        "  LEFT JOIN EMPRESA E ON E.CODEMP = V.CODEMP"
        " WHERE EXISTS (SELECT 1 FROM TABHISTORICO H WHERE H.CODCLI = C.CODCLI AND H.BAIXA = 0"
        "                  AND H.DATA < :HOJE AND H.POS = 0)"
        " UNION ALL "
        "SELECT 'Clientes que ultrapassaram o prazo de status', COUNT(*)"
        "  FROM TABCLIENTE C JOIN TABSTATUS S ON S.ID = C.IDSTATUS"
        " WHERE S.DIASLIM < DATEDIFF(:HOJE, C.DATASTATUS)"));
}

TAvisosPainel::~TAvisosPainel() = default;

bool TAvisosPainel::HaAvisos()
{
    // Read once so both parameters describe the same day, even around midnight.
    const QDate hoje = Hoje();
    qryPainel->close();
    qryPainel->param("HOJE").setValue(hoje);
    // 28 February of a year without 29 February also greets those born on the 29th
    qryPainel->param("BISSEXTOFORA").setValue(hoje.month() == 2 && hoje.day() == 28 && !QDate::isLeapYear(hoje.year()) ? 1 : 0);
    qryPainel->open();
    // Stops at the first count above 0, leaving the query open on that row until the next call
    // closes it.
    for (qryPainel->first(); !qryPainel->eof(); qryPainel->next())
        if (qryPainel->field("TOTAL").asLongLong() > 0)
            return true;
    return false;
}

/*
 * Lists the synchronisation runs of the terminals in a period and prints them. The constructor
 * prepares one query with its captions and an optional condition on the responsible person; Monta
 * sets the dates, switches that condition and reopens the query. Imprime hands the same query
 * object to the report, so Monta has to run first.
 */
#include "ConsultaSincronizacao.h"

#include "ModuloDados.h"
#include "Query.h"
#include "Report.h"
#include "Statement.h"

TConsultaSincronizacao::TConsultaSincronizacao(const QSqlDatabase& db, QObject* parent) : QObject(parent), m_db(db)
{
    qryConsulta = NovaConsulta(
        this, m_db, "qryConsulta",
        QStringLiteral("SELECT A.RESPTERM, A.EMAILTERM, B.DATASINC, B.HORASINC_FIM, "
                       "CASE WHEN B.TIPO = 'T' THEN 'Total' ELSE 'Parcial' END AS TIPO "
                       "FROM TABTERMINAL A INNER JOIN TABLOGSINCOFFLINE B ON (B.CODTERM = A.CODTERM) "
                       "WHERE A.CODTERM > 1 AND B.DATASINC BETWEEN :dtIni AND :dtFin &RESPONSAVEL "
                       "ORDER BY A.RESPTERM, B.DATASINC, B.HORASINC_FIM"));
    // The condition is written once here and kept off; Monta turns it on only when one person is
    // chosen.
    qryConsulta->macro(QStringLiteral("RESPONSAVEL")).setValue(QStringLiteral("AND A.RESPTERM = :Responsavel"));
    qryConsulta->macro(QStringLiteral("RESPONSAVEL")).setActive(false);
    const struct {
        const char* campo;
        const char* legenda;
    } colunas[] = {{"RESPTERM", "Responsável"}, {"EMAILTERM", "E-mail"}, {"DATASINC", "Data"},
                   {"HORASINC_FIM", "Hora"}, {"TIPO", "Tipo"}};
    // The captions hold accented letters and are decoded as UTF-8; the field names are plain
    // ASCII.
    for (const auto& c : colunas)
        qryConsulta->declareField(QString::fromLatin1(c.campo)).setDisplayLabel(QString::fromUtf8(c.legenda));
    qryConsulta->declareField(QStringLiteral("DATASINC")).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    qryConsulta->declareField(QStringLiteral("HORASINC_FIM")).setDisplayFormat(QStringLiteral("hh:nn:ss"));
}

QString TConsultaSincronizacao::Todos() { return QStringLiteral("TODOS"); }

// Reads the terminals, not the log, so a name can appear here and still have no runs in the chosen
// period.
QStringList TConsultaSincronizacao::Responsaveis() const
{
    QStringList nomes;
    for (const QVariantList& r : corvane::db::rowsSql(m_db, QStringLiteral(
             "SELECT DISTINCT RESPTERM FROM TABTERMINAL WHERE CODTERM > 1 AND RESPTERM IS NOT NULL ORDER BY RESPTERM")))
        nomes << r.value(0).toString();
    return nomes;
}

void TConsultaSincronizacao::Monta(const QString& Responsavel, const QDate& dtIni, const QDate& dtFin)
{
    qryConsulta->close();
    // BETWEEN includes both ends: equal dates give that single day, and a start after the end
    // gives no rows.
    qryConsulta->param(QStringLiteral("dtIni")).setValue(dtIni);
    qryConsulta->param(QStringLiteral("dtFin")).setValue(dtFin);
    // two terminals of one person: the runs of both
    const bool um = !Responsavel.isEmpty() && Responsavel != Todos();
    qryConsulta->macro(QStringLiteral("RESPONSAVEL")).setActive(um);
    qryConsulta->param(QStringLiteral("Responsavel")).setValue(Responsavel);
    qryConsulta->open();
}

QString TConsultaSincronizacao::TextoPeriodo(const QDate& dtIni, const QDate& dtFin)
{
    return QStringLiteral("Período: ") + dtIni.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
           dtFin.toString(QStringLiteral("dd/MM/yyyy"));
}

// The dates only fill the heading and do not filter the rows, so they should be the ones last
// given to Monta.
void TConsultaSincronizacao::Imprime(const QDate& dtIni, const QDate& dtFin, const QString& ArquivoPdf)
{
    corvane::report::Report rel(QStringLiteral("ConsultaSincronizacao"));
    rel.setDataset(QStringLiteral("qryConsulta"), qryConsulta);
    rel.setParameter(QStringLiteral("DataProcessamento"), TextoPeriodo(dtIni, dtFin));
    if (ArquivoPdf.isEmpty())
        rel.execute();
    else
        rel.renderPdf(ArquivoPdf);
}

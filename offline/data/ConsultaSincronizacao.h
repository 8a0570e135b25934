#pragma once

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

namespace corvane::db {
class Query;
}

// The configurator's history of synchronisations: the runs of the terminals in a period, of every
// responsible person or of one, and their report "ConsultaSincronizacao".
class TConsultaSincronizacao : public QObject {
    Q_OBJECT
public:
    explicit TConsultaSincronizacao(const QSqlDatabase& db, QObject* parent = nullptr);

    // The list's first entry: every responsible person.
    static QString Todos();
    // The responsible persons of the terminals above 1, each once, in name order.
    QStringList Responsaveis() const;
    // RESPTERM, EMAILTERM, DATASINC, HORASINC_FIM and TIPO ("Total"/"Parcial") of the runs between the
    // dates, of the terminals of Responsavel (Todos(): of every terminal), by responsible person.
    void Monta(const QString& Responsavel, const QDate& dtIni, const QDate& dtFin);
    // "Período: dd/MM/yyyy à dd/MM/yyyy".
    static QString TextoPeriodo(const QDate& dtIni, const QDate& dtFin);
    // The report over the rows of the last Monta: previewed, or written to the PDF file given.
    void Imprime(const QDate& dtIni, const QDate& dtFin, const QString& ArquivoPdf = {});

    corvane::db::Query* qryConsulta;

private:
    QSqlDatabase m_db;
};

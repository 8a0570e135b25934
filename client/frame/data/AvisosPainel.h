#pragma once

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <functional>

namespace corvane::db {
class Query;
}

// The notices that make the main form's panel button blink: one row per notice, TIPO and TOTAL,
// counted over all customers on the day the clock gives.
//   "Aniversariantes do dia": birthday today and no greeting sent this year (a birthday on
//     29 February counts on 28 February in years without one);
//   "Visitas pendentes": customers with a seller and an open visit before today;
//   "Clientes que ultrapassaram o prazo de status": more days in their status than its limit.
class TAvisosPainel : public QObject {
    Q_OBJECT
public:
    explicit TAvisosPainel(const QSqlDatabase& conexao, QObject* parent = nullptr);
    ~TAvisosPainel() override;

    // Today's date; the workstation's by default.
    std::function<QDate()> Hoje;

    // Reopens qryPainel; true when a notice has a count above 0. Throws when the query fails.
    bool HaAvisos();

    corvane::db::Query* qryPainel;
};

#pragma once

#include "Query.h"

#include <functional>

// A query whose every insert runs in one transaction with what antesDeInserir writes first: both
// rows are written, or neither.
class ConsultaGravacaoConjunta : public corvane::db::Query {
    Q_OBJECT
public:
    using corvane::db::Query::Query;
    std::function<void()> antesDeInserir;

protected:
    QHash<int, QVariant> writeChange(const Change& change) override;
};

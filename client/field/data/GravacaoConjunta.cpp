/*
 * Wraps the callback and the insert in one transaction, committed after both succeed; other
 * changes, or an unset callback, go straight to the base query.
 */
#include "GravacaoConjunta.h"

#include "Transaction.h"

QHash<int, QVariant> ConsultaGravacaoConjunta::writeChange(const Change& change)
{
    if (change.kind != corvane::db::UpdateStatus::Inserted || !antesDeInserir)
        return corvane::db::Query::writeChange(change);
    corvane::db::Transaction transacao(database());
    antesDeInserir();
    QHash<int, QVariant> devolvidos = corvane::db::Query::writeChange(change);
    transacao.commit();
    return devolvidos;
}

#pragma once

#include "Query.h"

// A query of a purchasing data module, named as its component.
inline corvane::db::Query* NovaConsulta(QSqlDatabase db, QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new corvane::db::Query(db, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->setSql(sql);
    return q;
}

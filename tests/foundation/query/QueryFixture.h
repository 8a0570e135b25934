#pragma once

#include "support/VendedoresFixture.h"
#include "Query.h"

#include <memory>

// A connection module on the test database as the global dmConexoes, with the users and sellers of
// ComVendedores.
class QueryFixture : public ComVendedores<> {
protected:
    std::unique_ptr<corvane::db::Query> consulta(const QString& sql) const
    {
        auto q = std::make_unique<corvane::db::Query>(conexoes->MyConnection1());
        q->setSql(sql);
        return q;
    }
};

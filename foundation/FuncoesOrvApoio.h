#pragma once

#include <QSqlDatabase>
#include <QString>

namespace corvane::db {
class Dataset;
class Query;
} // namespace corvane::db

// Small lookups shared by FuncoesOrv and the lookups data module.
namespace FuncoesOrvApoio {

// The logged user's value of a user resource (TABUSURECURSO), empty when none.
QString ValorRecurso(const QSqlDatabase& db, const QString& recurso);

// Limits the query's macro CONDICAOUSUARIO to the sellers linked to the logged user in V_VENDEDORES,
// unless the user is an administrator or, with `recurso`, holds CARREGAREGCLIENTE = "S" (the macro
// is then inactive). The condition joins with " AND " when the query already has a WHERE.
void CondicaoUsuario(corvane::db::Query& query, const QString& prefixo, bool recurso);

// False, after warning with the list, when a field flagged required is null.
bool CamposRequeridosPreenchidos(const corvane::db::Dataset& dataset);

} // namespace FuncoesOrvApoio

#pragma once

#include <QSqlDatabase>
#include <QString>

class QObject;

namespace corvane::db {
class Dataset;
class DatasetModel;
class Query;
} // namespace corvane::db

// The parts a data module is made of: named queries and data sources owned by the module.

// A query of the module on the connection, named as the module's component.
corvane::db::Query* NovaConsulta(QObject* Dono, const QSqlDatabase& Conexao, const char* Nome, const QString& Sql);
// The data source that grids and editors bind to a dataset.
corvane::db::DatasetModel* NovaFonte(QObject* Dono, const char* Nome, corvane::db::Dataset* DataSet);
// Posts of the query write to Tabela by its key field Chave, whose empty value is drawn at the post
// (offline ranges on).
void GravaEmTabela(corvane::db::Query& Consulta, const QString& Tabela, const QString& Chave);

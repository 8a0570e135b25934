/*
 * Creates the named queries and data sources of a data module, handing each its owner at
 * construction, and sets a query up to write its rows back to a table.
 */
#include "ModuloDados.h"

#include "DatasetModel.h"
#include "Query.h"
#include "uDMConexoes.h"

corvane::db::Query* NovaConsulta(QObject* Dono, const QSqlDatabase& Conexao, const char* Nome, const QString& Sql)
{
    auto* q = new corvane::db::Query(Conexao, Dono);
    q->setObjectName(QString::fromLatin1(Nome));
    q->setSql(Sql);
    return q;
}

corvane::db::DatasetModel* NovaFonte(QObject* Dono, const char* Nome, corvane::db::Dataset* DataSet)
{
    auto* ds = new corvane::db::DatasetModel(DataSet, Dono);
    ds->setObjectName(QString::fromLatin1(Nome));
    return ds;
}

void GravaEmTabela(corvane::db::Query& Consulta, const QString& Tabela, const QString& Chave)
{
    // Chave both identifies the row to write and receives the generated key.
    Consulta.setUpdateTable(Tabela);
    Consulta.setKeyFields(Chave);
    Consulta.setKeyGenerator(Chave, TdmConexoes::GeradorChave(Tabela, Chave, true));
}

/*
 * Finds the customers that a change to a sales region would take from others and carries out that
 * change. The intended sequence is to list the cities, list the affected customers, let the caller
 * collect the user's choice, and then write with the customers left out. The single update of
 * customers has no transaction of its own; the change of seller wraps it together with the
 * region's row.
 */
#include "dmRegioes.h"

#include "Query.h"
#include "Transaction.h"

using namespace corvane::db;

namespace {

// ":P0, :P1 ..." bound to the values, for an IN list.
QString listaParametros(Query& q, const QString& prefixo, const QList<int>& valores)
{
    // With prefix "CID" and values 5 and 9 this returns ":CID0, :CID1" and binds CID0 to 5 and
    // CID1 to 9. An empty list gives an empty text, which is not valid inside IN (), so callers
    // must handle that case first.
    QStringList nomes;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        const QString nome = prefixo + QString::number(i);
        nomes << u':' + nome;
        q.param(nome).setValue(valores[i]);
    }
    return nomes.join(QStringLiteral(", "));
}

} // namespace

TdmRegioes::TdmRegioes(const QSqlDatabase& db, QObject* parent) : QObject(parent), fDb(db) {}

QList<int> TdmRegioes::CidadesDaRegiao(qlonglong regiao) const
{
    Query q(fDb);
    q.setSql(QStringLiteral("SELECT CODCIDADE FROM TABREGIAOCIDADE WHERE CODREGIAO = :Regiao ORDER BY CODCIDADE"));
    q.param(QStringLiteral("Regiao")).setValue(regiao);
    q.open();
    QList<int> cidades;
    for (q.first(); !q.eof(); q.next())
        cidades << q.field(QStringLiteral("CODCIDADE")).asInt();
    return cidades;
}

QList<TClienteRegiao> TdmRegioes::ClientesDeOutros(qlonglong regiao, qlonglong vendedor, qlonglong anterior,
                                                   const QList<int>& cidades) const
{
    if (cidades.isEmpty())
        return {};
    Query q(fDb);
    // The IS NULL tests are needed because NOT IN and <> yield NULL for a NULL column, which would
    // silently drop customers without a seller or region. The parentheses keep the OR terms within
    // the city filter.
    q.setSql(QStringLiteral("SELECT CODCLI, NOMECLI FROM TABCLIENTE WHERE CODCIDADE IN (&CIDADES) "
                            "AND (CODVENDEDOR IS NULL OR CODVENDEDOR NOT IN (:Vendedor, :VendedorAnt) "
                            "OR CODREGIAO IS NULL OR CODREGIAO <> :Regiao) ORDER BY NOMECLI"));
    q.macro(QStringLiteral("CIDADES")).setValue(listaParametros(q, QStringLiteral("CID"), cidades));
    q.param(QStringLiteral("Regiao")).setValue(regiao);
    q.param(QStringLiteral("Vendedor")).setValue(vendedor);
    // Without a previous seller the new one fills both places: seller 7 and previous 0 give NOT IN
    // (7, 7).
    q.param(QStringLiteral("VendedorAnt")).setValue(anterior > 0 ? anterior : vendedor);
    q.open();
    QList<TClienteRegiao> clientes;
    for (q.first(); !q.eof(); q.next())
        clientes.append({q.field(QStringLiteral("CODCLI")).asInt(), q.field(QStringLiteral("NOMECLI")).asString()});
    return clientes;
}

void TdmRegioes::AtualizaClientes(qlonglong regiao, qlonglong vendedor, const QList<int>& excluidos)
{
    // The cities are read from the table inside the statement, so a changed city list must be
    // stored before this runs.
    Query upd(fDb);
    upd.setSql(QStringLiteral("UPDATE TABCLIENTE SET CODVENDEDOR = :CODVENDEDOR, CODREGIAO = :CODREGIAO "
                              "WHERE CODCIDADE IN (SELECT CODCIDADE FROM TABREGIAOCIDADE WHERE CODREGIAO = :CODREGIAO) "
                              "&CONDICAO"));
    upd.param(QStringLiteral("CODVENDEDOR")).setValue(vendedor);
    upd.param(QStringLiteral("CODREGIAO")).setValue(regiao);
    const bool comCondicao = !excluidos.isEmpty();
    // With nobody excluded the condition is dropped altogether, as NOT IN () is not valid SQL.
    upd.macro(QStringLiteral("CONDICAO"))
        .setValue(comCondicao ? QStringLiteral(" AND CODCLI NOT IN (%1)").arg(listaParametros(upd, QStringLiteral("CLI"), excluidos))
                              : QString());
    upd.macro(QStringLiteral("CONDICAO")).setActive(comCondicao);
    upd.exec();
}

void TdmRegioes::TrocaVendedor(qlonglong regiao, qlonglong vendedor, qlonglong anterior,
                               const std::optional<QList<int>>& excluidos)
{
    Transaction t(fDb);
    Query upd(fDb);
    upd.setSql(QStringLiteral("UPDATE TABREGIAO SET CODVENDEDOR = :Vendedor, CODVENDEDOR_ANT = :Anterior "
                              "WHERE CODREGIAO = :Regiao"));
    upd.param(QStringLiteral("Vendedor")).setValue(vendedor);
    upd.param(QStringLiteral("Anterior")).setValue(anterior);
    upd.param(QStringLiteral("Regiao")).setValue(regiao);
    upd.exec();
    // No list and an empty list differ: without a list no customer moves, while an empty one moves
    // every customer of the region's cities.
    if (excluidos)
        AtualizaClientes(regiao, vendedor, *excluidos);
    t.commit();
}

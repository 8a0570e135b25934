/*
 * Finds the open purchase orders that can serve a purchase request and writes the link between the
 * two. ExisteOCAberto fills qryOrdemCOmpra with the candidates, and for several items it checks
 * each order by reading its pending items through ItensOC and matching them in ParesVinculo.
 * VinculaItens then takes the chosen order, pairs the items again from current data, calls
 * VinculaSCOC once per pair and finishes with AtualizaEstoqueOffLine, under one outer transaction.
 */
#include "uVincularSCOC.h"

#include "FuncoesMensagem.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"

#include <QStringList>

using namespace corvane::db;

namespace {

// &FILTRO stands before ORDER BY so that ExisteOCAberto can insert extra conditions and, for
// several items, a GROUP BY with HAVING. The invoice subquery drops null order codes because a
// single null inside NOT IN would leave the result with no rows.
const char* const kOrdens =
    "SELECT OC.codOrdemCompra, OC.dataEntregaEstimada, OC.observacoes, OC.NumPedidoFornec, M.id AS CODMODELO, "
    "B.MARCA AS DESCMARCA, M.modelo AS DESCMODELO, MVE.CODMODVERSAO, MVE.VERSAO, IOC.CODITENSOC "
    "FROM tabestordenscompra OC "
    "INNER JOIN tabestitensordemcompra IOC ON IOC.codOrdemCompra = OC.codOrdemCompra "
    "INNER JOIN tabmodelos M ON M.id = IOC.codModelo "
    "LEFT JOIN tabmarcas B ON B.ID = M.marca "
    "INNER JOIN tabmodeloversao MVE ON MVE.CODMODVERSAO = IOC.CODMODVERSAO "
    "WHERE OC.status = 'AT' AND IOC.status = 'PE' AND OC.codSolicitacaoCompras IS NULL "
    "AND OC.codOrdemCompra NOT IN (SELECT codOrdemCompra FROM tabestnotasfiscaisentrada "
    "WHERE STATUS <> 'CA' AND codOrdemCompra IS NOT NULL) &FILTRO ORDER BY OC.codOrdemCompra";

} // namespace

// Taking the first free match is enough because a match needs equal model and version, so equal
// items are interchangeable and an early choice cannot block a later one. Request items 1 and 2,
// both model 5 version 2, against order items 10 and 11 of the same kind give (1,10) and (2,11).
// An empty request gives an empty list, which still counts as a result.
std::optional<QList<QPair<int, int>>> ParesVinculo(const QList<TItemVinculo>& itensSC,
                                                   const QList<TItemVinculo>& itensOC)
{
    QList<QPair<int, int>> pares;
    QSet<int> usados;
    for (const TItemVinculo& sc : itensSC) {
        bool achou = false;
        for (const TItemVinculo& oc : itensOC) {
            if (usados.contains(oc.Codigo) || oc.Modelo != sc.Modelo || oc.Versao != sc.Versao)
                continue;
            usados.insert(oc.Codigo);
            pares.append({sc.Codigo, oc.Codigo});
            achou = true;
            break;
        }
        if (!achou)
            return std::nullopt;
    }
    return pares;
}

TdmVincularSCOC::TdmVincularSCOC(QSqlDatabase db, QObject* parent) : QObject(parent), fDb(db)
{
    qryOrdemCOmpra = new Query(db, this);
    qryOrdemCOmpra->setObjectName(QStringLiteral("qryOrdemCOmpra"));
    qryOrdemCOmpra->setSql(QString::fromLatin1(kOrdens));
    qryOrdemCOmpra->setReadOnly(true);
    qryVinculoOC = new Query(db, this);
    qryVinculoOC->setObjectName(QStringLiteral("qryVinculoOC"));
    // The item order makes the pairing repeatable: when several order items share a model and
    // version, the lowest code is taken first.
    qryVinculoOC->setSql(QStringLiteral("SELECT CODORDEMCOMPRA, CODITENSOC, CODMODELO, CODMODVERSAO "
                                        "FROM TABESTITENSORDEMCOMPRA WHERE CODORDEMCOMPRA = :Compra "
                                        "AND status = 'PE' ORDER BY CODITENSOC"));
    qryVinculoOC->setReadOnly(true);
}

bool TdmVincularSCOC::ExisteOCAberto(const QList<TItemVinculo>& itens)
{
    Query& q = *qryOrdemCOmpra;
    // The query is reused between searches, so a filter left by an earlier several-item search has
    // to go, or it would hide rows of this one.
    q.close();
    q.clearFilter();
    fAceitas.clear();
    fVariosItens = itens.size() > 1;
    if (itens.isEmpty())
        return false;
    if (!fVariosItens) {
        // The subquery counts the order's items whatever their status, so an order with one
        // pending item and one in another status is left out too.
        q.macro(QStringLiteral("FILTRO"))
            .setValue(QStringLiteral("AND IOC.codModelo = :CODMODELO AND IOC.CODMODVERSAO = :CODMODVERSAO "
                                     "AND OC.codOrdemCompra NOT IN (SELECT CODORDEMCOMPRA FROM TABESTITENSORDEMCOMPRA "
                                     "GROUP BY CODORDEMCOMPRA HAVING COUNT(CODORDEMCOMPRA) > 1)"));
        q.param(QStringLiteral("CODMODELO")).setValue(itens.first().Modelo);
        q.param(QStringLiteral("CODMODVERSAO")).setValue(itens.first().Versao);
        q.open();
        return !q.isEmpty();
    }
    // pairs of model and version, each bound; the pairing below keeps the orders whose items match
    // the request's one to one
    QStringList pares;
    // Two items give (:M0, :V0) OR (:M1, :V1). Repeated items only repeat a condition, and each
    // matching order row still counts once.
    for (int i = 0; i < itens.size(); ++i) {
        pares << QStringLiteral("(IOC.codModelo = :M%1 AND IOC.CODMODVERSAO = :V%1)").arg(i);
        q.param(QStringLiteral("M%1").arg(i)).setValue(itens[i].Modelo);
        q.param(QStringLiteral("V%1").arg(i)).setValue(itens[i].Versao);
    }
    // The count is a first sieve only. For a request of models 5 and 6, an order with two items of
    // model 5 also counts 2, and it is ParesVinculo that turns it down.
    q.macro(QStringLiteral("FILTRO"))
        .setValue(QStringLiteral("AND (") + pares.join(QStringLiteral(" OR ")) +
                  QStringLiteral(") GROUP BY OC.codOrdemCompra HAVING COUNT(OC.codOrdemCompra) = :ITENS"));
    q.param(QStringLiteral("ITENS")).setValue(int(itens.size()));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int oc = q.field(QStringLiteral("codOrdemCompra")).asInt();
        if (ParesVinculo(itens, ItensOC(oc)))
            fAceitas.insert(oc);
    }
    // The filter holds its own copy of the set, so it does not depend on fAceitas, which the next
    // search clears.
    const QSet<int> aceitas = fAceitas;
    q.setFilter([aceitas](const Dataset& ds) { return aceitas.contains(ds.field(QStringLiteral("codOrdemCompra")).asInt()); });
    q.first();
    return !q.isEmpty();
}

QList<TItemVinculo> TdmVincularSCOC::ItensOC(int ACodOC)
{
    QList<TItemVinculo> itens;
    Query& q = *qryVinculoOC;
    q.close();
    q.param(QStringLiteral("Compra")).setValue(ACodOC);
    q.open();
    for (q.first(); !q.eof(); q.next())
        itens.append({q.field(QStringLiteral("CODITENSOC")).asInt(), q.field(QStringLiteral("CODMODELO")).asLongLong(),
                      q.field(QStringLiteral("CODMODVERSAO")).asInt()});
    q.close();
    return itens;
}

void TdmVincularSCOC::VinculaSCOC(int ACodSC, int AItemSC, int ACodCli, int ACodEmp, int AItemOC, int ACodOC)
{
    Transaction t(fDb);
    // an order another user linked meanwhile is not taken over
    const int ordens = execSql(
        fDb,
        QStringLiteral("UPDATE TABESTORDENSCOMPRA SET CODSOLICITACAOCOMPRAS = :SC, CODCLI = :CLI, "
                       "CODEMPFATURAMENTO = :EMP WHERE codOrdemCompra = :OC AND status = 'AT' "
                       "AND (CODSOLICITACAOCOMPRAS IS NULL OR CODSOLICITACAOCOMPRAS = :SC)"),
        {{QStringLiteral("SC"), ACodSC}, {QStringLiteral("CLI"), ACodCli}, {QStringLiteral("EMP"), ACodEmp},
         {QStringLiteral("OC"), ACodOC}});
    // No row changed means the order is not active or already serves another request. Accepting
    // the same request in the condition lets its second and later items pass once the first has
    // marked the order.
    if (ordens == 0)
        throw RIZAVADOVuveduduz(
            QStringLiteral("A ordem de compra %1 não está mais disponível para vínculo.").arg(ACodOC));
    execSql(fDb,
            QStringLiteral("UPDATE TABESTITENSORDEMCOMPRA SET CODITENSOLICITACAOCOMPRAS = :ITEMSC "
                           "WHERE CODITENSOC = :ITEMOC AND codOrdemCompra = :OC"),
            {{QStringLiteral("ITEMSC"), AItemSC}, {QStringLiteral("ITEMOC"), AItemOC}, {QStringLiteral("OC"), ACodOC}});
    // With several items this runs for each pair and writes the same status again.
    execSql(fDb, QStringLiteral("UPDATE TABESTSOLICITACAOCOMPRAS SET STATUS = 'FI' WHERE codSolicitacaoCompras = :SC"),
            {{QStringLiteral("SC"), ACodSC}});
    execSql(fDb,
            QStringLiteral("UPDATE TABESTITENSSOLICITACAOCOMPRAS SET status = 'OC' "
                           "WHERE coditenSolicitacaoCompras = :ITEMSC AND codSolicitacaoCompras = :SC"),
            {{QStringLiteral("ITEMSC"), AItemSC}, {QStringLiteral("SC"), ACodSC}});
    t.commit();
}

// If sales-order item 7 has one row under request 3 and another under request 4, linking request 3
// puts the order on both. The inner select is wrapped as X because MySQL refuses to update a table
// that a subquery reads directly.
void TdmVincularSCOC::AtualizaEstoqueOffLine(int ACodSC, int ACodOC)
{
    // the rows of the request's sales-order items, whichever request they name now
    execSql(fDb,
            QStringLiteral("UPDATE tabestestoqueoffline SET CODORDCOMPRA = :Ordem WHERE CODITEMPEDIDO IN "
                           "(SELECT X.CODITEMPEDIDO FROM (SELECT CODITEMPEDIDO FROM tabestestoqueoffline "
                           "WHERE CODSOLCOMPRA = :CodSol AND CODITEMPEDIDO IS NOT NULL) X)"),
            {{QStringLiteral("Ordem"), ACodOC}, {QStringLiteral("CodSol"), ACodSC}});
}

void TdmVincularSCOC::VinculaItens(int ACodSC, int ACodCli, int ACodEmp, const QList<TItemVinculo>& itensSC,
                                   int ACodOC, int AItemOC)
{
    // The transaction in VinculaSCOC joins this one, so a refusal at a later pair also undoes the
    // pairs already written.
    Transaction t(fDb);
    if (itensSC.size() == 1) {
        VinculaSCOC(ACodSC, itensSC.first().Codigo, ACodCli, ACodEmp, AItemOC, ACodOC);
    } else {
        // The items are read again because the order may have changed since the search. AItemOC
        // plays no part on this path.
        const std::optional<QList<QPair<int, int>>> pares = ParesVinculo(itensSC, ItensOC(ACodOC));
        if (!pares)
            throw RIZAVADOVuveduduz(QStringLiteral("Os itens da ordem de compra %1 não correspondem aos itens da "
                                                   "solicitação de compras.")
                                        .arg(ACodOC));
        for (const auto& [itemSC, itemOC] : *pares)
            VinculaSCOC(ACodSC, itemSC, ACodCli, ACodEmp, itemOC, ACodOC);
    }
    AtualizaEstoqueOffLine(ACodSC, ACodOC);
    t.commit();
}

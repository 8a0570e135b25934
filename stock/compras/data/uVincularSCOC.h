#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <optional>

namespace corvane::db {
class Query;
}

// An item of a purchase request or of a purchase order, as a link pairs them.
struct TItemVinculo {
    int Codigo = 0; // request item or order item
    qint64 Modelo = 0;
    int Versao = 0; // 0: no version
};

// Request item -> order item: each request item takes the first order item of the same model and
// version not taken yet, so each order item serves one request item. Nothing when some request item
// finds no partner.
std::optional<QList<QPair<int, int>>> ParesVinculo(const QList<TItemVinculo>& itensSC,
                                                   const QList<TItemVinculo>& itensOC);

// The open purchase orders that can take a request (active, with a pending item, serving no request,
// without a live invoice) and the link of a request to one of them.
class TdmVincularSCOC : public QObject {
    Q_OBJECT
public:
    explicit TdmVincularSCOC(QSqlDatabase db, QObject* parent = nullptr);

    // Fills qryOrdemCOmpra for the request's items; true when an order qualifies. One item: orders
    // with that single item; several: orders whose pending items pair one to one with the request's
    // (one row per order).
    bool ExisteOCAberto(const QList<TItemVinculo>& itens);
    bool VariosItens() const { return fVariosItens; }

    // One request item to one order item (the order then serves the request, for its customer, billed
    // by its company), in a transaction that joins the caller's.
    void VinculaSCOC(int ACodSC, int AItemSC, int ACodCli, int ACodEmp, int AItemOC, int ACodOC);
    // The chosen order on the offline stock rows of the request's sales-order items.
    void AtualizaEstoqueOffLine(int ACodSC, int ACodOC);
    // The request's items linked to the order's (one item: to AItemOC; several: paired by
    // ParesVinculo), and the offline rows, all in one transaction.
    void VinculaItens(int ACodSC, int ACodCli, int ACodEmp, const QList<TItemVinculo>& itensSC, int ACodOC,
                      int AItemOC);
    // The pending items of an order (qryVinculoOC).
    QList<TItemVinculo> ItensOC(int ACodOC);

    corvane::db::Query* qryOrdemCOmpra;
    corvane::db::Query* qryVinculoOC;

private:
    QSqlDatabase fDb;
    bool fVariosItens = false;
    QSet<int> fAceitas; // orders whose items pair with the request's
};

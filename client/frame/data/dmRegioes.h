#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// A customer of a region's cities that belongs to another seller or region.
struct TClienteRegiao {
    int CODCLI = 0;
    QString NOMECLI;
};

// The rules of the regions register without its window: which customers a change of a region's
// seller or cities takes from others, and the writes of that change. The user's answer comes in
// as a value (the customers left out); nothing here waits for the user.
class TdmRegioes : public QObject {
    Q_OBJECT
public:
    explicit TdmRegioes(const QSqlDatabase& db, QObject* parent = nullptr);

    QList<int> CidadesDaRegiao(qlonglong regiao) const;
    // Every customer of `cidades` that the update would take from another seller or region, active
    // or not: its seller is neither `vendedor` nor `anterior` (when above 0), or its region is
    // another. Ordered by name.
    QList<TClienteRegiao> ClientesDeOutros(qlonglong regiao, qlonglong vendedor, qlonglong anterior,
                                           const QList<int>& cidades) const;
    // Moves every customer of the region's cities but `excluidos` to the region and its seller.
    void AtualizaClientes(qlonglong regiao, qlonglong vendedor, const QList<int>& excluidos);
    // A new seller for the region, the previous one kept as CODVENDEDOR_ANT, and, when the user
    // agreed (`excluidos` given), its customers moved with it: one transaction.
    void TrocaVendedor(qlonglong regiao, qlonglong vendedor, qlonglong anterior,
                       const std::optional<QList<int>>& excluidos);

private:
    QSqlDatabase fDb;
};

#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace corvane::db {
class Query;
}

// The situations of the order query's check list, in the order of their codes in the macro.
struct TSituacaoPedido {
    const char* Legenda;
    const char* Codigo;
};
const QList<TSituacaoPedido>& SituacoesPedido();

// " AND A.STATUS IN ('A', 'N')" for the ticked situations (one flag per entry of SituacoesPedido),
// empty when none is ticked.
QString MacroStatusPedido(const QList<bool>& Marcados);

// The filters of "Visualizar"; null codes and an empty commitment mean every one.
struct TFiltroConsultaPedido {
    QVariant CodCli, CodVendedor;
    QDate DataInicial = QDate::currentDate().addDays(-30);
    QDate DataFinal = QDate::currentDate();
    QList<bool> Situacoes;
    bool TodosEmpenhos = true;
    QString Empenho;
};

// The order query's data: the orders that are not cancelled and have items, under the filters and the
// seller restriction, and the items of the current order. TOTALPEDIDO counts value times quantity of
// the items whose interest is not lost.
class TdmConsultaPedidoVenda : public QObject {
    Q_OBJECT
public:
    explicit TdmConsultaPedidoVenda(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});
    void Pesquisa(const TFiltroConsultaPedido& Filtro);
    // "Período: dd/MM/yyyy a dd/MM/yyyy".
    static QString TextoPeriodo(const QDate& Inicio, const QDate& Fim);
    // The report "ConsultaPedidoVenda" over both lists: previewed, or written to the PDF file given.
    void Imprime(const TFiltroConsultaPedido& Filtro, const QString& ArquivoPdf = {});

    corvane::db::Query* qryPedidos;
    corvane::db::Query* qryItens;

private:
    QSqlDatabase m_db;
};

// The stock queries' CONDICAO for the chosen filters (0 or less: "Todos").
QString CondicaoEstoque(int CodTipoEquip, int CodMarca, int CodModelo, int CodVersao);

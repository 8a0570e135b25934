#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace corvane::db {
class Query;
}

// What decides the locks of a purchase order.
struct TSituacaoOC {
    QString Status;           // AT, EV, RC, CA
    bool Faturada = false;    // a live (not cancelled) incoming invoice points at it
    bool ServeSC = false;     // it serves a purchase request
    bool ServePedido = false; // its request serves a sales order
};

enum class TOperacaoOC {
    EditarCabecalho,
    AlterarFornecedor,
    AlterarEmpresa,
    AlterarCliente,
    IncluirItem,
    EditarItem,
    ExcluirItem,
    AlterarModeloItem, // model or version of an item
};

// The refusal of an operation on an order in a situation; empty when it is allowed. itemServeSC: the
// item concerned serves a purchase-request item.
QString RecusaOC(const TSituacaoOC& situacao, TOperacaoOC operacao, bool itemServeSC = false);

// The purchase orders and their items: the screen's datasets and the rules of their locks, checks and
// new rows. Refusals go through the Mensagens interface and abort the step they happen in.
class TdmOrdensCompra : public QObject {
    Q_OBJECT
public:
    explicit TdmOrdensCompra(QSqlDatabase db, QObject* parent = nullptr);

    static const QString MsgFinalizada;

    // The current order's situation (the invoice and the sales order read from the database).
    TSituacaoOC Situacao() const;
    // The order's live invoice (1 or more), 0 when none.
    int OCVinculadaNF(int codOC) const;
    // The sales order the order's request serves, 0 when none.
    int OCVinculadaPedido(int codOC) const;

    // Shows the refusal and returns true when the operation is refused for the current order.
    bool Recusa(TOperacaoOC operacao) const;
    // The items follow the order: read-only while it is finished or invoiced; the contacts and customers
    // lists follow its supplier and billing company.
    void AposRolar();
    void EmpresaFaturamentoAlterada();
    void FornecedorAlterado();

    // Steps of the base form.
    void ValidaPrincipal();
    void AposInserirItem();
    void AntesEditarItem();
    void ValidaItem();
    // Model picker and version lookup: false (after the refusal) when the current item may not change.
    bool PodeAlterarModeloItem();
    void DefineModeloItem(qint64 id, const QString& modelo, const QString& marca);
    void DefineVersaoItem(int codVersao, const QString& versao);
    // The supplier chosen with the register's picker (the order put into edit when browsing).
    void DefineFornecedor(int codFornecedor);

    struct TContato {
        QString Nome, Fone, Email;
    };
    // "  Ver info do contato": the current order's contact, or nothing after the refusal.
    std::optional<TContato> ContatoDaOrdem();
    // "Abrir entrada de nota fiscal": false after the refusal (editing, no right, no items, no supplier
    // or no payment terms).
    bool PodeLancarNF(bool habilitaEntradaNF);

    corvane::db::Query* qryOC;
    corvane::db::Query* qryItensOC;
    corvane::db::Query* qryFornec;
    corvane::db::Query* qryContatosFornec;
    corvane::db::Query* qryClientes;
    corvane::db::Query* qryEmpresas;
    corvane::db::Query* qryCondPgto;
    corvane::db::Query* qryAux;

private:
    void abreClientes(const QVariant& empresa);
    void abreContatos(const QVariant& fornecedor);
    QSqlDatabase fDb;
};

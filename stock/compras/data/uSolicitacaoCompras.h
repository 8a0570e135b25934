#pragma once

#include "uVincularSCOC.h"

#include <QObject>
#include <QSqlDatabase>
#include <functional>

class ProcedimentosEstoque;

namespace corvane::db {
class Query;
}

// The purchase requests and their items: the screen's datasets, the editing rules and the actions
// "Cancelar S.C.", "Cancelar Item S.C." and "Gerar O.C.". Questions and refusals go through the
// Mensagens interface; a refusal inside a dataset step aborts the step.
class TdmSolicitacaoCompras : public QObject {
    Q_OBJECT
public:
    explicit TdmSolicitacaoCompras(QSqlDatabase db, QObject* parent = nullptr);

    // The path of "Gerar O.C." for the number of items that count (those not cancelled).
    enum class TCaminhoOC { Nenhum, UmItem, VariosItens };
    static TCaminhoOC CaminhoGerarOC(int itensQueContam);

    // The request's items that count for "Gerar O.C." and for a link: every item not cancelled, in
    // item order, with the request's customer and company.
    struct TItensSC {
        int CodSC = 0;
        int CodCli = 0;
        int CodEmp = 0;
        QList<TItemVinculo> Itens;
    };
    TItensSC ItensQueContam(int codSC);

    // Shows the link dialog over the prepared orders; true with the chosen order and order item.
    using EscolheOC = std::function<bool(TdmVincularSCOC& vinculo, int& codOC, int& itemOC)>;
    // Opens the purchase-order screen on an order.
    using AbreOC = std::function<void(int codOC)>;

    bool EmAberto() const;
    bool VinculadaPedido() const;
    bool ItemVinculadoPedido() const;
    bool ItensEmEdicao() const;
    // Whether "Cancelar Item S.C." applies to the current item.
    bool PodeCancelarItem() const;

    void CancelarSC();
    void CancelarItemSC();
    void GerarOC(const EscolheOC& escolhe, const AbreOC& abre);

    // Rules the form runs at its steps (they show the refusal and throw Abort).
    void ValidaPrincipal();
    void AposInserirItem();
    void AntesEditarItem();
    bool ItemValido();
    // Checks before the model picker or the version lookup changes the current item: false (after the
    // refusal) when the item may not change; cancels the item's edit for a closed request.
    bool PodeAlterarModeloItem();
    // The model or version chosen for the current item (put into edit when browsing).
    void DefineModeloItem(qint64 id, const QString& modelo, int idMarca, const QString& marca);
    void DefineVersaoItem(int codVersao, const QString& versao);
    // Lists filtered by the company and the seller being edited; back to the request's own after a
    // cancel.
    void EmpresaEscolhida();
    void VendedorEscolhido();
    void RestauraListas();

    corvane::db::Query* qrySolicitacoes;
    corvane::db::Query* qryItensSC;
    corvane::db::Query* qryEmpresas;
    corvane::db::Query* qryVendedores;
    corvane::db::Query* qryClientes;
    corvane::db::Query* qryAux;
    ProcedimentosEstoque* spCtrlSC;

    static const QString MsgSCEmEdicao;
    static const QString MsgItensEmEdicao;
    static const QString MsgNaoAberta;
    static const QString MsgItemVinculado;
    static const QString MsgItemCancelado;
    static const QString MsgVinculadaPedido;

private:
    void abreVendedores(const QVariant& empresa);
    void abreClientes(const QVariant& vendedor);
    bool recusaEmEdicao(const QString& msgSC, const QString& msgItens) const;
    void atualiza();
    int codSC() const;

    QSqlDatabase fDb;
};

#pragma once

#include "Dataset.h"

#include <QString>
#include <functional>
#include <optional>

class TdmPedidoVenda;
struct TVersaoEscolhida;

// What the order screen shows: the state of the order and item datasets and of the loaded order.
struct TEstadoTelaPedido {
    corvane::db::DatasetState Pedido = corvane::db::DatasetState::Inactive;
    corvane::db::DatasetState Item = corvane::db::DatasetState::Inactive;
    int CodPedido = 0;          // 0: no number
    QString Status;             // STATUS of the order
    bool Cancelado = false;     // CANCELADO "S"
    bool TemProtocolo = false;
    bool ItemComChave = false;  // the current item has a key
    bool NumeroManual = false;  // PEDIDOVENDAMANUAL
};

// The enabled (and visible) state of the screen's controls.
struct TBotoesTelaPedido {
    bool Novo = false, Editar = false, Gravar = false, Cancelar = false;
    bool CancelarPedido = false;      // "Cancelar Pedido" / "Estornar Cancelamento"
    bool Estornar = false;            // its caption is "Estornar Cancelamento"
    bool AvisoCancelado = false;      // "Pedido Marcado como Cancelado" shown
    bool StatusVisivel = false;
    bool Imprimir = false, Email = false, Protocolo = false;
    bool Cabecalho = false;           // "Data", "Vendedor", "Cliente", "Propriedade"
    bool NumeroEditavel = false;
    bool Grade = false;               // the items grid
    bool ItensSomenteLeitura = false;
    bool ItemNovo = false, ItemEditar = false, ItemExcluir = false, ItemGravar = false, ItemCancelar = false;
    bool operator==(const TBotoesTelaPedido&) const = default;
};

TBotoesTelaPedido EstadoBotoesPedido(const TEstadoTelaPedido& e);

// Whether the rule REGRABLOQUEIOPV blocks a customer whose registration is pending: "2" always,
// "0" a prospect (CLIENTEEFET "N"), "1" a customer ("S"), anything else never.
bool RegraBloqueiaCliente(const QString& Regra, const QString& ClienteEfetivo);

// The order screen's routines on its sales-order module: each checks its refusals in order (a
// box each), asks before it writes, writes in one short transaction and reloads what it changed.
// The protocol module is reached through two hooks, so that the routine runs in the caller's
// transaction whatever module opens protocols.
class TRegrasPedidoDeVenda {
public:
    struct TProtocolos {
        // A protocol for the order; its key.
        std::function<int(int CodPedido)> NovoProtocolo;
        // The protocol's first occurrence.
        std::function<void(int CodProtocolo, const QString& Descricao, int Status, const QDate& Previsao)>
            NovaOcorrencia;
    };

    explicit TRegrasPedidoDeVenda(TdmPedidoVenda& dm);

    TEstadoTelaPedido Estado() const;

    // "Editar pedido atual": refused for a closed or neutral order.
    bool EditarPedido();
    // "Gravar informações" of the order in a transaction; a new order is read back.
    bool GravarPedido();
    void CancelarEdicao();

    // The series/version button: nullopt after the refusal box, else the item's model.
    std::optional<qint64> PodeAlterarSerie();
    void AlteraSerie(const TVersaoEscolhida& Versao);

    // A new item from an open interest of the order's customer with the chosen version, left in
    // insert for the user to complete.
    void NovoItem(int CodInteresse, const TVersaoEscolhida& Versao);
    // "Gravar informações" of the item in a transaction; the items are read back.
    bool GravarItem();
    // "Excluir item selecionado".
    bool ExcluirItem();

    // The address buttons.
    bool UsarEnderecoCliente();
    bool UsarEnderecoPropriedade();

    // Closing the screen: false keeps it open (a numbered order without items and not cancelled
    // is offered for cancellation first).
    bool PodeFechar();

    // The order and its items read again (after a register changed what they show).
    void Recarrega() { recarrega(); }

    // "Gerar protocolo PDPV": closes the sale. True when a protocol was opened.
    bool GerarProtocolo(const TProtocolos& Protocolos);

private:
    QString campo(const char* nome) const;
    int codPedido() const;
    int quantidadeItens() const;
    bool copiaEndereco(const QString& Pergunta, const QString& Sql, const QVariant& Chave);
    void recarrega(bool FiltrarConcluido = false);

    TdmPedidoVenda& fDm;
};

// The protocol module's NovoProtocolo and NovaOcorrenciaProtocolo (not automatic).
TRegrasPedidoDeVenda::TProtocolos ProtocolosDoPedido(TdmPedidoVenda& Pedidos);

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace corvane::db {
class Query;
}
class TdmProtocolos;

// What the user chose in the answer dialog.
struct TDadosResposta {
    int CodStatus = 0;      // the status chosen (its ID)
    QDate Previsao;
    QString Observacoes;
    QVariant MotivoPerda;   // CODMOTPERDA of a rejection
};

// An order item ticked in the item picker, with the text it was shown with.
struct TItemMarcado {
    int CodItemPedido = 0;
    QString Texto;
};

// The windows the answer opens; the main client registers its own, tests theirs.
struct TTelasResposta {
    // "Selecionar ítens do pedido de venda" over the order's items (those with negotiation status
    // "A" are offered); the ticked ones, nullopt when it was not confirmed.
    std::function<std::optional<QList<TItemMarcado>>(corvane::db::Query& Itens)> SelecionaItens;
    // The new-visit form for today, the customer and the seller.
    std::function<void(int CodCli, int CodVendedor)> NovaVisita;
    // Sends the notice at once from the no-reply account; true when it went out.
    std::function<bool(const QString& Para, const QString& Assunto, const QString& CorpoHtml)> EnviaEmail;
};
void DefineTelasResposta(const TTelasResposta& telas);
const TTelasResposta& TelasResposta();

// The conclusion an answer gives the order and its items: "F" approved (P, A), "C" rejected (G, T),
// empty otherwise.
QString StatusVendaDoConcluido(const QString& Concluido);

// The notice to the seller: every text from the database escaped for HTML.
struct TAvisoVendedor {
    QString NomeVendedor;
    int CodPedido = 0;
    QDate DataPedido;
    QString Status;
    int CodCli = 0;
    QString NomeCli, Fone, Celular, Email;
};
QString CorpoAvisoVendedor(const TAvisoVendedor& Aviso);
inline constexpr int TamanhoObservacao = 2500; // DESCRICAO of an occurrence

// Answers the current protocol of the module's list with the status chosen: the occurrence, and
// for conclusive statuses the items and the order, with the order's protocol status, in one
// transaction; then the follow-up visit and the seller's notice. True when the answer was written;
// false (after its message) when it was refused or failed, with nothing written.
bool RespondeProtocolo(TdmProtocolos& Protocolos, const TDadosResposta& Dados);

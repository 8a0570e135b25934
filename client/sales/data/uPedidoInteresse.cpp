/*
 * Turns one open purchase interest into a sales order with one item. What depends on the user or
 * on other modules comes first: the series check, the version choice and, with manual numbering,
 * the number. Only then does a transaction open, lock the interest through
 * InteresseDisponivelParaPedido and write order and item together. An exception before the commit
 * leaves neither, and each early exit gives 0.
 */
#include "uPedidoInteresse.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "Statement.h"
#include "Transaction.h"
#include "uDMConexoes.h"
#include "uDmAgenda.h"
#include "uDmPedidoVenda.h"

#include <memory>

// Needs an open transaction on conexao: the row lock lasts only until that transaction ends, and
// the answer holds only as long as the lock. A missing row gives false. Example: state "A" with
// ATIVO 1 and no order item gives true, while a NULL ATIVO reads as 0 and gives false.
bool InteresseDisponivelParaPedido(const QSqlDatabase& conexao, int CodInteresse)
{
    const auto linha = corvane::db::rowsSql(
        conexao,
        QStringLiteral("SELECT SATATUSNEGOCIACAO, ATIVO FROM TABCLIEQUIPINTERESSE WHERE CODIGO = :C FOR UPDATE"),
        {{QStringLiteral("C"), CodInteresse}});
    if (linha.isEmpty() || linha.first().value(0).toString() != u"A" || linha.first().value(1).toInt() != 1)
        return false;
    // Asked only once the lock is held, so a competing call that locked the interest first has
    // already ended. Items with a NULL CODPEDIDO do not count.
    return !corvane::db::scalarSql(conexao,
                                   QStringLiteral("SELECT 1 FROM TABPEDIDOVENDAITEM WHERE CODINTERESSE = :C "
                                                  "AND CODPEDIDO IS NOT NULL LIMIT 1"),
                                   {{QStringLiteral("C"), CodInteresse}})
                .isValid();
}

int CriaPedidoDeInteresse(const TInteressePedido& Interesse, const QSqlDatabase& conexao)
{
    const QSqlDatabase db = conexao.isValid() ? conexao : dmConexoes->MyConnection1();
    const QString tela = QStringLiteral("Agenda");
    const QString processo = QStringLiteral("Criação de pedido de venda à partir de interesse");
    try {
        {
            // Owns the agenda module only when the application has none open; the inner block
            // frees it before the user is asked for a version.
            std::unique_ptr<TdmAgenda> propria;
            TdmAgenda* agenda = dmAgenda;
            if (!agenda) {
                propria = std::make_unique<TdmAgenda>(nullptr, db);
                agenda = propria.get();
            }
            if (!agenda->possuiSerie(Interesse.CodModelo)) {
                Informa(QStringLiteral("Não é possível gerar um pedido. Interesse de compra está sem série."));
                return 0;
            }
        }
        // the user chooses before anything is locked
        const auto& seleciona = TelasPedidoVenda().SelecionaVersao;
        const std::optional<TVersaoEscolhida> versao = seleciona ? seleciona(Interesse.CodModelo) : std::nullopt;
        // A missing hook and a cancelled choice both arrive here as an empty version, and the
        // handler below shows the text as a warning.
        if (!versao)
            throw RIZAVADOVuveduduz(QStringLiteral("A criação do pedido de venda foi cancelada pois não foi escolhida "
                                                   "uma versão para o modelo correspondente ao interesse de compra."));
        // a module of its own: an open order form keeps its one
        TdmPedidoVenda modulo(nullptr, db);
        // Stays 0 unless numbering is manual; in manual mode a 0 means that no number was
        // obtained, and nothing is created.
        int numero = 0;
        if (modulo.PedidoVendaManual()) {
            numero = modulo.GeraNumeroPedidoManual();
            if (numero == 0)
                return 0;
        }
        corvane::db::Transaction t(db);
        if (!InteresseDisponivelParaPedido(db, Interesse.Codigo))
            throw RIZAVADOVuveduduz(QStringLiteral("O interesse de compra já possui pedido de venda ou não está mais "
                                                   "em aberto."));
        const int pedido =
            modulo.NovoPedidoNumerado(Interesse.CodCli, Interesse.CodVendedor, Interesse.TipoAquisicao,
                                      Interesse.Observacao, numero);
        if (pedido > 0)
            modulo.NovoItemPedido(pedido, Interesse.Codigo, Interesse.CodModelo, Interesse.Ano, Interesse.Valor, *versao);
        t.commit();
        return pedido;
    } catch (const RIZAVADOVuveduduz& e) {
        // A refusal is shown as a warning, an Abort ends without a box, and other exceptions are
        // reported with the screen and process names; all three reach the return of 0.
        Aviso(e.Message());
    } catch (const corvane::db::Abort&) {
    } catch (const std::exception& e) {
        MostraErroProcesso(tela, processo, QString::fromUtf8(e.what()));
    }
    return 0;
}

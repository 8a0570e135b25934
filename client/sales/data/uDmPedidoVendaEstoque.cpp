// The links of a sales-order item to purchase requests and stock units.

#include "uDmPedidoVenda.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "ProcedimentosEstoque.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "UConfiguracoesPar.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"
#include "uDmEnviaEmail.h"

namespace {

// Line break for texts shown by Confirma; other messages below write the same "\r" straight into
// their literals.
const QString CR = QStringLiteral("\r");

} // namespace

// Corpo signals failure by throwing; a normal return commits. The callers below do their reload
// and success message after this has returned, so the user is told of a link that is already
// stored.
bool TdmPedidoVenda::executaVinculo(const QString& Titulo, const std::function<void()>& Corpo)
{
    try {
        // Declared inside the try block, so it is destroyed during unwinding, before a handler
        // runs. The rollback has therefore happened by the time ErroExcecao shows its message, and
        // no transaction of this method stays open while the user reads it.
        corvane::db::Transaction t(m_db);
        Corpo();
        t.commit();
        // Reached when the commit itself has not thrown; a commit that fails lands in the handlers
        // like a failure of Corpo.
        return true;
    } catch (const corvane::db::Abort&) {
        // No message here: the bodies below throw Abort when NovaChave returns no key, and
        // NovaChave has already shown its warning.
        return false;
    } catch (const std::exception& e) {
        ErroExcecao(Titulo, e);
        return false;
    }
}

// Looks the request item up by the order item's key. If several rows carry that key, the lowest
// request-item code is taken, so repeated calls give the same answer. Without a row the defaults
// remain, code 0 and an empty status, which callers can compare without a separate check.
TSituacaoSC TdmPedidoVenda::getStatusItemSC(int PCodItemPedido)
{
    TSituacaoSC s;
    const auto linha = corvane::db::rowsSql(m_db,
                                            QStringLiteral("SELECT CODITENSOLICITACAOCOMPRAS, STATUS FROM "
                                                           "TABESTITENSSOLICITACAOCOMPRAS WHERE CODITEMPEDIDO = "
                                                           ":CODITEMPEDIDO ORDER BY CODITENSOLICITACAOCOMPRAS LIMIT 1"),
                                            {{QStringLiteral("CODITEMPEDIDO"), PCodItemPedido}});
    if (!linha.isEmpty()) {
        s.CodItemSC = linha.first().value(0).toInt();
        s.StatusItem = linha.first().value(1).toString();
    }
    return s;
}

// nome is a TConfigNome value passed as int. The switch is read for the logged-in user,
// gCodUsuario.
bool TdmPedidoVenda::configuracaoUsuario(int nome)
{
    try {
        TConfiguracao cfg;
        return cfg.getConfigBoolean(TConfigNome(nome), gCodUsuario);
    } catch (const std::exception&) {
        // A setting that can't be read counts as switched off: the action it governs is withheld
        // and the caller's menu still gets built.
        return false;
    }
}

// Gathers the state and leaves the decision to AcoesEstoqueItem, which works on plain values and
// needs no dataset. Without a current item the result has all its actions off.
TAcoesEstoque TdmPedidoVenda::AcoesEstoqueItemAtual()
{
    if (!itemAtual())
        return {};
    TEstadoItemEstoque e;
    e.ControlaEstoque = gControlaEstoque;
    e.StatusPedido = qryPedido->field(QStringLiteral("STATUS")).asString();
    e.StatusInteresse = qryItem->field(QStringLiteral("SATATUSNEGOCIACAO")).asString();
    // Links are stored as codes, and 0 counts as no link, both here and for the purchase request
    // below.
    e.TemProduto = qryItem->field(QStringLiteral("CODPRODUTO")).asInt() != 0;
    e.TemSC = qryItem->field(QStringLiteral("codSolicitacaoCompras")).asInt() != 0;
    e.CriaSC = configuracaoUsuario(tcnESTCRIASCPV);
    e.VinculaSC = configuracaoUsuario(tcnESTVINCSCPV);
    e.VinculaProduto = configuracaoUsuario(tcnESTVINCPROPV);
    return AcoesEstoqueItem(e);
}

// Two sources feed the colour: a terminal asks the offline stock table, while an online client
// uses the columns already loaded in qryItem and runs no extra query.
TCorItem TdmPedidoVenda::CorItemAtual()
{
    if (!itemAtual())
        return TCorItem::Nenhuma;
    const QString interesse = qryItem->field(QStringLiteral("SATATUSNEGOCIACAO")).asString();
    if (dmConexoes && dmConexoes->isTerminal()) {
        const auto linha = corvane::db::rowsSql(
            m_db,
            QStringLiteral("SELECT IFNULL(CODPRODUTO, 0), IFNULL(CODORDCOMPRA, 0), IFNULL(CODSOLCOMPRA, 0) "
                           "FROM TABESTESTOQUEOFFLINE WHERE CODITEMPEDIDO = :I LIMIT 1"),
            {{QStringLiteral("I"), qryItem->field(QStringLiteral("CODITEMPEDIDO")).value()}});
        // Stays empty when the item has no offline row, which CorItemTerminal can tell apart from
        // a row whose codes are all 0. The values fill the struct by position, so the SELECT order
        // must match its fields: a row (NULL, 7, 3) becomes CodProduto 0, CodOrdCompra 7,
        // CodSolCompra 3.
        std::optional<TLinhaEstoqueOffline> l;
        if (!linha.isEmpty())
            l = TLinhaEstoqueOffline{linha.first().value(0).toInt(), linha.first().value(1).toInt(),
                                     linha.first().value(2).toInt()};
        return CorItemTerminal(gControlaEstoque, l, interesse);
    }
    return CorItemOnline(gControlaEstoque, qryItem->field(QStringLiteral("CODPRODUTO")).asInt() != 0,
                         qryItem->field(QStringLiteral("STATUSITEMSC")).asString(), interesse);
}

void TdmPedidoVenda::criarSolicitacaoCompra()
{
    if (!itemAtual())
        return;
    if (!Confirma(QStringLiteral("Confirma Solicitação de Compras para o item selecionado?")))
        return;
    // Copied before the transaction, because the same key is needed afterwards to reload the item.
    const int item = qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt();
    if (!executaVinculo(QStringLiteral("Geração de Solicitação de Compras"), [&] {
        // Both keys, for the request and for its item, are drawn before the procedure is called.
        // If either is missing, the Abort ends the operation with nothing written by CriaSCPeloPv.
        const std::optional<qint64> sc = NovaChave(QStringLiteral("TABESTSOLICITACAOCOMPRAS"),
                                               QStringLiteral("CODSOLICITACAOCOMPRAS"));
        if (!sc)
            throw corvane::db::Abort();
        const std::optional<qint64> itemSc = NovaChave(QStringLiteral("TABESTITENSSOLICITACAOCOMPRAS"),
                                                   QStringLiteral("CODITENSOLICITACAOCOMPRAS"));
        if (!itemSc)
            throw corvane::db::Abort();
        Procedimentos->CriaSCPeloPv(codPedidoAtual(), codEmpPedido(), item, int(*sc), int(*itemSc));
    })) {
        return;
    }
    recarregaItem(item);
    Informa(QStringLiteral("Solicitação de Compras gerada com sucesso! Verifique e altere, se necessário: \r"
                           "- Data previsão de entrega do item; \r- Vincular Versão/Série do modelo nos itens da SC"));
}

// Reads the model and version from the current row of qryItem without checking that there is one,
// so the caller does that first, as vincularSC does. The query is closed before its parameters
// change and is left open for the caller to test and show.
void TdmPedidoVenda::AbreSolicitacoesDisponiveis()
{
    qrySelecionaSC->close();
    qrySelecionaSC->param(QStringLiteral("CODMODELO")).setValue(qryItem->field(QStringLiteral("CODMODELO")).value());
    qrySelecionaSC->param(QStringLiteral("CODMODVERSAO")).setValue(qryItem->field(QStringLiteral("CODMODVERSAO")).value());
    qrySelecionaSC->open();
}

void TdmPedidoVenda::vincularSC()
{
    if (!itemAtual())
        return;
    AbreSolicitacoesDisponiveis();
    if (qrySelecionaSC->isEmpty()) {
        Informa(QStringLiteral("Não existem Solicitações de Compra para o item selecionado."));
        return;
    }
    // A screen that was never registered is treated like one closed without a choice. The first
    // test also keeps an empty std::function from being called, which would throw.
    if (!TelasPedidoVenda().SelecionaSC || !TelasPedidoVenda().SelecionaSC(*qrySelecionaSC))
        return;
    // The selection screen leaves the cursor on the chosen row, so both codes are taken from it
    // now, before anything can move or reopen the query.
    const int sc = qrySelecionaSC->field(QStringLiteral("codSolicitacaoCompras")).asInt();
    const int itemSc = qrySelecionaSC->field(QStringLiteral("coditenSolicitacaoCompras")).asInt();
    if (!Confirma(QStringLiteral("Deseja vincular a solicitação de compra nº ") + QString::number(sc) +
                  QStringLiteral(" ao item de pedido selecionado?")))
        return;
    const int item = qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt();
    if (!executaVinculo(QStringLiteral("Remoção de vínculo de ítem de pedido e SC"), [&] {
        ProcedimentosEstoque::Vinculo v;
        // The operation code tells LinkPedidoEstoque what to do: "VS" here to link a request, "DS"
        // to unlink it, "VP" to link a product and "DP" to unlink it.
        v.Operacao = QStringLiteral("VS");
        v.CodUsu = gCodUsuario;
        v.CodSC = sc;
        v.CodItemSC = itemSc;
        v.CodPedido = codPedidoAtual();
        v.CodItemPed = item;
        v.CodEmp = qryPedido->field(QStringLiteral("CODEMP")).value();
        v.CodVendedor = qryPedido->field(QStringLiteral("CODVENDEDOR")).value();
        v.CodCli = qryPedido->field(QStringLiteral("CODCLI")).value();
        Procedimentos->LinkPedidoEstoque(v);
    })) {
        return;
    }
    // The whole order is reloaded, not just the item, so that the datasets show what the procedure
    // stored.
    recarregaPedido();
    Informa(QStringLiteral("Solicitação de compras vinculada com sucesso"));
}

// Chooses between unlinking the whole order and unlinking just the current item. The subquery
// gives, for each order item, its lowest request item within request sc, or NULL when that request
// doesn't serve it.
void TdmPedidoVenda::desvincularSC()
{
    if (!itemAtual())
        return;
    const int pedido = codPedidoAtual();
    const int sc = qryItem->field(QStringLiteral("codSolicitacaoCompras")).asInt();
    // all of the order's items served by this very request
    const auto itens = corvane::db::rowsSql(
        m_db,
        QStringLiteral("SELECT P.CODITEMPEDIDO, (SELECT MIN(I.coditenSolicitacaoCompras) FROM "
                       "TABESTITENSSOLICITACAOCOMPRAS I WHERE I.CODITEMPEDIDO = P.CODITEMPEDIDO AND "
                       "I.codSolicitacaoCompras = :S) FROM TABPEDIDOVENDAITEM P WHERE P.CODPEDIDO = :P "
                       "ORDER BY P.CODITEMPEDIDO"),
        {{QStringLiteral("S"), sc}, {QStringLiteral("P"), pedido}});
    // The bulk path needs at least two items, each with a request item. Items 10 and 11 with 500
    // and 501 qualify; with 500 and NULL, or with item 10 alone, the current item is handled by
    // desvincularIndividual.
    bool todos = itens.size() >= 2;
    for (const QVariantList& l : itens)
        if (l.value(1).isNull())
            todos = false;
    if (!todos) {
        desvincularIndividual();
        return;
    }
    if (!Confirma(QStringLiteral("Todos os itens do pedido estão vinculados com a Solicitação de Compras ") +
                  QString::number(sc) + QStringLiteral(". ") +
                  QStringLiteral("Desse modo, todos os itens serão desvinculados.") + CR + QStringLiteral("Deseja continuar?")))
        return;
    // Answering no here still unlinks; it just leaves the request uncancelled. Both questions come
    // before the transaction, so it isn't held open while the user decides.
    const bool cancela = Confirma(QStringLiteral("Deseja cancelar também a Solicitação de Compras?"));
    if (!executaVinculo(QStringLiteral("Remoção de vínculo de todos os itens de pedido e SC"), [&] {
        // One transaction covers the loop: if the third item fails, the first two are linked again
        // as before.
        for (const QVariantList& l : itens) {
            ProcedimentosEstoque::Vinculo v;
            v.Operacao = QStringLiteral("DS");
            v.CodUsu = gCodUsuario;
            v.CodSC = sc;
            v.CodPedido = pedido;
            v.CodItemPed = l.value(0);
            Procedimentos->LinkPedidoEstoque(v);
            // Runs after the unlink of the same item and uses the request-item code read
            // beforehand, since that code was found through the very link being removed.
            if (cancela)
                Procedimentos->CtrlSolicitacaoCompras(sc, QStringLiteral("CI"), l.value(1), gCodUsuario);
        }
    })) {
        return;
    }
    recarregaPedido();
}

// Doesn't check for a current item itself; desvincularSC has done so before calling it, and a
// direct caller must do the same.
void TdmPedidoVenda::desvincularIndividual()
{
    const int item = qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt();
    const int sc = qryItem->field(QStringLiteral("codSolicitacaoCompras")).asInt();
    // Read before the unlink, because the lookup goes by the order item's key held in the request
    // item.
    const TSituacaoSC situacao = getStatusItemSC(item);
    if (!Confirma(QStringLiteral("Deseja desvincular o ítem selecionado da solicitação de compras nº ") +
                  QString::number(sc) + QStringLiteral("?")))
        return;
    // The second question is asked just for status "AB". With another status, or the empty one of
    // an item without a request row, the && stops early, cancela is false and the item is merely
    // unlinked.
    const bool cancela = situacao.StatusItem == u"AB" &&
                         Confirma(QStringLiteral("Deseja também cancelar o item da Solicitação de Compras?\rCaso este "
                                                 "seja o único item da Solicitação, a mesma também será cancelada"));
    if (!executaVinculo(QStringLiteral("Remoção de vínculo de ítem de pedido e SC"), [&] {
        ProcedimentosEstoque::Vinculo v;
        v.Operacao = QStringLiteral("DS");
        v.CodUsu = gCodUsuario;
        v.CodSC = sc;
        v.CodPedido = codPedidoAtual();
        v.CodItemPed = item;
        Procedimentos->LinkPedidoEstoque(v);
        if (cancela)
            Procedimentos->CtrlSolicitacaoCompras(sc, QStringLiteral("CI"), situacao.CodItemSC, gCodUsuario);
    })) {
        return;
    }
    recarregaPedido();
}

// Opens no transaction and catches nothing, so the caller must provide both; vincularProduto does
// it through executaVinculo.
void TdmPedidoVenda::vinculaProduto(int CodProduto, bool AtualizaLocalizacao)
{
    ProcedimentosEstoque::Vinculo v;
    v.Operacao = QStringLiteral("VP");
    v.CodUsu = gCodUsuario;
    v.CodPedido = codPedidoAtual();
    v.CodItemPed = qryItem->field(QStringLiteral("CODITEMPEDIDO")).value();
    v.CodProduto = CodProduto;
    v.Qtd = qryItem->field(QStringLiteral("QUANTIDADE")).value();
    v.CodEmp = qryPedido->field(QStringLiteral("CODEMP")).value();
    Procedimentos->LinkPedidoEstoque(v);
    // Comes after the reservation on purpose: if LinkPedidoEstoque raises because the unit was
    // taken, the location isn't touched. The new physical location is the order's CODEMP, the same
    // value sent with the link.
    if (AtualizaLocalizacao)
        corvane::db::execSql(m_db, QStringLiteral("UPDATE TABESTPRODUTOS SET CODEMPFISICO = :E WHERE codproduto = :P"),
                             {{QStringLiteral("E"), v.CodEmp}, {QStringLiteral("P"), CodProduto}});
}

void TdmPedidoVenda::vincularProduto()
{
    if (!itemAtual())
        return;
    qryBuscaProduto->close();
    qryBuscaProduto->param(QStringLiteral("CODMODELO")).setValue(qryItem->field(QStringLiteral("CODMODELO")).value());
    qryBuscaProduto->param(QStringLiteral("CODMODVERSAO")).setValue(qryItem->field(QStringLiteral("CODMODVERSAO")).value());
    qryBuscaProduto->open();
    // The last test covers a screen that reports a choice over an empty list, where there would be
    // no row to read CODIGO from.
    if (!TelasPedidoVenda().SelecionaProduto || !TelasPedidoVenda().SelecionaProduto(*qryBuscaProduto) || qryBuscaProduto->isEmpty())
        return;
    const int produto = qryBuscaProduto->field(QStringLiteral("CODIGO")).asInt();
    // asked first, so that the location moves with the reservation
    const bool local = Confirma(QStringLiteral("Deseja atualizar também a localização física do produto?"));
    const int item = qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt();
    if (!executaVinculo(QStringLiteral("Vínculo de produto à item de pedido de venda"), [&] {
        vinculaProduto(produto, local);
    })) {
        // Reloaded on failure too: another user may have changed the stock meanwhile, and the item
        // should show what is stored now.
        recarregaItem(item);
        return;
    }
    recarregaItem(item);
    Informa(QStringLiteral("Produto vinculado com sucesso!"));
}

void TdmPedidoVenda::desvincularProduto()
{
    if (!itemAtual())
        return;
    if (!Confirma(QStringLiteral("Este processo desvinculará o Produto, Solicitação e Ordem de compra deste ítem do "
                                 "pedido. Deseja continuar?")))
        return;
    const int item = qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt();
    // Fetched before the transaction and passed on as the request item; its code is 0 when the
    // item has no request.
    const TSituacaoSC situacao = getStatusItemSC(item);
    if (!executaVinculo(QStringLiteral("Remoção de vínculo de ítem de pedido e SC"), [&] {
        // The procedure receives a key for the offline stock table, so one is drawn first; without
        // it, the Abort ends the operation before any link is removed.
        const std::optional<qint64> off = NovaChave(QStringLiteral("TABESTESTOQUEOFFLINE"), QStringLiteral("CODESTOFF"));
        if (!off)
            throw corvane::db::Abort();
        ProcedimentosEstoque::Vinculo v;
        // A single call carries the product, the request and its item, matching the question
        // above, which announces that all these links go together.
        v.Operacao = QStringLiteral("DP");
        v.CodUsu = gCodUsuario;
        v.CodSC = qryItem->field(QStringLiteral("codSolicitacaoCompras")).asInt();
        v.CodItemSC = situacao.CodItemSC;
        v.CodPedido = codPedidoAtual();
        v.CodItemPed = item;
        v.CodProduto = qryItem->field(QStringLiteral("CODPRODUTO")).value();
        v.Qtd = qryItem->field(QStringLiteral("QUANTIDADE")).value();
        v.CodEmp = qryPedido->field(QStringLiteral("CODEMP")).value();
        v.CodOffline = *off;
        Procedimentos->LinkPedidoEstoque(v);
    })) {
        return;
    }
    recarregaPedido();
    Informa(QStringLiteral("Produto desvinculado com sucesso"));
}

// Changes nothing. An item that already has a product gets a message in place of the purchasing
// screen.
void TdmPedidoVenda::mostraPosicaoItemEstoque()
{
    if (!itemAtual())
        return;
    if (qryItem->field(QStringLiteral("CODPRODUTO")).asInt() != 0) {
        Informa(QStringLiteral("Produto já vinculado ao ítem do pedido de venda"));
        return;
    }
    // qryPosicaoItem is handed over without being opened or given parameters here; the order and
    // item codes travel with it for the screen to use.
    if (TelasPedidoVenda().MostraPosicaoItem)
        TelasPedidoVenda().MostraPosicaoItem(*qryPosicaoItem, codPedidoAtual(), qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt());
}

void TdmPedidoVenda::EmailDesvincular()
{
    if (!itemAtual())
        return;
    TdmEnviaEmail envio(nullptr, m_db);
    TEmailPedido email;
    // Has to come before the body is built, because the lines below quote the name and address it
    // fills in. CodCli stays 0, so the composer takes the recipient from these two fields.
    envio.getUsuarioEmail(gCodUsuario, email.NomePara, email.EmailPara);
    email.Assunto = QStringLiteral("[Corvane] Solicitação para desvincular item de pedido!");
    // CorpoHtml is left empty, which makes the composer use these plain lines; each list entry is
    // one line and an empty QString is a blank one.
    email.CorpoTexto = {QStringLiteral("<<< Esta é uma mensagem automática, favor não responder >>>"),
                        QString(),
                        QStringLiteral("Prezado (a)(s),"),
                        QStringLiteral("Um usuário do Corvane solicita desvincular do estoque um item do pedido de venda."),
                        QString(),
                        QStringLiteral("Nome do usuário: ") + email.NomePara,
                        QStringLiteral("E-mail para contato: ") + email.EmailPara,
                        QString(),
                        QStringLiteral("O pedido a ter o item desvinculado é o ") + QString::number(codPedidoAtual()) +
                            QStringLiteral("."),
                        QStringLiteral("Item para desfazer o vínculo: ") + qryItem->field(QStringLiteral("MODELO")).asString() +
                            QStringLiteral(", Série/Versão: ") + qryItem->field(QStringLiteral("VERSAO")).asString() +
                            QStringLiteral(".")};
    // The message is only prepared here; the user completes and sends it in the composer. The
    // item's links stay as they are.
    if (TelasPedidoVenda().AbreEmail)
        TelasPedidoVenda().AbreEmail(email);
}

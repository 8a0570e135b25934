/*
 * Keeps the purchase requests and their items, guards their changes and turns a request into a
 * purchase order. Handlers and form steps show a notice and throw Abort when a status or a sales
 * order link forbids a change. The cancelling and generating actions refuse while the request or
 * its items are being edited, then call CtrlSolicitacaoCompras inside a transaction and read both
 * datasets again through atualiza. GerarOC offers to link existing open orders before it generates
 * a new one. The company choice narrows the sellers and the seller choice narrows the customers,
 * until a cancelled edit restores the full lists.
 */
#include "uSolicitacaoCompras.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "ProcedimentosEstoque.h"
#include "NovaConsulta.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "VarGlobais.h"

#include <QDateTime>

using namespace corvane::db;

const QString TdmSolicitacaoCompras::MsgSCEmEdicao = QStringLiteral(
    "A Solicitação está em modo de inserção/edição. Salve ou cancele as alterações antes de continuar.\rOperação cancelada.");
const QString TdmSolicitacaoCompras::MsgItensEmEdicao =
    QStringLiteral("Os itens da solicitação estão em modo de inserção/edição. Salve ou cancele as alterações antes de "
                   "continuar.\rOperação cancelada.");
const QString TdmSolicitacaoCompras::MsgNaoAberta =
    QStringLiteral("Solicitações de Compra que não estão em aberto não permitem alterações.");
const QString TdmSolicitacaoCompras::MsgItemVinculado =
    QStringLiteral("Não é possível alterar este item pois ele está vinculado a um item em um pedido de venda.\rPara "
                   "alterar o item é necessário desvincular o item do pedido de venda.");
const QString TdmSolicitacaoCompras::MsgItemCancelado = QStringLiteral("Itens cancelados não permitem alterações.");
const QString TdmSolicitacaoCompras::MsgVinculadaPedido =
    QStringLiteral("Solicitações de Compra vinculadas com pedido de venda não permitem alterações.");

namespace {

const QString kItensEmEdicaoAoEditar = QStringLiteral(
    "Os itens da solicitação estão em edição. Salve ou cancele as alterações antes de continuar.\rOperação cancelada.");

// The header fields a request linked to a sales order keeps, with the refusal of each.
struct TCampoTravado {
    const char* campo;
    // Accented text, so it is read with fromUtf8, while the column names go through fromLatin1.
    const char* aviso;
};
// The order matches the columns of the SELECT in ValidaPrincipal, which pairs the two by index.
const TCampoTravado kTravadosPedido[] = {
    {"CODEMP", "Não é possível alterar a empresa desta solicitação pois ela possui vínculo com pedido de venda.\rPara "
               "alterar a empresa será necessário desfazer o vínculo com o pedido de venda."},
    {"CODVENDEDOR", "Não é possível alterar o vendedor desta solicitação pois ela possui vínculo com pedido de "
                    "venda.\rPara alterar o vendedor será necessário desfazer o vínculo com o pedido de venda."},
    {"codcli", "Não é possível alterar o cliente desta solicitação pois ela possui vínculo com pedido de venda.\rPara "
               "alterar o cliente será necessário desfazer o vínculo com o pedido de venda."},
};

} // namespace

// Builds the queries and hangs on them the rules for new rows, edits and deletions. The items use
// inner joins to models and brands, so an item whose model is missing does not show, while a
// missing version only leaves VERSAO empty. Sellers, customers and companies are opened at once;
// requests and items are not.
TdmSolicitacaoCompras::TdmSolicitacaoCompras(QSqlDatabase db, QObject* parent) : QObject(parent), fDb(db)
{
    qrySolicitacoes = NovaConsulta(
        db, this, "qrySolicitacoes",
        QStringLiteral(
            "SELECT S.codSolicitacaoCompras, S.dataAbertura, S.dataEntregaEstimada, S.status, S.CODEMP, "
            "S.CODVENDEDOR, S.CODUSU, S.codpedido, S.codcli, S.observacoes, E.NOME, C.NOMECLI, "
            "CASE S.status WHEN 'AB' THEN 'EM ABERTO' WHEN 'FI' THEN 'FINALIZADA' WHEN 'CA' THEN 'CANCELADA' "
            "ELSE '' END AS dsc_status "
            "FROM TABESTSOLICITACAOCOMPRAS S INNER JOIN EMPRESA E ON E.CODEMP = S.CODEMP "
            "LEFT JOIN tabcliente C ON C.CODCLI = S.codcli &MACROPESQUISA ORDER BY S.codSolicitacaoCompras"));
    qryItensSC = NovaConsulta(
        db, this, "qryItensSC",
        QStringLiteral(
            "SELECT I.coditenSolicitacaoCompras, I.codSolicitacaoCompras, I.quantidade, I.precoEstimado, I.status, "
            "I.codmodelo, I.custo, I.CODMODVERSAO, I.CODITEMPEDIDO, M.modelo AS DESCMODELO, B.ID AS IDMARCA, "
            "B.MARCA AS DESCMARCA, CASE I.status WHEN 'AB' THEN 'ABERTO' WHEN 'OC' THEN 'ORDEM DE COMPRA' "
            "WHEN 'CA' THEN 'CANCELADO' WHEN 'FI' THEN 'FINALIZADO' ELSE '' END AS DESCSTATUS, V.VERSAO "
            "FROM TABESTITENSSOLICITACAOCOMPRAS I INNER JOIN tabmodelos M ON M.ID = I.codmodelo "
            "INNER JOIN TABMARCAS B ON B.ID = M.MARCA LEFT JOIN TABMODELOVERSAO V ON V.CODMODVERSAO = I.CODMODVERSAO "
            "WHERE I.codSolicitacaoCompras = :MSC_CODSOLICITACAOCOMPRAS ORDER BY I.coditenSolicitacaoCompras"));
    qryItensSC->setUpdateTable(QStringLiteral("TABESTITENSSOLICITACAOCOMPRAS"));
    qryEmpresas = NovaConsulta(db, this, "qryEmpresas", QStringLiteral("SELECT CODEMP, NOME, CNPJ FROM EMPRESA ORDER BY NOME"));
    qryVendedores = NovaConsulta(db, this, "qryVendedores",
                             QStringLiteral("SELECT CODVENDEDOR, NOMEVENDEDOR FROM TABVENDEDORES WHERE ATIVO = 'S' "
                                            "AND (CODEMP = :CodEmp OR :CodEmp IS NULL) ORDER BY NOMEVENDEDOR"));
    qryClientes = NovaConsulta(db, this, "qryClientes",
                           QStringLiteral("SELECT CODCLI, NOMECLI FROM tabcliente WHERE CODVENDEDOR = :Vendedor "
                                          "OR :Vendedor IS NULL ORDER BY NOMECLI"));
    qryAux = NovaConsulta(db, this, "qryAux", {});
    spCtrlSC = new ProcedimentosEstoque(db, this);
    spCtrlSC->setObjectName(QStringLiteral("spCtrlSC"));

    qrySolicitacoes->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("dataAbertura")).setValue(QDateTime::currentDateTime());
        ds.field(QStringLiteral("status")).setValue(QStringLiteral("AB"));
        ds.field(QStringLiteral("CODUSU")).setValue(gCodUsuario);
        ds.field(QStringLiteral("dsc_status")).setValue(QStringLiteral("EM ABERTO"));
    };
    // A new request would move away from the one whose items are still unsaved.
    qrySolicitacoes->beforeInsert += [this](Dataset&) {
        if (ItensEmEdicao()) {
            Aviso(kItensEmEdicaoAoEditar);
            throw Abort();
        }
    };
    qrySolicitacoes->beforeEdit += [this](Dataset& ds) {
        if (ItensEmEdicao()) {
            Aviso(kItensEmEdicaoAoEditar);
            throw Abort();
        }
        // Any status but CA and FI lets the edit start; the sales order link is left to
        // ValidaPrincipal, which locks only three fields.
        const QString status = ds.field(QStringLiteral("status")).asString();
        if (status == QLatin1String("CA") || status == QLatin1String("FI")) {
            Aviso(MsgNaoAberta);
            throw Abort();
        }
    };
    // The cancelled edit may have narrowed or closed the lists, so they return to their unfiltered
    // state.
    qrySolicitacoes->afterCancel += [this](Dataset&) { RestauraListas(); };

    qryItensSC->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("quantidade")).setValue(1);
        ds.field(QStringLiteral("status")).setValue(QStringLiteral("AB"));
        ds.field(QStringLiteral("DESCSTATUS")).setValue(QStringLiteral("ABERTO"));
    };
    // The request's link is tested before the item's own state, so on a linked request each
    // deletion gets the same message whichever item is current.
    qryItensSC->beforeDelete += [this](Dataset& ds) {
        if (VinculadaPedido()) {
            Aviso(MsgVinculadaPedido);
            throw Abort();
        }
        if (ds.field(QStringLiteral("status")).asString() == QLatin1String("CA")) {
            Aviso(MsgItemCancelado);
            throw Abort();
        }
        if (ItemVinculadoPedido()) {
            Aviso(MsgItemVinculado);
            throw Abort();
        }
    };

    abreVendedores({});
    abreClientes({});
    qryEmpresas->open();
}

// Only the count decides: 0 gives Nenhum, 1 gives UmItem, 3 gives VariosItens.
TdmSolicitacaoCompras::TCaminhoOC TdmSolicitacaoCompras::CaminhoGerarOC(int itensQueContam)
{
    if (itensQueContam <= 0)
        return TCaminhoOC::Nenhum;
    return itensQueContam == 1 ? TCaminhoOC::UmItem : TCaminhoOC::VariosItens;
}

int TdmSolicitacaoCompras::codSC() const
{
    return qrySolicitacoes->field(QStringLiteral("codSolicitacaoCompras")).asInt();
}

// Only AB counts as open, so an empty or unknown status is treated as not open. The edit handlers
// work the other way round and name the closed statuses.
bool TdmSolicitacaoCompras::EmAberto() const
{
    return qrySolicitacoes->active() && !qrySolicitacoes->isEmpty() &&
           qrySolicitacoes->field(QStringLiteral("status")).asString() == QLatin1String("AB");
}

bool TdmSolicitacaoCompras::VinculadaPedido() const
{
    return qrySolicitacoes->active() && !qrySolicitacoes->isEmpty() &&
           qrySolicitacoes->field(QStringLiteral("codpedido")).asInt() >= 1;
}

bool TdmSolicitacaoCompras::ItemVinculadoPedido() const
{
    return qryItensSC->active() && !qryItensSC->isEmpty() &&
           qryItensSC->field(QStringLiteral("CODITEMPEDIDO")).asInt() >= 1;
}

bool TdmSolicitacaoCompras::ItensEmEdicao() const
{
    return qryItensSC->editing();
}

// Both levels must be open: the request in AB and the current item in AB, which leaves out items
// already in a purchase order, finished or cancelled.
bool TdmSolicitacaoCompras::PodeCancelarItem() const
{
    return EmAberto() && qryItensSC->active() && !qryItensSC->isEmpty() &&
           qryItensSC->field(QStringLiteral("status")).asString() == QLatin1String("AB");
}

// The request is tested first, so when both are being edited only its message shows. A true result
// means the user has been told and the caller must stop.
bool TdmSolicitacaoCompras::recusaEmEdicao(const QString& msgSC, const QString& msgItens) const
{
    if (qrySolicitacoes->editing()) {
        Aviso(msgSC);
        return true;
    }
    if (qryItensSC->editing()) {
        Aviso(msgItens);
        return true;
    }
    return false;
}

// Keeps the user's place: the key is saved before the refresh and located again after it. The
// items are then reopened by hand for the request that is current, or with a null key when there
// is none. A failure is shown and not passed on, so callers carry on after it.
void TdmSolicitacaoCompras::atualiza()
{
    try {
        const QVariant atual = qrySolicitacoes->field(QStringLiteral("codSolicitacaoCompras")).value();
        qrySolicitacoes->refresh();
        if (!atual.isNull())
            qrySolicitacoes->locate(QStringLiteral("codSolicitacaoCompras"), atual);
        qryItensSC->close();
        qryItensSC->param(QStringLiteral("MSC_CODSOLICITACAOCOMPRAS"))
            .setValue(qrySolicitacoes->isEmpty() ? QVariant() : qrySolicitacoes->field(QStringLiteral("codSolicitacaoCompras")).value());
        qryItensSC->open();
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("TfrmSolicitacaoCompras"), QStringLiteral("Atualizar"), QString::fromUtf8(e.what()));
    }
}

// Refusals return before anything is read again; past the question atualiza runs whatever the
// answer or outcome, so the screen follows the database.
void TdmSolicitacaoCompras::CancelarSC()
{
    if (recusaEmEdicao(MsgSCEmEdicao, MsgItensEmEdicao) || qrySolicitacoes->isEmpty())
        return;
    if (!EmAberto()) {
        Aviso(MsgNaoAberta);
        return;
    }
    if (VinculadaPedido()) {
        Aviso(QStringLiteral("Solicitação de Compras vinculada à Pedido de Venda. Cancelamento não permitido."));
        return;
    }
    if (Confirma(QStringLiteral("Deseja realmente cancelar essa Solicitação de Compras?"))) {
        try {
            Transaction t(fDb);
            spCtrlSC->CtrlSolicitacaoCompras(codSC(), QStringLiteral("CS"), QVariant(), gCodUsuario);
            t.commit();
            Informa(QStringLiteral("S.C. Cancelada com sucesso!"));
        } catch (const std::exception& e) {
            ErroExcecao(QStringLiteral("Falha cancelando Solicitação de compras."), e);
        }
    }
    atualiza();
}

// Cancels the current item and, in the same transaction, the request when no live item is left.
// Both keys are read before the dialog and the calls, so the work stays on the row the user chose.
void TdmSolicitacaoCompras::CancelarItemSC()
{
    if (recusaEmEdicao(MsgSCEmEdicao, MsgItensEmEdicao) || !PodeCancelarItem())
        return;
    const int sc = codSC();
    const int item = qryItensSC->field(QStringLiteral("coditenSolicitacaoCompras")).asInt();
    // the request closes with its last item that is not cancelled
    const auto fechaSolicitacao = [this, sc] {
        execSql(fDb,
                QStringLiteral("UPDATE TABESTSOLICITACAOCOMPRAS SET STATUS = 'CA' WHERE CODSOLICITACAOCOMPRAS = :CodSol "
                               "AND EXISTS (SELECT 1 FROM tabestitenssolicitacaocompras WHERE CODSOLICITACAOCOMPRAS = :CodSol) "
                               "AND NOT EXISTS (SELECT 1 FROM tabestitenssolicitacaocompras "
                               "WHERE STATUS <> 'CA' AND CODSOLICITACAOCOMPRAS = :CodSol)"),
                {{QStringLiteral("CodSol"), sc}});
    };
    try {
        if (Confirma(QStringLiteral("Deseja realmente cancelar um item dessa Solicitação de Compras?"))) {
            Transaction t(fDb);
            spCtrlSC->CtrlSolicitacaoCompras(sc, QStringLiteral("CI"), item, gCodUsuario);
            fechaSolicitacao();
            t.commit();
            Informa(QStringLiteral("Item cancelado com sucesso"));
        } else {
            fechaSolicitacao();
        }
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Falha cancelando item."), e);
    }
    atualiza();
}

// Collects the header codes and the items not cancelled, in code order, straight from the
// database. A missing version converts to 0, which GerarOC later refuses; a missing header leaves
// CodEmp and CodCli at their defaults.
TdmSolicitacaoCompras::TItensSC TdmSolicitacaoCompras::ItensQueContam(int sc)
{
    TItensSC r;
    r.CodSC = sc;
    const QVariantList cab = firstRowText(
        fDb, QStringLiteral("SELECT CODEMP, codcli FROM tabestsolicitacaocompras WHERE CODSOLICITACAOCOMPRAS = %1").arg(sc));
    if (!cab.isEmpty()) {
        r.CodEmp = cab.value(0).toInt();
        r.CodCli = cab.value(1).toInt();
    }
    const QList<QVariantList> linhas =
        rowsSql(fDb,
                QStringLiteral("SELECT a.CODITENSOLICITACAOCOMPRAS, a.CODMODELO, a.CODMODVERSAO "
                               "FROM tabestitenssolicitacaocompras a WHERE a.CODSOLICITACAOCOMPRAS = :CodSol "
                               "AND a.STATUS <> 'CA' ORDER BY a.CODITENSOLICITACAOCOMPRAS"),
                {{QStringLiteral("CodSol"), sc}});
    for (const QVariantList& l : linhas)
        r.Itens.append({l.value(0).toInt(), l.value(1).toLongLong(), l.value(2).toInt()});
    return r;
}

// First offers to link the request to an open order, then, if that is not taken up, to generate a
// new one. A failed search for open orders is shown and treated as finding none. Once escolhe
// returns true the method ends after the linking attempt, even a failed one, so no new order is
// generated on top of it.
void TdmSolicitacaoCompras::GerarOC(const EscolheOC& escolhe, const AbreOC& abre)
{
    if (recusaEmEdicao(MsgSCEmEdicao, MsgItensEmEdicao) || qrySolicitacoes->isEmpty())
        return;
    if (!EmAberto()) {
        Aviso(MsgNaoAberta);
        return;
    }
    if (qryItensSC->isEmpty()) {
        Aviso(QStringLiteral("A Solicitação de Compra não possui itens. Impossível gerar Ordem de Compra!"));
        atualiza();
        return;
    }
    const int sc = codSC();
    const TItensSC itens = ItensQueContam(sc);
    // Counts only live items, so a request with three items of which two are cancelled takes the
    // UmItem path.
    const TCaminhoOC caminho = CaminhoGerarOC(int(itens.Itens.size()));
    if (caminho != TCaminhoOC::Nenhum) {
        TdmVincularSCOC vinculo(fDb);
        bool existe = false;
        try {
            existe = vinculo.ExisteOCAberto(itens.Itens);
        } catch (const std::exception& e) {
            ErroExcecao(QStringLiteral("Erro ao vincular ordem de compra"), e);
        }
        if (existe && Confirma(QStringLiteral("Existem ordens de compra em aberto que podem ser vinculadas à essa "
                                              "solicitação. Deseja consultar e vincular?"))) {
            if (caminho == TCaminhoOC::VariosItens)
                Aviso(QStringLiteral("A solicitação %1 possui mais de um item, portanto apenas as ordens de compra com "
                                     "os mesmos itens serão mostradas a seguir.")
                          .arg(sc));
            int oc = 0;
            int itemOC = 0;
            if (escolhe && escolhe(vinculo, oc, itemOC)) {
                try {
                    vinculo.VinculaItens(sc, itens.CodCli, itens.CodEmp, itens.Itens, oc, itemOC);
                    Informa(QStringLiteral("Vinculo realizado com sucesso."));
                } catch (const std::exception& e) {
                    ErroExcecao(caminho == TCaminhoOC::UmItem
                                    ? QStringLiteral("Erro ao vincular ordem de compra")
                                    : QStringLiteral("Erro ao vincular ordem de compra com vários itens"),
                                e);
                }
                atualiza();
                return;
            }
        }
    }
    if (!Confirma(QStringLiteral("Deseja realmente gerar a ordem de compra à partir dessa Solicitação de Compras?"))) {
        atualiza();
        return;
    }
    // Declared outside the try so the number outlives the transaction; the offer to open the order
    // comes after commit and refresh.
    std::optional<int> numero;
    try {
        Transaction t(fDb);
        // The versions are checked here and not before linking, and one missing version stops the
        // whole order. The throw happens before the procedure call and the commit.
        for (const TItemVinculo& i : itens.Itens)
            if (i.Versao <= 0)
                throw RIZAVADOVuveduduz(QStringLiteral("Algum(s) item(s) não possuem série/versão vinculada. A Ordem "
                                                       "de Compra não pode ser gerada."));
        if (scalarText(fDb, QStringLiteral(" SELECT COUNT(0) FROM TABSTATUS WHERE TIPSTATUS = 'E' AND PADRAO = 'S'"))
                .toInt() == 0)
            throw RIZAVADOVuveduduz(
                QStringLiteral("Status padrão de acompanhamento de OC não existente. Necessário cadastrar."));
        numero = spCtrlSC->CtrlSolicitacaoCompras(sc, QStringLiteral("GO"), QVariant(), gCodUsuario);
        t.commit();
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Falha Gerando ordem de compra."), e);
        atualiza();
        return;
    }
    atualiza();
    // Without a number there is no message. The question doubles as the success notice, so it is
    // asked even when abre is empty; abre is tested last.
    if (numero && Confirma(QStringLiteral("O.C. %1 foi gerada com sucesso! Deseja abrir a tela de Ordens de Compra?")
                               .arg(*numero)) &&
        abre)
        abre(*numero);
}

// Checks first the two dates, for new and edited rows alike, then the three columns a sales order
// holds fixed, for edited rows only.
void TdmSolicitacaoCompras::ValidaPrincipal()
{
    Query& q = *qrySolicitacoes;
    const Field& entrega = q.field(QStringLiteral("dataEntregaEstimada"));
    const Field& abertura = q.field(QStringLiteral("dataAbertura"));
    // Only the days are compared: opened at 15:00 with delivery at 00:00 of the same day passes,
    // the day before is refused. Either date missing skips the check.
    if (!entrega.isNull() && !abertura.isNull() &&
        entrega.value().toDateTime().date() < abertura.value().toDateTime().date()) {
        Aviso(QStringLiteral("Previsão de entrega não pode ser anterior à abertura da solicitação de compras!"));
        throw Abort();
    }
    // a request of a sales order keeps its company, seller and customer, however they were typed
    if (q.state() != DatasetState::Edit || q.field(QStringLiteral("codpedido")).asInt() < 1)
        return;
    const QVariantList gravado = firstRowText(
        fDb, QStringLiteral("SELECT CODEMP, CODVENDEDOR, codcli FROM TABESTSOLICITACAOCOMPRAS "
                            "WHERE codSolicitacaoCompras = %1")
                 .arg(q.field(QStringLiteral("codSolicitacaoCompras")).asInt()));
    // The second bound covers an empty result: with no stored row the loop does not run.
    for (int i = 0; i < int(std::size(kTravadosPedido)) && i < gravado.size(); ++i) {
        const Field& f = q.field(QString::fromLatin1(kTravadosPedido[i].campo));
        // Null is compared apart from the number, so clearing a field counts as a change even if
        // the stored code is 0.
        if (f.isNull() != gravado[i].isNull() || f.asLongLong() != gravado[i].toLongLong()) {
            Aviso(QString::fromUtf8(kTravadosPedido[i].aviso));
            throw Abort();
        }
    }
}

// The new row is already in the dataset, so a refusal cancels it before Abort. An accepted row has
// its CODITEMPEDIDO cleared, so ItemVinculadoPedido does not lock it.
void TdmSolicitacaoCompras::AposInserirItem()
{
    if (VinculadaPedido()) {
        Aviso(MsgVinculadaPedido);
        qryItensSC->cancel();
        throw Abort();
    }
    qryItensSC->field(QStringLiteral("CODITEMPEDIDO")).setValue(QVariant());
}

// The item's own state is tested before the request's, so a cancelled item in a finished request
// is reported as a cancelled item.
void TdmSolicitacaoCompras::AntesEditarItem()
{
    if (ItemVinculadoPedido()) {
        Aviso(MsgItemVinculado);
        throw Abort();
    }
    if (qryItensSC->field(QStringLiteral("status")).asString() == QLatin1String("CA")) {
        Aviso(MsgItemCancelado);
        throw Abort();
    }
    const QString status = qrySolicitacoes->field(QStringLiteral("status")).asString();
    if (status == QLatin1String("CA") || status == QLatin1String("FI")) {
        Aviso(MsgNaoAberta);
        throw Abort();
    }
}

// Returns false after a notice instead of throwing, so the caller decides how to stop. An empty
// cost skips the price check, and a price equal to the cost passes.
bool TdmSolicitacaoCompras::ItemValido()
{
    const Field& preco = qryItensSC->field(QStringLiteral("precoEstimado"));
    const Field& custo = qryItensSC->field(QStringLiteral("custo"));
    if (!custo.isNull() && preco.asDecimal() < custo.asDecimal()) {
        Aviso(QStringLiteral("Preço de venda menor que custo. Verifique!"));
        return false;
    }
    // The fraction is cut off first: 0.5 becomes 0 and is refused, 1.5 becomes 1 and passes.
    if (int(qryItensSC->field(QStringLiteral("quantidade")).asDouble()) == 0) {
        Aviso(QStringLiteral("Quantidade deve se maior que zero. Verifique!"));
        return false;
    }
    return true;
}

// Only a closed request also drops the item edit in progress; a cancelled or linked item is
// refused with the edit left as it was.
bool TdmSolicitacaoCompras::PodeAlterarModeloItem()
{
    const QString status = qrySolicitacoes->field(QStringLiteral("status")).asString();
    if (status == QLatin1String("CA") || status == QLatin1String("FI")) {
        Aviso(MsgNaoAberta);
        if (qryItensSC->editing())
            qryItensSC->cancel();
        return false;
    }
    if (qryItensSC->active() && !qryItensSC->isEmpty() &&
        qryItensSC->field(QStringLiteral("status")).asString() == QLatin1String("CA")) {
        Aviso(MsgItemCancelado);
        return false;
    }
    if (ItemVinculadoPedido()) {
        Aviso(MsgItemVinculado);
        return false;
    }
    return true;
}

// Puts the dataset into edit first, with a new row when there are no items. Of the four fields
// only codmodelo belongs to the items table; the others repeat the joined columns so the row shows
// the choice at once.
void TdmSolicitacaoCompras::DefineModeloItem(qint64 id, const QString& modelo, int idMarca, const QString& marca)
{
    Query& q = *qryItensSC;
    if (!q.editing())
        q.isEmpty() ? q.append() : q.edit();
    q.field(QStringLiteral("codmodelo")).setValue(id);
    q.field(QStringLiteral("DESCMODELO")).setValue(modelo);
    q.field(QStringLiteral("IDMARCA")).setValue(idMarca);
    q.field(QStringLiteral("DESCMARCA")).setValue(marca);
}

void TdmSolicitacaoCompras::DefineVersaoItem(int codVersao, const QString& versao)
{
    Query& q = *qryItensSC;
    if (!q.editing())
        q.isEmpty() ? q.append() : q.edit();
    q.field(QStringLiteral("CODMODVERSAO")).setValue(codVersao);
    q.field(QStringLiteral("VERSAO")).setValue(versao);
}

// A null company lists all active sellers, because the query also accepts :CodEmp IS NULL. Company
// 2 lists only the active sellers of company 2.
void TdmSolicitacaoCompras::abreVendedores(const QVariant& empresa)
{
    qryVendedores->close();
    qryVendedores->param(QStringLiteral("CodEmp")).setValue(empresa.isNull() ? QVariant(QMetaType::fromType<int>()) : empresa);
    qryVendedores->open();
}

// A null seller lists every customer through the same kind of IS NULL branch. The null is typed as
// 64-bit here, not int as for the sellers.
void TdmSolicitacaoCompras::abreClientes(const QVariant& vendedor)
{
    qryClientes->close();
    qryClientes->param(QStringLiteral("Vendedor"))
        .setValue(vendedor.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : vendedor);
    qryClientes->open();
}

// The customers are listed by seller, so after a change of company their list stays closed until
// VendedorEscolhido opens it for the new seller. Outside an edit the lists are left alone.
void TdmSolicitacaoCompras::EmpresaEscolhida()
{
    if (!qrySolicitacoes->editing())
        return;
    abreVendedores(qrySolicitacoes->field(QStringLiteral("CODEMP")).value());
    qryClientes->close();
}

void TdmSolicitacaoCompras::VendedorEscolhido()
{
    if (!qrySolicitacoes->editing())
        return;
    abreClientes(qrySolicitacoes->field(QStringLiteral("CODVENDEDOR")).value());
}

// Undoes the filters of EmpresaEscolhida and VendedorEscolhido by opening both lists with a null
// key.
void TdmSolicitacaoCompras::RestauraListas()
{
    abreVendedores({});
    abreClientes({});
    if (!qryEmpresas->active())
        qryEmpresas->open();
}

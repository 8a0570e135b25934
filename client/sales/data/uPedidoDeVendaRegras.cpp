/*
 * Holds the rules of the sales order screen: which buttons are enabled, and what happens when an
 * order or item is edited, saved, removed or closed with a protocol. Estado takes a snapshot of
 * the order module and EstadoBotoesPedido turns it into button states without touching the data.
 * The methods of TRegrasPedidoDeVenda work on the module's shared qryPedido and qryItem, ask their
 * questions before opening a transaction, and mostly reload the order afterwards so the screen
 * shows what is stored. GerarProtocolo reaches the protocol module only through the functions that
 * ProtocolosDoPedido supplies.
 */
#include "uPedidoDeVendaRegras.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "ProcedimentosEstoque.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "uDMConexoes.h"
#include "uDmPedidoVenda.h"
#include "uDmProtocolos.h"

#include <QDate>

using corvane::db::Abort;
using corvane::db::DatasetState;
using corvane::db::Transaction;

namespace {

const QString CR = QStringLiteral("\r");
const QString kTela = QStringLiteral("Pedido de Venda");

bool editando(DatasetState s)
{
    return s == DatasetState::Edit || s == DatasetState::Insert;
}

} // namespace

// Works only from the snapshot. For example, a stored order 15 with status "A", no protocol and
// nothing being edited can be edited, printed, given a protocol and given new items. Once its item
// is in edit, navegando turns false: the order's own buttons go off and only saving or cancelling
// the item remains.
TBotoesTelaPedido EstadoBotoesPedido(const TEstadoTelaPedido& e)
{
    TBotoesTelaPedido b;
    const bool pedidoEditando = editando(e.Pedido);
    const bool itemEditando = editando(e.Item);
    const bool navegando = !pedidoEditando && !itemEditando;
    const bool numerado = e.CodPedido > 0;
    // "F" and "C" both end editing, while livre covers an order without a status yet or with "A".
    // A blocked order, "B", is in neither group: it can be opened for editing and its items
    // changed, but its header stays closed.
    const bool concluido = e.Status == u"F" || e.Status == u"C";
    const bool livre = e.Status.isEmpty() || e.Status == u"A";

    b.Novo = navegando;
    b.Estornar = e.Cancelado;
    b.AvisoCancelado = e.Cancelado;
    b.StatusVisivel = !e.Cancelado;
    b.Grade = !e.Cancelado;
    // the cancellation ladder gives its own refusals; a cancelled order keeps its reversal
    b.CancelarPedido = navegando && numerado;
    b.Cabecalho = pedidoEditando && livre;
    b.NumeroEditavel = pedidoEditando && e.NumeroManual;
    // A cancelled order skips this block, so these buttons keep the defaults of TBotoesTelaPedido.
    if (!e.Cancelado) {
        const bool aberto = navegando && numerado && !concluido;
        b.Editar = aberto;
        b.Protocolo = aberto && !e.TemProtocolo;
        b.Imprimir = b.Email = navegando && numerado;
        b.Gravar = b.Cancelar = pedidoEditando && !concluido;
    }
    // items: a stored order that is open or blocked, without a protocol
    const bool itens = !e.Cancelado && !e.TemProtocolo && e.Status != u"X" && !pedidoEditando && numerado &&
                       (livre || e.Status == u"B");
    // Items wait until the order has a number and is out of edit, because each item row refers to
    // a stored CODPEDIDO.
    b.ItensSomenteLeitura = !itens;
    b.ItemNovo = itens && !itemEditando;
    // An item that has not been stored has no key, so there is nothing yet to edit or delete.
    b.ItemEditar = b.ItemExcluir = itens && !itemEditando && e.ItemComChave;
    b.ItemGravar = b.ItemCancelar = itemEditando;
    return b;
}

// Decides whether a customer with an incomplete registration blocks the order. Rule "2" blocks
// whatever the customer, "0" blocks unless ClienteEfetivo is "S", and "1" blocks only when it is
// "S". An empty ClienteEfetivo is therefore blocked by "0" and let through by "1".
bool RegraBloqueiaCliente(const QString& Regra, const QString& ClienteEfetivo)
{
    const QString r = Regra.trimmed();
    if (r == u"2")
        return true;
    if (r == u"0")
        return ClienteEfetivo != u"S";
    if (r == u"1")
        return ClienteEfetivo == u"S";
    // An empty or unknown rule blocks nobody.
    return false;
}

TRegrasPedidoDeVenda::TRegrasPedidoDeVenda(TdmPedidoVenda& dm) : fDm(dm) {}

// Gives an empty text when the order query is closed or has no row, so callers can compare the
// result without checking first.
QString TRegrasPedidoDeVenda::campo(const char* nome) const
{
    const corvane::db::Query& q = *fDm.qryPedido;
    if (!q.active() || q.isEmpty())
        return {};
    return q.field(QString::fromLatin1(nome)).asString();
}

// Returns 0 when no order is loaded; callers treat zero or less as "not stored".
int TRegrasPedidoDeVenda::codPedido() const
{
    const corvane::db::Query& q = *fDm.qryPedido;
    return q.active() && !q.isEmpty() ? q.field(QStringLiteral("CODPEDIDO")).asInt() : 0;
}

// Counts in the table, not in the loaded list, so an item still being typed does not count.
int TRegrasPedidoDeVenda::quantidadeItens() const
{
    return corvane::db::scalarSql(fDm.conexao(),
                                  QStringLiteral("SELECT COUNT(*) FROM TABPEDIDOVENDAITEM WHERE CODPEDIDO = :P"),
                                  {{QStringLiteral("P"), codPedido()}})
        .toInt();
}

void TRegrasPedidoDeVenda::recarrega(bool FiltrarConcluido)
{
    // The number is read before loading, since the load replaces the row it comes from. Without a
    // stored order nothing is loaded.
    const int n = codPedido();
    if (n > 0)
        fDm.CarregaPedidoVenda(n, FiltrarConcluido);
}

TEstadoTelaPedido TRegrasPedidoDeVenda::Estado() const
{
    TEstadoTelaPedido e;
    e.Pedido = fDm.qryPedido->state();
    e.Item = fDm.qryItem->state();
    e.CodPedido = codPedido();
    e.Status = campo("STATUS");
    e.Cancelado = campo("CANCELADO") == u"S";
    // Both an empty field and "0" mean no protocol; GerarProtocolo applies the same test.
    e.TemProtocolo = !campo("CODPROTOCOLO").isEmpty() && campo("CODPROTOCOLO") != u"0";
    e.ItemComChave = fDm.qryItem->active() && !fDm.qryItem->isEmpty() &&
                     fDm.qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt() > 0;
    e.NumeroManual = fDm.PedidoVendaManual();
    return e;
}

bool TRegrasPedidoDeVenda::EditarPedido()
{
    const QString status = campo("STATUS");
    if (status == u"F" || status == u"X") {
        Informa(QStringLiteral("Não é possível realizar essa operação em um Pedido de Venda concluído."));
        return false;
    }
    if (codPedido() <= 0)
        return false;
    fDm.qryPedido->edit();
    return true;
}

// Posts the order in its own transaction and returns whether it was stored. When the post itself
// fails, the method leaves before recarrega, so the reload does not replace what was typed.
bool TRegrasPedidoDeVenda::GravarPedido()
{
    corvane::db::Query& q = *fDm.qryPedido;
    if (!q.editing())
        return false;
    bool gravado = false;
    try {
        Transaction t(fDm.conexao());
        q.post();
        // Set between post and commit, so that the handlers can tell a refused row from a failure
        // that came later.
        gravado = true;
        t.commit();
    } catch (const Abort&) {
        if (!gravado)
            return false;
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
        if (!gravado)
            return false;
    } catch (const std::exception& e) {
        MostraErroProcesso(kTela, QStringLiteral("Gravação do pedido"), QString::fromUtf8(e.what()));
        if (!gravado)
            return false;
        // The commit failed, so the order does not count as saved, but the reload below still has
        // to run.
        gravado = false;
    }
    // what was stored (or, after a failed commit, what is still there), with the server's defaults
    recarrega();
    return gravado;
}

void TRegrasPedidoDeVenda::CancelarEdicao()
{
    if (fDm.qryPedido->editing())
        fDm.qryPedido->cancel();
    // Comes after the cancel, so that codPedido reads the row that remains and not the abandoned
    // one.
    recarrega();
}

// Returns the item's model, from which a version can be chosen, or nothing when the change is
// refused. Without a selected item it refuses silently; otherwise the first matching reason is
// shown.
std::optional<qint64> TRegrasPedidoDeVenda::PodeAlterarSerie()
{
    corvane::db::Query& item = *fDm.qryItem;
    if (!item.active() || item.isEmpty())
        return std::nullopt;
    const QString status = campo("STATUS");
    QString recusa;
    if (item.field(QStringLiteral("SATATUSNEGOCIACAO")).asString() == u"N")
        recusa = QStringLiteral("Não é possível alterar a Série/Versão em um item Cancelado.");
    else if (status == u"F")
        recusa = QStringLiteral("Não é possível alterar a Série/Versão em um Pedido de Venda Concluído.");
    else if (status == u"C" || campo("CANCELADO") == u"S")
        recusa = QStringLiteral("Não é possível alterar a Série/Versão em um Pedido de Venda Cancelado.");
    else if (!fDm.CancelarItemPedido(item.field(QStringLiteral("CODITEMPEDIDO")).asInt()))
        recusa = QStringLiteral("Não é possível alterar a Série/Versão em um Pedido de Venda que possui vínculo com "
                                "Estoque.");
    if (!recusa.isEmpty()) {
        Informa(recusa);
        return std::nullopt;
    }
    return item.field(QStringLiteral("CODMODELO")).asLongLong();
}

// Changes only the row in memory, putting it in edit if needed; GravarItem stores it.
void TRegrasPedidoDeVenda::AlteraSerie(const TVersaoEscolhida& Versao)
{
    corvane::db::Query& item = *fDm.qryItem;
    if (!item.editing())
        item.edit();
    item.field(QStringLiteral("CODMODVERSAO")).setValue(Versao.CodModVersao);
    item.field(QStringLiteral("VERSAO")).setValue(Versao.Versao);
    item.field(QStringLiteral("DETALHES")).setValue(Versao.Detalhes);
}

// Takes the item off its order and returns true only after the commit. The link check runs twice:
// first to spare the user pointless questions, then again under the row lock, because a link may
// appear while a question is open.
bool TRegrasPedidoDeVenda::ExcluirItem()
{
    corvane::db::Query& item = *fDm.qryItem;
    if (!item.active() || item.isEmpty())
        return false;
    const int codItem = item.field(QStringLiteral("CODITEMPEDIDO")).asInt();
    const QString vinculado = QStringLiteral("O item selecionado possui vínculo com solicitação de compra e/ou produto "
                                             "do estoque.\rDesfaça o vínculo antes de realizar a exclusão.");
    if (!fDm.CancelarItemPedido(codItem)) {
        Aviso(vinculado);
        return false;
    }
    if (!Confirma(QStringLiteral("Deseja excluir o item selecionado?")))
        return false;
    const int interesse = item.field(QStringLiteral("CODINTERESSE")).asInt();
    // Asked only when the item has an interest. Both questions come before the transaction, so no
    // lock is held while waiting for an answer.
    const bool inativa =
        interesse > 0 &&
        Confirma(QStringLiteral("Deseja excluir também o equipamento de interesse relacionado no cadastro do cliente?"));
    // Both values are read up front, while the item and order rows are still loaded, for use in
    // the interest update below.
    const QString condicao = campo("CONDPGTO");
    const corvane::db::Decimal valor = item.field(QStringLiteral("VALOR")).asDecimal();
    const QSqlDatabase db = fDm.conexao();
    bool feito = false;
    try {
        Transaction t(db);
        // The selected row itself is not used: the statement is there for FOR UPDATE, which holds
        // the item until the transaction ends.
        const QVariantHash chave{{QStringLiteral("I"), codItem}};
        // a link made meanwhile keeps the item
        corvane::db::rowsSql(db, QStringLiteral("SELECT CODITEMPEDIDO FROM TABPEDIDOVENDAITEM WHERE CODITEMPEDIDO = :I "
                                                "FOR UPDATE"),
                             chave);
        // Throwing leaves the transaction without a commit, and the user gets the same message as
        // in the first check.
        if (!fDm.CancelarItemPedido(codItem))
            throw RIZAVADOVuveduduz(vinculado);
        corvane::db::execSql(db, QStringLiteral("DELETE FROM TABESTESTOQUEOFFLINE WHERE CODITEMPEDIDO = :I"), chave);
        // the row stays, off the order and off its interest, so the interest can go on another order
        corvane::db::execSql(db,
                             QStringLiteral("UPDATE TABPEDIDOVENDAITEM SET CODPEDIDO = NULL, CODINTERESSE = NULL "
                                            "WHERE CODITEMPEDIDO = :I"),
                             chave);
        // The interest either leaves the customer's record or stays there and is updated with the
        // order's payment condition and the item's value, depending on the earlier answer.
        if (interesse > 0) {
            if (inativa)
                InativaInteresseCompra(interesse);
            else
                fDm.AtualizaItemInteresse(interesse, QStringLiteral("M"), condicao, valor);
        }
        t.commit();
        feito = true;
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        MostraErroProcesso(kTela, QStringLiteral("Exclusão de item"), QString::fromUtf8(e.what()));
    }
    // Runs after a failure too, so the list shows the items as they are stored.
    recarrega(true);
    return feito;
}

// Copies an address into the delivery fields of the order being edited. Sql must take the key as
// :C and return street, district, postal code and city in that order, since the columns are read
// by position. Only the first row is used, and nothing is stored until GravarPedido.
bool TRegrasPedidoDeVenda::copiaEndereco(const QString& Pergunta, const QString& Sql, const QVariant& Chave)
{
    corvane::db::Query& q = *fDm.qryPedido;
    if (!q.editing()) {
        Aviso(QStringLiteral("Clique no botão editar para que alterações sejam permitidas"));
        return false;
    }
    if (!Confirma(Pergunta))
        return false;
    const QList<QVariantList> linhas = corvane::db::rowsSql(fDm.conexao(), Sql, {{QStringLiteral("C"), Chave}});
    if (linhas.isEmpty())
        return false;
    const QVariantList& l = linhas.first();
    q.field(QStringLiteral("ENDENTREGA")).setValue(l.value(0));
    q.field(QStringLiteral("BAIRRO")).setValue(l.value(1));
    q.field(QStringLiteral("CEP")).setValue(l.value(2));
    q.field(QStringLiteral("CODCIDADE")).setValue(l.value(3));
    return true;
}

bool TRegrasPedidoDeVenda::UsarEnderecoCliente()
{
    return copiaEndereco(QStringLiteral("Usar endereço do cliente como endereço de entrega?"),
                         QStringLiteral("SELECT ENDCOBCLI, BAIRROCOBCLI, CEPCOBCLI, CODCIDADE FROM TABCLIENTE "
                                        "WHERE CODCLI = :C"),
                         fDm.qryPedido->active() ? fDm.qryPedido->field(QStringLiteral("CODCLI")).value() : QVariant());
}

bool TRegrasPedidoDeVenda::UsarEnderecoPropriedade()
{
    return copiaEndereco(QStringLiteral("Usar o endereço da propriedade como endereço de entrega?"),
                         QStringLiteral("SELECT ENDPROP, BAIRROPROP, CEPPROP, CODCIDADE FROM TABPROP WHERE CODPROP = :C"),
                         fDm.qryPedido->active() ? fDm.qryPedido->field(QStringLiteral("CODPROP")).value() : QVariant());
}

// Tells whether the screen may close. An order that is not stored, is already cancelled or has
// items closes without a question; a stored order without items is cancelled if the user agrees,
// and a refusal keeps the screen open.
bool TRegrasPedidoDeVenda::PodeFechar()
{
    if (codPedido() <= 0 || campo("CANCELADO") == u"S" || quantidadeItens() > 0)
        return true;
    if (!Confirma(QStringLiteral("Este pedido não possui itens, então será Cancelado.\rDeseja continuar?")))
        return false;
    // The pending edit is dropped first, so that CancelarPedido does not meet an order still being
    // edited.
    if (fDm.qryPedido->editing())
        fDm.qryPedido->cancel();
    fDm.CancelarPedido();
    return true;
}

// Closes the order by giving it a protocol. The refusals come first, each with its message; a
// customer with pending registration may instead turn the order to status "B". After the
// confirmation, one transaction creates the protocol and its first occurrence, gives an interest
// to each item lacking one, and writes protocol and status to the order. It returns true only if
// all of this was committed.
bool TRegrasPedidoDeVenda::GerarProtocolo(const TProtocolos& Protocolos)
{
    corvane::db::Query& q = *fDm.qryPedido;
    if (ValorRecursoUsuario(QStringLiteral("BLOQUEIA_PDPV")) == u"S") {
        Aviso(QStringLiteral("Geração de protocolo não permitida para esse usuário."));
        return false;
    }
    const QString protocoloAtual = campo("CODPROTOCOLO");
    if (!protocoloAtual.isEmpty() && protocoloAtual != u"0") {
        Aviso(QStringLiteral("Pedido de venda já possui protocolo vinculado"));
        return false;
    }
    const int numero = codPedido();
    // An order in edit is refused because the protocol is made from stored data, and the later
    // q.edit and q.post would also store the unsaved changes.
    if (numero <= 0 || q.editing()) {
        Aviso(QStringLiteral("Número do pedido de venda não preenchido ou pedido ainda não salvo. Verifique."));
        return false;
    }
    if (quantidadeItens() == 0) {
        Aviso(QStringLiteral("Pedido não possui ítens. Não é possível gerar protocolo"));
        return false;
    }
    const QString condicao = campo("CONDPGTO");
    // A financed order needs both type and bank. The type is tested again further down for the
    // other conditions except "V".
    if (condicao == u"F") {
        if (campo("CODTIPOFIN").isEmpty()) {
            Aviso(QStringLiteral("Tipo de financiamento não fornecido"));
            return false;
        }
        if (campo("CODBANCOCLI").isEmpty()) {
            Aviso(QStringLiteral("Banco não fornecido"));
            return false;
        }
    }
    const QSqlDatabase db = fDm.conexao();
    const QString n = QString::number(numero);
    const int cliente = q.field(QStringLiteral("CODCLI")).asInt();
    // Read now because the blocking branch reloads the order before it writes the e-mail.
    const QString nomeCliente = campo("NOMECLI");
    if (ValorRecursoUsuario(QStringLiteral("BLOQPDVCLIPEND")) == u"S") {
        QString pendentes;
        // Fills pendentes with the missing fields, which go into the warning or the e-mail.
        if (fDm.clienteCadastroPendente(pendentes)) {
            const QString efetivo = corvane::db::scalarSql(db, QStringLiteral("SELECT CLIENTEEFET FROM TABCLIENTE "
                                                                              "WHERE CODCLI = :C"),
                                                           {{QStringLiteral("C"), cliente}})
                                        .toString();
            // A customer without a CLIENTEEFET value gives an empty text here, which rule "0"
            // blocks.
            if (RegraBloqueiaCliente(ValorRecursoUsuario(QStringLiteral("REGRABLOQUEIOPV")), efetivo)) {
                const bool email = ValorRecursoUsuario(QStringLiteral("EMAILPENDENCIACADASTROPV")) == u"S";
                if (email)
                    Aviso(QStringLiteral("Pedido de venda bloqueado pois o cliente selecionado possui pendências no "
                                         "cadastro.\rUm e-mail será enviado ao responsável solicitando o preenchimento "
                                         "das informações pendentes"));
                else
                    Aviso(QStringLiteral("Pedido de venda bloqueado pois o cliente selecionado possui o(s) seguinte(s) "
                                         "campos(s) pendente(s) no cadastro: \r") +
                          pendentes);
                // only the status changes
                try {
                    Transaction t(db);
                    q.edit();
                    q.field(QStringLiteral("STATUS")).setValue(QStringLiteral("B"));
                    q.post();
                    t.commit();
                } catch (const Abort&) {
                    // A failure between edit and post leaves the row in edit, so it is released
                    // before the reload.
                    if (q.editing())
                        q.cancel();
                } catch (const std::exception& e) {
                    if (q.editing())
                        q.cancel();
                    MostraErroProcesso(kTela, QStringLiteral("Bloqueio do pedido"), QString::fromUtf8(e.what()));
                }
                recarrega();
                if (email)
                    fDm.EnviaEmailResponsavelCadastro(
                        QStringLiteral("Pedido de venda bloqueado"),
                        QStringLiteral("Prezado (a)(s),\rO pedido de venda nº ") + n +
                            QStringLiteral(" foi bloqueado devido a ") +
                            QStringLiteral("pendências no cadastro do cliente.") + CR + CR +
                            QStringLiteral("Cliente: ") + QString::number(cliente) + QStringLiteral(" - ") +
                            nomeCliente + CR + CR + QStringLiteral("Informações pendentes: ") + CR + pendentes + CR +
                            QStringLiteral("Favor preencher os campos obrigatórios faltantes para que seja dado "
                                           "andamento ao pedido de venda"));
                return false;
            }
        }
    }
    fDm.MarcaCamposRequeridos();
    if (CamposRequeridosFaltando(q))
        return false;
    // a cash sale needs no financing type
    if (condicao != u"V" && campo("CODTIPOFIN").isEmpty()) {
        Aviso(QStringLiteral("Tipo de financiamento não informado"));
        return false;
    }
    if (!Confirma(QStringLiteral("Confirma fechamento do pedido e geração de protocolo?")))
        return false;
    if (!ExisteStatusPadrao(QStringLiteral("P"))) {
        Aviso(QStringLiteral("Status padrão não definido"));
        return false;
    }
    const int status = StatusPadrao(QStringLiteral("P"));
    int protocolo = 0;
    try {
        Transaction t(db);
        // An unset NovoProtocolo gives 0 and ends in the exception below. NovaOcorrencia is called
        // without a test, so the two functions must be supplied together.
        protocolo = Protocolos.NovoProtocolo ? Protocolos.NovoProtocolo(numero) : 0;
        if (protocolo <= 0)
            throw RIZAVADOVuveduduz(QStringLiteral("Não foi possível gerar o número do protocolo."));
        Protocolos.NovaOcorrencia(protocolo, QStringLiteral("Pedido gerado: ") + n + CR + QStringLiteral(" Cliente: ") +
                                                 nomeCliente,
                                  status, QDate::currentDate());
        // every item of the order without an interest, whatever the list shows
        const QList<QVariantList> semInteresse = corvane::db::rowsSql(
            db,
            QStringLiteral("SELECT CODITEMPEDIDO, CODMODELO, ANO, VALOR FROM TABPEDIDOVENDAITEM WHERE CODPEDIDO = :P "
                           "AND (CODINTERESSE IS NULL OR CODINTERESSE = 0) ORDER BY CODITEMPEDIDO FOR UPDATE"),
            {{QStringLiteral("P"), numero}});
        const QDate hoje = QDate::currentDate();
        for (const QVariantList& item : semInteresse) {
            // A missing key throws and undoes the protocol and the interests already created for
            // earlier items.
            const std::optional<qint64> codigo =
                dmConexoes->GeraSequencial(QStringLiteral("TABCLIEQUIPINTERESSE"), QStringLiteral("CODIGO"), true);
            if (!codigo)
                throw RIZAVADOVuveduduz(QStringLiteral("Não foi possível gerar o código do interesse de compra."));
            // The interest starts open and hot ("Q"), with today as both purchase and creation
            // date. The payment condition is stored unchanged as TIPOAQUISICAO, so the two columns
            // must share their letters; the interest query knows "V", "C" and "F".
            corvane::db::execSql(db,
                                 QStringLiteral("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, ANO, VALOR, "
                                                "TIPOAQUISICAO, TEMPERATURA, DATACOMPRA, DATACRIACAO, SATATUSNEGOCIACAO) "
                                                "VALUES (:C, :CLI, :M, :A, :V, :T, 'Q', :D, :D, 'A')"),
                                 {{QStringLiteral("C"), *codigo},
                                  {QStringLiteral("CLI"), cliente},
                                  {QStringLiteral("M"), item.value(1)},
                                  {QStringLiteral("A"), item.value(2)},
                                  {QStringLiteral("V"), item.value(3)},
                                  {QStringLiteral("T"), condicao},
                                  {QStringLiteral("D"), hoje}});
            // Linking the item takes it out of the selection above, so a later run does not create
            // a second interest for it.
            corvane::db::execSql(db, QStringLiteral("UPDATE TABPEDIDOVENDAITEM SET CODINTERESSE = :C WHERE "
                                                    "CODITEMPEDIDO = :I"),
                                 {{QStringLiteral("C"), *codigo}, {QStringLiteral("I"), item.value(0)}});
        }
        fDm.Procedimentos->SetTemperaturaCliente(cliente);
        const QVariant descricao = corvane::db::scalarSql(
            db, QStringLiteral("SELECT DESCRICAO FROM TABSTATUS WHERE ID = :S"), {{QStringLiteral("S"), status}});
        // The order is written last, once the protocol number and the interests exist. With
        // CODPROTOCOLO filled, EstadoBotoesPedido makes the items read-only.
        q.edit();
        q.field(QStringLiteral("CODPROTOCOLO")).setValue(protocolo);
        q.field(QStringLiteral("STATUS")).setValue(QStringLiteral("N"));
        q.field(QStringLiteral("IDSTATUS")).setValue(status);
        q.field(QStringLiteral("STATUSPROTOCOLO")).setValue(descricao);
        q.post();
        t.commit();
    } catch (const Abort&) {
        // The number may already have been drawn when something fails later, so it is cleared;
        // otherwise the test after the reload would report success.
        protocolo = 0;
    } catch (const RIZAVADOVuveduduz& e) {
        protocolo = 0;
        MostraErroProcesso(kTela, QStringLiteral("Geração de protocolo"), e.Message());
    } catch (const std::exception& e) {
        protocolo = 0;
        MostraErroProcesso(kTela, QStringLiteral("Geração de protocolo"), QString::fromUtf8(e.what()));
    }
    // Needed when the failure came between edit and post.
    if (q.editing())
        q.cancel();
    recarrega();
    if (protocolo <= 0)
        return false;
    Informa(QStringLiteral("Protocolo de pedido de venda gerado com sucesso. Número: ") + QString::number(protocolo));
    return true;
}

// Starts an item from an interest of the customer and leaves it in insert state for GravarItem.
// The interest is looked up before the append, so an unknown code throws without leaving a
// half-made row. An interest whose model no longer exists also counts as not found, because of the
// inner join; a missing brand only leaves MARCA empty.
void TRegrasPedidoDeVenda::NovoItem(int CodInteresse, const TVersaoEscolhida& Versao)
{
    const QList<QVariantList> linhas = corvane::db::rowsSql(
        fDm.conexao(),
        QStringLiteral("SELECT A.CODMODELO, A.ANO, A.VALOR, A.OBSERVACAO, M.modelo, MA.MARCA, M.CLAFISCAL, "
                       "M.CODFINAME, M.CODMDA FROM TABCLIEQUIPINTERESSE A "
                       "INNER JOIN TABMODELOS M ON M.id = A.CODMODELO LEFT JOIN TABMARCAS MA ON MA.ID = M.marca "
                       "WHERE A.CODIGO = :C"),
        {{QStringLiteral("C"), CodInteresse}});
    if (linhas.isEmpty())
        throw RIZAVADOVuveduduz(QStringLiteral("Interesse de compra %1 não encontrado.").arg(CodInteresse));
    const QVariantList& l = linhas.first();
    corvane::db::Query& item = *fDm.qryItem;
    // The item list must be open before a row can be appended, so the order is loaded if it is
    // not.
    if (!item.active())
        fDm.CarregaPedidoVenda(codPedido(), false);
    item.append();
    const auto poe = [&item](const char* nome, const QVariant& v) {
        item.field(QString::fromLatin1(nome)).setValue(v);
    };
    poe("CODPEDIDO", codPedido());
    poe("CODINTERESSE", CodInteresse);
    poe("CODMODELO", l.value(0));
    poe("QUANTIDADE", 1);
    poe("ANO", l.value(1));
    poe("VALOR", l.value(2));
    poe("OBSITEM", l.value(3));
    poe("MODELO", l.value(4));
    poe("MARCA", l.value(5));
    poe("CLAFISCAL", l.value(6));
    poe("CODFINAME", l.value(7));
    poe("CODMDA", l.value(8));
    poe("CODMODVERSAO", Versao.CodModVersao);
    poe("VERSAO", Versao.Versao);
    poe("DETALHES", Versao.Detalhes);
}

// Stores the item being edited. Unlike GravarPedido it catches nothing: a failed post or commit
// goes to the caller, and the reload is skipped.
bool TRegrasPedidoDeVenda::GravarItem()
{
    corvane::db::Query& item = *fDm.qryItem;
    if (!item.editing())
        return false;
    {
        // The inner block ends the transaction before the order is loaded again.
        Transaction t(fDm.conexao());
        item.post();
        t.commit();
    }
    // Read after the post, when a new item has its key, and before the reload, which loses the
    // current position; locate then returns to the same item.
    const int codItem = item.field(QStringLiteral("CODITEMPEDIDO")).asInt();
    recarrega();
    item.locate(QStringLiteral("CODITEMPEDIDO"), codItem);
    return true;
}

// Connects GerarProtocolo to the real protocol module. The functions keep a reference to Pedidos,
// so the result must not be used after that module is destroyed.
TRegrasPedidoDeVenda::TProtocolos ProtocolosDoPedido(TdmPedidoVenda& Pedidos)
{
    // the protocol module is made when missing, for as long as the order module lives
    TRegrasPedidoDeVenda::TProtocolos p;
    // The module is requested at each call and not here, so building the functions does not create
    // it.
    p.NovoProtocolo = [&Pedidos](int CodPedido) { return CriaDmProtocolos(&Pedidos)->NovoProtocolo(CodPedido); };
    p.NovaOcorrencia = [&Pedidos](int CodProtocolo, const QString& Descricao, int Status, const QDate& Previsao) {
        CriaDmProtocolos(&Pedidos)->NovaOcorrenciaProtocolo(CodProtocolo, Descricao, Status, Previsao, false);
    };
    return p;
}

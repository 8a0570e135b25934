/*
 * Records the user's answer to the protocol on the current row of the list and carries its effect
 * over to the sales order and its items. RespondeProtocolo first checks status, permissions, loss
 * reason and stock and lets the user pick items, all without a transaction. It then locks the
 * order, reloads the items and branches on the CONCLUIDO letter of the chosen status, writing
 * occurrence, items and order status in one transaction. Refusals found there are thrown as
 * Recusa, so that the rollback comes before the box. Notices, the visit and the e-mail follow the
 * commit, using the screen hooks kept in one shared set.
 */
#include "uRespostaProtocolo.h"

#include "Abort.h"
#include "FuncoesEmail.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "uDmPedidoVenda.h"
#include "uDmProtocolos.h"

#include <QLocale>

using corvane::db::Abort;
using corvane::db::Query;

namespace {

// The one set of hooks of the program, built on first use, so it does not depend on the order in
// which static objects are initialised. Hooks start unset, so test each before calling it.
TTelasResposta& telas()
{
    static TTelasResposta t;
    return t;
}

const QString CR = QStringLiteral("\r");

// A refusal found inside the transaction: shown after the rollback, with its kind.
struct Recusa {
    TipoMensagem tipo;
    QString texto;
};

// Called from the catch in RespondeProtocolo, when the transaction object is already gone. Any
// kind other than Informacao is shown as a warning.
void mostra(const Recusa& r)
{
    if (r.tipo == TipoMensagem::Informacao)
        Informa(r.texto);
    else
        Aviso(r.texto);
}

struct StatusProtocolo {
    int id = 0;
    QString descricao;
    // The letter that picks the branch of the answer: "P" and "G" end the whole order, "A" and "T"
    // conclude chosen items, "F" sets FATURADO, "X" ends it as neutral, and others only add an
    // occurrence.
    QString concluido;
};

// condicao is joined into the SQL as it stands, so pass fixed text with placeholders and put the
// values in valores. When several statuses match, the lowest id wins: with 7 and 12 both fitting,
// 7 is returned. An id whose TIPSTATUS is not "P" gives nullopt.
std::optional<StatusProtocolo> leStatus(const QSqlDatabase& db, const QString& condicao, const QVariantHash& valores)
{
    const auto linha = corvane::db::SqlCommand(db, QStringLiteral("SELECT id, descricao, CONCLUIDO FROM TABSTATUS "
                                                                  "WHERE TIPSTATUS = 'P' AND ") +
                                                       condicao + QStringLiteral(" ORDER BY id LIMIT 1"))
                           .bind(valores)
                           .firstRow();
    if (!linha)
        return std::nullopt;
    return StatusProtocolo{linha->value(0).toInt(), linha->value(1).toString(), linha->value(2).toString()};
}

// The letters after which no further answer is accepted. "A", "T" and "F" leave the protocol open,
// and so does an empty text, which is what an order without a status yields.
bool finalizado(const QString& concluido)
{
    return concluido == u"P" || concluido == u"G" || concluido == u"X";
}

// These letters belong to the item's negotiation, not to CONCLUIDO: "A" is still open, "C" counts
// as won and "N" as concluded without being won. Do not mix them with the "C" of
// StatusVendaDoConcluido, which stands for a negative answer.
QString statusItem(const Query& itens)
{
    return itens.field(QStringLiteral("SATATUSNEGOCIACAO")).asString();
}

// The items of the loaded order, every one whatever its interest's state, as the order module
// lists them: the one source of the counts below.
QList<int> itensPedido(Query& itens, const std::function<bool(const Query&)>& filtro = {})
{
    // The keys are copied out, so a caller can loop over them while the module changes or reloads
    // the items. The walk leaves the cursor past the last row; locate an item again before reading
    // its fields.
    QList<int> lista;
    for (itens.first(); !itens.eof(); itens.next())
        if (!filtro || filtro(itens))
            lista << itens.field(QStringLiteral("CODITEMPEDIDO")).asInt();
    return lista;
}

// finalizar completes the sentence with its article, as in "o pedido" or "o item".
QString semProdutoNaEmpresa(const QString& modelo, const QString& finalizar)
{
    return QStringLiteral("O produto vinculado ao item ") + modelo +
           QStringLiteral(" não está no estoque da empresa do pedido.") + CR +
           QStringLiteral("Entre em contato com o administrador para finalizar ") + finalizar + QStringLiteral(".") + CR +
           QStringLiteral("A operação será cancelada.");
}

// A text of exactly TamanhoObservacao characters is kept whole; a longer one loses its end without
// notice.
QString cortaObservacao(const QString& texto)
{
    return texto.size() > TamanhoObservacao ? texto.left(TamanhoObservacao) : texto;
}

} // namespace

// Replaces the whole set, so a hook left empty in t becomes unset. Without SelecionaItens a
// partial answer ends with false, without NovaVisita no visit is opened, and without EnviaEmail
// the message is sent directly.
void DefineTelasResposta(const TTelasResposta& t)
{
    telas() = t;
}

const TTelasResposta& TelasResposta()
{
    return telas();
}

// Translates the status letter into the sale result handed to BaixaItemPedido and FinalizaPedido:
// "P" and "A" give "F", "G" and "T" give "C". The result "F" is not the status letter "F", which
// gives an empty text here, as do "X" and unknown letters.
QString StatusVendaDoConcluido(const QString& Concluido)
{
    if (Concluido == u"P" || Concluido == u"A")
        return QStringLiteral("F");
    if (Concluido == u"G" || Concluido == u"T")
        return QStringLiteral("C");
    return {};
}

// Builds an HTML body. Names, status and contact data pass through TextoHtml because they are free
// text, while the fixed labels are joined as they are. The last line is escaped because its "<"
// and ">" signs would otherwise be read as markup.
QString CorpoAvisoVendedor(const TAvisoVendedor& a)
{
    const QString br = QStringLiteral("<br>");
    return QStringLiteral("Prezado(a) ") + TextoHtml(a.NomeVendedor) + QStringLiteral(",") + br + br +
           QStringLiteral("Um pedido de venda foi atualizado a um novo status de protocolo.") + br + br +
           QStringLiteral("Dados do pedido:") + br + QStringLiteral("Pedido: ") + QString::number(a.CodPedido) +
           QStringLiteral(" de ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(a.DataPedido, QLocale::ShortFormat) +
           br + QStringLiteral("Status: ") + TextoHtml(a.Status) + br + QStringLiteral("Cliente: ") +
           QString::number(a.CodCli) + QStringLiteral(" - ") + TextoHtml(a.NomeCli) + br +
           QStringLiteral("Telefone(s): ") + TextoHtml(a.Fone) + QStringLiteral(" / ") + TextoHtml(a.Celular) + br +
           QStringLiteral("E-mail: ") + TextoHtml(a.Email) + br + br + br +
           QStringLiteral("<<<<<<< ESTA É UMA MENSAGEM AUTOMÁTICA. FAVOR NÃO RESPONDER >>>>>>>").toHtmlEscaped();
}

// Works on the current row of qryProtocolo and needs that list open and not empty. True is
// returned only after the answer is committed and the lists are reloaded; refusals and a cancelled
// item choice give false.
bool RespondeProtocolo(TdmProtocolos& dm, const TDadosResposta& d)
{
    Query& lista = *dm.qryProtocolo;
    if (!lista.active() || lista.isEmpty())
        return false;
    const QSqlDatabase db = dm.conexao();
    // Both keys are copied before anything else runs: the order key serves every later step, and
    // the protocol key finds the row again after the final refresh.
    const int protocolo = lista.field(QStringLiteral("CODPROTOCOLO")).asInt();
    const int pedido = lista.field(QStringLiteral("CODPEDIDO")).asInt();

    try {
        // the status the user chose, read from the register (not from a list's cursor)
        const std::optional<StatusProtocolo> escolhido =
            leStatus(db, QStringLiteral("id = :ID"), {{QStringLiteral("ID"), d.CodStatus}});
        if (!escolhido) {
            Aviso(QStringLiteral("Status não informado"));
            return false;
        }
        const QString letra = escolhido->concluido;
        // This permission blocks every answer whatever its status; the next check looks at the
        // letter.
        if (ValorRecursoUsuario(QStringLiteral("BLOQRESPPDPV")) == u"S") {
            Aviso(QStringLiteral("Seu usuário não possui permissão para responder protocolos."));
            return false;
        }
        // Positive letters and negative letters have separate permissions. A user with "S" only in
        // BLOQNEGPDPV can still answer with "A" but not with "T"; "F" and "X" are held back by
        // neither.
        if (((letra == u"P" || letra == u"A") && ValorRecursoUsuario(QStringLiteral("BLOQPOSPDPV")) == u"S") ||
            ((letra == u"G" || letra == u"T") && ValorRecursoUsuario(QStringLiteral("BLOQNEGPDPV")) == u"S")) {
            Aviso(QStringLiteral("Seu usuário não possui permissão para responder protocolos com esse status."));
            return false;
        }
        const QString statusVenda = StatusVendaDoConcluido(letra);
        // Only "G" and "T" give "C", so only negative answers need a loss reason, and its code
        // must be above zero.
        if (statusVenda == u"C" && VariantParaInteiro(d.MotivoPerda) <= 0) {
            Aviso(QStringLiteral("Motivo de cancelamento não informado"));
            return false;
        }
        // Never both true. For "F", "X" and other letters both are false, which skips the stock
        // check and the item choice below.
        const bool final = letra == u"P" || letra == u"G";
        const bool parcial = letra == u"A" || letra == u"T";

        // A module for this answer alone, on the connection the transaction will use, so an order
        // open on a screen keeps its own datasets.
        TdmPedidoVenda pv(nullptr, db);
        pv.IgnoraCmpObrig = true;
        pv.CarregaPedidoVenda(pedido, true);
        // A reference to the module's dataset, so each later CarregaPedidoVenda changes what itens
        // shows.
        Query& itens = *pv.qryItem;
        const int empresa = pv.qryPedido->field(QStringLiteral("CODEMP")).asInt();

        // stock checks before anything is written; a link to a product is named before access
        if (final && gControlaEstoque)
            for (itens.first(); !itens.eof(); itens.next()) {
                // Items without a product link have nothing to check in stock.
                if (itens.field(QStringLiteral("CODPRODUTO")).asInt() == 0)
                    continue;
                // A negative end refuses any linked product outright, while a positive one asks
                // whether the item's stock entry is allowed for the order's company.
                if (letra == u"G")
                    throw RIZAVADOVuveduduz(
                        QStringLiteral("Um ou mais itens do pedido possuem vínculos com produtos em estoque.") + CR +
                        QStringLiteral("É necessário desvincular esses produtos antes de finalizar o pedido.") + CR +
                        QStringLiteral("A operação será cancelada."));
                if (!dm.PermiteLancamentoEstoque(itens.field(QStringLiteral("CODITEMPEDIDO")).asInt(), empresa))
                    throw RIZAVADOVuveduduz(
                        semProdutoNaEmpresa(itens.field(QStringLiteral("MODELO")).asString(), QStringLiteral("o pedido")));
            }

        // a partial answer asks for its items first: no transaction waits on the picker
        QList<TItemMarcado> marcados;
        int totalItens = 0;
        if (parcial) {
            // Counts concluded items too. An order of two items with one already won still accepts
            // a partial answer for the other; only an order that has a single item in all is
            // refused.
            totalItens = itensPedido(itens).size();
            if (totalItens == 1) {
                Aviso(QStringLiteral("O pedido vinculado ao protocolo possui apenas 1 item. Não é possível selecionar um "
                                     "status de conclusão parcial."));
                return false;
            }
            const auto& seleciona = telas().SelecionaItens;
            const std::optional<QList<TItemMarcado>> escolha = seleciona ? seleciona(itens) : std::nullopt;
            // A missing hook, a cancelled picker and an empty choice all end here without a box,
            // and nothing has been written yet.
            if (!escolha || escolha->isEmpty())
                return false;
            marcados = *escolha;
        }

        // Texts are kept until after the commit, so that no open box holds the lock on the order.
        QString mensagemFinal, avisoDepois;
        // The status finally written to the order and named in the e-mail. It starts as the chosen
        // one and changes only when a partial answer closes the protocol by itself.
        StatusProtocolo gravado = *escolhido;
        {
            // Lives in an inner block: a throw leaves it without a commit and rolls back before
            // the handlers below show anything.
            corvane::db::Transaction t(db);
            // one answer at a time per order: the second waits here, then finds the protocol finished
            const QVariant atual = corvane::db::scalarSql(
                db, QStringLiteral("SELECT S.CONCLUIDO FROM TABPEDIDOVENDA P LEFT JOIN TABSTATUS S ON S.id = P.IDSTATUS "
                                   "WHERE P.CODPEDIDO = :P FOR UPDATE"),
                {{QStringLiteral("P"), pedido}});
            // The LEFT JOIN still returns and locks an order without a status; its NULL becomes an
            // empty text, which counts as not finished.
            if (finalizado(atual.toString()))
                throw Recusa{TipoMensagem::Aviso, QStringLiteral("Protocolo finalizado. Não é possível adicionar informações")};
            pv.CarregaPedidoVenda(pedido, true); // the items as they are now
            // Every occurrence goes through here, so each text is cut to size and carries the same
            // protocol and forecast date. automatico is true only for the occurrence that closes
            // the protocol by itself.
            const auto novaOcorrencia = [&](const QString& texto, const StatusProtocolo& s, bool automatico) {
                dm.NovaOcorrenciaProtocolo(protocolo, cortaObservacao(texto), s.id, d.Previsao, automatico);
            };

            if (final) {
                novaOcorrencia(d.Observacoes, *escolhido, false);
                // Only open items are settled, so results from earlier partial answers stay. With
                // three items of which one is "N", a final "P" settles the other two as "F" and
                // then ends the order as "F".
                for (int item : itensPedido(itens, [](const Query& q) { return statusItem(q) == u"A"; }))
                    pv.BaixaItemPedido(item, statusVenda, QString(), d.MotivoPerda);
                pv.FinalizaPedido(pedido, statusVenda);
                mensagemFinal = QStringLiteral("Protocolo encerrado com sucesso");
            } else if (parcial) {
                QStringList textos;
                for (const TItemMarcado& m : marcados)
                    textos << m.Texto;
                // One line per picked item, then an empty line and the user's own remarks if there
                // are some.
                QString nota = textos.join(CR);
                if (!d.Observacoes.isEmpty())
                    nota += CR + CR + d.Observacoes;
                // Cut here although novaOcorrencia cuts as well, because the same note also goes
                // to BaixaItemPedido for each item.
                nota = cortaObservacao(nota);
                novaOcorrencia(nota, *escolhido, false);
                // Read after the lock, whereas the picks were made before it. With items 11 and 12
                // picked and 12 concluded meanwhile by someone else, the refusal also undoes what
                // was already written for 11.
                const QList<int> abertos = itensPedido(itens, [](const Query& q) { return statusItem(q) == u"A"; });
                for (const TItemMarcado& m : marcados) {
                    if (!abertos.contains(m.CodItemPedido))
                        throw Recusa{TipoMensagem::Aviso,
                                     QStringLiteral("Um ou mais itens selecionados já foram concluídos por outro usuário.")};
                    if (letra == u"T") {
                        // The links must be released before the item is settled as lost; a false
                        // result abandons the whole answer, including items already handled in
                        // this loop.
                        if (!pv.CancelarItemPedido(m.CodItemPedido))
                            throw Recusa{TipoMensagem::Informacao,
                                         QStringLiteral("Um ou mais itens selecionados possuem vínculo com solicitação de "
                                                        "compra e/ou produtos do estoque.") +
                                             CR +
                                             QStringLiteral("Desfaça os vínculos existentes antes de lançar o cancelamento "
                                                            "parcial.")};
                    } else if (!dm.PermiteLancamentoEstoque(m.CodItemPedido, empresa)) {
                        // itensPedido left the cursor at the end, so the item has to be found
                        // again for its MODELO to appear in the message.
                        itens.locate(QStringLiteral("CODITEMPEDIDO"), m.CodItemPedido);
                        throw Recusa{TipoMensagem::Informacao,
                                     semProdutoNaEmpresa(itens.field(QStringLiteral("MODELO")).asString(),
                                                         QStringLiteral("o item"))};
                    }
                    // Reached by both letters: "A" settles the item as "F" and "T" as "C", each
                    // with the shared note and the loss reason.
                    pv.BaixaItemPedido(m.CodItemPedido, statusVenda, nota, d.MotivoPerda);
                }
                // every item concluded: the protocol ends by itself
                pv.CarregaPedidoVenda(pedido, true);
                // Counted again from the reloaded items, since the earlier total dates from before
                // the lock.
                totalItens = itensPedido(itens).size();
                const QList<int> ganhos = itensPedido(itens, [](const Query& q) { return statusItem(q) == u"C"; });
                // An item in any other state keeps the protocol open. States C, N, N give 3 of 3
                // with one won, so the order ends as "F" with a "P" status; N, N, N ends as "C"
                // with a "G" status; C, N, A gives 2 of 3 and only the partial answer stands.
                const QList<int> concluidos =
                    itensPedido(itens, [](const Query& q) { return statusItem(q) == u"C" || statusItem(q) == u"N"; });
                if (concluidos.size() == totalItens) {
                    const bool ganhou = !ganhos.isEmpty();
                    pv.FinalizaPedido(pedido, ganhou ? QStringLiteral("F") : QStringLiteral("C"));
                    // The closing status is looked up by its letter, as the user chose only a
                    // partial one. If none is registered, gravado keeps the partial status and the
                    // warning waits until after the commit.
                    const std::optional<StatusProtocolo> automatico =
                        leStatus(db, QStringLiteral("CONCLUIDO = :C"),
                                 {{QStringLiteral("C"), ganhou ? QStringLiteral("P") : QStringLiteral("G")}});
                    if (automatico) {
                        gravado = *automatico;
                        novaOcorrencia(QStringLiteral("Protocolo finalizado automaticamente devido às conclusões "
                                                      "parciais dos itens do pedido."),
                                       *automatico, true);
                    } else {
                        avisoDepois = (QStringLiteral("Não existe um status para ocorrência conclusiva cadastrada para finalizar "
                                             "automaticamente esse protocolo.") +
                              CR +
                              QStringLiteral("Favor verificar o cadastro dos status e finalizar esse protocolo "
                                             "manualmente."));
                    }
                }
                mensagemFinal = QStringLiteral("Resposta de protocolo criada com sucesso!");
            } else if (letra == u"F") {
                novaOcorrencia(d.Observacoes, *escolhido, false);
                // Marks every item of the order but settles none. "F" is not a finishing letter,
                // so the protocol can be answered again later.
                corvane::db::execSql(db, QStringLiteral("update tabpedidovendaitem set FATURADO = 1 where CODPEDIDO = :vp0"),
                                     {{QStringLiteral("vp0"), pedido}});
                mensagemFinal = QStringLiteral("Resposta de protocolo criada com sucesso!");
            } else if (letra == u"X") {
                const QList<int> todos = itensPedido(itens);
                // A neutral end needs every item still open: with three items and one already "C",
                // 2 differs from 3 and the answer is refused. An order without items passes, as 0
                // equals 0.
                if (itensPedido(itens, [](const Query& q) { return statusItem(q) == u"A"; }).size() != todos.size())
                    throw Recusa{TipoMensagem::Aviso,
                                 QStringLiteral("Não é possível lançar um Status de Conclusão Neutro nesse pedido pois um "
                                                "ou mais itens possuem status conclusivos positivos e/ou negativos.") +
                                     CR + QStringLiteral("Operação cancelada.")};
                // All items are cancelled before any is settled, so one that still has links stops
                // the answer before the occurrence is written, and the rollback undoes the
                // cancellations before it.
                for (int item : todos)
                    if (!pv.CancelarItemPedido(item))
                        throw Recusa{TipoMensagem::Aviso,
                                     QStringLiteral("Não é possível lançar um Status de Conclusão Neutro nesse pedido pois "
                                                    "um ou mais itens possuem vínculo com solicitação de compra e/ou "
                                                    "produtos do estoque. Desfaça os vínculos existentes antes de lançar "
                                                    "esse status.") +
                                         CR + QStringLiteral("Operação cancelada.")};
                novaOcorrencia(d.Observacoes, *escolhido, false);
                // A neutral result is neither won nor lost, so it carries no note and no loss
                // reason.
                for (int item : todos)
                    pv.BaixaItemPedido(item, QStringLiteral("X"), QString(), QVariant());
                pv.FinalizaPedido(pedido, QStringLiteral("X"));
                mensagemFinal = QStringLiteral("Protocolo encerrado com sucesso!");
            } else {
                // Only the occurrence and the order's status are written; mensagemFinal stays
                // empty, so no closing box appears.
                novaOcorrencia(d.Observacoes, *escolhido, false);
            }

            // the order's protocol status, in the same transaction
            corvane::db::execSql(db,
                                 QStringLiteral("update tabpedidovenda set STATUSPROTOCOLO = :VP0, IDSTATUS = :vp1 "
                                                "where CODPEDIDO = :vp2"),
                                 {{QStringLiteral("VP0"), gravado.descricao},
                                  {QStringLiteral("vp1"), gravado.id},
                                  {QStringLiteral("vp2"), pedido}});
            // Releases the order row. An answer waiting on it then reads the IDSTATUS just
            // written, which is how it learns that the protocol is finished; written after the
            // commit, that update would leave a gap for a second answer.
            t.commit();
        }
        if (!avisoDepois.isEmpty())
            Aviso(avisoDepois);
        if (!mensagemFinal.isEmpty())
            Informa(mensagemFinal);

        // Read again after the commit, so that the visit and the e-mail use the order as the
        // answer left it.
        pv.CarregaPedidoVenda(pedido, false);
        const auto& ped = *pv.qryPedido;
        if (Confirma(QStringLiteral("Deseja criar uma nova visita referente à ocorrência do protocolo?")) &&
            telas().NovaVisita)
            telas().NovaVisita(ped.field(QStringLiteral("CODCLI")).asInt(), ped.field(QStringLiteral("CODVENDEDOR")).asInt());
        if (Confirma(QStringLiteral("Deseja enviar um e-mail ao vendedor avisando-o da atualização do status do pedido?"))) {
            TAvisoVendedor a;
            a.NomeVendedor = ped.field(QStringLiteral("NOMEVENDEDOR")).asString();
            a.CodPedido = pedido;
            a.DataPedido = ped.field(QStringLiteral("DATAPEDIDO")).asDate();
            // Names the automatic status when the partial answer closed the protocol, not the one
            // the user picked.
            a.Status = gravado.descricao;
            a.CodCli = ped.field(QStringLiteral("CODCLI")).asInt();
            a.NomeCli = ped.field(QStringLiteral("NOMECLI")).asString();
            a.Fone = ped.field(QStringLiteral("FONECOBCLI")).asString();
            a.Celular = ped.field(QStringLiteral("CELCOBCLI")).asString();
            a.Email = ped.field(QStringLiteral("EMAILCOBCLI")).asString();
            const QString para = ped.field(QStringLiteral("EMAILVENDEDOR")).asString();
            const QString assunto = QStringLiteral("[Corvane] Atualização de status de protocolo");
            const QString corpo = CorpoAvisoVendedor(a);
            // The screen hook takes precedence; direct sending is the fallback when none is set.
            if (telas().EnviaEmail)
                telas().EnviaEmail(para, assunto, corpo);
            else
                EnviaEmailDireto(nullptr, para, QString(), QString(), assunto, corpo, true);
        }
    } catch (const Abort&) {
        // Abort ends the answer without a message.
        return false;
    } catch (const Recusa& r) {
        mostra(r);
        return false;
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
        return false;
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("dmProtocolos"), QStringLiteral("ResponderOcorrencia"),
                           QString::fromUtf8(e.what()));
        return false;
    }

    // the lists again, on the same protocol
    lista.refresh();
    const bool achou = lista.locate(QStringLiteral("CODPROTOCOLO"), protocolo);
    // The refreshed list may no longer contain the answered protocol. The occurrences then follow
    // whatever row is current, or key 0 when the list is empty, so both lists show the same
    // protocol.
    dm.CarregaOcorrencias(achou ? protocolo : lista.isEmpty() ? 0 : lista.field(QStringLiteral("CODPROTOCOLO")).asInt());
    return true;
}

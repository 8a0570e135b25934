/*
 * Keeps the datasets of purchase orders and their items and decides what may still be changed on
 * them. Situacao gathers the current order's status and links, RecusaOC turns that situation and
 * an operation into a refusal text, and Recusa shows the text; dataset handlers and form steps
 * then throw Abort to stop the action. The checks on edited rows compare them with the stored
 * ones, so a locked value is caught even if it was typed straight into the field. A move to
 * another order must be followed by AposRolar, which adjusts the items and the dependent lists.
 */
#include "uOrdensCompra.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "NovaConsulta.h"
#include "Query.h"
#include "Statement.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QDateTime>

using namespace corvane::db;

const QString TdmOrdensCompra::MsgFinalizada = QStringLiteral("Ordens de Compra finalizadas não permitem alterações.");

namespace {

const QString kItensNF = QStringLiteral("Ordens de Compra vinculadas com Nota Fiscal não permitem alterações.\rPara "
                                        "realizar alterações é necessário cancelar a Nota Fiscal.");
const QString kItensPedido = QStringLiteral("Ordens de Compra vinculadas com Pedido de Venda não permitem alterações.");
const QString kEmpresaNF =
    QStringLiteral("Não é possível alterar a empresa desta ordem de compra pois ela está vinculada com uma Nota "
                   "Fiscal.\rPara alterar a empresa será necessário primeiro cancelar a Nota Fiscal.");
const QString kEmpresaSC =
    QStringLiteral("Não é possível alterar a empresa desta ordem de compra pois ela está vinculada com uma solicitação "
                   "de compra.\rPara alterar a empresa será necessário cancelar esta ordem de compra e lançá-la novamente.");
const QString kFornecedorNF =
    QStringLiteral("Não é possível alterar o fornecedor desta ordem de compra pois ela está vinculada com uma Nota "
                   "Fiscal.\rPara alterar a empresa será necessário primeiro cancelar a Nota Fiscal.");
const QString kClienteSC =
    QStringLiteral("Não é possível alterar o cliente desta ordem de compra pois ela está vinculada com uma solicitação "
                   "de compra.\rPara alterar o cliente será necessário cancelar esta ordem de compra e lançá-la novamente.");
const QString kItemSC =
    QStringLiteral("Não é possível alterar este item pois ele está vinculado a um item de solicitação de compra.\rPara "
                   "alterar o item é necessário cancelar esta ordem de compra e lançá-la novamente.");
const QString kEmEdicao = QStringLiteral("Salve ou cancele as alterações antes de prosseguir.");

bool finalizada(const TSituacaoOC& s)
{
    return s.Status == QLatin1String("CA") || s.Status == QLatin1String("RC");
}

} // namespace

// A finished order refuses every operation, so that test comes first. After it the invoice
// outranks the other links: with Faturada and ServePedido both true, IncluirItem answers kItensNF.
// With only ServePedido true, IncluirItem and ExcluirItem answer kItensPedido, while EditarItem
// gives an empty text and is allowed.
QString RecusaOC(const TSituacaoOC& s, TOperacaoOC operacao, bool itemServeSC)
{
    if (finalizada(s))
        return TdmOrdensCompra::MsgFinalizada;
    switch (operacao) {
    case TOperacaoOC::EditarCabecalho:
        return {};
    case TOperacaoOC::AlterarEmpresa:
        if (s.Faturada)
            return kEmpresaNF;
        return s.ServeSC ? kEmpresaSC : QString();
    case TOperacaoOC::AlterarFornecedor:
        return s.Faturada ? kFornecedorNF : QString();
    case TOperacaoOC::AlterarCliente:
        return s.ServeSC ? kClienteSC : QString();
    case TOperacaoOC::EditarItem:
        return s.Faturada ? kItensNF : QString();
    case TOperacaoOC::IncluirItem:
    case TOperacaoOC::ExcluirItem:
        if (s.Faturada)
            return kItensNF;
        return s.ServePedido ? kItensPedido : QString();
    // itemServeSC concerns the single item, unlike s.ServeSC, which concerns the whole order; an
    // item not tied to a request item keeps its model free.
    case TOperacaoOC::AlterarModeloItem:
        if (s.Faturada)
            return kItensNF;
        return itemServeSC ? kItemSC : QString();
    }
    return {};
}

// Builds the queries, attaches the handlers that fill new rows and stop refused changes, and opens
// the lists that depend on no order. The orders and their items are not opened here.
// &MACROPESQUISA sits between the joins and ORDER BY, so whatever replaces it has to fit there.
TdmOrdensCompra::TdmOrdensCompra(QSqlDatabase db, QObject* parent) : QObject(parent), fDb(db)
{
    // an order whose user is gone is still listed
    qryOC = NovaConsulta(
        db, this, "qryOC",
        QStringLiteral(
            "SELECT O.codOrdemCompra, O.codfornecedor, O.codcli, O.dataAbertura, O.status, O.dataEntregaEstimada, "
            "O.CODUSU, O.codSolicitacaoCompras, O.observacoes, O.codContatoFornec, O.codCondicaoPgto, "
            "O.dataEntregaReal, O.codEmpFaturamento, O.NumPedidoFornec, "
            "(SELECT N.numeroNFE FROM tabestnotasfiscaisentrada N WHERE N.codOrdemCompra = O.codOrdemCompra "
            "AND N.STATUS <> 'CA' ORDER BY N.codNFE LIMIT 1) AS NUMNFE, F.RAZAOSOCIAL, C.NOMECLI, U.NOMEUSU, "
            "CASE O.status WHEN 'AT' THEN 'Ativa' WHEN 'EV' THEN 'Enviada' WHEN 'RC' THEN 'Recebida' "
            "WHEN 'CA' THEN 'Cancelada' ELSE '' END AS dsc_status "
            "FROM TABESTORDENSCOMPRA O LEFT JOIN TABESTFORNECEDORES F ON F.codfornecedor = O.codfornecedor "
            "INNER JOIN TABCLIENTE C ON C.CODCLI = O.codcli LEFT JOIN tabusuario U ON U.CODUSU = O.CODUSU "
            "&MACROPESQUISA ORDER BY O.codOrdemCompra"));
    qryItensOC = NovaConsulta(
        db, this, "qryItensOC",
        QStringLiteral(
            "SELECT I.coditensOC, I.codOrdemCompra, I.coditenSolicitacaoCompras, I.codModelo, I.quantidade, "
            "I.precoEstimado, I.CUSTO, I.dataEntregaEstimada, I.status, I.CODMODVERSAO, M.MODELO, B.MARCA, V.VERSAO, "
            "CASE I.status WHEN 'PE' THEN 'Pendente' WHEN 'CA' THEN 'Cancelado' WHEN 'ET' THEN 'Entregue' "
            "ELSE '' END AS dsc_statusitem "
            "FROM TABESTITENSORDEMCOMPRA I INNER JOIN TABMODELOS M ON M.ID = I.codModelo "
            "INNER JOIN TABMARCAS B ON B.ID = M.MARCA LEFT JOIN TABMODELOVERSAO V ON V.CODMODVERSAO = I.CODMODVERSAO "
            "WHERE I.codOrdemCompra = :MSC_CODORDEMCOMPRA ORDER BY I.coditensOC"));
    qryItensOC->setUpdateTable(QStringLiteral("TABESTITENSORDEMCOMPRA"));
    qryFornec = NovaConsulta(db, this, "qryFornec",
                         QStringLiteral("SELECT CODFORNECEDOR, RAZAOSOCIAL, NOMEFANTASIA FROM TABESTFORNECEDORES "
                                        "ORDER BY RAZAOSOCIAL"));
    qryContatosFornec = NovaConsulta(db, this, "qryContatosFornec",
                                 QStringLiteral("SELECT codcontatoFornec, codfornecedor, nome, fone, email "
                                                "FROM TABESTCONTATOSFORNECEDOR WHERE codfornecedor = :Fornecedor "
                                                "ORDER BY nome"));
    qryClientes = NovaConsulta(db, this, "qryClientes",
                           QStringLiteral("SELECT C.CODCLI, C.NOMECLI FROM tabcliente C "
                                          "INNER JOIN TABVENDEDORES V ON V.CODVENDEDOR = C.CODVENDEDOR "
                                          "WHERE C.ATIVO = 'S' AND V.CODEMP = :Empresa ORDER BY C.NOMECLI"));
    qryEmpresas = NovaConsulta(db, this, "qryEmpresas", QStringLiteral("SELECT CODEMP, NOME FROM EMPRESA ORDER BY NOME"));
    qryCondPgto = NovaConsulta(db, this, "qryCondPgto",
                           QStringLiteral("SELECT codCondicaoPgto, descricaoCondPgto FROM TABESTCONDICOESPAGAMENTO "
                                          "WHERE ATIVA = 'S' ORDER BY descricaoCondPgto"));
    qryAux = NovaConsulta(db, this, "qryAux", {});

    // dsc_status and NOMEUSU come from a CASE and a join, so a row not yet read back from the
    // database has to be given them by hand.
    qryOC->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("dataAbertura")).setValue(QDateTime::currentDateTime());
        ds.field(QStringLiteral("status")).setValue(QStringLiteral("AT"));
        ds.field(QStringLiteral("dsc_status")).setValue(QStringLiteral("Ativa"));
        ds.field(QStringLiteral("CODUSU")).setValue(gCodUsuario);
        ds.field(QStringLiteral("NOMEUSU")).setValue(gNomeUsuario);
    };
    qryOC->beforeEdit += [this](Dataset&) {
        if (Recusa(TOperacaoOC::EditarCabecalho))
            throw Abort();
    };
    qryItensOC->onNewRecord += [this](Dataset& ds) {
        ds.field(QStringLiteral("status")).setValue(QStringLiteral("PE"));
        ds.field(QStringLiteral("dsc_statusitem")).setValue(QStringLiteral("Pendente"));
        ds.field(QStringLiteral("quantidade")).setValue(1);
        ds.field(QStringLiteral("precoEstimado")).setValue(0);
        // The item takes the order's expected delivery as its starting value, and gets none when
        // the order has none.
        const Field& entrega = qryOC->field(QStringLiteral("dataEntregaEstimada"));
        if (!entrega.isNull())
            ds.field(QStringLiteral("dataEntregaEstimada")).setValue(entrega.value());
    };
    qryItensOC->beforeDelete += [this](Dataset&) {
        if (Recusa(TOperacaoOC::ExcluirItem))
            throw Abort();
    };

    qryFornec->open();
    qryEmpresas->open();
    qryCondPgto->open();
    // With no company the customers stay closed, while the contacts open with a null supplier and
    // show no rows.
    abreClientes({});
    abreContatos({});
}

// Takes the lowest CODNFE among the invoices not cancelled, the same choice the NUMNFE column
// makes in qryOC. The order and limit keep the answer fixed when several invoices point at one
// order; without a row the result is 0.
int TdmOrdensCompra::OCVinculadaNF(int codOC) const
{
    const QVariant v = scalarSql(fDb,
                                 QStringLiteral("select a.CODNFE from tabestnotasfiscaisentrada a "
                                                "inner join tabestordenscompra b on a.CODORDEMCOMPRA = b.CODORDEMCOMPRA "
                                                "where b.CODORDEMCOMPRA = :Cod and a.STATUS <> 'CA' order by a.CODNFE limit 1"),
                                 {{QStringLiteral("Cod"), codOC}});
    return v.isValid() ? v.toInt() : 0;
}

// Order and sales order are not linked directly: both meet in the request, whose CODPEDIDO is
// returned. A null CODPEDIDO also converts to 0, so it reads the same as no link.
int TdmOrdensCompra::OCVinculadaPedido(int codOC) const
{
    const QVariant v = scalarSql(fDb,
                                 QStringLiteral("select a.CODPEDIDO from tabestsolicitacaocompras a "
                                                "inner join tabestordenscompra b on a.CODSOLICITACAOCOMPRAS = "
                                                "b.CODSOLICITACAOCOMPRAS where b.CODORDEMCOMPRA = :Cod"),
                                 {{QStringLiteral("Cod"), codOC}});
    return v.isValid() ? v.toInt() : 0;
}

// Reads the status from the dataset, so an unsaved status counts, but asks the database for the
// invoice and the sales order on each call. A closed or empty dataset yields the default
// situation, with no status and no links, which refuses nothing.
TSituacaoOC TdmOrdensCompra::Situacao() const
{
    TSituacaoOC s;
    if (!qryOC->active() || qryOC->isEmpty())
        return s;
    s.Status = qryOC->field(QStringLiteral("status")).asString();
    // An order being inserted has no stored row to look up, so the links stay false and the
    // queries are skipped.
    if (qryOC->state() == DatasetState::Insert)
        return s;
    const int cod = qryOC->field(QStringLiteral("codOrdemCompra")).asInt();
    s.Faturada = OCVinculadaNF(cod) >= 1;
    s.ServeSC = qryOC->field(QStringLiteral("codSolicitacaoCompras")).asInt() >= 1;
    s.ServePedido = OCVinculadaPedido(cod) >= 1;
    return s;
}

bool TdmOrdensCompra::Recusa(TOperacaoOC operacao) const
{
    const bool itemServeSC = qryItensOC->active() && !qryItensOC->isEmpty() &&
                             qryItensOC->field(QStringLiteral("coditenSolicitacaoCompras")).asInt() >= 1;
    const QString recusa = RecusaOC(Situacao(), operacao, itemServeSC);
    if (recusa.isEmpty())
        return false;
    Aviso(recusa);
    return true;
}

// Closes the list first, so a missing company or a code of 0 or less leaves it closed rather than
// showing the previous company's customers.
void TdmOrdensCompra::abreClientes(const QVariant& empresa)
{
    qryClientes->close();
    if (empresa.isNull() || empresa.toInt() <= 0)
        return;
    qryClientes->param(QStringLiteral("Empresa")).setValue(empresa.toInt());
    qryClientes->open();
}

// The null keeps an integer type. Compared with = in SQL it matches no row, so the list is open
// but empty when there is no supplier.
void TdmOrdensCompra::abreContatos(const QVariant& fornecedor)
{
    qryContatosFornec->close();
    qryContatosFornec->param(QStringLiteral("Fornecedor"))
        .setValue(fornecedor.isNull() ? QVariant(QMetaType::fromType<int>()) : fornecedor);
    qryContatosFornec->open();
}

void TdmOrdensCompra::AposRolar()
{
    const bool temLinha = qryOC->active() && !qryOC->isEmpty();
    const TSituacaoOC s = Situacao();
    qryItensOC->setReadOnly(temLinha && (finalizada(s) || s.Faturada));
    // During an edit the lists are left to EmpresaFaturamentoAlterada and FornecedorAlterado,
    // which reopen them from the edited fields.
    if (qryOC->editing())
        return;
    abreClientes(temLinha ? qryOC->field(QStringLiteral("codEmpFaturamento")).value() : QVariant());
    abreContatos(temLinha ? qryOC->field(QStringLiteral("codfornecedor")).value() : QVariant());
}

void TdmOrdensCompra::EmpresaFaturamentoAlterada()
{
    abreClientes(qryOC->field(QStringLiteral("codEmpFaturamento")).value());
}

void TdmOrdensCompra::FornecedorAlterado()
{
    abreContatos(qryOC->field(QStringLiteral("codfornecedor")).value());
}

// On insert, a typed number must be positive and outside the reserved ranges; a blank number
// passes, to be generated. On edit, supplier, company and customer are compared with the stored
// row, and a difference that Recusa refuses throws Abort.
void TdmOrdensCompra::ValidaPrincipal()
{
    Query& q = *qryOC;
    const Field& numero = q.field(QStringLiteral("codOrdemCompra"));
    if (q.state() == DatasetState::Insert && !numero.isNull()) {
        // a typed number: never one of the numbers the terminals draw
        const qint64 valor = numero.asLongLong();
        // dmConexoes may be null, and then only the test for a positive number applies.
        if (valor <= 0 || (dmConexoes && dmConexoes->ChaveEmFaixaReservada(valor))) {
            Aviso(QStringLiteral("O número %1 não pode ser usado para uma Ordem de Compra: ele pertence à faixa de "
                                 "números de um terminal do módulo offline. Deixe o número em branco para que ele "
                                 "seja gerado.")
                      .arg(valor));
            throw Abort();
        }
    }
    if (q.state() != DatasetState::Edit)
        return;
    // the locked fields hold whichever way they were changed
    const QVariantList gravado =
        firstRowText(fDb, QStringLiteral("SELECT codfornecedor, codEmpFaturamento, codcli FROM TABESTORDENSCOMPRA "
                                         "WHERE codOrdemCompra = %1")
                              .arg(numero.asLongLong()));
    if (gravado.isEmpty())
        return;
    // The entries follow the column order of the SELECT above, because gravado is read by the same
    // index. A new locked column must be added to both, and to the loop's bound.
    const struct {
        const char* campo;
        TOperacaoOC operacao;
    } travados[] = {{"codfornecedor", TOperacaoOC::AlterarFornecedor},
                    {"codEmpFaturamento", TOperacaoOC::AlterarEmpresa},
                    {"codcli", TOperacaoOC::AlterarCliente}};
    for (int i = 0; i < 3; ++i) {
        const Field& f = q.field(QString::fromLatin1(travados[i].campo));
        // Null is compared apart from the number, so clearing a field counts as a change even
        // where the stored code is 0. With 7 stored and 9 typed, Recusa is asked; 7 against 7
        // skips it and its queries.
        const bool igual = f.isNull() == gravado[i].isNull() && f.asLongLong() == gravado[i].toLongLong();
        if (!igual && Recusa(travados[i].operacao))
            throw Abort();
    }
}

// The new row is already in the dataset at this point, so it is cancelled before Abort; otherwise
// the refused item would stay open for editing.
void TdmOrdensCompra::AposInserirItem()
{
    if (Recusa(TOperacaoOC::IncluirItem)) {
        qryItensOC->cancel();
        throw Abort();
    }
}

void TdmOrdensCompra::AntesEditarItem()
{
    if (Recusa(TOperacaoOC::EditarItem))
        throw Abort();
}

// Checks only edited items with a request item behind them; new items and free ones return at
// once. Model and version are compared with the stored row, and a difference in either one throws
// Abort.
void TdmOrdensCompra::ValidaItem()
{
    Query& q = *qryItensOC;
    if (q.state() != DatasetState::Edit || q.field(QStringLiteral("coditenSolicitacaoCompras")).asInt() < 1)
        return;
    // an item serving a request item keeps its model and version
    const QVariantList gravado =
        firstRowText(fDb, QStringLiteral("SELECT codModelo, CODMODVERSAO FROM TABESTITENSORDEMCOMPRA WHERE coditensOC = %1")
                              .arg(q.field(QStringLiteral("coditensOC")).asLongLong()));
    if (gravado.size() < 2)
        return;
    if (q.field(QStringLiteral("codModelo")).asLongLong() != gravado[0].toLongLong() ||
        q.field(QStringLiteral("CODMODVERSAO")).asLongLong() != gravado[1].toLongLong()) {
        Aviso(kItemSC);
        throw Abort();
    }
}

// A finished order drops the order's own edit, other refusals drop the item's. That is why the
// finished case is tested here before Recusa, which would give the same text but not tell the two
// apart.
bool TdmOrdensCompra::PodeAlterarModeloItem()
{
    const TSituacaoOC s = Situacao();
    if (finalizada(s)) {
        Aviso(MsgFinalizada);
        if (qryOC->editing())
            qryOC->cancel();
        return false;
    }
    if (Recusa(TOperacaoOC::AlterarModeloItem)) {
        if (qryItensOC->editing())
            qryItensOC->cancel();
        return false;
    }
    return true;
}

// MODELO and MARCA are columns from the joins, set beside codModelo so the row shows the new
// choice before it is read again.
void TdmOrdensCompra::DefineModeloItem(qint64 id, const QString& modelo, const QString& marca)
{
    Query& q = *qryItensOC;
    if (!q.editing())
        return; // an item in browse state keeps its model
    q.field(QStringLiteral("codModelo")).setValue(id);
    q.field(QStringLiteral("MODELO")).setValue(modelo);
    q.field(QStringLiteral("MARCA")).setValue(marca);
}

// Starts the edit itself, unlike DefineModeloItem: a new row when there are no items, otherwise
// the current one. This has to come before the field writes, which need an editable row.
void TdmOrdensCompra::DefineVersaoItem(int codVersao, const QString& versao)
{
    Query& q = *qryItensOC;
    if (!q.editing())
        q.isEmpty() ? q.append() : q.edit();
    q.field(QStringLiteral("CODMODVERSAO")).setValue(codVersao);
    q.field(QStringLiteral("VERSAO")).setValue(versao);
}

// Writing the field is followed by FornecedorAlterado, so the contact list switches to the new
// supplier. On a finished order the beforeEdit handler throws Abort before the supplier is
// written.
void TdmOrdensCompra::DefineFornecedor(int codFornecedor)
{
    Query& q = *qryOC;
    if (!q.editing())
        q.isEmpty() ? q.append() : q.edit();
    q.field(QStringLiteral("codfornecedor")).setValue(codFornecedor);
    FornecedorAlterado();
}

// Works only while the order is not being edited, so the contact shown is not a pending choice. An
// unset code and a code whose contact row is gone get the same message.
std::optional<TdmOrdensCompra::TContato> TdmOrdensCompra::ContatoDaOrdem()
{
    if (qryOC->editing()) {
        Aviso(kEmEdicao);
        return std::nullopt;
    }
    const int contato = qryOC->isEmpty() ? 0 : qryOC->field(QStringLiteral("codContatoFornec")).asInt();
    if (contato <= 0) {
        Aviso(QStringLiteral("Não há um contato definido a essa Ordem de Compra."));
        return std::nullopt;
    }
    const QList<QVariantList> linha =
        rowsSql(fDb, QStringLiteral("SELECT nome, fone, email FROM TABESTCONTATOSFORNECEDOR WHERE codcontatoFornec = :C"),
                {{QStringLiteral("C"), contato}});
    if (linha.isEmpty()) {
        Aviso(QStringLiteral("Não há um contato definido a essa Ordem de Compra."));
        return std::nullopt;
    }
    return TContato{linha[0].value(0).toString(), linha[0].value(1).toString(), linha[0].value(2).toString()};
}

// The checks stop at the first that fails, from unsaved edits to the payment terms, so one message
// is shown at a time. Having no order at all returns false without a message.
bool TdmOrdensCompra::PodeLancarNF(bool habilitaEntradaNF)
{
    if (qryOC->editing() || qryItensOC->editing()) {
        Aviso(kEmEdicao);
        return false;
    }
    if (qryOC->isEmpty())
        return false;
    if (!habilitaEntradaNF) {
        Aviso(QStringLiteral("Você não possui direito de acesso à esse recurso"));
        return false;
    }
    if (qryItensOC->isEmpty()) {
        Aviso(QStringLiteral("Ordem de compra não possui itens. Impossível lançar nota fiscal de entrada."));
        return false;
    }
    if (qryOC->field(QStringLiteral("codfornecedor")).asInt() <= 0) {
        Aviso(QStringLiteral("Não foi definido um fornecedor na Ordem de Compra. Impossível lançar nota fiscal de entrada"));
        return false;
    }
    if (qryOC->field(QStringLiteral("codCondicaoPgto")).asInt() <= 0) {
        Aviso(QStringLiteral("Não foi definida uma condição de pagamento. Impossível lançar nota fiscal de entrada"));
        return false;
    }
    return true;
}

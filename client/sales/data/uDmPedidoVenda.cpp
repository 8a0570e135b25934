/*
 * Holds the data and rules of a sales order: creating it, adding items, closing or cancelling it,
 * checking the customer's registration, and printing or mailing the proposal. Events on qryPedido
 * and qryItem carry much of the logic: checks run before a post and veto it by throwing Abort, and
 * dependent tables are updated after it. Dialogs are reached through callbacks registered
 * beforehand; a callback left empty counts as a cancelled dialog or is skipped. The methods share
 * the loaded order and its item cursor, so those that reload must restore the item they were on.
 */
#include "uDmPedidoVenda.h"

#include "Abort.h"
#include "DbError.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "ModuloDados.h"
#include "ProcedimentosEstoque.h"
#include "Query.h"
#include "Report.h"
#include "Statement.h"
#include "Transaction.h"
#include "UConfiguracoesPar.h"
#include "VarGlobais.h"
#include "dmConsGerais.h"
#include "uDMConexoes.h"
#include "uDmEnviaEmail.h"
#include "uExtenso.h"

#include <QDate>
#include <QSqlRecord>
#include <QTime>
#include <QUrl>

using corvane::db::Abort;
using corvane::db::Dataset;
using corvane::db::DbError;
using corvane::db::Decimal;
using corvane::db::Query;

// The constructor does not set this pointer; the destructor clears it if it refers to the module
// being destroyed.
TdmPedidoVenda* dmPedidoVenda = nullptr;

namespace {

// A local static is built on first use, so registration works whatever the order of static
// initialisation. Until then the callbacks are empty, which is why the callers test them.
TTelasPedidoVenda& telas()
{
    static TTelasPedidoVenda t;
    return t;
}

const QString CR = QStringLiteral("\r");

// A.* brings the columns that are written back; the joined ones serve display and printing. The
// joins are LEFT so that an order without bank, city or dealer still loads, and MIN reduces
// several purchase requests to one so that the order stays a single row.
const char* const kSqlPedido =
    "SELECT A.*, C.NOMECLI, C.FONECOBCLI, C.CELCOBCLI, C.EMAILCOBCLI, P.NOMEPROP, TF.DESTIPOFIM, "
    "B.NOME AS NOMEBANCOCLI, CI.CIDADE AS CIDENTREGA, CI.UF AS UFENTREGA, V.NOMEVENDEDOR, V.EMAIL AS EMAILVENDEDOR, "
    "RB.AGENCIA, RB.CC, RB.CODBANCO, R.NOME, R.TELEFONE1, "
    "CASE A.TIPOPED WHEN 'O' THEN 'Orçamento' ELSE 'Proposta de Venda' END AS TIPPROPOSTA, "
    "CASE A.STATUS WHEN 'A' THEN 'Aberto' WHEN 'N' THEN 'Em análise' WHEN 'F' THEN 'Fechado' "
    "WHEN 'C' THEN 'Cancelado' WHEN 'B' THEN 'Bloqueado' WHEN 'X' THEN 'Finalizado com status Neutro' "
    "ELSE '' END AS STATUSPEDIDO, "
    "(SELECT MIN(S.codSolicitacaoCompras) FROM TABESTSOLICITACAOCOMPRAS S WHERE S.codpedido = A.CODPEDIDO) "
    "AS codSolicitacaoCompras "
    "FROM TABPEDIDOVENDA A "
    "LEFT JOIN TABCLIENTE C ON C.CODCLI = A.CODCLI "
    "LEFT JOIN TABPROP P ON P.CODPROP = A.CODPROP "
    "LEFT JOIN TABTIPOFINANCIAMENTO TF ON TF.CODTIPOFIN = A.CODTIPOFIN "
    "LEFT JOIN TABCLIENTEBANCO CB ON CB.id = A.CODBANCOCLI "
    "LEFT JOIN TABBANCOS B ON B.ID = CB.banco "
    "LEFT JOIN TABCIDADE CI ON CI.CODIGO = A.CODCIDADE "
    "LEFT JOIN TABVENDEDORES V ON V.CODVENDEDOR = A.CODVENDEDOR "
    "LEFT JOIN TABREVENDABANCOS RB ON RB.CODREVBAN = A.CODREVBAN "
    "LEFT JOIN TABREVENDA R ON R.CODREVENDA = A.CODREVENDA "
    "WHERE A.CODPEDIDO = :CODPEDIDO";

// Every item of the order, whether its interest is active or not, so that lists and totals agree.
const char* const kSqlItem =
    "SELECT I.*, M.modelo AS MODELO, M.CODFINAME, M.CLAFISCAL, M.CODMDA, MA.MARCA, V.VERSAO, V.DETALHES, "
    "IT.SATATUSNEGOCIACAO, SC.codSolicitacaoCompras, SC.coditenSolicitacaoCompras, SC.status AS STATUSITEMSC, "
    "I.VALOR * I.QUANTIDADE AS TOTALITEM, "
    "CASE WHEN IT.SATATUSNEGOCIACAO = 'N' THEN NULL ELSE I.VALOR * I.QUANTIDADE END AS TOTALITENS "
    "FROM TABPEDIDOVENDAITEM I "
    "LEFT JOIN TABMODELOS M ON M.id = I.CODMODELO "
    "LEFT JOIN TABMARCAS MA ON MA.ID = M.marca "
    "LEFT JOIN TABMODELOVERSAO V ON V.CODMODVERSAO = I.CODMODVERSAO "
    "LEFT JOIN TABCLIEQUIPINTERESSE IT ON IT.CODIGO = I.CODINTERESSE "
    "LEFT JOIN TABESTITENSSOLICITACAOCOMPRAS SC ON SC.coditenSolicitacaoCompras = "
    "(SELECT MIN(X.coditenSolicitacaoCompras) FROM TABESTITENSSOLICITACAOCOMPRAS X "
    "WHERE X.CODITEMPEDIDO = I.CODITEMPEDIDO) "
    "WHERE I.CODPEDIDO = :CODPEDIDO &ANDSTATUS ORDER BY I.CODITEMPEDIDO";

// Open requests without an order whose open item has the model and version, leaving out requests
// with more than one item.
const char* const kSqlSelecionaSC =
    "SELECT S.codSolicitacaoCompras, I.coditenSolicitacaoCompras, TE.NOMETIPOEQUIP, MA.MARCA, M.modelo AS MODELO, "
    "MV.VERSAO, I.quantidade, S.codpedido, "
    "CASE S.status WHEN 'AB' THEN 'Aberta' WHEN 'PA' THEN 'Parcialmente Atendida' WHEN 'FI' THEN 'Finalizada' "
    "WHEN 'CA' THEN 'Cancelada' ELSE '' END AS STATUSSC, C.NOMECLI, S.dataAbertura, S.dataEntregaEstimada, "
    "V.NOMEVENDEDOR, "
    "CASE I.status WHEN 'AB' THEN 'Em Aberto' WHEN 'OC' THEN 'Ordem de compras aberta' WHEN 'CA' THEN 'Cancelado' "
    "WHEN 'FI' THEN 'Finalizado' ELSE '' END AS STATUSITEM, E.NOME_FANTASIA AS EMPRESA "
    "FROM TABESTSOLICITACAOCOMPRAS S "
    "INNER JOIN TABESTITENSSOLICITACAOCOMPRAS I ON I.codSolicitacaoCompras = S.codSolicitacaoCompras "
    "INNER JOIN TABMODELOS M ON M.id = I.codmodelo "
    "INNER JOIN TABMODELOVERSAO MV ON MV.CODMODVERSAO = I.CODMODVERSAO "
    "LEFT JOIN TABMARCAS MA ON MA.ID = M.marca "
    "LEFT JOIN TABTIPOEQUIP TE ON TE.CODTIPOEQUIP = M.CODTIPOEQUIP "
    "LEFT JOIN TABCLIENTE C ON C.CODCLI = S.codcli "
    "LEFT JOIN TABVENDEDORES V ON V.CODVENDEDOR = S.CODVENDEDOR "
    "LEFT JOIN EMPRESA E ON E.CODEMP = S.CODEMP "
    "WHERE S.status = 'AB' AND S.codpedido IS NULL AND I.status = 'AB' "
    "AND I.codmodelo = :CODMODELO AND MV.CODMODVERSAO = :CODMODVERSAO "
    "AND S.codSolicitacaoCompras NOT IN (SELECT X.codSolicitacaoCompras FROM TABESTITENSSOLICITACAOCOMPRAS X "
    "GROUP BY X.codSolicitacaoCompras HAVING COUNT(*) > 1) "
    "ORDER BY S.codSolicitacaoCompras";

// Lists stock rows with units available for exactly this model and version. The row belongs to a
// stock record, not to a product, so a product held by two companies can appear twice, told apart
// by EMPRESA.
const char* const kSqlBuscaProduto =
    "SELECT P.codproduto AS CODIGO, P.descricao AS PRODUTO, P.codInterno AS CODINTERNO, M.modelo AS MODELO, "
    "MV.VERSAO, P.ANOMODELO AS ANO, TIU.descricao AS IDENTUNICO, P.codIdentUnica AS VALIDENT, "
    "EP.disponivel AS DISP, EP.reservada AS RES, E.NOME_FANTASIA AS EMPRESA "
    "FROM tabestestoqueprodutos EP "
    "INNER JOIN TABESTPRODUTOS P ON P.codproduto = EP.codproduto "
    "INNER JOIN TABMODELOS M ON M.id = P.codmodelo "
    "LEFT JOIN TABMODELOVERSAO MV ON MV.CODMODVERSAO = P.CODMODVERSAO "
    "LEFT JOIN TabEstTipoIdUnico TIU ON TIU.codIdentificadorUnico = P.codIdentificadorUnico "
    "LEFT JOIN EMPRESA E ON E.CODEMP = EP.CODEMP "
    "WHERE EP.disponivel > 0 AND P.codmodelo = :CODMODELO AND P.CODMODVERSAO = :CODMODVERSAO "
    "ORDER BY P.descricao, P.codproduto";

// Cancelled purchase order lines are excluded in the ON clause, not in the WHERE. An item whose
// sole order line was cancelled therefore still returns its request, with SITUACAO back at
// 'SOLICITAÇÃO DE COMPRAS'. LIMIT 1 keeps the request item with the lowest code.
const char* const kSqlPosicaoItem =
    "SELECT S.codSolicitacaoCompras, S.dataAbertura AS DATAABERTURASC, S.dataEntregaEstimada AS DATAENTREGASC, "
    "CASE S.status WHEN 'AB' THEN 'Aberta' WHEN 'PA' THEN 'Parcialmente Atendida' WHEN 'FI' THEN 'Finalizada' "
    "WHEN 'CA' THEN 'Cancelada' ELSE '' END AS STATUSSC, I.precoEstimado AS PRECOSC, "
    "CASE I.status WHEN 'AB' THEN 'Em Aberto' WHEN 'OC' THEN 'Ordem de compras aberta' WHEN 'CA' THEN 'Cancelado' "
    "WHEN 'FI' THEN 'Finalizado' ELSE '' END AS STATUSITEMSC, "
    "O.codOrdemCompra, O.dataAbertura AS DATAABERTURAOC, O.dataEntregaEstimada AS DATAENTREGAOC, "
    "CASE O.status WHEN 'AT' THEN 'Ativa ' WHEN 'RC' THEN 'Recebida' WHEN 'CA' THEN 'Cancelada ' "
    "WHEN 'EV' THEN 'ENVIADA' ELSE '' END AS STATUSOC, IO.precoEstimado AS PRECOOC, "
    "CASE IO.status WHEN 'PE' THEN 'Pendente' WHEN 'CA' THEN 'Cancelado' WHEN 'ET' THEN 'Entregue' ELSE '' END "
    "AS STATUSITEMOC, "
    "CASE WHEN O.codOrdemCompra IS NULL THEN 'SOLICITAÇÃO DE COMPRAS' ELSE 'EM PROCESSO DE COMPRA' END AS SITUACAO "
    "FROM TABPEDIDOVENDAITEM PI "
    "INNER JOIN TABESTITENSSOLICITACAOCOMPRAS I ON I.CODITEMPEDIDO = PI.CODITEMPEDIDO "
    "INNER JOIN TABESTSOLICITACAOCOMPRAS S ON S.codSolicitacaoCompras = I.codSolicitacaoCompras "
    "LEFT JOIN TABESTITENSORDEMCOMPRA IO ON IO.coditenSolicitacaoCompras = I.coditenSolicitacaoCompras "
    "AND IO.status <> 'CA' "
    "LEFT JOIN TABESTORDENSCOMPRA O ON O.codOrdemCompra = IO.codOrdemCompra "
    "WHERE PI.CODPEDIDO = :CODPEDIDO AND PI.CODITEMPEDIDO = :CODITEMPEDIDO "
    "ORDER BY I.coditenSolicitacaoCompras LIMIT 1";

QVariant nulo()
{
    return QVariant(QMetaType::fromType<int>());
}


} // namespace

// An empty result means that no key was obtained; the callers in this module then throw Abort
// instead of writing a row without a key.
std::optional<qint64> TdmPedidoVenda::NovaChave(const QString& Tabela, const QString& Campo)
{
    return dmConexoes->GeraSequencial(Tabela, Campo, true);
}

// Replaces the whole set at once. To change one callback, copy TelasPedidoVenda(), alter the copy
// and pass it here, or the others end up empty.
void DefineTelasPedidoVenda(const TTelasPedidoVenda& t)
{
    telas() = t;
}

const TTelasPedidoVenda& TelasPedidoVenda()
{
    return telas();
}

// ---- pure rules ---------------------------------------------------------------------------------

TAcoesEstoque AcoesEstoqueItem(const TEstadoItemEstoque& e)
{
    // Works from the given state alone, without the database, so a menu can be computed for any
    // item. A request and a product exclude each other: having either one blocks creating or
    // linking the other. For an open order with stock control, all rights and just a request
    // linked, the result offers DesvincularSC and VerificarPosicao besides the availability query.
    TAcoesEstoque a;
    const bool editavel = e.StatusPedido == u"A" || e.StatusPedido == u"N";
    // Stock control, an order in 'A' or 'N' and an interest that is not lost are required
    // together; if one is missing, all the actions inside the block below stay off.
    a.Submenu = e.ControlaEstoque && editavel && e.StatusInteresse != u"N";
    a.ConsultarDisponibilidade = a.Submenu;
    if (a.Submenu) {
        a.CriarSC = editavel && e.CriaSC && !e.TemProduto && !e.TemSC;
        a.VincularSC = e.VinculaSC && !e.TemSC && !e.TemProduto;
        a.DesvincularSC = e.VinculaSC && e.TemSC && !e.TemProduto;
        a.VincularProduto = e.VinculaProduto && editavel && !e.TemProduto && !e.TemSC;
        // An interest in 'C' has been sold, as BaixaItemPedido records it, so its product can no
        // longer be detached.
        a.DesvincularProduto = e.VinculaProduto && editavel && e.TemProduto && e.StatusInteresse != u"C";
        a.VerificarPosicao = e.TemSC;
    }
    // Computed outside the submenu: it depends neither on stock control nor on the user's rights.
    // An order in 'B' or 'X' with a linked product gets this action although its submenu is
    // closed.
    a.EmailDesvincular = e.TemProduto && e.StatusInteresse != u"N" && e.StatusPedido != u"F" && e.StatusPedido != u"C";
    return a;
}

// An empty string means no special colour. The switch has no default label, so compilers that
// check enum switches can point out a new TCorItem value that was not added here.
QString CorItemHex(TCorItem cor)
{
    switch (cor) {
    case TCorItem::Produto:
        return QStringLiteral("#B0D8FF");
    case TCorItem::Solicitacao:
        return QStringLiteral("#93FF93");
    case TCorItem::OrdemCompra:
        return QStringLiteral("#FFBC79");
    case TCorItem::Perdido:
        return QStringLiteral("#FF4422");
    case TCorItem::Nenhuma:
        break;
    }
    return {};
}

// The first match wins, so the order of the tests is the priority. An item with a product and a
// request item in 'OC' gets the product colour, and a lost interest shows as such just when no
// product and no open or ordered request takes precedence.
TCorItem CorItemOnline(bool controlaEstoque, bool temProduto, const QString& statusItemSC, const QString& statusInteresse)
{
    if (!controlaEstoque)
        return TCorItem::Nenhuma;
    if (temProduto)
        return TCorItem::Produto;
    // Request items in 'CA' or 'FI' match neither test and fall through to the state of the
    // interest.
    if (statusItemSC == u"AB")
        return TCorItem::Solicitacao;
    if (statusItemSC == u"OC")
        return TCorItem::OrdemCompra;
    if (statusInteresse == u"N")
        return TCorItem::Perdido;
    return TCorItem::Nenhuma;
}

// Same idea as CorItemOnline, but read from the offline stock row, where 0 stands for no link.
// Without a row there is no colour, even for a lost interest.
TCorItem CorItemTerminal(bool controlaEstoque, const std::optional<TLinhaEstoqueOffline>& linha,
                         const QString& statusInteresse)
{
    if (!controlaEstoque || !linha)
        return TCorItem::Nenhuma;
    if (linha->CodProduto != 0)
        return TCorItem::Produto;
    // One row can hold both codes, so the later stage is tested first: request 3 with purchase
    // order 8 gets the purchase order colour.
    if (linha->CodOrdCompra != 0)
        return TCorItem::OrdemCompra;
    if (linha->CodSolCompra != 0)
        return TCorItem::Solicitacao;
    if (statusInteresse == u"N")
        return TCorItem::Perdido;
    return TCorItem::Nenhuma;
}

// Replaces each {NAME} in the template by what Valor returns. Template text is copied as it stands
// and may hold HTML, while the values are escaped, so a customer called "A & B" arrives as "A
// &amp; B". A name for which Valor gives nothing stays in the output with its braces.
QString ExpandeCamposTexto(const QString& Modelo, const std::function<std::optional<QString>(const QString&)>& Valor)
{
    QString saida;
    saida.reserve(Modelo.size());
    qsizetype i = 0;
    while (i < Modelo.size()) {
        const qsizetype abre = Modelo.indexOf(u'{', i);
        if (abre < 0) {
            saida += QStringView(Modelo).mid(i);
            break;
        }
        saida += QStringView(Modelo).mid(i, abre - i);
        const qsizetype fecha = Modelo.indexOf(u'}', abre + 1);
        const qsizetype outra = Modelo.indexOf(u'{', abre + 1);
        // In "{ x {CODPEDIDO}" the second "{" comes before the "}", so the first brace is copied
        // as text and the scan resumes one character later, where it finds the real placeholder.
        if (fecha < 0 || (outra >= 0 && outra < fecha)) {
            // unclosed, or another "{" first: this one is plain text
            saida += u'{';
            i = abre + 1;
            continue;
        }
        // The name is trimmed for the lookup only: "{ NOMECLI }" finds NOMECLI, while an unknown
        // name is copied back with its original spaces.
        const QString nome = Modelo.mid(abre + 1, fecha - abre - 1);
        if (const std::optional<QString> v = Valor(nome.trimmed()))
            saida += v->toHtmlEscaped();
        else
            saida += QStringView(Modelo).mid(abre, fecha - abre + 1);
        // The scan goes on after the closing brace of the template, so braces inside an inserted
        // value are not expanded in turn.
        i = fecha + 1;
    }
    return saida;
}

// The limit counts UTF-8 bytes, not characters. With MaxBytes 12, "abcdefghij" plus "xyz" makes 14
// bytes with the separator; the mark takes 6, so 6 remain, the first 8 characters go, and the
// result is the mark followed by "ij", the separator and "xyz", exactly 12 bytes.
QString AcrescentaObservacao(const QString& Antiga, const QString& Nova, int MaxBytes)
{
    QString texto = Antiga.isEmpty() ? Nova : Antiga + QStringLiteral("\r") + Nova;
    if (texto.toUtf8().size() <= MaxBytes)
        return texto;
    const QString marca = QStringLiteral("[...] ");
    const int espaco = MaxBytes - int(marca.toUtf8().size());
    // With no room beyond the mark, the result is the mark itself, cut to the limit. It is plain
    // ASCII, so cutting characters equals cutting bytes.
    if (espaco <= 0)
        return marca.left(MaxBytes);
    // keep the newest text: drop whole characters from the front until the rest fits
    QString resto = texto;
    // The byte count is carried along and reduced per dropped character, which avoids encoding the
    // remaining text again at each step.
    qsizetype bytes = resto.toUtf8().size();
    qsizetype corte = 0;
    while (bytes > espaco && corte < resto.size()) {
        const QChar c = resto.at(corte);
        int n = 1;
        // A surrogate pair is one character of 4 bytes in UTF-8 and is dropped as a unit, since a
        // lone half would be invalid text.
        if (c.isHighSurrogate() && corte + 1 < resto.size()) {
            bytes -= 4;
            n = 2;
        } else {
            const ushort u = c.unicode();
            // UTF-8 length of a single UTF-16 unit: "a" takes 1 byte, "ç" takes 2 and "€" takes 3.
            bytes -= u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        }
        corte += n;
    }
    return marca + resto.mid(corte);
}

// ---- module -------------------------------------------------------------------------------------

TdmPedidoVenda::TdmPedidoVenda(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner), m_db(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    qryPedido = NovaConsulta(this, m_db, "qryPedido", QString::fromUtf8(kSqlPedido));
    // The SELECT joins several tables, so the target table and its key are named for the dataset
    // to know where a post writes. The same holds for qryItem and qryFechaInteresse.
    GravaEmTabela(*qryPedido, QStringLiteral("TABPEDIDOVENDA"), QStringLiteral("CODPEDIDO"));
    qryItem = NovaConsulta(this, m_db, "qryItem", QString::fromUtf8(kSqlItem));
    GravaEmTabela(*qryItem, QStringLiteral("TABPEDIDOVENDAITEM"), QStringLiteral("CODITEMPEDIDO"));

    qryProp = NovaConsulta(this, m_db, "qryProp",
                           QStringLiteral("SELECT CODPROP, NOMEPROP FROM TABPROP WHERE CODCLI = :CODCLI ORDER BY NOMEPROP"));
    qryCliPed = NovaConsulta(this, m_db, "qryCliPed",
                             QStringLiteral("SELECT CODCLI, NOMECLI, ENDCOBCLI, BAIRROCOBCLI, CEPCOBCLI, CODCIDADE "
                                            "FROM TABCLIENTE WHERE CODCLI = :CODCLI"));
    // Offers the customer's active interests in state 'A' that no order item refers to yet, so an
    // interest already taken into an order does not come up for a second one.
    qryInteresse = NovaConsulta(
        this, m_db, "qryInteresse",
        QStringLiteral("SELECT A.CODIGO, A.CODCLI, A.CODMODELO, A.ANO, A.VALOR, A.TIPOAQUISICAO, A.OBSERVACAO, "
                       "M.modelo AS MODELO, MA.MARCA, M.CLAFISCAL, M.CODFINAME, "
                       "CASE A.TIPOAQUISICAO WHEN 'V' THEN 'À Vista' WHEN 'C' THEN 'Consórcio' "
                       "WHEN 'F' THEN 'Financiado' ELSE '' END AS DESAQUISICAO "
                       "FROM TABCLIEQUIPINTERESSE A "
                       "INNER JOIN TABMODELOS M ON M.id = A.CODMODELO "
                       "LEFT JOIN TABMARCAS MA ON MA.ID = M.marca "
                       "WHERE A.CODCLI = :CODCLI AND A.SATATUSNEGOCIACAO = 'A' AND A.ATIVO = 1 "
                       "AND NOT EXISTS (SELECT 1 FROM TABPEDIDOVENDAITEM I "
                       "WHERE I.CODINTERESSE = A.CODIGO AND I.CODPEDIDO IS NOT NULL) "
                       "ORDER BY A.CODIGO"));
    qryVersoes = NovaConsulta(this, m_db, "qryVersoes",
                              QStringLiteral("SELECT * FROM TABMODELOVERSAO WHERE CODMODELO = :CODMODELO AND ATIVO = 1 "
                                             "ORDER BY VERSAO"));
    qryModelos = NovaConsulta(this, m_db, "qryModelos",
                              QStringLiteral("SELECT M.id, M.modelo AS MODELO, MA.MARCA FROM TABMODELOS M "
                                             "LEFT JOIN TABMARCAS MA ON MA.ID = M.marca ORDER BY M.modelo"));
    qryTipoFinanciamento = NovaConsulta(this, m_db, "qryTipoFinanciamento",
                                        QStringLiteral("SELECT * FROM TABTIPOFINANCIAMENTO WHERE ATIVO = 1 "
                                                       "ORDER BY DESTIPOFIM"));
    qryClienteBanco = NovaConsulta(this, m_db, "qryClienteBanco",
                                   QStringLiteral("SELECT CB.id, CB.AGENCIA, B.NOME FROM TABCLIENTEBANCO CB "
                                                  "LEFT JOIN TABBANCOS B ON B.ID = CB.banco "
                                                  "WHERE CB.cliente = :CODCLI AND CB.ATIVO = 1 ORDER BY B.NOME"));
    qryRevenda = NovaConsulta(this, m_db, "qryRevenda",
                              QStringLiteral("SELECT CODREVENDA, NOME, NOME_FANTASIA FROM TABREVENDA ORDER BY NOME"));
    qryRevendaBanco = NovaConsulta(this, m_db, "qryRevendaBanco",
                                   QStringLiteral("SELECT RB.CODREVBAN, RB.AGENCIA, RB.CC, B.NOME FROM TABREVENDABANCOS RB "
                                                  "LEFT JOIN TABBANCOS B ON B.ID = RB.CODBANCO "
                                                  "WHERE RB.CODREVENDA = :CODREVENDA ORDER BY B.NOME"));
    qryFabricante = NovaConsulta(this, m_db, "qryFabricante",
                                 QStringLiteral("SELECT DISTINCT MA.ID, MA.MARCA FROM TABPEDIDOVENDAITEM I "
                                                "INNER JOIN TABMODELOS M ON M.id = I.CODMODELO "
                                                "INNER JOIN TABMARCAS MA ON MA.ID = M.marca "
                                                "WHERE I.CODPEDIDO = :CODPEDIDO ORDER BY MA.MARCA"));
    qryFechaInteresse = NovaConsulta(this, m_db, "qryFechaInteresse",
                                     QStringLiteral("SELECT * FROM TABCLIEQUIPINTERESSE WHERE CODIGO = :CODIGO"));
    GravaEmTabela(*qryFechaInteresse, QStringLiteral("TABCLIEQUIPINTERESSE"), QStringLiteral("CODIGO"));
    // TIPPES looks at the CNPJ first: a customer with both a CNPJ and a CPF counts as 'J', and one
    // with neither gets an empty text.
    qryDadosCliente = NovaConsulta(
        this, m_db, "qryDadosCliente",
        QStringLiteral("SELECT C.*, CASE WHEN IFNULL(C.CNPJ, '') <> '' THEN 'J' WHEN IFNULL(C.CPF, '') <> '' THEN 'F' "
                       "ELSE '' END AS TIPPES, CI.CIDADE AS CIDADECLI, CI.UF AS UFCLI, V.NOMEVENDEDOR, "
                       "V.EMAIL AS EMAILVENDEDOR, V.CELULAR AS CELVENDEDOR, PV.NOMEBANCO, PV.AGENCIABANCOCLI, "
                       "PV.DESCCONDPGTO, PV.NOMEEMP "
                       "FROM V_PEDIDO_VENDA PV "
                       "INNER JOIN TABCLIENTE C ON C.CODCLI = PV.CODCLI "
                       "LEFT JOIN TABCIDADE CI ON CI.CODIGO = C.CODCIDADE "
                       "LEFT JOIN TABVENDEDORES V ON V.CODVENDEDOR = PV.CODVENDEDOR "
                       "WHERE PV.CODPEDIDO = :CODPEDIDO"));
    // The bank account is matched in the ON clause, so the dealer's data still comes back when the
    // order names no account.
    qryDadosRevenda = NovaConsulta(
        this, m_db, "qryDadosRevenda",
        QStringLiteral("SELECT R.*, RB.AGENCIA, RB.CC, B.NOME AS NOMEBANCO FROM TABREVENDA R "
                       "LEFT JOIN TABREVENDABANCOS RB ON RB.CODREVENDA = R.CODREVENDA AND RB.CODREVBAN = :CODREVBAN "
                       "LEFT JOIN TABBANCOS B ON B.ID = RB.CODBANCO WHERE R.CODREVENDA = :CODREVENDA"));
    // The CADPENDENTE condition is part of the query, so an empty result means "not pending" to
    // the registration checks; the same goes for qryBancoCadPend.
    qryClienteCadPend = NovaConsulta(this, m_db, "qryClienteCadPend",
                                     QStringLiteral("SELECT * FROM TABCLIENTE WHERE CODCLI = :CODCLI AND CADPENDENTE = 'S'"));
    qryBancoCadPend = NovaConsulta(this, m_db, "qryBancoCadPend",
                                   QStringLiteral("SELECT * FROM TABCLIENTEBANCO WHERE id = :ID AND CADPENDENTE = 'S'"));
    qrySelecionaSC = NovaConsulta(this, m_db, "qrySelecionaSC", QString::fromUtf8(kSqlSelecionaSC));
    qryBuscaProduto = NovaConsulta(this, m_db, "qryBuscaProduto", QString::fromUtf8(kSqlBuscaProduto));
    qryPosicaoItem = NovaConsulta(this, m_db, "qryPosicaoItem", QString::fromUtf8(kSqlPosicaoItem));
    // Built on the same connection as the queries, so the stock procedures take part in the
    // transaction open on it.
    Procedimentos = new ProcedimentosEstoque(m_db, this);

    // Defaults of a new order: open, not cancelled, dated now and owned by the logged-in user.
    // NovoPedidoNumerado runs after this and overwrites CONDPGTO with the caller's value.
    qryPedido->onNewRecord += [this](Dataset& d) {
        const QDate hoje = QDate::currentDate();
        d.field(QStringLiteral("DATAPEDIDO")).setValue(hoje);
        d.field(QStringLiteral("HORAPEDIDO")).setValue(QTime::currentTime());
        d.field(QStringLiteral("USUCRIACAO")).setValue(gCodUsuario);
        d.field(QStringLiteral("STATUS")).setValue(QStringLiteral("A"));
        d.field(QStringLiteral("DATACRIACAO")).setValue(hoje);
        d.field(QStringLiteral("CANCELADO")).setValue(QStringLiteral("N"));
        d.field(QStringLiteral("TIPOPED")).setValue(QStringLiteral("P"));
        d.field(QStringLiteral("CONDPGTO")).setValue(QStringLiteral("V"));
        d.field(QStringLiteral("STATUSPROTOCOLO")).setValue(QString());
        d.field(QStringLiteral("IDSTATUS")).setValue(0);
        // Closes the items of the order loaded before, which would otherwise stay listed beside
        // the new one.
        qryItem->close();
    };
    // The snapshot has to be taken before the first change, because confereConcorrencia compares
    // it with the database when the order is posted.
    qryPedido->beforeEdit += [this](Dataset&) { guardaPedidoLido(); };
    qryPedido->beforePost += [this](Dataset&) { pedidoAntesGravar(); };
    qryPedido->afterPost += [this](Dataset&) { pedidoAposGravar(); };
    qryItem->beforePost += [this](Dataset&) { itemAntesGravar(); };
    qryItem->afterPost += [this](Dataset&) { itemAposGravar(); };
}

TdmPedidoVenda::~TdmPedidoVenda()
{
    // Another instance may own the global pointer, so it is cleared only if it refers to this one.
    if (dmPedidoVenda == this)
        dmPedidoVenda = nullptr;
}

// "True" in any letter case, "-1" and "S" count as on. Anything else is off, including an empty
// text, "1" and a lower-case "s".
bool TdmPedidoVenda::configuracaoLigada(const QString& valor) const
{
    const QString v = valor.trimmed();
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == u"-1" || v == u"S";
}

bool TdmPedidoVenda::PedidoVendaManual()
{
    return configuracaoLigada(dmConexoes->DefineConfiguracao(Configuracoes::PEDIDOVENDAMANUAL));
}

// 0 stands for "no order loaded"; callers test for it before they use the number.
int TdmPedidoVenda::codPedidoAtual() const
{
    return qryPedido->active() && !qryPedido->isEmpty() ? qryPedido->field(QStringLiteral("CODPEDIDO")).asInt() : 0;
}

// Reads the current row without a test, so an order has to be loaded.
int TdmPedidoVenda::codEmpPedido() const
{
    return qryPedido->field(QStringLiteral("CODEMP")).asInt();
}

bool TdmPedidoVenda::itemAtual() const
{
    return qryItem->active() && !qryItem->isEmpty();
}

// Decides whether an order may be written. The concurrency check comes first, so an outdated edit
// is refused before anything else is asked of the user; then come the manual number, the required
// fields and the company. Throwing Abort stops the post.
void TdmPedidoVenda::pedidoAntesGravar()
{
    auto& codigo = qryPedido->field(QStringLiteral("CODPEDIDO"));
    const bool insere = qryPedido->state() == corvane::db::DatasetState::Insert;
    if (!insere)
        confereConcorrencia();
    // With automatic numbering the code may still be empty here and is not checked.
    if (PedidoVendaManual()) {
        if (codigo.isNull() || codigo.asInt() <= 0) {
            Aviso(QStringLiteral("Número do pedido não preenchido"));
            throw Abort();
        }
        // Tested on insert only, since an edited order would find its own row. A number taken
        // between this test and the write is caught by NovoPedidoNumerado as a duplicate key.
        if (insere && PedidoExiste(codigo.value())) {
            Aviso(QStringLiteral("Número de pedido já existe"));
            throw Abort();
        }
    }
    MarcaCamposRequeridos();
    if (!ValidaCamposRequeridos(*qryPedido))
        throw Abort();
    // the order belongs to the company of its own seller
    const QVariant empresa = corvane::db::scalarSql(
        m_db, QStringLiteral("SELECT CODEMP FROM TABVENDEDORES WHERE CODVENDEDOR = :V"),
        {{QStringLiteral("V"), qryPedido->field(QStringLiteral("CODVENDEDOR")).value()}});
    // A seller without a company leaves CODEMP as it was.
    if (empresa.isValid() && !empresa.isNull())
        qryPedido->field(QStringLiteral("CODEMP")).setValue(empresa);
}

// Run before each post, so a change of IgnoraCmpObrig takes effect at once; when it is set, all
// eight fields become optional.
void TdmPedidoVenda::MarcaCamposRequeridos()
{
    for (const char* campo : {"DATAPEDIDO", "HORAPEDIDO", "CODCLI", "ENDENTREGA", "BAIRRO", "CODCIDADE", "CONDPGTO",
                              "CODVENDEDOR"})
        qryPedido->field(QString::fromLatin1(campo)).setRequired(!IgnoraCmpObrig);
    // The number is kept out of the generic check: manual mode tests it in pedidoAntesGravar with
    // its own message, and in automatic mode it may be empty at that point.
    qryPedido->field(QStringLiteral("CODPEDIDO")).setRequired(false);
}

// Keeps the order as read, restricted to real columns of TABPEDIDOVENDA. Joined columns such as
// the customer's name are left out, since they can change without the order having changed.
void TdmPedidoVenda::guardaPedidoLido()
{
    // Cleared first so that values of an order edited earlier cannot enter the comparison.
    m_pedidoLido.clear();
    const QSqlRecord colunas = m_db.record(QStringLiteral("TABPEDIDOVENDA"));
    for (int i = 0; i < colunas.count(); ++i)
        if (const auto* f = qryPedido->findField(colunas.fieldName(i)))
            m_pedidoLido.insert(f->name().toUpper(), f->value());
}

// Optimistic concurrency check: the row is read again and compared column by column with the
// snapshot from beforeEdit. If another user changed the address meanwhile, the post is refused
// even when this user altered just the status.
void TdmPedidoVenda::confereConcorrencia()
{
    if (m_pedidoLido.isEmpty())
        return;
    const QVariant codigo = m_pedidoLido.value(QStringLiteral("CODPEDIDO"));
    Query atual(m_db);
    // FOR UPDATE locks the row until the transaction ends, so no one can change it between this
    // check and the write. Outside a transaction the lock lasts only for the statement.
    atual.setSql(QStringLiteral("SELECT * FROM TABPEDIDOVENDA WHERE CODPEDIDO = :P FOR UPDATE"));
    atual.param(QStringLiteral("P")).setValue(codigo);
    atual.open();
    // A row that is gone counts as changed.
    bool igual = !atual.isEmpty();
    for (const auto* f : atual.fields()) {
        if (!igual)
            break;
        // Names are compared in upper case, as the snapshot stored them; a column missing from the
        // snapshot is passed over.
        const auto lido = m_pedidoLido.constFind(f->name().toUpper());
        if (lido != m_pedidoLido.constEnd() && !corvane::db::Field::sameValue(*lido, f->value()))
            igual = false;
    }
    if (!igual) {
        Aviso(QStringLiteral("O pedido de venda nº %1 foi alterado por outro usuário depois de carregado. "
                             "As alterações não foram gravadas: cancele a edição e carregue o pedido novamente.")
                  .arg(codigo.toString()));
        throw Abort();
    }
}

// Loads the items under the number the order now has and passes its seller on to the purchase
// request.
void TdmPedidoVenda::pedidoAposGravar()
{
    const int codigo = qryPedido->field(QStringLiteral("CODPEDIDO")).asInt();
    carregaItens(codigo, false);
    // ORDER BY with LIMIT 1 picks the request with the lowest code, the same one kSqlPedido shows
    // through MIN. Further requests of the order keep their seller.
    corvane::db::execSql(m_db,
                         QStringLiteral("UPDATE TABESTSOLICITACAOCOMPRAS SET CODVENDEDOR = :V WHERE codpedido = :P "
                                        "ORDER BY codSolicitacaoCompras LIMIT 1"),
                         {{QStringLiteral("V"), qryPedido->field(QStringLiteral("CODVENDEDOR")).value()},
                          {QStringLiteral("P"), codigo}});
}

void TdmPedidoVenda::itemAntesGravar()
{
    // The version is needed later: the searches for purchase requests and for stock products match
    // on model and version together, and would find nothing for an item without one.
    if (qryItem->field(QStringLiteral("CODMODVERSAO")).isNull()) {
        Aviso(QStringLiteral("Item não possui versão vinculada. É necessário criar uma série/versão no cadastro de "
                             "modelos"));
        throw Abort();
    }
}

// Carries a saved item to two other tables: the interest it came from gets the price and payment
// form, and the offline stock row gets the model and version, being created if the item has none.
void TdmPedidoVenda::itemAposGravar()
{
    const int item = qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt();
    const int interesse = qryItem->field(QStringLiteral("CODINTERESSE")).asInt();
    // An item that came from no interest has nothing to update there. When no order is loaded, the
    // payment form is passed as an empty text.
    if (interesse > 0)
        AtualizaItemInteresse(interesse, QStringLiteral("Q"), qryPedido->active() && !qryPedido->isEmpty()
                                                                   ? qryPedido->field(QStringLiteral("CONDPGTO")).asString()
                                                                   : QString(),
                              qryItem->field(QStringLiteral("VALOR")).asDecimal());
    const QVariantHash valores{{QStringLiteral("I"), item},
                               {QStringLiteral("M"), qryItem->field(QStringLiteral("CODMODELO")).value()},
                               {QStringLiteral("V"), qryItem->field(QStringLiteral("CODMODVERSAO")).value()}};
    const int alteradas = corvane::db::execSql(
        m_db, QStringLiteral("UPDATE TABESTESTOQUEOFFLINE SET IDMODELO = :M, CODMODVERSAO = :V WHERE CODITEMPEDIDO = :I"),
        valores);
    // Zero changed rows does not prove that the row is missing, because MySQL can report 0 when
    // the new values equal the stored ones. The extra SELECT keeps an unchanged save from
    // inserting a second row.
    if (alteradas == 0 &&
        !corvane::db::scalarSql(m_db, QStringLiteral("SELECT 1 FROM TABESTESTOQUEOFFLINE WHERE CODITEMPEDIDO = :I"),
                                {{QStringLiteral("I"), item}})
             .isValid()) {
        const std::optional<qint64> cod = NovaChave(QStringLiteral("TABESTESTOQUEOFFLINE"), QStringLiteral("CODESTOFF"));
        if (!cod)
            throw Abort();
        QVariantHash v = valores;
        v.insert(QStringLiteral("C"), *cod);
        // The new row starts with all its stock links at 0, which CorItemTerminal reads as
        // "nothing linked".
        corvane::db::execSql(m_db,
                             QStringLiteral("INSERT INTO TABESTESTOQUEOFFLINE (CODESTOFF, CODITEMPEDIDO, IDMODELO, "
                                            "CODMODVERSAO, CODSOLCOMPRA, CODORDCOMPRA, CODPRODUTO, CODEMP) "
                                            "VALUES (:C, :I, :M, :V, 0, 0, 0, 0)"),
                             v);
    }
}

// Replaces the item list with that of the given order and loses the cursor position, so callers
// that care about an item locate it again. Order 0 is used to get an open, empty list to append
// to.
void TdmPedidoVenda::carregaItens(int CodPedido, bool filtro)
{
    qryItem->close();
    qryItem->param(QStringLiteral("CODPEDIDO")).setValue(CodPedido);
    // the switch turns the macro on; it holds no condition
    qryItem->macro(QStringLiteral("ANDSTATUS")).setValue(filtro ? QString() : QString());
    qryItem->open();
}

// Returns 0 when there is no usable number, after telling the user why, so the caller can simply
// stop. A missing PedeNumero callback is treated like a cancelled prompt.
int TdmPedidoVenda::GeraNumeroPedidoManual()
{
    const auto& pede = telas().PedeNumero;
    const std::optional<QString> texto = pede ? pede(QStringLiteral("Insira o número do pedido de venda")) : std::nullopt;
    if (!texto) {
        Aviso(QStringLiteral("Processo cancelado"));
        return 0;
    }
    int numero = 0;
    try {
        // Text that cannot be converted ends as 0 and gets the same message as a typed 0 or a
        // negative number.
        numero = TextoParaInteiro(*texto, 0);
    } catch (const EConvertError&) {
        numero = 0;
    }
    if (numero <= 0) {
        Aviso(QStringLiteral("Número do pedido inválido"));
        return 0;
    }
    return numero;
}

int TdmPedidoVenda::NovoPedido(int CodCli, int CodVendedor, const QString& CondPgto, const QString& Observacao)
{
    pCodPedido = 0;
    int manual = 0;
    // The number is asked for before any dataset is touched, so cancelling the prompt leaves the
    // loaded order on screen.
    if (PedidoVendaManual()) {
        manual = GeraNumeroPedidoManual();
        if (manual == 0)
            return 0;
    }
    return NovoPedidoNumerado(CodCli, CodVendedor, CondPgto, Observacao, manual);
}

// Creates and posts the order, then loads it. A manual value of 0 means automatic numbering. The
// result is 0 when the post was vetoed or the manual number turned out to be taken; other database
// errors reach the caller.
int TdmPedidoVenda::NovoPedidoNumerado(int CodCli, int CodVendedor, const QString& CondPgto, const QString& Observacao,
                                       int manual)
{
    pCodPedido = 0;
    if (qryPedido->editing())
        qryPedido->cancel();
    qryPedido->close();
    // Code 0 opens the query on no existing order, leaving an empty dataset for the append.
    qryPedido->param(QStringLiteral("CODPEDIDO")).setValue(0);
    qryPedido->open();
    qryPedido->append();
    if (manual > 0)
        qryPedido->field(QStringLiteral("CODPEDIDO")).setValue(manual);
    qryCliPed->close();
    qryCliPed->param(QStringLiteral("CODCLI")).setValue(CodCli);
    qryCliPed->open();
    // The customer's billing address is copied as the delivery address, so a later change in the
    // customer's record does not alter this order. A customer that is not found leaves the address
    // empty, which the required-field check then sees.
    if (!qryCliPed->isEmpty()) {
        qryPedido->field(QStringLiteral("ENDENTREGA")).setValue(qryCliPed->field(QStringLiteral("ENDCOBCLI")).value());
        qryPedido->field(QStringLiteral("BAIRRO")).setValue(qryCliPed->field(QStringLiteral("BAIRROCOBCLI")).value());
        qryPedido->field(QStringLiteral("CEP")).setValue(qryCliPed->field(QStringLiteral("CEPCOBCLI")).value());
        qryPedido->field(QStringLiteral("CODCIDADE")).setValue(qryCliPed->field(QStringLiteral("CODCIDADE")).value());
    }
    qryPedido->field(QStringLiteral("CODCLI")).setValue(CodCli);
    qryPedido->field(QStringLiteral("CODVENDEDOR")).setValue(CodVendedor);
    qryPedido->field(QStringLiteral("CONDPGTO")).setValue(CondPgto.isEmpty() ? QStringLiteral("V") : CondPgto);
    qryPedido->field(QStringLiteral("OBSPEDIDO")).setValue(Observacao);
    // Shared exit for refused posts: it drops the pending insert, so the dataset does not stay in
    // insert state, and gives the 0 to return.
    const auto abandona = [this] {
        if (qryPedido->editing())
            qryPedido->cancel();
        return 0;
    };
    try {
        qryPedido->post();
    } catch (const Abort&) {
        // Abort is a veto raised during the post, not a failure to report, so it ends here.
        return abandona();
    } catch (const DbError& e) {
        // a manual number taken meanwhile by another user
        if (manual > 0 && e.isDuplicateOf(manual)) {
            Aviso(QStringLiteral("Número de pedido já existe"));
            return abandona();
        }
        throw;
    }
    // Read after the post, when the number is final in both numbering modes.
    pCodPedido = qryPedido->field(QStringLiteral("CODPEDIDO")).asInt();
    // The reload goes through the joined query and so fills the display columns, such as the
    // customer's name, that an appended row lacks.
    CarregaPedidoVenda(pCodPedido, false);
    return pCodPedido;
}

// Asks for the version before anything is written. Giving up the choice throws instead of
// returning, so a caller that has already created the order in a transaction can undo both.
void TdmPedidoVenda::NovoItemPedido(int CodPedido, int CodInteresse, qint64 CodModelo, const QVariant& Ano,
                                    const Decimal& Valor)
{
    const auto& seleciona = telas().SelecionaVersao;
    const std::optional<TVersaoEscolhida> versao = seleciona ? seleciona(CodModelo) : std::nullopt;
    if (!versao)
        throw RIZAVADOVuveduduz(QStringLiteral("A criação do pedido de venda foi cancelada pois não foi escolhida uma "
                                               "versão para o modelo correspondente ao interesse de compra."));
    NovoItemPedido(CodPedido, CodInteresse, CodModelo, Ano, Valor, *versao);
}

void TdmPedidoVenda::NovoItemPedido(int CodPedido, int CodInteresse, qint64 CodModelo, const QVariant& Ano,
                                    const Decimal& Valor, const TVersaoEscolhida& Versao)
{
    // Marks that the item comes from an interest while it is appended and posted. The guard resets
    // the flag also when the post throws.
    PedInteresse = true;
    struct Limpa {
        bool& b;
        ~Limpa() { b = false; }
    } limpa{PedInteresse};
    // The append starts from an empty list, so the item can go to an order other than the one
    // whose items were loaded.
    carregaItens(0, false);
    qryItem->append();
    qryItem->field(QStringLiteral("CODINTERESSE")).setValue(CodInteresse);
    qryItem->field(QStringLiteral("CODMODELO")).setValue(CodModelo);
    qryItem->field(QStringLiteral("QUANTIDADE")).setValue(1);
    qryItem->field(QStringLiteral("ANO")).setValue(Ano);
    // The price stays a Decimal on its way into the field, so it is not rounded through a double.
    qryItem->field(QStringLiteral("VALOR")).setDecimal(Valor);
    qryItem->field(QStringLiteral("CODPEDIDO")).setValue(CodPedido);
    qryItem->field(QStringLiteral("CODMODVERSAO")).setValue(Versao.CodModVersao);
    qryItem->field(QStringLiteral("VERSAO")).setValue(Versao.Versao);
    qryItem->field(QStringLiteral("DETALHES")).setValue(Versao.Detalhes);
    qryItem->post();
    // The new code has to be read before the reload, which replaces the current row; it is then
    // used to put the cursor on the new item.
    const int item = qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt();
    carregaItens(CodPedido, false);
    qryItem->locate(QStringLiteral("CODITEMPEDIDO"), item);
}

// An edit in progress is discarded without a question. A number that does not exist raises no
// error: the query stays open and empty, and callers test for that.
void TdmPedidoVenda::CarregaPedidoVenda(int CodPedido, bool FiltrarConcluido)
{
    if (qryPedido->editing())
        qryPedido->cancel();
    qryPedido->close();
    qryPedido->param(QStringLiteral("CODPEDIDO")).setValue(CodPedido);
    qryPedido->open();
    carregaItens(CodPedido, FiltrarConcluido);
}

void TdmPedidoVenda::recarregaPedido()
{
    const int item = itemAtual() ? qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt() : 0;
    // The order number is evaluated before the call closes the dataset, which would lose it.
    CarregaPedidoVenda(codPedidoAtual(), false);
    if (item > 0)
        qryItem->locate(QStringLiteral("CODITEMPEDIDO"), item);
}

void TdmPedidoVenda::recarregaItem(int CodItem)
{
    carregaItens(codPedidoAtual(), false);
    qryItem->locate(QStringLiteral("CODITEMPEDIDO"), CodItem);
}

// Writes the final status of an order. It makes several updates without a transaction of its own,
// so a caller that needs them to succeed or fail together has to open one.
void TdmPedidoVenda::FinalizaPedido(int CodPedido, const QString& Status)
{
    // the order as stored now (the caller may have written it in its transaction)
    if (codPedidoAtual() != CodPedido || !qryPedido->editing()) {
        // Reached unless this order is loaded and already being edited; a reload in that state
        // would cancel the edit. The item is remembered because callers may be working through the
        // list.
        const int item = itemAtual() ? qryItem->field(QStringLiteral("CODITEMPEDIDO")).asInt() : 0;
        CarregaPedidoVenda(CodPedido, false);
        if (item > 0)
            qryItem->locate(QStringLiteral("CODITEMPEDIDO"), item);
    }
    if (qryPedido->isEmpty())
        throw RIZAVADOVuveduduz(QStringLiteral("Pedido de venda %1 não encontrado.").arg(CodPedido));
    const int cliente = qryPedido->field(QStringLiteral("CODCLI")).asInt();
    // Status 'F' alone turns the customer into an effective one; a neutral or lost order leaves
    // the mark as it is.
    if (Status == u"F")
        corvane::db::execSql(m_db, QStringLiteral("UPDATE TABCLIENTE SET CLIENTEEFET = 'S' WHERE CODCLI = :CODCLI"),
                             {{QStringLiteral("CODCLI"), cliente}});
    // The status goes through the dataset and not through a direct UPDATE, so the checks before
    // the post and the follow-up after it apply here too.
    qryPedido->edit();
    qryPedido->field(QStringLiteral("STATUS")).setValue(Status);
    qryPedido->post();
    // Called after the post so that the procedure works on the new status.
    Procedimentos->SetTemperaturaCliente(cliente);
}

// Closes one item of the loaded order: stock first, then the interest, then, for a sale, the
// customer's equipment. 'F' means sold, 'X' neutral, and any other status is treated as lost. The
// steps depend on each other and no transaction is opened here, so the caller has to provide one
// if a failure midway must leave nothing behind.
void TdmPedidoVenda::BaixaItemPedido(int CodItem, const QString& Status, const QString& Observacao,
                                     const QVariant& MotivoPerda)
{
    // The search is both a check and a positioning: the rest of the method reads the item from the
    // current row.
    if (!qryItem->active() || !qryItem->locate(QStringLiteral("CODITEMPEDIDO"), CodItem))
        throw RIZAVADOVuveduduz(QStringLiteral("Item %1 não pertence ao pedido de venda carregado.").arg(CodItem));
    const int interesse = qryItem->field(QStringLiteral("CODINTERESSE")).asInt();
    qryFechaInteresse->close();
    qryFechaInteresse->param(QStringLiteral("CODIGO")).setValue(interesse);
    qryFechaInteresse->open();
    if (gControlaEstoque) {
        // A sale under stock control needs a linked product, and this is tested before anything is
        // written. Without stock control an item can be sold with no product.
        if (Status == u"F" && qryItem->field(QStringLiteral("CODPRODUTO")).asInt() == 0)
            throw RIZAVADOVuveduduz(QStringLiteral("Não existe produto vinculado ao item ") +
                                    qryItem->field(QStringLiteral("MODELO")).asString() + QStringLiteral(".") + CR +
                                    QStringLiteral("É necessário vincular um produto antes de finalizar o item.") + CR +
                                    QStringLiteral("A operação será cancelada."));
        Procedimentos->BaixaItemEstoquePV(CodItem, Status, gCodUsuario, codEmpPedido());
    }
    // Fallback values for an item without an interest; when the interest exists, its own year and
    // model replace them below.
    QVariant ano = qryItem->field(QStringLiteral("ANO")).value();
    QVariant modelo = qryItem->field(QStringLiteral("CODMODELO")).value();
    if (!qryFechaInteresse->isEmpty()) {
        const QDate hoje = QDate::currentDate();
        qryFechaInteresse->edit();
        if (Status == u"F") {
            qryFechaInteresse->field(QStringLiteral("DATACOMPRA")).setValue(hoje);
            qryFechaInteresse->field(QStringLiteral("SATATUSNEGOCIACAO")).setValue(QStringLiteral("C"));
        } else if (Status == u"X") {
            qryFechaInteresse->field(QStringLiteral("SATATUSNEGOCIACAO")).setValue(QStringLiteral("X"));
        } else {
            // The reason for the loss is stored in this branch alone; a sale or a neutral closing
            // leaves CODMOTPERDA as it was.
            qryFechaInteresse->field(QStringLiteral("SATATUSNEGOCIACAO")).setValue(QStringLiteral("N"));
            qryFechaInteresse->field(QStringLiteral("CODMOTPERDA")).setValue(MotivoPerda);
        }
        qryFechaInteresse->field(QStringLiteral("DATACONCLUSAO")).setValue(hoje);
        auto& obs = qryFechaInteresse->field(QStringLiteral("OBSERVACAO"));
        // TEXT holds 65535 bytes
        obs.setValue(AcrescentaObservacao(obs.asString(), Observacao, 65535));
        qryFechaInteresse->post();
        ano = qryFechaInteresse->field(QStringLiteral("ANO")).value();
        modelo = qryFechaInteresse->field(QStringLiteral("CODMODELO")).value();
    }
    // Only a sale adds equipment to the customer's list, so the other outcomes end here.
    if (Status != u"F")
        return;
    const std::optional<qint64> codigo = NovaChave(QStringLiteral("TABCLIENTEEQUIP"), QStringLiteral("CODIGO"));
    if (!codigo)
        throw Abort();
    const QString cond = qryPedido->field(QStringLiteral("CONDPGTO")).asString();
    // The payment form becomes two flags: 'F' gives S and N, 'C' gives N and S, and a cash sale
    // gives N for both.
    corvane::db::execSql(m_db,
                         QStringLiteral("INSERT INTO TABCLIENTEEQUIP (CODIGO, ANO, CODMODELO, CODCLI, ADQEMPRESA, "
                                        "FINANCIAMENTO, CONSORCO) VALUES (:C, :A, :M, :CLI, 1, :F, :K)"),
                         {{QStringLiteral("C"), *codigo},
                          {QStringLiteral("A"), ano},
                          {QStringLiteral("M"), modelo},
                          {QStringLiteral("CLI"), qryPedido->field(QStringLiteral("CODCLI")).value()},
                          {QStringLiteral("F"), cond == u"F" ? QStringLiteral("S") : QStringLiteral("N")},
                          {QStringLiteral("K"), cond == u"C" ? QStringLiteral("S") : QStringLiteral("N")}});
}

// 'S' cancels the order and 'N' restores it. The interests of all its items follow: cancelling
// sets them to 'N' (lost), restoring sets them back to 'A'. The two updates belong together, so
// CancelarPedido wraps the call in a transaction.
void TdmPedidoVenda::alterarStatusCancelado(int ACodPedido, const QString& AStatus)
{
    const int n = corvane::db::execSql(m_db, QStringLiteral("UPDATE TABPEDIDOVENDA SET CANCELADO = :S WHERE CODPEDIDO = :P"),
                                       {{QStringLiteral("S"), AStatus}, {QStringLiteral("P"), ACodPedido}});
    // Zero changed rows can also mean that the order already had this value, so the error is
    // raised only if the order really does not exist.
    if (n == 0 && !PedidoExiste(ACodPedido))
        throw RIZAVADOVuveduduz(QStringLiteral("Pedido de venda %1 não encontrado.").arg(ACodPedido));
    corvane::db::execSql(m_db,
                         QStringLiteral("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = :S WHERE CODIGO IN "
                                        "(SELECT CODINTERESSE FROM TABPEDIDOVENDAITEM WHERE CODPEDIDO = :P)"),
                         {{QStringLiteral("S"), AStatus == u"N" ? QStringLiteral("A") : QStringLiteral("N")},
                          {QStringLiteral("P"), ACodPedido}});
}

// Works as a switch: it cancels an active order and restores a cancelled one. The refusals come
// before the question to the user, and nothing is written until that is answered with yes. The
// result is true only when the change was committed.
bool TdmPedidoVenda::CancelarPedido()
{
    if (ValorRecursoUsuario(QStringLiteral("PERMITE_EXCLUIR_PEDIDO")) == u"N") {
        Aviso(QStringLiteral("Cancelamento não permitido para esse usuário."));
        return false;
    }
    const int numero = codPedidoAtual();
    if (numero <= 0) {
        Aviso(QStringLiteral("É necessário haver um Pedido selecionado para cancelá-lo."));
        return false;
    }
    const QString status = qryPedido->field(QStringLiteral("STATUS")).asString();
    // 'F' and 'X' are both concluded orders, with and without a sale, and share one message; 'C'
    // is a lost order and has its own.
    if (status == u"F" || status == u"X") {
        Aviso(QStringLiteral("Não é possível realizar essa operação em um Pedido de Venda concluído."));
        return false;
    }
    if (status == u"C") {
        Aviso(QStringLiteral("Não é possível realizar essa operação em um Pedido de Venda perdido."));
        return false;
    }
    if (pedidoPossuiProtocolo(numero)) {
        Aviso(QStringLiteral("Não é possível cancelar um Pedido de Venda com Protocolo gerado."));
        return false;
    }
    const QList<QVariantList> itens = corvane::db::rowsSql(
        m_db, QStringLiteral("SELECT CODITEMPEDIDO FROM TABPEDIDOVENDAITEM WHERE CODPEDIDO = :P"),
        {{QStringLiteral("P"), numero}});
    // CancelarItemPedido only tests the item and writes nothing, so stopping at the third of five
    // items leaves no half-cancelled order.
    for (const QVariantList& item : itens)
        if (!CancelarItemPedido(item.value(0).toInt())) {
            Aviso(QStringLiteral("É necessário desvincular todas as solicitações de compra e/ou produtos do estoque "
                                 "antes de cancelar o pedido."));
            return false;
        }
    // Read from the database rather than from the loaded row, so the direction of the change
    // follows the stored state.
    const bool estorno = pedidoCancelado(numero);
    const QString n = QString::number(numero);
    if (!Confirma(estorno ? QStringLiteral("Estornando um cancelamento de Pedido de Venda fará com que ele volte a fazer "
                                           "parte das pesquisas.\rDeseja estornar o cancelamento do Pedido nº ") +
                                n + QStringLiteral("?")
                          : QStringLiteral("Ao cancelar um Pedido de Venda ele não fará mais parte das consultas.\r"
                                           "Deseja realmente Cancelar o Pedido nº ") +
                                n + QStringLiteral("?")))
        return false;
    bool feito = false;
    try {
        // Both updates are committed together. An exception skips the commit and becomes the
        // warning shown below instead of reaching the caller.
        corvane::db::Transaction t(m_db);
        alterarStatusCancelado(numero, estorno ? QStringLiteral("N") : QStringLiteral("S"));
        t.commit();
        feito = true;
    } catch (const std::exception&) {
        feito = false;
    }
    if (feito)
        Informa(estorno ? QStringLiteral("Estorno de cancelamento realizado com sucesso!")
                        : QStringLiteral("Pedido cancelado com sucesso!"));
    else
        Aviso(estorno ? QStringLiteral("Não foi possível realizar o estorno de cancelamento.")
                      : QStringLiteral("Não foi possível realizar o cancelamento desse Pedido de Venda."));
    // Done after a failure as well, so the screen shows what is stored.
    recarregaPedido();
    return feito;
}

bool TdmPedidoVenda::pedidoCancelado(int ACodPedido)
{
    return corvane::db::scalarSql(m_db, QStringLiteral("SELECT CANCELADO FROM TABPEDIDOVENDA WHERE CODPEDIDO = :P"),
                                  {{QStringLiteral("P"), ACodPedido}})
               .toString() == u"S";
}

// Looks at the number alone, not at CANCELADO, so the number of a cancelled order still counts as
// taken.
bool TdmPedidoVenda::PedidoExiste(const QVariant& Numero)
{
    if (Numero.isNull() || !Numero.isValid())
        return false;
    return corvane::db::scalarSql(m_db, QStringLiteral("SELECT 1 FROM TABPEDIDOVENDA WHERE CODPEDIDO = :P"),
                                  {{QStringLiteral("P"), Numero}})
        .isValid();
}

bool TdmPedidoVenda::pedidoPossuiProtocolo(int ACodPedido)
{
    return corvane::db::scalarSql(m_db,
                                  QStringLiteral("select CODPEDIDO from tabpedidovenda where CODPROTOCOLO is not null "
                                                 "and CODPEDIDO = :vp0"),
                                  {{QStringLiteral("vp0"), ACodPedido}})
        .isValid();
}

// Counts orders in 'A' only; one in analysis ('N') does not make the answer true.
bool TdmPedidoVenda::ClientePossuiPedidoAberto(const QVariant& CodCli)
{
    if (CodCli.isNull() || !CodCli.isValid())
        return false;
    return corvane::db::scalarSql(m_db,
                                  QStringLiteral("SELECT COUNT(0) FROM TABPEDIDOVENDA WHERE CODCLI = :CODCLI AND "
                                                 "STATUS = :STATUS"),
                                  {{QStringLiteral("CODCLI"), CodCli}, {QStringLiteral("STATUS"), QStringLiteral("A")}})
               .toInt() > 0;
}

// Despite its name it changes nothing: it answers whether the item is free of links. A purchase
// request item in any status blocks it, and so does a product on the order item.
bool TdmPedidoVenda::CancelarItemPedido(int ACodItemPedido)
{
    if (corvane::db::scalarSql(m_db,
                               QStringLiteral("SELECT 1 FROM TABESTITENSSOLICITACAOCOMPRAS WHERE CODITEMPEDIDO = :I"),
                               {{QStringLiteral("I"), ACodItemPedido}})
            .isValid())
        return false;
    const QVariant produto = corvane::db::scalarSql(
        m_db, QStringLiteral("SELECT CODPRODUTO FROM TABPEDIDOVENDAITEM WHERE CODITEMPEDIDO = :I"),
        {{QStringLiteral("I"), ACodItemPedido}});
    return produto.isNull() || !produto.isValid();
}

namespace {

// Labels of the fields with a positive Tag whose text is empty.
QStringList camposVazios(const Dataset& d)
{
    // The caller has to apply the required-field setup to the dataset first, as both registration
    // checks do, since the tag decides which fields are looked at. Text made of blanks counts as
    // empty.
    QStringList lista;
    for (const auto* f : d.fields())
        if (f->tag() > 0 && (f->isNull() || f->asString().trimmed().isEmpty()))
            lista << f->displayLabel();
    return lista;
}

} // namespace

// Has three outcomes. A customer without any bank gives true and a fixed message; a chosen bank
// that is not marked pending gives false and leaves ACampos alone; a pending one gives true and
// the labels of its empty fields, which may be an empty text if all are filled.
bool TdmPedidoVenda::ClienteBancoCadastroPendente(QString& ACampos)
{
    const int cliente = qryPedido->field(QStringLiteral("CODCLI")).asInt();
    if (!corvane::db::scalarSql(m_db, QStringLiteral("SELECT 1 FROM TABCLIENTEBANCO WHERE cliente = :C"),
                                {{QStringLiteral("C"), cliente}})
             .isValid()) {
        ACampos = QStringLiteral("Cliente não possui banco cadastrado");
        return true;
    }
    qryBancoCadPend->close();
    qryBancoCadPend->param(QStringLiteral("ID")).setValue(qryPedido->field(QStringLiteral("CODBANCOCLI")).value());
    qryBancoCadPend->open();
    if (qryBancoCadPend->isEmpty())
        return false;
    AplicaCamposObrigatorios(*qryBancoCadPend, QStringLiteral("TABCLIENTEBANCO"));
    ACampos = camposVazios(*qryBancoCadPend).join(QStringLiteral("\r"));
    return true;
}

// Gathers everything pending in the customer's record and in the order's bank instead of stopping
// at the first finding. The result can be true with campos unchanged, when a record is marked
// pending but has no empty field, so callers must go by the result and not by the text.
bool TdmPedidoVenda::clienteCadastroPendente(QString& campos)
{
    QStringList lista;
    bool pendente = false;
    const int cliente = qryPedido->field(QStringLiteral("CODCLI")).asInt();
    qryClienteCadPend->close();
    qryClienteCadPend->param(QStringLiteral("CODCLI")).setValue(cliente);
    qryClienteCadPend->open();
    if (!qryClienteCadPend->isEmpty()) {
        pendente = true;
        AplicaCamposObrigatoriosCliente(*qryClienteCadPend, QStringLiteral("TABCLIENTE"));
        lista << camposVazios(*qryClienteCadPend);
    }
    // Having no bank counts as pending only when the configuration demands one, unlike in
    // ClienteBancoCadastroPendente, where it always does.
    if (configuracaoLigada(dmConexoes->DefineConfiguracao(Configuracoes::BANCOOBRIGATORIO)) &&
        !corvane::db::scalarSql(m_db, QStringLiteral("SELECT 1 FROM TABCLIENTEBANCO WHERE cliente = :C"),
                                {{QStringLiteral("C"), cliente}})
             .isValid()) {
        pendente = true;
        lista << QStringLiteral("Cliente não possui banco cadastrado");
    }
    qryBancoCadPend->close();
    qryBancoCadPend->param(QStringLiteral("ID")).setValue(qryPedido->field(QStringLiteral("CODBANCOCLI")).value());
    qryBancoCadPend->open();
    if (!qryBancoCadPend->isEmpty()) {
        pendente = true;
        AplicaCamposObrigatorios(*qryBancoCadPend, QStringLiteral("TABCLIENTEBANCO"));
        lista << camposVazios(*qryBancoCadPend);
    }
    // Written only when there is something to list, so the caller's text survives otherwise.
    if (!lista.isEmpty())
        campos = lista.join(QStringLiteral("\r"));
    return pendente;
}

void TdmPedidoVenda::EnviaEmailResponsavelCadastro(const QString& Assunto, const QString& Mensagem)
{
    Query& resp = *dmConsultasGerais->qryRespCadastro;
    // Closed and reopened so that the recipients reflect the users responsible at this moment.
    resp.close();
    resp.open();
    if (resp.isEmpty()) {
        Aviso(QStringLiteral("Não há usuários responsáveis pela alteração de informações do cadastro do cliente.\r"
                             "Favor contatar o administrador do sistema"));
        return;
    }
    TdmEnviaEmail envio(nullptr, m_db);
    QString nome, endereco;
    envio.getUsuarioEmail(gCodUsuario, nome, endereco);
    const QString corpo = Mensagem + CR + QStringLiteral("<<< Informações >>>\rUsuário solicitante: ") + nome + CR +
                          QStringLiteral("E-mail para contato: ") + endereco;
    // The message has to exist before its recipients, which are attached by its id; sending comes
    // last. The requesting user's name and address are in the body so that the recipients know
    // whom to answer.
    const int id = envio.NovoEmail(0, Assunto, corpo, QString());
    for (resp.first(); !resp.eof(); resp.next())
        envio.AdicionarDestinatario(id, resp.field(QStringLiteral("NOMECOMPUSU")).asString(),
                                    resp.field(QStringLiteral("EMAIL")).asString(), QStringLiteral("P"));
    if (envio.EnviarEmail(id, mmTextPlain, 0, true))
        Informa(QStringLiteral("E-mail enviado com sucesso"));
    else
        MostraErroProcesso(QStringLiteral("Pedido de Venda"), QStringLiteral("Envio de e-mail"), envio.UltimoErro());
}

// Overwrites price, payment form and temperature together, so a caller must pass all three; an
// empty payment form replaces the stored one.
void TdmPedidoVenda::AtualizaItemInteresse(int CodInteresse, const QString& Temperatura, const QString& FormaAquisicao,
                                           const Decimal& Valor)
{
    corvane::db::execSql(m_db,
                         QStringLiteral("UPDATE TABCLIEQUIPINTERESSE SET VALOR = :V, TIPOAQUISICAO = :A, "
                                        "TEMPERATURA = :T WHERE CODIGO = :C"),
                         {{QStringLiteral("V"), QVariant::fromValue(Valor)},
                          {QStringLiteral("A"), FormaAquisicao},
                          {QStringLiteral("T"), Temperatura},
                          {QStringLiteral("C"), CodInteresse}});
}

// ---- proposal -----------------------------------------------------------------------------------

QString TdmPedidoVenda::imprimirPedido(TDestinoImpressao Destino)
{
    // The flag is up for as long as the proposal is being produced, and the guard lowers it on
    // each way out, including the exceptions.
    ImpProposta = true;
    struct Limpa {
        bool& b;
        ~Limpa() { b = false; }
    } limpa{ImpProposta};
    const int numero = codPedidoAtual();
    if (numero <= 0)
        throw RIZAVADOVuveduduz(QStringLiteral("É necessário haver um Pedido selecionado."));
    // Prints what is stored: the reload discards an edit in progress and brings in the latest
    // data.
    recarregaPedido();
    qryDadosCliente->close();
    qryDadosCliente->param(QStringLiteral("CODPEDIDO")).setValue(numero);
    qryDadosCliente->open();
    qryDadosRevenda->close();
    qryDadosRevenda->param(QStringLiteral("CODREVENDA")).setValue(qryPedido->field(QStringLiteral("CODREVENDA")).value());
    qryDadosRevenda->param(QStringLiteral("CODREVBAN")).setValue(qryPedido->field(QStringLiteral("CODREVBAN")).value());
    qryDadosRevenda->open();
    qryFabricante->close();
    qryFabricante->param(QStringLiteral("CODPEDIDO")).setValue(numero);
    qryFabricante->open();
    // TOTALITENS is null for items whose interest is lost, so they are skipped: 2 x 50000.00 plus
    // a lost item of 30000.00 totals 100000.00. The sum is kept as a Decimal to stay exact.
    Decimal total;
    for (qryItem->first(); !qryItem->eof(); qryItem->next())
        if (!qryItem->field(QStringLiteral("TOTALITENS")).isNull())
            total = total + qryItem->field(QStringLiteral("TOTALITENS")).asDecimal();
    // The loop left the cursor past the last row. It goes back to the first item, not to the one
    // selected before printing.
    qryItem->first();

    corvane::report::Report rel(QStringLiteral("PedidoDeVenda"));
    rel.setDataset(QStringLiteral("qryPedido"), qryPedido);
    rel.setDataset(QStringLiteral("qryItem"), qryItem);
    rel.setDataset(QStringLiteral("qryDadosCliente"), qryDadosCliente);
    rel.setDataset(QStringLiteral("qryDadosRevenda"), qryDadosRevenda);
    rel.setDataset(QStringLiteral("qryFabricante"), qryFabricante);
    // The amount in words is built from a double, while P_Total below receives the exact Decimal.
    rel.setParameter(QStringLiteral("P_TotalExtenso"), ValorPorExtenso(total.toDouble()).toUpper());
    rel.setParameter(QStringLiteral("P_Total"), QVariant::fromValue(total));
    rel.setParameter(QStringLiteral("P_TipoVenda"), qryPedido->field(QStringLiteral("TIPOPED")).asString() == u"O"
                                                        ? QStringLiteral("ORÇAMENTO")
                                                        : QStringLiteral("PROPOSTA DE VENDA"));
    if (Destino == diPDF) {
        // The name depends only on the order number, so order 120 gives Proposta_120.pdf and
        // producing it again targets the same file.
        ArqPedPDF = PastaTemp() + QStringLiteral("Proposta_") + QString::number(numero) + QStringLiteral(".pdf");
        rel.renderPdf(ArqPedPDF);
        return ArqPedPDF;
    }
    rel.execute();
    return {};
}

// Any column of qryPedido can be a placeholder, joined ones included, and appears as formatted for
// display. A name that is not a column stays visible in the mail with its braces.
QString TdmPedidoVenda::CorpoEmailPedido(const QString& Modelo) const
{
    return ExpandeCamposTexto(Modelo, [this](const QString& nome) -> std::optional<QString> {
        const auto* f = qryPedido->findField(nome);
        if (!f)
            return std::nullopt;
        return f->displayText();
    });
}

void TdmPedidoVenda::enviarEmailPedidoAtual()
{
    // Comes first because it reloads the order, and the fields read below should match the PDF. It
    // also throws when no order is loaded, so no mail is prepared then.
    const QString pdf = imprimirPedido(diPDF);
    // The answer only decides whether the PDF is shown; the mail is prepared either way.
    if (Confirma(QStringLiteral("Deseja visualizar a proposta/orçamento antes de enviar?")))
        AbreUrl(QUrl::fromLocalFile(pdf));
    TEmailPedido email;
    email.CodCli = qryPedido->field(QStringLiteral("CODCLI")).asInt();
    // The seller of the order goes in as the copy recipient.
    email.NomeCopia = qryPedido->field(QStringLiteral("NOMEVENDEDOR")).asString();
    email.EmailCopia = qryPedido->field(QStringLiteral("EMAILVENDEDOR")).asString();
    email.Anexo = pdf;
    const QString empresa =
        corvane::db::scalarSql(m_db, QStringLiteral("SELECT NOME FROM EMPRESA WHERE CODEMP = :E"),
                               {{QStringLiteral("E"), codEmpPedido()}})
            .toString();
    email.Assunto = QStringLiteral("Proposta de Venda ") + QString::number(codPedidoAtual()) + QStringLiteral(": ") + empresa;
    TConfiguracao cfg;
    email.CorpoHtml = CorpoEmailPedido(cfg.getConfigString(tcnDEFTEXPDV, 0));
    // Nothing is sent from here: the prepared message goes to the registered composer. Without
    // one, the PDF is the only result.
    if (telas().AbreEmail)
        telas().AbreEmail(email);
}


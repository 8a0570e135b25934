/*
 * Holds the queries of the product register and the rules around writing a product. AbreProdutos
 * opens the look-ups and then the product list; from there each scroll reopens the versions of the
 * current model, while the stock rows load only when AbreEstoque is called. A save has two stages:
 * AntesGravar checks and completes the current row, and Grava posts it, running none of those
 * checks itself. Both report a refusal by showing a message and throwing Abort, and CampoRecusado
 * carries the field at fault to the caller when there is one to point at.
 */
#include "dmProdutos.h"

#include "Abort.h"
#include "DbError.h"
#include "DireitosEstoque.h"
#include "FuncoesMensagem.h"
#include "MascaraEdicao.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Statement.h"
#include "uDMConexoes.h"

using namespace corvane::db;

// Shown by the check in AntesGravar and again by Grava when the database refuses the row, so both
// refusals read the same to the user.
const QString TdmProdutos::kIdentificadorRepetido = QStringLiteral(
    "O código identificador informado para esse modelo já foi cadastrado anteriormente. Verifique as informações e "
    "tente novamente.");

namespace {

// The unique key of the identifier (schema): a duplicate refused by the server names it.
const char* const kChaveIdentificador = "UX_TABESTPRODUTOS_IDENT";

// A null that still carries a type is replaced by a plain untyped one, so the query parameters get
// one and the same kind of null.
QVariant ou(const QVariant& v)
{
    return v.isNull() ? QVariant() : v;
}

} // namespace

TdmProdutos::TdmProdutos(const QSqlDatabase& db, QObject* parent) : QObject(parent), fDb(db)
{
    setObjectName(QStringLiteral("dmProdutos"));
    // IFNULL falls back to the column itself when a parameter is null: CODMODELO 7 with a null
    // CODVERSAO compares the model with 7 and the version with itself. The search macro continues
    // an existing WHERE here, so its text has to go on from it, for example with AND.
    qryProdutos = NovaConsulta(
        this, db, "qryProdutos",
        QStringLiteral(
            "SELECT A.*, E.NOME_FANTASIA AS EMPFISICO, M.MODELO AS DESCRICAO_MODELO, V.VERSAO AS VERSAO_MODELO, "
            "B.ID AS CODMARCA, B.MARCA AS DESCRICAO_MARCA, T.mascara AS MASCARAIDENT FROM TABESTPRODUTOS A "
            "LEFT JOIN EMPRESA E ON E.CODEMP = A.CODEMPFISICO LEFT JOIN TABMODELOS M ON M.ID = A.codmodelo "
            "LEFT JOIN TABMODELOVERSAO V ON V.CODMODELO = A.codmodelo AND V.CODMODVERSAO = A.CODMODVERSAO "
            "LEFT JOIN TABMARCAS B ON B.ID = M.MARCA "
            "LEFT JOIN TabEstTipoIdUnico T ON T.codIdentificadorUnico = A.codIdentificadorUnico "
            "WHERE A.codmodelo = IFNULL(:CODMODELO, A.codmodelo) AND A.CODMODVERSAO = IFNULL(:CODVERSAO, A.CODMODVERSAO) "
            "&MACROPESQUISA ORDER BY A.descricao"));
    qryProdutos->setUpdateTable(QStringLiteral("TABESTPRODUTOS"));
    qryProdutos->setKeyFields(QStringLiteral("codproduto"));
    qryProdutos->setKeyGenerator(QStringLiteral("codproduto"),
                                 TdmConexoes::GeradorChave(QStringLiteral("TABESTPRODUTOS"), QStringLiteral("codproduto"), false));
    // These columns come from the joined tables and do not exist in TABESTPRODUTOS, so they must
    // stay out of the update. They can still be set for display, as novoProduto and AtribuiModelo
    // do.
    for (const char* c : {"EMPFISICO", "DESCRICAO_MODELO", "VERSAO_MODELO", "CODMARCA", "DESCRICAO_MARCA", "MASCARAIDENT"})
        qryProdutos->declareField(QString::fromLatin1(c)).setInUpdate(false);
    // The mask is applied only to the displayed text; an editor gets the raw value, so the
    // literals of the mask do not get into what the user edits.
    qryProdutos->declareField(QStringLiteral("codIdentUnica"))
        .setGetText([](const Field& f, bool display) {
            if (!display)
                return f.asString();
            return IdentificadorFormatado(f.dataset().field(QStringLiteral("MASCARAIDENT")).asString(), f.asString());
        });
    // The filter members are read at each open, so a change to them takes effect only when the
    // list is reopened. The version counts only together with the model: with the filter on, model
    // 7 and version 0 bind 7 and null, and with the filter off both are null whatever the codes
    // hold.
    qryProdutos->beforeOpen += [this](Dataset&) {
        const bool filtra = FiltraModelo && CodModeloFiltro > 0;
        qryProdutos->param(QStringLiteral("CODMODELO")).setValue(filtra ? QVariant(CodModeloFiltro) : QVariant());
        qryProdutos->param(QStringLiteral("CODVERSAO"))
            .setValue(filtra && CodVersaoFiltro > 0 ? QVariant(CodVersaoFiltro) : QVariant());
    };
    qryProdutos->onNewRecord += [this](Dataset&) { novoProduto(); };
    qryProdutos->afterScroll += [this](Dataset&) { AbreVersoes(); };

    qryGrupos = NovaConsulta(this, db, "qryGrupos",
                             QStringLiteral("SELECT codgrupoProduto, descricao, margemLucro FROM TabEstGrupoProdutos "
                                            "ORDER BY descricao"));
    qryTiposIdentificador = NovaConsulta(this, db, "qryTiposIdentificador",
                                         QStringLiteral("SELECT codIdentificadorUnico, descricao, tamanho, mascara "
                                                        "FROM TabEstTipoIdUnico ORDER BY descricao"));
    qryVersoes = NovaConsulta(this, db, "qryVersoes",
                              QStringLiteral("SELECT CODMODVERSAO, VERSAO FROM TABMODELOVERSAO WHERE CODMODELO = :CODMODELO "
                                             "ORDER BY VERSAO"));
    qryClientes = NovaConsulta(this, db, "qryClientes",
                               QStringLiteral("SELECT CODCLI, NOMECLI FROM TABCLIENTE WHERE ATIVO = 'S' ORDER BY NOMECLI"));
    qryEstoque = NovaConsulta(this, db, "qryEstoque",
                              QStringLiteral("SELECT E.codEstoque, E.CODEMP, P.NOME, E.disponivel, E.reservada "
                                             "FROM tabestestoqueprodutos E INNER JOIN EMPRESA P ON P.CODEMP = E.CODEMP "
                                             "WHERE E.codproduto = :CODPRODUTO ORDER BY P.NOME"));
    qryEstoque->setReadOnly(true);
}

// Each query is closed first so that its SQL runs again and picks up new rows and the present
// filter. The last call loads the versions without relying on a scroll event during the open.
void TdmProdutos::AbreProdutos()
{
    for (Query* q : {qryGrupos, qryTiposIdentificador, qryClientes}) {
        q->close();
        q->open();
    }
    qryProdutos->close();
    qryProdutos->open();
    AbreVersoes();
}

// With the product list closed, or a product without a model, the parameter is null. No row equals
// null in SQL, so the version list is then open but empty, and its users need not handle a closed
// query.
void TdmProdutos::AbreVersoes()
{
    const QVariant modelo = qryProdutos->active() ? qryProdutos->field(QStringLiteral("codmodelo")).value() : QVariant();
    qryVersoes->close();
    qryVersoes->param(QStringLiteral("CODMODELO")).setValue(ou(modelo));
    qryVersoes->open();
}

// Follows the same pattern as AbreVersoes: without a current product code it opens an empty
// result. No event in this class calls it, so after a move to another product the rows stay those
// of the previous one until it is called again.
void TdmProdutos::AbreEstoque()
{
    const QVariant produto = qryProdutos->active() ? qryProdutos->field(QStringLiteral("codproduto")).value() : QVariant();
    qryEstoque->close();
    qryEstoque->param(QStringLiteral("CODPRODUTO")).setValue(ou(produto));
    qryEstoque->open();
}

// Runs from onNewRecord, so it also applies when AtribuiModelo appends to an empty list. Note the
// two kinds of flag: the text ones take S or N, while DEMONSTRACAO is numeric and AntesGravar
// reads it as a boolean.
void TdmProdutos::novoProduto()
{
    Query& q = *qryProdutos;
    q.field(QStringLiteral("permDefPreco")).setValue(QStringLiteral("N"));
    q.field(QStringLiteral("permiteTransferencia")).setValue(QStringLiteral("N"));
    q.field(QStringLiteral("transfAutomatica")).setValue(QStringLiteral("N"));
    q.field(QStringLiteral("controlaEstoque")).setValue(QStringLiteral("S"));
    q.field(QStringLiteral("DEMONSTRACAO")).setValue(0);
    // Only null means that no cost was given; an initial cost of 0 is still written.
    if (!CustoInicial.isNull())
        q.field(QStringLiteral("custo")).setValue(CustoInicial);
    // In picker mode a new product takes the model and version of the filter, so that it belongs
    // to the list it was added from. The condition has to match the one in beforeOpen. With a
    // version of 0 the field is left untouched.
    if (FiltraModelo && CodModeloFiltro > 0) {
        q.field(QStringLiteral("codmodelo")).setValue(CodModeloFiltro);
        q.field(QStringLiteral("DESCRICAO_MODELO")).setValue(DescricaoModeloFiltro);
        q.field(QStringLiteral("descricao")).setValue(DescricaoModeloFiltro.toUpper());
        if (CodVersaoFiltro > 0)
            q.field(QStringLiteral("CODMODVERSAO")).setValue(CodVersaoFiltro);
    }
}

// Reads the fields of the current row, so edits not yet posted are included and the result changes
// with each scroll.
Decimal TdmProdutos::CustoTotal() const
{
    const Query& q = *qryProdutos;
    return q.field(QStringLiteral("custo")).asDecimal() + q.field(QStringLiteral("impostos")).asDecimal() +
           q.field(QStringLiteral("outrosCustos")).asDecimal();
}

// Invoices are looked up before orders, so a product linked with both gets the invoice message.
// When there are several links the lowest CODNFE or CODPEDIDO is named. Tipo goes into the
// sentence as it is and must bring its article: "a versão" gives "Não é possível alterar a versão
// do produto pois ele...".
QString TdmProdutos::VinculoProduto(const QVariant& CodProduto, const QString& Tipo) const
{
    if (CodProduto.isNull())
        return {};
    const QVariantHash p{{QStringLiteral("Produto"), CodProduto}};
    const QVariant nota = scalarSql(fDb,
                                    QStringLiteral("SELECT b.NUMERONFE FROM tabestitensnfe a INNER JOIN "
                                                   "tabestnotasfiscaisentrada b ON b.CODNFE = a.CODNFE "
                                                   "WHERE a.CODPRODUTO = :Produto ORDER BY b.CODNFE LIMIT 1"),
                                    p);
    const QString inicio = QStringLiteral("Não é possível alterar ") + Tipo + QStringLiteral(" do produto ");
    if (nota.isValid() && !nota.isNull())
        return inicio + QStringLiteral("pois ele está vinculado com a Nota Fiscal nº: ") + nota.toString() +
               QStringLiteral(".");
    const QVariant pedido = scalarSql(fDb,
                                      QStringLiteral("SELECT b.CODPEDIDO FROM tabpedidovendaitem a INNER JOIN "
                                                     "tabpedidovenda b ON b.CODPEDIDO = a.CODPEDIDO "
                                                     "WHERE a.CODPRODUTO = :Produto ORDER BY b.CODPEDIDO LIMIT 1"),
                                      p);
    if (pedido.isValid() && !pedido.isNull())
        return inicio + QStringLiteral("pois ele está vinculado com o Pedido nº: ") + pedido.toString() +
               QStringLiteral(".");
    return {};
}

// A null Exceto switches the exclusion off, so a match on any product counts. With a code, the
// product is not taken for its own duplicate: saving product 12 with its identifier unchanged
// passes 12 and finds nothing. The text is compared as given, so callers should normalise it first
// as AntesGravar does.
bool TdmProdutos::IdentificadorCadastrado(const QString& Identificador, const QVariant& Exceto) const
{
    return scalarSql(fDb,
                     QStringLiteral("SELECT COUNT(*) FROM TABESTPRODUTOS A WHERE A.CODIDENTUNICA = :vp0 "
                                    "AND (:exceto IS NULL OR A.CODPRODUTO <> :exceto)"),
                     {{QStringLiteral("vp0"), Identificador}, {QStringLiteral("exceto"), ou(Exceto)}})
               .toInt() > 0;
}

// An empty identifier returns early, so that a product without one shows an empty cell and not the
// bare literals and blanks of the mask.
QString TdmProdutos::IdentificadorFormatado(const QString& Mascara, const QString& Identificador)
{
    if (Identificador.isEmpty())
        return {};
    // a type without a mask shows the identifier as it is (not a blank)
    if (Mascara.isEmpty())
        return Identificador;
    // The column holds the mask alone, and the remaining parts of the edit-mask notation are added
    // here: LL-000 becomes LL-000;0;_. The 0 says that the literals are not part of the stored
    // text, and the underscore is the blank character.
    return FormataMascara(Mascara + QStringLiteral(";0;_"), Identificador);
}

// The order matters: the refused field is cleared first so that none is left over from an earlier
// attempt, then the right is checked before anything in the row is changed, and the identifier is
// normalised before it is compared. Changes made before a later refusal stay in the row being
// edited.
void TdmProdutos::AntesGravar()
{
    CampoRecusado.clear();
    ExigeDireitoEstoque(fDb, DireitoProdutos);
    Query& q = *qryProdutos;
    const bool novo = q.state() == DatasetState::Insert;
    const QVariant codigo = q.field(QStringLiteral("codproduto")).value();

    // the identifier is unique on insert and on edit (the database's unique key backs this up)
    const QString identificador = q.field(QStringLiteral("codIdentUnica")).asString().trimmed().toUpper();
    // The field is written only when trimming or upper case changes it: " ab12 " becomes AB12,
    // while AB12 is left alone. Text made of blanks becomes null, because a unique key accepts
    // many nulls but not the same text twice.
    if (identificador != q.field(QStringLiteral("codIdentUnica")).asString())
        q.field(QStringLiteral("codIdentUnica")).setValue(identificador.isEmpty() ? QVariant() : QVariant(identificador));
    // A row being inserted has no stored counterpart to leave out, so any match refuses it; an
    // edit leaves out its own code.
    if (!identificador.isEmpty() && IdentificadorCadastrado(identificador, novo ? QVariant() : codigo)) {
        Informa(kIdentificadorRepetido);
        CampoRecusado = QStringLiteral("codIdentUnica");
        throw Abort();
    }

    // A product may be marked as a demonstration only if at least one sales order item refers to
    // it, so a product without a code is refused without a query. This refusal leaves
    // CampoRecusado empty, as no single field would cure it.
    if (q.field(QStringLiteral("DEMONSTRACAO")).asBool()) {
        const bool vinculado =
            !codigo.isNull() &&
            scalarSql(fDb, QStringLiteral("SELECT COUNT(*) FROM tabpedidovendaitem WHERE CODPRODUTO = :CodProd"),
                      {{QStringLiteral("CodProd"), codigo}})
                    .toInt() > 0;
        if (!vinculado) {
            Aviso(QStringLiteral("Não é possível lançar um produto para Demonstração sem que ele possua vínculo com "
                                 "pedido de venda."));
            throw Abort();
        }
        if (q.field(QStringLiteral("CODCLIDEM")).asLongLong() <= 0) {
            Aviso(QStringLiteral("Selecione o Cliente que possui o equipamento em demonstração."));
            CampoRecusado = QStringLiteral("CODCLIDEM");
            throw Abort();
        }
    } else if (!q.field(QStringLiteral("CODCLIDEM")).isNull()) {
        // Turning the flag off also drops the client, so that a saved product does not keep the
        // client of a demonstration that has ended.
        q.field(QStringLiteral("CODCLIDEM")).clear();
    }

    // Only a cost of zero or below is replaced, so a positive value entered earlier survives later
    // changes to its parts. With cost 100, taxes 18 and other costs 2, an updated cost of 0
    // becomes 120, while 95 stays 95.
    const Decimal atualizado = q.field(QStringLiteral("custoatualizado")).asDecimal();
    if (atualizado <= Decimal())
        q.field(QStringLiteral("custoatualizado")).setDecimal(CustoTotal());
}

void TdmProdutos::AntesExcluir()
{
    ExigeDireitoEstoque(fDb, DireitoProdutos);
}

// Only a duplicate on the identifier key is turned into the message and Abort; a duplicate on
// another key, or any other database error, goes on to the caller unchanged. The match depends on
// the server text naming the key, so renaming the key in the schema means changing
// kChaveIdentificador too.
void TdmProdutos::Grava()
{
    try {
        qryProdutos->post();
    } catch (const DbError& e) {
        // another user stored the same identifier between the check and the write
        if (e.code() == kErrDuplicateKey &&
            e.serverText().contains(QLatin1String(kChaveIdentificador), Qt::CaseInsensitive)) {
            Informa(kIdentificadorRepetido);
            CampoRecusado = QStringLiteral("codIdentUnica");
            throw Abort();
        }
        throw;
    }
}

// A stock row with zero in both columns does not count, so the mere existence of a row is not
// enough.
bool TdmProdutos::TemEstoque(const QVariant& CodProduto) const
{
    if (CodProduto.isNull())
        return false;
    return scalarSql(fDb,
                     QStringLiteral("SELECT COUNT(*) FROM tabestestoqueprodutos WHERE (DISPONIVEL > 0 OR RESERVADA > 0) "
                                    "AND CODPRODUTO = :CodProd"),
                     {{QStringLiteral("CodProd"), CodProduto}})
               .toInt() > 0;
}

int TdmProdutos::QuantidadeEmpresas() const
{
    return scalarSql(fDb, QStringLiteral("SELECT COUNT(*) FROM EMPRESA")).toInt();
}

// Reserved stock is tested first, and the first refusal found is the one returned. A product with
// 5 units available, none reserved and an order item not yet invoiced may be transferred.
QString TdmProdutos::RecusaTransferencia(const QVariant& CodProduto) const
{
    const QVariantHash p{{QStringLiteral("CodProd"), CodProduto}};
    if (scalarSql(fDb, QStringLiteral("SELECT COUNT(*) FROM tabestestoqueprodutos WHERE RESERVADA > 0 AND CODPRODUTO = :CodProd"),
                  p)
            .toInt() > 0)
        return QStringLiteral("Não é possível realizar a transferência de um produto com estoque reservado.\r"
                              "Operação cancelada.");
    // every order item of the product counts, not only the first one found
    if (scalarSql(fDb,
                  QStringLiteral("SELECT COUNT(*) FROM tabpedidovendaitem I INNER JOIN tabpedidovenda P ON "
                                 "P.CODPEDIDO = I.CODPEDIDO WHERE I.CODPRODUTO = :CodProd AND I.FATURADO = 1"),
                  p)
            .toInt() > 0)
        return QStringLiteral("Não é possível realizar a transferência de um produto com pedido de venda faturado.\r"
                              "Operação cancelada.");
    return {};
}

// Where several companies hold units, the lowest codEstoque decides. If row 4 has no units, row 9
// belongs to company 2 with 3 units and row 11 to company 5 with 1, the result is 2.
int TdmProdutos::EmpresaOrigem(const QVariant& CodProduto) const
{
    return scalarSql(fDb,
                     QStringLiteral("SELECT CODEMP FROM tabestestoqueprodutos WHERE (DISPONIVEL > 0 OR RESERVADA > 0) "
                                    "AND CODPRODUTO = :CodProd ORDER BY codEstoque LIMIT 1"),
                     {{QStringLiteral("CodProd"), CodProduto}})
        .toInt();
}

// A product on several invoices yields the one with the lowest CODNFE, the same choice that
// VinculoProduto makes.
QString TdmProdutos::NotaFiscalDoProduto(const QVariant& CodProduto) const
{
    const QVariant nota = scalarSql(fDb,
                                    QStringLiteral("SELECT a.NUMERONFE FROM tabestnotasfiscaisentrada a, tabestitensnfe b "
                                                   "WHERE a.CODNFE = b.CODNFE AND b.CODPRODUTO = :vp0 ORDER BY a.CODNFE LIMIT 1"),
                                    {{QStringLiteral("vp0"), CodProduto}});
    return nota.isValid() ? nota.toString() : QString();
}

// Changes only the row in memory; posting it is left to the caller. The row is first put into edit
// mode, or appended when the list is empty, in which case the presets of novoProduto are already
// in place before the model is written over them.
void TdmProdutos::AtribuiModelo(const QVariant& CodModelo, const QString& Modelo, const QString& Marca)
{
    Query& q = *qryProdutos;
    if (!q.editing()) {
        if (q.isEmpty())
            q.append();
        else
            q.edit();
    }
    // a version belongs to its model: another model starts without one
    if (q.field(QStringLiteral("codmodelo")).asLongLong() != CodModelo.toLongLong()) {
        // The comparison has to run before codmodelo is overwritten below, or the old model would
        // be lost. Choosing model 7 again keeps the version; going from 7 to 9 clears both its
        // code and its shown name.
        q.field(QStringLiteral("CODMODVERSAO")).clear();
        q.field(QStringLiteral("VERSAO_MODELO")).clear();
    }
    q.field(QStringLiteral("codmodelo")).setValue(CodModelo);
    q.field(QStringLiteral("DESCRICAO_MODELO")).setValue(Modelo);
    q.field(QStringLiteral("DESCRICAO_MARCA")).setValue(Marca);
    // The question is asked only when there is a description to lose, since the empty test comes
    // first and ends the condition.
    if (q.field(QStringLiteral("descricao")).asString().trimmed().isEmpty() ||
        Confirma(QStringLiteral("Deseja atribuir a descrição do produto como a descrição do modelo selecionado?")))
        q.field(QStringLiteral("descricao")).setValue(Modelo.toUpper());
    // The model changed without a move to another row, so the scroll event cannot be counted on to
    // refresh the versions.
    AbreVersoes();
}

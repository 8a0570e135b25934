/*
 * Searches sales orders by customer, seller, period, situation and commitment, and lists the items
 * of the selected order. The constructor prepares both queries with macros and parameters still
 * open; Pesquisa fills them and opens the orders before the items, which follow the current order
 * through a master link. Imprime hands the same two datasets to a report, so it prints the result
 * of the last search. The stock condition at the top is built separately and touches neither
 * query.
 */
#include "uConsultaPedidoVenda.h"

#include "FuncoesQuery.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Report.h"
#include "uDMConexoes.h"

// The position in this list ties it to the tick flags, which MacroStatusPedido matches by index.
// Moving an entry makes a ticked box select another status.
const QList<TSituacaoPedido>& SituacoesPedido()
{
    static const QList<TSituacaoPedido> s = {
        {"Abertos", "A"},    {"Em análise", "N"},            {"Finalizados", "F"},
        {"Cancelados", "C"}, {"Finalizados (Neutros)", "X"}, {"Bloqueados", "B"},
    };
    return s;
}

// Flags false, false, true, false, true give " AND A.STATUS IN ('F', 'X')". A list shorter than
// the table counts the rest as not ticked, and surplus flags are ignored.
QString MacroStatusPedido(const QList<bool>& Marcados)
{
    QStringList codigos;
    const auto& s = SituacoesPedido();
    for (qsizetype i = 0; i < s.size() && i < Marcados.size(); ++i)
        if (Marcados[i])
            codigos << QStringLiteral("'%1'").arg(QString::fromLatin1(s[i].Codigo));
    // An empty IN () is invalid SQL in MySQL, so with nothing ticked the condition is left out.
    if (codigos.isEmpty())
        return {};
    return QStringLiteral(" AND A.STATUS IN (") + codigos.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Each part ends in a space so that the parts can be chained: 0, 5, 0, 12 gives "AND (MAR.ID = 5)
// AND (MVE.CODMODVERSAO = 12) ".
QString CondicaoEstoque(int CodTipoEquip, int CodMarca, int CodModelo, int CodVersao)
{
    QString c;
    if (CodTipoEquip > 0)
        c += QStringLiteral("AND (TPE.CODTIPOEQUIP = %1) ").arg(CodTipoEquip);
    if (CodMarca > 0)
        c += QStringLiteral("AND (MAR.ID = %1) ").arg(CodMarca);
    if (CodModelo > 0)
        c += QStringLiteral("AND (MDO.ID = %1) ").arg(CodModelo);
    if (CodVersao > 0)
        c += QStringLiteral("AND (MVE.CODMODVERSAO = %1) ").arg(CodVersao);
    return c;
}

namespace {

// value times quantity of an item whose interest is not lost
const char* const kValorVivo =
    "CASE WHEN IT.SATATUSNEGOCIACAO = 'N' THEN 0 ELSE IFNULL(I.VALOR, 0) * I.QUANTIDADE END";

} // namespace

TdmConsultaPedidoVenda::TdmConsultaPedidoVenda(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner), m_db(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    // The "(:X IS NULL) OR" form lets a null code switch its filter off without a change to the
    // SQL text. The three & macros stay open until Pesquisa sets them.
    qryPedidos = NovaConsulta(
        this, m_db, "qryPedidos",
        QStringLiteral("SELECT A.CODPEDIDO, A.DATAPEDIDO, A.CODCLI, C.NOMECLI, A.CODVENDEDOR, V.NOMEVENDEDOR, "
                       "A.EMPENHOVENDEDOR, TF.DESTIPOFIM, A.CONDPGTO, "
                       "CASE A.CONDPGTO WHEN 'V' THEN 'À Vista' WHEN 'C' THEN 'Consórcio' WHEN 'F' THEN 'Financiado' "
                       "ELSE '' END AS DESCCONDPGTO, A.STATUS, "
                       "CASE A.STATUS WHEN 'A' THEN 'Aberto' WHEN 'N' THEN 'Em análise' WHEN 'F' THEN 'Finalizado' "
                       "WHEN 'C' THEN 'Cancelado' WHEN 'X' THEN 'Finalizado (Neutro)' WHEN 'B' THEN 'Bloqueado' "
                       "ELSE '' END AS DESCSTATUS, "
                       "(SELECT SUM(") +
            QString::fromLatin1(kValorVivo) +
            QStringLiteral(") FROM TABPEDIDOVENDAITEM I LEFT JOIN TABCLIEQUIPINTERESSE IT ON IT.CODIGO = "
                           "I.CODINTERESSE WHERE I.CODPEDIDO = A.CODPEDIDO) AS TOTALPEDIDO, "
                           "A.CODPROTOCOLO, ST.DESCRICAO AS STATUSPROTOCOLO "
                           "FROM TABPEDIDOVENDA A "
                           "INNER JOIN TABCLIENTE C ON C.CODCLI = A.CODCLI "
                           "LEFT JOIN TABVENDEDORES V ON V.CODVENDEDOR = A.CODVENDEDOR "
                           "LEFT JOIN TABTIPOFINANCIAMENTO TF ON TF.CODTIPOFIN = A.CODTIPOFIN "
                           "LEFT JOIN TABSTATUS ST ON ST.ID = A.IDSTATUS "
                           "WHERE A.CANCELADO = 'N' "
                           "AND EXISTS (SELECT 1 FROM TABPEDIDOVENDAITEM X WHERE X.CODPEDIDO = A.CODPEDIDO) "
                           "AND A.DATAPEDIDO BETWEEN :DATAI AND :DATAF "
                           "AND ( (:CODCLI IS NULL) OR (A.CODCLI = :CODCLI) ) "
                           "AND ( (:CODVENDEDOR IS NULL) OR (A.CODVENDEDOR = :CODVENDEDOR) ) "
                           "&STATUSPEDIDO &EMPENHO &CONDICAOUSUARIO "
                           "ORDER BY A.CODPEDIDO"));
    qryPedidos->setReadOnly(true);
    qryItens = NovaConsulta(this, m_db, "qryItens",
                            QStringLiteral("SELECT I.CODITEMPEDIDO, I.CODPEDIDO, MA.MARCA, M.modelo AS MODELO, I.ANO, "
                                           "I.QUANTIDADE, I.VALOR FROM TABPEDIDOVENDAITEM I "
                                           "LEFT JOIN TABMODELOS M ON M.id = I.CODMODELO "
                                           "LEFT JOIN TABMARCAS MA ON MA.ID = M.marca "
                                           "WHERE I.CODPEDIDO = :CODPEDIDO ORDER BY I.CODITEMPEDIDO"));
    qryItens->setReadOnly(true);
    // The master link supplies :CODPEDIDO from the current order, which is why Pesquisa sets no
    // parameter on qryItens.
    qryItens->setMaster(qryPedidos);
}

void TdmConsultaPedidoVenda::Pesquisa(const TFiltroConsultaPedido& Filtro)
{
    // The items are closed first because they hang on the orders; the parameters change while both
    // are closed.
    qryItens->close();
    qryPedidos->close();
    qryPedidos->param(QStringLiteral("DATAI")).setValue(Filtro.DataInicial.toString(QStringLiteral("yyyy-MM-dd")));
    qryPedidos->param(QStringLiteral("DATAF")).setValue(Filtro.DataFinal.toString(QStringLiteral("yyyy-MM-dd")));
    // Null, 0 and negative codes become a null parameter and lift the filter: customer 0 lists all
    // customers, customer 37 just that one.
    const auto codigo = [](const QVariant& v) { return VariantParaInteiro(v) > 0 ? QVariant(VariantParaInteiro(v)) : QVariant(); };
    qryPedidos->param(QStringLiteral("CODCLI")).setValue(codigo(Filtro.CodCli));
    qryPedidos->param(QStringLiteral("CODVENDEDOR")).setValue(codigo(Filtro.CodVendedor));
    const QString status = MacroStatusPedido(Filtro.Situacoes);
    qryPedidos->macro(QStringLiteral("STATUSPEDIDO")).setValue(status);
    qryPedidos->macro(QStringLiteral("STATUSPEDIDO")).setActive(!status.isEmpty());
    const bool empenho = !Filtro.TodosEmpenhos && !Filtro.Empenho.isEmpty();
    // The macro text brings in the :EMPENHO parameter, which the base SQL does not have, so it is
    // set before that parameter is filled.
    qryPedidos->macro(QStringLiteral("EMPENHO")).setValue(QStringLiteral("AND A.EMPENHOVENDEDOR = :EMPENHO"));
    qryPedidos->macro(QStringLiteral("EMPENHO")).setActive(empenho);
    qryPedidos->param(QStringLiteral("EMPENHO")).setValue(Filtro.Empenho);
    DefineCondicaoUsuario(*qryPedidos, QStringLiteral("C."), false);
    qryPedidos->open();
    qryItens->open();
}

QString TdmConsultaPedidoVenda::TextoPeriodo(const QDate& Inicio, const QDate& Fim)
{
    return QStringLiteral("Período: ") + Inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
           Fim.toString(QStringLiteral("dd/MM/yyyy"));
}

// Runs no search of its own: Filtro supplies just the period text, so it has to be the filter last
// given to Pesquisa or the heading will not match the rows.
void TdmConsultaPedidoVenda::Imprime(const TFiltroConsultaPedido& Filtro, const QString& ArquivoPdf)
{
    corvane::report::Report rel(QStringLiteral("ConsultaPedidoVenda"));
    rel.setDataset(QStringLiteral("qryPedidos"), qryPedidos);
    rel.setDataset(QStringLiteral("qryItens"), qryItens);
    rel.setParameter(QStringLiteral("Data"), TextoPeriodo(Filtro.DataInicial, Filtro.DataFinal));
    if (ArquivoPdf.isEmpty())
        rel.execute();
    else
        rel.renderPdf(ArquivoPdf);
}

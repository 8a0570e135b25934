/*
 * Holds the datasets behind the customer screen and keeps them in step with the row QrCliente
 * stands on. The constructor builds the queries first and hooks the rules afterwards, since the
 * handlers reach the queries through the members. From then on much of the control comes from
 * dataset events: a scroll in Browse state reopens the details for the new CODCLI, a post runs the
 * checks, and the end of a post refreshes, logs and settles the default address. Field tags carry
 * the requirement level from AplicaNiveisCamposCliente to the checks and the labels. Several
 * methods share qryAux, so none may call another one that uses it while still reading its rows.
 */
#include "DMTerravel.h"

#include "BloqueioClienteEfetivo.h"
#include "FuncoesMensagem.h"
#include "GravacaoConjunta.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "ModuloDados.h"
#include "dmConsGeraisRepositorio.h"
#include "VarGlobais.h"
#include "Abort.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "MemTable.h"
#include "Query.h"
#include "StoredProc.h"
#include "Statement.h"
#include "Transaction.h"
#include "UrlTransfer.h"
#include "dmConsGerais.h"
#include "uDMConexoes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

using corvane::db::Dataset;
using corvane::db::DatasetModel;
using corvane::db::DatasetState;
using corvane::db::Field;
using corvane::db::MemTable;
using corvane::db::Query;

TdmPrincipal* dmPrincipal = nullptr;

// Makes the new module the one the global points at. An earlier module is not deleted here; it
// lives as long as its owner keeps it.
TdmPrincipal* CriaDmPrincipal(QObject* AOwner)
{
    dmPrincipal = new TdmPrincipal(AOwner);
    return dmPrincipal;
}

namespace {

// The customer columns this record reads and writes.
const char* const kColunasCliente[] = {
    "CODCLI",        "NOMECLI",         "ENDCOBCLI",      "BAIRROCOBCLI", "CEPCOBCLI",      "CXPOSTALCOBCLI",
    "CODCIDADE",     "EMAILCOBCLI",     "emailalt",       "FONECOBCLI",   "FONECOMCOBCLI",  "CELCOBCLI",
    "CONTATOCLI",    "CARGOCONTATOCLI", "FONECONTATOCLI", "CELCONTATOCLI", "CODVENDEDOR",    "CODREGIAO",
    "DATACADASTRO",  "DATAALTER",       "TIPO",           "FISJUR",       "CPF",            "CNPJ",
    "RG",            "IE",              "DATANASC",       "idStatus",     "Observacoes",    "proximaVisita",
    "CODEMP",        "POTENCIAL",       "TEMPERATURA",    "CLIENTEEFET",  "FICHALIMPA",     "OBSFICHALIMPA",
    "CADPENDENTE",   "PERMMIGRACAO",    "RECSMS",         "ATIVO",        "IDMARCAFID",     "REFCOM1",
    "REFCOM2",       "REFCOM3",         "HOBBY",          "NOMEINCENTIVADO", "CODCATEGORIA", "CODCLIERP",
    "LATPOS",        "LONGPOS",         "LATGRAU",        "LATMIN",       "LONGGRAU",       "LONGMIN",
    "LATSEC",        "LONGSEC",         "ENDERECOPADRAO", "POSSUIEMAIL",  "USUCRIACAO",
};

// The fields whose labels the screen paints by level.
const QStringList kRotulosCliente = {
    QStringLiteral("CODCLI"),        QStringLiteral("NOMECLI"),        QStringLiteral("ENDCOBCLI"),
    QStringLiteral("BAIRROCOBCLI"),  QStringLiteral("CEPCOBCLI"),      QStringLiteral("CXPOSTALCOBCLI"),
    QStringLiteral("CODCIDADE"),     QStringLiteral("EMAILCOBCLI"),    QStringLiteral("FONECOBCLI"),
    QStringLiteral("FONECOMCOBCLI"), QStringLiteral("CELCOBCLI"),      QStringLiteral("CONTATOCLI"),
    QStringLiteral("CARGOCONTATOCLI"), QStringLiteral("FONECONTATOCLI"), QStringLiteral("CELCONTATOCLI"),
    QStringLiteral("CODVENDEDOR"),   QStringLiteral("TIPO"),           QStringLiteral("CPF"),
    QStringLiteral("CNPJ"),          QStringLiteral("RG"),             QStringLiteral("IE"),
    QStringLiteral("DATANASC"),      QStringLiteral("idStatus"),       QStringLiteral("Observacoes"),
    QStringLiteral("proximaVisita"), QStringLiteral("IDMARCAFID"),     QStringLiteral("CODREGIAO"),
    QStringLiteral("FISJUR"),
};

// A setting's text as a Boolean: "True"/"False" in any case, or a number (non-zero is true).
bool textoVerdadeiro(const QString& texto)
{
    const QString s = texto.trimmed();
    if (s.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double n = QString(s).replace(u',', u'.').toDouble(&ok);
    return ok && n != 0;
}

// Builds the SQL that shows a flag column as text. IF takes NULL as false, so a null flag reads
// 'Não', and the CAST fixes the result at three characters. The argument is pasted into the
// statement as it is, so it must be a column expression written in the code, not a value.
QString simNao(const QString& coluna)
{
    return QStringLiteral("CAST(IF(%1, 'Sim', 'Não') AS CHAR(3))").arg(coluna);
}

} // namespace

// A valid conexao wins over the connection of dmConexoes. fConexao2 takes conexao2, then conexao,
// then ZcTerravel(), so a caller that passes just the first one gets both roles on the same
// connection. With no valid connection passed, dmConexoes must already exist.
TdmPrincipal::TdmPrincipal(QObject* AOwner, const QSqlDatabase& conexao, const QSqlDatabase& conexao2)
    : QObject(AOwner)
    , fConexao(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
    , fConexao2(conexao2.isValid() ? conexao2 : (conexao.isValid() ? conexao : dmConexoes->ZcTerravel()))
{
    setObjectName(QStringLiteral("dmPrincipal"));
    // The order matters: criaDetalhes hands QrCliente to its details as master, and the rules
    // attach handlers to queries made by the three steps before them.
    criaCliente();
    criaDetalhes();
    criaFotos();
    regrasCliente();
    regrasDetalhes();
}

TdmPrincipal::~TdmPrincipal()
{
    // Just the module the global points at clears it, so destroying an older one leaves a newer
    // one reachable.
    if (dmPrincipal == this)
        dmPrincipal = nullptr;
}

Query* TdmPrincipal::consulta(const char* nome, const QString& sql, const QSqlDatabase& db)
{
    return NovaConsulta(this, db, nome, sql);
}

DatasetModel* TdmPrincipal::fonte(const char* nome, Dataset* dataset)
{
    return NovaFonte(this, nome, dataset);
}

void TdmPrincipal::criaCliente()
{
    QStringList colunas;
    // The prefix is needed because the joined tables also have CODVENDEDOR and CODREGIAO, and a
    // bare name would be ambiguous.
    for (const char* c : kColunasCliente)
        colunas << QStringLiteral("A.") + QString::fromLatin1(c);
    // A null CODCLI lists all customers that the macros let through, and a value narrows the
    // result to that one. The LEFT JOINs keep customers that have no city, seller or region; INNER
    // JOINs would make them vanish from the screen.
    QrCliente = consulta(
        "QrCliente",
        QStringLiteral("SELECT %1, B.UF AS UFCOBCLI, B.CIDADE AS MUNICCOBCLI, C.NOMEVENDEDOR, D.DESREGIAO "
                       "FROM TABCLIENTE A LEFT JOIN TABCIDADE B ON A.CODCIDADE = B.CODIGO "
                       "LEFT JOIN TABVENDEDORES C ON A.CODVENDEDOR = C.CODVENDEDOR "
                       "LEFT JOIN TABREGIAO D ON A.CODREGIAO = D.CODREGIAO "
                       "WHERE (:CODCLI IS NULL OR A.CODCLI = :CODCLI) &MACROPESQUISA &CONDICAOUSUARIO "
                       "ORDER BY A.NOMECLI ASC")
            .arg(colunas.join(QStringLiteral(", "))));
    GravaEmTabela(*QrCliente, QStringLiteral("TABCLIENTE"), QStringLiteral("CODCLI"));
    // Off at the start, so an open carries no search condition until the macro is given one and
    // activated.
    QrCliente->macro(QStringLiteral("MACROPESQUISA")).setActive(false);
    // read from the city, not written back
    QrCliente->declareField(QStringLiteral("UFCOBCLI")).setInUpdate(false);
    QrCliente->declareField(QStringLiteral("MUNICCOBCLI")).setInUpdate(false);
    // a new record starts with the table's defaults
    const std::pair<const char*, QVariant> padroes[] = {
        {"CADPENDENTE", QStringLiteral("N")}, {"PERMMIGRACAO", QStringLiteral("S")}, {"RECSMS", QStringLiteral("S")},
        {"ATIVO", QStringLiteral("S")},       {"ENDERECOPADRAO", 1},                 {"POSSUIEMAIL", 1},
    };
    for (const auto& [campo, valor] : padroes)
        QrCliente->declareField(QString::fromLatin1(campo)).setDefaultValue(valor);

    // The interests in negotiation that stand in the way of making a customer inactive. An
    // interest without an order stays in the result with a null CODPEDIDO, thanks to the LEFT
    // JOINs, and validaClienteInativo counts it as blocking too. Rows of cancelled orders are
    // filtered out.
    qryCliNegAberta = consulta(
        "qryCliNegAberta",
        QStringLiteral("SELECT A.CODIGO, N.CODPEDIDO FROM TABCLIEQUIPINTERESSE A "
                       "INNER JOIN TABCLIENTE B ON B.CODCLI = A.CODCLI "
                       "INNER JOIN TABVENDEDORES E ON E.CODVENDEDOR = B.CODVENDEDOR "
                       "LEFT JOIN TABPEDIDOVENDAITEM M ON A.CODIGO = M.CODINTERESSE "
                       "LEFT JOIN TABPEDIDOVENDA N ON N.CODPEDIDO = M.CODPEDIDO "
                       "WHERE A.SATATUSNEGOCIACAO = 'A' AND A.ATIVO = 1 "
                       "AND (N.CANCELADO = 'N' OR N.CANCELADO IS NULL) AND A.CODCLI = :CODCLI &CONDICAOUSUARIO"));
    qryCliNegAberta->setReadOnly(true);
    qryCliNegAberta->beforeOpen += [this](Dataset&) { DefineCondicaoUsuario(*qryCliNegAberta, QStringLiteral("E."), true); };

    qryStatusCliente = consulta("qryStatusCliente", QStringLiteral("SELECT * FROM TABSTATUS WHERE TIPSTATUS = 'C'"));
    // The condition 1=2 brings the columns and no rows. The query serves to append log rows, so
    // there is no reason to load the old ones.
    qryLogAltCadCli = consulta("qryLogAltCadCli", QStringLiteral("SELECT * FROM tablogaltercadcli WHERE 1=2"));
    GravaEmTabela(*qryLogAltCadCli, QStringLiteral("TABLOGALTERCADCLI"), QStringLiteral("SEQLOG"));

    stp_atualiza_temp_cliente = new corvane::db::StoredProc(fConexao, this);
    stp_atualiza_temp_cliente->setObjectName(QStringLiteral("stp_atualiza_temp_cliente"));
    stp_atualiza_temp_cliente->setProcName(QStringLiteral("SP_SET_TEMPERATURA_CLIENTE"));
    // Run as a plain CALL with three named parameters; AtualizaPotencialCliente sets all three
    // before each exec, so none keeps the value of an earlier customer.
    stpAtualizaPotencialCompra = consulta(
        "stpAtualizaPotencialCompra",
        QStringLiteral("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(:P_CODCLI, :P_CODCULTURA, :P_CODTIPOEQUIP)"));
    qryAtualizaPotencial = consulta("qryAtualizaPotencial",
                                    QStringLiteral("SELECT COUNT(*) AS TOTAL FROM TABCLIENTEEQUIP A "
                                                   "INNER JOIN TABMODELOS B ON B.id = A.CODMODELO "
                                                   "WHERE B.CODTIPOEQUIP = :CODTPEQUIP AND A.CODCLI = :CODCLI"));
    QDireitoAcesso = consulta("QDireitoAcesso", QStringLiteral("SELECT * FROM TABUSUDIREITOS WHERE CODUSU = :COD"),
                              fConexao2);
    qryUsuEmail = consulta("qryUsuEmail", QStringLiteral("SELECT * FROM TABUSUEMAIL WHERE CODUSU = :CODUSU"));
    qryAux = consulta("qryAux", QString());

    // The two kinds of person, held in memory because they are fixed. The keys "F" and "J" are the
    // values that validaClienteAtivo compares FISJUR with, so a change here must be made there as
    // well.
    memPessoa = new MemTable(this);
    memPessoa->setObjectName(QStringLiteral("memPessoa"));
    memPessoa->addField(QStringLiteral("KEY"), QMetaType::QString, 1);
    memPessoa->addField(QStringLiteral("DESCRICAO"), QMetaType::QString, 10);
    memPessoa->appendRecord({QStringLiteral("F"), QStringLiteral("Física")});
    memPessoa->appendRecord({QStringLiteral("J"), QStringLiteral("Jurídica")});
    memPessoa->sortBy(QStringLiteral("DESCRICAO"));

    DSCliente = fonte("DSCliente", QrCliente);
    dsStatusCliente = fonte("dsStatusCliente", qryStatusCliente);
    dsUsuEmail = fonte("dsUsuEmail", qryUsuEmail);
    dsPessoa = fonte("dsPessoa", memPessoa);
}

void TdmPrincipal::criaDetalhes()
{
    qryPropriedade = consulta("qryPropriedade",
                              QStringLiteral("SELECT A.*, CONCAT(B.CIDADE, ' - ', B.UF) AS MUNICPROP FROM TABPROP A "
                                             "INNER JOIN TABCIDADE B ON B.CODIGO = A.CODCIDADE "
                                             "WHERE A.CODCLI = :CODCLI ORDER BY A.NOMEPROP"));
    GravaEmTabela(*qryPropriedade, QStringLiteral("TABPROP"), QStringLiteral("CODPROP"));
    qryPropriedade->declareField(QStringLiteral("MUNICPROP")).setInUpdate(false);
    // The parameter :CODCLI bears the name of the master's column. qryCultura hangs on
    // qryPropriedade in the same way through :CODPROP, which makes a chain of customer, property
    // and culture.
    qryPropriedade->setMaster(QrCliente);

    // QTDEUNID joins the amount and its unit: an AREAHE that prints as 12.5 with UNIDCULTURA 'H'
    // reads '12.5/Ha', and a unit outside H, C and L reads 'Outros'. Cultures with ATIVO other
    // than 1 are not listed, even when the property still has rows for them.
    qryCultura = consulta(
        "qryCultura",
        QStringLiteral("SELECT A.*, B.NOMECULTURA, B.UNIDCULTURA, B.PARPOTMEDIO, B.PARPOTALTO, "
                       "%1 AS ROTDESC, CAST(CONCAT(A.AREAHE, '/', CASE B.UNIDCULTURA WHEN 'H' THEN 'Ha' "
                       "WHEN 'C' THEN 'Cb' WHEN 'L' THEN 'Lt/dia' ELSE 'Outros' END) AS CHAR(40)) AS QTDEUNID "
                       "FROM TABPROPCULDETALHE A INNER JOIN TABCULTURA B ON B.CODCULTURA = A.CODCULTURA "
                       "WHERE A.CODPROP = :CODPROP AND B.ATIVO = 1 ORDER BY B.NOMECULTURA")
            .arg(simNao(QStringLiteral("A.ROTATIVA"))));
    GravaEmTabela(*qryCultura, QStringLiteral("TABPROPCULDETALHE"), QStringLiteral("CODIGO"));
    qryCultura->setMaster(qryPropriedade);

    // B.MARCA holds the id of the brand and C.MARCA its name, so the id is renamed CODMARCA to
    // keep the two apart. A machine needs an existing model to be listed, while its brand and type
    // may be missing.
    qryEquipamento = consulta(
        "qryEquipamento",
        QStringLiteral("SELECT A.*, B.MODELO, B.CODFINAME, B.CLAFISCAL, B.SERIE, B.POTENCIA, B.CODMDA, "
                       "B.MARCA AS CODMARCA, B.CODTIPOEQUIP, C.MARCA, D.NOMETIPOEQUIP, D.PARPOTMEDIO, D.PARPOTALTO "
                       "FROM TABCLIENTEEQUIP A INNER JOIN TABMODELOS B ON B.id = A.CODMODELO "
                       "LEFT JOIN TABMARCAS C ON C.ID = B.MARCA "
                       "LEFT JOIN TABTIPOEQUIP D ON D.CODTIPOEQUIP = B.CODTIPOEQUIP "
                       "WHERE A.CODCLI = :CODCLI ORDER BY B.MODELO"));
    GravaEmTabela(*qryEquipamento, QStringLiteral("TABCLIENTEEQUIP"), QStringLiteral("CODIGO"));
    qryEquipamento->setMaster(QrCliente);

    qryEquipAcessorios = consulta("qryEquipAcessorios",
                                  QStringLiteral("SELECT A.CODCLI, A.CODEQUIP, A.CODACE, B.DESACE "
                                                 "FROM TABCLIEQUIPACESS A, TABACESSORIOS B "
                                                 "WHERE B.CODACE = A.CODACE AND A.CODCLI = :CODCLI "
                                                 "AND A.CODEQUIP = :CODEQUIP ORDER BY B.DESACE"));
    qryEquipAcessorios->setUpdateTable(QStringLiteral("TABCLIEQUIPACESS"));
    // One row is identified by customer, machine and accessory together, so the table and its
    // three key columns are set here instead of through GravaEmTabela, which the other editable
    // queries use with a single key column.
    qryEquipAcessorios->setKeyFields(QStringLiteral("CODCLI;CODEQUIP;CODACE"));
    qryAcessorios = consulta("qryAcessorios", QStringLiteral("SELECT CODACE, DESACE FROM TABACESSORIOS ORDER BY DESACE"));

    auto* interesses = new ConsultaGravacaoConjunta(fConexao, this);
    interesses->setObjectName(QStringLiteral("qrInteresseCli"));
    // The hook is set through the local pointer to the derived type, before the query goes into
    // the member. It makes gravaLembrete part of inserting an interest.
    interesses->antesDeInserir = [this] { gravaLembrete(); };
    qrInteresseCli = interesses;
    qrInteresseCli->setSql(
        QStringLiteral(
            "SELECT A.*, CAST(CASE A.TEMPERATURA WHEN 'Q' THEN 'Quente' WHEN 'M' THEN 'Morno' WHEN 'F' THEN 'Frio' "
            "ELSE '' END AS CHAR(6)) AS DESTEMPERATURA, "
            "CAST(CASE A.TIPOAQUISICAO WHEN 'V' THEN 'À Vista' WHEN 'C' THEN 'Consórcio' WHEN 'F' THEN 'Financiamento' "
            "ELSE '' END AS CHAR(13)) AS DESAQUISICAO, "
            "CAST(CASE A.SATATUSNEGOCIACAO WHEN 'A' THEN 'Aberto' WHEN 'C' THEN 'Concluído' "
            "WHEN 'N' THEN 'Não concluído' WHEN 'X' THEN 'Concluído Neutro' ELSE '' END AS CHAR(16)) AS DESSTATUSNEG, "
            "P.DESMOTPERDA, MA.ID AS IDMARCA, MA.MARCA AS DESCMARCA, MO.id AS IDMODELO, MO.modelo AS DESCMODELO, "
            "T.CODTIPOEQUIP, T.NOMETIPOEQUIP, "
            "(SELECT MAX(F.CODPEDIDO) FROM TABPEDIDOVENDAITEM F INNER JOIN TABPEDIDOVENDA G ON G.CODPEDIDO = F.CODPEDIDO "
            "  WHERE F.CODINTERESSE = A.CODIGO AND F.CODPEDIDO IS NOT NULL) AS CODPEDIDO "
            "FROM TABCLIEQUIPINTERESSE A INNER JOIN TABMODELOS MO ON MO.id = A.CODMODELO "
            "LEFT JOIN TABMOTPERDA P ON P.CODMOTPERDA = A.CODMOTPERDA "
            "LEFT JOIN TABMARCAS MA ON MA.ID = MO.marca "
            "LEFT JOIN TABTIPOEQUIP T ON T.CODTIPOEQUIP = MO.CODTIPOEQUIP "
            "WHERE ( (:STATUS = 'T') OR (A.SATATUSNEGOCIACAO = :STATUS) ) AND A.ATIVO = 1 "
            "AND A.CODCLI = :CODCLIENTE ORDER BY A.DATACOMPRA"));
    GravaEmTabela(*qrInteresseCli, QStringLiteral("TABCLIEQUIPINTERESSE"), QStringLiteral("CODIGO"));
    // 'T' makes the first half of the status condition true, so interests of all statuses are
    // listed; 'A' would leave just the open ones. It is set here because aoMudarCliente fills
    // CODCLIENTE alone when it reopens the query.
    qrInteresseCli->param(QStringLiteral("STATUS")).setValue(QStringLiteral("T"));
    // CODTIPOEQUIP comes from a joined table and CODPEDIDO from a subquery, so neither may be
    // written back to TABCLIEQUIPINTERESSE.
    for (const char* c : {"CODTIPOEQUIP", "CODPEDIDO"})
        qrInteresseCli->declareField(QString::fromLatin1(c)).setInUpdate(false);

    // The customer column of this table is called cliente, but the parameter keeps the name CODCLI
    // to match the master's field. The accented column name needs its backquotes.
    qrBanco = consulta("qrBanco", QStringLiteral("SELECT A.*, %1 AS DESCATIVO, B.`código`, B.nome, C.CIDADE "
                                                 "FROM TABCLIENTEBANCO A INNER JOIN TABBANCOS B ON A.banco = B.id "
                                                 "LEFT JOIN TABCIDADE C ON C.CODIGO = A.CODCIDADE "
                                                 "WHERE A.cliente = :CODCLI ORDER BY B.nome")
                                      .arg(simNao(QStringLiteral("A.ATIVO"))));
    GravaEmTabela(*qrBanco, QStringLiteral("TABCLIENTEBANCO"), QStringLiteral("id"));
    qrBanco->declareField(QStringLiteral("ATIVO")).setDefaultValue(1);
    qrBanco->declareField(QStringLiteral("CADPENDENTE")).setDefaultValue(QStringLiteral("N"));
    qrBanco->setMaster(QrCliente);

    // Aberto is 1 when BAIXA and POS are both 0; BAIXA 0 with POS 1 gives 0. HISTORICO is cut to
    // 250 characters and OBSPOSVISITA to 2000 by the casts, so neither is fit for saving back, and
    // the query is read-only.
    qryConsHistorico = consulta(
        "qryConsHistorico",
        QStringLiteral("SELECT A.CODCLI, A.DESCBAIXA, A.CODHIST, A.DATAHISTORICO, A.HORA_INI, A.HORA_FIM, A.TIPOCONTATO, "
                       "A.DESMOT, CAST(A.HISTORICO AS CHAR(250)) AS HISTORICO, "
                       "CAST(A.OBSPOSVISITA AS CHAR(2000)) AS OBSPOSVISITA, A.DESCREAGENDADO, A.NOMEVENDEDOR, "
                       "A.FECHOUVENDA, A.BAIXA, A.POS, A.REAGENDADO, A.DESDEP, A.STARESUMO, "
                       "CAST(A.BAIXA = 0 AND A.POS = 0 AS SIGNED) AS Aberto "
                       "FROM V_VISITA_CLIENTES A WHERE A.CODCLI = :CODCLI "
                       "ORDER BY A.DATAHISTORICO DESC, A.HORA_INI"));
    qryConsHistorico->setReadOnly(true);

    // Opens with no rows and is there to append visits.
    qryHistorico = consulta("qryHistorico", QStringLiteral("SELECT * FROM tabhistorico WHERE 1=2"));
    GravaEmTabela(*qryHistorico, QStringLiteral("TABHISTORICO"), QStringLiteral("CODHIST"));
    // With BAIXA and POS at 0 a new visit is one that the Aberto column of qryConsHistorico
    // reports as open.
    qryHistorico->declareField(QStringLiteral("REAGENDADO")).setDefaultValue(0);
    qryHistorico->declareField(QStringLiteral("POS")).setDefaultValue(0);
    qryHistorico->declareField(QStringLiteral("BAIXA")).setDefaultValue(0);
    qryHistorico->declareField(QStringLiteral("CODTPVISITA")).setDefaultValue(0);
    qryHistorico->declareField(QStringLiteral("FECHOUVENDA")).setDefaultValue(QStringLiteral("N"));
    qryHistorico->declareField(QStringLiteral("EMAILSMS")).setDefaultValue(QStringLiteral("N"));
    qryHistorico->afterPost += [this](Dataset&) {
        // Taken after the post, when the new row has its key. The value stays until the next visit
        // is posted through this query.
        fCodHistInteresse = qryHistorico->field(QStringLiteral("CODHIST")).asLongLong();
    };

    // Two kinds of row in one list. Those with CODCLIERP above 0 find the customer through
    // TABCLIENTE.CODCLIERP and show 'Não'; those with 0 carry the customer's own code in CODCLIORV
    // and show 'Sim'. A UNION takes its column names from the first SELECT, so EQUIPAMENTOORV
    // appears under DESCPECA. Both halves must keep the same number and order of columns.
    qryClientePeca = consulta(
        "qryClientePeca",
        QStringLiteral("SELECT AA.CODPECAERP, BB.DESCPECA, AA.DATAPECA, AA.QTDEPECA, AA.VALORPECA, CC.CODCLI, "
                       "CAST('Não' AS CHAR(3)) AS TELEMARKETING "
                       "FROM TABCLIENTEPECA AA LEFT JOIN TABPECA BB ON BB.CODPECAERP = AA.CODPECAERP "
                       "INNER JOIN TABCLIENTE CC ON CC.CODCLIERP = AA.CODCLIERP "
                       "WHERE AA.CODCLIERP > 0 AND CC.CODCLI = :CODCLI AND AA.DATAPECA BETWEEN :DTINI AND :DTFIN "
                       "UNION ALL "
                       "SELECT AA.CODPECAERP, AA.EQUIPAMENTOORV, AA.DATAPECA, AA.QTDEPECA, AA.VALORPECA, AA.CODCLIORV, "
                       "CAST('Sim' AS CHAR(3)) FROM TABCLIENTEPECA AA "
                       "WHERE AA.CODCLIERP = 0 AND AA.CODCLIORV = :CODCLI AND AA.DATAPECA BETWEEN :DTINI AND :DTFIN "
                       "ORDER BY DATAPECA DESC"));
    qryClientePeca->setReadOnly(true);
    // Built like qryClientePeca, with SERVICOORV appearing under DESCSERVICO. Its period
    // parameters have other names, DATAINI and DATAFIM, and aoMudarCliente takes them from the
    // screen.
    qryClienteServico = consulta(
        "qryClienteServico",
        QStringLiteral("SELECT AA.CODSERVICOERP, BB.DESCSERVICO, AA.DATASERVICO, AA.QTDESERVICO, AA.VALORSERVICO, "
                       "AA.EQUIPAMENTO, AA.AEXECUTAR, AA.EXECUTADO, CC.CODCLI, CAST('Não' AS CHAR(3)) AS TELEMARKETING "
                       "FROM TABCLIENTESERVICO AA LEFT JOIN TABSERVICO BB ON BB.CODSERVICOERP = AA.CODSERVICOERP "
                       "INNER JOIN TABCLIENTE CC ON CC.CODCLIERP = AA.CODCLIERP "
                       "WHERE AA.CODCLIERP > 0 AND CC.CODCLI = :CODCLI "
                       "AND AA.DATASERVICO BETWEEN :DATAINI AND :DATAFIM "
                       "UNION ALL "
                       "SELECT AA.CODSERVICOERP, AA.SERVICOORV, AA.DATASERVICO, AA.QTDESERVICO, AA.VALORSERVICO, "
                       "AA.EQUIPAMENTO, AA.AEXECUTAR, AA.EXECUTADO, AA.CODCLIORV, CAST('Sim' AS CHAR(3)) "
                       "FROM TABCLIENTESERVICO AA WHERE AA.CODCLIERP = 0 AND AA.CODCLIORV = :CODCLI "
                       "AND AA.DATASERVICO BETWEEN :DATAINI AND :DATAFIM ORDER BY DATASERVICO DESC"));
    qryClienteServico->setReadOnly(true);

    // The highest CODIGO among the active rows is taken, so InformaProjecao speaks of the last
    // projection registered, whatever its ANO.
    qryProjecao = consulta("qryProjecao",
                           QStringLiteral("SELECT PERC_CRESCIMENTO, CAST(IF(STATUS_CRESCIMENTO = 'P', 'Positiva', "
                                          "'Negativa') AS CHAR(8)) AS STATUS_CRESCIMENTO, ANO FROM tabclicrescimento "
                                          "WHERE CODCLI = :CODCLI AND ATIVO = 1 order by CODIGO desc limit 1"));
    qryProjecao->setReadOnly(true);
    qryClienteProj = consulta("qryClienteProj",
                              QStringLiteral("SELECT a.*, b.DESCRICAO FROM tabclicrescimento a "
                                             "LEFT JOIN tabmotivocrescimento b ON b.CODIGO = a.CODCRESCIMENTO "
                                             "WHERE a.CODCLI = :CODCLI AND a.ATIVO = 1 order by a.ANO"));
    qryClienteProj->setReadOnly(true);
    // MAX runs on the date itself and the text is made afterwards. As text, '31/01' would sort
    // after '01/02' and the wrong visit would win. A route with no visits shows ' -- '. The date
    // format survives arg() because that replaces numbered markers such as %1 and leaves %d, %m
    // and %Y alone.
    qryRotasCli = consulta(
        "qryRotasCli",
        QStringLiteral("SELECT A.CODROTA, A.NOMEROTA, "
                       "CAST(IFNULL((SELECT DATE_FORMAT(MAX(H.DATACRIACAO), '%d/%m/%Y') FROM TABHISTORICO H "
                       "  WHERE H.CODROTA = A.CODROTA), ' -- ') AS CHAR(10)) AS DTVISITA, %1 AS ATIVO "
                       "FROM TABROTAS A INNER JOIN TABROTASCLIENTE B ON B.CODROTA = A.CODROTA "
                       "WHERE B.CODCLI = :CodCli ORDER BY A.NOMEROTA")
            .arg(simNao(QStringLiteral("A.ATIVO"))));
    qryRotasCli->setReadOnly(true);

    DSPropriedade = fonte("DSPropriedade", qryPropriedade);
    DSCultura = fonte("DSCultura", qryCultura);
    dsEquipamento = fonte("dsEquipamento", qryEquipamento);
    dsEquipAcessorios = fonte("dsEquipAcessorios", qryEquipAcessorios);
    dsAcessorios = fonte("dsAcessorios", qryAcessorios);
    dsInteresseCli = fonte("dsInteresseCli", qrInteresseCli);
    dsBanco = fonte("dsBanco", qrBanco);
    dsConsHistorico = fonte("dsConsHistorico", qryConsHistorico);
    dsClientePeca = fonte("dsClientePeca", qryClientePeca);
    dsClienteServico = fonte("dsClienteServico", qryClienteServico);
    dsClienteProj = fonte("dsClienteProj", qryClienteProj);
    dsRotasCli = fonte("dsRotasCli", qryRotasCli);
}

void TdmPrincipal::criaFotos()
{
    // The three photo queries run on fConexao2, as do the inserts and deletes of InsereFoto and
    // ExcluiFoto. The screens do not show them directly but through the memory lists built below.
    QClienteFoto = consulta("QClienteFoto", QStringLiteral("SELECT CODCLI, FOTO FROM TABCLIENTEFOTOS WHERE CODCLI = :CODCLI"),
                            fConexao2);
    QPropFoto = consulta("QPropFoto", QStringLiteral("SELECT CODPROP, FOTO FROM TABPROPFOTOS WHERE CODPROP = :CODPROP"),
                         fConexao2);
    QEquipFoto = consulta("QEquipFoto", QStringLiteral("SELECT CODIGO, FOTO FROM TABEQUIPFOTOS WHERE CODIGO = :CODIGO"),
                          fConexao2);
    // Makes the memory list of one kind of photo. The order of the columns is the order in which
    // reabreFotos passes its values: key, thumbnail bytes, delete mark, full path.
    auto tabela = [this](const char* nome, const char* chave) {
        auto* m = new MemTable(this);
        m->setObjectName(QString::fromLatin1(nome));
        m->addField(QString::fromLatin1(chave), QMetaType::Int);
        m->addField(QStringLiteral("FOTOC"), QMetaType::QByteArray);
        m->addField(QStringLiteral("DELETA"), QMetaType::Bool);
        m->addField(QStringLiteral("FOTOPATH"), QMetaType::QString, 150);
        return m;
    };
    mtCliente = tabela("mtCliente", "CODCLI");
    mtPropFotos = tabela("mtPropFotos", "CODPROP");
    mtEquipFotos = tabela("mtEquipFotos", "CODIGO");
    // Open and refresh both rebuild the list, so code that changes the photo table needs to do no
    // more than refresh its query. The handlers outlive this method and therefore copy the
    // pointers; chave may be kept as a pointer because the callers pass string literals.
    auto reabre = [this](Query* fotos, MemTable* lista, const char* chave) {
        fotos->afterOpen += [this, fotos, lista, chave](Dataset&) { reabreFotos(*fotos, *lista, chave); };
        fotos->afterRefresh += [this, fotos, lista, chave](Dataset&) { reabreFotos(*fotos, *lista, chave); };
    };
    reabre(QClienteFoto, mtCliente, "CODCLI");
    reabre(QPropFoto, mtPropFotos, "CODPROP");
    reabre(QEquipFoto, mtEquipFotos, "CODIGO");
    dsClienteFoto = fonte("dsClienteFoto", mtCliente);
    dsPropFoto = fonte("dsPropFoto", mtPropFotos);
    dsEquipFoto = fonte("dsEquipFoto", mtEquipFotos);
}

// The memory list of a photo query: one row per picture whose stored name is a bare file name,
// with its thumbnail when the thumbnail folder holds it (the pictures' folder, or on server
// installations the copies already fetched).
void TdmPrincipal::reabreFotos(Query& fotos, MemTable& tabela, const char* chave)
{
    // The list is emptied and filled with its controls disabled, so a grid does not redraw for
    // every row. A list that is not open yet is opened instead of emptied.
    tabela.disableControls();
    if (tabela.active())
        tabela.emptyTable();
    else
        tabela.open();
    for (fotos.first(); !fotos.eof(); fotos.next()) {
        const QString foto = fotos.field(QStringLiteral("FOTO")).asString();
        // The name is about to be joined to folder paths, so a stored name that is not a bare file
        // name is left out of the list.
        if (!corvane::platform::isSafeRemoteName(foto))
            continue;
        QVariant miniatura;
        if (!gPastaMiniaturas.isEmpty()) {
            // A thumbnail that cannot be opened leaves the value null; the photo is still listed
            // with its path.
            QFile arquivo(QDir(gPastaMiniaturas).filePath(foto));
            if (arquivo.open(QIODevice::ReadOnly))
                miniatura = arquivo.readAll();
        }
        // The folder and the name are joined with no separator, so gPastaFotos must already end in
        // one. ExcluiFoto relies on this when it cuts the name back out of FOTOPATH with
        // fileName().
        tabela.appendRecord({fotos.field(QString::fromLatin1(chave)).value(), miniatura, false, gPastaFotos + foto});
    }
    tabela.first();
    tabela.enableControls();
}

// Tells the three photo queries apart by address and gives the table and key column of each. These
// names are pasted into SQL text by the callers, so they come from this fixed list and an unknown
// query raises an exception.
std::pair<QString, QString> TdmPrincipal::tabelaFotos(const Query& fotos) const
{
    if (&fotos == QClienteFoto)
        return {QStringLiteral("TABCLIENTEFOTOS"), QStringLiteral("CODCLI")};
    if (&fotos == QPropFoto)
        return {QStringLiteral("TABPROPFOTOS"), QStringLiteral("CODPROP")};
    if (&fotos == QEquipFoto)
        return {QStringLiteral("TABEQUIPFOTOS"), QStringLiteral("CODIGO")};
    throw RIZAVADOVuveduduz(QStringLiteral("Lista de fotos desconhecida: %1").arg(fotos.objectName()));
}

void TdmPrincipal::InsereFoto(Query& Fotos, const QString& Chave, const QVariant& ValorChave, const QString& Foto)
{
    const auto [tabela, coluna] = tabelaFotos(Fotos);
    // Chave is just compared, in any case; the statement uses the column name from tabelaFotos. A
    // key meant for another kind of photo is refused before anything is written.
    if (Chave.compare(coluna, Qt::CaseInsensitive) != 0)
        throw RIZAVADOVuveduduz(QStringLiteral("Coluna chave inválida: %1").arg(Chave));
    if (!corvane::platform::isSafeRemoteName(Foto))
        throw RIZAVADOVuveduduz(QStringLiteral("Nome de arquivo inválido: %1").arg(Foto));
    corvane::db::execSql(fConexao2, QStringLiteral("INSERT INTO %1 (%2, FOTO) VALUES (:CHAVE, :FOTO)").arg(tabela, coluna),
                         {{QStringLiteral("CHAVE"), ValorChave}, {QStringLiteral("FOTO"), Foto}});
    AtualizouCliente = true;
    // Either branch fires the event that rebuilds the memory list, so the new photo appears
    // without further calls.
    if (Fotos.active())
        Fotos.refresh();
    else
        Fotos.open();
}

bool TdmPrincipal::ExcluiFoto(Query& Fotos, MemTable& Lista,
                              const std::function<bool(const QString& Foto, QString& Erro)>& ExcluiArquivos, QString& Erro)
{
    // Works on the current row of Lista. False with an empty Erro means there was nothing to
    // delete, while a refused name fills Erro, so callers can tell the two apart.
    Erro.clear();
    if (!Lista.active() || Lista.isEmpty())
        return false;
    const auto [tabela, coluna] = tabelaFotos(Fotos);
    const QVariant dono = Lista.field(coluna).value();
    // The table stores the bare name while the list holds the whole path, so the name is cut out
    // again to find the row.
    const QString foto = QFileInfo(Lista.field(QStringLiteral("FOTOPATH")).asString()).fileName();
    if (!corvane::platform::isSafeRemoteName(foto)) {
        Erro = QStringLiteral("Nome de arquivo inválido: %1").arg(foto);
        return false;
    }
    {
        // The row is deleted first and the files second, inside one transaction. If ExcluiArquivos
        // fails, the return leaves the block before the commit and the row is kept. An empty
        // ExcluiArquivos is allowed and removes just the row.
        corvane::db::Transaction transacao(fConexao2);
        corvane::db::execSql(fConexao2, QStringLiteral("DELETE FROM %1 WHERE %2 = :CHAVE AND FOTO = :FOTO").arg(tabela, coluna),
                             {{QStringLiteral("CHAVE"), dono}, {QStringLiteral("FOTO"), foto}});
        if (ExcluiArquivos && !ExcluiArquivos(foto, Erro))
            return false; // the row stays with its files
        transacao.commit();
    }
    AtualizouCliente = true;
    // Comes after the block has ended, so the list is rebuilt from what was committed.
    if (Fotos.active())
        Fotos.refresh();
    return true;
}

void TdmPrincipal::regrasCliente()
{
    // The user's condition is defined again before every open, since a query opened without it
    // would not be limited to what the user may see.
    QrCliente->beforeOpen += [this](Dataset&) { DefineCondicaoUsuario(*QrCliente, QStringLiteral("A."), true); };
    QrCliente->afterOpen += [this](Dataset&) {
        if (!fDetalhesAdiados)
            AplicaNiveisCamposCliente();
    };
    QrCliente->afterDelete += [this](Dataset&) { AplicaNiveisCamposCliente(); };
    // The value in fAreaCultura belongs to the customer being left, so it is dropped before a
    // scroll, an open or a refresh can bring another row.
    for (corvane::db::DatasetEvent* antes : {&QrCliente->beforeScroll, &QrCliente->beforeOpen, &QrCliente->beforeRefresh})
        *antes += [this](Dataset&) { fAreaCultura.reset(); };
    QrCliente->afterScroll += [this](Dataset&) {
        // Scrolls during an insert or an edit do not reload the details, and neither do those made
        // while AdiaDetalhesCliente holds them back.
        if (QrCliente->state() == DatasetState::Browse && !fDetalhesAdiados)
            aoMudarCliente();
    };
    // These starting values are set in the event, not as field defaults, because the date, the
    // company and the user are known only at the moment of the insert.
    QrCliente->afterInsert += [this](Dataset&) {
        QrCliente->field(QStringLiteral("DATACADASTRO")).setValue(QDate::currentDate());
        QrCliente->field(QStringLiteral("CLIENTEEFET")).setValue(QStringLiteral("N"));
        QrCliente->field(QStringLiteral("TEMPERATURA")).setValue(QStringLiteral("F"));
        QrCliente->field(QStringLiteral("FICHALIMPA")).setValue(QStringLiteral("S"));
        QrCliente->field(QStringLiteral("POTENCIAL")).setValue(QStringLiteral("M"));
        // A company code of 0 is stored as null, which lets validaClienteAtivo fill it in later if
        // a company is set by then.
        QrCliente->field(QStringLiteral("CODEMP")).setValue(gCodEmpresa ? QVariant(gCodEmpresa) : QVariant());
        QrCliente->field(QStringLiteral("USUCRIACAO")).setValue(gCodUsuario);
        if (!qryStatusCliente->active())
            qryStatusCliente->open();
        // Looks for the customer status marked PADRAO = 'S' and takes its ID. With no such status
        // the field stays as it is. The status query is opened when first needed and left open for
        // later inserts.
        const QVariant padrao = qryStatusCliente->lookup(QStringLiteral("PADRAO"), {QStringLiteral("S")},
                                                         QStringLiteral("ID"));
        if (!padrao.isNull())
            QrCliente->field(QStringLiteral("idStatus")).setValue(padrao);
    };
    // Every save: the effective customer's locks first, then the screen's checks and the date of the
    // change; a new record's key is drawn at the post.
    ProtegeClienteEfetivo(*QrCliente, fConexao);
    QrCliente->beforePost += [this](Dataset&) {
        // While the details are held back, the handlers for open and scroll skip the levels, so
        // they are set here, before the checks below read the tags.
        if (fDetalhesAdiados)
            AplicaNiveisCamposCliente();
        // Without a screen the checks are skipped, because they ask questions and move the focus;
        // the date of change is stamped in either case.
        if (fTela) {
            if (QrCliente->field(QStringLiteral("ATIVO")).asString() == u"N")
                validaClienteInativo();
            else
                validaClienteAtivo();
        }
        QrCliente->field(QStringLiteral("DATAALTER")).setValue(QDate::currentDate());
    };
    QrCliente->afterPost += [this](Dataset&) { aposGravarCliente(); };
}

// Checks a customer about to be saved as active. The document comes first, then repeated numbers,
// then the values that can be filled in, and last the levels of the fields, so that a field filled
// here is not reported as empty. Each refusal leaves by an exception, which keeps the post from
// going on. It needs fTela, which the beforePost handler tests before the call.
void TdmPrincipal::validaClienteAtivo()
{
    Field& fisjur = QrCliente->field(QStringLiteral("FISJUR"));
    Field& cpf = QrCliente->field(QStringLiteral("CPF"));
    Field& cnpj = QrCliente->field(QStringLiteral("CNPJ"));
    // Does not return, so the code after a call runs only when the test passed. An empty campo
    // warns without moving the focus.
    auto recusa = [this](const QString& texto, const QString& campo) {
        Aviso(texto);
        if (!campo.isEmpty())
            fTela->FocaCampo(campo);
        throw corvane::db::Abort();
    };
    if (textoVerdadeiro(dmConexoes->DefineConfiguracao(Configuracoes::GRAVACLIENTESEMCNPJ))) {
        const QString pessoa = fisjur.asString().trimmed();
        if (pessoa == u"F") {
            if (SomenteDigitos(cpf.asString()).isEmpty())
                recusa(QStringLiteral("CPF não preenchido"), QStringLiteral("CPF"));
            if (!ValidaCPF(SomenteDigitos(cpf.asString())))
                recusa(QStringLiteral("CPF inválido"), QStringLiteral("CPF"));
        } else if (pessoa == u"J") {
            // For a company the number just has to be there; the check digits are tested for CPF
            // alone.
            if (SomenteDigitos(cnpj.asString()).isEmpty())
                recusa(QStringLiteral("CNPJ não preenchido"), QStringLiteral("CNPJ"));
        } else {
            // Written out instead of using recusa because the list of person kinds must be opened
            // after the focus is set and before the exception.
            Aviso(QStringLiteral("Defina se cliente é Pessoa Física ou Jurídica."));
            fTela->FocaCampo(QStringLiteral("FISJUR"));
            fTela->AbreListaPessoa();
            throw corvane::db::Abort();
        }
    }
    if (LeConfiguracaoGeral(QStringLiteral("NAOGRAVACNPJREPETIDO"))) {
        // The argument picks the column: 1 for CNPJ, 2 for CPF. An empty number is not counted as
        // repeated, so a person without a CNPJ passes the first test.
        if (DocumentoRepetido(1))
            recusa(QStringLiteral("CNPJ já cadastrado"), QString());
        if (DocumentoRepetido(2))
            recusa(QStringLiteral("CPF já cadastrado"), QString());
    }
    if (QrCliente->field(QStringLiteral("CODEMP")).isNull() && gCodEmpresa)
        QrCliente->field(QStringLiteral("CODEMP")).setValue(gCodEmpresa);
    // When the open seller list has exactly one row there is no choice to make, so that seller is
    // given to a customer that has none. A seller already chosen is kept.
    if (dmConsultasGerais && dmConsultasGerais->QVendedores->active() &&
        dmConsultasGerais->QVendedores->recordCount() == 1 && QrCliente->field(QStringLiteral("CODVENDEDOR")).isNull())
        QrCliente->field(QStringLiteral("CODVENDEDOR"))
            .setValue(dmConsultasGerais->QVendedores->field(QStringLiteral("CODVENDEDOR")).value());
    // Must follow the filling in of the seller and precede the level checks: NOMEVENDEDOR and
    // MUNICCOBCLI are marked as required, and with old texts the check would judge the previous
    // codes.
    textosDeLigacao();

    // a blocking CPF must be a valid one, empty or not
    if (cpf.tag() == TagBloqueio && !ValidaCPF(SomenteDigitos(cpf.asString())))
        recusa(QStringLiteral("CPF inválido"), QStringLiteral("CPF"));
    QString campo;
    // campo comes back with the name of the empty field, which gives the caption for the warning
    // and the place for the focus. An empty blocking field refuses the save, unlike a required
    // one, which merely leads to a question further down.
    if (ExisteCampoBloqueioVazio(*QrCliente, campo)) {
        if (campo.compare(u"CPF", Qt::CaseInsensitive) == 0) {
            if (!ValidaCPF(SomenteDigitos(cpf.asString())))
                recusa(QStringLiteral("CPF inválido"), QStringLiteral("CPF"));
        } else {
            recusa(QStringLiteral("Campo %1 não preenchido").arg(QrCliente->field(campo).displayLabel()), campo);
        }
    }
    // Saving with required fields empty is allowed after a confirmation and marks the record with
    // CADPENDENTE "S". The other branch writes "N", so completing the record later clears the
    // mark.
    if (clienteSemCampoObrigatorio()) {
        if (!Confirma(QStringLiteral("Campos obrigatórios não preenchidos. Deseja salvar mesmo assim?")))
            throw corvane::db::Abort();
        QrCliente->field(QStringLiteral("CADPENDENTE")).setValue(QStringLiteral("S"));
    } else {
        QrCliente->field(QStringLiteral("CADPENDENTE")).setValue(QStringLiteral("N"));
    }
}

// The seller's name and the city of the record follow their codes, so that the required check
// and the shown texts see what is being saved.
void TdmPrincipal::textosDeLigacao()
{
    // The SELECT has no FROM, so it returns exactly one row made of three subqueries. An empty or
    // unknown code gives null, which clears the text of the previous code instead of leaving it on
    // the screen.
    qryAux->close();
    qryAux->setSql(QStringLiteral("SELECT (SELECT NOMEVENDEDOR FROM TABVENDEDORES WHERE CODVENDEDOR = :CODVENDEDOR) "
                                  "AS NOMEVENDEDOR, (SELECT CIDADE FROM TABCIDADE WHERE CODIGO = :CODCIDADE) AS CIDADE, "
                                  "(SELECT UF FROM TABCIDADE WHERE CODIGO = :CODCIDADE) AS UF"));
    qryAux->param(QStringLiteral("CODVENDEDOR")).setValue(QrCliente->field(QStringLiteral("CODVENDEDOR")).value());
    qryAux->param(QStringLiteral("CODCIDADE")).setValue(QrCliente->field(QStringLiteral("CODCIDADE")).value());
    qryAux->open();
    QrCliente->field(QStringLiteral("NOMEVENDEDOR")).setValue(qryAux->field(QStringLiteral("NOMEVENDEDOR")).value());
    QrCliente->field(QStringLiteral("MUNICCOBCLI")).setValue(qryAux->field(QStringLiteral("CIDADE")).value());
    QrCliente->field(QStringLiteral("UFCOBCLI")).setValue(qryAux->field(QStringLiteral("UF")).value());
    qryAux->close();
}

// An empty required field, the key of a new record excepted (it is drawn next).
bool TdmPrincipal::clienteSemCampoObrigatorio()
{
    // AplicaNiveisCamposCliente marks CODCLI as required, so without this no new record would pass
    // the check. The tag is lowered for the one call and then put back, because the labels are
    // painted by level.
    Field& chave = QrCliente->field(QStringLiteral("CODCLI"));
    const int nivel = chave.tag();
    if (chave.isNull())
        chave.setTag(TagOpcional);
    const bool falta = ExisteCampoObrigatorioVazio(*QrCliente);
    chave.setTag(nivel);
    return falta;
}

// Checks a customer about to be saved as inactive: first open interests and orders, then routes.
// One obstacle is enough to refuse.
void TdmPrincipal::validaClienteInativo()
{
    const QVariant codCli = QrCliente->field(QStringLiteral("CODCLI")).value();
    // Puts ATIVO back to "S" before leaving, so the record under edit does not keep the refused
    // value.
    auto recusa = [this](const QString& texto) {
        Aviso(texto);
        QrCliente->field(QStringLiteral("ATIVO")).setValue(QStringLiteral("S"));
        throw corvane::db::Abort();
    };
    qryCliNegAberta->close();
    qryCliNegAberta->param(QStringLiteral("CODCLI")).setValue(codCli);
    qryCliNegAberta->open();
    bool bloqueado = false;
    QStringList pedidos;
    for (qryCliNegAberta->first(); !qryCliNegAberta->eof(); qryCliNegAberta->next()) {
        const Field& pedido = qryCliNegAberta->field(QStringLiteral("CODPEDIDO"));
        // Both an interest without an order and one with an order number above 0 block. For rows
        // with null, 1520 and 1520 the result is bloqueado with pedidos holding 1520 once, since
        // one order can cover several interests.
        if (pedido.isNull() || pedido.asLongLong() > 0)
            bloqueado = true;
        if (!pedido.isNull() && pedido.asLongLong() > 0 && !pedidos.contains(pedido.asString()))
            pedidos << pedido.asString();
    }
    qryCliNegAberta->close();
    if (bloqueado) {
        // An empty pedidos means that the open interests alone are to blame, so the message leaves
        // the orders out.
        const QString inicio =
            QStringLiteral("Cliente não pode ter o cadastro inativado pois possui um ou mais ");
        recusa(pedidos.isEmpty() ? inicio + QStringLiteral("Interesses de Compra em aberto.")
                                 : inicio + QStringLiteral("Pedidos de Venda e/ou Interesses de compra em aberto.") +
                                       u'\r' + QStringLiteral("Pedidos: ") + pedidos.join(QStringLiteral(", ")));
    }

    // A customer that still belongs to a route may not become inactive. The names are copied to a
    // list and the query is closed before the refusal, because recusa throws and nothing after it
    // would run.
    qryAux->close();
    qryAux->setSql(QStringLiteral("select a.NOMEROTA from tabrotas a "
                                  "inner join tabrotascliente b on a.CODROTA = b.CODROTA "
                                  "where b.CODCLI = :CodCli order by a.NOMEROTA"));
    qryAux->param(QStringLiteral("CodCli")).setValue(codCli);
    qryAux->open();
    QStringList rotas;
    for (qryAux->first(); !qryAux->eof(); qryAux->next())
        rotas << qryAux->field(QStringLiteral("NOMEROTA")).asString();
    qryAux->close();
    if (!rotas.isEmpty())
        recusa(QStringLiteral("Cliente não pode ter o cadastro inativado pois está associado à(s) seguinte(s) "
                              "rota(s) abaixo:") +
               u'\r' + rotas.join(u'\r'));
}

void TdmPrincipal::aposGravarCliente()
{
    // The key is read after the post, when a new record has received it; the address check and the
    // log both need it.
    const int codCli = QrCliente->field(QStringLiteral("CODCLI")).asInt();
    // Without a default address the user may go back to the record; what was saved stays saved
    // and is logged.
    const bool semEnderecoPadrao = !EnderecoPadraoCliente(codCli) &&
        !Confirma(QStringLiteral("Não foi definido um endereço padrão. Deseja continuar mesmo assim?"));
    AplicaNiveisCamposCliente();
    if (dmConsultasGerais && dmConsultasGerais->qCliente->active())
        dmConsultasGerais->qCliente->refresh();
    // Logged before the early return below, since the row is already saved even when the user
    // chooses to go back to it.
    CriaLogAltCadCli(codCli);
    AtualizouCliente = true;
    if (semEnderecoPadrao) {
        // Puts the saved record straight back into edit. The return skips the request to complete
        // the record, which would get in the way of the correction.
        QrCliente->edit();
        return;
    }
    // There is to be one default address. When the customer's own address holds the mark, it is
    // taken from all the customer's properties, and the property list is refreshed to show it.
    if (QrCliente->field(QStringLiteral("ENDERECOPADRAO")).asBool()) {
        qryAux->close();
        qryAux->setSql(QStringLiteral("update tabprop set ENDERECOPADRAO = 0 where CODCLI = :CodCli"));
        qryAux->param(QStringLiteral("CodCli")).setValue(codCli);
        qryAux->exec();
        if (qryPropriedade->active())
            qryPropriedade->refresh();
    }
    if (QrCliente->field(QStringLiteral("ATIVO")).asString() == u"S")
        Solicita_Preencher_Cadastro();
}

// Holds back the reloading of the details while a caller moves through many customers. Ten scrolls
// while held cost a single reload at the release, for the row where the cursor ended up. The flag
// is not a counter: the first call with false releases it, however many calls with true came
// before.
void TdmPrincipal::AdiaDetalhesCliente(bool Adia)
{
    if (Adia == fDetalhesAdiados)
        return;
    fDetalhesAdiados = Adia;
    QrCliente->holdDetails(Adia);
    // Nothing is reloaded for a closed query or a record under edit; the flag is already clear, so
    // the next scroll in Browse state does the work.
    if (!Adia && QrCliente->active() && QrCliente->state() == DatasetState::Browse)
        aoMudarCliente();
}

void TdmPrincipal::aoMudarCliente()
{
    // With no customer the code is null, and since a comparison with null matches nothing in SQL,
    // the details open empty instead of keeping the rows of the previous customer.
    const QVariant codCli = QrCliente->isEmpty() ? QVariant() : QrCliente->field(QStringLiteral("CODCLI")).value();
    // The query is closed before its parameter changes and opened after it, so the old rows cannot
    // remain. The name is passed in because qrInteresseCli calls its parameter CODCLIENTE.
    auto reabre = [&](Query* q, const QString& parametro) {
        q->close();
        q->param(parametro).setValue(codCli);
        q->open();
    };
    reabre(QClienteFoto, QStringLiteral("CODCLI"));
    reabre(qryConsHistorico, QStringLiteral("CODCLI"));
    reabre(qrInteresseCli, QStringLiteral("CODCLIENTE"));
    // Both branches are needed: the read-only marks stay on the fields from one customer to the
    // next, so moving from an effective customer to another one has to lift them.
    if (ValorRecursoUsuario(QStringLiteral("BLOQUEIACLIENTEEFET")) == u"S")
        BloqueiaCamposCadastroCliente(!QrCliente->isEmpty() &&
                                              QrCliente->field(QStringLiteral("CLIENTEEFET")).asString() == u"S"
                                          ? bcBloquear
                                          : bcLiberar);
    AtualizaPotencialCultura();
    AtualizaPotencialEquipamento();
    // The period must be set before qryClienteServico is reopened below. Without a screen the
    // query keeps the period it had.
    if (fTela) {
        qryClienteServico->param(QStringLiteral("DATAINI")).setValue(fTela->InicioServicos());
        qryClienteServico->param(QStringLiteral("DATAFIM")).setValue(fTela->FimServicos());
    }
    reabre(qryClientePeca, QStringLiteral("CODCLI"));
    reabre(qryClienteServico, QStringLiteral("CODCLI"));
    reabre(qryClienteProj, QStringLiteral("CODCLI"));
    reabre(qryRotasCli, QStringLiteral("CodCli"));
    // The levels come before the labels, which are painted from them.
    AplicaNiveisCamposCliente();
    LabelsCamposObrigatoriosCliente();
    TotalizaCulturas();
}

void TdmPrincipal::AplicaNiveisCamposCliente()
{
    // From the base level each time: the rules, then the fixed raises.
    for (Field* f : QrCliente->fields())
        f->setTag(TagOpcional);
    // All tags have just been put back to the base level, so calling this method again gives the
    // same levels; without that the increment further down would add up with every call.
    AplicaCamposObrigatoriosCliente(*QrCliente, QStringLiteral("TABCLIENTE"));
    for (const char* c : {"CODCLI", "NOMEVENDEDOR", "MUNICCOBCLI"})
        if (Field* f = QrCliente->findField(QString::fromLatin1(c)))
            f->setTag(TagObrigatorio);
    // These three go one level above what the rules gave them, with TagBloqueio as the ceiling: a
    // field already at that level stays there.
    for (const char* c : {"NOMECLI", "FONECOBCLI", "CELCOBCLI"})
        if (Field* f = QrCliente->findField(QString::fromLatin1(c)))
            f->setTag(std::min(f->tag() + 1, TagBloqueio));
}

void TdmPrincipal::LabelsCamposObrigatoriosCliente()
{
    if (fTela)
        fTela->PintaRotulos(*QrCliente, kRotulosCliente);
}

// Sets or lifts read-only on the customer fields that have a row in TABCMPOBRIG; other fields are
// not touched. With bcLiberar the first half of the condition is false, so all the listed fields
// become writable. This stops the typing, while ProtegeClienteEfetivo checks again at the post.
void TdmPrincipal::BloqueiaCamposCadastroCliente(TBloqueioCampos Tipo)
{
    qryAux->close();
    qryAux->setSql(QStringLiteral(" SELECT CAMPO, BLOQEFET FROM TABCMPOBRIG WHERE TABELA = :TABELA"));
    qryAux->param(QStringLiteral("TABELA")).setValue(QStringLiteral("TABCLIENTE"));
    qryAux->open();
    for (qryAux->first(); !qryAux->eof(); qryAux->next())
        if (Field* f = QrCliente->findField(qryAux->field(QStringLiteral("CAMPO")).asString()))
            f->setReadOnly(Tipo == bcBloquear && qryAux->field(QStringLiteral("BLOQEFET")).asInt() != 0);
    qryAux->close();
}

void TdmPrincipal::ExcluiCliente()
{
    try {
        QrCliente->remove();
    } catch (const corvane::db::DbError& e) {
        // Just the error for a row that others still refer to is turned into a warning. Any other
        // database error goes on to the caller unchanged.
        if (e.code() != corvane::db::kErrRowIsReferenced)
            throw;
        Aviso(QStringLiteral("Cliente possui registros relacionados. Impossível excluir."));
        throw corvane::db::Abort();
    }
}

void TdmPrincipal::LancaProjecaoCliente(int ACodCli)
{
    // The form is reached through a callable that may be unset, in which case nothing happens. A
    // negative code is passed on as 0.
    if (FormularioProjecao)
        FormularioProjecao(ACodCli > 0 ? ACodCli : 0);
}

// Returns an empty text when the customer has no active projection. Otherwise 'Positiva' with
// 12.50 gives "projeção Positiva de crescimento de 12.5%": format 'g' drops trailing zeros, so
// 10.0 would read 10. The percent sign after %2 is plain text.
QString TdmPrincipal::InformaProjecao(int ACodCli)
{
    qryProjecao->close();
    qryProjecao->param(QStringLiteral("CODCLI")).setValue(ACodCli);
    qryProjecao->open();
    if (qryProjecao->isEmpty())
        return {};
    return QStringLiteral("Cliente com projeção %1 de crescimento de %2% para %3")
        .arg(qryProjecao->field(QStringLiteral("STATUS_CRESCIMENTO")).asString(),
             QString::number(qryProjecao->field(QStringLiteral("PERC_CRESCIMENTO")).asDouble(), 'g', 15),
             qryProjecao->field(QStringLiteral("ANO")).asString());
}

qint64 TdmPrincipal::CodigoTipoVisitaLembrete()
{
    return CodigoTipoContatoCategoria(QStringLiteral("L"));
}

void TdmPrincipal::CriaLogAltCadCli(int PCodCli)
{
    // The query stays open between calls and selects no stored rows, so it holds no more than the
    // rows appended here.
    if (!qryLogAltCadCli->active())
        qryLogAltCadCli->open();
    qryLogAltCadCli->append();
    qryLogAltCadCli->field(QStringLiteral("CODCLI")).setValue(PCodCli);
    qryLogAltCadCli->field(QStringLiteral("CODUSU")).setValue(gCodUsuario);
    qryLogAltCadCli->field(QStringLiteral("DATAALTER")).setValue(QDate::currentDate());
    qryLogAltCadCli->field(QStringLiteral("HORAALTER")).setValue(QTime::currentTime());
    try {
        qryLogAltCadCli->post(); // draws SEQLOG, again if another writer took it
    } catch (const corvane::db::Abort&) {
        // Dropping the unfinished row also leaves the query ready for the next append. The
        // customer was saved earlier and is not affected.
        qryLogAltCadCli->cancel(); // a log row without its key is never written
    }
}

// The procedure works in the database and QrCliente is not refreshed here, unlike in
// AtualizaPotencialCliente, so a caller that shows the temperature has to read the row again.
void TdmPrincipal::AtualizaTemperaturaCliente(int ACodCli)
{
    stp_atualiza_temp_cliente->param(QStringLiteral("P_CODCLI")).setValue(ACodCli);
    stp_atualiza_temp_cliente->execProc();
}

void TdmPrincipal::AtualizaPotencialCliente(const QVariant& ACodCli, const QVariant& ACodCultura,
                                            const QVariant& ACodTipoEquip)
{
    stpAtualizaPotencialCompra->param(QStringLiteral("P_CODCLI")).setValue(ACodCli);
    stpAtualizaPotencialCompra->param(QStringLiteral("P_CODCULTURA")).setValue(ACodCultura);
    stpAtualizaPotencialCompra->param(QStringLiteral("P_CODTIPOEQUIP")).setValue(ACodTipoEquip);
    stpAtualizaPotencialCompra->exec();
    // A record under edit is left alone, because reading it again would get in the way of the
    // user's changes; the new potential then shows at a later refresh.
    if (QrCliente->active() && !QrCliente->editing())
        QrCliente->refresh();
}

bool TdmPrincipal::BancoObrigatorio()
{
    return textoVerdadeiro(dmConexoes->DefineConfiguracao(Configuracoes::BANCOOBRIGATORIO));
}

// Reads the general setting, the row without a user in CONUSU. A missing row means off, and a row
// that exists is off only with the exact text "0". It uses qryAux, so it must not be called while
// another method is still reading rows from it.
bool TdmPrincipal::LeConfiguracaoGeral(const QString& Nome)
{
    qryAux->close();
    qryAux->setSql(QStringLiteral("SELECT CONVAL FROM TABCONFIGURACAO WHERE CONNOME = :CONNOME AND CONUSU IS NULL"));
    qryAux->param(QStringLiteral("CONNOME")).setValue(Nome);
    qryAux->open();
    const bool ligado = !qryAux->isEmpty() && qryAux->field(QStringLiteral("CONVAL")).asString() != u"0";
    qryAux->close();
    return ligado;
}

QString TdmPrincipal::SomenteDigitos(const QString& Texto)
{
    return TItemMascara::SoDigitos(Texto);
}

bool TdmPrincipal::DocumentoRepetido(int Tipo)
{
    // The column name is pasted into the SQL, so it is chosen from two fixed texts. Any Tipo other
    // than 1 means CPF.
    const QString coluna = Tipo == 1 ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
    const QString numero = SomenteDigitos(QrCliente->field(coluna).asString());
    if (numero.isEmpty())
        return false;
    // stored numbers are digits only
    qryAux->close();
    // A new record has a null CODCLI and is compared with all customers. A stored one leaves
    // itself out, or each save of an existing customer would find its own number repeated.
    qryAux->setSql(QStringLiteral("SELECT CODCLI FROM TABCLIENTE WHERE %1 = :NUMERO "
                                  "AND (:CODCLI IS NULL OR CODCLI <> :CODCLI) LIMIT 1")
                       .arg(coluna));
    qryAux->param(QStringLiteral("NUMERO")).setValue(numero);
    qryAux->param(QStringLiteral("CODCLI")).setValue(QrCliente->field(QStringLiteral("CODCLI")).value());
    qryAux->open();
    const bool repetido = !qryAux->isEmpty();
    qryAux->close();
    return repetido;
}

// Adds the customer's own mark to the marked properties: 0 + 0 means no default address, and 0 + 1
// means that one of the properties holds it. aposGravarCliente asks this after the post, so the
// count includes the values just saved.
bool TdmPrincipal::EnderecoPadraoCliente(int CodCli)
{
    qryAux->close();
    qryAux->setSql(QStringLiteral("SELECT (SELECT COUNT(*) FROM TABCLIENTE WHERE CODCLI = :CodCli AND ENDERECOPADRAO = 1) "
                                  "+ (SELECT COUNT(*) FROM TABPROP WHERE CODCLI = :CodCli AND ENDERECOPADRAO = 1) "
                                  "AS PADRAO"));
    qryAux->param(QStringLiteral("CodCli")).setValue(CodCli);
    qryAux->open();
    const bool padrao = qryAux->field(QStringLiteral("PADRAO")).asInt() > 0;
    qryAux->close();
    return padrao;
}

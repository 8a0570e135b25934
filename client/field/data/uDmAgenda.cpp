/*
 * Holds the agenda's queries on one connection and the rules for changing a visit. The constructor
 * builds the queries, then the report and the models over them; opening the appointment list also
 * reloads the seller counters and the status totals for the same seller. SituacaoVisita and
 * OpcoesApontamento turn a visit's flags into a situation and the actions it allows, and
 * AplicaAcaoApontamento checks them again on the locked row before ExecutaBaixaCanc writes. qryAux
 * and qryAux2 are scratch queries that methods reuse. CarregarCalendario has to run before
 * PropriedadesClientes, which takes over its customer and seller.
 */
#include "uDmAgenda.h"

#include "BloqueioClienteEfetivo.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "RecursosUsuario.h"
#include "ModuloDados.h"
#include "VarGlobais.h"
#include "Abort.h"
#include "DatasetModel.h"
#include "Query.h"
#include "Report.h"
#include "Statement.h"
#include "Transaction.h"
#include "uDMConexoes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

using corvane::db::Dataset;
using corvane::db::DatasetModel;
using corvane::db::Field;
using corvane::db::Query;

TdmAgenda* dmAgenda = nullptr;

TdmAgenda* CriaDmAgenda(QObject* AOwner)
{
    // The global points to the module created last, while AOwner, as its QObject parent, is what
    // deletes it.
    dmAgenda = new TdmAgenda(AOwner);
    return dmAgenda;
}

namespace {

const QString kData = QStringLiteral("yyyy-MM-dd");
// The text also serves as a mark: the afterOpen handler of qConsultaAgenda compares the macro with
// it to tell whether the filter came from DefineVendedorConsultaAgenda.
const QString kFiltroVendedor = QStringLiteral(" AND A.CODVENDEDOR = :FILTRO_VENDEDOR ");

// A filter value that selects something: a number above 0.
QVariant filtroCodigo(const QVariant& v)
{
    // Null, non-numeric, zero and negative values all become a null QVariant, which the queries'
    // ":X IS NULL" tests read as no filter. So "12" gives 12, while 0 and "abc" give null.
    if (!v.isValid() || v.isNull())
        return {};
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok && n > 0 ? QVariant(n) : QVariant();
}

// The text of one coordinate of a visit's place: the property's when the visit names one, the
// customer's own for place 0, empty for no place or when nothing is recorded.
QString coordenadaVisita(const QString& lado)
{
    // For lado "LAT" and parte "GRAU" this gives IF(H.CODPROP > 0, P.LATGRAU, C.LATGRAU), so the
    // query that uses it must name its tables H, P and C.
    auto col = [&](const char* parte) {
        return QStringLiteral("IF(H.CODPROP > 0, P.%1%2, C.%1%2)").arg(lado, QString::fromLatin1(parte));
    };
    const QString texto = QStringLiteral("CONCAT(IFNULL(%1, ''), 'º', IFNULL(%2, ''), '''', "
                                         "IFNULL(REPLACE(CAST(%3 AS CHAR), '.', ','), ''), '\"', IFNULL(%4, ''))")
                              .arg(col("GRAU"), col("MIN"), col("SEC"), col("POS"));
    // With nothing recorded the text is just the three marks º, ' and ", hence the length test of
    // 3. Degrees 23, minutes 30, seconds 15.5 and position S give 23º30'15,5"S.
    return QStringLiteral("CAST(CASE WHEN H.CODPROP IS NULL OR CHAR_LENGTH(%1) <= 3 THEN '' ELSE %1 END AS CHAR(60))")
        .arg(texto);
}

QString descricaoPotencial(const QString& coluna)
{
    return QStringLiteral("CAST(CASE %1 WHEN 'A' THEN 'Alto' WHEN 'M' THEN 'Médio' WHEN 'B' THEN 'Baixo' ELSE '' END "
                          "AS CHAR(5))")
        .arg(coluna);
}

void exibeCelular(Query* q, const char* campo)
{
    // Only the display text is formatted. When the field asks for its text for editing, the stored
    // value comes back unchanged, so the formatting does not find its way into the data.
    q->declareField(QString::fromLatin1(campo)).setGetText([](const Field& f, bool display) {
        const QString v = f.asString();
        return display && !v.trimmed().isEmpty() ? FormataCampo(v.trimmed(), 4) : v;
    });
}

// An empty text is null; otherwise the text must be a whole number.
QVariant inteiroOuNulo(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    return TextoParaInteiro(t, 0);
}

QVariant realOuNulo(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
    return v;
}

QVariant textoOuNulo(const QString& texto)
{
    return texto.trimmed().isEmpty() ? QVariant() : QVariant(texto.trimmed());
}

} // namespace

// Without a valid connection the module takes MyConnection1 of dmConexoes, which must then exist
// already. The member is set before the body runs because consulta hands it to the queries created
// there.
TdmAgenda::TdmAgenda(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner)
    , fConexao(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    setObjectName(QStringLiteral("dmAgenda"));

    // The calendar's window is a date range on the visit's day, so the day index serves it and the
    // months around January and December come from both years.
    qrVisitas = consulta("qrVisitas",
                         QStringLiteral("SELECT A.*, B.CODIGO AS CODINTERESSE, B.SATATUSNEGOCIACAO "
                                        "FROM V_VISITA_CLIENTES A "
                                        "LEFT OUTER JOIN tabcliequipinteresse B ON A.CODHIST = B.CODHIST "
                                        "WHERE A.CODHIST IS NOT NULL &CONDICAOUSUARIO "
                                        "AND A.DATAHISTORICO BETWEEN :DATAINI AND :DATAFIM "
                                        "AND ( (:CODCLI IS NULL) OR (A.CODCLI = :CODCLI) ) "
                                        "AND ( (:CODVENDEDOR IS NULL) OR (A.CODVENDEDOR = :CODVENDEDOR) ) "
                                        "ORDER BY A.DATAHISTORICO, A.HORA_INI, A.CODHIST"));
    qrVisitas->setReadOnly(true);
    // The user's condition is defined again at each open, so it follows the state at that moment
    // and not the one at construction.
    qrVisitas->beforeOpen += [this](Dataset&) { DefineCondicaoUsuario(*qrVisitas, QString(), false); };

    // The SET list is a macro because each action writes different columns. It stays inactive
    // except while ExecutaBaixaCanc is using it, so this statement is not complete on its own.
    qrBaixaCanc = consulta("qrBaixaCanc", QStringLiteral("UPDATE TABHISTORICO SET &CAMPOVALOR WHERE CODHIST = :CODHIST"));
    qrBaixaCanc->macro(QStringLiteral("CAMPOVALOR")).setActive(false);

    qrHistorico = consulta("qrHistorico", QStringLiteral("SELECT * FROM TABHISTORICO WHERE CODHIST = :CODHIST"));
    preparaHistorico();

    preparaConsultaAgenda();
    preparaClienteSemVisita();

    // One row with the counters for a period and a seller; a null CODVENDEDOR counts for all
    // sellers. CONTHISTBAIXA counts distinct customers, so two closed visits to the same customer
    // add 1, while CONTHISTREAGENDA and CONTHISTBAIXA0 count visits. CONTCLI ignores the dates.
    qContadorVendedor = consulta(
        "qContadorVendedor",
        QStringLiteral(
            "SELECT "
            "(SELECT COUNT(*) FROM TABCLIENTE C WHERE C.ATIVO = 'S' AND C.DATACADASTRO BETWEEN :DATAI AND :DATAF "
            "  AND ( (:CODVENDEDOR IS NULL) OR (C.CODVENDEDOR = :CODVENDEDOR) )) AS CONTCLICAD, "
            "(SELECT COUNT(*) FROM TABCLIENTE C WHERE C.ATIVO = 'S' "
            "  AND ( (:CODVENDEDOR IS NULL) OR (C.CODVENDEDOR = :CODVENDEDOR) )) AS CONTCLI, "
            "(SELECT COUNT(DISTINCT V.CODCLI) FROM V_VISITA_CLIENTES V WHERE V.BAIXA = 1 "
            "  AND V.CATCONTATO IN ('P', 'V', 'C') AND V.DATAHISTORICO BETWEEN :DATAI AND :DATAF "
            "  AND ( (:CODVENDEDOR IS NULL) OR (V.CODVENDEDOR = :CODVENDEDOR) )) AS CONTHISTBAIXA, "
            "(SELECT COUNT(*) FROM TABHISTORICO H INNER JOIN TABCLIENTE C ON C.CODCLI = H.CODCLI "
            "  INNER JOIN TABTIPOCONTATO T ON T.CODIGO = H.CODTPVISITA "
            "  WHERE H.REAGENDADO = 1 AND C.ATIVO = 'S' AND T.CATEGORIA IN ('P', 'V', 'C') "
            "  AND H.DATA BETWEEN :DATAI AND :DATAF "
            "  AND ( (:CODVENDEDOR IS NULL) OR (C.CODVENDEDOR = :CODVENDEDOR) )) AS CONTHISTREAGENDA, "
            "(SELECT COUNT(*) FROM TABHISTORICO H INNER JOIN TABCLIENTE C ON C.CODCLI = H.CODCLI "
            "  INNER JOIN TABTIPOCONTATO T ON T.CODIGO = H.CODTPVISITA "
            "  WHERE H.BAIXA = 0 AND H.REAGENDADO = 0 AND H.POS = 0 AND C.ATIVO = 'S' "
            "  AND T.CATEGORIA IN ('P', 'V', 'C') AND H.DATA BETWEEN :DATAI AND :DATAF "
            "  AND ( (:CODVENDEDOR IS NULL) OR (H.CODVENDEDOR = :CODVENDEDOR) )) AS CONTHISTBAIXA0, "
            "0 AS PENDENCIA FROM DUAL"));
    qContadorVendedor->setReadOnly(true);

    // Customers without a status share the line SEM STATUS DEFINIDO. The inner join to
    // TABVENDEDORES leaves out customers whose seller has no row there, so the sum can be lower
    // than the number of active customers.
    qClienteStatus = consulta("qClienteStatus",
                              QStringLiteral("SELECT CAST(IFNULL(S.DESCRICAO, 'SEM STATUS DEFINIDO') AS CHAR(100)) "
                                             "AS DESCRICAO, COUNT(*) AS QUANTIDADE "
                                             "FROM TABCLIENTE A LEFT JOIN TABSTATUS S ON S.ID = A.idStatus "
                                             "INNER JOIN TABVENDEDORES V ON V.CODVENDEDOR = A.CODVENDEDOR "
                                             "WHERE A.ATIVO = 'S' "
                                             "AND ( (:CODVENDEDOR IS NULL) OR (A.CODVENDEDOR = :CODVENDEDOR) ) "
                                             "GROUP BY S.DESCRICAO ORDER BY 1"));
    qClienteStatus->setReadOnly(true);

    // City and state go through IFNULL because CONCAT returns null as soon as one argument is
    // null, and a property without a city would then lose its whole name.
    qryLocalizacoes = consulta(
        "qryLocalizacoes",
        QStringLiteral("SELECT P.CODPROP, C.NOMECLI, "
                       "CAST(CONCAT(C.NOMECLI, ', ', P.NOMEPROP, ', ', IFNULL(CI.CIDADE, ''), ' - ', IFNULL(CI.UF, '')) "
                       "AS CHAR(202)) AS NOME, P.ENDPROP, CAST(CI.CIDADE AS CHAR(100)) AS CIDADE, "
                       "P.LATPOS, P.LATGRAU, P.LATMIN, P.LATSEC, P.LONGPOS, P.LONGGRAU, P.LONGMIN, P.LONGSEC "
                       "FROM TABPROP P INNER JOIN TABCLIENTE C ON C.CODCLI = P.CODCLI "
                       "LEFT JOIN TABCIDADE CI ON CI.CODIGO = P.CODCIDADE WHERE P.CODPROP = :CODPROP"));
    qryLocalizacoes->setReadOnly(true);

    preparaPropriedade();

    // the places named in the planner's hints, read once for the days shown
    qryPropriedadesVisitas = consulta(
        "qryPropriedadesVisitas",
        QStringLiteral("SELECT c.CODCLI, concat(c.NOMEPROP, ', ', "
                       "(select concat(b.CIDADE, '-', b.UF) from tabcidade b where c.CODCIDADE = b.CODIGO)) as PROCLI "
                       "FROM tabprop c WHERE c.CODCLI IN (SELECT H.CODCLI FROM TABHISTORICO H "
                       "  WHERE H.DATA BETWEEN :DATAINI AND :DATAFIM "
                       "  AND ( (:CODCLI IS NULL) OR (H.CODCLI = :CODCLI) ) "
                       "  AND ( (:CODVENDEDOR IS NULL) OR (H.CODVENDEDOR = :CODVENDEDOR) )) "
                       "ORDER BY c.CODCLI, c.CODPROP"));
    qryPropriedadesVisitas->setReadOnly(true);

    // These start without SQL, and each method sets its own text before use. GravaInfoLocalizacao,
    // InformacoesTelemarketing and possuiSerie all replace the SQL of qryAux, so a result in it
    // must not be kept across calls to them.
    qryAux = consulta("qryAux", QString());
    qryAux2 = consulta("qryAux2", QString());
    qryLatLongVisita = consulta("qryLatLongVisita", QString());

    // The report reads qConsultaAgenda under the name given here, so it prints from the same query
    // as the screen list.
    rvAgendaPeq = new corvane::report::Report(QStringLiteral("rvAgendaPeq"), this);
    rvAgendaPeq->setObjectName(QStringLiteral("rvAgendaPeq"));
    rvAgendaPeq->setDataset(QStringLiteral("qConsultaAgenda"), qConsultaAgenda);

    // The models take the query pointers as they are now, so these lines must stay after the
    // queries have been created.
    dsVisitas = fonte("dsVisitas", qrVisitas);
    dsHistorico = fonte("dsHistorico", qrHistorico);
    dsConsultaAgenda = fonte("dsConsultaAgenda", qConsultaAgenda);
    dsClienteSemVisita = fonte("dsClienteSemVisita", qClienteSemVisita);
    dsContadorVendedor = fonte("dsContadorVendedor", qContadorVendedor);
    dsClienteStatus = fonte("dsClienteStatus", qClienteStatus);
    dsPropriedade = fonte("dsPropriedade", qryPropriedade);
}

TdmAgenda::~TdmAgenda()
{
    // A newer module may have taken over the global; clearing it without this test would drop the
    // pointer to one that is still alive.
    if (dmAgenda == this)
        dmAgenda = nullptr;
}

// Queries made here share fConexao, and that is what brings their writes under the transactions
// opened on the same connection.
Query* TdmAgenda::consulta(const char* nome, const QString& sql)
{
    return NovaConsulta(this, fConexao, nome, sql);
}

DatasetModel* TdmAgenda::fonte(const char* nome, Query* dataset)
{
    return NovaFonte(this, nome, dataset);
}

// Sets up qrHistorico as the editable row of TABHISTORICO with CODHIST as its key: which columns
// it leaves alone, which defaults a new row gets, and how the posted key reaches fCodHistorico.
void TdmAgenda::preparaHistorico()
{
    GravaEmTabela(*qrHistorico, QStringLiteral("TABHISTORICO"), QStringLiteral("CODHIST"));
    // Columns kept by other screens and by the database: never written from here.
    for (const char* c : {"TELEMARKETING", "VLR_FATURAMENTO", "CODMOTPERDA", "OBS_TELEMARKETING", "APROVADO",
                          "CODROTA", "OFFSEQ", "OFFDATE"})
        qrHistorico->declareField(QString::fromLatin1(c)).setInUpdate(false);
    // With REAGENDADO, POS and BAIXA all at 0, SituacaoVisita finds a new visit pending, unless
    // its contact category or EMAILSMS says otherwise.
    qrHistorico->declareField(QStringLiteral("REAGENDADO")).setDefaultValue(0);
    qrHistorico->declareField(QStringLiteral("POS")).setDefaultValue(0);
    qrHistorico->declareField(QStringLiteral("BAIXA")).setDefaultValue(0);
    qrHistorico->declareField(QStringLiteral("CODTPVISITA")).setDefaultValue(0);
    qrHistorico->declareField(QStringLiteral("FECHOUVENDA")).setDefaultValue(QStringLiteral("N"));
    qrHistorico->declareField(QStringLiteral("EMAILSMS")).setDefaultValue(QStringLiteral("N"));
    qrHistorico->declareField(QStringLiteral("HISTORICO")).setDisplayLabel(QStringLiteral("Comentários"));
    qrHistorico->declareField(QStringLiteral("CODMOT")).setDisplayLabel(QStringLiteral("Motivo da Visita"));
    qrHistorico->declareField(QStringLiteral("OBSPOSVISITA"))
        .setDisplayLabel(QStringLiteral("Observação do Tipo de Visita"));
    qrHistorico->declareField(QStringLiteral("CODSTATUSCLI")).setDisplayLabel(QStringLiteral("Status do Cliente"));

    // Creation date and user are stamped when the insert begins, so the date is that of the start
    // of the entry even if the post happens after midnight.
    qrHistorico->afterInsert += [this](Dataset&) {
        qrHistorico->field(QStringLiteral("DATACRIACAO")).setValue(QDate::currentDate());
        qrHistorico->field(QStringLiteral("USUCRIACAO")).setValue(gCodUsuario);
    };
    // the key is drawn at the post when the row has none; CodHistorico follows what was posted
    qrHistorico->beforePost += [this](Dataset&) { fCodHistorico = 0; };
    // Because beforePost sets the key to 0, a post that fails before reaching this handler leaves
    // 0 behind and not the key of the previous visit.
    qrHistorico->afterPost += [this](Dataset&) {
        fCodHistorico = qrHistorico->field(QStringLiteral("CODHIST")).asLongLong();
    };
}

void TdmAgenda::preparaConsultaAgenda()
{
    // The subquery L works out the coordinates by CODHIST, and the left join keeps visits whether
    // or not it finds them. Both coordinate expressions go in through one arg call, so text inside
    // the first is not searched for the second's marker.
    qConsultaAgenda = consulta(
        "qConsultaAgenda",
        QStringLiteral("SELECT A.*, L.LATITUDE, L.LONGITUDE FROM V_VISITA_CLIENTES A "
                       "LEFT JOIN (SELECT H.CODHIST AS CODHISTCOORD, %1 AS LATITUDE, %2 AS LONGITUDE "
                       "  FROM TABHISTORICO H LEFT JOIN TABCLIENTE C ON C.CODCLI = H.CODCLI "
                       "  LEFT JOIN TABPROP P ON P.CODPROP = H.CODPROP AND H.CODPROP > 0) L "
                       "  ON L.CODHISTCOORD = A.CODHIST "
                       "WHERE A.CODHIST IS NOT NULL AND A.CATCONTATO IN ('P', 'V', 'C') "
                       "AND A.DATAHISTORICO BETWEEN :DATAI AND :DATAF "
                       "&ANDCLIENTE &ANDVENDEDOR &ANDBAIXA &ANDPOS &ANDREAGENDA &ANDDADOSCLIENTE &ANDCIDADE "
                       "&ANDMARCAFID &ANDTEMPERATURA &ANDPOTENCIAL &ANDEMPRESA &CONDICAOUSUARIO &TIPOCONTATO "
                       "ORDER BY A.DTHORA_INI")
            .arg(coordenadaVisita(QStringLiteral("LAT")), coordenadaVisita(QStringLiteral("LONG"))));
    qConsultaAgenda->setReadOnly(true);
    // These filters start inactive, so the list can be opened with only the period given; whoever
    // sets a filter's text must also activate it.
    for (const char* m : {"ANDCLIENTE", "ANDVENDEDOR", "ANDBAIXA", "ANDPOS", "ANDREAGENDA", "ANDCIDADE", "ANDMARCAFID",
                          "ANDTEMPERATURA", "ANDPOTENCIAL", "ANDEMPRESA"})
        qConsultaAgenda->macro(QString::fromLatin1(m)).setActive(false);
    qConsultaAgenda->beforeOpen += [this](Dataset&) {
        DefineCondicaoUsuario(*qConsultaAgenda, QStringLiteral("A."), false);
    };
    // The seller's counters follow the list.
    qConsultaAgenda->afterOpen += [this](Dataset&) {
        // Three cases decide the seller. An inactive filter leaves it null, which counts for all
        // sellers; the module's own filter gives the stored code; any other filter text gives the
        // seller of the list's first row, or null when the list is empty.
        const corvane::db::Macro* vendedor = qConsultaAgenda->macros().find(QStringLiteral("ANDVENDEDOR"));
        QVariant codVendedor;
        if (vendedor && vendedor->active()) {
            if (vendedor->value() == kFiltroVendedor && !fVendedorConsulta.isNull())
                codVendedor = fVendedorConsulta; // the list may be empty, the seller is known
            else if (!qConsultaAgenda->isEmpty())
                codVendedor = qConsultaAgenda->field(QStringLiteral("CODVENDEDOR")).value();
        }
        // The period is copied from the list's own parameters so that both cover the same days.
        // The query is closed first because the new values take effect only when it is opened
        // again.
        qContadorVendedor->close();
        qContadorVendedor->param(QStringLiteral("DATAI")).setValue(qConsultaAgenda->param(QStringLiteral("DATAI")).value());
        qContadorVendedor->param(QStringLiteral("DATAF")).setValue(qConsultaAgenda->param(QStringLiteral("DATAF")).value());
        qContadorVendedor->param(QStringLiteral("CODVENDEDOR")).setValue(codVendedor);
        qContadorVendedor->open();
        // The status totals take the seller but no dates: they describe the customers as they
        // stand now, whatever period the list shows.
        qClienteStatus->close();
        qClienteStatus->param(QStringLiteral("CODVENDEDOR")).setValue(codVendedor);
        qClienteStatus->open();
    };
}

// Lists active customers without a closed visit between DATAI and DATAF; an open or cancelled
// visit that was not closed does not take a customer off the list. PERIODO is the number of days
// left before the status limit: a last visit 10 days ago with DIASLIM 30 gives -10 + 30 = 20, and
// one 40 days ago gives -10. Without a visit or a limit it holds a text, which is why the column
// is CHAR.
void TdmAgenda::preparaClienteSemVisita()
{
    // One row per customer: B gives the customer's own city, potential and company (its seller's
    // company, else its own), the columns the list's filters name.
    qClienteSemVisita = consulta(
        "qClienteSemVisita",
        QStringLiteral(
            "SELECT A.CODCLI, A.NOMECLI, A.CELCOBCLI, A.FONECOBCLI, B.MUNICCOBCLI, A.EMAILCOBCLI, B.POTENCIAL, "
            "B.DESCPOTENCIAL, C.NOMEVENDEDOR, "
            "CAST(IFNULL(DATE_FORMAT(A.ULTVISITA, '%d/%m/%Y'), 'NUNCA VISITADO') AS CHAR(14)) AS ULTVISITA, "
            "CAST(CASE WHEN A.ULTVISITA IS NULL THEN 'NÃO DISPONÍVEL' "
            "          WHEN S.DIASLIM IS NULL THEN 'LIMITE NÃO FORNECIDO' "
            "          ELSE CAST(DATEDIFF(A.ULTVISITA, CURDATE()) + S.DIASLIM AS CHAR) END AS CHAR(20)) AS PERIODO, "
            "B.CODEMP, B.NOMEEMP "
            "FROM TABCLIENTE A "
            "LEFT JOIN TABVENDEDORES C ON C.CODVENDEDOR = A.CODVENDEDOR "
            "LEFT JOIN TABSTATUS S ON S.ID = A.IDSTATUS "
            "LEFT JOIN (SELECT BC.CODCLI AS CODCLIB, BC.CODCIDADE, CAST(BCI.CIDADE AS CHAR(100)) AS MUNICCOBCLI, "
            "    BC.POTENCIAL, %1 AS DESCPOTENCIAL, COALESCE(BV.CODEMP, BC.CODEMP) AS CODEMP, BE.NOME AS NOMEEMP "
            "  FROM TABCLIENTE BC LEFT JOIN TABCIDADE BCI ON BCI.CODIGO = BC.CODCIDADE "
            "  LEFT JOIN TABVENDEDORES BV ON BV.CODVENDEDOR = BC.CODVENDEDOR "
            "  LEFT JOIN EMPRESA BE ON BE.CODEMP = COALESCE(BV.CODEMP, BC.CODEMP)) B ON B.CODCLIB = A.CODCLI "
            "WHERE NOT EXISTS (SELECT 1 FROM TABHISTORICO X WHERE X.CODCLI = A.CODCLI AND X.BAIXA = 1 "
            "  AND X.DATA BETWEEN :DATAI AND :DATAF) "
            "&CONDICAOUSUARIO &ANDVENDEDOR &ANDCIDADE &ANDPOTENCIAL &ANDMARCAFID &ANDTEMPERATURA &ANDEMPRESA "
            "AND ( (:CODVENDEDOR IS NULL) OR (A.CODVENDEDOR = :CODVENDEDOR) ) AND A.ATIVO = 'S' "
            "ORDER BY B.CODEMP, A.NOMECLI")
            .arg(descricaoPotencial(QStringLiteral("BC.POTENCIAL"))));
    qClienteSemVisita->setReadOnly(true);
    // The filters stay out of the SQL until someone activates them. The seller can also be chosen
    // through the CODVENDEDOR parameter, where null means all sellers.
    for (const char* m : {"ANDVENDEDOR", "ANDCIDADE", "ANDPOTENCIAL", "ANDMARCAFID", "ANDTEMPERATURA", "ANDEMPRESA"})
        qClienteSemVisita->macro(QString::fromLatin1(m)).setActive(false);
    exibeCelular(qClienteSemVisita, "CELCOBCLI");
    exibeCelular(qClienteSemVisita, "FONECOBCLI");
    qClienteSemVisita->beforeOpen += [this](Dataset&) {
        DefineCondicaoUsuario(*qClienteSemVisita, QStringLiteral("A."), false);
    };
}

// Gives one list of a customer's places: first the address on the customer's own record, under
// CODPROP 0, then a row for each property. GravaInfoLocalizacao depends on that 0 to know which
// table to write. The two halves must keep the same columns in the same order, since UNION ALL
// matches them by position.
void TdmAgenda::preparaPropriedade()
{
    qryPropriedade = consulta(
        "qryPropriedade",
        QStringLiteral(
            "SELECT CAST(0 AS SIGNED) AS CODPROP, "
            "CAST(CONCAT(IFNULL(A.ENDCOBCLI, ''), ', ', IFNULL(B.CIDADE, ''), ' - ', IFNULL(B.UF, ''), "
            "' (Endereço do Cadastro)') AS CHAR(279)) AS NOMEPROP, A.CODCLI, "
            "A.LATPOS, A.LATGRAU, A.LATMIN, A.LATSEC, A.LONGPOS, A.LONGGRAU, A.LONGMIN, A.LONGSEC, "
            "CAST(A.ENDERECOPADRAO AS SIGNED) AS ENDERECOPADRAO "
            "FROM TABCLIENTE A LEFT JOIN TABCIDADE B ON B.CODIGO = A.CODCIDADE WHERE A.CODCLI = :CODCLI "
            "UNION ALL "
            "SELECT P.CODPROP, CAST(CONCAT('Propriedade ', P.NOMEPROP, ', ', IFNULL(C.CIDADE, ''), ', ', "
            "IFNULL(C.UF, '')) AS CHAR(279)), P.CODCLI, "
            "P.LATPOS, P.LATGRAU, P.LATMIN, P.LATSEC, P.LONGPOS, P.LONGGRAU, P.LONGMIN, P.LONGSEC, "
            "CAST(P.ENDERECOPADRAO AS SIGNED) "
            "FROM TABPROP P LEFT JOIN TABCIDADE C ON C.CODIGO = P.CODCIDADE WHERE P.CODCLI = :CODCLI"));
    // Only a property's coordinates are written back.
    qryPropriedade->setKeyFields(QStringLiteral("CODPROP"));
    // The test CODPROP > 0 keeps the customer's address row out of this update. That row belongs
    // to TABCLIENTE and is saved by GravaInfoLocalizacao with its own statement.
    qryPropriedade->setUpdateSql(QStringLiteral(
        "UPDATE tabprop SET LATPOS = :LATPOS, LATGRAU = :LATGRAU, LATMIN = :LATMIN, LATSEC = :LATSEC, "
        "LONGPOS = :LONGPOS, LONGGRAU = :LONGGRAU, LONGMIN = :LONGMIN, LONGSEC = :LONGSEC "
        "WHERE CODPROP = :OLD_CODPROP AND CODPROP > 0"));
    // Abort stops the operation before it starts, so a grid bound to this query can change rows
    // but neither add nor delete them.
    qryPropriedade->beforeInsert += [](Dataset&) { throw corvane::db::Abort(); };
    qryPropriedade->beforeDelete += [](Dataset&) { throw corvane::db::Abort(); };
}

// Month 1 of 2024 gives 2023-12-01, since addMonths carries over into the previous year.
QDate TdmAgenda::InicioJanelaCalendario(int mes, int ano)
{
    return QDate(ano, mes, 1).addMonths(-1);
}

// Two months forward and one day back lands on the last day of the next month, whatever its
// length: month 1 of 2024 goes to 2024-03-01 and then to 2024-02-29.
QDate TdmAgenda::FimJanelaCalendario(int mes, int ano)
{
    return QDate(ano, mes, 1).addMonths(2).addDays(-1);
}

// Takes effect at the next open of qConsultaAgenda, so it must be called before it. A code that
// selects nothing switches the macro off and stores null, and the counters then cover all sellers.
// The stored code lets them work even when the list comes back empty.
void TdmAgenda::DefineVendedorConsultaAgenda(const QVariant& CodVendedor)
{
    fVendedorConsulta = filtroCodigo(CodVendedor);
    corvane::db::Macro& macro = qConsultaAgenda->macro(QStringLiteral("ANDVENDEDOR"));
    macro.setValue(kFiltroVendedor);
    macro.setActive(!fVendedorConsulta.isNull());
    qConsultaAgenda->param(QStringLiteral("FILTRO_VENDEDOR")).setValue(fVendedorConsulta);
}

void TdmAgenda::CarregarCalendario(int p_Mes, int p_Ano, const QVariant& p_Ccliente, const QVariant& p_Vendedor)
{
    // QDate with a month outside 1 to 12 is invalid and its text would be empty, so the call is
    // refused before the open query is touched.
    if (p_Mes < 1 || p_Mes > 12)
        throw std::invalid_argument(QStringLiteral("Invalid month %1").arg(p_Mes).toStdString());
    qrVisitas->close();
    qrVisitas->param(QStringLiteral("DATAINI")).setValue(InicioJanelaCalendario(p_Mes, p_Ano).toString(kData));
    qrVisitas->param(QStringLiteral("DATAFIM")).setValue(FimJanelaCalendario(p_Mes, p_Ano).toString(kData));
    // The filtered customer and seller stay in these parameters after the open, and
    // PropriedadesClientes reads them from here.
    qrVisitas->param(QStringLiteral("CODCLI")).setValue(filtroCodigo(p_Ccliente));
    qrVisitas->param(QStringLiteral("CODVENDEDOR")).setValue(filtroCodigo(p_Vendedor));
    qrVisitas->open();
}

void TdmAgenda::GravaInfoLocalizacao(int ACodProp, int ACodCli, const QString& ALatPos, const QString& ALatGrau,
                                     const QString& ALatMin, const QString& ALatSec, const QString& ALongPos,
                                     const QString& ALongGrau, const QString& ALongMin, const QString& ALongSec)
{
    // For a property the new values are already in the edited row of qryPropriedade, so posting it
    // is enough and the text arguments are not used. Only the customer's own address, place 0,
    // goes on to the update below.
    if (ACodProp != 0) {
        qryPropriedade->post();
        return;
    }
    // This check comes before any write and names the eight columns the update sets; a column
    // added to the update belongs in this list too.
    ExigeClienteEfetivoLiberado(fConexao, ACodCli,
                                {QStringLiteral("LATPOS"), QStringLiteral("LATGRAU"), QStringLiteral("LATMIN"),
                                 QStringLiteral("LATSEC"), QStringLiteral("LONGPOS"), QStringLiteral("LONGGRAU"),
                                 QStringLiteral("LONGMIN"), QStringLiteral("LONGSEC")});
    qryAux->close();
    qryAux->setSql(QStringLiteral("update tabcliente set LATPOS = :LatPos, LATGRAU = :LatGrau, LATMIN = :LatMin, "
                                  "LATSEC = :LatSec, LONGPOS = :LongPos, LONGGRAU = :LongGrau, LONGMIN = :LongMin, "
                                  "LONGSEC = :LongSec where CODCLI = :CodCli"));
    // Empty boxes become null and so clear the column. The conversions run before exec, so seconds
    // that are not a number raise EConvertError and leave the customer unchanged.
    qryAux->param(QStringLiteral("LatPos")).setValue(textoOuNulo(ALatPos));
    qryAux->param(QStringLiteral("LatGrau")).setValue(inteiroOuNulo(ALatGrau));
    qryAux->param(QStringLiteral("LatMin")).setValue(inteiroOuNulo(ALatMin));
    qryAux->param(QStringLiteral("LatSec")).setValue(realOuNulo(ALatSec));
    qryAux->param(QStringLiteral("LongPos")).setValue(textoOuNulo(ALongPos));
    qryAux->param(QStringLiteral("LongGrau")).setValue(inteiroOuNulo(ALongGrau));
    qryAux->param(QStringLiteral("LongMin")).setValue(inteiroOuNulo(ALongMin));
    qryAux->param(QStringLiteral("LongSec")).setValue(realOuNulo(ALongSec));
    qryAux->param(QStringLiteral("CodCli")).setValue(ACodCli);
    qryAux->exec();
}

// Joins a line on parts and a line on services with a carriage return. With neither recorded the
// result is empty; with a service only, it begins with the carriage return.
QString TdmAgenda::InformacoesTelemarketing(qint64 ACodHist)
{
    qryAux->close();
    qryAux->setSql(QStringLiteral("select concat(DATAPECA, ' : ', QTDEPECA, ' - ', EQUIPAMENTOORV, ', R$ ', "
                                  "round(VALORPECA, 2)) as PECAS from tabclientepeca where CODHIST = :vp0"));
    qryAux->param(QStringLiteral("vp0")).setValue(ACodHist);
    qryAux->open();
    QString texto = qryAux->isEmpty() ? QString() : qryAux->field(QStringLiteral("PECAS")).asString();
    qryAux->close();
    // The comma before EQUIPAMENTO sits inside the if, so an empty or null equipment leaves no
    // stray separator in the text.
    qryAux->setSql(QStringLiteral("select concat(DATASERVICO, ' : ', QTDESERVICO, ' - ', SERVICOORV, "
                                  "if(length(EQUIPAMENTO) > 0, concat(', ', EQUIPAMENTO), ''), "
                                  "', R$ ', round(VALORSERVICO, 2)) as SERVICOS "
                                  "from tabclienteservico where CODHIST = :vp0"));
    qryAux->param(QStringLiteral("vp0")).setValue(ACodHist);
    qryAux->open();
    if (!qryAux->isEmpty())
        texto += u'\r' + qryAux->field(QStringLiteral("SERVICOS")).asString();
    qryAux->close();
    return texto;
}

// Gives a visit the active default topics it does not have yet. Topics already there with a null
// DATAHIST are skipped by the NOT EXISTS, so a second call adds no duplicates. The result is false
// when a key could not be generated, and then no topic from this call remains.
bool TdmAgenda::InsereTopicoPadrao(qint64 ACodHist)
{
    Query topicos(fConexao);
    topicos.setSql(QStringLiteral("SELECT T.CODTOPICO FROM TABTOPICOAPROVACAO T WHERE T.ATIVO = 1 AND T.PADRAO = 1 "
                                  "AND NOT EXISTS (SELECT 1 FROM TABHISTTOPICO X WHERE X.CODHIST = :CODHIST "
                                  "  AND X.CODTOPICO = T.CODTOPICO AND X.DATAHIST IS NULL) "
                                  "ORDER BY T.CODTOPICO"));
    topicos.param(QStringLiteral("CODHIST")).setValue(ACodHist);
    Query insere(fConexao);
    insere.setSql(QStringLiteral("INSERT INTO TABHISTTOPICO (CODIGO, CODHIST, CODTOPICO, CODUSU) "
                                 "VALUES (:Codigo, :CodHist, :CodTopico, :CodUsu)"));

    corvane::db::Transaction transacao(fConexao);
    topicos.open();
    for (topicos.first(); !topicos.eof(); topicos.next()) {
        // Each topic needs its own key, so the sequence is drawn inside the loop and not once for
        // the whole set.
        const std::optional<qint64> chave =
            dmConexoes->GeraSequencial(QStringLiteral("TABHISTTOPICO"), QStringLiteral("CODIGO"), true);
        if (!chave)
            return false; // rolled back: the visit keeps the topics it had
        // The same insert statement serves all topics, so its four values are set again on each
        // pass before exec.
        insere.param(QStringLiteral("Codigo")).setValue(*chave);
        insere.param(QStringLiteral("CodHist")).setValue(ACodHist);
        insere.param(QStringLiteral("CodTopico")).setValue(topicos.field(QStringLiteral("CODTOPICO")).value());
        insere.param(QStringLiteral("CodUsu")).setValue(gCodUsuario);
        insere.exec();
    }
    transacao.commit();
    return true;
}

// Prints from qConsultaAgenda, so the period and filters wanted must be set there first; Data is
// only a text handed to the report and selects nothing.
void TdmAgenda::ImprimeAgendaPeq(const QString& Data)
{
    rvAgendaPeq->setParameter(QStringLiteral("Data"), Data);
    rvAgendaPeq->execute();
}

// The answer comes from tabmodeloversao: it is true when the model has at least one version row,
// however many there are.
bool TdmAgenda::possuiSerie(qint64 ACodModelo)
{
    qryAux->close();
    qryAux->setSql(QStringLiteral("select CODMODVERSAO from tabmodeloversao where CODMODELO = :vp1"));
    qryAux->param(QStringLiteral("vp1")).setValue(ACodModelo);
    qryAux->open();
    const bool possui = !qryAux->isEmpty();
    qryAux->close();
    return possui;
}

// Writes the flags for one action and returns the number of rows the update changed, 0 when the
// visit does not exist. It does not look at the visit's current state or the user's permission;
// AplicaAcaoApontamento does that before calling it.
int TdmAgenda::ExecutaBaixaCanc(TAcaoBaixaCanc acao, qint64 codHist)
{
    QString atribuicoes;
    QVariantHash valores;
    switch (acao) {
    // Cancelling and its revert write the same column, POS: 1 takes the visit out and 0 brings it
    // back. BAIXA and REAGENDADO stay as they were, so a rescheduled visit is rescheduled again
    // after the revert.
    case TAcaoBaixaCanc::Cancelar:
        atribuicoes = QStringLiteral(" POS = :NOVO_POS ");
        valores.insert(QStringLiteral("NOVO_POS"), 1);
        break;
    case TAcaoBaixaCanc::EstornarCancelamento:
        atribuicoes = QStringLiteral(" POS = :NOVO_POS ");
        valores.insert(QStringLiteral("NOVO_POS"), 0);
        break;
    case TAcaoBaixaCanc::EstornarBaixa:
        atribuicoes = QStringLiteral(" BAIXA = :NOVO_BAIXA ");
        valores.insert(QStringLiteral("NOVO_BAIXA"), 0);
        break;
    case TAcaoBaixaCanc::EstornarBaixaComTelemarketing:
        // Besides reopening the visit, this clears the telemarketing columns in the same update.
        // With TELEMARKETING back at null, LeFlagsVisita no longer reports the visit as closed by
        // telemarketing.
        atribuicoes = QStringLiteral(" BAIXA = :NOVO_BAIXA, TELEMARKETING = NULL, VLR_FATURAMENTO = :NOVO_VLR, "
                                     "CODMOTPERDA = NULL, OBS_TELEMARKETING = :NOVO_OBS ");
        valores.insert(QStringLiteral("NOVO_BAIXA"), 0);
        valores.insert(QStringLiteral("NOVO_VLR"), QStringLiteral("0.00"));
        valores.insert(QStringLiteral("NOVO_OBS"), QString(QLatin1String("")));
        break;
    }
    // The parameters filled below are named in the macro's text, so the text goes in and is
    // activated before their values are set.
    corvane::db::Macro& macro = qrBaixaCanc->macro(QStringLiteral("CAMPOVALOR"));
    macro.setValue(atribuicoes);
    macro.setActive(true);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        qrBaixaCanc->param(it.key()).setValue(it.value());
    qrBaixaCanc->param(QStringLiteral("CODHIST")).setValue(codHist);

    // The revert of a telemarketing close also drops the parts and services it recorded, together.
    corvane::db::Transaction transacao(fConexao);
    // When AplicaAcaoApontamento is the caller, a transaction is already open on this connection;
    // the one here covers direct calls as well.
    const int linhas = qrBaixaCanc->exec();
    if (acao == TAcaoBaixaCanc::EstornarBaixaComTelemarketing) {
        // A table name cannot be a bound parameter, so it is put into the SQL text from this fixed
        // list, and only the visit's key is bound.
        for (const char* tabela : {"tabclientepeca", "tabclienteservico"}) {
            qryAux2->close();
            qryAux2->setSql(QStringLiteral("delete from %1 where CODHIST = :vp0").arg(QString::fromLatin1(tabela)));
            qryAux2->param(QStringLiteral("vp0")).setValue(codHist);
            qryAux2->exec();
        }
    }
    transacao.commit();
    // Returns the statement to its resting state, so the assignments of this action are not left
    // active for a later use.
    macro.setActive(false);
    return linhas;
}

// Writes a query's text, parameters and macros to a .sql file for inspection and returns its path.
// An empty result means that nothing was written, either because the user is not an administrator
// or because there is no private folder. A failure to write the file raises an exception.
QString TdmAgenda::SalvaSQLConsulta(Query& Consulta, bool Substituir)
{
    if (!gAdministrador)
        return {};
    const QString pasta = PastaTemp();
    if (QDir(pasta) == QDir(QDir::tempPath()))
        return {}; // no private folder: the values stay unwritten
    QString nome = Consulta.objectName();
    // Characters outside letters, digits and the underscore are replaced, so the object name
    // cannot bring in a folder separator: "q.Visitas/1" becomes "q_Visitas_1".
    nome.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    if (nome.isEmpty())
        nome = QStringLiteral("Consulta");
    // Folder and name are joined without a separator, so this relies on the folder's text ending
    // in one.
    const QString caminho = pasta + nome + QStringLiteral(".sql");

    corvane::db::Params& params = Consulta.params();
    corvane::db::Macros& macros = Consulta.macros();
    auto valorParam = [](const corvane::db::Param& p, const QString& nulo) {
        return p.isNull() ? nulo : p.value().toString();
    };
    QString texto = Consulta.sql();
    if (Substituir) {
        QStringList linhas = texto.split(u'\n');
        for (QString& linha : linhas) {
            for (qsizetype i = 0; i < params.size(); ++i) {
                const corvane::db::Param& p = params.at(i);
                // The lookahead demands the end of the name, so a parameter DATA does not match
                // the start of :DATAINI. Escaping keeps special characters in a name literal, and
                // case is ignored.
                const QRegularExpression nomeParam(u':' + QRegularExpression::escape(p.name()) +
                                                       QStringLiteral("(?![A-Za-z0-9_])"),
                                                   QRegularExpression::CaseInsensitiveOption);
                linha.replace(nomeParam, valorParam(p, QStringLiteral(" NULL ")));
            }
            for (qsizetype i = 0; i < macros.size(); ++i) {
                const corvane::db::Macro& m = macros.at(i);
                const QRegularExpression nomeMacro(u'&' + QRegularExpression::escape(m.name()) +
                                                       QStringLiteral("(?![A-Za-z0-9_])"),
                                                   QRegularExpression::CaseInsensitiveOption);
                // An inactive macro leaves an SQL comment in its place, so the reader sees where
                // the filter would go while the statement runs without it.
                linha.replace(nomeMacro, m.active() ? m.value() : QStringLiteral("/*MACRO INATIVA*/"));
            }
        }
        texto = linhas.join(u'\n');
    }
    texto += QStringLiteral("\n\n\n\n/* PARAMETROS */\n");
    for (qsizetype i = 0; i < params.size(); ++i)
        texto += params.at(i).name() + QStringLiteral(" = ") + valorParam(params.at(i), QStringLiteral("null")) + u'\n';
    texto += QStringLiteral("\n\n\n/* MACROS */\n");
    for (qsizetype i = 0; i < macros.size(); ++i) {
        const corvane::db::Macro& m = macros.at(i);
        // The text of an inactive macro is still listed, wrapped in a comment, to tell a filter
        // that is switched off from one that is empty.
        texto += m.name() + QStringLiteral(" = ") +
                 (m.active() ? m.value() : QStringLiteral("/* INATIVO ") + m.value() + QStringLiteral(" */")) + u'\n';
    }

    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an earlier file of the same name intact.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Could not write %1").arg(caminho).toStdString());
    // Access is cut down to the owner before the text goes in, because it carries the parameter
    // values of the query.
    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    arquivo.write(texto.toUtf8());
    // An error in the write above also makes commit fail, so this one test covers both steps.
    if (!arquivo.commit())
        throw std::runtime_error(QStringLiteral("Could not write %1").arg(caminho).toStdString());
    return caminho;
}

// The order of the tests is the priority, since a later match replaces an earlier one. A visit
// both rescheduled and closed gives svBaixada, and category L gives svLembrete whatever the other
// flags say. Moving a test changes which actions OpcoesApontamento offers.
TSituacaoVisita SituacaoVisita(const TFlagsVisita& f)
{
    TSituacaoVisita s = svPendente;
    if (f.Reagendado)
        s = svReagendada;
    if (f.Pos)
        s = svCancelada;
    if (f.Baixa)
        s = svBaixada;
    if (f.EmailSms == u"S")
        s = svEmail;
    if (f.Categoria == u"L")
        s = svLembrete;
    return s;
}

// Says which actions a visit allows. Without podeEstornar the three changes are all off, leaving
// only InteresseCompra, which depends on the category alone. A pending or rescheduled visit can be
// cancelled, a cancelled one restored and a closed one reopened, so at most one of the three is on
// at a time.
TOpcoesApontamento OpcoesApontamento(TSituacaoVisita situacao, const QString& categoria, bool podeEstornar)
{
    TOpcoesApontamento o;
    o.InteresseCompra = categoria == u"L";
    o.Cancelar = podeEstornar && (situacao == svPendente || situacao == svReagendada);
    o.EstornarCancelamento = podeEstornar && situacao == svCancelada;
    o.EstornarBaixa = podeEstornar && situacao == svBaixada && categoria != u"L";
    return o;
}

QString TdmAgenda::MensagemApontamentoAlterado()
{
    return QStringLiteral("O apontamento foi alterado por outro usuário. A agenda foi atualizada: confira o "
                          "apontamento e repita a operação.");
}

QString TdmAgenda::MensagemApontamentoInexistente()
{
    return QStringLiteral("O apontamento não existe mais. A agenda foi atualizada.");
}

QString TdmAgenda::MensagemEstornoReagendado()
{
    return QStringLiteral("Não é possível estornar a baixa de um apontamento reagendado: o novo apontamento "
                          "gerado pelo reagendamento continua ativo.");
}

QString TdmAgenda::MensagemSemDireitoEstorno()
{
    return QStringLiteral("Usuário sem permissão para esta operação (%1).").arg(Recursos::ESTORNAVISBAIXADA.legenda());
}

bool TdmAgenda::PodeEstornarApontamentos()
{
    // Only the exact value "S" grants the right; an empty or different value refuses it.
    return ValorRecursoUsuario(Recursos::ESTORNAVISBAIXADA.nome()) == u"S";
}

// Reads the flags that decide a visit's situation, or nullopt when the visit no longer exists.
// AplicaAcaoApontamento compares the result with what the screen showed.
std::optional<TFlagsVisita> TdmAgenda::LeFlagsVisita(qint64 codHist)
{
    // under a transaction the row stays locked until it ends
    const bool trava = corvane::db::Transaction::inTransaction(fConexao);
    const QList<QVariantList> linhas = corvane::db::rowsSql(
        fConexao,
        QStringLiteral("SELECT H.POS, H.BAIXA, H.REAGENDADO, H.EMAILSMS, "
                       "(SELECT T.CATEGORIA FROM TABTIPOCONTATO T WHERE T.CODIGO = H.CODTPVISITA) AS CATEGORIA, "
                       "H.TELEMARKETING IS NOT NULL AS COMTELEMARKETING "
                       "FROM TABHISTORICO H WHERE H.CODHIST = :CODHIST") +
            (trava ? QStringLiteral(" FOR UPDATE") : QString()),
        {{QStringLiteral("CODHIST"), codHist}});
    if (linhas.isEmpty())
        return std::nullopt;
    // The values are taken by position, so these indexes must follow the order of the SELECT list
    // above.
    const QVariantList& l = linhas.first();
    TFlagsVisita f;
    f.Pos = l.at(0).toInt() != 0;
    f.Baixa = l.at(1).toInt() != 0;
    // Only the value 1 counts as rescheduled, the same test the seller's counters make in SQL,
    // while Pos and Baixa accept any number other than 0.
    f.Reagendado = l.at(2).toLongLong() == 1;
    f.EmailSms = l.at(3).toString();
    // A visit whose CODTPVISITA matches no contact type gets a null category, which becomes an
    // empty text and so does not count as L.
    f.Categoria = l.at(4).toString();
    f.Telemarketing = l.at(5).toInt() != 0;
    return f;
}

// Carries out an action chosen on screen, where vistas holds the flags the user was looking at.
// The visit is read again under a lock and must still match them. Refusals are exceptions that
// leave before the commit, so the visit is not changed.
void TdmAgenda::AplicaAcaoApontamento(TAcaoApontamento acao, qint64 codHist, const TFlagsVisita& vistas)
{
    if (acao == aapBaixar)
        return; // the visit-result screen records the close
    if (!PodeEstornarApontamentos())
        throw RIZAVADOVuveduduz(MensagemSemDireitoEstorno());
    // The transaction must be open before the read: LeFlagsVisita adds FOR UPDATE only inside one,
    // and without the lock another user could change the visit between the comparison and the
    // update.
    corvane::db::Transaction transacao(fConexao);
    const std::optional<TFlagsVisita> agora = LeFlagsVisita(codHist);
    if (!agora)
        throw RIZAVADOVuveduduz(MensagemApontamentoInexistente());
    // Any difference refuses the action, even in a flag it would not touch, because the user
    // decided on the basis of the old state.
    if (!(*agora == vistas))
        throw RIZAVADOVuveduduz(MensagemApontamentoAlterado());
    // The permission is passed as true because it was tested at the top; what remains to be
    // decided is the situation.
    const TOpcoesApontamento opcoes = OpcoesApontamento(SituacaoVisita(*agora), agora->Categoria, true);
    const bool oferecida = (acao == aapCancelar && opcoes.Cancelar) ||
                           (acao == aapEstornarCancel && opcoes.EstornarCancelamento) ||
                           (acao == aapEstornarBaixa && opcoes.EstornarBaixa);
    // A visit both closed and rescheduled counts as svBaixada, so the options alone would allow
    // reopening it. This test comes before the general refusal so that the user gets the specific
    // reason.
    if (acao == aapEstornarBaixa && agora->Reagendado)
        throw RIZAVADOVuveduduz(MensagemEstornoReagendado());
    if (!oferecida)
        throw RIZAVADOVuveduduz(MensagemApontamentoAlterado());
    switch (acao) {
    case aapCancelar:
        ExecutaBaixaCanc(TAcaoBaixaCanc::Cancelar, codHist);
        break;
    case aapEstornarCancel:
        ExecutaBaixaCanc(TAcaoBaixaCanc::EstornarCancelamento, codHist);
        break;
    case aapEstornarBaixa:
        // The choice follows the flag just read under the lock. A close made by telemarketing also
        // recorded parts and services, which the longer revert removes.
        ExecutaBaixaCanc(agora->Telemarketing ? TAcaoBaixaCanc::EstornarBaixaComTelemarketing
                                              : TAcaoBaixaCanc::EstornarBaixa,
                         codHist);
        break;
    // This action has already returned at the top; the case is here so that the switch names all
    // the actions.
    case aapBaixar:
        break;
    }
    transacao.commit();
}

// Groups the texts of the properties by customer code, for customers with a visit in the period.
// Customer and seller come from the parameters of qrVisitas, so the result matches the calendar
// loaded last, and CarregarCalendario must have run before.
QHash<int, QStringList> TdmAgenda::PropriedadesClientes(const QDate& de, const QDate& ate)
{
    QHash<int, QStringList> propriedades;
    // An invalid date would be bound as an empty text, so the method returns an empty hash without
    // running the query.
    if (!de.isValid() || !ate.isValid())
        return propriedades;
    Query& q = *qryPropriedadesVisitas;
    q.close();
    q.param(QStringLiteral("DATAINI")).setValue(de.toString(kData));
    q.param(QStringLiteral("DATAFIM")).setValue(ate.toString(kData));
    q.param(QStringLiteral("CODCLI")).setValue(qrVisitas->param(QStringLiteral("CODCLI")).value());
    q.param(QStringLiteral("CODVENDEDOR")).setValue(qrVisitas->param(QStringLiteral("CODVENDEDOR")).value());
    q.open();
    // The column positions are looked up once, and the loop then reads by row and column without
    // moving the query's cursor. The SQL's order by CODPROP is what keeps each customer's list in
    // order.
    const int cliente = q.field(QStringLiteral("CODCLI")).index();
    const int texto = q.field(QStringLiteral("PROCLI")).index();
    for (int l = 0; l < q.recordCount(); ++l)
        propriedades[q.valueAt(l, cliente).toInt()] << q.valueAt(l, texto).toString();
    q.close();
    return propriedades;
}

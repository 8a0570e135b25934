/*
 * Writes new protocols and occurrences of sales orders, and loads the list, the counts per status
 * and the summary shown beside it. Their SQL is put together from shared join and condition
 * pieces, with & macros and nullable parameters switching parts on and off. CarregaProtocolos
 * stores the filters in the module and opens the list, then the counts and the summary, whose
 * before-open handlers read the stored filters back. Moving through the list reloads the
 * occurrences of the current row. The pop-up actions run the same load with the stored filters,
 * and windows are reached only through registered callbacks.
 */
#include "uDmProtocolos.h"

#include "DatasetModel.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "MemTable.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Report.h"
#include "Statement.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QTime>

using corvane::db::Query;

// Set by CriaDmProtocolos and cleared by the destructor of the module it points to; constructing a
// module directly leaves it alone.
TdmProtocolos* dmProtocolos = nullptr;

namespace {

// A function-local static is built on first use, so screens can be registered before this file's
// own globals are initialised.
TTelasProtocolos& telas()
{
    static TTelasProtocolos t;
    return t;
}

// The latest occurrence of each protocol, by date and time (the key only breaks a tie).
const char* const kUltimaOcorrencia =
    "LEFT JOIN (SELECT H.CODPROTOCOLO, H.DATAGER, H.PREVISAO, H.CODSTATUS, "
    "ROW_NUMBER() OVER (PARTITION BY H.CODPROTOCOLO ORDER BY H.DATAGER DESC, H.HORAGER DESC, "
    "H.CODHISTPROTOCOLO DESC) AS ORDEM FROM TABHISTPROTOCOLO H) U "
    "ON U.CODPROTOCOLO = A.CODPROTOCOLO AND U.ORDEM = 1 ";

// What the list, the counts and the summary share, so that their figures agree: protocols of
// orders not cancelled, of active customers, with or without a responsible seller; the filters
// (the order's seller, customer, the customer's city and region, the responsible seller's
// department and company), the period and the seller restriction.
const char* const kJuncoes =
    "FROM TABPROTOCOLOS A "
    "INNER JOIN TABPEDIDOVENDA B ON B.CODPROTOCOLO = A.CODPROTOCOLO "
    "INNER JOIN TABCLIENTE C ON C.CODCLI = B.CODCLI AND C.ATIVO = 'S' "
    "LEFT JOIN TABVENDEDORES K ON K.CODVENDEDOR = A.CODVNDRESP "
    "LEFT JOIN EMPRESA L ON L.CODEMP = K.CODEMP "
    "LEFT JOIN TABSTATUS I ON I.id = B.IDSTATUS ";
// A null parameter switches its filter off. K comes from a LEFT JOIN, so setting CODDEP or CODEMP
// also drops the protocols without a responsible seller. Further conditions are appended after
// this text, so each must start with AND.
const char* const kCondicoes =
    "WHERE COALESCE(B.CANCELADO, 'N') = 'N' "
    "AND (:CODVENDEDOR IS NULL OR B.CODVENDEDOR = :CODVENDEDOR) "
    "AND (:CODCLI IS NULL OR B.CODCLI = :CODCLI) "
    "AND (:CODCIDADE IS NULL OR C.CODCIDADE = :CODCIDADE) "
    "AND (:CODREGIAO IS NULL OR C.CODREGIAO = :CODREGIAO) "
    "AND (:CODDEP IS NULL OR K.CODDEP = :CODDEP) "
    "AND (:CODEMP IS NULL OR K.CODEMP = :CODEMP) "
    "&FILTRADATA ";

// Both ends count: a period from the 1st to the 31st includes protocols generated on either day.
const char* const kFiltraData = "AND A.DATAGERACAO BETWEEN :DTINI AND :DTFIN";
// An order without a status row has a null I.CONCLUIDO, which fails the IN test, so it is left out
// while this condition is on.
const char* const kAbertos = "AND I.CONCLUIDO IN ('N', 'F', 'T', 'A', 'D')";
// Looks at the status the order has now; a null IDSTATUS lets any status through.
const char* const kStatusAtual = "AND (:IDSTATUS IS NULL OR I.id = :IDSTATUS)";
// Looks for orders with an occurrence in the status at some time, whatever their status is now.
// Unlike kStatusAtual it has no null branch for IDSTATUS, so a status must be given. StatusPed
// exists only in this text and narrows by the order's own letter.
const char* const kStatusHistorico =
    " AND B.CODPEDIDO IN (SELECT DD.CODPEDIDO FROM TABHISTPROTOCOLO AA INNER JOIN TABSTATUS BB ON AA.CODSTATUS = BB.id "
    "INNER JOIN TABPEDIDOVENDA DD ON AA.CODPROTOCOLO = DD.CODPROTOCOLO WHERE BB.id = :IDSTATUS "
    "AND ((:StatusPed IS NULL) OR (DD.STATUS = :StatusPed)) )";

// The occurrences of one protocol with the date of the next one and the days spent in the status:
// up to the next occurrence or to today, at least 1; none for a conclusive status. A deadline of
// 0 days (or none) is never passed.
const char* const kOcorrenciasDias =
    "SELECT X.*, CASE WHEN X.CONCLUIDO IN ('P', 'G', 'X') THEN NULL "
    "ELSE GREATEST(DATEDIFF(COALESCE(X.PROXIMA, :HOJE), X.DATAGER), 1) END AS DIAS "
    "FROM (SELECT H.*, S.descricao AS DESCSTATUS, S.CONCLUIDO, S.DIASLIM, US.NOMECOMPUSU, US.NOMEUSU, "
    "LEAD(H.DATAGER) OVER (ORDER BY H.DATAGER, H.HORAGER, H.CODHISTPROTOCOLO) AS PROXIMA "
    "FROM TABHISTPROTOCOLO H LEFT JOIN TABSTATUS S ON S.id = H.CODSTATUS "
    "LEFT JOIN TABUSUARIO US ON US.CODUSU = H.USUCRIACAO WHERE H.CODPROTOCOLO = :CODPROTOCOLO) X";

// The comparison is strict: with a limit of 5 days, 5 days give 'Não' and 6 give 'Sim'.
const char* const kPrazo = "CASE WHEN %1 IS NOT NULL AND COALESCE(%2, 0) > 0 AND %1 > %2 THEN 'Sim' ELSE 'Não' END";

// Takes column names, not values, and puts them into kPrazo. The template is read as UTF-8 because
// of the accent in 'Não'.
QString prazo(const char* dias, const char* limite)
{
    return QString::fromUtf8(kPrazo).arg(QString::fromLatin1(dias), QString::fromLatin1(limite));
}

// The pieces must keep this order: kUltimaOcorrencia refers to alias A from kJuncoes, and the
// joins have to come before the WHERE of kCondicoes. The bank and financing tables are left joined
// so that an order lacking them stays in the list. A protocol shared by two orders gives two rows.
QString sqlProtocolo()
{
    return QStringLiteral("SELECT A.*, B.CODPEDIDO, B.IDSTATUS AS STATUSOCO, C.NOMECLI, B.CODCLI, U.PREVISAO, "
                          "U.DATAGER AS ULTIMAOCO, K.NOMEVENDEDOR, BC.nome AS NOME, TF.DESTIPOFIM, L.NOME AS NOMEEMP, "
                          "I.CONCLUIDO, I.descricao AS DESCRICAO ") +
           QString::fromLatin1(kJuncoes) + QString::fromLatin1(kUltimaOcorrencia) +
           QStringLiteral("LEFT JOIN TABCLIENTEBANCO CB ON CB.id = B.CODBANCOCLI "
                          "LEFT JOIN TABBANCOS BC ON BC.id = CB.banco "
                          "LEFT JOIN TABTIPOFINANCIAMENTO TF ON TF.CODTIPOFIN = B.CODTIPOFIN ") +
           QString::fromLatin1(kCondicoes) +
           QStringLiteral("AND (:CODPROTOCOLO IS NULL OR A.CODPROTOCOLO = :CODPROTOCOLO) "
                          "AND (:STATUSPEDIDO IS NULL OR B.STATUS = :STATUSPEDIDO) "
                          "&STATUS &CONCLUIDO &CONDICAOUSUARIO ORDER BY A.CODPROTOCOLO");
}

// Has no &STATUS or &CONCLUIDO macro, so the counts keep showing the other statuses while the list
// is narrowed to one. Orders whose status is not in TABSTATUS are not counted.
QString sqlContagem()
{
    return QStringLiteral("SELECT COUNT(*) AS QTD, I.descricao AS DESCRICAO, B.IDSTATUS, I.CONCLUIDO ") +
           QString::fromLatin1(kJuncoes) + QString::fromLatin1(kCondicoes) +
           QStringLiteral("AND I.id IS NOT NULL &CONDICAOUSUARIO "
                          "GROUP BY I.descricao, B.IDSTATUS, I.CONCLUIDO ORDER BY I.descricao");
}

// Groups by the latest occurrence's CONCLUIDO as well as by the order's STATUS, so one order
// letter can come back in several rows; qryResumoAfterOpen adds them up.
QString sqlResumo()
{
    return QStringLiteral("SELECT UI.CONCLUIDO, B.STATUS, COUNT(*) AS QTD ") + QString::fromLatin1(kJuncoes) +
           QString::fromLatin1(kUltimaOcorrencia) + QStringLiteral("LEFT JOIN TABSTATUS UI ON UI.id = U.CODSTATUS ") +
           QString::fromLatin1(kCondicoes) + QStringLiteral("&CONDICAOUSUARIO GROUP BY UI.CONCLUIDO, B.STATUS");
}

// kTiposResumo, kCoresResumo and kStatusResumo run in parallel: one index is the same summary row
// in each, and LinhasResumo takes its counts in that order. Reordering one alone would put labels,
// colours and filters on the wrong rows.
const char* const kTiposResumo[] = {"Pendentes", "Concluídos e Aprovados", "Concluídos e Rejeitados",
                                    "Concluídos Neutros", "Todos"};
const char* const kCoresResumo[] = {"#004080", "#0080ff", "#ad140c", "#000000", ""};
// Used both ways: qryResumoAfterOpen turns a letter into a row, and
// Filtrarpelotemselecionado1Click turns a row back into its letter.
const char* const kStatusResumo[] = {"N", "F", "C", "X", ""};

// Posts a new row. A key that cannot be drawn aborts here, after the generator's warning, and the
// row is dropped, so the caller's transaction rolls back instead of committing half a protocol.
void gravaNova(Query& q)
{
    // The row must already be in append state with its fields filled in.
    try {
        q.post();
    } catch (...) {
        // A failed post may leave the row in edit state; the check avoids cancelling when there is
        // nothing pending.
        if (q.editing())
            q.cancel();
        // The bare throw passes on the original exception, so the caller sees the real cause and
        // can roll back.
        throw;
    }
}

// The rule that a filter counts only when above 0; 0 and negative codes mean no filter.
bool acima(const QVariant& v)
{
    return VariantParaInteiro(v) > 0;
}

} // namespace

// Replaces the whole set, so a member left empty in t also removes the callback registered before.
// The module tests each callback before calling it.
void DefineTelasProtocolos(const TTelasProtocolos& t)
{
    telas() = t;
}

const TTelasProtocolos& TelasProtocolos()
{
    return telas();
}

// Percentages are shares of the four counts together: 3, 1, 0 and 0 give a total of 4 and the
// shares 75, 25, 0 and 0, followed by the total row with 4. With no protocols at all the shares
// are 0 instead of a division by zero.
QList<TLinhaResumo> LinhasResumo(int Pendentes, int Aprovados, int Rejeitados, int Neutros)
{
    const int contagens[] = {Pendentes, Aprovados, Rejeitados, Neutros};
    const int total = Pendentes + Aprovados + Rejeitados + Neutros;
    QList<TLinhaResumo> linhas;
    for (int i = 0; i < 4; ++i)
        linhas.append({QString::fromUtf8(kTiposResumo[i]), contagens[i],
                       total == 0 ? 0.0 : double(contagens[i]) / double(total) * 100.0});
    // The 0.0 here only fills the field; qryResumoAfterOpen stores a null percentage for this row.
    linhas.append({QString::fromUtf8(kTiposResumo[4]), total, 0.0});
    return linhas;
}

// AOwner matters only on the call that creates the module; later calls return the existing one and
// ignore it. Once that module is destroyed, the next call makes a new one.
TdmProtocolos* CriaDmProtocolos(QObject* AOwner)
{
    if (!dmProtocolos)
        dmProtocolos = new TdmProtocolos(AOwner, dmConexoes ? dmConexoes->MyConnection1() : QSqlDatabase());
    return dmProtocolos;
}

// Builds the queries, their texts and their handlers but opens nothing. Without a valid conexao it
// takes the connection of dmConexoes, which must exist by then.
TdmProtocolos::TdmProtocolos(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner), m_db(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    setObjectName(QStringLiteral("dmProtocolos"));
    qryProtocolo = NovaConsulta(this, m_db, "qryProtocolo", sqlProtocolo());
    // The list joins many tables, but TABPROTOCOLOS is the one named for updates, identified by
    // CODPROTOCOLO.
    qryProtocolo->setUpdateTable(QStringLiteral("TABPROTOCOLOS"));
    qryProtocolo->setKeyFields(QStringLiteral("CODPROTOCOLO"));
    qryProtocolo->macro(QStringLiteral("STATUS")).setValue(QString::fromLatin1(kStatusAtual));
    qryProtocolo->macro(QStringLiteral("CONCLUIDO")).setValue(QString::fromLatin1(kAbertos));
    // Off until CarregaProtocolos sets it from ApenasAbertos on each load.
    qryProtocolo->macro(QStringLiteral("CONCLUIDO")).setActive(false);
    qryStatusProt = NovaConsulta(this, m_db, "qryStatusProt",
                                 QStringLiteral("SELECT id AS ID, descricao AS DESCRICAO, CONCLUIDO, PADRAO, DIASLIM "
                                                "FROM TABSTATUS WHERE TIPSTATUS = 'P' ORDER BY descricao"));
    qryStatusProt->setReadOnly(true);
    qryStatusOco = NovaConsulta(this, m_db, "qryStatusOco",
                                QStringLiteral("SELECT id AS ID, descricao AS DESCRICAO, CONCLUIDO, PADRAO, DIASLIM "
                                               "FROM TABSTATUS WHERE TIPSTATUS = 'P' &ANDPOSITIVOS &ANDNEGATIVOS "
                                               "ORDER BY descricao"));
    // Only the texts are fixed here; whether they apply is decided by qryStatusOcoBeforeOpen each
    // time the query opens.
    qryStatusOco->macro(QStringLiteral("ANDPOSITIVOS")).setValue(QStringLiteral("AND CONCLUIDO NOT IN ('P','A')"));
    qryStatusOco->macro(QStringLiteral("ANDNEGATIVOS")).setValue(QStringLiteral("AND CONCLUIDO NOT IN ('T','G')"));
    qryStatusOco->setReadOnly(true);
    // The nested SELECTs are needed because DIAS and DESCSTATUS are aliases, which an outer level
    // can use but their own level cannot. COALESCE guards the label, since CONCAT gives null as
    // soon as one part is null. Occurrences on the 10th and the 13th give the first one 3 days, so
    // a limit of 2 shows 'Sim'; two on the same day give 0, raised to 1.
    qryOcorrencia = NovaConsulta(
        this, m_db, "qryOcorrencia",
        QStringLiteral("SELECT Y.*, CONCAT(Y.CODHISTPROTOCOLO, ' ', COALESCE(DATE_FORMAT(Y.DATAGER, '%d/%m/%Y'), ''), ' ', "
                       "COALESCE(Y.DESCSTATUS, '')) AS OCORRENCIA, "
                       "CASE WHEN Y.DIAS IS NULL THEN '' ELSE CONCAT(Y.DIAS, ' dia(s)') END AS DIASOCO, ") +
            prazo("Y.DIAS", "Y.DIASLIM") + QStringLiteral(" AS PRAZO FROM (") + QString::fromLatin1(kOcorrenciasDias) +
            QStringLiteral(") Y ORDER BY Y.DATAGER, Y.HORAGER, Y.CODHISTPROTOCOLO"));
    qryOcorrencia->setReadOnly(true);
    // Adds up separate stays in the same status: 2 days, then 3 more later on, make 5, which
    // passes a limit of 4 although neither stay did alone. MIN(CODPROTOCOLO) only satisfies the
    // grouping, as the rows belong to one protocol. COALESCE on CONCLUIDO keeps occurrences
    // without a status row, because null NOT IN (...) would drop them.
    qryTotalOcorrencia = NovaConsulta(
        this, m_db, "qryTotalOcorrencia",
        QStringLiteral("SELECT Z.CODPROTOCOLO, Z.DESCRICAO, Z.TOTAL, ") + prazo("Z.TOTAL", "Z.DIASLIM") +
            QStringLiteral(" AS PRAZO FROM (SELECT MIN(Y.CODPROTOCOLO) AS CODPROTOCOLO, Y.DESCSTATUS AS DESCRICAO, "
                           "SUM(Y.DIAS) AS TOTAL, MAX(Y.DIASLIM) AS DIASLIM FROM (") +
            QString::fromLatin1(kOcorrenciasDias) +
            QStringLiteral(") Y WHERE COALESCE(Y.CONCLUIDO, '') NOT IN ('P', 'G', 'X') GROUP BY Y.CODSTATUS, "
                           "Y.DESCSTATUS) Z ORDER BY Z.DESCRICAO"));
    qryTotalOcorrencia->setReadOnly(true);
    qryContProtocolo = NovaConsulta(this, m_db, "qryContProtocolo", sqlContagem());
    qryContProtocolo->setReadOnly(true);
    qryResumo = NovaConsulta(this, m_db, "qryResumo", sqlResumo());
    qryResumo->setReadOnly(true);
    // The same period text goes into the three queries so that they cover the same dates;
    // aplicaPeriodo switches it on or off.
    for (Query* q : {qryProtocolo, qryContProtocolo, qryResumo})
        q->macro(QStringLiteral("FILTRADATA")).setValue(QString::fromLatin1(kFiltraData));

    // Filled by qryResumoAfterOpen, which appends values by position: the order of these fields
    // must match its appendRecord call.
    memResumo = new corvane::db::MemTable(this);
    memResumo->setObjectName(QStringLiteral("memResumo"));
    memResumo->addField(QStringLiteral("TIPO"), QMetaType::QString, 25);
    memResumo->addField(QStringLiteral("QTD"), QMetaType::Int);
    memResumo->addField(QStringLiteral("PERC"), QMetaType::Double).setDisplayFormat(QStringLiteral("###,###,##0.00%"));
    memResumo->addField(QStringLiteral("COR"), QMetaType::QString, 7);

    qryVndPedido = NovaConsulta(this, m_db, "qryVndPedido",
                                QStringLiteral("SELECT * FROM TABPEDIDOVENDA WHERE CODPEDIDO = :CODPEDIDO"));
    // The query is opened with key 0 just to have an empty row set to append to; the same goes for
    // qryNovaOcorrencia.
    qryNovoProtocolo = NovaConsulta(this, m_db, "qryNovoProtocolo",
                                    QStringLiteral("SELECT * FROM TABPROTOCOLOS WHERE CODPROTOCOLO = :CODPROTOCOLO"));
    GravaEmTabela(*qryNovoProtocolo, QStringLiteral("TABPROTOCOLOS"), QStringLiteral("CODPROTOCOLO"));
    qryNovaOcorrencia = NovaConsulta(this, m_db, "qryNovaOcorrencia",
                                     QStringLiteral("SELECT * FROM TABHISTPROTOCOLO WHERE CODHISTPROTOCOLO = :CODIGO"));
    GravaEmTabela(*qryNovaOcorrencia, QStringLiteral("TABHISTPROTOCOLO"), QStringLiteral("CODHISTPROTOCOLO"));
    qryEmpresa = NovaConsulta(this, m_db, "qryEmpresa",
                              QStringLiteral("SELECT E.*, CI.CIDADE FROM EMPRESA E LEFT JOIN TABCIDADE CI "
                                             "ON CI.CODIGO = E.CODCIDADE WHERE E.CODEMP = :CODEMP"));
    qryEmpresa->setReadOnly(true);
    qryAux = NovaConsulta(this, m_db, "qryAux", QString());
    qryAux2 = NovaConsulta(this, m_db, "qryAux2", QString());

    dsProtocolo = NovaFonte(this, "dsProtocolo", qryProtocolo);
    dsStatusProt = NovaFonte(this, "dsStatusProt", qryStatusProt);
    dsStatusOco = NovaFonte(this, "dsStatusOco", qryStatusOco);
    dsOcorrencia = NovaFonte(this, "dsOcorrencia", qryOcorrencia);
    dsTotalOcorrencia = NovaFonte(this, "dsTotalOcorrencia", qryTotalOcorrencia);
    dsContProtocolo = NovaFonte(this, "dsContProtocolo", qryContProtocolo);
    // Bound to the memory table and not to qryResumo, whose raw groups still have to be turned
    // into the five rows.
    dsResumo = NovaFonte(this, "dsResumo", memResumo);

    rvProtocolos = new corvane::report::Report(QStringLiteral("PDPVSintetico"), this);
    rvProtocolos->setObjectName(QStringLiteral("rvProtocolos"));
    // The report finds its data under these names, so they have to match the ones its definition
    // uses.
    rvProtocolos->setDataset(QStringLiteral("qryProtocolo"), qryProtocolo);
    rvProtocolos->setDataset(QStringLiteral("rvdsEmpresa"), qryEmpresa);

    // Connected last, when the queries and the memory table the handlers touch already exist.
    qryProtocolo->beforeOpen += [this](corvane::db::Dataset&) { qryProtocoloBeforeOpen(); };
    qryProtocolo->afterScroll += [this](corvane::db::Dataset&) { qryProtocoloAfterScroll(); };
    qryContProtocolo->beforeOpen += [this](corvane::db::Dataset&) { qryContProtocoloBeforeOpen(); };
    qryResumo->beforeOpen += [this](corvane::db::Dataset&) { qryResumoBeforeOpen(); };
    qryResumo->afterOpen += [this](corvane::db::Dataset&) { qryResumoAfterOpen(); };
    qryStatusOco->beforeOpen += [this](corvane::db::Dataset&) { qryStatusOcoBeforeOpen(); };
}

// The check keeps the destruction of a separately built module from clearing the pointer to the
// shared one.
TdmProtocolos::~TdmProtocolos()
{
    if (dmProtocolos == this)
        dmProtocolos = nullptr;
}

// ---- writing --------------------------------------------------------------------------------------

int TdmProtocolos::NovoProtocolo(int Pedido)
{
    // 0 stands for no seller: with Pedido 0, or an order that is not found, the protocol is still
    // created, without a responsible seller. The order row is not changed here, and the list joins
    // on its CODPROTOCOLO, so the protocol shows up only once the order carries the returned key.
    int vendedor = 0;
    if (Pedido != 0) {
        qryVndPedido->close();
        qryVndPedido->param(QStringLiteral("CODPEDIDO")).setValue(Pedido);
        qryVndPedido->open();
        if (!qryVndPedido->isEmpty())
            vendedor = qryVndPedido->field(QStringLiteral("CODVENDEDOR")).asInt();
    }
    // The clock is read once, so date and time belong to the same instant even around midnight.
    const QDateTime agora = Agora();
    qryNovoProtocolo->close();
    qryNovoProtocolo->param(QStringLiteral("CODPROTOCOLO")).setValue(0);
    qryNovoProtocolo->open();
    qryNovoProtocolo->append();
    qryNovoProtocolo->field(QStringLiteral("DATAGERACAO")).setValue(agora.date());
    // Rebuilt from hour, minute and second to drop the milliseconds.
    qryNovoProtocolo->field(QStringLiteral("HORAGERACAO")).setValue(QTime(agora.time().hour(), agora.time().minute(),
                                                                          agora.time().second()));
    qryNovoProtocolo->field(QStringLiteral("USUCRIACAO")).setValue(gCodUsuario);
    // Without a seller the field is left unset instead of storing 0 as a code.
    if (vendedor != 0)
        qryNovoProtocolo->field(QStringLiteral("CODVNDRESP")).setValue(vendedor);
    gravaNova(*qryNovoProtocolo);
    // The key can be read only after the post, because the appended row gets it while being saved.
    return qryNovoProtocolo->field(QStringLiteral("CODPROTOCOLO")).asInt();
}

void TdmProtocolos::NovaOcorrenciaProtocolo(int CodProtocolo, const QString& Descricao, int Status,
                                            const QDate& Previsao, bool Automatico)
{
    const QDateTime agora = Agora();
    // Cut to whole seconds before the automatic second is added: a manual occurrence at
    // 10:15:30.800 is stored as 10:15:30, and an automatic one at 10:15:30.900 as 10:15:31, so the
    // two sort in the order they were written.
    QDateTime quando(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    if (Automatico)
        quando = quando.addSecs(1); // 23:59:59 becomes 00:00:00 of the next day
    qryNovaOcorrencia->close();
    qryNovaOcorrencia->param(QStringLiteral("CODIGO")).setValue(0);
    qryNovaOcorrencia->open();
    qryNovaOcorrencia->append();
    qryNovaOcorrencia->field(QStringLiteral("CODPROTOCOLO")).setValue(CodProtocolo);
    qryNovaOcorrencia->field(QStringLiteral("DATAGER")).setValue(quando.date());
    qryNovaOcorrencia->field(QStringLiteral("HORAGER")).setValue(quando.time());
    qryNovaOcorrencia->field(QStringLiteral("DESCRICAO")).setValue(Descricao);
    qryNovaOcorrencia->field(QStringLiteral("CODSTATUS")).setValue(Status);
    qryNovaOcorrencia->field(QStringLiteral("PREVISAO")).setValue(Previsao);
    qryNovaOcorrencia->field(QStringLiteral("USUCRIACAO")).setValue(gCodUsuario);
    gravaNova(*qryNovaOcorrencia);
    // Shows the occurrences of the protocol just written to, even if the list stands on another
    // row. When the post fails this is not reached and the lists keep what they had.
    CarregaOcorrencias(CodProtocolo);
}

// ---- loading --------------------------------------------------------------------------------------

void TdmProtocolos::AtribuiParamInt(Query& Query, const QString& ParamName, const QVariant& Valor)
{
    // A value of 0 or less becomes a null integer, which makes the ":X IS NULL OR" part of the
    // condition true and so switches the filter off. Passing 0 itself would look for rows with
    // code 0.
    if (acima(Valor))
        Query.param(ParamName).setValue(VariantParaInteiro(Valor));
    else
        Query.param(ParamName).setValue(QVariant(QMetaType::fromType<int>()));
}

QString TdmProtocolos::BoolParaStrVal(bool Valor, const QString& ValV, const QString& ValF)
{
    return Valor ? ValV : ValF;
}

// Copies the stored filters into one query. The list, the counts and the summary go through here,
// which keeps their figures over the same protocols; a new shared filter belongs here and in
// kCondicoes.
void TdmProtocolos::aplicaFiltros(Query& q)
{
    AtribuiParamInt(q, QStringLiteral("CODCLI"), P_CodCli);
    AtribuiParamInt(q, QStringLiteral("CODVENDEDOR"), P_CodVendedor);
    AtribuiParamInt(q, QStringLiteral("CODCIDADE"), P_CodCidade);
    AtribuiParamInt(q, QStringLiteral("CODREGIAO"), P_CodRegiao);
    AtribuiParamInt(q, QStringLiteral("CODDEP"), P_CodDep);
    AtribuiParamInt(q, QStringLiteral("CODEMP"), P_CodEmp);
    aplicaPeriodo(q);
}

void TdmProtocolos::aplicaPeriodo(Query& q)
{
    // A period with one end missing counts as no period at all.
    const bool ativo = Periodo.Ativo && Periodo.Inicio.isValid() && Periodo.Fim.isValid();
    // The macro comes first: DTINI and DTFIN appear in the SQL only through kFiltraData, so they
    // are set only while it is active.
    q.macro(QStringLiteral("FILTRADATA")).setActive(ativo);
    if (ativo) {
        q.param(QStringLiteral("DTINI")).setValue(Periodo.Inicio);
        q.param(QStringLiteral("DTFIN")).setValue(Periodo.Fim);
    }
}

// Protocolo, IdStatus, Conclusivo, StatusPedido and ApenasAbertos narrow the list alone. The
// customer, seller, city, region, department and company filters, like the period, also reach the
// counts and the summary.
void TdmProtocolos::CarregaProtocolos(const QVariant& Protocolo, const QVariant& IdStatus, const QVariant& CodCli,
                                      const QVariant& CodVendedor, const QVariant& CodCidade,
                                      const QVariant& CodRegiao, const QVariant& CodDep, const QVariant& CodEmp,
                                      const QVariant& Conclusivo, const QString& StatusPedido, bool ApenasAbertos)
{
    // The status lists are reopened on each load, which also makes qryStatusOco check the user's
    // blocks again.
    qryStatusProt->close();
    qryStatusProt->open();
    qryStatusOco->close();
    qryStatusOco->open();

    // Stored before the counts and the summary open, since their handlers read these members. The
    // pop-up actions pass these very members by reference, so an assignment may be to itself;
    // clearing them first would lose the filters.
    P_CodCli = CodCli;
    P_CodVendedor = CodVendedor;
    P_CodCidade = CodCidade;
    P_CodRegiao = CodRegiao;
    P_CodDep = CodDep;
    P_CodEmp = CodEmp;

    qryProtocolo->close();
    AtribuiParamInt(*qryProtocolo, QStringLiteral("CODPROTOCOLO"), Protocolo);
    aplicaFiltros(*qryProtocolo);
    const QString conclusivo = Conclusivo.isNull() ? QString() : Conclusivo.toString();
    auto& status = qryProtocolo->macro(QStringLiteral("STATUS"));
    // Only F and D can use the history condition. Filtrarpelostatusselecionado1Click passes such a
    // letter only when a history view was chosen.
    if (conclusivo != u"F" && conclusivo != u"D") {
        status.setValue(QString::fromLatin1(kStatusAtual));
    } else {
        status.setValue(QString::fromLatin1(kStatusHistorico));
        const QVariant nulo(QMetaType::fromType<QString>());
        // Must follow the macro change, because StatusPed is part of the history text alone.
        // Pending gives N, concluded gives F, and any other view gives null, which accepts orders
        // in any state.
        qryProtocolo->param(QStringLiteral("StatusPed"))
            .setValue(VisaoHistorico == reHistPend   ? QVariant(QStringLiteral("N"))
                      : VisaoHistorico == reHistConc ? QVariant(QStringLiteral("F"))
                                                     : nulo);
    }
    // Set after the macro is chosen, as both status texts take IDSTATUS from here.
    AtribuiParamInt(*qryProtocolo, QStringLiteral("IDSTATUS"), IdStatus);
    qryProtocolo->macro(QStringLiteral("CONCLUIDO")).setActive(ApenasAbertos);
    qryProtocolo->param(QStringLiteral("STATUSPEDIDO"))
        .setValue(StatusPedido.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(StatusPedido));

    // While controls are disabled qryProtocoloAfterScroll returns at once, so opening the list
    // does not load occurrences for rows it merely passes.
    qryProtocolo->disableControls();
    try {
        qryProtocolo->open();
    } catch (...) {
        // Without this a failed open would leave the controls disabled and the occurrences no
        // longer following the list.
        qryProtocolo->enableControls();
        throw;
    }
    qryProtocolo->enableControls();
    qryProtocolo->first();
    // Called directly so that the occurrences match the list even when it came back empty.
    qryProtocoloAfterScroll();

    // Closed first so that opening runs the before-open handler, which picks up the new filters.
    qryContProtocolo->close();
    qryContProtocolo->open();

    qryResumo->close();
    qryResumo->open();
}

void TdmProtocolos::qryProtocoloBeforeOpen()
{
    // Only the user condition is renewed here; the filters were set by CarregaProtocolos and stay
    // as they are when the list is reopened by itself. "B." is the alias of the orders in kJuncoes
    // and must change along with it.
    DefineCondicaoUsuario(*qryProtocolo, QStringLiteral("B."), false);
}

void TdmProtocolos::qryContProtocoloBeforeOpen()
{
    // Takes the filters at opening time, so reopening this query alone also follows the current
    // period and the stored filters.
    aplicaFiltros(*qryContProtocolo);
    DefineCondicaoUsuario(*qryContProtocolo, QStringLiteral("B."), false);
}

void TdmProtocolos::qryResumoBeforeOpen()
{
    aplicaFiltros(*qryResumo);
    DefineCondicaoUsuario(*qryResumo, QStringLiteral("B."), false);
}

void TdmProtocolos::qryResumoAfterOpen()
{
    // One counter per letter of kStatusResumo. Groups N 2, N 3 and F 5 give 5, 5, 0 and 0, shown
    // as 50% pending and 50% approved with a total of 10.
    int contagem[4] = {0, 0, 0, 0};
    for (qryResumo->first(); !qryResumo->eof(); qryResumo->next()) {
        const QString status = qryResumo->field(QStringLiteral("STATUS")).asString();
        // An order letter outside the four adds to no counter, so it is missing from the total as
        // well.
        for (int i = 0; i < 4; ++i)
            if (status == QLatin1String(kStatusResumo[i]))
                contagem[i] += qryResumo->field(QStringLiteral("QTD")).asInt();
    }
    qryResumo->first();
    const QList<TLinhaResumo> linhas = LinhasResumo(contagem[0], contagem[1], contagem[2], contagem[3]);
    memResumo->close();
    memResumo->open();
    for (int i = 0; i < linhas.size(); ++i) {
        const TLinhaResumo& l = linhas[i];
        // The fifth row is the total: its percentage and colour are stored as null, not as 0 or an
        // empty text.
        memResumo->appendRecord({l.Tipo, l.Qtd, i < 4 ? QVariant(l.Perc) : QVariant(QMetaType::fromType<double>()),
                                 i < 4 ? QVariant(QString::fromLatin1(kCoresResumo[i]))
                                       : QVariant(QMetaType::fromType<QString>())});
    }
    memResumo->first();
}

void TdmProtocolos::qryStatusOcoBeforeOpen()
{
    // Read from the user's resources at each opening. The two blocks are independent; with both
    // on, statuses P, A, T and G are all withheld.
    qryStatusOco->macro(QStringLiteral("ANDPOSITIVOS"))
        .setActive(ValorRecursoUsuario(QStringLiteral("BLOQPOSPDPV")) == u"S");
    qryStatusOco->macro(QStringLiteral("ANDNEGATIVOS"))
        .setActive(ValorRecursoUsuario(QStringLiteral("BLOQNEGPDPV")) == u"S");
}

void TdmProtocolos::qryProtocoloAfterScroll()
{
    // Skips the moves made during a load; CarregaProtocolos calls this again once the controls are
    // enabled.
    if (qryProtocolo->controlsDisabled())
        return;
    // Without a current row the occurrences are loaded for 0, so those of the previous protocol do
    // not stay on screen.
    CarregaOcorrencias(qryProtocolo->active() && !qryProtocolo->isEmpty()
                           ? qryProtocolo->field(QStringLiteral("CODPROTOCOLO")).asInt()
                           : 0);
}

void TdmProtocolos::CarregaOcorrencias(int CodProtocolo)
{
    // Both queries get the same protocol and the same day, so the totals agree with the
    // occurrences listed. HOJE comes from the module's clock and closes the count of the latest
    // occurrence, which has no next one.
    for (Query* q : {qryOcorrencia, qryTotalOcorrencia}) {
        q->close();
        q->param(QStringLiteral("CODPROTOCOLO")).setValue(CodProtocolo);
        q->param(QStringLiteral("HOJE")).setValue(hoje());
        q->open();
    }
}

bool TdmProtocolos::PosicionaStatusOco(int Id)
{
    // Opens the list on demand. The result is false when the status is not in it, which also
    // happens when the user's blocks have filtered it out.
    if (!qryStatusOco->active())
        qryStatusOco->open();
    return qryStatusOco->locate(QStringLiteral("ID"), Id);
}

// ---- pop-up actions -------------------------------------------------------------------------------

void TdmProtocolos::carregaComAguarde(const std::function<void()>& carga)
{
    // Without a registered window the load simply runs. The work passed in captures the caller's
    // locals by reference, so the window has to run it before returning and must not keep it.
    if (telas().Aguarde)
        telas().Aguarde(QStringLiteral("Carregando informações. Aguarde..."), carga);
    else
        carga();
}

void TdmProtocolos::Filtrarpelostatusselecionado1Click()
{
    // Without a counted status there is nothing to filter by.
    if (!qryContProtocolo->active() || qryContProtocolo->isEmpty())
        return;
    const QString conclusivo = qryContProtocolo->field(QStringLiteral("CONCLUIDO")).asString();
    // Read before the load, which closes and reopens this query and so loses the selected row.
    const QVariant id = qryContProtocolo->field(QStringLiteral("IDSTATUS")).value();
    QVariant letra;
    if (conclusivo == u"F" || conclusivo == u"D") {
        const auto& pergunta = telas().OpcaoProtocolo;
        // Without a registered question the current-status view is taken.
        const std::optional<TResult> r =
            pergunta ? pergunta(qryContProtocolo->field(QStringLiteral("DESCRICAO")).asString()) : std::optional(reAtual);
        // Cancelling leaves the list and the last chosen view untouched.
        if (!r)
            return;
        VisaoHistorico = *r;
        // For the current view letra stays null and CarregaProtocolos compares the order's status
        // now; F or D there brings in the history condition.
        if (*r != reAtual)
            letra = conclusivo;
    }
    // ApenasAbertos is false because the chosen status may be a conclusive one, which kAbertos
    // would hide.
    carregaComAguarde([&] {
        CarregaProtocolos(0, id, P_CodCli, P_CodVendedor, P_CodCidade, P_CodRegiao, P_CodDep, P_CodEmp, letra, QString(),
                          false);
    });
}

void TdmProtocolos::Mostrartodososprotocolos1Click()
{
    // Drops the status filter but keeps the stored ones, and passes true for ApenasAbertos, so
    // concluded protocols stay out. Mostrartodososprotocolos2Click differs just in that flag.
    carregaComAguarde([&] {
        CarregaProtocolos(0, 0, P_CodCli, P_CodVendedor, P_CodCidade, P_CodRegiao, P_CodDep, P_CodEmp, QVariant(),
                          QString(), true);
    });
}

void TdmProtocolos::Filtrarpelotemselecionado1Click()
{
    if (!memResumo->active() || memResumo->isEmpty())
        return;
    // recNo counts from 1: row 2 reads index 1, the letter F. The fifth row, the total, gives an
    // empty text, which CarregaProtocolos turns into no filter on the order's state.
    const int linha = memResumo->recNo();
    const QString status = linha >= 1 && linha <= 4 ? QString::fromLatin1(kStatusResumo[linha - 1]) : QString();
    carregaComAguarde([&] {
        CarregaProtocolos(0, 0, P_CodCli, P_CodVendedor, P_CodCidade, P_CodRegiao, P_CodDep, P_CodEmp, QVariant(),
                          status, false);
    });
}

void TdmProtocolos::Mostrartodososprotocolos2Click()
{
    // With false for ApenasAbertos, concluded protocols are listed along with the open ones.
    carregaComAguarde([&] {
        CarregaProtocolos(0, 0, P_CodCli, P_CodVendedor, P_CodCidade, P_CodRegiao, P_CodDep, P_CodEmp, QVariant(),
                          QString(), false);
    });
}

// ---- answering ------------------------------------------------------------------------------------

void TdmProtocolos::ResponderOcorrencia()
{
    // The permission comes first, so a blocked user gets this message whatever row is selected.
    if (ValorRecursoUsuario(QStringLiteral("BLOQRESPPDPV")) == u"S") {
        Aviso(QStringLiteral("Seu usuário não possui permissão para responder protocolos."));
        return;
    }
    if (!qryProtocolo->active() || qryProtocolo->isEmpty())
        return;
    // This is the conclusive letter of the order's current status, not of the latest occurrence.
    // P, G and X are the same letters for which kOcorrenciasDias stops counting days.
    const QString conclusivo = qryProtocolo->field(QStringLiteral("CONCLUIDO")).asString();
    if (conclusivo == u"P" || conclusivo == u"G" || conclusivo == u"X") {
        Aviso(QStringLiteral("Protocolo finalizado. Não é possível adicionar informações"));
        return;
    }
    // The dialog's result is not used, so nothing is reloaded here after an answer.
    if (telas().RespondeProtocolo)
        telas().RespondeProtocolo(*this, hoje());
}

// Two lookups: the item's product, then a stock record of that product in the company given. An
// item with no product needs no stock record and passes.
bool TdmProtocolos::PermiteLancamentoEstoque(int ACodItemPed, int ACodEmp)
{
    const QVariant produto = corvane::db::scalarSql(
        m_db, QStringLiteral("SELECT CODPRODUTO FROM tabpedidovendaitem WHERE CODITEMPEDIDO = :I"),
        {{QStringLiteral("I"), ACodItemPed}});
    if (!produto.isValid() || produto.isNull() || produto.toInt() == 0)
        return true;
    // Only the presence of a value is tested; what codEstoque holds does not matter, and no
    // quantity is compared.
    return corvane::db::scalarSql(m_db,
                                  QStringLiteral("SELECT codEstoque FROM tabestestoqueprodutos WHERE codproduto = :P "
                                                 "AND CODEMP = :E"),
                                  {{QStringLiteral("P"), produto}, {QStringLiteral("E"), ACodEmp}})
        .isValid();
}

// ---- report ---------------------------------------------------------------------------------------

corvane::report::Report& TdmProtocolos::RelatorioSintetico(const QString& Titulo, const QString& Data)
{
    // Reopened on each call so that the heading follows the company currently in gCodEmpresa.
    qryEmpresa->close();
    qryEmpresa->param(QStringLiteral("CODEMP")).setValue(gCodEmpresa);
    qryEmpresa->open();
    rvProtocolos->setParameter(QStringLiteral("Titulo"), Titulo);
    rvProtocolos->setParameter(QStringLiteral("Data"), Data);
    // The report stays owned by the module and is shared between calls: the next call overwrites
    // the title and period texts. It prints qryProtocolo as it stands, so the list has to be
    // loaded beforehand.
    return *rvProtocolos;
}

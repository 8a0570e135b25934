/*
 * Loads the visits to be approved with their topics and messages, and writes the status changes,
 * new messages and read marks. TABHISTTOPICO holds two kinds of row: without DATAHIST it is a
 * topic of the visit with its own status, with DATAHIST it is a message on a topic. The queries
 * form a chain from qryAgenda through qryTopicos to qryHistorico, and AtualizaAgenda fills in the
 * filter before it opens the visits. The writing methods go straight to the database and do not
 * reopen these queries, so a caller who wants to see the change runs AtualizaAgenda again and can
 * return to the same row with Localiza.
 */
#include "uDmAprovaAgenda.h"

#include "Abort.h"
#include "DbError.h"
#include "FuncoesEmail.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "ModuloDados.h"
#include "Query.h"
#include "RecursosUsuario.h"
#include "Statement.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"
#include "uDmEnviaEmail.h"

#include <QDateTime>
#include <QTime>
#include <stdexcept>

using corvane::db::Query;
using corvane::db::SqlCommand;

namespace {

// The active messages of visit A (alias F).
const char* const kMensagensVisita =
    "FROM TABHISTTOPICO F WHERE F.CODHIST = A.CODHIST AND F.DATAHIST IS NOT NULL AND F.ATIVO = 1";

// F is unread for user %1: no mark of his with LIDO = 1.
QString naoLida(qint64 usuario)
{
    // A message counts as unread both when the user has no mark on it and when his mark has LIDO =
    // 0, because the subquery looks only for LIDO = 1. The user code is written into the text, so
    // the fragment can go into a macro or be joined to other SQL without a parameter to bind. The
    // surrounding query must give TABHISTTOPICO the alias F.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM TABHISTTOPICOLIDO L WHERE L.CODHISTTOPICO = F.CODIGO "
                          "AND L.CODUSU = %1 AND L.LIDO = 1)")
        .arg(usuario);
}

// The user of the last mark of visit A: the first read mark of its newest active message that has one.
const char* const kUltimaMarca =
    "(SELECT L.CODUSU FROM TABHISTTOPICO F "
    "INNER JOIN TABHISTTOPICOLIDO L ON L.CODHISTTOPICO = F.CODIGO AND L.LIDO = 1 "
    "WHERE F.CODHIST = A.CODHIST AND F.DATAHIST IS NOT NULL AND F.ATIVO = 1 "
    "ORDER BY F.DATAHIST DESC, F.HORAHIST DESC, F.CODIGO DESC, L.CODLIDO LIMIT 1)";

// The condition of a message filter on visit A for a user (codes only, built here).
QString condicaoMensagens(TFiltroMensagens filtro, qint64 usuario)
{
    // Every result starts with AND, since it replaces the LIDO macro at the end of the WHERE of
    // qryAgenda. The fragments refer to alias A of that query, so renaming the alias there breaks
    // them.
    const QString mensagens = QString::fromLatin1(kMensagensVisita);
    const QString ultima = QString::fromLatin1(kUltimaMarca);
    const QString u = QString::number(usuario);
    switch (filtro) {
    case fmSomenteNaoLidas:
        // One unread active message is enough for the visit to be listed, whoever made the last
        // mark.
        return QStringLiteral(" AND EXISTS (SELECT 1 %1 AND %2)").arg(mensagens, naoLida(usuario));
    case fmSomenteLidas:
        // Three conditions together: the visit has an active message, none of them is unread for
        // the user, and the last mark is not his. Without the first, a visit with no messages
        // would pass, as it has nothing unread either. The comparison is NULL-safe: with no mark
        // at all, NULL <=> 7 gives 0 and NOT turns it into 1, while a plain = would give NULL and
        // drop the visit.
        return QStringLiteral(" AND EXISTS (SELECT 1 %1) AND NOT EXISTS (SELECT 1 %1 AND %2) AND NOT (%3 <=> %4)")
            .arg(mensagens, naoLida(usuario), ultima, u);
    case fmTodasMensagens:
        // Lists a visit when the user has no mark on its messages, or when the last mark belongs
        // to someone else. A visit without messages passes through the first half. That half tests
        // neither ATIVO nor LIDO, so his mark on an inactive message, or one set back to 0, still
        // counts as a mark.
        return QStringLiteral(" AND (NOT EXISTS (SELECT 1 FROM TABHISTTOPICO F INNER JOIN TABHISTTOPICOLIDO L "
                              "ON L.CODHISTTOPICO = F.CODIGO WHERE F.CODHIST = A.CODHIST AND F.DATAHIST IS NOT NULL "
                              "AND L.CODUSU = %2) OR NOT (%1 <=> %2))")
            .arg(ultima, u);
    case fmAguardandoResposta:
        // The exact opposite of the last test above: the last mark is the user's own, so nobody
        // has marked a newer message as read. A visit without marks gives NULL <=> 7, which is 0,
        // and is left out.
        return QStringLiteral(" AND (%1 <=> %2)").arg(ultima, u);
    }
    // Reached only by a value outside the four cases, such as a number cast to TFiltroMensagens.
    // Throwing keeps such a value from opening the visits with no message condition.
    throw std::invalid_argument("unknown message filter");
}

QString statusValido(const QString& status)
{
    // Accepts exactly P, A and N in upper case. An empty text throws as well, so AtualizaAgenda,
    // where empty means no status filter, tests for it before calling.
    if (status != u"P" && status != u"A" && status != u"N")
        throw std::invalid_argument(QStringLiteral("Invalid approval status: %1").arg(status).toStdString());
    return status;
}

QString informacaoDuplicado(const QString& nomeTopico)
{
    return QStringLiteral("O Tópico ") + nomeTopico + QStringLiteral(" já está cadastrado para esse agendamento.");
}

} // namespace

// Builds the queries without opening them. An invalid connection is replaced by the shared one of
// dmConexoes, so dmConexoes must exist by then if no connection is passed.
TdmAprovaAgenda::TdmAprovaAgenda(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner), fConexao(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    setObjectName(QStringLiteral("dmAprovaAgenda"));
    // Vendedor, TpContato and Status each stop filtering when their parameter is NULL, since the
    // first half of their OR is then true for each visit. The inner joins leave out a visit whose
    // contact type, client or seller is not found. Both macros follow a finished condition, so
    // their text has to be empty or begin with AND.
    qryAgenda = NovaConsulta(
        this, fConexao, "qryAgenda",
        QStringLiteral(
            "SELECT A.CODHIST, A.DATA, A.HORA_INI, A.HORA_FIM, A.CODCLI, D.NOMECLI, C.DESCRICAO, E.CODVENDEDOR, "
            "E.NOMEVENDEDOR, A.APROVADO, A.HISTORICO, "
            "CAST(IF(EXISTS (SELECT 1 FROM TABCLIEQUIPINTERESSE I WHERE I.CODVISITAINTERESSE = A.CODHIST "
            "AND I.ATIVO = 1), 'Sim', 'Não') AS CHAR(3)) AS GEROUINTERESSE "
            "FROM TABHISTORICO A "
            "LEFT JOIN TABMOTIVOVISITA B ON B.CODMOT = A.CODMOT "
            "INNER JOIN TABTIPOCONTATO C ON C.CODIGO = A.CODTPVISITA "
            "INNER JOIN TABCLIENTE D ON D.CODCLI = A.CODCLI "
            "INNER JOIN TABVENDEDORES E ON E.CODVENDEDOR = A.CODVENDEDOR "
            "WHERE A.REAGENDADO IN (0, 1) AND A.BAIXA = 1 AND A.POS = 0 AND C.CATEGORIA IN ('P', 'V', 'C') "
            "AND A.DATA BETWEEN :DtIni AND :DtFim "
            "AND ( (:Vendedor IS NULL) OR (:Vendedor = E.CODVENDEDOR) ) "
            "AND ( (:TpContato IS NULL) OR (:TpContato = C.CODIGO) ) "
            "AND ( (:Status IS NULL) OR (:Status = A.APROVADO) ) "
            "&LIDO &CONDICAOUSUARIO "
            "ORDER BY A.DATA, A.HORA_INI, D.NOMECLI"));
    qryAgenda->setReadOnly(true);
    qryAgenda->declareField(QStringLiteral("DATA")).setDisplayLabel(QStringLiteral("Data"));
    qryAgenda->declareField(QStringLiteral("NOMECLI")).setDisplayLabel(QStringLiteral("Cliente"));
    qryAgenda->declareField(QStringLiteral("DESCRICAO")).setDisplayLabel(QStringLiteral("Tipo de Contato"));
    qryAgenda->declareField(QStringLiteral("NOMEVENDEDOR")).setDisplayLabel(QStringLiteral("Vendedor"));
    qryAgenda->declareField(QStringLiteral("GEROUINTERESSE")).setDisplayLabel(QStringLiteral("Interesse"));
    qryAgenda->declareField(QStringLiteral("CODHIST")).setDisplayLabel(QStringLiteral("Código"));
    qryAgenda->declareField(QStringLiteral("HORA_INI")).setDisplayLabel(QStringLiteral("Hora Inicial"));
    qryAgenda->declareField(QStringLiteral("HORA_FIM")).setDisplayLabel(QStringLiteral("Hora Término"));
    qryAgenda->declareField(QStringLiteral("HISTORICO")).setDisplayLabel(QStringLiteral("Comentários"));

    // Only topic rows are read here, as DATAHIST IS NULL shuts out the messages kept in the same
    // table. The left join keeps a topic whose name is not found. CODHIST and CODTOPICO must stay
    // in the select list, because the parameters of qryHistorico carry those names.
    qryTopicos = NovaConsulta(this, fConexao, "qryTopicos",
                              QStringLiteral("SELECT T.CODIGO, T.CODHIST, T.CODUSU, T.CODTOPICO, P.NOMETOPICO, T.APROVADO "
                                             "FROM TABHISTTOPICO T "
                                             "LEFT JOIN TABTOPICOAPROVACAO P ON P.CODTOPICO = T.CODTOPICO "
                                             "WHERE T.CODHIST = :CODHIST AND T.DATAHIST IS NULL AND T.ATIVO = 1 "
                                             "ORDER BY P.NOMETOPICO, T.CODIGO"));
    qryTopicos->setReadOnly(true);
    qryTopicos->declareField(QStringLiteral("NOMETOPICO")).setDisplayLabel(QStringLiteral("Tópico de Aprovação"));
    // The CODHIST parameter has the name of a column of qryAgenda, so the topics follow the
    // current visit.
    qryTopicos->setMaster(qryAgenda);

    // Messages of the current topic, newest first. LIDOS joins the readers other than the author,
    // one per line in the order of their marks, and MSGLIDA says S or N for the user given in
    // USUARIO. The last EXISTS hides a message that has no mark at all, which is why
    // IncluiFeedback writes the message and a mark together.
    qryHistorico = NovaConsulta(
        this, fConexao, "qryHistorico",
        QStringLiteral(
            "SELECT F.CODIGO, F.DATAHIST, F.HORAHIST, F.CODUSU, U.NOMEUSU, F.OBS, "
            "(SELECT GROUP_CONCAT(DISTINCT CONCAT(LU.NOMECOMPUSU, ' em ', DATE_FORMAT(L.OFFDATE, '%d/%m/%Y')) "
            "ORDER BY L.CODLIDO SEPARATOR '\\n') "
            "FROM TABHISTTOPICOLIDO L INNER JOIN TABUSUARIO LU ON LU.CODUSU = L.CODUSU "
            "WHERE L.CODHISTTOPICO = F.CODIGO AND L.LIDO = 1 AND L.CODUSU <> F.CODUSU) AS LIDOS, "
            "CAST(IF(EXISTS (SELECT 1 FROM TABHISTTOPICOLIDO L WHERE L.CODHISTTOPICO = F.CODIGO "
            "AND L.CODUSU = :USUARIO AND L.LIDO = 1), 'S', 'N') AS CHAR(1)) AS MSGLIDA "
            "FROM TABHISTTOPICO F "
            "LEFT JOIN TABUSUARIO U ON U.CODUSU = F.CODUSU "
            "WHERE F.CODHIST = :CODHIST AND F.CODTOPICO = :CODTOPICO AND F.DATAHIST IS NOT NULL "
            "AND EXISTS (SELECT 1 FROM TABHISTTOPICOLIDO L WHERE L.CODHISTTOPICO = F.CODIGO) "
            "ORDER BY F.DATAHIST DESC, F.HORAHIST DESC, F.CODIGO DESC"));
    qryHistorico->setReadOnly(true);
    qryHistorico->declareField(QStringLiteral("DATAHIST")).setDisplayLabel(QStringLiteral("Data Feedback"));
    qryHistorico->declareField(QStringLiteral("HORAHIST")).setDisplayLabel(QStringLiteral("Hora Feedback"));
    qryHistorico->declareField(QStringLiteral("NOMEUSU")).setDisplayLabel(QStringLiteral("Usuário Criador"));
    qryHistorico->declareField(QStringLiteral("OBS")).setDisplayLabel(QStringLiteral("Mensagem"));
    qryHistorico->declareField(QStringLiteral("LIDOS")).setDisplayLabel(QStringLiteral("Mensagem lida por"));
    // CODHIST and CODTOPICO come from the current topic. USUARIO matches no column of qryTopicos,
    // so AtualizaAgenda sets it by hand.
    qryHistorico->setMaster(qryTopicos);

    // The macro restricts the sellers to those the user may see; Abre has it filled in before the
    // query is opened.
    qryVendedores = NovaConsulta(this, fConexao, "qryVendedores",
                                 QStringLiteral("SELECT CODVENDEDOR, NOMEVENDEDOR FROM TABVENDEDORES "
                                                "WHERE ATIVO = 'S' &CONDICAOUSUARIO ORDER BY NOMEVENDEDOR"));
    qryTipoContato = NovaConsulta(this, fConexao, "qryTipoContato",
                                  QStringLiteral("SELECT CODIGO, DESCRICAO FROM TABTIPOCONTATO "
                                                 "WHERE CATEGORIA IN ('P', 'V', 'C') ORDER BY DESCRICAO"));
    qryTopicoAprov = NovaConsulta(this, fConexao, "qryTopicoAprov",
                                  QStringLiteral("SELECT CODTOPICO, NOMETOPICO FROM TABTOPICOAPROVACAO "
                                                 "WHERE ATIVO = 1 ORDER BY NOMETOPICO"));
    // Tests the same visit column and ATIVO = 1 as GEROUINTERESSE in qryAgenda, so a visit shown
    // with Sim there has rows here; change the two conditions together. An unknown code for
    // TEMPERATURA or TIPOAQUISICAO becomes an empty text instead of NULL.
    qryAgendaInteresse = NovaConsulta(
        this, fConexao, "qryAgendaInteresse",
        QStringLiteral(
            "SELECT I.CODIGO, CAST(M.modelo AS CHAR(100)) AS MODELO, I.ANO, I.VALOR, "
            "CAST(CASE I.TEMPERATURA WHEN 'Q' THEN 'Quente' WHEN 'M' THEN 'Morno' WHEN 'F' THEN 'Frio' "
            "ELSE '' END AS CHAR(6)) AS DESTEMPERATURA, "
            "CAST(CASE I.TIPOAQUISICAO WHEN 'V' THEN 'À Vista' WHEN 'C' THEN 'Consórcio' "
            "WHEN 'F' THEN 'Financiamento' ELSE '' END AS CHAR(13)) AS DESAQUISICAO, I.DATACOMPRA "
            "FROM TABCLIEQUIPINTERESSE I LEFT JOIN TABMODELOS M ON M.id = I.CODMODELO "
            "WHERE I.CODVISITAINTERESSE = :CODHIST AND I.ATIVO = 1 ORDER BY I.CODIGO"));
    qryAgendaInteresse->setReadOnly(true);
    qryAgendaInteresse->declareField(QStringLiteral("MODELO")).setDisplayLabel(QStringLiteral("Modelo"));
    qryAgendaInteresse->declareField(QStringLiteral("ANO")).setDisplayLabel(QStringLiteral("Ano"));
    qryAgendaInteresse->declareField(QStringLiteral("VALOR"))
        .setDisplayLabel(QStringLiteral("Valor"))
        .setDisplayFormat(QStringLiteral("R$ ###,###,##0.00"));
    qryAgendaInteresse->declareField(QStringLiteral("DESTEMPERATURA")).setDisplayLabel(QStringLiteral("Temperatura"));
    qryAgendaInteresse->declareField(QStringLiteral("DESAQUISICAO")).setDisplayLabel(QStringLiteral("Tip. Aquisição"));
    qryAgendaInteresse->declareField(QStringLiteral("DATACOMPRA")).setDisplayLabel(QStringLiteral("Dt. Aprox. Compra"));
    qryAgendaInteresse->setMaster(qryAgenda);

    qryAux = NovaConsulta(this, fConexao, "qryAux", QString());
}

TdmAprovaAgenda::~TdmAprovaAgenda() = default;

// Loads the lists of sellers, contact types and topics. Each query is closed before it is opened,
// so a second call reads the data again. It does not load the visits; AtualizaAgenda does that.
void TdmAprovaAgenda::Abre()
{
    // Has to come before the open, since the condition is part of the SQL text of qryVendedores.
    DefineCondicaoUsuario(*qryVendedores, QString(), true);
    qryVendedores->close();
    qryVendedores->open();
    qryTipoContato->close();
    qryTipoContato->open();
    qryTopicoAprov->close();
    qryTopicoAprov->open();
    // Keeps the value of the right as it is at this moment. PodeAprovar does not read this copy
    // but asks for the value again at each call.
    fAprovaValor = ValorRecursoUsuario(Recursos::PERMITEAPROVAAGENDA.nome());
}

bool TdmAprovaAgenda::PodeAprovar()
{
    // Only the exact value S grants the right; an empty value or any other text denies it.
    return ValorRecursoUsuario(Recursos::PERMITEAPROVAAGENDA.nome()) == u"S";
}

QString TdmAprovaAgenda::MensagemSemPermissao()
{
    return QStringLiteral("Seu usuário não possui permissão para aprovar agendamentos.") + QChar(13) +
           QStringLiteral("Operação cancelada.");
}

QString TdmAprovaAgenda::TextoStatus(const QString& Status)
{
    if (Status == u"A")
        return QStringLiteral("APROVADO");
    if (Status == u"N")
        return QStringLiteral("NÃO APROVADO");
    // Not only P ends here: an empty or unknown status also reads as pending.
    return QStringLiteral("PENDENTE");
}

void TdmAprovaAgenda::exigeAprovador() const
{
    // Turns a missing right into an exception, so the caller stops before its first write. The
    // status and topic changes go through here, while messages and read marks need no approval
    // right.
    if (!PodeAprovar())
        throw RIZAVADOVuveduduz(MensagemSemPermissao());
}

void TdmAprovaAgenda::AtualizaAgenda(const TFiltroAprovacao& filtro)
{
    // Closed first, because the macros below change the SQL text and the new values take effect
    // with the open at the end. If the status turns out invalid further down, the exception leaves
    // the visits closed.
    qryAgenda->close();
    // Makes a filter code usable as a parameter: 12 or the text "12" gives 12, while an empty
    // value, a text that is no number, 0 or a negative number gives a null value. The query reads
    // that null as no filter.
    const auto codigo = [](const QVariant& v) {
        bool ok = false;
        const qlonglong c = v.toLongLong(&ok);
        return ok && c > 0 ? QVariant(c) : QVariant();
    };
    qryAgenda->param(QStringLiteral("DtIni")).setValue(filtro.DtIni);
    qryAgenda->param(QStringLiteral("DtFim")).setValue(filtro.DtFim);
    qryAgenda->param(QStringLiteral("Vendedor")).setValue(codigo(filtro.Vendedor));
    qryAgenda->param(QStringLiteral("TpContato")).setValue(codigo(filtro.TpContato));
    // An empty status becomes NULL and lists every status. Any other text must pass statusValido,
    // so a mistyped status throws instead of giving an empty list.
    qryAgenda->param(QStringLiteral("Status"))
        .setValue(filtro.Status.isEmpty() ? QVariant() : QVariant(statusValido(filtro.Status)));
    // The message filter is put in as SQL text and not as a parameter, since each choice has a
    // condition of a different shape.
    qryAgenda->macro(QStringLiteral("LIDO")).setValue(condicaoMensagens(filtro.Mensagens, gCodUsuario));
    // The prefix E. is the alias of TABVENDEDORES in qryAgenda and has to change along with it.
    DefineCondicaoUsuario(*qryAgenda, QStringLiteral("E."), false);
    // Set before the visits are opened, so the messages below them work out MSGLIDA for the
    // current user.
    qryHistorico->param(QStringLiteral("USUARIO")).setValue(gCodUsuario);
    qryAgenda->open();
}

qint64 TdmAprovaAgenda::CodHistAtual() const
{
    // Returns 0 when the query is closed or empty. The field is read only after both tests, and
    // Localiza takes 0 as nothing to look for.
    return qryAgenda->active() && !qryAgenda->isEmpty() ? qryAgenda->field(QStringLiteral("CODHIST")).asLongLong() : 0;
}

qint64 TdmAprovaAgenda::CodTopicoAtual() const
{
    // This is the code of the topic in TABTOPICOAPROVACAO, shared by all visits that use the
    // topic. IncluiFeedback, ExistemNaoLidas and AdicionaTopico expect this one.
    return qryTopicos->active() && !qryTopicos->isEmpty() ? qryTopicos->field(QStringLiteral("CODTOPICO")).asLongLong()
                                                          : 0;
}

qint64 TdmAprovaAgenda::CodigoTopicoAtual() const
{
    // This is the key of the topic's row in TABHISTTOPICO, which belongs to one visit.
    // AlteraStatusTopico, RemoveTopico and Localiza expect this one; passing CODTOPICO instead
    // would hit an unrelated row.
    return qryTopicos->active() && !qryTopicos->isEmpty() ? qryTopicos->field(QStringLiteral("CODIGO")).asLongLong()
                                                          : 0;
}

qint64 TdmAprovaAgenda::CodMensagemAtual() const
{
    return qryHistorico->active() && !qryHistorico->isEmpty()
               ? qryHistorico->field(QStringLiteral("CODIGO")).asLongLong()
               : 0;
}

bool TdmAprovaAgenda::MensagemAtualNaoLida() const
{
    // The first test also protects the field access, as the second runs only when there is a
    // current message. With no message the answer is false.
    return CodMensagemAtual() != 0 && qryHistorico->field(QStringLiteral("MSGLIDA")).asString() == u"N";
}

// Goes from the outside in, because the topics depend on the current visit and the messages on the
// current topic. A code of 0 or one that is not found ends the search there, and the levels
// already found keep their position. A message code without a topic code is therefore ignored.
void TdmAprovaAgenda::Localiza(qint64 codHist, qint64 codigoTopico, qint64 codMensagem)
{
    if (codHist == 0 || !qryAgenda->active() || !qryAgenda->locate(QStringLiteral("CODHIST"), codHist))
        return;
    if (codigoTopico != 0 && qryTopicos->active() && qryTopicos->locate(QStringLiteral("CODIGO"), codigoTopico) &&
        codMensagem != 0 && qryHistorico->active())
        qryHistorico->locate(QStringLiteral("CODIGO"), codMensagem);
}

// Writes the message and the author's mark in one transaction and returns the code of the new
// message, or 0 when a key could not be obtained. Callers must check for 0, because that case
// raises no exception here. Sending the e-mails is a separate step in EnviaEmailsFeedback.
qint64 TdmAprovaAgenda::IncluiFeedback(qint64 CodHist, qint64 CodTop, const QString& Texto)
{
    corvane::db::Transaction transacao(fConexao);
    const std::optional<qint64> codigo =
        dmConexoes->GeraSequencial(QStringLiteral("TABHISTTOPICO"), QStringLiteral("CODIGO"), true);
    if (!codigo)
        return 0;
    // Read once for both columns. Two readings around midnight could join the old date to the new
    // time and put the message a day out of order.
    const QDateTime agora = QDateTime::currentDateTime();
    // The time is rebuilt from hour, minute and second to drop the milliseconds: 14:05:09.730 is
    // stored as 14:05:09. Messages of the same second are then ordered by CODIGO in the queries.
    // ATIVO is not given, so the column's own default applies.
    SqlCommand(fConexao, QStringLiteral("insert into tabhisttopico (CODIGO, CODHIST, CODTOPICO, DATAHIST, HORAHIST, OBS, CODUSU) "
                                        "values (:Codigo, :CodHist, :CodTop, :Data, :Hora, :Obs, :CodUsu)"))
        .bind({{QStringLiteral("Codigo"), *codigo},
               {QStringLiteral("CodHist"), CodHist},
               {QStringLiteral("CodTop"), CodTop},
               {QStringLiteral("Data"), agora.date()},
               {QStringLiteral("Hora"), QTime(agora.time().hour(), agora.time().minute(), agora.time().second())},
               {QStringLiteral("Obs"), Texto},
               {QStringLiteral("CodUsu"), gCodUsuario}})
        .exec();
    const std::optional<qint64> lido =
        dmConexoes->GeraSequencial(QStringLiteral("TABHISTTOPICOLIDO"), QStringLiteral("CODLIDO"), true);
    if (!lido)
        return 0; // rolled back: no message without its author's mark
    // The parameter CodHist holds the code of the new message here, not that of the visit. LIDO is
    // left to the default of its column.
    SqlCommand(fConexao, QStringLiteral("insert into tabhisttopicolido (CODLIDO, CODHISTTOPICO, CODUSU) "
                                        "values (:CodLido, :CodHist, :CodUsu)"))
        .bind({{QStringLiteral("CodLido"), *lido}, {QStringLiteral("CodHist"), *codigo}, {QStringLiteral("CodUsu"), gCodUsuario}})
        .exec();
    transacao.commit();
    return *codigo;
}

// Finds the users linked to the seller of the visit who are active, have an e-mail address and
// have EMAILFEEDBACK set to S. The current user is excluded, as he is the one writing.
// EnviaEmailsFeedback reads the columns by position, so the order of code, name and address must
// stay.
QList<QVariantList> TdmAprovaAgenda::DestinatariosFeedback(qint64 CodHist)
{
    // An unknown visit gives no seller. The comparison with NULL below then matches nobody and the
    // list comes back empty.
    const QVariant vendedor = corvane::db::scalarSql(
        fConexao, QStringLiteral("SELECT CODVENDEDOR FROM TABHISTORICO WHERE CODHIST = :CodHist"),
        {{QStringLiteral("CodHist"), CodHist}});
    return corvane::db::rowsSql(fConexao,
                                QStringLiteral("SELECT B.CODUSU, B.NOMECOMPUSU, B.EMAILRESUMO "
                                               "FROM TABUSUVINC A "
                                               "INNER JOIN TABUSUARIO B ON A.CODUSU = B.CODUSU "
                                               "INNER JOIN TABUSURECURSO C ON B.CODUSU = C.CODUSU "
                                               "WHERE B.ATIVO = 'S' "
                                               "AND A.CODVENDEDOR = :Vendedor "
                                               "AND A.CODUSU <> :CodUsu "
                                               "AND LENGTH(B.EMAILRESUMO) > 0 "
                                               "AND C.RECURSO = 'EMAILFEEDBACK' "
                                               "AND C.VALOR = 'S' "
                                               "ORDER BY A.CODUSU"),
                                {{QStringLiteral("Vendedor"), vendedor}, {QStringLiteral("CodUsu"), gCodUsuario}});
}

QString TdmAprovaAgenda::CorpoEmailFeedback(const QString& NomeDestinatario, const QString& Autor, const QDate& Data,
                                            const QString& Vendedor, const QString& Cliente)
{
    // The names and the closing line with its angle brackets go through TextoHtml, while the fixed
    // line breaks are joined as they are, since they must remain tags. An invalid date gives an
    // empty text after Data.
    return QStringLiteral("Prezado(a) ") + TextoHtml(NomeDestinatario) + QStringLiteral(",") + QStringLiteral("<br><br>") +
           QStringLiteral("Uma nova mensagem foi enviada no controle de aprovação de agendamentos e necessita de sua "
                          "atenção.") +
           QStringLiteral("<br><br>") + QStringLiteral("Mensagem enviada por: ") + TextoHtml(Autor) +
           QStringLiteral("<br><br>") + QStringLiteral("Dados do agendamento:") + QStringLiteral("<br>") +
           QStringLiteral("Data: ") + Data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - Vendedor: ") +
           TextoHtml(Vendedor) + QStringLiteral("<br>") + QStringLiteral("Cliente: ") + TextoHtml(Cliente) +
           QStringLiteral("<br><br>") +
           QStringLiteral("Essa informação só estará disponível a todos após a sincronização do sistema.") +
           QStringLiteral("<br><br><br>") +
           TextoHtml(QStringLiteral("<<<<<<< ESTA É UMA MENSAGEM AUTOMÁTICA. FAVOR NÃO RESPONDER >>>>>>>"));
}

// Puts one e-mail per recipient through the queue, so a failure for one does not stop the others.
// Destinatarios counts everyone tried, including those with an invalid address, and Falhas lists
// the ones not reached. The user gets a single message at the end.
TResultadoEmails TdmAprovaAgenda::EnviaEmailsFeedback(qint64 CodHist, const std::function<void(int, int)>& Progresso)
{
    TResultadoEmails resultado;
    const QList<QVariantList> destinatarios = DestinatariosFeedback(CodHist);
    // With nobody to notify, the method ends without a message and returns the empty result.
    if (destinatarios.isEmpty())
        return resultado;
    // The left joins still return the visit when its seller or client is not found, and the e-mail
    // then goes out with that name blank.
    const QList<QVariantList> visita = corvane::db::rowsSql(
        fConexao,
        QStringLiteral("SELECT A.DATA, E.NOMEVENDEDOR, D.NOMECLI FROM TABHISTORICO A "
                       "LEFT JOIN TABVENDEDORES E ON E.CODVENDEDOR = A.CODVENDEDOR "
                       "LEFT JOIN TABCLIENTE D ON D.CODCLI = A.CODCLI WHERE A.CODHIST = :CodHist"),
        {{QStringLiteral("CodHist"), CodHist}});
    const QString autor = corvane::db::scalarSql(fConexao,
                                                 QStringLiteral("SELECT NOMECOMPUSU FROM TABUSUARIO WHERE CODUSU = :CodUsu"),
                                                 {{QStringLiteral("CodUsu"), gCodUsuario}})
                              .toString();
    const QDate data = visita.isEmpty() ? QDate() : visita[0][0].toDate();
    const QString vendedor = visita.isEmpty() ? QString() : visita[0][1].toString();
    const QString cliente = visita.isEmpty() ? QString() : visita[0][2].toString();

    TdmEnviaEmail fila(nullptr, fConexao);
    const int total = int(destinatarios.size());
    for (int i = 0; i < total; ++i) {
        // Called before the work on each recipient and counted from 1: three recipients give (1,
        // 3), (2, 3) and (3, 3). The callback may be empty, and calling an empty std::function
        // would throw.
        if (Progresso)
            Progresso(i + 1, total);
        const QString nome = destinatarios[i][1].toString();
        const QString endereco = destinatarios[i][2].toString().trimmed();
        ++resultado.Destinatarios;
        if (!ValidaEmail(endereco)) {
            // Uses the name in the list of failures, or the address when the user has no name, so
            // the entry is not left blank.
            resultado.Falhas << (nome.isEmpty() ? endereco : nome);
            continue;
        }
        bool enviado = false;
        // Only Abort is handled per recipient. Any other exception leaves the loop, and the
        // remaining recipients are not tried.
        try {
            const int id = fila.NovoEmail(0, QStringLiteral("[Corvane] Novo feedback enviado"), QString(),
                                          CorpoEmailFeedback(nome, autor, data, vendedor, cliente));
            fila.AdicionarDestinatario(id, nome, endereco, QStringLiteral("P"));
            enviado = fila.EnviarEmail(id, mmTextHTML, 0, true);
        } catch (const corvane::db::Abort&) {
            enviado = false; // no key for the queue: the drawer has said why
        }
        if (!enviado)
            resultado.Falhas << (nome.isEmpty() ? endereco : nome);
    }
    if (resultado.Enviados())
        Informa(QStringLiteral("E-mails enviados com sucesso!"));
    else
        Aviso(QStringLiteral("Não foi possível enviar o e-mail para: ") + resultado.Falhas.join(QStringLiteral(", ")) +
              QStringLiteral("."));
    return resultado;
}

// Keeps one mark per user and message: it looks for the user's mark, changes it if there is one
// and inserts it otherwise. Marking message 40 as read and then unread inserts a row with LIDO = 1
// and sets the same row to 0. marcaNaoLidasLidas may call this while AlteraStatusAgendamento or
// AlteraStatusTopico has its own transaction open, so the two are then nested.
void TdmAprovaAgenda::marcaLido(qint64 codMensagem, int lido)
{
    corvane::db::Transaction transacao(fConexao);
    // the message row serialises two marks of one user written at once
    corvane::db::scalarSql(fConexao, QStringLiteral("SELECT CODIGO FROM TABHISTTOPICO WHERE CODIGO = :Codigo FOR UPDATE"),
                           {{QStringLiteral("Codigo"), codMensagem}});
    // CodHist again stands for the code of the message, the value of CODHISTTOPICO.
    const QVariantHash valores{{QStringLiteral("CodHist"), codMensagem},
                               {QStringLiteral("CodUsu"), gCodUsuario},
                               {QStringLiteral("Lido"), lido}};
    const QVariant marca = corvane::db::scalarSql(fConexao,
                                                  QStringLiteral("select CODHISTTOPICO from tabhisttopicolido "
                                                                 "where CODHISTTOPICO = :CodHist and CODUSU = :CodUsu"),
                                                  valores);
    // Only the existence of the row matters. Its LIDO may be 0 or 1 and is overwritten either way.
    if (marca.isValid()) {
        corvane::db::execSql(fConexao,
                             QStringLiteral("update tabhisttopicolido set LIDO = :Lido "
                                            "where CODHISTTOPICO = :CodHist and CODUSU = :CodUsu"),
                             valores);
    } else {
        const std::optional<qint64> chave =
            dmConexoes->GeraSequencial(QStringLiteral("TABHISTTOPICOLIDO"), QStringLiteral("CODLIDO"), true);
        // Throws instead of returning, so a calling status change is abandoned too and does not go
        // on with part of the messages marked.
        if (!chave)
            throw corvane::db::Abort();
        QVariantHash comChave = valores;
        comChave.insert(QStringLiteral("CodLido"), *chave);
        corvane::db::execSql(fConexao,
                             QStringLiteral("insert into tabhisttopicolido (CODLIDO, CODHISTTOPICO, CODUSU, LIDO) "
                                            "values (:CodLido, :CodHist, :CodUsu, :Lido)"),
                             comChave);
    }
    transacao.commit();
}

void TdmAprovaAgenda::MarcaLido(qint64 CodMensagem, int Lido)
{
    // Reduces every value other than 0 to 1. The queries test LIDO = 1, so a stored 2 or -1 would
    // count as unread.
    marcaLido(CodMensagem, Lido ? 1 : 0);
}

// Returns true only when the mark was changed. An unknown message gives false silently, while a
// message of the user's own or one of an approved visit gives false with an explanation.
bool TdmAprovaAgenda::MarcaNaoLido(qint64 CodMensagem)
{
    const QList<QVariantList> linha =
        corvane::db::rowsSql(fConexao,
                             QStringLiteral("SELECT T.CODUSU, H.APROVADO FROM TABHISTTOPICO T "
                                            "INNER JOIN TABHISTORICO H ON H.CODHIST = T.CODHIST WHERE T.CODIGO = :Codigo"),
                             {{QStringLiteral("Codigo"), CodMensagem}});
    if (linha.isEmpty())
        return false;
    if (linha[0][0].toLongLong() == gCodUsuario) {
        Informa(QStringLiteral("Não é possível alterar o status da mensagem criada pelo seu usuário.") + QChar(13) +
                QStringLiteral("Operação cancelada."));
        return false;
    }
    // This is the status of the visit, not of the topic the message belongs to, so an approved
    // topic in a pending visit does not block the change.
    if (linha[0][1].toString() == u"A") {
        Informa(QStringLiteral("Não é possível alterar o status de uma mensagem de um agendamento aprovado.") + QChar(13) +
                QStringLiteral("Operação cancelada."));
        return false;
    }
    // The row stays with LIDO = 0 instead of being deleted, so the message still has a mark and
    // remains visible in qryHistorico.
    marcaLido(CodMensagem, 0);
    return true;
}

// Tells whether the visit has an active message unread for the current user. CodTop narrows it to
// one topic by its CODTOPICO, and 0 stands for the whole visit. It selects the same messages as
// marcaNaoLidasLidas, so a change to the condition belongs in both.
bool TdmAprovaAgenda::ExistemNaoLidas(qint64 CodHist, qint64 CodTop)
{
    QString sql = QStringLiteral("SELECT F.CODIGO FROM TABHISTTOPICO F WHERE F.CODHIST = :CodHist "
                                 "AND F.DATAHIST IS NOT NULL AND F.ATIVO = 1 AND ") +
                  naoLida(gCodUsuario);
    QVariantHash valores{{QStringLiteral("CodHist"), CodHist}};
    if (CodTop != 0) {
        sql += QStringLiteral(" AND F.CODTOPICO = :CodTop");
        valores.insert(QStringLiteral("CodTop"), CodTop);
    }
    return corvane::db::scalarSql(fConexao, sql + QStringLiteral(" LIMIT 1"), valores).isValid();
}

void TdmAprovaAgenda::marcaNaoLidasLidas(qint64 codHist, qint64 codTop)
{
    QString sql = QStringLiteral("SELECT F.CODIGO FROM TABHISTTOPICO F WHERE F.CODHIST = :CodHist "
                                 "AND F.DATAHIST IS NOT NULL AND F.ATIVO = 1 AND ") +
                  naoLida(gCodUsuario);
    QVariantHash valores{{QStringLiteral("CodHist"), codHist}};
    if (codTop != 0) {
        sql += QStringLiteral(" AND F.CODTOPICO = :CodTop");
        valores.insert(QStringLiteral("CodTop"), codTop);
    }
    // The whole list is read before the first mark is written, so the marks cannot change the
    // selection while it is being walked. Each marcaLido locks its message row, and the order by
    // CODIGO makes two runs over the same visit take those locks in the same sequence.
    for (const QVariantList& m : corvane::db::rowsSql(fConexao, sql + QStringLiteral(" ORDER BY F.CODIGO"), valores))
        marcaLido(m[0].toLongLong(), 1);
}

// Sets the status of the visit alone; its topics keep theirs. The status and the right are checked
// before the transaction starts, and the marks and the new status are committed together, so a
// failed mark leaves the visit unchanged.
void TdmAprovaAgenda::AlteraStatusAgendamento(const QString& Status, qint64 CodHist, bool MarcaLidas)
{
    statusValido(Status);
    exigeAprovador();
    corvane::db::Transaction transacao(fConexao);
    // The 0 takes in the messages of all topics, since the decision covers the whole visit.
    if (MarcaLidas)
        marcaNaoLidasLidas(CodHist, 0);
    corvane::db::execSql(fConexao, QStringLiteral("update tabhistorico set APROVADO = :Status where CODHIST = :CodHist"),
                         {{QStringLiteral("Status"), Status}, {QStringLiteral("CodHist"), CodHist}});
    transacao.commit();
}

// Changes one topic and, depending on the result, the visit as well. N can take the visit to N if
// the user agrees, A approves the visit once no active topic is left without approval, and P does
// not touch the visit. CodigoTopico is the key of the topic's row, not its CODTOPICO.
void TdmAprovaAgenda::AlteraStatusTopico(const QString& Status, qint64 CodigoTopico, bool MarcaLidas)
{
    statusValido(Status);
    exigeAprovador();
    // DATAHIST IS NULL makes sure the code belongs to a topic; the code of a message finds nothing
    // and the method returns without a change. The columns are read by position below.
    const QList<QVariantList> linha = corvane::db::rowsSql(
        fConexao,
        QStringLiteral("SELECT T.CODHIST, T.CODTOPICO, P.NOMETOPICO, H.APROVADO, C.NOMECLI FROM TABHISTTOPICO T "
                       "INNER JOIN TABHISTORICO H ON H.CODHIST = T.CODHIST "
                       "LEFT JOIN TABCLIENTE C ON C.CODCLI = H.CODCLI "
                       "LEFT JOIN TABTOPICOAPROVACAO P ON P.CODTOPICO = T.CODTOPICO "
                       "WHERE T.CODIGO = :Codigo AND T.DATAHIST IS NULL"),
        {{QStringLiteral("Codigo"), CodigoTopico}});
    if (linha.isEmpty())
        return;
    const qint64 codHist = linha[0][0].toLongLong();
    const qint64 codTop = linha[0][1].toLongLong();
    const QString nomeTopico = linha[0][2].toString();
    const QString statusVisita = linha[0][3].toString();
    const QString nomeCli = linha[0][4].toString();

    // asked before anything is written
    const bool visitaNaoAprovada =
        Status == u"N" && (statusVisita == u"A" || statusVisita == u"P") &&
        Confirma(QStringLiteral("Deseja alterar também o status do agendamento para \"Não Aprovado\"?"));

    bool aprovouVisita = false;
    {
        corvane::db::Transaction transacao(fConexao);
        if (MarcaLidas)
            marcaNaoLidasLidas(codHist, codTop);
        // The parameter CodTop carries the key of the topic's row here, while codTop above is its
        // CODTOPICO.
        corvane::db::execSql(fConexao, QStringLiteral("update tabhisttopico set APROVADO = :Status where CODIGO = :CodTop"),
                             {{QStringLiteral("Status"), Status}, {QStringLiteral("CodTop"), CodigoTopico}});
        const QString sqlVisita = QStringLiteral("update tabhistorico set APROVADO = :Status where CODHIST = :CodHist");
        if (visitaNaoAprovada) {
            corvane::db::execSql(fConexao, sqlVisita,
                                 {{QStringLiteral("Status"), QStringLiteral("N")}, {QStringLiteral("CodHist"), codHist}});
        } else if (Status == u"A" && statusVisita != u"A") {
            // Runs after the update in the same transaction, so it already sees the new status of
            // this topic. With topics A and P, approving the second leaves none and the visit is
            // approved; a third with a NULL status still holds it back, which a plain <> 'A' would
            // miss, as a comparison with NULL is not true.
            const bool pendente =
                corvane::db::scalarSql(fConexao,
                                       QStringLiteral("SELECT CODIGO FROM TABHISTTOPICO WHERE CODHIST = :CodHist "
                                                      "AND DATAHIST IS NULL AND ATIVO = 1 "
                                                      "AND (APROVADO IS NULL OR APROVADO <> 'A') LIMIT 1"),
                                       {{QStringLiteral("CodHist"), codHist}})
                    .isValid();
            if (!pendente) {
                corvane::db::execSql(fConexao, sqlVisita,
                                     {{QStringLiteral("Status"), QStringLiteral("A")}, {QStringLiteral("CodHist"), codHist}});
                aprovouVisita = true;
            }
        }
        transacao.commit();
    }
    // Shown after the commit, so the user is told only about changes that are stored, and no
    // transaction waits for the message to be closed.
    if (visitaNaoAprovada)
        Informa(QStringLiteral("O agendamento ") + QString::number(codHist) + QStringLiteral(" do cliente ") + nomeCli +
                QStringLiteral(" também teve o status alterado para \"Não Aprovado\" devido à") +
                QStringLiteral(" alteração do status do tópico ") + nomeTopico + QStringLiteral("."));
    else if (aprovouVisita)
        Informa(QStringLiteral("O agendamento ") + QString::number(codHist) + QStringLiteral(" do cliente ") + nomeCli +
                QStringLiteral(" será automaticamente aprovado pois todos os seus tópicos foram aprovados."));
}

// Adds an active topic to the visit as pending. Returns false if the topic is not active, is
// already on the visit or gets no key, and true once the row is written.
bool TdmAprovaAgenda::AdicionaTopico(qint64 CodHist, qint64 CodTop)
{
    exigeAprovador();
    const QVariant nome = corvane::db::scalarSql(
        fConexao, QStringLiteral("SELECT NOMETOPICO FROM TABTOPICOAPROVACAO WHERE CODTOPICO = :CodTop AND ATIVO = 1"),
        {{QStringLiteral("CodTop"), CodTop}});
    if (!nome.isValid()) {
        Informa(QStringLiteral("Não existem Tópicos de Aprovação cadastrados. Operação cancelada."));
        return false;
    }
    // Only active topic rows count as duplicates, so a topic taken off by RemoveTopico, which sets
    // ATIVO to 0, can be added again. Messages on the same topic are left out by DATAHIST.
    const QVariant existente = corvane::db::scalarSql(fConexao,
                                                      QStringLiteral("select a.NOMETOPICO "
                                                                     "from tabtopicoaprovacao a "
                                                                     "inner join tabhisttopico b on a.CODTOPICO = b.CODTOPICO "
                                                                     "where b.CODHIST = :CodHist and b.CODTOPICO = :CodTop "
                                                                     "and b.ATIVO = 1 and b.DATAHIST is null"),
                                                      {{QStringLiteral("CodHist"), CodHist}, {QStringLiteral("CodTop"), CodTop}});
    if (existente.isValid()) {
        Informa(informacaoDuplicado(existente.toString()));
        return false;
    }
    const std::optional<qint64> codigo =
        dmConexoes->GeraSequencial(QStringLiteral("TABHISTTOPICO"), QStringLiteral("CODIGO"), true);
    if (!codigo)
        return false;
    try {
        corvane::db::execSql(fConexao,
                             QStringLiteral("INSERT INTO TABHISTTOPICO (CODIGO, CODHIST, CODTOPICO, CODUSU, APROVADO) "
                                            "VALUES (:Codigo, :CodHist, :CodTop, :CodUsu, 'P')"),
                             {{QStringLiteral("Codigo"), *codigo},
                              {QStringLiteral("CodHist"), CodHist},
                              {QStringLiteral("CodTop"), CodTop},
                              {QStringLiteral("CodUsu"), gCodUsuario}});
    } catch (const corvane::db::DbError& e) {
        // another approver added it since the check
        if (e.code() != corvane::db::kErrDuplicateKey || !e.serverText().contains(u"UX_TABHISTTOPICO_TOPICOATIVO"))
            throw;
        // Uses the name read at the start, since the earlier check for a duplicate found no row
        // and has no name to offer.
        Informa(informacaoDuplicado(nome.toString()));
        return false;
    }
    return true;
}

bool TdmAprovaAgenda::RemoveTopico(qint64 CodigoTopico)
{
    exigeAprovador();
    // Looks for messages with the same visit and topic as the row to be removed. There is no test
    // of ATIVO, so an inactive message also prevents the removal.
    const bool comMensagens =
        corvane::db::scalarSql(fConexao,
                               QStringLiteral("SELECT M.CODIGO FROM TABHISTTOPICO T "
                                              "INNER JOIN TABHISTTOPICO M ON M.CODHIST = T.CODHIST "
                                              "AND M.CODTOPICO = T.CODTOPICO AND M.DATAHIST IS NOT NULL "
                                              "WHERE T.CODIGO = :Codigo LIMIT 1"),
                               {{QStringLiteral("Codigo"), CodigoTopico}})
            .isValid();
    if (comMensagens) {
        Informa(QStringLiteral("Não é possível excluir um Tópico que possui feedbacks associados."));
        return false;
    }
    // The row is only deactivated, and the queries for active topics then pass over it. The result
    // is true if the update reports at least one row, so an unknown code gives false.
    return corvane::db::execSql(fConexao, QStringLiteral("update tabhisttopico set ATIVO = 0 where CODIGO = :Codigo"),
                                {{QStringLiteral("Codigo"), CodigoTopico}}) > 0;
}

// Tells whether the current user has an unread message on any visit he may see, without a limit of
// dates. Needs no TdmAprovaAgenda, as it runs on the shared connection. Users without
// AVISANOVOFEEDBACK set to S get false before any search for messages.
bool MensagemPendente()
{
    if (ValorRecursoUsuario(Recursos::AVISANOVOFEEDBACK.nome()) != u"S")
        return false;
    QString sql = QStringLiteral("select A.CODHIST from tabhistorico A "
                                 "inner join tabhisttopico F ON (A.CODHIST = F.CODHIST) and (F.DATAHIST IS NOT NULL) "
                                 "inner join tabtipocontato C ON A.CODTPVISITA = C.CODIGO "
                                 "inner join tabvendedores E ON A.CODVENDEDOR = E.CODVENDEDOR "
                                 "where C.CATEGORIA in ('P', 'V', 'C') "
                                 "and A.BAIXA = 1 and A.POS = 0 and F.ATIVO = 1 and ") +
                  naoLida(gCodUsuario);
    // Administrators search the visits of all sellers, other users only those of the sellers
    // V_VENDEDORES gives them.
    if (!gAdministrador)
        sql += QStringLiteral(" and E.CODVENDEDOR IN (SELECT VV.CODVENDEDOR FROM V_VENDEDORES VV WHERE VV.CODUSU = :CodUsu)");
    sql += QStringLiteral(" limit 1");
    QVariantHash valores;
    // Bound under the same condition that adds the placeholder, so the values always match the
    // text of the query. The limit has to be joined after that condition for the SQL to stay
    // valid.
    if (!gAdministrador)
        valores.insert(QStringLiteral("CodUsu"), gCodUsuario);
    return corvane::db::scalarSql(dmConexoes->MyConnection1(), sql, valores).isValid();
}

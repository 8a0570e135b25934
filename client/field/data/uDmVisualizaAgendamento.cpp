/*
 * Reads one visit for display, together with the visits tied to it by rescheduling. Abre puts the
 * summary query on a visit, and the other methods answer from that open row, so until it has found
 * one they return false, an empty text or a state that shows nothing. CarregaRelacionados follows
 * the links with a second query that is reopened for each step and copies what it finds into a
 * memory table. That table is the master of the detail query, so the details follow its current
 * row.
 */
#include "uDmVisualizaAgendamento.h"

#include "MemTable.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Statement.h"
#include "uDMConexoes.h"
#include "uDmAgenda.h"

#include <QQueue>
#include <QSet>
#include <QTime>

using corvane::db::Query;

namespace {

// REAGENDADO and CODHISTAGE are read with the displayed columns because the walk in
// CarregaRelacionados decides from them where to go next.
const QString kCamposChave = QStringLiteral("CODHIST, DATAHISTORICO, HORA_INI, HORA_FIM, TIPOCONTATO, REAGENDADO, CODHISTAGE");

// Only the word True counts, whatever its case and outer blanks: " true " gives true, while "1"
// and an empty text give false.
bool verdadeiro(const QString& valor)
{
    return valor.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Without a valid connection the one of dmConexoes is taken, so that module must exist by then.
// EstadoAprovacao reads its settings from dmConexoes whichever connection was given.
TdmVisualizaAgendamento::TdmVisualizaAgendamento(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner), fConexao(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    setObjectName(QStringLiteral("dmVisualizaAgendamento"));
    // A null parameter switches its own condition off. With both null the query would return the
    // whole view, so at least one has to be bound before opening.
    qryResumo = NovaConsulta(
        this, fConexao, "qryResumo",
        QStringLiteral("SELECT NOMECLI, EMAILCOBCLI, MUNICCOBCLI, FONECOBCLI, CELCOBCLI, NOMEPROP, CIDADEPROP, "
                       "PROPRIEDADE, CODHIST, DATAHISTORICO, HISTORICO, HORA_INI, HORA_FIM, OBSPOSVISITA, DESMOT, "
                       "BAIXA, DESCBAIXA, NOMEVENDEDOR, DESDEP, TIPOCONTATO, REAGENDADO, CODHISTAGE, STARESUMO, "
                       "STATUSTMKT, DESMOTPERDA, VLR_FATURAMENTO, TELEMARKETING, OBS_TELEMARKETING, CATCONTATO, "
                       "CODROTA, APROVADO "
                       "FROM V_VISITA_CLIENTES "
                       "WHERE ( (:CODHIST IS NULL) OR (CODHIST = :CODHIST) ) "
                       "AND ( (:CODHISTAGE IS NULL) OR (CODHISTAGE = :CODHISTAGE) )"));
    qryResumo->setReadOnly(true);
    qryResumo->declareField(QStringLiteral("VLR_FATURAMENTO")).setDisplayFormat(QStringLiteral("R$ ###,###,##0.00"));

    // &CAMPO is replaced by a condition before each opening, which lets this one query follow the
    // links in both directions.
    qryRelacionados = NovaConsulta(this, fConexao, "qryRelacionados",
                                   QStringLiteral("SELECT ") + kCamposChave +
                                       QStringLiteral(" FROM V_VISITA_CLIENTES WHERE &CAMPO ORDER BY CODHIST"));
    qryRelacionados->setReadOnly(true);

    // The order of these fields is the order of the values that adicionaRelacionado appends; a
    // change here needs the same change there.
    cdsRelacionados = new corvane::db::MemTable(this);
    cdsRelacionados->setObjectName(QStringLiteral("cdsRelacionados"));
    cdsRelacionados->addField(QStringLiteral("CODHIST"), QMetaType::LongLong).setDisplayLabel(QStringLiteral("Código"));
    cdsRelacionados->addField(QStringLiteral("DATAHISTORICO"), QMetaType::QDate).setDisplayLabel(QStringLiteral("Data"));
    cdsRelacionados->addField(QStringLiteral("HORA_INI"), QMetaType::QTime).setDisplayLabel(QStringLiteral("Hora Início"));
    cdsRelacionados->addField(QStringLiteral("HORA_FIM"), QMetaType::QTime).setDisplayLabel(QStringLiteral("Hora Término"));
    // The 27 is repeated in adicionaRelacionado, which cuts the text to this length before
    // appending it.
    cdsRelacionados->addField(QStringLiteral("TIPOCONTATO"), QMetaType::QString, 27)
        .setDisplayLabel(QStringLiteral("Tipo de Visita"));
    cdsRelacionados->addField(QStringLiteral("REAGENDADO"), QMetaType::Int).setVisible(false);
    cdsRelacionados->addField(QStringLiteral("CODHISTAGE"), QMetaType::LongLong).setVisible(false);

    qryDetalhes = NovaConsulta(
        this, fConexao, "qryDetalhes",
        QStringLiteral("SELECT NOMEVENDEDOR, HISTORICO, OBSPOSVISITA, DESMOT, BAIXA, DESCBAIXA, DESDEP, REAGENDADO, "
                       "CODHISTAGE, STARESUMO, STATUSTMKT, DESMOTPERDA, VLR_FATURAMENTO, TELEMARKETING, "
                       "OBS_TELEMARKETING, CATCONTATO FROM V_VISITA_CLIENTES WHERE CODHIST = :CODHIST"));
    qryDetalhes->setReadOnly(true);
    // Nothing in this class binds the :CODHIST of qryDetalhes; its value comes through this link
    // from the current row of the list.
    qryDetalhes->setMaster(cdsRelacionados);
}

TdmVisualizaAgendamento::~TdmVisualizaAgendamento() = default;

// Can be called again for another visit, since the query is closed before it is bound anew. The
// code is kept even when no row is found, so CodHist() alone does not prove that the visit exists;
// Encontrado does.
void TdmVisualizaAgendamento::Abre(qint64 CodHist)
{
    fCodHist = CodHist;
    qryResumo->close();
    qryResumo->param(QStringLiteral("CODHIST")).setValue(CodHist);
    // Null turns the second condition off, leaving the selection to CODHIST alone.
    qryResumo->param(QStringLiteral("CODHISTAGE")).setValue(QVariant());
    qryResumo->open();
}

// The active test comes first, so a call before Abre gives false without asking a closed query for
// its rows.
bool TdmVisualizaAgendamento::Encontrado() const
{
    return qryResumo->active() && !qryResumo->isEmpty();
}

bool TdmVisualizaAgendamento::PossuiRelacionados() const
{
    if (!Encontrado())
        return false;
    return qryResumo->field(QStringLiteral("CODHISTAGE")).asLongLong() >= 1 ||
           qryResumo->field(QStringLiteral("REAGENDADO")).asInt() == 1;
}

// Copies the row on which qryRelacionados stands, so it must run before the caller moves on or
// closes the query.
void TdmVisualizaAgendamento::adicionaRelacionado()
{
    // times arrive as the server's text
    const auto hora = [this](const char* campo) {
        // A null or a real time passes unchanged. A text is cut to its first eight characters, so
        // "08:30:00.000" becomes 08:30:00; one that does not fit the format gives an invalid time.
        const QVariant v = qryRelacionados->field(QString::fromLatin1(campo)).value();
        if (v.isNull() || v.typeId() == QMetaType::QTime)
            return v;
        return QVariant(QTime::fromString(v.toString().left(8), QStringLiteral("HH:mm:ss")));
    };
    cdsRelacionados->appendRecord({qryRelacionados->field(QStringLiteral("CODHIST")).value(),
                                   qryRelacionados->field(QStringLiteral("DATAHISTORICO")).value(),
                                   hora("HORA_INI"),
                                   hora("HORA_FIM"),
                                   qryRelacionados->field(QStringLiteral("TIPOCONTATO")).asString().left(27),
                                   qryRelacionados->field(QStringLiteral("REAGENDADO")).value(),
                                   qryRelacionados->field(QStringLiteral("CODHISTAGE")).value()});
}

// Rebuilds the list from nothing at each call. The detail query is closed first and reopened after
// the sort, so it is not open while the rows of its master change. When no visit was found the
// list stays open and empty and the details stay closed.
void TdmVisualizaAgendamento::CarregaRelacionados()
{
    qryDetalhes->close();
    cdsRelacionados->close();
    cdsRelacionados->open();
    cdsRelacionados->emptyTable();
    if (!Encontrado())
        return;

    // a walk over the links in both directions; a visit met again is not followed again
    struct No {
        // The values are copied because qryRelacionados has been closed and reopened for other
        // visits by the time a queued one is handled.
        qint64 codHist;
        int reagendado;
        qint64 codHistAge;
    };
    // The starting visit counts as seen from the outset, so a link back to it never adds it to its
    // own list.
    QSet<qint64> vistos{fCodHist};
    QQueue<No> fila;
    fila.enqueue({fCodHist, qryResumo->field(QStringLiteral("REAGENDADO")).asInt(),
                  qryResumo->field(QStringLiteral("CODHISTAGE")).asLongLong()});
    // Lists and queues the unseen visits that match one condition. The macro is set before the
    // parameter because :CodHist occurs only in the text that the macro brings in.
    const auto segue = [&](const QString& condicao, qint64 valor) {
        qryRelacionados->close();
        qryRelacionados->macro(QStringLiteral("CAMPO")).setValue(condicao);
        qryRelacionados->param(QStringLiteral("CodHist")).setValue(valor);
        qryRelacionados->open();
        for (qryRelacionados->first(); !qryRelacionados->eof(); qryRelacionados->next()) {
            const qint64 codigo = qryRelacionados->field(QStringLiteral("CODHIST")).asLongLong();
            if (vistos.contains(codigo))
                continue;
            // Marked when found, not when dequeued; otherwise a visit reached by two links could
            // be listed twice.
            vistos.insert(codigo);
            adicionaRelacionado();
            fila.enqueue({codigo, qryRelacionados->field(QStringLiteral("REAGENDADO")).asInt(),
                          qryRelacionados->field(QStringLiteral("CODHISTAGE")).asLongLong()});
        }
        qryRelacionados->close();
    };
    // Example: 10 was replaced by 11 and 11 by 12. Starting at 11, the first query finds 12 and
    // the second finds 10. From 12 and from 10 the links lead back to 11, already seen, so the
    // queue runs empty with 12 and 10 listed.
    while (!fila.isEmpty()) {
        const No no = fila.dequeue();
        if (no.reagendado > 0)
            segue(QStringLiteral("CODHISTAGE = :CodHist"), no.codHist); // the visits that replaced it
        if (no.codHistAge > 0)
            segue(QStringLiteral("CODHIST = :CodHist"), no.codHistAge); // the visit it replaced
    }
    // The walk adds rows in the order it meets them, so the date order is made only at the end.
    cdsRelacionados->sortBy(QStringLiteral("DATAHISTORICO"), Qt::DescendingOrder);
    qryDetalhes->open();
}

// Needs both BAIXA 1 and the category exactly "T"; the comparison is case-sensitive.
bool TdmVisualizaAgendamento::MostraTelemarketing() const
{
    return Encontrado() && qryResumo->field(QStringLiteral("BAIXA")).asInt() == 1 &&
           qryResumo->field(QStringLiteral("CATCONTATO")).asString() == u"T";
}

bool TdmVisualizaAgendamento::TelemarketingPositivo() const
{
    return MostraTelemarketing() && qryResumo->field(QStringLiteral("TELEMARKETING")).asInt() == 1;
}

// Joins the pieces with two carriage returns: notes, then the parts and services of a positive
// contact, then the telemarketing notes. For a negative contact the middle piece and its break are
// left out. Outside telemarketing the notes are returned alone.
QString TdmVisualizaAgendamento::ObservacaoComposta()
{
    if (!Encontrado())
        return {};
    QString texto = qryResumo->field(QStringLiteral("OBSPOSVISITA")).asString();
    if (!MostraTelemarketing())
        return texto;
    const QString quebra = QStringLiteral("\r\r");
    if (TelemarketingPositivo()) {
        // The shared agenda module is used when there is one; otherwise a temporary one on the
        // same connection serves this call.
        if (dmAgenda) {
            texto += quebra + dmAgenda->InformacoesTelemarketing(fCodHist);
        } else {
            TdmAgenda agenda(nullptr, fConexao);
            texto += quebra + agenda.InformacoesTelemarketing(fCodHist);
        }
    }
    return texto + quebra + qryResumo->field(QStringLiteral("OBS_TELEMARKETING")).asString();
}

QString TdmVisualizaAgendamento::NomeRota()
{
    if (!Encontrado() || qryResumo->field(QStringLiteral("CODROTA")).isNull())
        return {};
    return corvane::db::scalarSql(fConexao, QStringLiteral("select NOMEROTA from tabrotas where CODROTA = :CodRota"),
                                  {{QStringLiteral("CodRota"), qryResumo->field(QStringLiteral("CODROTA")).value()}})
        .toString();
}

// The default state, with nothing visible, is returned unless the setting is on, the category is
// P, V or C and the situation is "Baixada" or "Reagendado". A value of APROVADO other than "A" and
// "N" counts as pending. Example: category V, "Baixada", APROVADO "N" and Tag 0 give "Não
// Aprovado" in red with the history button; another Tag hides the button.
TEstadoAprovacaoVisita TdmVisualizaAgendamento::EstadoAprovacao(int Tag)
{
    TEstadoAprovacaoVisita estado;
    if (!Encontrado() || !verdadeiro(dmConexoes->DefineConfiguracao(Configuracoes::CONTROLAAPROVAVISITA)))
        return estado;
    const QString categoria = qryResumo->field(QStringLiteral("CATCONTATO")).asString();
    const QString situacao = qryResumo->field(QStringLiteral("STARESUMO")).asString();
    if ((categoria != u"P" && categoria != u"V" && categoria != u"C") ||
        (situacao != u"Baixada" && situacao != u"Reagendado"))
        return estado;
    const QString aprovado = qryResumo->field(QStringLiteral("APROVADO")).asString();
    estado.Visivel = true;
    if (aprovado == u"A") {
        estado.Texto = QStringLiteral("Aprovado");
        estado.Verde = true;
    } else if (aprovado == u"N") {
        estado.Texto = QStringLiteral("Não Aprovado");
    } else {
        estado.Texto = QStringLiteral("Aprovação Pendente");
    }
    estado.BotaoAprova = Tag == 0;
    return estado;
}

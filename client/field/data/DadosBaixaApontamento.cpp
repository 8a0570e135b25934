/*
 * Closes a customer visit and, when asked, creates the next one, backed by the queries that feed
 * the screen. Carrega comes first: it opens the visit, and CodCli, NovaData, Valida and Grava all
 * work from that row and from the interval set by CarregaPrazoReagendamento. Valida is a separate
 * step that Grava does not repeat, so the caller runs it beforehand. Grava wraps escreve in one
 * transaction on the agenda module's connection, and an exception leaving escreve undoes the whole
 * result. The e-mail is only queued there; EnviaEmailFila sends it in a separate call.
 */
#include "DadosBaixaApontamento.h"

#include "Abort.h"
#include "BloqueioClienteEfetivo.h"
#include "DadosNovoApontamento.h"
#include "FuncoesEmail.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"
#include "uDmAgenda.h"
#include "uDmEnviaEmail.h"
#include "uDmLancaIndice.h"

using corvane::db::Dataset;
using corvane::db::Query;

namespace {

// One test of "chosen" for the keys that come from the form: 0 and negative numbers count as
// nothing selected, so both are refused by the checks and stored as no value.
bool escolhido(const QVariant& chave)
{
    return VariantParaInteiro(chave) > 0;
}

// Turns an unchosen key into a null parameter. The UPDATE in escreve relies on this: IFNULL(:DEP,
// CODDEP) keeps the stored department when the form sends 0, whereas a literal 0 would overwrite
// it.
QVariant chaveOuNulo(const QVariant& chave)
{
    return escolhido(chave) ? QVariant(VariantParaInteiro(chave)) : QVariant();
}

// A setting's text as a Boolean: "True" in any case or a number other than 0.
bool ligado(const QString& texto)
{
    // toInt reports through ok whether the whole text was a number, so "1" and "-1" are on, "0" is
    // off, and a word other than "True" is off because ok stays false.
    const QString s = texto.trimmed();
    bool ok = false;
    const int n = s.toInt(&ok);
    return s.compare(u"True", Qt::CaseInsensitive) == 0 || (ok && n != 0);
}

// Database text goes through TextoHtml before it enters the HTML body, so a "<" or "&" in a
// customer's name is not read as markup.
QString br(const QVariant& v)
{
    return TextoHtml(v.toString());
}

// A null or unreadable date gives an empty text, since an invalid QDate formats to nothing; the
// mail then shows the label alone.
QString dataBr(const QVariant& v)
{
    return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString horaBr(const QVariant& v)
{
    return v.toTime().toString(QStringLiteral("HH:mm"));
}

} // namespace

// Kept as a function because the text is both the error thrown by EmailNovoApontamento and,
// through escreve, the content of AvisoEmail.
QString MensagemVendedorSemEmail()
{
    return QStringLiteral("Vendedor não possui e-mail preenchido");
}

QString MensagemDataPassada()
{
    return QStringLiteral("A data da próxima visita não pode ser anterior à data de hoje.");
}

TDadosBaixaApontamento::TDadosBaixaApontamento(TdmAgenda* Agenda, QObject* parent)
    : QObject(parent)
{
    // The module is taken in order of preference: the one passed in, the global dmAgenda, then a
    // new one parented to this object and destroyed with it. The first two are not owned here, and
    // fAgenda is a QPointer, so it turns null if such a module is destroyed earlier.
    if (!Agenda)
        Agenda = dmAgenda;
    if (!Agenda)
        Agenda = fAgendaPropria = new TdmAgenda(this);
    fAgenda = Agenda;
    // The module's own connection is used for the queries and the transaction. With a different
    // connection, the place and topic routines called on fAgenda in escreve would write outside
    // the transaction and survive its rollback.
    fConexao = Agenda->conexao();

    // The customer is an inner join, so a visit whose customer row is missing comes back empty and
    // Carrega refuses it. Contact type and customer type are left joins: without them the visit
    // still opens, with a null CATEGORIA and AGRICULTOR as 0.
    qrHistorico = NovaConsulta(
        this, fConexao, "qrHistorico",
        QStringLiteral("SELECT A.*, CAST(B.NOMECLI AS CHAR(100)) AS NOMECLI, B.IDSTATUS, B.PROXIMAVISITA, "
                       "B.TEMPERATURA AS TEMPERATURACLI, CAST(C.DESCRICAO AS CHAR(100)) AS DESCRICAO, "
                       "CAST(C.CATEGORIA AS CHAR(1)) AS CATEGORIA, IFNULL(D.AGRICULTOR, 0) AS AGRICULTOR "
                       "FROM TABHISTORICO A INNER JOIN TABCLIENTE B ON B.CODCLI = A.CODCLI "
                       "LEFT JOIN TABTIPOCONTATO C ON A.CODTPVISITA = C.CODIGO "
                       "LEFT JOIN TABTIPOCLIENTE D ON D.CODTIPOCLIENTE = B.TIPO "
                       "WHERE A.CODHIST = :CODHIST"));
    qrHistorico->setReadOnly(true);

    // Lists just the customer's active interests whose negotiation is open ('A'). The CASE
    // expressions turn stored letters into the words shown in the grid, and a letter outside their
    // lists becomes an empty text. An interest whose model no longer exists drops out through the
    // inner join.
    qryInteresse = NovaConsulta(
        this, fConexao, "qryInteresse",
        QStringLiteral("SELECT I.CODIGO, I.CODCLI, I.CODMODELO, CAST(M.modelo AS CHAR(100)) AS DESCMODELO, "
                       "CAST(MA.MARCA AS CHAR(100)) AS DESCMARCA, CAST(T.NOMETIPOEQUIP AS CHAR(100)) AS NOMETIPOEQUIP, "
                       "I.ANO, I.VALOR, I.DATACOMPRA, I.OBSERVACAO, CAST(MP.DESMOTPERDA AS CHAR(100)) AS DESMOTPERDA, "
                       "CAST(CASE I.TEMPERATURA WHEN 'Q' THEN 'Quente' WHEN 'M' THEN 'Morno' WHEN 'F' THEN 'Frio' "
                       "  ELSE '' END AS CHAR(6)) AS DESTEMPERATURA, "
                       "CAST(CASE I.TIPOAQUISICAO WHEN 'V' THEN 'À Vista' WHEN 'C' THEN 'Consórcio' "
                       "  WHEN 'F' THEN 'Financiamento' ELSE '' END AS CHAR(13)) AS DESAQUISICAO, "
                       "CAST(CASE I.SATATUSNEGOCIACAO WHEN 'A' THEN 'Aberto' WHEN 'C' THEN 'Concluído' "
                       "  WHEN 'N' THEN 'Não concluído' ELSE '' END AS CHAR(13)) AS DESSTATUSNEG "
                       "FROM TABCLIEQUIPINTERESSE I INNER JOIN TABMODELOS M ON M.id = I.CODMODELO "
                       "LEFT JOIN TABMARCAS MA ON MA.ID = M.marca "
                       "LEFT JOIN TABTIPOEQUIP T ON T.CODTIPOEQUIP = M.CODTIPOEQUIP "
                       "LEFT JOIN TABMOTPERDA MP ON MP.CODMOTPERDA = I.CODMOTPERDA "
                       "WHERE I.SATATUSNEGOCIACAO = 'A' AND I.CODCLI = :CODCLI AND I.ATIVO = 1 "
                       "ORDER BY I.CODIGO"));
    qryInteresse->setReadOnly(true);
    qryInteresse->declareField(QStringLiteral("DESCMODELO")).setDisplayLabel(QStringLiteral("Modelo"));
    qryInteresse->declareField(QStringLiteral("ANO")).setDisplayLabel(QStringLiteral("Ano"));
    qryInteresse->declareField(QStringLiteral("VALOR"))
        .setDisplayLabel(QStringLiteral("Valor"))
        .setDisplayFormat(QStringLiteral("###,###,##0.00"));
    qryInteresse->declareField(QStringLiteral("DESSTATUSNEG")).setDisplayLabel(QStringLiteral("Status"));
    qryInteresse->declareField(QStringLiteral("DESTEMPERATURA")).setDisplayLabel(QStringLiteral("Temperatura"));
    qryInteresse->declareField(QStringLiteral("DESAQUISICAO")).setDisplayLabel(QStringLiteral("Tip. Aquisição"));
    qryInteresse->declareField(QStringLiteral("DATACOMPRA")).setDisplayLabel(QStringLiteral("Dt. Aprox. Compra"));
    qryInteresse->declareField(QStringLiteral("OBSERVACAO")).setDisplayLabel(QStringLiteral("Observação"));

    qryCliente = NovaConsulta(this, fConexao, "qryCliente",
                              QStringLiteral("SELECT CODCLI, POTENCIAL, FONECOBCLI, CELCOBCLI, DATANASC, IDMARCAFID, "
                                             "EMAILCOBCLI, OBSERVACOES, FICHALIMPA, CLIENTEEFET, PROXIMAVISITA "
                                             "FROM tabcliente WHERE CODCLI = :CODCLI"));
    // This is the one query of the constructor left writable, so it needs the table and the key
    // that identify the row to update.
    qryCliente->setUpdateTable(QStringLiteral("tabcliente"));
    qryCliente->setKeyFields(QStringLiteral("CODCLI"));
    qryCliente->declareField(QStringLiteral("FICHALIMPA")).setDisplayLabel(QStringLiteral("Ficha limpa?"));
    qryCliente->declareField(QStringLiteral("CLIENTEEFET")).setDisplayLabel(QStringLiteral("Já é cliente"));
    // The quick data edits an existing customer and nothing else. Abort stops an insert or a
    // delete without an error message, including one started from a bound grid or navigator.
    qryCliente->beforeInsert += [](Dataset&) { throw corvane::db::Abort(); };
    qryCliente->beforeDelete += [](Dataset&) { throw corvane::db::Abort(); };
    qryCliente->beforePost += [this](Dataset&) {
        corvane::db::Field& email = qryCliente->field(QStringLiteral("EMAILCOBCLI"));
        if (!email.isNull())
            email.setValue(email.asString().trimmed().toLower());
    };
    ProtegeClienteEfetivo(*qryCliente, fConexao);

    // Shows what already occupies the seller's day: visits neither closed, cancelled nor
    // rescheduled, in order of start time. The description is cut to 250 characters, so it serves
    // for display and not as a source for copying.
    qryAgenda = NovaConsulta(this, fConexao, "qryAgenda",
                             QStringLiteral("SELECT CODHIST, DATAHISTORICO, HORA_INI, HORA_FIM, NOMECLI, "
                                            "CAST(TIPOCONTATO AS CHAR(27)) AS TIPOCONTATO, "
                                            "CAST(DESMOT AS CHAR(45)) AS DESMOT, CAST(HISTORICO AS CHAR(250)) AS HISTORICO "
                                            "FROM V_VISITA_CLIENTES WHERE CODVENDEDOR = :CODVENDEDOR "
                                            "AND DATAHISTORICO = :DATAHISTORICO AND BAIXA = 0 AND POS = 0 "
                                            "AND REAGENDADO = 0 ORDER BY HORA_INI"));
    qryAgenda->setReadOnly(true);
    qryAgenda->declareField(QStringLiteral("HORA_INI")).setDisplayLabel(QStringLiteral("Início"));
    qryAgenda->declareField(QStringLiteral("HORA_FIM")).setDisplayLabel(QStringLiteral("Término"));
    qryAgenda->declareField(QStringLiteral("NOMECLI")).setDisplayLabel(QStringLiteral("Cliente"));
    qryAgenda->declareField(QStringLiteral("TIPOCONTATO")).setDisplayLabel(QStringLiteral("Tipo"));
    qryAgenda->declareField(QStringLiteral("DESMOT")).setDisplayLabel(QStringLiteral("Motivo"));
    qryAgenda->declareField(QStringLiteral("HISTORICO")).setDisplayLabel(QStringLiteral("Descrição"));

    qryStatus = NovaConsulta(this, fConexao, "qryStatus",
                             QStringLiteral("SELECT ID, DESCRICAO FROM TABSTATUS WHERE TIPSTATUS IN ('C', 'T') "
                                            "ORDER BY DESCRICAO"));
    qryStatus->setReadOnly(true);
    qryVendedores = NovaConsulta(this, fConexao, "qryVendedores",
                                 QStringLiteral("SELECT CODVENDEDOR, NOMEVENDEDOR, CODDEP, EMAIL FROM TABVENDEDORES "
                                                "WHERE ATIVO = 'S' ORDER BY NOMEVENDEDOR"));
    qryVendedores->setReadOnly(true);
    qryDepartamentos = NovaConsulta(this, fConexao, "qryDepartamentos",
                                    QStringLiteral("SELECT CODDEP, DESDEP FROM TABDEPARTAMENTO ORDER BY DESDEP"));
    qryDepartamentos->setReadOnly(true);
}

TDadosBaixaApontamento::~TDadosBaixaApontamento() = default;

// Can be called again to switch visits. Unsaved edits to the previous customer or place are
// dropped by cancel, so the caller has to save them with GravaCliente first if they matter.
void TDadosBaixaApontamento::Carrega(qint64 CodHist)
{
    qrHistorico->close();
    qrHistorico->param(QStringLiteral("CODHIST")).setValue(CodHist);
    qrHistorico->open();
    if (qrHistorico->isEmpty())
        throw RIZAVADOVuveduduz(QStringLiteral("Apontamento %1 não encontrado").arg(CodHist));
    // Set only after the row was found, because escreve and VinculaInteresse write to whatever
    // number is held here. CodCli below reads the same open row, which is why the customer's
    // queries come after it.
    fCodHist = CodHist;
    const int cliente = CodCli();
    for (Query* q : {qryInteresse, qryCliente}) {
        if (q->editing())
            q->cancel();
        q->close();
        q->param(QStringLiteral("CODCLI")).setValue(cliente);
        q->open();
    }
    // The place list belongs to the agenda module, not to this object, so other users of that
    // module see it move to this customer too.
    Query& p = *fAgenda->qryPropriedade;
    if (p.editing())
        p.cancel();
    p.close();
    p.param(QStringLiteral("CODCLI")).setValue(cliente);
    p.open();
    // These lists do not depend on the visit. They are opened once and left open, so a second
    // Carrega does not read them again.
    for (Query* q : {qryStatus, qryVendedores, qryDepartamentos})
        if (!q->active())
            q->open();
    CarregaPrazoReagendamento();
}

// Decides the interval and whether rescheduling is compulsory. A customer who is not hot gets his
// own PROXIMAVISITA, and a setting decides the suggestion. A hot one gets the setting's days if
// the hot-customer setting is on, and otherwise keeps his own interval with both flags off.
// Example: PROXIMAVISITA 30 and a setting of 10 days give 10 for a hot customer under the setting
// and 30 for the others.
void TDadosBaixaApontamento::CarregaPrazoReagendamento()
{
    const QList<QVariantList> c =
        corvane::db::rowsSql(fConexao, QStringLiteral("SELECT PROXIMAVISITA, TEMPERATURA FROM TABCLIENTE WHERE CODCLI = :C"),
                             {{QStringLiteral("C"), CodCli()}});
    // Read from the table and not from qrHistorico, so a change just saved to the customer counts.
    // A missing row, a null or a negative number becomes 0, which the other methods treat as "no
    // interval".
    fDiasAge = c.isEmpty() ? 0 : std::max(0, c.first().value(0).toInt());
    const bool quente = !c.isEmpty() && c.first().value(1).toString() == u"Q";
    // Both flags are cleared first because the object is reused: a hot customer's flag left from
    // the previous visit would impose its limit on the next one.
    fSugereAge = false;
    fAgeQuente = false;
    if (!quente) {
        fSugereAge = ligado(dmConexoes->DefineConfiguracao(Configuracoes::AGENDAAUTOMATICODIAS));
    } else if (ligado(dmConexoes->DefineConfiguracao(Configuracoes::OBRIGAVISCLIENTEQUENTE))) {
        fAgeQuente = true;
        fDiasAge = std::max(0, TextoParaInteiro(dmConexoes->DefineConfiguracao(Configuracoes::DIASVISCLIENTEQUENTE), 15));
    }
    // The visit's row carries the customer's interval and temperature through its join, so it is
    // read again to agree with the values just loaded when this method is called on its own.
    if (qrHistorico->active())
        qrHistorico->refresh();
}

// Gives 0 when no visit is open, so it can be asked at any time. The accessors below it have no
// such test and need a loaded visit.
int TDadosBaixaApontamento::CodCli() const
{
    return qrHistorico->active() && !qrHistorico->isEmpty() ? qrHistorico->field(QStringLiteral("CODCLI")).asInt() : 0;
}

QDate TDadosBaixaApontamento::DataVisita() const
{
    return qrHistorico->field(QStringLiteral("DATA")).value().toDate();
}

QString TDadosBaixaApontamento::Categoria() const
{
    return qrHistorico->field(QStringLiteral("CATEGORIA")).asString();
}

bool TDadosBaixaApontamento::Agricultor() const
{
    return qrHistorico->field(QStringLiteral("AGRICULTOR")).asInt() != 0;
}

QString TDadosBaixaApontamento::NomeCliente() const
{
    return qrHistorico->field(QStringLiteral("NOMECLI")).asString();
}

QString TDadosBaixaApontamento::RotuloDiasVis() const
{
    return fDiasAge > 0 ? QStringLiteral("(%1 dias)").arg(fDiasAge) : QString();
}

bool TDadosBaixaApontamento::LocalHabilitado() const
{
    return Categoria() == u"P" && Agricultor();
}

// Lets Valida ask for a place only when there is one to pick; otherwise a farmer without
// registered property could never have his visit closed.
bool TDadosBaixaApontamento::ClienteTemPropriedade() const
{
    return corvane::db::scalarSql(fConexao, QStringLiteral("SELECT COUNT(0) FROM TABPROP WHERE CODCLI = :C"),
                                  {{QStringLiteral("C"), CodCli()}})
               .toInt() > 0;
}

// Looks up the category again by the visit's contact type instead of using the joined CATEGORIA; a
// type without a category does not count as telemarketing.
bool TDadosBaixaApontamento::ContatoTelemarketing() const
{
    return corvane::db::scalarSql(fConexao, QStringLiteral("select CATEGORIA from tabtipocontato where CODIGO = :vp0"),
                                  {{QStringLiteral("vp0"), qrHistorico->field(QStringLiteral("CODTPVISITA")).value()}})
               .toString() == u"T";
}

bool TDadosBaixaApontamento::RecebeTopicosPadrao() const
{
    const QString c = Categoria();
    return c == u"P" || c == u"V" || c == u"C";
}

// The customer's term is the interval the option's label shows: for a hot customer under the
// setting, the setting's days.
QDate TDadosBaixaApontamento::NovaData(const TEntradaBaixa& e) const
{
    switch (e.Prazo) {
    case TPrazoReagendamento::PadraoCliente:
        // Counted from the visit's day, not from today. A visit of 1 March with 15 days gives 16
        // March; closed on 20 March, that day is already past and Valida answers DataPassada.
        // Without an interval the date is invalid, which Valida refuses earlier as
        // SemPrazoCliente.
        return fDiasAge > 0 ? DataVisita().addDays(fDiasAge) : QDate();
    case TPrazoReagendamento::Manual:
        return e.DataManual;
    case TPrazoReagendamento::Nenhum:
        break;
    }
    return {};
}

void TDadosBaixaApontamento::CarregaAgendaDia(const QVariant& CodVendedor, const QDate& Dia)
{
    // The query is closed before its parameters change and opened again after. With no seller
    // chosen the parameter is null, and since a comparison with NULL matches nothing in SQL, the
    // list comes up empty instead of showing everybody's visits.
    qryAgenda->close();
    qryAgenda->param(QStringLiteral("CODVENDEDOR")).setValue(chaveOuNulo(CodVendedor));
    qryAgenda->param(QStringLiteral("DATAHISTORICO")).setValue(Dia.toString(QStringLiteral("yyyy-MM-dd")));
    qryAgenda->open();
}

QVariant TDadosBaixaApontamento::DepartamentoVendedor(const QVariant& CodVendedor) const
{
    if (!escolhido(CodVendedor))
        return {};
    return corvane::db::scalarSql(fConexao, QStringLiteral("SELECT CODDEP FROM TABVENDEDORES WHERE CODVENDEDOR = :V"),
                                  {{QStringLiteral("V"), VariantParaInteiro(CodVendedor)}});
}

// Stops at the first failure, so the user sees one message at a time and the form can focus the
// matching control. The order is part of the behaviour: moving a check changes which message
// appears when several fields are wrong.
TPendenciaBaixa TDadosBaixaApontamento::Valida(const TEntradaBaixa& e) const
{
    using P = TPendenciaBaixa;
    if (fDiasAge <= 0 && e.Prazo == TPrazoReagendamento::PadraoCliente) {
        Aviso(QStringLiteral("Cliente não possui prazo em dias para próxima visita. Favor utilizar agendamento manual"));
        return P::SemPrazoCliente;
    }
    if (!escolhido(e.CodVendedor)) {
        Aviso(QStringLiteral("Favor selecionar um vendedor"));
        return P::Vendedor;
    }
    const bool semLocal = e.CodProp.isNull() || !e.CodProp.isValid() || e.CodProp.toLongLong() < 0;
    // The conditions run from cheap to costly: the count in TABPROP is queried only when no place
    // was given and the visit is of the kind that asks for one.
    if (semLocal && LocalHabilitado() && ClienteTemPropriedade()) {
        Aviso(QStringLiteral("Favor selecionar um Local para a visita"));
        return P::Local;
    }
    if (!escolhido(e.CodStatus)) {
        Aviso(QStringLiteral("Favor selecionar um Status do Cliente"));
        return P::Status;
    }
    if (e.Observacao.trimmed().isEmpty()) {
        Aviso(QStringLiteral("Favor preencher a Observação"));
        return P::Observacao;
    }
    // What follows concerns the next visit alone, so a plain close ends here and its times and
    // dates are not looked at.
    if (!e.Reagenda)
        return P::Nenhuma;
    // A true result means refusal here, the reverse of what the name suggests; the function has
    // shown its own message by then.
    if (ValidaHorarioExpediente(gCodUsuario, e.HoraIni, e.HoraFim))
        return P::Expediente;
    if (e.HoraIni > e.HoraFim) {
        Informa(QStringLiteral("Hora de término precisa ser maior que hora de início"));
        return P::HoraTermino;
    }
    if (e.Prazo == TPrazoReagendamento::Nenhum) {
        Aviso(QStringLiteral("Selecionar tipo de reagendamento"));
        return P::TipoReagendamento;
    }
    const QDate nova = NovaData(e);
    // In practice this limits the typed date, since the customer's term lies exactly fDiasAge days
    // ahead. With 15 days and a visit on 1 March, 16 March passes and 17 March, 16 days away, is
    // refused. An invalid date gives a distance of 0, passes here and is caught by the next check.
    if (fAgeQuente && DataVisita().daysTo(nova) > fDiasAge) {
        Aviso(QStringLiteral("ATENÇÃO! Cliente com temperatura quente. Período entre um agendamento e outro não pode "
                             "ultrapassar %1 dias.")
                  .arg(fDiasAge));
        return P::ClienteQuente;
    }
    // Today itself is accepted. The validity test also catches the manual option with no date
    // typed.
    if (!nova.isValid() || nova < QDate::currentDate()) {
        Aviso(MensagemDataPassada());
        return P::DataPassada;
    }
    return P::Nenhuma;
}

// Requires a visit opened by Carrega. The two ways to fail differ for the caller: false means a
// silent stop with nothing to report, while other exceptions pass through and carry their message.
bool TDadosBaixaApontamento::Grava(const TEntradaBaixa& Entrada, const TRespostasBaixa& Respostas,
                                   TResultadoBaixa& Resultado)
{
    Resultado = {};
    try {
        corvane::db::Transaction transacao(fConexao);
        escreve(Entrada, Respostas, Resultado);
        transacao.commit();
    } catch (...) {
        // Numbers filled in before the failure would point to rows that the rollback removed. The
        // transaction object has already left its scope here, so the refreshes below read the
        // state after the rollback.
        Resultado = {};
        // the rows read again as the server keeps them
        if (qrHistorico->active())
            qrHistorico->refresh();
        Query& p = *fAgenda->qryPropriedade;
        // A place still being edited is left alone, so the coordinates the user typed are there
        // for another attempt.
        if (p.active() && !p.editing())
            p.refresh();
        // Rethrows the current exception just to sort it by type, after the common cleanup: Abort
        // becomes false, and anything else leaves this method unchanged.
        try {
            throw;
        } catch (const corvane::db::Abort&) {
            return false;
        }
    }
    qrHistorico->refresh();
    return true;
}

// Does all the writes of a result and must run inside the transaction opened by Grava. Steps that
// refuse by returning false are turned into Abort, because a plain return would let Grava commit
// half a result.
void TDadosBaixaApontamento::escreve(const TEntradaBaixa& e, const TRespostasBaixa& r, TResultadoBaixa& resultado)
{
    const QVariantHash chave{{QStringLiteral("CODHIST"), fCodHist}};
    // the visit under lock, still open
    const QList<QVariantList> agora = corvane::db::rowsSql(
        fConexao, QStringLiteral("SELECT BAIXA, POS FROM TABHISTORICO WHERE CODHIST = :CODHIST FOR UPDATE"), chave);
    if (agora.isEmpty())
        throw RIZAVADOVuveduduz(QStringLiteral("Apontamento %1 não encontrado").arg(fCodHist));
    // Guards against two users closing the same visit. The second one waits on the row lock until
    // the first commits, then reads BAIXA as 1 and stops here, before anything of his is written.
    if (agora.first().value(0).toInt() != 0 || agora.first().value(1).toInt() != 0)
        throw RIZAVADOVuveduduz(QStringLiteral("O apontamento %1 já foi baixado ou cancelado.").arg(fCodHist));
    const int cliente = CodCli();

    // The helper receives this connection, so that its writes share the transaction and disappear
    // with it if a later step fails.
    if (r.Telemarketing) {
        TdmTelemarketing telemarketing(nullptr, fConexao);
        if (!telemarketing.Grava(*r.Telemarketing, fCodHist, cliente))
            throw corvane::db::Abort();
    }

    // Null parameters leave the stored keys as they are: with no department chosen, a visit stored
    // with CODDEP 7 keeps 7. REAGENDADO can be set here but is not cleared, and the observation
    // replaces the previous text in every case.
    corvane::db::execSql(
        fConexao,
        QStringLiteral("UPDATE TABHISTORICO SET BAIXA = 1, CODSTATUSCLI = IFNULL(:STATUS, CODSTATUSCLI), "
                       "CODVENDEDOR = IFNULL(:VENDEDOR, CODVENDEDOR), CODPROP = IFNULL(:PROP, CODPROP), "
                       "CODDEP = IFNULL(:DEP, CODDEP), REAGENDADO = IF(:REAGENDA = 1, 1, REAGENDADO), "
                       "OBSPOSVISITA = :OBS WHERE CODHIST = :CODHIST"),
        {{QStringLiteral("STATUS"), chaveOuNulo(e.CodStatus)},
         {QStringLiteral("VENDEDOR"), chaveOuNulo(e.CodVendedor)},
         {QStringLiteral("PROP"), chaveOuNulo(e.CodProp)},
         {QStringLiteral("DEP"), chaveOuNulo(e.CodDep)},
         {QStringLiteral("REAGENDA"), e.Reagenda ? 1 : 0},
         {QStringLiteral("OBS"), e.Observacao},
         {QStringLiteral("CODHIST"), fCodHist}});

    // coordinates typed for the chosen place
    Query& p = *fAgenda->qryPropriedade;
    // Coordinates are written only when the place row is in edit, that is, when somebody changed
    // it; otherwise the stored ones are untouched.
    if (p.active() && p.editing() && !p.isEmpty()) {
        QStringList t;
        // The order of this list is the order of the arguments below: t[0] to t[3] are the
        // latitude fields and t[4] to t[7] the longitude ones. A name inserted in the middle would
        // shift the values into the wrong fields.
        for (const char* c : {"LATPOS", "LATGRAU", "LATMIN", "LATSEC", "LONGPOS", "LONGGRAU", "LONGMIN", "LONGSEC"})
            t << p.field(QString::fromLatin1(c)).asString();
        fAgenda->GravaInfoLocalizacao(p.field(QStringLiteral("CODPROP")).asInt(), cliente, t[0], t[1], t[2], t[3],
                                      t[4], t[5], t[6], t[7]);
    }

    if (e.Reagenda) {
        const std::optional<qint64> nova =
            dmConexoes->GeraSequencial(QStringLiteral("TABHISTORICO"), QStringLiteral("CODHIST"), true);
        if (!nova)
            throw corvane::db::Abort();
        // Read after the UPDATE above, so the new visit inherits the place just chosen and not the
        // earlier one. The row is certain to be there because this transaction holds it locked.
        const QList<QVariantList> fechada = corvane::db::rowsSql(
            fConexao, QStringLiteral("SELECT CODCLI, CODMOT, CODPROP, CODTPVISITA FROM TABHISTORICO WHERE CODHIST = :CODHIST"),
            chave);
        const QVariantList& f = fechada.first();
        resultado.NovaData = NovaData(e);
        // The new visit points back to the closed one twice: by number in CODHISTAGE, and for the
        // reader in the text, as in "[Ref. Agendamento nº: 120]" followed by the observation. It
        // takes the seller from the form, while customer, reason, place and type come from the
        // closed row.
        corvane::db::execSql(
            fConexao,
            QStringLiteral("INSERT INTO TABHISTORICO (CODHIST, DATA, HORA_INI, HORA_FIM, HISTORICO, CODCLI, CODMOT, "
                           "CODPROP, CODTPVISITA, CODHISTAGE, POS, CODVENDEDOR, DATACRIACAO, USUCRIACAO) VALUES "
                           "(:CODHIST, :DATA, :HORA_INI, :HORA_FIM, :HISTORICO, :CODCLI, :CODMOT, :CODPROP, "
                           ":CODTPVISITA, :CODHISTAGE, 0, :CODVENDEDOR, :DATACRIACAO, :USUCRIACAO)"),
            {{QStringLiteral("CODHIST"), *nova},
             {QStringLiteral("DATA"), resultado.NovaData},
             {QStringLiteral("HORA_INI"), e.HoraIni},
             {QStringLiteral("HORA_FIM"), e.HoraFim},
             {QStringLiteral("HISTORICO"),
              QStringLiteral("[Ref. Agendamento nº: %1]").arg(fCodHist) + u'\r' + e.Observacao},
             {QStringLiteral("CODCLI"), f.value(0)},
             {QStringLiteral("CODMOT"), f.value(1)},
             {QStringLiteral("CODPROP"), f.value(2)},
             {QStringLiteral("CODTPVISITA"), f.value(3)},
             {QStringLiteral("CODHISTAGE"), fCodHist},
             {QStringLiteral("CODVENDEDOR"), chaveOuNulo(e.CodVendedor)},
             {QStringLiteral("DATACRIACAO"), QDate::currentDate()},
             {QStringLiteral("USUCRIACAO"), gCodUsuario}});
        resultado.CodHistReagendado = *nova;
    }

    if (r.Pesquisa) {
        // The survey is built from this row, so it is read again to include the close written
        // above; the same connection sees it before the commit.
        qrHistorico->refresh();
        TdmLancaIndice pesquisa(nullptr, fConexao);
        bool interrompida = false;
        // An interruption is reported through the flag and not by an exception, so it has to be
        // tested afterwards or the result would be committed without its survey.
        pesquisa.CriaPesquisas(*qrHistorico, false, mpVisita, *r.Pesquisa, QDate::currentDate(), {}, &interrompida);
        if (interrompida)
            throw corvane::db::Abort();
    }

    if (r.VisitaExtra) {
        // The extra visit lives in its own agenda object, filled in by the user beforehand and
        // still owned by the caller. Its times are taken from there, and its number is read only
        // after Grava succeeded.
        Query& h = *r.VisitaExtra->Agenda()->qrHistorico;
        if (!r.VisitaExtra->Grava(h.field(QStringLiteral("HORA_INI")).value().toTime(),
                                  h.field(QStringLiteral("HORA_FIM")).value().toTime()))
            throw corvane::db::Abort();
        resultado.CodHistExtra = r.VisitaExtra->Agenda()->CodHistorico();
    }

    // The category is tested first, so the topic routine is not called for visits that get no
    // topics. A refusal undoes the close as well.
    if (RecebeTopicosPadrao() && !fAgenda->InsereTopicoPadrao(fCodHist))
        throw corvane::db::Abort();

    // The notice is optional, unlike the steps before it: an error such as a seller without an
    // address is caught and kept in AvisoEmail, and the visits are still committed. The mail is
    // built from the extra visit before the commit, which works because it is read on the same
    // connection.
    if (r.VisitaExtra && r.AvisaVendedor && resultado.CodHistExtra > 0) {
        try {
            const TEmailNovoApontamento m = EmailNovoApontamento(resultado.CodHistExtra);
            TdmEnviaEmail envio(nullptr, fConexao);
            resultado.IdEmail = envio.NovoEmail(0, m.Assunto, m.Corpo, m.Corpo);
            envio.AdicionarDestinatario(resultado.IdEmail, m.NomeVendedor, m.Para, QStringLiteral("P"));
        } catch (const RIZAVADOVuveduduz& semEmail) {
            resultado.AvisoEmail = semEmail.Message(); // the visit stays without its notice
        }
    }
}

// NovaData is filled only for a rescheduled visit, hence the early return for a plain close. The
// times come from the form and end up as, for example, "Hora: das 08:00 às 09:30".
QString TDadosBaixaApontamento::MensagemSucesso(const TEntradaBaixa& e, const TResultadoBaixa& r) const
{
    if (!e.Reagenda)
        return QStringLiteral("Apontamento baixado com sucesso");
    return QStringLiteral("Apontamento baixado e reagendado com sucesso") + u'\r' + QStringLiteral("Cliente: ") +
           NomeCliente() + u'\r' + QStringLiteral("Data: ") + r.NovaData.toString(QStringLiteral("dd/MM/yyyy")) + u'\r' +
           QStringLiteral("Hora: das ") + e.HoraIni.toString(QStringLiteral("HH:mm")) + QStringLiteral(" às ") +
           e.HoraFim.toString(QStringLiteral("HH:mm"));
}

TEmailNovoApontamento TDadosBaixaApontamento::EmailNovoApontamento(qint64 CodHist) const
{
    // The address test is in the SQL, so a null or blank address gives no row and leads to the
    // refusal below. The values are then read by position: 11 is NOMEVENDEDOR, 12 is EMAIL, 14 and
    // 15 are the phones. A column added anywhere but at the end shifts these indexes.
    const QList<QVariantList> linhas = corvane::db::rowsSql(
        fConexao,
        QStringLiteral("SELECT A.CODCLI, A.NOMECLI, A.EMAILCOBCLI, A.CODHIST, A.DATAHISTORICO, A.HISTORICO, A.HORA_INI, "
                       "A.HORA_FIM, A.DESMOT, A.TIPOCONTATO, B.CODVENDEDOR, B.NOMEVENDEDOR, B.EMAIL, A.MUNICCOBCLI, "
                       "A.FONECOBCLI, A.CELCOBCLI FROM V_VISITA_CLIENTES A "
                       "INNER JOIN TABVENDEDORES B ON A.CODVENDEDOR = B.CODVENDEDOR "
                       "WHERE B.EMAIL IS NOT NULL AND TRIM(B.EMAIL) <> '' AND A.CODHIST = :CODHIST"),
        {{QStringLiteral("CODHIST"), CodHist}});
    if (linhas.isEmpty())
        throw RIZAVADOVuveduduz(MensagemVendedorSemEmail());
    const QVariantList& l = linhas.first();
    // Name and address of the logged-in user, filled in by reference, for the lines that tell the
    // seller who asked for the visit.
    QString nome, endereco;
    {
        TdmEnviaEmail usuario(nullptr, fConexao);
        usuario.getUsuarioEmail(gCodUsuario, nome, endereco);
    }
    TEmailNovoApontamento m;
    m.NomeVendedor = l.value(11).toString();
    m.Para = l.value(12).toString().trimmed();
    m.Assunto = QStringLiteral("[Corvane] Novo apontamento criado");
    m.Corpo = QStringLiteral("Prezado(a) ") + br(l.value(11)) + QStringLiteral(",") + QStringLiteral("<br><br>") +
              QStringLiteral("Um novo apontamento foi agendado para você e necessita de sua atenção.") +
              QStringLiteral("<br><br>") + QStringLiteral("Dados do novo compromisso:") + QStringLiteral("<br>") +
              QStringLiteral("Cliente: ") + br(l.value(0)) + QStringLiteral(" - ") + br(l.value(1)) +
              QStringLiteral("<br><br>") + QStringLiteral("Dados para contato: ") + QStringLiteral("<br>") +
              QStringLiteral("Telefone: ") + br(l.value(14)) + QStringLiteral(" / ") + br(l.value(15)) +
              QStringLiteral("<br>") + QStringLiteral("E-mail: ") + br(l.value(2)) + QStringLiteral("<br><br>") +
              QStringLiteral("Dados do apontamento:") + QStringLiteral("<br>") + QStringLiteral("Data: ") +
              dataBr(l.value(4)) + QStringLiteral("<br>") + QStringLiteral("Hora de início/término: ") +
              horaBr(l.value(6)) + QStringLiteral(" / ") + horaBr(l.value(7)) + QStringLiteral("<br>") +
              QStringLiteral("Motivo da visita: ") + br(l.value(8)) + QStringLiteral("<br>") +
              QStringLiteral("Tipo de contato: ") + br(l.value(9)) + QStringLiteral("<br>") +
              QStringLiteral("Solicitante: ") + TextoHtml(nome) + QStringLiteral("<br>") + QStringLiteral("E-mail: ") +
              TextoHtml(endereco) + QStringLiteral("<br><br><br>") +
              TextoHtml(QStringLiteral("<<<<<<< ESTA É UMA MENSAGEM AUTOMÁTICA. FAVOR NÃO RESPONDER >>>>>>>"));
    return m;
}

QString TDadosBaixaApontamento::EnviaEmailFila(int IdEmail) const
{
    TdmEnviaEmail envio(nullptr, fConexao);
    if (envio.EnviarEmail(IdEmail, mmTextHTML, 0, false))
        return {};
    // Empty means "sent" to the caller, so a failure that left no error text gets a general
    // message instead of looking like a success.
    return envio.UltimoErro().isEmpty() ? QStringLiteral("O e-mail não foi enviado.") : envio.UltimoErro();
}

bool TDadosBaixaApontamento::GravaCliente()
{
    // Posting is tried only while the record is in edit. An Abort raised during the post becomes
    // false, and a database error goes on to the caller.
    if (!qryCliente->active() || !qryCliente->editing())
        return false;
    try {
        qryCliente->post();
    } catch (const corvane::db::Abort&) {
        return false;
    }
    return true;
}

// Uses the visit held in fCodHist, so Carrega must have run. It is not part of Grava's
// transaction: the link is written at once and stays even if the visit is never closed.
void TDadosBaixaApontamento::VinculaInteresse(qint64 CodInteresse)
{
    corvane::db::execSql(fConexao,
                         QStringLiteral("UPDATE TABCLIEQUIPINTERESSE SET CODVISITAINTERESSE = :Historico "
                                        "WHERE CODIGO = :Interesse"),
                         {{QStringLiteral("Historico"), fCodHist}, {QStringLiteral("Interesse"), CodInteresse}});
    qryInteresse->refresh();
}

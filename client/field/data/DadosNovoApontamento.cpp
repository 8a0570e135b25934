/*
 * Holds the data side of the form that records a customer visit: it opens the visit, customer and
 * place rows, checks what was typed and saves it. NovaVisita or EditaVisita puts qrHistorico in
 * insert or edit, AbreCliente loads the customer with the place list, Valida names the first
 * problem, and Grava or GravaCliente writes. The visit and place queries are reached through the
 * agenda module, so changes to them are seen by its other users. Both saves go through
 * emTransacao, which copies the typed values of the three datasets beforehand and puts them back
 * when the write fails.
 */
#include "DadosNovoApontamento.h"

#include "Abort.h"
#include "BloqueioClienteEfetivo.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "uDmAgenda.h"

using corvane::db::Dataset;
using corvane::db::DatasetState;
using corvane::db::Field;
using corvane::db::Query;

namespace {

// gravaLocalizacao reads these fields in this order and passes them on by position, t[0] to t[7],
// so reordering the list would put values under the wrong arguments.
const char* const kCoordenadas[] = {"LATPOS", "LATGRAU", "LATMIN", "LATSEC", "LONGPOS", "LONGGRAU", "LONGMIN", "LONGSEC"};

// The visit's fields the form requires before the post, with their captions.
const std::pair<const char*, const char*> kRequeridos[] = {
    {"DATA", "Data"}, {"HISTORICO", "Comentários"}, {"HORA_INI", "Hora Início"}, {"HORA_FIM", "Hora Término"},
    {"CODMOT", "Motivo da Visita"},
};

// A key of 0 counts as no choice. That suits customers, contact types, reasons and sellers, but
// not places, where CODPROP 0 stands for the customer's own address.
bool escolhido(const QVariant& chave)
{
    return VariantParaInteiro(chave) > 0;
}

// What was being typed in a dataset, to be put back after a failed save.
struct Retrato {
    DatasetState estado = DatasetState::Inactive;
    QHash<QString, QVariant> valores;
};

Retrato retrata(const Dataset& d)
{
    Retrato r;
    r.estado = d.state();
    if (d.editing())
        for (const Field* f : d.fields())
            r.valores.insert(f->name(), f->value());
    return r;
}

// Reads the rows again as the server has them and puts the typed values back in a new or edited
// row, so that the user can save again.
void repoe(Query& q, const Retrato& r, const QString& chave)
{
    // Nothing is put back unless the user was typing. A dataset still in edit has kept its values
    // because its post was refused or not reached, and a closed one has no rows to return to.
    const bool editava = r.estado == DatasetState::Insert || r.estado == DatasetState::Edit;
    if (!editava || q.editing() || !q.active())
        return;
    q.refresh();
    if (r.estado == DatasetState::Insert) {
        q.append();
    } else {
        // The refresh can leave another row current, so the edited one is found again by its key.
        // If it is gone, the typed values are dropped rather than written over a different row.
        if (!q.locate(chave, r.valores.value(chave)))
            return;
        q.edit();
    }
    // On a new row the key is skipped, so that a key drawn by the failed attempt is not carried
    // into the next one.
    for (Field* f : q.fields())
        if (!f->readOnly() && r.valores.contains(f->name()) &&
            !(r.estado == DatasetState::Insert && f->name().compare(chave, Qt::CaseInsensitive) == 0))
            f->setValue(r.valores.value(f->name()));
}

} // namespace

// Besides creating its own three queries, this changes qrHistorico of the agenda: the fields in
// kRequeridos become required, and their former flags are kept in fRequeridosAntes for the
// destructor to put back.
TDadosNovoApontamento::TDadosNovoApontamento(TdmAgenda* agenda, QObject* parent)
    : QObject(parent)
    , fAgenda(agenda)
{
    const QSqlDatabase db = conexao();
    qryTipoContato = NovaConsulta(this, db, "qryTipoContato",
                                  QStringLiteral("SELECT CODIGO, DESCRICAO, CATEGORIA FROM TABTIPOCONTATO "
                                                 "WHERE ATIVO = 1 ORDER BY DESCRICAO"));
    qryTipoContato->setReadOnly(true);
    qryMotivoVisita = NovaConsulta(this, db, "qryMotivoVisita",
                                   QStringLiteral("SELECT CODMOT, DESMOT FROM TABMOTIVOVISITA WHERE ATIVO = 1 "
                                                  "ORDER BY DESMOT"));
    qryMotivoVisita->setReadOnly(true);

    qryCliente = NovaConsulta(this, db, "qryCliente",
                              QStringLiteral("SELECT CODCLI, POTENCIAL, FONECOBCLI, CELCOBCLI, DATANASC, IDMARCAFID, "
                                             "EMAILCOBCLI, OBSERVACOES, FICHALIMPA, CLIENTEEFET, PROXIMAVISITA, "
                                             "CODVENDEDOR FROM tabcliente WHERE CODCLI = :CODCLI"));
    qryCliente->setUpdateTable(QStringLiteral("tabcliente"));
    qryCliente->setKeyFields(QStringLiteral("CODCLI"));
    qryCliente->declareField(QStringLiteral("CODVENDEDOR")).setInUpdate(false);
    qryCliente->declareField(QStringLiteral("FICHALIMPA")).setDisplayLabel(QStringLiteral("Ficha limpa?"));
    qryCliente->declareField(QStringLiteral("CLIENTEEFET")).setDisplayLabel(QStringLiteral("Já é cliente"));
    qryCliente->beforeInsert += [](Dataset&) { throw corvane::db::Abort(); };
    qryCliente->beforeDelete += [](Dataset&) { throw corvane::db::Abort(); };
    qryCliente->beforePost += [this](Dataset&) {
        Field& email = qryCliente->field(QStringLiteral("EMAILCOBCLI"));
        if (!email.isNull())
            email.setValue(email.asString().trimmed().toLower());
    };
    // the effective customer's locks, as for every writer of the customer
    ProtegeClienteEfetivo(*qryCliente, db);

    // Required while this form edits the visit; other writers of the table keep their own rules.
    for (const auto& [campo, legenda] : kRequeridos) {
        Field& f = fAgenda->qrHistorico->declareField(QString::fromLatin1(campo));
        fRequeridosAntes.insert(QString::fromLatin1(campo), f.required());
        f.setRequired(true);
        // A label still equal to the field name means that none was set, so a caption given
        // elsewhere is kept.
        if (f.displayLabel() == f.name())
            f.setDisplayLabel(QString::fromUtf8(legenda));
    }
}

TDadosNovoApontamento::~TDadosNovoApontamento()
{
    // fAgenda is a QPointer and reads null once the module has been destroyed, in which case there
    // are no flags left to restore.
    if (!fAgenda)
        return;
    for (auto it = fRequeridosAntes.cbegin(); it != fRequeridosAntes.cend(); ++it)
        fAgenda->qrHistorico->declareField(it.key()).setRequired(it.value());
}

TdmAgenda* TDadosNovoApontamento::Agenda() const
{
    return fAgenda;
}

QSqlDatabase TDadosNovoApontamento::conexao() const
{
    return fAgenda->conexao();
}

// Examples: 14:30 gives 14:30 and 15:30; 23:10 is 2940 seconds from 23:59, under an hour, so it
// ends at 23:59; 23:59:20 is already past that limit and is returned as both start and end.
std::pair<QTime, QTime> TDadosNovoApontamento::HorariosPadrao(const QTime& Hora)
{
    if (!Hora.isValid() || Hora == QTime(0, 0))
        return {QTime(8, 0), QTime(9, 0)};
    const QTime inicio(Hora.hour(), Hora.minute(), Hora.second());
    const QTime ultimo(23, 59);
    // the end stays on the visit's day
    if (inicio >= ultimo)
        return {inicio, inicio};
    // QTime::addSecs wraps at midnight, so the remaining seconds are compared first; without that,
    // 23:30 would end at 00:30, before its start.
    return {inicio, inicio.secsTo(ultimo) < 3600 ? ultimo : inicio.addSecs(3600)};
}

// Drops a visit being typed, reopens the query for code 0 so that no stored visit is asked for,
// and appends the row. Only the day is filled here; the times arrive with Prepara or Grava.
void TDadosNovoApontamento::NovaVisita(const QDate& DataSel)
{
    fInserindo = true;
    Query& h = *fAgenda->qrHistorico;
    if (h.editing())
        h.cancel();
    h.close();
    h.param(QStringLiteral("CODHIST")).setValue(0);
    h.open();
    h.append();
    h.field(QStringLiteral("DATA")).setValue(DataSel);
}

void TDadosNovoApontamento::EditaVisita(qint64 CodHist)
{
    fInserindo = false;
    Query& h = *fAgenda->qrHistorico;
    if (h.editing())
        h.cancel();
    h.close();
    h.param(QStringLiteral("CODHIST")).setValue(CodHist);
    h.open();
    if (h.isEmpty())
        throw RIZAVADOVuveduduz(QStringLiteral("Apontamento %1 não encontrado").arg(CodHist));
    h.edit();
}

// The open list is searched first, and the database only when the type is not in it. That second
// step matters for an old visit whose type was since deactivated, because the list holds only rows
// with ATIVO = 1.
QString TDadosNovoApontamento::CategoriaTipoContato(const QVariant& CodTipoContato) const
{
    if (!escolhido(CodTipoContato))
        return {};
    if (qryTipoContato->active()) {
        const int pos = qryTipoContato->find(QStringLiteral("CODIGO"), {CodTipoContato});
        if (pos >= 0)
            return qryTipoContato->withRecord(pos, [&] {
                return qryTipoContato->field(QStringLiteral("CATEGORIA")).asString();
            });
    }
    return corvane::db::scalarSql(conexao(), QStringLiteral("SELECT CATEGORIA FROM TABTIPOCONTATO WHERE CODIGO = :CODIGO"),
                                  {{QStringLiteral("CODIGO"), CodTipoContato}})
        .toString();
}

QString TDadosNovoApontamento::CategoriaVisita(qint64 CodHist) const
{
    return corvane::db::scalarSql(conexao(),
                                  QStringLiteral("select a.CATEGORIA from tabtipocontato a inner join tabhistorico b "
                                                 "on a.CODIGO = b.CODTPVISITA where b.CODHIST = :CodHist"),
                                  {{QStringLiteral("CodHist"), CodHist}})
        .toString();
}

bool TDadosNovoApontamento::LocalExigido(const QVariant& CodCli, const QVariant& CodTipoContato) const
{
    return escolhido(CodCli) && CategoriaTipoContato(CodTipoContato) == u"P" && ClienteAgricultor(VariantParaInteiro(CodCli));
}

void TDadosNovoApontamento::AbreCliente(int CodCli)
{
    if (qryCliente->editing())
        qryCliente->cancel();
    qryCliente->close();
    qryCliente->param(QStringLiteral("CODCLI")).setValue(CodCli);
    qryCliente->open();
    Query& p = *fAgenda->qryPropriedade;
    if (p.editing())
        p.cancel();
    p.close();
    p.param(QStringLiteral("CODCLI")).setValue(CodCli);
    p.open();
}

// Counts rows in TABPROP instead of looking at the place list, because that list can also hold the
// customer's own address under CODPROP 0.
bool TDadosNovoApontamento::ClienteSemPropriedade(int CodCli) const
{
    return corvane::db::scalarSql(conexao(), QStringLiteral("SELECT COUNT(0) FROM TABPROP WHERE CODCLI = :CODCLI"),
                                  {{QStringLiteral("CODCLI"), CodCli}})
               .toInt() == 0;
}

QVariant TDadosNovoApontamento::PropriedadePadrao() const
{
    const Query& p = *fAgenda->qryPropriedade;
    if (!p.active())
        return {};
    const int pos = p.find(QStringLiteral("ENDERECOPADRAO"), {1});
    if (pos < 0)
        return {};
    return p.withRecord(pos, [&] { return p.field(QStringLiteral("CODPROP")).value(); });
}

void TDadosNovoApontamento::PosicionaPropriedade(const QVariant& CodProp)
{
    Query& p = *fAgenda->qryPropriedade;
    if (!p.active() || CodProp.isNull())
        return;
    // Selecting the place already in edit must not cancel it, or the coordinates just typed would
    // be lost.
    if (p.editing() && !p.isEmpty() && p.field(QStringLiteral("CODPROP")).value() == CodProp.toLongLong())
        return;
    // coordinates typed for the place left behind are not written elsewhere
    if (p.editing())
        p.cancel();
    p.locate(QStringLiteral("CODPROP"), CodProp);
}

TPendenciaApontamento TDadosNovoApontamento::Valida(const TEntradaApontamento& e) const
{
    if (ValidaHorarioExpediente(gCodUsuario, e.HoraIni, e.HoraFim))
        return TPendenciaApontamento::Expediente;
    if (!escolhido(e.CodCli)) {
        Informa(QStringLiteral("Cliente não informado"));
        return TPendenciaApontamento::Cliente;
    }
    // Without a contact type the category is empty and LocalExigido is false, so that case passes
    // here and is caught by the next check.
    if (LocalExigido(e.CodCli, e.CodTipoContato) && e.TextoLocal.isEmpty()) {
        Informa(QStringLiteral("Local da visita não informado"));
        return TPendenciaApontamento::Local;
    }
    if (!escolhido(e.CodTipoContato)) {
        Informa(QStringLiteral("Tipo de contato não informado"));
        return TPendenciaApontamento::TipoContato;
    }
    if (!escolhido(e.CodMot)) {
        Informa(QStringLiteral("Motivo da visita não informado"));
        return TPendenciaApontamento::Motivo;
    }
    if (!escolhido(e.CodVendedor)) {
        Informa(QStringLiteral("Vendedor não informado"));
        return TPendenciaApontamento::Vendedor;
    }
    if (e.HoraIni > e.HoraFim) {
        Informa(QStringLiteral("Hora de término precisa ser maior que hora de início"));
        return TPendenciaApontamento::HoraTermino;
    }
    // Equal start and end times pass the test above and are left to this one. With a minimum of
    // 15, a visit of 10 minutes is refused and one of exactly 15 is accepted.
    const int minimo = IntervaloMinimoAgenda();
    if (MinutosEntreHoras(e.HoraIni, e.HoraFim) < minimo) {
        Informa(QStringLiteral("Não são permitidos apontamentos com menos de %1 minutos de duração").arg(minimo));
        return TPendenciaApontamento::Intervalo;
    }
    return TPendenciaApontamento::Nenhuma;
}

bool TDadosNovoApontamento::VisitaEmEdicao() const
{
    return fAgenda->qrHistorico->active() && fAgenda->qrHistorico->editing();
}

// The coordinates typed in the current place; false when none were.
bool TDadosNovoApontamento::gravaLocalizacao()
{
    Query& p = *fAgenda->qryPropriedade;
    if (!p.active() || !p.editing() || p.isEmpty())
        return false;
    QStringList t;
    for (const char* c : kCoordenadas)
        t << p.field(QString::fromLatin1(c)).asString();
    const int codProp = p.field(QStringLiteral("CODPROP")).asInt();
    fAgenda->GravaInfoLocalizacao(codProp, p.field(QStringLiteral("CODCLI")).asInt(), t[0], t[1], t[2], t[3], t[4],
                                  t[5], t[6], t[7]);
    if (codProp == 0) {
        // the customer's own address was written by statement: show it as stored
        p.cancel();
        p.refresh();
        p.locate(QStringLiteral("CODPROP"), 0);
    }
    return true;
}

template <typename Fn>
bool TDadosNovoApontamento::emTransacao(Fn&& escrita)
{
    // The snapshots are taken before anything is written, because a successful post ends the
    // insert or edit and the typed state could no longer be read. transacao lives inside the try
    // block, so it is destroyed before either handler runs, and repoeTudo rereads the rows with
    // the transaction already over.
    Query& h = *fAgenda->qrHistorico;
    Query& p = *fAgenda->qryPropriedade;
    const Retrato visita = retrata(h);
    const Retrato local = retrata(p);
    const Retrato cliente = retrata(*qryCliente);
    const auto repoeTudo = [&] {
        repoe(h, visita, QStringLiteral("CODHIST"));
        repoe(p, local, QStringLiteral("CODPROP"));
        repoe(*qryCliente, cliente, QStringLiteral("CODCLI"));
    };
    try {
        corvane::db::Transaction transacao(conexao());
        // A false result still commits; it only reports that there was nothing to write.
        const bool gravou = escrita();
        transacao.commit();
        return gravou;
    } catch (const corvane::db::Abort&) {
        // Abort is a refusal, so it ends in false; any other exception goes on to the caller after
        // the same restore.
        repoeTudo();
        return false;
    } catch (...) {
        repoeTudo();
        throw;
    }
}

// Returns false also when no visit is in insert or edit. The times are written before the check
// because HORA_INI and HORA_FIM are among the required fields.
bool TDadosNovoApontamento::Prepara(const QTime& HoraIni, const QTime& HoraFim)
{
    Query& h = *fAgenda->qrHistorico;
    if (!h.active() || !h.editing())
        return false;
    h.field(QStringLiteral("HORA_INI")).setValue(HoraIni);
    h.field(QStringLiteral("HORA_FIM")).setValue(HoraFim);
    return ValidaCamposRequeridos(h);
}

bool TDadosNovoApontamento::Grava(const QTime& HoraIni, const QTime& HoraFim)
{
    Query& h = *fAgenda->qrHistorico;
    if (!Prepara(HoraIni, HoraFim))
        return false;
    h.field(QStringLiteral("POS")).setValue(0);
    h.field(QStringLiteral("REAGENDADO")).setValue(0);
    h.field(QStringLiteral("BAIXA")).setValue(0);
    // the visit last: a refused visit stays in its insert or edit as typed
    return emTransacao([&] {
        // The result is ignored because a visit may be saved without any coordinates being typed.
        gravaLocalizacao();
        h.post();
        return true;
    });
}

bool TDadosNovoApontamento::GravaCliente(bool ComLocalizacao)
{
    return emTransacao([&] {
        bool gravou = false;
        if (qryCliente->active() && qryCliente->editing()) {
            qryCliente->post();
            gravou = true;
        }
        if (ComLocalizacao && gravaLocalizacao())
            gravou = true;
        return gravou;
    });
}

void TDadosNovoApontamento::Cancela()
{
    for (Query* q : {fAgenda->qrHistorico, fAgenda->qryPropriedade, qryCliente})
        if (q->active() && q->editing())
            q->cancel();
}

/*
 * Groups the business functions around customers, their agenda and their contact history, together
 * with checks on tax numbers and e-mail addresses. The database functions run on the connection of
 * dmConexoes, which must exist before they are called, and several depend on the current user in
 * gCodUsuario and gAdministrador. Screens are reached through the callbacks stored by
 * DefineFormulariosOrv, so a program that registers none gets a warning instead of a window. The
 * functions that write records use either a Query with an appended row and a generated key or, for
 * InativaInteresseCompra, plain updates within one transaction.
 */
#include "FuncoesOrv.h"

#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "VarGlobais.h"
#include "dmConsGerais.h"
#include "Abort.h"
#include "DbError.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "uDMConexoes.h"

#include <QDate>
#include <algorithm>
#include <QDateTime>

using corvane::db::DbError;

namespace {

// The one shared set of callbacks, created at first use, so registration does not depend on the
// order in which globals are built.
TFormulariosOrv& formularios()
{
    static TFormulariosOrv f;
    return f;
}

QSqlDatabase conexao()
{
    return dmConexoes->MyConnection1();
}

using corvane::db::SqlCommand;

QString hora(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// Seconds of the day, so that a time read from the server and one given compare alike.
int segundos(const QTime& t)
{
    return t.msecsSinceStartOfDay() / 1000;
}

// Tells whether a character may stand unquoted in the local part of an address: 33 to 255, without
// 127 and the separators listed below. Space and control characters fall below 33.
bool atomo(char16_t c)
{
    if (c < 33 || c > 255 || c == 127)
        return false;
    switch (c) {
    case u'(': case u')': case u'<': case u'>': case u'@': case u',': case u';': case u':':
    case u'\\': case u'/': case u'"': case u'.': case u'[': case u']':
        return false;
    default:
        return true;
    }
}

bool letra(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool letraOuDigito(char16_t c)
{
    return letra(c) || (c >= u'0' && c <= u'9');
}

} // namespace

void DefineFormulariosOrv(const TFormulariosOrv& f)
{
    // Replaces the whole set; a callback left empty in f is no longer available, even if it was
    // registered before.
    formularios() = f;
}

const TFormulariosOrv& FormulariosOrv()
{
    return formularios();
}

QString MensagemSemCadastroClientes()
{
    return QStringLiteral("O cadastro de clientes não está disponível neste programa.");
}

QString MensagemSemVisualizacaoAgendamento()
{
    return QStringLiteral("A visualização do agendamento não está disponível neste programa.");
}

bool ExistemAgendamentosPendentesAprovacao()
{
    // Both user resources must be "S": the right to approve and the wish to be warned. Otherwise
    // the database is not searched.
    if (ValorRecursoUsuario(QStringLiteral("PERMITEAPROVAAGENDA")) != u"S" ||
        ValorRecursoUsuario(QStringLiteral("AVISAAPROVPENDENTE")) != u"S")
        return false;
    QString sql = QStringLiteral("select a.CODHIST from tabhistorico a "
                                 "inner join tabtipocontato c ON a.CODTPVISITA = c.CODIGO "
                                 "inner join tabvendedores e ON a.CODVENDEDOR = e.CODVENDEDOR "
                                 "where c.CATEGORIA in ('P', 'V', 'C') and a.BAIXA = 1 and a.POS = 0 "
                                 "and a.APROVADO = 'P'");
    // An administrator sees the pending entries of every seller; another user only those of the
    // sellers that V_VENDEDORES links to the user's code.
    if (!gAdministrador)
        sql += QStringLiteral(" and e.CODVENDEDOR IN (SELECT VV.CODVENDEDOR FROM V_VENDEDORES VV "
                              "WHERE VV.CODUSU = :CodUsu)");
    // Added last, after the optional condition, because LIMIT must close the statement. One row is
    // enough to answer the question.
    sql += QStringLiteral(" limit 1");
    SqlCommand q(conexao(), sql);
    // The parameter exists only when the condition above was added, so the two tests must stay
    // alike.
    if (!gAdministrador)
        q.bind(QStringLiteral("CodUsu"), gCodUsuario);
    return q.firstRow().has_value();
}

bool AbreCadastroCliente(QObject* Chamador, const QVariant& CodCli)
{
    const TFormulariosOrv& f = formularios();
    if (!f.MostraClientes) {
        Aviso(MensagemSemCadastroClientes());
        return false;
    }
    // The two state callbacks are optional; a missing one counts as "no" and the screen opens.
    // Only a modal caller is refused, and only while the customer screen is already open.
    const bool modal = f.ChamadorModal && f.ChamadorModal(Chamador);
    if (modal && f.ClientesAberto && f.ClientesAberto()) {
        Aviso(QStringLiteral("Você deve finalizar a operação atual antes de consultar o cadastro de clientes."));
        return false;
    }
    // A null or non-numeric CodCli becomes 0 here.
    f.MostraClientes(CodCli.toInt());
    return true;
}

bool ClienteAgricultor(int CodCli)
{
    const QVariant agricultor = corvane::db::scalarSql(conexao(),
                                                       QStringLiteral("select a.AGRICULTOR from tabtipocliente a "
                                                                      "inner join tabcliente b on a.CODTIPOCLIENTE = b.TIPO "
                                                                      "where b.CODCLI = :CodCli"),
                                                       {{QStringLiteral("CodCli"), CodCli}});
    // No row for the customer, or a null AGRICULTOR, gives false.
    return agricultor.isValid() && agricultor.toInt() != 0;
}

int IntervaloMinimoAgenda()
{
    const QString v = dmConexoes->DefineConfiguracao(QStringLiteral("INTERVALOMINIMO"), dcRetornar, QString(),
                                                     gCodUsuario);
    // Only the stored value "0" selects 15 minutes; an empty or other value gives 30.
    return v == u"0" ? 15 : 30;
}

int MinutosEntreHoras(const QTime& HoraIni, const QTime& HoraFim)
{
    // Seconds are ignored and an end earlier than the start gives a negative number. From 08:30 to
    // 10:15 it is 2 * 60 + (15 - 30) = 105.
    return (HoraFim.hour() - HoraIni.hour()) * 60 + (HoraFim.minute() - HoraIni.minute());
}

// When several types share the category, the lowest CODIGO wins. Without a match the result is 0,
// which RegistraContatoHistorico takes as "not found".
qint64 CodigoTipoContatoCategoria(const QString& Categoria)
{
    return corvane::db::scalarSql(conexao(),
                                  QStringLiteral("select CODIGO from tabtipocontato where CATEGORIA = :vp0 "
                                                 "order by CODIGO limit 1"),
                                  {{QStringLiteral("vp0"), Categoria}})
        .toLongLong();
}

// Returns true when the period breaks a working-hours rule, after telling the user which one;
// false means it may go ahead.
bool ValidaHorarioExpediente(int CodUsu, const QTime& HoraIni, const QTime& HoraFim)
{
    SqlCommand q(conexao(), QStringLiteral("select HORA_INI, HORA_INTERV_INI, TIME_TO_SEC(HORA_INTERV_INI) as SAIDA_ALMOCO, "
                                           "HORA_INTERV_FIM, TIME_TO_SEC(HORA_INTERV_FIM) as VOLTA_ALMOCO, HORA_FIM "
                                           "from tabusuario where CODUSU = :vp0"));
    const std::optional<QVariantList> r = q.bind(QStringLiteral("vp0"), CodUsu).firstRow();
    // Positions follow the select list: 2 and 4 are the lunch start and end in seconds. A user
    // without a row, or with either time null or midnight, has no schedule to check against, so
    // the period passes.
    if (!r || r->at(2).toLongLong() <= 0 || r->at(4).toLongLong() <= 0)
        return false;
    const QVariant inicioDia = r->at(0);
    const QTime almocoIni = r->at(1).toTime();
    const QTime almocoFim = r->at(3).toTime();
    const QVariant fimDia = r->at(5);
    const int i = segundos(HoraIni);
    const int f = segundos(HoraFim);
    const int ai = segundos(almocoIni);
    const int af = segundos(almocoFim);
    const QString almoco = hora(almocoIni) + QStringLiteral(" às ") + hora(almocoFim) + QStringLiteral(" horas.");

    // The first broken rule decides the message, so the order matters. With lunch from 12:00 to
    // 13:00, a period ending at 12:00 or starting at 13:00 passes, since the limits touch without
    // overlapping. A start at 12:00 or an end at 13:00 is refused, and 11:00 to 14:00 falls to the
    // last rule because it spans the whole break. A null start or end of the working day skips its
    // own rules only.
    QString quebra;
    if (!inicioDia.isNull() && segundos(inicioDia.toTime()) > i)
        quebra = QStringLiteral("Hora de início não pode ser menor que a hora de início do expediente: ") +
                 hora(inicioDia.toTime()) + QStringLiteral(" horas.");
    else if (ai <= i && i < af)
        quebra = QStringLiteral("Hora de início não pode estar entre o horário de almoço: ") + almoco;
    else if (ai < f && f <= af)
        quebra = QStringLiteral("Hora de término não pode estar entre o horário de almoço: ") + almoco;
    else if (!fimDia.isNull() && i >= segundos(fimDia.toTime()))
        quebra = QStringLiteral("Hora de início não pode ser maior ou igual à hora de término do expediente: ") +
                 hora(fimDia.toTime()) + QStringLiteral(" horas.");
    else if (!fimDia.isNull() && f > segundos(fimDia.toTime()))
        quebra = QStringLiteral("Hora de término não pode ser maior que a hora de término do expediente: ") +
                 hora(fimDia.toTime()) + QStringLiteral(" horas.");
    else if (i <= ai && f >= af)
        quebra = QStringLiteral("Não é possível lançar um apontamento que passe pelo horário reservado ao almoço: ") +
                 almoco;
    if (quebra.isEmpty())
        return false;
    Informa(quebra);
    return true;
}

bool ValidaCPF(const QString& CPF)
{
    QList<int> d;
    // Takes digits from the first 14 characters, the length of a formatted number such as
    // 000.000.000-00, and ignores the punctuation.
    for (const QChar c : CPF.left(14))
        if (c >= u'0' && c <= u'9')
            d << (c.unicode() - u'0');
    if (d.size() < 11)
        return false;
    d = d.mid(0, 11);
    // Eleven equal digits can satisfy the check-digit sums, so they are refused separately.
    if (std::all_of(d.begin(), d.end(), [&](int x) { return x == d[0]; }))
        return false;
    // Maps a weighted sum to its check digit: 11 minus the remainder lies between 1 and 11, and 10
    // and 11 become 0.
    const auto digito = [](int soma) {
        const int r = 11 - soma % 11;
        return r >= 10 ? 0 : r;
    };
    // Weights run from 10 down to 2. For the digits 1 to 9 in a row the sum is 210, the remainder
    // 1, and 11 - 1 = 10 becomes 0.
    int soma = 0;
    for (int k = 0; k < 9; ++k)
        soma += d[k] * (10 - k);
    const int d1 = digito(soma);
    // The second sum uses weights 11 down to 3 and then adds the first digit times 2. In the same
    // example 255 + 0 leaves 2, so the digit is 9 and 12345678909 is accepted.
    soma = 0;
    for (int k = 0; k < 9; ++k)
        soma += d[k] * (11 - k);
    // Uses the computed d1, not the typed one; if the two differ, the comparison below fails
    // anyway.
    soma += d1 * 2;
    const int d2 = digito(soma);
    return d1 == d[9] && d2 == d[10];
}

// Walks the address once, one state per position, and refuses at the first character the state
// does not allow. The text is not trimmed, so a leading space fails.
bool ValidaEmail(const QString& Email)
{
    enum Estado { Inicio, Atomo, Citado, CaractereCitado, FimCitado, PontoLocal, EsperaSubdominio, Subdominio, Hifen };
    Estado e = Inicio;
    // Counts the domain's labels; the first has no dot before it, hence the start at 1.
    int subdominios = 1;
    for (const QChar qc : Email) {
        const char16_t c = qc.unicode();
        switch (e) {
        case Inicio:
            if (atomo(c))
                e = Atomo;
            else if (c == u'"')
                e = Citado;
            else
                return false;
            break;
        case Atomo:
            if (c == u'@')
                e = EsperaSubdominio;
            else if (c == u'.')
                e = PontoLocal;
            else if (!atomo(c))
                return false;
            break;
        // Inside quotes the "@", dots and spaces are ordinary characters; only the closing quote
        // leads on to the rest of the address.
        case Citado:
            if (c == u'\\')
                e = CaractereCitado;
            else if (c == u'"')
                e = FimCitado;
            else if (c > 255 || c == 13)
                return false;
            break;
        case CaractereCitado:
            // Whatever follows a backslash is taken literally, so an escaped quote does not close
            // the quoted part.
            e = Citado;
            break;
        case FimCitado:
            if (c == u'@')
                e = EsperaSubdominio;
            else if (c == u'.')
                e = PontoLocal;
            else
                return false;
            break;
        case PontoLocal:
            if (atomo(c))
                e = Atomo;
            else if (c == u'"')
                e = Citado;
            else
                return false;
            break;
        case EsperaSubdominio:
            if (letra(c))
                e = Subdominio;
            else
                return false;
            break;
        case Subdominio:
            if (c == u'.') {
                e = EsperaSubdominio;
                ++subdominios;
            } else if (c == u'-')
                e = Hifen;
            else if (!letraOuDigito(c))
                return false;
            break;
        // Hyphens may repeat within a label but not end it: "a@b--c.com" passes, "a@b-.com" does
        // not.
        case Hifen:
            if (letraOuDigito(c))
                e = Subdominio;
            else if (c != u'-')
                return false;
            break;
        }
    }
    return e == Subdominio && subdominios >= 2;
}

bool VinculaClienteRota(int CodCli, qint64 CodRota)
{
    try {
        // SEQ counts within the route; the condition is built from an integer
        corvane::db::Query vinculo(conexao());
        // The condition is false for every row, so the query supplies the columns for the append
        // without loading existing links.
        vinculo.setSql(QStringLiteral("SELECT CODROTA, CODCLI, SEQ FROM TABROTASCLIENTE WHERE 1 = 0"));
        vinculo.setUpdateTable(QStringLiteral("TABROTASCLIENTE"));
        vinculo.setKeyGenerator(QStringLiteral("SEQ"),
                                TdmConexoes::GeradorChave(QStringLiteral("TABROTASCLIENTE"), QStringLiteral("SEQ"), false,
                                                         QStringLiteral("WHERE CODROTA = ") + QString::number(CodRota)));
        vinculo.open();
        vinculo.append();
        vinculo.field(QStringLiteral("CODROTA")).setValue(CodRota);
        vinculo.field(QStringLiteral("CODCLI")).setValue(CodCli);
        vinculo.post();
        return true;
    } catch (const corvane::db::Abort&) {
        // An Abort ends the operation without a report; the other exceptions are shown to the
        // user. The caller gets false in either case.
        return false;
    } catch (const DbError& e) {
        MostraErroProcesso(QStringLiteral("Define Vínculo"), QStringLiteral("Vincular cliente à rota"), e.message());
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("Define Vínculo"), QStringLiteral("Vincular cliente à rota"),
                           QString::fromUtf8(e.what()));
    }
    return false;
}

void RegistraContatoHistorico(int CodCli, const QString& Historico, bool Baixa, const QString& Categoria)
{
    const qint64 tipo = CodigoTipoContatoCategoria(Categoria);
    // Without a contact type there is no value for CODTPVISITA, so nothing is recorded and the
    // user is told which category to register.
    if (tipo == 0) {
        const QString nome = Categoria == u"E" ? QStringLiteral("E-mail")
                             : Categoria == u"S" ? QStringLiteral("SMS")
                                                 : Categoria;
        Informa(QStringLiteral("Não foi possível gerar o agendamento automático pois não foi encontrado o cadastro do "
                               "tipo de contato de categoria \"") +
                nome +
                QStringLiteral("\".\rPara utilizar essa função, realize o cadastro do tipo de contato e envie o(s) "
                               "e-mail(s) novamente."));
        return;
    }

    // the customer's seller: from the shared customer list when it holds the customer (the screens
    // bound to it follow), else from the customer's own row
    QVariant vendedor;
    bool achou = false;
    if (dmConsultasGerais && dmConsultasGerais->qCliente->active() &&
        dmConsultasGerais->qCliente->locate(QStringLiteral("CODCLI"), CodCli)) {
        vendedor = dmConsultasGerais->qCliente->field(QStringLiteral("CODVENDEDOR")).value();
        // Set even when the listed customer has no seller: the list's answer stands and the table
        // is not asked.
        achou = true;
    }
    if (!achou) {
        const std::optional<QVariantList> r =
            SqlCommand(conexao(), QStringLiteral("SELECT CODVENDEDOR FROM TABCLIENTE WHERE CODCLI = :CodCli"))
                .bind(QStringLiteral("CodCli"), CodCli)
                .firstRow();
        // If the customer has no row either, vendedor stays an invalid QVariant and is passed on
        // that way.
        if (r)
            vendedor = r->at(0);
    }

    corvane::db::Query hist(conexao());
    hist.setSql(QStringLiteral("SELECT * FROM TABHISTORICO WHERE 1=2"));
    hist.setUpdateTable(QStringLiteral("TABHISTORICO"));
    hist.open();
    hist.append();
    // Read once so that the date and both times of the entry come from the same instant; an entry
    // made at 14:10 ends at 14:40.
    const QDateTime agora = QDateTime::currentDateTime();
    const auto campo = [&](const char* nome) -> corvane::db::Field& { return hist.field(QString::fromLatin1(nome)); };
    campo("DATA").setValue(agora.date());
    campo("HISTORICO").setValue(Historico);
    campo("CODCLI").setValue(CodCli);
    campo("HORA_INI").setValue(agora.time());
    campo("HORA_FIM").setValue(agora.time().addSecs(30 * 60));
    campo("BAIXA").setValue(Baixa ? 1 : 0);
    campo("CODVENDEDOR").setValue(vendedor);
    campo("DATACRIACAO").setValue(agora.date());
    campo("USUCRIACAO").setValue(gCodUsuario);
    campo("EMAILSMS").setValue(QStringLiteral("S"));
    campo("CODTPVISITA").setValue(tipo);
    // The generator must be in place before post, as CODHIST is not filled in above.
    hist.setKeyGenerator(QStringLiteral("CODHIST"),
                         TdmConexoes::GeradorChave(QStringLiteral("TABHISTORICO"), QStringLiteral("CODHIST"), true));
    try {
        hist.post();
    } catch (const corvane::db::Abort&) {
        // Drops the appended row after an Abort; other exceptions pass on to the caller.
        hist.cancel();
    }
}

// Switches off a purchase interest and takes its linked history entry off the agenda by clearing
// date and seller; the entry itself remains.
void InativaInteresseCompra(int Interesse)
{
    corvane::db::Transaction transacao(conexao());
    const QVariant hist = corvane::db::scalarSql(
        conexao(), QStringLiteral("SELECT CODHIST FROM TABCLIEQUIPINTERESSE WHERE CODIGO = :Interesse"),
        {{QStringLiteral("Interesse"), Interesse}});
    // An interest that does not exist or has no linked entry gives no code, and only the second
    // update runs.
    if (hist.isValid() && !hist.isNull())
        corvane::db::execSql(conexao(),
                             QStringLiteral("UPDATE TABHISTORICO SET DATA = NULL, CODVENDEDOR = NULL WHERE CODHIST = :CodHist"),
                             {{QStringLiteral("CodHist"), hist}});
    corvane::db::execSql(conexao(), QStringLiteral("UPDATE TABCLIEQUIPINTERESSE SET ATIVO = 0 WHERE CODIGO = :Interesse"),
                         {{QStringLiteral("Interesse"), Interesse}});
    // Both updates share this commit; an exception in either one leaves the function before
    // reaching it.
    transacao.commit();
}

void AbreVisualizacaoAgendamento(qint64 CodHist)
{
    const TFormulariosOrv& f = formularios();
    // The callback is tested first because calling an empty std::function would throw.
    if (!f.MostraVisualizacaoAgendamento) {
        Aviso(MensagemSemVisualizacaoAgendamento());
        return;
    }
    f.MostraVisualizacaoAgendamento(CodHist);
}

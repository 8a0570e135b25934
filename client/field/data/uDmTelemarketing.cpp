/*
 * Closes a telemarketing contact: a positive outcome stores a part row, a service row or both and
 * the billed amount on the visit in tabhistorico, and a negative one stores the loss reason. Abre
 * loads the lists, PreparaItens gives the two item queries a blank row to type into, ValidaItens
 * checks them, and Grava posts everything in one transaction. Fechamento copies the typed values
 * into a plain structure, which the second Grava puts back into fresh rows and saves through the
 * first.
 */
#include "uDmTelemarketing.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "MemTable.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "uDMConexoes.h"

using corvane::db::Decimal;
using corvane::db::Field;
using corvane::db::Query;

// Points to the instance constructed last; the destructor clears it just when it still points to
// the object being destroyed.
TdmTelemarketing* dmTelemarketing = nullptr;

namespace {

struct Rotulo {
    const char* campo;
    const char* rotulo;
};
const Rotulo kPeca[] = {{"EQUIPAMENTOORV", "Peças - Descrição"},
                        {"DATAPECA", "Peças - Data"},
                        {"QTDEPECA", "Peças - Quantidade"},
                        {"VALORPECA", "Peças - Valor"}};
const Rotulo kServico[] = {{"SERVICOORV", "Serviços - Descrição"},
                           {"DATASERVICO", "Serviços - Data"},
                           {"QTDESERVICO", "Serviços - Quantidade"},
                           {"VALORSERVICO", "Serviços - Valor"},
                           {"EQUIPAMENTO", "Serviços - Equipamento"}};

// Taking the array by reference lets the compiler deduce N, so a table can grow without a count to
// maintain.
template <size_t N>
void marcaRequeridos(Query& q, const Rotulo (&rotulos)[N])
{
    for (const Rotulo& r : rotulos)
        q.declareField(QString::fromLatin1(r.campo)).setRequired(true).setDisplayLabel(QString::fromUtf8(r.rotulo));
}

// psPecasServicos answers true to both tests, so each step that uses them handles the two items
// independently.
bool usaPecas(TPecasServicos ps) { return ps == psPecas || ps == psPecasServicos; }
bool usaServicos(TPecasServicos ps) { return ps == psServicos || ps == psPecasServicos; }

// A row not being edited or an empty field counts as zero, so the total can be asked for while the
// form is half filled.
Decimal valorDe(const Query& q, const char* campo)
{
    if (!q.active() || !q.editing())
        return {};
    const Field& f = q.field(QString::fromLatin1(campo));
    return f.isNull() ? Decimal() : f.asDecimal();
}

} // namespace

TdmTelemarketing::TdmTelemarketing(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner), fConexao(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    setObjectName(QStringLiteral("dmTelemarketing"));
    memNegociacao = new corvane::db::MemTable(this);
    memNegociacao->setObjectName(QStringLiteral("memNegociacao"));
    memNegociacao->addField(QStringLiteral("CODIGO"), QMetaType::Int);
    memNegociacao->addField(QStringLiteral("OPCAO"), QMetaType::QString, 10);

    qryMotPerdaTel = NovaConsulta(this, fConexao, "qryMotPerdaTel",
                                  QStringLiteral("select CODMOTPERDA, DESMOTPERDA from tabmotperda "
                                                 "where TELEMARKETING = 1 order by DESMOTPERDA"));
    // Insert only: the rows of the other visits are never read.
    qryClientePeca = NovaConsulta(this, fConexao, "qryClientePeca", QStringLiteral("select * from tabclientepeca where 1 = 0"));
    GravaEmTabela(*qryClientePeca, QStringLiteral("tabclientepeca"), QStringLiteral("CODCLIPECA"));
    marcaRequeridos(*qryClientePeca, kPeca);
    qryClienteServico =
        NovaConsulta(this, fConexao, "qryClienteServico", QStringLiteral("select * from tabclienteservico where 1 = 0"));
    GravaEmTabela(*qryClienteServico, QStringLiteral("tabclienteservico"), QStringLiteral("CODCLISERVICO"));
    marcaRequeridos(*qryClienteServico, kServico);
    // MACROCAMPO stands for one assignment that depends on the outcome. Grava must fill it before
    // each exec, because the comma in front of it needs something to follow.
    qryAtualizaHistorico = NovaConsulta(this, fConexao, "qryAtualizaHistorico",
                                        QStringLiteral("update tabhistorico set TELEMARKETING = :TELEMARKETING, "
                                                       "OBS_TELEMARKETING = :OBS_TELEMARKETING, &MACROCAMPO "
                                                       "where CODHIST = :CODHIST"));
    dmTelemarketing = this;
}

TdmTelemarketing::~TdmTelemarketing()
{
    if (dmTelemarketing == this)
        dmTelemarketing = nullptr;
}

void TdmTelemarketing::Abre()
{
    // The codes are the values Grava takes as Negociacao: 1 is positive. Adding them just while
    // the table is inactive keeps a repeated Abre from doubling the list.
    if (!memNegociacao->active()) {
        memNegociacao->appendRecord({0, QStringLiteral("NEGATIVA")});
        memNegociacao->appendRecord({1, QStringLiteral("POSITIVA")});
        memNegociacao->first();
    }
    if (!qryMotPerdaTel->active())
        qryMotPerdaTel->open();
}

void TdmTelemarketing::Fecha()
{
    DescartaItens();
    qryMotPerdaTel->close();
    memNegociacao->close();
}

void TdmTelemarketing::PreparaItens()
{
    for (Query* q : {qryClientePeca, qryClienteServico}) {
        // A row already being typed is kept, so calling this again does not wipe the user's
        // entries.
        if (q->active() && q->editing())
            continue;
        q->close();
        q->open();
        q->append();
    }
}

void TdmTelemarketing::DescartaItens()
{
    for (Query* q : {qryClientePeca, qryClienteServico}) {
        if (q->active() && q->editing())
            q->cancel();
        q->close();
    }
}

// Parts of 100.50 and a service of 49.50 give 150.00 for psPecasServicos, but 100.50 for psPecas
// even if the service row holds a value. Cents are applied once, to the sum.
Decimal TdmTelemarketing::ValorFaturamento(TPecasServicos PecasServicos) const
{
    Decimal total;
    if (usaPecas(PecasServicos))
        total += valorDe(*qryClientePeca, "VALORPECA");
    if (usaServicos(PecasServicos))
        total += valorDe(*qryClienteServico, "VALORSERVICO");
    return total.toCents();
}

// Parts come first and a failure ends the check, so the service is looked at just when the parts
// pass. An item that is not selected is not checked.
bool TdmTelemarketing::ValidaItens(TPecasServicos PecasServicos) const
{
    if (usaPecas(PecasServicos) && !ValidaCamposRequeridos(*qryClientePeca))
        return false;
    return !usaServicos(PecasServicos) || ValidaCamposRequeridos(*qryClienteServico);
}

// For a positive outcome the selected items must already be in insert state, from PreparaItens,
// and the caller runs ValidaItens itself. Returns false after a business-rule message or an Abort;
// other exceptions go on to the caller once the rows are restored.
bool TdmTelemarketing::Grava(int Negociacao, const QVariant& CodMotPerda, const QString& Observacoes,
                             TPecasServicos PecasServicos, qint64 CodHist, int CodCliOrv)
{
    const bool positiva = Negociacao == 1;
    // the amount is taken before the posts move the rows out of insert state
    const Decimal valor = positiva ? ValorFaturamento(PecasServicos) : Decimal();
    const auto preenche = [&](Query& q, const char* erp) {
        q.field(QStringLiteral("CODCLIORV")).setValue(CodCliOrv);
        q.field(QStringLiteral("CODCLIERP")).setValue(0);
        q.field(QString::fromLatin1(erp)).setValue(0);
        q.field(QStringLiteral("CODHIST")).setValue(CodHist);
    };
    // a failed save leaves the prepared rows as the user typed them
    const auto reabre = [&](Query& q, const QList<QVariant>& antes) {
        // A row still being edited was not posted and keeps its values. One that was posted is
        // replaced by a new row filled from the copy, without the generated key, so that the old
        // key is not reused.
        if (q.active() && q.editing())
            return;
        q.close();
        q.open();
        q.append();
        for (Field* f : q.fields())
            if (f->name() != q.generatedKeyField())
                f->setValue(antes.value(f->index()));
    };
    // Copied before preenche changes the rows, in the order of fields(), which reabre reads back
    // by index. An empty list tells restaura that the item takes no part.
    QList<QVariant> antesPeca, antesServico;
    if (positiva && usaPecas(PecasServicos))
        for (const Field* f : qryClientePeca->fields())
            antesPeca << f->value();
    if (positiva && usaServicos(PecasServicos))
        for (const Field* f : qryClienteServico->fields())
            antesServico << f->value();

    const auto restaura = [&] {
        if (!antesPeca.isEmpty())
            reabre(*qryClientePeca, antesPeca);
        if (!antesServico.isEmpty())
            reabre(*qryClienteServico, antesServico);
    };

    try {
        // Declared inside the try, so it is already destroyed when a catch block runs restaura and
        // reopens the queries.
        corvane::db::Transaction transacao(fConexao);
        // Locks the visit until the transaction ends, so two closings of the same visit run one
        // after the other. It also proves that the visit exists: an update matching no row raises
        // no error, and the items would be stored without a visit.
        if (!corvane::db::scalarSql(fConexao, QStringLiteral("select 1 from tabhistorico where CODHIST = :CODHIST for update"),
                                    {{QStringLiteral("CODHIST"), CodHist}})
                 .isValid())
            throw RIZAVADOVuveduduz(QStringLiteral("O agendamento %1 não foi encontrado.").arg(CodHist));
        if (positiva && usaPecas(PecasServicos)) {
            preenche(*qryClientePeca, "CODPECAERP");
            qryClientePeca->post();
        }
        if (positiva && usaServicos(PecasServicos)) {
            preenche(*qryClienteServico, "CODSERVICOERP");
            qryClienteServico->post();
        }
        qryAtualizaHistorico->param(QStringLiteral("TELEMARKETING")).setValue(positiva ? 1 : 0);
        qryAtualizaHistorico->param(QStringLiteral("OBS_TELEMARKETING")).setValue(Observacoes);
        qryAtualizaHistorico->param(QStringLiteral("CODHIST")).setValue(CodHist);
        // The macro is set before its parameter, which exists in the statement just through the
        // macro's text. The column of the other outcome is not written.
        if (positiva) {
            qryAtualizaHistorico->macro(QStringLiteral("MACROCAMPO")).setValue(QStringLiteral("VLR_FATURAMENTO = :VLR_FATURAMENTO"));
            qryAtualizaHistorico->param(QStringLiteral("VLR_FATURAMENTO")).setValue(QVariant::fromValue(valor));
        } else {
            qryAtualizaHistorico->macro(QStringLiteral("MACROCAMPO")).setValue(QStringLiteral("CODMOTPERDA = :CODMOTPERDA"));
            qryAtualizaHistorico->param(QStringLiteral("CODMOTPERDA")).setValue(CodMotPerda);
        }
        qryAtualizaHistorico->exec();
        transacao.commit();
        return true;
    } catch (const RIZAVADOVuveduduz& e) {
        restaura();
        Aviso(e.Message());
        return false;
    } catch (const corvane::db::Abort&) {
        restaura();
        return false;
    } catch (...) {
        restaura();
        throw;
    }
}

namespace {

// Leaves out empty fields and the generated key, which belongs to the row being typed and not to
// the one created on replay. A row not being edited gives an empty hash.
QVariantHash digitados(const Query& q)
{
    QVariantHash valores;
    if (q.active() && q.editing())
        for (const Field* f : q.fields())
            if (f->name() != q.generatedKeyField() && !f->isNull())
                valores.insert(f->name(), f->value());
    return valores;
}

} // namespace

// Just reads the item rows, so they stay in edit state for the form. A negative outcome leaves
// Peca and Servico empty.
TFechamentoTelemarketing TdmTelemarketing::Fechamento(int Negociacao, const QVariant& CodMotPerda,
                                                      const QString& Observacoes, TPecasServicos PecasServicos) const
{
    TFechamentoTelemarketing f;
    f.Negociacao = Negociacao;
    f.CodMotPerda = CodMotPerda;
    f.Observacoes = Observacoes;
    f.PecasServicos = PecasServicos;
    if (Negociacao == 1) {
        if (usaPecas(PecasServicos))
            f.Peca = digitados(*qryClientePeca);
        if (usaServicos(PecasServicos))
            f.Servico = digitados(*qryClienteServico);
    }
    return f;
}

bool TdmTelemarketing::Grava(const TFechamentoTelemarketing& F, qint64 CodHist, int CodCliOrv)
{
    // Discarding comes first because PreparaItens keeps a row that is being edited, and old
    // entries would mix with the values of F.
    DescartaItens();
    if (F.Negociacao == 1) {
        PreparaItens();
        // Values are matched by column name, and a name the query does not have is skipped.
        for (const auto& [q, valores] : {std::pair{qryClientePeca, &F.Peca}, std::pair{qryClienteServico, &F.Servico}})
            for (auto it = valores->cbegin(); it != valores->cend(); ++it)
                if (Field* campo = q->findField(it.key()))
                    campo->setValue(it.value());
    }
    return Grava(F.Negociacao, F.CodMotPerda, F.Observacoes, F.PecasServicos, CodHist, CodCliOrv);
}

/*
 * Keeps one purchase interest of a customer as an editable row and saves it. NovoInteresse or
 * editarInteresseLancado opens qryInteresse through abre and leaves the row in insert or edit
 * state; the setters then write into that row, and Grava checks and stores it. For a new interest
 * Grava also writes a history entry built from the same row and links it back through CODHIST.
 * fCodCli has to be set before either opening method, because it filters the query. When a save
 * fails, the row is rebuilt so that editing can go on.
 */
#include "uInteresseCompra.h"

#include "Abort.h"
#include "DbError.h"
#include "DisplayFormat.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "ModuloDados.h"
#include "ProcedimentosEstoque.h"
#include "Query.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QDate>
#include <QSqlQuery>

using corvane::db::Field;
using corvane::db::Query;

namespace {

// The interest with its loss reason, model, brand and equipment type.
const char* const kSqlInteresse =
    "SELECT A.CODIGO, A.CODCLI, A.CODMODELO, A.ANO, A.VALOR, A.TIPOAQUISICAO, A.TEMPERATURA, A.DATACOMPRA, "
    "A.DATACONCLUSAO, A.SATATUSNEGOCIACAO, A.OBSERVACAO, A.CODMOTPERDA, A.VALORVENDA, A.DATACRIACAO, A.CODHIST, "
    "CASE A.TEMPERATURA WHEN 'Q' THEN 'Quente' WHEN 'M' THEN 'Morno' WHEN 'F' THEN 'Frio' ELSE '' END AS DESTEMPERATURA, "
    "CASE A.TIPOAQUISICAO WHEN 'V' THEN 'À Vista' WHEN 'C' THEN 'Consórcio' WHEN 'F' THEN 'Financiado' ELSE '' END "
    "AS DESAQUISICAO, "
    "CASE A.SATATUSNEGOCIACAO WHEN 'A' THEN 'Aberto' WHEN 'C' THEN 'Concluído' WHEN 'N' THEN 'Não concluído' "
    "WHEN 'X' THEN 'Neutro' ELSE '' END AS DESSTATUSNEG, "
    "MP.DESMOTPERDA, MA.ID AS IDMARCA, MA.MARCA AS DESCMARCA, MO.id AS IDMODELO, MO.modelo AS DESCMODELO, "
    "TE.CODTIPOEQUIP, TE.NOMETIPOEQUIP, MO.CODFINAME, MO.POTENCIA, MO.CLAFISCAL, MO.CODMDA "
    "FROM TABCLIEQUIPINTERESSE A "
    "LEFT JOIN TABMOTPERDA MP ON MP.CODMOTPERDA = A.CODMOTPERDA "
    "INNER JOIN TABMODELOS MO ON MO.id = A.CODMODELO "
    "LEFT JOIN TABMARCAS MA ON MA.ID = MO.marca "
    "LEFT JOIN TABTIPOEQUIP TE ON TE.CODTIPOEQUIP = MO.CODTIPOEQUIP "
    "WHERE A.SATATUSNEGOCIACAO = 'A' AND A.CODCLI = :CODCLI AND A.ATIVO = 1 "
    "AND (:CODIGO IS NULL OR A.CODIGO = :CODIGO)";

struct Requerido {
    const char* campo;
    const char* rotulo;
};
// NovoInteresse already fills CODCLI (when fCodCli is above zero), ANO, DATACOMPRA and
// DATACONCLUSAO, so the other four of these eight are what a new interest still needs before Grava
// can pass its check.
const Requerido kRequeridos[] = {
    {"CODCLI", "Cliente"},         {"CODMODELO", "Equipamento"},   {"ANO", "Ano"},
    {"VALOR", "Valor Aproximado"}, {"TIPOAQUISICAO", "Aquisição"}, {"TEMPERATURA", "Temperatura"},
    {"DATACOMPRA", "Data Aproximada da Compra"}, {"DATACONCLUSAO", "Data da Conclusão"},
};

// Looks the code up in a combo list and gives its description. A code that is not in the list
// comes back unchanged, so the history text shows the raw letter rather than a gap.
QString textoDe(const QList<TItemCombo>& lista, const QString& valor)
{
    for (const TItemCombo& item : lista)
        if (item.Valor == valor)
            return item.Descricao;
    return valor;
}

} // namespace

TInteresseCompra::TInteresseCompra(QSqlDatabase conexao, QObject* parent)
    : QObject(parent), m_db(std::move(conexao))
{
    qryInteresse = NovaConsulta(this, m_db, "qryInteresse", QString::fromUtf8(kSqlInteresse));
    // The select joins four other tables, so the query has to be told which one table and key its
    // rows are saved to.
    GravaEmTabela(*qryInteresse, QStringLiteral("TABCLIEQUIPINTERESSE"), QStringLiteral("CODIGO"));
    // Shares m_db with the query, so the temperature update made in Grava belongs to the same
    // transaction as the interest.
    Procedimentos = new ProcedimentosEstoque(m_db, this);
    // The lists are shared beyond this object, so they are loaded only while still empty.
    // TextoHistorico depends on both.
    if (Temperaturas.isEmpty())
        CarregaTemperaturas();
    if (FormasAquisicao.isEmpty())
        CarregaFormasAquisicao();
}

// Reopens the query for fCodCli. A null codigo makes the test ":CODIGO IS NULL" true and brings
// the customer's open, active interests; a value such as 12 narrows that to interest 12, or to no
// row if it is closed, inactive or another customer's.
void TInteresseCompra::abre(const QVariant& codigo)
{
    qryInteresse->close();
    qryInteresse->param(QStringLiteral("CODCLI")).setValue(fCodCli);
    qryInteresse->param(QStringLiteral("CODIGO")).setValue(codigo);
    qryInteresse->open();
    // Set after the open, so that each reopening through here, including those made by restaura in
    // Grava, marks the fields again.
    for (const Requerido& r : kRequeridos)
        qryInteresse->field(QString::fromLatin1(r.campo)).setRequired(true).setDisplayLabel(QString::fromUtf8(r.rotulo));
}

void TInteresseCompra::NovoInteresse()
{
    // The null still carries the int type, so the parameter is bound as a typed null.
    abre(QVariant(QMetaType::fromType<int>()));
    qryInteresse->append();
    const QDate hoje = QDate::currentDate();
    qryInteresse->field(QStringLiteral("DATACRIACAO")).setValue(hoje);
    qryInteresse->field(QStringLiteral("DATACOMPRA")).setValue(hoje);
    qryInteresse->field(QStringLiteral("DATACONCLUSAO")).setValue(hoje);
    qryInteresse->field(QStringLiteral("SATATUSNEGOCIACAO")).setValue(QStringLiteral("A"));
    qryInteresse->field(QStringLiteral("ANO")).setValue(hoje.year());
    if (fCodCli > 0)
        qryInteresse->field(QStringLiteral("CODCLI")).setValue(fCodCli);
}

bool TInteresseCompra::editarInteresseLancado(int Codigo)
{
    // A pending insert or edit is dropped first, since abre closes the query.
    Cancela();
    abre(Codigo);
    if (qryInteresse->isEmpty())
        return false;
    qryInteresse->edit();
    return true;
}

void TInteresseCompra::Cancela()
{
    if (qryInteresse->active() && qryInteresse->editing())
        qryInteresse->cancel();
}

// The common gate of the simple setters: outside insert or edit state it warns with the property's
// name and leaves the row alone.
bool TInteresseCompra::defineCampo(const char* campo, const QVariant& valor, const char* propriedade)
{
    if (!qryInteresse->active() || !qryInteresse->editing()) {
        Aviso(QStringLiteral("Propriedade %1 definida incorretamente. Verificar").arg(QString::fromLatin1(propriedade)));
        return false;
    }
    qryInteresse->field(QString::fromLatin1(campo)).setValue(valor);
    return true;
}

void TInteresseCompra::SetCodCli(int Valor)
{
    // Stored before the row is tried, so the value stays even when defineCampo refuses it, and the
    // next abre filters by it.
    fCodCli = Valor;
    defineCampo("CODCLI", Valor, "CodCli");
}

void TInteresseCompra::SetTipoAquisicao(const QString& Valor)
{
    fTipoAquisicao = Valor;
    defineCampo("TIPOAQUISICAO", Valor, "TipoAquisicao");
}

void TInteresseCompra::SetTemperatura(const QString& Valor)
{
    fTemperatura = Valor;
    defineCampo("TEMPERATURA", Valor, "Temperatura");
}

void TInteresseCompra::SetStatusPadrao(TStatusPadraoNegociacao Valor)
{
    fStatusPadrao = Valor;
    emit MotivoPerdaVisivel(Valor == spnNaoConcluido);
    if (qryInteresse->active() && qryInteresse->editing()) {
        // Indexed by the enum value, so the letters must follow the order of
        // TStatusPadraoNegociacao: spnNaoConcluido is 2 and gives "N". The query's fourth status,
        // "X", has no enum value and cannot be set here.
        static const char* const letras[] = {"A", "C", "N"};
        qryInteresse->field(QStringLiteral("SATATUSNEGOCIACAO")).setValue(QString::fromLatin1(letras[Valor]));
    }
}

// Declaring the loss goes through SetStatusPadrao, which also makes the loss reason visible, and
// moves the conclusion date to today. With false only the flag and the visibility signal change;
// the status and date stay as they are.
void TInteresseCompra::SetDefPerdido(bool Valor)
{
    fDefPerdido = Valor;
    if (Valor) {
        SetStatusPadrao(spnNaoConcluido);
        if (qryInteresse->active() && qryInteresse->editing())
            qryInteresse->field(QStringLiteral("DATACONCLUSAO")).setValue(QDate::currentDate());
    }
    emit ConclusaoVisivel(Valor);
}

// Reads the codes from the row and translates them through the combo lists, because DESAQUISICAO
// and DESTEMPERATURA are worked out by the database on opening and do not follow values set since.
QString TInteresseCompra::TextoHistorico() const
{
    const auto campo = [this](const char* nome) { return qryInteresse->field(QString::fromLatin1(nome)); };
    const QString valor = corvane::db::DisplayFormat::formatDecimal(QStringLiteral("###,###,##0.00"), campo("VALOR").asDecimal());
    return QStringLiteral("Interesse de compra com previsão de compra para esta data:\r") +
           QStringLiteral("Marca: ") + campo("DESCMARCA").asString() + QStringLiteral("\r") +
           QStringLiteral("Modelo: ") + campo("DESCMODELO").asString() + QStringLiteral("\r") +
           QStringLiteral("Ano: ") + campo("ANO").asString() + QStringLiteral(" - Valor: ") + valor + QStringLiteral("\r") +
           QStringLiteral("Tipo de aquisição: ") + textoDe(FormasAquisicao, campo("TIPOAQUISICAO").asString()) +
           QStringLiteral(" - Temperatura: ") + textoDe(Temperaturas, campo("TEMPERATURA").asString()) +
           QStringLiteral("\r") + QStringLiteral("Observações: ") + campo("OBSERVACAO").asString();
}

// Writes the history entry of a new interest and returns its key. It must run inside Grava's
// transaction, so that the entry disappears if a later step fails.
qint64 TInteresseCompra::gravaHistorico(qint64 tipoContato)
{
    // the customer's status, and the seller and department when the customer has them
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT A.CODCLI, A.idStatus, B.CODVENDEDOR, C.CODDEP FROM tabcliente A "
                             "LEFT JOIN tabvendedores B ON B.CODVENDEDOR = A.CODVENDEDOR "
                             "LEFT JOIN tabdepartamento C ON C.CODDEP = B.CODDEP WHERE A.CODCLI = :CODCLI"));
    q.bindValue(QStringLiteral(":CODCLI"), qryInteresse->field(QStringLiteral("CODCLI")).value());
    if (!q.exec())
        throw corvane::db::DbError::fromQuery(q);
    // These stay null when the customer is not found. The department comes from the seller, so a
    // customer without a seller gets neither.
    QVariant status, vendedor, departamento;
    if (q.next()) {
        status = q.value(1);
        vendedor = q.value(2);
        departamento = q.value(3);
    }

    Query hist(m_db);
    // The condition is never true: the query brings the table's columns without rows, ready for
    // the append.
    hist.setSql(QStringLiteral("SELECT * FROM TABHISTORICO WHERE 1=2"));
    GravaEmTabela(hist, QStringLiteral("TABHISTORICO"), QStringLiteral("CODHIST"));
    hist.open();
    hist.append();
    const auto campo = [&](const char* nome) -> Field& { return hist.field(QString::fromLatin1(nome)); };
    // The entry is dated at the forecast purchase date, not today; today goes into DATACRIACAO.
    campo("DATA").setValue(qryInteresse->field(QStringLiteral("DATACOMPRA")).asDate());
    campo("HISTORICO").setValue(TextoHistorico());
    campo("CODCLI").setValue(qryInteresse->field(QStringLiteral("CODCLI")).value());
    campo("HORA_INI").setValue(QTime(8, 0));
    campo("HORA_FIM").setValue(QTime(9, 0));
    campo("BAIXA").setValue(1);
    campo("CODTPVISITA").setValue(tipoContato);
    campo("CODSTATUSCLI").setValue(status);
    campo("CODVENDEDOR").setValue(vendedor);
    campo("CODDEP").setValue(departamento);
    campo("DATACRIACAO").setValue(QDate::currentDate());
    campo("USUCRIACAO").setValue(gCodUsuario);
    hist.post();
    return campo("CODHIST").asLongLong();
}

bool TInteresseCompra::Grava()
{
    if (!qryInteresse->active() || !qryInteresse->editing())
        return false;
    if (qryInteresse->field(QStringLiteral("CODCLI")).isNull() && fCodCli > 0)
        qryInteresse->field(QStringLiteral("CODCLI")).setValue(fCodCli);
    if (!ValidaCamposRequeridos(*qryInteresse))
        return false;
    const bool perdido = qryInteresse->field(QStringLiteral("SATATUSNEGOCIACAO")).asString() == u"N";
    if (perdido && qryInteresse->field(QStringLiteral("CODMOTPERDA")).isNull()) {
        Aviso(QStringLiteral("Informe o motivo da perda do interesse de compra."));
        return false;
    }
    // Taken before the post, which ends the insert state; the later steps and restaura still need
    // to know.
    const bool novo = qryInteresse->state() == corvane::db::DatasetState::Insert;
    qint64 tipoContato = 0;
    if (novo) {
        // Checked before the transaction starts, because the history entry cannot be written
        // without a contact type. An edited interest gets no new entry and skips this.
        tipoContato = CodigoTipoContatoCategoria(QStringLiteral("L"));
        if (tipoContato == 0) {
            Aviso(QStringLiteral("Não foi possível gravar o interesse de compra pois não foi encontrado o cadastro do "
                                 "tipo de contato de categoria \"L\".\rRealize o cadastro do tipo de contato e grave "
                                 "novamente."));
            return false;
        }
    }

    // the row as typed, to be put back when the save fails
    QVariantList antes;
    for (const Field* f : qryInteresse->fields())
        antes << f->value();
    // Runs after transacao has been destroyed, so it reopens the data as rolled back. A new
    // interest is appended again and an edited one is found by its old key; then the typed values
    // are put back by field position, which works because the reopened query has the same columns.
    const auto restaura = [&] {
        if (qryInteresse->editing())
            qryInteresse->cancel();
        if (novo) {
            abre(QVariant(QMetaType::fromType<int>()));
            qryInteresse->append();
        } else {
            abre(antes[qryInteresse->field(QStringLiteral("CODIGO")).index()]);
            if (qryInteresse->isEmpty())
                return;
            qryInteresse->edit();
        }
        for (Field* f : qryInteresse->fields())
            if (f->name().compare(u"CODIGO") != 0 || !novo)
                f->setValue(antes[f->index()]);
        // The key and the history link of the failed save point to rows that were rolled back, so
        // the next Grava has to obtain new ones.
        if (novo) {
            qryInteresse->field(QStringLiteral("CODIGO")).setValue(QVariant());
            qryInteresse->field(QStringLiteral("CODHIST")).setValue(QVariant());
        }
    };

    try {
        corvane::db::Transaction transacao(m_db);
        qryInteresse->post();
        // Read after the post, because a new row has no key before it.
        const QVariant codigo = qryInteresse->field(QStringLiteral("CODIGO")).value();
        qint64 codHist = 0;
        if (novo) {
            codHist = gravaHistorico(tipoContato);
            // A second post is needed because the history key exists only once gravaHistorico has
            // run.
            qryInteresse->edit();
            qryInteresse->field(QStringLiteral("CODHIST")).setValue(codHist);
            qryInteresse->post();
        }
        Procedimentos->SetTemperaturaCliente(qryInteresse->field(QStringLiteral("CODCLI")).asInt());
        transacao.commit();
        // Published only after the commit, so the two members never name rows that were rolled
        // back. Saving an edit leaves them as they were.
        if (novo) {
            fCodInteresse = codigo.toLongLong();
            fCodHistInteresse = codHist;
        }
        return true;
    } catch (const corvane::db::Abort&) {
        restaura();
        return false;
    } catch (...) {
        restaura();
        throw;
    }
}

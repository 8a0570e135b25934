/*
 * Creates customer surveys from the rows of a dataset the caller supplies, and offers the lookups
 * of departments, surveys and customers around that. CriaPesquisas drives the work: it gets the
 * group of the survey and day, then, for the current row or for every row, asks
 * PesquisaJaRealizada whether to skip it and otherwise has GravaPesquisa store a linked pair of
 * records. Each pair has its own transaction, so a run that stops halfway keeps what it already
 * stored. The outcome by customer is left in cdsPesquisados and cdsJaPesquisados, which the next
 * run empties. New keys come from fGerador, and a key that cannot be drawn ends the run.
 */
#include "uDmLancaIndice.h"

#include "Abort.h"
#include "DbError.h"
#include "FuncoesMensagem.h"
#include "ListaCodigos.h"
#include "MemTable.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "uDMConexoes.h"

#include <algorithm>

using corvane::db::Dataset;
using corvane::db::MemTable;
using corvane::db::Query;

namespace {

MemTable* listaClientes(QObject* dono, const char* nome)
{
    auto* t = new MemTable(dono);
    t->setObjectName(QString::fromLatin1(nome));
    t->addField(QStringLiteral("CODCLI"), QMetaType::LongLong).setDisplayLabel(QStringLiteral("Cód. Cliente"));
    t->addField(QStringLiteral("NOMECLI"), QMetaType::QString, 100).setDisplayLabel(QStringLiteral("Nome do Cliente"));
    t->open();
    return t;
}

// Takes the code from the first column and the text from the second. QList::value gives an empty
// variant past the end, so a short row yields 0 or an empty text.
QList<TItemCodigo> itens(const QList<QVariantList>& linhas)
{
    QList<TItemCodigo> lista;
    for (const QVariantList& l : linhas)
        lista.append({l.value(0).toLongLong(), l.value(1).toString()});
    return lista;
}

// Views of a dataset are off while a run moves its cursor, and back on however the run ends.
class ControlesDesligados {
public:
    explicit ControlesDesligados(Dataset& d) : m_d(d) { m_d.disableControls(); }
    ~ControlesDesligados() { m_d.enableControls(); }
    // A copy would turn the controls on a second time for a single disableControls.
    ControlesDesligados(const ControlesDesligados&) = delete;
    ControlesDesligados& operator=(const ControlesDesligados&) = delete;

private:
    Dataset& m_d;
};

} // namespace

TdmLancaIndice::TdmLancaIndice(QObject* AOwner, const QSqlDatabase& conexao, GeradorChave gerador)
    : QObject(AOwner),
      fConexao(conexao.isValid() ? conexao : dmConexoes->MyConnection1()),
      fGerador(std::move(gerador))
{
    // The fallback looks for dmConexoes when a key is drawn, not here, so the object can be built
    // on its own connection before dmConexoes exists.
    if (!fGerador)
        fGerador = [](const QString& tabela, const QString& chave, int tentativa) -> std::optional<qint64> {
            if (!dmConexoes)
                throw RIZAVADOVuveduduz(QStringLiteral("Não há conexão com o banco de dados"));
            // The last argument is false on the first attempt and true on each later one, which
            // tells GeraSequencial that the previous key did not serve.
            return dmConexoes->GeraSequencial(tabela, chave, true, {}, tentativa > 1);
        };
    cdsPesquisados = listaClientes(this, "cdsPesquisados");
    cdsJaPesquisados = listaClientes(this, "cdsJaPesquisados");
    // Both queries are created once and reused for every record; GravaPesquisa reopens them each
    // time.
    qryRealizada = insercao("qryRealizada", QStringLiteral("TABINDSATREALIZADAS"), QStringLiteral("CODIGO"));
    qryNovaPesquisa = insercao("qryNovaPesquisa", QStringLiteral("TABPESQUISA"), QStringLiteral("CODPESQUISA"));
}

// An insert-only dataset of the table whose key the drawer gives (again after a duplicate).
Query* TdmLancaIndice::insercao(const char* nome, const QString& tabela, const QString& chave)
{
    Query* q = NovaConsulta(this, fConexao, nome, QStringLiteral("select * from %1 where 1 = 0").arg(tabela));
    q->setUpdateTable(tabela);
    q->setKeyFields(chave);
    // tabela and chave are copied into the lambda because it runs at a later post, when the
    // constructor's temporary strings are gone.
    q->setKeyGenerator(chave, [this, tabela, chave](int tentativa) { return fGerador(tabela, chave, tentativa); });
    return q;
}

QList<TItemCodigo> TdmLancaIndice::Departamentos() const
{
    return itens(corvane::db::rowsSql(fConexao, QStringLiteral("select CODDEP, DESDEP from tabdepartamento order by CODDEP")));
}

QList<TItemCodigo> TdmLancaIndice::Pesquisas(qint64 CodDep) const
{
    return itens(corvane::db::rowsSql(fConexao,
                                      QStringLiteral("select CODINDSATPESQ, DESCRICAO from tabindsatpesquisa "
                                                     "where CODDEP = :CODDEP order by CODINDSATPESQ"),
                                      {{QStringLiteral("CODDEP"), CodDep}}));
}

std::optional<TResumoPesquisa> TdmLancaIndice::Resumo(qint64 CodPesquisa) const
{
    // The survey gives one row whether or not it has questions. The first question is the one with
    // the lowest CODINDSATPERG; with none, the count is 0 and coalesce supplies the fixed text.
    const QList<QVariantList> r = corvane::db::rowsSql(
        fConexao,
        QStringLiteral("select (select count(*) from tabindsatpergunta a where a.CODINDSATPESQ = b.CODINDSATPESQ), "
                       "coalesce((select c.PERGUNTA from tabindsatpergunta c where c.CODINDSATPESQ = b.CODINDSATPESQ "
                       "order by c.CODINDSATPERG limit 1), 'Não há pergunta cadastrada'), b.PONTUACAOMAX "
                       "from tabindsatpesquisa b where b.CODINDSATPESQ = :CODPESQ"),
        {{QStringLiteral("CODPESQ"), CodPesquisa}});
    if (r.isEmpty())
        return std::nullopt;
    // The maximum score stays a QVariant, so a null in the table can still be told from 0.
    return TResumoPesquisa{r[0].value(0).toInt(), r[0].value(1).toString(), r[0].value(2)};
}

bool TdmLancaIndice::PesquisaExiste(qint64 CodPesquisa) const
{
    // Zero and negative codes are answered without a query.
    return CodPesquisa > 0 &&
        corvane::db::scalarSql(fConexao, QStringLiteral("select CODINDSATPESQ from tabindsatpesquisa where CODINDSATPESQ = :C"),
                               {{QStringLiteral("C"), CodPesquisa}})
            .isValid();
}

std::optional<qint64> TdmLancaIndice::GrupoDoDia(qint64 CodPesquisa, const QDate& Dia)
{
    const QVariantHash valores{{QStringLiteral("DIA"), Dia}, {QStringLiteral("PESQ"), CodPesquisa}};
    const QString procura = QStringLiteral("select CODGRUPOPESQ from tabpesquisagrupo where DATAGRUPO = :DIA and "
                                           "CODINDSATPESQ = :PESQ");
    // The usual case after the day's first run: the group exists and no key is spent.
    if (const QVariant g = corvane::db::scalarSql(fConexao, procura, valores); g.isValid())
        return g.toLongLong();
    // The unique key on survey and day lets only one group in; a writer that loses reads the
    // winner's. A drawn key someone else holds inserts nothing either: draw again.
    for (int tentativa = 1; tentativa <= Dataset::KeyAttempts; ++tentativa) {
        const std::optional<qint64> chave = fGerador(QStringLiteral("TABPESQUISAGRUPO"), QStringLiteral("CODGRUPOPESQ"), tentativa);
        if (!chave)
            return std::nullopt;
        QVariantHash insere = valores;
        insere.insert(QStringLiteral("CHAVE"), *chave);
        // The no-op update keeps a clash from raising an error, but also hides which key clashed;
        // only the read below tells. If two stations draw 41 and 42 for the same survey and day
        // and 41 is stored first, the second insert changes nothing, the read returns 41, and 42
        // goes unused.
        corvane::db::execSql(fConexao,
                             QStringLiteral("insert into tabpesquisagrupo (CODGRUPOPESQ, DATAGRUPO, CODINDSATPESQ) "
                                            "values (:CHAVE, :DIA, :PESQ) on duplicate key update CODGRUPOPESQ = CODGRUPOPESQ"),
                             insere);
        // a locking read sees the winner's row inside a caller's transaction too
        if (const QVariant g = corvane::db::scalarSql(fConexao, procura + QStringLiteral(" for update"), valores); g.isValid())
            return g.toLongLong();
    }
    // Reached only when every attempt ended without a group for the survey and day.
    throw corvane::db::DbError(-1, QStringLiteral("Não foi possível criar o grupo de pesquisas do dia."));
}

// Gives the key of the event a survey refers to, from a column that depends on the mode. A missing
// column, or a mode without a case here such as mpAvulsa, gives 0.
qint64 TdmLancaIndice::CodigoOcasiao(const Dataset& Dados, int Modo)
{
    const auto campo = [&Dados](const char* nome) -> qint64 {
        const corvane::db::Field* f = Dados.findField(QString::fromLatin1(nome));
        return f ? f->asLongLong() : 0;
    };
    switch (Modo) {
    case mpVisita:
    case mpVisitasPeriodo:
        return campo("CODHIST");
    case mpServicosExecutados:
        return campo("CODCLISERVICO");
    case mpConcluidas:
    // These two modes read the same column, so equal codes may come from both; the TIPO stored
    // with the survey keeps them apart.
    case mpVendasPerdidas:
        return campo("CODIGO");
    default:
        return 0;
    }
}

QString TdmLancaIndice::nomeCliente(qint64 CodCli) const
{
    return corvane::db::scalarSql(fConexao, QStringLiteral("select NOMECLI from tabcliente where CODCLI = :C"),
                                  {{QStringLiteral("C"), CodCli}})
        .toString();
}

// True means that the row is to be skipped, not just that a survey exists. It is more than a
// lookup: it may ask the user and it adds to cdsJaPesquisados.
bool TdmLancaIndice::PesquisaJaRealizada(qint64 CodCli, qint64 CodPesquisa, qint64 CodIdent, int Modo)
{
    const QVariant ativo = corvane::db::scalarSql(fConexao, QStringLiteral("select ATIVO from tabcliente where CODCLI = :C"),
                                                  {{QStringLiteral("C"), CodCli}});
    // An inactive customer is skipped without entering cdsJaPesquisados, so a run's two lists need
    // not cover all its rows.
    if (ativo.toString() == u"N")
        return true;
    // A survey counts as done only when customer, survey, occasion and mode all match. A customer
    // listed twice for the same occasion is caught on the second row, because the first was
    // committed by then.
    const QVariant existe = corvane::db::scalarSql(
        fConexao,
        QStringLiteral("select CODIGO from tabindsatrealizadas where CODCLI = :CLI and CODINDSATPESQ = :PESQ "
                       "and CODIDENT = :IDENT and TIPO = :TIPO limit 1"),
        {{QStringLiteral("CLI"), CodCli},
         {QStringLiteral("PESQ"), CodPesquisa},
         {QStringLiteral("IDENT"), CodIdent},
         {QStringLiteral("TIPO"), Modo}});
    if (!existe.isValid())
        return false;
    // Loose surveys all have occasion 0, so a second one for the same customer always matches an
    // earlier one; the user decides whether to repeat it. In other modes the question is not
    // asked.
    if (Modo == mpAvulsa && Confirma(QStringLiteral("Já existe pesquisa adicionada à esse cliente. Deseja adicionar novamente?")))
        return false;
    cdsJaPesquisados->appendRecord({CodCli, nomeCliente(CodCli)});
    return true;
}

bool TdmLancaIndice::GravaPesquisa(qint64 CodCli, qint64 CodPesquisa, qint64 CodIdent, int Modo, qint64 CodGrupo,
                                   const QDate& Dia)
{
    // An earlier record may have failed and left the query in the middle of an edit; that edit is
    // dropped before the query is reopened empty for the new row.
    const auto novaLinha = [](Query& q) {
        if (q.active() && q.editing())
            q.cancel();
        q.close();
        q.open();
        q.append();
    };
    const auto campo = [](Query& q, const char* nome, const QVariant& v) { q.field(QString::fromLatin1(nome)).setValue(v); };
    try {
        // Both rows belong to this transaction, which is committed only after the second post, so
        // neither is stored without the other.
        corvane::db::Transaction transacao(fConexao);
        novaLinha(*qryRealizada);
        campo(*qryRealizada, "CODCLI", CodCli);
        campo(*qryRealizada, "CODINDSATPESQ", CodPesquisa);
        campo(*qryRealizada, "CODIDENT", CodIdent);
        campo(*qryRealizada, "TIPO", Modo);
        qryRealizada->post();
        // The key is drawn during the post, so it can be read only now; it goes into CODREALIZADA
        // of the second row and links the two.
        const qint64 codRealizada = qryRealizada->field(QStringLiteral("CODIGO")).asLongLong();

        novaLinha(*qryNovaPesquisa);
        campo(*qryNovaPesquisa, "CODINDSATPESQ", CodPesquisa);
        campo(*qryNovaPesquisa, "CODCLI", CodCli);
        campo(*qryNovaPesquisa, "DATAPESQUISA", Dia);
        campo(*qryNovaPesquisa, "FINALIZADA", QStringLiteral("False"));
        campo(*qryNovaPesquisa, "CODGRUPOPESQ", CodGrupo);
        campo(*qryNovaPesquisa, "CODREALIZADA", codRealizada);
        qryNovaPesquisa->post();
        transacao.commit();
    } catch (const corvane::db::Abort&) {
        // Only Abort becomes a false result, which the caller takes as a key that could not be
        // drawn. Other errors pass through and end the whole run.
        return false;
    }
    // Added after the commit, so the list names only customers whose survey is really stored.
    cdsPesquisados->appendRecord({CodCli, nomeCliente(CodCli)});
    return true;
}

int TdmLancaIndice::CriaPesquisas(Dataset& Dados, bool Todos, int Modo, qint64 CodPesquisa, const QDate& Dia,
                                  const std::function<void(int, int)>& Progresso, bool* Interrompida)
{
    if (Interrompida)
        *Interrompida = false;
    // Emptied before anything can fail, so the lists never show the results of an earlier run.
    cdsPesquisados->emptyTable();
    cdsJaPesquisados->emptyTable();
    // Obtained once for the whole run and outside the transactions of the records, so the group
    // remains even when every row is then skipped.
    const std::optional<qint64> grupo = GrupoDoDia(CodPesquisa, Dia);
    if (!grupo) {
        if (Interrompida)
            *Interrompida = true;
        return 0;
    }
    // 1 created, 0 skipped, -1 a key could not be drawn
    const auto umRegistro = [&]() -> int {
        const qint64 cliente = Dados.field(QStringLiteral("CODCLI")).asLongLong();
        const qint64 ocasiao = CodigoOcasiao(Dados, Modo);
        if (PesquisaJaRealizada(cliente, CodPesquisa, ocasiao, Modo))
            return 0;
        return GravaPesquisa(cliente, CodPesquisa, ocasiao, Modo, *grupo, Dia) ? 1 : -1;
    };
    if (!Todos) {
        // With no current row there is nothing to create; this is not reported as an interruption.
        if (Dados.isEmpty())
            return 0;
        const int r = umRegistro();
        if (r < 0 && Interrompida)
            *Interrompida = true;
        // The -1 of a missing key has already gone into Interrompida and must not reach the caller
        // as a count.
        return std::max(r, 0);
    }

    // Needed only from here on, since the single-row path above does not move the cursor.
    ControlesDesligados desligados(Dados);
    const int total = Dados.recordCount();
    int criadas = 0;
    int posicao = 0;
    // The cursor is not put back afterwards: it ends past the last row, or on the row where the
    // run stopped.
    for (Dados.first(); !Dados.eof(); Dados.next()) {
        if (Progresso)
            Progresso(++posicao, total);
        const int r = umRegistro();
        // Without a key the following rows would fare no better, so the run stops. If the fifth
        // row fails after four were created, the result is 4, Interrompida is true and those four
        // stay stored.
        if (r < 0) {
            if (Interrompida)
                *Interrompida = true;
            break;
        }
        criadas += r;
    }
    return criadas;
}

void TdmLancaIndice::AbreSelecao(Query& Consulta, const QString& CliSel)
{
    Consulta.close();
    Consulta.setSql(QStringLiteral("select CODCLI, NOMECLI from tabcliente where &CliSel"));
    const std::optional<QList<qint64>> codigos = ListaCodigos(CliSel);
    // CliSel itself does not enter the SQL; the condition is built from the numbers ListaCodigos
    // reads in it. No list or an empty one becomes "1 = 0", which opens the query without rows
    // instead of listing every customer.
    Consulta.macro(QStringLiteral("CliSel"))
        .setValue(codigos && !codigos->isEmpty() ? CondicaoLista(Consulta, QStringLiteral("CODCLI"), *codigos)
                                                 : QStringLiteral("1 = 0"));
    Consulta.open();
}

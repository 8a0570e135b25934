// Pending satisfaction surveys: the day's group, skips, occasions and the survey rows.

#include "uDmLancaIndice.h"

#include "GeradorSequencial.h"
#include "MemTable.h"
#include "Query.h"
#include "client/field/data/CampoFixture.h"

#include <QSqlDatabase>
#include <barrier>
#include <thread>

#include <gtest/gtest.h>

using corvane::db::MemTable;

namespace {

// Departments 1 "Pós-venda" and 2 "Vendas"; surveys 10 "Atendimento" (department 1, two
// questions, 50 points) and 12 "Atendimento" (department 2).
class DmLancaIndiceTest : public CampoTest {
protected:
    // Builds on the base fixture's database: first the departments, surveys and questions, then
    // the module under test, then the columns of the in-memory list that stands in for the
    // screen's selection.
    void SetUp() override
    {
        CampoTest::SetUp();
        // A fatal assertion in the base SetUp ends that function alone, so without this check the
        // inserts would run against a database that may not be ready.
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABDEPARTAMENTO (CODDEP, DESDEP) VALUES (1, 'Pós-venda'), (2, 'Vendas')");
        exec("INSERT INTO TABINDSATPESQUISA (CODINDSATPESQ, DESCRICAO, CODDEP, PONTUACAOMAX) VALUES "
             "(10, 'Atendimento', 1, 50), (12, 'Atendimento', 2, 30)");
        exec("INSERT INTO tabindsatpergunta (CODINDSATPERG, PERGUNTA, CODINDSATPESQ) VALUES "
             "(2, 'Foi bem atendido?', 10), (3, 'Voltaria?', 10)");
        // The null first argument leaves the fixture's pointer as the owner, so the module's
        // lifetime ends where TearDown resets it.
        dm = std::make_unique<TdmLancaIndice>(nullptr, conexoes->MyConnection1());
        lista.addField("CODCLI", QMetaType::LongLong);
        lista.addField("NOMECLI", QMetaType::QString, 100);
        lista.addField("CODHIST", QMetaType::LongLong);
        lista.addField("CODCLISERVICO", QMetaType::LongLong);
    }
    void TearDown() override
    {
        // The module works on a connection held by the base fixture, so it has to go before the
        // base tears that down.
        dm.reset();
        CampoTest::TearDown();
    }

    // Joins the customer names of a dataset in its own row order. It moves the cursor and leaves
    // it at the end, so a caller that needs a current row must position it again.
    QString nomes(MemTable& t) const
    {
        QStringList n;
        for (t.first(); !t.eof(); t.next())
            n << t.field("NOMECLI").asString();
        return n.join(u',');
    }

    // A fixed day, so that the dates expected in the tables can be written as constants.
    const QDate hoje{2026, 3, 2};
    std::unique_ptr<TdmLancaIndice> dm;
    MemTable lista;
};

TEST_F(DmLancaIndiceTest, SurveysOfADepartmentAreListedByKey)
{
    const QList<TItemCodigo> p = dm->Pesquisas(2);
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].Codigo, 12);
    const std::optional<TResumoPesquisa> r = dm->Resumo(10);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Perguntas, 2);
    EXPECT_EQ(r->PrimeiraPergunta.toStdString(), "Foi bem atendido?");
    // A survey without questions still has a summary: the text of its first question is replaced
    // by a notice, where an absent result would have made this dereference invalid.
    EXPECT_EQ(dm->Resumo(12)->PrimeiraPergunta.toStdString(), "Não há pergunta cadastrada");
    EXPECT_FALSE(dm->PesquisaExiste(0));
    EXPECT_FALSE(dm->PesquisaExiste(99));
}

TEST_F(DmLancaIndiceTest, RunsOfOneDayShareAGroupAndTheNextDayGetsItsOwn)
{
    lista.appendRecord({100, "Agro Alfa", 500, {}});
    lista.appendRecord({101, "Beta Grãos", 501, {}});
    lista.first();
    // With false as the second argument a run takes the current row alone, which is why the cursor
    // is placed before each call and the result is 1 although the list holds two customers.
    EXPECT_EQ(dm->CriaPesquisas(lista, false, mpVisitasPeriodo, 10, hoje), 1);
    lista.last();
    EXPECT_EQ(dm->CriaPesquisas(lista, false, mpVisitasPeriodo, 10, hoje), 1);
    // The same visit 501 was just surveyed with survey 10. That does not block survey 12, because
    // earlier surveys are looked up per survey.
    EXPECT_EQ(dm->CriaPesquisas(lista, false, mpVisitasPeriodo, 12, hoje), 1);
    // Survey 10 ran twice on this day and has one group. Survey 12 ran once and has its own, which
    // makes two rows in the group table.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT CODGRUPOPESQ) FROM TABPESQUISA WHERE CODINDSATPESQ = 10").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPESQUISAGRUPO").toInt(), 2);

    lista.first();
    // Visit 500 would otherwise count as surveyed already, and the next day's run would create
    // nothing and so need no group.
    exec("DELETE FROM TABINDSATREALIZADAS");
    EXPECT_EQ(dm->CriaPesquisas(lista, false, mpVisitasPeriodo, 10, hoje.addDays(1)), 1);
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(DATAGRUPO ORDER BY DATAGRUPO) FROM TABPESQUISAGRUPO WHERE CODINDSATPESQ = 10")
                  .toString().toStdString(),
              "2026-03-02,2026-03-03");
}

TEST_F(DmLancaIndiceTest, TwoProgramsAskingAtOnceShareTheDaysGroup)
{
    // Twenty days give twenty separate chances for both threads to find the group missing and
    // create it at the same moment.
    constexpr int dias = 20;
    std::barrier passo(2);
    // Each thread writes its own row of the array and the main thread reads it after both joins,
    // so no lock is needed.
    qint64 grupos[2][dias] = {};
    const auto programa = [&](int n) {
        const QString nome = QStringLiteral("programa%1").arg(n);
        {
            // A QSqlDatabase connection may be used only in the thread that opened it, so each
            // thread opens two of its own: one for the module, one for drawing keys.
            QSqlDatabase c = database->connect(nome);
            ASSERT_TRUE(c.isOpen());
            GeradorSequencial gerador(database->connect(nome + "_chaves"));
            // The last argument asks the generator for a different treatment from the second
            // attempt on, when the key drawn first was not accepted.
            TdmLancaIndice modulo(nullptr, c, [&](const QString& t, const QString& k, int tentativa) -> std::optional<qint64> {
                return gerador.Proxima(t, k, {}, {}, tentativa > 1);
            });
            for (int d = 0; d < dias; ++d) {
                // Both threads wait here each day, so the two requests for the same group start
                // together instead of one thread running ahead.
                passo.arrive_and_wait();
                // A missing group is stored as -1, so that two failures do not pass as two equal
                // groups: the check for a value above 0 catches them.
                grupos[n][d] = modulo.GrupoDoDia(10, hoje.addDays(d)).value_or(-1);
            }
        }
        // The connections are removed after the inner block, when the module, the generator and
        // the local handle that use them are gone. Qt warns and leaves queries invalid if a
        // connection is removed while in use.
        QSqlDatabase::removeDatabase(nome);
        QSqlDatabase::removeDatabase(nome + "_chaves");
    };
    std::thread a(programa, 0), b(programa, 1);
    a.join();
    b.join();
    for (int d = 0; d < dias; ++d) {
        EXPECT_GT(grupos[0][d], 0) << d;
        EXPECT_EQ(grupos[0][d], grupos[1][d]) << d;
    }
    // Equal keys in both threads are not enough: one row per day also shows that the thread that
    // came second left no extra group behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPESQUISAGRUPO").toInt(), dias);
}

TEST_F(DmLancaIndiceTest, ASurveyRowIsWrittenOnAStrictServer)
{
    // In strict mode the server refuses a row that omits a required column or holds an unsuitable
    // value, instead of filling in a default with a warning.
    corvane::db::execSql(conexoes->MyConnection1(), QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'"));
    lista.appendRecord({101, "Beta Grãos", 501, {}});
    EXPECT_EQ(dm->CriaPesquisas(lista, false, mpVisitasPeriodo, 10, hoje), 1);
    // The three tables are joined without a condition, which works because each holds one row
    // here. The comparisons print 1 when the survey row points at its occasion and its group; 501
    // is the visit's key.
    EXPECT_EQ(scalar("SELECT CONCAT(P.CODCLI, '/', P.DATAPESQUISA, '/', P.FINALIZADA, '/', P.CODREALIZADA = R.CODIGO, '/', "
                     "R.CODIDENT, '/', R.TIPO, '/', P.CODGRUPOPESQ = G.CODGRUPOPESQ) FROM TABPESQUISA P, "
                     "TABINDSATREALIZADAS R, TABPESQUISAGRUPO G").toString().toStdString(),
              "101/2026-03-02/False/1/501/3/1");
    EXPECT_EQ(nomes(*dm->cdsPesquisados).toStdString(), "Beta Grãos");
}

TEST_F(DmLancaIndiceTest, SurveyedOccasionsAreListedAndInactiveCustomersSkippedSilently)
{
    lista.appendRecord({100, "Agro Alfa", 500, {}});
    lista.first();
    ASSERT_EQ(dm->CriaPesquisas(lista, false, mpVisitasPeriodo, 10, hoje), 1);
    lista.appendRecord({101, "Beta Grãos", 501, {}});
    lista.appendRecord({102, "Cedro", 502, {}});
    int chamadas = 0;
    // The run now covers all three rows: customer 100 was surveyed for visit 500 above, 101 is new
    // and 102 is inactive, so one survey is created.
    EXPECT_EQ(dm->CriaPesquisas(lista, true, mpVisitasPeriodo, 10, hoje, [&](int, int) { ++chamadas; }), 1);
    // Progress is reported for skipped rows too, so it reaches the size of the list and not the
    // number of surveys created.
    EXPECT_EQ(chamadas, 3);
    EXPECT_EQ(nomes(*dm->cdsPesquisados).toStdString(), "Beta Grãos");
    EXPECT_EQ(nomes(*dm->cdsJaPesquisados).toStdString(), "Agro Alfa");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPESQUISA WHERE CODCLI = 100").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPESQUISA WHERE CODCLI = 102").toInt(), 0);
}

TEST_F(DmLancaIndiceTest, StandAloneSurveysAskBeforeSurveyingAgain)
{
    lista.appendRecord({100, "Agro Alfa", {}, {}});
    ASSERT_EQ(dm->CriaPesquisas(lista, false, mpAvulsa, 10, hoje), 1);
    // The first run asked nothing because the customer had no survey yet. From the second on there
    // is a question: yes adds another row, no gives 0 and lists the customer as surveyed. That
    // makes two questions and two rows for three runs.
    mensagens.answer(true);
    EXPECT_EQ(dm->CriaPesquisas(lista, false, mpAvulsa, 10, hoje), 1);
    mensagens.answer(false);
    EXPECT_EQ(dm->CriaPesquisas(lista, false, mpAvulsa, 10, hoje), 0);
    EXPECT_EQ(nomes(*dm->cdsJaPesquisados).toStdString(), "Agro Alfa");
    EXPECT_EQ(textos(TipoMensagem::Confirmacao).size(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPESQUISA").toInt(), 2);
}

TEST_F(DmLancaIndiceTest, OccasionsAreTheKeysOfTheirMode)
{
    struct Caso {
        int modo;
        const char* campo;
        qint64 esperado;
    };
    MemTable linha;
    for (const char* c : {"CODCLI", "CODHIST", "CODCLISERVICO", "CODSERVICOERP", "CODIGO"})
        linha.addField(c, QMetaType::LongLong);
    // Every column has a different value, so a mode that reads the wrong one gives a wrong number.
    // A stand-alone survey has no occasion and gives 0.
    linha.appendRecord({100, 500, 7, 0, 33});
    for (const Caso& c : {Caso{mpVisita, "CODHIST", 500}, Caso{mpAvulsa, "-", 0}, Caso{mpServicosExecutados, "CODCLISERVICO", 7},
                          Caso{mpVisitasPeriodo, "CODHIST", 500}, Caso{mpConcluidas, "CODIGO", 33},
                          Caso{mpVendasPerdidas, "CODIGO", 33}})
        EXPECT_EQ(TdmLancaIndice::CodigoOcasiao(linha, c.modo), c.esperado) << c.modo << " " << c.campo;
}

TEST_F(DmLancaIndiceTest, ExecutedServicesAreToldApartByTheirOwnKey)
{
    lista.appendRecord({100, "Agro Alfa", {}, 7});
    lista.appendRecord({100, "Agro Alfa", {}, 8});
    // Both rows are of one customer. They count as two occasions because the key compared is that
    // of the service, 7 and 8, so the repeated run below finds both surveyed and creates nothing.
    EXPECT_EQ(dm->CriaPesquisas(lista, true, mpServicosExecutados, 10, hoje), 2);
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CODIDENT ORDER BY CODIDENT) FROM TABINDSATREALIZADAS WHERE TIPO = 2")
                  .toString().toStdString(),
              "7,8");
    EXPECT_EQ(dm->CriaPesquisas(lista, true, mpServicosExecutados, 10, hoje), 0);
}

TEST_F(DmLancaIndiceTest, AKeyThatCannotBeDrawnStopsTheRunWithNothingHalfWritten)
{
    // Counts the requests for survey keys: the first is served and every later one refused, so the
    // run fails on its second customer after the first has been written.
    int pesquisas = 0;
    TdmLancaIndice modulo(nullptr, conexoes->MyConnection1(),
                          [&](const QString& t, const QString& k, int tentativa) -> std::optional<qint64> {
                              if (t == u"TABPESQUISA" && ++pesquisas > 1)
                                  return std::nullopt;
                              return conexoes->GeraSequencial(t, k, true, {}, tentativa > 1);
                          });
    lista.appendRecord({100, "Agro Alfa", 500, {}});
    lista.appendRecord({101, "Beta Grãos", 501, {}});
    bool interrompida = false;
    // The result counts the finished customer and the flag tells the caller that the run stopped
    // early, which the number 1 alone would not show.
    EXPECT_EQ(modulo.CriaPesquisas(lista, true, mpVisitasPeriodo, 10, hoje, {}, &interrompida), 1);
    EXPECT_TRUE(interrompida);
    // One occasion and one survey: the second customer's occasion did not stay behind without its
    // survey row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABINDSATREALIZADAS").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPESQUISA").toInt(), 1);
    EXPECT_FALSE(lista.controlsDisabled());
}

TEST_F(DmLancaIndiceTest, TheDatasetsViewsComeBackAfterAFailedRun)
{
    lista.appendRecord({101, "Beta Grãos", 501, {}});
    // Customer 999 does not exist in the database, which makes the run throw after the list's
    // controls were disabled. They must be enabled again on that path too, or the views would stay
    // frozen.
    lista.appendRecord({999, "Sem cadastro", 502, {}});
    EXPECT_ANY_THROW(dm->CriaPesquisas(lista, true, mpVisitasPeriodo, 10, hoje));
    EXPECT_FALSE(lista.controlsDisabled());
}

TEST_F(DmLancaIndiceTest, ASelectionTakesCodesOnly)
{
    struct Caso {
        const char* lista;
        int linhas;
    };
    corvane::db::Query q(conexoes->MyConnection1());
    // Text that is not a plain list of codes selects nothing. Put into a statement as it stands,
    // the third case would select every customer. An empty list also gives no rows rather than
    // all, and an inactive customer such as 102 can be selected.
    for (const Caso& c : {Caso{"100, 101", 2}, Caso{"102", 1}, Caso{"100) OR (1=1", 0}, Caso{"", 0}}) {
        TdmLancaIndice::AbreSelecao(q, QString::fromLatin1(c.lista));
        EXPECT_EQ(q.recordCount(), c.linhas) << c.lista;
    }
}

} // namespace

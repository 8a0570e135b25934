// The configurator's history of synchronisations and its report.
#include "ConsultaSincronizacao.h"
#include "OstrelleFixture.h"
#include "Query.h"
#include "Report.h"
#include "fConsultas.h"
#include "foundation/report/PdfText.h"
#include "support/QtPrinters.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks the history of synchronisations at three levels: the dialog, the query behind its grid
// and the printed report. SetUp registers four terminals and logs five runs dated backwards from
// today, and the tests pick a person and a period from that one set of data. Rows are compared as
// text joined with '|', built by linhas() from the live query and by dia() for the expected dates.
// In the dialog the rows appear only after btnMontar is clicked, so that click has to come before
// any check of rows or printing.
class ConsultasTest : public OstrelleTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp leaves only that function, so it is tested for here
        // before the connections are used.
        OstrelleTest::SetUp();
        if (HasFatalFailure())
            return;
        // All dates are counted back from this one day, because the dialog opens with a period
        // that ends today.
        hoje = QDate::currentDate();
        // BIA keeps two laptops
        const int bia1 = terminal("0B0B0B01", "BIA");
        // Blocked, yet ANA still has to appear in the list of people and in the results.
        const int ana = terminal("0A0A0A0A", "ANA", true);
        const int bia2 = terminal("0B0B0B02", "BIA");
        terminal("0C0C0C0C", "CAIO");
        run(ana, 2, "09:10", 'P');
        run(bia1, 5, "10:00", 'T');
        run(bia2, 1, "11:30", 'P');
        run(bia2, 45, "12:00", 'P'); // before the period
        run(1, 3, "13:00", 'P');     // the central server itself
    }

    void run(int codterm, int diasAtras, const char* fim, char tipo)
    {
        // Values go in by position: terminal, day, start (fixed at 08:00), end and type. The type
        // letters come out of the query as words, 'P' as Parcial and 'T' as Total.
        exec(QStringLiteral("INSERT INTO TABLOGSINCOFFLINE VALUES (%1, '%2', '08:00', '%3', '%4')")
                 .arg(codterm)
                 .arg(hoje.addDays(-diasAtras).toString(Qt::ISODate))
                 .arg(QString::fromLatin1(fim))
                 .arg(QChar::fromLatin1(tipo)));
    }

    static QStringList linhas(corvane::db::Query& q)
    {
        QStringList l;
        // Moves the cursor of the dialog's own query, so first() is needed to start from the top
        // wherever the last reader left it.
        for (q.first(); !q.eof(); q.next())
            l << QStringList{q.field("RESPTERM").asString(), q.field("EMAILTERM").asString(),
                             q.field("DATASINC").displayText(), q.field("HORASINC_FIM").displayText(),
                             q.field("TIPO").asString()}
                     .join('|');
        return l;
    }

    QString dia(int diasAtras) const { return hoje.addDays(-diasAtras).toString("dd/MM/yyyy"); }

    QDate hoje;
};

} // namespace

TEST_F(ConsultasTest, AbreComOPeriodoDeTrintaDiasETodosOsResponsaveis)
{
    TfrmConsultas d(conexoes->MyConnection1());
    // A child widget counts as visible only while its window is shown, so lblVazio cannot be
    // checked without this.
    d.show();
    EXPECT_EQ(d.windowTitle(), "Consulta");
    EXPECT_EQ(d.edtDataIni->date(), hoje.addDays(-30));
    EXPECT_EQ(d.edtDataFin->date(), hoje);
    QStringList lista;
    for (int i = 0; i < d.cmbResponsavel->count(); ++i)
        lista << d.cmbResponsavel->itemText(i);
    // BIA has two terminals but one entry, CAIO is offered without having any run, and terminal 1
    // is left out.
    EXPECT_EQ(lista, (QStringList{"TODOS", "ANA", "BIA", "CAIO"}));
    EXPECT_EQ(d.cmbResponsavel->currentText(), "TODOS");
    EXPECT_TRUE(d.cmbResponsavel->isEnabled());
    EXPECT_TRUE(mensagens.records().isEmpty());
    // Three of the logged runs fall within the opening period, so an empty list here means that
    // nothing is queried until the button is clicked.
    EXPECT_TRUE(d.lblVazio->isVisible());
    EXPECT_EQ(d.lblVazio->text(), "Não há registros");
}

TEST_F(ConsultasTest, SemTerminaisAvisaEDesligaALista)
{
    // Terminal 1 is kept, which shows that it does not count as a registered terminal for the
    // warning.
    exec("DELETE FROM TABTERMINAL WHERE CODTERM > 1");
    TfrmConsultas d(conexoes->MyConnection1());
    d.show();
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso)[0].texto, "Não foram encontrados terminais cadastrados!");
    EXPECT_FALSE(d.cmbResponsavel->isEnabled());
    EXPECT_EQ(d.cmbResponsavel->count(), 1);
}

TEST_F(ConsultasTest, MontarConsultaPorResponsavelEPeriodo)
{
    struct Caso {
        const char* responsavel;
        // de is the start and ate the end, so 30, 0 reads as from thirty days ago until today.
        int de, ate; // days ago
        QStringList esperado;
    };
    const QString a2 = "ANA|ana@campo.test|" + dia(2) + "|09:10:00|Parcial";
    const QString b5 = "BIA|bia@campo.test|" + dia(5) + "|10:00:00|Total";
    const QString b1 = "BIA|bia@campo.test|" + dia(1) + "|11:30:00|Parcial";
    const QString b45 = "BIA|bia@campo.test|" + dia(45) + "|12:00:00|Parcial";
    const Caso casos[] = {
        {"TODOS", 30, 0, {a2, b5, b1}},
        {"BIA", 30, 0, {b5, b1}},        // both of her laptops
        {"BIA", 60, 0, {b45, b5, b1}},
        {"ANA", 30, 0, {a2}},            // a blocked terminal's runs stay in the history
        {"CAIO", 30, 0, {}},
        {"TODOS", 2, 2, {a2}},           // both ends of the period count
        {"TODOS", 0, 5, {}},             // dates the wrong way round
    };
    // One dialog serves all the cases, so each click must replace the previous result; CAIO, for
    // instance, has to empty the grid that ANA filled.
    TfrmConsultas d(conexoes->MyConnection1());
    d.show();
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.responsavel << " " << c.de << " " << c.ate);
        d.cmbResponsavel->setCurrentText(c.responsavel);
        d.edtDataIni->setDate(hoje.addDays(-c.de));
        d.edtDataFin->setDate(hoje.addDays(-c.ate));
        QTest::mouseClick(d.btnMontar, Qt::LeftButton);
        EXPECT_EQ(linhas(*d.Dados->qryConsulta), c.esperado);
        EXPECT_EQ(d.grdConsulta->model()->rowCount(), c.esperado.size());
        EXPECT_EQ(d.lblVazio->isVisible(), c.esperado.isEmpty());
    }
    const QStringList titulos{"Responsável", "E-mail", "Data", "Hora", "Tipo"};
    for (int c = 0; c < titulos.size(); ++c)
        EXPECT_EQ(d.grdConsulta->model()->headerData(c, Qt::Horizontal).toString(), titulos[c]);
}

TEST_F(ConsultasTest, ImprimirGeraORelatorioDasLinhasComOPeriodo)
{
    TfrmConsultas d(conexoes->MyConnection1());
    d.show();
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("sinc.pdf");
    QString periodo;
    // The viewer is shared by all reports. This one writes a PDF instead of opening a preview, and
    // notes the period the report was given.
    const auto anterior = corvane::report::Report::setViewer([&](corvane::report::Report& r) {
        periodo = r.parameter("DataProcessamento").toString();
        r.renderPdf(pdf);
    });
    QTest::mouseClick(d.btnMontar, Qt::LeftButton);
    QTest::mouseClick(d.btnImprimir, Qt::LeftButton);
    // Put back before the first ASSERT that could leave the test, since the lambda refers to local
    // variables.
    corvane::report::Report::setViewer(anterior);
    EXPECT_EQ(periodo, "Período: " + dia(30) + " à " + dia(0));
    const QStringList paginas = pdfPages(pdf);
    ASSERT_EQ(paginas.size(), 1);
    const QStringList l = pageLines(paginas[0]);
    const QString texto = l.join('\n');
    EXPECT_TRUE(l.contains("Histórico de sincronizações dos terminais")) << texto.toStdString();
    EXPECT_TRUE(l.contains("Período: " + dia(30) + " à " + dia(0) + " Página 1 de 1")) << texto.toStdString();
    EXPECT_TRUE(l.contains("Responsável E-mail Data Hora Tipo")) << texto.toStdString();
    const QStringList esperadas{"ANA ana@campo.test " + dia(2) + " 09:10:00 Parcial",
                                "BIA bia@campo.test " + dia(5) + " 10:00:00 Total",
                                "BIA bia@campo.test " + dia(1) + " 11:30:00 Parcial"};
    // indexOf gives -1 for a missing line, which is never greater than the start value of -1, so
    // the one comparison checks both presence and order.
    int anteriorPos = -1;
    for (const QString& e : esperadas) {
        const int pos = l.indexOf(e);
        EXPECT_GT(pos, anteriorPos) << e.toStdString() << "\n" << texto.toStdString();
        anteriorPos = pos;
    }
    EXPECT_TRUE(l.contains("Total de sincronizações: 3")) << texto.toStdString();
}

TEST_F(ConsultasTest, ORelatorioTambemSaiDaConsultaSemJanela)
{
    TConsultaSincronizacao c(conexoes->MyConnection1());
    EXPECT_EQ(c.Responsaveis(), (QStringList{"ANA", "BIA", "CAIO"}));
    // CAIO has no runs, so this covers a report without rows: it must still have a page with its
    // total of 0.
    c.Monta("CAIO", hoje.addDays(-30), hoje);
    QTemporaryDir pasta;
    c.Imprime(hoje.addDays(-30), hoje, pasta.filePath("vazio.pdf"));
    // value(0) turns a PDF without pages into an empty text, which fails the check below instead
    // of reading past the list.
    const QStringList l = pageLines(pdfPages(pasta.filePath("vazio.pdf")).value(0));
    EXPECT_TRUE(l.contains("Total de sincronizações: 0")) << l.join('\n').toStdString();
    // Fixed dates with one-digit days and months show that both are padded to two digits.
    EXPECT_EQ(TConsultaSincronizacao::TextoPeriodo(QDate(2026, 1, 2), QDate(2026, 2, 3)), "Período: 02/01/2026 à 03/02/2026");
}

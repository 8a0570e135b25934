/*
 * Drives the search dialogs and the multiple-selection dialog the way a user would: it finds the
 * widgets by object name, types, clicks, and then reads the resulting dataset, grid or dialog
 * result. The two search dialogs run real SQL against the test tables, so the expected lists are
 * the CODIGO values of rows in TABPESQ. Each has a helper that builds a configured, visible dialog
 * and another that performs one search. An empty message list after a search shows that it ran
 * without an error being reported. Renaming a widget breaks the findChild lookups at run time, not
 * at compile time.
 */
#include "SearchFixture.h"

#include "BuscaPadraoSQL.h"
#include "FConsultaPadrao.h"
#include "fMultiSelecao.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Returns the codes in the order the query delivers them, which is what the ORDER BY checks need.
// It leaves the dataset at its end, so a test must call locate() or first() before it reads a
// field.
QList<int> emOrdem(corvane::db::Dataset& ds)
{
    QList<int> out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.field("CODIGO").asInt();
    return out;
}

// A caller's condition with a sub-query, an OR and a case-sensitive literal: a filter spliced into it
// or an upper-cased text would change what it selects.
const char* const kSqlComSubconsulta =
    "SELECT A.CODIGO, A.NOME, A.ATIVO FROM TABPESQ A "
    "WHERE A.CODGRUPO IN (SELECT G.CODIGO FROM TABGRUPOPESQ G WHERE G.NOME = BINARY 'Tratores') "
    "OR A.CODIGO = 10 ORDER BY A.NOME DESC";

// Helpers for TfrmConsultaPadrao. The SQL and the searchable fields are set before show(), and
// nothing is queried until filtra() clicks the button.
class ConsultaTest : public DialogTest {
protected:
    std::unique_ptr<TfrmConsultaPadrao> cria(const QString& sql)
    {
        auto dlg = std::make_unique<TfrmConsultaPadrao>(nullptr, "Produtos");
        dlg->setSQL(sql);
        dlg->HabilitaCampoPesquisa("CODIGO", "A", "Código", false, -1, 80);
        // The blanks around the name and caption must be trimmed, as the combo is expected to show
        // "Nome". The true flag preselects this field although CODIGO was declared first.
        dlg->HabilitaCampoPesquisa(" NOME ", "A", " Nome ", true);
        dlg->show();
        return dlg;
    }
    void filtra(TfrmConsultaPadrao& dlg, const QString& texto)
    {
        auto* edt = dlg.findChild<QLineEdit*>("EdtPesquisa");
        // keyClicks adds to what is already in the box, so the text of the previous search has to
        // go first.
        edt->clear();
        QTest::keyClicks(edt, texto);
        QTest::mouseClick(dlg.findChild<QPushButton*>("BtBtnFiltrar"), Qt::LeftButton);
    }
};

TEST_F(ConsultaTest, HostileTextsFindExactlyTheMatchingRows)
{
    // A text without % is looked for anywhere in the name and its underscore is literal: "a_"
    // finds only row 4. A text with % is used as the pattern itself, so "a_b%" also finds row 5.
    // Even "%" alone leaves out row 11, because LIKE does not match a NULL name. The second column
    // is not used by this test.
    const CasoBusca casos[] = {
        {"Quote", 0, "'", {1}},
        {"PercentIsThePattern", 0, "100%", {2, 3}},
        {"PercentInside", 0, "a%b", {4, 5}},
        {"PercentAlone", 0, "%", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"PercentKeepsUnderscoreAWildcard", 0, "a_b%", {4, 5}},
        {"PercentTextStaysData", 0, "%' OR '1'='1%", {}},
        {"Underscore", 0, "a_", {4}},
        {"CommentAndParenthesis", 0, "--Y) or", {6}},
        {"Backslash", 0, "k\\s", {7}},
        {"CaseIgnored", 0, "mari", {9, 10}},
    };
    auto dlg = cria("SELECT A.CODIGO, A.NOME FROM TABPESQ A");
    EXPECT_EQ(dlg->findChild<QComboBox*>("cmbCampoPesquisa")->currentText(), "Nome");
    EXPECT_FALSE(dlg->qryConsultas()->active()); // empty until the user filters
    // One dialog serves all cases, so each filter has to replace the one before it and not add to
    // it.
    for (const CasoBusca& c : casos) {
        SCOPED_TRACE(c.nome);
        filtra(*dlg, QString::fromUtf8(c.texto));
        EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
        EXPECT_EQ(codigos(*dlg->qryConsultas()), c.esperados);
    }
    EXPECT_EQ(dlg->findChild<QPushButton*>("BtBtnFiltrar")->text(), "Filtrar");
    EXPECT_TRUE(dlg->findChild<QPushButton*>("BtBtnFiltrar")->isEnabled());
}

TEST_F(ConsultaTest, FilterKeepsTheCallersConditionAndOrder)
{
    auto dlg = cria(kSqlComSubconsulta);
    filtra(*dlg, "");
    // An empty text sets no condition, so row 11 with its NULL name is there too, last in the
    // descending order.
    EXPECT_EQ(emOrdem(*dlg->qryConsultas()), (QList<int>{6, 1, 10, 7, 2, 11}));
    filtra(*dlg, "a");
    // Rows 6, 1 and 11 satisfy the sub-query but not the filter. They would still be here if the
    // condition had been attached only to the second half of the caller's OR.
    EXPECT_EQ(emOrdem(*dlg->qryConsultas()), (QList<int>{10, 7, 2}));
    EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
}

// "SELECT *" over a join repeats CODIGO and NOME; the caller's OR and sub-query keep their meaning.
const char* const kSqlColunasRepetidas =
    "SELECT * FROM TABPESQ A LEFT JOIN TABGRUPOPESQ G ON G.CODIGO = A.CODGRUPO "
    "WHERE G.NOME = 'Tratores' OR A.CODIGO IN (SELECT P.CODIGO FROM TABPESQ P WHERE P.CODGRUPO IS NULL) "
    "ORDER BY A.CODIGO";

TEST_F(ConsultaTest, CallerSqlWithRepeatedColumnNames)
{
    auto dlg = cria(kSqlColunasRepetidas);
    filtra(*dlg, "a");
    EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
    EXPECT_EQ(emOrdem(*dlg->qryConsultas()), (QList<int>{2, 7, 10}));
    // emOrdem() left the cursor at the end, so the row is looked up again before its values are
    // read.
    dlg->qryConsultas()->locate("CODIGO", 7);
    EXPECT_EQ(dlg->GetValorCampo("NOME").toString(), "back\\slash");
    // The second NOME of the join is reached as NOME_1, while the plain name stays with the first
    // table.
    EXPECT_EQ(dlg->GetValorCampo("NOME_1").toString(), "Tratores");
}

TEST_F(ConsultaTest, GridShowsDeclaredColumnsWithCaptionsAndWidths)
{
    // Built by hand and not with cria(), because this test needs its own column positions and
    // widths.
    auto dlg = std::make_unique<TfrmConsultaPadrao>(nullptr, "Produtos");
    dlg->setSQL("SELECT A.CODIGO, A.NOME, A.ATIVO FROM TABPESQ A");
    dlg->HabilitaCampoPesquisa("NOME", "A", "Nome", false, -1, 200);
    dlg->HabilitaCampoPesquisa("CODIGO", "A", "Código", false, 0, 60);
    dlg->show();
    filtra(*dlg, "ana");
    auto* grid = dlg->findChild<QTableView*>("grdPesquisa");
    // The query returns three columns, but only the two declared ones are shown. Position 0 puts
    // CODIGO first although it was declared second.
    ASSERT_EQ(grid->model()->columnCount(), 2);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Código");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 60);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 200);
    EXPECT_EQ(dlg->findChild<QComboBox*>("cmbCampoPesquisa")->currentText(), "Nome"); // none preselected

    dlg->setAutoAjusteColunas(true);
    dlg->HabilitaCampoPesquisa("ATIVO", "", "Ativo");
    // Hiding and showing again gives the dialog a new show event with the changed settings before
    // the next filter.
    dlg->hide();
    dlg->show();
    filtra(*dlg, "ana");
    // ATIVO now stands behind NOME, so NOME is the last column but one.
    const int nome = grid->model()->columnCount() - 2;
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(nome), 350); // 40 characters: at most 330 + 20
}

TEST_F(ConsultaTest, ParametersAndChosenRow)
{
    auto dlg = cria("SELECT A.CODIGO, A.NOME FROM TABPESQ A WHERE A.CODGRUPO = :GRUPO");
    dlg->AddParametro("GRUPO", 1);
    dlg->AddParametro("grupo", 2); // the second value holds
    filtra(*dlg, "");
    EXPECT_EQ(codigos(*dlg->qryConsultas()), (QList<int>{3, 4, 5, 8, 9}));
    dlg->qryConsultas()->locate("CODIGO", 8);
    EXPECT_EQ(dlg->GetValorCampo("NOME").toString(), "ana");
    EXPECT_FALSE(dlg->IsNull("NOME"));
    // Asking for an unknown field must throw and name the field; returning an empty value would
    // reach ADD_FAILURE.
    try {
        dlg->GetValorCampo("NADA");
        ADD_FAILURE() << "no error for an unknown field";
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_EQ(e.Message(), "Campo NADA não foi encontrado!");
    }
    QTest::mouseClick(dlg->findChild<QPushButton*>("btnSel"), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // The SQL still contains :GRUPO but no longer has a value for it, so the filter must end in a
    // message that names the parameter.
    dlg->ClearParamSql();
    filtra(*dlg, "");
    EXPECT_EQ(textos(), QStringList{"Parâmetro GRUPO não foi definido."});
}

// Helpers for TFrmBuscaPadraoSQL. Unlike the other search dialog, this one takes its SQL in the
// constructor and already shows rows when it opens, so fields and default field are set before
// show().
class BuscaTest : public DialogTest {
protected:
    std::unique_ptr<TFrmBuscaPadraoSQL> cria(const QString& sql)
    {
        auto dlg = std::make_unique<TFrmBuscaPadraoSQL>(nullptr, ppCustom, sql);
        dlg->AdicionaFiltroPesquisa("A.CODIGO", "Código");
        dlg->AdicionaFiltroPesquisa("A.NOME", "Nome");
        dlg->setCampoPesquisaPadrao("A.NOME");
        dlg->show();
        return dlg;
    }
    // Sets the criterion first, because pressing Enter runs the search at once with whatever the
    // combo holds.
    void busca(TFrmBuscaPadraoSQL& dlg, int criterio, const QString& texto)
    {
        dlg.findChild<QComboBox*>("cbCriterio")->setCurrentIndex(criterio);
        auto* edt = dlg.findChild<QLineEdit*>("edPesquisa");
        edt->clear();
        QTest::keyClicks(edt, texto);
        QTest::keyClick(edt, Qt::Key_Return);
    }
};

TEST_F(BuscaTest, HostileTextsFindExactlyTheMatchingRows)
{
    // cbCriterio: 0 Começando por, 1 Contém, 2 Terminando por, 3 Igual a
    const CasoBusca casos[] = {
        {"ContainsQuote", 1, "'b", {1}},
        {"BeginsWithPercent", 0, "100%", {2}},
        {"ContainsUnderscore", 1, "_", {4}},
        {"EndsWithUnderscore", 2, "_b", {4}},
        {"EqualsUnderscore", 3, "a_b", {4}},
        {"EqualsHostileWhole", 3, "x--y) OR 1=1", {6}},
        {"ContainsBackslash", 1, "\\", {7}},
        {"BeginsWithTypedLowerCase", 0, "ana", {8, 9}},
        {"EndsWith", 2, "ana", {8, 10}},
        {"EqualsWholeValue", 3, "ana", {8}},
    };
    // &FILTROCOND marks where the dialog is to insert its condition, here ahead of the ORDER BY.
    // In this dialog % is plain text under every criterion: "100%" finds row 2 only, where the
    // other dialog also finds row 3.
    auto dlg = cria("SELECT A.CODIGO, A.NOME FROM TABPESQ A &FILTROCOND ORDER BY A.CODIGO");
    EXPECT_EQ(dlg->findChild<QComboBox*>("cbCampo")->currentText(), "Nome");
    EXPECT_EQ(dlg->findChild<QComboBox*>("cbCriterio")->currentText(), "Contém");
    EXPECT_EQ(dlg->qryConsulta()->recordCount(), 11); // all rows at first
    for (const CasoBusca& c : casos) {
        SCOPED_TRACE(c.nome);
        busca(*dlg, c.condicao, QString::fromUtf8(c.texto));
        EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
        EXPECT_EQ(codigos(*dlg->qryConsulta()), c.esperados);
    }
    EXPECT_TRUE(dlg->isVisible()); // Enter searched, it did not close the dialog
}

TEST_F(BuscaTest, SearchKeepsTheCallersConditionAndOrder)
{
    // This SQL has no &FILTROCOND, so the dialog has to find the place for the condition itself.
    auto dlg = cria(kSqlComSubconsulta);
    busca(*dlg, 1, "A");
    EXPECT_EQ(emOrdem(*dlg->qryConsulta()), (QList<int>{10, 7, 2}));
    // Blanks alone count as an empty search, which brings back every row of the caller's query.
    busca(*dlg, 1, "  ");
    EXPECT_EQ(emOrdem(*dlg->qryConsulta()), (QList<int>{6, 1, 10, 7, 2, 11}));
    EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
}

TEST_F(BuscaTest, CallerSqlWithRepeatedColumnNames)
{
    // The same query without and with the marker, which here follows an OR. Both forms must give
    // the same rows, so the marker too has to keep the caller's OR together.
    for (const char* sql : {kSqlColunasRepetidas, "SELECT * FROM TABPESQ A LEFT JOIN TABGRUPOPESQ G ON G.CODIGO = "
                                                  "A.CODGRUPO WHERE G.NOME = 'Tratores' OR A.CODIGO IN (SELECT "
                                                  "P.CODIGO FROM TABPESQ P WHERE P.CODGRUPO IS NULL) &FILTROCOND "
                                                  "ORDER BY A.CODIGO"}) {
        SCOPED_TRACE(sql);
        auto dlg = cria(sql);
        EXPECT_EQ(emOrdem(*dlg->qryConsulta()), (QList<int>{1, 2, 6, 7, 10, 11}));
        busca(*dlg, 1, "a");
        EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
        EXPECT_EQ(emOrdem(*dlg->qryConsulta()), (QList<int>{2, 7, 10}));
        // Back to the first row, code 2, after emOrdem() has run to the end.
        dlg->qryConsulta()->first();
        EXPECT_EQ(dlg->RetornaValorCampo("NOME").toString(), "100% algodão");
        EXPECT_EQ(dlg->RetornaValorCampo("NOME_1").toString(), "Tratores");
    }
}

TEST_F(BuscaTest, OpeningShowsAScreenfulAndAnEmptySearchAll)
{
    exec("CREATE TABLE TABMUITOS (CODIGO INT PRIMARY KEY, NOME VARCHAR(20))");
    // seq_1_to_120 is a MariaDB sequence table that yields the numbers 1 to 120, well over the 50
    // rows shown on opening.
    exec("INSERT INTO TABMUITOS SELECT seq, CONCAT('Nome ', seq) FROM seq_1_to_120");
    for (const char* sql : {"SELECT A.CODIGO, A.NOME FROM TABMUITOS A ORDER BY A.CODIGO;",
                            "SELECT A.CODIGO, A.NOME FROM TABMUITOS A &FILTROCOND ORDER BY A.CODIGO"}) {
        SCOPED_TRACE(sql);
        auto dlg = cria(sql);
        const QList<int> vistos = emOrdem(*dlg->qryConsulta());
        ASSERT_EQ(vistos.size(), 50);
        EXPECT_EQ(vistos.first(), 1);
        EXPECT_EQ(vistos.last(), 50);
        // An explicit search, even an empty one, is not held to the 50 rows of the opening.
        busca(*dlg, 1, "");
        EXPECT_EQ(dlg->qryConsulta()->recordCount(), 120);
        // Of "Nome 1" to "Nome 120" only 11 and 111 end in "11". Row 111 lies beyond the first 50,
        // so the search covers the whole table and not just the rows on show.
        busca(*dlg, 2, "11");
        EXPECT_EQ(emOrdem(*dlg->qryConsulta()), (QList<int>{11, 111}));
    }
}

TEST_F(BuscaTest, ColumnsSurviveTheSearchAndTheRowIsReturned)
{
    auto dlg = cria("SELECT A.CODIGO, A.NOME FROM TABPESQ A ORDER BY A.CODIGO");
    dlg->ConfiguraColuna(1, 250, "Descrição");
    auto* grid = dlg->findChild<QTableView*>("grdPesquisa");
    // A search without a hit gives a message; the one after it must still show the caption and
    // width set above.
    busca(*dlg, 1, "zzz");
    EXPECT_EQ(textos(), QStringList{"Nenhum resultado encontrado"});
    busca(*dlg, 0, "o'");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Descrição");
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 250);
    // Index 0 is "Código", the first field added, so the "Igual a" search for 6 compares the code
    // and not the name.
    dlg->findChild<QComboBox*>("cbCampo")->setCurrentIndex(0);
    busca(*dlg, 3, "6");
    EXPECT_EQ(dlg->RetornaValorCampo("NOME").toString(), "x--y) OR 1=1");
    QTest::mouseClick(dlg->findChild<QPushButton*>("btnSelecionar"), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST(MultiSelecao, ReturnsTheCheckedCodesAndTheOption)
{
    TfrmMultiSelecao dlg;
    dlg.InserirItem("Ana", 8);
    dlg.InserirItem("Bruno", 12);
    dlg.InserirItem("Carla", 30);
    dlg.show();
    auto* lista = dlg.findChild<QListWidget*>("clbSelecao");
    QTest::mouseClick(dlg.findChild<QPushButton*>("btnSelTodos"), Qt::LeftButton);
    EXPECT_EQ(dlg.CodigosSelecionados(), (QList<int>{8, 12, 30}));
    QTest::mouseClick(dlg.findChild<QPushButton*>("btnLimpaSel"), Qt::LeftButton);
    EXPECT_TRUE(dlg.CodigosSelecionados().isEmpty());
    // Space toggles the check mark of the current row. Rows 0 and 2 must give 8 and 30, the codes
    // passed to InserirItem and not the row numbers.
    for (int row : {0, 2}) {
        lista->setCurrentRow(row);
        QTest::keyClick(lista, Qt::Key_Space);
    }
    EXPECT_EQ(dlg.CodigosSelecionados(), (QList<int>{8, 30}));
    // The second option button both accepts the dialog and leaves its number in gOpcao, where the
    // caller reads it.
    QTest::mouseClick(dlg.findChild<QPushButton*>("btnOpc2"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.gOpcao, 2);
}

TEST(MultiSelecao, CancelGivesNoOption)
{
    TfrmMultiSelecao dlg;
    dlg.show();
    QTest::mouseClick(dlg.findChild<QPushButton*>("btnSelTodos"), Qt::LeftButton); // empty list: nothing
    QTest::mouseClick(dlg.findChild<QPushButton*>("btnCancelar"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // Cancelling leaves gOpcao at 0, so a caller can tell it from a chosen option.
    EXPECT_EQ(dlg.gOpcao, 0);
}

} // namespace

/*
 * Drives the search frame over an open query as a user would and checks which CODIGO values are
 * left in the dataset. The fixture opens a query whose SQL holds &MACROPESQUISA and hands it to
 * the frame. A search puts its condition into that macro and reopens the same query, so results
 * are read from the query and not from the frame. Messages are recorded, which lets a test tell a
 * silent search from one that warned or failed. Some tests change the SQL, the macro name or a
 * field's origin after set-up and then search through the same helper.
 */
#include "SearchFixture.h"

#include "Query.h"
#include "fFramePesquisaDataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {

class FrameTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        // A fatal assertion in the base class only leaves the base's own SetUp, so without this
        // check the set-up would go on with no tables.
        if (HasFatalFailure())
            return;
        qry = std::make_unique<corvane::db::Query>(db());
        // A.CODIGO > 0 holds for every row; it is there so that a WHERE stands before the macro
        // and a condition joined with AND fits.
        qry->setSql("SELECT A.CODIGO, A.NOME, A.ATIVO, G.NOME AS GRUPO FROM TABPESQ A "
                    "LEFT JOIN TABGRUPOPESQ G ON G.CODIGO = A.CODGRUPO WHERE A.CODIGO > 0 &MACROPESQUISA "
                    "ORDER BY A.CODIGO");
        // A positive Tag puts a field in the frame's list under its display label; ATIVO, with 0,
        // stays out.
        qry->declareField("NOME").setTag(1).setDisplayLabel("Nome");
        qry->declareField("GRUPO").setTag(2).setDisplayLabel("Grupo");
        qry->declareField("ATIVO").setTag(0);
        qry->open();
        fra = std::make_unique<TfraPesquisaDataSet>();
        fra->setPesquisaMacro("MACROPESQUISA");
        fra->setPesquisaMetodo(mbAND);
        // The condition needs the column behind the dataset field: a bare NOME would be ambiguous
        // between the two tables, and GRUPO is a select alias, which a WHERE cannot use.
        fra->DefineOrigemCampo("NOME", "A.NOME");
        fra->DefineOrigemCampo("GRUPO", "G.NOME");
        fra->setDatasetBusca(qry.get());
        fra->setCampoPadraoBusca("NOME");
        fra->CarregaComboCampos();
        fra->show();
    }

    // Chooses field and condition, types the text and presses Enter, as a user would.
    void pesquisa(const QString& campo, int condicao, const QString& texto)
    {
        auto* campos = fra->findChild<QComboBox*>("cmbCampos");
        // findText gives -1 for a label that is not in the list, which leaves no field selected.
        campos->setCurrentIndex(campos->findText(campo));
        fra->findChild<QComboBox*>("cmbCondicao")->setCurrentIndex(condicao);
        auto* edt = fra->findChild<QLineEdit*>("edtPesquisa");
        edt->clear();
        QTest::keyClicks(edt, texto);
        QTest::keyClick(edt, Qt::Key_Return);
    }

    void TearDown() override
    {
        // The frame works on the query through a plain pointer, so it goes first; the query goes
        // before the base tears down the connection.
        fra.reset();
        qry.reset();
        SearchTest::TearDown();
    }

    std::unique_ptr<corvane::db::Query> qry;
    std::unique_ptr<TfraPesquisaDataSet> fra;
};

// cmbCondicao: 0 contém, 1 é igual a, 2 começando por, 3 terminando por
const CasoBusca kCasos[] = {
    {"QuoteIsLiteral", 0, "'", {1}},
    {"PercentMatchesItself", 0, "%", {2}},
    {"BeginsWithPercent", 2, "100%", {2}},
    {"UnderscoreMatchesItself", 0, "_", {4}},
    {"EqualsWithUnderscore", 1, "a_b", {4}},
    {"EndsWithUnderscore", 3, "_b", {4}},
    {"CommentAndParenthesisAreText", 0, "--y) OR 1=1", {6}},
    {"EqualsHostileWhole", 1, "x--y) OR 1=1", {6}},
    {"BackslashIsLiteral", 0, "\\", {7}},
    {"BeginsWithIgnoresCase", 2, "ana", {8, 9}},
    {"EndsWithIgnoresCase", 3, "ANA", {8, 10}},
    {"EqualsComparesWholeValue", 1, "Ana", {8}},
    {"ContainsIgnoresCase", 0, "MARI", {9, 10}},
    {"EmptyContainsListsNonNull", 0, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
};

// All cases run on one frame, so each search must replace the condition of the one before. "100%"
// has to find row 2 but not row 3, "100 algodão", which it would also match as a wildcard. Row 11
// has a null name and is in no result, not even for the empty text.
TEST_F(FrameTest, HostileTextsFindExactlyTheMatchingRows)
{
    for (const CasoBusca& c : kCasos) {
        SCOPED_TRACE(c.nome);
        pesquisa("Nome", c.condicao, QString::fromUtf8(c.texto));
        EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
        // codigos gives an empty list for a closed query, so a search that fails shows up here
        // too.
        EXPECT_EQ(codigos(*qry), c.esperados);
    }
}

TEST_F(FrameTest, FieldListHoldsTaggedFieldsByLabel)
{
    auto* campos = fra->findChild<QComboBox*>("cmbCampos");
    ASSERT_EQ(campos->count(), 2);
    EXPECT_EQ(campos->itemText(0), "Nome");
    EXPECT_EQ(campos->itemText(1), "Grupo");
    EXPECT_EQ(campos->currentText(), "Nome");
    EXPECT_EQ(fra->findChild<QComboBox*>("cmbCondicao")->currentText(), "contém:");

    // The default field shows once the list is loaded again; one that is not in the list falls
    // back to the first entry.
    fra->setCampoPadraoBusca("GRUPO");
    fra->CarregaComboCampos();
    EXPECT_EQ(campos->currentText(), "Grupo");
    fra->setCampoPadraoBusca("ATIVO"); // no positive Tag
    fra->CarregaComboCampos();
    EXPECT_EQ(campos->currentText(), "Nome");
}

TEST_F(FrameTest, FieldWithOriginIsSearchedThroughIt)
{
    // Group 2, "Colheitadeiras", holds rows 3, 4, 5, 8 and 9. Row 10 has no group, so its G.NOME
    // is null and does not match.
    pesquisa("Grupo", 2, "colh");
    EXPECT_EQ(codigos(*qry), (QList<int>{3, 4, 5, 8, 9}));
}

TEST_F(FrameTest, ButtonStartsTheSearch)
{
    QTest::keyClicks(fra->findChild<QLineEdit*>("edtPesquisa"), "algod");
    fra->findChild<QAction*>("actPesquisa")->trigger();
    EXPECT_EQ(codigos(*qry), (QList<int>{2, 3}));
}

TEST_F(FrameTest, CheckBoxFilterUsesTheStateInUse)
{
    QCheckBox inativos;
    // The first value goes with the checked state and the second with the unchecked one.
    // Unchecked, ATIVO must be '1', which drops row 9; checked, the default value adds no
    // condition and row 9 returns.
    fra->addFiltroAdicCheck(&inativos, "A.ATIVO", TValorFiltro{}, TValorFiltro{true, true, "1"});
    pesquisa("Nome", 0, "ana");
    EXPECT_EQ(codigos(*qry), (QList<int>{8, 10}));
    inativos.setChecked(true);
    pesquisa("Nome", 0, "ana");
    EXPECT_EQ(codigos(*qry), (QList<int>{8, 9, 10}));
}

TEST_F(FrameTest, WhereMethodOpensTheClauseEvenWithOnlyFilters)
{
    // This SQL has no WHERE, so the frame must supply the word. Rows 8, 9 and 10 end in "a", and
    // only 9 has ATIVO '0'.
    qry->setSql("SELECT A.CODIGO, A.NOME FROM TABPESQ A &MACROPESQUISA");
    fra->setPesquisaMetodo(mbWHERE);
    QCheckBox ativos;
    ativos.setChecked(true);
    fra->addFiltroAdicCheck(&ativos, "A.ATIVO", TValorFiltro{true, false, "0"}, TValorFiltro{});
    pesquisa("Nome", 3, "a");
    EXPECT_EQ(codigos(*qry), (QList<int>{9}));

    // GRUPO is no longer in the SQL, so clearing this Tag empties the list. The filter alone then
    // selects rows 7 and 9.
    qry->declareField("NOME").setTag(0); // no searchable field left: the text is ignored
    qry->open();
    fra->CarregaComboCampos();
    EXPECT_EQ(fra->findChild<QComboBox*>("cmbCampos")->count(), 0);
    pesquisa("", 0, "zzz");
    EXPECT_TRUE(mensagens.records().isEmpty());
    EXPECT_EQ(codigos(*qry), (QList<int>{7, 9}));
}

TEST_F(FrameTest, MissingMacroWarnsAndLeavesTheQueryClosed)
{
    for (const QString& macro : {QString(), QString("OUTRAMACRO")}) {
        mensagens.clear();
        // Opened again on each pass, so that the closed state checked below comes from this pass's
        // search.
        qry->open();
        fra->setPesquisaMacro(macro);
        pesquisa("Nome", 0, "ana");
        EXPECT_FALSE(qry->active());
        ASSERT_EQ(mensagens.records().size(), 1);
        EXPECT_EQ(mensagens.records()[0].tipo, TipoMensagem::Aviso);
        EXPECT_EQ(mensagens.records()[0].texto, "Macro de pesquisa não definida. A pesquisa não será executada");
    }
}

TEST_F(FrameTest, DatabaseFailureShowsTheErrorBox)
{
    // A column that does not exist makes the database reject the SQL when the search opens it.
    fra->DefineOrigemCampo("NOME", "A.SEMCOLUNA");
    fra->CarregaComboCampos();
    pesquisa("Nome", 0, "ana");
    EXPECT_FALSE(qry->active());
    ASSERT_EQ(mensagens.records().size(), 1);
    EXPECT_EQ(mensagens.records()[0].tipo, TipoMensagem::Erro);
    EXPECT_TRUE(mensagens.records()[0].texto.startsWith("Erro durante a pesquisa\rExceção: "));
}

} // namespace

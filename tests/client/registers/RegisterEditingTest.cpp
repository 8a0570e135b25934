/*
 * Drives the register forms the way a user would, with cell editors, navigator buttons and typed
 * keys, then checks both the form and the rows left in the database. EdicaoTest seeds a small
 * linked set of rows before each test. Its helpers turn a field name into a grid cell, open that
 * cell's editor and click a navigator button. Parameterised cases run the same steps over several
 * forms. Confirmations must be answered in advance through mensagens, because a save or delete
 * asks for them inside the click. Some tests skip the forms and call the region data module
 * directly.
 */
#include "support/ConexoesFixture.h"

#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "dmConsGerais.h"
#include "dmRegioes.h"
#include "fCadCidade.h"
#include "fCadRegioes.h"
#include "fCadVeiculos.h"
#include "fCadVeiculosMarcas.h"
#include "fCadVeiculosModelos.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// The text a grid cell is painted with.
struct TextoCelula : TEditoresGrade {
    // Reads the text through the grid's delegate, so it sees a looked-up name where the model may
    // hold a code. initStyleOption is protected in Qt. Naming it through TextoCelula makes it
    // accessible, and the resulting member pointer can then be called on the grid's own delegate.
    // No TextoCelula object is created.
    static QString de(QTableView* grade, const QModelIndex& index)
    {
        QStyleOptionViewItem opcao;
        TEditoresGrade* d = EditoresDe(grade);
        (d->*(&TextoCelula::initStyleOption))(&opcao, index);
        return opcao.text;
    }
};

class EdicaoTest : public ComDmConexoes<> {
protected:
    // Inserts parents before the rows that point at them: cities, company, sellers, region, region
    // city, then brand, model and vehicle. The tests rely on these keys. Region 1 belongs to
    // seller 7 and holds city 1, and vehicle 5 is an UNO, model 10 of brand 1.
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the check stops
        // the inserts from running without a usable connection.
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'ARARAS', 'SP'), (2, 'BAURU', 'SP')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES "
             "(1, 'E', 'MATRIZ', '1', 2, 'e@e')");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP) VALUES (7, 'SETE', 1), (9, 'NOVE', 1)");
        exec("INSERT INTO TABREGIAO (CODREGIAO, DESREGIAO, CODVENDEDOR) VALUES (1, 'NORTE', 7)");
        exec("INSERT INTO TABREGIAOCIDADE (SEQ, CODREGIAO, CODCIDADE) VALUES (1, 1, 1)");
        exec("INSERT INTO TABVEIMARCA VALUES (1, 'FIAT'), (2, 'FORD')");
        exec("INSERT INTO TABVEIMODELOS VALUES (10, 'UNO', 1)");
        exec("INSERT INTO TABVEICULOS (CODVEI, CODVEIMODELO, PLACA, COR, KMRODADO, TANQUELITROS, MEDIACONSUMO) "
             "VALUES (5, 10, 'AAA1111', 'BRANCO', 100, 12.3, 11.5)");
    }
    void TearDown() override
    {
        // Objects released with deleteLater wait for an event loop, and none runs between tests.
        // They are destroyed here, before the base class tears down its own setup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ComDmConexoes::TearDown();
    }
    // Gives null when the form has no navigator of that name, which clica turns into a failure.
    static QToolButton* botao(QWidget* form, const char* navegador, TDBNavegador::Botao b)
    {
        auto* nav = form->findChild<TDBNavegador*>(navegador);
        return nav ? nav->botao(b) : nullptr;
    }
    // The enabled check matters because a mouse click on a disabled button does nothing, and the
    // test would then fail later for a less obvious reason. An ASSERT here leaves this helper
    // only; the calling test goes on.
    static void clica(QWidget* form, const char* navegador, TDBNavegador::Botao b)
    {
        QToolButton* btn = botao(form, navegador, b);
        ASSERT_NE(btn, nullptr);
        ASSERT_TRUE(btn->isEnabled()) << navegador << " " << int(b);
        QTest::mouseClick(btn, Qt::LeftButton);
    }
    // Finds the column by field name, so tests don't depend on column order. Rows count from 0,
    // and the grid's model must be a DatasetModel.
    static QModelIndex celula(QTableView* grade, int linha, const char* campo)
    {
        auto* m = qobject_cast<DatasetModel*>(grade->model());
        return m->index(linha, m->columnOf(QString::fromUtf8(campo)));
    }
    // Opens the cell's editor as the user would and gives it.
    static QWidget* abreEditor(QTableView* grade, int linha, const char* campo)
    {
        const QModelIndex i = celula(grade, linha, campo);
        grade->setFocus();
        grade->setCurrentIndex(i);
        grade->edit(i);
        // The editor comes from the grid's delegate, so callers cast it to the widget they expect.
        // A wrong editor type and no editor at all both end up as null there.
        return EditoresDe(grade)->editorAberto();
    }
    // Gives the recorded messages in order. Tests expect an empty list after a silent save and
    // otherwise print it to explain a failure.
    QStringList textos() const
    {
        QStringList out;
        for (const Mensagem& m : mensagens.records())
            out << m.texto;
        return out;
    }
};

// ---- look-up columns --------------------------------------------------------------------------------

struct CasoLookup {
    const char* nome;
    // A function rather than a form, because the case tables are built before main, when no
    // QApplication exists yet. The form is created inside the test body, after SetUp has filled
    // the tables.
    QDialog* (*cria)();
    const char* grade;
    const char* navegador;
    const char* campo;
    const char* mostrado;  // the first row's code shown as
    const char* escolhido; // picked from the drop-down
    int respostasSim;      // confirmations the save asks
    // Names one row by its key, so the check reads the database and not the form's own copy.
    const char* gravado;   // SQL giving the stored code
    int esperado;
};

// Makes GoogleTest print the case name; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const CasoLookup& c, std::ostream* os) { *os << c.nome; }

// Each case goes from the code in SetUp's row to another existing one. For the region's seller,
// code 7 shows as "SETE - MATRIZ", the seller's name joined with the company's NOME_FANTASIA;
// picking "NOVE - MATRIZ" must store 9.
const CasoLookup kLookups[] = {
    {"MarcaDoModelo", []() -> QDialog* { return new TfrmCadVeiculosModelos; }, "grdCadastro", "navCadastro",
     "CODVEIMARCA", "FIAT", "FORD", 0, "SELECT CODVEIMARCA FROM TABVEIMODELOS WHERE CODVEIMODELO = 10", 2},
    {"VendedorDaRegiao", []() -> QDialog* { return new TfrmCadRegioes; }, "grdCadastro", "navCadastro", "CODVENDEDOR",
     "SETE - MATRIZ", "NOVE - MATRIZ", 1, "SELECT CODVENDEDOR FROM TABREGIAO WHERE CODREGIAO = 1", 9},
    {"CidadeDaRegiao", []() -> QDialog* { return new TfrmCadRegioes; }, "grdDetalhe", "navDetalhe", "CODCIDADE",
     "ARARAS - SP", "BAURU - SP", 1, "SELECT CODCIDADE FROM TABREGIAOCIDADE WHERE SEQ = 1", 2},
};

class LookupTest : public EdicaoTest, public ::testing::WithParamInterface<CasoLookup> {};

TEST_P(LookupTest, TheColumnShowsTheNameAndEditsWithADropDown)
{
    const CasoLookup& c = GetParam();
    // Owning the form here destroys it at the end of the test body, before TearDown runs.
    std::unique_ptr<QDialog> f(c.cria());
    f->show();
    auto* grade = f->findChild<QTableView*>(c.grade);
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(TextoCelula::de(grade, celula(grade, 0, c.campo)), QString::fromUtf8(c.mostrado));

    auto* combo = qobject_cast<QComboBox*>(abreEditor(grade, 0, c.campo));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.mostrado));
    // findText gives -1 for a text that isn't in the list, which clears the combo, so a missing
    // entry shows up in the checks after the save.
    combo->setCurrentIndex(combo->findText(QString::fromUtf8(c.escolhido)));
    // Queued before the click because the save asks its question while mouseClick is still
    // running.
    for (int i = 0; i < c.respostasSim; ++i)
        mensagens.answer(true);
    // The drop-down is still open at this point, so the save has to take over its value as well.
    clica(f.get(), c.navegador, TDBNavegador::nbPost);
    EXPECT_EQ(scalar(c.gravado).toInt(), c.esperado) << textos().join("|").toStdString();
    // The cell must show the new name too, which proves the grid follows the saved code and not
    // just the database.
    EXPECT_EQ(TextoCelula::de(grade, celula(grade, 0, c.campo)), QString::fromUtf8(c.escolhido));
}

// The suffix becomes part of the test name, so each nome must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Colunas, LookupTest, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- typing into a grid -----------------------------------------------------------------------------

struct CasoDigitacao {
    const char* nome;
    QDialog* (*cria)();
    const char* campo;
    const char* digitado;
    const char* gravado; // SQL counting the stored upper-case row
};

void PrintTo(const CasoDigitacao& c, std::ostream* os) { *os << c.nome; }

// BINARY makes the comparison case-sensitive. Under a case-insensitive collation a plain
// comparison would also count a row stored as "chevrolet", and the upper-casing would go untested.
const CasoDigitacao kDigitacoes[] = {
    {"Marca", []() -> QDialog* { return new TfrmCadVeiculosMarcas; }, "DESVEIMARCA", "chevrolet",
     "SELECT COUNT(*) FROM TABVEIMARCA WHERE DESVEIMARCA = BINARY 'CHEVROLET'"},
    {"Cidade", []() -> QDialog* { return new TfrmCadCidade; }, "CIDADE", "lins",
     "SELECT COUNT(*) FROM TABCIDADE WHERE CIDADE = BINARY 'LINS'"},
    {"Regiao", []() -> QDialog* { return new TfrmCadRegioes; }, "DESREGIAO", "sul",
     "SELECT COUNT(*) FROM TABREGIAO WHERE DESREGIAO = BINARY 'SUL'"},
};

class DigitacaoTest : public EdicaoTest, public ::testing::WithParamInterface<CasoDigitacao> {};

// The first row is edited; the text is typed in lower case and the editor is still open when
// "Gravar" is clicked.
TEST_P(DigitacaoTest, TypingEnablesSaveAtOnceIsUpperCasedAndOneClickSavesIt)
{
    const CasoDigitacao& c = GetParam();
    std::unique_ptr<QDialog> f(c.cria());
    f->show();
    auto* grade = f->findChild<QTableView*>("grdCadastro");
    // static_cast makes no check at run time, so each form listed in kDigitacoes must derive from
    // TfrmFormGenericoFixo.
    Query* ds = static_cast<TfrmFormGenericoFixo*>(f.get())->DataSetPrincipal();
    ASSERT_FALSE(botao(f.get(), "navCadastro", TDBNavegador::nbPost)->isEnabled());
    auto* edit = qobject_cast<QLineEdit*>(abreEditor(grade, 0, c.campo));
    ASSERT_NE(edit, nullptr);
    // Opening the editor is enough to put the dataset in Edit and enable both buttons, since no
    // key has been pressed yet.
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_TRUE(botao(f.get(), "navCadastro", TDBNavegador::nbPost)->isEnabled());
    EXPECT_TRUE(botao(f.get(), "navCadastro", TDBNavegador::nbCancel)->isEnabled());
    // Selecting everything makes the typed text replace the old value; in the brand case FIAT
    // becomes CHEVROLET.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(c.digitado));
    // The text is already upper case in the editor, before anything is saved.
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.digitado).toUpper());
    clica(f.get(), "navCadastro", TDBNavegador::nbPost);
    EXPECT_TRUE(textos().isEmpty()) << textos().join("|").toStdString();
    EXPECT_EQ(ds->state(), DatasetState::Browse);
    EXPECT_EQ(scalar(c.gravado).toInt(), 1);
    // The save must also close the editor, not just leave the dataset in Browse.
    EXPECT_EQ(EditoresDe(grade)->editorAberto(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Grades, DigitacaoTest, ::testing::ValuesIn(kDigitacoes),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EdicaoTest, ANewRowTypedInTheGridIsSavedByOneClick)
{
    TfrmCadVeiculosMarcas f;
    f.show();
    clica(&f, "navCadastro", TDBNavegador::nbInsert);
    // recNo counts from 1 and grid rows from 0. The inserted row is the current record, so this
    // finds it wherever the dataset placed it.
    const int linha = f.qryMarcas->recNo() - 1;
    auto* edit = qobject_cast<QLineEdit*>(abreEditor(f.grdCadastro, linha, "DESVEIMARCA"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "volvo");
    clica(&f, "navCadastro", TDBNavegador::nbPost);
    EXPECT_TRUE(textos().isEmpty()) << textos().join("|").toStdString();
    // Two brands from SetUp plus the new one make 3. The test never sets the code, so a value
    // above 2 shows that the save drew a fresh key.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABVEIMARCA").toInt(), 3);
    EXPECT_GT(scalar("SELECT CODVEIMARCA FROM TABVEIMARCA WHERE DESVEIMARCA = 'VOLVO'").toInt(), 2);
}

TEST_F(EdicaoTest, CancelDropsTheOpenEditorAndTheEdit)
{
    TfrmCadVeiculosMarcas f;
    f.show();
    auto* edit = qobject_cast<QLineEdit*>(abreEditor(f.grdCadastro, 0, "DESVEIMARCA"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "X");
    // Cancel is clicked with the editor still open and holding "X", which must not reach the
    // dataset afterwards or be stored.
    clica(&f, "navCadastro", TDBNavegador::nbCancel);
    EXPECT_EQ(f.qryMarcas->state(), DatasetState::Browse);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABVEIMARCA WHERE DESVEIMARCA = 'X'").toInt(), 0);
}

TEST_F(EdicaoTest, TheUfColumnIsAListOfTheStates)
{
    TfrmCadCidade f;
    f.show();
    auto* combo = qobject_cast<QComboBox*>(abreEditor(f.grdCadastro, 0, "UF"));
    ASSERT_NE(combo, nullptr);
    QStringList itens;
    for (int i = 0; i < combo->count(); ++i)
        itens << combo->itemText(i);
    EXPECT_EQ(itens, ListaUF());
    // Fixes the length of the list itself; the comparison above would also pass if the combo and
    // ListaUF were both short.
    EXPECT_EQ(itens.size(), 27);
    EXPECT_EQ(combo->currentText(), "SP");
    EXPECT_FALSE(combo->isEditable()) << "no state outside the list";
}

// ---- delete asks first ------------------------------------------------------------------------------

TEST_F(EdicaoTest, DeleteAsksAndOnlyYesDeletes)
{
    // "No" has to come first: it leaves brand 2 in place for the second pass. The other way round,
    // locate would find nothing.
    for (const bool sim : {false, true}) {
        TfrmCadVeiculosMarcas f;
        f.show();
        // Brand 2 has no models in SetUp, whereas brand 1 is used by UNO, so nothing but the
        // answer decides whether the row goes.
        ASSERT_TRUE(f.qryMarcas->locate("CODVEIMARCA", 2));
        // Drops what the previous pass recorded, so that first() below is this pass's question.
        mensagens.clear();
        mensagens.answer(sim);
        clica(&f, "navCadastro", TDBNavegador::nbDelete);
        ASSERT_FALSE(mensagens.records().isEmpty());
        EXPECT_EQ(mensagens.records().first().tipo, TipoMensagem::Confirmacao);
        EXPECT_EQ(mensagens.records().first().texto, "Confirma exclusão?");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABVEIMARCA WHERE CODVEIMARCA = 2").toInt(), sim ? 0 : 1);
    }
}

// ---- numbers ----------------------------------------------------------------------------------------

TEST_F(EdicaoTest, NumbersShowAndParseWithTheDecimalComma)
{
    TfrmCadVeiculos f;
    f.show();
    ASSERT_TRUE(f.qryVeiculos->locate("CODVEI", 5));
    EXPECT_EQ(f.edtTanque->text(), "12,3");
    EXPECT_EQ(f.edtConsumo->text(), "11,5");
    QTableView* grade = f.abas->grdLocalizacao;
    // The two columns are formatted differently: 12.3 shows as "12,3", while 11.5 is padded to
    // "11,50" in the grid though its edit box shows "11,5".
    EXPECT_EQ(celula(grade, 0, "TANQUELITROS").data().toString(), "12,3");
    EXPECT_EQ(celula(grade, 0, "MEDIACONSUMO").data().toString(), "11,50");

    f.edtTanque->setFocus();
    f.edtTanque->selectAll();
    QTest::keyClicks(f.edtTanque, "45,75");
    // Checked while the field still has the focus, so typing alone must enable the save.
    EXPECT_TRUE(botao(&f, "cxDBNavigator4", TDBNavegador::nbPost)->isEnabled());
    clica(&f, "cxDBNavigator4", TDBNavegador::nbPost);
    EXPECT_TRUE(textos().isEmpty()) << textos().join("|").toStdString();
    // The typed "45,75" must arrive as 45.75. Reading the comma wrongly would give 45 or 4575.
    EXPECT_DOUBLE_EQ(scalar("SELECT TANQUELITROS FROM TABVEICULOS WHERE CODVEI = 5").toDouble(), 45.75);
    EXPECT_EQ(f.edtTanque->text(), "45,75");
}

TEST_F(EdicaoTest, TheBrandBoxListsTheBrandOfTheModel)
{
    // Gives brand 2 a model, so that choosing another model also means another brand.
    exec("INSERT INTO TABVEIMODELOS VALUES (20, 'KA', 2)");
    TfrmCadVeiculos f;
    f.show();
    ASSERT_TRUE(f.qryVeiculos->locate("CODVEI", 5));
    // The box holds just the brand of the vehicle's model, not all brands: UNO gives FIAT here,
    // and KA gives FORD below.
    ASSERT_EQ(f.cmbMarca->count(), 1);
    EXPECT_EQ(f.cmbMarca->currentText(), "FIAT");
    clica(&f, "cxDBNavigator4", TDBNavegador::nbInsert);
    f.cmbModelo->setCurrentIndex(f.cmbModelo->findText("KA"));
    // Qt emits activated when the user picks an item, not when setCurrentIndex is called, so the
    // test emits it to run the form's reaction.
    emit f.cmbModelo->activated(f.cmbModelo->currentIndex());
    ASSERT_EQ(f.cmbMarca->count(), 1);
    EXPECT_EQ(f.cmbMarca->currentText(), "FORD");
    EXPECT_EQ(f.qryVeiculos->field("CODVEIMARCA").asInt(), 2);
}

// ---- regions ----------------------------------------------------------------------------------------

TEST_F(EdicaoTest, SavingARegionReadsTheSharedRegionsAgain)
{
    TdmConsultasGerais consultas;
    // The form reaches the shared queries through this global, so it must be set before the form
    // is created. It is put back to null at the end because the object lives on this test's stack.
    dmConsultasGerais = &consultas;
    if (!consultas.qRegiao->active())
        consultas.qRegiao->open();
    TfrmCadRegioes f;
    f.show();
    // a rename
    ASSERT_TRUE(f.qryRegiao->locate("CODREGIAO", 1));
    f.qryRegiao->edit();
    f.qryRegiao->field("DESREGIAO").setValue("NORTE NOVO");
    clica(&f, "navCadastro", TDBNavegador::nbPost);
    // The test never refreshes this query itself, so the new name can be here only if saving in
    // the form made it read again.
    EXPECT_EQ(consultas.qRegiao->lookup("CODREGIAO", {1}, "DESREGIAO").toString(), "NORTE NOVO");
    // a new region
    clica(&f, "navCadastro", TDBNavegador::nbInsert);
    f.qryRegiao->field("DESREGIAO").setValue("OESTE");
    // Set because a region needs a seller as well as a name; 9 is one of the sellers from SetUp.
    f.qryRegiao->field("CODVENDEDOR").setValue(9);
    clica(&f, "navCadastro", TDBNavegador::nbPost);
    EXPECT_TRUE(textos().isEmpty()) << textos().join("|").toStdString();
    EXPECT_TRUE(consultas.qRegiao->locate("DESREGIAO", "OESTE"));
    dmConsultasGerais = nullptr;
}

// Adds customers and tests TdmRegioes without any form. ANA already has region 1 and its seller 7,
// BETO has seller 9 and no region, and CARLA is inactive and lives in city 2.
class RegioesDadosTest : public EdicaoTest {
protected:
    void SetUp() override
    {
        EdicaoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODCIDADE, CODVENDEDOR, CODREGIAO, ATIVO) VALUES "
             "(101, 'ANA', 1, 7, 1, 'S'), (102, 'BETO', 1, 9, NULL, 'S'), (103, 'CARLA', 2, 9, NULL, 'N')");
    }
    // Gives seller and region as one text, such as "7/1". IFNULL is needed because CONCAT returns
    // NULL when one of its arguments is NULL; BETO without a region reads "9/-".
    QString vendedorERegiao(int cliente)
    {
        return scalar(QStringLiteral("SELECT CONCAT(CODVENDEDOR, '/', IFNULL(CODREGIAO, '-')) FROM TABCLIENTE "
                                     "WHERE CODCLI = %1").arg(cliente)).toString();
    }
};

TEST_F(RegioesDadosTest, CustomersOfOthersAreListedForTheCitiesGiven)
{
    TdmRegioes dm(dmConexoes->MyConnection1());
    EXPECT_EQ(dm.CidadesDaRegiao(1), QList<int>{1});
    const auto nomes = [](const QList<TClienteRegiao>& l) {
        QStringList n;
        for (const TClienteRegiao& c : l)
            n << c.NOMECLI;
        return n;
    };
    // seller 7 and region 1 are the region's own; the inactive customer of the pending city counts
    EXPECT_EQ(nomes(dm.ClientesDeOutros(1, 7, 0, {1})), QStringList{"BETO"});
    // Adding city 2 brings in CARLA although her ATIVO is 'N'. The lists are compared in order, so
    // BETO must come first.
    EXPECT_EQ(nomes(dm.ClientesDeOutros(1, 7, 0, {1, 2})), (QStringList{"BETO", "CARLA"}));
    // Both 9 and 7 now count as the region's sellers. ANA, with 7 and region 1, stays out, but
    // BETO is listed despite having seller 9, because his region isn't 1.
    EXPECT_EQ(nomes(dm.ClientesDeOutros(1, 9, 7, {1})), QStringList{"BETO"});
    // No cities means no customers, not customers of every city.
    EXPECT_TRUE(dm.ClientesDeOutros(1, 7, 0, {}).isEmpty());
}

TEST_F(RegioesDadosTest, ASellerChangeMovesTheCustomersOnlyWhenTheUserAgreed)
{
    struct Caso {
        // No value means the user declined. A list means agreement and names the customers to
        // leave out, so an empty list moves everyone and must not be confused with no value.
        std::optional<QList<int>> resposta;
        const char* ana;
        const char* beto;
    };
    const Caso casos[] = {
        {std::nullopt, "7/1", "9/-"},  // declined: the seller changes, the customers stay
        {QList<int>{102}, "9/1", "9/-"}, // agreed, leaving BETO out
        {QList<int>{}, "9/1", "9/1"},   // agreed for all
    };
    for (const Caso& c : casos) {
        // TrocaVendedor writes to these three rows, so each pass first restores them: region 1
        // with seller 7, ANA at 7/1 and BETO at 9 without a region.
        exec("UPDATE TABREGIAO SET CODVENDEDOR = 7, CODVENDEDOR_ANT = NULL WHERE CODREGIAO = 1");
        exec("UPDATE TABCLIENTE SET CODVENDEDOR = 7, CODREGIAO = 1 WHERE CODCLI = 101");
        exec("UPDATE TABCLIENTE SET CODVENDEDOR = 9, CODREGIAO = NULL WHERE CODCLI = 102");
        TdmRegioes dm(dmConexoes->MyConnection1());
        // Region 1 goes from seller 7 to seller 9. The region row must read "9/7" in all three
        // cases; the answer affects the customers alone.
        dm.TrocaVendedor(1, 9, 7, c.resposta);
        EXPECT_EQ(scalar("SELECT CONCAT(CODVENDEDOR, '/', CODVENDEDOR_ANT) FROM TABREGIAO WHERE CODREGIAO = 1").toString(),
                  "9/7");
        EXPECT_EQ(vendedorERegiao(101), c.ana);
        EXPECT_EQ(vendedorERegiao(102), c.beto);
    }
}

// ---- windows ----------------------------------------------------------------------------------------

TEST_F(EdicaoTest, WindowsFitTheirScreenAndShowTheEmptyGridText)
{
    // Leaves the vehicles form without rows while the other forms keep theirs, so the empty-grid
    // label is checked both shown and hidden.
    exec("DELETE FROM TABVEICULOS");
    const std::function<QDialog*()> formularios[] = {
        [] { return new TfrmCadRegioes; }, [] { return new TfrmCadCidade; }, [] { return new TfrmCadVeiculos; },
        [] { return new TfrmCadVeiculosModelos; }};
    for (const auto& cria : formularios) {
        std::unique_ptr<QDialog> f(cria());
        f->show();
        const QRect tela = f->screen()->availableGeometry();
        EXPECT_LE(f->width(), tela.width()) << f->objectName().toStdString();
        EXPECT_LE(f->height(), tela.height()) << f->objectName().toStdString();
        // Testing the centre catches a window that is small enough but placed off the screen.
        EXPECT_TRUE(tela.contains(f->geometry().center())) << f->objectName().toStdString();
        EXPECT_EQ(f->minimumSize(), f->maximumSize()) << "fixed size";
        for (QTableView* grade : f->findChildren<QTableView*>()) {
            auto* vazio = grade->viewport()->findChild<QLabel*>("lblGradeVazia");
            ASSERT_NE(vazio, nullptr);
            // isVisible also needs every parent to be shown, so an empty grid on a hidden tab page
            // would fail here.
            EXPECT_EQ(vazio->isVisible(), grade->model()->rowCount() == 0) << grade->objectName().toStdString();
            EXPECT_EQ(vazio->text(), "Nenhuma informação disponível");
        }
    }
}

TEST_F(EdicaoTest, GridHeadersAreNotCutAndTheMainColumnTakesTheSpareWidth)
{
    TfrmCadVeiculosModelos f;
    f.show();
    QHeaderView* h = f.grdCadastro->horizontalHeader();
    auto* m = qobject_cast<DatasetModel*>(f.grdCadastro->model());
    const int principal = m->columnOf("DESVEIMODELO");
    EXPECT_EQ(h->sectionResizeMode(principal), QHeaderView::Stretch);
    // sectionSizeHint is the width the header text needs, so no column may be narrower, including
    // those squeezed by the stretched one.
    for (int c = 0; c < m->columnCount(); ++c)
        EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << c;
}

} // namespace

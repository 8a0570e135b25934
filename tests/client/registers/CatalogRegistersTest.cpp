/*
 * Drives the model, version and crop registers and the model search through their real dialogs,
 * and checks both what they show and what the database holds. CatalogoTest seeds the catalogue;
 * the parameterized and table-driven tests receive a function that creates the dialog, so one body
 * covers several registers. A typical test finds the dialog's main query, edits its fields, clicks
 * the navigator through clica, and then reads the warnings with avisos and the stored row with
 * scalar. For modal windows, quandoModal has to be given its callback before the call that opens
 * them.
 */
#include "client/registers/RegistrosFixture.h"

#include "Cultura.h"
#include "Menu.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "EditoresPadrao.h"
#include "FConsultaPadrao.h"
#include "Transaction.h"
#include "fCadModelos.h"
#include "fCadModelosVersoes.h"
#include "fFramePesquisaDataSet.h"
#include "fPesquisaModelos.h"
#include "support/ScriptedMessages.h"
#include "uDMConexoes.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace corvane::db;

namespace {

// Brands VALTRA (1), STARA (2) and an inactive one; types TRATOR (1), PULVERIZADOR (2); models of
// VALTRA 10, 11, 12 and of STARA 20 and the inactive 21; model 10 with two active versions and an
// inactive one; customers ZECA (1), ANA (2), BETO (3); crops SOJA (1) and MILHO (2).
class CatalogoTest : public RegistrosTest {
protected:
    void SetUp() override
    {
        RegistrosTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABMARCAS (ID, MARCA, ATIVO) VALUES (1, 'VALTRA', 1), (2, 'STARA', 1), (3, 'ANTIGA', 0)");
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP, PARPOTMEDIO, PARPOTALTO) VALUES "
             "(1, 'TRATOR', 2, 3), (2, 'PULVERIZADOR', NULL, NULL)");
        // 'BX 100% _ABC' contains % and _, the wildcards of LIKE, for the search test. Model 21
        // also contains ABC but is inactive, so a search that forgot ATIVO would show it.
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP, ATIVO) VALUES (10, 1, 'BH 180', 1, 1), "
             "(11, 1, 'A 950', 1, 1), (12, 1, 'BX 100% _ABC', 1, 1), (20, 2, 'IMPERADOR', 2, 1), "
             "(21, 2, 'ABCDE VELHO', 2, 0)");
        exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO, ATIVO) VALUES (1, 10, 'ST', 1), "
             "(2, 10, 'HI-TECH', 1), (3, 10, 'ANTIGA', 0)");
        // Read in CODCLI order the ratings spell "BBA", the starting point of the recalculation
        // test.
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, POTENCIAL) VALUES (1, 'ZECA', 'B'), (2, 'ANA', 'B'), "
             "(3, 'BETO', 'A')");
        exec("INSERT INTO TABCULTURA (CODCULTURA, NOMECULTURA, PARPOTMEDIO, PARPOTALTO) VALUES "
             "(1, 'SOJA', 150, 500), (2, 'MILHO', 150, 500)");
        // Each customer has one property whose code equals his own, so a CODPROP in the tests
        // below also tells whose land it is.
        exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE) VALUES (1, 'SEDE', 1, 1), (2, 'SEDE', 2, 1), "
             "(3, 'SEDE', 3, 1)");
    }
    // Creates orders 15 and 22, both for ZECA, and adds the given items as raw value tuples: "(1,
    // 15, 10, 1)" is item 1 of order 15, with model 10 in version 1. The codes are fixed, so a
    // test calls it once.
    void pedidos(const char* itens)
    {
        exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI) VALUES "
             "(15, CURDATE(), CURTIME(), 1), (22, CURDATE(), CURTIME(), 1)");
        exec(QStringLiteral("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODMODELO, CODMODVERSAO) VALUES ")
             + itens);
    }
    // Values come in the dataset's own order, so comparing the list checks the sorting as well as
    // the filter.
    static QStringList coluna(Dataset& ds, const char* campo)
    {
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i)
            out << ds.withRecord(i, [&] { return ds.field(campo).asString(); });
        return out;
    }
};

// ---- a new row, the required fields, a refused delete ---------------------------------------------

struct CasoNovo {
    // Also becomes the suffix of the test name, where GoogleTest accepts only ASCII letters,
    // digits and underscores.
    const char* nome;
    // A plain function pointer, so the lambdas given here cannot capture anything; each call
    // builds a new dialog.
    QDialog* (*cria)();
    // An empty list means the row is saved just as the insert left it.
    QList<Valor> digitados;
    const char* linha;     // the stored row: "FROM ... WHERE ..."
    const char* gravado;   // an expression over it
    const char* esperado;
};

// GoogleTest finds this overload when it prints a parameter; without it the struct would be shown
// as raw bytes.
void PrintTo(const CasoNovo& c, std::ostream* os) { *os << c.nome; }

class CatalogoNovoTest : public CatalogoTest, public ::testing::WithParamInterface<CasoNovo> {};

TEST_P(CatalogoNovoTest, ANewRowIsStoredWithItsDefaults)
{
    const CasoNovo& c = GetParam();
    std::unique_ptr<QDialog> f(c.cria());
    f->show();
    Query* q = principal(f.get());
    clica(f.get(), kAbas, TDBNavegador::nbInsert);
    // Values go into the dataset's fields and not into the editors, so this checks the rules of
    // the record, not those of the input controls.
    for (const Valor& v : c.digitados)
        q->field(v.campo).setValue(v.valor);
    clica(f.get(), kAbas, TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    // Back in Browse means the post went through; a refused one would still be in Insert.
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(scalar(QStringLiteral("SELECT %1 %2").arg(c.gravado, c.linha)).toString(), c.esperado);
}

// The expected texts are columns joined together. "2211" is brand 2, type 2, ATIVO 1 and id > 0 as
// 1; "[]H150/5001" is an empty name between brackets, unit H, 150, a slash, 500 and ATIVO 1.
INSTANTIATE_TEST_SUITE_P(
    Registros, CatalogoNovoTest,
    ::testing::Values(
        CasoNovo{"Modelo", []() -> QDialog* { return new TfrmCadModelos; },
                 {{"marca", 2}, {"modelo", "GUARANI"}, {"CODTIPOEQUIP", 2}},
                 "FROM TABMODELOS WHERE modelo = 'GUARANI'", "CONCAT(marca, CODTIPOEQUIP, ATIVO, id > 0)", "2211"},
        CasoNovo{"Versao", []() -> QDialog* { return new TfrmCadModelosVersoes; },
                 {{"CODMODELO", 11}, {"VERSAO", "PLUS"}}, "FROM TABMODELOVERSAO WHERE VERSAO = 'PLUS'",
                 "CONCAT(CODMODELO, '/', ATIVO)", "11/1"},
        // untouched: every default of a crop
        CasoNovo{"Cultura", []() -> QDialog* { return new TFrmCultura; }, {},
                 "FROM TABCULTURA WHERE CODCULTURA NOT IN (1, 2)",
                 "CONCAT('[', IFNULL(NOMECULTURA, ''), ']', UNIDCULTURA, PARPOTMEDIO, '/', PARPOTALTO, ATIVO)", "[]H150/5001"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CatalogoTest, ModelsAndVersionsNeedTheirRequiredFields)
{
    // Each case fills one field that is not required, so the row has content and the warning must
    // still name each missing field, by its label and one to a line.
    const struct {
        QDialog* (*cria)();
        Valor digitado;
        const char* aviso;
        const char* contagem;
    } casos[] = {
        {[]() -> QDialog* { return new TfrmCadModelos; }, {"CODFINAME", "123"},
         "Campos obrigatórios não preenchidos:\nMarca\nModelo\nTipo de Equipamento", "SELECT COUNT(*) FROM TABMODELOS"},
        {[]() -> QDialog* { return new TfrmCadModelosVersoes; }, {"DETALHES", "cabine"},
         "Campos obrigatórios não preenchidos:\nModelo\nVersão", "SELECT COUNT(*) FROM TABMODELOVERSAO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.aviso);
        const int antes = scalar(c.contagem).toInt();
        std::unique_ptr<QDialog> f(c.cria());
        f->show();
        // Clears the warnings of the previous case, as the comparison below expects exactly one.
        mensagens.clear();
        clica(f.get(), kAbas, TDBNavegador::nbInsert);
        principal(f.get())->field(c.digitado.campo).setValue(c.digitado.valor);
        clica(f.get(), kAbas, TDBNavegador::nbPost);
        EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_EQ(scalar(c.contagem).toInt(), antes);
    }
}

TEST_F(CatalogoTest, DeletingARowInUseIsRefused)
{
    // Gives each row to be deleted a reference of a different kind: an order item for version 1, a
    // customer's equipment for model 11 and a planted area for crop 1.
    pedidos("(1, 15, 10, 1)");
    exec("INSERT INTO TABCLIENTEEQUIP (CODIGO, CODCLI, CODMODELO) VALUES (1, 1, 11)");
    exec("INSERT INTO TABPROPCULDETALHE (CODIGO, CODPROP, CODCULTURA, AREAHE) VALUES (1, 1, 1, 10)");
    const struct {
        QDialog* (*cria)();
        const char* chave;
        int valor;
        const char* contagem;
    } casos[] = {
        {[]() -> QDialog* { return new TfrmCadModelos; }, "id", 11, "SELECT COUNT(*) FROM TABMODELOS WHERE id = 11"},
        {[]() -> QDialog* { return new TfrmCadModelosVersoes; }, "CODMODVERSAO", 1,
         "SELECT COUNT(*) FROM TABMODELOVERSAO WHERE CODMODVERSAO = 1"},
        {[]() -> QDialog* { return new TFrmCultura; }, "CODCULTURA", 1,
         "SELECT COUNT(*) FROM TABCULTURA WHERE CODCULTURA = 1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.contagem);
        std::unique_ptr<QDialog> f(c.cria());
        f->show();
        ASSERT_TRUE(principal(f.get())->locate(c.chave, c.valor));
        mensagens.clear();
        // The answer is queued before the click, because the question is asked while the click is
        // being handled.
        mensagens.answer(true); // "Confirma exclusão?"
        clica(f.get(), kAbas, TDBNavegador::nbDelete);
        // Stops here if no warning came, since last() on an empty list is not allowed.
        ASSERT_FALSE(avisos().isEmpty());
        EXPECT_EQ(avisos().last(), rowIsReferencedMessage());
        EXPECT_EQ(scalar(c.contagem).toInt(), 1);
    }
}

// ---- inactivation of a row in use -------------------------------------------------------------------

struct CasoInativacao {
    const char* nome;
    QDialog* (*cria)();
    const char* chave;
    // Keys of two rows of the same table: one referenced by the data the test inserts, the other
    // not.
    int emUso, livre;
    // A change made together with the inactivation, which the refusal must not throw away.
    Valor outraEdicao;
    const char* aviso;
    const char* tabela;
};

void PrintTo(const CasoInativacao& c, std::ostream* os) { *os << c.nome; }

class InativacaoTest : public CatalogoTest, public ::testing::WithParamInterface<CasoInativacao> {};

// The row in use stays active whichever way it is saved, with the user's other edits kept; the
// free one goes inactive.
TEST_P(InativacaoTest, ARowInUseStaysActiveAndKeepsTheOtherEdits)
{
    const CasoInativacao& c = GetParam();
    // Version 1 is on order 22 twice and on order 15 once, entered out of order; the warning must
    // say "15, 22", sorted and without the repeat. The areas below do the same for crop 1: two for
    // ZECA and one for ANA give "ANA, ZECA".
    pedidos("(1, 22, 10, 1), (2, 15, 10, 1), (3, 22, 10, 1)");
    exec("INSERT INTO TABPROPCULDETALHE (CODIGO, CODPROP, CODCULTURA, AREAHE) VALUES "
         "(1, 1, 1, 10), (2, 2, 1, 20), (3, 1, 1, 5)");
    std::unique_ptr<QDialog> f(c.cria());
    f->show();
    Query& q = *principal(f.get());
    // The two-argument arg fills %1 and %2 and leaves %3, which ativo.arg(...) fills later with
    // the key of the row to check.
    const QString ativo = QStringLiteral("SELECT ATIVO FROM %1 WHERE %2 = %3").arg(c.tabela, c.chave);
    // Pass 0 saves with the navigator button and pass 1 posts the query directly, so the rule has
    // to sit with the dataset and not with the button.
    for (int via = 0; via < 2; ++via) {
        SCOPED_TRACE(via);
        mensagens.clear();
        ASSERT_TRUE(q.locate(c.chave, c.emUso));
        q.edit();
        q.field(c.outraEdicao.campo).setValue(c.outraEdicao.valor);
        q.field("ATIVO").setValue(0);
        if (via == 0)
            clica(f.get(), kAbas, TDBNavegador::nbPost);
        else
            ExecutaAcaoDataset([&q] { q.post(); });
        EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(c.aviso)});
        // The refusal keeps the row open with ATIVO back at 1, so the user can save the other
        // edits straight away.
        EXPECT_EQ(q.state(), DatasetState::Edit);
        EXPECT_EQ(q.field(c.outraEdicao.campo).value(), c.outraEdicao.valor) << "the other edits stay";
        EXPECT_EQ(q.field("ATIVO").asInt(), 1);
        EXPECT_EQ(scalar(ativo.arg(c.emUso)).toInt(), 1);
        // Nothing was stored, so cancelling puts the row back for the second pass.
        q.cancel();
    }
    // Key 2 appears in none of the rows inserted above, for versions as for crops, so this save
    // must pass without a warning.
    mensagens.clear();
    ASSERT_TRUE(q.locate(c.chave, c.livre));
    q.edit();
    q.field("ATIVO").setValue(0);
    clica(f.get(), kAbas, TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar(ativo.arg(c.livre)).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Regras, InativacaoTest,
    ::testing::Values(
        CasoInativacao{"VersaoEmPedidos", []() -> QDialog* { return new TfrmCadModelosVersoes; }, "CODMODVERSAO", 1, 2,
                       {"DETALHES", "cabine"},
                       "Não é possível inativar este cadastro pois ele está presente nos seguintes pedidos de venda: "
                       "\n\n15, 22",
                       "TABMODELOVERSAO"},
        CasoInativacao{"CulturaDeDoisClientes", []() -> QDialog* { return new TFrmCultura; }, "CODCULTURA", 1, 2,
                       {"NOMECULTURA", "SOJA RR"},
                       "Não é possível inativar o cadastro dessa cultura pois ela possui vínculo com propriedades "
                       "dos seguintes clientes:\n\nANA, ZECA",
                       "TABCULTURA"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Inactive rows are red, and hidden while the box that shows them is unticked.
TEST_F(CatalogoTest, InactiveRowsAreRedOrHidden)
{
    // MILHO is chosen because it sorts before SOJA. ANTIGA also sorts first among the versions, so
    // in both registers the inactive row is row 0 of the grid.
    exec("UPDATE TABCULTURA SET ATIVO = 0 WHERE CODCULTURA = 2");
    const struct {
        QDialog* (*cria)();
        const char* caixa;
        bool marcadaDeInicio;
        const char* campo;
        QStringList todas, ativas;
    } casos[] = {
        {[]() -> QDialog* { return new TFrmCultura; }, "chkIncluiInativo", true, "NOMECULTURA", {"MILHO", "SOJA"},
         {"SOJA"}},
        {[]() -> QDialog* { return new TfrmCadModelosVersoes; }, "chkInativos", false, "VERSAO",
         {"ANTIGA", "HI-TECH", "ST"}, {"HI-TECH", "ST"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caixa);
        std::unique_ptr<QDialog> f(c.cria());
        f->show();
        Query& q = *principal(f.get());
        auto* caixa = f->findChild<QCheckBox*>(c.caixa);
        ASSERT_NE(caixa, nullptr);
        EXPECT_EQ(caixa->isChecked(), c.marcadaDeInicio);
        // Ticked explicitly because the two registers start differently: crops show inactive rows
        // from the start, versions hide them.
        caixa->setChecked(true);
        EXPECT_EQ(coluna(q, c.campo), c.todas);
        q.last(); // the inactive first row is not the selected one
        auto* grade = f->findChild<QTableView*>("grdLocalizacao");
        const QAbstractItemModel* m = grade->model();
        // the inactive row comes first
        EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // The last row is active and must return no colour at all, so the view falls back to its
        // default. That is index 1 of the two crops and index 2 of the three versions.
        EXPECT_FALSE(m->index(int(c.todas.size()) - 1, 0).data(Qt::ForegroundRole).isValid());
        caixa->setChecked(false);
        EXPECT_EQ(coluna(q, c.campo), c.ativas);
    }
}

// ---- the crop recalculation -------------------------------------------------------------------------

// Records whether a transaction was open on the main connection when each message came.
class MensagensNaTransacao : public corvane::test::ScriptedMessages {
public:
    // The state is noted before the message is passed on, so it is the one in force when the user
    // would see it. Entries in emTransacao follow the order of records().
    bool exibe(const Mensagem& m) override
    {
        emTransacao << Transaction::inTransaction(dmConexoes->MyConnection1());
        return ScriptedMessages::exibe(m);
    }
    QList<bool> emTransacao;
};

// SOJA is grown by ZECA (600: high) and ANA (10: low, but her 2 tractors rate medium); BETO grows
// only MILHO and keeps his stale rating.
TEST_F(CatalogoTest, TheCropRecalculationRatesItsGrowersOnEverythingTheyHoldAndCommitsBeforeSayingSo)
{
    // SOJA rates medium from 150 and high from 500, so ZECA's 600 is high and ANA's 10 is low. Her
    // models 10 and 11 are both tractors, and two tractors reach the medium mark of 2 but not the
    // high mark of 3. The better of her two ratings counts, and "BBA" becomes "AMA".
    exec("INSERT INTO TABPROPCULDETALHE (CODIGO, CODPROP, CODCULTURA, AREAHE) VALUES "
         "(1, 1, 1, 600), (2, 2, 1, 10), (3, 3, 2, 10)");
    exec("INSERT INTO TABCLIENTEEQUIP (CODIGO, CODCLI, CODMODELO) VALUES (1, 2, 10), (2, 2, 11)");
    // One letter per customer in CODCLI order: ZECA, ANA, BETO.
    const char* const potenciais = "SELECT GROUP_CONCAT(POTENCIAL ORDER BY CODCLI SEPARATOR '') FROM TABCLIENTE";
    TFrmCultura f;
    f.show();
    ASSERT_TRUE(f.qryCulturas->locate("CODCULTURA", 1));
    // From here on messages arrive in msgs and not in the fixture's mensagens.
    MensagensNaTransacao msgs;

    // No answer is queued, so the question counts as declined and must be the only message.
    QTest::mouseClick(f.btnRedefinirPotencial, Qt::LeftButton);
    ASSERT_EQ(msgs.records().size(), 1);
    EXPECT_EQ(msgs.records().first().texto, QString::fromUtf8(PerguntaRecalculoCultura));
    EXPECT_EQ(scalar(potenciais).toString(), "BBA") << "declining calls nothing";

    // an unsaved threshold is not used
    f.qryCulturas->edit();
    // If this unsaved 1 were used, ANA's 10 would rate high and the result would be "AAA" instead
    // of "AMA".
    f.qryCulturas->field("PARPOTALTO").setValue(1);
    msgs.clear();
    // emTransacao belongs to the derived class, so it is emptied apart from the records that
    // clear() drops.
    msgs.emTransacao.clear();
    msgs.answer(true);
    QTest::mouseClick(f.btnRedefinirPotencial, Qt::LeftButton);
    ASSERT_EQ(msgs.records().size(), 2);
    EXPECT_EQ(msgs.records().last().tipo, TipoMensagem::Informacao);
    EXPECT_EQ(msgs.records().last().texto, "Processo concluído");
    // The two entries are the question and the closing notice: the first comes before the
    // transaction starts, the second after it has ended.
    EXPECT_EQ(msgs.emTransacao, (QList<bool>{false, false})) << "no message waits inside the transaction";
    EXPECT_EQ(scalar(potenciais).toString(), "AMA");
    EXPECT_FALSE(Transaction::inTransaction(dmConexoes->MyConnection1()));
}

// ---- the models register ----------------------------------------------------------------------------

TEST_F(CatalogoTest, TheModelShowsItsActiveVersionsAndTheCustomersOwningOrWantingIt)
{
    // ZECA owns model 10 twice and must be listed once; BETO owns model 11 and must not be listed.
    exec("INSERT INTO TABCLIENTEEQUIP (CODIGO, CODCLI, CODMODELO) VALUES (1, 1, 10), (2, 1, 10), (3, 2, 10), (4, 3, 11)");
    // BETO's interest is recorded twice and must show once; ZECA's is inactive and must not show.
    exec("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, ATIVO) VALUES (1, 3, 10, 1), (2, 1, 10, 0), "
         "(3, 3, 10, 1)");
    TfrmCadModelos f;
    f.show();
    ASSERT_TRUE(f.qryModelos->locate("id", 10));
    // ANTIGA is an inactive version of this model, so it is left out.
    EXPECT_EQ(coluna(*f.qryVersoes, "VERSAO"), (QStringList{"HI-TECH", "ST"}));
    f.abas->pgcCadastro->setCurrentWidget(f.abas->tbsCadastro);
    EXPECT_EQ(coluna(*f.qryClientesPossuem, "NOMECLI"), (QStringList{"ANA", "ZECA"}));
    EXPECT_EQ(coluna(*f.qryClientesInteresse, "NOMECLI"), QStringList{"BETO"});

    // a new version of the model, through the detail's navigator
    clica(&f, "navDetalhe", TDBNavegador::nbInsert);
    // Only the version name is typed. The model code comes from the current model and ATIVO from
    // its default, giving "10/1".
    f.qryVersoes->field("VERSAO").setValue("XL");
    clica(&f, "navDetalhe", TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT CONCAT(CODMODELO, '/', ATIVO) FROM TABMODELOVERSAO WHERE VERSAO = 'XL'").toString(),
              "10/1");

    // leaving the edit tab while editing is refused
    f.qryModelos->edit();
    f.qryModelos->field("SERIE").setValue("2");
    mensagens.clear();
    // The page change is attempted in code; the form must warn and go back to the edit tab, which
    // the next two checks confirm.
    f.abas->pgcCadastro->setCurrentWidget(f.abas->tbsLocalizacao);
    EXPECT_EQ(avisos(), QStringList{"Salve ou Cancele as informações antes de continuar."});
    EXPECT_EQ(f.abas->pgcCadastro->currentWidget(), f.abas->tbsCadastro);
    // The pending SERIE edit is dropped here, so the insert below starts from a row that is not
    // being edited.
    clica(&f, kAbas, TDBNavegador::nbCancel);
    EXPECT_EQ(f.qryClientesPossuem->recordCount(), 2) << "read again after a cancel";
    clica(&f, kAbas, TDBNavegador::nbInsert);
    EXPECT_FALSE(f.qryClientesPossuem->active()) << "closed for a new model";
    EXPECT_EQ(f.qryModelos->field("ATIVO").asInt(), 1);

    // the fiscal class takes digits only
    f.edtClaFiscal->clear();
    // Typed key by key as a user would: the a, the dot and the hyphen are dropped from "84a3.2-9",
    // leaving "84329".
    QTest::keyClicks(f.edtClaFiscal, "84a3.2-9");
    EXPECT_EQ(f.edtClaFiscal->text(), "84329");
}

// ---- the model search -------------------------------------------------------------------------------

TEST_F(CatalogoTest, TheModelSearchListsActiveModelsOfTheCompanysBrandAndFiltersByPlainText)
{
    // Set before the dialog is created, because the dialog already shows the company's brand when
    // it opens.
    exec("UPDATE EMPRESA SET MARCAVND = 2 WHERE CODEMP = 10");
    TfrmPesquisaModelos f;
    f.show();
    EXPECT_EQ(f.cmbMarca->valor().toInt(), 2) << "the company's brand";
    // Brand 2 also has model 21, which is inactive and so does not appear.
    EXPECT_EQ(coluna(*f.qryModelos, "modelo"), QStringList{"IMPERADOR"});
    QTest::keyClick(f.cmbMarca, Qt::Key_Delete); // every brand
    EXPECT_EQ(coluna(*f.qryModelos, "modelo"), (QStringList{"A 950", "BH 180", "BX 100% _ABC", "IMPERADOR"}));

    // Typed text is matched literally and without regard to case. As a LIKE pattern, "0%" would
    // also find BH 180 and A 950, and "_a" would also find IMPERADOR through its "RA".
    const struct {
        const char* texto;
        QStringList modelos;
    } casos[] = {
        {"abc", {"BX 100% _ABC"}},
        {"0%", {"BX 100% _ABC"}}, // not "anything after a 0"
        {"_a", {"BX 100% _ABC"}}, // not "a letter and an A"
        {"", {"A 950", "BH 180", "BX 100% _ABC", "IMPERADOR"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        f.edtPesquisa->setText(QString::fromUtf8(c.texto));
        // The filter runs on Enter, and Enter must not also confirm the dialog, as it would
        // through a default button.
        QTest::keyClick(f.edtPesquisa, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible()) << "Enter only filters";
        EXPECT_EQ(coluna(*f.qryModelos, "modelo"), c.modelos);
    }
}

TEST_F(CatalogoTest, ThePickerReturnsTheChosenModelAndVersion)
{
    // Registered first because PesquisaModelo does not return until the dialog closes; the
    // callback works the dialog from inside that call.
    quandoModal<TfrmPesquisaModelos>([](TfrmPesquisaModelos* d) {
        d->edtPesquisa->setText("bh");
        QTest::keyClick(d->edtPesquisa, Qt::Key_Return);
        // Model 10 has three versions, and the inactive ANTIGA is not offered.
        EXPECT_EQ(d->cmbVersao->count(), 2) << "active versions only";
        d->cmbVersao->setCurrentIndex(d->cmbVersao->findText("HI-TECH"));
        QTest::mouseClick(d->btnConfirma, Qt::LeftButton);
    });
    // The result holds the names of the brand, type and version besides their keys, so the caller
    // needs no further query to show them.
    const std::optional<TModeloEscolhido> e = PesquisaModelo(nullptr);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->id.toInt(), 10);
    EXPECT_EQ(e->modelo, "BH 180");
    EXPECT_EQ(e->DESCMARCA, "VALTRA");
    EXPECT_EQ(e->NOMETIPOEQUIP, "TRATOR");
    EXPECT_EQ(e->CODMODVERSAO.toInt(), 2);
    EXPECT_EQ(e->VERSAO, "HI-TECH");

    // Cancelling gives an empty optional, which a caller can tell apart from a choice.
    quandoModal<TfrmPesquisaModelos>([](TfrmPesquisaModelos* d) { QTest::mouseClick(d->btnCancela, Qt::LeftButton); });
    EXPECT_FALSE(PesquisaModelo(nullptr).has_value());
}

// ---- the versions register --------------------------------------------------------------------------

TEST_F(CatalogoTest, TheVersionsModelLookupSearchesByTypeNameAndFillsTheVersion)
{
    TfrmCadModelosVersoes f;
    f.show();
    clica(&f, kAbas, TDBNavegador::nbInsert);
    QStringList achados;
    // achados is captured by reference: it is filled while the lookup is open and read after it
    // has closed.
    quandoModal<TfrmConsultaPadrao>([&achados](TfrmConsultaPadrao* d) {
        auto* campo = d->findChild<QComboBox*>("cmbCampoPesquisa");
        campo->setCurrentIndex(campo->findText("Tipo de Equipamento"));
        d->findChild<QLineEdit*>("EdtPesquisa")->setText("pulv");
        QTest::mouseClick(d->findChild<QPushButton*>("BtBtnFiltrar"), Qt::LeftButton);
        Query& q = *d->qryConsultas();
        for (int i = 0; i < q.recordCount(); ++i)
            achados << q.withRecord(i, [&] {
                return q.field("DESCMODELO").asString() + "/" + q.field("NOMETIPOEQUIP").asString();
            });
        // Makes IMPERADOR the current record, which is the one btnSel returns.
        q.locate("CODMODELO", 20);
        QTest::mouseClick(d->findChild<QPushButton*>("btnSel"), Qt::LeftButton);
    });
    // The signal is emitted directly in place of a click on the button. The lookup runs inside
    // this call, so achados is complete on the next line.
    emit f.cxDBButtonEdit1->BotaoClicado();
    // The order of the lookup's rows is not under test, so both sides are compared sorted.
    achados.sort();
    // The inactive ABCDE VELHO is listed too: unlike the model search, this lookup does not filter
    // on ATIVO.
    EXPECT_EQ(achados, (QStringList{"ABCDE VELHO/PULVERIZADOR", "IMPERADOR/PULVERIZADOR"}));
    Query& q = *f.qryModeloVersao;
    // The choice only fills the row being inserted; nothing is stored yet.
    EXPECT_EQ(q.state(), DatasetState::Insert);
    EXPECT_EQ(q.field("CODMODELO").asInt(), 20);
    EXPECT_EQ(q.field("modelo").asString(), "IMPERADOR");
    // Only a model was picked, yet the brand's key and name came along, so the row shows STARA
    // before it is saved.
    EXPECT_EQ(q.field("IDMARCA").asInt(), 2);
    EXPECT_EQ(q.field("marca").asString(), "STARA");
    EXPECT_EQ(f.cxDBButtonEdit1->text(), "IMPERADOR");
}

// The crops register opens from its action for a user of a farm-implements company (segment 3).
TEST_F(CatalogoTest, TheCropActionOpensTheRegisterInAFarmImplementsCompany)
{
    // User 3 is not an administrator, so the link to company 10 and right 4 are given before
    // signing in.
    exec("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (3, 10)");
    exec("INSERT INTO TABUSUDIREITOS (CODUSU, CODLIB) VALUES (3, 4)");
    entra(3, "NINGUEM", false, 10);
    TFrmMenu menu;
    menu.show();
    QAction* acao = menu.Acao("actOpenCultura");
    ASSERT_NE(acao, nullptr);
    // Checked first because trigger() on a disabled action does nothing, and the test would then
    // fail later with a less clear reason.
    ASSERT_TRUE(acao->isEnabled());
    acao->trigger();
    // A QPointer turns null when its widget is destroyed, which is how the last check can see the
    // release without touching a dead object.
    QPointer<QWidget> janela;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Cadastro de Culturas")
            janela = w;
    ASSERT_TRUE(janela);
    janela->close();
    // Deletion asked for with deleteLater waits for the event loop, which is not running here, so
    // the pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela) << "a closed register releases itself";
}

} // namespace

/*
 * Opens the register dialogs, works them through their own buttons, and then checks both the
 * dialog's dataset and the rows in the database. Behaviour shared by many registers is tested from
 * case tables: storing a new row, refusing to delete a referenced one, and opening the window from
 * a menu action. The remaining tests cover rules of single registers, such as brands, statuses,
 * purchase potential and seller goals. Tests generally seed tables with exec, click with clica,
 * then read the messages from avisos() and the stored values with scalar. Some dialogs edit
 * datasets of the global dmConsultasGerais, whose contents outlive the dialog, so two tests close
 * such a dataset before opening their form.
 */
#include "client/registers/RegistrosFixture.h"

#include "Menu.h"
#include "fCadAcessorios.h"
#include "fCadBancos.h"
#include "fCadIndCategoria.h"
#include "fCadMarcas.h"
#include "fCadMotCrescimento.h"
#include "fCadMotivoVisita.h"
#include "fCadStatusPedido.h"
#include "fCadStatusVisita.h"
#include "fCadTipoDocumento.h"
#include "fCadTipoEquipamento.h"
#include "fCadTipoFinanciamento.h"
#include "fCadTopicoAprov.h"
#include "fCadVeiculosMarcas.h"
#include "fCadVeiculosModelos.h"
#include "MetaAtividadeVendedor.h"
#include "fMotivoPerda.h"
#include "fTipoCliente.h"
#include "fTipoContato.h"
#include "DbError.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "Transaction.h"
#include "uDMConexoes.h"
#include "dmConsGerais.h"
#include "fFormGenericoFixo.h"
#include "fFramePesquisaDataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// One register for RegistroNovoTest. The table is built during static initialisation, when no
// widget can exist yet, so a case holds captureless lambdas as plain function pointers and the
// dialog is created only once the test runs.
struct CasoRegistro {
    const char* nome;
    QDialog* (*cria)();
    // Returns the dataset the dialog edits. It is called after the dialog is shown, so the lambdas
    // that ignore their argument read dmConsultasGerais as it is at that moment.
    Query* (*dados)(QDialog*);
    const char* navegador;
    const char* tabela;
    const char* chave;
    QList<Valor> digitados; // the first one identifies the row in the table
    QList<Valor> gravados;  // read back from the stored row (defaults of a new row)
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const CasoRegistro& c, std::ostream* os) { *os << c.nome; }


// Field names in digitados go to Query::field, while those in gravados are spliced into a SELECT.
// That is why the bank code is plain in the first list and in backticks in the second. An empty
// gravados list means only the key and the identifying value are checked.
const CasoRegistro kRegistros[] = {
    {"Bancos", []() -> QDialog* { return new TfrmCadBancos; }, principal, kGrade, "TABBANCOS", "id",
     {{"nome", "BANCO DO POVO"}, {"código", "001"}}, {{"ATIVO", 1}, {"`código`", "001"}}},
    {"VeiculosMarcas", []() -> QDialog* { return new TfrmCadVeiculosMarcas; }, principal, kGrade, "TABVEIMARCA",
     "CODVEIMARCA", {{"DESVEIMARCA", "FORD"}}, {}},
    {"VeiculosModelos", []() -> QDialog* { return new TfrmCadVeiculosModelos; }, principal, kGrade, "TABVEIMODELOS",
     "CODVEIMODELO", {{"DESVEIMODELO", "UNO"}, {"CODVEIMARCA", 1}}, {{"CODVEIMARCA", 1}}},
    {"TipoFinanciamento", []() -> QDialog* { return new TfrmCadTipoFinanciamento; }, principal, kGrade,
     "TABTIPOFINANCIAMENTO", "CODTIPOFIN", {{"DESTIPOFIM", "FINAME"}}, {{"ATIVO", 1}}},
    {"MotivoVisita", []() -> QDialog* { return new TfrmCadMotivoVisita; }, principal, kGrade, "TABMOTIVOVISITA",
     "CODMOT", {{"DESMOT", "PÓS-VENDA"}}, {{"ATIVO", 1}}},
    {"Acessorios", []() -> QDialog* { return new TfrmCadAcessorios; }, principal, kGrade, "TABACESSORIOS", "CODACE",
     {{"DESACE", "GPS"}}, {}},
    {"TipoDocumento", []() -> QDialog* { return new TfrmCadTipoDocumento; }, principal, kGrade, "TABTIPODOCUMENTO",
     "CODTIPDOC", {{"DESTIPDOC", "CNH"}}, {}},
    {"IndCategoria", []() -> QDialog* { return new TfrmCadIndCategoria; }, principal, kGrade,
     "TABCLIENTEINDICACATEGORIA", "CODCATEGORIA", {{"CATEGORIA", "Feira"}}, {}},
    {"MotCrescimento", []() -> QDialog* { return new TfrmCadMotCrescimento; }, principal, kGrade,
     "TABMOTIVOCRESCIMENTO", "CODIGO", {{"DESCRICAO", "Nova área"}}, {}},
    {"TipoCliente", []() -> QDialog* { return new TfrmTipoCliente; }, principal, kGrade, "TABTIPOCLIENTE",
     "CODTIPOCLIENTE", {{"DESCRICAO", "Revenda"}}, {{"AGRICULTOR", 0}, {"ATIVO", 1}}},
    {"TopicoAprov", []() -> QDialog* { return new TfrmCadTopicoAprov; }, principal, kGrade, "TABTOPICOAPROVACAO",
     "CODTOPICO", {{"NOMETOPICO", "Rota"}}, {{"PADRAO", 0}, {"ATIVO", 1}}},
    {"MotivoPerda", []() -> QDialog* { return new TfrmMotivoPerda; },
     [](QDialog*) { return dmConsultasGerais->qryMotivoPerda; }, kNavegador, "TABMOTPERDA", "CODMOTPERDA",
     {{"DESMOTPERDA", "PREÇO"}, {"TELEMARKETING", 1}}, {{"TELEMARKETING", 1}}},
    {"TipoContato", []() -> QDialog* { return new TfrmTipoContato; },
     [](QDialog*) { return dmConsultasGerais->qryTipoContato; }, kNavegador, "TABTIPOCONTATO", "CODIGO",
     {{"DESCRICAO", "LIGAÇÃO"}, {"CATEGORIA", "C"}}, {{"CATEGORIA", "C"}}},
    {"Marcas", []() -> QDialog* { return new TfrmCadMarcas; }, principal, kAbas, "TABMARCAS", "ID",
     {{"MARCA", "VALTRA"}, {"FABRICANTE", "AGCO"}}, {{"ATIVO", 1}, {"FABRICANTE", "AGCO"}}},
    {"TipoEquipamento", []() -> QDialog* { return new TfrmCadTipoEquipamento; }, principal, kAbas, "TABTIPOEQUIP",
     "CODTIPOEQUIP", {{"NOMETIPOEQUIP", "PULVERIZADOR"}, {"PARPOTMEDIO", 2}, {"PARPOTALTO", 5}},
     {{"PARPOTMEDIO", 2}, {"PARPOTALTO", 5}}},
    {"StatusVisita", []() -> QDialog* { return new TfrmCadStatusVisita; }, principal, kGrade, "TABSTATUS", "id",
     {{"descricao", "VISITADO"}, {"DIASLIM", 5}}, {{"TIPSTATUS", "C"}, {"CONCLUIDO", "N"}, {"PADRAO", "N"}}},
    {"StatusPedido", []() -> QDialog* { return new TfrmCadStatusPedido; }, principal, kGrade, "TABSTATUS", "id",
     {{"descricao", "EM ANÁLISE"}, {"DIASLIM", 3}}, {{"TIPSTATUS", "P"}, {"CONCLUIDO", "N"}, {"DIASLIM", 3}}},
};

// RegistrosTest already supplies the test base, so only the parameter interface is mixed in.
// TestWithParam would add a second ::testing::Test base.
class RegistroNovoTest : public RegistrosTest, public ::testing::WithParamInterface<CasoRegistro> {};

} // namespace

// Runs once for each entry of kRegistros. It follows one row from the insert button, through the
// typed values, to the post button, and then looks for it in the table with SQL of its own instead
// of relying on the dataset.
TEST_P(RegistroNovoTest, AppendedRowGetsItsKeyAndIsStored)
{
    const CasoRegistro& c = GetParam();
    std::unique_ptr<QDialog> f(c.cria());
    f->show();
    Query* q = c.dados(f.get());
    // The test never opens the dataset itself, so this proves that the dialog did. The later steps
    // need it open.
    ASSERT_TRUE(q->active());
    clica(f.get(), c.navegador, TDBNavegador::nbInsert);
    ASSERT_EQ(q->state(), DatasetState::Insert);
    EXPECT_TRUE(q->field(c.chave).isNull()) << "the key is drawn only on save";
    // Only these fields are set. Whatever else the new row contains comes from the register's
    // defaults, which the loop over gravados reads back at the end.
    for (const Valor& v : c.digitados)
        q->field(v.campo).setValue(v.valor);
    clica(f.get(), c.navegador, TDBNavegador::nbPost);
    // A refused save shows up as a message, so an empty list is the evidence that it went through.
    // On failure the texts are joined into the output.
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(q->state(), DatasetState::Browse);

    // For Acessorios this gives " FROM TABACESSORIOS WHERE DESACE = 'GPS'". The value goes into
    // the SQL unescaped, so the first entry of digitados must not contain an apostrophe, and it
    // should match one row only.
    const QString onde = QStringLiteral(" FROM %1 WHERE %2 = '%3'")
                             .arg(c.tabela, c.digitados.first().campo, c.digitados.first().valor.toString());
    const QVariant chave = scalar(QStringLiteral("SELECT %1").arg(c.chave) + onde);
    // Must be an ASSERT: without a key there is no stored row, and the comparisons below would
    // only repeat that failure.
    ASSERT_TRUE(chave.isValid() && !chave.isNull()) << "row not stored";
    EXPECT_GT(chave.toLongLong(), 0);
    // Both sides are compared as text, so the number 1 in the case matches whatever numeric type
    // the driver returns for the column.
    for (const Valor& v : c.gravados)
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1").arg(v.campo) + onde).toString(), v.valor.toString()) << v.campo;
}

// The case name becomes part of the test name, so nome has to be unique in the table and limited
// to ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Registros, RegistroNovoTest, ::testing::ValuesIn(kRegistros),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- rules of single registers ----------------------------------------------------------------------

TEST_F(RegistrosTest, ANewBankFromTheAddLineStartsActiveAndGetsItsKeyOnlyWhenSaved)
{
    // Uses the add line's own button instead of the navigator, so this second way in must set the
    // same defaults. The bank code is left empty on purpose to make the save fail.
    TfrmCadBancos f;
    f.show();
    QTest::mouseClick(f.btnNovoItem, Qt::LeftButton);
    ASSERT_EQ(f.qryBancos->state(), DatasetState::Insert);
    EXPECT_EQ(f.qryBancos->field("ATIVO").asInt(), 1);
    EXPECT_TRUE(f.qryBancos->field("id").isNull());
    // Inserting only opens a row in the dataset. The table stays empty until a post succeeds, and
    // the refused post below must leave it empty too.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABBANCOS").toInt(), 0);
    f.qryBancos->field("nome").setValue("SICREDI");
    clica(&f, kGrade, TDBNavegador::nbPost);
    // Stops the test here if nothing was reported, because last() must not be called on an empty
    // list.
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), "Campos obrigatórios não preenchidos:\nCódigo");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABBANCOS").toInt(), 0);
}

TEST_F(RegistrosTest, AModelWithoutBrandListsTheBrandAsMissing)
{
    // The brand is the only required value left out. The message has to name it by its label,
    // "Marca", and not by the column CODVEIMARCA.
    TfrmCadVeiculosModelos f;
    f.show();
    clica(&f, kGrade, TDBNavegador::nbInsert);
    f.qryModelos->field("DESVEIMODELO").setValue("KA");
    clica(&f, kGrade, TDBNavegador::nbPost);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), "Campos obrigatórios não preenchidos:\nMarca");
}

TEST_F(RegistrosTest, SearchFindsTheTypedTextBoundNotSpliced)
{
    // The doubled apostrophe is SQL escaping, so the stored text is PILOTO O'AUTO. The other row
    // shows that the search really narrows the list from two rows to one.
    exec("INSERT INTO TABACESSORIOS (CODACE, DESACE) VALUES (1, 'GPS'), (2, 'PILOTO O''AUTO')");
    TfrmCadAcessorios f;
    f.show();
    ASSERT_EQ(f.qryAcessorios->recordCount(), 2);
    // The search applies to the field chosen in this combo box. The test does not choose one, so
    // it depends on the description being preselected.
    ASSERT_EQ(f.fpdLocaliza->cmbCampos()->currentText(), "Descrição");
    // a quote in the text is just a character
    f.fpdLocaliza->edtPesquisa()->setText("O'AUTO");
    f.fpdLocaliza->Pesquisar();
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    // The typed O'AUTO sits at the end of PILOTO O'AUTO, so a hit also shows that the text is
    // matched inside the value and not just at its start.
    EXPECT_EQ(f.qryAcessorios->recordCount(), 1);
    EXPECT_EQ(f.qryAcessorios->field("DESACE").asString(), "PILOTO O'AUTO");
}

TEST_F(RegistrosTest, TheLostSaleReasonsAreReadAgainAfterASave)
{
    TfrmMotivoPerda f;
    f.show();
    // Inserted behind the dialog's back, after its dataset was opened. Row 90 can therefore be
    // found below only if the save makes the dataset read the table again.
    exec("INSERT INTO TABMOTPERDA (CODMOTPERDA, DESMOTPERDA) VALUES (90, 'OUTRO TERMINAL')");
    clica(&f, kNavegador, TDBNavegador::nbInsert);
    dmConsultasGerais->qryMotivoPerda->field("DESMOTPERDA").setValue("PRAZO");
    clica(&f, kNavegador, TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_TRUE(dmConsultasGerais->qryMotivoPerda->locate("CODMOTPERDA", 90));
    // Two rows: number 90 from the other terminal and the PRAZO row just saved.
    EXPECT_EQ(dmConsultasGerais->qryMotivoPerda->recordCount(), 2);
}

TEST_F(RegistrosTest, ContactCategoriesShowTheirDescription)
{
    exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA, ATIVO) VALUES (1, 'LIGAÇÃO', 'C', 1)");
    // The dataset is shared and may hold rows read before the insert above. Once closed, it has to
    // be read again for the form.
    dmConsultasGerais->qryTipoContato->close();
    TfrmTipoContato f;
    f.show();
    QAbstractItemModel* m = f.grdTipoContato->model();
    // The column is looked up by its header so the test does not depend on the grid's column
    // order. It stays -1 if no header matches, which the assertion after the loop catches.
    int coluna = -1;
    for (int i = 0; i < m->columnCount(); ++i)
        if (m->headerData(i, Qt::Horizontal).toString() == "CATEGORIA")
            coluna = i;
    ASSERT_GE(coluna, 0);
    TEditoresGrade* editores = EditoresDe(f.grdTipoContato);
    ASSERT_NE(editores, nullptr);
    // The model's edit role gives the stored code, here "C", and the grid's editors turn it into
    // the text the user sees. The next check passes "L" directly, so no row with that code is
    // needed.
    EXPECT_EQ(editores->texto("CATEGORIA", m->index(0, coluna).data(Qt::EditRole)), "CONTATO TELEFÔNICO");
    EXPECT_EQ(editores->texto("CATEGORIA", QString("L")), "LEMBRETE DE INTERESSE DE COMPRA");
}

// The offline terminal 3 draws its own range for every register but the customer types, which take
// the central sequence.
TEST_F(RegistrosTest, OnATerminalCustomerTypesTakeTheCentralSequence)
{
    // The terminal settings must be in the database before conecta runs below. The serial passed
    // there equals the SERIALHD stored for terminal 3, which is how CodTerminal() comes to return
    // 3.
    exec("UPDATE TABCFGOFFLINE SET UTILOFFLINE = 'S', TERMINAL = 'S'");
    exec("INSERT INTO TABTERMINAL (CODTERM, SERIALHD) VALUES (3, '00000003')");
    // The shared queries belong to the earlier connection, so they are dropped before connecting
    // again. The global pointer is cleared first so that it does not point at a released object.
    dmConsultasGerais = nullptr;
    consultas.reset();
    conecta("00000003");
    ASSERT_EQ(dmConexoes->CodTerminal(), 3);
    struct Caso {
        QDialog* (*cria)();
        const char* campo;
        const char* valor;
        const char* consulta;
        // Chooses the expected key range: the terminal's own when true, the central sequence when
        // false.
        bool faixaDoTerminal;
    };
    const Caso casos[] = {
        {[]() -> QDialog* { return new TfrmTipoCliente; }, "DESCRICAO", "Produtor",
         "SELECT CODTIPOCLIENTE FROM TABTIPOCLIENTE WHERE DESCRICAO = 'Produtor'", false},
        {[]() -> QDialog* { return new TfrmCadAcessorios; }, "DESACE", "PLAINA",
         "SELECT CODACE FROM TABACESSORIOS WHERE DESACE = 'PLAINA'", true},
    };
    for (const Caso& c : casos) {
        std::unique_ptr<QDialog> f(c.cria());
        f->show();
        clica(f.get(), kGrade, TDBNavegador::nbInsert);
        principal(f.get())->field(c.campo).setValue(c.valor);
        clica(f.get(), kGrade, TDBNavegador::nbPost);
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
        const qlonglong chave = scalar(c.consulta).toLongLong();
        // Terminal 3 draws keys from 300000 to 399999, that is 3 x 100000 up to but not including
        // 4 x 100000. A customer type saved on the same terminal must instead get a positive key
        // below 100000.
        if (c.faixaDoTerminal) {
            EXPECT_GE(chave, 300000) << c.valor;
            EXPECT_LT(chave, 400000) << c.valor;
        } else {
            EXPECT_GT(chave, 0) << c.valor;
            EXPECT_LT(chave, 100000) << c.valor;
        }
    }
}

// ---- a row in use cannot be deleted -----------------------------------------------------------------

struct CasoExclusao {
    const char* nome;
    QDialog* (*cria)();
    // The statements run in this order, so a referenced row has to come before the rows that point
    // to it.
    QStringList preparo; // rows that use key 1
    const char* chave;
    // Counts the row that was to be deleted. It must still give 1 after the refusal.
    const char* contagem;
    // Used by the cases that leave the last initialiser out. Only the equipment brand case names a
    // different navigator.
    const char* navegador = kGrade;
};

void PrintTo(const CasoExclusao& c, std::ostream* os) { *os << c.nome; }

class ExclusaoTest : public RegistrosTest, public ::testing::WithParamInterface<CasoExclusao> {};

// Prepares the references, moves to key 1 and clicks delete. MarcaComModelo inserts only the
// model, so it counts on the fixture providing vehicle brand 1; the locate assertion stops the
// test if that row is absent.
TEST_P(ExclusaoTest, DeletingARowInUseIsRefusedWithTheMessage)
{
    const CasoExclusao& c = GetParam();
    for (const QString& sql : c.preparo)
        exec(sql);
    std::unique_ptr<QDialog> f(c.cria());
    f->show();
    ASSERT_TRUE(principal(f.get())->locate(c.chave, 1));
    // The question appears while the click is being handled, so the answer has to be set
    // beforehand.
    mensagens.answer(true); // "Confirma exclusão?"
    clica(f.get(), c.navegador, TDBNavegador::nbDelete);
    ASSERT_FALSE(avisos().isEmpty());
    // The confirmation question is recorded among the messages too, so a list that is not empty
    // proves little. The last entry must be the refusal, which is compared with the function that
    // supplies the text, not with a copy of it.
    EXPECT_EQ(avisos().last(), rowIsReferencedMessage());
    EXPECT_EQ(scalar(c.contagem).toInt(), 1);
}

// TABMODELOS refers to both a brand and an equipment type, so the equipment brand case inserts
// both before the model. The status case uses TIPSTATUS 'C' because the visit status register
// lists only that kind.
INSTANTIATE_TEST_SUITE_P(
    Casos, ExclusaoTest,
    ::testing::Values(
        CasoExclusao{"MarcaComModelo", []() -> QDialog* { return new TfrmCadVeiculosMarcas; },
                     {"INSERT INTO TABVEIMODELOS VALUES (10, 'UNO', 1)"}, "CODVEIMARCA",
                     "SELECT COUNT(*) FROM TABVEIMARCA WHERE CODVEIMARCA = 1"},
        CasoExclusao{"BancoDeEmpresa", []() -> QDialog* { return new TfrmCadBancos; },
                     {"INSERT INTO TABBANCOS (id, `código`, nome) VALUES (1, '001', 'BB')",
                      "INSERT INTO TABEMPRESABANCOS VALUES (1, 10, 1, '1', '1')"},
                     "id", "SELECT COUNT(*) FROM TABBANCOS WHERE id = 1"},
        CasoExclusao{"MarcaDeEquipamentoComModelo", []() -> QDialog* { return new TfrmCadMarcas; },
                     {"INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'VALTRA')",
                      "INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'TRATOR')",
                      "INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (10, 1, 'BH 180', 1)"},
                     "ID", "SELECT COUNT(*) FROM TABMARCAS WHERE ID = 1", kAbas},
        CasoExclusao{"StatusDeCliente", []() -> QDialog* { return new TfrmCadStatusVisita; },
                     {"INSERT INTO TABSTATUS (id, descricao, TIPSTATUS) VALUES (1, 'NOVO', 'C')",
                      "INSERT INTO TABCLIENTE (CODCLI, NOMECLI, idStatus) VALUES (1, 'JOÃO', 1)"},
                     "id", "SELECT COUNT(*) FROM TABSTATUS WHERE id = 1"}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- the main form's actions ------------------------------------------------------------------------

struct CasoAcao {
    const char* acao;
    // Stored as CODLIB for the user; it is the only right the test grants.
    int direito;
    const char* titulo;
    // Tells whether trigger() blocks until the window is closed. The test needs a different
    // sequence for each kind.
    bool modal;
};

void PrintTo(const CasoAcao& c, std::ostream* os) { *os << c.acao; }

class AcaoRegistroTest : public RegistrosTest, public ::testing::WithParamInterface<CasoAcao> {};

// Grants one right, logs in and triggers the action. A modal window only has to appear with its
// title and go away; a modeless one is also checked for being reused while open and made anew
// after closing.
TEST_P(AcaoRegistroTest, TheRightCodeEnablesTheActionAndItOpensItsWindow)
{
    const CasoAcao& c = GetParam();
    // Inserted before the login and before the menu is created, so the right is already there
    // whichever of them reads it. User 3 here is the same user passed to entra.
    exec(QStringLiteral("INSERT INTO TABUSUDIREITOS (CODUSU, CODLIB) VALUES (3, %1)").arg(c.direito));
    entra(3, "NINGUEM", false, 20);
    TFrmMenu menu;
    menu.show();
    QAction* acao = menu.Acao(c.acao);
    ASSERT_NE(acao, nullptr);
    ASSERT_TRUE(acao->isEnabled());

    // Finds windows by title among the visible top-level widgets, so a window that was closed but
    // not yet destroyed does not count. The titles are decoded as UTF-8 because many have accents.
    const auto abertas = [&c] {
        QList<QWidget*> l;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QString::fromUtf8(c.titulo))
                l << w;
        return l;
    };
    if (c.modal) {
        QString visto;
        // Must be registered before trigger(), which does not return while the modal dialog is
        // open. If no dialog appears, visto stays empty and the title comparison fails.
        quandoModal<QDialog>([&visto](QDialog* d) {
            visto = d->windowTitle();
            d->reject();
        });
        acao->trigger();
        EXPECT_EQ(visto, QString::fromUtf8(c.titulo));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(abertas().isEmpty());
        return;
    }
    acao->trigger();
    const QList<QWidget*> primeira = abertas();
    ASSERT_EQ(primeira.size(), 1);
    // A QPointer turns null when its widget is destroyed, which lets the test see the deletion
    // without touching a dangling pointer.
    QPointer<QWidget> janela = primeira.first();
    acao->trigger();
    // Compares the window itself, not just the count: the second trigger must leave exactly the
    // window opened by the first.
    EXPECT_EQ(abertas(), QList<QWidget*>{janela.data()}) << "opened once, shown again";
    janela->close();
    // A deletion requested with deleteLater waits for the event loop, which the test does not
    // return to. Sending the deferred delete events by hand carries it out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela) << "a closed register releases itself";
    acao->trigger();
    EXPECT_EQ(abertas().size(), 1) << "the next click makes a new one";
}

INSTANTIATE_TEST_SUITE_P(
    Acoes, AcaoRegistroTest,
    ::testing::Values(CasoAcao{"actOpenVeiMarcas", 39, "Veículos - Marcas", false},
                      CasoAcao{"actOpenVeiModelos", 40, "Veículos - Modelos", false},
                      CasoAcao{"actOpenVeiculos", 41, "Cadastro de Veículos", false},
                      CasoAcao{"actOpenRegioes", 36, "Regiões", false},
                      CasoAcao{"actOpenCidade", 3, "Cidades", false},
                      CasoAcao{"actOpenBancos", 32, "Bancos", false},
                      CasoAcao{"actOpenTipoFinanciamento", 56, "Tipos de financiamento", false},
                      CasoAcao{"actCategoriaIndicacao", 72, "Cadastro de Categoria de Indicação", false},
                      CasoAcao{"actOpenMotivoPerda", 60, "Cadastro de Motivos de Perda de Venda", false},
                      CasoAcao{"actMotivoVisita", 12, "Motivos de visita", true},
                      CasoAcao{"actOpenAcessorios", 19, "Cadastro de Acessórios", true},
                      CasoAcao{"actTiposDeDocumento", 18, "Cadastro de Tipos de Documento", true},
                      CasoAcao{"actMotCres", 67, "Cadastro de Motivo de Crescimento", true},
                      CasoAcao{"actTipoCliente", 79, "Tipo de Cliente", true},
                      CasoAcao{"actTopAprov", 83, "Tópicos de Aprovação de Visitas", true},
                      CasoAcao{"actTipoContato", 66, "Cadastro de Tipo de Contato", true},
                      CasoAcao{"actOpenMarca", 8, "Cadastro de Marcas", true},
                      CasoAcao{"actOpenTipoEquip", 5, "Cadastro de Tipos de Equipamento", true},
                      CasoAcao{"actMetaVenda", 50, "Meta de atividades por vendedor", false},
                      CasoAcao{"actOpenModelo", 9, "Cadastro de Modelos", false},
                      CasoAcao{"actModeloVersao", 64, "Modelos / Versões", false},
                      CasoAcao{"actOpenStatusCliente", 2, "Cadastro de Status de Visita / Cliente", false}),
    [](const auto& info) { return std::string(info.param.acao); });

// ---- brands and statuses ----------------------------------------------------------------------------

TEST_F(RegistrosTest, ABrandInOrdersStaysActiveWhicheverWayItIsSavedAndKeepsTheOtherEdits)
{
    // Brand 1 has models 10 and 11, and brand 2 has model 20. The order items put brand 1 in
    // orders 22, 15 and 22 again, so the expected "15, 22" shows that the list is sorted and free
    // of duplicates. Order 30 belongs to brand 2 and must not appear.
    exec("INSERT INTO TABMARCAS (ID, MARCA, ATIVO) VALUES (1, 'VALTRA', 1), (2, 'STARA', 1)");
    exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'TRATOR')");
    exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (10, 1, 'BH 180', 1), (11, 1, 'A 950', 1), "
         "(20, 2, 'IMPERADOR', 1)");
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI) VALUES (1, 'JOÃO')");
    exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI) VALUES "
         "(15, CURDATE(), CURTIME(), 1), (22, CURDATE(), CURTIME(), 1), (30, CURDATE(), CURTIME(), 1)");
    exec("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODMODELO) VALUES (1, 22, 10), (2, 15, 11), "
         "(3, 22, 11), (4, 30, 20)");
    TfrmCadMarcas f;
    f.show();
    Query& q = *f.qryMarcas;
    const QString aviso = QStringLiteral("Não é possível inativar este cadastro pois ele está presente nos seguintes "
                                         "pedidos de venda: \n\n15, 22");
    // the navigator's save, then a post from anywhere else
    for (int via = 0; via < 2; ++via) {
        SCOPED_TRACE(via);
        // The messages are compared as a whole list below, so those of the previous pass have to
        // go first.
        mensagens.clear();
        ASSERT_TRUE(q.locate("ID", 1));
        q.edit();
        q.field("FABRICANTE").setValue("AGCO");
        q.field("ATIVO").setValue(0);
        if (via == 0)
            clica(&f, kAbas, TDBNavegador::nbPost);
        else
            ExecutaAcaoDataset([&q] { q.post(); });
        EXPECT_EQ(avisos(), QStringList{aviso});
        // The refusal leaves the row in edit with only ATIVO put back to 1. The manufacturer typed
        // in the same edit is kept, and nothing has reached the table.
        EXPECT_EQ(q.state(), DatasetState::Edit);
        EXPECT_EQ(q.field("FABRICANTE").asString(), "AGCO") << "the other edits stay";
        EXPECT_EQ(q.field("ATIVO").asInt(), 1);
        EXPECT_EQ(scalar("SELECT ATIVO FROM TABMARCAS WHERE ID = 1").toInt(), 1);
        // Drops the kept edit so that the next pass starts again from the stored row.
        q.cancel();
    }
    // the rest of the edit is saved once the brand stays active
    ASSERT_TRUE(q.locate("ID", 1));
    q.edit();
    q.field("FABRICANTE").setValue("AGCO");
    clica(&f, kAbas, TDBNavegador::nbPost);
    EXPECT_EQ(scalar("SELECT FABRICANTE FROM TABMARCAS WHERE ID = 1").toString(), "AGCO");
    // a brand without orders goes inactive
    exec("DELETE FROM TABPEDIDOVENDAITEM WHERE CODMODELO = 20");
    // With model 20 gone from the order items, brand 2 is in no order, although its model still
    // exists. Only orders prevent a brand from being made inactive.
    mensagens.clear();
    ASSERT_TRUE(q.locate("ID", 2));
    q.edit();
    q.field("ATIVO").setValue(0);
    clica(&f, kAbas, TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT ATIVO FROM TABMARCAS WHERE ID = 2").toInt(), 0);
}

TEST_F(RegistrosTest, ABrandWithoutNameIsNotStored)
{
    // A manufacturer is typed so that the row is not blank; the missing name alone must stop the
    // save and be reported by its label.
    TfrmCadMarcas f;
    f.show();
    clica(&f, kAbas, TDBNavegador::nbInsert);
    f.qryMarcas->field("FABRICANTE").setValue("AGCO");
    clica(&f, kAbas, TDBNavegador::nbPost);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), "Campos obrigatórios não preenchidos:\nMarca");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABMARCAS").toInt(), 0);
}

// One value that only one status of a kind may hold. The field pedido picks the order register
// (TIPSTATUS 'P') or the visit register (TIPSTATUS 'C').
struct CasoStatusUnico {
    const char* nome;
    bool pedido;
    const char* campo;
    const char* valor;
    const char* aviso;
};

void PrintTo(const CasoStatusUnico& c, std::ostream* os) { *os << c.nome; }

class StatusUnicoTest : public RegistrosTest, public ::testing::WithParamInterface<CasoStatusUnico> {};

// Status 1 holds the value; giving it to status 2 is refused until status 1 lets it go.
TEST_P(StatusUnicoTest, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    const CasoStatusUnico& c = GetParam();
    const QString tipo = c.pedido ? "P" : "C";
    // For PadraoDeVisita this stores status 1 as kind C with PADRAO 'S', status 2 as kind C with
    // 'N', and status 3 as kind P with 'S'. Status 3 holds the same value in another kind, so it
    // must neither be listed nor block status 1 from being the only holder.
    exec(QStringLiteral("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, %1) VALUES (1, 'UM', '%2', '%3'), "
                        "(2, 'DOIS', '%2', 'N'), (3, 'OUTRO TIPO', '%4', '%3')")
             .arg(c.campo, tipo, c.valor, c.pedido ? "E" : "P"));
    // The two branches have different pointer types, so one is cast to the common base to give the
    // conditional expression a type.
    std::unique_ptr<TfrmCadStatus> f(c.pedido ? static_cast<TfrmCadStatus*>(new TfrmCadStatusPedido)
                                              : new TfrmCadStatusVisita);
    f->show();
    Query& q = *f->qryStatus;
    // Status 3 is of another kind, so the register shows only the first two.
    ASSERT_EQ(q.recordCount(), 2);
    ASSERT_TRUE(q.locate("id", 2));
    q.edit();
    q.field(c.campo).setValue(c.valor);
    clica(f.get(), kGrade, TDBNavegador::nbPost);
    EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(c.aviso) + "\nOperação cancelada."});
    EXPECT_EQ(q.state(), DatasetState::Edit);
    EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM TABSTATUS WHERE id = 2").arg(c.campo)).toString(), "N");
    // The refused edit is still open, so it is dropped before the cursor moves to status 1.
    q.cancel();

    mensagens.clear();
    ASSERT_TRUE(q.locate("id", 1));
    q.edit();
    // "N" is the free value of both PADRAO and CONCLUIDO, so the same step releases the value in
    // each case.
    q.field(c.campo).setValue("N");
    clica(f.get(), kGrade, TDBNavegador::nbPost);
    ASSERT_TRUE(q.locate("id", 2));
    q.edit();
    q.field(c.campo).setValue(c.valor);
    clica(f.get(), kGrade, TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM TABSTATUS WHERE id = 2").arg(c.campo)).toString(), c.valor);
}

// CONCLUIDO holds either kind of conclusion, 'P' for positive and 'G' for negative, and each is
// limited separately. Both therefore appear as cases of their own.
INSTANTIATE_TEST_SUITE_P(
    Regras, StatusUnicoTest,
    ::testing::Values(
        CasoStatusUnico{"PadraoDeVisita", false, "PADRAO", "S", "Já existe um status cadastrado como padrão."},
        CasoStatusUnico{"PadraoDePedido", true, "PADRAO", "S", "Já existe um status cadastrado como padrão."},
        CasoStatusUnico{"ConclusivoPositivo", true, "CONCLUIDO", "P",
                        "Já existe um status cadastrado como Conclusivo Positivo."},
        CasoStatusUnico{"ConclusivoNegativo", true, "CONCLUIDO", "G",
                        "Já existe um status cadastrado como Conclusivo Negativo."}),
    [](const auto& info) { return std::string(info.param.nome); });

// Two users who both read "no default yet" and both set one: the database keeps only the first.
TEST_F(RegistrosTest, TwoWritersCannotBothSetASingleValueStatus)
{
    // Statuses 5 and 6 are of kind E and both hold CONCLUIDO 'P'. That this insert works already
    // shows that the limit does not cover that kind.
    exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, CONCLUIDO, PADRAO) VALUES "
         "(1, 'UM', 'C', 'N', 'N'), (2, 'DOIS', 'C', 'N', 'N'), (3, 'TRÊS', 'P', 'N', 'N'), (4, 'QUATRO', 'P', 'N', 'N'), "
         "(5, 'CINCO', 'E', 'P', 'N'), (6, 'SEIS', 'E', 'P', 'N')");
    // Two separate connections, because each writer needs a transaction and a snapshot of its own.
    QSqlDatabase a = database->connect("escritorA");
    QSqlDatabase b = database->connect("escritorB");
    struct Caso {
        const char* primeiro;
        const char* segundo;
    };
    const Caso casos[] = {
        {"UPDATE TABSTATUS SET PADRAO = 'S' WHERE id = 1", "UPDATE TABSTATUS SET PADRAO = 'S' WHERE id = 2"},
        {"UPDATE TABSTATUS SET CONCLUIDO = 'P' WHERE id = 3", "UPDATE TABSTATUS SET CONCLUIDO = 'P' WHERE id = 4"},
        {"UPDATE TABSTATUS SET CONCLUIDO = 'G' WHERE id = 3", "UPDATE TABSTATUS SET CONCLUIDO = 'G' WHERE id = 4"},
        {"INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES (7, 'SETE', 'P', 'S')",
         "INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES (8, 'OITO', 'P', 'S')"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.segundo);
        QSqlQuery qa(a), qb(b);
        // The order matters: b reads first and fixes its view, then a writes outside any explicit
        // transaction, so its change is committed at once. When b writes, the unique index is
        // checked against the current rows and not against b's snapshot, and MySQL answers with
        // 1062, duplicate entry.
        ASSERT_TRUE(qb.exec("START TRANSACTION"));
        ASSERT_TRUE(qb.exec("SELECT COUNT(*) FROM TABSTATUS")); // b's snapshot: nothing set yet
        ASSERT_TRUE(qa.exec(c.primeiro)) << qa.lastError().text().toStdString();
        EXPECT_FALSE(qb.exec(c.segundo));
        EXPECT_EQ(qb.lastError().nativeErrorCode(), "1062");
        // Ends b's transaction so that the next case starts with a new snapshot. The writes made
        // by a stay in place.
        qb.exec("ROLLBACK");
    }
    // Both defaults are a's: status 1 for kind C and status 7 for kind P. One default per kind is
    // allowed, and none of b's writes survived.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM TABSTATUS WHERE PADRAO = 'S'").toString(), "1,7");
    // conclusive kinds of the other kinds of status are free
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABSTATUS WHERE TIPSTATUS = 'E' AND CONCLUIDO = 'P'").toInt(), 2);
}

TEST_F(RegistrosTest, RenamingAnOrderStatusRewritesItsOrders)
{
    // Orders 1 and 3 point to status 1 and order 2 to status 2. Order 3 carries the text VELHO,
    // which never matched the status name, so it is rewritten only if orders are chosen by
    // IDSTATUS and not by the old text.
    exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, CONCLUIDO, PADRAO) VALUES "
         "(1, 'ABERTO', 'P', 'N', 'S'), (2, 'OUTRO', 'P', 'N', 'N')");
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI) VALUES (1, 'JOÃO')");
    exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, IDSTATUS, STATUSPROTOCOLO) VALUES "
         "(1, CURDATE(), CURTIME(), 1, 1, 'ABERTO'), (2, CURDATE(), CURTIME(), 1, 2, 'OUTRO'), "
         "(3, CURDATE(), CURTIME(), 1, 1, 'VELHO')");
    TfrmCadStatusPedido f;
    f.show();
    ASSERT_TRUE(f.qryStatus->locate("id", 1));
    f.qryStatus->edit();
    f.qryStatus->field("descricao").setValue("EM ABERTO");
    clica(&f, kGrade, TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(STATUSPROTOCOLO ORDER BY CODPEDIDO) FROM TABPEDIDOVENDA").toString(),
              "EM ABERTO,OUTRO,EM ABERTO");
}

TEST_F(RegistrosTest, TheOrderRegisterClosesOnlyWithDefaultAndBothConclusiveStatuses)
{
    // The steps build on each other in one table. First there is a positive and a negative status
    // but no default; then status 1 becomes the default and stops being positive; then status 3
    // supplies the positive one and the register may close.
    struct Passo {
        const char* sql;
        const char* aviso; // nullptr: it closes
    };
    const Passo passos[] = {
        {"INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, CONCLUIDO) VALUES (1, 'POS', 'P', 'P'), (2, 'NEG', 'P', 'G')",
         "É necessário definir um status como padrão antes de sair do cadastro."},
        {"UPDATE TABSTATUS SET CONCLUIDO = 'N', PADRAO = 'S' WHERE id = 1",
         "É necessário definir um status como conclusivo positivo antes de sair do cadastro."},
        {"INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, CONCLUIDO) VALUES (3, 'POS', 'P', 'P')", nullptr},
    };
    TfrmCadStatusPedido f;
    f.show();
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.sql);
        // Runs while the register is already open, so the check on closing has to see the table as
        // it is now and not the rows loaded when it was shown.
        exec(p.sql);
        mensagens.clear();
        f.close();
        if (p.aviso) {
            EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(p.aviso)});
            EXPECT_TRUE(f.isVisible());
        } else {
            EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
            EXPECT_FALSE(f.isVisible());
        }
    }
}

TEST_F(RegistrosTest, TheOrderStatusActionOpensItsRegister)
{
    // This register closes only with a default, a positive and a negative status, so all three are
    // inserted first. Without them close() below would be refused and the window would never be
    // released.
    exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, CONCLUIDO, PADRAO) VALUES "
         "(1, 'ABERTO', 'P', 'N', 'S'), (2, 'POS', 'P', 'P', 'N'), (3, 'NEG', 'P', 'G', 'N')");
    exec("INSERT INTO TABUSUDIREITOS (CODUSU, CODLIB) VALUES (3, 62)");
    entra(3, "NINGUEM", false, 20);
    TFrmMenu menu;
    menu.show();
    QAction* acao = menu.Acao("actStatusPedido");
    ASSERT_NE(acao, nullptr);
    ASSERT_TRUE(acao->isEnabled());
    acao->trigger();
    QPointer<QWidget> janela;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Status de Pedido/Protocolo")
            janela = w;
    ASSERT_TRUE(janela);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
}

// ---- equipment types and purchase potential ---------------------------------------------------------

// Type 1 rates 2 machines medium and more than 3 high; customers 1, 2 and 3 own 1, 2 and 4.
TEST_F(RegistrosTest, RecalculatingRatesEveryCustomerByTheSavedThresholdsInOneTransaction)
{
    exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP, PARPOTMEDIO, PARPOTALTO) VALUES (1, 'TRATOR', 2, 3)");
    exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'VALTRA')");
    exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (10, 1, 'BH 180', 1)");
    // Each starting rating differs from the one the thresholds give, so a customer skipped by the
    // recalculation shows up in the result.
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, POTENCIAL) VALUES (1, 'UM', 'A'), (2, 'DOIS', 'B'), (3, 'TRÊS', 'B')");
    exec("INSERT INTO TABCLIENTEEQUIP (CODIGO, CODCLI, CODMODELO) VALUES (1, 1, 10), (2, 2, 10), (3, 2, 10), "
         "(4, 3, 10), (5, 3, 10), (6, 3, 10), (7, 3, 10)");
    const char* const potenciais = "SELECT GROUP_CONCAT(POTENCIAL ORDER BY CODCLI SEPARATOR '') FROM TABCLIENTE";
    TfrmCadTipoEquipamento f;
    f.show();
    ASSERT_TRUE(f.qryTipoEquip->locate("CODTIPOEQUIP", 1));

    // First the refusal: the question is asked, and the ratings must stay at the seeded "ABB".
    mensagens.answer(false);
    QTest::mouseClick(f.cxButton1, Qt::LeftButton);
    EXPECT_EQ(avisos(), QStringList{"Deseja recalcular o potencial de compra de TODOS os clientes?"});
    EXPECT_EQ(scalar(potenciais).toString(), "ABB") << "declining calls nothing";

    // an unsaved threshold is not used
    f.qryTipoEquip->edit();
    // With the saved limit of 3, the counts 1, 2 and 4 give B, M and A. With the unsaved limit of
    // 1, customer 2 would have more than the limit and be rated A, so "BMA" tells the two apart.
    f.qryTipoEquip->field("PARPOTALTO").setValue(1);
    mensagens.clear();
    mensagens.answer(true);
    QTest::mouseClick(f.cxButton1, Qt::LeftButton);
    // The question and the closing notice, nothing else.
    ASSERT_EQ(mensagens.records().size(), 2);
    EXPECT_EQ(mensagens.records().last().tipo, TipoMensagem::Informacao);
    EXPECT_EQ(mensagens.records().last().texto, "Processo concluído");
    EXPECT_EQ(scalar(potenciais).toString(), "BMA");
    EXPECT_FALSE(Transaction::inTransaction(dmConexoes->MyConnection1()));
}

TEST_F(RegistrosTest, AFailingRecalculationIsRolledBackAndReported)
{
    exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP, PARPOTMEDIO, PARPOTALTO) VALUES (1, 'TRATOR', 2, 3)");
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, POTENCIAL) VALUES (1, 'UM', 'A')");
    TfrmCadTipoEquipamento f;
    f.show();
    // Keeps the three parameters so that they can still be bound, and changes only the procedure
    // name, so the failure comes from executing the call.
    f.stpAtualizaPotencialCompra->setSql("CALL SP_QUE_NAO_EXISTE(:P_CODCLI, :P_CODCULTURA, :P_CODTIPOEQUIP)");
    mensagens.answer(true);
    QTest::mouseClick(f.cxButton1, Qt::LeftButton);
    // The question and the error. The error has to say which operation failed, and the success
    // notice must not follow it.
    ASSERT_EQ(mensagens.records().size(), 2);
    EXPECT_TRUE(mensagens.records().last().texto.contains("Recálculo de potencial"))
        << mensagens.records().last().texto.toStdString();
    EXPECT_FALSE(avisos().contains("Processo concluído"));
    // The failure must not leave a transaction open on the shared connection, where later
    // statements would join it.
    EXPECT_FALSE(Transaction::inTransaction(dmConexoes->MyConnection1()));
}

// ---- seller activity goals --------------------------------------------------------------------------

class MetasTest : public RegistrosTest {
protected:
    void SetUp() override
    {
        RegistrosTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the inserts below would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, ATIVO) VALUES (1, 'ALICE', 'S'), (2, 'BRUNO', 'S')");
        // Closed so that the two sellers just inserted are read when the form needs the list.
        dmConsultasGerais->QVendedores->close();
        form = std::make_unique<TfrmCadMetaAtividadeVendedor>();
        form->show();
    }
    void TearDown() override
    {
        // The form works on the fixture's data, so it goes before the base class takes that down.
        // This also runs after a failed SetUp, when form is still null and reset() does nothing.
        form.reset();
        RegistrosTest::TearDown();
    }
    // Fills in the year and seller and presses the generate button. The messages are cleared just
    // before the click, so avisos() afterwards holds only what that click produced. A null
    // vendedor stands for no seller chosen.
    void gera(const QString& ano, const QVariant& vendedor)
    {
        form->edtAnoBase->setText(ano);
        form->cmbVendedor->setValor(vendedor);
        mensagens.clear();
        QTest::mouseClick(form->btGeraGrade, Qt::LeftButton);
    }
    std::unique_ptr<TfrmCadMetaAtividadeVendedor> form;
};

TEST_F(MetasTest, TheYearMustBeAPlausibleWholeYearAndTheSellerChosen)
{
    const QString invalido = "Ano base inválido: informe um ano entre 2000 e 2099";
    // The years 1999 and 2100 lie just outside the accepted range, and "20l9" has a letter l in
    // place of the digit 1. A blank year has a message of its own, and the last case pairs a valid
    // year with no seller.
    const struct {
        const char* ano;
        QVariant vendedor;
        QString aviso;
        QWidget* foco;
    } casos[] = {
        {"  ", 1, "Ano base não preenchido", form->edtAnoBase},
        {"20l9", 1, invalido, form->edtAnoBase},
        {"1999", 1, invalido, form->edtAnoBase},
        {"2100", 1, invalido, form->edtAnoBase},
        {"2019", QVariant(), "Vendedor não selecionado", form->cmbVendedor},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ano);
        gera(c.ano, c.vendedor);
        EXPECT_EQ(avisos(), QStringList{c.aviso});
        // Asks the form which child holds its focus, which works even when the window is not the
        // active one. The user must be taken to the field that caused the message.
        EXPECT_EQ(form->focusWidget(), c.foco);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABMETAVENDEDOR").toInt(), 0);
}

TEST_F(MetasTest, GeneratingAYearTwiceCreatesTwelveMonthsOnceAndEditsAreStoredByTheirKey)
{
    // The spaces around the year are intended: they must be ignored, and the rows stored under
    // 2019.
    gera(" 2019 ", 1);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    Query& q = *form->qryMetas;
    ASSERT_EQ(q.recordCount(), 12);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABMETAVENDEDOR WHERE CODVENDEDOR = 1 AND ANOBASE = 2019").toInt(), 12);
    ASSERT_TRUE(q.locate("MESBASE", 3));
    EXPECT_EQ(q.field("MESTEXT").asString(), "Março");
    q.edit();
    q.field("QTDCLIENTE").setValue(7);
    // Given as text so that the amount reaches the column without passing through a binary
    // floating-point number.
    q.field("VNDFECHADAS").setValue("150000.50");
    QTest::mouseClick(form->navMetas->botao(TDBNavegador::nbPost), Qt::LeftButton);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();

    // The second run must find the twelve months already there. The total stays at 12 and March
    // keeps "7/150000.50", so existing rows are neither duplicated nor reset.
    gera("2019", 1);
    EXPECT_EQ(q.recordCount(), 12);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABMETAVENDEDOR").toInt(), 12);
    EXPECT_EQ(scalar("SELECT CONCAT(QTDCLIENTE, '/', VNDFECHADAS) FROM TABMETAVENDEDOR WHERE MESBASE = 3").toString(),
              "7/150000.50");
    // Exactly one month has a client count, so the edit was written to March alone and not to the
    // whole year.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABMETAVENDEDOR WHERE QTDCLIENTE IS NOT NULL").toInt(), 1);

    // another seller's year is a grid of its own
    gera("2019", 2);
    // The grid shows only the chosen seller's 12 months, while the table now holds 2 x 12 = 24
    // rows.
    EXPECT_EQ(q.recordCount(), 12);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABMETAVENDEDOR").toInt(), 24);
}

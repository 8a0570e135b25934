/*
 * Drives the company, reseller, company group, projection and property forms through their own
 * widgets, then checks the rows left in the database and the messages shown to the user. The
 * fixtures build on each other: each SetUp runs its parent's first, stops if that failed, and adds
 * rows of its own, so a form built in a test body opens on data that is already there. Messages go
 * to a shared recorder that also supplies the answers to questions, which is why an answer is set
 * before the click that asks. Expected values are mostly read back with separate SQL, so a form
 * that only looks right on screen does not pass.
 */
#include "client/frame/MenuFixture.h"
#include "foundation/report/PdfText.h"

#include "ConversaoImagem.h"
#include "DBNavegador.h"
#include "DbError.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "LocaProp.h"
#include "Propiedade.h"
#include "Query.h"
#include "Report.h"
#include "Transaction.h"
#include "dmConsGerais.h"
#include "fCadEmpresa.h"
#include "fCadGrupoEmpresa.h"
#include "fCadRevenda.h"
#include "fLancaProjecao.h"
#include "uDMConexoes.h"
#include "uDmProjecao.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// Messages with whether a transaction was open on the main connection when each was shown.
class MensagensTransacao : public Mensagens {
public:
    // DefineMensagens hands back the handler it replaces, and the destructor puts that one back.
    // The object passed in has to outlive this one, because messages are forwarded to it.
    explicit MensagensTransacao(Mensagens* destino) : fDestino(destino) { fAnterior = DefineMensagens(this); }
    ~MensagensTransacao() override { DefineMensagens(fAnterior); }
    // The transaction is checked before forwarding, at the moment the user would see the message.
    // The result comes from the wrapped handler, so answers set on it still work. With no
    // connection module, the message is only forwarded.
    bool exibe(const Mensagem& m) override
    {
        if (dmConexoes && Transaction::inTransaction(dmConexoes->MyConnection1()))
            dentro << m.texto;
        return fDestino->exibe(m);
    }
    // Texts shown while a transaction was open. An empty list means that no message kept one
    // waiting for the user.
    QStringList dentro;

private:
    Mensagens* fDestino;
    Mensagens* fAnterior;
};

// Base of the fixtures here. It owns the shared query module for the length of one test and
// publishes it through the global pointer that other code reads.
class CadastrosEmpresaTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // A failed ASSERT in the parent's SetUp only returns from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        entra(1, "ADMIN", true, 10);
        consultas = std::make_unique<TdmConsultasGerais>();
        dmConsultasGerais = consultas.get();
        // The ids differ from the bank codes on purpose: bank 2 has code 104, so a test can tell
        // whether the key or the code was taken.
        exec("INSERT INTO TABBANCOS (id, `código`, nome, ATIVO) VALUES (1, '001', 'BANCO DO BRASIL', 1), "
             "(2, '104', 'CAIXA', 1), (3, '748', 'SICREDI', 1)");
    }
    // The order matters: windows go first, while the query module they may use still exists, then
    // the module, then what the parent set up.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        // A form that deletes itself on closing does so through a deferred event, and no event
        // loop runs here to deliver it. The null receiver covers the pending deletions of all
        // objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared before the object is destroyed, so the global does not point at freed memory in
        // between.
        dmConsultasGerais = nullptr;
        consultas.reset();
        MenuTest::TearDown();
    }
    std::unique_ptr<TdmConsultasGerais> consultas;
};

// ---- companies and resellers through their edit tabs ---------------------------------------------

struct CasoFirma {
    // Also the suffix of the generated test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* nome;
    // A factory rather than a ready form, because the table of cases is built before any fixture
    // has run. The caller owns the form it returns.
    TfrmCadastroMestreDetalheAbas* (*cria)();
    // Table and key column are put into SQL text as they are. The key column has the same name in
    // the table of bank accounts.
    const char* tabela;
    const char* chave;
    const char* usoSql; // makes row 5 used elsewhere
};
// googletest picks this up by its signature and prints the case name in failures instead of the
// raw bytes of the struct.
void PrintTo(const CasoFirma& c, std::ostream* os) { *os << c.nome; }

// The two forms share a base class and widget names, so one set of tests serves both. A company
// counts as used through a user's link to it, a reseller through one of its bank accounts.
const CasoFirma kFirmas[] = {
    {"Empresa", []() -> TfrmCadastroMestreDetalheAbas* { return new TfrmCadEmpresa; }, "EMPRESA", "CODEMP",
     "INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (1, 5)"},
    {"Revenda", []() -> TfrmCadastroMestreDetalheAbas* { return new TfrmCadRevenda; }, "TABREVENDA", "CODREVENDA",
     "INSERT INTO TABREVENDABANCOS (CODREVBAN, CODREVENDA, CODBANCO, AGENCIA, CC) VALUES (1, 5, 1, '1', '2')"},
};

class FirmaTest : public CadastrosEmpresaTest, public ::testing::WithParamInterface<CasoFirma> {};

// Posts the same new record twice. The first time only the e-mail is missing, so the message names
// just that field; the second time the gap is filled and the row is stored.
TEST_P(FirmaTest, TypedFirmIsStoredInUpperCaseAndRequiresItsFields)
{
    const CasoFirma& c = GetParam();
    std::unique_ptr<TfrmCadastroMestreDetalheAbas> f(c.cria());
    f->show();
    f->abas->pgcCadastro->setCurrentWidget(f->abas->tbsCadastro);
    clica(f.get(), "cxDBNavigator4", TDBNavegador::nbInsert);
    QTest::keyClicks(f->findChild<QLineEdit*>("edtNome"), "agro sul ltda");
    QTest::keyClicks(f->findChild<QLineEdit*>("edtNomeFantasia"), "agro sul");
    QTest::keyClicks(f->findChild<QLineEdit*>("edtInscricao"), "isento");
    f->findChild<TLookupCombo*>("cmbCidade")->setCurrentIndex(0);
    clica(f.get(), "cxDBNavigator4", TDBNavegador::nbPost);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), "Campos obrigatórios não preenchidos:\nE-mail");
    // The refused post must leave nothing behind, whatever the message said.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOME_FANTASIA = 'AGRO SUL'").arg(c.tabela)).toInt(), 0);

    mensagens.clear();
    // The record is still being inserted, so only the missing field is typed. The mixed case
    // matters for the check below.
    QTest::keyClicks(f->findChild<QLineEdit*>("edtEmail"), "Contato@AgroSul.com");
    clica(f.get(), "cxDBNavigator4", TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    // The comparison is made in C++ and so is case-sensitive whatever the database's collation:
    // the typed "agro sul ltda" must come back in capitals and the e-mail in lower case.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(NOME, '|', EMAIL) FROM %1 WHERE NOME_FANTASIA = 'AGRO SUL'")
                         .arg(c.tabela))
                  .toString(),
              "AGRO SUL LTDA|contato@agrosul.com");
    // The test enters no key, so a positive value shows that one was assigned on storing.
    EXPECT_GT(scalar(QStringLiteral("SELECT %1 FROM %2 WHERE NOME_FANTASIA = 'AGRO SUL'").arg(c.chave, c.tabela))
                  .toInt(),
              0);
}

TEST_P(FirmaTest, UsedFirmIsNotDeleted)
{
    const CasoFirma& c = GetParam();
    exec(QStringLiteral("INSERT INTO %1 (%2, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES "
                        "(5, 'USADA', 'USADA', 'ISENTO', 1, 'u@x.br')")
             .arg(c.tabela, c.chave));
    // Refers to row 5, so it has to follow the insert above.
    exec(c.usoSql);
    std::unique_ptr<TfrmCadastroMestreDetalheAbas> f(c.cria());
    f->show();
    ASSERT_TRUE(f->DataSetPrincipal()->locate(c.chave, QVariant(5)));
    // The confirmation is answered with yes, so the row's survival comes from the refusal and not
    // from a cancelled question.
    mensagens.answer(true);
    clica(f.get(), "cxDBNavigator4", TDBNavegador::nbDelete);
    EXPECT_TRUE(avisos().join("|").contains("Exclusão não permitida")) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 5").arg(c.tabela, c.chave)).toInt(), 1);
}

TEST_P(FirmaTest, ABankAccountTakesTheChosenBanksNumber)
{
    const CasoFirma& c = GetParam();
    exec(QStringLiteral("INSERT INTO %1 (%2, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES "
                        "(5, 'CONTAS', 'CONTAS', 'ISENTO', 1, 'c@x.br')")
             .arg(c.tabela, c.chave));
    std::unique_ptr<TfrmCadastroMestreDetalheAbas> f(c.cria());
    f->show();
    ASSERT_TRUE(f->DataSetPrincipal()->locate(c.chave, QVariant(5)));
    f->abas->pgcCadastro->setCurrentWidget(f->abas->tbsCadastro);
    Query* contas = f->DataSetDetalhe();
    clica(f.get(), "navDetalhe", TDBNavegador::nbInsert);
    // Setting the field directly goes round the grid's editor, so the column's change handler is
    // called by hand on the next line, as choosing a bank would do.
    contas->field("CODBANCO").setValue(2);
    EditoresDe(f->grdDetalhe)->coluna("CODBANCO").AoAlterar();
    // Bank id 2 was chosen and its code 104 is filled in, which shows that the lookup went through
    // the bank table.
    EXPECT_EQ(contas->field("código").asString(), "104");
    contas->field("AGENCIA").setValue("0002");
    contas->field("CC").setValue("55");
    clica(f.get(), "navDetalhe", TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    // The accounts of companies and of resellers live in separate tables; the key column used in
    // the filter is the same as in the parent.
    const QString filho = QString::fromLatin1(c.tabela) == "EMPRESA" ? "TABEMPRESABANCOS" : "TABREVENDABANCOS";
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(CODBANCO, '/', AGENCIA, '/', CC) FROM %1 WHERE %2 = 5")
                         .arg(filho, c.chave))
                  .toString(),
              "2/0002/55");
}

INSTANTIATE_TEST_SUITE_P(Firmas, FirmaTest, ::testing::ValuesIn(kFirmas),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- the logo -------------------------------------------------------------------------------------

struct CasoLogo {
    const char* nome;
    const char* arquivo;
    QSize tamanho;     // empty: the file holds bytes that are no picture
    // The format really written, whatever the extension says. Null means that no picture is
    // written at all.
    const char* formato;
    bool aceito;
    const char* aviso; // the message of a refused file
};
void PrintTo(const CasoLogo& c, std::ostream* os) { *os << c.nome; }

// The limit holds for each side and includes 400. The refused 401x300 has 120300 pixels, fewer
// than the 160000 of the accepted 400x400, so a check on area alone would let it through.
const CasoLogo kLogos[] = {
    {"PngNamedBmp", "logo.BMP", {40, 30}, "PNG", true, nullptr},
    {"JpegLowerCase", "logo.jpg", {40, 30}, "JPEG", true, nullptr},
    {"RealBmp", "logo.bmp", {40, 30}, "BMP", true, nullptr},
    {"Largest", "grande.png", {400, 400}, "PNG", true, nullptr},
    {"TooWide", "largo.png", {401, 300}, "PNG", false,
     "A imagem selecionada é grande demais. Por favor, selecione uma imagem de até 400x400 pixels"},
    {"Broken", "quebrado.jpg", {}, nullptr, false, "O arquivo selecionado não é uma imagem válida."},
};

// Needs a company 10 without a logo, which the refused cases rely on when they expect the field to
// be null.
class LogoTest : public CadastrosEmpresaTest, public ::testing::WithParamInterface<CasoLogo> {};

// Loading a logo only changes the record in the form. An accepted file leaves it in edit state
// until it is posted; a refused one leaves it untouched.
TEST_P(LogoTest, LogoIsStoredAsABitmapWhateverTheFileIsNamed)
{
    const CasoLogo& c = GetParam();
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QString::fromLatin1(c.arquivo));
    QByteArray original;
    // A case with a format gets a plain picture of the given size; one without gets bytes that
    // cannot be read as an image.
    if (c.formato) {
        QImage img(c.tamanho, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(arquivo, c.formato));
    } else {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xFF\xD8\xFF\xE0 not really a jpeg"));
    }
    {
        // Read back from disk, since the bitmap case is later compared byte for byte with what was
        // stored.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        original = f.readAll();
    }
    TfrmCadEmpresa f;
    f.show();
    ASSERT_TRUE(f.qryEmpresa->locate("CODEMP", QVariant(10)));
    EXPECT_EQ(f.CarregaLogotipo(arquivo), c.aceito);
    if (!c.aceito) {
        EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(c.aviso)});
        // Still browsing means that the refusal came before the record was opened for editing, so
        // the user has nothing to cancel.
        EXPECT_EQ(f.qryEmpresa->state(), DatasetState::Browse);
        EXPECT_TRUE(f.qryEmpresa->field("LOGOTIPOBMP").isNull());
        return;
    }
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    // The load itself does not store anything; the post below does.
    ASSERT_EQ(f.qryEmpresa->state(), DatasetState::Edit);
    clica(&f, "cxDBNavigator4", TDBNavegador::nbPost);
    const QByteArray gravado = scalar("SELECT LOGOTIPOBMP FROM EMPRESA WHERE CODEMP = 10").toByteArray();
    // Bitmap files start with these two letters, so a PNG or JPEG stored unconverted fails here.
    ASSERT_TRUE(gravado.startsWith("BM"));
    // Naming the format stops Qt from detecting another one by itself.
    const QImage lida = QImage::fromData(gravado, "BMP");
    EXPECT_EQ(lida.size(), c.tamanho);
    // Only a real bitmap can be compared this way. The other formats are converted, so their
    // stored bytes differ from the file.
    if (QByteArray(c.formato) == "BMP")
        EXPECT_EQ(gravado, original) << "a bitmap is kept as it is";
}

INSTANTIATE_TEST_SUITE_P(Logos, LogoTest, ::testing::ValuesIn(kLogos),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CadastrosEmpresaTest, AHugePictureIsRefusedFromItsHeader)
{
    // a PNG header for 30000x30000 pixels, named as a bitmap: refused before anything is decoded
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("enorme.BMP");
    QFile arq(arquivo);
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
    arq.write(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200007530000075300802000000e9456fed"
                                      "0000000949444154789c630000000100015eff7df90000000049454e44ae426082"));
    // The bytes may still sit in the file's buffer, so it is closed before the form opens the same
    // path.
    arq.close();
    TfrmCadEmpresa f;
    f.show();
    ASSERT_TRUE(f.qryEmpresa->locate("CODEMP", QVariant(10)));
    EXPECT_FALSE(f.CarregaLogotipo(arquivo));
    // The message about size, not the one about an invalid picture, shows that the dimensions were
    // read and judged.
    EXPECT_EQ(avisos(), QStringList{"A imagem selecionada é grande demais. Por favor, selecione uma imagem de até "
                                    "400x400 pixels"});
    EXPECT_EQ(f.qryEmpresa->state(), DatasetState::Browse);
}

// ---- company groups -------------------------------------------------------------------------------

TEST_F(CadastrosEmpresaTest, ACompanyOfAnotherGroupIsRefusedNamingThatGroup)
{
    exec("INSERT INTO TABGRPEMPRESA (CODGRUPO, NOMEGRUPO, ATIVO) VALUES (1, 'GRUPO A', 1), (2, 'GRUPO B', 1)");
    // Company 10 already belongs to group 1 when the form is placed on group 2 below.
    exec("INSERT INTO TABEMPRESAGRUPO (CODGRUPO, CODEMP) VALUES (1, 10)");
    TfrmCadGrupoEmpresa f;
    f.show();
    ASSERT_TRUE(f.qryGrupo->locate("CODGRUPO", QVariant(2)));
    // The order counts: the second case stores company 20 in group 2, and the third tries the same
    // company again to get the other message.
    const struct {
        int empresa;
        const char* aviso; // nullptr: stored
    } casos[] = {
        {10, "Não é possível vincular a empresa selecionada pois ela já faz parte do grupo GRUPO A."},
        {20, nullptr},
        {20, "A empresa selecionada já faz parte do grupo atual."},
    };
    for (const auto& c : casos) {
        mensagens.clear();
        clica(&f, "navDetalhe", TDBNavegador::nbInsert);
        f.qryEmpresaGrupo->field("CODEMP").setValue(c.empresa);
        clica(&f, "navDetalhe", TDBNavegador::nbPost);
        if (c.aviso) {
            EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(c.aviso)});
            EXPECT_TRUE(f.qryEmpresaGrupo->editing()) << "the row stays for the user to mend";
            // Drops the refused row, so the next round's insert starts from a clean record.
            f.qryEmpresaGrupo->cancel();
        } else {
            EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
        }
    }
    // Three attempts leave one row, that of company 20.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMPRESAGRUPO WHERE CODGRUPO = 2").toInt(), 1);
}

// ---- the reseller import --------------------------------------------------------------------------

class ImportacaoRevendaTest : public CadastrosEmpresaTest {
protected:
    // Gives company 10 and reseller 7 accounts that overlap in one place: both have bank 1 at
    // agency 0001, with different account numbers. Bank 3 exists only at the company and bank 2
    // only at the reseller, so updating, adding and keeping can be told apart.
    void SetUp() override
    {
        CadastrosEmpresaTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("UPDATE EMPRESA SET CNPJ = '12345678000199', TELEFONE1 = '5433221100' WHERE CODEMP = 10");
        exec("INSERT INTO TABEMPRESABANCOS (CODEMPBAN, CODEMP, CODBANCO, AGENCIA, CC) VALUES "
             "(1, 10, 1, '0001', '999'), (2, 10, 3, '0003', '333')");
        exec("INSERT INTO TABREVENDA (CODREVENDA, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES "
             "(7, 'ANTIGA', 'ANTIGA', 'ISENTO', 1, 'a@x.br')");
        exec("INSERT INTO TABREVENDABANCOS (CODREVBAN, CODREVENDA, CODBANCO, AGENCIA, CC) VALUES "
             "(70, 7, 1, '0001', '111'), (71, 7, 2, '0002', '222')");
    }
    // Runs the pop-up item, choosing company 10 in the picker and answering the question.
    void importa(TfrmCadRevenda& f, const char* item, bool sim)
    {
        quandoModal<TfrmCadEmpresa>([](TfrmCadEmpresa* picker) {
            // Checks that the company form was opened as a picker and not for editing.
            ASSERT_TRUE(picker->Localizando());
            ASSERT_TRUE(picker->qryEmpresa->locate("CODEMP", QVariant(10)));
            picker->accept();
        });
        mensagens.answer(sim);
        QAction* a = f.pmImportar->findChild<QAction*>(item);
        ASSERT_NE(a, nullptr);
        // The menu item is triggered without opening the menu from the button, so whether the user
        // could reach it is checked apart.
        ASSERT_TRUE(f.btnImportarEmpresa->isEnabled());
        a->trigger();
    }
    // Returns the stored accounts as bank/agency/account, such as "1/0001/999", ordered by bank so
    // that lists can be compared directly.
    QStringList contas(int revenda)
    {
        QStringList out;
        Query q(db());
        q.setSql("SELECT CONCAT(CODBANCO, '/', AGENCIA, '/', CC) AS C FROM TABREVENDABANCOS "
                 "WHERE CODREVENDA = :R ORDER BY CODBANCO");
        q.param("R").setValue(revenda);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field("C").asString();
        return out;
    }
};

// Bank and agency together decide whether an account is the same one. Account 111 at 1/0001
// becomes 999, bank 2 stays although the company lacks it, and bank 3 is added, which makes three.
TEST_F(ImportacaoRevendaTest, ReplacingUpdatesTheSameBankAndAgencyAndAddsTheRest)
{
    TfrmCadRevenda f;
    f.show();
    ASSERT_TRUE(f.qryRevenda->locate("CODREVENDA", QVariant(7)));
    importa(f, "Substituirdadosdarevendaselecionada1", true);
    EXPECT_EQ(avisos().last(), "Informações importadas com sucesso");
    EXPECT_EQ(scalar("SELECT CONCAT(NOME, '|', CNPJ, '|', TELEFONE1, '|', EMAIL) FROM TABREVENDA WHERE CODREVENDA = 7")
                  .toString(),
              "Agro Implementos Ltda|12345678000199|5433221100|i@x.br");
    EXPECT_EQ(contas(7), (QStringList{"1/0001/999", "2/0002/222", "3/0003/333"}));
    // The row keeps its key 70, so it was updated in place and not deleted and inserted again.
    EXPECT_EQ(scalar("SELECT CC FROM TABREVENDABANCOS WHERE CODREVBAN = 70").toString(), "999");
    EXPECT_EQ(f.qryRevenda->field("CODREVENDA").asInt(), 7);
    // The form's own detail query must show the result too, without being reopened by the user.
    EXPECT_EQ(f.qryRevendaBancos->recordCount(), 3);
}

TEST_F(ImportacaoRevendaTest, ANewResellerGetsItsKeyAndEveryAccount)
{
    TfrmCadRevenda f;
    f.show();
    importa(f, "Criarnovarevendapartirdaimportao1", true);
    EXPECT_EQ(avisos().last(), "Informações importadas com sucesso");
    // Reseller 7 is the only one seeded, so any other key belongs to the new one.
    const int nova = scalar("SELECT CODREVENDA FROM TABREVENDA WHERE CODREVENDA <> 7").toInt();
    EXPECT_GT(nova, 0);
    EXPECT_EQ(contas(nova), (QStringList{"1/0001/999", "3/0003/333"}));
    // The import into a new reseller must not touch the one the form knew before.
    EXPECT_EQ(contas(7), (QStringList{"1/0001/111", "2/0002/222"}));
    // The form ends up on the new record.
    EXPECT_EQ(f.qryRevenda->field("CODREVENDA").asInt(), nova);
}

// The company is still chosen in the picker; only the question is answered with no. The one
// reseller counted is the seeded one.
TEST_F(ImportacaoRevendaTest, AnsweringNoChangesNothing)
{
    TfrmCadRevenda f;
    f.show();
    importa(f, "Criarnovarevendapartirdaimportao1", false);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABREVENDA").toInt(), 1);
    EXPECT_FALSE(avisos().contains("Informações importadas com sucesso"));
}

// Makes one account fail in the middle of an import and expects all of it undone, with the error
// shown only after the transaction has ended.
TEST_F(ImportacaoRevendaTest, AFailingAccountLeavesNoHalfImportAndNoMessageWaitsInTheTransaction)
{
    // Fires on inserts for agency 0003 only, which is the company's bank 3 account. The update of
    // the shared account and the reseller's own fields are not hindered, so there is earlier work
    // to roll back.
    exec("CREATE TRIGGER TRG_TESTE_FALHA BEFORE INSERT ON TABREVENDABANCOS FOR EACH ROW "
         "BEGIN IF NEW.AGENCIA = '0003' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha simulada'; END IF; END");
    // Wraps the fixture's recorder, so avisos() still sees each message. Declared before the form,
    // it is destroyed after it.
    MensagensTransacao vigia(&mensagens);
    TfrmCadRevenda f;
    f.show();
    ASSERT_TRUE(f.qryRevenda->locate("CODREVENDA", QVariant(7)));
    importa(f, "Substituirdadosdarevendaselecionada1", true);
    EXPECT_TRUE(vigia.dentro.isEmpty()) << vigia.dentro.join("|").toStdString();
    EXPECT_FALSE(avisos().contains("Informações importadas com sucesso"));
    EXPECT_TRUE(avisos().join("|").contains("falha simulada")) << avisos().join("|").toStdString();
    // The reseller's fields are part of the same transaction as its accounts, so the old name must
    // be back.
    EXPECT_EQ(scalar("SELECT NOME FROM TABREVENDA WHERE CODREVENDA = 7").toString(), "ANTIGA");
    EXPECT_EQ(contas(7), (QStringList{"1/0001/111", "2/0002/222"}));
    // A transaction left open would swallow whatever the user stores next.
    EXPECT_FALSE(Transaction::inTransaction(dmConexoes->MyConnection1()));
}

// ---- growth projections ---------------------------------------------------------------------------

class ProjecaoTest : public CadastrosEmpresaTest {
protected:
    void SetUp() override
    {
        CadastrosEmpresaTest::SetUp();
        if (HasFatalFailure())
            return;
        // Taken from the clock, because the form's year list has to contain the years used by the
        // tests.
        ano = QDate::currentDate().year();
        // Customers 100 and 101 share a name on purpose, so code that tells customers apart by
        // name mixes them up.
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, ATIVO) VALUES (100, 'JOÃO', 'S'), (101, 'JOÃO', 'S'), "
             "(102, 'PEDRO', 'S')");
        exec("INSERT INTO tabmotivocrescimento (CODIGO, DESCRICAO) VALUES (1, 'Nova área')");
        // Reopened so that the shared customer query reads the rows just inserted.
        dmConsultasGerais->qCliente->close();
        dmConsultasGerais->qCliente->open();
    }
    // Stores a projection straight into the table, going round the form's checks. Reason 1, 5
    // percent and status P are the same in every row.
    void projecao(int codigo, int cliente, int anoProj, int ativo, const QDate& data = QDate::currentDate())
    {
        exec(QStringLiteral("INSERT INTO tabclicrescimento (CODIGO, CODCRESCIMENTO, CODCLI, PERC_CRESCIMENTO, "
                            "STATUS_CRESCIMENTO, ANO, ATIVO, DATA_PROJECAO) VALUES (%1, 1, %2, 5, 'P', %3, %4, '%5')")
                 .arg(codigo)
                 .arg(cliente)
                 .arg(anoProj)
                 .arg(ativo)
                 .arg(data.toString(Qt::ISODate)));
    }
    // Fills the entry fields without saving. The percentage is cleared first because an edited
    // record already shows one, and it is typed with a decimal comma. A year that the list does
    // not offer gives index -1 and so selects none.
    static void preenche(TfrmLancaProjecao& f, int cliente, int anoProj)
    {
        f.cmbClienteProj->setValor(cliente);
        f.cmbStatusProj->setCurrentIndex(0);
        f.edtPorcento->clear();
        QTest::keyClicks(f.edtPorcento, "12,5");
        f.cmbAno->setCurrentIndex(f.cmbAno->findData(anoProj));
        f.cmbMotCres->setValor(1);
    }
    int ano = 0;
};

// Customer 100 has an active projection for the year and is refused. Customer 102 has only an
// inactive one and is accepted, as is 101, who has none but bears the same name as 100.
TEST_F(ProjecaoTest, ANewProjectionIsRefusedOnlyWhereAnActiveOneHoldsTheYear)
{
    projecao(1, 100, ano, 1);
    projecao(2, 102, ano, 0);
    const struct {
        int cliente;
        bool aceito;
    } casos[] = {{100, false}, {102, true}, {101, true}};
    for (const auto& c : casos) {
        mensagens.clear();
        TfrmLancaProjecao f;
        f.show();
        ASSERT_TRUE(f.btnNovoProj->isEnabled());
        ASSERT_FALSE(f.btnEditaProj->isEnabled());
        QTest::mouseClick(f.btnNovoProj, Qt::LeftButton);
        preenche(f, c.cliente, ano);
        QTest::mouseClick(f.btnGravarProj, Qt::LeftButton);
        // One active row is right in both outcomes: either the new one, or the old one that caused
        // the refusal.
        const int ativos = scalar(QStringLiteral("SELECT COUNT(*) FROM tabclicrescimento WHERE CODCLI = %1 AND ATIVO = 1")
                                      .arg(c.cliente))
                               .toInt();
        if (c.aceito) {
            EXPECT_TRUE(avisos().isEmpty()) << c.cliente << avisos().join("|").toStdString();
            EXPECT_EQ(ativos, 1);
            // The typed "12,5" is stored as the number 12.5, and the first status in the list as
            // P.
            EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(PERC_CRESCIMENTO, STATUS_CRESCIMENTO, ANO) FROM "
                                            "tabclicrescimento WHERE CODCLI = %1 AND ATIVO = 1")
                                 .arg(c.cliente))
                          .toString(),
                      QStringLiteral("12.5P%1").arg(ano));
            EXPECT_TRUE(f.btnEditaProj->isEnabled());
        } else {
            EXPECT_EQ(avisos(), QStringList{TdmProjecao::MensagemDuplicada(ano)});
            EXPECT_EQ(ativos, 1);
            EXPECT_TRUE(f.btnGravarProj->isEnabled()) << "the entry stays for the user to mend";
        }
    }
}

TEST_F(ProjecaoTest, AnEditTakingTheYearOfAnotherActiveProjectionIsRefusedAndAnEditKeepsItsKey)
{
    projecao(1, 100, ano, 1);
    projecao(2, 100, ano + 1, 1);
    TfrmLancaProjecao f;
    // Customer and projection are set before the form is shown. Projection 2 rather than 1 must
    // come up, which the year ano + 1 confirms.
    f.gCodCli = 100;
    f.gCodProj = 2;
    f.show();
    ASSERT_EQ(f.cmbAno->currentText(), QString::number(ano + 1));
    QTest::mouseClick(f.btnEditaProj, Qt::LeftButton);
    ASSERT_FALSE(f.cmbClienteProj->isEnabled()) << "the customer the form was opened for";
    // Moves projection 2 to the year that projection 1 holds.
    preenche(f, 100, ano);
    QTest::mouseClick(f.btnGravarProj, Qt::LeftButton);
    EXPECT_EQ(avisos(), QStringList{TdmProjecao::MensagemDuplicada(ano)});
    EXPECT_EQ(scalar("SELECT ANO FROM tabclicrescimento WHERE CODIGO = 2").toInt(), ano + 1);

    mensagens.clear();
    // The refused edit is still open, so changing only the year is enough to save it.
    f.cmbAno->setCurrentIndex(f.cmbAno->findData(ano + 2));
    QTest::mouseClick(f.btnGravarProj, Qt::LeftButton);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT ANO FROM tabclicrescimento WHERE CODIGO = 2").toInt(), ano + 2);
    // Still two rows, so the edit changed row 2 and did not insert a third.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tabclicrescimento").toInt(), 2);
}

// Covers the gap between a check and the write that follows it: the other row arrives in between,
// so the database itself has to refuse the second one, and the user must still get the usual
// message.
TEST_F(ProjecaoTest, TheDatabaseRefusesASecondActiveYearFromAnotherConnection)
{
    TdmProjecao dm;
    // There is no projection with key 0, so the query holds no found record before the append.
    ASSERT_TRUE(dm.Localiza(0) == false);
    dm.qryCrescimento->append();
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"CODCLI", 100}, {"CODCRESCIMENTO", 1}, {"PERC_CRESCIMENTO", 3.0}, {"STATUS_CRESCIMENTO", "N"},
             {"ANO", ano}, {"DATA_PROJECAO", QDate::currentDate()}})
        dm.qryCrescimento->field(campo).setValue(valor);
    // another user stores the same year after this one's check
    QSqlDatabase outra = database->connect("outra");
    ASSERT_TRUE(outra.isOpen());
    // The result is the number of rows affected.
    EXPECT_EQ(execSql(outra, "INSERT INTO tabclicrescimento (CODIGO, CODCLI, ANO, ATIVO) VALUES (900, 100, :A, 1)",
                      {{"A", ano}}),
              1);
    // The failure has to arrive as this exception type with the same text as the form's own check,
    // not as a bare database error.
    try {
        dm.Grava();
        FAIL() << "stored a second active projection";
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_EQ(e.Message(), TdmProjecao::MensagemDuplicada(ano));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tabclicrescimento WHERE CODCLI = 100 AND ANO = %1").arg(ano))
                  .toInt(),
              1);
    // a deleted one does not hold the year, on any connection
    execSql(outra, "UPDATE tabclicrescimento SET ATIVO = 0 WHERE CODIGO = 900");
    // The record of the failed attempt is still pending, so the same call succeeds once the year
    // is free.
    EXPECT_NO_THROW(dm.Grava());
    // The rule also covers updates: reactivating row 900 would make a second active projection for
    // that customer and year.
    EXPECT_THROW(execSql(outra, "UPDATE tabclicrescimento SET ATIVO = 1 WHERE CODIGO = 900"), DbError);
}

TEST_F(ProjecaoTest, AnOlderProjectionShowsItsYearAndDeletingLeavesOnlyNew)
{
    // A year before those a user would normally pick must still appear in the list, or the record
    // would show no year.
    projecao(5, 100, 2020, 1);
    TfrmLancaProjecao f;
    // Only the customer is given; the form finds the projection from that.
    f.gCodCli = 100;
    f.show();
    EXPECT_EQ(f.cmbAno->itemText(0), "2020");
    EXPECT_EQ(f.cmbAno->count(), 7);
    EXPECT_EQ(f.cmbAno->currentText(), "2020");
    EXPECT_EQ(f.edtPorcento->text(), "5,00");
    mensagens.answer(true);
    QTest::mouseClick(f.btnExcluirProj, Qt::LeftButton);
    // Deleting clears the active flag and keeps the row, which is what frees the year for a new
    // projection.
    EXPECT_EQ(scalar("SELECT ATIVO FROM tabclicrescimento WHERE CODIGO = 5").toInt(), 0);
    EXPECT_TRUE(f.btnNovoProj->isEnabled());
    EXPECT_FALSE(f.btnEditaProj->isEnabled());
    EXPECT_FALSE(f.btnExcluirProj->isEnabled());
}

TEST_F(ProjecaoTest, TheSearchFiltersByCustomerCodeNotByName)
{
    projecao(1, 100, ano, 1);
    projecao(2, 101, ano, 1);
    // Forty days back lies outside the period that the search uses when its dates are left alone,
    // so this row is missing both from customer 102's result and from that of all customers.
    projecao(3, 102, ano, 1, QDate::currentDate().addDays(-40));
    TfrmLancaProjecao f;
    f.show();
    ASSERT_EQ(f.cmbPesqProj->itemText(0), "TODOS");
    const struct {
        int cliente;
        QList<int> codigos;
    } casos[] = {{0, {1, 2}}, {100, {1}}, {101, {2}}, {102, {}}};
    for (const auto& c : casos) {
        f.cmbPesqProj->setCurrentIndex(f.cmbPesqProj->findData(c.cliente));
        QTest::mouseClick(f.btnBuscar, Qt::LeftButton);
        QList<int> achados;
        Query* q = f.dmProjecao->qryPesquisa;
        for (q->first(); !q->eof(); q->next())
            achados << q->field("CODIGO").asInt();
        // Sorted because the order of the search result is not what is tested here.
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, c.codigos) << c.cliente;
    }
    f.cmbPesqProj->setCurrentIndex(0);
    QTest::mouseClick(f.btnBuscar, Qt::LeftButton);
    ASSERT_TRUE(f.dmProjecao->qryPesquisa->locate("CODIGO", QVariant(2)));
    // The handler is called directly instead of sending a double click to a grid cell.
    f.grdPesquisaDblClick();
    EXPECT_EQ(f.pgcProjecao->currentWidget(), f.tbsLancamento);
    // Code 101 and not 100: their names are equal, so only the code shows that the right customer
    // was loaded.
    EXPECT_EQ(f.cmbClienteProj->valor().toInt(), 101);
}

// ---- properties -----------------------------------------------------------------------------------

class PropriedadesTest : public CadastrosEmpresaTest {
protected:
    void SetUp() override
    {
        CadastrosEmpresaTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, ATIVO) VALUES (100, 'JOÃO DA SILVA', 'S')");
        // The names come in pairs that differ only where a LIKE wildcard would match: an unescaped
        // "100%" would also find FAZENDA 1000, and an unescaped "_A" also SITIOXA.
        exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, FONEPROP) VALUES "
             "(1, 'FAZENDA 100%', 100, 1, '5433221100'), (2, 'FAZENDA 1000', 100, 1, NULL), "
             "(3, 'SITIO_A', NULL, 1, NULL), (4, 'SITIOXA', NULL, 1, NULL)");
    }
};

TEST_F(PropriedadesTest, TheSearchMatchesTypedTextAsPlainTextAndMovesThePropertiesForm)
{
    TFrmProp f;
    f.show();
    QTest::mouseClick(f.BtnLoca, Qt::LeftButton);
    ASSERT_NE(f.FrmLocaProp, nullptr);
    TFrmLocaProp* l = f.FrmLocaProp;
    EXPECT_EQ(l->TipoBusca(), 1);
    // Type 1 searches by name without regard to case, type 0 by code. Text that is no number finds
    // nothing in a code search, and an empty text lists all four.
    const struct {
        int tipo;
        const char* texto;
        QList<int> codigos;
    } casos[] = {{1, "100%", {1}}, {1, "_A", {3}}, {1, "fazenda", {1, 2}}, {0, "2", {2}}, {0, "x", {}}, {1, "", {1, 2, 3, 4}}};
    for (const auto& c : casos) {
        l->setTipoBusca(c.tipo);
        // A click into the field empties it, so each round starts without the text of the round
        // before.
        QTest::mouseClick(l->EditLoca, Qt::LeftButton);
        EXPECT_TRUE(l->EditLoca->text().isEmpty());
        // The result follows the typing; no search button is pressed.
        QTest::keyClicks(l->EditLoca, c.texto);
        QList<int> achados;
        for (l->qryLocaliza->first(); !l->qryLocaliza->eof(); l->qryLocaliza->next())
            achados << l->qryLocaliza->field("CODPROP").asInt();
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, c.codigos) << c.texto;
    }
    l->setTipoBusca(0);
    l->setTipoBusca(1);
    EXPECT_TRUE(l->EditLoca->text().isEmpty()) << "choosing a type clears the text";
    // Matches property 4 alone, so the OK button has one possible row to hand back to the
    // properties form.
    QTest::keyClicks(l->EditLoca, "SITIOX");
    QTest::mouseClick(l->BtnOK, Qt::LeftButton);
    EXPECT_EQ(f.Retorno->text(), "Sim");
    EXPECT_EQ(f.qryPropriedade->field("CODPROP").asInt(), 4);
}

TEST_F(PropriedadesTest, ANewPropertyNeedsItsCityAndAUsedOneIsNotDeleted)
{
    exec("INSERT INTO TABCULTURA (CODCULTURA, NOMECULTURA, UNIDCULTURA, ATIVO) VALUES (1, 'SOJA', 'H', 1)");
    // This crop row is what makes property 2 count as used.
    exec("INSERT INTO TABPROPCULDETALHE (CODIGO, CODPROP, CODCULTURA, AREAHE) VALUES (1, 2, 1, 10)");
    TFrmProp f;
    f.show();
    clica(&f, "navPropriedade", TDBNavegador::nbInsert);
    QTest::keyClicks(f.findChild<QLineEdit*>("edtNomeProp"), "estancia nova");
    clica(&f, "navPropriedade", TDBNavegador::nbPost);
    // Only the city is reported, so a property may be stored without an owner as far as this check
    // goes.
    EXPECT_EQ(avisos(), QStringList{"Campo(s) obrigatório(s) faltando:\rMunicípio"});
    mensagens.clear();
    // Completes the record that the refused post left open.
    f.cmbMunicipio->setCurrentIndex(0);
    f.cmbProprietario->setValor(100);
    clica(&f, "navPropriedade", TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT CONCAT(CODCLI, '|', CODCIDADE) FROM TABPROP WHERE NOMEPROP = 'ESTANCIA NOVA'").toString(),
              "100|1");

    ASSERT_TRUE(f.LocalizaPropriedade(2));
    // Answered with yes, so a surviving row can only mean that the deletion was refused.
    mensagens.answer(true);
    clica(&f, "navPropriedade", TDBNavegador::nbDelete);
    EXPECT_TRUE(avisos().join("|").contains("Exclusão não permitida")) << avisos().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPROP WHERE CODPROP = 2").toInt(), 1);
}

TEST_F(PropriedadesTest, TheListReportPrintsEveryPropertyWithItsOwner)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("propriedades.pdf");
    // The report goes to a PDF file instead of a viewer window. The callback refers to local
    // variables, so the previous viewer is put back right after the click.
    const corvane::report::Report::Viewer anterior =
        corvane::report::Report::setViewer([&](corvane::report::Report& r) { r.renderPdf(pdf); });
    TFrmProp f;
    f.show();
    QTest::mouseClick(f.BtnRela, Qt::LeftButton);
    corvane::report::Report::setViewer(anterior);
    const QStringList paginas = pdfPages(pdf);
    // Has to stop the test on failure, since first() on an empty list is not allowed.
    ASSERT_EQ(paginas.size(), 1);
    const QStringList linhas = pageLines(paginas.first());
    EXPECT_EQ(linhas.value(0), "Relação de Propriedades");
    // If no line matches, indexOf gives -1 and value() then an empty string, so the test fails
    // with the printed lines instead of crashing.
    const QString linha = linhas.value(linhas.indexOf(QRegularExpression("^1 FAZENDA 100%.*")));
    // The stored digits 5433221100 are printed as (54)3322-1100.
    EXPECT_EQ(linha, QString::fromUtf8("1 FAZENDA 100% JOÃO DA SILVA Passo Fundo - RS (54)3322-1100"))
        << linhas.join("\n").toStdString();
    // Missing owner and phone simply leave their place out of the line.
    EXPECT_TRUE(linhas.contains("3 SITIO_A Passo Fundo - RS")) << linhas.join("\n").toStdString();
    EXPECT_TRUE(linhas.contains("Total de propriedades: 4")) << linhas.join("\n").toStdString();
}

} // namespace

// The purchasing registers of the stock program on real widgets: new rows with their keys and
// defaults, the rules each register adds, and the supplier with a contact.

#include "client/frame/MenuFixture.h"

#include "FCadCondicoesPgto.h"
#include "FCadFornecedores.h"
#include "FCadastroGrupoItens.h"
#include "fCadIdentificadorUnico.h"
#include "fCadStatusOrdemCompra.h"
#include "fCadTabelaPreco.h"
#include "fCadTipoMovEstoque.h"

#include "DatasetModel.h"
#include "FuncoesMensagem.h"
#include "Statement.h"

#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// Names of the navigators that the tests click: kGrade on the plain registers, kAbas on the
// supplier and price table screens, kDetalhe for the detail rows of those two.
const char* const kGrade = "navCadastro";
const char* const kAbas = "cxDBNavigator4";
const char* const kDetalhe = "navDetalhe";

class CadastrosCompraTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // login would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        entra(1, "ADMIN", true, 10);
    }
    // Appends a row through the navigator, types the values and saves it.
    void grava(QWidget* f, const char* navegador, Query& q, const QList<QPair<const char*, QVariant>>& valores)
    {
        clica(f, navegador, TDBNavegador::nbInsert);
        // This stops only the helper. The calling test goes on and has to notice the absent row
        // itself.
        ASSERT_EQ(q.state(), DatasetState::Insert);
        for (const auto& [campo, valor] : valores)
            q.field(QString::fromLatin1(campo)).setValue(valor);
        // The register may refuse the row here, and nothing is returned about it. Callers look at
        // the table and the warnings, and cancel a row left open before they append another.
        clica(f, navegador, TDBNavegador::nbPost);
    }
};

struct Valor {
    const char* campo;
    QVariant valor;
};

// One register for the parameterised test. cria is a function pointer so that the form is built
// inside the test: this array is filled at program start, before a QApplication exists, and
// widgets cannot be created then.
struct CasoRegistro {
    const char* nome;
    TfrmFormGenericoFixo* (*cria)();
    const char* navegador;
    const char* tabela;
    const char* chave;
    // Its value is pasted into a quoted WHERE condition, so it must be unique in the table and
    // contain no apostrophe.
    QList<Valor> digitados; // the first one identifies the row
    QList<Valor> gravados;  // read back from the stored row
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const CasoRegistro& c, std::ostream* os) { *os << c.nome; }

// The last list may name columns that were never typed, which is how defaults are checked.
// CondPgto enters only a description and expects ativa to be S, and StatusOrdemCompra expects
// TIPSTATUS E and CONCLUIDO N.
const CasoRegistro kRegistros[] = {
    {"CondPgto", []() -> TfrmFormGenericoFixo* { return new TfrmCadCondPgto; }, kGrade, "TABESTCONDICOESPAGAMENTO",
     "codCondicaoPgto", {{"descricaoCondPgto", "30/60 DIAS"}}, {{"ativa", "S"}}},
    {"GrupoItens", []() -> TfrmFormGenericoFixo* { return new TfrmCadGrupoItens; }, kGrade, "TabEstGrupoProdutos",
     "codgrupoProduto", {{"descricao", "PEÇAS"}}, {{"margemLucro", 0}}},
    {"TipoMovEstoque", []() -> TfrmFormGenericoFixo* { return new TfrmCadTipoMovEstoque; }, kGrade,
     "TABESTTIPOSMOVESTOQUE", "codtipoMovEstoque", {{"descricao", "RESERVA"}, {"operacao", "R"}}, {{"operacao", "R"}}},
    {"IdentificadorUnico", []() -> TfrmFormGenericoFixo* { return new TfrmCadIdentificadorUnico; }, kGrade,
     "TabEstTipoIdUnico", "codIdentificadorUnico", {{"descricao", "CHASSI"}, {"tamanho", 17}, {"mascara", ">AAA-0000"}},
     {{"mascara", ">AAA-0000"}}},
    {"StatusOrdemCompra", []() -> TfrmFormGenericoFixo* { return new TfrmCadStatusOrdemCompra; }, kGrade, "TABSTATUS",
     "id", {{"descricao", "AGUARDANDO"}, {"DIASLIM", 4}, {"PADRAO", "S"}},
     {{"TIPSTATUS", "E"}, {"CONCLUIDO", "N"}, {"PADRAO", "S"}}},
    {"Fornecedores", []() -> TfrmFormGenericoFixo* { return new TfrmCadFornecedores; }, kAbas, "TABESTFORNECEDORES",
     "codfornecedor",
     {{"nomeFantasia", "AGROPEÇAS"}, {"CNPJ", "012345678000190"}, {"inscriEstadual", "ISENTO"},
      {"logradouro", "Rua A"}, {"CODCIDADE", 1}},
     {{"CODCIDADE", 1}}},
};

class RegistroNovoTest : public CadastrosCompraTest, public ::testing::WithParamInterface<CasoRegistro> {};

} // namespace

TEST_P(RegistroNovoTest, AppendedRowGetsItsKeyAndDefaults)
{
    const CasoRegistro& c = GetParam();
    std::unique_ptr<TfrmFormGenericoFixo> f(c.cria());
    f->show();
    // The reference points into the form's dataset, so it must not be used after the form is
    // destroyed.
    Query& q = *f->DataSetPrincipal();
    ASSERT_TRUE(q.active());
    QList<QPair<const char*, QVariant>> valores;
    for (const Valor& v : c.digitados)
        valores.append({v.campo, v.valor});
    grava(f.get(), c.navegador, q, valores);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    // For StatusOrdemCompra this gives " FROM TABSTATUS WHERE descricao = 'AGUARDANDO'", to which
    // each query below prepends its own SELECT.
    const QString onde = QStringLiteral(" FROM %1 WHERE %2 = '%3'")
                             .arg(c.tabela, c.digitados.first().campo, c.digitados.first().valor.toString());
    const QVariant chave = scalar(QStringLiteral("SELECT %1").arg(c.chave) + onde);
    ASSERT_TRUE(chave.isValid() && !chave.isNull()) << "row not stored";
    EXPECT_GT(chave.toLongLong(), 0);
    // Both sides are compared as text, because the type of the stored column can differ from that
    // of the expected literal.
    for (const Valor& v : c.gravados)
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1").arg(v.campo) + onde).toString(), v.valor.toString()) << v.campo;
    f->close();
}

INSTANTIATE_TEST_SUITE_P(Registros, RegistroNovoTest, ::testing::ValuesIn(kRegistros),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CadastrosCompraTest, IdentifierTypeSizeAndMaskAreChecked)
{
    // Sizes 0 and 1000 lie just outside the range, 1 and 999 on its limits. The last two rows have
    // a valid size, so it is the mask that gets them refused: one contains semicolons, the other
    // the letter X. In the accepted mask the C++ escape stands for a single backslash.
    const struct {
        int tamanho;
        const char* mascara;
        bool grava;
    } casos[] = {
        {0, "", false}, {1000, "", false}, {1, "", true}, {999, "\\A-00.000/0", true}, {10, "00;0;_", false},
        {10, "XX-00", false},
    };
    TfrmCadIdentificadorUnico f;
    f.show();
    Query& q = *f.qryIdentificador;
    int n = 0;
    for (const auto& c : casos) {
        mensagens.clear();
        // The counter gives each case its own description, from TIPO 1 to TIPO 6, so the count
        // below sees only the row of this case.
        const QString descricao = QStringLiteral("TIPO %1").arg(++n);
        grava(&f, kGrade, q, {{"descricao", descricao}, {"tamanho", c.tamanho}, {"mascara", c.mascara}});
        const bool gravado =
            scalar(QStringLiteral("SELECT COUNT(*) FROM TabEstTipoIdUnico WHERE descricao = '%1'").arg(descricao)).toInt();
        EXPECT_EQ(gravado, c.grava) << c.tamanho << " " << c.mascara;
        // A refused row must come with a warning, and a stored one must come without.
        EXPECT_EQ(avisos().isEmpty(), c.grava) << c.tamanho << " " << c.mascara;
        // A refused save leaves the row open for editing, and it has to be dropped before the next
        // case appends its own.
        if (q.editing())
            q.cancel();
    }
    EXPECT_TRUE(TfrmCadIdentificadorUnico::DicaMascara().startsWith("A máscara pode conter os seguintes caracteres:"));
}

TEST_F(CadastrosCompraTest, StatusRegisterClosesOnlyWithADefaultOrWhenEmpty)
{
    const struct {
        const char* linhas; // rows of kind E, and one of another kind that has a default
        bool fecha;
    } casos[] = {
        {"", true},
        {"(1, 'ABERTO', 'E', 'N')", false},
        {"(1, 'ABERTO', 'E', 'N'), (2, 'RESPONDIDO', 'E', 'S')", true},
    };
    for (const auto& c : casos) {
        exec("DELETE FROM TABSTATUS");
        // This default of another kind is present in all the cases. The second case must still
        // refuse to close, which shows that only rows of kind E count.
        exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES (90, 'DE PEDIDO', 'P', 'S')");
        // The first case has no rows, and VALUES followed by nothing would be a syntax error.
        if (*c.linhas)
            exec(QStringLiteral("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES ") + c.linhas);
        mensagens.clear();
        TfrmCadStatusOrdemCompra f;
        f.show();
        f.close();
        // A refused close leaves the form visible, so visibility tells whether the rule let it go.
        EXPECT_EQ(f.isVisible(), !c.fecha) << c.linhas;
        EXPECT_EQ(avisos(), c.fecha ? QStringList{}
                                    : QStringList{"É necessário definir um status como padrão antes de sair do cadastro."})
            << c.linhas;
        if (f.isVisible()) {
            // The default is set with SQL, outside the form, so the second close succeeds only if
            // the rule is evaluated again.
            exec("UPDATE TABSTATUS SET PADRAO = 'S' WHERE id = 1");
            f.close();
            EXPECT_FALSE(f.isVisible());
        }
    }
}

TEST_F(CadastrosCompraTest, TwoDefaultOrderStatusesAreRefusedByTheDatabase)
{
    exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES (1, 'ABERTO', 'E', 'S')");
    // The insert bypasses the form, so the refusal comes from the table itself. The limit is one
    // default per kind: the test above keeps a default of kind P beside one of kind E.
    EXPECT_ANY_THROW(
        execSql(database->db(), "INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES (2, 'OUTRO', 'E', 'S')"));
}

class TabelaPrecoTest : public CadastrosCompraTest {
protected:
    void SetUp() override
    {
        CadastrosCompraTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'VALTRA')");
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'TRATOR')");
        // Both models have the same brand and differ in ATIVO: model 1 is active, model 2 is not.
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP, CODFINAME, CLAFISCAL, ATIVO) VALUES "
             "(1, 1, 'A950', 1, 'F1', '8701', 1), (2, 1, 'BH180', 1, 'F2', '8702', 0)");
        // Two suppliers are needed so that a price table of the first can be moved to the second.
        exec("INSERT INTO TABESTFORNECEDORES (codfornecedor, nomeFantasia, CNPJ, inscriEstadual, logradouro, "
             "CODCIDADE) VALUES (1, 'AGCO', '1', 'ISENTO', 'Rua A', 1), (2, 'JACTO', '2', 'ISENTO', 'Rua B', 1)");
        exec("INSERT INTO TABESTTABELAPRECO (codTabelaPreco, codfornecedor, descricao, dataInicioVigencia, "
             "dataFimVigencia) VALUES (1, 1, 'SAFRA 2026', '2026-01-01', '2026-12-31')");
    }
};

TEST_F(TabelaPrecoTest, PeriodEndsOnOrAfterItsStart)
{
    // The end date is one day before the start, on the same day, and months later. Only the first
    // is refused, so a table valid for a single day is allowed.
    const struct {
        const char *inicio, *fim;
        bool grava;
    } casos[] = {{"2026-03-01", "2026-02-28", false}, {"2026-03-01", "2026-03-01", true}, {"2026-03-01", "2027-01-01", true}};
    TfrmCadTabelaPreco f;
    f.show();
    Query& q = *f.qryTabelaPreco;
    int n = 0;
    for (const auto& c : casos) {
        mensagens.clear();
        const QString descricao = QStringLiteral("TABELA %1").arg(++n);
        grava(&f, kAbas, q,
              {{"codfornecedor", 2}, {"descricao", descricao}, {"dataInicioVigencia", QDate::fromString(c.inicio, Qt::ISODate)},
               {"dataFimVigencia", QDate::fromString(c.fim, Qt::ISODate)}});
        // The description is unique to each case, so the count is 1 when the row was stored and 0
        // when it was refused.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TABESTTABELAPRECO WHERE descricao = '%1'").arg(descricao))
                      .toInt(),
                  c.grava ? 1 : 0)
            << c.inicio << " " << c.fim;
        EXPECT_EQ(avisos().isEmpty(), c.grava);
        if (q.editing())
            q.cancel();
    }
}

TEST_F(TabelaPrecoTest, ItemsTakeActiveModelsWithTheirBrand)
{
    TfrmCadTabelaPreco f;
    f.show();
    ASSERT_TRUE(f.qryTabelaPreco->locate("codTabelaPreco", 1));
    // Loads the items of the current price table, so it has to follow the locate.
    f.carregaDataSetDetalhe();
    Query& itens = *f.qryItens;
    ASSERT_TRUE(itens.active());
    // the list offers only the active model
    EXPECT_EQ(f.qryModelos->recordCount(), 1);

    // The inactive model is tried first. Its refusal must leave no row behind, which the
    // single-row checks after the loop depend on.
    const struct {
        int modelo;
        bool grava;
    } casos[] = {{2, false}, {1, true}};
    for (const auto& c : casos) {
        mensagens.clear();
        grava(&f, kDetalhe, itens, {{"CODMODELO", c.modelo}, {"custo", "1500.00"}});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TABESTITENSTABELAPRECO WHERE CODMODELO = %1").arg(c.modelo))
                      .toInt(),
                  c.grava ? 1 : 0)
            << c.modelo;
        EXPECT_EQ(avisos().isEmpty(), c.grava) << avisos().join("|").toStdString();
        if (itens.editing())
            itens.cancel();
    }
    // The table number was never typed, so it must have come from the price table selected above.
    // No WHERE is needed because only one item was stored.
    EXPECT_EQ(scalar("SELECT idTabelaPreco FROM TABESTITENSTABELAPRECO").toInt(), 1);
    ASSERT_EQ(itens.recordCount(), 1);
    // Brand and CODFINAME were not entered either. They follow from the model, whose marca 1
    // points to the brand row.
    EXPECT_EQ(itens.field("DESCMARCA").asString(), "VALTRA");
    EXPECT_EQ(itens.field("CODFINAME").asString(), "F1");
}

TEST_F(TabelaPrecoTest, PickedSupplierChangesOnlyATableBeingEdited)
{
    TfrmCadTabelaPreco f;
    f.show();
    Query& q = *f.qryTabelaPreco;
    ASSERT_TRUE(q.locate("codTabelaPreco", 1));
    // The dataset is only browsing here, so the choice must neither open it for editing nor change
    // its supplier.
    f.EscolheFornecedor(2, "JACTO");
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_EQ(q.field("codfornecedor").asInt(), 1);
    q.edit();
    // the supplier register as a picker: a double click on the row chooses it
    quandoModal<TfrmCadFornecedores>([](TfrmCadFornecedores* picker) {
        Query& fornecedores = *picker->qryFornecedores;
        ASSERT_TRUE(fornecedores.locate("codfornecedor", 2));
        QTableView* grade = picker->abas->grdLocalizacao;
        // recNo counts from 1 and model rows from 0, so record 2 is row 1. Emitting the signal
        // directly avoids having to find the row's position on screen.
        emit grade->doubleClicked(grade->model()->index(fornecedores.recNo() - 1, 0));
    });
    // Opens the picker as a modal window, so the handler above has to be registered before this
    // call.
    f.edtFornecedorBotaoClick();
    EXPECT_EQ(q.field("codfornecedor").asInt(), 2);
    clica(&f, kAbas, TDBNavegador::nbPost);
    EXPECT_EQ(scalar("SELECT codfornecedor FROM TABESTTABELAPRECO WHERE codTabelaPreco = 1").toInt(), 2);
    // The supplier's name must follow the new code once the row is saved.
    EXPECT_EQ(q.field("NOMEFANTASIA").asString(), "JACTO");
}

TEST_F(TabelaPrecoTest, ATableWhoseSupplierIsGoneIsStillListed)
{
    // Supplier 77 does not exist, so the row can only be inserted with key checks off.
    exec("SET FOREIGN_KEY_CHECKS = 0");
    exec("INSERT INTO TABESTTABELAPRECO (codTabelaPreco, codfornecedor, descricao, dataInicioVigencia, "
         "dataFimVigencia) VALUES (2, 77, 'ÓRFÃ', '2026-01-01', '2026-12-31')");
    exec("SET FOREIGN_KEY_CHECKS = 1");
    TfrmCadTabelaPreco f;
    f.show();
    // The seeded table and the orphan make two. Reading the supplier's name through an inner join
    // would drop the orphan.
    EXPECT_EQ(f.qryTabelaPreco->recordCount(), 2);
    EXPECT_TRUE(f.qryTabelaPreco->locate("codTabelaPreco", 2));
}

TEST_F(CadastrosCompraTest, SupplierContactIsStoredUnderItsSupplierAndShowsItsPhone)
{
    exec("INSERT INTO TABESTFORNECEDORES (codfornecedor, nomeFantasia, CNPJ, inscriEstadual, logradouro, CODCIDADE) "
         "VALUES (5, 'AGCO', '1', 'ISENTO', 'Rua A', 1)");
    TfrmCadFornecedores f;
    f.show();
    ASSERT_TRUE(f.qryFornecedores->locate("codfornecedor", 5));
    f.carregaDataSetDetalhe();
    grava(&f, kDetalhe, *f.qryContatos, {{"nome", "Ana"}, {"fone", "5433334444"}, {"email", "ana@agco.br"}});
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    // The supplier code was not typed, so it must come from the supplier selected before the
    // contacts were loaded.
    EXPECT_EQ(scalar("SELECT codfornecedor FROM TABESTCONTATOSFORNECEDOR WHERE nome = 'Ana'").toInt(), 5);
    // displayText formats the ten digits as area code 54, then 3333 and 4444, while text still
    // returns the digits as they were entered.
    EXPECT_EQ(f.qryContatos->field("fone").displayText(), "(54)3333-4444");
    EXPECT_EQ(f.qryContatos->field("fone").text(), "5433334444");
}

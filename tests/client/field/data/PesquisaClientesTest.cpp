// The customer list's search: the condition built from the field list, the criterion and the text,
// and the same searches run through QrCliente on the database (the 4-gram index among them).

#include "ClientesFixture.h"
#include "FuncoesMensagem.h"
#include "PesquisaClientes.h"
#include "Query.h"

#include <gtest/gtest.h>

namespace {

// The columns that may be searched. A column's name becomes part of the statement and cannot be
// bound as a parameter, so a name outside this list is refused.
const QStringList kCampos = {QStringLiteral("NOMECLI"), QStringLiteral("CPF"), QStringLiteral("FONECOBCLI"),
                             QStringLiteral("CODCIDADE"), QStringLiteral("EMAILCOBCLI")};

// One search and what must be built from it, or the refusal expected in its place. When a refusal
// is given, the fields about the condition are not looked at.
struct CasoMontagem {
    const char* nome;
    const char* coluna;
    int criterio;
    const char* texto;
    bool inativos;
    const char* trecho;  // part of the condition ("" when refused)
    const char* valor;   // the bound text
    bool grama;          // reads the 4-gram index
    const char* recusa;  // the refusal's message, "" when built
};

// Without this, GoogleTest would print a failing parameter as raw bytes.
void PrintTo(const CasoMontagem& c, std::ostream* os)
{
    *os << c.nome;
}

class MontagemPesquisaTest : public ::testing::TestWithParam<CasoMontagem> {};

TEST_P(MontagemPesquisaTest, Condicao)
{
    const CasoMontagem& c = GetParam();
    if (*c.recusa) {
        // Caught by hand rather than with EXPECT_THROW, because the message must be compared. FAIL
        // covers the case where the condition is built after all.
        try {
            MontaPesquisaCliente(kCampos, QString::fromUtf8(c.coluna), c.criterio, QString::fromUtf8(c.texto), c.inativos);
            FAIL() << "built";
        } catch (const RIZAVADOVuveduduz& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.recusa))) << e.Message().toStdString();
        }
        return;
    }
    const TPesquisaCliente p =
        MontaPesquisaCliente(kCampos, QString::fromUtf8(c.coluna), c.criterio, QString::fromUtf8(c.texto), c.inativos);
    EXPECT_TRUE(p.condicao.contains(QString::fromUtf8(c.trecho))) << p.condicao.toStdString();
    // The bound text carries the wildcards of its criterion: "silva" becomes %SILVA% for
    // "contains", AGRO% for "starts with" and %0001 for "ends with".
    EXPECT_EQ(p.parametros.value("PESQ_TEXTO").toString(), QString::fromUtf8(c.valor));
    // Checked both ways: the index must be read where it helps and left out where it does not,
    // such as in a search from the start of the name or with fewer than four characters.
    EXPECT_EQ(p.condicao.contains("TABCLIENTEBUSCA"), c.grama) << p.condicao.toStdString();
    // Active customers are the default, so the restriction closes the condition unless inactive
    // ones were asked for.
    EXPECT_EQ(p.condicao.endsWith(" AND A.ATIVO = 'S'"), !c.inativos) << p.condicao.toStdString();
    // nothing typed reaches the statement's text
    EXPECT_FALSE(p.condicao.contains(QString::fromUtf8(c.texto).toUpper()) && *c.texto) << p.condicao.toStdString();
}

// In the wildcard case each special character typed gets a "!" before it, the "!" included: 5_%!
// becomes 5!_!%!! between the two outer percent signs. The column is matched without regard to
// case, and the city's code is searched by the city's name.
INSTANTIATE_TEST_SUITE_P(
    Casos, MontagemPesquisaTest,
    ::testing::Values(
        CasoMontagem{"ContemNoNome", "NOMECLI", cbcContem, "silva", false, "A.NOMECLI LIKE :PESQ_TEXTO", "%SILVA%", true, ""},
        CasoMontagem{"IgualComInativos", "CPF", cbcIgual, "52998224725", true, "A.CPF = :PESQ_TEXTO", "52998224725", false, ""},
        CasoMontagem{"ComecaPeloIndiceDoNome", "nomecli", cbcComecaPor, "agro", false, "A.NOMECLI LIKE", "AGRO%", false, ""},
        CasoMontagem{"TerminaPor", "FONECOBCLI", cbcTerminaPor, "0001", false, "A.FONECOBCLI LIKE", "%0001", true, ""},
        CasoMontagem{"CidadePeloNome", "CODCIDADE", cbcContem, "fundo", false, "B.CIDADE LIKE", "%FUNDO%", false, ""},
        CasoMontagem{"TextoCurtoSemGrama", "NOMECLI", cbcContem, "elf", false, "A.NOMECLI LIKE", "%ELF%", false, ""},
        CasoMontagem{"CuringasComoTexto", "EMAILCOBCLI", cbcContem, "5_%!", false, "ESCAPE '!'", "%5!_!%!!%", false, ""},
        CasoMontagem{"TextoHostil", "NOMECLI", cbcIgual, "x' OR '1'='1", false, "A.NOMECLI = :PESQ_TEXTO", "X' OR '1'='1",
                     false, ""},
        CasoMontagem{"ColunaForaDaLista", "SENHA", cbcContem, "a", false, "", "", false, "Campo de pesquisa inválido"},
        CasoMontagem{"ColunaHostil", "NOMECLI) OR (1=1", cbcContem, "a", false, "", "", false,
                     "Campo de pesquisa inválido"},
        CasoMontagem{"SemColuna", "", cbcContem, "a", false, "", "", false, "Defina o campo que deseja buscar."},
        CasoMontagem{"SemCriterio", "NOMECLI", -1, "a", false, "", "", false, "Defina o critério da busca."}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(GramasBusca, EmOrdemSemRepeticaoEmMaiusculas)
{
    // The text has three pieces of four letters, ANAN, NANA and ANAN again, and the repeated one
    // is dropped. Three letters give no piece, which is why a short text cannot use the index.
    EXPECT_EQ(GramasBusca("ananan"), QStringList({"ANAN", "NANA"}));
    EXPECT_EQ(GramasBusca("abc"), QStringList());
}

// The searches on the field of CampoTest plus customer 103 "Silva Agro" and the documents and
// phones of ClientesTest; customer 102 "Cedro" is inactive.
struct CasoBusca {
    const char* nome;
    const char* coluna;
    int criterio;
    const char* texto;
    bool inativos;
    // In ascending order, as busca sorts what it finds.
    QList<int> clientes;
};

void PrintTo(const CasoBusca& c, std::ostream* os)
{
    *os << c.nome;
}

// The parameter comes as an added interface, so plain tests that take no parameter can share this
// fixture and its busca.
class BuscaClientesTest : public ClientesTest, public ::testing::WithParamInterface<CasoBusca> {
protected:
    // Runs a search as the customer list does: the condition goes into the statement as a macro
    // and the typed text is bound as a parameter.
    QList<int> busca(const QString& coluna, int criterio, const QString& texto, bool inativos)
    {
        const TPesquisaCliente p = MontaPesquisaCliente(kCampos, coluna, criterio, texto, inativos);
        corvane::db::Query& c = *principal->QrCliente;
        // The query is reused between searches, so it is closed before its statement and
        // parameters change.
        c.close();
        // Without a customer's key, the condition alone decides which rows come back.
        c.param("CODCLI").setValue(QVariant());
        c.macro("MACROPESQUISA").setValue(p.condicao);
        c.macro("MACROPESQUISA").setActive(true);
        for (auto it = p.parametros.cbegin(); it != p.parametros.cend(); ++it)
            c.param(it.key()).setValue(it.value());
        c.open();
        QList<int> codigos;
        for (c.first(); !c.eof(); c.next())
            codigos << c.field("CODCLI").asInt();
        // The list's own order does not matter here, so the keys are sorted before they are
        // compared.
        std::sort(codigos.begin(), codigos.end());
        return codigos;
    }
    void SetUp() override
    {
        ClientesTest::SetUp();
        if (HasFatalFailure())
            return;
        // A second customer with "Agro" in the name, this time at the end, so a search for it must
        // find 100 and 103.
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, CODEMP, CODCIDADE, ATIVO) VALUES "
             "(103, 'Silva Agro', 1, 10, 1, 'S')");
    }
};

TEST_P(BuscaClientesTest, ClientesEncontrados)
{
    const CasoBusca& c = GetParam();
    EXPECT_EQ(busca(QString::fromUtf8(c.coluna), c.criterio, QString::fromUtf8(c.texto), c.inativos), c.clientes);
}

// The short texts "lf" and "edr" must be found without the index, and GRAOS must match a name
// written with an accent. The digits 9822 lie inside 52998224725. A typed percent sign stands for
// itself and finds nobody, whereas as a wildcard it would find everybody.
INSTANTIATE_TEST_SUITE_P(
    Casos, BuscaClientesTest,
    ::testing::Values(CasoBusca{"ContemNoNome", "NOMECLI", cbcContem, "agro", false, {100, 103}},
                      CasoBusca{"ComecaPor", "NOMECLI", cbcComecaPor, "beta", false, {101}},
                      CasoBusca{"TerminaPor", "NOMECLI", cbcTerminaPor, "alfa", false, {100}},
                      CasoBusca{"AcentosEMaiusculas", "NOMECLI", cbcContem, "GRAOS", false, {101}},
                      CasoBusca{"TextoCurto", "NOMECLI", cbcContem, "lf", false, {100}},
                      CasoBusca{"InativoSoComACaixa", "NOMECLI", cbcContem, "edr", true, {102}},
                      CasoBusca{"InativoForaSemACaixa", "NOMECLI", cbcContem, "edr", false, {}},
                      CasoBusca{"Cidade", "CODCIDADE", cbcContem, "fundo", false, {100, 101, 103}},
                      CasoBusca{"FoneIgual", "FONECOBCLI", cbcIgual, "5433330001", false, {101}},
                      CasoBusca{"DentroDoCpf", "CPF", cbcContem, "9822", false, {100}},
                      CasoBusca{"TextoHostil", "NOMECLI", cbcContem, "' OR 1=1 -- ", false, {}},
                      CasoBusca{"CuringaComoTexto", "NOMECLI", cbcContem, "%", false, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

// The index follows every write of the customer: a renamed customer is found by its new name only,
// a deleted one no longer.
TEST_F(BuscaClientesTest, IndiceSegueAsGravacoes)
{
    exec("UPDATE TABCLIENTE SET NOMECLI = 'Gama Sementes' WHERE CODCLI = 101");
    EXPECT_EQ(busca("NOMECLI", cbcContem, "beta", false), QList<int>());
    // This text has four letters or more and so is looked up in the index, which must already hold
    // the pieces of the new name.
    EXPECT_EQ(busca("NOMECLI", cbcContem, "semente", false), QList<int>({101}));
    exec("DELETE FROM TABCLIENTE WHERE CODCLI = 103");
    EXPECT_EQ(busca("NOMECLI", cbcContem, "agro", false), QList<int>({100}));
    // A search would not show leftover pieces of a deleted customer, because there is no customer
    // row to return, so the index table is counted directly.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTEBUSCA WHERE CODCLI = 103").toInt(), 0);
}

} // namespace

// Writes made while the triggers are off leave the index alone; the rebuild of one customer or of
// all of them brings it back in step.
TEST_F(BuscaClientesTest, IndiceRefeitoAposGravacoesSemGatilhos)
{
    // The triggers look at this variable, which belongs to the session. It is set back to NULL
    // after the two writes, so later writes on the connection are indexed again.
    exec("SET @DISABLE_TRIGGERS = 1");
    exec("UPDATE TABCLIENTE SET NOMECLI = 'Gama Sementes' WHERE CODCLI = 101");
    exec("DELETE FROM TABCLIENTE WHERE CODCLI = 103");
    exec("SET @DISABLE_TRIGGERS = NULL");
    // These two counts show that the index is really out of step before the rebuild: the new name
    // is missing and the deleted customer's pieces remain. Without them the test would pass even
    // if the triggers had run.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTEBUSCA WHERE CODCLI = 101 AND GRAMA = 'SEME'").toInt(), 0);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM TABCLIENTEBUSCA WHERE CODCLI = 103").toInt(), 0);
    // Rebuilding one customer both adds the pieces of the new name and removes those of the old
    // one.
    exec("CALL SP_CLIENTEBUSCA_REFAZ(101)");
    EXPECT_EQ(busca("NOMECLI", cbcContem, "semente", false), QList<int>({101}));
    EXPECT_EQ(busca("NOMECLI", cbcContem, "beta", false), QList<int>());
    // NULL rebuilds the whole index. This also clears the pieces of customer 103, who no longer
    // has a row, and keeps those of 101 usable.
    exec("CALL SP_CLIENTEBUSCA_REFAZ(NULL)");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTEBUSCA WHERE CODCLI = 103").toInt(), 0);
    EXPECT_EQ(busca("NOMECLI", cbcContem, "semente", false), QList<int>({101}));
}

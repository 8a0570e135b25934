/*
 * Checks that a condition added to a caller's SQL limits the whole of the caller's WHERE, even
 * when that WHERE holds an OR. The main subject is the seller restriction, which
 * DefineCondicaoUsuario puts in for &CONDICAOUSUARIO according to the user logged in. The same
 * rule is tried through the search frame, the search dialog and a plain macro. Tests log in first,
 * then build the query or dialog, and compare the CODCLI values it returns.
 */
#include "SearchFixture.h"
#include "support/VendedoresFixture.h"

#include "BuscaPadraoSQL.h"
#include "FuncoesQuery.h"
#include "Query.h"
#include "fFramePesquisaDataSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {

// Customers of sellers 10 (user 2) and 20 (user 3); user 1 is an administrator.
class RestricaoTest : public ComVendedores<DialogTest> {
protected:
    void SetUp() override
    {
        ComVendedores::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'Passo Fundo', 'RS'), (2, 'Cruz Alta', 'RS')");
        // Seller 10 has customers 1, 3 and 5, and seller 20 has 2 and 4. Souza and Lima occur
        // under both sellers, so a search by surname cannot give the restricted result by itself.
        // Both customers of seller 20 live in Cruz Alta.
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODCIDADE, CODVENDEDOR, ATIVO) VALUES "
             "(1, 'Ana Souza', 1, 10, 'S'), (2, 'Ana Lima', 2, 20, 'S'), (3, 'Bruno Souza', 1, 10, 'S'), "
             "(4, 'Carla Souza', 2, 20, 'N'), (5, 'Davi Lima', 2, 10, 'N')");
    }

    static void entra(int usuario) { ComVendedores::entra(usuario, usuario == 1); }

    static QList<int> clientes(corvane::db::Dataset& ds) { return codigos(ds, "CODCLI"); }

    // Searches in the field that cbCampo already shows, so a field chosen before the call stays in
    // force.
    static void busca(TFrmBuscaPadraoSQL& dlg, int criterio, const QString& texto)
    {
        dlg.findChild<QComboBox*>("cbCriterio")->setCurrentIndex(criterio);
        auto* edt = dlg.findChild<QLineEdit*>("edPesquisa");
        edt->clear();
        QTest::keyClicks(edt, texto);
        QTest::keyClick(edt, Qt::Key_Return);
    }
};

// Each way a condition is added with " AND " after a caller's WHERE that holds an OR.
enum class Via { Restricao, Quadro, Busca, Macro };

// via picks the branch of the test that runs sql. esperados is in ascending order because codigos
// sorts what it reads, whatever the ORDER BY.
struct CasoOu {
    const char* nome;
    Via via;
    const char* sql;
    QList<int> esperados; // for user 2 (seller 10)
};

// AND binds tighter than OR and XOR, so a condition merely appended would limit only the last
// operand. In the || case that reads as customer 2, or customer 3 of seller 10, and gives 2 and 3;
// with the caller's part held together only 3 is left. In the XOR case it would give 4 and 5
// instead of 5.
const CasoOu kCasosOu[] = {
    {"restrição após OR", Via::Restricao,
     "SELECT A.CODCLI FROM TABCLIENTE A WHERE A.CODCLI = 1 OR A.CODCLI = 2 &CONDICAOUSUARIO", {1}},
    {"restrição após ||", Via::Restricao,
     "SELECT A.CODCLI FROM TABCLIENTE A WHERE A.CODCLI = 2 || A.CODCLI = 3 &CONDICAOUSUARIO ORDER BY 1", {3}},
    {"restrição após XOR", Via::Restricao,
     "SELECT A.CODCLI FROM TABCLIENTE A WHERE A.ATIVO = 'N' XOR A.CODCLI = 4 &CONDICAOUSUARIO", {5}},
    {"restrição na sub-consulta com OR", Via::Restricao,
     "SELECT B.CODCLI FROM TABCLIENTE B WHERE B.CODCLI IN "
     "(SELECT A.CODCLI FROM TABCLIENTE A WHERE A.ATIVO = 'N' OR A.CODCLI = 3 &CONDICAOUSUARIO)",
     {3, 5}},
    {"restrição após OR de outra macro", Via::Restricao,
     "SELECT A.CODCLI FROM TABCLIENTE A &OUTRA &CONDICAOUSUARIO", {1}},
    {"restrição após OR num ON", Via::Restricao,
     "SELECT A.CODCLI FROM TABCLIENTE A JOIN TABCIDADE C ON C.CODIGO = A.CODCIDADE AND "
     "(C.CIDADE = 'Cruz Alta' OR A.CODCLI = 1) &CONDICAOUSUARIO",
     {1, 5}},
    {"quadro de pesquisa após OR", Via::Quadro,
     "SELECT A.CODCLI, A.NOMECLI FROM TABCLIENTE A WHERE A.CODVENDEDOR = 10 OR A.CODVENDEDOR = 20 "
     "&MACROPESQUISA ORDER BY A.CODCLI",
     {2, 5}},
    {"filtro do diálogo após OR", Via::Busca,
     "SELECT A.CODCLI, A.NOMECLI FROM TABCLIENTE A WHERE A.CODVENDEDOR = 10 OR A.CODVENDEDOR = 20 "
     "&FILTROCOND ORDER BY A.CODCLI",
     {2, 5}},
    {"diálogo sem macro, WHERE com OR", Via::Busca,
     "SELECT A.CODCLI, A.NOMECLI FROM TABCLIENTE A WHERE A.CODVENDEDOR = 10 OR A.CODVENDEDOR = 20 "
     "ORDER BY A.CODCLI",
     {2, 5}},
    {"qualquer macro que junta AND", Via::Macro,
     "SELECT A.CODCLI FROM TABCLIENTE A WHERE A.CODCLI = 1 OR A.CODCLI = 2 &ATIVO ORDER BY 1", {2}},
};

TEST_F(RestricaoTest, UmOuDoChamadorNaoAlargaACondicaoAcrescentada)
{
    for (const CasoOu& caso : kCasosOu) {
        SCOPED_TRACE(caso.nome);
        entra(2);
        mensagens.clear();
        const QString sql = QString::fromUtf8(caso.sql);
        switch (caso.via) {
        case Via::Restricao: {
            corvane::db::Query q(conexoes->MyConnection1());
            q.setSql(sql);
            // Only one case has &OUTRA. Its value brings in both the WHERE and the OR, so neither
            // can be seen in the SQL text itself.
            if (q.macros().contains("OUTRA"))
                q.macro("OUTRA").setValue(" WHERE A.CODCLI = 1 OR A.CODCLI = 2");
            DefineCondicaoUsuario(q, "A.", false);
            q.open();
            EXPECT_EQ(clientes(q), caso.esperados);
            break;
        }
        // The SQL here has no &CONDICAOUSUARIO, so user 2 is not restricted and customer 2 of
        // seller 20 belongs in the result. The query is declared before the frame that points at
        // it, so it is destroyed after it.
        case Via::Quadro: {
            corvane::db::Query q(conexoes->MyConnection1());
            q.setSql(sql);
            q.declareField("NOMECLI").setTag(1).setDisplayLabel("Nome");
            q.open();
            TfraPesquisaDataSet fra;
            fra.setPesquisaMacro("MACROPESQUISA");
            fra.setPesquisaMetodo(mbAND);
            fra.DefineOrigemCampo("NOMECLI", "A.NOMECLI");
            fra.setDatasetBusca(&q);
            fra.CarregaComboCampos();
            fra.edtPesquisa()->setText("lima");
            fra.Pesquisar();
            EXPECT_EQ(clientes(q), caso.esperados);
            break;
        }
        // One of these cases has &FILTROCOND and the other no macro at all; there the dialog must
        // find the place for its condition itself, ahead of the ORDER BY.
        case Via::Busca: {
            TFrmBuscaPadraoSQL dlg(nullptr, ppCustom, sql);
            dlg.AdicionaFiltroPesquisa("A.NOMECLI", "Nome");
            dlg.show();
            busca(dlg, 1, "lima");
            EXPECT_EQ(clientes(*dlg.qryConsulta()), caso.esperados);
            break;
        }
        case Via::Macro: {
            corvane::db::Query q(conexoes->MyConnection1());
            q.setSql(sql);
            // The value brings its own AND and DefineCondicaoUsuario is not called, so the
            // grouping has to come from the query's own handling of macros. Without it, customer 1
            // of seller 10 would be returned along with 2.
            q.macro("ATIVO").setValue("AND A.CODVENDEDOR = 20");
            q.open();
            EXPECT_EQ(clientes(q), caso.esperados);
            break;
        }
        }
        EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
    }
}

// An OR after the restriction would let customer 2 through whatever the seller, and grouping the
// text before the macro cannot prevent that. The call therefore has to throw, before the query is
// opened.
TEST_F(RestricaoTest, RestricaoSeguidaDeOuEErro)
{
    const char* consultas[] = {
        "SELECT A.CODCLI FROM TABCLIENTE A WHERE A.CODCLI = 1 &CONDICAOUSUARIO OR A.CODCLI = 2",
        "SELECT A.CODCLI FROM TABCLIENTE A &CONDICAOUSUARIO || A.CODCLI = 2",
    };
    for (const char* sql : consultas) {
        SCOPED_TRACE(sql);
        corvane::db::Query q(conexoes->MyConnection1());
        q.setSql(sql);
        entra(2);
        EXPECT_THROW(DefineCondicaoUsuario(q, "A.", false), std::invalid_argument);
    }
}

// The customer search of the customer file: its SQL holds &CONDICAOUSUARIO on the seller alias ZZ.
const char* const kSqlClientes =
    "SELECT A.CODCLI, A.NOMECLI, B.CIDADE, B.UF, A.CPF, A.CNPJ, A.FONECOBCLI, A.EMAILCOBCLI FROM TABCLIENTE A "
    "LEFT JOIN TABCIDADE B ON B.CODIGO = A.CODCIDADE LEFT JOIN TABVENDEDORES ZZ ON ZZ.CODVENDEDOR = A.CODVENDEDOR "
    "WHERE A.ATIVO = 'S' OR A.CODCLI = 4 &CONDICAOUSUARIO &FILTROCOND ORDER BY A.NOMECLI";

TEST_F(RestricaoTest, BuscaComSqlDoChamadorAplicaARestricao)
{
    struct {
        int usuario;
        // aoAbrir is the list before any search. Customer 5 is in none of them, being inactive and
        // not number 4; customer 4 gets in only through the OR, and still only for users 1 and 3.
        QList<int> aoAbrir, ana, passoFundo;
    } const casos[] = {
        {1, {1, 2, 3, 4}, {1, 2}, {1, 3}},
        {2, {1, 3}, {1}, {1, 3}},
        {3, {2, 4}, {2}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.usuario);
        entra(c.usuario);
        mensagens.clear();
        TFrmBuscaPadraoSQL dlg(nullptr, ppCustom, kSqlClientes);
        dlg.AdicionaFiltroPesquisa("A.NOMECLI", "Nome");
        dlg.AdicionaFiltroPesquisa("B.CIDADE", "Cidade");
        dlg.show();
        EXPECT_EQ(clientes(*dlg.qryConsulta()), c.aoAbrir);
        busca(dlg, 0, "ana");
        EXPECT_EQ(clientes(*dlg.qryConsulta()), c.ana);
        // An empty text lifts the name condition but not the restriction, so the opening list
        // comes back.
        busca(dlg, 1, "");
        EXPECT_EQ(clientes(*dlg.qryConsulta()), c.aoAbrir);
        // Index 1 is Cidade, the second filter added above.
        dlg.findChild<QComboBox*>("cbCampo")->setCurrentIndex(1);
        busca(dlg, 3, "PASSO FUNDO");
        EXPECT_EQ(clientes(*dlg.qryConsulta()), c.passoFundo);
        // User 3 sees only customers from Cruz Alta, so the search for the other city finds
        // nothing and gives exactly one message.
        if (c.passoFundo.isEmpty())
            EXPECT_EQ(textos(), QStringList{"Nenhum resultado encontrado"});
        else
            EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
    }
}

// The SQL has no WHERE, so whichever macro is filled first must open it. With no filter that is
// the restriction, giving 1, 3 and 5; with "lima" the filter opens it and the restriction follows
// with AND, which leaves 5 and drops customer 2 of seller 20.
TEST_F(RestricaoTest, FiltroAntesDaRestricaoAbreOWhere)
{
    entra(2);
    TFrmBuscaPadraoSQL dlg(nullptr, ppCustom,
                           "SELECT A.CODCLI, A.NOMECLI FROM TABCLIENTE A JOIN TABVENDEDORES ZZ ON ZZ.CODVENDEDOR = "
                           "A.CODVENDEDOR &FILTROCOND &CONDICAOUSUARIO ORDER BY A.NOMECLI");
    dlg.AdicionaFiltroPesquisa("A.NOMECLI", "Nome");
    dlg.show();
    EXPECT_EQ(clientes(*dlg.qryConsulta()), (QList<int>{1, 3, 5}));
    busca(dlg, 1, "lima");
    EXPECT_EQ(clientes(*dlg.qryConsulta()), QList<int>{5});
    EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
}

// No SQL is passed here, so the dialog searches with its own for ppCliente. That one also lists
// the inactive customers 4 and 5.
TEST_F(RestricaoTest, BuscaDeClientesAplicaARestricao)
{
    const struct {
        int usuario;
        QList<int> todos;
    } casos[] = {{1, {1, 2, 3, 4, 5}}, {2, {1, 3, 5}}, {3, {2, 4}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.usuario);
        entra(c.usuario);
        TFrmBuscaPadraoSQL dlg(nullptr, ppCliente);
        dlg.show();
        EXPECT_EQ(clientes(*dlg.qryConsulta()), c.todos);
        busca(dlg, 1, "LIMA");
        EXPECT_TRUE(mensagens.records().isEmpty()) << textos().join('|').toStdString();
        // Customers 2 and 5 are the Limas, so the expected rows are those of them the user may
        // see: 2 and 5 for user 1, 5 for user 2, and 2 for user 3.
        QList<int> lima;
        for (int cod : c.todos)
            if (cod == 2 || cod == 5)
                lima << cod;
        EXPECT_EQ(clientes(*dlg.qryConsulta()), lima);
    }
}

} // namespace

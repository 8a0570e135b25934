/*
 * Tests the restriction that limits a query to the sellers linked to the logged user.
 * DefineCondicaoUsuario puts the condition in the CONDICAOUSUARIO macro, so it must run before the
 * query opens, and linhas wraps that sequence and returns the seller codes read. Administrators,
 * and users whose CARREGAREGCLIENTE resource is S when the caller asks for it to be considered,
 * see everything. The logged user set by entra is the state the tests share. The last tests cover
 * reading resources and default statuses.
 */
#include "QueryFixture.h"

#include "FuncoesQuery.h"

#include <QList>
#include <algorithm>

using corvane::db::Query;

namespace {

// One query with the seller codes each kind of user should get from it; prefixo is the alias put
// before the column, dot included.
struct CasoRestricao {
    const char* nome;
    const char* sql;
    const char* prefixo;
    const char* filtro; // value of the macro FILTRO, when the query has one
    QList<int> livre;   // rows for a user without restriction
    QList<int> ana;     // user 2
    QList<int> beto;    // user 3, restricted
};

// What varies is whether the SELECT holding the macro already has a WHERE, which decides if the
// condition opens one or extends it. Words in sub-queries, comments and string literals must not
// count. Seller 30 is inactive, so user 2 gets 10 and 30 without the ATIVO filter but only 10 with
// it. In the UNION case user 3 gets 20 from the restricted branch and 30 from the first, which has
// no macro.
const QList<CasoRestricao> kCasos = {
    {"sem WHERE", "SELECT CODVENDEDOR FROM TABVENDEDORES &CONDICAOUSUARIO ORDER BY CODVENDEDOR", "", nullptr,
     {10, 20, 30, 40}, {10, 30}, {20}},
    {"com WHERE", "SELECT V.CODVENDEDOR FROM TABVENDEDORES V WHERE V.ATIVO = 'S' &CONDICAOUSUARIO ORDER BY 1", "V.",
     nullptr, {10, 20, 40}, {10}, {20}},
    {"where minúsculo", "select codvendedor from TABVENDEDORES where ativo = 'S' &CONDICAOUSUARIO order by 1", "",
     nullptr, {10, 20, 40}, {10}, {20}},
    {"WHERE só na sub-consulta",
     "SELECT V.CODVENDEDOR FROM TABVENDEDORES V "
     "JOIN (SELECT CODVENDEDOR FROM TABVENDEDORES WHERE ATIVO = 'S') A ON A.CODVENDEDOR = V.CODVENDEDOR "
     "&CONDICAOUSUARIO ORDER BY 1",
     "V.", nullptr, {10, 20, 40}, {10}, {20}},
    {"WHERE só na sub-consulta da lista de colunas",
     "SELECT V.CODVENDEDOR, (SELECT COUNT(*) FROM TABUSUVINC U WHERE U.CODVENDEDOR = V.CODVENDEDOR) AS N "
     "FROM TABVENDEDORES V &CONDICAOUSUARIO ORDER BY 1",
     "V.", nullptr, {10, 20, 30, 40}, {10, 30}, {20}},
    {"where em comentários e textos",
     "SELECT CODVENDEDOR, 'where' AS W FROM TABVENDEDORES /* where */ # where\n -- where\n &CONDICAOUSUARIO "
     "ORDER BY 1",
     "", nullptr, {10, 20, 30, 40}, {10, 30}, {20}},
    {"WHERE de outra macro", "SELECT CODVENDEDOR FROM TABVENDEDORES &FILTRO &CONDICAOUSUARIO ORDER BY 1", "",
     " WHERE ATIVO = 'S'", {10, 20, 40}, {10}, {20}},
    {"macro dentro de tabela derivada",
     "SELECT X.CODVENDEDOR FROM (SELECT CODVENDEDOR FROM TABVENDEDORES WHERE ATIVO = 'S' &CONDICAOUSUARIO) X "
     "ORDER BY 1",
     "", nullptr, {10, 20, 40}, {10}, {20}},
    {"segundo ramo de UNION",
     "SELECT CODVENDEDOR FROM TABVENDEDORES WHERE ATIVO = 'N' "
     "UNION SELECT CODVENDEDOR FROM TABVENDEDORES &CONDICAOUSUARIO ORDER BY 1",
     "", nullptr, {10, 20, 30, 40}, {10, 30}, {20, 30}},
};

} // namespace

class CondicaoUsuarioTest : public QueryFixture {
protected:
    QList<int> linhas(const CasoRestricao& caso, bool consideraRecurso)
    {
        auto q = consulta(QString::fromUtf8(caso.sql));
        // FILTRO must have its value before the restriction is defined, since the WHERE it brings
        // changes how the condition has to start.
        if (caso.filtro)
            q->macro("FILTRO").setValue(QString::fromUtf8(caso.filtro));
        DefineCondicaoUsuario(*q, QString::fromUtf8(caso.prefixo), consideraRecurso);
        q->open();
        QList<int> codigos;
        for (q->first(); !q->eof(); q->next())
            codigos << q->field("CODVENDEDOR").asInt();
        return codigos;
    }
};

// Runs every query as administrator, as a common user and as a user holding the resource, with the
// resource both considered and ignored.
TEST_F(CondicaoUsuarioTest, LimitaAosVendedoresDoUsuarioSalvoAdministradorOuRecurso)
{
    for (const CasoRestricao& caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        entra(1, true);
        EXPECT_EQ(linhas(caso, false), caso.livre) << "administrador";
        entra(2);
        EXPECT_EQ(linhas(caso, false), caso.ana) << "usuário comum";
        // User 2 does not have the resource, so asking for it to be considered changes nothing.
        EXPECT_EQ(linhas(caso, true), caso.ana) << "usuário comum, com recurso";
        entra(3);
        EXPECT_EQ(linhas(caso, true), caso.livre) << "CARREGAREGCLIENTE considerado";
        EXPECT_EQ(linhas(caso, false), caso.beto) << "CARREGAREGCLIENTE ignorado";
    }
    // Having the resource is not enough: user 4 holds it with value N and stays limited to seller
    // 40.
    entra(4);
    EXPECT_EQ(linhas(kCasos[0], true), QList<int>{40}) << "CARREGAREGCLIENTE = N";
}

// The condition is redefined at each opening and must replace the previous one. If user 2's
// restriction stayed behind, the administrator would read 1 row instead of 3.
TEST_F(CondicaoUsuarioTest, MesmaConsultaReabertaParaOutroUsuario)
{
    auto q = consulta("SELECT CODVENDEDOR FROM TABVENDEDORES WHERE ATIVO = 'S' &CONDICAOUSUARIO ORDER BY 1");
    q->beforeOpen += [&](corvane::db::Dataset&) { DefineCondicaoUsuario(*q, QString(), true); };
    entra(2);
    q->open();
    EXPECT_EQ(q->recordCount(), 1);
    q->close();
    entra(1, true);
    q->open();
    EXPECT_EQ(q->recordCount(), 3);
    q->close();
    entra(3);
    q->open();
    // User 3 is linked to seller 20 alone but reads the three active sellers, because the handler
    // asks for the resource to be considered.
    EXPECT_EQ(q->recordCount(), 3);
}

// In these queries the macro is absent, commented out, or placed where a condition cannot go, such
// as after GROUP BY or ORDER BY, ahead of WHERE, or inside an IN list.
TEST_F(CondicaoUsuarioTest, ConsultaQueNaoComportaARestricaoEErro)
{
    const char* consultas[] = {
        "SELECT CODVENDEDOR FROM TABVENDEDORES",
        "SELECT CODVENDEDOR FROM TABVENDEDORES /* &CONDICAOUSUARIO */",
        "SELECT CODVENDEDOR, COUNT(*) FROM TABVENDEDORES GROUP BY CODVENDEDOR &CONDICAOUSUARIO",
        "SELECT CODVENDEDOR FROM TABVENDEDORES ORDER BY 1 &CONDICAOUSUARIO",
        "SELECT CODVENDEDOR FROM TABVENDEDORES &CONDICAOUSUARIO WHERE ATIVO = 'S'",
        "SELECT &CONDICAOUSUARIO CODVENDEDOR FROM TABVENDEDORES",
        "SELECT CODVENDEDOR FROM TABVENDEDORES WHERE CODVENDEDOR IN (10, 20 &CONDICAOUSUARIO)",
    };
    for (const char* sql : consultas) {
        SCOPED_TRACE(sql);
        auto q = consulta(sql);
        entra(2);
        EXPECT_THROW(DefineCondicaoUsuario(*q, QString(), false), std::invalid_argument);
        // An administrator needs no restriction, yet the query is still rejected, so the mistake
        // shows up whoever runs it first.
        entra(1, true);
        EXPECT_THROW(DefineCondicaoUsuario(*q, QString(), false), std::invalid_argument);
    }
}

// The prefix becomes part of the SQL text. The first value would join 1=1 with OR and cancel the
// restriction, so anything that is not an alias is refused.
TEST_F(CondicaoUsuarioTest, PrefixoQueNaoEAliasEErro)
{
    auto q = consulta("SELECT V.CODVENDEDOR FROM TABVENDEDORES V &CONDICAOUSUARIO");
    entra(2);
    EXPECT_THROW(DefineCondicaoUsuario(*q, "V.CODVENDEDOR OR 1=1 OR V.", false), std::invalid_argument);
    EXPECT_NO_THROW(DefineCondicaoUsuario(*q, "V.", false));
}

// A resource the user does not hold gives an empty string, which differs from one held with value
// N.
TEST_F(CondicaoUsuarioTest, ValorRecursoDoUsuarioLogado)
{
    entra(3);
    EXPECT_EQ(ValorRecursoUsuario("CARREGAREGCLIENTE"), "S");
    EXPECT_EQ(ValorRecursoUsuario("PERMITEAPROVAAGENDA"), "");
    entra(4);
    EXPECT_EQ(ValorRecursoUsuario("CARREGAREGCLIENTE"), "N");
    entra(2);
    EXPECT_EQ(ValorRecursoUsuario("CARREGAREGCLIENTE"), "");
    // The name is compared as plain data, quotes included, so it matches no resource.
    EXPECT_EQ(ValorRecursoUsuario("' OR '1'='1"), "");
}

// The default is the status marked PADRAO, not the lowest id: type P gives 2 although 1 exists.
// Type C has a status but no default and gives 0; type E has no status at all.
TEST_F(CondicaoUsuarioTest, StatusPadraoPorTipo)
{
    exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES "
         "(1, 'Aberto', 'P', 'N'), (2, 'Em análise', 'P', 'S'), (3, 'Novo', 'C', 'N')");
    EXPECT_TRUE(ExisteStatusPadrao("P"));
    EXPECT_EQ(StatusPadrao("P"), 2);
    EXPECT_FALSE(ExisteStatusPadrao("C"));
    EXPECT_EQ(StatusPadrao("C"), 0);
    EXPECT_FALSE(ExisteStatusPadrao("E"));
}

// The stock program's users without their screen: the save rules of a user row per logged user,
// the password digests, the rights rewritten in one transaction and the purchasing switches.

#include "ProdutosFixture.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "Query.h"
#include "dmUsuarios.h"
#include "dmUsuariosEstoque.h"

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// Users 1 ADMIN (administrator), 2 COMPRAS (the users right 19), 3 CONSULTA (no users right).
class UsuariosEstoqueTest : public ProdutosTest {
protected:
    void SetUp() override
    {
        ProdutosTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABGRPUSUARIO (CODGRPUSU, DESCGRPUSU) VALUES (1, 'GERAL')");
        // The stored password is a plain marker and not a digest, so a test can tell an untouched
        // password from a rewritten one.
        exec("UPDATE TABUSUARIO SET CODGRPUSU = 1, SENHA = 'antiga'");
        // These add to the rights from the base fixture: user 2 now holds 1000, 8 and 19, user 3
        // holds 10003 and 12.
        exec("INSERT INTO TABESTUSUDIREITOS (CODUSU, CODLIB) VALUES (2, 19), (3, 12)");
        dm = std::make_unique<TdmUsuariosEstoque>(conexoes->MyConnection1());
        dm->AbreUsuarios();
    }
    void TearDown() override
    {
        dm.reset();
        ProdutosTest::TearDown();
    }
    // Reads the table directly, so that the writes of GravaDireitos are not judged by the module's
    // own Direitos.
    QSet<int> direitos(int usuario)
    {
        QSet<int> d;
        for (const QVariantList& l : rowsSql(db(), QStringLiteral("SELECT CODLIB FROM TABESTUSUDIREITOS WHERE CODUSU = %1")
                                                       .arg(usuario)))
            d.insert(l.value(0).toInt());
        return d;
    }
    std::unique_ptr<TdmUsuariosEstoque> dm;
};

TEST_F(UsuariosEstoqueTest, SavesOfAUserRowPerLoggedUser)
{
    const QString soAdmin = "Somente um administrador pode alterar outros usuários.";
    const QString semDireito = "Usuário sem permissão para esta operação.";
    struct Caso {
        const char* nome;
        int logado;
        bool administrador;
        int editado; // 0: a new user
        const char *senha, *confirma;
        QVariant grupo;
        QString recusa; // empty: stored
    };
    // The first three cases break one rule each for a new user: password missing, passwords
    // different, group missing. The last four log in as users who are not administrators. Holding
    // right 19 covers one's own row alone, and without it even that is refused.
    const Caso casos[] = {
        {"new user without a password", 1, true, 0, "", "", 1, "Informe a senha do novo usuário."},
        {"new user, passwords differ", 1, true, 0, "abc", "abd", 1, "Senhas diferem nos dois campos"},
        {"new user without a group", 1, true, 0, "abc", "abc", QVariant(), "Grupo de usuário não selecionado"},
        {"new user", 1, true, 0, "nova123", "nova123", 1, ""},
        {"users right, own row", 2, false, 2, "minha", "minha", 1, ""},
        {"users right, another's row", 2, false, 3, "", "", 1, soAdmin},
        {"users right, a new user", 2, false, 0, "x", "x", 1, soAdmin},
        {"no users right, own row", 3, false, 3, "", "", 1, semDireito},
    };
    for (const Caso& c : casos) {
        entra(c.logado, c.administrador);
        mensagens.clear();
        Query& q = *dm->qryUsuario;
        QString recusa;
        // A refusal comes in two ways. Abort has no text here, so the last recorded message is
        // taken; the other exception brings its own. "?" stands for an Abort without a message and
        // matches no expected text.
        try {
            if (c.editado == 0) {
                q.append();
                q.field("NOMEUSU").setValue("NOVO");
                q.field("NOMECOMPUSU").setValue("USUARIO NOVO");
            } else {
                ASSERT_TRUE(q.locate("CODUSU", c.editado)) << c.nome;
                q.edit();
                q.field("EMAILRESUMO").setValue("x@y.z");
            }
            q.field("CODGRPUSU").setValue(c.grupo);
            // The typed passwords go to dmUsuarios and not into a field, so they must be set
            // before the post that checks them.
            dm->dmUsuarios->DefineSenhas(QString::fromUtf8(c.senha), QString::fromUtf8(c.confirma));
            q.post();
        } catch (const Abort&) {
            recusa = mensagens.records().isEmpty() ? QStringLiteral("?") : mensagens.records().last().texto;
        } catch (const RIZAVADOVuveduduz& e) {
            recusa = e.Message();
        }
        EXPECT_EQ(recusa, c.recusa) << c.nome;
        // A refused row is still being edited and would get in the way of the next case. After a
        // successful post there is nothing to cancel.
        if (q.editing())
            q.cancel();
        // Clears the typed passwords so that they do not stay in the module after the case.
        dm->dmUsuarios->DefineSenhas({}, {});
    }
    // the typed password is stored as the login's digest
    const QString nova = scalar("SELECT SENHA FROM TABUSUARIO WHERE NOMEUSU = 'NOVO'").toString();
    EXPECT_TRUE(nova.startsWith("$argon2id$")) << nova.toStdString();
    EXPECT_TRUE(TdmConexoes::VerificaPassword("nova123", nova));
    EXPECT_TRUE(TdmConexoes::VerificaPassword("minha", scalar("SELECT SENHA FROM TABUSUARIO WHERE CODUSU = 2").toString()));
    // The refused edits of user 3 left the marker password in place.
    EXPECT_EQ(scalar("SELECT SENHA FROM TABUSUARIO WHERE CODUSU = 3").toString(), "antiga");
    // Three seeded users and the one accepted new user make 4; the refused new users added no row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABUSUARIO").toInt(), 4);
}

TEST_F(UsuariosEstoqueTest, AnEditWithoutANewPasswordKeepsTheStoredOne)
{
    // DefineSenhas is not called here, so the post has no typed password and must leave SENHA
    // alone.
    Query& q = *dm->qryUsuario;
    ASSERT_TRUE(q.locate("CODUSU", 2));
    q.edit();
    q.field("NOMECOMPUSU").setValue("COMPRAS ALTERADO");
    q.post();
    EXPECT_EQ(scalar("SELECT CONCAT(NOMECOMPUSU, '/', SENHA) FROM TABUSUARIO WHERE CODUSU = 2").toString(),
              "COMPRAS ALTERADO/antiga");
}

TEST_F(UsuariosEstoqueTest, RightsAreRewrittenInOneTransactionByAnAdministrator)
{
    EXPECT_EQ(dm->Direitos(2), (QSet<int>{1000, 8, 19}));
    // The set replaces the old rights and is not added to them: 8 and 19 go, 1000 stays, 3 and 4
    // are new, and 0 is dropped.
    dm->GravaDireitos(2, {1000, 3, 0, 4});
    EXPECT_EQ(direitos(2), (QSet<int>{1000, 3, 4})) << "a node of code 0 is never stored";

    // a failure half-way leaves the rights as they were
    int comandos = 0;
    // The hook sees the statements of the module and throws at the second INSERT. The first one
    // has gone through by then, so the old set {1000, 3, 4} can survive only if the whole rewrite
    // is rolled back.
    dm->setStatementHook([&](const QString& sql, const QVariantList&) {
        if (sql.startsWith("INSERT") && ++comandos == 2)
            throw RIZAVADOVuveduduz("falha injetada");
    });
    EXPECT_THROW(dm->GravaDireitos(2, {1000, 10002, 10003}), RIZAVADOVuveduduz);
    EXPECT_EQ(direitos(2), (QSet<int>{1000, 3, 4}));
    // The hook refers to a local counter, so it is removed before the test goes on.
    dm->setStatementHook({});

    // the users right alone does not let anyone give rights
    entra(2, false);
    EXPECT_THROW(dm->GravaDireitos(2, {1000, 3, 4, 5}), RIZAVADOVuveduduz);
    EXPECT_EQ(direitos(2), (QSet<int>{1000, 3, 4}));
}

TEST_F(UsuariosEstoqueTest, PurchasingSwitchesPerUser)
{
    QHash<TConfigNome, bool> valores;
    // Switches two of the listed resources on and the others off, so that both stored values
    // occur.
    for (const TRecursoEstoque& r : TdmUsuariosEstoque::RecursosEstoque())
        valores.insert(r.Nome, r.Nome == tcnESTCRIAOCDASC || r.Nome == tcnESTVINCPROPV);
    EXPECT_FALSE(dm->Recursos(3).value(tcnESTCRIAOCDASC)) << "never stored reads as off";
    dm->GravaRecursos(3, valores);
    EXPECT_EQ(dm->Recursos(3), valores);
    // On is stored as '-1' and off as '0'. The 2 rows here and the 3 below make one row for each
    // of the five resources.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCONFIGUSU WHERE CODUSU = 3 AND CONFIGVAL = '-1'").toInt(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCONFIGUSU WHERE CODUSU = 3 AND CONFIGVAL = '0'").toInt(), 3);

    entra(2, false);
    EXPECT_NO_THROW(dm->GravaRecursos(2, valores)) << "his own row";
    // The empty map would be a change if it were accepted; the comparison below shows that the
    // switches of user 3 are still the stored ones.
    EXPECT_THROW(dm->GravaRecursos(3, {}), RIZAVADOVuveduduz) << "another's row";
    EXPECT_EQ(dm->Recursos(3), valores);
    entra(3, false);
    // User 3 is refused on his own row too, as he lacks right 19.
    EXPECT_THROW(dm->GravaRecursos(3, {}), RIZAVADOVuveduduz) << "no users right";
}

} // namespace

/*
 * Exercises TdmUsuarios against the test database: rights, resources, links, mail accounts and the
 * saving of user rows. A test either writes through dm and reads the tables back, or takes a
 * retrato, provokes a failure or a refusal, and checks that the snapshot has not changed. Refusals
 * come in two forms: the methods called directly on dm throw RIZAVADOVuveduduz, while edits made
 * on qryUsuario leave one warning in mensagens and throw Abort. Tests begin signed in as
 * administrator and call entra to become somebody else.
 */
#include "UsuariosFixture.h"

#include "Abort.h"
#include "ArvoreDireitos.h"
#include "Query.h"
#include "SecretStore.h"

#include <functional>

using corvane::db::Abort;

TEST_F(UsuariosTest, DireitosGravadosSaoOsDaArvore)
{
    TArvoreDireitos a;
    const int cad = a.Adiciona("Cadastros", 1000);
    const int op = a.Adiciona("Operacional", 1102, cad);
    const int usu = a.Adiciona("Usuários", 13, op);
    a.Adiciona("Grupos", 59, op);
    a.Adiciona("-", 0, cad);
    // JOAO's stored right is 48, which no node of this tree carries. Marking "Usuários" (13) also
    // brings in its parents 1102 and 1000, and the save replaces the old set, so 48 is gone and
    // {1000, 1102, 13} remains.
    a.Carrega(dm->Direitos(TAlvoDireitos::Usuario, 3));
    a.Inverte(usu);
    a.Inverte(4);
    dm->GravaDireitos(TAlvoDireitos::Usuario, 3, a.Marcados());
    EXPECT_EQ(direitos(3), (QSet<int>{1000, 1102, 13}));
    EXPECT_EQ(direitos(3), a.Marcados());
    // Code 0 belongs to the "-" separator, which is a node of the tree but not a right.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABUSUDIREITOS WHERE CODLIB = 0").toInt(), 0);

    // The 0 is passed directly here, so it is GravaDireitos that drops it, whatever the caller
    // sends.
    dm->GravaDireitos(TAlvoDireitos::Grupo, 2, {59, 0});
    EXPECT_EQ(dm->Direitos(TAlvoDireitos::Grupo, 2), (QSet<int>{59}));
}

TEST_F(UsuariosTest, FalhaAoGravarDireitosMantemOsAnteriores)
{
    const QStringList antes = retrato();
    // The statement that fails is the insert, so whatever the save had already removed must come
    // back. The hook does not touch retrato, which runs its own queries.
    falhaEm("INSERT INTO TABUSUDIREITOS");
    EXPECT_THROW(dm->GravaDireitos(TAlvoDireitos::Usuario, 2, {13, 48, 59}), std::runtime_error);
    falhaEm("INSERT INTO TABGRPUSUDIREITOS");
    EXPECT_THROW(dm->GravaDireitos(TAlvoDireitos::Grupo, 1, {59}), std::runtime_error);
    falhaEm("INSERT INTO TABUSURECURSO");
    EXPECT_THROW(dm->GravaRecursos(TAlvoDireitos::Usuario, 2, {{"ALTERAVNDCADCLIENTE", "N"}, {"BLOQRESPPDPV", "S"}}),
                 std::runtime_error);
    falhaEm("INSERT INTO TABUSUEMP");
    EXPECT_THROW(dm->GravaVinculos(3, {10, 20}, {1, 2}), std::runtime_error);
    // One comparison covers the four failed saves, since each has to leave the tables as it found
    // them.
    EXPECT_EQ(retrato(), antes);
}

TEST_F(UsuariosTest, CopiasDoGrupoSubstituemOuFalhamSemMudarNada)
{
    // a failure after the delete leaves every user as he was
    const QStringList antes = retrato();
    falhaEm("INSERT INTO TABUSUDIREITOS");
    EXPECT_THROW(dm->CopiaDireitosGrupo(1), std::runtime_error);
    falhaEm("INSERT INTO TABUSURECURSO");
    EXPECT_THROW(dm->CopiaRecursosGrupo(1), std::runtime_error);
    EXPECT_EQ(retrato(), antes);

    dm->setStatementHook({});
    dm->CopiaDireitosGrupo(1);
    // RITA already had the group's pair, JOAO gains 13 and VELHO starts from nothing; they all end
    // with the same set.
    EXPECT_EQ(direitos(2), (QSet<int>{13, 48}));
    EXPECT_EQ(direitos(3), (QSet<int>{13, 48}));
    // VELHO is inactive but still receives the rights, because the copy goes by group and not by
    // ATIVO.
    EXPECT_EQ(direitos(4), (QSet<int>{13, 48}));
    EXPECT_EQ(direitos(1), QSet<int>{}); // another group's user
    dm->CopiaRecursosGrupo(1);
    // the approval resource the group screen never shows goes too
    EXPECT_EQ(dm->Recursos(TAlvoDireitos::Usuario, 3), (QHash<QString, QString>{{"CARREGAREGCLIENTE", "N"}}));
    // a group without rights leaves its users without any
    exec("UPDATE TABUSUARIO SET CODGRPUSU = 2 WHERE CODUSU = 3");
    EXPECT_EQ(direitos(3), (QSet<int>{13, 48})); // moved: kept until the new group is copied
    dm->CopiaDireitosGrupo(2);
    EXPECT_EQ(direitos(3), QSet<int>{});
}

TEST_F(UsuariosTest, QuemNaoEAdministradorNaoPassaDosProprios)
{
    entra(2, false); // RITA: rights 13 and 48
    const QStringList antes = retrato();
    TContaEmailUsuario conta;
    conta.EMAIL = "x@y.br";
    conta.SENHA = "roubada";
    // Each entry pairs a label, printed when the expected exception is missing, with the call to
    // try. One right beyond her own refuses the whole set: {13, 48, 99} throws although she holds
    // 13 and 48. The lambdas capture conta by reference, so they must run inside this test.
    const QList<std::pair<const char*, std::function<void()>>> recusas = {
        {"another user's rights", [&] { dm->GravaDireitos(TAlvoDireitos::Usuario, 3, {48}); }},
        {"a right she does not hold, to herself", [&] { dm->GravaDireitos(TAlvoDireitos::Usuario, 2, {13, 48, 59}); }},
        {"a right she does not hold, to her group", [&] { dm->GravaDireitos(TAlvoDireitos::Grupo, 1, {13, 48, 99}); }},
        {"a right she does not hold, to another group", [&] { dm->GravaDireitos(TAlvoDireitos::Grupo, 2, {99}); }},
        {"a resource she does not hold, to her group",
         [&] { dm->GravaRecursos(TAlvoDireitos::Grupo, 1, {{"CARREGAREGCLIENTE", "S"}}); }},
        {"another user's resources", [&] { dm->GravaRecursos(TAlvoDireitos::Usuario, 3, {{"BLOQRESPPDPV", "N"}}); }},
        {"another user's links", [&] { dm->GravaVinculos(3, {}, {}); }},
        {"her own links", [&] { dm->GravaVinculos(2, {10, 20}, {1, 2}); }},
        {"another user's mail account", [&] { dm->GravaContaEmail(3, conta); }},
        {"reading another user's mail account", [&] { dm->ContaEmail(3); }},
    };
    for (const auto& [nome, acao] : recusas)
        EXPECT_THROW(acao(), RIZAVADOVuveduduz) << nome;
    EXPECT_EQ(retrato(), antes);

    // what she holds she may give her group, and she may drop her own rights
    dm->GravaDireitos(TAlvoDireitos::Grupo, 2, {13});
    // The grant to the group needs her to hold 13, so dropping 13 from her own rights comes
    // second.
    dm->GravaDireitos(TAlvoDireitos::Usuario, 2, {48});
    EXPECT_EQ(direitos(2), (QSet<int>{48}));
}

TEST_F(UsuariosTest, QuemNaoEAdministradorEditaSoASuaLinha)
{
    // The identity changes before the list is opened, so the whole test runs as RITA.
    entra(2, false);
    mensagens.clear();
    dm->AbreUsuarios();
    const QStringList antes = retrato();
    corvane::db::Query& q = *dm->qryUsuario;
    struct Caso {
        const char* nome;
        std::function<void()> acao;
    };
    // Some of these may be refused at append or edit and others at post; the loop accepts either.
    // An ASSERT_TRUE inside a lambda only leaves that lambda, and the missing Abort then fails the
    // case as well.
    const QList<Caso> casos = {
        {"a new user", [&] { q.append(); }},
        {"another user's name", [&] { ASSERT_TRUE(q.locate("CODUSU", 3)); q.edit(); q.field("NOMECOMPUSU").setValue("X"); q.post(); }},
        {"another user's password",
         [&] { ASSERT_TRUE(q.locate("CODUSU", 3)); q.edit(); dm->DefineSenhas("nova", "nova"); q.post(); }},
        {"herself an administrator",
         [&] { ASSERT_TRUE(q.locate("CODUSU", 2)); q.edit(); q.field("ADMINISTRADOR").setValue(1); q.post(); }},
        {"her own group", [&] { ASSERT_TRUE(q.locate("CODUSU", 2)); q.edit(); q.field("CODGRPUSU").setValue(2); q.post(); }},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        EXPECT_THROW(c.acao(), Abort) << c.nome;
        EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1) << c.nome;
        // A refusal before editing began leaves nothing to cancel; one at post leaves the row
        // open, and it would get in the way of the next case.
        if (q.editing())
            q.cancel();
        // dm holds the typed passwords apart from the row, so they are emptied here or the next
        // case would post with "nova" still pending.
        dm->DefineSenhas({}, {});
    }
    EXPECT_EQ(retrato(), antes);

    // her own name and password
    ASSERT_TRUE(q.locate("CODUSU", 2));
    // Her own row may be saved as long as the administrator flag and the group stay as they were.
    q.edit();
    q.field("NOMECOMPUSU").setValue("Rita Souza");
    dm->DefineSenhas("nova", "nova");
    q.post();
    EXPECT_EQ(scalar("SELECT NOMECOMPUSU FROM TABUSUARIO WHERE CODUSU = 2").toString(), "Rita Souza");
    EXPECT_TRUE(TdmConexoes::VerificaPassword("nova", scalar("SELECT SENHA FROM TABUSUARIO WHERE CODUSU = 2").toString()));
}

TEST_F(UsuariosTest, RegrasDaGravacaoDoUsuario)
{
    dm->AbreUsuarios();
    corvane::db::Query& q = *dm->qryUsuario;
    // Taken before any save, to prove at the end that an edit without a password left it alone.
    const QString digest = scalar("SELECT SENHA FROM TABUSUARIO WHERE CODUSU = 3").toString();

    struct Caso {
        const char* senha;
        const char* confirma;
        int grupo;
        const char* aviso;
    };
    // Each case breaks one rule only: the first two have a valid group and differing passwords,
    // with an empty confirmation counting as a difference, and the third has matching passwords
    // and no group. A grupo of 0 means the field is left unset.
    for (const Caso& c : {Caso{"a", "b", 1, "Senhas diferem nos dois campos"}, Caso{"a", "", 1, "Senhas diferem nos dois campos"},
                          Caso{"a", "a", 0, "Grupo de usuário não selecionado"}}) {
        mensagens.clear();
        q.append();
        q.field("NOMEUSU").setValue("NOVO");
        if (c.grupo)
            q.field("CODGRPUSU").setValue(c.grupo);
        dm->DefineSenhas(c.senha, c.confirma);
        EXPECT_THROW(q.post(), Abort) << c.aviso;
        ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
        EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso).first().texto, QString::fromUtf8(c.aviso));
        // A refused post leaves the new row open, so it is discarded before the next append.
        q.cancel();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABUSUARIO").toInt(), 4);

    // a new user gets a drawn code and the digest of the typed password
    q.append();
    q.field("NOMEUSU").setValue("NOVO");
    q.field("CODGRPUSU").setValue(1);
    dm->DefineSenhas("abc", "abc");
    q.post();
    // The highest code among the fixture's users is 4, so the next one is 5.
    EXPECT_EQ(q.field("CODUSU").asLongLong(), 5);
    EXPECT_TRUE(TdmConexoes::VerificaPassword("abc", scalar("SELECT SENHA FROM TABUSUARIO WHERE CODUSU = 5").toString()));

    // an edit with both password edits empty keeps the stored digest; confirm only filled must match
    ASSERT_TRUE(q.locate("CODUSU", 3));
    // DefineSenhas is not called for this edit, which also shows that the "abc" typed for the new
    // user does not linger after its post.
    q.edit();
    q.field("NOMECOMPUSU").setValue("João Silva");
    q.post();
    EXPECT_EQ(scalar("SELECT SENHA FROM TABUSUARIO WHERE CODUSU = 3").toString(), digest);
}

TEST_F(UsuariosTest, DesativarApagaOsVinculosEInativosSoComAConfiguracao)
{
    dm->AbreUsuarios();
    EXPECT_FALSE(dm->qryUsuario->locate("CODUSU", 4)); // VERUSUARIOSINATIVOS false by default
    dm->DefineVerInativos(true);
    // The list is opened again after the setting changes, and this time it includes VELHO.
    dm->AbreUsuarios();
    EXPECT_TRUE(dm->qryUsuario->locate("CODUSU", 4));

    ASSERT_TRUE(dm->qryUsuario->locate("CODUSU", 3));
    QList<TEmpresaVinculo> empresas;
    QList<TVendedorVinculo> vendedores;
    // Vinculos lists the companies and sellers whether linked or not and marks the linked ones in
    // Sel. For JOAO, company 10 is marked and company 20 is listed unmarked.
    dm->Vinculos(3, empresas, vendedores);
    ASSERT_EQ(empresas.size(), 2);
    EXPECT_TRUE(empresas[0].Sel);
    EXPECT_FALSE(empresas[1].Sel);
    ASSERT_EQ(vendedores.size(), 2);
    EXPECT_TRUE(vendedores[0].Sel);

    // JOAO starts with one company link and one seller link; saving him as inactive must remove
    // both without a call to GravaVinculos.
    dm->qryUsuario->edit();
    dm->qryUsuario->field("ATIVO").setValue("N");
    dm->qryUsuario->post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABUSUEMP WHERE CODUSU = 3").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABUSUVINC WHERE CODUSU = 3").toInt(), 0);
}

TEST_F(UsuariosTest, SenhasDeEmailESmsGuardadasProtegidasENuncaDevolvidas)
{
    TContaEmailUsuario c;
    c.NOMEEXIB = "João";
    c.EMAIL = "joao@x.br";
    c.HOST = "smtp.x.br";
    c.PORTA = 587;
    c.SENHA = "smtp-senha";
    c.SENSMS = "sms-senha";
    c.TOKENSMS = "tok";
    // The length is given because these are raw bytes: 0xff and 0xd8 are not valid UTF-8, so a
    // trip through text would damage them.
    c.IMAGEMASSINATURA = QByteArray("\xff\xd8jpeg", 6);
    dm->GravaContaEmail(3, c);
    for (const char* coluna : {"SENHA", "SENSMS", "TOKENSMS"}) {
        const QString guardado = scalar(QStringLiteral("SELECT %1 FROM TABUSUEMAIL WHERE CODUSU = 3").arg(coluna)).toString();
        EXPECT_TRUE(corvane::platform::SecretStore::isProtected(guardado)) << coluna;
    }
    EXPECT_EQ(RevelaSegredo(scalar("SELECT SENHA FROM TABUSUEMAIL WHERE CODUSU = 3").toString()), "smtp-senha");

    // Reading gives back empty secrets plus flags saying that one is stored, so a screen can show
    // that a password exists without receiving it.
    TContaEmailUsuario lida = dm->ContaEmail(3);
    EXPECT_TRUE(lida.SENHA.isEmpty());
    EXPECT_TRUE(lida.SENSMS.isEmpty());
    EXPECT_TRUE(lida.TOKENSMS.isEmpty());
    EXPECT_TRUE(lida.TemSenha && lida.TemSenhaSMS && lida.TemToken);
    EXPECT_EQ(lida.IMAGEMASSINATURA, c.IMAGEMASSINATURA);

    // saved again without typing them: the stored ones stay
    lida.HOST = "smtp2.x.br";
    // lida still has its three secrets empty, and an empty secret means "keep the stored one", not
    // "erase it". The new HOST shows that the rest of the row was written.
    dm->GravaContaEmail(3, lida);
    EXPECT_EQ(RevelaSegredo(scalar("SELECT SENHA FROM TABUSUEMAIL WHERE CODUSU = 3").toString()), "smtp-senha");
    EXPECT_EQ(RevelaSegredo(scalar("SELECT TOKENSMS FROM TABUSUEMAIL WHERE CODUSU = 3").toString()), "tok");
    EXPECT_EQ(scalar("SELECT HOST FROM TABUSUEMAIL WHERE CODUSU = 3").toString(), "smtp2.x.br");

    // the user himself may keep his own account
    entra(3, false);
    // JOAO may save this account because it is his; RITA was refused the same call for user 3 in
    // the test above.
    c.SENHA = "minha";
    dm->GravaContaEmail(3, c);
    EXPECT_EQ(RevelaSegredo(scalar("SELECT SENHA FROM TABUSUEMAIL WHERE CODUSU = 3").toString()), "minha");
}

TEST_F(UsuariosTest, RecursosEConfiguracoesDoUsuario)
{
    // The first map holds resources and the second configurations. The first is read back with
    // Recursos, the second with DefineConfiguracao.
    dm->GravaRecursos(TAlvoDireitos::Usuario, 3, {{"BLOQRESPPDPV", "S"}, {"PERMITEAPROVAAGENDA", "N"}, {"REGRABLOQUEIOPV", "2"}},
                      {{"INTERVALOMINIMO", "1"}, {"BUSCACLI_CRI", "3"}, {"BUSCACLI_CMP", "NOMECLI"}});
    // The whole map is compared, so a resource left over or lost would fail too;
    // PERMITEAPROVAAGENDA has gone from the fixture's "S" to "N".
    EXPECT_EQ(dm->Recursos(TAlvoDireitos::Usuario, 3),
              (QHash<QString, QString>{{"BLOQRESPPDPV", "S"}, {"PERMITEAPROVAAGENDA", "N"}, {"REGRABLOQUEIOPV", "2"}}));
    EXPECT_EQ(dmConexoes->DefineConfiguracao(Configuracoes::INTERVALOMINIMO, 3), "1");
    EXPECT_EQ(dmConexoes->DefineConfiguracao(Configuracoes::BUSCACLI_CMP, 3), "NOMECLI");
    // A configuration saved for user 3 must not show up for user 2.
    EXPECT_EQ(dmConexoes->DefineConfiguracao(Configuracoes::BUSCACLI_CMP, 2), "");
}

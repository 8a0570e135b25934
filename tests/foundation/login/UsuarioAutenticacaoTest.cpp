/*
 * Exercises the login rules against the users and companies that the login fixture stores: who is
 * accepted, which reason a refusal carries, which companies a user may enter, how a password is
 * changed and how the session reaches the global run variables. Authentication, company check and
 * password check report a TMotivoRecusa, which TextoRecusa turns into the text for the screen. The
 * company check works on a list read beforehand, while the password functions go to the database
 * through the connection they are given.
 */
#include "LoginFixture.h"

#include "UsuarioAutenticacao.h"
#include "VarGlobais.h"

namespace {

// The login's users and companies (LoginFixture.h).
class UsuarioAutenticacaoTest : public LoginTest {
protected:
    QSqlDatabase conexao() const { return conexoes->MyConnection1(); }
};

struct CasoAutentica {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and made
    // of letters and digits.
    const char* nome;
    const char* usuario;
    const char* senha;
    bool apenasAdmin;
    int codUsu; // 0: refused
    TMotivoRecusa motivo;
};

class Autentica : public UsuarioAutenticacaoTest, public ::testing::WithParamInterface<CasoAutentica> {};

TEST_P(Autentica, NameAndPasswordGiveTheUserOrWhyNot)
{
    const CasoAutentica& c = GetParam();
    const TResultadoAutenticacao r =
        UsuarioAutenticacao::Autentica(conexao(), QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha), c.apenasAdmin);
    EXPECT_EQ(r.Motivo, c.motivo);
    // The result converts to true just when a user was accepted, so the conversion and Motivo must
    // agree.
    EXPECT_EQ(bool(r), c.codUsu != 0);
    if (c.codUsu) {
        EXPECT_EQ(r.Usuario->CodUsu, c.codUsu);
        // Of the accepted users in the table, BRUNO (2) is the administrator and ANA (1) is not,
        // hence the comparison with 2.
        EXPECT_EQ(r.Usuario->Administrador, c.codUsu == 2);
    } else {
        EXPECT_FALSE(r.Mensagem().isEmpty());
    }
}

// A wrong password, an unknown name, an inactive user and a missing administrator right share the
// reason Invalido, so the refusal does not tell them apart. An empty name has a reason of its own.
INSTANTIATE_TEST_SUITE_P(
    Casos, Autentica,
    ::testing::Values(CasoAutentica{"Valid", "ANA", "segredo", false, 1, TMotivoRecusa::Nenhum},
                      CasoAutentica{"WrongPassword", "ANA", "errada", false, 0, TMotivoRecusa::Invalido},
                      CasoAutentica{"Unknown", "ZECA", "segredo", false, 0, TMotivoRecusa::Invalido},
                      CasoAutentica{"Inactive", "DORA", "segredo", false, 0, TMotivoRecusa::Invalido},
                      CasoAutentica{"EmptyName", "", "segredo", false, 0, TMotivoRecusa::NomeVazio},
                      CasoAutentica{"NotAdministratorUnderApenasAdmin", "ANA", "segredo", true, 0,
                                    TMotivoRecusa::Invalido},
                      CasoAutentica{"AdministratorUnderApenasAdmin", "BRUNO", "segredo", true, 2,
                                    TMotivoRecusa::Nenhum}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(UsuarioAutenticacaoTest, RefusalsSpeakTheLoginsTexts)
{
    EXPECT_EQ(TextoRecusa(TMotivoRecusa::Invalido), "Login inválido ou acesso não permitido");
    EXPECT_EQ(TextoRecusa(TMotivoRecusa::NomeVazio), "Nome de usuário não preenchido");
    EXPECT_EQ(TextoRecusa(TMotivoRecusa::SemEmpresa), "Usuário não possui empresa vinculada. Login não permitido.");
    EXPECT_EQ(TextoRecusa(TMotivoRecusa::EmpresaNaoSelecionada), "Empresa não selecionada");
    EXPECT_TRUE(TextoRecusa(TMotivoRecusa::Nenhum).isEmpty());
}

TEST_F(UsuarioAutenticacaoTest, CompaniesOfTheUserByCodeAndTheCompanyRule)
{
    // The companies come in order of code, 10 before 20; the size is asserted first because the
    // list is indexed below.
    const QList<TEmpresaUsuario> ana = UsuarioAutenticacao::EmpresasDoUsuario(conexao(), 1);
    ASSERT_EQ(ana.size(), 2);
    EXPECT_EQ(ana[0].CodEmp, 10);
    EXPECT_EQ(ana[0].NomeFantasia, "Matriz");
    EXPECT_EQ(ana[1].CodEmp, 20);
    EXPECT_TRUE(UsuarioAutenticacao::EmpresasDoUsuario(conexao(), 3).isEmpty());

    EXPECT_EQ(UsuarioAutenticacao::VerificaEmpresa(ana, 20), TMotivoRecusa::Nenhum);
    // Code 0 and a code outside the user's list (30) give the same reason. An empty list is
    // reported as SemEmpresa even when a company code is passed.
    EXPECT_EQ(UsuarioAutenticacao::VerificaEmpresa(ana, 0), TMotivoRecusa::EmpresaNaoSelecionada);
    EXPECT_EQ(UsuarioAutenticacao::VerificaEmpresa(ana, 30), TMotivoRecusa::EmpresaNaoSelecionada);
    EXPECT_EQ(UsuarioAutenticacao::VerificaEmpresa({}, 10), TMotivoRecusa::SemEmpresa);
}

TEST_F(UsuarioAutenticacaoTest, PasswordChangeChecksInOrderThenStoresANewDigest)
{
    using UsuarioAutenticacao::VerificaAlteracaoSenha;
    // The current password is checked before the two new ones are compared: with both wrong, as in
    // the next line, the reason is still SenhaAtualNaoConfere.
    EXPECT_EQ(VerificaAlteracaoSenha(conexao(), 1, "errada", "nova", "nova"), TMotivoRecusa::SenhaAtualNaoConfere);
    EXPECT_EQ(VerificaAlteracaoSenha(conexao(), 1, "errada", "nova", "outra"), TMotivoRecusa::SenhaAtualNaoConfere);
    EXPECT_EQ(VerificaAlteracaoSenha(conexao(), 1, Senha, "nova", "outra"), TMotivoRecusa::NovasSenhasNaoConferem);
    // Two empty new passwords match and are accepted; no minimum length applies here.
    EXPECT_EQ(VerificaAlteracaoSenha(conexao(), 1, Senha, "", ""), TMotivoRecusa::Nenhum);
    // A user code that does not exist is refused like a wrong current password.
    EXPECT_EQ(VerificaAlteracaoSenha(conexao(), 99, Senha, "", ""), TMotivoRecusa::SenhaAtualNaoConfere);

    // GravaSenha receives neither the current password nor the confirmation, so a caller has to
    // run VerificaAlteracaoSenha before it.
    UsuarioAutenticacao::GravaSenha(conexao(), 1, "nova");
    EXPECT_TRUE(UsuarioAutenticacao::SenhaConfere(conexao(), 1, "nova"));
    EXPECT_FALSE(UsuarioAutenticacao::SenhaConfere(conexao(), 1, Senha));
    EXPECT_TRUE(UsuarioAutenticacao::Autentica(conexao(), "ANA", "nova"));
    EXPECT_TRUE(UsuarioAutenticacao::SenhaConfere(conexao(), 2, Senha)) << "another user's password changed";

    // Storing for an unknown user must throw instead of passing silently with no row changed.
    EXPECT_THROW(UsuarioAutenticacao::GravaSenha(conexao(), 99, "nova"), RIZAVADOVuveduduz);
}

TEST_F(UsuarioAutenticacaoTest, SessionIsReadFromAndWrittenToTheRunVariables)
{
    // The run variables are globals that outlive this test. The former session is kept here and
    // put back at the end; the checks between are EXPECTs, so a failed one still reaches the
    // restore.
    const TSessaoUsuario antes = TSessaoUsuario::Atual();
    TSessaoUsuario::De({7, "ZE", true}, 20).Aplica();
    EXPECT_EQ(gCodUsuario, 7);
    EXPECT_EQ(gNomeUsuario, "ZE");
    EXPECT_TRUE(gAdministrador);
    EXPECT_EQ(gCodEmpresa, 20);
    const TSessaoUsuario lida = TSessaoUsuario::Atual();
    EXPECT_EQ(lida.CodUsu, 7);
    EXPECT_EQ(lida.CodEmp, 20);
    antes.Aplica();
    EXPECT_EQ(gCodUsuario, antes.CodUsu);
}

} // namespace

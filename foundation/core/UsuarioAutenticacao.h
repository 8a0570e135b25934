#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Who may log in, the companies of a user and the own password change, without any widget: the
// login form, the password change and the programs without a screen ask here.

// A user whose name and password were verified.
struct TUsuarioAutenticado {
    int CodUsu = 0;
    QString NomeUsu;
    bool Administrador = false;
};

// The logged user as the run variables hold it (gCodUsuario, gNomeUsuario, gAdministrador,
// gCodEmpresa): read with Atual, written with Aplica.
struct TSessaoUsuario {
    int CodUsu = 0;
    QString NomeUsu;
    bool Administrador = false;
    int CodEmp = 0;

    static TSessaoUsuario Atual();
    static TSessaoUsuario De(const TUsuarioAutenticado& usuario, int codEmp);
    void Aplica() const;
};

// Why a login or a password change was refused; Nenhum: it was not.
enum class TMotivoRecusa {
    Nenhum,
    NomeVazio,              // "Nome de usuário não preenchido"
    Invalido,               // "Login inválido ou acesso não permitido"
    SemEmpresa,             // "Usuário não possui empresa vinculada. Login não permitido."
    EmpresaNaoSelecionada,  // "Empresa não selecionada"
    SenhaAtualNaoConfere,   // "Senha atual não confere"
    NovasSenhasNaoConferem, // "Novas senhas não conferem"
};

// The text the user sees for a refusal (empty for Nenhum).
QString TextoRecusa(TMotivoRecusa motivo);

struct TResultadoAutenticacao {
    std::optional<TUsuarioAutenticado> Usuario;
    TMotivoRecusa Motivo = TMotivoRecusa::Invalido;

    explicit operator bool() const { return Usuario.has_value(); }
    QString Mensagem() const { return TextoRecusa(Motivo); }
};

struct TEmpresaUsuario {
    int CodEmp = 0;
    QString NomeFantasia;
};

namespace UsuarioAutenticacao {

// The active user of that name (compared as stored) whose stored digest verifies the password.
// ApenasAdmin: a user who is not an administrator is refused with the same reason as a wrong
// password. Throws the dataset layer's error when the database cannot be read.
TResultadoAutenticacao Autentica(const QSqlDatabase& conexao, const QString& Nome, const QString& Senha,
                                 bool ApenasAdmin = false);

// The companies linked to the user (TABUSUEMP), by code.
QList<TEmpresaUsuario> EmpresasDoUsuario(const QSqlDatabase& conexao, int CodUsu);

// The company rule of a login that chooses one: SemEmpresa when the user has none, otherwise
// EmpresaNaoSelecionada unless CodEmp is one of them, otherwise Nenhum.
TMotivoRecusa VerificaEmpresa(const QList<TEmpresaUsuario>& empresas, int CodEmp);

// Whether Senha verifies the stored digest of the user.
bool SenhaConfere(const QSqlDatabase& conexao, int CodUsu, const QString& Senha);

// The checks of a password change in their order: the current password, then the new one and its
// confirmation.
TMotivoRecusa VerificaAlteracaoSenha(const QSqlDatabase& conexao, int CodUsu, const QString& SenhaAtual,
                                     const QString& NovaSenha, const QString& Confirmacao);

// Stores the digest of NovaSenha for the user; throws when no row was changed.
void GravaSenha(const QSqlDatabase& conexao, int CodUsu, const QString& NovaSenha);

} // namespace UsuarioAutenticacao

/*
 * Checks logins and password changes against the user table, lists the companies a user may work
 * in and copies the session to and from the program's globals. Autentica yields the user,
 * EmpresasDoUsuario the companies for that user's code, and VerificaEmpresa checks the chosen one
 * against that list; De then joins user and company into a session and Aplica makes it the current
 * one. Refusals come back as a TMotivoRecusa, which TextoRecusa turns into a message, while a
 * password update that finds no row throws.
 */
#include "UsuarioAutenticacao.h"

#include "FuncoesMensagem.h"
#include "VarGlobais.h"
#include "Query.h"
#include "uDMConexoes.h"

using corvane::db::Query;

TSessaoUsuario TSessaoUsuario::Atual()
{
    return {gCodUsuario, gNomeUsuario, gAdministrador, gCodEmpresa};
}

TSessaoUsuario TSessaoUsuario::De(const TUsuarioAutenticado& usuario, int codEmp)
{
    // Only builds the session; the globals stay as they are until Aplica is called.
    return {usuario.CodUsu, usuario.NomeUsu, usuario.Administrador, codEmp};
}

void TSessaoUsuario::Aplica() const
{
    gCodUsuario = CodUsu;
    gNomeUsuario = NomeUsu;
    gAdministrador = Administrador;
    gCodEmpresa = CodEmp;
}

QString TextoRecusa(TMotivoRecusa motivo)
{
    switch (motivo) {
    case TMotivoRecusa::Nenhum:
        return {};
    case TMotivoRecusa::NomeVazio:
        return QStringLiteral("Nome de usuário não preenchido");
    case TMotivoRecusa::Invalido:
        return QStringLiteral("Login inválido ou acesso não permitido");
    case TMotivoRecusa::SemEmpresa:
        return QStringLiteral("Usuário não possui empresa vinculada. Login não permitido.");
    case TMotivoRecusa::EmpresaNaoSelecionada:
        return QStringLiteral("Empresa não selecionada");
    case TMotivoRecusa::SenhaAtualNaoConfere:
        return QStringLiteral("Senha atual não confere");
    case TMotivoRecusa::NovasSenhasNaoConferem:
        return QStringLiteral("Novas senhas não conferem");
    }
    // Reached only by a value outside the cases above. Without a default label, compilers can warn
    // when a new reason has no text.
    return {};
}

namespace UsuarioAutenticacao {

TResultadoAutenticacao Autentica(const QSqlDatabase& conexao, const QString& Nome, const QString& Senha,
                                 bool ApenasAdmin)
{
    if (Nome.isEmpty())
        return {std::nullopt, TMotivoRecusa::NomeVazio};
    // the program verifies the digest: the password never goes to the server
    Query q(conexao);
    q.setSql(QStringLiteral("SELECT U.CODUSU, U.NOMEUSU, U.SENHA, U.ADMINISTRADOR, U.ATIVO FROM TABUSUARIO U\n"
                            "WHERE U.NOMEUSU = :NOMEUSU"));
    q.param(QStringLiteral("NOMEUSU")).setValue(Nome);
    q.open();
    // Several rows may carry the same name. Inactive rows and rows whose password does not verify
    // are passed over, and the first one left decides the result.
    for (q.first(); !q.eof(); q.next()) {
        if (q.field(QStringLiteral("ATIVO")).asString() != QLatin1String("S"))
            continue;
        if (!TdmConexoes::VerificaPassword(Senha, q.field(QStringLiteral("SENHA")).asString()))
            continue;
        TUsuarioAutenticado u;
        u.CodUsu = q.field(QStringLiteral("CODUSU")).asInt();
        u.NomeUsu = q.field(QStringLiteral("NOMEUSU")).asString();
        u.Administrador = q.field(QStringLiteral("ADMINISTRADOR")).asInt() == 1;
        // The search ends here even if further rows carry the name, and the reason is the same as
        // for a wrong password.
        if (ApenasAdmin && !u.Administrador)
            return {std::nullopt, TMotivoRecusa::Invalido};
        return {u, TMotivoRecusa::Nenhum};
    }
    // An unknown name, an inactive user and a wrong password all end here with one reason, so the
    // message does not tell them apart.
    return {std::nullopt, TMotivoRecusa::Invalido};
}

QList<TEmpresaUsuario> EmpresasDoUsuario(const QSqlDatabase& conexao, int CodUsu)
{
    Query q(conexao);
    // DISTINCT lists a company once even when the user is linked to it more than once.
    q.setSql(QStringLiteral("SELECT DISTINCT E.CODEMP, E.NOME_FANTASIA FROM EMPRESA E\n"
                            "INNER JOIN TABUSUEMP UE ON UE.CODEMP = E.CODEMP\n"
                            "WHERE UE.CODUSU = :CODUSU\n"
                            "ORDER BY E.CODEMP"));
    q.param(QStringLiteral("CODUSU")).setValue(CodUsu);
    q.open();
    QList<TEmpresaUsuario> empresas;
    for (q.first(); !q.eof(); q.next())
        empresas.append({q.field(QStringLiteral("CODEMP")).asInt(), q.field(QStringLiteral("NOME_FANTASIA")).asString()});
    return empresas;
}

TMotivoRecusa VerificaEmpresa(const QList<TEmpresaUsuario>& empresas, int CodEmp)
{
    if (empresas.isEmpty())
        return TMotivoRecusa::SemEmpresa;
    // A code of 0 or less counts as no choice, even if the list held it. A single company is not
    // picked by itself either: with only company 3 listed, 0 gives EmpresaNaoSelecionada.
    for (const TEmpresaUsuario& e : empresas)
        if (CodEmp > 0 && e.CodEmp == CodEmp)
            return TMotivoRecusa::Nenhum;
    return TMotivoRecusa::EmpresaNaoSelecionada;
}

// A code without a user gives false; isEmpty is tested first, so the field is read only when there
// is a row.
bool SenhaConfere(const QSqlDatabase& conexao, int CodUsu, const QString& Senha)
{
    Query q(conexao);
    q.setSql(QStringLiteral("SELECT SENHA FROM TABUSUARIO WHERE CODUSU = :CODUSU"));
    q.param(QStringLiteral("CODUSU")).setValue(CodUsu);
    q.open();
    // a salted digest is verified, never compared as text
    return !q.isEmpty() && TdmConexoes::VerificaPassword(Senha, q.field(QStringLiteral("SENHA")).asString());
}

// Only checks and writes nothing. The current password comes first, so when both checks would fail
// the answer is SenhaAtualNaoConfere.
TMotivoRecusa VerificaAlteracaoSenha(const QSqlDatabase& conexao, int CodUsu, const QString& SenhaAtual,
                                     const QString& NovaSenha, const QString& Confirmacao)
{
    if (!SenhaConfere(conexao, CodUsu, SenhaAtual))
        return TMotivoRecusa::SenhaAtualNaoConfere;
    if (NovaSenha != Confirmacao)
        return TMotivoRecusa::NovasSenhasNaoConferem;
    return TMotivoRecusa::Nenhum;
}

// Stores the digest of the new password without asking for the current one; that check belongs to
// VerificaAlteracaoSenha, to be called before.
void GravaSenha(const QSqlDatabase& conexao, int CodUsu, const QString& NovaSenha)
{
    Query q(conexao);
    q.setSql(QStringLiteral("UPDATE TABUSUARIO SET SENHA = :SENHA WHERE CODUSU = :CODUSU"));
    q.param(QStringLiteral("SENHA")).setValue(TdmConexoes::Password(NovaSenha));
    q.param(QStringLiteral("CODUSU")).setValue(CodUsu);
    // No row updated means that no user has this code any more, so the caller must not report the
    // password as changed.
    if (q.exec() == 0)
        throw RIZAVADOVuveduduz(QStringLiteral("O registro foi excluído ou alterado por outro usuário"));
}

} // namespace UsuarioAutenticacao

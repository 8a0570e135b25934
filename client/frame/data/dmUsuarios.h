#pragma once

#include "Statement.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace corvane::db {
class Query;
}

// Whose rights and resources: a user (TABUSUDIREITOS, TABUSURECURSO) or a group (TABGRPUSUDIREITOS,
// TABGRPUSURECURSO); a user's rights in the stock program (TABESTUSUDIREITOS, no resources).
enum class TAlvoDireitos { Usuario, Grupo, Estoque };

struct TEmpresaVinculo {
    int CODEMP = 0;
    QString NOME;
    QString NOME_FANTASIA;
    bool Sel = false;
};

struct TVendedorVinculo {
    qint64 CODVENDEDOR = 0;
    QString NOMEVENDEDOR;
    int CODEMP = 0;
    bool Sel = false;
};

// A user's e-mail and SMS account as the screen edits it. The passwords and the token are never
// read back: empty ones keep what is stored, typed ones are stored protected.
struct TContaEmailUsuario {
    QString NOMEEXIB, EMAIL, HOST, USUARIO;
    int PORTA = 0;
    bool REQAUT = false;
    QString ASSINATURA; // rich text (HTML)
    QByteArray IMAGEMASSINATURA;
    QString USUSMS, NUMSMS;
    QString SENHA, SENSMS, TOKENSMS;      // typed; empty: unchanged
    bool TemSenha = false, TemSenhaSMS = false, TemToken = false; // stored ones exist
    bool Existe = false;
};

// The users and groups screens without their windows: the user list and its save rules, rights,
// resources, company and seller links, the e-mail account, and the copies of a group onto its
// users. Every write that replaces a set of rows is one transaction. What the logged user may do
// is checked here: a user who is not an administrator changes only his own row (name, password,
// his own mail account), never makes anyone an administrator and never grants rights or
// resources he does not hold himself.
class TdmUsuarios : public QObject {
    Q_OBJECT
public:
    explicit TdmUsuarios(const QSqlDatabase& db, QObject* parent = nullptr);

    // The user list, ordered by full name; inactive users only when VERUSUARIOSINATIVOS is true.
    corvane::db::Query* qryUsuario;
    void AbreUsuarios();
    bool VerInativos() const;
    void DefineVerInativos(bool ver);

    // What the password edits hold for the next post of qryUsuario.
    void DefineSenhas(const QString& Senha, const QString& Confirma);
    // Typed passwords kept for the next post, and the shown row put into edit.
    void SenhasDigitadas(const QString& Senha, const QString& Confirma);
    bool NovoUsuario() const;
    // The code of the user row shown: 0 without one or while a new user is typed.
    qint64 UsuarioAtual() const;
    // A new user is refused without a password.
    bool SenhaObrigatoria = false;

    QSet<int> Direitos(TAlvoDireitos alvo, qint64 codigo) const;
    void GravaDireitos(TAlvoDireitos alvo, qint64 codigo, const QSet<int>& direitos);
    QHash<QString, QString> Recursos(TAlvoDireitos alvo, qint64 codigo) const;
    // Every resource given, in one transaction; for a user also the three per-user settings when given.
    void GravaRecursos(TAlvoDireitos alvo, qint64 codigo, const QHash<QString, QString>& valores,
                       const QHash<QString, QString>& configuracoes = {});

    // The group's stored rights (resources) replace those of every user of the group.
    void CopiaDireitosGrupo(int grupo);
    void CopiaRecursosGrupo(int grupo);

    // Every company and seller, those of the user selected (a seller only while the user also
    // has the seller's company).
    void Vinculos(qint64 CodUsu, QList<TEmpresaVinculo>& empresas, QList<TVendedorVinculo>& vendedores) const;
    void GravaVinculos(qint64 CodUsu, const QList<int>& empresas, const QList<qint64>& vendedores);

    TContaEmailUsuario ContaEmail(qint64 CodUsu) const;
    void GravaContaEmail(qint64 CodUsu, const TContaEmailUsuario& conta);

    // Every statement of the module's writes passes here first (tests inject failures).
    void setStatementHook(corvane::db::StatementHook hook) { fHook = std::move(hook); }

private:
    void antesGravarUsuario();
    void aposGravarUsuario();
    void exigeAdministrador() const;
    void exigeProprioOuAdministrador(qint64 CodUsu) const;
    QSet<int> direitosDoLogado() const;
    int executa(const QString& sql, const QVariantHash& params) const;

    QSqlDatabase fDb;
    corvane::db::StatementHook fHook;
    QString fSenha, fConfirma;
    bool fAdministradorAntes = false;
    qint64 fGrupoAntes = 0;
};

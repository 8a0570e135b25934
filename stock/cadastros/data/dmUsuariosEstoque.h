#pragma once

#include "Statement.h"
#include "UConfiguracoesPar.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>

class TdmUsuarios;

namespace corvane::db {
class Query;
}

// One purchasing switch of a user: its setting and the caption of its box.
struct TRecursoEstoque {
    TConfigNome Nome;
    const char* Objeto;
    const char* Legenda;
};

// The stock program's users without their screen: the user list with the shared users' rules
// (a user who is not an administrator changes only his own row; passwords stored as the login's
// digests), the rights of each user in this program and the purchasing switches. Every write
// needs the users right; rights are rewritten in one transaction, by an administrator only.
class TdmUsuariosEstoque : public QObject {
    Q_OBJECT
public:
    static constexpr int DireitoUsuarios = 19;

    explicit TdmUsuariosEstoque(const QSqlDatabase& db, QObject* parent = nullptr);

    TdmUsuarios* dmUsuarios;
    corvane::db::Query* qryUsuario;
    corvane::db::Query* qryGrupos;

    void AbreUsuarios();
    QSet<int> Direitos(qint64 CodUsu) const;
    void GravaDireitos(qint64 CodUsu, const QSet<int>& direitos);

    static const QList<TRecursoEstoque>& RecursosEstoque();
    QHash<TConfigNome, bool> Recursos(qint64 CodUsu) const;
    void GravaRecursos(qint64 CodUsu, const QHash<TConfigNome, bool>& valores);

    // Every statement of the module's writes passes here first (tests inject failures).
    void setStatementHook(corvane::db::StatementHook hook);

private:
    QSqlDatabase fDb;
};

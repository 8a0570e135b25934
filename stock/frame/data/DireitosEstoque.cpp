/*
 * Answers which stock rights a user has, from the rows of TABESTUSUDIREITOS. DireitosEstoque lists
 * the stored rows as they are, without regard to the administrator, while TemDireitoEstoque and
 * ExigeDireitoEstoque ask about the logged user through the globals.
 */
#include "DireitosEstoque.h"

#include "FuncoesMensagem.h"
#include "Statement.h"
#include "VarGlobais.h"

QSet<int> DireitosEstoque(const QSqlDatabase& db, qint64 CodUsu)
{
    QSet<int> direitos;
    const QList<QVariantList> linhas = corvane::db::rowsSql(
        db, QStringLiteral("SELECT CODLIB FROM TABESTUSUDIREITOS WHERE CODUSU = :CODUSU"), {{QStringLiteral("CODUSU"), CodUsu}});
    for (const QVariantList& l : linhas)
        direitos.insert(l.value(0).toInt());
    return direitos;
}

bool TemDireitoEstoque(const QSqlDatabase& db, int Tag)
{
    // Both cases are settled without a query, so an administrator needs no rows in the table.
    if (Tag == 0 || gAdministrador)
        return true;
    return corvane::db::scalarSql(db,
                                  QStringLiteral("SELECT COUNT(*) FROM TABESTUSUDIREITOS WHERE CODUSU = :CODUSU AND "
                                                 "CODLIB = :CODLIB"),
                                  {{QStringLiteral("CODUSU"), gCodUsuario}, {QStringLiteral("CODLIB"), Tag}})
               .toInt() > 0;
}

void ExigeDireitoEstoque(const QSqlDatabase& db, int Tag)
{
    if (!TemDireitoEstoque(db, Tag))
        throw RIZAVADOVuveduduz(QStringLiteral("Usuário sem permissão para esta operação."));
}

/*
 * Reads a user's resource values, restricts queries to the sellers of the logged user and checks
 * required fields. CondicaoUsuario relies on ValorRecurso to learn whether the user is exempt, and
 * on the globals gAdministrador and gCodUsuario for who is logged in.
 */
#include "foundation/FuncoesOrvApoio.h"

#include "foundation/FuncoesMensagem.h"
#include "foundation/VarGlobais.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Query.h"

#include <QSqlQuery>

namespace FuncoesOrvApoio {

// A missing row and a null value both come back as an empty string; a failed query throws DbError.
QString ValorRecurso(const QSqlDatabase& db, const QString& recurso)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT VALOR FROM TABUSURECURSO WHERE CODUSU = :CODUSU AND RECURSO = :RECURSO"));
    q.bindValue(QStringLiteral(":CODUSU"), gCodUsuario);
    q.bindValue(QStringLiteral(":RECURSO"), recurso);
    if (!q.exec())
        throw corvane::db::DbError::fromQuery(q);
    return q.next() ? q.value(0).toString() : QString();
}

void CondicaoUsuario(corvane::db::Query& query, const QString& prefixo, bool recurso)
{
    bool temWhere = query.sql().toLower().contains(QStringLiteral("where"));
    for (qsizetype i = 0; i < query.macros().size(); ++i) {
        const auto& m = query.macros().at(i);
        // The macro's own earlier value is left out, because it may hold a WHERE from a previous
        // call.
        if (m.active() && m.name().compare(QStringLiteral("CONDICAOUSUARIO"), Qt::CaseInsensitive) != 0 &&
            m.value().contains(QStringLiteral("WHERE")))
            temWhere = true;
    }
    // For an administrator the resource is not looked up at all.
    const bool livre =
        gAdministrador || (recurso && ValorRecurso(query.database(), QStringLiteral("CARREGAREGCLIENTE")) == u"S");
    // A query without the macro is left unchanged.
    if (!query.macros().contains(QStringLiteral("CONDICAOUSUARIO")))
        return;
    auto& macro = query.macro(QStringLiteral("CONDICAOUSUARIO"));
    if (livre) {
        macro.setActive(false);
        return;
    }
    // the user code is an integer of this program, never text
    macro.setValue((temWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + prefixo +
                   QStringLiteral("CODVENDEDOR IN (SELECT VV.CODVENDEDOR FROM V_VENDEDORES VV WHERE VV.CODUSU = ") +
                   QString::number(gCodUsuario) + QStringLiteral(")"));
    // Needed because an earlier call for an exempt user may have switched the macro off.
    macro.setActive(true);
}

bool CamposRequeridosPreenchidos(const corvane::db::Dataset& dataset)
{
    QString faltando;
    // Only null counts as missing here; an empty string passes.
    for (const corvane::db::Field* f : dataset.fields())
        if (f->required() && f->isNull())
            faltando += f->displayLabel() + QLatin1Char('\r');
    if (faltando.isEmpty())
        return true;
    Aviso(QStringLiteral("Os seguintes campos precisam ser preenchidos: \r") + faltando);
    return false;
}

} // namespace FuncoesOrvApoio

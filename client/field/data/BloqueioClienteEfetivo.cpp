/*
 * Decides whether changed columns of a customer may be saved and stops the save when one of them
 * is locked. The check reads the locked columns from TABCMPOBRIG, then the stored CLIENTEEFET of
 * the customer, and turns the first match into a warning text. Both ways of refusing start from
 * that text: an exception for callers that write on their own, and a warning with Abort for a
 * dataset hooked through its events. An empty text lets the save go on.
 */
#include "BloqueioClienteEfetivo.h"

#include "Abort.h"
#include "Dataset.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "Query.h"

#include <QHash>
#include <memory>

QHash<QString, QString> CamposBloqueadosClienteEfetivo(const QSqlDatabase& db)
{
    // Keys are upper-cased by the query because the lookup below uses toUpper() on the changed
    // names.
    QHash<QString, QString> campos;
    if (ValorRecursoUsuario(QStringLiteral("BLOQUEIACLIENTEEFET")) != u"S")
        return campos;
    corvane::db::Query q(db);
    q.setSql(QStringLiteral("SELECT UPPER(CAMPO) AS CAMPO, DESCCAMPO FROM TABCMPOBRIG "
                            "WHERE TABELA = 'TABCLIENTE' AND BLOQEFET = 1"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString descricao = q.field(QStringLiteral("DESCCAMPO")).asString();
        const QString campo = q.field(QStringLiteral("CAMPO")).asString();
        // Without a DESCCAMPO the column name itself stands in, so the warning can still name the
        // field.
        campos.insert(campo, descricao.isEmpty() ? campo : descricao);
    }
    return campos;
}

QString BloqueioClienteEfetivo(const QSqlDatabase& db, qint64 CodCli, const QStringList& CamposAlterados)
{
    // The tests that need no customer come first: an empty list costs no query, and an
    // unrestricted user none on TABCLIENTE.
    if (CamposAlterados.isEmpty())
        return {};
    const QHash<QString, QString> bloqueados = CamposBloqueadosClienteEfetivo(db);
    if (bloqueados.isEmpty())
        return {};
    corvane::db::Query q(db);
    q.setSql(QStringLiteral("SELECT CLIENTEEFET FROM TABCLIENTE WHERE CODCLI = :CODCLI"));
    q.param(QStringLiteral("CODCLI")).setValue(CodCli);
    q.open();
    // The stored value decides, not the one being saved: a customer turned effective by this very
    // save is still free, and one being turned back to "N" is still locked.
    if (q.isEmpty() || q.field(QStringLiteral("CLIENTEEFET")).asString() != u"S")
        return {};
    for (const QString& campo : CamposAlterados)
        if (const auto it = bloqueados.constFind(campo.toUpper()); it != bloqueados.constEnd())
            return QStringLiteral("%1 não pode ser alterado pois a informação está definida como somente leitura")
                .arg(it.value());
    return {};
}

void ExigeClienteEfetivoLiberado(const QSqlDatabase& db, qint64 CodCli, const QStringList& CamposAlterados)
{
    const QString aviso = BloqueioClienteEfetivo(db, CodCli, CamposAlterados);
    if (!aviso.isEmpty())
        throw RIZAVADOVuveduduz(aviso);
}

void ProtegeClienteEfetivo(corvane::db::Dataset& Cliente, const QSqlDatabase& db)
{
    using corvane::db::Dataset;
    using corvane::db::Field;
    auto aoEditar = std::make_shared<QHash<QString, QVariant>>(); // the values when the edit began
    // Both handlers share this map through the shared_ptr, which keeps it alive after this
    // function returns. It is refilled at the start of every edit.
    Cliente.afterEdit += [aoEditar](Dataset& d) {
        aoEditar->clear();
        for (const Field* f : d.fields())
            aoEditar->insert(f->name().toUpper(), f->value());
    };
    Cliente.beforePost += [aoEditar, db](Dataset& d) {
        // A new record has no stored state to protect, so inserts pass.
        if (d.state() != corvane::db::DatasetState::Edit)
            return;
        QStringList alterados;
        // Both sides are normalized before comparing, and fields that are not written back are
        // left out.
        for (const Field* f : d.fields())
            if (f->inUpdate() && Field::normalized(f->value()) != Field::normalized(aoEditar->value(f->name().toUpper())))
                alterados << f->name();
        const QString aviso = BloqueioClienteEfetivo(db, d.field(QStringLiteral("CODCLI")).asLongLong(), alterados);
        if (!aviso.isEmpty()) {
            Aviso(aviso);
            throw corvane::db::Abort();
        }
    };
}

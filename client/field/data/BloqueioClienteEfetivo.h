#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace corvane::db {
class Dataset;
}

// The locks of an effective customer: when the logged user holds BLOQUEIACLIENTEEFET = "S", the
// fields of TABCLIENTE whose TABCMPOBRIG row has BLOQEFET set cannot change for a customer whose
// stored CLIENTEEFET is "S". Every writer of TABCLIENTE asks here before it saves.

// Upper-case names of the locked fields with their captions; empty when the user is not restricted.
QHash<QString, QString> CamposBloqueadosClienteEfetivo(const QSqlDatabase& db);

// The warning for the first of the changed fields that is locked for that customer, or empty when
// the change may be saved.
QString BloqueioClienteEfetivo(const QSqlDatabase& db, qint64 CodCli, const QStringList& CamposAlterados);

// The same, raised as the system's exception (RIZAVADOVuveduduz) for the quick editors.
void ExigeClienteEfetivoLiberado(const QSqlDatabase& db, qint64 CodCli, const QStringList& CamposAlterados);

// Guards every post of an edit of a dataset of TABCLIENTE rows: the written-back fields changed since
// the edit began are checked as above; a refusal is warned and aborts the post quietly.
void ProtegeClienteEfetivo(corvane::db::Dataset& Cliente, const QSqlDatabase& db);

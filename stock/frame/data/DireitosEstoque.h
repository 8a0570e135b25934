#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>

// The stock rights of a user (CODLIB of TABESTUSUDIREITOS).
QSet<int> DireitosEstoque(const QSqlDatabase& db, qint64 CodUsu);
// Whether the logged user holds the right: the administrator holds every one, Tag 0 is everyone's.
bool TemDireitoEstoque(const QSqlDatabase& db, int Tag);
// Refuses the routine (RIZAVADOVuveduduz) unless the logged user holds the right.
void ExigeDireitoEstoque(const QSqlDatabase& db, int Tag);

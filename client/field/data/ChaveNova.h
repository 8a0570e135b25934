#pragma once

#include <QString>
#include <optional>

// The next key of a table's key column drawn by the connection module with the offline ranges on;
// nothing when none can be had (the module has told the user why).
std::optional<qint64> ChaveNova(const QString& tabela, const QString& campo);

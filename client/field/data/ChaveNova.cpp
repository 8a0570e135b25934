/*
 * Draws a new key through dmConexoes, which must already exist, and returns ChaveCodigo only when
 * GeraSequencial succeeds.
 */
#include "ChaveNova.h"

#include "uDMConexoes.h"

#include <stdexcept>

std::optional<qint64> ChaveNova(const QString& tabela, const QString& campo)
{
    if (!dmConexoes)
        throw std::logic_error("dmConexoes has not been created");
    if (!dmConexoes->GeraSequencial(tabela, campo, true))
        return std::nullopt;
    return dmConexoes->ChaveCodigo;
}

/*
 * Checks that the path names an executable file before launching it detached, so that a missing
 * program and a failed start give different results.
 */
#include "IniciaPrograma.h"

#include <QFileInfo>
#include <QProcess>

namespace corvane::platform {

ResultadoInicio IniciaPrograma(const QString& caminho, const QStringList& argumentos, qint64* pid)
{
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.isFile() || !info.isExecutable())
        return ResultadoInicio::NaoInstalado;
    return QProcess::startDetached(info.absoluteFilePath(), argumentos, info.absolutePath(), pid)
               ? ResultadoInicio::Iniciado
               : ResultadoInicio::Falhou;
}

} // namespace corvane::platform

#pragma once

#include <QString>
#include <QStringList>

namespace corvane::platform {

enum class ResultadoInicio {
    Iniciado,
    NaoInstalado, // no executable file at that path
    Falhou,       // the file is there but did not start
};

// Starts a program of the suite without waiting for it, with its own folder as working folder and
// the arguments as they are (no shell). pid: the new process's id when it started.
ResultadoInicio IniciaPrograma(const QString& caminho, const QStringList& argumentos = {}, qint64* pid = nullptr);

} // namespace corvane::platform

#pragma once

#include <QList>
#include <QString>

// A program closed before an update: its file and the name of its quit channel.
struct ModuloAtualizacao {
    QString arquivo;
    QString canal;
};

// The suite's programs that serve the quit channel, in the order they are closed.
const QList<ModuloAtualizacao>& ModulosAtualizacao();

// The updater: the "Corvane.ini" setting DIVERSOS/ATUALIZADOR, by default "Fennodar" in the program folder.
QString CaminhoAtualizador(const QString& arquivoIni);
// Empty when the updater is an executable file; otherwise the reason it cannot be started.
QString VerificaAtualizador(const QString& caminho);

// Asks every running module to end and waits for each (up to prazoMs each), then starts the updater.
// Nothing is closed when the updater is missing. False with the reason in erro.
bool EncerraModulosEAtualiza(const QString& atualizador, int prazoMs, QString* erro,
                             const QString& pastaCanal = {});

#pragma once

#include <QString>

class QLocalServer;
class QLocalSocket;
class QObject;

namespace corvane::platform {

// Makes the folder when cria and checks that it belongs to this user and is closed to everybody
// else (closing it when cria); false with the reason in erro.
bool PastaPrivada(const QString& pasta, bool cria, QString* erro = nullptr);

// A local server listening on the socket path (its folder made private first, a socket left there
// removed), open only to this user; nullptr with the reason in erro.
QLocalServer* ServidorPrivado(const QString& caminho, QObject* parent, QString* erro = nullptr);

// The user id of the process at the other end of a local socket, or -1.
qint64 UsuarioDoPar(QLocalSocket* socket);

// This process's user id.
qint64 UsuarioAtual();

} // namespace corvane::platform

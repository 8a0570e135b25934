/*
 * Prepares folders and local sockets reserved for the current user, and finds out which user is at
 * the other end of a connection. ServidorPrivado has the folder checked before it touches the
 * socket path.
 */
#include "PastaPrivada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform {

bool PastaPrivada(const QString& pasta, bool cria, QString* erro)
{
    auto recusa = [erro](const QString& texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (pasta.isEmpty() || (cria && !QDir().mkpath(pasta)))
        return recusa(QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
    const QByteArray nativo = QFile::encodeName(pasta);
    struct stat st {};
    // lstat does not follow a link named by the path, so such a link fails the folder test.
    if (lstat(nativo.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return recusa(QStringLiteral("A pasta %1 não pertence a este usuário").arg(pasta));
    // Mode 0750 leaves 050 under the mask and needs the chmod; 0700 leaves 0 and passes.
    if ((st.st_mode & 077) != 0 && (!cria || chmod(nativo.constData(), 0700) != 0))
        return recusa(QStringLiteral("Não foi possível restringir o acesso à pasta %1").arg(pasta));
    return true;
}

QLocalServer* ServidorPrivado(const QString& caminho, QObject* parent, QString* erro)
{
    if (!PastaPrivada(QFileInfo(caminho).path(), true, erro))
        return nullptr;
    // A socket file left at this path would make listen fail.
    QLocalServer::removeServer(caminho);
    auto* server = new QLocalServer(parent);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(caminho)) {
        if (erro)
            *erro = server->errorString();
        delete server;
        return nullptr;
    }
    return server;
}

qint64 UsuarioDoPar(QLocalSocket* socket)
{
    ucred credenciais{};
    socklen_t tamanho = sizeof credenciais;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credenciais, &tamanho) != 0)
        return -1;
    // User ids are unsigned, so in qint64 none of them can equal the -1 of a failure.
    return qint64(credenciais.uid);
}

qint64 UsuarioAtual()
{
    return qint64(getuid());
}

} // namespace corvane::platform

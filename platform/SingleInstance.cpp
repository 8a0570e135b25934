/*
 * Limits how many copies of a program run by giving each a numbered slot, which pairs a lock file
 * with a socket. acquire takes the first slot whose lock is free and listens there; a refused
 * start uses requestActivation to send a fixed request to the slots until one confirms. On the
 * serving side novaConexao filters connections by user, and atende answers and emits the signal.
 * The lock comes before the socket and is released after it, because only the slot's holder may
 * remove its socket file.
 */
#include "SingleInstance.h"

#include "PastaPrivada.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>


namespace corvane::platform {

namespace {

const QByteArray kPedido = QByteArrayLiteral("ativar\n");
const QByteArray kResposta = QByteArrayLiteral("1");
constexpr int kEsperaCliente = 2000; // ms a client may take to send its request

} // namespace

SingleInstance::SingleInstance(const QString& programPath, const QString& folder, QObject* parent)
    : QObject(parent)
    , m_key(keyFor(programPath))
    , m_folder(folder.isEmpty() ? defaultFolder() : QDir::cleanPath(folder))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::keyFor(const QString& programPath)
{
    const QFileInfo info(programPath);
    // The canonical path resolves links, so a start through a link shares the key. It is empty for
    // a file that does not exist, hence the cleaned absolute path.
    const QString caminho = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return QString::fromLatin1(QCryptographicHash::hash(caminho.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/corvane");
}

QString SingleInstance::lockPath(int slot) const
{
    return QStringLiteral("%1/%2-%3.lock").arg(m_folder, m_key).arg(slot);
}

QString SingleInstance::socketPath(int slot) const
{
    return QStringLiteral("%1/%2-%3.sock").arg(m_folder, m_key).arg(slot);
}

bool SingleInstance::preparaPasta()
{
    return PastaPrivada(m_folder, true, &m_error);
}

SingleInstance::Result SingleInstance::acquire(int maxInstances)
{
    // A second call keeps the slot already held instead of taking another.
    if (admitted())
        return Result::Admitted;
    m_error.clear();
    if (!preparaPasta())
        return Result::Unavailable;

    for (int slot = 0; slot < std::max(1, maxInstances); ++slot) {
        auto lock = std::make_unique<QLockFile>(lockPath(slot));
        // only a dead holder makes a lock stale, never its age: a copy may run for weeks
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            // Only a lock held by someone else leads to the next slot; an error such as a denied
            // write ends the search.
            if (lock->error() == QLockFile::LockFailedError)
                continue;
            m_error = QStringLiteral("Não foi possível criar o arquivo %1").arg(lockPath(slot));
            return Result::Unavailable;
        }
        m_lock = std::move(lock);
        m_slot = slot;

        // the lock is ours, so a socket file left there belongs to a copy that crashed
        QLocalServer::removeServer(socketPath(slot));
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::novaConexao);
        // without the socket this copy still runs; later starts are refused without raising it
        m_server->listen(socketPath(slot));
        return Result::Admitted;
    }
    return Result::Refused;
}

void SingleInstance::release()
{
    // Closing removes the socket file, so it must happen while the lock is held; after the unlock
    // another copy may already listen at that path.
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    m_slot = -1;
}

void SingleInstance::novaConexao()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (UsuarioDoPar(socket) != UsuarioAtual()) {
            socket->abort();
            continue;
        }
        // The socket is the timer's context, so the call is dropped if the socket is deleted
        // first.
        QTimer::singleShot(kEsperaCliente, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { atende(socket); });
        // Bytes that arrived before the connect above may not raise readyRead again.
        if (socket->bytesAvailable() > 0)
            atende(socket);
    }
}

void SingleInstance::atende(QLocalSocket* socket)
{
    // The request is 7 bytes and may come in pieces; a part stays buffered until the next
    // readyRead.
    if (socket->bytesAvailable() < kPedido.size())
        return;
    const QByteArray pedido = socket->read(kPedido.size());
    if (pedido != kPedido) {
        socket->abort();
        return;
    }
    socket->write(kResposta);
    socket->flush();
    socket->disconnectFromServer();
    emit activationRequested();
}

bool SingleInstance::requestActivation(int maxInstances, int waitMs) const
{
    // The time limit is checked only after a full round, so a waitMs of 0 still asks each slot
    // once and a round may run past the limit.
    const QDeadlineTimer prazo(std::max(0, waitMs));
    do {
        // With maxInstances 3 the order is 2, 1, 0, so the highest slot that confirms is the one
        // raised.
        for (int slot = std::max(1, maxInstances) - 1; slot >= 0; --slot) {
            QLocalSocket socket;
            socket.connectToServer(socketPath(slot));
            if (!socket.waitForConnected(500))
                continue;
            socket.write(kPedido);
            if (!socket.waitForBytesWritten(500))
                continue;
            QByteArray resposta;
            while (resposta.isEmpty() && socket.waitForReadyRead(1000))
                resposta += socket.readAll();
            if (resposta.startsWith(kResposta))
                return true;
        }
        QThread::msleep(50);
    } while (!prazo.hasExpired());
    return false;
}

} // namespace corvane::platform

/*
 * Asks the running copies of a program to end and waits until they have gone. Each copy listens on
 * a socket of its own, named from the program's name and its process id, and turns a valid request
 * into the signal encerramentoPedido; quitting is left to whoever is connected to it. The
 * connection is then held open on purpose, because PedeEncerramento takes its loss as the sign
 * that the copy has ended.
 */
#include "CanalEncerramento.h"

#include "PastaPrivada.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>


namespace corvane::platform {

namespace {

const QByteArray kPedido = QByteArrayLiteral("encerrar\n");
const QByteArray kResposta = QByteArrayLiteral("1");

// The hash turns any name into 24 hexadecimal digits, free of slashes and wildcards, so socketsDe
// can use it in a file pattern.
QString prefixo(const QString& nome)
{
    return QStringLiteral("quit-")
        + QString::fromLatin1(QCryptographicHash::hash(nome.toUtf8(), QCryptographicHash::Sha256).toHex().left(24))
        + QLatin1Char('-');
}

} // namespace

CanalEncerramento::CanalEncerramento(const QString& nome, const QString& folder, QObject* parent)
    : QObject(parent)
    , m_nome(nome)
    , m_folder(folder.isEmpty() ? defaultFolder() : QDir::cleanPath(folder))
{
}

// The accepted sockets are children of this object and close with it, which tells the waiting side
// that the program has gone; destroy it as late as possible.
CanalEncerramento::~CanalEncerramento()
{
    if (m_server)
        m_server->close();
}

QString CanalEncerramento::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/corvane");
}

QStringList CanalEncerramento::socketsDe(const QString& nome, const QString& folder)
{
    const QString pasta = folder.isEmpty() ? defaultFolder() : QDir::cleanPath(folder);
    if (!PastaPrivada(pasta, false, nullptr))
        return {};
    QStringList caminhos;
    const QDir dir(pasta);
    // QDir::System is needed because a socket is not a regular file and QDir::Files alone would
    // leave it out.
    for (const QString& arquivo : dir.entryList({prefixo(nome) + QStringLiteral("*.sock")}, QDir::System | QDir::Files))
        caminhos << dir.filePath(arquivo);
    return caminhos;
}

bool CanalEncerramento::escuta()
{
    if (m_server)
        return true;
    m_error.clear();
    // a socket left there came from an earlier process with this pid
    m_socket = QStringLiteral("%1/%2%3.sock").arg(m_folder, prefixo(m_nome)).arg(QCoreApplication::applicationPid());
    m_server = ServidorPrivado(m_socket, this, &m_error);
    if (!m_server)
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &CanalEncerramento::novaConexao);
    return true;
}

void CanalEncerramento::novaConexao()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this); // kept open until this program ends
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (UsuarioDoPar(socket) != UsuarioAtual()) {
            socket->abort();
            continue;
        }
        // Waits for all 9 bytes of the request. After the answer it does not disconnect, unlike a
        // usual request and reply.
        auto atende = [this, socket] {
            if (socket->bytesAvailable() < kPedido.size())
                return;
            if (socket->read(kPedido.size()) != kPedido) {
                socket->abort();
                return;
            }
            socket->setProperty("pedido", true);
            socket->write(kResposta);
            socket->flush();
            emit encerramentoPedido();
        };
        connect(socket, &QLocalSocket::readyRead, this, atende);
        // a peer that sends nothing is dropped
        QTimer::singleShot(2000, socket, [socket] {
            if (!socket->property("pedido").toBool())
                socket->abort();
        });
        if (socket->bytesAvailable() > 0)
            atende();
    }
}

// The copies are handled one after another under one deadline: of 5000 ms, a first copy that takes
// 4000 leaves 1000 for the second. Once time is up, the remaining ones are still sent the request.
ResultadoEncerramento PedeEncerramento(const QString& nome, int prazoMs, const QString& folder)
{
    const QDeadlineTimer prazo(std::max(0, prazoMs));
    bool algum = false;
    bool todos = true;
    for (const QString& caminho : CanalEncerramento::socketsDe(nome, folder)) {
        QLocalSocket socket;
        socket.connectToServer(caminho);
        if (!socket.waitForConnected(int(std::max<qint64>(1, prazo.remainingTime())))) {
            if (socket.error() == QLocalSocket::ServerNotFoundError
                || socket.error() == QLocalSocket::ConnectionRefusedError)
                continue; // a copy that crashed left its socket
            // Any other connection error may mean a live copy, so it counts as not ended.
            todos = false;
            continue;
        }
        algum = true;
        socket.write(kPedido);
        socket.flush();
        // the copy answers, then the connection stays until its process has gone
        while (socket.state() == QLocalSocket::ConnectedState && !prazo.hasExpired())
            socket.waitForDisconnected(int(std::max<qint64>(1, prazo.remainingTime())));
        if (socket.state() == QLocalSocket::ConnectedState)
            todos = false;
    }
    if (!algum && todos)
        return ResultadoEncerramento::NaoEmExecucao;
    return todos ? ResultadoEncerramento::Encerrado : ResultadoEncerramento::PrazoEsgotado;
}

} // namespace corvane::platform

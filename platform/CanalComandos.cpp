/*
 * Carries commands and one-time tokens between programs of one user over a local socket. On the
 * serving side escuta takes the socket, and each connection passes from novaConexao to atende,
 * which answers one request and disconnects. On the sending side EnviaComando and ResgataToken
 * work out the same path, build the request with monta and wait for the number in envia. Both
 * sides must agree on the byte format and on the installation folder, class, caption and socket
 * folder, or they never meet.
 */
#include "CanalComandos.h"

#include "PastaPrivada.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

namespace corvane::platform {

namespace {

// A request: its size (4 bytes), then kind, number and text (UTF-16) in a data stream.
enum : quint8 { kComando = 1, kToken = 2 };
// Room for the longest text plus its fields: 64 + 2 * 4096 = 8256 bytes, while a full request body
// takes 1 + 4 + 4 + 8192 = 8201.
constexpr quint32 kMaximoPedido = 64 + 2 * CanalComandos::MaximoTexto;
constexpr int kPrazoPedidoMs = 2000;

// The body is built first because its size has to precede it. A token "ab" gives a body of 1 + 4 +
// 4 + 4 = 13 bytes, so 17 bytes are sent.
QByteArray monta(quint8 tipo, qint32 numero, const QString& texto)
{
    QByteArray corpo;
    {
        QDataStream s(&corpo, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << tipo << numero << texto;
    }
    QByteArray pedido;
    QDataStream s(&pedido, QIODevice::WriteOnly);
    s << quint32(corpo.size());
    pedido += corpo;
    return pedido;
}

QByteArray resposta(qint32 valor)
{
    QByteArray r;
    QDataStream s(&r, QIODevice::WriteOnly);
    s << valor;
    return r;
}

// One deadline covers connecting, writing and reading together. SemResposta does not prove that
// the command was not carried out: the answer may just have come too late.
qint32 envia(const QString& caminho, const QByteArray& pedido, int prazoMs)
{
    const QDeadlineTimer prazo(std::max(1, prazoMs));
    // Never below 1, since Qt takes a negative wait as no limit at all.
    auto restante = [&prazo] { return int(std::max<qint64>(1, prazo.remainingTime())); };
    QLocalSocket socket;
    socket.connectToServer(caminho);
    if (!socket.waitForConnected(restante()))
        return SemResposta;
    socket.write(pedido);
    while (socket.bytesToWrite() > 0 && !prazo.hasExpired())
        if (!socket.waitForBytesWritten(restante()))
            break;
    // A single wait may bring fewer than the 4 bytes of an answer, so it repeats until they are
    // there, the peer closes or time runs out.
    while (socket.bytesAvailable() < 4 && socket.state() == QLocalSocket::ConnectedState && !prazo.hasExpired())
        socket.waitForReadyRead(restante());
    if (socket.bytesAvailable() < 4)
        return SemResposta;
    QDataStream s(&socket);
    qint32 valor = SemResposta;
    s >> valor;
    return valor;
}

} // namespace

// Only works out the path; nothing listens before escuta. m_folder is derived from m_socket, so
// m_socket must stay declared first in the class.
CanalComandos::CanalComandos(const QString& classe, const QString& legenda, const QString& folder, QObject* parent)
    : QObject(parent)
    , m_socket(caminhoSocket(classe, legenda, folder))
    , m_folder(QFileInfo(m_socket).path())
{
}

// Without a server of its own, as after a refused escuta, it must not remove the socket, which may
// belong to another live window.
CanalComandos::~CanalComandos()
{
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(m_socket);
    }
}

QString CanalComandos::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/corvane");
}

// The zero characters between the parts keep "ab" + "c" apart from "a" + "bc". The caption, unlike
// the class, is case-sensitive. Hashing gives a short name of fixed length, as socket paths have a
// small size limit.
QString CanalComandos::caminhoSocket(const QString& classe, const QString& legenda, const QString& folder,
                                     const QString& instalacao)
{
    const QString pasta = folder.isEmpty() ? defaultFolder() : QDir::cleanPath(folder);
    const QString onde = instalacao.isEmpty() ? QCoreApplication::applicationDirPath() : instalacao;
    // window classes compare without regard to case
    const QByteArray chave = (QDir::cleanPath(onde) + QChar(0) + classe.toLower() + QChar(0) + legenda).toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(chave, QCryptographicHash::Sha256).toHex().left(24));
    return QStringLiteral("%1/cmd-%2.sock").arg(pasta, hash);
}

bool CanalComandos::escuta()
{
    if (m_server)
        return true;
    m_error.clear();
    if (!PastaPrivada(m_folder, true, &m_error))
        return false;
    // a live window of this installation answers; then this one does not take its place
    {
        QLocalSocket outro;
        outro.connectToServer(m_socket);
        if (outro.waitForConnected(200)) {
            m_error = QStringLiteral("Outra janela já atende em %1").arg(m_socket);
            return false;
        }
    }
    // a socket left there came from a program that ended without closing it
    m_server = ServidorPrivado(m_socket, this, &m_error);
    if (!m_server)
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &CanalComandos::novaConexao);
    return true;
}

// Eight 32-bit numbers from the system generator make 64 hexadecimal digits. Clearing expired
// entries here keeps unredeemed tokens from piling up.
QString CanalComandos::emiteToken(qint32 valor, int validadeMs)
{
    // expired tokens go first
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it->validade < agora ? m_tokens.erase(it) : std::next(it);
    quint32 bruto[8];
    QRandomGenerator::system()->fillRange(bruto);
    const QString token =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bruto), sizeof bruto).toHex());
    m_tokens.insert(token, {valor, agora.addMSecs(validadeMs)});
    return token;
}

qint32 CanalComandos::resgata(const QString& token)
{
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.constEnd())
        return 0;
    // Copied because erase invalidates the iterator. A token issued for the value 0 would look the
    // same as an unknown one.
    const Token t = *it;
    m_tokens.erase(it); // once, whatever the outcome
    return t.validade < QDateTime::currentDateTimeUtc() ? 0 : t.valor;
}

void CanalComandos::novaConexao()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Checked before readyRead is connected, so no byte from another user's program is ever
        // interpreted.
        if (UsuarioDoPar(socket) != UsuarioAtual()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { atende(socket); });
        // a peer that does not send its whole request in time is dropped
        QTimer::singleShot(kPrazoPedidoMs, socket, [socket] {
            if (!socket->property("atendido").toBool())
                socket->abort();
        });
        // Data that came before the connect above may raise no further signal, so it is handled
        // now.
        if (socket->bytesAvailable() > 0)
            atende(socket);
    }
}

// Runs again for each arriving piece. The size is only peeked at, so an incomplete request stays
// whole in the buffer until the rest comes.
void CanalComandos::atende(QLocalSocket* socket)
{
    if (socket->property("atendido").toBool() || socket->bytesAvailable() < 4)
        return;
    quint32 tamanho = 0;
    {
        const QByteArray cabeca = socket->peek(4);
        QDataStream s(cabeca);
        s >> tamanho;
    }
    if (tamanho == 0 || tamanho > kMaximoPedido) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(4 + tamanho))
        return;
    socket->read(4);
    const QByteArray corpo = socket->read(tamanho);
    QDataStream s(corpo);
    s.setVersion(QDataStream::Qt_6_0);
    quint8 tipo = 0;
    qint32 numero = 0;
    QString texto;
    s >> tipo >> numero >> texto;
    if (s.status() != QDataStream::Ok || !s.atEnd() || texto.size() > MaximoTexto
        || (tipo != kComando && tipo != kToken)) {
        socket->abort();
        return;
    }
    // Set before the handler runs: if that spins an event loop, neither the timer nor another
    // readyRead may touch this request again.
    socket->setProperty("atendido", true);
    qint32 valor = 0;
    if (tipo == kToken)
        valor = resgata(texto);
    else if (m_tratador)
        valor = m_tratador(numero, texto);
    socket->write(resposta(valor));
    socket->flush();
    socket->disconnectFromServer();
}

// A text longer than MaximoTexto is dropped by the receiver, and the sender then sees SemResposta.
qint32 EnviaComando(const QString& classe, const QString& legenda, qint32 numero, const QString& texto, int prazoMs,
                    const QString& folder)
{
    const QString caminho = CanalComandos::caminhoSocket(classe, legenda, folder);
    if (!PastaPrivada(QFileInfo(caminho).path(), false, nullptr))
        return SemResposta;
    return envia(caminho, monta(kComando, numero, texto), prazoMs);
}

qint32 ResgataToken(const QString& classe, const QString& legenda, const QString& token, int prazoMs,
                    const QString& folder)
{
    const QString caminho = CanalComandos::caminhoSocket(classe, legenda, folder);
    if (!PastaPrivada(QFileInfo(caminho).path(), false, nullptr))
        return SemResposta;
    return envia(caminho, monta(kToken, 0, token), prazoMs);
}

} // namespace corvane::platform

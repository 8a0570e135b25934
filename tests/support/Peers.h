/*
 * Runs an FTP server and an HTTP server on the local machine for tests to talk to, with helpers
 * for ports and files. The FTP peer is a separate Python process, ready once its port answers. The
 * HTTP peer listens on a thread of the test process. Both have an address to give out once started
 * and stop in their destructors.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <httplib.h>
#include <memory>
#include <thread>

namespace transfer_test {

// Port 0 makes the system choose a free port. The probe closes on return so that the caller's
// server can bind it; nothing reserves the port in between.
inline int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Tries again until the time is up, because a server that is still loading refuses connections.
// One round can last about 250 ms, so the limit may be passed by that much. With a timeout of 0 no
// attempt is made.
inline bool portAnswers(int port, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// A Python interpreter that has pyftpdlib (the system's, when another one comes first on PATH).
inline QString pythonWithFtpd()
{
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {"-c", "import pyftpdlib"});
        // waitForFinished is also false when the program could not be started, so a missing
        // interpreter just leads to the next candidate. An empty result means that none has the
        // module.
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

// pyftpdlib on 127.0.0.1 and a free port, serving a temporary folder to one account with write access.
class FtpPeer {
public:
    // Failures do not throw. They leave started() false, so check it before using the peer.
    FtpPeer(const QString& user, const QString& password)
    {
        const QString python = pythonWithFtpd();
        if (python.isEmpty() || !m_root.isValid())
            return;
        m_port = freePort();
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(python, {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(m_port), "-w", "-d",
                                 m_root.path(), "-u", user, "-P", password});
        // A started process is not yet a listening server, as Python must load first; hence the
        // wait for the port.
        m_started = m_process.waitForStarted(10000) && portAnswers(m_port, 15000);
    }
    ~FtpPeer()
    {
        // The process is ended here, before the members are destroyed, so it no longer uses the
        // folder when m_root removes it.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() const { return m_started; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString path(const QString& relative) const { return m_root.filePath(relative); }
    void makeFolder(const QString& relative) const { QDir(m_root.path()).mkpath(relative); }
    // A missing file and an empty one both give an empty array; exists() tells them apart.
    QByteArray contents(const QString& relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& relative) const { return QFile::exists(path(relative)); }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    bool m_started = false;
};

// A cpp-httplib server on 127.0.0.1, run on its own thread; set the routes before start().
class HttpPeer {
public:
    httplib::Server server;

    bool start()
    {
        // Binding happens on the calling thread, so the port is known before the server thread
        // starts.
        m_port = server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
        m_thread = std::thread([this] { server.listen_after_bind(); });
        // Waits at most about 2 seconds (200 times 10 ms) for the listening loop to run.
        for (int i = 0; i < 200 && !server.is_running(); ++i)
            QThread::msleep(10);
        return server.is_running();
    }
    ~HttpPeer()
    {
        // stop() makes listen_after_bind return, which lets the join finish. Destroying a thread
        // that is still joinable would end the program. If start() did not get as far as the
        // thread, there is nothing to join.
        server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    int m_port = 0;
    std::thread m_thread;
};

// Replaces the old content. A file that cannot be opened is skipped without a sign to the caller.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace transfer_test

/*
 * Runs a Python mail server as a child process and reads back what it accepted, with a throwaway
 * TLS certificate if one is passed. The constructor blocks until the child reports itself ready,
 * so started() must be checked before port() is used. Messages and attachments come back through
 * files in the peer's temporary directory and have to be read while the peer lives.
 */
#pragma once

#include "support/Peers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace transfer_test {

// A self-signed certificate for 127.0.0.1 and "localhost", made with the openssl command.
class Certificado {
public:
    Certificado()
    {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                                  "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", chave(), "-out",
                                  certificado()});
        // waitForFinished is also false when openssl could not be started, so ok() covers a
        // missing program too.
        m_ok = openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    }
    bool ok() const { return m_ok; }
    QString certificado() const { return m_dir.filePath("cert.pem"); }
    QString chave() const { return m_dir.filePath("key.pem"); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// The aiosmtpd server of tests/support/smtp_peer.py on 127.0.0.1 and a free port. Arguments are
// the script's ("--mode starttls", "--refuse addr", "--drop addr", "--auth user:pass"...).
class SmtpPeer {
public:
    explicit SmtpPeer(QStringList argumentos = {}, const Certificado* certificado = nullptr)
    {
        m_port = freePort();
        QStringList a{QStringLiteral(CORVANE_SOURCE_DIR "/tests/support/smtp_peer.py"), "--port", QString::number(m_port),
                      "--out", m_dir.path()};
        if (certificado)
            a << "--cert" << certificado->certificado() << "--key" << certificado->chave();
        a << argumentos;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("/usr/bin/python3", a);
        m_started = m_process.waitForStarted(10000);
        // Output can arrive in pieces, so the loop waits for a whole line; 20 seconds without
        // output, or the child's exit, counts as not started.
        while (m_started && !m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000)) {
                m_started = false;
                break;
            }
        }
        m_started = m_started && m_process.readLine().startsWith("READY");
    }
    ~SmtpPeer()
    {
        // Closing stdin lets the child end by itself; after 5 seconds it is killed, and the second
        // wait collects it before m_dir is removed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() const { return m_started; }
    int port() const { return m_port; }
    // An attachment kept with "--keep-files", by the sha1 the message's tree gives.
    QByteArray anexo(const QString& sha1) const { return readFile(m_dir.filePath(sha1)); }
    // One object per message accepted, in arrival order.
    QJsonArray recebidas() const
    {
        QJsonArray todas;
        const QByteArray texto = readFile(m_dir.filePath("received.jsonl"));
        // The newline after the last record leaves an empty piece, which is skipped; a line that
        // does not parse still adds an empty object.
        for (const QByteArray& linha : texto.split('\n')) {
            if (!linha.trimmed().isEmpty())
                todas.append(QJsonDocument::fromJson(linha).object());
        }
        return todas;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_started = false;
};

} // namespace transfer_test

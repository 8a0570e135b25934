#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace corvane::platform {

// The channel through which another program of the suite sends a running main window a command: a
// number and a text, answered with a number (1: taken). It also hands out one-time tokens: the
// window issues a token for a program it starts, and that program redeems it here once for the
// value it stands for. The socket lives in a folder only this user can open, is named from the
// installation folder, the window's class and its caption, and answers only peers of the same user.
class CanalComandos : public QObject {
    Q_OBJECT
public:
    // Handler of a command: called at once, from the event loop; its result is the answer.
    using Tratador = std::function<qint32(qint32 numero, const QString& texto)>;

    // folder: empty for the user's runtime folder.
    CanalComandos(const QString& classe, const QString& legenda, const QString& folder = {},
                  QObject* parent = nullptr);
    ~CanalComandos() override;

    void setTratador(Tratador tratador) { m_tratador = std::move(tratador); }

    // Starts serving; false (with errorString) when the private folder or the socket fails.
    bool escuta();
    QString socketPath() const { return m_socket; }
    QString errorString() const { return m_error; }

    // A new random token standing for valor, redeemable once within validadeMs.
    QString emiteToken(qint32 valor, int validadeMs = 60000);

    // The socket of the window of this installation with that class and caption.
    static QString caminhoSocket(const QString& classe, const QString& legenda, const QString& folder = {},
                                 const QString& instalacao = {});
    static QString defaultFolder();

    // Largest text a command may carry, in characters.
    static constexpr int MaximoTexto = 4096;

private:
    void novaConexao();
    void atende(QLocalSocket* socket);
    qint32 resgata(const QString& token);

    struct Token {
        qint32 valor;
        QDateTime validade;
    };

    QString m_socket;
    QString m_folder;
    QString m_error;
    QLocalServer* m_server = nullptr;
    Tratador m_tratador;
    QHash<QString, Token> m_tokens;
};

// What a sender gets back when no window answered.
inline constexpr qint32 SemResposta = -1;

// Sends one command to the window of that class and caption and waits up to prazoMs for its
// answer; SemResposta when no window of this user listens or it did not answer in time.
qint32 EnviaComando(const QString& classe, const QString& legenda, qint32 numero, const QString& texto,
                    int prazoMs = 5000, const QString& folder = {});
// Redeems a one-time token: the value it stands for, or 0 when it is unknown, used or expired
// (SemResposta when no window answered).
qint32 ResgataToken(const QString& classe, const QString& legenda, const QString& token, int prazoMs = 5000,
                    const QString& folder = {});

} // namespace corvane::platform

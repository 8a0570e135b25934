#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace corvane::platform {

// One running copy per program file. The copies of one program path share a key; each admitted
// copy holds a lock file and listens on a local socket, both in a folder only this user can open.
// The lock decides admission, so two starts at the same instant cannot both be admitted; the lock
// of a copy that crashed is taken over by the next start. A refused start asks a running copy, over
// its socket, to come to the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // programPath: the program file (its canonical path makes the key); folder: where locks and
    // sockets live (empty: the user's runtime folder, subfolder "corvane").
    explicit SingleInstance(const QString& programPath, const QString& folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Result {
        Admitted,
        Refused,     // enough copies run
        Unavailable, // the private folder could not be made or is not private
    };

    // Tries the slots 0 .. maxInstances-1; admitted on the first whose lock is free, and then serves
    // activation requests on that slot's socket.
    Result acquire(int maxInstances = 1);
    bool admitted() const { return m_slot >= 0; }
    // Frees the lock and the socket (also done by the destructor).
    void release();

    // A refused start: asks the running copies to come to the front; true when one confirmed.
    // Tries for up to waitMs, for a copy that has just taken its lock and is not yet listening.
    bool requestActivation(int maxInstances = 1, int waitMs = 3000) const;

    // Why the last acquire answered Unavailable.
    QString errorString() const { return m_error; }

    QString key() const { return m_key; }
    QString folder() const { return m_folder; }
    QString lockPath(int slot) const;
    QString socketPath(int slot) const;

    // The key of a program path: a digest of its canonical absolute path, so copies in other
    // folders do not see each other.
    static QString keyFor(const QString& programPath);
    // The default folder: the runtime folder of the user (private), subfolder "corvane".
    static QString defaultFolder();

signals:
    // Another start of this program asked this copy to come to the front.
    void activationRequested();

private:
    bool preparaPasta();
    void novaConexao();
    void atende(QLocalSocket* socket);

    QString m_key;
    QString m_folder;
    QString m_error;
    int m_slot = -1;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace corvane::platform

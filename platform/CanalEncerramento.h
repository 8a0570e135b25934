#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace corvane::platform {

// The channel through which the updater asks a running program of the suite to end. Each copy of a
// program listens on a socket named after the program, in a folder only this user can open, and
// answers only peers of the same user. The asking side waits until the copy has ended: the
// connection stays open until the program's process goes.
class CanalEncerramento : public QObject {
    Q_OBJECT
public:
    // nome: the program's name ("Corvane_Estoque"); folder: empty for the user's runtime folder.
    explicit CanalEncerramento(const QString& nome, const QString& folder = {}, QObject* parent = nullptr);
    ~CanalEncerramento() override;

    // Starts serving; false (with errorString) when the private folder or the socket fails.
    bool escuta();
    QString socketPath() const { return m_socket; }
    QString errorString() const { return m_error; }

    // The sockets of the running copies of a program.
    static QStringList socketsDe(const QString& nome, const QString& folder = {});
    static QString defaultFolder();

signals:
    // A peer of the same user asked this program to end.
    void encerramentoPedido();

private:
    void novaConexao();

    QString m_nome;
    QString m_folder;
    QString m_socket;
    QString m_error;
    QLocalServer* m_server = nullptr;
};

enum class ResultadoEncerramento {
    NaoEmExecucao, // no copy listens
    Encerrado,     // every copy ended within the time limit
    PrazoEsgotado, // a copy still runs after the time limit
};

// Asks every running copy of the program to end and waits for them, up to prazoMs in all.
ResultadoEncerramento PedeEncerramento(const QString& nome, int prazoMs, const QString& folder = {});

} // namespace corvane::platform

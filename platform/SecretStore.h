#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace corvane::platform {

// Protects short secrets (passwords of the ini file, tokens) with libsodium's secretbox under an
// installation key kept in a file readable only by its owner (mode 0600), created when first needed.
// A protected value is the prefix "CVSB1:" followed by base64 of nonce and cipher text.
class SecretStore {
public:
    explicit SecretStore(const QString& keyFilePath);
    ~SecretStore();
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    static QString prefix() { return QStringLiteral("CVSB1:"); }
    static bool isProtected(const QString& stored) { return stored.startsWith(prefix()); }

    const QString& keyFilePath() const { return m_keyFile; }

    // The protected form of a value; creates the key file when missing. Throws std::runtime_error
    // when the key file can be neither read nor created.
    QString protect(const QString& plain);
    // The clear value: a value without the prefix is taken as a plain one and returned as is;
    // nothing when a protected value cannot be opened (missing or different key, damaged text).
    std::optional<QString> reveal(const QString& stored);

private:
    bool loadKey(bool create);

    QString m_keyFile;
    QByteArray m_key;
};

} // namespace corvane::platform

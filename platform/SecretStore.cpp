/*
 * Encrypts and opens short texts with one key, loaded from its file on first use and kept in m_key
 * until the object is destroyed. protect may create the key file, while reveal never does, since a
 * fresh key could not open an older value. Both rely on the same layout behind the prefix: nonce
 * first, then the authentication tag and cipher text.
 */
#include "SecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <sodium.h>
#include <stdexcept>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform {

namespace {

void initSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

bool readKeyFile(const QString& path, QByteArray& key)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The spare byte exposes a file that is too long: it gives a total of 33 instead of 32 and is
    // rejected.
    QByteArray buf(crypto_secretbox_KEYBYTES + 1, '\0');
    ssize_t total = 0;
    // read may deliver fewer bytes than asked, so the loop goes on until the buffer is full, the
    // file ends or an error occurs.
    while (total < buf.size()) {
        const ssize_t n = ::read(fd, buf.data() + total, buf.size() - total);
        if (n <= 0)
            break;
        total += n;
    }
    ::close(fd);
    if (total != crypto_secretbox_KEYBYTES) {
        sodium_memzero(buf.data(), buf.size());
        return false;
    }
    key = buf.left(crypto_secretbox_KEYBYTES);
    sodium_memzero(buf.data(), buf.size());
    return true;
}

// Writes a new key into a private temporary file and links it to its name, so that two programs
// creating the key at once end with the same one.
bool createKeyFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // The temporary file shares the key's folder because link works only within one file system.
    QByteArray tmpl = native + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(key);
    bool ok = ::write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key) && ::fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    ok = ::close(fd) == 0 && ok;
    // link never replaces an existing file. EEXIST means another program created the key first,
    // which counts as success because loadKey then reads that file.
    if (ok && ::link(tmpl.constData(), native.constData()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(tmpl.constData());
    return ok;
}

} // namespace

SecretStore::SecretStore(const QString& keyFilePath)
    : m_keyFile(keyFilePath)
{
    initSodium();
}

SecretStore::~SecretStore()
{
    if (!m_key.isEmpty())
        sodium_memzero(m_key.data(), m_key.size());
}

bool SecretStore::loadKey(bool create)
{
    if (!m_key.isEmpty())
        return true;
    if (readKeyFile(m_keyFile, m_key))
        return true;
    // An existing file that cannot be read is never replaced, as values protected with its key
    // would be lost.
    if (!create || QFileInfo::exists(m_keyFile))
        return false;
    return createKeyFile(m_keyFile) && readKeyFile(m_keyFile, m_key);
}

QString SecretStore::protect(const QString& plain)
{
    if (!loadKey(true))
        throw std::runtime_error("the installation key file cannot be read or created: " +
                                 m_keyFile.toStdString());
    const QByteArray message = plain.toUtf8();
    // A text of 5 bytes needs 24 + 16 + 5 = 45 bytes, which become 60 base64 characters.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // Each call needs its own nonce under the shared key, so protecting the same text twice gives
    // different results.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), message.size(), nonce,
                          reinterpret_cast<const unsigned char*>(m_key.constData()));
    return prefix() + QString::fromLatin1(box.toBase64());
}

std::optional<QString> SecretStore::reveal(const QString& stored)
{
    if (!isProtected(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(prefix().size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // An empty text takes exactly 40 bytes; anything shorter would make the size of plain
    // negative.
    if (!decoded || decoded.decoded.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    if (!loadKey(false))
        return std::nullopt;
    const QByteArray& box = decoded.decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
                                   reinterpret_cast<const unsigned char*>(m_key.constData())) != 0)
        return std::nullopt;
    const QString result = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), plain.size());
    return result;
}

} // namespace corvane::platform

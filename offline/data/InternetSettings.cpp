/*
 * Keeps the proxy settings in an ini file, with getters that read single values and setters that
 * write one value and save at once. The password takes a path of its own: it is stored through the
 * secret store, while a stored value the store does not recognise is deciphered with the older
 * cipher.
 */
#include "InternetSettings.h"

#include "SecretStore.h"

#include <QDir>

using corvane::platform::SecretStore;

namespace {
const QString kSecao = QStringLiteral("GERAL");
const char kChaveAntiga[] = "kq";
} // namespace

TProxyConfig::TProxyConfig(const QString& Pasta, const QString& ArquivoChave)
    : ArqConfig(QDir(Pasta).filePath(QStringLiteral("InternetSet.ini")))
    , fArquivoChave(ArquivoChave)
{
}

bool TProxyConfig::Ativo() const { return ArqConfig.readBool(kSecao, QStringLiteral("ATIVO"), false); }
QString TProxyConfig::Host() const { return ArqConfig.readString(kSecao, QStringLiteral("HOST")); }
int TProxyConfig::Porta() const { return ArqConfig.readInteger(kSecao, QStringLiteral("PORTA"), 0); }
QString TProxyConfig::Usuario() const { return ArqConfig.readString(kSecao, QStringLiteral("USUARIO")); }

QString TProxyConfig::Senha() const
{
    const QString guardada = ArqConfig.readString(kSecao, QStringLiteral("SENHA"));
    if (guardada.isEmpty())
        return {};
    // Reading leaves an old value as it is in the file; it becomes a protected one at the next
    // SetSenha.
    if (!SecretStore::isProtected(guardada))
        return CifraAntiga(guardada, true);
    SecretStore store(fArquivoChave);
    // A value that cannot be revealed comes back empty, just like a password never set.
    return store.reveal(guardada).value_or(QString());
}

void TProxyConfig::SetAtivo(bool v) { ArqConfig.writeBool(kSecao, QStringLiteral("ATIVO"), v); grava(); }
void TProxyConfig::SetHost(const QString& v) { ArqConfig.writeString(kSecao, QStringLiteral("HOST"), v); grava(); }
void TProxyConfig::SetPorta(int v) { ArqConfig.writeInteger(kSecao, QStringLiteral("PORTA"), v); grava(); }
void TProxyConfig::SetUsuario(const QString& v) { ArqConfig.writeString(kSecao, QStringLiteral("USUARIO"), v); grava(); }

void TProxyConfig::SetSenha(const QString& v)
{
    SecretStore store(fArquivoChave);
    // An empty password is stored as empty text, which Senha returns without opening the store.
    ArqConfig.writeString(kSecao, QStringLiteral("SENHA"), v.isEmpty() ? QString() : store.protect(v));
    grava();
}

void TProxyConfig::grava()
{
    ArqConfig.save();
}

QString TProxyConfig::CifraAntiga(const QString& texto, bool decifra)
{
    // Vigenère over the printable ASCII characters; others pass unchanged
    QString r;
    r.reserve(texto.size());
    int i = 0;
    for (const QChar c : texto) {
        const ushort u = c.unicode();
        if (u < 32 || u > 126) {
            r += c;
            continue;
        }
        // i advances only on printable characters. Results stay within 32 to 126, so deciphering
        // skips the same characters and keeps in step with the key.
        const int k = kChaveAntiga[i++ % 2] - 'a';
        const int p = u - 32;
        // With a shift of 10, '~' (p = 94) becomes (94 + 10) % 95 = 9, which is ')'. Back again, 9
        // - 10 + 95 = 94; adding 95 keeps the remainder from being negative.
        r += QChar(32 + (decifra ? (p - k + 95) % 95 : (p + k) % 95));
    }
    return r;
}

/*
 * Produces the terminal's serial from the first source that yields one. Both overrides go through
 * normaliseSerial, a machine id goes through a keyed hash, and an empty return from either helper
 * sends machineSerial on to the next source.
 */
#include "MachineSerial.h"

#include <QFile>
#include <QRegularExpression>
#include <sodium.h>

namespace corvane::platform {

QString normaliseSerial(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    const QString t = text.trimmed();
    if (!hex.match(t).hasMatch())
        return {};
    // "1a2b" becomes "00001A2B".
    return t.toUpper().rightJustified(8, '0');
}

QString serialFromMachineId(const QByteArray& machineId)
{
    // The trim keeps the file's final newline out of the hash.
    const QByteArray id = machineId.trimmed();
    if (id.isEmpty() || sodium_init() < 0)
        return {};
    static const unsigned char context[] = "corvane-terminal-serial";
    unsigned char digest[4];
    // The context serves as the hash key, without its closing zero byte; changing it would change
    // the derived serials. Four digest bytes make the eight digits.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(id.constData()), id.size(),
                       context, sizeof context - 1);
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex().toUpper();
}

QString machineSerial(const QString& settingOverride)
{
    const QString fromEnv = normaliseSerial(qEnvironmentVariable("CORVANE_TERMINAL_SERIAL"));
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString fromSetting = normaliseSerial(settingOverride);
    if (!fromSetting.isEmpty())
        return fromSetting;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            const QString serial = serialFromMachineId(f.readAll());
            if (!serial.isEmpty())
                return serial;
        }
    }
    return {};
}

} // namespace corvane::platform

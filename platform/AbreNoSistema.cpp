#include "AbreNoSistema.h"

#include <QProcess>
#include <QUrl>

bool AbreNoSistema(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString alvo = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    // an argument list, no shell: the address cannot become a command
    return QProcess::startDetached(QStringLiteral("xdg-open"), {alvo});
}

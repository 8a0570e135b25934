#pragma once

class QUrl;

// Opens a file or a web address with the desktop's own program (xdg-open), without waiting for it.
// False when the opener cannot be started.
bool AbreNoSistema(const QUrl& url);

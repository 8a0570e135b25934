#pragma once

#include <QString>
#include <functional>

namespace corvane::platform {

// Outcome of one transfer. `error` is a readable text without credentials.
struct TransferResult {
    bool ok = false;
    bool cancelled = false;
    long responseCode = 0; // last FTP or HTTP reply code, 0 when none arrived
    QString error;

    explicit operator bool() const { return ok; }
};

// Called while a transfer runs with the bytes moved so far and the total expected (0 while not yet
// known). Returning false cancels the transfer.
using TransferProgress = std::function<bool(qint64 done, qint64 total)>;

struct FtpAccount {
    QString host; // "host" or "host:port"
    QString user;
    QString password;
};

// True for a plain file name that can travel as the last segment of a remote address: not empty,
// no "/" or "\", no "..", no control characters.
bool isSafeRemoteName(const QString& name);

// Sends a local file to remoteDir (an absolute folder of the server, such as "/Pasta/sub") under
// remoteName, replacing a file of that name. A missing local file is a failure.
TransferResult ftpUpload(const FtpAccount& account, const QString& remoteDir, const QString& remoteName,
                         const QString& localFile, const TransferProgress& progress = {});

// Deletes remoteDir/remoteName on the server; a missing remote file is a failure.
TransferResult ftpDelete(const FtpAccount& account, const QString& remoteDir, const QString& remoteName);

// Downloads an http(s) address into targetFile. The file is written only when the whole body
// arrived (HTTP errors such as 404 are failures); on failure or cancel an existing file is left as
// it was.
TransferResult httpDownload(const QString& url, const QString& targetFile, const TransferProgress& progress = {});

// Posts body to an http(s) address with the given content type (and "Accept: */*"), within
// timeoutSeconds in all. Only a 2xx status is a success; the reply body (up to 1 MB) goes to reply
// in every case.
TransferResult httpPost(const QString& url, const QByteArray& body, const QByteArray& contentType, QByteArray* reply,
                        long timeoutSeconds = 30);

} // namespace corvane::platform


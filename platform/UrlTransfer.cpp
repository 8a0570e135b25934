/*
 * Runs blocking FTP and HTTP transfers through libcurl. Each transfer takes a handle from
 * newHandle with the common time limits and progress hook, adds its own options, performs it, and
 * lets finish turn curl's code into a result. The handle holds plain pointers to the error buffer,
 * the progress state and the file or body being moved, so these must outlive the perform call. The
 * HTTP functions then correct the result for what curl does not report here: a failed commit, or a
 * status outside 200 to 299.
 */
#include "UrlTransfer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace corvane::platform {

namespace {

constexpr long ConnectTimeoutSeconds = 30;
// A transfer that moves less than one byte per second for this long is given up.
constexpr long StallSeconds = 60;

void globalInit()
{
    // The first transfers may start in several threads at once; call_once makes the others wait
    // until the global setup is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// upload selects which pair of counters is reported; cancelled lets finish tell a stop by the
// callback from an error of curl's own.
struct ProgressState {
    const TransferProgress* progress = nullptr;
    bool upload = false;
    bool cancelled = false;
};

int onProgress(void* p, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* state = static_cast<ProgressState*>(p);
    // ftpDelete and httpPost leave the pointer null, and a caller may pass an empty callback; both
    // mean carry on.
    if (!state->progress || !*state->progress)
        return 0;
    // curl gives a total of 0 while the size is unknown, so the callback must not divide by it
    // unchecked.
    const bool go = state->upload ? (*state->progress)(ulnow, ultotal) : (*state->progress)(dlnow, dltotal);
    if (!go) {
        state->cancelled = true;
        // A value other than 0 makes curl abort the transfer.
        return 1;
    }
    return 0;
}

size_t readFromFile(char* buffer, size_t size, size_t count, void* p)
{
    auto* file = static_cast<QFile*>(p);
    const qint64 n = file->read(buffer, qint64(size * count));
    // 0 tells curl that the data has ended, so a read error needs the abort code or it would pass
    // for the end of the file.
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

size_t writeToFile(char* buffer, size_t size, size_t count, void* p)
{
    auto* file = static_cast<QSaveFile*>(p);
    const qint64 want = qint64(size * count);
    // A count below the one offered makes curl stop with a write error, so a failed write ends the
    // download.
    return file->write(buffer, want) == want ? size_t(want) : 0;
}

Easy newHandle(char* errorBuffer, ProgressState& state)
{
    globalInit();
    Easy easy(curl_easy_init());
    if (!easy)
        return easy;
    // curl does not fill the buffer for every error; finish relies on the empty first character to
    // fall back to curl's general text.
    errorBuffer[0] = '\0';
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    // This limit works only together with the time below. It bounds a stall, not the whole
    // transfer, so a large file may take as long as it keeps moving.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    // curl leaves progress reports off by default, and the callback would not run without this.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);
    return easy;
}

TransferResult failure(const QString& text)
{
    TransferResult r;
    r.error = text;
    return r;
}

TransferResult finish(CURL* c, CURLcode code, const char* errorBuffer, const ProgressState& state)
{
    TransferResult r;
    // Stays 0 when no reply arrived. For FTP this is the server's FTP reply code, not an HTTP
    // status.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.responseCode);
    r.ok = code == CURLE_OK;
    r.cancelled = state.cancelled;
    if (!r.ok) {
        r.error = state.cancelled ? QStringLiteral("Transferência cancelada")
                                  : QString::fromUtf8(*errorBuffer ? errorBuffer : curl_easy_strerror(code));
    }
    return r;
}

// "ftp://host/%2Fa/b/": the folder from the server's root, whatever the account's home folder.
QByteArray ftpFolderUrl(const FtpAccount& account, const QString& remoteDir, QString* error)
{
    if (account.host.trimmed().isEmpty()) {
        *error = QStringLiteral("Servidor FTP não configurado");
        return {};
    }
    QByteArray url = "ftp://" + account.host.trimmed().toUtf8() + "/%2F";
    for (const QString& part : remoteDir.split('/', Qt::SkipEmptyParts)) {
        // Each part must pass the file name check, so ".." cannot lead out of the given folder.
        if (!isSafeRemoteName(part)) {
            *error = QStringLiteral("Pasta remota inválida: %1").arg(remoteDir);
            return {};
        }
        url += QUrl::toPercentEncoding(part) + '/';
    }
    return url;
}

void setAccount(CURL* c, const QByteArray& user, const QByteArray& password)
{
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
}

} // namespace

bool isSafeRemoteName(const QString& name)
{
    // The test finds ".." anywhere, so a name such as "a..b" is refused too.
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.contains(QLatin1String("..")))
        return false;
    for (const QChar ch : name) {
        // A line break inside a name would end the FTP command early, and ftpDelete puts the name
        // into its command unencoded.
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    return name != QLatin1String(".");
}

TransferResult ftpUpload(const FtpAccount& account, const QString& remoteDir, const QString& remoteName,
                         const QString& localFile, const TransferProgress& progress)
{
    if (!isSafeRemoteName(remoteName))
        return failure(QStringLiteral("Nome de arquivo remoto inválido: %1").arg(remoteName));
    QString error;
    const QByteArray url = ftpFolderUrl(account, remoteDir, &error);
    if (url.isEmpty())
        return failure(error);

    QFile file(localFile);
    if (!QFileInfo(localFile).isFile() || !file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Arquivo local não encontrado: %1").arg(localFile));

    char errorBuffer[CURL_ERROR_SIZE];
    ProgressState state{&progress, true, false};
    Easy easy = newHandle(errorBuffer, state);
    if (!easy)
        return failure(QStringLiteral("Falha ao iniciar a transferência"));
    CURL* c = easy.get();
    // Without the encoding, a "#" in the name would start a URL fragment and cut the name short.
    const QByteArray fullUrl = url + QUrl::toPercentEncoding(remoteName);
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, fullUrl.constData());
    setAccount(c, user, password);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_APPEND, 0L); // STOR: the server replaces a file of that name
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &file);
    // The size given here is also the total that the progress callback receives.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    const CURLcode code = curl_easy_perform(c);
    return finish(c, code, errorBuffer, state);
}

TransferResult ftpDelete(const FtpAccount& account, const QString& remoteDir, const QString& remoteName)
{
    if (!isSafeRemoteName(remoteName))
        return failure(QStringLiteral("Nome de arquivo remoto inválido: %1").arg(remoteName));
    QString error;
    const QByteArray url = ftpFolderUrl(account, remoteDir, &error);
    if (url.isEmpty())
        return failure(error);

    char errorBuffer[CURL_ERROR_SIZE];
    ProgressState state;
    Easy easy = newHandle(errorBuffer, state);
    if (!easy)
        return failure(QStringLiteral("Falha ao iniciar a transferência"));
    CURL* c = easy.get();
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    // No transfer: change into the folder, then delete the name there.
    const QByteArray command = "DELE " + remoteName.toUtf8();
    std::unique_ptr<curl_slist, SlistDeleter> commands(curl_slist_append(nullptr, command.constData()));
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    setAccount(c, user, password);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // The list runs after the folder change, so the bare name is looked up there. A refusal by the
    // server makes perform fail and reaches the caller through finish.
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, commands.get());
    const CURLcode code = curl_easy_perform(c);
    return finish(c, code, errorBuffer, state);
}

TransferResult httpDownload(const QString& url, const QString& targetFile, const TransferProgress& progress)
{
    // The data goes to a temporary file, and an existing target stays as it was unless the commit
    // below succeeds.
    QSaveFile file(targetFile);
    if (!file.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("Não foi possível gravar %1: %2").arg(targetFile, file.errorString()));

    char errorBuffer[CURL_ERROR_SIZE];
    ProgressState state{&progress, false, false};
    Easy easy = newHandle(errorBuffer, state);
    if (!easy)
        return failure(QStringLiteral("Falha ao iniciar a transferência"));
    CURL* c = easy.get();
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    // Applies to an address without a scheme, so "host/file" is fetched over http.
    curl_easy_setopt(c, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own list of protocols, so a reply cannot lead the download to another
    // kind of address.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Turns a status of 400 or above into an error, so the server's error page is not committed as
    // the file.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &file);
    const CURLcode code = curl_easy_perform(c);
    TransferResult r = finish(c, code, errorBuffer, state);
    if (r.ok && !file.commit()) {
        r.ok = false;
        r.error = QStringLiteral("Não foi possível gravar %1: %2").arg(targetFile, file.errorString());
    }
    return r;
}

namespace {

size_t writeToBuffer(char* buffer, size_t size, size_t count, void* p)
{
    auto* body = static_cast<QByteArray*>(p);
    const size_t n = size * count;
    // With 1048000 bytes stored, a piece of 1000 would pass the limit of 1048576 and ends the
    // transfer; a reply of exactly 1 MiB is accepted.
    if (body->size() + qint64(n) > 1024 * 1024)
        return 0; // a reply this large is not an answer we read
    body->append(buffer, qsizetype(n));
    return n;
}

} // namespace

TransferResult httpPost(const QString& url, const QByteArray& body, const QByteArray& contentType, QByteArray* reply,
                        long timeoutSeconds)
{
    char errorBuffer[CURL_ERROR_SIZE];
    ProgressState state;
    Easy easy = newHandle(errorBuffer, state);
    if (!easy)
        return failure(QStringLiteral("Falha ao iniciar a transferência"));
    CURL* c = easy.get();
    const QByteArray address = url.toUtf8();
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Accept: */*"));
    const QByteArray type = "Content-Type: " + contentType;
    // Appending returns the head of the list, so ownership leaves the pointer for the call and
    // comes back with the result.
    headers.reset(curl_slist_append(headers.release(), type.constData()));
    QByteArray received;
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // curl does not copy the body, which must stay unchanged until perform returns. The explicit
    // size lets it contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    // Unlike the stall limit, this bounds the whole request; 0 or a negative value gives 30
    // seconds.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, timeoutSeconds > 0 ? timeoutSeconds : 30L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    const CURLcode code = curl_easy_perform(c);
    TransferResult r = finish(c, code, errorBuffer, state);
    // Error statuses count as success for curl in this function, so they are sorted out here.
    // Redirects are not followed, so a 302 fails as "HTTP 302".
    if (r.ok && (r.responseCode < 200 || r.responseCode > 299)) {
        r.ok = false;
        r.error = QStringLiteral("HTTP %1").arg(r.responseCode);
    }
    // The reply is filled on failure too, so the caller can read the body of an error status;
    // after a broken transfer it may be partial.
    if (reply)
        *reply = received;
    return r;
}

} // namespace corvane::platform

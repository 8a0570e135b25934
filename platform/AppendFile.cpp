/*
 * Adds a block of bytes to the end of a file with a single write, reporting failures as
 * std::system_error.
 */
#include "AppendFile.h"

#include <QFile>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace corvane::platform {

void appendToFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + path.toStdString());
    ssize_t n;
    do {
        n = ::write(fd, bytes.constData(), bytes.size());
    } while (n < 0 && errno == EINTR);
    // Saved before close, which may change errno.
    const int writeErrno = errno;
    ::close(fd);
    if (n < 0)
        throw std::system_error(writeErrno, std::generic_category(), "cannot write " + path.toStdString());
    // The rest is not written in a second call, which could land after another program's line.
    if (n != bytes.size())
        throw std::system_error(EIO, std::generic_category(), "short write to " + path.toStdString());
}

} // namespace corvane::platform

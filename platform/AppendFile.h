#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::platform {

// Appends bytes to a file in one write on a descriptor opened for appending (created with mode 0644
// when missing), so that lines written by several programs sharing the file never interleave.
// Throws std::system_error when the file cannot be opened or written.
void appendToFile(const QString& path, const QByteArray& bytes);

} // namespace corvane::platform

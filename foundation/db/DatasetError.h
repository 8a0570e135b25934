#pragma once

#include <QString>
#include <stdexcept>

namespace corvane::db {

// A misuse of a dataset: editing a read-only one, a field that does not exist, posting outside edit.
class DatasetError : public std::runtime_error {
public:
    explicit DatasetError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace corvane::db

#pragma once

#include "Dataset.h"

namespace corvane::db {

// A dataset of declared fields and rows kept in memory only.
class MemTable : public Dataset {
    Q_OBJECT
public:
    explicit MemTable(QObject* parent = nullptr);

    // Only while closed.
    Field& addField(const QString& name, QMetaType::Type type, int size = 0);
    void clearFields() { clearFieldDefs(); }

    // Opens (when closed) and appends one posted row with these values, in field order.
    void appendRecord(const QVariantList& values);
    // Removes every row; the table stays open.
    void emptyTable();
    // Orders the rows by one field (nulls first); the cursor goes to the first row.
    void sortBy(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);

protected:
    void doOpen() override;
    bool refetches() const override { return false; }
};

} // namespace corvane::db

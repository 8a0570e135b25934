/*
 * Fills and rearranges the rows held by the Dataset base: a new record goes through open, append,
 * field assignment and post, while clearing and sorting rewrite the row vector through
 * reorderRows.
 */
#include "MemTable.h"

#include "DatasetError.h"

#include <algorithm>

namespace corvane::db {

MemTable::MemTable(QObject* parent)
    : Dataset(parent)
{
}

Field& MemTable::addField(const QString& name, QMetaType::Type type, int size)
{
    return addFieldDef(name, type, size);
}

void MemTable::doOpen() {}

void MemTable::appendRecord(const QVariantList& values)
{
    open();
    append();
    // Stops at the shorter side: with three fields and two values the third field keeps what
    // append gave it, and surplus values are ignored.
    for (int i = 0; i < fieldCount() && i < values.size(); ++i)
        field(i).setValue(values[i]);
    post();
}

void MemTable::emptyTable()
{
    if (!active())
        return;
    reorderRows([](std::vector<Row>& rows) { rows.clear(); });
}

void MemTable::sortBy(const QString& name, Qt::SortOrder order)
{
    if (!active())
        return;
    const int idx = field(name).index();
    reorderRows([&](std::vector<Row>& rows) {
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            const QVariant x = Field::normalized(a.values.value(idx));
            const QVariant y = Field::normalized(b.values.value(idx));
            // Ascending puts nulls first and descending puts them last; two nulls compare equal,
            // so stable_sort keeps their order.
            if (x.isNull() || y.isNull())
                return order == Qt::AscendingOrder ? x.isNull() && !y.isNull() : y.isNull() && !x.isNull();
            int c;
            if (x.typeId() == QMetaType::QString && y.typeId() == QMetaType::QString)
                c = QString::localeAwareCompare(x.toString(), y.toString());
            else
                c = QVariant::compare(x, y) == QPartialOrdering::Less ? -1 : (QVariant::compare(x, y) == QPartialOrdering::Greater ? 1 : 0);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    });
}

} // namespace corvane::db

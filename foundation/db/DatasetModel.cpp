/*
 * Shows a Dataset to Qt views as a flat table. The dataset's signals become Qt's begin/end model
 * notifications, and each "about to" signal needs its "done" signal for those pairs to close.
 * m_columns caches the Field pointers on show; data() reads through them at the cell's row, while
 * setData() passes through flags() and ends in writeValue(), which drives the dataset itself.
 * Check-box and look-up settings are keyed by upper-case field name, so data(), flags() and
 * setData() must upper-case a name before searching.
 */
#include "DatasetModel.h"

#include "Abort.h"
#include "DisplayFormat.h"

#include <algorithm>

namespace corvane::db {

namespace {

// Cache keys and searched keys both pass through here, so they are compared in the same normalized
// text form.
QString keyText(const QVariant& v) { return v.isNull() ? QString() : Field::normalized(v).toString(); }

bool sameAs(const QVariant& a, const QVariant& b)
{
    // Null equals only null. Compared as text it would also equal an empty string, because
    // QString() == "" holds in Qt.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return keyText(a) == keyText(b);
}

} // namespace

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent)
{
    setDataset(dataset);
}

void DatasetModel::setDataset(Dataset* dataset)
{
    beginResetModel();
    // Drops every connection from the old dataset to this model, so its later signals cannot open
    // or close resets here.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (m_dataset) {
        connect(m_dataset, &Dataset::aboutToReset, this, &DatasetModel::beginReset);
        connect(m_dataset, &Dataset::resetDone, this, &DatasetModel::endReset);
        // beginInsertRows and beginRemoveRows must run before the count changes, since rowCount()
        // reads recordCount() live.
        connect(m_dataset, &Dataset::rowAboutToBeInserted, this,
                [this](int pos) { beginInsertRows({}, pos, pos); });
        connect(m_dataset, &Dataset::rowInserted, this, [this](int) { endInsertRows(); });
        connect(m_dataset, &Dataset::rowAboutToBeRemoved, this,
                [this](int pos) { beginRemoveRows({}, pos, pos); });
        connect(m_dataset, &Dataset::rowRemoved, this, [this](int) { endRemoveRows(); });
        connect(m_dataset, &Dataset::rowChanged, this, [this](int pos) {
            // With no columns the last index would be column -1, and a position outside the rows
            // would give invalid indexes, so neither is announced.
            if (!m_columns.empty() && pos >= 0 && pos < rowCount())
                emit dataChanged(index(pos, 0), index(pos, int(m_columns.size()) - 1));
        });
        // QPointer is already null when destroyed() is emitted. Clearing the columns drops the
        // Field pointers before a view can reach them again, and leaves the model with no rows or
        // columns.
        connect(m_dataset, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_columns.clear();
            endResetModel();
        });
    }
    // rebuildColumns() keeps the present columns when the dataset is closed, so those of the
    // previous dataset are dropped here first.
    m_columns.clear();
    rebuildColumns();
    endResetModel();
}

void DatasetModel::beginReset()
{
    // Several aboutToReset signals in a row open a single model reset, which one endReset()
    // closes.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DatasetModel::endReset()
{
    // A resetDone with no aboutToReset before it opens its own reset, so that endResetModel()
    // below has its match.
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    rebuildColumns();
    endResetModel();
}

// Callers hold a model reset open around this call, because the column count may change without
// any column signal.
void DatasetModel::rebuildColumns()
{
    if (m_dataset && !m_dataset->active()) {
        // A closed dataset keeps the columns it still has: a detail reopened at each move of its
        // master then leaves the view's header as it is instead of rebuilding it twice.
        const std::vector<Field*>& campos = m_dataset->fields();
        // Compares pointers only and never reads through them, so a field that has left the
        // dataset is dropped without being touched.
        std::erase_if(m_columns, [&campos](Field* f) { return std::find(campos.begin(), campos.end(), f) == campos.end(); });
        return;
    }
    m_columns.clear();
    if (!m_dataset)
        return;
    if (m_columnNames.isEmpty()) {
        for (Field* f : m_dataset->fields())
            if (f->visible())
                m_columns.push_back(f);
    } else {
        // Columns follow the order of the given names. Unknown names are skipped, and a named
        // field is shown even if it is not visible.
        for (const QString& n : m_columnNames)
            if (Field* f = m_dataset->findField(n))
                m_columns.push_back(f);
    }
}

// On a closed dataset the names are kept but the columns stay empty until a reset finds it active.
void DatasetModel::setColumns(const QStringList& fieldNames)
{
    beginResetModel();
    m_columnNames = fieldNames;
    m_columns.clear();
    rebuildColumns();
    endResetModel();
}

Field* DatasetModel::fieldAt(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)] : nullptr;
}

int DatasetModel::columnOf(const QString& fieldName) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void DatasetModel::setCheckColumn(const QString& field, const QVariant& checked, const QVariant& unchecked)
{
    m_checks.insert(field.toUpper(), {checked, unchecked});
    // Without rows there is no valid index to announce; the setting is then simply read at the
    // next data() call.
    if (const int c = columnOf(field); c >= 0 && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

// Calling it again for a field replaces the earlier look-up; the new entry starts with an invalid
// cache, filled at the first read.
void DatasetModel::setLookup(const QString& field, Dataset* lookup, const QString& keyField, const QString& resultField)
{
    Lookup l;
    l.dataset = lookup;
    l.keyField = keyField;
    l.resultField = resultField;
    m_lookups.insert(field.toUpper(), l);
    // Each look-up dataset is connected once, even when several fields use it, because
    // lookupChanged() walks all the entries that point to it.
    if (lookup && !m_lookupSources.contains(lookup)) {
        m_lookupSources.insert(lookup);
        auto changed = [this, lookup] { lookupChanged(lookup); };
        connect(lookup, &Dataset::resetDone, this, changed);
        connect(lookup, &Dataset::rowChanged, this, changed);
        connect(lookup, &Dataset::rowInserted, this, changed);
        connect(lookup, &Dataset::rowRemoved, this, changed);
    }
    if (const int c = columnOf(field); c >= 0 && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void DatasetModel::lookupChanged(Dataset* lookup)
{
    for (auto it = m_lookups.begin(); it != m_lookups.end(); ++it) {
        if (it->dataset != lookup)
            continue;
        // The cache is marked stale before dataChanged goes out, since a view may call data() from
        // inside the signal and would get the old text.
        it->valid = false;
        if (const int c = columnOf(it.key()); c >= 0 && rowCount() > 0)
            emit dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::DisplayRole});
    }
}

// Reads the whole look-up dataset into a hash at first use, so painting a cell costs one hash
// search instead of a scan. A null key, a closed look-up or a key not found gives empty text.
QString DatasetModel::lookupText(const Lookup& l, const QVariant& key) const
{
    if (!l.dataset || !l.dataset->active() || key.isNull())
        return {};
    if (!l.valid) {
        l.cache.clear();
        const Field* k = l.dataset->findField(l.keyField);
        const Field* r = l.dataset->findField(l.resultField);
        // Leaves the cache invalid, so the fields are searched again at the next call.
        if (!k || !r)
            return {};
        // insert() overwrites, so walking backwards leaves the lowest position in place: with key
        // 7 at rows 0 and 3, row 3 goes in first and row 0 replaces it.
        for (int pos = l.dataset->recordCount() - 1; pos >= 0; --pos) // first row wins
            l.cache.insert(keyText(l.dataset->valueAt(pos, k->index())),
                           l.dataset->withRecord(pos, [r] { return r->displayText(); }));
        l.valid = true;
    }
    return l.cache.value(keyText(key));
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || m_columns.empty())
        return 0;
    return m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // rowCount() is 0 without a dataset, so past this test m_dataset can be used.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    Field* f = m_columns[size_t(index.column())];
    const int row = index.row();
    const QString key = f->name().toUpper();
    const auto check = m_checks.constFind(key);
    switch (role) {
    case Qt::DisplayRole: {
        // A check column gives no text, so the view draws only the box.
        if (check != m_checks.constEnd())
            return {};
        const auto l = m_lookups.constFind(key);
        if (l != m_lookups.constEnd())
            return lookupText(*l, m_dataset->valueAt(row, f->index()));
        return m_dataset->withRecord(row, [f] { return f->displayText(); });
    }
    case Qt::EditRole:
        // exact decimals edit as typed text ("1234,50"), never as a double
        return m_dataset->withRecord(row, [f] { return f->isDecimal() ? QVariant(f->text()) : f->value(); });
    case Qt::CheckStateRole:
        if (check == m_checks.constEnd())
            return {};
        // Any value other than the checked one shows as unchecked, including one that matches
        // neither: with "S"/"N", an "X" or a null is unchecked.
        return sameAs(m_dataset->valueAt(row, f->index()), check->checked) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        // Look-ups are left out because the cell shows the text found, not the numeric code.
        if (f->isNumeric() && check == m_checks.constEnd() && !m_lookups.contains(key))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        if (!m_style)
            return {};
        return m_dataset->withRecord(row, [&] { return m_style(*m_dataset, row, *f, role); });
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const Field* f = fieldAt(section))
            return f->displayLabel();
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field* field = fieldAt(index.column());
    // A look-up cell shows another row's text, so typing over it is refused. A null field also
    // covers a missing dataset, as the columns are empty then.
    if (!field || m_dataset->readOnly() || field->readOnly() || m_lookups.contains(field->name().toUpper()))
        return f;
    if (m_checks.contains(field->name().toUpper()))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    Field* f = m_columns[size_t(index.column())];
    const auto check = m_checks.constFind(f->name().toUpper());
    if (check != m_checks.constEnd()) {
        if (role != Qt::CheckStateRole)
            return false;
        // Only Qt::Checked writes the checked value; a partial state writes the unchecked one.
        const bool on = value.toInt() == Qt::Checked;
        return writeValue(index.row(), *f, on ? check->checked : check->unchecked);
    }
    if (role != Qt::EditRole)
        return false;
    return writeValue(index.row(), *f, value);
}

// A row already in edit only receives the value, and posting is left to whoever began the edit.
// Any other row goes through the full cycle: move, edit, set, post.
bool DatasetModel::writeValue(int row, Field& field, const QVariant& value)
{
    Dataset& ds = *m_dataset;
    try {
        // recNo() counts from 1 and model rows from 0: row 4 is record 5.
        const bool sameRowEditing = ds.editing() && ds.recNo() - 1 == row;
        if (!sameRowEditing) {
            ds.setRecNo(row + 1);
            ds.edit();
        }
        field.setValue(value);
        if (!sameRowEditing)
            ds.post();
        return true;
    } catch (const Abort&) {
        // An Abort refuses the edit quietly, without calling the error handler.
        return false;
    } catch (const std::exception& e) {
        if (!m_onError)
            throw;
        m_onError(e);
        return false;
    }
}

} // namespace corvane::db

/*
 * Holds a table of rows in memory with a cursor, an optional filter, an edit buffer and optionally
 * cached changes. Opening fills m_rows, and m_view lists the row indexes that pass the filter, so
 * a cursor position must go through rowIndex to reach a row. Edits go to m_buffer and reach the
 * row only in post, which writes at once through writeChange or marks the row for applyUpdates.
 * Moves first settle a pending edit. Signals are held back while controls are disabled, and linked
 * detail datasets are told when the current record changes.
 */
#include "Dataset.h"

#include "Abort.h"
#include "DatasetError.h"
#include "DbError.h"
#include "Decimal.h"
#include "DisplayFormat.h"
#include "Statement.h"

#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace corvane::db {

namespace {

QStringList splitFieldList(const QString& fields)
{
    QStringList out;
    for (const QString& f : fields.split(u';', Qt::SkipEmptyParts))
        out << f.trimmed();
    return out;
}

bool isNumber(const QVariant& v)
{
    return DisplayFormat::isNumberType(v.typeId());
}

} // namespace

Dataset::Dataset(QObject* parent)
    : QObject(parent)
{
}

Dataset::~Dataset()
{
    // Both directions of the link are undone, so neither the master nor the details keep a pointer
    // to a destroyed dataset.
    linkMaster(nullptr);
    for (Dataset* d : m_details)
        d->m_master = nullptr;
}

void Dataset::linkMaster(Dataset* master)
{
    if (m_master)
        std::erase(m_master->m_details, this);
    m_master = master;
    if (m_master)
        m_master->m_details.push_back(this);
}

// --- fields -----------------------------------------------------------------------------------

Field* Dataset::findField(const QString& name) const
{
    for (Field* f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

Field& Dataset::field(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw DatasetError(QStringLiteral("Campo '%1' não encontrado em %2").arg(name, objectName()));
}

// m_store owns the Field objects and m_fields lists those in use, in column order. Reusing a
// stored field of the same name keeps pointers and settings held by callers valid across
// reopenings.
Field& Dataset::declareField(const QString& name)
{
    for (auto& f : m_store)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return *f;
    m_store.push_back(std::make_unique<Field>(this, name));
    return *m_store.back();
}

void Dataset::setFieldsFrom(const QSqlRecord& record)
{
    // Index -1 marks a field the new select does not bring; setFieldValue refuses it and valueAt
    // gives an empty value for it.
    for (auto& f : m_store)
        f->m_index = -1;
    m_fields.clear();
    QSet<QString> names; // upper case
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField sf = record.field(i);
        QMetaType::Type type = QMetaType::Type(sf.metaType().id());
        // One-byte integer columns would otherwise carry a character type; Int makes them behave
        // as numbers.
        if (type == QMetaType::Char || type == QMetaType::SChar || type == QMetaType::UChar)
            type = QMetaType::Int;
        // a name the select repeats (a join's "SELECT *") gets "_1", "_2"... on its later columns
        QString name = sf.name();
        for (int n = 1; names.contains(name.toUpper()); ++n)
            name = sf.name() + u'_' + QString::number(n);
        names.insert(name.toUpper());
        Field& f = declareField(name);
        f.m_type = type;
        f.m_decimals = isDecimalColumnType(sf.typeID()) ? sf.precision() : -1;
        // the driver gives text lengths in bytes of the utf8mb4 connection: 4 per character
        const int bytes = sf.length() > 0 ? int(sf.length()) : 0;
        f.m_size = type == QMetaType::QString ? bytes / 4 : bytes;
        f.m_index = i;
        m_fields.push_back(&f);
    }
}

Field& Dataset::addFieldDef(const QString& name, QMetaType::Type type, int size)
{
    if (active())
        throw DatasetError(QStringLiteral("Os campos só podem ser definidos com o conjunto de dados fechado"));
    if (findField(name))
        throw DatasetError(QStringLiteral("Campo '%1' definido duas vezes").arg(name));
    Field& f = declareField(name);
    f.m_type = type;
    f.m_size = size;
    f.m_decimals = -1;
    f.m_index = int(m_fields.size());
    m_fields.push_back(&f);
    return f;
}

void Dataset::clearFieldDefs()
{
    if (active())
        throw DatasetError(QStringLiteral("Os campos só podem ser definidos com o conjunto de dados fechado"));
    for (Field* f : m_fields)
        f->m_index = -1;
    m_fields.clear();
}

void Dataset::fetchFrom(QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    const int n = record.count();
    std::vector<ColumnKind> kinds;
    for (int i = 0; i < n; ++i)
        kinds.push_back(columnKind(record.field(i)));
    // size() is -1 when the driver cannot tell the number of rows, and the vector then simply
    // grows as it is filled.
    if (query.size() > 0)
        m_rows.reserve(m_rows.size() + size_t(query.size()));
    while (query.next()) {
        Row& r = m_rows.emplace_back();
        r.values.reserve(n);
        for (int i = 0; i < n; ++i)
            r.values.append(columnValue(query.value(i), kinds[size_t(i)]));
    }
}

// --- buffers ----------------------------------------------------------------------------------

const QList<QVariant>& Dataset::bufferAt(int pos) const
{
    // The record under edit is read from the buffer, so views and searches see the values typed so
    // far; other positions read their stored row.
    if (editing() && pos == m_pos)
        return m_buffer;
    return m_rows[size_t(rowIndex(pos))].values;
}

const QList<QVariant>* Dataset::currentBuffer() const
{
    // A probe row takes precedence over the cursor, which lets a filter predicate read the row
    // under test through the ordinary fields.
    if (m_probe)
        return m_probe;
    if (m_pos < 0)
        return nullptr;
    return &bufferAt(m_pos);
}

QVariant Dataset::valueAt(int pos, int fieldIndex) const
{
    if (pos < 0 || pos >= recordCount())
        return {};
    const QList<QVariant>& b = bufferAt(pos);
    return fieldIndex >= 0 && fieldIndex < b.size() ? b[fieldIndex] : QVariant();
}

void Dataset::setFieldValue(int index, const QVariant& v)
{
    if (!editing())
        throw DatasetError(QStringLiteral("%1 não está em edição ou inclusão").arg(objectName()));
    if (index < 0)
        throw DatasetError(QStringLiteral("O campo não pertence a %1").arg(objectName()));
    if (m_buffer.size() < fieldCount())
        m_buffer.resize(fieldCount());
    m_buffer[index] = v;
    // Marks the field as set explicitly, even when set to null, so that writeChange can tell it
    // from a field left alone.
    m_assigned.setBit(index);
    m_modified = true;
    if (!m_disabled)
        emit rowChanged(m_pos);
}

// --- state ------------------------------------------------------------------------------------

void Dataset::requireActive() const
{
    if (!active())
        throw DatasetError(QStringLiteral("Operação não permitida com o conjunto de dados fechado (%1)").arg(objectName()));
}

void Dataset::requireCanModify() const
{
    if (m_readOnly)
        throw DatasetError(QStringLiteral("O conjunto de dados é somente leitura (%1)").arg(objectName()));
}

void Dataset::setState(DatasetState s)
{
    if (s == m_state)
        return;
    m_state = s;
    if (!m_disabled)
        emit stateChanged(s);
}

void Dataset::notifyCurrent()
{
    if (m_disabled)
        return;
    emit currentChanged(m_pos);
    emit recordChanged();
    if (!m_detailsHeld)
        notifyDetails();
}

void Dataset::notifyDetails()
{
    // Iterates over a copy, since a detail that relinks itself while being told would change
    // m_details under the loop.
    const auto details = m_details;
    for (Dataset* d : details)
        d->masterRecordChanged();
}

void Dataset::holdDetails(bool hold)
{
    if (hold == m_detailsHeld)
        return;
    m_detailsHeld = hold;
    // Releasing the hold tells the details once, however many moves were made meanwhile.
    if (!hold && !m_disabled)
        notifyDetails();
}

void Dataset::rebuildView()
{
    m_view.clear();
    if (!m_filter)
        return;
    const QList<QVariant>* saved = m_probe;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // The predicate reads its fields through m_probe, so each row is tested without moving the
        // cursor or raising scroll events.
        m_probe = &m_rows[i].values;
        if (m_filter(*this))
            m_view.push_back(qsizetype(i));
    }
    m_probe = saved;
}

void Dataset::afterStructure()
{
    rebuildView();
    const int n = recordCount();
    m_pos = n ? 0 : -1;
    m_bof = true;
    m_eof = n == 0;
}

// Fetches the rows with the old ones set aside. A failed refresh puts them back and rebuilds the
// view; a failed open leaves no rows or fields. resetDone is emitted here only on failure: after
// success the caller must first fix the view and the position, then emit it.
void Dataset::runOpen(bool refreshing)
{
    if (!m_disabled)
        emit aboutToReset();
    std::vector<Row> old = std::move(m_rows);
    m_rows.clear();
    try {
        if (refreshing)
            doRefresh();
        else
            doOpen();
    } catch (...) {
        if (refreshing) {
            m_rows = std::move(old);
            rebuildView();
        } else {
            m_rows.clear();
            m_fields.clear();
            m_pos = -1;
        }
        if (!m_disabled)
            emit resetDone();
        throw;
    }
}

void Dataset::open()
{
    if (active())
        return;
    beforeOpen(*this);
    m_deleted.clear();
    m_seq = 0;
    runOpen(false);
    // Set before afterStructure, because recordCount() gives 0 while the dataset is inactive and
    // the cursor would end at -1.
    m_state = DatasetState::Browse;
    afterStructure();
    if (!m_disabled) {
        emit resetDone();
        emit stateChanged(m_state);
    }
    notifyCurrent();
    afterOpen(*this);
    if (!isEmpty())
        afterScroll(*this);
}

void Dataset::close()
{
    if (!active())
        return;
    beforeClose(*this);
    if (!m_disabled)
        emit aboutToReset();
    doClose();
    m_rows.clear();
    m_deleted.clear();
    m_view.clear();
    // A record under edit is dropped without being posted, and cached changes go with the rows.
    m_buffer.clear();
    m_modified = false;
    m_pos = -1;
    m_bof = m_eof = true;
    m_state = DatasetState::Inactive;
    if (!m_disabled) {
        emit resetDone();
        emit stateChanged(m_state);
    }
    notifyCurrent();
    afterClose(*this);
}

void Dataset::doRefresh() { doOpen(); }

void Dataset::refresh()
{
    requireActive();
    checkBrowseMode();
    // New rows would replace the ones that carry the pending changes, so the refresh is refused
    // until these are written or cancelled.
    if (m_cached && updatesPending())
        throw DatasetError(QStringLiteral("Grave ou cancele as alterações pendentes de %1 antes de atualizar").arg(objectName()));
    beforeRefresh(*this);
    if (!refetches()) {
        notifyCurrent();
        afterRefresh(*this);
        return;
    }
    const QStringList keys = keyFieldNames();
    // The current record's key is kept to find the same record among the new rows, whose order and
    // number may differ.
    QVariantList keyValues;
    if (m_pos >= 0)
        for (const QString& k : keys)
            keyValues << field(k).value();
    const int oldPos = m_pos;
    runOpen(true);
    rebuildView();
    const int n = recordCount();
    // Without key values the search is skipped, because an empty field list matches the first row.
    // When the key is gone the old position is used, limited to the new rows: position 9 with 5
    // rows left becomes 4, and no rows give -1.
    int pos = keyValues.isEmpty() ? -1 : positionOfKey(keys, keyValues);
    if (pos < 0)
        pos = std::min(std::max(oldPos, 0), n - 1);
    m_pos = n ? pos : -1;
    m_bof = m_pos <= 0;
    m_eof = n == 0;
    if (!m_disabled)
        emit resetDone();
    notifyCurrent();
    afterRefresh(*this);
}

int Dataset::positionOfKey(const QStringList& keys, const QVariantList& values) const
{
    // find throws when a key field is not among the columns; the refresh then falls back to the
    // old position instead of failing.
    try {
        return find(keys.join(u';'), values);
    } catch (const DatasetError&) {
        return -1;
    }
}

void Dataset::disableControls() 
{
    // Calls nest: only the first disable opens the reset and only the matching last enable closes
    // it, so views reload once for a whole batch of changes.
    if (m_disabled++ == 0)
        emit aboutToReset();
}

void Dataset::enableControls()
{
    // An enable without a matching disable is ignored, which keeps the counter from going below
    // zero.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    emit resetDone();
    emit stateChanged(m_state);
    notifyCurrent();
}

// --- cursor -----------------------------------------------------------------------------------

int Dataset::recordCount() const
{
    if (!active())
        return 0;
    return int(m_filter ? m_view.size() : m_rows.size());
}

void Dataset::moveTo(int pos)
{
    // Staying on the same record raises no scroll events. Callers set m_bof and m_eof before the
    // call, so the flags are right both in this case and for the handlers run below.
    if (pos == m_pos)
        return;
    beforeScroll(*this);
    m_pos = pos;
    notifyCurrent();
    afterScroll(*this);
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    if (isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    m_bof = true;
    m_eof = false;
    moveTo(0);
}

void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    if (isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    m_bof = false;
    m_eof = true;
    moveTo(recordCount() - 1);
}

void Dataset::next()
{
    requireActive();
    checkBrowseMode();
    // The cursor stays on the last record and only the end flag changes. A loop that runs until
    // the end flag therefore handles the last row before it stops.
    if (m_pos + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_bof = m_eof = false;
    moveTo(m_pos + 1);
}

void Dataset::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_pos <= 0) {
        m_bof = true;
        return;
    }
    m_bof = m_eof = false;
    moveTo(m_pos - 1);
}

void Dataset::moveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    const int n = recordCount();
    if (n == 0)
        return;
    const int target = std::clamp(m_pos + distance, 0, n - 1);
    // The flags tell that the requested distance went past an end, not that the cursor is at one:
    // with 10 rows at position 7, moving by 5 stops at 9 and sets m_eof, while moving by 2 also
    // stops at 9 but leaves it clear.
    m_bof = m_pos + distance < 0;
    m_eof = m_pos + distance >= n;
    moveTo(target);
}

void Dataset::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    const int n = recordCount();
    if (n == 0)
        return;
    m_bof = m_eof = false;
    // Record numbers start at 1 and positions at 0; a number out of range goes to the nearest end.
    moveTo(std::clamp(recNo, 1, n) - 1);
}

// Compares one row with the wanted values, field by field, and stops at the first difference. The
// order of the tests matters: nulls first, then numeric value, then text, and last a comparison in
// the column's own type.
bool Dataset::matches(const QList<QVariant>& row, const std::vector<int>& fieldIdx, const QVariantList& values,
                      LocateOptions options) const
{
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive
                                                                                     : Qt::CaseSensitive;
    for (size_t k = 0; k < fieldIdx.size(); ++k) {
        const QVariant v = fieldIdx[k] < row.size() ? Field::normalized(row[fieldIdx[k]]) : QVariant();
        const QVariant& want = values[qsizetype(k)];
        // Null matches only null; it is not equal to zero or to an empty text.
        if (want.isNull() || v.isNull()) {
            if (want.isNull() != v.isNull())
                return false;
            continue;
        }
        // With any option set, even values that are not text come this way. PartialKey skips the
        // numeric tests and compares prefixes, so 12 finds 123; CaseInsensitive alone still
        // compares numbers by value.
        if (options || v.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString) {
            if (!options.testFlag(LocateOption::PartialKey)) {
                if (const std::optional<bool> same = sameDecimalValue(v, want)) { // DECIMAL text
                    if (!*same)
                        return false;
                    continue;
                }
            }
            if (isNumber(v) && isNumber(want) && !options.testFlag(LocateOption::PartialKey)) {
                if (v.toDouble() != want.toDouble())
                    return false;
                continue;
            }
            const QString have = v.toString();
            const QString w = want.toString();
            const bool ok = options.testFlag(LocateOption::PartialKey) ? have.startsWith(w, cs)
                                                                        : have.compare(w, cs) == 0;
            if (!ok)
                return false;
            continue;
        }
        if (isNumber(v) && isNumber(want)) {
            if (v.toDouble() != want.toDouble())
                return false;
            continue;
        }
        // The wanted value is converted to the column's type on a copy, and one that cannot be
        // converted is no match rather than an error.
        QVariant w = want;
        if (w.metaType() != v.metaType() && !w.convert(v.metaType()))
            return false;
        if (w != v)
            return false;
    }
    return true;
}

// Scans the visible rows in order and returns the first matching position, or -1, without moving
// the cursor or posting an edit. locate and lookup both rest on it. Field names are separated by
// semicolons and need one value each.
int Dataset::find(const QString& fields, const QVariantList& values, LocateOptions options) const
{
    if (!active())
        return -1;
    const QStringList names = splitFieldList(fields);
    if (names.size() != values.size())
        throw DatasetError(QStringLiteral("A localização precisa de um valor por campo (%1)").arg(fields));
    std::vector<int> idx;
    for (const QString& n : names)
        idx.push_back(field(n).index());
    const int count = recordCount();
    for (int pos = 0; pos < count; ++pos)
        if (matches(bufferAt(pos), idx, values, options))
            return pos;
    return -1;
}

bool Dataset::locate(const QString& fields, const QVariantList& values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    const int pos = find(fields, values, options);
    // A failed search leaves the cursor and its flags alone, though an edit in progress has
    // already been posted or cancelled.
    if (pos < 0)
        return false;
    m_bof = m_eof = false;
    moveTo(pos);
    return true;
}

QVariant Dataset::lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField) const
{
    const int pos = find(keyFields, keyValues);
    if (pos < 0)
        return {};
    return Field::normalized(valueAt(pos, field(resultField).index()));
}

// --- editing ----------------------------------------------------------------------------------

void Dataset::placeRow(int pos, qsizetype index, Row&& row)
{
    if (!m_disabled)
        emit rowAboutToBeInserted(pos);
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // Entries at or after the new index shift by one before the new one goes in: inserting row 2
    // at position 1 of the view {0, 2, 5} gives {0, 3, 6} and then {0, 2, 3, 6}.
    if (m_filter) {
        for (auto& v : m_view)
            if (v >= index)
                ++v;
        m_view.insert(m_view.begin() + pos, index);
    }
    if (m_pos >= pos)
        ++m_pos;
    if (!m_disabled)
        emit rowInserted(pos);
}

void Dataset::dropRow(int pos)
{
    // Read before anything is erased, since the view gives the mapping. The inverse of placeRow:
    // dropping position 1 of {0, 2, 3, 6} removes row 2 and leaves {0, 2, 5}. Correcting m_pos is
    // left to the caller.
    const qsizetype index = rowIndex(pos);
    if (!m_disabled)
        emit rowAboutToBeRemoved(pos);
    m_rows.erase(m_rows.begin() + index);
    if (m_filter) {
        m_view.erase(m_view.begin() + pos);
        for (auto& v : m_view)
            if (v > index)
                --v;
    }
    if (!m_disabled)
        emit rowRemoved(pos);
}

void Dataset::beginInsertAt(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    requireCanModify();
    beforeInsert(*this);
    beforeScroll(*this);
    const int n = recordCount();
    const int oldPos = m_pos;
    const int pos = atEnd || n == 0 ? n : std::max(m_pos, 0);
    // At the end of the view the row goes to the end of m_rows, after rows the filter hides;
    // elsewhere it goes right before the current visible row.
    const qsizetype index = pos == n ? qsizetype(m_rows.size()) : rowIndex(pos);
    m_buffer = QList<QVariant>(fieldCount());
    m_assigned = QBitArray(fieldCount());
    // Defaults count as assigned, so they are passed to the insert like typed values.
    for (Field* f : m_fields)
        if (!f->defaultValue().isNull()) {
            m_buffer[f->index()] = f->defaultValue();
            m_assigned.setBit(f->index());
        }
    // the state goes to Insert before the row shows, so views read it from the buffer
    m_pos = -1;
    m_state = DatasetState::Insert;
    placeRow(pos, index, Row{});
    m_pos = pos;
    m_bof = m_eof = false;
    if (!m_disabled)
        emit stateChanged(m_state);
    try {
        onNewRecord(*this);
    } catch (...) {
        // A handler that throws cancels the insert: the blank row is removed and the cursor
        // returns to where it was before the exception goes on.
        m_state = DatasetState::Browse;
        dropRow(pos);
        m_pos = recordCount() ? std::clamp(oldPos, 0, recordCount() - 1) : -1;
        m_buffer.clear();
        if (!m_disabled)
            emit stateChanged(m_state);
        notifyCurrent();
        throw;
    }
    // Defaults and values set by onNewRecord do not count as changes, so leaving an untouched new
    // record cancels it instead of posting it.
    m_modified = false;
    notifyCurrent();
    afterInsert(*this);
    afterScroll(*this);
}

void Dataset::append() { beginInsertAt(true); }
void Dataset::insert() { beginInsertAt(false); }

void Dataset::edit()
{
    requireActive();
    if (editing())
        return;
    // There is no record to edit in an empty dataset, so the edit becomes an insert.
    if (isEmpty()) {
        append();
        return;
    }
    requireCanModify();
    beforeEdit(*this);
    // Editing works on a copy; the stored row stays intact for cancel and as the old values of the
    // update.
    m_buffer = m_rows[size_t(rowIndex(m_pos))].values;
    if (m_buffer.size() < fieldCount())
        m_buffer.resize(fieldCount());
    m_assigned = QBitArray(fieldCount());
    m_modified = false;
    setState(DatasetState::Edit);
    afterEdit(*this);
}

// Settles an edit before the cursor or the rows change: posted when something was typed, cancelled
// otherwise. An exception from post passes through, so the caller's move does not happen and the
// record stays in edit.
void Dataset::checkBrowseMode()
{
    if (!editing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::setKeyGenerator(const QString& field, KeyGenerator generator)
{
    m_keyField = generator ? field : QString();
    m_keyGenerator = std::move(generator);
}

int Dataset::drawnKeyIndex() const
{
    if (!m_keyGenerator)
        return -1;
    const Field* f = findField(m_keyField);
    if (!f)
        throw DatasetError(QStringLiteral("Campo chave '%1' não encontrado em %2").arg(m_keyField, objectName()));
    return f->index();
}

QVariant Dataset::drawKey(int attempt) const
{
    // The attempt number, from 1, tells the generator whether an earlier key was refused. No key
    // means a silent cancel through Abort; otherwise the key is converted to the field's type.
    const std::optional<qint64> key = m_keyGenerator(attempt);
    if (!key)
        throw Abort();
    QVariant v = QVariant::fromValue(*key);
    const Field& f = field(m_keyField);
    if (f.type() != QMetaType::UnknownType)
        v.convert(QMetaType(f.type()));
    return v;
}

// Writes a new row and, when its drawn key turns out to be taken, draws another and tries again,
// up to KeyAttempts times. If 57 is refused as a duplicate and the second draw gives 58, values
// ends up holding 58.
QHash<int, QVariant> Dataset::writeInsert(QList<QVariant>& values, const QBitArray& assigned, bool keyDrawn)
{
    static const QList<QVariant> none;
    const int key = keyDrawn ? drawnKeyIndex() : -1;
    for (int attempt = 1;; ++attempt) {
        try {
            QHash<int, QVariant> back = writeChange({UpdateStatus::Inserted, values, none, assigned});
            // values already has the new key; listing it here as well makes applyUpdates tell the
            // views that the row changed.
            if (attempt > 1)
                back.insert(key, values[key]);
            return back;
        } catch (const DbError& e) {
            // Typed keys and errors not about this key are passed on: only a key drawn here may be
            // replaced without asking.
            if (key < 0 || attempt >= KeyAttempts || !e.isDuplicateOf(values.value(key)))
                throw;
            values[key] = drawKey(attempt + 1);
        }
    }
}

void Dataset::post()
{
    requireActive();
    if (!editing())
        return;
    beforePost(*this);
    // The key field is exempt from the required check because it is filled further down. Checking
    // first also means that a refused record uses up no key.
    const int key = m_state == DatasetState::Insert ? drawnKeyIndex() : -1;
    for (Field* f : m_fields)
        if (f->required() && f->index() != key && m_buffer.value(f->index()).isNull())
            throw DatasetError(QStringLiteral("O campo \"%1\" precisa ser preenchido").arg(f->displayLabel()));
    Row& row = m_rows[size_t(rowIndex(m_pos))];
    static const QList<QVariant> none;
    if (m_state == DatasetState::Insert) {
        // A key already typed or set by a handler is kept; only an empty one is drawn.
        const bool drawn = key >= 0 && m_buffer.value(key).isNull();
        if (drawn) {
            m_buffer[key] = drawKey(1);
            m_assigned.setBit(key);
        }
        if (m_cached) {
            // Cached mode writes nothing yet. seq records the order of the changes, and keyDrawn
            // lets applyUpdates draw again if the key has been taken by then.
            row.status = UpdateStatus::Inserted;
            row.assigned = m_assigned;
            row.seq = ++m_seq;
            row.keyDrawn = drawn;
        } else {
            try {
                const QHash<int, QVariant> back = writeInsert(m_buffer, m_assigned, drawn);
                for (auto it = back.begin(); it != back.end(); ++it)
                    m_buffer[it.key()] = it.value();
            } catch (...) {
                // the row stays as typed: the next post draws afresh
                if (drawn) {
                    m_buffer[key] = QVariant();
                    m_assigned.clearBit(key);
                }
                throw;
            }
        }
    } else if (m_cached) {
        // Only the first change saves the original values and takes a place in the order. Later
        // posts replace the values alone, and a row not yet written stays an insert.
        if (row.status == UpdateStatus::Unmodified) {
            row.original = row.values;
            row.status = UpdateStatus::Modified;
            row.seq = ++m_seq;
        }
    } else {
        // Written before the stored row is replaced, so a failure leaves the record in edit with
        // its old values still available.
        writeChange({UpdateStatus::Modified, m_buffer, row.values, m_assigned});
    }
    row.values = std::move(m_buffer);
    m_buffer = {};
    m_modified = false;
    setState(DatasetState::Browse);
    if (!m_disabled)
        emit rowChanged(m_pos);
    notifyCurrent();
    afterPost(*this);
}

void Dataset::cancel()
{
    if (!editing())
        return;
    beforeCancel(*this);
    const bool inserting = m_state == DatasetState::Insert;
    m_state = DatasetState::Browse;
    m_buffer = {};
    m_modified = false;
    if (inserting) {
        const int pos = m_pos;
        // No position is current while the row goes; the cursor then lands on the record that
        // followed, or on the new last one.
        m_pos = -1;
        dropRow(pos);
        const int n = recordCount();
        m_pos = n ? std::min(pos, n - 1) : -1;
        m_eof = n == 0;
    } else if (!m_disabled) {
        emit rowChanged(m_pos);
    }
    if (!m_disabled)
        emit stateChanged(m_state);
    notifyCurrent();
    afterCancel(*this);
}

void Dataset::remove()
{
    requireActive();
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    checkBrowseMode();
    if (isEmpty())
        throw DatasetError(QStringLiteral("Não há registro para excluir (%1)").arg(objectName()));
    requireCanModify();
    beforeDelete(*this);
    beforeScroll(*this);
    Row& row = m_rows[size_t(rowIndex(m_pos))];
    if (!m_cached) {
        writeChange({UpdateStatus::Deleted, row.values, row.values, QBitArray()});
    } else if (row.status != UpdateStatus::Inserted) {
        Row gone;
        gone.original = row.status == UpdateStatus::Modified ? row.original : row.values;
        gone.values = gone.original;
        gone.status = UpdateStatus::Deleted;
        gone.seq = ++m_seq;
        // The index in m_rows, not in the view, so cancelUpdates can put the row back whatever the
        // filter.
        gone.deletedAt = rowIndex(m_pos);
        m_deleted.push_back(std::move(gone));
    }
    const int pos = m_pos;
    m_pos = -1;
    dropRow(pos);
    const int n = recordCount();
    m_pos = n ? std::min(pos, n - 1) : -1;
    // Deleting the last record leaves the cursor on the new last one with the end flag set, so a
    // loop that deletes until the end stops.
    m_eof = n == 0 || pos >= n;
    m_bof = n == 0;
    notifyCurrent();
    afterDelete(*this);
    afterScroll(*this);
}

// The base class stores changes in memory only. The returned map holds values to copy back into
// the row, by field index.
QHash<int, QVariant> Dataset::writeChange(const Change&) { return {}; }

// --- cached updates ---------------------------------------------------------------------------

void Dataset::setCachedUpdates(bool on)
{
    if (on == m_cached)
        return;
    if (!on && updatesPending())
        throw DatasetError(QStringLiteral("Grave ou cancele antes as alterações pendentes de %1").arg(objectName()));
    m_cached = on;
}

bool Dataset::updatesPending() const
{
    if (!m_deleted.empty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.status != UpdateStatus::Unmodified; });
}

UpdateStatus Dataset::updateStatus() const
{
    if (m_state == DatasetState::Insert)
        return UpdateStatus::Inserted;
    if (m_pos < 0)
        return UpdateStatus::Unmodified;
    return m_rows[size_t(rowIndex(m_pos))].status;
}

// Replays the cached changes in the order they were made, deletions included, inside runApply. The
// pending pointers stay valid because neither m_rows nor m_deleted changes size until the end.
void Dataset::applyUpdates()
{
    requireActive();
    checkBrowseMode();
    std::vector<Row*> pending;
    for (Row& r : m_rows)
        if (r.status != UpdateStatus::Unmodified)
            pending.push_back(&r);
    for (Row& r : m_deleted)
        pending.push_back(&r);
    if (pending.empty())
        return;
    std::sort(pending.begin(), pending.end(), [](const Row* a, const Row* b) { return a->seq < b->seq; });
    std::vector<std::pair<Row*, QHash<int, QVariant>>> readBack;
    runApply([&] {
        // Starts afresh on each run of the block, so a repeated run does not keep values from an
        // earlier one.
        readBack.clear();
        for (Row* r : pending) {
            QHash<int, QVariant> back = r->status == UpdateStatus::Inserted
                ? writeInsert(r->values, r->assigned, r->keyDrawn)
                : writeChange({r->status, r->values, r->original, r->assigned});
            if (!back.isEmpty())
                readBack.emplace_back(r, std::move(back));
        }
    });
    for (auto& [r, back] : readBack)
        for (auto it = back.begin(); it != back.end(); ++it)
            r->values[it.key()] = it.value();
    // Reached only when runApply returns normally; an exception leaves the rows marked as pending,
    // so they can be applied again or cancelled.
    for (Row& r : m_rows) {
        r.status = UpdateStatus::Unmodified;
        r.original = {};
        r.assigned = {};
        r.keyDrawn = false;
    }
    m_deleted.clear();
    if (!readBack.empty() && !m_disabled) {
        for (int pos = 0; pos < recordCount(); ++pos)
            emit rowChanged(pos);
        emit recordChanged();
    }
}

void Dataset::cancelUpdates()
{
    requireActive();
    if (editing())
        cancel();
    if (!updatesPending())
        return;
    if (!m_disabled)
        emit aboutToReset();
    // Undoes in three steps: new rows go, modified rows get their original values back, and
    // deleted rows return.
    std::erase_if(m_rows, [](const Row& r) { return r.status == UpdateStatus::Inserted; });
    for (Row& r : m_rows)
        if (r.status == UpdateStatus::Modified) {
            r.values = std::move(r.original);
            r.original = {};
            r.status = UpdateStatus::Unmodified;
        }
    // Latest deletion first, because each index was taken after the earlier deletions. From A, B,
    // C, deleting B and then C stores index 1 twice; putting back C and then B at 1 restores A, B,
    // C.
    std::sort(m_deleted.begin(), m_deleted.end(), [](const Row& a, const Row& b) { return a.seq > b.seq; });
    for (Row& d : m_deleted) {
        // Rows inserted in the cache are already gone, so a stored index may lie past the end.
        const qsizetype at = std::clamp<qsizetype>(d.deletedAt, 0, qsizetype(m_rows.size()));
        Row back;
        back.values = std::move(d.original);
        m_rows.insert(m_rows.begin() + at, std::move(back));
    }
    m_deleted.clear();
    rebuildView();
    const int n = recordCount();
    m_pos = n ? std::clamp(m_pos, 0, n - 1) : -1;
    m_eof = n == 0;
    if (!m_disabled)
        emit resetDone();
    notifyCurrent();
}

// --- filter -----------------------------------------------------------------------------------

void Dataset::setFilter(Filter predicate)
{
    if (active())
        checkBrowseMode();
    if (!m_disabled)
        emit aboutToReset();
    // An empty predicate removes the filter. In both cases afterStructure rebuilds the view and
    // puts the cursor on the first visible record.
    m_filter = std::move(predicate);
    if (active())
        afterStructure();
    if (!m_disabled)
        emit resetDone();
    if (active())
        notifyCurrent();
}

void Dataset::reorderRows(const std::function<void(std::vector<Row>&)>& change)
{
    if (active())
        checkBrowseMode();
    if (!m_disabled)
        emit aboutToReset();
    // The callback may rearrange the rows freely; the indexes in m_view are stale afterwards, so
    // afterStructure must follow before anything reads a position.
    change(m_rows);
    if (active())
        afterStructure();
    if (!m_disabled)
        emit resetDone();
    if (active())
        notifyCurrent();
}

} // namespace corvane::db

#pragma once

#include "Event.h"
#include "Field.h"

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;
class QSqlRecord;

namespace corvane::db {

enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

class Dataset;
using DatasetEvent = Event<Dataset&>;

// Draws the key of a new row; no value aborts the post (the drawer has said why). `attempt` is 1 for
// the first draw of a post and counts up after each duplicate (the drawer may then look harder).
using KeyGenerator = std::function<std::optional<qint64>(int attempt)>;

// Rows held in memory with a cursor, typed fields, states, events and edit/post with write-back
// left to the derived class (a query writes to its table, a memory table keeps the rows).
// Moving the cursor while editing posts the edit first. Fields' values are read through the cursor.
class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // Fields
    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index) const { return *m_fields[size_t(index)]; }
    Field& field(const QString& name) const; // throws DatasetError when missing
    Field* findField(const QString& name) const;
    const std::vector<Field*>& fields() const { return m_fields; }
    // A field's properties given before the dataset opens; kept when it re-opens.
    Field& declareField(const QString& name);

    // State
    DatasetState state() const { return m_state; }
    bool active() const { return m_state != DatasetState::Inactive; }
    bool editing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }
    void open();
    void close();
    void setActive(bool on) { on ? open() : close(); }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }

    // Cursor
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;
    int recNo() const { return m_pos + 1; } // 1-based; 0 when empty
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // "F1;F2" with one value per field; moves to the first match.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {})
    {
        return locate(field, QVariantList{value}, options);
    }
    // The visible position of the first match, -1 when none; does not move.
    int find(const QString& fields, const QVariantList& values, LocateOptions options = {}) const;
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField) const;

    // Editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    void refresh();
    void checkBrowseMode(); // posts a modified edit, cancels an untouched one
    bool modified() const { return m_modified; }

    // The key of a new row: drawn at post when its field is empty, and drawn again and written again
    // when the server refuses it as a duplicate (another writer took it meanwhile). With cached
    // updates the key is drawn at post and drawn again at apply. Whatever starts the post.
    void setKeyGenerator(const QString& field, KeyGenerator generator);
    const QString& generatedKeyField() const { return m_keyField; }
    static constexpr int KeyAttempts = 5;

    // Cached updates: posts stay in memory until applyUpdates.
    bool cachedUpdates() const { return m_cached; }
    void setCachedUpdates(bool on);
    bool updatesPending() const;
    UpdateStatus updateStatus() const;
    void applyUpdates();  // all or nothing, in the order they were made
    void cancelUpdates(); // rows back as they were

    // Filter: only the fetched rows for which the predicate holds are visible.
    using Filter = std::function<bool(const Dataset&)>;
    void setFilter(Filter predicate);
    void clearFilter() { setFilter({}); }
    bool filtered() const { return bool(m_filter); }

    // While disabled, views and details are not told of moves and changes; they catch up at enable.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }
    // While held, moves reach the views but not the details; releasing brings the details to the
    // current record.
    void holdDetails(bool hold);
    bool detailsHeld() const { return m_detailsHeld; }

    // Reading any visible row without moving the cursor (for views): the fields read `pos` inside fn.
    QVariant valueAt(int pos, int fieldIndex) const;
    template <typename Fn>
    auto withRecord(int pos, Fn&& fn) const
    {
        const QList<QVariant>* saved = m_probe;
        m_probe = &bufferAt(pos);
        struct Restore {
            const Dataset* d;
            const QList<QVariant>* s;
            ~Restore() { d->m_probe = s; }
        } restore{this, saved};
        return fn();
    }

    // Events, in the usual order of each step.
    DatasetEvent beforeOpen, afterOpen, beforeClose, afterClose;
    DatasetEvent beforeInsert, onNewRecord, afterInsert, beforeEdit, afterEdit;
    DatasetEvent beforePost, afterPost, beforeCancel, afterCancel, beforeDelete, afterDelete;
    DatasetEvent beforeScroll, afterScroll, beforeRefresh, afterRefresh;

signals:
    // For item models: structural changes come between an "about to" and a "done" signal.
    void aboutToReset();
    void resetDone();
    void rowAboutToBeInserted(int pos);
    void rowInserted(int pos);
    void rowAboutToBeRemoved(int pos);
    void rowRemoved(int pos);
    void rowChanged(int pos);
    // The cursor is on another row (or the dataset opened, refreshed, closed: -1).
    void currentChanged(int pos);
    // The current record is another one or holds new values (details follow this).
    void recordChanged();
    void stateChanged(corvane::db::DatasetState state);

protected:
    struct Row {
        QList<QVariant> values;
        QList<QVariant> original; // as fetched, while a cached change is pending
        QBitArray assigned;       // fields set in an insert
        UpdateStatus status = UpdateStatus::Unmodified;
        quint64 seq = 0;            // order of the pending change
        qsizetype deletedAt = -1;   // storage index a deleted row had
        bool keyDrawn = false;      // a pending insert whose key was drawn
    };

    // A change to write: values after, values before (update, delete), fields set (insert).
    struct Change {
        UpdateStatus kind;
        const QList<QVariant>& values;
        const QList<QVariant>& original;
        const QBitArray& assigned;
    };

    // Fills the rows (fetchFrom / setFieldsFrom help); throws on failure.
    virtual void doOpen() = 0;
    virtual void doClose() {}
    // Writes one change; gives back values the server filled in (field index -> value).
    virtual QHash<int, QVariant> writeChange(const Change& change);
    // Runs the writes of applyUpdates as one unit.
    virtual void runApply(const std::function<void()>& body) { body(); }
    // Re-reads the rows; the base re-runs doOpen. Datasets whose rows are the data say false.
    virtual void doRefresh();
    virtual bool refetches() const { return true; }
    // Fields that identify a row, used to keep the cursor on refresh.
    virtual QStringList keyFieldNames() const { return {}; }
    // A detail follows its master: called after the master's current record changed.
    void linkMaster(Dataset* master);
    Dataset* linkedMaster() const { return m_master; }
    virtual void masterRecordChanged() {}

    // Field definitions from a result's record: existing Field objects are kept by name.
    void setFieldsFrom(const QSqlRecord& record);
    // Field definitions given by name and type (memory tables).
    Field& addFieldDef(const QString& name, QMetaType::Type type, int size);
    void clearFieldDefs();
    // Appends every row of an executed query (forward-only is fine).
    void fetchFrom(QSqlQuery& query);
    std::vector<Row>& rows() { return m_rows; }
    // Lets a derived class reorder the rows (sorting); views are reset around it.
    void reorderRows(const std::function<void(std::vector<Row>&)>& change);

private:
    friend class Field;
    const QList<QVariant>& bufferAt(int pos) const;
    const QList<QVariant>* currentBuffer() const;
    void setFieldValue(int index, const QVariant& v);
    qsizetype rowIndex(int pos) const { return m_filter ? m_view[size_t(pos)] : pos; }
    void rebuildView();
    void requireActive() const;
    void requireCanModify() const;
    void moveTo(int pos);
    void setState(DatasetState s);
    void beginInsertAt(bool appendAtEnd);
    void placeRow(int pos, qsizetype index, Row&& row);
    void dropRow(int pos);
    void afterStructure(); // cursor flags and signals after open/refresh
    void notifyCurrent();
    void notifyDetails();
    void runOpen(bool refreshing);
    int positionOfKey(const QStringList& keys, const QVariantList& values) const;
    int drawnKeyIndex() const;
    QVariant drawKey(int attempt) const;
    QHash<int, QVariant> writeInsert(QList<QVariant>& values, const QBitArray& assigned, bool keyDrawn);
    bool matches(const QList<QVariant>& row, const std::vector<int>& fieldIdx, const QVariantList& values,
                 LocateOptions options) const;

    std::vector<std::unique_ptr<Field>> m_store; // every Field ever made, stable addresses
    std::vector<Field*> m_fields;                // the bound ones, in record order
    std::vector<Row> m_rows;
    std::vector<Row> m_deleted; // cached deletions not yet applied
    std::vector<qsizetype> m_view; // storage indexes of visible rows while filtered
    Filter m_filter;
    DatasetState m_state = DatasetState::Inactive;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_readOnly = false;
    bool m_cached = false;
    bool m_modified = false;
    int m_disabled = 0;
    bool m_detailsHeld = false;
    quint64 m_seq = 0;
    QList<QVariant> m_buffer; // the record being edited or inserted
    QBitArray m_assigned;
    mutable const QList<QVariant>* m_probe = nullptr;
    Dataset* m_master = nullptr;
    std::vector<Dataset*> m_details;
    QString m_keyField;
    KeyGenerator m_keyGenerator;
};

} // namespace corvane::db

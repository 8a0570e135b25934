#pragma once

#include "Dataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <exception>
#include <functional>
#include <vector>

namespace corvane::db {

// A table model over a dataset for grids: one column per visible field captioned with its display
// label, texts through the fields' display formats and get-text hooks, check-box and look-up
// columns, row colours. Edits go through the dataset (edit, set, post); the model follows the
// dataset's opens, closes, inserts, deletes and refreshes.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset = nullptr, QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }

    // The fields shown, in order; empty: every visible field.
    void setColumns(const QStringList& fieldNames);
    Field* fieldAt(int column) const;
    int columnOf(const QString& fieldName) const;

    // A check box over two values (1/0, "S"/"N"): Qt::CheckStateRole, editable.
    void setCheckColumn(const QString& field, const QVariant& checked, const QVariant& unchecked);
    // The field's code shown as `resultField` of the row of `lookup` whose `keyField` holds it.
    void setLookup(const QString& field, Dataset* lookup, const QString& keyField, const QString& resultField);

    // Colours of a cell (Qt::BackgroundRole, Qt::ForegroundRole): the dataset's fields read the
    // cell's row while the hook runs. An invalid QVariant leaves the default.
    using RowStyle = std::function<QVariant(const Dataset& dataset, int row, const Field& field, int role)>;
    void setRowStyle(RowStyle style) { m_style = std::move(style); }
    // What to do with a failed edit (a refused post); without it the exception goes on.
    void setErrorHandler(std::function<void(const std::exception&)> handler) { m_onError = std::move(handler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct CheckColumn {
        QVariant checked, unchecked;
    };
    struct Lookup {
        QPointer<Dataset> dataset;
        QString keyField, resultField;
        mutable QHash<QString, QString> cache;
        mutable bool valid = false;
    };
    void rebuildColumns();
    void beginReset();
    void endReset();
    QString lookupText(const Lookup& l, const QVariant& key) const;
    void lookupChanged(Dataset* lookup);
    bool writeValue(int row, Field& field, const QVariant& value);

    QPointer<Dataset> m_dataset;
    QStringList m_columnNames;
    std::vector<Field*> m_columns;
    QHash<QString, CheckColumn> m_checks; // upper-case field name
    QHash<QString, Lookup> m_lookups;
    QSet<Dataset*> m_lookupSources;
    RowStyle m_style;
    std::function<void(const std::exception&)> m_onError;
    bool m_resetting = false;
};

} // namespace corvane::db

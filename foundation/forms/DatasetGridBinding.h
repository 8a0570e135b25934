#pragma once

#include <QObject>
#include <QPointer>

class QTableView;

namespace corvane::db {
class Dataset;
class DatasetModel;
}

namespace corvane {

// Keeps a grid's current row and its dataset's cursor together: selecting a row moves the cursor
// (events and all), moving the cursor in code selects the row.
class DatasetGridBinding : public QObject {
    Q_OBJECT
public:
    // The view gets the model; the binding lives as long as the view.
    DatasetGridBinding(QTableView* view, db::DatasetModel* model);

private:
    void viewRowChanged(int row);
    void cursorMoved(int pos);

    QPointer<QTableView> m_view;
    QPointer<db::DatasetModel> m_model;
    bool m_syncing = false;
};

} // namespace corvane

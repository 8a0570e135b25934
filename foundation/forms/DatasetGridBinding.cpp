/*
 * Links the view's current row, counted from 0, with the dataset's recNo, counted from 1.
 * viewRowChanged carries a move to the dataset and cursorMoved carries one to the view, while
 * m_syncing stops the answering signal from starting another round.
 */
#include "DatasetGridBinding.h"

#include "Abort.h"
#include "Dataset.h"
#include "DatasetModel.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace corvane {

DatasetGridBinding::DatasetGridBinding(QTableView* view, db::DatasetModel* model)
    : QObject(view), m_view(view), m_model(model)
{
    // Comes before the connection below, because setting a model gives the view a new selection
    // model.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewRowChanged(current.row()); });
    if (db::Dataset* ds = model->dataset()) {
        connect(ds, &db::Dataset::currentChanged, this, &DatasetGridBinding::cursorMoved);
        cursorMoved(ds->recNo() - 1);
    }
}

void DatasetGridBinding::viewRowChanged(int row)
{
    db::Dataset* ds = m_model ? m_model->dataset() : nullptr;
    if (m_syncing || !ds || !ds->active() || row < 0 || row == ds->recNo() - 1)
        return;
    m_syncing = true;
    try {
        ds->setRecNo(row + 1);
    } catch (const db::Abort&) {
        // the move was refused: the grid goes back to the cursor
    } catch (...) {
        m_syncing = false;
        throw;
    }
    m_syncing = false;
    // The dataset may have refused the move or ended on another row, and cursorMoved was muted
    // meanwhile, so the cursor is read again.
    cursorMoved(ds->recNo() - 1);
}

void DatasetGridBinding::cursorMoved(int pos)
{
    if (m_syncing || !m_view || !m_model || pos < 0 || pos >= m_model->rowCount())
        return;
    const QModelIndex cur = m_view->currentIndex();
    if (cur.isValid() && cur.row() == pos)
        return;
    m_syncing = true;
    // Keeps the user's column when only the row changes.
    const int column = cur.isValid() ? cur.column() : 0;
    m_view->setCurrentIndex(m_model->index(pos, column));
    m_syncing = false;
}

} // namespace corvane

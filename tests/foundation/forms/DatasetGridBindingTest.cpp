/*
 * Checks that a QTableView's current row and a dataset's cursor follow each other both ways
 * through DatasetGridBinding: locate() moves the view, setCurrentIndex() moves the table.
 */
#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "MemTable.h"

#include <QTableView>
#include <gtest/gtest.h>

using namespace corvane::db;

TEST(DatasetGridBinding, GridRowAndCursorFollowEachOther)
{
    MemTable t;
    t.addField("NOME", QMetaType::QString, 20);
    for (const char* nome : {"Ana", "Bruno", "Carla"})
        t.appendRecord({QString::fromLatin1(nome)});
    t.first();
    DatasetModel model(&t);
    QTableView view;
    auto* binding = new corvane::DatasetGridBinding(&view, &model);
    Q_UNUSED(binding);
    t.locate("NOME", QStringLiteral("Carla"));
    // Carla is the third record; view rows count from 0.
    EXPECT_EQ(view.currentIndex().row(), 2);
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(t.field("NOME").asString(), QStringLiteral("Bruno"));
}

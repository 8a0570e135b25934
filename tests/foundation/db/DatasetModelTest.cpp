/*
 * Drives DatasetModel, the Qt item model over a dataset, with a query on a real table and with an
 * in-memory table. ModelTest builds the query, declares its fields, attaches the model and opens
 * the query last, so the model has to follow the opening by itself. A QAbstractItemModelTester
 * watches throughout and aborts on a breach of the Qt model rules. The tests read cells by role,
 * write through the model into the database, and change the dataset to see which signals the model
 * sends.
 */
#include "support/QtPrinters.h"
#include "Abort.h"
#include "DatasetModel.h"
#include "MemTable.h"
#include "Query.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace corvane::db;
using corvane::test::DatabaseTest;

namespace {

class ModelTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec("CREATE TABLE VEND (ID INT PRIMARY KEY, NOME VARCHAR(40), UF INT, VALOR DECIMAL(12,2), "
             "ATIVO CHAR(1), FLAG TINYINT(1), DATA DATE)");
        // UF 99 has no entry in states, and the NULL amount and date sit beside a real zero, so
        // missing and zero values can be told apart.
        exec("INSERT INTO VEND VALUES (1, 'Ana', 10, 1234.5, 'S', 1, '2024-03-07'), "
             "(2, 'Bruno', 20, 0, 'N', 0, NULL), (3, 'Carla', 99, NULL, 'S', 0, '2023-12-31')");
        states.addField("CODIGO", QMetaType::Int);
        states.addField("NOME", QMetaType::QString, 20);
        states.appendRecord({10, "RS"});
        states.appendRecord({20, "SC"});

        q = std::make_unique<Query>(db());
        q->setSql(QStringLiteral("SELECT * FROM VEND ORDER BY ID"));
        // Captions, masks and visibility are set before the query opens and have to carry over to
        // the fields it then finds.
        q->declareField("VALOR").setDisplayLabel(QStringLiteral("Valor")).setDisplayFormat(QStringLiteral("R$ ###,###,##0.00"));
        q->declareField("DATA").setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        q->declareField("ID").setVisible(false);
        model = std::make_unique<DatasetModel>(q.get());
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The two values are the ones stored for checked and unchecked. They may be text, as here,
        // or numbers, as for FLAG.
        model->setCheckColumn("ATIVO", "S", "N");
        model->setCheckColumn("FLAG", 1, 0);
        model->setLookup("UF", &states, "CODIGO", "NOME");
        q->open();
    }

    void TearDown() override
    {
        // The order follows the pointers: the tester refers to the model, the model to the query,
        // and the query needs the connection that the base TearDown ends.
        tester.reset();
        model.reset();
        q.reset();
        DatabaseTest::TearDown();
    }

    QVariant cell(int row, const char* field, int role = Qt::DisplayRole) const
    {
        // A field without a visible column gives column -1, hence an invalid index and an empty
        // result.
        return model->data(model->index(row, model->columnOf(field)), role);
    }

    MemTable states;
    std::unique_ptr<Query> q;
    std::unique_ptr<DatasetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ModelTest, ShowsCaptionsMasksCheckBoxesAndLookups)
{
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnOf("ID"), -1);
    EXPECT_EQ(model->headerData(model->columnOf("VALOR"), Qt::Horizontal).toString(), QStringLiteral("Valor"));
    // The mask is written with a comma for groups and a point for decimals, but the output uses
    // the Brazilian signs: 1234.5 becomes R$ 1.234,50.
    EXPECT_EQ(cell(0, "VALOR").toString(), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(cell(1, "VALOR").toString(), QStringLiteral("R$ 0,00"));
    // NULL shows as an empty cell, unlike the zero in the row above it.
    EXPECT_EQ(cell(2, "VALOR").toString(), QString());
    EXPECT_EQ(cell(0, "DATA").toString(), QStringLiteral("07/03/2024"));
    EXPECT_EQ(cell(0, "ATIVO", Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(1, "ATIVO", Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(cell(0, "FLAG", Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(1, "FLAG", Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(cell(0, "UF").toString(), QStringLiteral("RS"));
    EXPECT_EQ(cell(2, "UF").toString(), QString());
    // The display role gives the looked-up name, while the edit role keeps the stored key, which
    // is what an editor has to write back.
    EXPECT_EQ(cell(0, "UF", Qt::EditRole).toInt(), 10);
    EXPECT_TRUE(model->flags(model->index(0, model->columnOf("ATIVO"))) & Qt::ItemIsUserCheckable);

    states.appendRecord({99, "PR"}); // a look-up row added later shows at once
    EXPECT_EQ(cell(2, "UF").toString(), QStringLiteral("PR"));
}

TEST_F(ModelTest, EditingWritesThroughTheDataset)
{
    // Each setData edits and posts the row at once, so the dataset is back in Browse and the
    // server already holds "Bruna" and "S".
    ASSERT_TRUE(model->setData(model->index(1, model->columnOf("ATIVO")), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(model->setData(model->index(1, model->columnOf("NOME")), QStringLiteral("Bruna")));
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(scalar("SELECT CONCAT(NOME, ATIVO) FROM VEND WHERE ID = 2").toString(), QStringLiteral("BrunaS"));

    // The handler stops the post by throwing Abort. setData turns that into false and leaves the
    // row in Edit, so the rejected value stays until cancel() brings Ana back.
    q->beforePost += [](Dataset&) { throw Abort(); };
    EXPECT_FALSE(model->setData(model->index(0, model->columnOf("NOME")), QStringLiteral("Refused")));
    EXPECT_EQ(q->state(), DatasetState::Edit);
    q->cancel();
    EXPECT_EQ(cell(0, "NOME").toString(), QStringLiteral("Ana"));
}

TEST_F(ModelTest, FollowsInsertsDeletesAndReopens)
{
    // The spies are created after the query was opened, so that first reset is not counted.
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    q->append();
    EXPECT_EQ(model->rowCount(), 4);
    q->field("ID").setValue(4);
    q->field("NOME").setValue(QStringLiteral("Davi"));
    EXPECT_EQ(cell(3, "NOME").toString(), QStringLiteral("Davi"));
    q->post();
    // The cursor stands on the new row after the post. Moving to the first one makes remove()
    // delete Ana and leaves Bruno, Carla and Davi.
    q->first();
    q->remove();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(cell(0, "NOME").toString(), QStringLiteral("Bruno"));
    const int colunas = model->columnCount();
    q->close();
    EXPECT_EQ(model->rowCount(), 0);
    // closed, the columns stay: a reopened detail leaves its grid's header alone
    EXPECT_EQ(model->columnCount(), colunas);
    EXPECT_EQ(model->headerData(model->columnOf("VALOR"), Qt::Horizontal).toString(), QStringLiteral("Valor"));
    q->open();
    // Bruno has N and Davi was stored without a value for ATIVO, so Carla is the one row that
    // passes.
    q->setFilter([](const Dataset& d) { return d.field("ATIVO").asString() == u"S"; });
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    // A lower bound is enough, because closing, opening and filtering may each reset the model
    // more than once.
    EXPECT_GE(reset.count(), 2);
}

TEST_F(ModelTest, RowStyleColoursCellsFromTheRowsFields)
{
    // An invalid QVariant means that the style has nothing to say for this cell and role, and the
    // model then answers as it would without one.
    model->setRowStyle([](const Dataset& d, int, const Field&, int role) -> QVariant {
        if (role == Qt::ForegroundRole && d.field("ATIVO").asString() == u"N")
            return QColor(Qt::red);
        return {};
    });
    EXPECT_EQ(cell(1, "NOME", Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(cell(0, "NOME", Qt::ForegroundRole).isValid());
}

TEST(MemTableTest, SortsAndKeepsItsRows)
{
    MemTable m;
    m.addField("COD", QMetaType::Int);
    m.addField("NOME", QMetaType::QString, 10);
    m.appendRecord({3, "MÉDIO"});
    m.appendRecord({1, "ALTO"});
    m.appendRecord({2, QVariant()});
    // Declared after the table, the model and its tester are destroyed before it, so neither is
    // left with a dangling pointer.
    DatasetModel model(&m);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.sortBy("NOME");
    QStringList names;
    for (m.first(); !m.eof(); m.next())
        names << m.field("NOME").asString();
    // The row without a name sorts first and reads as an empty string.
    EXPECT_EQ(names, (QStringList{"", "ALTO", "MÉDIO"}));
    m.sortBy("COD", Qt::DescendingOrder);
    EXPECT_EQ(m.field("COD").asInt(), 3);
    // There is no server to load from again, so a refresh must keep the three rows in memory.
    m.refresh();
    EXPECT_EQ(m.recordCount(), 3);
    m.emptyTable();
    EXPECT_TRUE(m.isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace

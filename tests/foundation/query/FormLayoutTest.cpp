/*
 * Saves and restores grid layouts per user through TFormLayout and TABUSUGRIDS. Opening a test
 * screen stores its design layout and then loads what the user had saved, as two steps in that
 * order. The tests rearrange a grid, save it, and open a new screen to see whether order, width,
 * visibility, sorting and titles come back. Rows are told apart by user code, form name and grid
 * name, so the object names given to the widgets matter.
 */
#include "QueryFixture.h"

#include "FormGridsClass.h"
#include "DatasetModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

using corvane::db::DatasetModel;
using corvane::db::Query;

namespace {

// A consultation screen as the program builds it: form "frmConsulta" with the grid "grdConsulta".
struct Tela {
    // The model takes the query's address, so query is declared before it and is destroyed after
    // it.
    explicit Tela(const QSqlDatabase& db)
        : query(db), model(&query)
    {
        form.setObjectName("frmConsulta");
        grid = new QTableView(&form);
        grid->setObjectName("grdConsulta");
        grid->setSortingEnabled(true);
        (new QVBoxLayout(&form))->addWidget(grid);
        query.setSql("SELECT 1 AS CODCLI, 'Ana' AS NOMECLI, 'Campinas' AS CIDADE");
        query.open();
        query.field("NOMECLI").setDisplayLabel("Nome");
        grid->setModel(&model);
        // The width of 120 and the cleared sort indicator are part of the design state that a
        // restore has to bring back.
        grid->horizontalHeader()->resizeSection(1, 120);
        grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        form.show();
    }
    // Walks the visual positions and maps each to its logical column, giving field names in the
    // order seen on screen. Hidden columns are included, since count() covers them.
    QStringList ordem() const
    {
        QStringList nomes;
        const QHeaderView* h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            nomes << model.fieldAt(h->logicalIndex(v))->name();
        return nomes;
    }
    QWidget form;
    Query query;
    DatasetModel model;
    // Owned by form, its parent, which deletes it.
    QTableView* grid;
};

} // namespace

class FormLayoutTest : public QueryFixture {
protected:
    // The design is saved before the user's layout is loaded. The other way round, the user's
    // arrangement would be stored as the original and restoring would bring nothing back.
    std::unique_ptr<Tela> abre(int usuario)
    {
        auto t = std::make_unique<Tela>(conexoes->MyConnection1());
        TFormLayout fl;
        fl.setForm(&t->form);
        fl.setUsuario(usuario);
        fl.gravarCxGrid(t->grid, fgOriginal);
        fl.carregarConsultasForm();
        return t;
    }
    bool restauraOriginal(Tela& t, int usuario)
    {
        TFormLayout fl;
        fl.setForm(&t.form);
        fl.setUsuario(usuario);
        return fl.restaurarOriginal(t.grid);
    }
    static void arranjaComoUsuario(Tela& t)
    {
        QHeaderView* h = t.grid->horizontalHeader();
        // CIDADE goes to the front, giving CIDADE, CODCLI, NOMECLI. The calls after it take
        // logical indexes, so 0 is still CODCLI and 1 is NOMECLI despite the move.
        h->moveSection(h->visualIndex(2), 0);
        t.grid->setColumnHidden(0, true);
        h->resizeSection(1, 222);
        t.grid->sortByColumn(1, Qt::DescendingOrder);
        t.query.field("CIDADE").setDisplayLabel("Município");
    }
    static void esperaDesenho(const Tela& t)
    {
        EXPECT_EQ(t.ordem(), QStringList({"CODCLI", "NOMECLI", "CIDADE"}));
        EXPECT_FALSE(t.grid->isColumnHidden(0));
        EXPECT_EQ(t.grid->horizontalHeader()->sectionSize(1), 120);
        // CIDADE has no display label in the design, so its title is the field name. A leftover
        // "Município" would show here.
        EXPECT_EQ(t.model.headerData(2, Qt::Horizontal).toString(), "CIDADE");
    }
};

TEST_F(FormLayoutTest, LayoutDoUsuarioGravadoRestauradoEVoltaAoOriginal)
{
    {
        auto t = abre(2);
        esperaDesenho(*t);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABUSUGRIDS WHERE CODUSU = 2 AND NOMEFORM = 'frmConsulta' "
                         "AND GRIDNAME = 'grdConsulta' AND LAYOUT = LAYOUT_ORIGINAL")
                      .toInt(),
                  1)
            << "the first design save gives the user the design layout";
        arranjaComoUsuario(*t);
        TFormLayout fl;
        fl.setForm(&t->form);
        fl.setUsuario(2);
        fl.gravarCxGrid(t->grid, fgUsuario);
    }
    {
        auto t = abre(2); // the design save of a new screen keeps the user's layout
        EXPECT_EQ(t->ordem(), QStringList({"CIDADE", "CODCLI", "NOMECLI"}));
        EXPECT_TRUE(t->grid->isColumnHidden(0));
        EXPECT_EQ(t->grid->horizontalHeader()->sectionSize(1), 222);
        EXPECT_EQ(t->grid->horizontalHeader()->sortIndicatorSection(), 1);
        EXPECT_EQ(t->grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        EXPECT_EQ(t->model.headerData(2, Qt::Horizontal).toString(), "Município");

        EXPECT_TRUE(restauraOriginal(*t, 2));
        esperaDesenho(*t);
        EXPECT_EQ(t->grid->horizontalHeader()->sortIndicatorSection(), -1);
    }
    {
        // Opening the screen once more shows that the restore also changed the stored layout, and
        // not just the grid on screen.
        auto t = abre(2);
        esperaDesenho(*t);
    }
}

TEST_F(FormLayoutTest, UsuariosTemLayoutsSeparados)
{
    {
        auto t = abre(2);
        arranjaComoUsuario(*t);
        TFormLayout fl;
        fl.setForm(&t->form);
        fl.setUsuario(2);
        fl.gravarCxGrid(t->grid, fgUsuario);
    }
    auto outro = abre(3);
    esperaDesenho(*outro);
    auto ana = abre(2);
    EXPECT_EQ(ana->ordem(), QStringList({"CIDADE", "CODCLI", "NOMECLI"}));
    // One row per user for the same grid: opening user 2's screen again added none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABUSUGRIDS").toInt(), 2);
}

TEST_F(FormLayoutTest, LinhaDeGradeQueATelaNaoTemEIgnorada)
{
    // This saved row names a grid the form does not contain. Loading has to pass over it and still
    // treat grdConsulta normally.
    exec("INSERT INTO TABUSUGRIDS (CODUSU, NOMEFORM, GRIDNAME, LAYOUT) VALUES "
         "(2, 'frmConsulta', 'grdAntiga', '{\"colunas\":[]}')");
    auto t = abre(2);
    esperaDesenho(*t);
    // This screen is built without abre, so no layout was stored under the name grdOutra and there
    // is nothing to restore.
    Tela semLinha(conexoes->MyConnection1());
    semLinha.grid->setObjectName("grdOutra");
    EXPECT_FALSE(restauraOriginal(semLinha, 2));
}

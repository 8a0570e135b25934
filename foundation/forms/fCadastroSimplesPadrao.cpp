/*
 * Edits one table directly in a grid, with the search frame above and a button and navigator below
 * for new rows. FormCreate makes the model, binds the navigator and the search, and opens the main
 * dataset if it is not yet active. Both ways of adding a row end in NavegadorGridButtonClick,
 * which puts the cursor in the CampoColunaFoco column of the current row.
 */
#include "fCadastroSimplesPadrao.h"

#include "fFramePesquisaDataSet.h"
#include "DatasetModel.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmCadastroSimplesPadrao::TfrmCadastroSimplesPadrao(QWidget* AOwner) : TfrmFormGenericoFixo(AOwner)
{
    setObjectName(QStringLiteral("frmCadastroSimplesPadrao"));
    setWindowTitle(QStringLiteral("Cadastro genérico simples"));
    auto* lay = new QVBoxLayout(this);
    fpdLocaliza = new TfraPesquisaDataSet(this);
    fpdLocaliza->setObjectName(QStringLiteral("fpdLocaliza"));
    grdCadastro = new QTableView(this);
    grdCadastro->setObjectName(QStringLiteral("grdCadastro"));
    btnNovoItem = new QPushButton(QStringLiteral("Clique aqui para adicionar um noto ítem"), this);
    btnNovoItem->setObjectName(QStringLiteral("btnNovoItem"));
    btnNovoItem->setFlat(true);
    navCadastro = new TDBNavegador(TDBNavegador::Todos(), this);
    navCadastro->setObjectName(QStringLiteral("navCadastro"));
    lay->addWidget(fpdLocaliza);
    lay->addWidget(grdCadastro, 1);
    lay->addWidget(btnNovoItem);
    lay->addWidget(navCadastro);
    connect(navCadastro, &TDBNavegador::ButtonClick, this,
            [this](int i) { NavegadorGridButtonClick(i); });
    connect(btnNovoItem, &QPushButton::clicked, this, [this] {
        if (!DataSetPrincipal())
            return;
        // The append goes directly to the dataset, not through the navigator, so no ButtonClick
        // arrives and the focus step is called by hand with the insert index.
        ExecutaAcaoDataset([this] { DataSetPrincipal()->append(); });
        NavegadorGridButtonClick(TDBNavegador::nbInsert);
    });
}

DatasetModel* TfrmCadastroSimplesPadrao::Modelo()
{
    // Stays null until a main dataset is set, then the same model is returned on each call.
    if (!fModelo && DataSetPrincipal())
        fModelo = PreparaGrade(grdCadastro, DataSetPrincipal(), true);
    return fModelo;
}

// Needs the main dataset to be set, as the model is used without a null check.
void TfrmCadastroSimplesPadrao::Colunas(const QStringList& campos) { Modelo()->setColumns(campos); }

void TfrmCadastroSimplesPadrao::DeclaraCampos(const QList<TCampoCadastro>& campos)
{
    // The grid needs its model before the base method runs, or the column list would not be
    // applied.
    Modelo();
    TfrmFormGenericoFixo::DeclaraCampos(DataSetPrincipal(), campos, grdCadastro);
}

void TfrmCadastroSimplesPadrao::FormCreate()
{
    TfrmFormGenericoFixo::FormCreate();
    Query* ds = DataSetPrincipal();
    if (!ds)
        return;
    Modelo();
    navCadastro->setDataset(ds);
    // The search is prepared before the query is opened, as it may set the frame's macro and how
    // the condition is joined.
    PreparaPesquisa(CampoPrincipalBusca());
    ColunaPrincipal(grdCadastro, CampoColunaFoco());
    if (!ds->active())
        ExecutaAcaoDataset([ds] { ds->open(); });
    // the searchable fields are known once the query has opened
    fpdLocaliza->CarregaComboCampos();
}

void TfrmCadastroSimplesPadrao::NavegadorGridButtonClick(int)
{
    // The button index is ignored, so the focus moves for whichever button was clicked.
    if (CampoColunaFoco().isEmpty() || !fModelo)
        return;
    const int coluna = fModelo->columnOf(CampoColunaFoco());
    // A negative column means the field is not shown in the grid, and the focus stays where it is.
    if (coluna < 0)
        return;
    // Record numbers start at 1 and grid rows at 0: record 3 is row 2, and a record number of 0 is
    // held at row 0.
    const int linha = std::max(0, DataSetPrincipal()->recNo() - 1);
    grdCadastro->setFocus();
    grdCadastro->setCurrentIndex(fModelo->index(linha, coluna));
}

/*
 * Builds two equal columns, each a title, a grid and a navigator, and connects them to the main
 * and detail datasets. The constructor only creates widgets; the datasets are first touched in
 * FormCreate, which makes the grid models and hands the datasets to the navigators. Neither
 * dataset is opened here: that is left to the inherited FormShow and the detail reload it starts.
 */
#include "fCadastroMestreDetalheSimples.h"

#include "DatasetModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmCadastroMestreDetalheSimples::TfrmCadastroMestreDetalheSimples(QWidget* AOwner)
    : TfrmCadastroMestreDetalheGenerico(AOwner)
{
    setObjectName(QStringLiteral("frmCadastroMestreDetalheSimples"));
    auto* lay = new QHBoxLayout(this);
    auto* esq = new QVBoxLayout;
    lblTituloMestre = new QLabel(QStringLiteral("Titulo Mestre"), this);
    lblTituloMestre->setObjectName(QStringLiteral("lblTituloMestre"));
    grdCadastro = new QTableView(this);
    grdCadastro->setObjectName(QStringLiteral("grdCadastro"));
    navCadastro = new TDBNavegador(TDBNavegador::Todos(), this);
    navCadastro->setObjectName(QStringLiteral("navCadastro"));
    esq->addWidget(lblTituloMestre);
    esq->addWidget(grdCadastro, 1);
    esq->addWidget(navCadastro);
    auto* dir = new QVBoxLayout;
    lblTituloDetalhe = new QLabel(QStringLiteral("Título Detalhe"), this);
    lblTituloDetalhe->setObjectName(QStringLiteral("lblTituloDetalhe"));
    grdDetalhe = new QTableView(this);
    grdDetalhe->setObjectName(QStringLiteral("grdDetalhe"));
    navDetalhe = new TDBNavegador(TDBNavegador::Todos(), this);
    navDetalhe->setObjectName(QStringLiteral("navDetalhe"));
    dir->addWidget(lblTituloDetalhe);
    dir->addWidget(grdDetalhe, 1);
    dir->addWidget(navDetalhe);
    // Both halves have stretch 1, so they share the extra width equally.
    lay->addLayout(esq, 1);
    lay->addLayout(dir, 1);
}

DatasetModel* TfrmCadastroMestreDetalheSimples::ModeloMestre()
{
    // A model once made is kept, so the main dataset has to be set before the first call that
    // finds one. Without a dataset the result is null and a later call tries again.
    if (!fModeloMestre && DataSetPrincipal())
        fModeloMestre = ::PreparaGrade(grdCadastro, DataSetPrincipal(), true);
    return fModeloMestre;
}

DatasetModel* TfrmCadastroMestreDetalheSimples::ModeloDetalhe()
{
    if (!fModeloDetalhe && DataSetDetalhe())
        fModeloDetalhe = ::PreparaGrade(grdDetalhe, DataSetDetalhe(), true);
    return fModeloDetalhe;
}

void TfrmCadastroMestreDetalheSimples::FormCreate()
{
    TfrmCadastroMestreDetalheGenerico::FormCreate();
    // The models are made here so that the grids have their columns when the first show measures
    // the window.
    ModeloMestre();
    ModeloDetalhe();
    navCadastro->setDataset(DataSetPrincipal());
    navDetalhe->setDataset(DataSetDetalhe());
}

/*
 * Builds a master/detail form whose detail title, grid and navigator sit inside the tab
 * tbsCadastro, and hands the work of the tabs to a TAbasCadastro. The field binding and the grid's
 * model are made on first request, once their dataset exists, and then reused. Creation and
 * showing run the base class first and the tabs last.
 */
#include "fCadastroMestreDetalheAbas.h"

#include "DatasetModel.h"

#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmCadastroMestreDetalheAbas::TfrmCadastroMestreDetalheAbas(QWidget* AOwner)
    : TfrmCadastroMestreDetalheGenerico(AOwner)
{
    setObjectName(QStringLiteral("frmCadastroMestreDetalheAbas"));
    setWindowTitle(QStringLiteral("Cadastro Mestre/Detalhe com Abas"));
    abas = new TAbasCadastro(this, this);
    pnlDetalhe = new QWidget(abas->tbsCadastro);
    pnlDetalhe->setObjectName(QStringLiteral("pnlDetalhe"));
    auto* lay = new QVBoxLayout(pnlDetalhe);
    lblTituloDetalhe = new QLabel(QStringLiteral("Título Detalhe"), pnlDetalhe);
    grdDetalhe = new QTableView(pnlDetalhe);
    grdDetalhe->setObjectName(QStringLiteral("grdDetalhe"));
    navDetalhe = new TDBNavegador(TDBNavegador::Todos(), pnlDetalhe);
    navDetalhe->setObjectName(QStringLiteral("navDetalhe"));
    lay->addWidget(lblTituloDetalhe);
    lay->addWidget(grdDetalhe, 1);
    lay->addWidget(navDetalhe);
    // The cast is unchecked, so the tab's layout must be a QVBoxLayout. Index 1 puts the panel
    // after the layout's first item, and stretch 1 lets it take spare height.
    static_cast<QVBoxLayout*>(abas->tbsCadastro->layout())->insertWidget(1, pnlDetalhe, 1);
    connect(navDetalhe, &TDBNavegador::ButtonClick, this, [this](int i) { NavegadorDetalheButtonClick(i); });
    abas->AoMostrarCadastro = [this] {
        if (DataSetDetalhe())
            carregaDataSetDetalhe();
    };
}

TfraPesquisaDataSet* TfrmCadastroMestreDetalheAbas::FramePesquisa() const { return abas->fpdLocaliza; }

TVinculoCampos* TfrmCadastroMestreDetalheAbas::Vinculo()
{
    // Without a main dataset this returns null and creates nothing, so a later call can still
    // succeed.
    if (!abas->Vinculo && DataSetPrincipal())
        abas->Vinculo = new TVinculoCampos(DataSetPrincipal(), this);
    return abas->Vinculo;
}

DatasetModel* TfrmCadastroMestreDetalheAbas::ModeloDetalhe()
{
    if (!fModeloDetalhe && DataSetDetalhe())
        fModeloDetalhe = PreparaGrade(grdDetalhe, DataSetDetalhe(), true);
    return fModeloDetalhe;
}

void TfrmCadastroMestreDetalheAbas::FormCreate()
{
    TfrmCadastroMestreDetalheGenerico::FormCreate();
    // Called for its effect: it attaches the model to the grid if there is a detail dataset.
    ModeloDetalhe();
    navDetalhe->setDataset(DataSetDetalhe());
    abas->Cria(abas->tbsLocalizacao);
}

void TfrmCadastroMestreDetalheAbas::FormShow()
{
    TfrmCadastroMestreDetalheGenerico::FormShow();
    abas->Mostra();
}

void TfrmCadastroMestreDetalheAbas::LocalizarEditarRegistro(const QVariant& ValorChave)
{
    garanteCriacao();
    abas->LocalizaRegistro(ValorChave);
}

void TfrmCadastroMestreDetalheAbas::NavegadorDetalheButtonClick(int)
{
    if (CampoGridAfterInsert().isEmpty() || !fModeloDetalhe)
        return;
    const int coluna = fModeloDetalhe->columnOf(CampoGridAfterInsert());
    if (coluna < 0)
        return;
    grdDetalhe->setFocus();
    // recNo counts from 1 and model rows from 0, so recNo 3 selects row 2; max keeps a recNo of 0
    // on row 0.
    grdDetalhe->setCurrentIndex(fModeloDetalhe->index(std::max(0, DataSetDetalhe()->recNo() - 1), coluna));
}

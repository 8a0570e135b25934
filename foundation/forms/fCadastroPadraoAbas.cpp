/*
 * Provides the search tab and the edit tab as a TAbasCadastro, and a one-table form built on it.
 * The form calls Cria once from FormCreate to bind grid, navigator and search frame and to open
 * the main dataset, then Mostra on each show to choose tab and focus. Later tab changes go through
 * abaMudou, which loads the editors and moves the focus. Two flags steer this: vHabilitaPageChange
 * holds back focus changes during creation, and vLocalizaReg makes Mostra go to the edit tab.
 */
#include "fCadastroPadraoAbas.h"

#include "fFramePesquisaDataSet.h"
#include "DatasetModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TAbasCadastro::TAbasCadastro(TfrmFormGenericoFixo* form, QWidget* area) : QObject(form), fForm(form)
{
    auto* lay = new QVBoxLayout(area);
    pgcCadastro = new QTabWidget(area);
    pgcCadastro->setObjectName(QStringLiteral("pgcCadastro"));
    lay->addWidget(pgcCadastro);

    tbsLocalizacao = new QWidget;
    tbsLocalizacao->setObjectName(QStringLiteral("tbsLocalizacao"));
    auto* layBusca = new QVBoxLayout(tbsLocalizacao);
    fpdLocaliza = new TfraPesquisaDataSet(tbsLocalizacao);
    fpdLocaliza->setObjectName(QStringLiteral("fpdLocaliza"));
    grdLocalizacao = new QTableView(tbsLocalizacao);
    grdLocalizacao->setObjectName(QStringLiteral("grdLocalizacao"));
    layBusca->addWidget(fpdLocaliza);
    layBusca->addWidget(grdLocalizacao, 1);
    pgcCadastro->addTab(tbsLocalizacao, QStringLiteral("Pesquisa"));

    tbsCadastro = new QWidget;
    tbsCadastro->setObjectName(QStringLiteral("tbsCadastro"));
    auto* layCad = new QVBoxLayout(tbsCadastro);
    pnlCampos = new QWidget(tbsCadastro);
    pnlCampos->setObjectName(QStringLiteral("pnlCampos"));
    layCampos = new QFormLayout(pnlCampos);
    cxDBNavigator4 = new TDBNavegador(TDBNavegador::Edicao(), tbsCadastro);
    cxDBNavigator4->setObjectName(QStringLiteral("cxDBNavigator4"));
    layCad->addWidget(pnlCampos);
    layCad->addStretch();
    layCad->addWidget(cxDBNavigator4);
    pgcCadastro->addTab(tbsCadastro, QStringLiteral("Cadastro"));

    // Connected after both tabs exist, because adding the first tab already emits currentChanged.
    connect(pgcCadastro, &QTabWidget::currentChanged, this, &TAbasCadastro::abaMudou);
    connect(grdLocalizacao, &QTableView::doubleClicked, this, [this] {
        // In lookup use a double click closes the form as Accepted with the dataset still on the
        // chosen row; otherwise it opens that row on the edit tab.
        if (Localizando)
            fForm->done(QDialog::Accepted);
        else
            pgcCadastro->setCurrentWidget(tbsCadastro);
    });
    connect(cxDBNavigator4, &TDBNavegador::ButtonClick, this, [this](int i) {
        if (i != TDBNavegador::nbInsert)
            return;
        // After an insert the user starts at the main editor, and a combo box there opens its list
        // at once.
        focaPrincipal();
        if (auto* cmb = qobject_cast<QComboBox*>(fForm->ComponentePrincipal()))
            cmb->showPopup();
    });
}

DatasetModel* TAbasCadastro::Modelo()
{
    // Shared with Cria, which makes the model only if it is still null, so the grid is prepared
    // once even when DeclaraCampos runs first.
    if (!fModeloBusca && fForm->DataSetPrincipal())
        fModeloBusca = PreparaGrade(grdLocalizacao, fForm->DataSetPrincipal(), false);
    return fModeloBusca;
}

QLabel* TAbasCadastro::AdicionaCampo(const QString& rotulo, QWidget* editor)
{
    auto* lbl = new QLabel(rotulo, pnlCampos);
    // The label's name derives from the editor's, so name the editor first: edtNome gives
    // lbledtNome.
    lbl->setObjectName(QStringLiteral("lbl") + editor->objectName());
    lbl->setBuddy(editor);
    layCampos->addRow(lbl, editor);
    return lbl;
}

void TAbasCadastro::focaPrincipal()
{
    QWidget* w = fForm->ComponentePrincipal();
    if (w && w->isEnabled())
        w->setFocus();
}

void TAbasCadastro::Cria(QWidget* primeiraAba)
{
    // Choosing the first tab below can fire abaMudou; with the flag off it may load the editors
    // but does not move the focus.
    vHabilitaPageChange = false;
    Query* ds = fForm->DataSetPrincipal();
    if (ds) {
        if (!fModeloBusca)
            fModeloBusca = PreparaGrade(grdLocalizacao, ds, false);
        cxDBNavigator4->setDataset(ds);
        fForm->PreparaPesquisa(CampoPrincipalBusca);
        ColunaPrincipal(grdLocalizacao, CampoPrincipalBusca);
    }
    pgcCadastro->setCurrentWidget(primeiraAba ? primeiraAba : tbsLocalizacao);
    if (ds && !ds->active())
        ExecutaAcaoDataset([ds] { ds->open(); });
    // the searchable fields are known once the query has opened
    if (ds)
        fpdLocaliza->CarregaComboCampos();
    // Labels are marked after the open, when the dataset's fields are there to be checked.
    if (ds)
        fForm->DestacaRotulos(*ds, fForm->TabelaPrincipal(), pnlCampos);
    // This replaces a value set before creation, so a form that hides the edit tab has to set it
    // false after this step and before Mostra.
    HabilitarCadastro = true;
    vLocalizaReg = false;
    vHabilitaPageChange = true;
}

void TAbasCadastro::Mostra()
{
    // A located record goes straight to the edit tab, and the tab's visibility is left as it is.
    if (vLocalizaReg) {
        pgcCadastro->setCurrentWidget(tbsCadastro);
        focaPrincipal();
        return;
    }
    if (pgcCadastro->currentWidget() == tbsLocalizacao)
        fpdLocaliza->edtPesquisa()->setFocus();
    pgcCadastro->setTabVisible(pgcCadastro->indexOf(tbsCadastro), HabilitarCadastro);
}

void TAbasCadastro::LocalizaRegistro(const QVariant& ValorChave)
{
    vLocalizaReg = true;
    Query* ds = fForm->DataSetPrincipal();
    if (!ds)
        return;
    if (!ds->active())
        ds->open();
    // The row is only positioned; unlike the base form's version, no edit is started.
    ds->locate(fForm->CampoChave(), ValorChave);
}

void TAbasCadastro::abaMudou(int index)
{
    QWidget* aba = pgcCadastro->widget(index);
    // This part runs even while vHabilitaPageChange is off. The callback comes before the editors
    // load, so they show what it has changed.
    if (aba == tbsCadastro) {
        if (AoMostrarCadastro)
            AoMostrarCadastro();
        if (Vinculo)
            Vinculo->carrega();
    }
    if (!vHabilitaPageChange)
        return;
    if (aba == tbsCadastro)
        focaPrincipal();
    else if (Localizando)
        grdLocalizacao->setFocus();
    else
        fpdLocaliza->edtPesquisa()->setFocus();
}

// ---- the one-table form ----------------------------------------------------------------------------

TfrmCadastroPadraoAbas::TfrmCadastroPadraoAbas(QWidget* AOwner) : TfrmFormGenericoFixo(AOwner)
{
    setObjectName(QStringLiteral("frmCadastroPadraoAbas"));
    abas = new TAbasCadastro(this, this);
    SetabaPrincipal(abas->tbsLocalizacao);
}

void TfrmCadastroPadraoAbas::SetabaPrincipal(QWidget* aba)
{
    // Kept for Cria, which selects this tab again during creation. With null the current tab
    // stays, and Cria falls back to the search tab.
    fAbaPrincipal = aba;
    if (aba)
        abas->pgcCadastro->setCurrentWidget(aba);
}

TfraPesquisaDataSet* TfrmCadastroPadraoAbas::FramePesquisa() const { return abas->fpdLocaliza; }

void TfrmCadastroPadraoAbas::DeclaraCampos(const QList<TCampoCadastro>& campos)
{
    // The model must be on the grid first, since the base method sets the columns only on a
    // DatasetModel it finds there.
    abas->Modelo();
    TfrmFormGenericoFixo::DeclaraCampos(DataSetPrincipal(), campos, abas->grdLocalizacao);
}

TVinculoCampos* TfrmCadastroPadraoAbas::Vinculo()
{
    // Stored in abas, because abaMudou reloads the editors through that pointer.
    if (!abas->Vinculo && DataSetPrincipal())
        abas->Vinculo = new TVinculoCampos(DataSetPrincipal(), this);
    return abas->Vinculo;
}

void TfrmCadastroPadraoAbas::FormCreate()
{
    TfrmFormGenericoFixo::FormCreate();
    abas->Cria(fAbaPrincipal);
}

void TfrmCadastroPadraoAbas::showEvent(QShowEvent* event)
{
    // The base call triggers creation, so Cria has finished before Mostra reads its flags.
    TfrmFormGenericoFixo::showEvent(event);
    abas->Mostra();
}

void TfrmCadastroPadraoAbas::LocalizarEditarRegistro(const QVariant& ValorChave)
{
    // Creation must come first: Cria clears vLocalizaReg, and running it later would lose the
    // request to open on the edit tab.
    garanteCriacao();
    abas->LocalizaRegistro(ValorChave);
}

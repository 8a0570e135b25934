#pragma once

#include "fFormGenericoFixo.h"

class QFormLayout;
class QLabel;
class QTabWidget;
class QTableView;
class TfraPesquisaDataSet;

namespace corvane::db {
class DatasetModel;
}

// The search tab and the edit tab the tabbed registers share: the search frame over a read-only
// grid, the edit tab's editors bound to the main dataset and its navigator.
class TAbasCadastro : public QObject {
    Q_OBJECT
public:
    TAbasCadastro(TfrmFormGenericoFixo* form, QWidget* area);

    QTabWidget* pgcCadastro;
    QWidget* tbsLocalizacao;
    QWidget* tbsCadastro;
    TfraPesquisaDataSet* fpdLocaliza;
    QTableView* grdLocalizacao;
    QWidget* pnlCampos;          // the descendant's editors (layCampos)
    QFormLayout* layCampos;
    TDBNavegador* cxDBNavigator4;
    TVinculoCampos* Vinculo = nullptr;

    bool Localizando = false;
    bool HabilitarCadastro = true;
    QString CampoPrincipalBusca;
    bool vHabilitaPageChange = false;
    bool vLocalizaReg = false;

    // An editor of the edit tab with its label (the label's buddy, red when the field is required).
    QLabel* AdicionaCampo(const QString& rotulo, QWidget* editor);
    // The creation step: binds the search frame, opens the main dataset on the first tab.
    void Cria(QWidget* primeiraAba);
    void Mostra();
    void LocalizaRegistro(const QVariant& ValorChave);
    corvane::db::DatasetModel* ModeloBusca() const { return fModeloBusca; }
    // The search grid's model, made when first asked for.
    corvane::db::DatasetModel* Modelo();
    // Runs before the edit tab is shown (the master/detail form reloads its detail there).
    std::function<void()> AoMostrarCadastro;

private:
    void abaMudou(int index);
    void focaPrincipal();
    TfrmFormGenericoFixo* fForm;
    corvane::db::DatasetModel* fModeloBusca = nullptr;
};

// A register of one table with a search tab and an edit tab.
class TfrmCadastroPadraoAbas : public TfrmFormGenericoFixo {
    Q_OBJECT
public:
    explicit TfrmCadastroPadraoAbas(QWidget* AOwner = nullptr);

    bool Localizando() const { return abas->Localizando; }
    void setLocalizando(bool on) { abas->Localizando = on; }
    bool HabilitarCadastro() const { return abas->HabilitarCadastro; }
    void setHabilitarCadastro(bool on) { abas->HabilitarCadastro = on; }
    const QString& CampoPrincipalBusca() const { return abas->CampoPrincipalBusca; }
    void setCampoPrincipalBusca(const QString& campo) { abas->CampoPrincipalBusca = campo; }
    QWidget* abaPrincipal() const { return fAbaPrincipal; }
    void SetabaPrincipal(QWidget* aba);

    // Opens the form on the edit tab at the row of the key, without entering edit mode.
    void LocalizarEditarRegistro(const QVariant& ValorChave) override;

    TfraPesquisaDataSet* FramePesquisa() const override;
    // The field table of the main dataset and the columns of the search grid.
    void DeclaraCampos(const QList<TCampoCadastro>& campos);

    TAbasCadastro* abas;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;
    // Editors bound to the main dataset (made when first asked for).
    TVinculoCampos* Vinculo();

private:
    QWidget* fAbaPrincipal = nullptr;
};

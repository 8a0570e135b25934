/*
 * Joins the inherited link between a main and a detail dataset with the two tabs of a
 * TAbasCadastro. Localizando, HabilitarCadastro and CampoPrincipalBusca have no copy here: their
 * accessors read and write the fields of abas, while the column to focus after a detail insert is
 * kept in the form itself. The inherited showEvent leads to FormCreate first, if it has not run
 * yet, and then to FormShow, on the first show only.
 */
#pragma once

#include "fCadastroMestreDetalheGenerico.h"
#include "fCadastroPadraoAbas.h"

class QLabel;
class QTableView;

namespace corvane::db {
class DatasetModel;
}

// A master/detail register with a search tab and an edit tab that holds the detail grid.
class TfrmCadastroMestreDetalheAbas : public TfrmCadastroMestreDetalheGenerico {
    Q_OBJECT
public:
    explicit TfrmCadastroMestreDetalheAbas(QWidget* AOwner = nullptr);

    bool Localizando() const { return abas->Localizando; }
    void setLocalizando(bool on) { abas->Localizando = on; }
    bool HabilitarCadastro() const { return abas->HabilitarCadastro; }
    void setHabilitarCadastro(bool on) { abas->HabilitarCadastro = on; }
    const QString& CampoPrincipalBusca() const { return abas->CampoPrincipalBusca; }
    void setCampoPrincipalBusca(const QString& campo) { abas->CampoPrincipalBusca = campo; }
    const QString& CampoGridAfterInsert() const { return fCampoGridAfterInsert; }
    void setCampoGridAfterInsert(const QString& campo) { fCampoGridAfterInsert = campo; }

    // Focuses CampoGridAfterInsert's column of the detail grid.
    virtual void NavegadorDetalheButtonClick(int AButtonIndex);
    void LocalizarEditarRegistro(const QVariant& ValorChave) override;
    TfraPesquisaDataSet* FramePesquisa() const override;

    // The accessors above dereference it unchecked, so it must be assigned before any of them is
    // called.
    TAbasCadastro* abas;
    QWidget* pnlDetalhe;
    QLabel* lblTituloDetalhe;
    QTableView* grdDetalhe;
    TDBNavegador* navDetalhe;

protected:
    void FormCreate() override;
    void FormShow() override;
    TVinculoCampos* Vinculo();
    corvane::db::DatasetModel* ModeloDetalhe();

private:
    QString fCampoGridAfterInsert;
    corvane::db::DatasetModel* fModeloDetalhe = nullptr;
};

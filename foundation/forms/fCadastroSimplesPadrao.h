#pragma once

#include "fFormGenericoFixo.h"

class QPushButton;
class QTableView;
class TfraPesquisaDataSet;

namespace corvane::db {
class DatasetModel;
}

// A register of one table in one editable grid with the search frame on top.
class TfrmCadastroSimplesPadrao : public TfrmFormGenericoFixo {
    Q_OBJECT
public:
    explicit TfrmCadastroSimplesPadrao(QWidget* AOwner = nullptr);

    const QString& CampoPrincipalBusca() const { return fCampoPrincipalBusca; }
    void setCampoPrincipalBusca(const QString& campo) { fCampoPrincipalBusca = campo; }
    const QString& CampoColunaFoco() const { return fCampoColunaFoco; }
    void setCampoColunaFoco(const QString& campo) { fCampoColunaFoco = campo; }

    // Focuses CampoColunaFoco's column; the button's own action runs after it.
    virtual void NavegadorGridButtonClick(int AButtonIndex);

    TfraPesquisaDataSet* FramePesquisa() const override { return fpdLocaliza; }
    // The field table of the main dataset, its grid columns and editors.
    void DeclaraCampos(const QList<TCampoCadastro>& campos);

    TfraPesquisaDataSet* fpdLocaliza;
    QTableView* grdCadastro;
    TDBNavegador* navCadastro;
    QPushButton* btnNovoItem; // "Clique aqui para adicionar um noto ítem"

protected:
    void FormCreate() override;
    // The grid's model, made when the main dataset is first bound.
    corvane::db::DatasetModel* Modelo();
    // Fields shown, in order.
    void Colunas(const QStringList& campos);

private:
    QString fCampoPrincipalBusca;
    QString fCampoColunaFoco;
    corvane::db::DatasetModel* fModelo = nullptr;
};

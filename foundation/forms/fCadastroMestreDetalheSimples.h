#pragma once

#include "fCadastroMestreDetalheGenerico.h"

class QLabel;
class QTableView;

namespace corvane::db {
class DatasetModel;
}

// Layout of a master/detail register: the master grid on the left, the detail grid beside it,
// each with its navigator.
class TfrmCadastroMestreDetalheSimples : public TfrmCadastroMestreDetalheGenerico {
    Q_OBJECT
public:
    explicit TfrmCadastroMestreDetalheSimples(QWidget* AOwner = nullptr);

    QLabel* lblTituloMestre;
    QTableView* grdCadastro;
    TDBNavegador* navCadastro;
    QLabel* lblTituloDetalhe;
    QTableView* grdDetalhe;
    TDBNavegador* navDetalhe;

protected:
    void FormCreate() override;
    corvane::db::DatasetModel* ModeloMestre();
    corvane::db::DatasetModel* ModeloDetalhe();

private:
    corvane::db::DatasetModel* fModeloMestre = nullptr;
    corvane::db::DatasetModel* fModeloDetalhe = nullptr;
};

#pragma once

#include <QDialog>

class QTableView;
class TDBNavegador;

namespace corvane::db {
class DatasetModel;
}

// "Cadastro de Motivos de Perda de Venda": the lost-sale reasons of the shared lookups.
class TfrmMotivoPerda : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMotivoPerda(QWidget* AOwner = nullptr);

    // A completed save reads the reasons again.
    void cxDBNavigator1ButtonsButtonClick(int AButtonIndex);

    QTableView* grdMotivoPerda;
    TDBNavegador* cxDBNavigator1;
    corvane::db::DatasetModel* Modelo;
};


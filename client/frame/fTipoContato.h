#pragma once

#include <QDialog>

class QTableView;
class TDBNavegador;

namespace corvane::db {
class DatasetModel;
class MemTable;
}

// "Cadastro de Tipo de Contato": the contact types of the shared lookups.
class TfrmTipoContato : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTipoContato(QWidget* AOwner = nullptr);

    QTableView* grdTipoContato;
    TDBNavegador* cxDBNavigator1;
    corvane::db::DatasetModel* Modelo;
    corvane::db::MemTable* cdsCategorias; // CATEGORIA, DESCRICAO
};

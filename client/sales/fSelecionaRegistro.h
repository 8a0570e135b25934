#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTableView;
namespace corvane::db {
class DatasetModel;
class Query;
} // namespace corvane::db

// A column of a picker: the field, its caption and its width in pixels (0: the default).
struct TColunaSelecao {
    const char* Campo;
    const char* Legenda;
    int Largura = 0;
};

// A modal picker over an open list: "Selecionar" or a double click accepts with the list's cursor
// on the chosen row, "Cancelar" closes. The screens "Selecionar solicitação de compra" and
// "Busca de Produtos" are made with it.
class TfrmSelecionaRegistro : public QDialog {
    Q_OBJECT
public:
    TfrmSelecionaRegistro(QWidget* parent, const QString& Titulo, corvane::db::Query& Lista,
                          const QList<TColunaSelecao>& Colunas, const QString& LegendaSelecionar,
                          const QString& LegendaCancelar);

    QTableView* grdLista;
    QPushButton* btnSelecionar;
    QPushButton* btnCancelar;
    corvane::db::DatasetModel* dsLista;
};

// "Selecionar solicitação de compra" over the requests that may serve an item.
bool SelecionaSolicitacaoCompra(QWidget* parent, corvane::db::Query& Lista);
// "Busca de Produtos" over the units available for an item.
bool SelecionaProdutoEstoque(QWidget* parent, corvane::db::Query& Lista);

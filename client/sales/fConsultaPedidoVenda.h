#pragma once

#include "uConsultaPedidoVenda.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class TLookupCombo;
namespace corvane::db {
class DatasetModel;
}

// "Consulta de pedidos de venda": orders under the filters with their items, a footer with the
// count and the total, and the report. Modeless; frees itself when closed.
class TfrmConsultaPedidoVenda : public QWidget {
    Q_OBJECT
public:
    explicit TfrmConsultaPedidoVenda(QWidget* parent = nullptr);
    ~TfrmConsultaPedidoVenda() override;

    // The filters as the screen holds them.
    TFiltroConsultaPedido Filtro() const;
    void Visualizar();
    void Imprimir();
    // The customer's open orders over a wide period.
    void CarregaPedidosAbertosCliente(int Codcli);

    TdmConsultaPedidoVenda* Dados;
    TLookupCombo* cmbCliente;
    TLookupCombo* cmbVendedor;
    QListWidget* lstSituacao;
    QLabel* lblSituacao;
    QDateEdit* edtDataInicial;
    QDateEdit* edtDataFinal;
    TLookupCombo* cmbEmpenho;
    QCheckBox* chkTodosEmpenho;
    QPushButton* btnVisualizar;
    QPushButton* btnImprimir;
    QTableView* grdPedidos;
    QTableView* grdItens;
    QLabel* lblTotal;
    QAction* actAbrirPedido;
    corvane::db::DatasetModel* dsPedidos;
    corvane::db::DatasetModel* dsItens;

private:
    void atualizaSituacao();
    void atualizaRodape();
};

extern TfrmConsultaPedidoVenda* frmConsultaPedidoVenda;

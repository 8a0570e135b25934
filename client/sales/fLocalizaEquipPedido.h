#pragma once

#include "uDmPedidoVenda.h"

#include <QDialog>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
namespace corvane::db {
class DatasetModel;
}

// "Selecionar interesses de compra": the customer's open interests not yet on an order and, for the
// focused one, the versions of its model. "Selecionar" (or a double click on a version) while there
// are interests; a new interest may be recorded here for the order. Modal.
class TfrmLocalizaEquipPedido : public QDialog {
    Q_OBJECT
public:
    TfrmLocalizaEquipPedido(QWidget* parent, TdmPedidoVenda* Dados, int CodCli, const QString& NomeCliente);

    QString TipoAquisicao; // the order's payment condition, for a new interest
    // Reloads the interests (and the versions of the focused one).
    void CarregaInteresses();
    void InserirNovoInteresse();
    std::optional<int> InteresseSelecionado() const;
    std::optional<TVersaoEscolhida> VersaoSelecionada() const;

    QLabel* lblCliente;
    QTableView* grdInteresses;
    QListWidget* lstVersoes;
    QLabel* lblDetalhes;
    QPushButton* btnSelecionar;
    QPushButton* btnCancelar;
    QPushButton* btnNovoInteresse;
    corvane::db::DatasetModel* dsInteresses;

private:
    void carregaVersoes();
    void mostraDetalhes();
    TdmPedidoVenda* fDados;
    int fCodCli;
};

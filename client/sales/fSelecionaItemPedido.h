#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QPushButton;
namespace corvane::db {
class Dataset;
}

// "Selecionar ítens do pedido de venda": a check list of the open items; "Encerrar selecionado(s)"
// while at least one is checked. Modal.
class TfrmSelecionaItemPedido : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelecionaItemPedido(QWidget* parent = nullptr);
    // One entry per row whose status field is "A": brand + " - " + model + "(R$ value)", carrying
    // the item code, unchecked. The dataset's position is kept.
    void CarregaCheckListBox(corvane::db::Dataset& DataSet, const QString& CampoCodigo, const QString& CampoStatus,
                             const QString& CampoValor, const QString& CampoModelo, const QString& CampoMarca);
    bool TodosMarcados() const;
    QList<int> ItensMarcados() const;

    QLabel* lblCabecalho;
    QListWidget* chkItens;
    QPushButton* btnEncerrar;
    QPushButton* btnCancelar;

private:
    void atualizaBotao();
};

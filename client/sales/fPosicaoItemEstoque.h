#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QPushButton;
namespace corvane::db {
class Query;
}

// "Acompanhamento de processo de compra resumido": the purchase request of an order item and its
// purchase order when there is one. Modal.
class TfrmPosicaoItemEstoque : public QDialog {
    Q_OBJECT
public:
    TfrmPosicaoItemEstoque(QWidget* parent, corvane::db::Query& Posicao, int CodPedido, int CodItemPedido);

    QLabel* lblSC;
    QLabel* lblOC;
    QLabel* lblSituacao;
    QPushButton* btnFechar;
};

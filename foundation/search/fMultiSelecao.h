#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

// "Multi Seleção": a check list of items with codes and two answer buttons. The caller sets the
// header and the captions, fills the list (InserirItem), shows it modally and, on OK, reads gOpcao
// (1 or 2) and CodigosSelecionados.
class TfrmMultiSelecao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMultiSelecao(QWidget* AOwner = nullptr);

    void InserirItem(const QString& AItem, int ACodigo);
    // Codes of the checked items, in list order.
    QList<int> CodigosSelecionados() const;

    int gOpcao = 0;

    QLabel* pnlMensagem;
    QListWidget* clbSelecao;
    QPushButton* btnSelTodos;
    QPushButton* btnLimpaSel;
    QPushButton* btnOpc1;
    QPushButton* btnOpc2;
    QPushButton* btnCancelar;
    QLabel* lblOpc1;
    QLabel* lblOpc2;
    QLabel* lblOpc3;

private:
    void marcaTodos(bool marcado);
    void menuItem(const QPoint& pos);
};

/*
 * Builds a check list whose items carry an integer code, and ends with one of two accepting
 * answers or a rejection. The check marks in the list widget are the only record of the choice:
 * InserirItem adds items unchecked, and CodigosSelecionados reads the marks back. The answer
 * buttons store 1 or 2 in gOpcao before accepting, while cancelling leaves it untouched, so a
 * caller must test the dialog's result before trusting gOpcao.
 */
#include "fMultiSelecao.h"

#include "FuncoesOrv.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMultiSelecao::TfrmMultiSelecao(QWidget* AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmMultiSelecao"));
    setWindowTitle(QStringLiteral("Multi Seleção"));
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for. Esc
    // still rejects, as in any QDialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(529, 401);

    pnlMensagem = new QLabel(this);
    pnlMensagem->setObjectName(QStringLiteral("pnlMensagem"));
    pnlMensagem->setWordWrap(true);
    clbSelecao = new QListWidget(this);
    clbSelecao->setObjectName(QStringLiteral("clbSelecao"));
    // Without this policy the list does not emit customContextMenuRequested, and menuItem would
    // not run.
    clbSelecao->setContextMenuPolicy(Qt::CustomContextMenu);

    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        // Push buttons in a QDialog are auto-default otherwise, and Enter pressed in the list
        // could trigger one of them.
        b->setAutoDefault(false);
        return b;
    };
    btnSelTodos = botao("btnSelTodos", QStringLiteral(" Selecionar Todos"));
    btnLimpaSel = botao("btnLimpaSel", QStringLiteral(" Limpar Seleção"));
    btnOpc1 = botao("btnOpc1", QStringLiteral(" Opção 1"));
    btnOpc2 = botao("btnOpc2", QStringLiteral(" Opção 2"));
    btnCancelar = botao("btnCancelar", QStringLiteral(" Cancelar"));
    auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setWordWrap(true);
        return l;
    };
    lblOpc1 = rotulo("lblOpc1");
    lblOpc2 = rotulo("lblOpc2");
    lblOpc3 = rotulo("lblOpc3");

    auto* rodape = new QGridLayout;
    rodape->addWidget(btnSelTodos, 0, 0);
    rodape->addWidget(btnLimpaSel, 0, 1);
    rodape->addWidget(btnOpc1, 1, 0);
    rodape->addWidget(btnOpc2, 1, 1);
    rodape->addWidget(btnCancelar, 1, 2);
    rodape->addWidget(lblOpc1, 2, 0, 1, 3);
    rodape->addWidget(lblOpc2, 3, 0, 1, 3);
    rodape->addWidget(lblOpc3, 4, 0, 1, 3);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(pnlMensagem);
    tudo->addWidget(clbSelecao, 1);
    tudo->addLayout(rodape);

    connect(btnSelTodos, &QPushButton::clicked, this, [this] { marcaTodos(true); });
    connect(btnLimpaSel, &QPushButton::clicked, this, [this] { marcaTodos(false); });
    connect(btnOpc1, &QPushButton::clicked, this, [this] {
        gOpcao = 1;
        accept();
    });
    connect(btnOpc2, &QPushButton::clicked, this, [this] {
        gOpcao = 2;
        accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(clbSelecao, &QWidget::customContextMenuRequested, this, &TfrmMultiSelecao::menuItem);
}

void TfrmMultiSelecao::InserirItem(const QString& AItem, int ACodigo)
{
    // Giving the list as parent appends the item and makes the list its owner, so it is not
    // deleted here.
    auto* item = new QListWidgetItem(AItem, clbSelecao);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, ACodigo);
}

QList<int> TfrmMultiSelecao::CodigosSelecionados() const
{
    QList<int> codigos;
    for (int i = 0; i < clbSelecao->count(); ++i)
        if (clbSelecao->item(i)->checkState() == Qt::Checked)
            codigos << clbSelecao->item(i)->data(Qt::UserRole).toInt();
    return codigos;
}

void TfrmMultiSelecao::marcaTodos(bool marcado)
{
    for (int i = 0; i < clbSelecao->count(); ++i)
        clbSelecao->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

void TfrmMultiSelecao::menuItem(const QPoint& pos)
{
    QListWidgetItem* item = clbSelecao->currentItem();
    // The current item can remain set after it was deselected, hence the second test.
    if (!item || !item->isSelected())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmnItem"));
    QAction* abrir = menu.addAction(QStringLiteral("Abrir o cadastro do cliente selecionado"));
    // The position arrives in the viewport's coordinates, as for any scroll area. exec returns
    // null when the menu is dismissed, which does not equal abrir.
    if (menu.exec(clbSelecao->viewport()->mapToGlobal(pos)) == abrir)
        AbreCadastroCliente(this, item->data(Qt::UserRole));
}

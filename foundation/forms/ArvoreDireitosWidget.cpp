/*
 * Mirrors a menu as a tree of rights and edits a set of named resource values. In the tree,
 * fArvore holds the marks and the widget items only display them: loading or inverting changes
 * fArvore first, then ConfiguraIndicesTreeView copies the marks to the items. The two sides are
 * joined by node number, used both as index into fItens and as the value in each item's UserRole
 * data. The panel builds its controls once and afterwards converts between them and a map of names
 * to texts.
 */
#include "ArvoreDireitosWidget.h"

#include "RecursosUsuario.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

int tagDoItem(QAction* item)
{
    // An action without this property gives 0, as an invalid QVariant converts to 0.
    return item->property("Tag").toInt();
}

QString semAcelerador(QString texto)
{
    // "&&" stands for a literal "&"
    texto.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    // The doubled ampersands are already hidden behind a placeholder, so only the shortcut marks
    // go: "&Notas && Pedidos" ends as "Notas & Pedidos".
    texto.remove(QLatin1Char('&'));
    texto.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return texto;
}

} // namespace

TArvoreDireitosWidget::TArvoreDireitosWidget(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvMenus"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TArvoreDireitosWidget::CarregarTreeview(QMenuBar* Menu, const DireitoDoItem& Direito, const IncluiRaiz& Raiz)
{
    clear();
    // clear() has just deleted the items these pointers refer to, and the node numbers start over
    // with them, so all three stores are emptied together. A null menu leaves the tree empty.
    fItens.clear();
    fArvore.Limpa();
    if (Menu)
        adicionaItens(Menu->actions(), -1, nullptr, Direito ? Direito : DireitoDoItem(tagDoItem), Raiz);
    expandAll();
    ConfiguraIndicesTreeView();
}

void TArvoreDireitosWidget::adicionaItens(const QList<QAction*>& acoes, int pai, QTreeWidgetItem* itemPai,
                                          const DireitoDoItem& Direito, const IncluiRaiz& Raiz)
{
    for (QAction* acao : acoes) {
        // An item refused by Raiz is skipped together with its whole submenu.
        if (acao->isSeparator() || (Raiz && !Raiz(acao)))
            continue;
        const QString legenda = semAcelerador(acao->text());
        const int no = fArvore.Adiciona(legenda, Direito(acao), pai);
        auto* item = itemPai ? new QTreeWidgetItem(itemPai) : new QTreeWidgetItem(this);
        item->setText(0, legenda);
        item->setData(0, Qt::UserRole, no);
        // The items are not user-checkable, so a mouse click selects a row but does not toggle its
        // box.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // One entry is appended for each Adiciona call, in the same order and before the children
        // are visited. ConfiguraIndicesTreeView needs this to use one index for both lists.
        fItens.append(item);
        // Raiz is not passed down, so the filter applies to the menu bar's own items and submenu
        // items are taken whatever it would say.
        if (QMenu* sub = acao->menu())
            adicionaItens(sub->actions(), no, item, Direito);
    }
}

void TArvoreDireitosWidget::ConfiguraIndicesTreeView()
{
    for (int i = 0; i < fItens.size(); ++i) {
        QTreeWidgetItem* item = fItens[i];
        // Setting a check state would make Qt draw a box, so a first-level node keeps its mark in
        // a separate data role.
        if (fArvore.Nivel(i) == 0)
            item->setData(0, Qt::UserRole + 1, fArvore.Marcado(i));
        else
            item->setCheckState(0, fArvore.Marcado(i) ? Qt::Checked : Qt::Unchecked);
    }
}

void TArvoreDireitosWidget::Carrega(const QSet<int>& Direitos)
{
    fArvore.Carrega(Direitos);
    ConfiguraIndicesTreeView();
}

void TArvoreDireitosWidget::InverteSelecionado()
{
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    fArvore.Inverte(item->data(0, Qt::UserRole).toInt());
    // Every item is refreshed, not just the current one, so the display is right whichever nodes
    // Inverte touched.
    ConfiguraIndicesTreeView();
    emit Alterado();
}

void TArvoreDireitosWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        InverteSelecionado();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting Enter without acting keeps it from activating the item or reaching a default
        // button of the surrounding dialog.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- resources ----

TPainelRecursos::TPainelRecursos(const QList<TRecursoPainel>& Recursos, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlRecursos"));
    auto* layout = new QVBoxLayout(this);
    const QString regra = Recursos::REGRABLOQUEIOPV.nome();
    for (const TRecursoPainel& r : Recursos) {
        fOrdem.append(r.Nome);
        if (r.Nome == regra) {
            fGrupoRegra = new QGroupBox(r.Legenda, this);
            fGrupoRegra->setObjectName(QStringLiteral("rgRegraBloqueio"));
            auto* l = new QVBoxLayout(fGrupoRegra);
            fRegra = new QButtonGroup(this);
            const QStringList opcoes = OpcoesRegraBloqueioPV();
            for (int i = 0; i < opcoes.size(); ++i) {
                auto* opcao = new QRadioButton(opcoes[i], fGrupoRegra);
                opcao->setObjectName(QStringLiteral("rbRegra%1").arg(i));
                // The option's index becomes its button id, which is the number that Carrega
                // compares and Valores writes.
                fRegra->addButton(opcao, i);
                l->addWidget(opcao);
            }
            layout->addWidget(fGrupoRegra);
            continue;
        }
        auto* caixa = new QCheckBox(r.Legenda, this);
        caixa->setObjectName(QStringLiteral("chk") + r.Nome);
        fCaixas.insert(r.Nome, caixa);
        layout->addWidget(caixa);
    }
    layout->addStretch();
}

void TPainelRecursos::Carrega(const QHash<QString, QString>& Valores)
{
    for (auto it = fCaixas.cbegin(); it != fCaixas.cend(); ++it)
        it.value()->setChecked(Valores.value(it.key()) == QLatin1String("S"));
    if (fRegra) {
        const QString valor = Valores.value(Recursos::REGRABLOQUEIOPV.nome());
        bool ok = false;
        const int indice = valor.toInt(&ok);
        // An exclusive group refuses to untick its checked button, so exclusivity is lifted while
        // loading. A value of "2" ticks the button with id 2; a missing, non-numeric or unmatched
        // value leaves none ticked, and Valores then reports -1.
        fRegra->setExclusive(false);
        for (QAbstractButton* b : fRegra->buttons())
            b->setChecked(ok && fRegra->id(b) == indice);
        fRegra->setExclusive(true);
    }
}

QHash<QString, QString> TPainelRecursos::Valores() const
{
    QHash<QString, QString> valores;
    for (auto it = fCaixas.cbegin(); it != fCaixas.cend(); ++it)
        valores.insert(it.key(), it.value()->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    if (fRegra)
        valores.insert(Recursos::REGRABLOQUEIOPV.nome(), QString::number(fRegra->checkedId()));
    return valores;
}

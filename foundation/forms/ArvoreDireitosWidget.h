#pragma once

#include "ArvoreDireitos.h"

#include <QHash>
#include <QString>
#include <QTreeWidget>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QMenuBar;
class QGroupBox;

// The rights tree of the users and groups screens ("tvMenus"): one node per menu item of a main
// menu, below the first level drawn as a check box that only the space bar inverts.
class TArvoreDireitosWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit TArvoreDireitosWidget(QWidget* parent = nullptr);

    // The right code of a menu item (default: its "Tag" property).
    using DireitoDoItem = std::function<int(QAction*)>;
    // Whether an item of the menu bar itself becomes a root (default: every one).
    using IncluiRaiz = std::function<bool(QAction*)>;
    // Clears the tree and adds, for each item of the menu bar in order, a node with its caption
    // without "&" and, recursively, one for each item of its submenu. All nodes end expanded.
    void CarregarTreeview(QMenuBar* Menu, const DireitoDoItem& Direito = {}, const IncluiRaiz& Raiz = {});

    TArvoreDireitos& Arvore() { return fArvore; }
    const TArvoreDireitos& Arvore() const { return fArvore; }
    // Checks exactly the nodes of these codes.
    void Carrega(const QSet<int>& Direitos);
    QSet<int> Marcados() const { return fArvore.Marcados(); }
    // Inverts the selected node as the space bar does.
    void InverteSelecionado();
    QTreeWidgetItem* ItemDoNo(int no) const { return fItens.value(no); }

signals:
    void Alterado();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void adicionaItens(const QList<QAction*>& acoes, int pai, QTreeWidgetItem* itemPai, const DireitoDoItem& Direito,
                       const IncluiRaiz& Raiz = {});
    void ConfiguraIndicesTreeView();

    TArvoreDireitos fArvore;
    QList<QTreeWidgetItem*> fItens;
};

// A resource of the panel: its name and, when it differs, its caption.
struct TRecursoPainel {
    QString Nome;
    QString Legenda;
};

// The resource panel of the users and groups screens: a check box per switch ("S"/"N") and the
// radio group "Regra para o bloqueio" stored as the chosen index (-1 when none).
class TPainelRecursos : public QWidget {
    Q_OBJECT
public:
    // Recursos in order; REGRABLOQUEIOPV becomes the radio group.
    TPainelRecursos(const QList<TRecursoPainel>& Recursos, QWidget* parent = nullptr);

    // Ticks each box whose value is "S", unticks the others and missing ones.
    void Carrega(const QHash<QString, QString>& Valores);
    // Every resource with its value.
    QHash<QString, QString> Valores() const;
    QCheckBox* Caixa(const QString& Recurso) const { return fCaixas.value(Recurso); }
    QButtonGroup* RegraBloqueio() const { return fRegra; }

private:
    QHash<QString, QCheckBox*> fCaixas;
    QList<QString> fOrdem;
    QGroupBox* fGrupoRegra = nullptr;
    QButtonGroup* fRegra = nullptr;
};

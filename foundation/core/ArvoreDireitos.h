#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The rights tree without its widget: nodes numbered in the order they are added, each with a
// caption, a right code (0: a node that grants nothing) and a check state.
struct TNoDireito {
    QString Legenda;
    int Direito = 0;
    int Pai = -1; // -1: a root
    QList<int> Filhos;
    bool Marcado = false;
};

class TArvoreDireitos {
public:
    void Limpa() { fNos.clear(); }
    // Adds a node under Pai (-1: a new root) and gives its number.
    int Adiciona(const QString& Legenda, int Direito, int Pai = -1);

    int count() const { return int(fNos.size()); }
    const TNoDireito& No(int i) const { return fNos.at(i); }
    bool Marcado(int i) const { return fNos.at(i).Marcado; }
    int Nivel(int i) const;

    // Checks exactly the nodes whose right code is among Direitos.
    void Carrega(const QSet<int>& Direitos);
    // The space bar on node i: its state inverted, its direct children given the new state; then
    // its parent checked when any node under that parent is checked, else unchecked, and every
    // further ancestor given the parent's state.
    void Inverte(int i);
    // With this on, each ancestor is checked while any of its own children is, instead of every
    // further ancestor taking the parent's state.
    void setAncestraisPelosFilhos(bool on) { fAncestraisPelosFilhos = on; }
    // The codes to store: those of the checked nodes, 0 left out.
    QSet<int> Marcados() const;
    // The first node with that right code, or -1.
    int Localiza(int Direito) const;

private:
    QList<TNoDireito> fNos;
    bool fAncestraisPelosFilhos = false;
};

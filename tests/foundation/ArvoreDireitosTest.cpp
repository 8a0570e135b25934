/*
 * Checks how toggling one node of a rights tree spreads to its children and ancestors, and which
 * right codes come out as checked. Each test builds the same small tree, loads a set of codes,
 * toggles nodes by index and compares the resulting set. Indexes follow the order of insertion, so
 * a node added in the middle shifts the numbers the cases use.
 */
#include "ArvoreDireitos.h"

#include <gtest/gtest.h>

namespace {

// 0 Cadastros (1000)
//   1 Veículos (1101): 2 Marcas (39), 3 Modelos (40)
//   4 Operacional (1102): 5 Usuários (13)
//   6 a node without a right (0)
// 7 Sobre (1005): 8 Ajuda (73)
TArvoreDireitos arvore()
{
    TArvoreDireitos a;
    // Adiciona returns the new node's index, which serves as the parent of later nodes; without a
    // parent the node is a root.
    const int cad = a.Adiciona("Cadastros", 1000);
    const int vei = a.Adiciona("Veículos", 1101, cad);
    a.Adiciona("Marcas", 39, vei);
    a.Adiciona("Modelos", 40, vei);
    const int op = a.Adiciona("Operacional", 1102, cad);
    a.Adiciona("Usuários", 13, op);
    a.Adiciona("-", 0, cad);
    const int sobre = a.Adiciona("Sobre", 1005);
    a.Adiciona("Ajuda", 73, sobre);
    return a;
}

struct Caso {
    const char* nome;
    QSet<int> antes;
    int no;
    QSet<int> depois;
};

} // namespace

TEST(ArvoreDireitos, BarraDeEspaco)
{
    const QList<Caso> casos = {
        {"leaf checks its parent and every ancestor", {}, 2, {39, 1101, 1000}},
        {"parent gives its children its state", {}, 1, {1101, 39, 40, 1000}},
        {"a root gives only its direct children its state", {}, 0, {1000, 1101, 1102}},
        {"last checked child unchecks the submenu and every ancestor",
         {1000, 1101, 39, 1102, 13}, 2, {1102, 13}},
        {"a child still checked keeps the parent", {1000, 1101, 39, 40}, 2, {1000, 1101, 40}},
        {"unchecking a parent unchecks its children and recomputes the root", {1000, 1101, 39, 40}, 1, {}},
        {"the other root is left alone", {1005, 73}, 2, {39, 1101, 1000, 1005, 73}},
    };
    for (const Caso& c : casos) {
        // A new tree for each case keeps one case's marks out of the next.
        TArvoreDireitos a = arvore();
        a.Carrega(c.antes);
        // In the fourth case, clearing 39 leaves submenu 1101 with no checked child, so 1101 goes,
        // and 1000 goes with it although 1102 is still checked.
        a.Inverte(c.no);
        EXPECT_EQ(a.Marcados(), c.depois) << c.nome;
    }
}

TEST(ArvoreDireitos, CarregaMarcaExatamenteOsCodigosEOZeroNaoSeGrava)
{
    TArvoreDireitos a = arvore();
    // No node has right 555, so it is ignored.
    a.Carrega({13, 73, 555});
    for (int i = 0; i < a.count(); ++i)
        EXPECT_EQ(a.Marcado(i), a.No(i).Direito == 13 || a.No(i).Direito == 73) << i;
    a.Inverte(6); // the node without a right: its parent follows, but nothing with code 0 is stored
    EXPECT_TRUE(a.Marcado(6));
    EXPECT_EQ(a.Marcados(), (QSet<int>{13, 73, 1000}));
    EXPECT_EQ(a.Nivel(2), 2);
    EXPECT_EQ(a.Localiza(40), 3);
    EXPECT_EQ(a.Localiza(999), -1);
}

#pragma once

#include <QString>
#include <QVariant>

// A model (and, when one is chosen, a version of it) picked in the model search.
struct TModeloEscolhido {
    QVariant id;
    QString modelo;
    QVariant marca;
    QString DESCMARCA;
    QVariant CODTIPOEQUIP;
    QString NOMETIPOEQUIP;
    QString SERIE;
    QVariant POTENCIA;
    QVariant CODMODVERSAO; // null: no version chosen
    QString VERSAO;
};

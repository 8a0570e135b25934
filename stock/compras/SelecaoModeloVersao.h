#pragma once

#include <QString>
#include <optional>

class QWidget;

// The model and version pickers of the purchasing item grids.
struct TModeloEscolhido {
    qint64 Id = 0;
    QString Modelo;
    int IdMarca = 0;
    QString DescMarca;
};
// The model register as a picker; an inactive model is refused with an information box.
std::optional<TModeloEscolhido> EscolheModelo(QWidget* dono);

struct TVersaoEscolhida {
    int Codigo = 0;
    QString Versao;
};
// "Versões disponíveis do modelo: " and the model's name: every version of the model (inactive ones
// too), listed at once.
std::optional<TVersaoEscolhida> EscolheVersao(QWidget* dono, qint64 modelo, const QString& nomeModelo);

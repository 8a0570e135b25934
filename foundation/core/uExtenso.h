#pragma once

#include <QString>

// An amount in reais written in Portuguese words ("cento e vinte e um reais e trinta centavos").
// Amounts of one quadrillion or more give "Erro: valor superior a 999 trilhões.".
QString ValorPorExtenso(double Valor);

#pragma once

#include <QString>
#include <QStringList>

// The settings screen's values: the user's window skin and the installation's default stock
// movement types of reservation, entry and exit (0: none).
struct TConfiguracoesEstoque {
    QString Skin;
    int MovReserva = 0;
    int MovEntrada = 0;
    int MovSaida = 0;
};

// The skin names offered.
const QStringList& SkinsEstoque();
// Read through TConfiguracao; a value never stored (or not a number) reads as empty / 0.
TConfiguracoesEstoque LeConfiguracoesEstoque(int CodUsu);
// The skin for the user, the three types for the installation, in one transaction.
void GravaConfiguracoesEstoque(int CodUsu, const TConfiguracoesEstoque& valores);

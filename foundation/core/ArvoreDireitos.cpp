/*
 * Holds the rights tree as one flat list in which parents and children refer to each other by
 * position. Nodes are only appended or cleared all together, so those positions stay valid. Stored
 * codes set the check marks, toggling a node spreads its state down one level and up to the root,
 * and the marks are then read back as codes.
 */
#include "ArvoreDireitos.h"

#include <algorithm>

int TArvoreDireitos::Adiciona(const QString& Legenda, int Direito, int Pai)
{
    TNoDireito no;
    no.Legenda = Legenda;
    no.Direito = Direito;
    no.Pai = Pai;
    fNos.append(no);
    const int indice = int(fNos.size()) - 1;
    // The parent has to be in the list already, as its position is used here.
    if (Pai >= 0)
        fNos[Pai].Filhos.append(indice);
    return indice;
}

int TArvoreDireitos::Nivel(int i) const
{
    int nivel = 0;
    for (int p = fNos.at(i).Pai; p >= 0; p = fNos.at(p).Pai)
        ++nivel;
    return nivel;
}

void TArvoreDireitos::Carrega(const QSet<int>& Direitos)
{
    for (TNoDireito& no : fNos)
        no.Marcado = Direitos.contains(no.Direito);
}

void TArvoreDireitos::Inverte(int i)
{
    if (i < 0 || i >= count())
        return;
    const bool estado = !fNos[i].Marcado;
    fNos[i].Marcado = estado;
    for (int filho : std::as_const(fNos[i].Filhos))
        fNos[filho].Marcado = estado;

    const int pai = fNos[i].Pai;
    if (pai < 0)
        return;
    const auto algumMarcado = [this](int n) {
        return std::any_of(fNos[n].Filhos.begin(), fNos[n].Filhos.end(), [this](int f) { return fNos[f].Marcado; });
    };
    if (fAncestraisPelosFilhos) {
        // Going upwards, each ancestor sees the state just given to the child below it.
        for (int p = pai; p >= 0; p = fNos[p].Pai)
            fNos[p].Marcado = algumMarcado(p);
        return;
    }
    const bool algum = algumMarcado(pai);
    for (int p = pai; p >= 0; p = fNos[p].Pai)
        fNos[p].Marcado = algum;
}

QSet<int> TArvoreDireitos::Marcados() const
{
    QSet<int> codigos;
    for (const TNoDireito& no : fNos)
        if (no.Marcado && no.Direito != 0)
            codigos.insert(no.Direito);
    return codigos;
}

int TArvoreDireitos::Localiza(int Direito) const
{
    for (int i = 0; i < count(); ++i)
        if (fNos[i].Direito == Direito)
            return i;
    return -1;
}

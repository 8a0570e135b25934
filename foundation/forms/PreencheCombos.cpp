/*
 * Copies shared option tables into combo boxes; the three coded tables go through one helper and
 * differ only in the table passed.
 */
#include "PreencheCombos.h"

#include "VarGlobais.h"

#include <QComboBox>

namespace {

void acrescenta(QComboBox* combo, const QList<TItemCombo>& tabela)
{
    // Nothing is cleared first, so a second call on the same combo would repeat its items.
    for (const TItemCombo& item : tabela)
        combo->addItem(item.Descricao, item.Valor);
}

} // namespace

void PreencheComboOpcoesPesquisa(QComboBox* Combo)
{
    Combo->clear();
    Combo->addItems(OpcoesPesquisa);
}

void PreencheComboPotencial(QComboBox* Combo) { acrescenta(Combo, PotenciaisCompra); }
void PreencheComboAquisicao(QComboBox* Combo) { acrescenta(Combo, FormasAquisicao); }
void PreencheComboTemperatura(QComboBox* Combo) { acrescenta(Combo, Temperaturas); }

void PreencheComboTipoCliente(QComboBox* Combo)
{
    for (const TItemCombo& item : TiposCliente)
        Combo->addItem(item.Descricao, item.Descricao);
}

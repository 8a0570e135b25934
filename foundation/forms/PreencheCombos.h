#pragma once

class QComboBox;

// Fill combo boxes from the code tables of VarGlobais (loaded at start): each item shows the text
// and carries the code as its data (Qt::UserRole), so a combo bound to a field stores the code.
// All but the first append, in table order.

// Clears the combo, then "Contém: ", "É igual a: ", "Começando por: ", "Terminando por: ".
void PreencheComboOpcoesPesquisa(QComboBox* Combo);
void PreencheComboPotencial(QComboBox* Combo);
void PreencheComboAquisicao(QComboBox* Combo);
void PreencheComboTemperatura(QComboBox* Combo);
// The customer types carry no code: the text itself is stored, so it is also the item's data.
void PreencheComboTipoCliente(QComboBox* Combo);

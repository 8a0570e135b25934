#pragma once

#include <QString>

// Edit masks in the notation the registers keep in the database ("mask;save literals;blank"):
// 'L' letter, 'l' optional letter, 'A' letter or digit, 'a' optional one, 'C' any character,
// 'c' optional one, '0' digit, '9' optional digit, '#' optional digit or sign; '>' upper case from
// there on, '<' lower case, "<>" neither; '\' takes the next character as a literal; anything
// else is a literal. Values may hold the literals or not.

// The value laid out on the mask: literals in place, case applied, unfilled positions as the
// blank character.
QString FormataMascara(const QString& mascara, const QString& valor);
// Whether the value fits the mask: every required position filled with a character of its kind,
// nothing left over. An empty mask takes any value.
bool ValorConfereMascara(const QString& mascara, const QString& valor);
// Whether the mask uses only the characters a register accepts for it.
bool MascaraPermitida(const QString& mascara);
// Those characters.
const QString& CaracteresMascara();

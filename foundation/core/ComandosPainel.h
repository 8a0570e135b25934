#pragma once

#include <QList>
#include <QString>
#include <optional>

// The commands the management panel sends to the main client, and the window that receives them.
enum TTipoComandoSocket {
    tcsAgenda = 0,    // new visit for a customer
    tcsEmail = 1,     // e-mail to a customer
    tcsEmailAniv = 2, // birthday e-mail to a list of customers
    tcsSMS = 3,       // SMS to a list of customers
    tcsCadCli = 4,    // the customer's file
    tcsPedVenda = 5,  // a sales order
    tcsBaixaVis = 6,  // the result of a visit
    tcsProtocolo = 7, // a protocol
};
inline constexpr int UltimoComandoPainel = tcsProtocolo;

// The main client's main window as the panel finds it: its class and caption.
inline constexpr const char* ClasseJanelaCorvane = "TfrmMenu";
inline constexpr const char* LegendaJanelaCorvane = "Corvane - Sistema de apoio a vendas";

// The codes a command carries: one code, or for the birthday e-mail and the SMS a list of codes
// joined by commas. Nothing when the text is anything else or the number is not a command.
std::optional<QList<qint64>> ArgumentoComando(int numero, const QString& texto);

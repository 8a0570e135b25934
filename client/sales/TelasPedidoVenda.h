#pragma once

#include "uPedidoInteresse.h"

class QWidget;

// Gives the sales-order module the windows of this program: the version picker, the number prompt,
// the e-mail composer, the request and product pickers and the purchase-process view.
void RegistraTelasPedidoVenda();

// A new sales order from an open interest; on success the order is shown in the order query
// (created when none is open). The order's number, 0 when none was made.
int NovoPedidoDeInteresseTela(QWidget* dono, const TInteressePedido& Interesse);

#pragma once

#include "Decimal.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The row of the open-negotiation list an order is made from.
struct TInteressePedido {
    int Codigo = 0;
    int CodCli = 0;
    int CodVendedor = 0;
    qint64 CodModelo = 0;
    QVariant Ano;
    corvane::db::Decimal Valor;
    QString TipoAquisicao;
    QString Observacao;
};

// A new sales order with one item from an open purchase interest. The series is chosen before the
// transaction opens; inside it the interest is locked and checked again (still open, active and on
// no order), so that two managers cannot both make an order of it. The data module lives only for
// this; refusals are shown as warnings and other failures reported, with nothing written. The new
// order's number, or 0 when none was made.
int CriaPedidoDeInteresse(const TInteressePedido& Interesse, const QSqlDatabase& conexao = {});

// Locks the interest row in the caller's transaction and tells whether an order may still be made
// of it.
bool InteresseDisponivelParaPedido(const QSqlDatabase& conexao, int CodInteresse);

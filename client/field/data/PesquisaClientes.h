#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The search of the customer list: the condition that goes into QrCliente's macro MACROPESQUISA,
// built by code from the column chosen in the field list, a criterion and the typed text.

// The criterion list, in its order: "Contém: ", "É igual a: ", "Começando por: ", "Terminando por: ".
enum TCriterioBuscaCliente { cbcContem = 0, cbcIgual = 1, cbcComecaPor = 2, cbcTerminaPor = 3 };

struct TPesquisaCliente {
    QString condicao;        // " AND ..." for the macro
    QVariantHash parametros; // the values its parameters take
};

// The condition of a search. The column must be one of CamposLista (the field list's column names)
// and a plain identifier; a column whose name holds "CIDADE" searches the city's name. The text is a
// bound parameter, upper-cased, compared under the column's case-insensitive collation (so upper
// case on both sides, and the column's index serves the search); "%" and "_" match themselves.
// "Contém: " and "Terminando por: " on the name, the documents and the phones read the 4-gram
// index first (a text of four characters or more). Without IncluiInativos only active customers are found. Refusals (no column, a column
// not in the list or not an identifier, no criterion) are RIZAVADOVuveduduz.
TPesquisaCliente MontaPesquisaCliente(const QStringList& CamposLista, const QString& Coluna, int Criterio,
                                      const QString& Texto, bool IncluiInativos);

// The condition that leaves out inactive customers.
QString CondicaoClientesAtivos();

// The 4-grams of a text, upper-cased as the search compares them, in order and without repeats.
QStringList GramasBusca(const QString& Texto);

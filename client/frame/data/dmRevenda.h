#pragma once

#include <QSqlDatabase>

// Fills a reseller from a company, bank accounts included, in one transaction: CodRevenda 0 makes a
// new reseller, otherwise its data are replaced and each company account updates the reseller's
// account of the same bank and agency or is added (the reseller's other accounts stay). The keys
// are drawn before the transaction starts. Gives the reseller's key; throws when the company is
// gone or the database refuses (nothing is then written).
qint64 ImportaEmpresaNaRevenda(const QSqlDatabase& db, qint64 CodEmp, qint64 CodRevenda);

#pragma once

#include "fFormGenericoFixo.h"

class QLineEdit;
class QTableView;
class TAbasCadastro;
class TEditMascara;
class TLookupCombo;

// What the companies and the resellers registers share: the firm's identification, address and
// contact editors, and the bank-account detail.

struct TEditoresEmpresa {
    QLineEdit* edtCodigo;
    QLineEdit* edtNome;
    QLineEdit* edtNomeFantasia;
    TEditMascara* edtCNPJ;
    QLineEdit* edtInscricao;
    QLineEdit* edtEndereco;
    QLineEdit* edtBairro;
    TEditMascara* edtCEP;
    TLookupCombo* cmbCidade;
    TEditMascara* edtTelefone1;
    TEditMascara* edtTelefone2;
    TEditMascara* edtCelular;
    QLineEdit* edtEmail;
    QLineEdit* edtSite;
};

// The field table rows of the firm's columns after its key (labels, required fields).
QList<TCampoCadastro> CamposEmpresa();

// The editors on the edit tab, bound to their columns; `cidades` lists CODIGO and CIDADE.
TEditoresEmpresa MontaEditoresEmpresa(TAbasCadastro* abas, TVinculoCampos* vinculo, const QString& campoChave,
                                      corvane::db::Dataset* cidades);

// A query of the cities (CODIGO, CIDADE) and one of the active banks (id, código, nome), owned by `dono`.
corvane::db::Query* ListaCidades(QObject* dono);
corvane::db::Query* ListaBancos(QObject* dono);

// The bank-account grid: the "Banco" column chooses from `bancos`, and choosing one copies its
// number into the row's CÓDIGO. `extras` are the detail's own leading fields (key, parent key).
void DeclaraContasBancarias(TfrmFormGenericoFixo* form, corvane::db::Query* contas, QTableView* grade,
                            corvane::db::Query* bancos, const QList<TCampoCadastro>& extras);

// Lower case as it is typed.
void Minusculas(QLineEdit* edit);

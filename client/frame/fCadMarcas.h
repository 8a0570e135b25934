#pragma once

#include "fCadastroPadraoAbas.h"

class QCheckBox;
class QLineEdit;
class TLookupCombo;

// Refuses making a row inactive while other rows use it: `sql` reads, for the parameter :ID, the
// column `coluna` of the rows in use. When there are any, warns with `aviso` followed by those
// values separated by ", " and throws Abort; the row stays in edit mode with its other edits and
// is marked active again. A new row (null id) or a row left active is not checked.
void RecusaInativacao(corvane::db::Dataset& ds, const QString& campoAtivo, const QString& sql, const QVariant& id,
                      const QString& coluna, const QString& aviso);
// The same for rows in sales orders: `sql` reads the orders' CODPEDIDO.
void RecusaInativacaoEmUso(corvane::db::Dataset& ds, const QString& campoAtivo, const QString& sql, const QVariant& id);

// "Cadastro de Marcas".
class TfrmCadMarcas : public TfrmCadastroPadraoAbas {
    Q_OBJECT
public:
    explicit TfrmCadMarcas(QWidget* AOwner = nullptr);
    void AntesGravarPrincipal() override;

    corvane::db::Query* qryMarcas;
    corvane::db::Query* qryCidades;
    QLineEdit* edtCodigo;
    QLineEdit* edtMarca;
    QLineEdit* edtFabricante;
    QLineEdit* edtCNPJ;
    QLineEdit* edtCEP;
    QLineEdit* edtIE;
    TLookupCombo* cmbCidade;
    QCheckBox* chkAtivo;
};

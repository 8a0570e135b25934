#pragma once

#include "fCadastroPadraoAbas.h"

class QCheckBox;
class QLineEdit;
class TLookupCombo;

// Refuses making a row inactive while sales-order items use it: `sql` reads their CODPEDIDO for
// the parameter :ID. Warns with the order numbers and throws Abort; the row stays in edit mode
// with its other edits and is marked active again.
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

#pragma once

#include "fCadastroPadraoAbas.h"

class QLineEdit;
class TLookupCombo;

// "Cadastro de Veículos".
class TfrmCadVeiculos : public TfrmCadastroPadraoAbas {
    Q_OBJECT
public:
    explicit TfrmCadVeiculos(QWidget* AOwner = nullptr);

    // Choosing a model while inserting or editing brings its brand.
    void cmbModeloPropertiesEditValueChanged();

    corvane::db::Query* qryVeiculos;
    corvane::db::Query* qryModelos;
    corvane::db::Query* qryMarcas;
    QLineEdit* edtCodigo;
    TLookupCombo* cmbModelo;
    TLookupCombo* cmbMarca;
    QLineEdit* edtPlaca;
    QLineEdit* edtCor;
    QLineEdit* edtKmRodado;
    QLineEdit* edtTanque;
    QLineEdit* edtTrocaOleo;
    QLineEdit* edtConsumo;

private:
    // The brand box lists the brand of the vehicle's model only.
    void filtraMarca();
};

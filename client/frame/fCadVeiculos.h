#pragma once

#include "fCadastroPadraoAbas.h"

class QComboBox;
class QLineEdit;

// "Cadastro de Veículos".
class TfrmCadVeiculos : public TfrmCadastroPadraoAbas {
    Q_OBJECT
public:
    explicit TfrmCadVeiculos(QWidget* AOwner = nullptr);
    static TfrmCadVeiculos* Mostra(QWidget* owner = nullptr);

    // Choosing a model while inserting or editing brings its brand.
    void cmbModeloPropertiesEditValueChanged();

    corvane::db::Query* qryVeiculos;
    corvane::db::Query* qryModelos;
    corvane::db::Query* qryMarcas;
    QLineEdit* edtCodigo;
    QComboBox* cmbModelo;
    QComboBox* cmbMarca;
    QLineEdit* edtPlaca;
    QLineEdit* edtCor;
    QLineEdit* edtKmRodado;
    QLineEdit* edtTanque;
    QLineEdit* edtTrocaOleo;
    QLineEdit* edtConsumo;
};

extern TfrmCadVeiculos* frmCadVeiculos;

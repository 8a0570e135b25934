#pragma once

#include "fCadastroMestreDetalheAbas.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class TLookupCombo;

// "Cadastro de Modelos": the models with their active versions, and on the edit tab the customers
// that own the model and those with an active purchase interest in it.
class TfrmCadModelos : public TfrmCadastroMestreDetalheAbas {
    Q_OBJECT
public:
    explicit TfrmCadModelos(QWidget* AOwner = nullptr);
    void AposGravarPrincipal() override;
    // Reads the two customer lists of the current model.
    void CarregaClientes();

    corvane::db::Query* qryModelos;
    corvane::db::Query* qryVersoes;
    corvane::db::Query* qryTiposEquip;
    corvane::db::Query* qryMarcas;
    corvane::db::Query* qryClientesPossuem;
    corvane::db::Query* qryClientesInteresse;
    QLineEdit* edtCodigo;
    TLookupCombo* cmbTipoEquip;
    TLookupCombo* cmbMarca;
    QLineEdit* edtModelo;
    QLineEdit* edtFiname;
    QLineEdit* edtClaFiscal;
    QLineEdit* edtSerie;
    QLineEdit* edtPotencia;
    QLineEdit* edtMDA;
    QCheckBox* chkAtivo;
    QPlainTextEdit* memDetalhes;
    QTableView* grdVersoesBusca;
    QTableView* grdClientesPossuem;
    QTableView* grdClientesInteresse;

private:
    void pgcCadastroChange(int index);
    bool fVoltandoAba = false;
    QWidget* fAbaAtual = nullptr;
};

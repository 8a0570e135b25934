#pragma once

#include "fCadastroPadraoAbas.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TLookupCombo;

namespace corvane::db {
class MemTable;
}

// "Cadastro de Culturas": the crops with their unit and the thresholds of a medium and a high
// purchase potential, and the recalculation of the potential of the customers growing a crop.
// A crop grown on properties cannot be made inactive.
class TFrmCultura : public TfrmCadastroPadraoAbas {
    Q_OBJECT
public:
    explicit TFrmCultura(QWidget* AOwner = nullptr);
    void AntesGravarPrincipal() override;
    void AposGravarPrincipal() override;
    // "Redefinir potencial de compra de todos os clientes".
    void btnRedefinirPotencialClick();

    corvane::db::Query* qryCulturas;
    corvane::db::Query* stpAtualizaPotencialCompra;
    corvane::db::MemTable* mtbUnidades;
    QCheckBox* chkIncluiInativo;
    QLineEdit* edtCodigo;
    QLineEdit* edtDescricao;
    TLookupCombo* cmbUnidade;
    QLineEdit* edtMedio;
    QLineEdit* edtAlto;
    QCheckBox* chkAtivo;
    QPushButton* btnRedefinirPotencial;
    QPushButton* btnAjuda;
};

// The question the recalculation asks first.
inline constexpr const char* PerguntaRecalculoCultura =
    "Deseja recalcular o potencial de compra de TODOS os clientes que possuem esta cultura em suas propriedades?";

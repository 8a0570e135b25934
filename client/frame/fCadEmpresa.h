#pragma once

#include "CadastroEmpresaComum.h"
#include "fCadastroMestreDetalheAbas.h"

class QLabel;
class QLineEdit;
class TLookupCombo;

namespace corvane::db {
class MemTable;
}

// "Empresas": the companies with their address, segment, brand, coordinates, logo and bank
// accounts. Other screens open it as a picker (setLocalizando(true), shown modally).
class TfrmCadEmpresa : public TfrmCadastroMestreDetalheAbas {
    Q_OBJECT
public:
    explicit TfrmCadEmpresa(QWidget* AOwner = nullptr);

    void AposGravarPrincipal() override;
    // Double click on the logo: asks for a picture file and loads it.
    void imgLogotipoDblClick();
    // Loads a picture file into the current company's logo; false (after a message) when it is
    // refused or cannot be read.
    bool CarregaLogotipo(const QString& Arquivo);

    corvane::db::Query* qryEmpresa;
    corvane::db::Query* qryEmpresaBancos;
    corvane::db::Query* qryCidades;
    corvane::db::Query* qryBancos;
    corvane::db::Query* qryMarcas;
    corvane::db::MemTable* mtSegmento;
    TEditoresEmpresa editores;
    TLookupCombo* cmbSegmento;
    TLookupCombo* cmbMarca;
    QLineEdit* edtLatPos;
    QLineEdit* edtLatGrau;
    QLineEdit* edtLatMin;
    QLineEdit* edtLatSec;
    QLineEdit* edtLongPos;
    QLineEdit* edtLongGrau;
    QLineEdit* edtLongMin;
    QLineEdit* edtLongSec;
    QLabel* imgLogotipo;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mostraLogotipo();
};

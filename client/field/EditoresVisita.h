#pragma once

#include <QList>
#include <utility>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TLookupCombo;
class TVinculoCampos;
namespace corvane::db {
class Query;
}

// The editors the visit forms share: the coordinates of the visit's place and the customer's quick
// data, each bound to its dataset.
class TEditoresVisita {
public:
    // Paints a quick-data label red while its field is empty.
    static void ColorirLabel(bool IsNull, QLabel* ALabel);

    QGroupBox* grpCoordenadas = nullptr;
    QComboBox* cmbLatPos = nullptr;
    QLineEdit* edtLatGrau = nullptr;
    QLineEdit* edtLatMin = nullptr;
    QLineEdit* edtLatSec = nullptr;
    QComboBox* cmbLongPos = nullptr;
    QLineEdit* edtLongGrau = nullptr;
    QLineEdit* edtLongMin = nullptr;
    QLineEdit* edtLongSec = nullptr;

    TLookupCombo* cmbPotencial = nullptr;
    QLineEdit* edtFone = nullptr;
    QLineEdit* edtCelular = nullptr;
    QLineEdit* edtDataNasc = nullptr;
    TLookupCombo* cmbMarcaFid = nullptr;
    QLineEdit* edtProximaVisita = nullptr;
    QLineEdit* edtEmail = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;
    QComboBox* cmbFichaLimpa = nullptr;
    QComboBox* cmbClienteEfet = nullptr;

protected:
    // The coordinates group bound to the place dataset; its editors and labels join fLocalizacao.
    void montaCoordenadas(QWidget* dono, corvane::db::Query* propriedades);
    // The quick-data editors bound to the customer dataset.
    void montaDadosCliente(QWidget* dono, corvane::db::Query* cliente, int alturaObservacoes);
    // The group "Dados do Cliente" with the quick-data rows; callers add their own rows to *linhas.
    QGroupBox* grupoDadosCliente(QWidget* dono, QFormLayout** linhas);
    // The labels of the empty quick-data fields in red, all black without a customer row.
    void pintaCamposEmBranco(const corvane::db::Query& cliente);
    void HabilitaLocalizacao(bool Habilita);

    TVinculoCampos* fVinculoLocal = nullptr;
    TVinculoCampos* fVinculoCliente = nullptr;
    QList<QWidget*> fLocalizacao; // the coordinate editors and labels, and what the form adds
    QList<std::pair<QLabel*, const char*>> fRotulosCliente; // quick-data labels and their fields
};

#pragma once

#include "ModeloEscolhido.h"

#include "Query.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TLookupCombo;

namespace corvane::db {
class DatasetModel;
}

// "Pesquisa de equipamentos": the active models of a brand (of every brand when none is chosen),
// filtered in memory by the text typed (plain text, any case), and the active versions of the
// current model. The caller shows it modally and reads the chosen row from qryModelos (and
// cmbVersao) when it ends accepted, or calls PesquisaModelo.
class TfrmPesquisaModelos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPesquisaModelos(QWidget* AOwner = nullptr);

    // The chosen model and version; nothing while no model row is current.
    std::optional<TModeloEscolhido> Escolhido() const;

    void cmbMarcaPropertiesEditValueChanged();
    // Enter in the search text: keeps the models whose description holds the text.
    void Filtra();
    void btnConfirmaClick();
    void btnCancelaClick();

    corvane::db::Query* qryMarcaEmpresa;
    corvane::db::Query* qryModelos;
    corvane::db::Query* qryVersoes;
    TLookupCombo* cmbMarca;
    QLineEdit* edtPesquisa;
    QTableView* grdLocalizacao;
    QComboBox* cmbVersao;
    QPushButton* btnConfirma;
    QPushButton* btnCancela;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void carregaVersoes();
    corvane::db::DatasetModel* fModelo = nullptr;
    bool fMostrado = false;
};

// Shows the model search modally; the chosen model, or nothing when it was cancelled.
std::optional<TModeloEscolhido> PesquisaModelo(QWidget* dono);

#pragma once

#include "fCadastroPadraoAbas.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TEditPesquisa;

// "Modelos / Versões": every version with its model and brand; the model is chosen in the
// models lookup. A version in sales orders cannot be made inactive.
class TfrmCadModelosVersoes : public TfrmCadastroPadraoAbas {
    Q_OBJECT
public:
    explicit TfrmCadModelosVersoes(QWidget* AOwner = nullptr);
    void AntesGravarPrincipal() override;
    // The model button: "Consulta de Modelos".
    void cxDBButtonEdit1PropertiesButtonClick();
    void btnExportarExcelClick();

    corvane::db::Query* qryModeloVersao;
    QLineEdit* edtCodigo;
    TEditPesquisa* cxDBButtonEdit1;
    QLineEdit* edtMarca;
    QLineEdit* edtVersao;
    QPlainTextEdit* memDetalhes;
    QCheckBox* chkAtivo;
    QCheckBox* chkInativos;
    QPushButton* btnExportarExcel;

protected:
    void FormCreate() override;
};

#pragma once

#include "uDmTelemarketing.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TLookupCombo;

// "Fechamento do Telemarketing": the outcome of a telemarketing contact, with the lost-sale reason
// or the parts and services sold. Modal; Accepted when the outcome was written, Rejected when this
// screen wrote nothing.
class TfrmFechaTelemark : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFechaTelemark(QWidget* parent = nullptr);
    ~TfrmFechaTelemark() override;

    TdmTelemarketing* Dados() const { return fDados; }

    qint64 gCodHis = 0;
    int gCodCliOrv = 0;
    // Confirming keeps the outcome in Coletado instead of writing it (the caller writes it later).
    bool SomenteColeta = false;
    TFechamentoTelemarketing Coletado;

    TLookupCombo* cmbNegociacao;
    QLabel* lblMotPerdaTel;
    TLookupCombo* cmbMotPerdaTel;
    QPlainTextEdit* memObsTelem;
    QGroupBox* grpDetalhes;
    QLabel* lblPcServ;
    QComboBox* cmbPcServ;
    QLabel* lblTotalFat;
    QLabel* lblVlrTotal;
    QGroupBox* grpPecas;
    QLineEdit* edtEquipOrv;
    QLineEdit* edtQtdePeca;
    QLineEdit* edtValorPeca;
    QDateEdit* dtpDtPeca;
    QGroupBox* grpServicos;
    QLineEdit* edtServicoOrv;
    QLineEdit* edtQtdeServico;
    QLineEdit* edtValorServico;
    QDateEdit* dtpDtServico;
    QLineEdit* edtEquipServico;
    QPushButton* btnConfirmar;
    QPushButton* btnFechar;

public slots:
    void cmbNegociacaoKeyValueChanged();
    void cmbPcServChange();
    void CalculaValorTotal();
    void btnConfirmarClick();
    void btnFecharClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void escreveItens();
    void habilitaGrupo(QGroupBox* grupo, bool on);
    TdmTelemarketing* fDados;
};

// Runs the closing of visit CodHist of customer CodCliOrv; true when the outcome was written.
bool FechaTelemarketing(QWidget* Dono, qint64 CodHist, int CodCliOrv);
// Asks for the outcome of visit CodHist without writing it; none when the user leaves.
std::optional<TFechamentoTelemarketing> ColetaFechamentoTelemarketing(QWidget* Dono, qint64 CodHist, int CodCliOrv);

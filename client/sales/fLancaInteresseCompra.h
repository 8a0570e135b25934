#pragma once

#include "uInteresseCompra.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TLookupCombo;
namespace corvane::db {
class Query;
}

// "Lançar novo interesse de compra": records a new purchase interest, edits an open one or
// declares it lost. Modal; the caller creates it, sets the properties and frees it.
class TfrmLancaInteresseCompra : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLancaInteresseCompra(QWidget* parent = nullptr, QSqlDatabase conexao = {});

    TInteresseCompra* Dados() const { return fDados; }
    void SetCodCli(int Valor);
    void SetTipoAquisicao(const QString& Valor);
    void SetTemperatura(const QString& Valor);
    void SetStatusPadrao(TStatusPadraoNegociacao Valor);
    void SetDefPerdido(bool Valor);
    void editarInteresseLancado(int Codigo);
    // The editors show the row again (after a caller changed its fields).
    void Carrega();

    int fCodCli() const { return fDados->fCodCli; }
    qint64 fCodInteresse() const { return fDados->fCodInteresse; }
    qint64 fCodHistInteresse() const { return fDados->fCodHistInteresse; }

    QLabel* lblModelo;
    QLineEdit* edtAno;
    QLineEdit* edtValor;
    QComboBox* cbAquisicao;
    QComboBox* cbTemperatura;
    QComboBox* cbStatus;
    QDateEdit* dtpDataCompra;
    QPlainTextEdit* memObs;
    QLabel* lblDataConclusao;
    QDateEdit* dtpDataConclusao;
    QLabel* lblMotivoPerda;
    TLookupCombo* cbMotivoPerda;
    QPushButton* btnGravar;
    QPushButton* btnFechar;

public slots:
    void btnGravarClick();
    void btnFecharClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void escreve();
    TInteresseCompra* fDados;
    corvane::db::Query* qryMotivoPerda;
};

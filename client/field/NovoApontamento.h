#pragma once

#include "DadosNovoApontamento.h"
#include "EditoresVisita.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QTime>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class TLookupCombo;
class TVinculoCampos;
namespace corvane::db {
class Dataset;
}

// "Novo Apontamento": schedules a visit or contact of the agenda, or changes one. Modal; callers
// reload their lists when it ends accepted (a visit was saved).
class TFrmNovoApontamento : public QDialog, public TEditoresVisita {
    Q_OBJECT
public:
    // Insere: a new visit for DataSel, CodCli, Hora and CodVendedor (0 or an invalid time: none);
    // otherwise the visit CodHist is changed. CodHistRef is kept for the callers that pass it.
    // Agenda: the agenda module to work on (by default dmAgenda, else one of the form's own).
    TFrmNovoApontamento(QWidget* AOwner, bool Insere, qint64 CodHist, qint64 CodHistRef, const QDate& DataSel,
                        int CodCli, const QTime& Hora, int CodVendedor, TdmAgenda* Agenda = nullptr);
    ~TFrmNovoApontamento() override;

    TDadosNovoApontamento* Dados() const { return fDados; }
    // Confirming checks the visit and leaves it typed, unsaved, for the caller, who takes the data
    // with EntregaDados and saves it later (on an agenda module of its own).
    bool GravacaoAdiada = false;
    TDadosNovoApontamento* EntregaDados();

    // The required customer fields still empty, listed in lstCamposObrigatorios.
    void ListaCamposObrigatorios(corvane::db::Dataset& DataSet);
    // Paints the labels of the empty quick-data fields red.
    void MostrarCamposEmBranco();

    TLookupCombo* cmbCliente;
    QPushButton* btPesquisa;
    QDateEdit* edtData;
    QTimeEdit* edHoraIni;
    QTimeEdit* edHoraFim;
    TLookupCombo* cmbTipoContato;
    TLookupCombo* cmbMotivoVisita;
    TLookupCombo* cmbVendedor;
    QLabel* lblPropriedade;
    TLookupCombo* cmbPropriedade;
    QPushButton* btnAddProp;
    QPlainTextEdit* DBMemo1;
    QCheckBox* ckBaixaVisita;
    QPushButton* AdvSmoothButton1;
    QPushButton* AdvSmoothButton2;
    QPushButton* AdvSmoothButton3;
    QPushButton* btnGravaCliente;
    QLabel* Label1;
    QLabel* lblProjecao;
    QLabel* lblClienteProp;
    QListWidget* lstCamposObrigatorios;

public slots:
    void cmbClienteKeyValueChanged();
    void cmbTipoContatoKeyValueChanged();
    void btPesquisaClick();
    void AdvSmoothButton1Click();
    void AdvSmoothButton2Click();
    void AdvSmoothButton3Click();
    void btnGravaClienteClick();
    void btnAddPropClick();
    void Label1Click();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void montaTela();
    void SelecionaPropriedadePadrao();
    void carregaCliente(int CodCli, bool trocaVendedor);
    void qryClienteAfterOpen();
    // Keeps the visit's place when it is one of the customer's, clears it otherwise.
    void confereLocal();

    TDadosNovoApontamento* fDados;
    TVinculoCampos* fVinculoVisita;
    bool fCarregando = false;
};

// The form being shown, one at a time.
extern QPointer<TFrmNovoApontamento> FrmNovoApontamento;

// A new visit for a day (customer, hour and seller 0 or invalid: none), shown modally; true when it
// was saved. While another one is open, that one is raised and nothing new opens.
bool AbreNovoApontamento(QWidget* Dono, const QDate& DataSel, int CodCli = 0, const QTime& Hora = {},
                         int CodVendedor = 0);
// The change of a stored visit, shown modally; true when it was saved.
bool AbreAlteracaoApontamento(QWidget* Dono, qint64 CodHist);

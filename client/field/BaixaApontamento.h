#pragma once

#include "DadosBaixaApontamento.h"
#include "EditoresVisita.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimeEdit;
class TLookupCombo;
class TVinculoCampos;

// "Baixa de Apontamentos - Resultado da Visita": records the result of one visit. Modal; Accepted
// after a written result, Rejected when the user leaves. The answers of the other screens it opens
// (telemarketing, survey, a visit for another seller) are collected first and written with the
// result in one transaction.
class TfrmBaixaApontamento : public QDialog, public TEditoresVisita {
    Q_OBJECT
public:
    // Agenda: the agenda module to work on (by default dmAgenda).
    TfrmBaixaApontamento(QWidget* AOwner, qint64 CodHist, TdmAgenda* Agenda = nullptr);
    ~TfrmBaixaApontamento() override;

    TDadosBaixaApontamento* Dados() const { return fDados; }
    // Paints the label of each empty quick-data field red, the others black.
    void MostrarCamposEmBranco();

    TLookupCombo* cmbStatus;
    TLookupCombo* cmbVendedor;
    TLookupCombo* cmbDepartamento;
    QLabel* lblPropriedade;
    TLookupCombo* cmbPropriedade;
    QPushButton* btnAddProp;
    QPlainTextEdit* memObs;
    QPlainTextEdit* memComentario;
    QCheckBox* ckReagenda;
    QGroupBox* pnReagenda;
    QRadioButton* rbPadraoCliente;
    QRadioButton* rbDataManual;
    QDateEdit* dtDataVisita;
    QTimeEdit* edHoraIni;
    QTimeEdit* edHoraFim;
    QLabel* lblDiasVis;
    QCheckBox* chkGeraNovoApontamento;
    QCheckBox* chkGeraPesquisa;
    QPushButton* cxButton1;
    QPushButton* cxButton2;
    QLabel* lblCliente;
    QLabel* lblTipoContato;

    // right half
    QPushButton* cxButton3;
    QPushButton* btnCadastroCliente;
    QPushButton* btnLancaProjecao;
    QLabel* lblProjecao;
    QLabel* lblClienteProp;
    QPushButton* btnInteresse;
    QTableView* grdInteresse;
    QTableView* grdAgenda;
    QLabel* lblAgendaVazia;

public slots:
    void cmbVendedorKeyValueChanged();
    void ckReagendaClick();
    void rbPadraoClienteClick();
    void dtDataVisitaPropertiesEditValueChanged();
    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();
    void btnAddPropClick();
    void btnInteresseClick();
    void btnCadastroClienteClick();
    void cxGridDBTableView1DblClick();
    void btnLancaProjecaoClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void montaTela();
    void carrega(qint64 CodHist);
    void mostraPrazo();
    void recarregaAgendaDia();
    void qryClienteAfterOpen();
    TEntradaBaixa entrada() const;
    bool coletaRespostas(TRespostasBaixa& respostas, std::unique_ptr<TDadosNovoApontamento>& extra,
                         std::unique_ptr<TdmAgenda>& agendaExtra);

    TDadosBaixaApontamento* fDados;
    bool fCarregando = false;
};

// The form being shown, one at a time.
extern QPointer<TfrmBaixaApontamento> frmBaixaApontamento;

// Shows the result of visit CodHist modally; true when a result was written. While another one is
// open, that one is raised and nothing new opens.
bool AbreBaixaApontamento(QWidget* Dono, qint64 CodHist);

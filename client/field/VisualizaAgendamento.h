#pragma once

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TdmVisualizaAgendamento;

// "Visualização de Agendamentos": one visit read only, with its telemarketing outcome, route,
// approval state and the other visits of its chain of reschedulings. Deletes itself when closed.
class TfrmVisualizaAgendamento : public QDialog {
    Q_OBJECT
public:
    TfrmVisualizaAgendamento(qint64 CodHist, QWidget* parent = nullptr);
    ~TfrmVisualizaAgendamento() override;

    TdmVisualizaAgendamento* Dados() const { return fDados; }
    // 0: opened on its own; 1: from the approval screen.
    int Tag = 0;

    QLabel* lblNumero;
    QLabel* lblData;
    QLabel* lblHoraIni;
    QLabel* lblHoraFim;
    QLabel* lblCliente;
    QLabel* lblCidade;
    QLabel* lblFone;
    QLabel* lblCelular;
    QLabel* lblEmail;
    QLabel* lblSituacao;
    QLabel* lblTipoVisita;
    QLabel* lblMotivoVisita;
    QLabel* lblLocal;
    QPlainTextEdit* memDescricao;
    QPlainTextEdit* memObsPosVisita;
    QLabel* lblTmkt;
    QLabel* lblTmktStatus;
    QLabel* lblMotivo;
    QLabel* lblMotValor;
    QLabel* lblRota;
    QLabel* lblAprovada;
    QGroupBox* pnlRelacionados;
    QTableView* grdRelacionados;
    QLabel* lblDetSituacao;
    QLabel* lblDetVendedor;
    QLabel* lblDetMotivo;
    QPlainTextEdit* memDetDescricao;
    QPlainTextEdit* memDetObservacao;
    QPushButton* btnAprova;
    QPushButton* btnFechar;

public slots:
    void btnAprovaClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mostraVisita();
    void mostraDetalhe();
    TdmVisualizaAgendamento* fDados;
    QString fObservacao; // the composed notes the memo shows
    bool fMostrado = false;
};

extern QPointer<TfrmVisualizaAgendamento> frmVisualizaAgendamento;

// Shows the visit view of one visit, modeless (Tag 0).
void MostraVisualizacaoAgendamento(qint64 CodHist);
// Shows it modally from the approval screen (Tag 1).
void MostraVisualizacaoAgendamentoModal(QWidget* Dono, qint64 CodHist);

#pragma once

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QTableView;
class TdmProtocolos;

// The protocols of sales orders ("PDPV - Protocolos de Documentação de Pós Venda"): the open
// protocols with their occurrences and days in status, the counts per status and the general
// summary with their filter menus, the generation-date period, the answer and the two reports.
class TfrmControleProtocolos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmControleProtocolos(QWidget* parent = nullptr);
    ~TfrmControleProtocolos() override;

    // The open protocols (the period when ticked).
    void CarregaAbertos();
    // That protocol whatever its state (the panel's command).
    void CarregaProtocolo(int Protocolo);

    void btnResponderOcorrenciaClick();
    void btnSinteticoClick();
    void btnAnaliticoClick();

    QCheckBox* ckFiltraDataGO;
    QDateEdit* edtDataIGO;
    QDateEdit* edtDataFGO;
    QPushButton* btnAtualizar;
    QTableView* grdProtocolo;
    QTableView* grdOcorrencia;
    QTableView* grdTotalOcorrencia;
    QTableView* grdContProtocolo;
    QTableView* grdResumo;
    QMenu* pmFiltroCont;
    QMenu* pmResumo;
    QPushButton* btnResponderOcorrencia;
    QPushButton* btnSintetico;
    QPushButton* btnAnalitico;

private:
    void lePeriodo();
    void executa(const QString& processo, const std::function<void()>& acao);
    TdmProtocolos& m_dm;
};

extern TfrmControleProtocolos* frmControleProtocolos;

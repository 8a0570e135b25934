#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class TLookupCombo;
class TdmProtocolos;
namespace corvane::db {
class Query;
}

// "Responder protocolo": the forecast, the status among those the user may answer with, the notes,
// and for conclusive statuses the order's situation and the loss reason. Answers the module's
// current protocol; closes with OK once the answer is written.
class TfrmRespondeProtocolo : public QDialog {
    Q_OBJECT
public:
    TfrmRespondeProtocolo(QWidget* parent, TdmProtocolos& Protocolos);

    // "", "F" approved or "C" rejected: what the answer gives the order's items and the order.
    QString StatusVenda;

    QDateEdit* edtPrevisao;
    TLookupCombo* cmbStatus;
    QPlainTextEdit* memObservacoes;
    QGroupBox* grpFinalizarPedido;
    QComboBox* cmbStatusPedido;
    TLookupCombo* cmbMotivoCancelamento;
    QPushButton* btnResponderOcorrencia;
    QPushButton* btnCancelar;

    void cmbStatusKeyValueChanged();
    void cmbStatusPedidoPropertiesCloseUp();
    void btnResponderOcorrenciaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TdmProtocolos& m_dm;
    corvane::db::Query* qryMotivoPerda;
};

#pragma once

#include "uDmProtocolos.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

// "Confirmação": how the orders of a status they pass through are shown (its current status, or
// the history with pending, concluded or all orders). Modal.
class TfrmOpcProtocolo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpcProtocolo(QWidget* parent = nullptr);

    QString gStatus;          // the status named in the question
    TResult gResult = reAtual; // the option chosen

    // The question over the status; nullopt when cancelled.
    static std::optional<TResult> Pergunta(QWidget* parent, const QString& Status);

    QLabel* lblPergunta;
    QGroupBox* rgOpcoes;
    QButtonGroup* grupoOpcoes;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* event) override;
};

#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The text of a new feedback message. Modal; Accepted with a text in memObs, Rejected on
// "Cancelar". The caller reads memObs.
class TfrmLancaMsg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLancaMsg(QWidget* parent = nullptr);

    QLabel* lblMsg;
    QPlainTextEdit* memObs;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

public slots:
    void btnConfirmarClick();
    void btnCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;
};

#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Informações do Contato": a supplier contact's name, telephone and e-mail.
class TfrmInfoContatoFor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInfoContatoFor(QWidget* parent = nullptr);

    QString gNome, gFone, gEmail;
    QLabel* lblNome;
    QLabel* lblFone;
    QLabel* lblEmail;
    QPushButton* btnFechar;

protected:
    void showEvent(QShowEvent* event) override;
};

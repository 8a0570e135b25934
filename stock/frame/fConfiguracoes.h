#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class TLookupCombo;

namespace corvane::db {
class Query;
}

// "Configurações" of the stock program: the user's window skin and the installation's default
// stock movement types of reservation, entry and exit.
class TfrmConfiguracoes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfiguracoes(QWidget* AOwner = nullptr);

    void btnGravarClick();

    QComboBox* cmbSkin;
    TLookupCombo* cmbMovReserva;
    TLookupCombo* cmbMovEntrada;
    TLookupCombo* cmbMovSaida;
    QPushButton* btnGravar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool fCarregado = false;
};

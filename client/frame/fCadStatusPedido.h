#pragma once

#include "fCadStatus.h"

// "Status de Pedido/Protocolo": the statuses of kind "P", one conclusive-positive and one
// conclusive-negative; a saved status's description is copied into its orders.
class TfrmCadStatusPedido : public TfrmCadStatus {
    Q_OBJECT
public:
    explicit TfrmCadStatusPedido(QWidget* AOwner = nullptr);
    void AntesGravarPrincipal() override;
    void AposGravarPrincipal() override;
    // Refuses to close until a default, a conclusive-positive and a conclusive-negative status exist.
    bool FormClose();
    void done(int r) override;

    corvane::db::Query* qryConclusivos;
};

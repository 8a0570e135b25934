#pragma once

#include "fCadStatus.h"

// "Status de Ordem de Compra": the follow-up statuses of purchase orders (kind "E"), with the days
// from an answer to its forecast; the register is left only with a default status, unless the list
// is empty.
class TfrmCadStatusOrdemCompra : public TfrmCadStatus {
    Q_OBJECT
public:
    explicit TfrmCadStatusOrdemCompra(QWidget* AOwner = nullptr);
    void AntesGravarPrincipal() override;
    bool FormClose();
    void done(int r) override;

    corvane::db::Query* qryConclusivos;
};

#pragma once

#include "fCadastroSimplesPadrao.h"

// The statuses of one kind of TABSTATUS in the one-grid register: a new row gets the kind and
// CONCLUIDO "N"; one default per kind (the database holds the same rule).
class TfrmCadStatus : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    TfrmCadStatus(QWidget* AOwner, const QString& tipo);
    void AntesGravarPrincipal() override;
    corvane::db::Query* qryStatus;

protected:
    // Whether another status of this kind (other id) has `valor` in `coluna`.
    bool ExisteOutro(const QString& coluna, const QString& valor) const;
    // Warns "texto" + "Operação cancelada." and refuses the save.
    [[noreturn]] static void Recusa(const QString& texto);
    QString fTipo;
};

#pragma once

#include "fCadastroSimplesPadrao.h"

// "Bancos".
class TfrmCadBancos : public TfrmCadastroSimplesPadrao {
    Q_OBJECT
public:
    explicit TfrmCadBancos(QWidget* AOwner = nullptr);
    // A new bank starts active.
    void qryBancosAfterInsert();
    corvane::db::Query* qryBancos;
};


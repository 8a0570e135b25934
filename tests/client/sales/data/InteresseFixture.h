#pragma once

#include "client/field/data/CampoFixture.h"

// The field of CampoTest with model 1 ("VT 6150", brand "Valterra", type "Trator") and loss
// reason 1 "Preço".
class InteresseTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'Trator')");
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'Valterra')");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (1, 1, 'VT 6150', 1)");
        exec("INSERT INTO TABMOTPERDA (CODMOTPERDA, DESMOTPERDA) VALUES (1, 'Preço')");
    }
};

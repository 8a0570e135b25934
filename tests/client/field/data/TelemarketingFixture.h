#pragma once

#include "client/field/data/CampoFixture.h"

// The field of CampoTest with the contact type 4 "Telemarketing" (T), the lost-sale reasons 1
// "Preço" (offered to telemarketing) and 2 "Prazo" (not offered), and the telemarketing contact
// 500 of customer 100, whose amount starts at 99.
class TelemarketingTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (4, 'Telemarketing', 'T')");
        exec("INSERT INTO TABMOTPERDA (CODMOTPERDA, DESMOTPERDA, TELEMARKETING) VALUES (1, 'Preço', 1), (2, 'Prazo', 0)");
        visita(500, 100, QStringLiteral("2026-03-02"), 1, 4);
        exec("UPDATE TABHISTORICO SET VLR_FATURAMENTO = 99 WHERE CODHIST = 500");
    }

    QString linhas(const char* tabela) const
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela))).toString();
    }
};

#pragma once

#include "support/ConexoesFixture.h"

#include "Dataset.h"

#include <QList>
#include <QStringList>

// Rows whose names trap a search that splices text or treats "%" and "_" as wildcards.
class SearchTest : public ConexoesTest {
protected:
    void SetUp() override
    {
        ConexoesTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("CREATE TABLE TABGRUPOPESQ (CODIGO INT NOT NULL PRIMARY KEY, NOME VARCHAR(40))");
        exec("INSERT INTO TABGRUPOPESQ VALUES (1, 'Tratores'), (2, 'Colheitadeiras')");
        exec("CREATE TABLE TABPESQ (CODIGO INT NOT NULL PRIMARY KEY, NOME VARCHAR(40) NULL, "
             "ATIVO CHAR(1) NOT NULL DEFAULT '1', CODGRUPO INT NULL)");
        exec("INSERT INTO TABPESQ VALUES "
             "(1, 'O''Brien', '1', 1), (2, '100% algodão', '1', 1), (3, '100 algodão', '1', 2), "
             "(4, 'a_b', '1', 2), (5, 'axb', '1', 2), (6, 'x--y) OR 1=1', '1', 1), "
             "(7, 'back\\\\slash', '0', 1), (8, 'ana', '1', 2), (9, 'ANA MARIA', '0', 2), "
             "(10, 'Mariana', '1', NULL), (11, NULL, '1', 1)");
    }

    static QList<int> codigos(corvane::db::Dataset& ds, const QString& campo = "CODIGO")
    {
        QList<int> out;
        if (!ds.active())
            return out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field(campo).asInt();
        std::sort(out.begin(), out.end());
        return out;
    }

    QStringList textos() const
    {
        QStringList out;
        for (const Mensagem& m : mensagens.records())
            out << m.texto;
        return out;
    }
};

// The same, with dmConexoes on the test database for the dialogs.
class DialogTest : public ComDmConexoes<SearchTest> {};

// A text typed into a search and the rows it must find.
struct CasoBusca {
    const char* nome;
    int condicao; // index in the dialog's own condition list
    const char* texto;
    QList<int> esperados;
};

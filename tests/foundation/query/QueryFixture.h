#pragma once

#include "support/ConexoesFixture.h"
#include "VarGlobais.h"
#include "Query.h"

#include <memory>

// A connection module on the test database as the global dmConexoes, with users and sellers:
// 1 administrator; 2 a plain user linked to sellers 10 and 30; 3 linked to 20 and holding
// CARREGAREGCLIENTE "S"; 4 linked to 40 with CARREGAREGCLIENTE "N". Seller 30 is inactive.
class QueryFixture : public ComDmConexoes<> {
protected:
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        if (HasFatalFailure())
            return;
        codUsuario = gCodUsuario;
        administrador = gAdministrador;
        exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, ADMINISTRADOR) VALUES "
             "(1, 'ADM', 1), (2, 'ANA', 0), (3, 'BETO', 0), (4, 'CAIO', 0) "
             "ON DUPLICATE KEY UPDATE NOMEUSU = VALUES(NOMEUSU), ADMINISTRADOR = VALUES(ADMINISTRADOR)");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, ATIVO) VALUES "
             "(10, 'Vendedor 10', 'S'), (20, 'Vendedor 20', 'S'), (30, 'Vendedor 30', 'N'), (40, 'Vendedor 40', 'S')");
        exec("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (2, 10), (2, 30), (3, 20), (4, 40)");
        exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES "
             "(3, 'CARREGAREGCLIENTE', 'S'), (4, 'CARREGAREGCLIENTE', 'N')");
    }

    void TearDown() override
    {
        gCodUsuario = codUsuario;
        gAdministrador = administrador;
        ComDmConexoes::TearDown();
    }

    static void entra(int usuario, bool admin = false)
    {
        gCodUsuario = usuario;
        gAdministrador = admin;
    }

    std::unique_ptr<corvane::db::Query> consulta(const QString& sql) const
    {
        auto q = std::make_unique<corvane::db::Query>(conexoes->MyConnection1());
        q->setSql(sql);
        return q;
    }


private:
    int codUsuario = 0;
    bool administrador = false;
};

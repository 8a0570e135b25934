#pragma once

#include "support/ConexoesFixture.h"
#include "VarGlobais.h"

// Users and sellers of the seller restriction on the fixture Base (a connection module installed):
// 1 administrator; 2 a plain user linked to sellers 10 and 30; 3 linked to 20 and holding
// CARREGAREGCLIENTE "S"; 4 linked to 40 with CARREGAREGCLIENTE "N". Seller 30 is inactive.
template <typename Base = ComDmConexoes<>>
class ComVendedores : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        codUsuario = gCodUsuario;
        administrador = gAdministrador;
        this->exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, ADMINISTRADOR) VALUES "
                   "(1, 'ADM', 1), (2, 'ANA', 0), (3, 'BETO', 0), (4, 'CAIO', 0) "
                   "ON DUPLICATE KEY UPDATE NOMEUSU = VALUES(NOMEUSU), ADMINISTRADOR = VALUES(ADMINISTRADOR)");
        this->exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, ATIVO) VALUES "
                   "(10, 'Vendedor 10', 'S'), (20, 'Vendedor 20', 'S'), (30, 'Vendedor 30', 'N'), "
                   "(40, 'Vendedor 40', 'S')");
        this->exec("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (2, 10), (2, 30), (3, 20), (4, 40)");
        this->exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES "
                   "(3, 'CARREGAREGCLIENTE', 'S'), (4, 'CARREGAREGCLIENTE', 'N')");
    }

    void TearDown() override
    {
        gCodUsuario = codUsuario;
        gAdministrador = administrador;
        Base::TearDown();
    }

    static void entra(int usuario, bool admin = false)
    {
        gCodUsuario = usuario;
        gAdministrador = admin;
    }

private:
    int codUsuario = 0;
    bool administrador = false;
};

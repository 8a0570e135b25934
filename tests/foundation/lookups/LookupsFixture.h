#pragma once

#include "support/ConexoesFixture.h"
#include "VarGlobais.h"
#include "dmConsGerais.h"

// The connection module on the test database (also as dmConexoes) and a small field:
//   users    1 ADM (administrator), 2 RITA (seller 1 only), both of company 10
//   sellers  1 Alice, 2 Bruno, 3 Celso (inactive)
//   customers 100 "Agro Alfa" (seller 1), 101 "Beta Grãos" (seller 2), 102 "Cedro" (seller 1, inactive)
//   routes   5 "Rota Norte" (seller 1), 6 "Rota Sul" (seller 2)
class LookupsTest : public ComDmConexoes<> {
protected:
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        if (HasFatalFailure())
            return;

        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'Passo Fundo', 'RS'), (2, 'Cruz Alta', 'RS')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, CNPJ, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL, TELEFONE1) "
             "VALUES (10, 'Agro Matriz Ltda', 'Matriz', '12345678000195', 'ISENTO', 1, 'm@x.br', '5433221100')");
        exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, ADMINISTRADOR) VALUES (1, 'ADM', 1), (2, 'RITA', 0)");
        exec("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (1, 10), (2, 10)");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP, ATIVO) VALUES "
             "(1, 'Alice', 10, 'S'), (2, 'Bruno', 10, 'S'), (3, 'Celso', 10, 'N')");
        exec("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (2, 1), (1, 1), (1, 2)");
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, ATIVO) VALUES "
             "(100, 'Agro Alfa', 1, 'S'), (101, 'Beta Grãos', 2, 'S'), (102, 'Cedro', 1, 'N')");
        exec("INSERT INTO TABROTAS (CODROTA, NOMEROTA, CODVENDEDOR, ATIVO) VALUES "
             "(5, 'Rota Norte', 1, 1), (6, 'Rota Sul', 2, 1)");
        entraComo(1);
    }

    void TearDown() override
    {
        consultas.reset();
        gCodUsuario = 0;
        gAdministrador = false;
        ComDmConexoes::TearDown();
    }

    void entraComo(int codUsu)
    {
        gCodUsuario = codUsu;
        gAdministrador = codUsu == 1;
    }

    // The shared lookups module for the logged user, also as dmConsultasGerais.
    TdmConsultasGerais& criaConsultas()
    {
        consultas = std::make_unique<TdmConsultasGerais>(nullptr, conexoes->MyConnection1());
        dmConsultasGerais = consultas.get();
        return *consultas;
    }

    QStringList textos(TipoMensagem tipo) const
    {
        QStringList t;
        for (const Mensagem& m : mensagens.ofKind(tipo))
            t << m.texto;
        return t;
    }

    std::unique_ptr<TdmConsultasGerais> consultas;
};

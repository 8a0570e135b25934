#pragma once

#include "support/ConexoesFixture.h"
#include "VarGlobais.h"

#include <QDate>
#include <QStringList>

// The connection module on the test database (also as dmConexoes) and a small field:
//   city      1 Passo Fundo RS; company 10 (seller 2 belongs to company 20)
//   users     1 ADM (administrator), 2 RITA (seller 1 only)
//   sellers   1 Alice (company 10), 2 Bruno (company 20)
//   contacts  1 "Visita" (V), 2 "Lembrete" (L), 3 "E-mail" (E); visit reason 1 "Rotina"
//   customers 100 "Agro Alfa" (seller 1), 101 "Beta Grãos" (seller 2), 102 "Cedro" (seller 1, inactive)
class CampoTest : public ConexoesTest {
protected:
    void SetUp() override
    {
        ConexoesTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'Passo Fundo', 'RS')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, CNPJ, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL, TELEFONE1) VALUES "
             "(10, 'Agro Matriz Ltda', 'Matriz', '12345678000195', 'ISENTO', 1, 'm@x.br', '5433221100'), "
             "(20, 'Agro Filial Ltda', 'Filial', '12345678000276', 'ISENTO', 1, 'f@x.br', '5433221101')");
        exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, ADMINISTRADOR) VALUES (1, 'ADM', 1), (2, 'RITA', 0)");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP, ATIVO) VALUES "
             "(1, 'Alice', 10, 'S'), (2, 'Bruno', 20, 'S')");
        exec("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (2, 1)");
        exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES "
             "(1, 'Visita', 'V'), (2, 'Lembrete', 'L'), (3, 'E-mail', 'E')");
        exec("INSERT INTO TABMOTIVOVISITA (CODMOT, DESMOT) VALUES (1, 'Rotina')");
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, CODEMP, CODCIDADE, ENDCOBCLI, ATIVO) VALUES "
             "(100, 'Agro Alfa', 1, 10, 1, 'Rua A', 'S'), (101, 'Beta Grãos', 2, 10, 1, 'Rua B', 'S'), "
             "(102, 'Cedro', 1, 10, 1, 'Rua C', 'N')");
        conecta();
        entraComo(1);
    }

    void TearDown() override
    {
        dmConexoes = anterior;
        conexoes.reset();
        gCodUsuario = 0;
        gAdministrador = false;
        gCodEmpresa = 0;
        ConexoesTest::TearDown();
    }

    // The connection module as dmConexoes; with a serial, on the machine of that terminal.
    void conecta(const QString& serial = {})
    {
        dmConexoes = anterior;
        conexoes.reset();
        conexoes = cria(false, serial);
        ASSERT_TRUE(conexoes->MyConnection1().isOpen());
        dmConexoes = conexoes.get();
    }

    // This database becomes terminal 3's, whose range runs from 300000 to 399999.
    void tornaTerminal3()
    {
        exec("UPDATE TABCFGOFFLINE SET UTILOFFLINE = 'S', TERMINAL = 'S'");
        exec("INSERT INTO TABTERMINAL (CODTERM, SERIALHD) VALUES (3, '00000003')");
        conecta(QStringLiteral("00000003"));
    }

    void entraComo(int codUsu)
    {
        gCodUsuario = codUsu;
        gAdministrador = codUsu == 1;
        gCodEmpresa = 10;
    }

    // A visit written as the other screens write it: day and times only.
    void visita(qint64 codHist, int codCli, const QString& dia, int vendedor = 1, int tipo = 1, int baixa = 0,
                const QString& horaIni = QStringLiteral("09:00"), const QVariant& codProp = {})
    {
        exec(QStringLiteral("INSERT INTO TABHISTORICO (CODHIST, DATA, HISTORICO, CODCLI, HORA_INI, HORA_FIM, CODMOT, "
                            "CODTPVISITA, CODVENDEDOR, BAIXA, CODPROP) VALUES (%1, '%2', 'visita', %3, '%4', "
                            "ADDTIME('%4', '01:00'), 1, %5, %6, %7, %8)")
                 .arg(codHist)
                 .arg(dia)
                 .arg(codCli)
                 .arg(horaIni)
                 .arg(tipo)
                 .arg(vendedor)
                 .arg(baixa)
                 .arg(codProp.isNull() ? QStringLiteral("NULL") : codProp.toString()));
    }

    QStringList textos(TipoMensagem tipo) const
    {
        QStringList t;
        for (const Mensagem& m : mensagens.ofKind(tipo))
            t << m.texto;
        return t;
    }

    std::unique_ptr<TdmConexoes> conexoes;
    TdmConexoes* anterior = dmConexoes;
};

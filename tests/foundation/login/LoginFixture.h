/*
 * Prepares the database and the global user variables for the login and password tests. SetUp runs
 * the base setup first, then stores the rows and resets the globals, so a test begins with known
 * values and can tell whether a login changed them. The helpers release closed dialogs and collect
 * the recorded message texts in order.
 */
#pragma once

#include "support/ConexoesFixture.h"
#include "support/QtPrinters.h"
#include "VarGlobais.h"

#include <QCoreApplication>
#include <QEvent>

// The connection module on the test database (also as dmConexoes), four users with the password
// "segredo" and two companies:
//   1 ANA    active, companies 10 "Matriz" and 20 "Filial"
//   2 BRUNO  active, administrator, company 20
//   3 CAIO   active, no company
//   4 DORA   inactive, company 10
class LoginTest : public ComDmConexoes<> {
protected:
    static inline const QString Senha = QStringLiteral("segredo");

    void SetUp() override
    {
        ComDmConexoes::SetUp();
        // A fatal failure in the base setup returns just from that function, so it is checked here
        // before the connection is used.
        if (HasFatalFailure())
            return;
        // Computed once per run and shared by the four users; the password tests count rows with
        // equal digests and rely on this.
        static const QString digest = TdmConexoes::Password(Senha);
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'Passo Fundo', 'RS')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES "
             "(10, 'Agro Matriz Ltda', 'Matriz', 'ISENTO', 1, 'm@x.br'), "
             "(20, 'Agro Filial Ltda', 'Filial', 'ISENTO', 1, 'f@x.br')");
        exec(QStringLiteral("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, NOMECOMPUSU, SENHA, ADMINISTRADOR, ATIVO) VALUES "
                            "(1, 'ANA', 'Ana Souza', '%1', 0, 'S'), (2, 'BRUNO', 'Bruno Lima', '%1', 1, 'S'), "
                            "(3, 'CAIO', 'Caio Reis', '%1', 0, 'S'), (4, 'DORA', 'Dora Melo', '%1', 0, 'N')")
                 .arg(digest));
        exec("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (1, 10), (1, 20), (2, 20), (4, 10)");

        gCodUsuario = -1;
        gNomeUsuario = QStringLiteral("(nenhum)");
        gAdministrador = false;
        // Not a company in the data, so finding -7 later proves that the login left the variable
        // alone.
        gCodEmpresa = -7;
    }

    void TearDown() override
    {
        ComDmConexoes::TearDown();
    }

    static void liberaFechados() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QStringList textos() const
    {
        QStringList t;
        for (const Mensagem& m : mensagens.records())
            t << m.texto;
        return t;
    }

};

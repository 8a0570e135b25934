/*
 * Gives each test a database holding a small set of users, groups, companies and sellers, and a
 * TdmUsuarios working over the same connection. SetUp fills the tables, signs in user 1 as
 * administrator and creates the module last; TearDown releases the module first and then undoes
 * the rest. Who is signed in lives in two globals that entra overwrites, so a test can change
 * identity halfway through. retrato and direitos read the tables with their own SQL instead of
 * asking dm, which lets a test compare what dm did with what is stored.
 */
#pragma once

#include "support/ConexoesFixture.h"
#include "FuncoesEmail.h"
#include "VarGlobais.h"
#include "dmUsuarios.h"

#include <QStringList>
#include <memory>

// The connection module on the test database (also as dmConexoes):
//   groups    1 "Vendas" (rights 13, 48; resource CARREGAREGCLIENTE "N"), 2 "Gerência" (no rows)
//   users     1 ADM administrator (group 2); 2 RITA (group 1, rights 13 and 48, resource
//             ALTERAVNDCADCLIENTE "S"); 3 JOAO (group 1, right 48, resource PERMITEAPROVAAGENDA "S");
//             4 VELHO inactive (group 1)
//   companies 10, 20; sellers 1 Alice (10), 2 Bruno (20); JOAO works for company 10 with seller 1
class UsuariosTest : public ComDmConexoes<> {
protected:
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the inserts would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        DefineArquivoChaveSegredos(dir.filePath("Corvane.key"));
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'Passo Fundo', 'RS')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES "
             "(10, 'Agro Matriz Ltda', 'Matriz', 'ISENTO', 1, 'm@x.br'), (20, 'Agro Filial Ltda', 'Filial', 'ISENTO', 1, 'f@x.br')");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP, ATIVO) VALUES (1, 'Alice', 10, 'S'), (2, 'Bruno', 20, 'S')");
        exec("INSERT INTO TABGRPUSUARIO (CODGRPUSU, DESCGRPUSU) VALUES (1, 'Vendas'), (2, 'Gerência')");
        exec("INSERT INTO TABGRPUSUDIREITOS (CODGRPUSU, CODLIB) VALUES (1, 13), (1, 48)");
        exec("INSERT INTO TABGRPUSURECURSO (CODGRPUSU, RECURSO, VALOR) VALUES (1, 'CARREGAREGCLIENTE', 'N')");
        // One arg call replaces %1 in all four rows, so the four users share a single digest, that
        // of "segredo".
        exec(QStringLiteral("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, NOMECOMPUSU, SENHA, ADMINISTRADOR, CODGRPUSU, ATIVO) VALUES "
                            "(1, 'ADM', 'Administrador', '%1', 1, 2, 'S'), (2, 'RITA', 'Rita', '%1', 0, 1, 'S'), "
                            "(3, 'JOAO', 'João', '%1', 0, 1, 'S'), (4, 'VELHO', 'Velho', '%1', 0, 1, 'N')")
                 .arg(TdmConexoes::Password(QStringLiteral("segredo"))));
        // Rights belong to the user and are not derived from the group: JOAO is in group 1, which
        // has 13 and 48, but holds only 48. The copy tests need this difference.
        exec("INSERT INTO TABUSUDIREITOS (CODUSU, CODLIB) VALUES (2, 13), (2, 48), (3, 48)");
        exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (2, 'ALTERAVNDCADCLIENTE', 'S'), "
             "(3, 'PERMITEAPROVAAGENDA', 'S')");
        exec("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (3, 10)");
        exec("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (3, 1)");
        entra(1, true);
        dm = std::make_unique<TdmUsuarios>(conexoes->MyConnection1());
    }

    void TearDown() override
    {
        // dm was built on the base fixture's connection, so it goes before the base tears that
        // down.
        dm.reset();
        DefineArquivoChaveSegredos({});
        entra(0, false);
        ComDmConexoes::TearDown();
    }

    static void entra(int codUsu, bool administrador)
    {
        gCodUsuario = codUsu;
        gAdministrador = administrador;
    }

    // Every row of the tables the screens write, as text, to compare before and after.
    QStringList retrato() const
    {
        QStringList linhas;
        // ORDER BY 1 sorts on the joined text, so two snapshots compare equal whatever order the
        // rows are stored in. CONCAT_WS skips NULL arguments, so a null column does not blank the
        // whole row.
        for (const char* sql : {
                 "SELECT CONCAT_WS('|', CODUSU, NOMEUSU, NOMECOMPUSU, SENHA, ADMINISTRADOR, CODGRPUSU, ATIVO) FROM TABUSUARIO",
                 "SELECT CONCAT_WS('|', CODUSU, CODLIB) FROM TABUSUDIREITOS",
                 "SELECT CONCAT_WS('|', CODUSU, RECURSO, VALOR) FROM TABUSURECURSO",
                 "SELECT CONCAT_WS('|', CODGRPUSU, CODLIB) FROM TABGRPUSUDIREITOS",
                 "SELECT CONCAT_WS('|', CODGRPUSU, RECURSO, VALOR) FROM TABGRPUSURECURSO",
                 "SELECT CONCAT_WS('|', CODUSU, CODEMP) FROM TABUSUEMP",
                 "SELECT CONCAT_WS('|', CODUSU, CODVENDEDOR) FROM TABUSUVINC",
                 "SELECT CONCAT_WS('|', CODUSU, EMAIL, SENHA, SENSMS, TOKENSMS) FROM TABUSUEMAIL"}) {
            QSqlQuery q(db());
            q.exec(QString::fromLatin1(sql) + QStringLiteral(" ORDER BY 1"));
            // The last word of the SELECT is the table name and becomes the prefix: JOAO's company
            // link reads "TABUSUEMP:3|10".
            while (q.next())
                linhas << QString::fromLatin1(sql).section(' ', -1) + ':' + q.value(0).toString();
        }
        return linhas;
    }

    QSet<int> direitos(int usuario) const
    {
        QSet<int> d;
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT CODLIB FROM TABUSUDIREITOS WHERE CODUSU = %1").arg(usuario));
        while (q.next())
            d.insert(q.value(0).toInt());
        return d;
    }

    // A hook that fails the first statement containing `texto`.
    void falhaEm(const QString& texto)
    {
        // texto is captured by value because the hook outlives this call. It stays installed after
        // it throws, and setStatementHook({}) removes it. The match is case-sensitive.
        dm->setStatementHook([texto](const QString& sql, const QVariantList&) {
            if (sql.contains(texto))
                throw std::runtime_error("falha simulada");
        });
    }

    std::unique_ptr<TdmUsuarios> dm;
};

/*
 * Prepares a laptop database and a central one on a second server, and opens the offline module
 * between them. SetUp() fills both sides, a test may then alter them, and abre() writes the ini
 * and creates the connection module and the offline module on top of it. Password prompts are
 * answered from a queue, and both prompts and status texts are recorded for the test to compare.
 */
#pragma once

#include "FuncoesEmail.h"
#include "uDmOffline.h"

#include "support/ConexoesFixture.h"

#include <deque>

// Already in the stored form, eight hexadecimal digits in capitals, and used both to register the
// terminal and in the laptop's ini, so the two match.
inline const QString kSerial = QStringLiteral("1A2B3C4D");
inline const QString kSenhaSinc = QStringLiteral("sinc-7Q");
inline const QString kSenhaTerminal = QStringLiteral("term-4X");
inline const QString kSenhaTotal = QStringLiteral("total-9Z");

// The no-reply account on the loopback SMTP server of port.
inline void apontaEmailPara(TdmConexoes& conexoes, int porta)
{
    // Each setting is paired by address with its value, and its own Nome supplies the key to store
    // it under.
    for (const auto& [chave, valor] :
         {std::pair{&ConfiguracoesEmail::NAORESPONDA_HOST, QStringLiteral("127.0.0.1")},
          std::pair{&ConfiguracoesEmail::NAORESPONDA_PORTA, QString::number(porta)},
          std::pair{&ConfiguracoesEmail::NAORESPONDA_EMAIL, QStringLiteral("naoresponda@campo.test")},
          std::pair{&ConfiguracoesEmail::TEMPOLIMITE, QStringLiteral("5")}})
        conexoes.DefineConfiguracao(QString::fromUtf8(chave->Nome), dcInserir, valor);
}

// A laptop's database (the test database, through dmConexoes) and the central one on the second
// server, both set up so that every check passes; a case then spoils one thing.
class OfflineTest : public ConexoesTest {
protected:
    // A fatal failure in the base set-up stops here, before its missing database is used.
    void SetUp() override
    {
        ConexoesTest::SetUp();
        if (HasFatalFailure())
            return;
        central = std::make_unique<corvane::test::TestDatabase>(corvane::test::TestServer::secondFromEnvironment());
        // The same digest goes to both sides, since the server's synchronisation password has to
        // agree with the laptop's.
        const QString digest = TdmConexoes::Password(kSenhaSinc);
        centralExec(QStringLiteral("UPDATE TABCFGOFFLINE SET UTILOFFLINE = 'S', SINCSENHA = '%1', SINCSENHATOT = '%2'")
                        .arg(digest, TdmConexoes::Password(kSenhaTotal)));
        // Registration takes the plain password and returns the code the server assigned, which
        // tests later expect the module to adopt.
        codigo = TerminaisOffline::Registra(central->db(), {kSerial, QStringLiteral("ana"), kSenhaTerminal, {}});
        exec(QStringLiteral("UPDATE TABCFGOFFLINE SET TERMINAL = 'S', UTILOFFLINE = 'S', SINCSERVIDOR = '127.0.0.1', "
                            "SINCPORTA = %1, SINCSENHA = '%2'").arg(central->server().port).arg(digest));
    }

    void TearDown() override
    {
        // The offline module holds a plain pointer to the connection module, so it must go first.
        offline.reset();
        conexoes.reset();
        central.reset();
        ConexoesTest::TearDown();
    }

    void centralExec(const QString& sql) { central->exec(sql); }

    // The only synchronised table, SYNC_A (ID, NOME) both ways: row 1 new on the laptop, row 2 on
    // the server.
    void soATabelaA()
    {
        for (const corvane::test::TestDatabase* d : {database.get(), central.get()}) {
            d->exec("DELETE FROM TABTABELASOFFLINE");
            d->exec("CREATE TABLE SYNC_A (ID INT NOT NULL PRIMARY KEY, NOME VARCHAR(40) NULL)");
            d->exec("CALL corvane_offline_table(10, 'SYNC_A', 'Tabela A', 'A')");
            d->exec("CALL corvane_offline_log_triggers('SYNC_A')");
        }
        // The rows have different IDs, so a run copies one each way without a conflict.
        exec("INSERT INTO SYNC_A (ID, NOME) VALUES (1, 'do laptop')");
        centralExec("INSERT INTO SYNC_A (ID, NOME) VALUES (2, 'do servidor')");
    }

    // The laptop's "Corvane.ini" in the test's folder.
    QString escreveIniLaptop(const QString& host = QStringLiteral("127.0.0.1"))
    {
        ConfiguracaoIni ini(dir.filePath("Corvane.ini"));
        ini.SetHost(host);
        ini.SetPorta(database->server().port);
        ini.SetDatabase(database->name());
        ini.SetUsuario(database->server().user);
        ini.SetSenha(database->server().password);
        ini.SetSerialTerminal(kSerial);
        ini.Grava();
        return ini.caminho();
    }

    // Call it after the data is in place. Its ASSERT only returns from here, so callers must test
    // HasFatalFailure() before using the modules.
    void abre(const QString& host = QStringLiteral("127.0.0.1"))
    {
        ParametrosConexao p;
        p.arquivoIni = escreveIniLaptop(host);
        conexoes = std::make_unique<TdmConexoes>(nullptr, false, p);
        ASSERT_TRUE(conexoes->MyConnection1().isOpen());
        offline = std::make_unique<TdmOffline>(conexoes.get());
        offline->DefineBancoServidor(central->name());
        // The prompt is recorded before the queue is looked at, so a question left without an
        // answer still shows in pedidos.
        offline->fSolicitaSenha = [this](const QString& pedido) {
            pedidos.append(pedido);
            if (respostas.empty())
                return QString();
            const QString r = respostas.front();
            respostas.pop_front();
            return r;
        };
        offline->fLabelSituacao = [this](const QString& s) { situacoes.append(s); };
    }

    // The message of the refused check, or empty when all passed.
    QString verifica(TTipoSincronizacao tipo)
    {
        // Only refusals become text; other exceptions, such as DbError, pass through to the test.
        try {
            offline->VerificaInformacoesIniciais(tipo);
            return {};
        } catch (const RIZAVADOVuveduduz& e) {
            return e.Message();
        }
    }

    // Declared so that automatic destruction, which runs in reverse, also removes the offline
    // module before the connections it uses.
    std::unique_ptr<corvane::test::TestDatabase> central;
    std::unique_ptr<TdmConexoes> conexoes;
    std::unique_ptr<TdmOffline> offline;
    int codigo = 0;
    std::deque<QString> respostas;
    QStringList pedidos;
    QStringList situacoes;
};


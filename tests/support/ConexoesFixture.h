/*
 * Builds the layers under the tests that need a database connection. The first fixture writes an
 * ini file for the test server and creates a connection module from it. The template on top opens
 * one such module and installs it in the global dmConexoes for the length of a test. Teardown goes
 * the other way: global pointer, module, then the base fixture.
 */
#pragma once

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "uDMConexoes.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

// A test database with a "Corvane.ini" pointing at it, and the log in a folder of the test.
class ConexoesTest : public corvane::test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        DefineCaminhoLog(dir.filePath("MonLog.txt"));
    }

    void TearDown() override
    {
        DefineCaminhoLog({});
        DatabaseTest::TearDown();
    }

    // Port 0 stands for the port of the test server; another value replaces it. The file is
    // written again at each call.
    QString escreveIni(int porta = 0, const QString& serial = {})
    {
        ConfiguracaoIni ini(dir.filePath("Corvane.ini"));
        ini.SetHost("127.0.0.1");
        ini.SetPorta(porta ? porta : database->server().port);
        ini.SetDatabase(database->name());
        ini.SetUsuario(database->server().user);
        ini.SetSenha(database->server().password);
        if (!serial.isEmpty())
            ini.SetSerialTerminal(serial);
        ini.Grava();
        return ini.caminho();
    }

    std::unique_ptr<TdmConexoes> cria(bool servico = false, const QString& serial = {}, int porta = 0,
                                      int intervalo = 1000)
    {
        ParametrosConexao p;
        p.arquivoIni = escreveIni(porta, serial);
        p.intervaloTentativas = intervalo;
        return std::make_unique<TdmConexoes>(nullptr, servico, p);
    }

    // A log that cannot be opened, for instance because nothing was written yet, reads as an empty
    // string.
    QString log() const
    {
        QFile f(dir.filePath("MonLog.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    corvane::test::ScriptedMessages mensagens;
};

// The fixture Base with a connection module on the test database installed as dmConexoes.
template <typename Base = ConexoesTest>
class ComDmConexoes : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // Base is a template parameter, so inherited members are found only through this-> or a
        // qualified name.
        if (this->HasFatalFailure())
            return;
        conexoes = this->cria();
        ASSERT_TRUE(conexoes->MyConnection1().isOpen());
        anterior = dmConexoes;
        dmConexoes = conexoes.get();
    }
    void TearDown() override
    {
        // The global is put back before the module is destroyed, so that it does not point at a
        // dead object.
        dmConexoes = anterior;
        conexoes.reset();
        Base::TearDown();
    }

    std::unique_ptr<TdmConexoes> conexoes;
    TdmConexoes* anterior = nullptr;
};

#pragma once

#include "FuncoesEmail.h"
#include "support/ConexoesFixture.h"
#include "support/SmtpPeer.h"
#include "uDMConexoes.h"
#include "uDmEnviaEmail.h"
#include "VarGlobais.h"

#include <QJsonArray>
#include <QJsonObject>

// A database whose user 1 ("Ana Souza") is logged in, secrets under a key of the test and short
// SMTP time-outs.
class UsuarioLogadoTest : public ComDmConexoes<> {
protected:
    void SetUp() override
    {
        ComDmConexoes<>::SetUp();
        if (HasFatalFailure())
            return;
        DefineArquivoChaveSegredos(dir.filePath("Corvane.key"));
        gCodUsuario = 1;
        exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, NOMECOMPUSU) VALUES (1, 'ANA', 'Ana Souza')");
        configura(ConfiguracoesEmail::TEMPOLIMITE, "5");
    }
    void TearDown() override
    {
        gCodUsuario = 0;
        DefineArquivoChaveSegredos({});
        ComDmConexoes<>::TearDown();
    }
    void configura(const ChaveConfiguracao& chave, const QString& valor)
    {
        dmConexoes->DefineConfiguracao(QString::fromUtf8(chave.Nome), dcInserir, valor);
    }
};

// A second user, their mail accounts and helpers to queue messages and read the tree the loopback
// server parsed.
class EmailTest : public UsuarioLogadoTest {
protected:
    void SetUp() override
    {
        UsuarioLogadoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, NOMECOMPUSU) VALUES (2, 'BETO', 'Beto Lima')");
    }

    // The user's account on the loopback server; REQAUT 0 plain, 1 STARTTLS, 2 implicit TLS.
    void conta(int codUsu, int porta, int reqAut = 0, const QString& usuario = {}, const QString& senha = {})
    {
        exec(QStringLiteral("REPLACE INTO TABUSUEMAIL (CODUSU, NOMEEXIB, EMAIL, HOST, PORTA, USUARIO, SENHA, REQAUT) "
                            "VALUES (%1, 'Usuário %1', 'u%1@corvane.test', '127.0.0.1', %2, '%3', '%4', %5)")
                 .arg(codUsu)
                 .arg(porta)
                 .arg(usuario, ProtegeSegredo(senha))
                 .arg(reqAut));
    }
    int fila(TdmEnviaEmail& dm, int codUsu, const QString& assunto, const QStringList& para,
             const QString& html = {}, const QString& corpo = QStringLiteral("Corpo"))
    {
        const int id = dm.NovoEmail(codUsu, assunto, corpo, html);
        for (const QString& p : para)
            dm.AdicionarDestinatario(id, {}, p, QStringLiteral("P"));
        return id;
    }
    QString status(int id) const
    {
        return scalar(QStringLiteral("SELECT STATUS FROM TABEMAIL WHERE IDEMAIL = %1").arg(id)).toString().trimmed();
    }
    QString erro(int id) const
    {
        return scalar(QStringLiteral("SELECT MSGERRO FROM TABEMAIL WHERE IDEMAIL = %1").arg(id)).toString();
    }
    static QJsonObject porAssunto(const QJsonArray& recebidas, const QString& assunto)
    {
        for (const auto& r : recebidas) {
            if (r.toObject()["headers"].toObject()["Subject"].toString() == assunto)
                return r.toObject();
        }
        return {};
    }
    static int contaAssunto(const QJsonArray& recebidas, const QString& assunto)
    {
        int n = 0;
        for (const auto& r : recebidas)
            n += r.toObject()["headers"].toObject()["Subject"].toString() == assunto;
        return n;
    }
};

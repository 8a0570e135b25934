/*
 * Drives the SMS window against a local HTTP gateway and the test database. The fixture stores an
 * account and three customers, points the configured gateway address at its own server and counts
 * the requests that reach it. The tests fill the recipient table, call the button handlers
 * directly and compare that count with the status text, the recorded messages and TABLOGSMS. Cria
 * hands out the same window while it exists, so TearDown deletes it to give the next test a fresh
 * one.
 */
#include "EnviaSMS.h"
#include "Field.h"
#include "FuncoesEmail.h"
#include "MemTable.h"
#include "foundation/email/EmailFixture.h"
#include "support/Peers.h"
#include "uDmEnviaSMS.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <atomic>

class EnviaSMSForm : public UsuarioLogadoTest {
protected:
    void SetUp() override
    {
        UsuarioLogadoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABUSUEMAIL (CODUSU, USUSMS, SENSMS, NUMSMS, TOKENSMS) VALUES (1, 'ana', 'x', '11999990000', 'tk')");
        // One customer for each outcome: 1 is sent to, 2 is listed but has too short a number, and
        // 3 has RECSMS 'N' and stays off the list.
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CELCOBCLI, RECSMS) VALUES (1, 'Um', '11987654321', 'S'), "
             "(2, 'Dois', '123', 'S'), (3, 'Nao quer', '11987654322', 'N')");
        gateway.server.Post(R"(/api/(.*)/sendmessage)", [this](const httplib::Request&, httplib::Response& res) {
            ++pedidos;
            res.set_content("{\"Success\":true}", "application/json");
        });
        ASSERT_TRUE(gateway.start());
        dmConexoes->DefineConfiguracao(ConfiguracoesSMS::ENDERECOGATEWAY.Nome, dcInserir, gateway.base() + "/api/");
        dmConexoes->DefineConfiguracao(ConfiguracoesSMS::SITEGATEWAY.Nome, dcInserir, "https://gateway.exemplo.test");
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this also holds for a test that opened no
        // window.
        delete FrmEnviaSMS.data();
        UsuarioLogadoTest::TearDown();
    }
    transfer_test::HttpPeer gateway;
    // Atomic because the server's handler adds to it on another thread while the test reads it
    // here.
    std::atomic<int> pedidos{0};
};

TEST_F(EnviaSMSForm, ListaDoPainelEnviarDuasVezesMandaUmaSo)
{
    TFrmEnviaSMS* f = TFrmEnviaSMS::Cria();
    EXPECT_EQ(TFrmEnviaSMS::Cria(), f);
    EXPECT_FALSE(f->AdicionaClientes("1,2) OR (1=1"));
    EXPECT_TRUE(f->AdicionaClientes("1,2,3"));
    // Codes 1 and 2 are listed and 3 is left out; the number '123' of customer 2 makes up the one
    // in Criticas.
    EXPECT_EQ(f->dm->memDestinatarios->recordCount(), 2);
    EXPECT_EQ(f->Criticas, 1);
    f->show();
    EXPECT_EQ(f->stbPainel0->text(), "SMSs a enviar: 2");
    f->mmMensagem->setPlainText("Oferta");

    mensagens.answer(false); // no summary export
    f->btnEnviarClick();
    EXPECT_EQ(pedidos.load(), 1);
    EXPECT_EQ(f->stbPainel0->text(), QStringLiteral("Concluído"));
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).last().texto,
              QStringLiteral("Para consultar a situação das mensagens enviadas, acesse o site da contele através do "
                             "endereço https://gateway.exemplo.test"));

    mensagens.answer(false);
    // Customer 1 is already marked as sent and customer 2 has no valid number, so the second press
    // adds neither a request nor a log row.
    f->btnEnviarClick();
    EXPECT_EQ(pedidos.load(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGSMS").toInt(), 1);
}

TEST_F(EnviaSMSForm, ContaSemUsuarioNaoEnvia)
{
    exec("UPDATE TABUSUEMAIL SET USUSMS = ''");
    TFrmEnviaSMS* f = TFrmEnviaSMS::Cria();
    f->InsereClienteTelefone(1, "Um", "11987654321");
    f->btnEnviarClick();
    EXPECT_EQ(pedidos.load(), 0);
    ASSERT_FALSE(mensagens.ofKind(TipoMensagem::Erro).isEmpty());
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Erro).last().texto.startsWith(QStringLiteral("Usuário inválido!")));
}

TEST_F(EnviaSMSForm, RemoverSemLinhasAvisaEGerarTelefonesNaoDuplicaCsv)
{
    TFrmEnviaSMS* f = TFrmEnviaSMS::Cria();
    f->cxButton2Click();
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso).last().texto, QStringLiteral("Não há destinarários a excluir"));
    f->InsereClienteTelefone(1, "Um", "11987654321");
    mensagens.answer(false);
    f->GerarTelefones(dir.filePath("fones.csv"));
    EXPECT_TRUE(QFile::exists(dir.filePath("fones.csv")));
    EXPECT_FALSE(QFile::exists(dir.filePath("fones.csv.csv")));
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Aviso).last().texto.contains("Total de Telefones Válidos: 1"));
}

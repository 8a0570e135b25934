// The control file e-mailed through the queue to the loopback SMTP server.
#include "ArquivoControle.h"
#include "OfflineFixture.h"
#include "Statement.h"
#include "uDmOffline.h"

#include "support/ConexoesFixture.h"
#include "support/QtPrinters.h"
#include "support/SmtpPeer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Searches the MIME tree depth first and returns the first node with a file name. An empty object
// means that the message has no attachment.
QJsonObject anexo(const QJsonObject& no)
{
    if (!no["filename"].toString().isEmpty())
        return no;
    for (const auto& p : no["parts"].toArray())
        if (const QJsonObject a = anexo(p.toObject()); !a.isEmpty())
            return a;
    return {};
}

// Works like anexo but looks for plain text. Empty text parts are passed over, so an empty result
// means that no part had any text.
QString texto(const QJsonObject& no)
{
    if (no["type"].toString() == "text/plain")
        return no["text"].toString();
    for (const auto& p : no["parts"].toArray())
        if (const QString t = texto(p.toObject()); !t.isEmpty())
            return t;
    return {};
}

// The configurator works on the central database, installed as dmConexoes.
class EnvioArquivoControleTest : public ComDmConexoes<> {
protected:
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        if (HasFatalFailure())
            return;
        offline = std::make_unique<TdmOffline>(conexoes.get());
        // The settings must be saved before the control file is generated below, since the file is
        // made from the stored row.
        offline->GravarConfiguracoes("central.exemplo", "3307", "segura", "total");
        const QSqlDatabase db = conexoes->MyConnection1();
        // Registra returns the terminal's number, which the tests later pass to
        // EnviaArquivoControle.
        ana = TerminaisOffline::Registra(db, {"0A0A0A0A", "ANA", "a-1", "ana@campo.test"});
        bia = TerminaisOffline::Registra(db, {"0B0B0B0B", "BIA", "b-1", "bia@campo.test"});
        caio = TerminaisOffline::Registra(db, {"0C0C0C0C", "CAIO", "c-1", "caio@campo.test"});
        // The final true blocks bia, leaving ana and caio as the terminals allowed to receive the
        // file.
        TerminaisOffline::Atualiza(db, bia, {"0B0B0B0B", "BIA", {}, "bia@campo.test"}, true);
        arquivo = offline->GerarArquivoControle(pasta.path());
    }

    // offline was given a pointer to the connections, so it has to go before the base class takes
    // them down.
    void TearDown() override
    {
        offline.reset();
        ComDmConexoes::TearDown();
    }

    std::unique_ptr<TdmOffline> offline;
    QTemporaryDir pasta;
    QString arquivo;
    int ana = 0, bia = 0, caio = 0;
};

} // namespace

TEST_F(EnvioArquivoControleTest, TodosOsTerminaisNaoBloqueadosNumaMensagemComOArquivoSelado)
{
    transfer_test::SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    apontaEmailPara(*conexoes, peer.port());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Kept in memory so that the attachment received can be compared with the file as it was sent.
    const QByteArray conteudo = f.readAll();
    EXPECT_FALSE(conteudo.contains("central.exemplo"));

    // 0 stands for all terminals that are not blocked; another value selects one terminal.
    ASSERT_TRUE(offline->EnviaArquivoControle(arquivo, 0));
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).value(0).texto, "E-mail enviado com sucesso!");
    const QJsonArray recebidas = peer.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const QJsonObject m = recebidas.first().toObject();
    // the blocked terminal is not sent the file
    EXPECT_EQ(m["rcpt"].toArray(), (QJsonArray{"ana@campo.test", "caio@campo.test"}));
    EXPECT_EQ(m["mail_from"].toString(), "naoresponda@campo.test");
    EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), "Arquivo de configuração do Módulo Offline - Corvane");
    EXPECT_TRUE(texto(m["tree"].toObject()).startsWith("Prezao usuário,")) << texto(m["tree"].toObject()).toStdString();
    const QJsonObject a = anexo(m["tree"].toObject());
    EXPECT_EQ(a["filename"].toString(), "OrvSyncCon.orv");
    // Equal digests show that the attachment arrived byte for byte, with no need to decode it
    // here.
    EXPECT_EQ(a["sha1"].toString(), QString::fromLatin1(QCryptographicHash::hash(conteudo, QCryptographicHash::Sha1).toHex()));
    // sent and taken off the queue
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAIL").toInt(), 0);
}

TEST_F(EnvioArquivoControleTest, SoOTerminalEscolhidoENuncaUmBloqueado)
{
    transfer_test::SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    apontaEmailPara(*conexoes, peer.port());
    ASSERT_TRUE(offline->EnviaArquivoControle(arquivo, caio));
    // A blocked terminal is refused even when chosen by number. The call returns false, and the
    // single message counted below proves that nothing went out for it.
    EXPECT_FALSE(offline->EnviaArquivoControle(arquivo, bia));
    const QJsonArray recebidas = peer.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas.first().toObject()["rcpt"].toArray(), QJsonArray{"caio@campo.test"});
}

TEST_F(EnvioArquivoControleTest, FalhaNoEnvioNaoDizSucessoEDeixaAMensagemNaFila)
{
    // freePort gives a port without a listener, so the connection fails while the message is
    // already in the queue.
    apontaEmailPara(*conexoes, transfer_test::freePort()); // nobody listens there
    EXPECT_FALSE(offline->EnviaArquivoControle(arquivo, ana));
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Informacao).isEmpty());
    // Both columns come back only if the message is still queued. The status must differ from "E",
    // and MSGERRO must hold the reason for the failure.
    const auto fila = corvane::db::firstRowText(conexoes->MyConnection1(), "SELECT STATUS, MSGERRO FROM TABEMAIL");
    ASSERT_EQ(fila.size(), 2);
    EXPECT_NE(fila[0].toString(), "E");
    EXPECT_FALSE(fila[1].toString().isEmpty());
}

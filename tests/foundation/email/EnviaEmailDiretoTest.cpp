#include "EmailFixture.h"

using corvane::email::SegurancaSmtp;
using transfer_test::SmtpPeer;

class EnvioDireto : public EmailTest {
protected:
    void naoResponda(int porta)
    {
        configura(ConfiguracoesEmail::NAORESPONDA_HOST, "127.0.0.1");
        configura(ConfiguracoesEmail::NAORESPONDA_PORTA, QString::number(porta));
        configura(ConfiguracoesEmail::NAORESPONDA_EMAIL, "naoresponda@corvane.test");
    }
};

TEST_F(EnvioDireto, SaiPelaContaNaoRespondaComUmaParteHtml)
{
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    naoResponda(peer.port());
    GravaSenhaNaoResponda("segredo");
    EXPECT_TRUE(dmConexoes->DefineConfiguracao(ConfiguracoesEmail::NAORESPONDA_SENHA).startsWith("CVSB1:"));

    EXPECT_TRUE(EnviaEmailDireto(nullptr, "vendedor@corvane.test; Chefe <chefe@corvane.test>", "", "",
                                 QStringLiteral("[Corvane] Novo apontamento criado"), QStringLiteral("<b>Olá</b>"), true));

    const QJsonObject m = peer.recebidas()[0].toObject();
    const QJsonObject h = m["headers"].toObject();
    EXPECT_EQ(h["From"].toString(), "\"naoresponda@corvane.test\" <naoresponda@corvane.test>");
    EXPECT_EQ(h["To"].toString(), "vendedor@corvane.test, Chefe <chefe@corvane.test>");
    EXPECT_FALSE(h.contains("Cc"));
    EXPECT_FALSE(h.contains("Disposition-Notification-To"));
    EXPECT_EQ(h["Subject"].toString(), QStringLiteral("[Corvane] Novo apontamento criado"));
    const QJsonObject raiz = m["tree"].toObject();
    ASSERT_EQ(raiz["parts"].toArray().size(), 1);
    const QJsonObject parte = raiz["parts"].toArray()[0].toObject();
    EXPECT_EQ(parte["type"].toString(), "text/html");
    EXPECT_EQ(parte["text"].toString().trimmed(), QStringLiteral("<b>Olá</b>"));
    ASSERT_EQ(mensagens.records().size(), 1);
    EXPECT_EQ(mensagens.records()[0].texto, QStringLiteral("Mensagem Enviada com Sucesso !"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAIL").toInt(), 0);
}

TEST_F(EnvioDireto, ConfirmacaoDeLeituraSoQuandoPedida)
{
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    naoResponda(peer.port());
    EXPECT_TRUE(EnviaEmailDireto(nullptr, "a@corvane.test", "c@corvane.test", "b@corvane.test", "s", "<p>x</p>", false, true));
    const QJsonObject m = peer.recebidas()[0].toObject();
    EXPECT_EQ(m["headers"].toObject()["Disposition-Notification-To"].toString(),
              "\"naoresponda@corvane.test\" <naoresponda@corvane.test>");
    EXPECT_EQ(m["rcpt"].toArray().size(), 3);
    EXPECT_TRUE(mensagens.records().isEmpty());
}

struct CasoFalhaDireta {
    const char* nome;
    bool servidorNoAr;
    const char* recusado;
    const char* inicioTexto;
};

class FalhaDireta : public EnvioDireto, public ::testing::WithParamInterface<CasoFalhaDireta> {};

TEST_P(FalhaDireta, MostraOErroMesmoSemMensagemDeSucesso)
{
    const CasoFalhaDireta caso = GetParam();
    std::unique_ptr<SmtpPeer> peer;
    if (caso.servidorNoAr) {
        peer = std::make_unique<SmtpPeer>(QStringList{"--refuse", caso.recusado});
        ASSERT_TRUE(peer->started());
    }
    naoResponda(peer ? peer->port() : transfer_test::freePort());
    EXPECT_FALSE(EnviaEmailDireto(nullptr, "recusado@corvane.test", "", "", "s", "<p>x</p>", false));
    const auto erros = mensagens.ofKind(TipoMensagem::Erro);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].texto.startsWith(QString::fromUtf8(caso.inicioTexto))) << erros[0].texto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaDireta,
    ::testing::Values(CasoFalhaDireta{"semConexao", false, "", "Ocorreu um erro na tentativa de envio do e-mail."},
                      CasoFalhaDireta{"enderecoRecusado", true, "recusado@corvane.test",
                                      "Não houve resposta do servidor 127.0.0.1"}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoConta {
    const char* reqAut;
    int porta;
    SegurancaSmtp esperado;
};

TEST(ContaDaConfig, SomenteTrueLigaOTlsE465EImplicito)
{
    const CasoConta casos[] = {
        {"True", 587, SegurancaSmtp::StartTls}, {"True", 465, SegurancaSmtp::Implicita},
        {"true", 587, SegurancaSmtp::Nenhuma},  {"TRUE", 587, SegurancaSmtp::Nenhuma},
        {"False", 587, SegurancaSmtp::Nenhuma}, {"", 25, SegurancaSmtp::Nenhuma},
    };
    for (const CasoConta& c : casos) {
        TConfigEmail config;
        config.Host = "smtp.exemplo.test";
        config.ReqAut = QString::fromLatin1(c.reqAut);
        config.Porta = c.porta;
        EXPECT_EQ(ContaDaConfig(config, {}).seguranca, c.esperado) << c.reqAut << " " << c.porta;
    }
}

TEST(SeparaEndereco, NomeEEnderecoDoTextoDigitado)
{
    struct Caso {
        const char* texto;
        const char* nome;
        const char* email;
    } casos[] = {
        {"Maria Silva <maria@x.test>", "Maria Silva", "maria@x.test"},
        {"maria@x.test", "", "maria@x.test"},
        {"  maria@x.test  ", "", "maria@x.test"},
        {"\"Silva, Maria\" <maria@x.test>", "Silva, Maria", "maria@x.test"},
        {"Maria <maria@x.test", "Maria", "maria@x.test"},
        {"<maria@x.test>", "", "maria@x.test"},
        {"Maria <maria@x.test> <outro@x.test>", "Maria", "maria@x.test"},
    };
    for (const Caso& c : casos) {
        const auto e = SeparaEndereco(QString::fromUtf8(c.texto));
        EXPECT_EQ(e.nome, QString::fromUtf8(c.nome)) << c.texto;
        EXPECT_EQ(e.email, QString::fromUtf8(c.email)) << c.texto;
    }
}

TEST(EnderecoSeguro, RecusaOQueQuebrariaOsCabecalhos)
{
    EXPECT_TRUE(corvane::email::enderecoSeguro("a.b+c@d.test"));
    for (const char* ruim : {"", "a", "@d.test", "a@", "a@@d", "a b@d.test", "a@d.test\r\nBcc: x@y", "a@d>", "a,b@d", "a;b@d"})
        EXPECT_FALSE(corvane::email::enderecoSeguro(QString::fromLatin1(ruim))) << ruim;
}

TEST(CodificaCabecalho, AsciiComoEstaEOrestoEmPalavrasUtf8)
{
    EXPECT_EQ(corvane::email::codificaCabecalho("Pedido 12"), QByteArray("Pedido 12"));
    EXPECT_EQ(corvane::email::codificaCabecalho("a\r\nBcc: x"), QByteArray("a  Bcc: x"));
    const QByteArray longo = corvane::email::codificaCabecalho(QString(80, QChar(0x00E7)));
    for (const QByteArray& palavra : longo.split(' ')) {
        EXPECT_TRUE(palavra.startsWith("=?UTF-8?B?") && palavra.endsWith("?="));
        EXPECT_LE(palavra.size(), 75);
    }
}

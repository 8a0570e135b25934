/*
 * Tests the SMS rules and the sending module below the window: number checks, URL encoding, file
 * naming, account loading, sending, the CSV list and contact records. The fixture runs a local
 * gateway that picks its reply by receiver number and records each request. InsereClienteTelefone
 * puts recipients and their validation result into memDestinatarios, CarregaConta supplies the
 * account, and EnviaMensagensSMS walks the rows, writing the outcome to the row and to TABLOGSMS.
 * Rows keep their state between runs, which is what lets a second run resume an interrupted one.
 */
#include "FuncoesEmail.h"
#include "MemTable.h"
#include "Field.h"
#include "foundation/email/EmailFixture.h"
#include "support/Peers.h"
#include "uDmEnviaSMS.h"

#include <QElapsedTimer>
#include <QFile>
#include <mutex>

using transfer_test::HttpPeer;

// The rows also fix which complaint wins when several apply. 109876543 has an unknown area code
// and only seven digits after it, and is reported for its length; ' 1198765432' is cut into ' 1'
// and nine digits, and is reported for the area code.
TEST(isValidoTelefone, TabelaDeNumeros)
{
    struct Caso {
        const char* numero;
        const char* critica;
    } casos[] = {
        {"1187654321", ""},                                     // 10: known area code, 8 after it
        {"11987654321", ""},                                    // 11: known area code, 9 after it
        {"119876543", "Número do telefone incorreto"},          // 9 with 7 after the area code
        {"10987654321", "DDD Inválido"},                        // 11, area code outside the list
        {"1234567", "Número de telefone inválido"},             // 7
        {"109876543", "Número do telefone incorreto"},          // unknown area code, 7 after it
        {" 1198765432", "DDD Inválido"},                        // the blank belongs to the area code
        {"", "Número de telefone inválido"},
        {"11 8765-432", "Número de telefone inválido"},         // digits only
        {"11987a54321", "Número de telefone inválido"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(isValidoTelefone(QString::fromUtf8(c.numero)), QString::fromUtf8(c.critica)) << c.numero;
}

TEST(CodificaURL, Utf8PorcentoParaTudoQueNaoELetraOuDigito)
{
    EXPECT_EQ(CodificaURL("a b&c!"), "a%20b%26c%21");
    // Encoding works on UTF-8 bytes, so one accented letter becomes two escapes: ç gives %C3%A7.
    // The full stop is escaped too, although URLs allow it plain.
    EXPECT_EQ(CodificaURL(QStringLiteral("ação.")), "a%C3%A7%C3%A3o%2E");
    EXPECT_EQ(CodificaURL("linha\nnova"), "linha%0Anova");
    EXPECT_EQ(CodificaURL(":/?#[]@$'()*+,;=%"), "%3A%2F%3F%23%5B%5D%40%24%27%28%29%2A%2B%2C%3B%3D%25");
}

TEST(NomeArquivoCsv, NaoDuplicaAExtensao)
{
    EXPECT_EQ(NomeArquivoCsv("/tmp/lista"), "/tmp/lista.csv");
    EXPECT_EQ(NomeArquivoCsv("/tmp/lista.csv"), "/tmp/lista.csv");
    // The extension is compared without regard to case, and the name is returned as it was typed.
    EXPECT_EQ(NomeArquivoCsv("/tmp/LISTA.CSV"), "/tmp/LISTA.CSV");
}

// A gateway on loopback: each receiver number chooses the reply.
class SmsTest : public UsuarioLogadoTest {
protected:
    void SetUp() override
    {
        UsuarioLogadoTest::SetUp();
        if (HasFatalFailure())
            return;
        // The number is stored with blanks around it, which CarregaConta has to trim. The token
        // goes in through ProtegeSegredo and must come back as plain text; its slash and blank
        // also force encoding in the request path.
        exec(QStringLiteral("INSERT INTO TABUSUEMAIL (CODUSU, USUSMS, SENSMS, NUMSMS, TOKENSMS) VALUES "
                            "(1, 'ana', 'senha', ' 11999990000 ', '%1')")
                 .arg(ProtegeSegredo("tok/en 1")));
        gateway.server.Post(R"(/api/(.*)/sendmessage)", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads, so the list is filled under a lock.
            std::lock_guard<std::mutex> trava(m_trava);
            // target is the request line as sent, still percent-encoded, and is cut at the
            // question mark. A decoded path would hide whether the token had been escaped.
            pedidos.push_back({req.target.substr(0, req.target.find('?')), req.get_param_value("sender"), req.get_param_value("receivers"),
                               req.get_param_value("content")});
            const std::string para = req.get_param_value("receivers");
            if (para == "11900000500" && falha500) {
                res.status = 500;
            } else if (para == "11900000408") {
                // Four seconds outlast the limit of 2 configured below, so the sender gives up
                // before this answer is written.
                std::this_thread::sleep_for(std::chrono::seconds(4));
                res.set_content("{\"Success\":true}", "application/json");
            } else if (para == "11900000400") {
                // A refusal arrives with HTTP status 200; only Success in the body tells it from
                // an accepted message.
                res.set_content("{\"Success\":false,\"Object\":null,\"Message\":\"Saldo insuficiente\"}", "application/json");
            } else {
                res.set_content("{\"Success\":true,\"Object\":{},\"Message\":\"ok\"}", "application/json");
            }
        });
        ASSERT_TRUE(gateway.start());
        dmConexoes->DefineConfiguracao(ConfiguracoesSMS::ENDERECOGATEWAY.Nome, dcInserir, gateway.base() + "/api/");
        dmConexoes->DefineConfiguracao(ConfiguracoesSMS::TEMPOLIMITE.Nome, dcInserir, "2");
    }
    struct Pedido {
        std::string caminho, remetente, destino, texto;
    };
    // Moves the current record of memDestinatarios to read it. Rows count from 1, in the order in
    // which they were inserted.
    QString coluna(TdmEnviaSMS& dm, int linha, const char* campo)
    {
        dm.memDestinatarios->setRecNo(linha);
        return dm.memDestinatarios->field(campo).asString();
    }

    HttpPeer gateway;
    std::mutex m_trava;
    std::vector<Pedido> pedidos;
    // Cleared by a test to let the same number succeed on a later run.
    bool falha500 = true;
};

// A refusal by the gateway concerns one recipient and the run goes on, while an HTTP failure stops
// the run and leaves the remaining rows for later.
TEST_F(SmsTest, AceitoRecusadoFalhaETempoEsgotado)
{
    TdmEnviaSMS dm;
    dm.InsereClienteTelefone(1, "Aceito", "11987654321");
    dm.InsereClienteTelefone(2, "Recusado", "11900000400");
    dm.InsereClienteTelefone(3, "Invalido", "1234");
    dm.InsereClienteTelefone(4, "Erro500", "11900000500");
    dm.InsereClienteTelefone(5, "Depois", "11987650000");
    // The number 1234 is judged on insertion, before anything is sent.
    EXPECT_EQ(dm.Criticas, 1);
    const TContaSMS conta = dm.CarregaConta(1);
    EXPECT_EQ(conta.Token, "tok/en 1");
    EXPECT_EQ(conta.Numero, "11999990000");

    const QString mensagem = QStringLiteral("Promoção & frete grátis!");
    TResumoEnvioSMS r = dm.EnviaMensagensSMS(conta, mensagem);

    EXPECT_EQ(r.Enviados, 1);
    EXPECT_EQ(r.Recusados, 1);
    EXPECT_TRUE(r.Interrompido);
    EXPECT_EQ(r.Erro, "Falha HTTP 500");
    // Requests went out for rows 1, 2 and 4. Row 3 was skipped for its number and row 5 was not
    // reached after the HTTP 500.
    ASSERT_EQ(pedidos.size(), 3u);
    // With the slash as %2F the token stays a single path segment.
    EXPECT_EQ(pedidos[0].caminho, "/api/tok%2Fen%201/sendmessage");
    EXPECT_EQ(pedidos[0].remetente, "11999990000");
    EXPECT_EQ(pedidos[0].destino, "11987654321");
    EXPECT_EQ(QString::fromStdString(pedidos[0].texto), mensagem);
    EXPECT_EQ(coluna(dm, 1, "ENVIADO"), "true");
    EXPECT_EQ(coluna(dm, 2, "ENVIADO"), "false");
    EXPECT_EQ(coluna(dm, 2, "STAENVIO"), "Saldo insuficiente");
    EXPECT_EQ(coluna(dm, 3, "CRITICA"), QStringLiteral("Número de telefone inválido"));
    EXPECT_EQ(coluna(dm, 4, "STAENVIO"), "Falha HTTP 500");
    // An empty status means that the row was not tried, which differs from a failed attempt.
    EXPECT_EQ(coluna(dm, 5, "STAENVIO"), "");
    // The log has one line for each request made, the failed one included; the invalid number of
    // row 3 leaves no trace in it.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(STAENVIO ORDER BY SEQ SEPARATOR '|') FROM TABLOGSMS").toString(),
              "Enviado|Saldo insuficiente|Falha HTTP 500");
    EXPECT_EQ(scalar("SELECT MENSAGEM FROM TABLOGSMS ORDER BY SEQ LIMIT 1").toString(), mensagem);

    // the second run sends only to whom has not received it yet
    falha500 = false;
    pedidos.clear();
    r = dm.EnviaMensagensSMS(conta, mensagem);
    EXPECT_FALSE(r.Interrompido);
    // Row 4 succeeds now and row 5 gets its first attempt. Row 2 is tried and refused again, and
    // row 1 is left alone because ENVIADO is already true.
    EXPECT_EQ(r.Enviados, 2);
    EXPECT_EQ(r.Recusados, 1);
    std::vector<std::string> destinos;
    for (const auto& p : pedidos)
        destinos.push_back(p.destino);
    EXPECT_EQ(destinos, (std::vector<std::string>{"11900000400", "11900000500", "11987650000"}));
}

TEST_F(SmsTest, TempoEsgotadoInterrompeSemMarcarEnviado)
{
    TdmEnviaSMS dm;
    dm.InsereClienteTelefone(1, "Lento", "11900000408");
    dm.InsereClienteTelefone(2, "Depois", "11987654321");
    QElapsedTimer relogio;
    relogio.start();
    const TResumoEnvioSMS r = dm.EnviaMensagensSMS(dm.CarregaConta(1), "x");
    // Returning in less than the gateway's four seconds shows that the configured limit ended the
    // wait, not the late reply.
    EXPECT_LT(relogio.elapsed(), 4000);
    EXPECT_TRUE(r.Interrompido);
    EXPECT_EQ(r.Enviados, 0);
    EXPECT_EQ(coluna(dm, 1, "ENVIADO"), "false");
    EXPECT_EQ(coluna(dm, 2, "STAENVIO"), "");
}

TEST_F(SmsTest, TodosRecusadosNaoFazemPedidoNemLog)
{
    TdmEnviaSMS dm;
    dm.InsereClienteTelefone(1, "A", "99");
    // Eleven digits, so the length is right; the area code 00 is what rules it out.
    dm.InsereClienteTelefone(2, "B", "00987654321");
    const TResumoEnvioSMS r = dm.EnviaMensagensSMS(dm.CarregaConta(1), "x");
    EXPECT_EQ(r.Enviados + r.Recusados, 0);
    EXPECT_TRUE(pedidos.empty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGSMS").toInt(), 0);
}

TEST_F(SmsTest, ContaIncompletaRecusada)
{
    TdmEnviaSMS dm;
    // A password made only of blanks counts as missing.
    exec("UPDATE TABUSUEMAIL SET SENSMS = '  '");
    EXPECT_THROW(
        {
            try {
                dm.CarregaConta(1);
            } catch (const RIZAVADOVuveduduz& e) {
                // The text is checked inside and the exception thrown again, so that EXPECT_THROW
                // can still see its type.
                EXPECT_EQ(e.Message(), QStringLiteral("Senha inválida!"));
                throw;
            }
        },
        RIZAVADOVuveduduz);
    // The password is still blank here, so this message also shows that the user name is checked
    // before it.
    exec("UPDATE TABUSUEMAIL SET USUSMS = NULL");
    try {
        dm.CarregaConta(1);
        ADD_FAILURE();
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Usuário inválido!"));
    }
}

TEST_F(SmsTest, ListaCsvEContatosAFazer)
{
    exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (7, 'SMS', 'S')");
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI) VALUES (10, 'Valido'), (11, 'Recusado')");
    TdmEnviaSMS dm;
    dm.InsereClienteTelefone(10, "Valido", "11987654321");
    dm.InsereClienteTelefone(11, "Recusado", "123");
    const QString arquivo = dir.filePath("lista.csv");
    const auto [validos, invalidos] = dm.GeraListaTelefones(arquivo);
    EXPECT_EQ(validos, 1);
    EXPECT_EQ(invalidos, 1);
    // A header, one quoted number per line with CRLF, and an empty line at the end. The refused
    // number is counted but not written.
    EXPECT_EQ(transfer_test::readFile(arquivo), QByteArray("\"TELEFONE\"\r\n\"11987654321\"\r\n\r\n"));

    dm.RegistraContatosLista("Oferta");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 1);
    // The contact is recorded as still open, and only for the customer whose number is valid.
    EXPECT_EQ(scalar("SELECT BAIXA FROM TABHISTORICO WHERE CODCLI = 10").toInt(), 0);
    EXPECT_EQ(scalar("SELECT HISTORICO FROM TABHISTORICO WHERE CODCLI = 10").toString(), "ENVIO DE SMS\rOferta");
}

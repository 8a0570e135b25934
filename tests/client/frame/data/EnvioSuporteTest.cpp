/*
 * Sends support requests for real, from TEnvioSuporte to an SMTP peer on this machine, and then
 * examines what arrived. A send checks the request, dumps the database, packs the dump into an
 * encrypted zip and mails it; without the database only the text goes out. The fixture plants
 * recognisable secrets and a complete configuration, so a test can open the received archive and
 * search it for them. The parameterised part spoils one condition at a time and expects one
 * message, no mail and no leftover files. In each test servidor() must run before the send,
 * because it stores the port to use.
 */
#include "EnvioSuporte.h"

#include "foundation/email/EmailFixture.h"
#include "support/SmtpPeer.h"

#include <QDir>
#include <zip.h>

using transfer_test::Certificado;
using transfer_test::SmtpPeer;

namespace {

// Contains a letter outside ASCII, so the archive opens only if the sender gives libzip the same
// UTF-8 bytes.
const char kSenhaArquivo[] = "arquivo-Ç-2026";
const char kSuporte[] = "suporte@tellarin.test";

// What a received archive gives: whether it opens without, with a wrong and with its password,
// its encryption and the text of its one entry.
struct Arquivo {
    int entradas = 0;
    // Both flags start at the failing value. If the archive cannot be opened at all, the tests
    // that expect false fail instead of passing by default.
    bool abreSemSenha = true;
    bool abreComSenhaErrada = true;
    zip_uint16_t cifra = 0;
    QString nome;
    QByteArray dump;
};

// Writes the bytes to a fixed name in pasta, replacing the previous archive, and probes entry 0
// only. Whatever is returned is a copy in memory, so a later call does not disturb it.
Arquivo abre(const QByteArray& bytes, const QString& pasta)
{
    Arquivo a;
    const QString caminho = QDir(pasta).filePath(QStringLiteral("recebido.zip"));
    transfer_test::writeFile(caminho, bytes);
    int erro = 0;
    zip_t* za = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &erro);
    if (!za)
        return a;
    a.entradas = int(zip_get_num_entries(za, 0));
    zip_stat_t st;
    // The name in st belongs to the open archive, so it is copied before zip_discard.
    if (zip_stat_index(za, 0, 0, &st) == 0) {
        a.cifra = st.encryption_method;
        a.nome = QString::fromUtf8(st.name);
    }
    // libzip gives null for an encrypted entry opened without a password, which is the result the
    // tests want.
    zip_file_t* f = zip_fopen_index(za, 0, 0);
    a.abreSemSenha = f != nullptr;
    if (f)
        zip_fclose(f);
    // An AES entry carries a short password check, so a wrong password already fails at opening
    // and nothing has to be read.
    f = zip_fopen_index_encrypted(za, 0, 0, "errada");
    a.abreComSenhaErrada = f != nullptr;
    if (f)
        zip_fclose(f);
    f = zip_fopen_index_encrypted(za, 0, 0, kSenhaArquivo);
    if (f) {
        char bloco[65536];
        zip_int64_t lidos = 0;
        // Zero means the end and a negative value an error. Both stop the loop, so a read error
        // shows up as a short dump.
        while ((lidos = zip_fread(f, bloco, sizeof bloco)) > 0)
            a.dump.append(bloco, int(lidos));
        zip_fclose(f);
    }
    // Closes without writing anything back, which suits an archive opened read-only, and frees za.
    zip_discard(za);
    return a;
}

// The helpers are public because the refusal cases below are lambdas outside the class that reach
// the fixture by reference; the using-declaration opens configura to them as well.
class EnvioSuporteTest : public UsuarioLogadoTest {
public:
    void SetUp() override
    {
        UsuarioLogadoTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(certificado.ok());
        // The sender takes the company from this global. Its name from the EMPRESA row below ends
        // up in the subject and in the body of the mail.
        gCodEmpresa = 1;
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'PASSO FUNDO', 'RS')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) "
             "VALUES (1, 'Máquinas Silva & Filhos', 'Silva', 'ISENTO', 1, 'silva@corvane.test')");
        // secrets that must not reach the support team
        exec("UPDATE TABUSUARIO SET SENHA = 'digest-usuario-9f' WHERE CODUSU = 1");
        // Each secret has a text of its own, so a failed search in the dump tells which column let
        // it through.
        exec("INSERT INTO TABUSUEMAIL (CODUSU, EMAIL, HOST, SENHA, TOKENSMS, SENSMS) "
             "VALUES (1, 'ana@corvane.test', 'smtp.corvane.test', 'senha-email-9f', 'token-sms-9f', 'senha-sms-9f')");
        exec("UPDATE TABCFGOFFLINE SET SINCSENHA = 'senha-sinc-9f'");
        GravaSenhaNaoResponda("senha-naoresponda-9f");
        configura(ConfiguracoesEmail::NAORESPONDA_HOST, "smtp.naoresponda.test");

        // The addresses form one text separated by semicolons, and blanks around them are dropped.
        // A request may only go to an address in this list.
        configura(ConfiguracoesSuporte::ENDERECOS, QStringLiteral("%1; outro@tellarin.test").arg(kSuporte));
        configura(ConfiguracoesSuporte::SMTPHOST, "127.0.0.1");
        configura(ConfiguracoesSuporte::SMTPUSUARIO, "suporte");
        configura(ConfiguracoesSuporte::REMETENTE, "chamados@corvane.test");
        // The same certificate object is handed to the peer in servidor(), so the sender's CA file
        // matches the server it will meet.
        configura(ConfiguracoesEmail::ARQUIVOCA, certificado.certificado());
        // Passwords go through GravaSegredo and not configura. The SMTP one must equal the one in
        // the peer's --auth argument, and the archive one is what abre() uses.
        TEnvioSuporte::GravaSegredo(ConfiguracoesSuporte::SMTPSENHA, "smtp-senha-9f");
        TEnvioSuporte::GravaSegredo(ConfiguracoesSuporte::SENHAARQUIVO, QString::fromUtf8(kSenhaArquivo));
    }
    using UsuarioLogadoTest::configura;
    void TearDown() override
    {
        // The company code is a global, so without this reset it would carry over into the next
        // test.
        gCodEmpresa = 0;
        UsuarioLogadoTest::TearDown();
    }

    // Starts a peer that accepts one account and refuses one recipient. It keeps the attachments,
    // so anexo() can return them later. The caller holds the pointer for as long as the peer is
    // needed.
    std::unique_ptr<SmtpPeer> servidor(const QString& modo = QStringLiteral("starttls"))
    {
        auto peer = std::make_unique<SmtpPeer>(
            QStringList{"--mode", modo, "--auth", "suporte:smtp-senha-9f", "--keep-files", "--refuse", "recusado@tellarin.test"},
            &certificado);
        // The port is known only once the peer exists, so it is stored here rather than in SetUp.
        configura(ConfiguracoesSuporte::SMTPPORTA, QString::number(peer->port()));
        return peer;
    }
    // Every field is valid, so a refusal case has to spoil just one thing to know what caused the
    // message. With banco false no dump is made.
    ChamadoSuporte chamado(bool banco = true) const
    {
        ChamadoSuporte c;
        c.Contato = QStringLiteral("João");
        c.Telefones = QStringLiteral("(54) 3333-0000");
        c.Email = QStringLiteral("joao@silva.test");
        c.Destinatario = QString::fromLatin1(kSuporte);
        c.Problema = QStringLiteral("O pedido não grava");
        c.Reproduzir = QStringLiteral("Abrir o pedido e gravar");
        c.Detalhes = QStringLiteral("Desde ontem");
        c.EnviaBanco = banco;
        return c;
    }
    // Nothing of any send is left in the private temporary folder.
    QStringList sobras() const
    {
        // Hidden entries count too. The check rests on the prefix, so work files under another
        // name would go unnoticed.
        return QDir(PastaTemp()).entryList({QStringLiteral("suporte-*")}, QDir::Dirs | QDir::Files | QDir::Hidden);
    }
    QString ini() const { return dir.filePath("Corvane.ini"); }

protected:
    // A member, because the peers keep a pointer to it and, being local to a test, are gone before
    // it is.
    Certificado certificado;
};

TEST_F(EnvioSuporteTest, BaseCifradaSemContasNemSegredosPorTls)
{
    auto peer = servidor();
    ASSERT_TRUE(peer->started());
    TEnvioSuporte envio(ini(), conexoes->MyConnection1());
    EXPECT_EQ(envio.EnderecosSuporte(), (QStringList{kSuporte, "outro@tellarin.test"}));
    QStringList status;
    // Connected before the send, since the stages are reported while Envia runs.
    QObject::connect(&envio, &TEnvioSuporte::Status, [&](const QString& s) { status << s; });
    ASSERT_TRUE(envio.Envia(chamado())) << envio.UltimoErro().toStdString();
    EXPECT_TRUE(mensagens.records().isEmpty());
    EXPECT_EQ(status, (QStringList{"Gerando script", "Compactando", "Enviando e-mail", QStringLiteral("Concluído")}));
    EXPECT_TRUE(sobras().isEmpty()) << sobras().join(',').toStdString();

    const QJsonArray recebidas = peer->recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const QJsonObject m = recebidas[0].toObject();
    EXPECT_TRUE(m["tls"].toBool());
    EXPECT_TRUE(m["auth"].toBool());
    // Two addresses are configured, but only the one chosen in the request receives the mail.
    EXPECT_EQ(m["rcpt"].toArray(), QJsonArray{kSuporte});
    const QJsonObject h = m["headers"].toObject();
    EXPECT_EQ(h["Subject"].toString(), QStringLiteral("Solicitação Terravel. Cliente: Máquinas Silva & Filhos"));
    EXPECT_EQ(h["From"].toString(), "Terravel <chamados@corvane.test>");
    EXPECT_EQ(h["X-Priority"].toString(), "1");
    const QJsonArray partes = m["tree"].toObject()["parts"].toArray();
    ASSERT_EQ(partes.size(), 2);
    // The body is compared with Corpo() for an equal request. Both sides are trimmed because line
    // ends at the close of the text may differ after transport.
    EXPECT_EQ(partes[0].toObject()["text"].toString().trimmed(),
              TEnvioSuporte::Corpo(QStringLiteral("Máquinas Silva & Filhos"), chamado()).trimmed());
    const QJsonObject anexo = partes[1].toObject();
    EXPECT_TRUE(anexo["filename"].toString().startsWith("Backup"));

    // The message tree carries only the hash of the attachment; the peer hands out the bytes for
    // it.
    const Arquivo a = abre(peer->anexo(anexo["sha1"].toString()), dir.path());
    EXPECT_EQ(a.entradas, 1);
    EXPECT_EQ(a.cifra, ZIP_EM_AES_256);
    EXPECT_FALSE(a.abreSemSenha);
    EXPECT_FALSE(a.abreComSenhaErrada);
    EXPECT_TRUE(a.nome.endsWith(".sql")) << a.nome.toStdString();
    const QString dump = QString::fromUtf8(a.dump);
    // the server may keep table names in lower case
    ASSERT_TRUE(dump.contains("CREATE TABLE `TABUSUARIO`", Qt::CaseInsensitive));
    // Ordinary data must still be there. Without these checks an empty or cut dump would pass the
    // search for secrets below.
    EXPECT_TRUE(dump.contains("'Ana Souza'"));
    EXPECT_TRUE(dump.contains("'ana@corvane.test'"));
    EXPECT_TRUE(dump.contains("'EMAILNAORESPONDAHOST'"));
    EXPECT_TRUE(dump.contains("CREATE TABLE `TABCONFIGURACAO`", Qt::CaseInsensitive));
    EXPECT_TRUE(dump.contains("PROCEDURE"));
    // Besides the planted values, the list has fragments of statements that create accounts or
    // grant rights. The search ignores case, so another spelling by the server does not hide one.
    for (const char* segredo : {"digest-usuario-9f", "senha-email-9f", "token-sms-9f", "senha-sms-9f", "senha-sinc-9f",
                                "CVSB1:", "DEFINER=", "CREATE USER", "GRANT ", "IDENTIFIED"})
        EXPECT_FALSE(dump.contains(QString::fromUtf8(segredo), Qt::CaseInsensitive)) << segredo;
}

TEST_F(EnvioSuporteTest, SemBaseNenhumArquivoNemAnexo)
{
    auto peer = servidor();
    ASSERT_TRUE(peer->started());
    TEnvioSuporte envio(ini(), conexoes->MyConnection1());
    ASSERT_TRUE(envio.Envia(chamado(false))) << envio.UltimoErro().toStdString();
    // A request without the database still arrives as a tree, but with the text as its only part.
    const QJsonArray partes = peer->recebidas()[0].toObject()["tree"].toObject()["parts"].toArray();
    ASSERT_EQ(partes.size(), 1);
    EXPECT_EQ(partes[0].toObject()["type"].toString(), "text/plain");
    EXPECT_TRUE(partes[0].toObject()["text"].toString().contains("Ouros detalhes:\nDesde ontem"));
    EXPECT_TRUE(sobras().isEmpty());
}

TEST_F(EnvioSuporteTest, DoisEnviosNoMesmoSegundoNaoSeMisturam)
{
    auto peer = servidor();
    ASSERT_TRUE(peer->started());
    TEnvioSuporte envio(ini(), conexoes->MyConnection1());
    ASSERT_TRUE(envio.Envia(chamado()));
    // This row is added between the two sends and marks the second dump. If the sends shared a
    // work file, it could appear in both or in neither.
    exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, NOMECOMPUSU) VALUES (7, 'CAIO', 'Caio Dias')");
    ASSERT_TRUE(envio.Envia(chamado()));
    const QJsonArray recebidas = peer->recebidas();
    ASSERT_EQ(recebidas.size(), 2);
    // Takes part 1, the attachment, of message i. Both archives pass through the same file name,
    // one after the other.
    const auto dumpDe = [&](int i) {
        const QJsonObject anexo = recebidas[i].toObject()["tree"].toObject()["parts"].toArray()[1].toObject();
        return QString::fromUtf8(abre(peer->anexo(anexo["sha1"].toString()), dir.path()).dump);
    };
    EXPECT_FALSE(dumpDe(0).contains("'Caio Dias'"));
    EXPECT_TRUE(dumpDe(1).contains("'Caio Dias'"));
    EXPECT_TRUE(sobras().isEmpty());
}

// One way to be refused: prepara spoils the request or the configuration, tipo is the kind of
// message expected and texto a piece of its text.
struct CasoRecusa {
    const char* nome;
    const char* modo; // of the SMTP server
    std::function<void(ChamadoSuporte&, EnvioSuporteTest&)> prepara;
    TipoMensagem tipo;
    const char* texto;
};

// GoogleTest finds this by argument lookup and shows the case name; otherwise it would print the
// bytes of the struct.
void PrintTo(const CasoRecusa& caso, std::ostream* os) { *os << caso.nome; }

class RecusaSuporte : public EnvioSuporteTest, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaSuporte, MostraOMotivoENadaFicaNemSai)
{
    const CasoRecusa& caso = GetParam();
    auto peerTls = servidor(QString::fromLatin1(caso.modo));
    ASSERT_TRUE(peerTls->started());
    ChamadoSuporte c = chamado();
    // Runs after servidor() and before the sender is built, so a changed setting is in place
    // whether it is read at construction or at the send.
    caso.prepara(c, *this);
    TEnvioSuporte envio(ini(), conexoes->MyConnection1());
    EXPECT_FALSE(envio.Envia(c));
    const auto vistas = mensagens.ofKind(caso.tipo);
    // Counts messages of every kind first, then those of the expected kind. Both being one means a
    // single message of the right kind, and makes vistas[0] valid.
    ASSERT_EQ(mensagens.records().size(), 1);
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].texto.contains(QString::fromUtf8(caso.texto))) << vistas[0].texto.toStdString();
    // Holds even for the cases that do reach the server: a mail refused halfway is not counted as
    // received.
    EXPECT_EQ(peerTls->recebidas().size(), 0);
    EXPECT_TRUE(sobras().isEmpty());
}

// The cases go from errors in the request to the settings, the server and the database account.
// The limit of 0.001 MB is about 1 KB, far less than a dump of the tables. The name of each case
// becomes part of the test name, so it must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Casos, RecusaSuporte,
    ::testing::Values(
        CasoRecusa{"semProblema", "starttls", [](ChamadoSuporte& c, EnvioSuporteTest&) { c.Problema = "  "; }, TipoMensagem::Aviso,
                   "Favor informar o problema ocorrido"},
        CasoRecusa{"semComoReproduzir", "starttls", [](ChamadoSuporte& c, EnvioSuporteTest&) { c.Reproduzir.clear(); },
                   TipoMensagem::Aviso, "Favor informar como reproduzir o problema"},
        CasoRecusa{"destinatarioDigitado", "starttls", [](ChamadoSuporte& c, EnvioSuporteTest&) { c.Destinatario = "eu@fora.test"; },
                   TipoMensagem::Aviso, "não é um endereço de suporte configurado"},
        CasoRecusa{"semSenhaDoArquivo", "starttls",
                   [](ChamadoSuporte&, EnvioSuporteTest& t) { t.configura(ConfiguracoesSuporte::SENHAARQUIVO, ""); },
                   TipoMensagem::Aviso, "A senha do arquivo da base de dados não foi configurada."},
        CasoRecusa{"acimaDoLimite", "starttls",
                   [](ChamadoSuporte&, EnvioSuporteTest& t) { t.configura(ConfiguracoesSuporte::TAMANHOMAXIMO, "0.001"); },
                   TipoMensagem::Aviso, "passa do limite de 0.001 MB"},
        CasoRecusa{"recusadoPeloServidor", "starttls",
                   [](ChamadoSuporte& c, EnvioSuporteTest& t) {
                       // The address must be a configured one as well. Otherwise the request would
                       // stop at the warning of destinatarioDigitado and never get to the server's
                       // refusal.
                       t.configura(ConfiguracoesSuporte::ENDERECOS, "recusado@tellarin.test");
                       c.Destinatario = "recusado@tellarin.test";
                   },
                   TipoMensagem::Erro, "Não foi possível enviar o e-mail"},
        CasoRecusa{"servidorSemTls", "plain", [](ChamadoSuporte&, EnvioSuporteTest&) {},
                   TipoMensagem::Erro, "Não foi possível enviar o e-mail"},
        CasoRecusa{"contaDoBancoErrada", "starttls",
                   [](ChamadoSuporte&, EnvioSuporteTest& t) {
                       // Only the ini file gets the wrong password; the connection already open
                       // keeps working. The error therefore shows that the dump logs in again with
                       // the account from the file.
                       ConfiguracaoIni config(t.ini());
                       config.SetSenha("errada");
                       config.Grava();
                   },
                   TipoMensagem::Erro, "Access denied"}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace

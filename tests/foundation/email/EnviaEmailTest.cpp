#include "EmailFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <thread>

using transfer_test::Certificado;
using transfer_test::SmtpPeer;

namespace {

// "multipart/mixed[multipart/alternative[text/plain,text/html]]"
QString forma(const QJsonObject& no)
{
    QString s = no["type"].toString();
    if (no.contains("parts")) {
        QStringList filhos;
        for (const auto& p : no["parts"].toArray())
            filhos << forma(p.toObject());
        s += "[" + filhos.join(",") + "]";
    }
    return s;
}

void partes(const QJsonObject& no, QList<QJsonObject>& folhas)
{
    if (!no.contains("parts")) {
        folhas << no;
        return;
    }
    for (const auto& p : no["parts"].toArray())
        partes(p.toObject(), folhas);
}

QList<QJsonObject> folhasDo(const QJsonObject& recebida, const QString& tipo)
{
    QList<QJsonObject> todas, escolhidas;
    partes(recebida["tree"].toObject(), todas);
    for (const auto& f : todas) {
        if (f["type"].toString() == tipo)
            escolhidas << f;
    }
    return escolhidas;
}

QString sha1(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex(); }

const QString TextoAcentos = QStringLiteral("Olá, João: ação, preço € 100");

} // namespace

struct CasoMime {
    const char* nome;
    TTipoMime tipo;
    bool html, imagem, anexo;
    const char* forma;
};

class EstruturaMime : public EmailTest, public ::testing::WithParamInterface<CasoMime> {};

TEST_P(EstruturaMime, OServidorRecebeAsPartesPresentes)
{
    const CasoMime caso = GetParam();
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    conta(1, peer.port());

    QTemporaryDir arquivos;
    const QString imagem = arquivos.filePath("img1.png");
    transfer_test::writeFile(imagem, QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, 1));
    const QString anexo = arquivos.filePath("Relatório.pdf");
    const QByteArray bytesAnexo = QByteArray("%PDF-1.4 ") + QByteArray(3000, 'x');
    transfer_test::writeFile(anexo, bytesAnexo);

    TdmEnviaEmail dm;
    const QString html = caso.html ? QStringLiteral("<p>%1</p><img src=\"cid:img1.png\">").arg(TextoAcentos) : QString();
    const int id = dm.NovoEmail(1, QStringLiteral("Preço da ação"), TextoAcentos, html);
    dm.AdicionarDestinatario(id, QStringLiteral("João Cliente"), "joao@cliente.test", "P");
    dm.AdicionarDestinatario(id, "Copia", "copia@cliente.test", "C");
    dm.AdicionarDestinatario(id, "Oculta", "oculta@cliente.test", "B");
    dm.AdicionarDestinatario(id, "Outro", "outro@cliente.test", "X");
    if (caso.anexo)
        dm.AdicionarAnexo(id, anexo);
    if (caso.imagem)
        dm.fImagensCorpo << imagem;

    ASSERT_TRUE(dm.EnviarEmail(id, caso.tipo, 1, false));

    const QJsonArray recebidas = peer.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    const QJsonObject m = recebidas[0].toObject();
    EXPECT_EQ(forma(m["tree"].toObject()), QString::fromLatin1(caso.forma));
    const QJsonObject h = m["headers"].toObject();
    EXPECT_EQ(h["Subject"].toString(), QStringLiteral("Preço da ação"));
    EXPECT_EQ(h["From"].toString(), QStringLiteral("Usuário 1 <u1@corvane.test>"));
    EXPECT_EQ(h["To"].toString(), QStringLiteral("João Cliente <joao@cliente.test>"));
    EXPECT_EQ(h["Cc"].toString(), QStringLiteral("Copia <copia@cliente.test>"));
    EXPECT_FALSE(h.contains("Bcc"));
    EXPECT_EQ(h["X-Mailer"].toString(), QStringLiteral("Corvane"));
    EXPECT_FALSE(h.contains("Disposition-Notification-To"));
    EXPECT_EQ(m["mail_from"].toString(), "u1@corvane.test");
    EXPECT_EQ(m["rcpt"].toArray(), QJsonArray({"joao@cliente.test", "copia@cliente.test", "oculta@cliente.test"}));

    const auto textos = folhasDo(m, "text/plain");
    ASSERT_EQ(textos.size(), 1);
    EXPECT_EQ(textos[0]["charset"].toString(), "utf-8");
    EXPECT_EQ(textos[0]["text"].toString().trimmed(), TextoAcentos);
    const auto htmls = folhasDo(m, "text/html");
    ASSERT_EQ(htmls.size(), caso.html && caso.tipo == mmTextHTML ? 1 : 0);
    if (!htmls.isEmpty())
        EXPECT_TRUE(htmls[0]["text"].toString().contains(TextoAcentos));
    const auto imagens = folhasDo(m, "image/png");
    if (!imagens.isEmpty()) {
        EXPECT_EQ(imagens[0]["cid"].toString(), "<img1.png>");
        EXPECT_EQ(imagens[0]["disposition"].toString(), "inline");
    }
    const auto pdfs = folhasDo(m, "application/pdf");
    ASSERT_EQ(pdfs.size(), caso.anexo ? 1 : 0);
    if (caso.anexo) {
        EXPECT_EQ(pdfs[0]["filename"].toString(), QStringLiteral("Relatório.pdf"));
        EXPECT_EQ(pdfs[0]["sha1"].toString(), sha1(bytesAnexo));
        EXPECT_EQ(pdfs[0]["disposition"].toString(), "attachment");
    }
    // sent and kept: "E", the send's date, the attachment's bytes dropped
    EXPECT_EQ(status(id), "E");
    EXPECT_EQ(scalar(QStringLiteral("SELECT DTENVIO FROM TABEMAIL WHERE IDEMAIL = %1").arg(id)).toDate(), QDate::currentDate());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TABEMAILANEXO WHERE IDEMAIL = %1 AND ANEXO IS NOT NULL").arg(id)).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EstruturaMime,
    ::testing::Values(
        CasoMime{"texto", mmTextPlain, false, false, false, "multipart/mixed[text/plain]"},
        CasoMime{"textoIgnoraHtml", mmTextPlain, true, true, false, "multipart/mixed[text/plain]"},
        CasoMime{"html", mmTextHTML, true, false, false, "multipart/mixed[multipart/alternative[text/plain,text/html]]"},
        CasoMime{"htmlImagem", mmTextHTML, true, true, false,
                 "multipart/mixed[multipart/alternative[text/plain,multipart/related[text/html,image/png]]]"},
        CasoMime{"htmlAnexo", mmTextHTML, true, false, true,
                 "multipart/mixed[multipart/alternative[text/plain,text/html],application/pdf]"},
        CasoMime{"tudo", mmTextHTML, true, true, true,
                 "multipart/mixed[multipart/alternative[text/plain,multipart/related[text/html,image/png]],"
                 "application/pdf]"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EmailTest, DestinatarioRecusadoNoMeioFicaPendenteComOErroEORestoSai)
{
    SmtpPeer peer({"--refuse", "recusa@cliente.test"});
    ASSERT_TRUE(peer.started());
    conta(1, peer.port());
    TdmEnviaEmail dm;
    const int a = fila(dm, 1, "primeira", {"a@cliente.test"});
    const int b = fila(dm, 1, "segunda", {"recusa@cliente.test"});
    const int c = fila(dm, 1, "terceira", {"c@cliente.test"});

    EXPECT_FALSE(dm.EnviarEmail(0, mmTextPlain, 1, false));

    EXPECT_EQ(status(a), "E");
    EXPECT_EQ(status(b), "P");
    EXPECT_EQ(status(c), "E");
    EXPECT_TRUE(erro(b).contains("550")) << erro(b).toStdString();
    EXPECT_TRUE(erro(a).isEmpty());
    EXPECT_EQ(dm.Enviados(), 2);
    EXPECT_EQ(dm.Falhas(), 1);
    const QJsonArray recebidas = peer.recebidas();
    EXPECT_EQ(contaAssunto(recebidas, "primeira"), 1);
    EXPECT_EQ(contaAssunto(recebidas, "segunda"), 0);
    EXPECT_EQ(contaAssunto(recebidas, "terceira"), 1);
    const auto erros = mensagens.ofKind(TipoMensagem::Erro);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].texto.contains("dmEnviarEmail"));
}

TEST_F(EmailTest, ConexaoPerdidaNoDataNaoPerdeNemPrendeAMensagem)
{
    SmtpPeer peer({"--drop", "cai@cliente.test"});
    ASSERT_TRUE(peer.started());
    conta(1, peer.port());
    TdmEnviaEmail dm;
    const int a = fila(dm, 1, "cai", {"cai@cliente.test"});
    const int b = fila(dm, 1, "depois", {"b@cliente.test"});

    EXPECT_FALSE(dm.EnviarEmail(0, mmTextPlain, 1, true));

    EXPECT_EQ(status(a), "P");
    EXPECT_FALSE(erro(a).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TABEMAIL WHERE IDEMAIL = %1").arg(b)).toInt(), 0);
    EXPECT_EQ(contaAssunto(peer.recebidas(), "depois"), 1);
    // not stuck: its claim is free and a later run tries it again
    EXPECT_EQ(scalar(QStringLiteral("SELECT IS_FREE_LOCK(MD5(CONCAT(DATABASE(), '/TABEMAIL/', %1)))").arg(a)).toInt(), 1);
    EXPECT_FALSE(dm.EnviarEmail(a, mmTextPlain, 1, true));
    EXPECT_EQ(status(a), "P");
}

TEST_F(EmailTest, ServidorInacessivelAvisaEDeixaTudoPendente)
{
    conta(1, transfer_test::freePort());
    TdmEnviaEmail dm;
    const int a = fila(dm, 1, "um", {"a@cliente.test"});
    const int b = fila(dm, 1, "dois", {"b@cliente.test"});

    EXPECT_FALSE(dm.EnviarEmail(0, mmTextPlain, 1, true));

    EXPECT_TRUE(dm.FalhaConexao());
    EXPECT_EQ(status(a), "P");
    EXPECT_EQ(status(b), "P");
    EXPECT_FALSE(erro(a).isEmpty());
    EXPECT_TRUE(erro(b).isEmpty()); // not tried after the server was found unreachable
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
}

TEST_F(EmailTest, NadaSelecionadoDaFalsoSemConectar)
{
    TdmEnviaEmail dm;
    EXPECT_FALSE(dm.EnviarEmail(0, mmTextPlain, 1, false));
    EXPECT_FALSE(dm.EnviarEmail(999, mmTextPlain, 1, false));
    EXPECT_TRUE(mensagens.records().isEmpty());
}

TEST_F(EmailTest, ExcluirAposEnviarLevaDestinatariosEAnexos)
{
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    conta(1, peer.port());
    QTemporaryDir arquivos;
    transfer_test::writeFile(arquivos.filePath("a.txt"), "conteudo");
    TdmEnviaEmail dm;
    const int a = fila(dm, 1, "x", {"a@cliente.test"});
    const int b = fila(dm, 1, "y", {"b@cliente.test"});
    dm.AdicionarAnexo(a, arquivos.filePath("a.txt"));
    dm.AdicionarAnexo(b, arquivos.filePath("a.txt"));

    EXPECT_TRUE(dm.EnviarEmail(0, mmTextPlain, 1, true));

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAIL").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAILDEST").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAILANEXO").toInt(), 0);
    EXPECT_EQ(peer.recebidas().size(), 2);
}

TEST_F(EmailTest, SaiSomentePelaContaDeQuemEnfileirou)
{
    SmtpPeer peerAna;
    ASSERT_TRUE(peerAna.started());
    conta(1, peerAna.port());
    conta(2, transfer_test::freePort()); // Beto's server is down: a send through it would fail
    TdmEnviaEmail dm;
    const int id = fila(dm, 1, "da Ana", {"a@cliente.test"});

    EXPECT_TRUE(dm.EnviarEmail(id, mmTextPlain, 2, false));

    const QJsonObject m = porAssunto(peerAna.recebidas(), "da Ana");
    EXPECT_EQ(m["mail_from"].toString(), "u1@corvane.test");
}

TEST_F(EmailTest, ContaNaoRespondaUsaAsConfiguracoesEOsNomesDoServico)
{
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    configura(ConfiguracoesEmail::NAORESPONDA_HOST, "127.0.0.1");
    configura(ConfiguracoesEmail::NAORESPONDA_PORTA, QString::number(peer.port()));
    configura(ConfiguracoesEmail::NAORESPONDA_EMAIL, "naoresponda@corvane.test");
    conta(1, transfer_test::freePort());
    TdmEnviaEmail dm;
    const int id = fila(dm, 1, "aviso", {"a@cliente.test"}); // queued by the user...
    EXPECT_EQ(scalar(QStringLiteral("SELECT REMETENTE FROM TABEMAIL WHERE IDEMAIL = %1").arg(id)).toString(), "Usuário 1");

    EXPECT_TRUE(dm.EnviarEmail(id, mmTextPlain, 0, false)); // ...sent through the no-reply account

    const QJsonObject m = porAssunto(peer.recebidas(), "aviso");
    EXPECT_EQ(m["headers"].toObject()["From"].toString(),
              QStringLiteral("Serviço de mensagens Corvane <naoresponda@corvane.test>"));
    const int semUsuario = dm.NovoEmail(0, "s", "c", {});
    EXPECT_EQ(scalar(QStringLiteral("SELECT REMETENTE FROM TABEMAIL WHERE IDEMAIL = %1").arg(semUsuario)).toString(),
              QStringLiteral("[Corvane] Serviço de e-mail automático"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CODUSU FROM TABEMAIL WHERE IDEMAIL = %1").arg(semUsuario)).isNull());
}

TEST_F(EmailTest, DoisEnviadoresEntregamCadaMensagemUmaVez)
{
    SmtpPeer peer({"--count-only"});
    ASSERT_TRUE(peer.started());
    conta(1, peer.port());
    constexpr int Quantas = 30;
    {
        TdmEnviaEmail dm;
        for (int i = 0; i < Quantas; ++i)
            fila(dm, 1, QStringLiteral("m%1").arg(i), {QStringLiteral("d%1@cliente.test").arg(i)});
    }
    const auto enviador = [this](const QString& nome) {
        {
            QSqlDatabase db = database->connect(nome);
            TdmEnviaEmail dm(nullptr, db);
            dm.EnviarEmail(0, mmTextPlain, 1, false);
        }
        QSqlDatabase::removeDatabase(nome);
    };
    std::thread um(enviador, QStringLiteral("enviador1"));
    std::thread dois(enviador, QStringLiteral("enviador2"));
    um.join();
    dois.join();

    const QJsonArray recebidas = peer.recebidas();
    QMap<QString, int> vezes;
    for (const auto& r : recebidas)
        ++vezes[r.toObject()["rcpt"].toArray()[0].toString()];
    EXPECT_EQ(vezes.size(), Quantas);
    for (auto it = vezes.cbegin(); it != vezes.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAIL WHERE STATUS = 'E'").toInt(), Quantas);
}

TEST_F(EmailTest, AnexosComNomesDoBancoViramNomesSimplesEmPastaPropria)
{
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    conta(1, peer.port());
    TdmEnviaEmail dm;
    const int id = fila(dm, 1, "anexos", {"a@cliente.test"});
    exec(QStringLiteral("INSERT INTO TABEMAILANEXO (IDANEXO, IDEMAIL, NOMEANEXO, ANEXO) VALUES "
                        "(901, %1, 'mesmo.txt', 'primeiro'), (902, %1, 'mesmo.txt', 'segundo'), "
                        "(903, %1, '../../saida/fora.txt', 'fora'), (904, %1, 'C:\\\\Temp\\\\win.txt', 'win'), "
                        "(905, %1, '..', 'vazio')")
             .arg(id));

    EXPECT_TRUE(dm.EnviarEmail(id, mmTextPlain, 1, false));

    QStringList nomes, hashes;
    for (const auto& f : folhasDo(peer.recebidas()[0].toObject(), "text/plain")) {
        if (!f["filename"].toString().isEmpty()) {
            nomes << f["filename"].toString();
            hashes << sha1(f["text"].toString().toUtf8());
        }
    }
    EXPECT_EQ(nomes, QStringList({"mesmo.txt", "mesmo.txt", "fora.txt", "win.txt"}));
    EXPECT_EQ(hashes[0], sha1("primeiro"));
    EXPECT_EQ(hashes[1], sha1("segundo"));
    EXPECT_EQ(folhasDo(peer.recebidas()[0].toObject(), "application/octet-stream").size(), 1); // "anexo"
    // the copies are gone after the send
    EXPECT_TRUE(QDir(PastaTemp()).entryList({"email-*"}, QDir::Dirs).isEmpty());
}

TEST(NomesDeAnexo, CortadosMantemAExtensaoESimples)
{
    EXPECT_EQ(CortaNomeArquivo(QString(60, 'a') + ".pdf", 50), QString(46, 'a') + ".pdf");
    EXPECT_EQ(CortaNomeArquivo("curto.pdf", 50), "curto.pdf");
    EXPECT_EQ(CortaNomeArquivo(QString(60, 'a'), 50), QString(50, 'a'));
    EXPECT_EQ(NomeAnexoSeguro("../../a/b.txt"), "b.txt");
    EXPECT_EQ(NomeAnexoSeguro("C:\\x\\y.doc"), "y.doc");
    EXPECT_EQ(NomeAnexoSeguro(QStringLiteral("a\nb.txt")), "ab.txt");
    EXPECT_EQ(NomeAnexoSeguro(".."), "anexo");
    EXPECT_EQ(NomeAnexoSeguro(""), "anexo");
}

TEST_F(EmailTest, AnexoLongoGuardadoComAExtensao)
{
    QTemporaryDir arquivos;
    const QString nome = QString(60, 'r') + ".xlsx";
    transfer_test::writeFile(arquivos.filePath(nome), "x");
    TdmEnviaEmail dm;
    const int id = fila(dm, 1, "s", {"a@cliente.test"});
    dm.AdicionarAnexo(id, arquivos.filePath(nome));
    EXPECT_EQ(scalar("SELECT NOMEANEXO FROM TABEMAILANEXO").toString(), QString(45, 'r') + ".xlsx");
}

class EmailTls : public EmailTest {
protected:
    void SetUp() override
    {
        EmailTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(certificado.ok());
    }
    Certificado certificado;
};

TEST_F(EmailTls, StartTlsComCertificadoConfiavelEAutenticacao)
{
    SmtpPeer peer({"--mode", "starttls", "--auth", "ana:s3gr3d0"}, &certificado);
    ASSERT_TRUE(peer.started());
    configura(ConfiguracoesEmail::ARQUIVOCA, certificado.certificado());
    conta(1, peer.port(), 1, "ana", "s3gr3d0");
    EXPECT_TRUE(scalar("SELECT SENHA FROM TABUSUEMAIL WHERE CODUSU = 1").toString().startsWith("CVSB1:"));
    TdmEnviaEmail dm;
    const int id = fila(dm, 1, "seguro", {"a@cliente.test"});
    ASSERT_TRUE(dm.EnviarEmail(id, mmTextPlain, 1, false)) << erro(id).toStdString();
    const QJsonObject m = peer.recebidas()[0].toObject();
    EXPECT_TRUE(m["tls"].toBool());
    EXPECT_TRUE(m["auth"].toBool());
}

TEST_F(EmailTls, TlsImplicito)
{
    SmtpPeer peer({"--mode", "implicit"}, &certificado);
    ASSERT_TRUE(peer.started());
    configura(ConfiguracoesEmail::ARQUIVOCA, certificado.certificado());
    conta(1, peer.port(), 2);
    TdmEnviaEmail dm;
    const int id = fila(dm, 1, "implicito", {"a@cliente.test"});
    ASSERT_TRUE(dm.EnviarEmail(id, mmTextPlain, 1, false)) << erro(id).toStdString();
    EXPECT_TRUE(peer.recebidas()[0].toObject()["tls"].toBool());
}

struct CasoTlsRecusado {
    const char* nome;
    const char* modo;
    bool confiaCertificado;
};

class TlsRecusado : public EmailTls, public ::testing::WithParamInterface<CasoTlsRecusado> {};

TEST_P(TlsRecusado, NadaSaiEAMensagemFicaPendente)
{
    SmtpPeer peer({"--mode", GetParam().modo}, &certificado);
    ASSERT_TRUE(peer.started());
    if (GetParam().confiaCertificado)
        configura(ConfiguracoesEmail::ARQUIVOCA, certificado.certificado());
    conta(1, peer.port(), 1);
    TdmEnviaEmail dm;
    const int id = fila(dm, 1, "x", {"a@cliente.test"});
    EXPECT_FALSE(dm.EnviarEmail(id, mmTextPlain, 1, false));
    EXPECT_EQ(status(id), "P");
    EXPECT_TRUE(peer.recebidas().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, TlsRecusado,
                         ::testing::Values(CasoTlsRecusado{"certificadoNaoConfiavel", "starttls", false},
                                           CasoTlsRecusado{"servidorSemStartTls", "plain", true}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EmailTest, ServidorQueNaoRespondeEsgotaOTempo)
{
    SmtpPeer peer({"--stall", "lento@cliente.test"});
    ASSERT_TRUE(peer.started());
    configura(ConfiguracoesEmail::TEMPOLIMITE, "2");
    conta(1, peer.port());
    TdmEnviaEmail dm;
    const int id = fila(dm, 1, "x", {"lento@cliente.test"});
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(dm.EnviarEmail(id, mmTextPlain, 1, false));
    EXPECT_LT(relogio.elapsed(), 30000);
    EXPECT_EQ(status(id), "P");
}

TEST_F(EmailTest, CancelarDeixaAMensagemPendente)
{
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    conta(1, peer.port());
    TdmEnviaEmail dm;
    const int a = fila(dm, 1, "a", {"a@cliente.test"});
    const int b = fila(dm, 1, "b", {"b@cliente.test"});
    QObject::connect(&dm, &TdmEnviaEmail::Progresso, &dm, [&dm] { dm.Cancelar(); }, Qt::DirectConnection);
    EXPECT_FALSE(dm.EnviarEmail(0, mmTextPlain, 1, false));
    EXPECT_EQ(status(a), "P");
    EXPECT_EQ(status(b), "P");
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Erro).isEmpty());
}

TEST_F(EmailTest, NoServicoAFalhaVaiParaOLogSemCaixa)
{
    SmtpPeer peer({"--refuse", "recusa@cliente.test"});
    ASSERT_TRUE(peer.started());
    conta(1, peer.port());
    TdmEnviaEmail dm;
    dm.fServico = true;
    const int id = fila(dm, 1, "resumo", {"recusa@cliente.test"});
    EXPECT_FALSE(dm.EnviarEmail(id, mmTextPlain, 1, false));
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Erro).isEmpty());
    EXPECT_TRUE(log().contains("EnviarEmail"));
    EXPECT_TRUE(log().contains("550"));
}

TEST(TextoHtml, TextoDoBancoEscapadoComQuebras)
{
    EXPECT_EQ(TextoHtml(QStringLiteral("<b>João & Cia</b>\n\"x\"")), QStringLiteral("&lt;b&gt;João &amp; Cia&lt;/b&gt;<br>&quot;x&quot;"));
    EXPECT_EQ(TextoHtml("a\r\nb\rc"), "a<br>b<br>c");
}

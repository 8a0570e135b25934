/*
 * Drives the compose window TfrmNovoEmail from filling in to sending: recipients, subject and body
 * go in through its methods, btnEnviaClick() sends, and the tests then read the form, the tables
 * and the message an SmtpPeer received. The fixture seeds one contact type and three clients,
 * while conta() writes the sending account of user 1, whose port decides whether a server can be
 * reached. That account row is written before the window is shown in the tests that look at the
 * signature or the sender label. Warnings and notices are read from mensagens.
 */
#include "FuncoesEmail.h"
#include "MemTable.h"
#include "Field.h"
#include "NovoEmail.h"
#include "VarGlobais.h"
#include "foundation/email/EmailFixture.h"
#include "support/SmtpPeer.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using transfer_test::SmtpPeer;

class NovoEmailTest : public UsuarioLogadoTest {
protected:
    void SetUp() override
    {
        UsuarioLogadoTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // inserts would still run on a half-built fixture.
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (5, 'E-mail', 'E')");
        // Client 3 is the one the list test expects to be left out, with a warning that ends in
        // its name.
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, EMAILCOBCLI) VALUES (1, 'Cliente Um', 'um@cliente.test'), "
             "(2, 'Cliente Dois', 'dois@cliente.test'), (3, 'Sem Email', '')");
    }
    // REPLACE overwrites the row with the same key, so a test can call this again to move the
    // account to another port.
    void conta(int porta)
    {
        exec(QStringLiteral("REPLACE INTO TABUSUEMAIL (CODUSU, NOMEEXIB, EMAIL, HOST, PORTA, REQAUT, ASSINATURA) "
                            "VALUES (1, 'Ana', 'ana@corvane.test', '127.0.0.1', %1, 0, 'Ana Souza - Vendas')")
                 .arg(porta));
    }
    // linha counts from 1. The cursor stays on that row, so later reads of memDestinatarios see it
    // too.
    static QString tipoDe(TfrmNovoEmail& f, int linha)
    {
        f.memDestinatarios->setRecNo(linha);
        return f.memDestinatarios->field("TIPODEST").asString();
    }
};

TEST_F(NovoEmailTest, EnviaComImagemEAnexoERegistraOsContatos)
{
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    // The account takes its port from the peer, so the peer has to be running first.
    conta(peer.port());
    // Declared before the form and therefore destroyed after it: the picture and the attachment
    // stay on disk as long as the form exists.
    QTemporaryDir arquivos;
    const QString figura = arquivos.filePath("foto.png");
    QImage(8, 8, QImage::Format_RGB32).save(figura);
    transfer_test::writeFile(arquivos.filePath("proposta.pdf"), "%PDF-1.4 proposta");

    TfrmNovoEmail f(nullptr, false, false);
    EXPECT_TRUE(f.AdicionarDestinatario(1, true, "P"));
    EXPECT_TRUE(f.AdicionarTextoDestinatario("Maria Silva <maria@x.test>", "C"));
    f.AdicionarAnexo(arquivos.filePath("proposta.pdf"));
    f.setAssunto(QStringLiteral("Proposta de revisão"));
    f.setMensagem({QStringLiteral("Prezado <cliente> & cia,")});
    f.show();
    EXPECT_TRUE(f.WPRichText1->toPlainText().contains("Ana Souza - Vendas"));
    f.InserePicture(figura);

    f.btnEnviaClick();

    EXPECT_EQ(f.result(), QDialog::Accepted);
    const QJsonObject m = peer.recebidas()[0].toObject();
    EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), QStringLiteral("Proposta de revisão"));
    EXPECT_EQ(m["rcpt"].toArray(), QJsonArray({"um@cliente.test", "maria@x.test"}));
    const QJsonObject raiz = m["tree"].toObject();
    const QJsonArray partes = raiz["parts"].toArray();
    // Part 0 holds the alternatives, the second being the HTML together with its picture; part 1
    // is the attachment. The check is fatal because the lines below index into both.
    ASSERT_EQ(partes.size(), 2);
    const QJsonObject alternativa = partes[0].toObject();
    const QJsonObject relacionada = alternativa["parts"].toArray()[1].toObject();
    ASSERT_EQ(relacionada["type"].toString(), "multipart/related");
    const QString html = relacionada["parts"].toArray()[0].toObject()["text"].toString();
    // The HTML names the picture by the same id that its own part carries in angle brackets; if
    // the two differed, a mail reader could not match them.
    EXPECT_TRUE(html.contains("cid:img1.png"));
    EXPECT_TRUE(html.contains("Prezado &lt;cliente&gt; &amp; cia,"));
    EXPECT_EQ(relacionada["parts"].toArray()[1].toObject()["cid"].toString(), "<img1.png>");
    EXPECT_EQ(partes[1].toObject()["filename"].toString(), "proposta.pdf");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAIL").toInt(), 0);
    // Two recipients but one history row: client 1 came from the client table, whereas Maria was
    // typed in as text and leaves no contact record.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO WHERE CODCLI = 1 AND BAIXA = 1").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).last().texto, "E-mail enviado com sucesso!");
}

TEST_F(NovoEmailTest, FalhaMantemAJanelaEOSegundoCliqueEnviaOQueEstaNaTela)
{
    // Nothing should be listening on this port, so the first send fails to connect.
    conta(transfer_test::freePort());
    TfrmNovoEmail f(nullptr, false, false);
    f.AdicionarDestinatario(1, true, "P");
    f.setAssunto("Primeira versão");
    f.show();

    f.btnEnviaClick();

    EXPECT_NE(f.result(), QDialog::Accepted);
    const int primeira = f.IdEmail();
    // The failed message stays in TABEMAIL under this id, with status "P". The window is not
    // accepted and its button is enabled again, which is what makes a second click possible.
    ASSERT_NE(primeira, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT STATUS FROM TABEMAIL WHERE IDEMAIL = %1").arg(primeira)).toString().trimmed(), "P");
    EXPECT_TRUE(f.btnEnvia->isEnabled());

    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    // The form already exists here, so the second send gets through only if the account is read
    // again at the click.
    conta(peer.port());
    // Changes the widget directly. The subject the peer receives shows that the message is rebuilt
    // from the screen and not taken from the stored copy.
    f.edtAssunto->setText("Segunda versão");
    f.btnEnviaClick();

    EXPECT_EQ(f.result(), QDialog::Accepted);
    const QJsonArray recebidas = peer.recebidas();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas[0].toObject()["headers"].toObject()["Subject"].toString(), QStringLiteral("Segunda versão"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAIL").toInt(), 0); // the stale copy went too
}

TEST_F(NovoEmailTest, ListaDeClientesSoComCodigosEEmCopiaOculta)
{
    {
        TfrmNovoEmail f(nullptr, false, false);
        // Three codes give two rows, since client 3 is dropped with a single warning. Type "P" is
        // asked for, yet both rows read "B"; the single code added further down keeps its "P".
        f.AdicionarVariosDestinatarios("1,3,2", true, "P");
        ASSERT_EQ(f.memDestinatarios->recordCount(), 2);
        EXPECT_EQ(tipoDe(f, 1), "B");
        EXPECT_EQ(tipoDe(f, 2), "B");
        const auto avisos = mensagens.ofKind(TipoMensagem::Aviso);
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos[0].texto.endsWith("Sem Email"));
    }
    // A list is taken whole or not at all: "1,2;DELETE FROM TABCLIENTE" must not add clients 1 and
    // 2 before stopping at the rest.
    for (const char* hostil : {"1) OR (1=1", "1,2;DELETE FROM TABCLIENTE", "1,,2", "", "1 OR 1", "-1", "1,a"}) {
        TfrmNovoEmail f(nullptr, false, false);
        EXPECT_FALSE(f.AdicionarVariosDestinatarios(QString::fromLatin1(hostil), false, "P")) << hostil;
        EXPECT_EQ(f.memDestinatarios->recordCount(), 0) << hostil;
    }
    TfrmNovoEmail um(nullptr, false, false);
    EXPECT_TRUE(um.AdicionarVariosDestinatarios("2", false, "P"));
    EXPECT_EQ(tipoDe(um, 1), "P");
    // Still three clients, so the DELETE inside one of the lists above was never executed.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTE").toInt(), 3);
}

TEST_F(NovoEmailTest, TextoDigitadoNaCelulaDoDestinatario)
{
    TfrmNovoEmail f(nullptr, false, false);
    EXPECT_TRUE(f.AdicionarTextoDestinatario("Maria Silva <maria@x.test>", "P"));
    EXPECT_TRUE(f.AdicionarTextoDestinatario("joao@x.test", "P"));
    // No domain, so it is refused and adds no row; the count and the window title both stay at 2.
    EXPECT_FALSE(f.AdicionarTextoDestinatario("joao", "P"));
    ASSERT_EQ(f.memDestinatarios->recordCount(), 2);
    f.memDestinatarios->setRecNo(1);
    EXPECT_EQ(f.memDestinatarios->field("NOMECLI").asString(), "Maria Silva");
    EXPECT_EQ(f.memDestinatarios->field("EMAIL").asString(), "maria@x.test");
    f.memDestinatarios->setRecNo(2);
    EXPECT_EQ(f.memDestinatarios->field("NOMECLI").asString(), "");
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso).last().texto, QStringLiteral("Endereço de e-mail inválido"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Novo E-mail: 2 destinatário(s) adicionado(s)"));
}

TEST_F(NovoEmailTest, SemFiguraDeAssinaturaNaoHaImagemNoTexto)
{
    // Nothing is sent in this test, so no server has to answer on port 25.
    conta(25);
    TfrmNovoEmail f(nullptr, false, false);
    f.show();
    EXPECT_FALSE(f.WPRichText1->toHtml().contains("<img"));
    EXPECT_FALSE(f.WPRichText1->toPlainText().contains("ASSINATURAEMAIL"));
}

TEST_F(NovoEmailTest, AniversarioPelaContaNaoRespondaRegistraOEnvio)
{
    SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    conta(transfer_test::freePort()); // the user's own server is down: the no-reply account sends
    configura(ConfiguracoesEmail::NAORESPONDA_HOST, "127.0.0.1");
    configura(ConfiguracoesEmail::NAORESPONDA_PORTA, QString::number(peer.port()));
    configura(ConfiguracoesEmail::NAORESPONDA_EMAIL, "naoresponda@corvane.test");
    // Both flags are true here and false in the other tests. The label still shows the user's own
    // account although the message leaves through the NAORESPONDA one.
    TfrmNovoEmail f(nullptr, true, true);
    f.AdicionarDestinatario(2, true, "P");
    f.setAssunto("Feliz aniversário");
    f.show();
    EXPECT_EQ(f.lblRemetente->text(), "Ana Souza(ana@corvane.test)");

    f.btnEnviaClick();

    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(peer.recebidas()[0].toObject()["mail_from"].toString(), "naoresponda@corvane.test");
    // Only the client who was written to is marked, with "E" and today's date; client 1 was no
    // recipient and keeps a null date.
    EXPECT_EQ(scalar("SELECT TPANIVENV FROM TABCLIENTE WHERE CODCLI = 2").toString(), "E");
    EXPECT_EQ(scalar("SELECT DATANIVENV FROM TABCLIENTE WHERE CODCLI = 2").toDate(), QDate::currentDate());
    EXPECT_TRUE(scalar("SELECT DATANIVENV FROM TABCLIENTE WHERE CODCLI = 1").isNull());
}

// The configurator's window driven through its widgets.
#include "ArquivoControle.h"
#include "OstrelleFixture.h"
#include "fConsultas.h"
#include "fPrincOffline.h"
#include "support/QtPrinters.h"
#include "support/SmtpPeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the configurator's main window through its buttons, dialogs and menu, and checks the
// result in the grid, the database, the control file and the mail received by a local SMTP peer.
// Clicks that open a dialog or menu do not return until it closes, so each test first arms
// quandoAbrir() or a timer of its own and queues the answers to questions, and only then clicks.
// Settings flow from the window's fields to the database, and from there to the file, which is
// written to the temporary folder pasta.
class OstrelleJanelaTest : public OstrelleTest {
protected:
    std::unique_ptr<TfrmPrincOffline> janela()
    {
        // The window works on the fixture's connections and offline module. As a local of the test
        // it is destroyed before TearDown resets them.
        auto j = std::make_unique<TfrmPrincOffline>(*conexoes, *offline, pasta.path());
        j->show();
        return j;
    }

    QStringList linha(const TfrmPrincOffline& j, int r) const
    {
        QStringList l;
        for (int c = 0; c < j.grdTerminais->columnCount(); ++c) {
            const QTableWidgetItem* i = j.grdTerminais->item(r, c);
            // Column 4 holds a check box without useful text, so its state is written as "[x]" or
            // "[ ]". Every cell is expected to have an item.
            l << (c == 4 ? (i->checkState() == Qt::Checked ? "[x]" : "[ ]") : i->text());
        }
        return l;
    }

    QTemporaryDir pasta;
};

struct Preenchimento {
    const char* serial;
    const char* responsavel;
    const char* email;
    const char* senha;
    // Null marks the case that must be accepted without a warning.
    const char* aviso;
};

} // namespace

TEST_F(OstrelleJanelaTest, AbreComOsTerminaisEAsConfiguracoesEGravaOAcesso)
{
    // Saved before the window is created, because it fills its fields when it opens.
    offline->GravarConfiguracoes("central.exemplo", "3307", "seg", "tot");
    const int ana = terminal("0A0A0A0A", "ANA");
    terminal("0B0B0B0B", "BIA", true);
    // ANA's latest run is of 4 March, and that date must show in her row. The run of 9 March
    // belongs to terminal 1, which is not listed and must not affect her date. BIA has no runs and
    // shows "N/D".
    exec(QStringLiteral("INSERT INTO TABLOGSINCOFFLINE VALUES (%1, '2026-03-01', '08:00', '08:05', 'P'), "
                        "(%1, '2026-03-04', '08:00', '08:05', 'T'), (1, '2026-03-09', '08:00', '08:05', 'P')").arg(ana));
    auto j = janela();
    EXPECT_EQ(j->windowTitle(), "Configuração do Módulo Offline");
    ASSERT_EQ(j->grdTerminais->rowCount(), 2);
    EXPECT_EQ(linha(*j, 0), (QStringList{QString::number(ana), "0A0A0A0A", "ANA", "ana@campo.test", "[ ]", "2026-03-04"}));
    EXPECT_EQ(linha(*j, 1).mid(1), (QStringList{"0B0B0B0B", "BIA", "bia@campo.test", "[x]", "N/D"}));
    EXPECT_EQ(j->edtHost->text(), "central.exemplo");
    EXPECT_EQ(j->edtPorta->text(), "3307");
    EXPECT_EQ(j->edtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(j->edtSenhaTotal->echoMode(), QLineEdit::Password);
    EXPECT_EQ(j->btnConsultar->text(), "Consultar terminais");
    // One access row, its module and "-" for an end time not yet set give "1Ostrelle-". IFNULL is
    // needed because CONCAT returns NULL as soon as one part is NULL.
    EXPECT_EQ(scalar("SELECT CONCAT(COUNT(*), MAX(MODULO), IFNULL(MAX(HORASEC_FIM), '-')) FROM TABLOGACESSO").toString(),
              "1Ostrelle-");
    // Closing the window fills in the end time of that same access row.
    j->close();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGACESSO WHERE HORASEC_FIM IS NOT NULL").toInt(), 1);
}

TEST_F(OstrelleJanelaTest, NovoTerminalPeloDialogoComAsValidacoesNaOrdem)
{
    auto j = janela();
    // Each of the first four cases leaves one field blank, and a password of spaces counts as
    // blank too. The last case is complete and is saved.
    const Preenchimento casos[] = {
        {"", "ANA", "a@b.c", "x", "Serial da HD não informado"},
        {"0a0a0a0a", "", "a@b.c", "x", "Nome do responsável pelo terminal não preenchido"},
        {"0a0a0a0a", "ana", "", "x", "E-mail do responsável pelo terminal não preenchido"},
        {"0a0a0a0a", "ana", "a@b.c", "   ", "Senha de sincronização não preenchida"},
        {"0a0a0a0a", "ana", "ana@campo.test", "s3nha", nullptr},
    };
    QString avisoVisto;
    bool aceito = false;
    for (const Preenchimento& c : casos) {
        SCOPED_TRACE(c.aviso ? c.aviso : "gravado");
        // Warnings of the previous case would otherwise be taken for this one's.
        mensagens.clear();
        quandoAbrir<TfrmConfiguraTerminal>([&](TfrmConfiguraTerminal* d) {
            // Typed key by key in lower case; the grid must show the serial and the name in upper
            // case at the end.
            QTest::keyClicks(d->edtSerial, c.serial);
            QTest::keyClicks(d->edtResponsavel, c.responsavel);
            d->edtEmail->setText(c.email);
            d->edtSenha->setText(c.senha);
            QTest::mouseClick(d->btnGravar, Qt::LeftButton);
            const auto avisos = mensagens.ofKind(TipoMensagem::Aviso);
            avisoVisto = avisos.isEmpty() ? QString() : avisos.last().texto;
            // A dialog that has closed itself after the click has accepted the data.
            aceito = !d->isVisible();
            // A refused dialog stays open and has to be cancelled here, or the click on
            // btnAdicionar would never return.
            if (d->isVisible()) {
                mensagens.answer(true); // "Deseja descartar as alterações?"
                QTest::mouseClick(d->btnCancelar, Qt::LeftButton);
            }
        });
        QTest::mouseClick(j->btnAdicionar, Qt::LeftButton);
        EXPECT_EQ(avisoVisto, c.aviso ? QString::fromUtf8(c.aviso) : QString());
        EXPECT_EQ(aceito, c.aviso == nullptr);
    }
    // typed upper case, listed at once
    ASSERT_EQ(j->grdTerminais->rowCount(), 1);
    EXPECT_EQ(linha(*j, 0).mid(1, 3), (QStringList{"0A0A0A0A", "ANA", "ana@campo.test"}));
    // The new terminal becomes the current one; code 1 is the central server.
    EXPECT_GT(j->TerminalAtual(), 1);
    // The stored password is not the typed text, so it is verified instead of compared.
    EXPECT_TRUE(TdmConexoes::VerificaPassword("s3nha", scalar("SELECT SENHATERM FROM TABTERMINAL WHERE CODTERM > 1").toString()));
}

TEST_F(OstrelleJanelaTest, EditarSemSenhaMantemADigitadaSubstitui)
{
    terminal("0A0A0A0A", "ANA");
    auto j = janela();
    const QString antes = scalar("SELECT SENHATERM FROM TABTERMINAL WHERE CODTERM > 1").toString();
    // The first pass saves with the password left empty, the second with a new one. In both the
    // field must come up empty, so the stored password is never put on the screen.
    for (const char* senha : {"", "trocada"}) {
        quandoAbrir<TfrmConfiguraTerminal>([&](TfrmConfiguraTerminal* d) {
            EXPECT_EQ(d->edtResponsavel->text(), "ANA");
            EXPECT_TRUE(d->edtSenha->text().isEmpty());
            d->edtSenha->setText(senha);
            d->chkBloquear->setChecked(true);
            QTest::mouseClick(d->btnGravar, Qt::LeftButton);
        });
        QTest::mouseClick(j->btnEditar, Qt::LeftButton);
    }
    const QString depois = scalar("SELECT SENHATERM FROM TABTERMINAL WHERE CODTERM > 1").toString();
    EXPECT_NE(depois, antes);
    EXPECT_TRUE(TdmConexoes::VerificaPassword("trocada", depois));
    EXPECT_EQ(linha(*j, 0)[4], "[x]");
}

TEST_F(OstrelleJanelaTest, GravarConfiguracoesEOArquivoDoQueFoiGravado)
{
    auto j = janela();
    j->edtHost->setText("srv.um");
    // The letter o in the middle makes this an invalid port, which must bring a warning and no
    // message of success.
    j->edtPorta->setText("33o7");
    j->edtSenha->setText("seg");
    mensagens.answer(true);
    QTest::mouseClick(j->btnGravar, Qt::LeftButton);
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso)[0].texto, TdmOffline::MensagemPortaInvalida("33o7"));
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Informacao).isEmpty());

    j->edtPorta->setText("3310");
    mensagens.answer(true);
    QTest::mouseClick(j->btnGravar, Qt::LeftButton);
    // value(0) gives an empty record if no message came, so the comparison fails without reading
    // past the list.
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).value(0).texto, "Configurações gravadas com sucesso.");
    EXPECT_TRUE(j->edtSenha->text().isEmpty());
    EXPECT_EQ(scalar("SELECT CONCAT(SINCSERVIDOR, ':', SINCPORTA) FROM TABCFGOFFLINE").toString(), "srv.um:3310");

    // a host typed but not saved does not reach the file
    j->edtHost->setText("srv.dois");
    // Removes the message about the saved settings, so that the first one found below is about the
    // file.
    mensagens.clear();
    QTest::mouseClick(j->btnGerar, Qt::LeftButton);
    EXPECT_EQ(j->ArquivoSaida, QDir(pasta.path()).filePath(ArquivoControle::NomeArquivo()));
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Informacao).value(0).texto,
              "Arquivo " + j->ArquivoSaida + " criado com sucesso");
    // Read back with the key taken from the same connections. The result is empty when reading
    // fails, hence the ASSERT before it is used.
    const auto lido = ArquivoControle::Le(j->ArquivoSaida, ArquivoControle::Chave(*conexoes));
    ASSERT_TRUE(lido.has_value());
    // The file has the host from the database, not the "srv.dois" still in the field.
    EXPECT_EQ(lido->Host, "srv.um");
    EXPECT_EQ(lido->Porta, 3310);
}

TEST_F(OstrelleJanelaTest, ConsultarTerminaisAbreOHistorico)
{
    terminal("0A0A0A0A", "ANA");
    auto j = janela();
    QString titulo;
    QStringList lista;
    quandoAbrir<TfrmConsultas>([&](TfrmConsultas* d) {
        titulo = d->windowTitle();
        for (int i = 0; i < d->cmbResponsavel->count(); ++i)
            lista << d->cmbResponsavel->itemText(i);
        // Closes the dialog so that the click below can return; title and names are copied out
        // before that.
        d->reject();
    });
    QTest::mouseClick(j->btnConsultar, Qt::LeftButton);
    EXPECT_EQ(titulo, "Consulta");
    EXPECT_EQ(lista, (QStringList{"TODOS", "ANA"}));
}

TEST_F(OstrelleJanelaTest, EnviarArquivoPeloMenuParaTodosOuSoOSelecionado)
{
    transfer_test::SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    apontaEmailPara(*conexoes, peer.port());
    // The file to be sent is made from the saved settings, so they must exist first.
    offline->GravarConfiguracoes("central.exemplo", "3307", "seg", "tot");
    terminal("0A0A0A0A", "ANA");
    terminal("0B0B0B0B", "BIA");
    auto j = janela();
    // Row 1 is BIA, the only one who should get the second message.
    j->grdTerminais->setCurrentCell(1, 0);
    for (const char* item : {"Enviar arquivo para todos os terminais", "Enviar arquivo apenas para o terminal selecionado"}) {
        auto* t = new QTimer(j.get());
        t->setInterval(20);
        // A menu is a popup and not a modal dialog, so quandoAbrir() would not find it.
        QObject::connect(t, &QTimer::timeout, j.get(), [t, item] {
            if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                t->stop();
                for (QAction* a : m->actions())
                    if (a->text() == QString::fromUtf8(item))
                        m->setActiveAction(a);
                // Return triggers the action made active just above, as a user would with the
                // keyboard.
                QTest::keyClick(m, Qt::Key_Return);
            }
        });
        t->start();
        mensagens.answer(true); // "Deseja enviar agora?"
        QTest::mouseClick(j->btnEnviar, Qt::LeftButton);
    }
    const auto perguntas = mensagens.ofKind(TipoMensagem::Confirmacao);
    ASSERT_EQ(perguntas.size(), 2);
    EXPECT_EQ(perguntas[0].texto, "Arquivo de controle criado com sucesso! Deseja enviar agora?");
    const QJsonArray recebidas = peer.recebidas();
    ASSERT_EQ(recebidas.size(), 2);
    // Sending to all makes one message with two recipients, not one message each, so two sends
    // give two messages in total.
    EXPECT_EQ(recebidas[0].toObject()["rcpt"].toArray(), (QJsonArray{"ana@campo.test", "bia@campo.test"}));
    EXPECT_EQ(recebidas[1].toObject()["rcpt"].toArray(), QJsonArray{"bia@campo.test"});
}

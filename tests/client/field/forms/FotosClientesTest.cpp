// The photo pages of the customer screen through their buttons (pictures in a local folder and on
// the loopback FTP/HTTP server), the read-only rule of the record's masked edits, the model
// register buttons and the parts and services totals.

#include "ConfiguracaoIni.h"
#include "DBNavegador.h"
#include "EditoresPadrao.h"
#include "EscolheTpDoc.h"
#include "GradeFotos.h"
#include "MemTable.h"
#include "VinculoCampos.h"
#include "client/field/forms/ClientesFormFixture.h"
#include "fCadModelos.h"
#include "UrlTransfer.h"
#include "Visualiza.h"
#include "support/Peers.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using transfer_test::FtpPeer;
using transfer_test::HttpPeer;

namespace {

// Customer 100 with property 7 and machine 1 on a farm-implements company; pictures in a folder
// of the test's own, chosen by the screen from two files made here.
class FotosClientesTest : public ClientesFormTest {
protected:
    // Builds the records first, then points the picture settings at a temporary folder and draws
    // the two source files. The form is not opened here: a test calls abre() once its own rows and
    // settings are in place.
    void SetUp() override
    {
        ClientesFormTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (1, 10)");
        exec("UPDATE EMPRESA SET SEGMENTO = 3 WHERE CODEMP = 10");
        // Closed and opened again so that the query reads the SEGMENTO value just written.
        consultas->qryEmpresa->close();
        consultas->qryEmpresa->open();
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'Valtra')");
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'Trator')");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (5, 1, 'BH 180', 1)");
        exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, ENDERECOPADRAO) VALUES (7, 'Fazenda', 100, 1, 1)");
        exec("INSERT INTO TABCLIENTEEQUIP (CODIGO, CODCLI, CODMODELO) VALUES (1, 100, 5)");
        // The folders, the site address and the local flag are globals. Their old values are kept
        // for TearDown, since later tests would otherwise be left with paths into a deleted
        // folder.
        antigas = {gPastaFotos, gPastaMiniaturas, gSiteFotos};
        antigoLocal = gUsaPastaLocal;
        // The final slash matters, because the file names are appended to these folders by plain
        // concatenation.
        gPastaFotos = raiz.filePath("pic") + "/";
        gPastaMiniaturas = gPastaFotos + "tbs/";
        // mkpath also creates the parent, so the picture folder and its tbs subfolder both exist
        // after this call.
        QDir().mkpath(gPastaMiniaturas);
        gUsaPastaLocal = true;
        origens = {raiz.filePath("trator.jpg"), raiz.filePath("lavoura.jpg")};
        // The two pictures differ in size, 400x300 and 300x600, so comparing sizes can tell them
        // apart.
        QImage a(400, 300, QImage::Format_RGB32);
        a.fill(Qt::darkGreen);
        a.save(origens[0], "JPG");
        QImage b(300, 600, QImage::Format_RGB32);
        b.fill(Qt::darkYellow);
        b.save(origens[1], "JPG");
    }
    void TearDown() override
    {
        // The form is destroyed while the globals still hold the test's paths; only then are they
        // restored, in the order in which antigas was filled.
        form.reset();
        gPastaFotos = antigas.value(0);
        gPastaMiniaturas = antigas.value(1);
        gSiteFotos = antigas.value(2);
        gUsaPastaLocal = antigoLocal;
        ClientesFormTest::TearDown();
    }

    // The overrides come after abreTela because they are set on the form it opens. The picture
    // chooser returns the prepared files without showing a dialog, and the settings file lies in
    // the test's folder.
    void abre()
    {
        abreTela(100);
        form->EscolheFotos = [this](QWidget*) { return origens; };
        form->fCaminhoIni = raiz.filePath("Corvane.ini");
    }
    // Finds a widget by its object name. The check is a non-fatal one because ASSERT macros cannot
    // be used in a function that returns a value.
    template <typename T> T* achado(const char* nome) const
    {
        T* w = form->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void clica(const char* botao) { QTest::mouseClick(achado<QPushButton>(botao), Qt::LeftButton); }
    // Reads the picture names of one owner, sorted by name and not by insertion. Table and column
    // are put in as text since SQL identifiers cannot be bound as values.
    QStringList fotos(const char* tabela, const char* chave, int dono) const
    {
        const QString r = scalar(QStringLiteral("SELECT GROUP_CONCAT(FOTO ORDER BY FOTO SEPARATOR '|') FROM %1 WHERE %2 = %3")
                                     .arg(QString::fromLatin1(tabela), QString::fromLatin1(chave))
                                     .arg(dono))
                              .toString();
        // GROUP_CONCAT over no rows gives NULL, read here as an empty string. Splitting that would
        // yield a list with one empty entry, so it is turned into an empty list first.
        return r.isEmpty() ? QStringList() : r.split(u'|');
    }
    // Counts the entries that have an icon, not all the entries, because on a server the list is
    // shown before its thumbnails arrive. A grid that is not found counts as 0.
    int miniaturas(const char* grade) const
    {
        int n = 0;
        auto* g = form->findChild<TGradeFotos*>(QString::fromLatin1(grade));
        for (int i = 0; g && i < g->count(); ++i)
            n += g->item(i)->icon().isNull() ? 0 : 1;
        return n;
    }

    // Removes the folder and its contents when the fixture object is destroyed, which GoogleTest
    // does after each test.
    QTemporaryDir raiz;
    QStringList antigas;
    bool antigoLocal = true;
    QStringList origens;
};

TEST_F(FotosClientesTest, TwoPicturesOnAPropertyAndAMachineThenOneDeleted)
{
    abre();
    form->pgcPropriedade->setCurrentIndex(2);
    clica("btnAdicionarFotosProp");
    const QStringList prop = fotos("TABPROPFOTOS", "CODPROP", 7);
    ASSERT_EQ(prop.size(), 2);
    for (const QString& f : prop) {
        EXPECT_TRUE(corvane::platform::isSafeRemoteName(f)) << f.toStdString();
        // Loading the file proves that it decodes as a picture, which a check for its existence
        // would not.
        EXPECT_FALSE(QImage(gPastaFotos + f).isNull());
        EXPECT_FALSE(QImage(gPastaMiniaturas + f).isNull());
    }
    EXPECT_EQ(principal->mtPropFotos->recordCount(), 2);
    EXPECT_EQ(achado<TGradeFotos>("grdPropFotos")->count(), 2);
    EXPECT_EQ(miniaturas("grdPropFotos"), 2);

    // a double click shows the full picture
    auto* grade = achado<TGradeFotos>("grdPropFotos");
    // visualItemRect gives viewport coordinates, so the clicks are sent to the viewport and not to
    // the grid itself.
    const QRect primeiro = grade->visualItemRect(grade->item(0));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, primeiro.center());
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, primeiro.center());
    ASSERT_FALSE(FrmVisualiza.isNull());
    EXPECT_TRUE(FrmVisualiza->isVisible());
    // The size is compared with the file in the picture folder, so showing the thumbnail instead
    // would fail.
    EXPECT_EQ(FrmVisualiza->TamanhoImagem(), QImage(grade->CaminhoFoto(0)).size());
    // The viewer is removed before the test goes back to the form's buttons.
    delete FrmVisualiza.data();

    form->pgcEquipamento->setCurrentIndex(2);
    clica("btnAdicionarFotosEquip");
    // The chooser hands over the same two files again. They must be stored under the machine, with
    // nothing added to the customer's own pictures.
    EXPECT_EQ(fotos("TABEQUIPFOTOS", "CODIGO", 1).size(), 2);
    EXPECT_EQ(miniaturas("grdEquipFotos"), 2);
    EXPECT_TRUE(fotos("TABCLIENTEFOTOS", "CODCLI", 100).isEmpty());

    // the second thumbnail chosen, and deleted with its files
    form->pgcPropriedade->setCurrentIndex(2);
    grade->setCurrentRow(1);
    // Choosing a thumbnail also moves the record of mtPropFotos, so its FOTOPATH names the picture
    // about to be deleted.
    const QString apagada = QFileInfo(principal->mtPropFotos->field("FOTOPATH").asString()).fileName();
    // The question is first answered with no, and both rows must still be there afterwards.
    mensagens.answer(false);
    clica("btnExcluirFotoProp");
    EXPECT_EQ(fotos("TABPROPFOTOS", "CODPROP", 7).size(), 2);
    // Forgets the declined question, so that exactly one confirmation is found after the second
    // click.
    mensagens.clear();
    mensagens.answer(true);
    clica("btnExcluirFotoProp");
    EXPECT_EQ(textos(TipoMensagem::Confirmacao), QStringList{"Confirma exclusão?"});
    // The survivor is the other name: if the deleted one was at index 0, index 1 is expected, and
    // otherwise index 0.
    EXPECT_EQ(fotos("TABPROPFOTOS", "CODPROP", 7), QStringList{prop.value(prop.indexOf(apagada) == 0 ? 1 : 0)});
    EXPECT_FALSE(QFileInfo::exists(gPastaFotos + apagada));
    EXPECT_FALSE(QFileInfo::exists(gPastaMiniaturas + apagada));
    EXPECT_EQ(grade->count(), 1);
    // The machine's pictures came from the same source files and must outlive the deletion on the
    // property.
    EXPECT_EQ(fotos("TABEQUIPFOTOS", "CODIGO", 1).size(), 2);
}

TEST_F(FotosClientesTest, ADeletedFileStillLetsItsRowGoAndAHostileNameIsNeverListed)
{
    // Both rows are written straight to the table, without the screen. The first names a file that
    // does not exist, the second contains folder parts.
    exec("INSERT INTO TABCLIENTEFOTOS (CODCLI, FOTO) VALUES (100, 'sumiu.jpg'), (100, '../../etc/passwd')");
    abre();
    form->pgCliente->setCurrentWidget(form->tsFotos);
    auto* grade = achado<TGradeFotos>("grdClienteFotos");
    ASSERT_EQ(grade->count(), 1);
    EXPECT_EQ(grade->CaminhoFoto(0), gPastaFotos + "sumiu.jpg");
    // The row without a file stays in the list under a placeholder text, so it can still be
    // selected and deleted.
    EXPECT_EQ(grade->item(0)->text(), "Sem Imagem");
    mensagens.answer(true);
    clica("btnExcluirFoto");
    // Deleting works without a file on disk and gives no warning. The row that was never listed is
    // not touched.
    EXPECT_EQ(fotos("TABCLIENTEFOTOS", "CODCLI", 100), QStringList{"../../etc/passwd"});
    EXPECT_EQ(grade->count(), 0);
    EXPECT_TRUE(textos(TipoMensagem::Aviso).isEmpty());

    // nor stored by the module
    EXPECT_THROW(principal->InsereFoto(*principal->QClienteFoto, "CODCLI", 100, "../fora.jpg"), RIZAVADOVuveduduz);
    // Here the file name is plain and the refusal is due to the key column, which is not a simple
    // column name.
    EXPECT_THROW(principal->InsereFoto(*principal->QClienteFoto, "CODCLI = 1 OR 1", 100, "a.jpg"), RIZAVADOVuveduduz);
}

TEST_F(FotosClientesTest, WithoutAnOwnerNothingIsStored)
{
    // With no machine left, the picture would have no key to be stored under.
    exec("DELETE FROM TABCLIENTEEQUIP");
    abre();
    form->pgcEquipamento->setCurrentIndex(2);
    clica("btnAdicionarFotosEquip");
    EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{"Não Permitido. Registro chave não definido"});
    // QDir::Files leaves out the tbs subfolder, so an empty list means that no picture was copied.
    EXPECT_TRUE(QDir(gPastaFotos).entryList(QDir::Files).isEmpty());
}

// A row the database refuses (a name too long for its column) leaves no file behind.
TEST_F(FotosClientesTest, APictureWhoseRowIsRefusedLeavesNoFile)
{
    // The 30 extra letters lengthen the extension. The content is still a copy of a valid JPEG, so
    // the picture itself gives no reason for a refusal.
    const QString longo = raiz.filePath("foto.jpg" + QString(30, u'g'));
    ASSERT_TRUE(QFile::copy(origens[0], longo));
    abre();
    // Set after abre(), which installs its own chooser and would overwrite this one.
    form->EscolheFotos = [&](QWidget*) { return QStringList{longo}; };
    form->pgCliente->setCurrentWidget(form->tsFotos);
    clica("btnAdicionarFotos");
    EXPECT_TRUE(fotos("TABCLIENTEFOTOS", "CODCLI", 100).isEmpty());
    EXPECT_EQ(textos(TipoMensagem::Erro).size(), 1);
    EXPECT_TRUE(QDir(gPastaFotos).entryList(QDir::Files).isEmpty());
    // The thumbnail is a second file and has to be gone as well as the full picture.
    EXPECT_TRUE(QDir(gPastaMiniaturas).entryList(QDir::Files).isEmpty());
}

// Server installations: the pictures go up by FTP, the thumbnails come back by HTTP off the window
// thread, and a delete the server refuses keeps the row and says so.
TEST_F(FotosClientesTest, OnTheServerAFailedDeleteIsReportedAndTheRowKept)
{
    FtpPeer ftp(QStringLiteral("fotos"), QStringLiteral("Pw-5514-fotos"));
    ASSERT_TRUE(ftp.started()) << "pyftpdlib did not start";
    ftp.makeFolder("Corvane/pic/tbs");
    HttpPeer http;
    // HTTP serves the same folder that FTP writes to, so an uploaded thumbnail can be fetched
    // straight away.
    http.server.set_mount_point("/Corvane", ftp.path("Corvane").toStdString());
    ASSERT_TRUE(http.start());
    // Rewrites the settings file. It is called again while the form is open, and the deletions
    // below depend on the new password being used without reopening the screen.
    const auto escreveIni = [&](const QString& senha) {
        ConfiguracaoIni ini(raiz.filePath("Corvane.ini"));
        ini.SetServerName(ftp.host());
        ini.SetServU(QStringLiteral("fotos"));
        ini.SetPwss(senha);
        ini.Grava();
    };
    escreveIni(QStringLiteral("Pw-5514-fotos"));
    // Replaces the local mode chosen in SetUp, before the screen is opened.
    gUsaPastaLocal = false;
    gSiteFotos = http.base();

    abre();
    form->pgcPropriedade->setCurrentIndex(2);
    clica("btnAdicionarFotosProp");
    const QStringList prop = fotos("TABPROPFOTOS", "CODPROP", 7);
    ASSERT_EQ(prop.size(), 2) << textos(TipoMensagem::Erro).join(" | ").toStdString();
    for (const QString& f : prop) {
        EXPECT_FALSE(QImage::fromData(ftp.contents("Corvane/pic/" + f)).isNull());
        EXPECT_FALSE(QImage::fromData(ftp.contents("Corvane/pic/tbs/" + f)).isNull());
        // In server mode no full picture may remain in the local folder.
        EXPECT_FALSE(QFileInfo::exists(gPastaFotos + f));
    }
    // the thumbnails arrive after the list is shown
    for (int i = 0; i < 500 && miniaturas("grdPropFotos") < 2; ++i)
        QTest::qWait(20);
    // The loop waits at most 500 times 20 ms, or 10 seconds, with events being handled meanwhile.
    // A missing thumbnail therefore fails here instead of hanging the test.
    EXPECT_EQ(miniaturas("grdPropFotos"), 2);

    // With this password the server refuses the login, so the file cannot be deleted. The row must
    // then stay, or the file would be left on the server with nothing pointing to it.
    escreveIni(QStringLiteral("senha-errada"));
    achado<TGradeFotos>("grdPropFotos")->setCurrentRow(0);
    const QString primeira = QFileInfo(principal->mtPropFotos->field("FOTOPATH").asString()).fileName();
    mensagens.clear();
    mensagens.answer(true);
    clica("btnExcluirFotoProp");
    EXPECT_EQ(fotos("TABPROPFOTOS", "CODPROP", 7), prop);
    EXPECT_TRUE(ftp.exists("Corvane/pic/" + primeira));
    EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{QStringLiteral("Não foi possível excluir o arquivo %1 do servidor.").arg(primeira)});

    escreveIni(QStringLiteral("Pw-5514-fotos"));
    mensagens.clear();
    mensagens.answer(true);
    // The selection has not changed since the failed attempt, so the same picture is deleted now,
    // along with its thumbnails on the server and in the local folder.
    clica("btnExcluirFotoProp");
    EXPECT_EQ(fotos("TABPROPFOTOS", "CODPROP", 7).size(), 1);
    EXPECT_FALSE(ftp.exists("Corvane/pic/" + primeira));
    EXPECT_FALSE(ftp.exists("Corvane/pic/tbs/" + primeira));
    EXPECT_FALSE(QFileInfo::exists(gPastaMiniaturas + primeira));
}

// The type combo and the phone, CPF and CNPJ edits take typing only while the record edits
// automatically; the other editors are not touched by the rule.
TEST_F(FotosClientesTest, TheMaskedEditsAndTheTypeAreReadOnlyWithoutAutomaticEditing)
{
    abre();
    auto* vinculo = form->vinculoCliente;
    const char* const regidos[] = {"edtFONECOBCLI", "edtFONECOMCOBCLI", "edtCELCOBCLI", "edtCPF", "edtCNPJ"};
    // Lists the names of the read-only editors in the order of regidos, with the combo last. An
    // empty string means that all six accept typing.
    const auto somenteLeitura = [&] {
        QStringList r;
        for (const char* nome : regidos)
            if (form->pgDados->findChild<QLineEdit*>(QString::fromLatin1(nome))->isReadOnly())
                r << QString::fromLatin1(nome);
        if (form->cmbTIPO->isReadOnly())
            r << QStringLiteral("cmbTIPO");
        return r.join(",").toStdString();
    };
    EXPECT_EQ(somenteLeitura(), "");

    // The trip to the list page and back also checks that the rule holds and customer 100 stays
    // current when the page changes.
    vinculo->setEdicaoAutomatica(false);
    form->pgCliente->setCurrentWidget(form->tsLista);
    form->pgCliente->setCurrentWidget(form->tsDadosCadastrais);
    ASSERT_EQ(principal->QrCliente->field("CODCLI").asInt(), 100);
    EXPECT_EQ(somenteLeitura(), "edtFONECOBCLI,edtFONECOMCOBCLI,edtCELCOBCLI,edtCPF,edtCNPJ,cmbTIPO");
    // The name edit is not marked read-only, yet the typing below must have no effect on it: the
    // text stays and the record stays in Browse.
    EXPECT_FALSE(form->edtNOMECLI->isReadOnly());
    auto* fone = form->pgDados->findChild<QLineEdit*>("edtFONECOBCLI");
    fone->setFocus();
    QTest::keyClicks(fone, "9");
    form->cmbTIPO->setFocus();
    QTest::keyClick(form->cmbTIPO, Qt::Key_Down);
    // nor does another editor start the edit by itself
    form->edtNOMECLI->setFocus();
    QTest::keyClicks(form->edtNOMECLI, "X");
    EXPECT_EQ(principal->QrCliente->state(), corvane::db::DatasetState::Browse);
    EXPECT_EQ(form->edtNOMECLI->text(), QString::fromUtf8("AGRO ALFA"));

    // Turning the setting on again takes effect at once, without a change of page.
    vinculo->setEdicaoAutomatica(true);
    EXPECT_EQ(somenteLeitura(), "");
    fone->setFocus();
    // The whole number is selected so that the typed digits replace it instead of being added to
    // it.
    fone->selectAll();
    QTest::keyClicks(fone, "5433334444");
    EXPECT_EQ(principal->QrCliente->state(), corvane::db::DatasetState::Edit);
    EXPECT_EQ(principal->QrCliente->field("FONECOBCLI").asString(), "5433334444");
    // Leaves the Edit state again, so no unsaved change is pending when the form is destroyed.
    principal->QrCliente->cancel();
}

TEST_F(FotosClientesTest, TheModelButtonsOpenTheModelRegisterByRight)
{
    abre();
    form->pgcEquipamento->setCurrentIndex(0);
    // At this point there is no window with an actOpenModelo action, and the button answers with a
    // refusal.
    clica("btnCadModeloEquip");
    EXPECT_EQ(textos(TipoMensagem::Informacao), QStringList{"Acesso não permitido. Entre em contato com o administrador do sistema"});

    QMainWindow principalJanela;
    auto* acao = new QAction(&principalJanela);
    // The right is recognised by this object name: once a main window holds such an action, the
    // same button opens the register.
    acao->setObjectName("actOpenModelo");
    principalJanela.addAction(acao);
    QVariant aberto;
    // Queued before the click because the click does not return until the modal register closes.
    // The captured locals are therefore still alive when the lambda runs.
    QTimer::singleShot(0, [&] {
        auto* cadastro = qobject_cast<TfrmCadModelos*>(QApplication::activeModalWidget());
        ASSERT_NE(cadastro, nullptr);
        aberto = cadastro->qryModelos->field("id").value();
        cadastro->reject();
    });
    clica("btnCadModeloEquip");
    // 5 is the model of machine 1, so the register opened on that model's record. Had the lambda
    // not run, the empty QVariant would give 0.
    EXPECT_EQ(aberto.toInt(), 5);
}

// The parts and services pages share one routine: rows without a part (service) code are
// telemarketing's, every row counts in the total.
TEST_F(FotosClientesTest, PartsAndServicesTotals)
{
    // The first service row below has no CODCLIORV and can be tied to this customer only through
    // the code 900.
    exec("UPDATE TABCLIENTE SET CODCLIERP = 900 WHERE CODCLI = 100");
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    // One arg() call fills both places marked %1 with the date.
    exec(QStringLiteral("INSERT INTO tabclientepeca (CODCLIPECA, CODCLIERP, CODPECAERP, DATAPECA, QTDEPECA, VALORPECA, CODCLIORV) "
                        "VALUES (1, 0, 0, '%1', 1, 10.10, 100), (2, 0, 0, '%1', 1, 0.20, 100)").arg(hoje));
    exec(QStringLiteral("INSERT INTO tabclienteservico (CODCLISERVICO, CODCLIERP, CODSERVICOERP, DATASERVICO, QTDESERVICO, "
                        "VALORSERVICO, CODCLIORV) VALUES (1, 900, 3, '%1', 1, 100.00, NULL), (2, 0, 0, '%1', 1, 0.10, 100)").arg(hoje));
    abre();
    form->pgCliente->setCurrentWidget(form->tsPecas);
    // Both part rows have code 0, so they belong to telemarketing: 10,10 + 0,20 = 10,30, and
    // nothing is left for the first total.
    EXPECT_EQ(form->lblTotalPecas->text(), "R$ 0,00");
    EXPECT_EQ(form->lblTotalPecasTelemkt->text(), "R$ 10,30");
    EXPECT_EQ(form->lblTotalPecasGeral->text(), "R$ 10,30");
    form->pgCliente->setCurrentWidget(form->tsServicos);
    // Service code 3 puts 100,00 in the first total and code 0 puts 0,10 in telemarketing's,
    // together 100,10.
    EXPECT_EQ(form->lblTotalServicos->text(), "R$ 100,00");
    EXPECT_EQ(form->lblTotalServicosTelemkt->text(), "R$ 0,10");
    EXPECT_EQ(form->lblTotalServicosGeral->text(), "R$ 100,10");
}

} // namespace

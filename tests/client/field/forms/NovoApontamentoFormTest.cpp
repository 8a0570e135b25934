// The new-visit form driven through its widgets.

#include "NovoApontamento.h"

#include "BuscaPadraoSQL.h"
#include "EditoresPadrao.h"
#include "Query.h"
#include "client/field/data/CampoFixture.h"
#include "dmConsGerais.h"
#include "uDmAgenda.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// The field of CampoTest with contact type 4 "Visita na propriedade" (P), customer 100 a farmer with
// its property 7 "Sol" as default place, and the shared lists and the agenda module of the client.
class NovoApontamentoFormTest : public CampoTest {
protected:
    // Lays down the rows in dependency order, contact type and customer type first, then the
    // modules that the form reaches through the globals. Both modules are built on the connection
    // that the base fixture opens.
    void SetUp() override
    {
        CampoTest::SetUp();
        // A fatal assertion leaves just the function it stands in, so the base SetUp returns
        // normally after a failure. Without this test the inserts would run on a fixture that is
        // not fully built.
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (4, 'Visita na propriedade', 'P')");
        exec("INSERT INTO TABTIPOCLIENTE (CODTIPOCLIENTE, DESCRICAO, AGRICULTOR) VALUES (1, 'Produtor', 1)");
        exec("UPDATE TABCLIENTE SET TIPO = 1, ENDERECOPADRAO = 0 WHERE CODCLI = 100");
        // The default mark is 0 on the customer and 1 on this property, which is why the form is
        // expected to pick property 7 by itself once a place is needed.
        exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, ENDERECOPADRAO) VALUES (7, 'Sol', 100, 1, 1)");
        consultas = std::make_unique<TdmConsultasGerais>(nullptr, conexoes->MyConnection1());
        // The global only refers to the module; the unique_ptr of the fixture owns it. It has to
        // be set before a test builds the form.
        dmConsultasGerais = consultas.get();
        agenda = std::make_unique<TdmAgenda>(nullptr, conexoes->MyConnection1());
        dmAgenda = agenda.get();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the form goes before the modules it works with, and the modules
        // before the base fixture that holds their connection. Left to the destructors, they would
        // outlive CampoTest::TearDown.
        form.reset();
        agenda.reset();
        consultas.reset();
        CampoTest::TearDown();
    }

    // Opens the form for a new visit: true and a key of 0, where the alteration test passes false
    // and an existing key. The date is fixed so that the saved row can be compared as a whole.
    void novo(int codCli = 0, const QTime& hora = QTime(14, 30), int vendedor = 0)
    {
        form = std::make_unique<TFrmNovoApontamento>(nullptr, true, 0, 0, QDate(2024, 6, 10), codCli, hora, vendedor);
        form->show();
    }
    static void escolhe(TLookupCombo* combo, const QVariant& chave)
    {
        // findData gives -1 for a key that is not in the list. The assertion then leaves only this
        // helper, so the test body goes on with the earlier choice still in place.
        const int i = combo->findData(chave);
        ASSERT_GE(i, 0) << combo->objectName().toStdString() << " " << chave.toString().toStdString();
        combo->setCurrentIndex(i);
    }
    // True only when the property list, the degrees field and its label are all enabled; one
    // disabled control is enough for false.
    bool localHabilitado() const
    {
        return form->cmbPropriedade->isEnabled() && form->edtLatGrau->isEnabled() &&
               form->findChild<QLabel*>("lblLatGrau")->isEnabled();
    }

    std::unique_ptr<TdmConsultasGerais> consultas;
    std::unique_ptr<TdmAgenda> agenda;
    std::unique_ptr<TFrmNovoApontamento> form;
};

TEST_F(NovoApontamentoFormTest, VisitaCriadaPelosControles)
{
    novo(0, QTime(14, 30), 2);
    EXPECT_EQ(form->windowTitle(), "Novo Apontamento");
    EXPECT_EQ(form->edHoraIni->time(), QTime(14, 30));
    // The end is proposed one hour after the start, 14:30 giving 15:30.
    EXPECT_EQ(form->edHoraFim->time(), QTime(15, 30));
    EXPECT_EQ(form->edtData->date(), QDate(2024, 6, 10));
    EXPECT_EQ(form->cmbVendedor->valor().toInt(), 2);
    EXPECT_FALSE(localHabilitado());
    EXPECT_TRUE(form->ckBaixaVisita->isEnabled());
    EXPECT_FALSE(form->btnAddProp->isEnabled());

    // the customer brings its own seller and its quick data
    escolhe(form->cmbCliente, 100);
    // The form was opened with seller 2, so a 1 here proves that choosing the customer replaces
    // the seller that was passed in.
    EXPECT_EQ(form->cmbVendedor->valor().toInt(), 1);
    EXPECT_EQ(form->cmbFichaLimpa->currentText(), "S");
    EXPECT_EQ(form->findChild<QLabel*>("lblFone")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(form->lblClienteProp->isVisibleTo(form.get()));

    // a visit on the farm of a farmer asks for the place and picks the default one
    escolhe(form->cmbTipoContato, 4);
    // Both conditions now hold: contact type 4 has category P, and customer 100 has a customer
    // type marked AGRICULTOR. Before the type was chosen the place was disabled.
    EXPECT_TRUE(localHabilitado());
    EXPECT_EQ(form->cmbPropriedade->valor().toInt(), 7);
    escolhe(form->cmbMotivoVisita, 1);
    QTest::keyClicks(form->DBMemo1, QStringLiteral("Revisar plantadeira"));
    QTest::keyClicks(form->edtLatGrau, QStringLiteral("29"));
    QTest::keyClicks(form->edtLatMin, QStringLiteral("15"));
    form->cmbLatPos->setCurrentText(QStringLiteral("S"));

    QTest::mouseClick(form->AdvSmoothButton1, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted) << textos(TipoMensagem::Informacao).join('|').toStdString()
                                                 << textos(TipoMensagem::Aviso).join('|').toStdString();
    // CONCAT yields NULL as soon as one part is NULL, so a single column left unfilled fails the
    // whole comparison. The seller in the row is 1, from the customer, not the 2 given at opening.
    EXPECT_EQ(scalar("SELECT CONCAT(DATA, '/', HORA_INI, '/', HORA_FIM, '/', CODCLI, '/', CODVENDEDOR, '/', "
                     "CODTPVISITA, '/', CODMOT, '/', CODPROP, '/', HISTORICO, '/', USUCRIACAO) FROM TABHISTORICO")
                  .toString(),
              "2024-06-10/14:30:00/15:30:00/100/1/4/1/7/Revisar plantadeira/1");
    // The typed coordinates are saved on the property itself, not on the visit.
    EXPECT_EQ(scalar("SELECT CONCAT(LATPOS, LATGRAU, '/', LATMIN) FROM TABPROP WHERE CODPROP = 7").toString(), "S29/15");
    EXPECT_EQ(agenda->CodHistorico(), scalar("SELECT CODHIST FROM TABHISTORICO").toLongLong());
}

TEST_F(NovoApontamentoFormTest, RecusaMostraAMensagemEMantemAJanela)
{
    novo(100, QTime(23, 30));
    // One hour after 23:30 would fall on the next day, so the proposed end stops at 23:59.
    EXPECT_EQ(form->edHoraFim->time(), QTime(23, 59));
    // Drops whatever opening the form recorded, so the list compared below holds just what the
    // click produced.
    mensagens.clear();
    QTest::mouseClick(form->AdvSmoothButton1, Qt::LeftButton);
    EXPECT_EQ(textos(TipoMensagem::Informacao), QStringList{"Tipo de contato não informado"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 0);

    // leaving asks first; No keeps what was typed
    QTest::keyClicks(form->DBMemo1, QStringLiteral("ligar antes"));
    // The reply has to be scripted before the click, because the question is asked while the click
    // is still being handled.
    mensagens.answer(false);
    QTest::mouseClick(form->AdvSmoothButton2, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->DBMemo1->toPlainText(), "ligar antes");
    mensagens.answer(true);
    QTest::mouseClick(form->AdvSmoothButton2, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(textos(TipoMensagem::Confirmacao),
              QStringList({"Deseja abandonar sem salvar?", "Deseja abandonar sem salvar?"}));
    // Abandoning must also end the edit on the agenda's shared dataset, not merely hide the
    // window.
    EXPECT_FALSE(agenda->qrHistorico->editing());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 0);
}

TEST_F(NovoApontamentoFormTest, PesquisaDeClienteEscolheOCliente)
{
    novo();
    QString titulo;
    // The click on btPesquisa returns only after the modal search closes. The timer is therefore
    // armed first and fires inside the dialog's own event loop, where activeModalWidget finds it.
    QTimer::singleShot(0, [&] {
        auto* busca = qobject_cast<TFrmBuscaPadraoSQL*>(QApplication::activeModalWidget());
        ASSERT_NE(busca, nullptr);
        titulo = busca->windowTitle();
        auto* texto = busca->findChild<QLineEdit*>("edPesquisa");
        QTest::keyClicks(texto, QStringLiteral("beta"));
        QTest::keyClick(texto, Qt::Key_Return);
        QTest::mouseClick(busca->findChild<QPushButton*>("btnSelecionar"), Qt::LeftButton);
    });
    QTest::mouseClick(form->btPesquisa, Qt::LeftButton);
    EXPECT_EQ(titulo, "Localizar");
    EXPECT_EQ(form->cmbCliente->valor().toInt(), 101);
    // the customer's own seller, as when it is chosen in the list
    EXPECT_EQ(form->cmbVendedor->valor().toInt(), 2);
    EXPECT_TRUE(form->lblClienteProp->isVisibleTo(form.get()));
}

// One existing visit and what the form should do with it: a default QVariant in prop stores no
// property, and local is the expected result of localHabilitado.
struct Edicao {
    const char* nome;
    int codCli;
    int tipo;
    QVariant prop;
    bool local;
};

TEST_F(NovoApontamentoFormTest, AlteracaoPedeOLocalSoAoAgricultor)
{
    const Edicao casos[] = {
        {"agricultor na propriedade", 100, 4, 7, true},
        {"quem não é agricultor", 101, 4, {}, false},
        {"agricultor em outra visita", 100, 1, {}, false},
    };
    // Each case stores a visit of its own, with keys 60, 61 and 62, so the text saved by one case
    // cannot satisfy the next.
    qint64 chave = 60;
    for (const Edicao& c : casos) {
        SCOPED_TRACE(c.nome);
        visita(chave, c.codCli, "2024-06-11", 1, c.tipo, 0, "10:00", c.prop);
        // Date, customer, time and seller are passed empty, so the values checked below can only
        // come from the stored visit.
        form = std::make_unique<TFrmNovoApontamento>(nullptr, false, chave, 0, QDate(), 0, QTime(), 0);
        form->show();
        EXPECT_EQ(form->cmbCliente->valor().toInt(), c.codCli);
        EXPECT_EQ(form->edHoraIni->time(), QTime(10, 0));
        EXPECT_EQ(form->edHoraFim->time(), QTime(11, 0));
        EXPECT_EQ(localHabilitado(), c.local);
        // the visit keeps its seller
        EXPECT_EQ(form->cmbVendedor->valor().toInt(), 1);
        form->DBMemo1->setPlainText(QStringLiteral("alterada"));
        QTest::mouseClick(form->AdvSmoothButton1, Qt::LeftButton);
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(scalar(QStringLiteral("SELECT HISTORICO FROM TABHISTORICO WHERE CODHIST = %1").arg(chave)).toString(),
                  "alterada");
        // Frees this form before the next is built. A plain assignment in the next round would
        // construct the new form while the old one was still alive on the same agenda module.
        form.reset();
        ++chave;
    }
}

} // namespace

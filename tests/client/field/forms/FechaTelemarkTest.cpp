// The telemarketing closing screen driven through its editors and buttons.

#include "fFechaTelemark.h"

#include "EditoresPadrao.h"
#include "client/field/data/TelemarketingFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Each test picks an outcome, fills the editors that outcome enables and confirms, then reads back
// the visit row and the part and service tables. The form is shown without a modal loop, so a test
// can go on working its widgets and read result() after the click. The typing helpers and
// negociacao() are kept apart from the protected members because the lambdas of the parameter
// table call them from outside the class. Only the last test goes through the modal entry
// function, with a form of its own.
class FechaTelemarkTest : public TelemarketingTest {
protected:
    void SetUp() override
    {
        TelemarketingTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the form would be built on data that is not there.
        if (HasFatalFailure())
            return;
        form = std::make_unique<TfrmFechaTelemark>();
        // The keys are set before show(). Visit 500 is the row that visita() reads back.
        form->gCodHis = 500;
        form->gCodCliOrv = 100;
        form->show();
    }
    void TearDown() override
    {
        // The form goes before the base tears down what it works on. Resetting an empty pointer
        // does nothing, so a test may already have dropped the form.
        form.reset();
        TelemarketingTest::TearDown();
    }

public:
    // Chooses by the visible text. findText gives -1 for a text that is not listed, which clears
    // the selection, so a misspelt option shows up only in later checks.
    void negociacao(const char* opcao) { form->cmbNegociacao->setCurrentIndex(form->cmbNegociacao->findText(opcao)); }
    // Types the text; with sai, Enter leaves the editor as the user would.
    static void digita(QLineEdit* e, const QString& texto, bool sai = true)
    {
        // The old content is selected and removed first, so the new text replaces it. Key events
        // take the same path as a user's typing, through validators and textEdited, which setText
        // would bypass.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        if (sai)
            QTest::keyClick(e, Qt::Key_Return);
    }
    // Description and quantity are always left with Enter. Only the value, typed last, can stay
    // unfinished with sai = false.
    void pecas(const QString& valor, bool sai = true)
    {
        digita(form->edtEquipOrv, QStringLiteral("Filtro"));
        digita(form->edtQtdePeca, QStringLiteral("2"));
        digita(form->edtValorPeca, valor, sai);
    }
    void servicos(const QString& valor, bool sai = true)
    {
        digita(form->edtServicoOrv, QStringLiteral("Revisao"));
        digita(form->edtQtdeServico, QStringLiteral("1,5"));
        digita(form->edtEquipServico, QStringLiteral("VT 6150"));
        digita(form->edtValorServico, valor, sai);
    }
protected:
    // Outcome, amount and loss reason in one string, with '-' for NULL. The IFNULL calls are
    // needed because CONCAT gives NULL as soon as one argument is NULL. An untouched visit reads
    // "-/99.00/-".
    QString visita() const
    {
        return scalar("SELECT CONCAT(IFNULL(TELEMARKETING, '-'), '/', IFNULL(VLR_FATURAMENTO, '-'), '/', "
                      "IFNULL(CODMOTPERDA, '-')) FROM TABHISTORICO WHERE CODHIST = 500").toString();
    }

    std::unique_ptr<TfrmFechaTelemark> form;
};

struct CasoValor {
    // Lets GoogleTest print the case by name instead of as raw bytes.
    friend void PrintTo(const CasoValor& c, std::ostream* os) { *os << c.nome; }
    // Also becomes the suffix of the test name, so it must be unique and made of letters, digits
    // or underscores.
    const char* nome;
    // Gets the fixture as well as the form, because pecas() and servicos() are members of the
    // fixture. It runs after POSITIVA is chosen and before the confirmation.
    std::function<void(FechaTelemarkTest&, TfrmFechaTelemark&)> acao;
    const char* faturamento;
    const char* pecas;
    const char* servicos;
};

class AmountTable : public FechaTelemarkTest, public ::testing::WithParamInterface<CasoValor> {};

TEST_P(AmountTable, TheAmountIsTakenFromTheEnabledRowsWhenConfirming)
{
    negociacao("POSITIVA");
    GetParam().acao(*this, *form);
    form->btnConfirmar->click();
    EXPECT_TRUE(mensagens.records().isEmpty()) << mensagens.records().value(0).texto.toStdString();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The leading 1 is the positive outcome and the final '-' a loss reason left NULL, so the
    // first case must read "1/175.50/-".
    EXPECT_EQ(visita().toStdString(), std::string("1/") + GetParam().faturamento + "/-");
    EXPECT_EQ(linhas("tabclientepeca").toStdString(), GetParam().pecas);
    EXPECT_EQ(linhas("tabclienteservico").toStdString(), GetParam().servicos);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountTable,
    ::testing::Values(
        CasoValor{"PartsAndServices",
                  [](FechaTelemarkTest& t, TfrmFechaTelemark& f) {
                      f.cmbPcServ->setCurrentIndex(3);
                      t.pecas(QStringLiteral("150"));
                      t.servicos(QStringLiteral("25,5"));
                      // 150 + 25,5 = 175,50. The values are added as typed and not multiplied by
                      // the quantities 2 and 1,5. The label shows a decimal comma, while the
                      // stored amount is compared with a point.
                      EXPECT_EQ(f.lblVlrTotal->text().toStdString(), "R$ 175,50");
                  },
                  "175.50", "1", "1"},
        CasoValor{"ClearedValue",
                  [](FechaTelemarkTest& t, TfrmFechaTelemark& f) {
                      f.cmbPcServ->setCurrentIndex(1);
                      t.pecas(QStringLiteral("150"));
                      // Typing 0 over 150 blanks the total, yet confirming still writes 0.00 over
                      // the old 99.00 and keeps the part row.
                      FechaTelemarkTest::digita(f.edtValorPeca, QStringLiteral("0"));
                      EXPECT_TRUE(f.lblVlrTotal->text().isEmpty());
                  },
                  "0.00", "1", "0"},
        CasoValor{"PartsOnlyIgnoresTheServiceValue",
                  [](FechaTelemarkTest& t, TfrmFechaTelemark& f) {
                      f.cmbPcServ->setCurrentIndex(3);
                      t.pecas(QStringLiteral("150"));
                      t.servicos(QStringLiteral("40"));
                      // Going from 3 back to 1 disables the service editors after 40 was typed
                      // there, so the amount is 150.00 and not 190.00.
                      f.cmbPcServ->setCurrentIndex(1);
                  },
                  "150.00", "1", "0"},
        CasoValor{"ValueTypedNotYetLeft",
                  [](FechaTelemarkTest& t, TfrmFechaTelemark& f) {
                      f.cmbPcServ->setCurrentIndex(3);
                      t.pecas(QStringLiteral("150"));
                      // No Enter follows the value, and click() does not move the focus either.
                      // The confirmation itself has to take in the pending 25,5 to reach 175.50.
                      t.servicos(QStringLiteral("25,5"), false);
                  },
                  "175.50", "1", "1"}),
    [](const ::testing::TestParamInfo<CasoValor>& i) { return std::string(i.param.nome); });

TEST_F(FechaTelemarkTest, ThePartsAndServicesChoiceEnablesItsEditors)
{
    struct Caso {
        int indice;
        bool pecas;
        bool servicos;
    };
    negociacao("POSITIVA");
    EXPECT_TRUE(form->cmbPcServ->isEnabled());
    EXPECT_FALSE(form->cmbMotPerdaTel->isEnabled());
    // The steps run on one form, so each must also undo the one before: going from 1 to 2 turns
    // the parts editors off, and the final 0 turns off both groups after 3 had enabled them.
    for (const Caso& c : {Caso{1, true, false}, Caso{2, false, true}, Caso{3, true, true}, Caso{0, false, false}}) {
        form->cmbPcServ->setCurrentIndex(c.indice);
        EXPECT_EQ(form->edtEquipOrv->isEnabled(), c.pecas) << c.indice;
        EXPECT_EQ(form->edtValorPeca->isEnabled(), c.pecas) << c.indice;
        EXPECT_EQ(form->edtServicoOrv->isEnabled(), c.servicos) << c.indice;
        EXPECT_EQ(form->edtEquipServico->isEnabled(), c.servicos) << c.indice;
    }
}

TEST_F(FechaTelemarkTest, MissingChoicesAreWarnedAndNothingIsWritten)
{
    struct Caso {
        std::function<void()> prepara;
        const char* aviso;
    };
    // The cases build on one another on the same form: the second has an outcome but no loss
    // reason, the third switches to POSITIVA with no parts or services choice, and the fourth adds
    // that choice and only a value.
    const Caso casos[] = {
        {[] {}, "Selecione um status de negociação."},
        {[this] { negociacao("NEGATIVA"); }, "Selecione um motivo de perda."},
        {[this] { negociacao("POSITIVA"); }, "Não há opção entre peças e serviços selecionada."},
        {[this] {
             form->cmbPcServ->setCurrentIndex(1);
             digita(form->edtValorPeca, QStringLiteral("10"));
         },
         "Os seguintes campos precisam ser preenchidos: \rPeças - Descrição\rPeças - Quantidade\r"},
    };
    for (const Caso& c : casos) {
        // Drops the warning of the previous case, so that the comparison sees just the one from
        // this click.
        mensagens.clear();
        c.prepara();
        form->btnConfirmar->click();
        EXPECT_EQ(textos(TipoMensagem::Aviso).join(u'|').toStdString(), c.aviso);
    }
    // 99.00 is the amount the visit had beforehand; four refused confirmations must leave it
    // alone.
    EXPECT_EQ(visita().toStdString(), "-/99.00/-");
    EXPECT_EQ(linhas("tabclientepeca").toStdString(), "0");
    EXPECT_NE(form->result(), QDialog::Accepted);
}

TEST_F(FechaTelemarkTest, SwitchingToNegativeDropsThePreparedRows)
{
    negociacao("POSITIVA");
    form->cmbPcServ->setCurrentIndex(3);
    pecas(QStringLiteral("150"));
    // Leaving POSITIVA puts the parts and services choice back to 0 and disables it along with the
    // editors, so the Filtro row typed above must not be saved.
    negociacao("NEGATIVA");
    EXPECT_FALSE(form->edtEquipOrv->isEnabled());
    EXPECT_FALSE(form->cmbPcServ->isEnabled());
    EXPECT_EQ(form->cmbPcServ->currentIndex(), 0);
    form->cmbMotPerdaTel->setCurrentIndex(form->cmbMotPerdaTel->findText(QStringLiteral("Preço")));
    form->memObsTelem->setPlainText(QStringLiteral("sem verba"));
    form->btnConfirmar->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // A negative outcome stores 0 and the loss reason, and leaves the former amount of 99.00 in
    // place.
    EXPECT_EQ(visita().toStdString(), "0/99.00/1");
    EXPECT_EQ(linhas("tabclientepeca").toStdString(), "0");
    EXPECT_EQ(linhas("tabclienteservico").toStdString(), "0");
}

TEST_F(FechaTelemarkTest, TheEntryFunctionTellsWhetherTheOutcomeWasWritten)
{
    // FechaTelemarketing shows a form of its own, so the one from SetUp is dropped first.
    form.reset();
    const auto naTela = [](std::function<void(TfrmFechaTelemark&)> acao) {
        // The entry function blocks in its modal loop, so the action is queued before the call and
        // runs once that loop handles events. acao is captured by copy because naTela has returned
        // by then.
        QTimer::singleShot(0, [acao] {
            auto* f = qobject_cast<TfrmFechaTelemark*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            acao(*f);
        });
    };
    naTela([](TfrmFechaTelemark& f) { QTest::mouseClick(f.btnFechar, Qt::LeftButton); });
    // Closing without confirming gives false and leaves the visit as it was.
    EXPECT_FALSE(FechaTelemarketing(nullptr, 500, 100));
    EXPECT_EQ(visita().toStdString(), "-/99.00/-");

    naTela([](TfrmFechaTelemark& f) {
        f.cmbNegociacao->setCurrentIndex(f.cmbNegociacao->findText(QStringLiteral("NEGATIVA")));
        f.cmbMotPerdaTel->setCurrentIndex(0);
        QTest::mouseClick(f.btnConfirmar, Qt::LeftButton);
    });
    EXPECT_TRUE(FechaTelemarketing(nullptr, 500, 100));
    EXPECT_EQ(visita().toStdString(), "0/99.00/1");
}

} // namespace

// The purchase-request screen through its widgets: a request typed in with an item picked by model
// and version, turned into a purchase order; its keys on a database with a terminal's rows; the
// locks of a request of a sales order.

#include "ComprasFixture.h"

#include "Abort.h"
#include "EditoresPadrao.h"
#include "FConsultaPadrao.h"
#include "FOrdensCompra.h"
#include "FSolicitacaoCompras.h"
#include "Query.h"
#include "fCadModelos.h"
#include "uOrdensCompra.h"
#include "uSolicitacaoCompras.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// Drives the purchase-request screen the way a user does, through navigators, combos, pickers and
// buttons, and checks the outcome in the form's datasets and in the database. novaSolicitacao()
// saves a header and returns its number, and novoItem() then adds an item to that current request,
// so they are called in that order. Modal windows block the click that opens them, so each one
// gets a quandoModal handler beforehand that makes the choice and closes it. The remaining tests
// start from rows written by SQL and place the form on them with LocalizarEditarRegistro.
class SolicitacaoTelaTest : public ComprasTest {
protected:
    // A new request of company 10, seller 1 and customer 1 typed in and saved; its number.
    int novaSolicitacao(TfrmSolicitacaoCompras* f)
    {
        clica(f, "cxDBNavigator4", TDBNavegador::nbInsert);
        Query& q = *f->dmSC->qrySolicitacoes;
        EXPECT_EQ(q.state(), DatasetState::Insert);
        // Setting the value in code is not the same as a user's pick, so the signal a pick would
        // raise is emitted by hand for each combo.
        f->cmbEmpresa->setValor(10);
        emit f->cmbEmpresa->valorAlterado(10);
        f->cmbVendedor->setValor(1);
        emit f->cmbVendedor->valorAlterado(1);
        f->cmbCliente->setValor(1);
        emit f->cmbCliente->valorAlterado(1);
        clica(f, "cxDBNavigator4", TDBNavegador::nbPost);
        EXPECT_EQ(q.state(), DatasetState::Browse) << avisos().join('|').toStdString();
        // The number was never typed, so it can only be read from the dataset once the save has
        // succeeded.
        return q.field(QStringLiteral("codSolicitacaoCompras")).asInt();
    }
    // A new item of model 1, version 1, through the two pickers.
    void novoItem(TfrmSolicitacaoCompras* f, const char* preco)
    {
        // The row must be in insert mode before the pickers run, because their choices are written
        // into it.
        clica(f, "navDetalhe", TDBNavegador::nbInsert);
        quandoModal<TfrmCadModelos>([](TfrmCadModelos* p) {
            p->qryModelos->locate(QStringLiteral("id"), 1);
            p->done(QDialog::Accepted);
        });
        QTest::mouseClick(f->btnModelo, Qt::LeftButton);
        quandoModal<TfrmConsultaPadrao>([](TfrmConsultaPadrao* p) {
            QStringList textos;
            for (const QLabel* l : p->findChildren<QLabel*>())
                textos << l->text();
            // The label names the model picked just before, which proves that the version list was
            // opened for that model; the model therefore has to be chosen first.
            EXPECT_TRUE(textos.contains("Versões disponíveis do modelo: VT 6150")) << textos.join('|').toStdString();
            p->qryConsultas()->locate(QStringLiteral("CODMODVERSAO"), 1);
            p->accept();
        });
        QTest::mouseClick(f->btnVersao, Qt::LeftButton);
        Query& i = *f->dmSC->qryItensSC;
        EXPECT_EQ(i.field(QStringLiteral("DESCMODELO")).asString(), "VT 6150");
        EXPECT_EQ(i.field(QStringLiteral("VERSAO")).asString(), "CAB");
        i.field(QStringLiteral("precoEstimado")).setValue(QString::fromLatin1(preco));
        clica(f, "navDetalhe", TDBNavegador::nbPost);
    }
};

TEST_F(SolicitacaoTelaTest, ARequestTypedInBecomesAPurchaseOrder)
{
    // The switch is set before the form is created; when it is off, the two action buttons used
    // here are hidden.
    criaOCDaSC(true);
    TfrmSolicitacaoCompras f;
    f.show();
    f.abas->pgcCadastro->setCurrentIndex(1);
    const int sc = novaSolicitacao(&f);
    ASSERT_GT(sc, 0);
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT(status, CODUSU) FROM TABESTSOLICITACAOCOMPRAS "
                                   "WHERE codSolicitacaoCompras = %1").arg(sc)),
              "AB1");
    EXPECT_FALSE(f.btnGerarOC->isHidden());
    EXPECT_TRUE(f.btnGerarOC->isEnabled());
    novoItem(&f, "1500");
    // The helper never enters a quantity, so the 1 found here was filled in by the program.
    EXPECT_EQ(inteiro(QStringLiteral("SELECT COUNT(*) FROM TABESTITENSSOLICITACAOCOMPRAS WHERE codSolicitacaoCompras = %1 "
                                     "AND status = 'AB' AND quantidade = 1 AND CODMODVERSAO = 1").arg(sc)),
              1)
        << avisos().join('|').toStdString();

    mensagens.clear();
    mensagens.answer(true);  // generate the order
    mensagens.answer(false); // do not open it
    QTest::mouseClick(f.btnGerarOC, Qt::LeftButton);
    EXPECT_EQ(inteiro(QStringLiteral("SELECT COUNT(*) FROM TABESTORDENSCOMPRA WHERE codSolicitacaoCompras = %1").arg(sc)), 1)
        << avisos().join('|').toStdString();
    // The test does not refresh anything itself, so the form has to reload the request after
    // generating the order for the new status and the locks to show.
    EXPECT_EQ(f.dmSC->qrySolicitacoes->field(QStringLiteral("status")).asString(), "FI");
    EXPECT_FALSE(f.btnGerarOC->isEnabled());
    EXPECT_FALSE(f.btnCancelarSC->isEnabled());
    EXPECT_TRUE(f.dmSC->qryItensSC->readOnly()) << "a finished request's items are read-only";
    f.close();
}

// The right governs only opening the order, not creating it: both users get an order, but user 2
// gets a refusal in place of the order screen.
TEST_F(SolicitacaoTelaTest, TheNewOrderOpensOnlyForAUserWithTheOrdersRight)
{
    const struct {
        int usuario;
        const char* nome;
        bool administrador;
        bool abre;
    } casos[] = {{1, "ADMIN", true, true}, {2, "RESTRITO", false, false}};
    int sc = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        entra(c.usuario, c.nome, c.administrador, 10);
        ++sc;
        solicitacao(sc);
        itemSC(sc * 10, sc, 1, 1);
        TfrmSolicitacaoCompras f;
        f.show();
        f.LocalizarEditarRegistro(sc);
        mensagens.clear();
        mensagens.answer(true); // generate
        mensagens.answer(true); // open it
        int posicionada = 0;
        // The handler is registered only where a window is expected; for the other user it would
        // be left waiting for one that never opens.
        if (c.abre)
            quandoModal<TfrmOrdensCompra>([&posicionada](TfrmOrdensCompra* o) {
                // The number is read before the window is dismissed, to be compared with the order
                // created for this request.
                posicionada = o->dmOC->qryOC->field(QStringLiteral("codOrdemCompra")).asInt();
                o->reject();
            });
        f.btnGerarOCClick();
        const int oc = inteiro(QStringLiteral("SELECT codOrdemCompra FROM TABESTORDENSCOMPRA WHERE codSolicitacaoCompras = %1").arg(sc));
        ASSERT_GT(oc, 0) << avisos().join('|').toStdString();
        EXPECT_EQ(posicionada, c.abre ? oc : 0);
        EXPECT_EQ(avisos().contains("Você não possui direito de acesso à esse recurso"), !c.abre);
        f.close();
    }
}

TEST_F(SolicitacaoTelaTest, WithTheSwitchOffTheActionsAreHidden)
{
    criaOCDaSC(false);
    TfrmSolicitacaoCompras f;
    f.show();
    // isHidden() reports whether the button itself was hidden, whatever the state of its parents,
    // so the result does not depend on which tab is showing.
    EXPECT_TRUE(f.btnGerarOC->isHidden());
    EXPECT_TRUE(f.btnCancelarSC->isHidden());
    f.close();
}

// With terminal rows present, taking the largest key plus one would give 200008 for a new request,
// inside terminal 2's block. The new keys must fall outside both blocks.
TEST_F(SolicitacaoTelaTest, AHandMadeRequestIsDrawnOutsideTheTerminalsRanges)
{
    moduloOffline();
    // a request made by the sales side on terminal 2 (its range starts at 200000)
    solicitacao(200007);
    itemSC(200008, 200007, 1, 1);
    TfrmSolicitacaoCompras f;
    f.show();
    f.abas->pgcCadastro->setCurrentIndex(1);
    const int sc = novaSolicitacao(&f);
    novoItem(&f, "10");
    const int item = inteiro(
        QStringLiteral("SELECT MAX(coditenSolicitacaoCompras) FROM TABESTITENSSOLICITACAOCOMPRAS WHERE codSolicitacaoCompras = %1").arg(sc));
    // Request and item keys are drawn separately, so both are checked by the same division: 200008
    // / 100000 = 2 would fail.
    for (const int chave : {sc, item}) {
        EXPECT_GT(chave, 0);
        EXPECT_FALSE(QList<int>({1, 2}).contains(chave / 100000)) << chave;
    }
    f.close();
}

TEST_F(SolicitacaoTelaTest, ARequestOfASalesOrderKeepsItsCompanySellerAndCustomer)
{
    solicitacao(5, "AB", "7");
    itemSC(51, 5, 1, 1);
    TfrmSolicitacaoCompras f;
    f.show();
    f.LocalizarEditarRegistro(5);
    ASSERT_EQ(f.dmSC->qrySolicitacoes->field(QStringLiteral("codSolicitacaoCompras")).asInt(), 5);
    const struct {
        TLookupCombo* combo;
        const char* aviso;
    } casos[] = {
        {f.cmbEmpresa, "Não é possível alterar a empresa desta solicitação pois ela possui vínculo com pedido de venda."},
        {f.cmbVendedor, "Não é possível alterar o vendedor desta solicitação pois ela possui vínculo com pedido de venda."},
        {f.cmbCliente, "Não é possível alterar o cliente desta solicitação pois ela possui vínculo com pedido de venda."},
    };
    for (const auto& c : casos) {
        mensagens.clear();
        const QVariant antes = c.combo->valor();
        c.combo->setFocus();
        // One key is enough, because the refusal must come before the value moves or the request
        // enters edit mode.
        QTest::keyClick(c.combo, Qt::Key_Down);
        ASSERT_FALSE(avisos().isEmpty());
        EXPECT_TRUE(avisos().first().startsWith(QString::fromUtf8(c.aviso))) << avisos().first().toStdString();
        EXPECT_EQ(c.combo->valor(), antes);
        EXPECT_FALSE(f.dmSC->qrySolicitacoes->editing());
    }
    // a new item is refused right after the row is added
    mensagens.clear();
    clica(&f, "navDetalhe", TDBNavegador::nbInsert);
    EXPECT_EQ(avisos(), QStringList{"Solicitações de Compra vinculadas com pedido de venda não permitem alterações."});
    // The refused row must not stay behind in insert mode, where a later save could store it.
    EXPECT_FALSE(f.dmSC->qryItensSC->editing());
    // the fields changed in code are refused at the save
    mensagens.clear();
    Query& q = *f.dmSC->qrySolicitacoes;
    // Changing the field in code goes around the combo, so the save itself has to refuse it by
    // throwing Abort, and company 10 stays in the database.
    q.edit();
    q.field(QStringLiteral("CODEMP")).setValue(20);
    EXPECT_THROW(q.post(), Abort);
    EXPECT_EQ(inteiro("SELECT CODEMP FROM TABESTSOLICITACAOCOMPRAS WHERE codSolicitacaoCompras = 5"), 10);
    // The refused save leaves the edit pending, so it is dropped before the form closes.
    q.cancel();
    f.close();
}

} // namespace

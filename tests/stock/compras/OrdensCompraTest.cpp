// Purchase orders: the lock table (and the locks by keyboard on the screen), typed numbers and the
// terminals' ranges, the request item an order item gives back when it is deleted, the invoice launch
// checks and the contact dialog.

#include "ComprasFixture.h"

#include "FOrdensCompra.h"
#include "Query.h"
#include "fInfoContatoFor.h"
#include "uOrdensCompra.h"
#include "EditoresPadrao.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// Tests the purchase-order rules at two levels. RecusaOC is called directly over a table of order
// states, while the other tests drive a real TfrmOrdensCompra with keys and clicks and then read
// the dataset state, the database rows and the messages shown. SetUp seeds four orders in
// different lock states, and abre() gives a form placed on one of them. Messages and queued
// answers are shared through the fixture's mensagens, so they are cleared or queued before the
// action being tested.
const QString kFinalizada = QStringLiteral("Ordens de Compra finalizadas não permitem alterações.");
const QString kItensNF = QStringLiteral("Ordens de Compra vinculadas com Nota Fiscal não permitem alterações.\rPara "
                                        "realizar alterações é necessário cancelar a Nota Fiscal.");
const QString kItensPedido = QStringLiteral("Ordens de Compra vinculadas com Pedido de Venda não permitem alterações.");

// Fixes which lock wins when several apply. A finished status comes first: "CA" with all three
// flags set still gives F in every column. Then the invoice beats the request and the sales order
// on items, so the last row ends in NNNN, while the customer column stays S because the invoice
// does not lock that field.
TEST(RecusaOC, LockTableOfStatesAndOperations)
{
    using O = TOperacaoOC;
    // F: finished message, N: invoice, S: request, P: sales order, -: allowed; the columns follow
    // the operations in the order below
    const O operacoes[] = {O::EditarCabecalho, O::AlterarFornecedor, O::AlterarEmpresa, O::AlterarCliente,
                           O::IncluirItem,     O::EditarItem,        O::ExcluirItem,    O::AlterarModeloItem};
    // In esperado, character n is the result for operacoes[n]. For example "-NN-NNNN" means an
    // invoiced order still accepts header and customer changes, but refuses supplier, company and
    // every item operation. Adding an operation to the array needs one more character in each row.
    const struct {
        TSituacaoOC situacao;
        // Tells whether the item being changed serves a request item itself, apart from the order
        // serving a request. It decides only the last column here: with the same order state, true
        // gives "--SS---S" and false gives "--SS----".
        bool itemServeSC;
        const char* esperado;
    } casos[] = {
        {{"AT"}, false, "--------"},
        {{"EV"}, false, "--------"},
        {{"RC"}, false, "FFFFFFFF"},
        {{"CA", true, true, true}, true, "FFFFFFFF"},
        {{"AT", true}, false, "-NN-NNNN"},
        {{"AT", false, true}, true, "--SS---S"},
        {{"AT", false, true}, false, "--SS----"},
        {{"AT", false, true, true}, false, "--SSP-P-"},
        {{"AT", true, true, true}, true, "-NNSNNNN"},
    };
    for (const auto& c : casos) {
        // Each answer is reduced to one letter, so a mismatch prints the whole row of operations
        // at once. A text that none of the branches knows becomes '?', which no expected row
        // contains.
        QString obtido;
        for (O op : operacoes) {
            const QString r = RecusaOC(c.situacao, op, c.itemServeSC);
            if (r.isEmpty())
                obtido += '-';
            else if (r == kFinalizada)
                obtido += 'F';
            else if (r == kItensNF || r.contains("Nota Fiscal"))
                obtido += 'N';
            else if (r == kItensPedido)
                obtido += 'P';
            else if (r.contains("solicitação de compra"))
                obtido += 'S';
            else
                obtido += '?';
        }
        EXPECT_EQ(obtido, QLatin1String(c.esperado))
            << c.situacao.Status.toStdString() << c.situacao.Faturada << c.situacao.ServeSC << c.situacao.ServePedido;
    }
}

class OrdensTest : public ComprasTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function, so it must be checked
        // here before rows are written to a database that may not be ready.
        ComprasTest::SetUp();
        if (HasFatalFailure())
            return;
        // order 10 free; 20 received; 30 invoiced; 40 serving request 4 of sales order 7
        ordem(10);
        // The arguments are the item, its order, the model and the version; an optional last one
        // names the request item it serves.
        itemOC(11, 10, 1, 1);
        ordem(20, "RC");
        itemOC(21, 20, 1, 1);
        ordem(30);
        itemOC(31, 30, 1, 1);
        // Order 30 is created with the same default status as order 10, so this invoice is the
        // only thing that locks it.
        notaFiscal(1, 30, "PE");
        solicitacao(4, "FI", "7");
        // The link is stored at both levels: order 40 names request 4, and order item 42 names
        // request item 41. The request is already "FI" and its item "OC", the state a linked order
        // leaves behind, which the deletion test later expects to be undone.
        itemSC(41, 4, 1, 1, "OC");
        ordem(40, "AT", "4");
        itemOC(42, 40, 1, 1, "41");
    }
    std::unique_ptr<TfrmOrdensCompra> abre(int oc)
    {
        auto f = std::make_unique<TfrmOrdensCompra>();
        f->show();
        f->LocalizarEditarRegistro(oc);
        // Has to be EXPECT: the fatal ASSERT macros can only be used in functions that return
        // void.
        EXPECT_EQ(f->dmOC->qryOC->field(QStringLiteral("codOrdemCompra")).asInt(), oc);
        return f;
    }
};

// Uses one editor for each kind of lock and checks that a refused key leaves both the shown value
// and the dataset untouched.
TEST_F(OrdensTest, LockedFieldsHoldForTheKeyboard)
{
    const struct {
        int oc;
        const char* editor;
        const char* aviso; // nullptr: the key changes the field
    } casos[] = {
        {10, "cmbFornecedor", nullptr},
        {30, "cmbFornecedor", "Não é possível alterar o fornecedor desta ordem de compra pois ela está vinculada com "
                              "uma Nota Fiscal."},
        {30, "cmbEmpresaFaturamento", "Não é possível alterar a empresa desta ordem de compra pois ela está vinculada "
                                      "com uma Nota Fiscal."},
        {40, "cmbCliente", "Não é possível alterar o cliente desta ordem de compra pois ela está vinculada com uma "
                           "solicitação de compra."},
        {20, "cmbCondPgto", "Ordens de Compra finalizadas não permitem alterações."},
    };
    // The second supplier and the second payment term give the combos another row to move to; with
    // a single row a key could change nothing, even in a free field.
    exec("INSERT INTO TABESTFORNECEDORES (codfornecedor, razaoSocial, nomeFantasia, CNPJ, inscriEstadual, logradouro, "
         "CODCIDADE) VALUES (2, 'OUTRO LTDA', 'OUTRO', '2', '2', 'RUA', 1)");
    exec("INSERT INTO TABESTCONDICOESPAGAMENTO (codCondicaoPgto, descricaoCondPgto) VALUES (2, '60 DIAS')");
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.editor) + " of " + std::to_string(c.oc));
        auto f = abre(c.oc);
        auto* combo = f->findChild<TLookupCombo*>(c.editor);
        ASSERT_NE(combo, nullptr);
        const QVariant antes = combo->valor();
        mensagens.clear();
        combo->setFocus();
        // Three keys are sent so that the starting row does not matter: in a list of two or more
        // rows, End leaves the first row and Home leaves the last.
        QTest::keyClick(combo, Qt::Key_End);
        QTest::keyClick(combo, Qt::Key_Home);
        QTest::keyClick(combo, Qt::Key_Down);
        if (c.aviso) {
            // Several keys may each raise the refusal, so only the first message is compared. The
            // list must be checked for being empty beforehand, since first() needs an element.
            ASSERT_FALSE(avisos().isEmpty());
            EXPECT_TRUE(avisos().first().startsWith(QString::fromUtf8(c.aviso))) << avisos().first().toStdString();
            EXPECT_EQ(combo->valor(), antes);
            // Restoring the old value would not be enough: the refusal must also keep the order
            // out of edit mode, or a later save could write it.
            EXPECT_FALSE(f->dmOC->qryOC->editing());
        } else {
            EXPECT_TRUE(avisos().isEmpty()) << avisos().join('|').toStdString();
            EXPECT_TRUE(f->dmOC->qryOC->editing()) << "a free field takes the key";
            // Drops the pending change so that the form closes without an open edit.
            f->dmOC->qryOC->cancel();
        }
        f->close();
    }
}

// Order 40 is the telling case: a link to a request and a sales order blocks adding and deleting
// items, but editing the rows stays possible, so its dataset is not read-only.
TEST_F(OrdensTest, ItemsOfFinishedOrInvoicedOrdersAreReadOnly)
{
    const struct {
        int oc;
        bool somenteLeitura;
    } casos[] = {{10, false}, {20, true}, {30, true}, {40, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.oc);
        auto f = abre(c.oc);
        Query& itens = *f->dmOC->qryItensOC;
        ASSERT_FALSE(itens.isEmpty());
        EXPECT_EQ(itens.readOnly(), c.somenteLeitura);
        // typing into the cost cell
        const int coluna = [&] {
            for (int i = 0; i < f->grdDetalhe->model()->columnCount(); ++i)
                if (f->grdDetalhe->model()->headerData(i, Qt::Horizontal).toString() == "Custo")
                    return i;
            return -1;
        }();
        ASSERT_GE(coluna, 0);
        f->grdDetalhe->setFocus();
        f->grdDetalhe->setCurrentIndex(f->grdDetalhe->model()->index(0, coluna));
        QTest::keyClick(f->grdDetalhe, Qt::Key_F2);
        // F2 moves the focus to the cell editor when one opens. On a locked grid none should, and
        // the digit then goes to whatever has the focus.
        QWidget* editor = QApplication::focusWidget() ? QApplication::focusWidget() : f->grdDetalhe;
        QTest::keyClicks(editor, "5");
        if (c.somenteLeitura)
            EXPECT_EQ(itens.state(), DatasetState::Browse);
        if (itens.editing())
            itens.cancel();
        f->close();
    }
}

// A terminal owns a block of 100000 numbers, found by integer division: 200001 / 100000 = 2 and
// 100050 / 100000 = 1 belong to terminals 2 and 1 and are refused, while 5000 / 100000 = 0 belongs
// to neither and is saved.
TEST_F(OrdensTest, ATypedNumberInsideATerminalsRangeIsRefused)
{
    moduloOffline();
    const struct {
        const char* numero;
        bool grava;
    } casos[] = {{"200001", false}, {"100050", false}, {"5000", true}};
    auto f = abre(10);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        mensagens.clear();
        clica(f.get(), "cxDBNavigator4", TDBNavegador::nbInsert);
        Query& q = *f->dmOC->qryOC;
        ASSERT_EQ(q.state(), DatasetState::Insert);
        EXPECT_FALSE(f->edtNumeroOC->isReadOnly());
        f->edtNumeroOC->setFocus();
        QTest::keyClicks(f->edtNumeroOC, c.numero);
        // The other fields are filled straight into the dataset, so that the typed number is the
        // only reason left for a refusal.
        q.field(QStringLiteral("codfornecedor")).setValue(1);
        q.field(QStringLiteral("codcli")).setValue(1);
        clica(f.get(), "cxDBNavigator4", TDBNavegador::nbPost);
        const bool gravado = inteiro(QStringLiteral("SELECT COUNT(*) FROM TABESTORDENSCOMPRA WHERE codOrdemCompra = %1")
                                         .arg(QLatin1String(c.numero)));
        EXPECT_EQ(gravado, c.grava);
        EXPECT_EQ(avisos().isEmpty(), c.grava) << avisos().join('|').toStdString();
        // A refused save leaves the row in insert mode; it is cancelled so that the next pass can
        // start a new one.
        if (q.editing())
            q.cancel();
    }
    // a number left empty is drawn outside every range
    clica(f.get(), "cxDBNavigator4", TDBNavegador::nbInsert);
    Query& q = *f->dmOC->qryOC;
    q.field(QStringLiteral("codfornecedor")).setValue(1);
    q.field(QStringLiteral("codcli")).setValue(1);
    clica(f.get(), "cxDBNavigator4", TDBNavegador::nbPost);
    const qint64 maior = scalar("SELECT MAX(codOrdemCompra) FROM TABESTORDENSCOMPRA").toLongLong();
    // 5000 was stored by the last pass of the loop, so a larger maximum shows that this save drew
    // and stored a number of its own. A value such as 5001 passes the range check below, because
    // 5001 / 100000 = 0.
    EXPECT_GT(maior, 5000);
    EXPECT_FALSE(QList<qint64>({1, 2}).contains(maior / 100000)) << maior;
    f->close();
}

TEST_F(OrdensTest, DeletingAnItemThatServesARequestItemReopensIt)
{
    // The seeded request belongs to sales order 7, which would block the deletion. Clearing that
    // link leaves only the request link, the case in which an item may be deleted and its request
    // item goes from "OC" back to "AB", and the request from "FI" to "AB".
    exec("UPDATE TABESTSOLICITACAOCOMPRAS SET codpedido = NULL WHERE codSolicitacaoCompras = 4");
    auto f = abre(40);
    Query& itens = *f->dmOC->qryItensOC;
    ASSERT_TRUE(itens.locate(QStringLiteral("coditensOC"), 42));
    mensagens.answer(true);
    clica(f.get(), "navDetalhe", TDBNavegador::nbDelete);
    EXPECT_EQ(inteiro("SELECT COUNT(*) FROM TABESTITENSORDEMCOMPRA WHERE coditensOC = 42"), 0)
        << avisos().join('|').toStdString();
    EXPECT_EQ(texto("SELECT status FROM TABESTITENSSOLICITACAOCOMPRAS WHERE coditenSolicitacaoCompras = 41"), "AB");
    EXPECT_EQ(texto("SELECT status FROM TABESTSOLICITACAOCOMPRAS WHERE codSolicitacaoCompras = 4"), "AB");
    f->close();

    // an order of a sales order keeps its items
    exec("UPDATE TABESTSOLICITACAOCOMPRAS SET codpedido = 7 WHERE codSolicitacaoCompras = 4");
    // Item 42 was deleted above, so the order needs a new item that serves the same request item.
    itemOC(43, 40, 1, 1, "41");
    auto g = abre(40);
    mensagens.clear();
    // The confirmation is answered yes in advance, so only the sales-order lock can keep the item.
    mensagens.answer(true);
    ASSERT_TRUE(g->dmOC->qryItensOC->locate(QStringLiteral("coditensOC"), 43));
    clica(g.get(), "navDetalhe", TDBNavegador::nbDelete);
    EXPECT_EQ(inteiro("SELECT COUNT(*) FROM TABESTITENSORDEMCOMPRA WHERE coditensOC = 43"), 1);
    EXPECT_TRUE(avisos().contains(kItensPedido)) << avisos().join('|').toStdString();
    g->close();
}

// The cases follow the order of the checks: the right, then the items, then the payment term.
// Order 10 appears twice, with only the right changed, which shows that nothing else held it back.
TEST_F(OrdensTest, TheInvoiceIsLaunchedOnlyWithTheRightAndACompleteOrder)
{
    // Order 40 has an item, so it passes the item check and reaches the one for the payment term.
    exec("UPDATE TABESTORDENSCOMPRA SET codCondicaoPgto = NULL WHERE codOrdemCompra = 40");
    ordem(50);
    const struct {
        int oc;
        bool direito;
        const char* aviso;
    } casos[] = {
        {10, false, "Você não possui direito de acesso à esse recurso"},
        {50, true, "Ordem de compra não possui itens. Impossível lançar nota fiscal de entrada."},
        {40, true, "Não foi definida uma condição de pagamento. Impossível lançar nota fiscal de entrada"},
        {10, true, nullptr},
    };
    int aberta = 0;
    // The launcher is set on the class and not on a form, so it outlives each form here. The
    // lambda refers to a local variable, which is why the test puts an empty launcher back at the
    // end.
    TfrmOrdensCompra::DefineAbreEntradaNF([&aberta](QWidget*, int oc) { aberta = oc; });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.oc);
        auto f = abre(c.oc);
        f->setHabilitaEntradaNF(c.direito);
        mensagens.clear();
        aberta = 0;
        // The button stays enabled even without the right; the refusal comes from the click.
        ASSERT_TRUE(f->btnAbrirNF->isEnabled());
        QTest::mouseClick(f->btnAbrirNF, Qt::LeftButton);
        if (c.aviso) {
            EXPECT_EQ(avisos(), QStringList{QString::fromUtf8(c.aviso)});
            EXPECT_EQ(aberta, 0);
        } else {
            EXPECT_TRUE(avisos().isEmpty()) << avisos().join('|').toStdString();
            EXPECT_EQ(aberta, c.oc);
        }
        f->close();
    }
    TfrmOrdensCompra::DefineAbreEntradaNF({});
}

TEST_F(OrdensTest, TheContactDialogShowsTheOrdersContact)
{
    auto f = abre(10);
    bool mostrado = false;
    // The handler is registered before the click because a modal dialog holds the click until it
    // closes, so the handler must also press the close button.
    quandoModal<TfrmInfoContatoFor>([&mostrado](TfrmInfoContatoFor* d) {
        mostrado = true;
        EXPECT_EQ(d->lblNome->text(), "JOANA");
        EXPECT_EQ(d->lblFone->text(), "5433330000");
        EXPECT_EQ(d->lblEmail->text(), "joana@fornecedor.br");
        QTest::mouseClick(d->btnFechar, Qt::LeftButton);
    });
    QTest::mouseClick(f->btnInfoContato, Qt::LeftButton);
    // Without this flag the expectations inside the handler would pass unnoticed if the dialog
    // never opened.
    EXPECT_TRUE(mostrado);

    exec("UPDATE TABESTORDENSCOMPRA SET codContatoFornec = NULL WHERE codOrdemCompra = 10");
    // The contact was cleared directly in the database, so the open dataset must read the row
    // again before the click.
    f->dmOC->qryOC->refresh();
    mensagens.clear();
    QTest::mouseClick(f->btnInfoContato, Qt::LeftButton);
    EXPECT_EQ(avisos(), QStringList{"Não há um contato definido a essa Ordem de Compra."});
    f->close();
}

} // namespace

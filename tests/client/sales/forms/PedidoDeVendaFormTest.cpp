// The sales-order screen driven through its widgets, from a new order to a closed sale.

#include "client/sales/data/PedidoVendaFixture.h"

#include "EditoresPadrao.h"
#include "PedidoDeVenda.h"
#include "Query.h"
#include "dmConsGerais.h"
#include "fLocalizaEquipPedido.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Opens the real order screen on the test database and works it through its buttons, combos and
// grid, checking both widget state and stored rows. Questions are answered from a queue filled
// before the click, while true modal windows go through comModal. The screen relies on global
// module pointers, so the fixture sets them up before opening it and takes them down after it is
// gone.
class PedidoDeVendaFormTest : public PedidoTest {
protected:
    void SetUp() override
    {
        PedidoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, CONCLUIDO, PADRAO) VALUES "
             "(40, 'Em análise documental', 'P', 'N', 'S')");
        consultas = std::make_unique<TdmConsultasGerais>(nullptr, conexoes->MyConnection1());
        // The code under test reaches this module through a global pointer; the fixture keeps the
        // ownership.
        dmConsultasGerais = consultas.get();
    }
    void TearDown() override
    {
        // The screen may have deleted itself already. The QPointer is then null and deleting null
        // does nothing. This comes first because the screen uses the modules released below.
        delete form.data();
        dmConsultasGerais = nullptr;
        consultas.reset();
        PedidoTest::TearDown();
    }
    void abre(int pedido = 0)
    {
        // Zero opens the screen without loading an order.
        form = TFrmPedidoDeVenda::Abre(nullptr, pedido);
        ASSERT_TRUE(form);
    }
    static void escolhe(TLookupCombo* combo, const QVariant& chave)
    {
        // Looks up the entry by its key, not its text. A missing key gives -1 and fails here,
        // where the message names the combo.
        const int i = combo->findData(chave);
        ASSERT_GE(i, 0) << combo->objectName().toStdString() << " " << chave.toString().toStdString();
        combo->setCurrentIndex(i);
    }
    // Clicks the button while a modal window of type T is answered by `resposta`.
    template <typename T>
    void comModal(QPushButton* botao, std::function<void(T*)> resposta)
    {
        bool visto = false;
        // click() does not return while the modal window is open, so the answer is scheduled
        // beforehand and runs inside that window's event loop. The locals captured by reference
        // are still alive then.
        QTimer::singleShot(0, [&] {
            // The cast gives null when no modal window is active or it is of another type, and the
            // check after the click then fails.
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            visto = d != nullptr;
            if (d)
                resposta(d);
        });
        botao->click();
        EXPECT_TRUE(visto);
    }
    QStringList textos() const
    {
        QStringList t;
        for (const Mensagem& m : mensagens.records())
            t << m.texto;
        return t;
    }

    std::unique_ptr<TdmConsultasGerais> consultas;
    // Becomes null when the screen is destroyed, which lets tests and TearDown see that it closed
    // itself.
    QPointer<TFrmPedidoDeVenda> form;
};

TEST_F(PedidoDeVendaFormTest, ANewOrderThroughTheWidgetsToAClosedSale)
{
    abre();
    EXPECT_EQ(form->windowTitle(), "Pedido de Venda");
    // With no order loaded, inserting one is the only one of these four actions on offer.
    EXPECT_TRUE(form->btnInserirPedido->isEnabled());
    EXPECT_FALSE(form->btnAlterarPedido->isEnabled());
    EXPECT_FALSE(form->btnGerarProtocolo->isEnabled());
    EXPECT_FALSE(form->btnInserirItem->isEnabled());

    form->btnInserirPedido->click();
    EXPECT_TRUE(form->btnGravarPedido->isEnabled());
    EXPECT_FALSE(form->btnInserirPedido->isEnabled());
    ASSERT_TRUE(form->cmbCliente->isEnabled());
    escolhe(form->cmbVendedor, 1);
    escolhe(form->cmbCliente, 100);
    // Queued before the click, because the question is asked while the click is being handled.
    mensagens.answer(true); // the customer's address
    form->btnEndCliente->click();
    EXPECT_EQ(form->edtEndEntrega->text(), "Rua A");
    EXPECT_EQ(form->edtBairro->text(), "Centro");
    escolhe(form->cmbCondPgto, QStringLiteral("V"));
    form->edtPrazoEntrega->setText(QStringLiteral("30 dias"));
    form->btnGravarPedido->click();
    // A refused save leaves the dataset in edit mode, so the collected messages are printed to
    // show why.
    ASSERT_FALSE(form->Dados()->qryPedido->editing()) << textos().join(" | ").toStdString();
    const int n = form->edtCodPedido->text().toInt();
    ASSERT_GT(n, 0);
    // CONCAT_WS skips NULL values, so a column that was not saved makes the text shorter and the
    // comparison fails.
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT_WS(' ', CODCLI, CODVENDEDOR, ENDENTREGA, BAIRRO, CONDPGTO, "
                                   "PRAZOENTREGA, STATUS, CODEMP) FROM TABPEDIDOVENDA WHERE CODPEDIDO = %1")
                        .arg(n)),
              "100 1 Rua A Centro V 30 dias A 10");
    EXPECT_TRUE(form->btnInserirItem->isEnabled());
    EXPECT_TRUE(form->btnGerarProtocolo->isEnabled());

    // an item from the customer's open interest, with its first version
    comModal<TfrmLocalizaEquipPedido>(form->btnInserirItem, [](TfrmLocalizaEquipPedido* d) {
        ASSERT_TRUE(d->btnSelecionar->isEnabled());
        d->btnSelecionar->click();
    });
    // Choosing the equipment only starts the new item; it is written when btnGravarItem is
    // clicked. Until then the sale cannot be closed.
    ASSERT_EQ(form->Dados()->qryItem->state(), corvane::db::DatasetState::Insert) << textos().join(" | ").toStdString();
    EXPECT_TRUE(form->btnGravarItem->isEnabled());
    EXPECT_FALSE(form->btnGerarProtocolo->isEnabled());
    form->btnGravarItem->click();
    ASSERT_FALSE(form->Dados()->qryItem->editing()) << textos().join(" | ").toStdString();
    EXPECT_EQ(form->grdItens->model()->rowCount(), 1);
    EXPECT_EQ(form->grdItens->model()->index(0, 1).data().toString(), "CAB");
    // The same amount appears in Brazilian format on screen and as 150000.50 in the table.
    EXPECT_EQ(form->lblTotalItens->text(), "Total: R$ 150.000,50");
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT_WS(' ', CODINTERESSE, CODMODVERSAO, VALOR) FROM TABPEDIDOVENDAITEM "
                                   "WHERE CODPEDIDO = %1").arg(n)),
              "500 1 150000.50");

    // the series cell is not typed into
    form->grdItens->setCurrentIndex(form->grdItens->model()->index(0, 1));
    mensagens.clear();
    QTest::keyClick(form->grdItens, Qt::Key_X);
    // Comparing the whole list also proves that the key press gave one message and no other.
    EXPECT_EQ(textos(), QStringList{"Para alterar a Série/Versão utilize o botão de localizar."});

    // closing the sale
    mensagens.clear();
    mensagens.answer(true);
    form->btnGerarProtocolo->click();
    const int protocolo = scalar("SELECT CODPROTOCOLO FROM TABPROTOCOLOS").toInt();
    ASSERT_GT(protocolo, 0) << textos().join(" | ").toStdString();
    // Only the last message is compared, since the confirmation may be recorded before it.
    EXPECT_EQ(textos().last(), QStringLiteral("Protocolo de pedido de venda gerado com sucesso. Número: %1").arg(protocolo));
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT_WS(' ', STATUS, CODPROTOCOLO) FROM TABPEDIDOVENDA WHERE CODPEDIDO = %1")
                        .arg(n)),
              QStringLiteral("N %1").arg(protocolo));
    EXPECT_EQ(form->edtProtocolo->text(), QString::number(protocolo));
    // Closing moves the order from A to N, which the screen shows as under analysis. Items are
    // then locked, while the order itself can still be altered.
    EXPECT_EQ(form->lblStatus->text(), "Status: Em análise");
    EXPECT_FALSE(form->btnGerarProtocolo->isEnabled());
    EXPECT_FALSE(form->btnInserirItem->isEnabled());
    EXPECT_FALSE(form->btnExcluiItem->isEnabled());
    EXPECT_TRUE(form->btnAlterarPedido->isEnabled());
}

TEST_F(PedidoDeVendaFormTest, ACancelledOrderShowsTheReversalAndClosingAnEmptyOrderOffersItsCancellation)
{
    const int n = pedidoComItem(QStringLiteral("V"));
    abre(n);
    EXPECT_EQ(form->edtCodPedido->text(), QString::number(n));
    EXPECT_EQ(form->btnExcluirPedido->text(), "Cancelar Pedido");
    EXPECT_FALSE(form->lblCancelado->isVisible());
    mensagens.answer(true);
    // Loads the order afresh before the click; the answer queued above is for the cancellation
    // question.
    form->Dados()->CarregaPedidoVenda(n, false);
    form->btnExcluirPedido->click();
    // Cancelling sets a flag and keeps the row, which is why the same button can then offer the
    // reversal.
    EXPECT_EQ(texto(QStringLiteral("SELECT CANCELADO FROM TABPEDIDOVENDA WHERE CODPEDIDO = %1").arg(n)), "S");
    EXPECT_EQ(form->btnExcluirPedido->text(), "Estornar Cancelamento");
    EXPECT_TRUE(form->btnExcluirPedido->isEnabled());
    EXPECT_TRUE(form->lblCancelado->isVisible());
    EXPECT_FALSE(form->lblStatus->isVisible());
    EXPECT_FALSE(form->grdItens->isEnabled());
    EXPECT_FALSE(form->btnAlterarPedido->isEnabled());
    EXPECT_TRUE(form->btnInserirPedido->isEnabled());

    // an order without items: refusing keeps the screen open, accepting cancels it
    const int vazio = dm->NovoPedido(101, 2, QStringLiteral("V"), QString());
    ASSERT_GT(vazio, 0);
    form->Dados()->CarregaPedidoVenda(vazio, false);
    // The order was loaded through the module and not through a button, so the widgets are brought
    // in line explicitly.
    form->HabilitaComponentes();
    mensagens.clear();
    mensagens.answer(false);
    // Refusing makes the screen reject the close event, so close() returns false.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(textos(), QStringList{"Este pedido não possui itens, então será Cancelado.\rDeseja continuar?"});
    // The screen is used again below, so the test must stop here if it has been destroyed.
    ASSERT_TRUE(form);
    // Accepting takes two answers, where the refusal above took one.
    mensagens.answer(true);
    mensagens.answer(true);
    EXPECT_TRUE(form->close());
    // Deletion is only posted on close, and no event loop runs in the test, so the pending delete
    // has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    // Destroying the screen must also clear the global pointers, or later code would reach freed
    // objects.
    EXPECT_EQ(FrmPedidoDeVenda, nullptr);
    EXPECT_EQ(dmPedidoVenda, nullptr);
    EXPECT_EQ(texto(QStringLiteral("SELECT CANCELADO FROM TABPEDIDOVENDA WHERE CODPEDIDO = %1").arg(vazio)), "S");
}

} // namespace

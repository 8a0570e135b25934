// The screens around the sales order, driven on real widgets: the order query, the version,
// interest and item pickers, and the stock queries.

#include "client/sales/data/PedidoVendaFixture.h"

#include "TelasPedidoVenda.h"
#include "dmConsGerais.h"
#include "fConsultaEstoque.h"
#include "fConsultaPedidoVenda.h"
#include "fLocalizaEquipPedido.h"
#include "fSelecionaItemPedido.h"
#include "fSelecionarVersao.h"
#include "EditoresPadrao.h"
#include "Query.h"
#include "foundation/report/PdfText.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts the global query data module in place for the screens, on top of the database, connection
// and order module that PedidoTest prepares.
class TelasPedidoTest : public PedidoTest {
protected:
    void SetUp() override
    {
        PedidoTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // next line would use a connection that may not exist.
        if (HasFatalFailure())
            return;
        consultas = std::make_unique<TdmConsultasGerais>(nullptr, conexoes->MyConnection1());
        // The global only borrows the module; consultas owns it.
        dmConsultasGerais = consultas.get();
    }
    void TearDown() override
    {
        // The order query window goes first, while the module and the connection still exist.
        // Deleting a null pointer does nothing, so tests that never open the window pass through
        // here too.
        delete frmConsultaPedidoVenda;
        // Cleared before the owner destroys the module, so the global never points at a dead
        // object.
        dmConsultasGerais = nullptr;
        consultas.reset();
        PedidoTest::TearDown();
    }
    // Reads one column as the text the grid displays, from the first row to the last, so one
    // comparison with a list checks the number of rows, their order and their formatting.
    static QStringList coluna(const QTableView* g, int c)
    {
        QStringList r;
        for (int i = 0; i < g->model()->rowCount(); ++i)
            r << g->model()->index(i, c).data().toString();
        return r;
    }
    std::unique_ptr<TdmConsultasGerais> consultas;
};

TEST_F(TelasPedidoTest, TheOrderQueryShowsACustomersOpenOrdersWithTheFooterAndPrintsThem)
{
    const int aberto = pedidoComItem();
    // The second order needs an interest of its own. Closing it by SQL before the window exists
    // leaves one open order for customer 100.
    interesse(501, 100, "1000.00");
    const int fechado = pedidoComItem(QStringLiteral("V"), 501);
    exec(QStringLiteral("UPDATE TABPEDIDOVENDA SET STATUS = 'F' WHERE CODPEDIDO = %1").arg(fechado));
    auto* frm = new TfrmConsultaPedidoVenda;
    // Printing is off until a load brings orders; the same button is checked again after the load.
    EXPECT_FALSE(frm->btnImprimir->isEnabled());
    frm->CarregaPedidosAbertosCliente(100);
    EXPECT_EQ(frm->lblSituacao->text(), "Abertos");
    EXPECT_EQ(coluna(frm->grdPedidos, 0), QStringList{QString::number(aberto)});
    EXPECT_EQ(coluna(frm->grdPedidos, 8), QStringList{"R$ 150.000,50"});
    // The footer counts and sums only the listed orders, so the closed one adds nothing to 1 and
    // 150.000,50.
    EXPECT_EQ(frm->lblTotal->text(), "Total de registros: 1    R$ 150.000,50");
    EXPECT_EQ(coluna(frm->grdItens, 1), QStringList{"VT 6150"});
    EXPECT_TRUE(frm->btnImprimir->isEnabled());
    EXPECT_FALSE(frm->actAbrirPedido->isEnabled());

    QTemporaryDir dir;
    const QString pdf = dir.filePath("consulta.pdf");
    // Prints with the filter the window holds at this moment, into a file of the test's own, whose
    // text is then read back line by line.
    frm->Dados->Imprime(frm->Filtro(), pdf);
    const QString texto = pageLines(pdfPages(pdf).value(0)).join('\n');
    EXPECT_TRUE(texto.contains("Consulta de pedidos de venda")) << texto.toStdString();
    // The expected period is worked out from today, 1800 days to each side, because the window's
    // default dates move with the calendar.
    EXPECT_TRUE(texto.contains(QStringLiteral("Período: %1 a %2")
                                   .arg(QDate::currentDate().addDays(-1800).toString("dd/MM/yyyy"),
                                        QDate::currentDate().addDays(1800).toString("dd/MM/yyyy"))))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("Agro Alfa Alice")) << texto.toStdString();
    // One item takes one printed line, with its cells joined by single spaces.
    EXPECT_TRUE(texto.contains("Valterra VT 6150 2026 Qtde. 1 R$ 150.000,50")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Total de registros: 1")) << texto.toStdString();
}

TEST_F(TelasPedidoTest, TheVersionPickerListsTheActiveVersionsAndADoubleClickChooses)
{
    // Version 2 is inactive and must not be listed. With the fixture's CAB, that leaves two rows,
    // and ARCO (code 3) is the second.
    exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO, ATIVO) VALUES (2, 1, 'ROPS', 0), "
         "(3, 1, 'ARCO', 1)");
    TfrmSelecionarVersao frm(nullptr, conexoes->MyConnection1());
    frm.SetCodModelo(1);
    EXPECT_EQ(frm.lblEquipamento->text(), "Equipamento: VT 6150");
    ASSERT_EQ(frm.lstVersoes->count(), 2);
    EXPECT_EQ(frm.lstVersoes->item(0)->text(), "CAB\nDetalhes da versão: Cabine");
    // Emitting the signal by hand does not move the selection as a real double click would, so the
    // row is made current first.
    frm.lstVersoes->setCurrentRow(1);
    emit frm.lstVersoes->itemDoubleClicked(frm.lstVersoes->item(1));
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(frm.VersaoSelecionada()->CodModVersao, 3);
    // The same dialog can be loaded again. Model 99 has no versions, so nothing can be selected
    // and the earlier choice of version 3 must not survive.
    frm.SetCodModelo(99);
    EXPECT_FALSE(frm.btnSelecionar->isEnabled());
    EXPECT_FALSE(frm.VersaoSelecionada());
}

TEST_F(TelasPedidoTest, TheItemPickerOffersOpenItemsAndEndsOnlyWithOneChecked)
{
    // Gives the order a second item, from interest 501. Interest 500 is then set to 'C', so only
    // the item worth 1.234,50 is still open to pick.
    interesse(501, 100, "1000.00");
    const int n = pedidoComItem();
    dm->NovoItemPedido(n, 501, 1, 2026, dinheiro("1234.50"));
    exec("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'C' WHERE CODIGO = 500");
    dm->CarregaPedidoVenda(n, false);
    // Parks the cursor on the second item before the picker walks the query; finding recNo 2
    // afterwards shows that the position was restored.
    dm->qryItem->last();
    TfrmSelecionaItemPedido frm;
    // The caller names the columns to read. The item text puts the brand before the model, the
    // reverse of the argument order.
    frm.CarregaCheckListBox(*dm->qryItem, "CODITEMPEDIDO", "SATATUSNEGOCIACAO", "VALOR", "MODELO", "MARCA");
    EXPECT_EQ(dm->qryItem->recNo(), 2);
    ASSERT_EQ(frm.chkItens->count(), 1);
    EXPECT_EQ(frm.chkItens->item(0)->text(), "Valterra - VT 6150(R$ 1.234,50)");
    EXPECT_FALSE(frm.btnEncerrar->isEnabled());
    EXPECT_FALSE(frm.TodosMarcados());
    // With a single item on offer, one check mark both enables the button and makes all items
    // count as marked.
    frm.chkItens->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(frm.btnEncerrar->isEnabled());
    EXPECT_TRUE(frm.TodosMarcados());
    // The cursor still stands on the second item, so its code is the one the picker must return.
    EXPECT_EQ(frm.ItensMarcados(), QList<int>{dm->qryItem->field("CODITEMPEDIDO").asInt()});
}

TEST_F(TelasPedidoTest, TheInterestPickerSelectsOnlyWhileTheCustomerHasFreeInterests)
{
    {
        // The inner scope destroys this picker before the order is created, and the second picker
        // then reads the data afresh.
        TfrmLocalizaEquipPedido frm(nullptr, dm.get(), 100, QStringLiteral("Agro Alfa"));
        EXPECT_EQ(frm.lblCliente->text(), " Cliente: Agro Alfa");
        EXPECT_TRUE(frm.btnSelecionar->isEnabled());
        EXPECT_EQ(frm.InteresseSelecionado(), 500);
        ASSERT_EQ(frm.lstVersoes->count(), 1);
        EXPECT_EQ(frm.lblDetalhes->text(), "Cabine");
        EXPECT_EQ(frm.VersaoSelecionada()->CodModVersao, 1);
        EXPECT_FALSE(frm.btnNovoInteresse->isEnabled()); // no model search in this program yet
    }
    // The order takes interest 500, the customer's only free one, so the next picker has nothing
    // to select and returns no interest.
    pedidoComItem();
    TfrmLocalizaEquipPedido frm(nullptr, dm.get(), 100, QStringLiteral("Agro Alfa"));
    EXPECT_FALSE(frm.btnSelecionar->isEnabled());
    EXPECT_FALSE(frm.InteresseSelecionado());
}

// Stocks one unit of each of two products that differ in brand, model, version and company, so a
// filter on any of these tells them apart.
class EstoqueTelaTest : public TelasPedidoTest {
protected:
    void SetUp() override
    {
        TelasPedidoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (2, 'Outra')");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (2, 2, 'OT 10', 1)");
        exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO) VALUES (5, 2, 'STD')");
        exec("INSERT INTO TabEstGrupoProdutos (codgrupoProduto, descricao) VALUES (1, 'TRATORES')");
        exec("INSERT INTO TabEstTipoIdUnico (codIdentificadorUnico, descricao, tamanho) VALUES (1, 'Chassi', 17)");
        exec("INSERT INTO TABESTPRODUTOS (codproduto, descricao, codgrupoProduto, codmodelo, CODMODVERSAO, "
             "codIdentificadorUnico, codIdentUnica) VALUES (1, 'VT 6150 CAB', 1, 1, 1, 1, 'CH1'), "
             "(2, 'OT 10 STD', 1, 2, 5, 1, 'CH2')");
        exec("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel, reservada) VALUES (1, 10, 1, 0), "
             "(2, 20, 1, 0)");
        // The module was created before these inserts, so its brand and equipment type lookups are
        // read again to include the new rows.
        consultas->QMarcas->refresh();
        consultas->QTipoEquip->refresh();
    }
};

TEST_F(EstoqueTelaTest, WithoutPresetsEveryFilterIsAllAndTheSearchRunsAtOnce)
{
    // The factory returns a plain QWidget, so the test casts it to the real class to reach its
    // controls. QPointer turns null if the window is destroyed.
    QPointer<QWidget> w = CriaConsultaEstoque(nullptr);
    auto* frm = qobject_cast<TfrmConsultaEstoque*>(w.data());
    ASSERT_TRUE(frm);
    frm->show();
    for (QCheckBox* c : {frm->chkTodosTipo, frm->chkTodosMarca, frm->chkTodosModelo, frm->chkTodosVersao})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    // The model list stays disabled while its "all" box is checked.
    EXPECT_FALSE(frm->cmbModelo->isEnabled());
    EXPECT_EQ(coluna(frm->grdEstoque, 3), (QStringList{"OT 10", "VT 6150"}));
    delete frm;
}

TEST_F(EstoqueTelaTest, PresetsFromAnItemSelectTheirValuesAndLeaveTheOthersOnAll)
{
    TfrmConsultaEstoque frm;
    // The presets are plain fields set after construction, so they must be in place before show(),
    // which applies them and runs the search.
    frm.fPreDefinido = true;
    frm.fCodMarca = 1;
    frm.fCodModelo = 1;
    frm.show();
    EXPECT_TRUE(frm.chkTodosTipo->isChecked());
    EXPECT_FALSE(frm.chkTodosMarca->isChecked());
    EXPECT_FALSE(frm.chkTodosModelo->isChecked());
    EXPECT_TRUE(frm.chkTodosVersao->isChecked());
    EXPECT_EQ(frm.cmbModelo->valor().toInt(), 1);
    // Column 0 holds the product code; product 2 belongs to brand 2 and drops out.
    EXPECT_EQ(coluna(frm.grdEstoque, 0), QStringList{"1"});
    EXPECT_EQ(frm.cmbModelo->count(), 1); // models of brand 1 only
}

TEST_F(EstoqueTelaTest, TheOfflineQueryCountsFreeUnits)
{
    // Units 1 and 2 are free and count as 2. Unit 3 is tied to order item 77 and is left out, and
    // unit 4, in company 0, does not appear at all.
    exec("INSERT INTO TABESTESTOQUEOFFLINE (CODESTOFF, CODITEMPEDIDO, IDMODELO, CODMODVERSAO, CODEMP) VALUES "
         "(1, NULL, 1, 1, 10), (2, NULL, 1, 1, 10), (3, 77, 1, 1, 10), (4, NULL, 2, 5, 0)");
    TfrmConsultaEstoqueOffLine frm;
    frm.show();
    EXPECT_EQ(coluna(frm.grdEstoque, 2), QStringList{"VT 6150"});
    EXPECT_EQ(coluna(frm.grdEstoque, 5), QStringList{"2"});
}

TEST_F(TelasPedidoTest, ANewOrderFromAnInterestIsShownInTheOrderQuery)
{
    // Creates the order and opens the query window through the global pointer; TearDown deletes
    // that window.
    const int n = NovoPedidoDeInteresseTela(nullptr, TInteressePedido{500, 100, 1, 1, 2026, dinheiro("150000.50"),
                                                                      QStringLiteral("V"), QString()});
    ASSERT_GT(n, 0);
    ASSERT_TRUE(frmConsultaPedidoVenda);
    EXPECT_TRUE(frmConsultaPedidoVenda->isVisible());
    // The query stands on the new order, and the customer filter is already set to the order's
    // customer.
    EXPECT_EQ(frmConsultaPedidoVenda->Dados->qryPedidos->field("CODPEDIDO").asInt(), n);
    EXPECT_EQ(frmConsultaPedidoVenda->cmbCliente->valor().toInt(), 100);
}

} // namespace

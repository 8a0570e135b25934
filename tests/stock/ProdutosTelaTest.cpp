// The product register on real widgets: a product typed through the edit tab, the identifier
// shown through its type's mask, the version lock of a linked product and the stock tab.

#include "stock/data/ProdutosFixture.h"

#include "DBNavegador.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "FCadProdutos.h"
#include "FuncoesMensagem.h"
#include "Usuario.h"
#include "dmProdutos.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

// Puts the product window on top of the data fixture, which supplies the database, the products
// and the scripted messages. The helpers work the widgets as a user would, and the tests compare
// the screen, the dataset and the stored row.
class ProdutosTelaTest : public ProdutosTest {
protected:
    void SetUp() override
    {
        ProdutosTest::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp, so it has to be
        // checked here. tela then stays null, which delete accepts in TearDown.
        if (HasFatalFailure())
            return;
        tela = new TfrmCadProd;
        tela->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The hook is static and outlives the window. The transfer test stores a lambda there that
        // refers to its local variables, so it must be emptied before another test runs.
        TfrmCadProd::AbreTransferencia = {};
        delete tela;
        ProdutosTest::TearDown();
    }
    // The assertion ends only this helper, not the calling test. Callers therefore check the
    // dataset's state after the click.
    void clica(TDBNavegador::Botao b)
    {
        QToolButton* botao = tela->abas->cxDBNavigator4->botao(b);
        ASSERT_TRUE(botao && botao->isEnabled()) << int(b);
        QTest::mouseClick(botao, Qt::LeftButton);
    }
    static void escolhe(TLookupCombo* combo, const QString& texto)
    {
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        combo->setCurrentIndex(i);
    }
    // The dataset is moved first, so the edit tab opens on the wanted product.
    void abreCadastro(int produto)
    {
        ASSERT_TRUE(tela->qryProdutos->locate("codproduto", produto));
        tela->abas->pgcCadastro->setCurrentWidget(tela->abas->tbsCadastro);
    }
    // The texts come in the order the messages were raised and pile up until mensagens.clear() is
    // called. Tests that compare the whole list clear it between steps.
    QStringList textos() const
    {
        QStringList t;
        for (const Mensagem& m : mensagens.records())
            t << m.texto;
        return t;
    }
    TfrmCadProd* tela = nullptr;
};

TEST_F(ProdutosTelaTest, AProductTypedThroughTheEditTab)
{
    tela->abas->pgcCadastro->setCurrentWidget(tela->abas->tbsCadastro);
    clica(TDBNavegador::nbInsert);
    Query& q = *tela->qryProdutos;
    // Fatal, since everything typed below is meant for the inserted row.
    ASSERT_EQ(q.state(), DatasetState::Insert);
    EXPECT_EQ(q.field("permDefPreco").asString(), "N");
    EXPECT_EQ(q.field("permiteTransferencia").asString(), "N");
    EXPECT_EQ(q.field("controlaEstoque").asString(), "S");
    EXPECT_TRUE(tela->chkControlaEstoque->isChecked());

    // the identifier waits for its type
    tela->edtIdentificador->setFocus();
    // No type has been chosen yet, so the key must bring the warning and leave the field null.
    QTest::keyClicks(tela->edtIdentificador, "Q");
    EXPECT_EQ(textos(), QStringList{"Informe o tipo do identificador antes de continuar!"});
    EXPECT_TRUE(q.field("codIdentUnica").isNull());

    QTest::keyClicks(tela->edtCodInterno, "int-9");
    QTest::keyClicks(tela->edtDescricao, "trator novo");
    escolhe(tela->cmbGrupo, "TRATORES");
    escolhe(tela->cmbTipoIdentificador, "CHASSI");
    // The mask depends on the focus. While the field has it, the text is plain DEF456, and moving
    // on to the cost field turns it into DEF-456.
    tela->edtIdentificador->setFocus();
    QTest::keyClicks(tela->edtIdentificador, "def456");
    EXPECT_EQ(tela->edtIdentificador->text(), "DEF456") << "typed plain while focused";
    tela->edtCusto->setFocus();
    EXPECT_EQ(tela->edtIdentificador->text(), "DEF-456") << "shown on its mask afterwards";
    tela->dmProdutos->AtribuiModelo(2, "VT 7230", "VALTERRA");
    EXPECT_EQ(tela->edtMarca->text(), "VALTERRA");
    escolhe(tela->cmbVersao, "PLAT");
    // The decimal comma is the typed form. 1000,50 plus taxes of 100 gives 1100,50, shown as
    // 1.100,50 on the screen and stored as 1100.50.
    QTest::keyClicks(tela->edtCusto, "1000,50");
    QTest::keyClicks(tela->edtImpostos, "100");
    EXPECT_EQ(tela->edtCustoTotal->text(), "1.100,50");
    clica(TDBNavegador::nbPost);
    EXPECT_EQ(q.state(), DatasetState::Browse) << textos().join("|").toStdString();

    // The search for DEF456 finds the row only if the identifier was stored without its mask. The
    // code and description were typed in lower case and are expected in capitals.
    const QVariantList linha = corvane::db::firstRowText(
        db(), "SELECT codInterno, descricao, codIdentUnica, codmodelo, CODMODVERSAO, custoatualizado, permDefPreco, "
              "controlaEstoque FROM TABESTPRODUTOS WHERE codIdentUnica = 'DEF456'");
    ASSERT_EQ(linha.size(), 8);
    EXPECT_EQ(linha[0].toString(), "INT-9");
    EXPECT_EQ(linha[1].toString(), "TRATOR NOVO");
    EXPECT_EQ(linha[3].toInt(), 2);
    EXPECT_EQ(linha[4].toInt(), 2);
    EXPECT_EQ(linha[5].toString(), "1100.50");
    EXPECT_EQ(linha[6].toString(), "N");
    EXPECT_EQ(linha[7].toString(), "S");

    // a second product with the same identifier is refused by the screen
    mensagens.clear();
    clica(TDBNavegador::nbInsert);
    QTest::keyClicks(tela->edtDescricao, "repetido");
    escolhe(tela->cmbGrupo, "TRATORES");
    escolhe(tela->cmbTipoIdentificador, "CHASSI");
    tela->edtIdentificador->setFocus();
    // Typed just as the first product's identifier is stored, so the two values clash when the row
    // is posted.
    QTest::keyClicks(tela->edtIdentificador, "DEF456");
    tela->dmProdutos->AtribuiModelo(2, "VT 7230", "VALTERRA");
    escolhe(tela->cmbVersao, "PLAT");
    QTest::keyClicks(tela->edtCusto, "10");
    EXPECT_EQ(q.field("descricao").asString(), "REPETIDO") << "No keeps the typed description";
    clica(TDBNavegador::nbPost);
    // The first text is the question raised when the model was assigned over a typed description,
    // the second is the refusal on posting. The order of the list shows that the description was
    // settled before the duplicate was found.
    EXPECT_EQ(textos(), (QStringList{"Deseja atribuir a descrição do produto como a descrição do modelo selecionado?",
                                     TdmProdutos::kIdentificadorRepetido}));
    // The refused row stays open in the insert, so what was typed is not lost.
    EXPECT_EQ(q.state(), DatasetState::Insert);
}

TEST_F(ProdutosTelaTest, TheSearchGridShowsTheIdentifierOnItsMask)
{
    auto* modelo = qobject_cast<DatasetModel*>(tela->abas->grdLocalizacao->model());
    ASSERT_NE(modelo, nullptr);
    QStringList cabecalhos, identificadores;
    for (int c = 0; c < modelo->columnCount(); ++c)
        cabecalhos << modelo->headerData(c, Qt::Horizontal).toString();
    // The order matters below: the identifier is read from index 4, the fifth of these columns.
    EXPECT_EQ(cabecalhos, (QStringList{"Código", "Descrição", "Versão", "Código Interno", "Identificação Única"}));
    for (int r = 0; r < modelo->rowCount(); ++r)
        identificadores << modelo->index(r, 4).data().toString();
    EXPECT_EQ(identificadores, (QStringList{"ABC-123", "XYZ789"})) << "a type without a mask shows the text as it is";
    abreCadastro(1);
    EXPECT_EQ(tela->edtIdentificador->text(), "ABC-123");
}

TEST_F(ProdutosTelaTest, ALinkedProductKeepsItsVersionForMouseAndKeyboard)
{
    // The order item is written before the product is opened, so the link already exists when the
    // version is touched.
    itemPedido(1, false);
    abreCadastro(1);
    const QString aviso = "Não é possível alterar a versão do produto pois ele está vinculado com o Pedido nº: 1.";
    // Each pass starts its own edit, because the refusal in the one before cancelled it. The
    // messages are cleared too, so exactly one warning is expected per pass.
    for (bool teclado : {false, true}) {
        mensagens.clear();
        // Typing in the description puts the dataset into Edit, which gives the refusal a pending
        // change to cancel.
        QTest::keyClicks(tela->edtDescricao, "X");
        ASSERT_EQ(tela->qryProdutos->state(), DatasetState::Edit);
        if (teclado)
            QTest::keyClick(tela->cmbVersao, Qt::Key_Down);
        else
            QTest::mouseClick(tela->cmbVersao, Qt::LeftButton);
        EXPECT_EQ(textos(), QStringList{aviso}) << teclado;
        EXPECT_EQ(tela->qryProdutos->state(), DatasetState::Browse) << "the pending edit is cancelled";
        EXPECT_EQ(tela->qryProdutos->field("CODMODVERSAO").asInt(), 1);
    }
    // the model button refuses as well
    mensagens.clear();
    tela->btnModeloClick();
    EXPECT_EQ(textos(),
              QStringList{"Não é possível alterar o modelo do produto pois ele está vinculado com o Pedido nº: 1."});
}

TEST_F(ProdutosTelaTest, TheStockTabAndTheTransfer)
{
    struct Chamada {
        QVariant produto;
        int empresa = -1;
        bool fisico = false, atualizaFisico = false;
    };
    QList<Chamada> chamadas;
    // Takes the place of the transfer window: it records the arguments and returns true, which the
    // screen reports as a completed transfer.
    TfrmCadProd::AbreTransferencia = [&](QWidget*, const QVariant& p, int e, bool f, bool a) {
        chamadas.append({p, e, f, a});
        return true;
    };
    abreCadastro(2);
    tela->abas->pgcCadastro->setCurrentWidget(tela->tbsEstoque);
    EXPECT_FALSE(tela->btnTransferir->isEnabled()) << "no stock";
    EXPECT_FALSE(tela->btnAlterar->isEnabled());

    // Goes back to the search tab first, so product 1 reaches the stock tab by the same path as
    // product 2 did.
    tela->abas->pgcCadastro->setCurrentWidget(tela->abas->tbsLocalizacao);
    abreCadastro(1);
    tela->abas->pgcCadastro->setCurrentWidget(tela->tbsEstoque);
    EXPECT_EQ(tela->grdEstoque->model()->rowCount(), 1);
    EXPECT_EQ(tela->grdEstoque->model()->index(0, 0).data().toString(), "MATRIZ");
    EXPECT_EQ(tela->lblEmpFisico->text(), "MATRIZ");
    // A click on a disabled button does nothing, so both must be enabled before the clicks below
    // mean anything.
    ASSERT_TRUE(tela->btnTransferir->isEnabled());
    ASSERT_TRUE(tela->btnAlterar->isEnabled());

    mensagens.answer(true); // physical location too
    QTest::mouseClick(tela->btnTransferir, Qt::LeftButton);
    EXPECT_EQ(textos(), (QStringList{"Deseja atualizar também a localização física?", "Transferência efetuada com sucesso!!"}));
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].produto.toInt(), 1);
    EXPECT_EQ(chamadas[0].empresa, 1);
    EXPECT_FALSE(chamadas[0].fisico);
    // The Yes to the question arrives here as atualizaFisico, while fisico stays false for a plain
    // transfer.
    EXPECT_TRUE(chamadas[0].atualizaFisico);

    // an invoiced order item anywhere among the product's items refuses the transfer
    itemPedido(1, false, 11);
    // The open item 11 is written before the invoiced item 12, so a check that looked at the first
    // item alone would let the transfer through.
    itemPedido(1, true, 12);
    mensagens.clear();
    QTest::mouseClick(tela->btnTransferir, Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{"Não é possível realizar a transferência de um produto com pedido de venda "
                                    "faturado.\rOperação cancelada."});
    // Still the one earlier call: the refusal comes before the transfer window is asked for.
    EXPECT_EQ(chamadas.size(), 1);

    // The invoiced item does not stop this button. It uses the same hook with fisico set, which
    // makes it the second recorded call.
    QTest::mouseClick(tela->btnAlterar, Qt::LeftButton);
    ASSERT_EQ(chamadas.size(), 2);
    EXPECT_TRUE(chamadas[1].fisico);
    EXPECT_EQ(chamadas[1].empresa, 1);
}

TEST_F(ProdutosTelaTest, ThePickerRefusesAProductAlreadyOnAnInvoice)
{
    notaFiscal(1);
    // The window made by SetUp is replaced because the picker mode is set before the window is
    // shown. TearDown deletes the new one through the same pointer.
    delete tela;
    tela = new TfrmCadProd;
    tela->setLocalizando(true);
    tela->show();
    QApplication::processEvents();
    // isHidden tells whether the button itself was hidden, regardless of whether its parents are
    // on screen.
    EXPECT_FALSE(tela->btnInserirProdutoNF->isHidden());
    const auto duploClique = [this](int produto) {
        ASSERT_TRUE(tela->qryProdutos->locate("codproduto", produto));
        QTableView* grade = tela->abas->grdLocalizacao;
        // recNo counts from 1 and the model's rows from 0, so record 2 is row 1.
        const QModelIndex celula = grade->model()->index(tela->qryProdutos->recNo() - 1, 1);
        grade->setCurrentIndex(celula);
        // The signal is emitted directly, so the test does not depend on where the cell is drawn.
        emit grade->doubleClicked(celula);
    };
    duploClique(1);
    EXPECT_EQ(textos(), QStringList{"Não é possível inserir este produto pois ele já faz parte da Nota Fiscal nº 000123."});
    EXPECT_TRUE(tela->isVisible());
    duploClique(2);
    // Product 2 is not on the invoice, so the same double click accepts the dialog and closes it.
    EXPECT_EQ(tela->result(), QDialog::Accepted);
    EXPECT_FALSE(tela->isVisible());
}

} // namespace

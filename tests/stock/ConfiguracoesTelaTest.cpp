// The stock program's settings screen on real widgets: what it shows, "Gravar configurações"
// with Yes and with No.

#include "stock/data/ProdutosFixture.h"

#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "fConfiguracoes.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ConfiguracoesTelaTest : public ProdutosTest {
protected:
    void SetUp() override
    {
        ProdutosTest::SetUp();
        if (HasFatalFailure())
            return;
        // Two of the four types have operation +, which is why the entry list below must hold
        // exactly 2.
        exec("INSERT INTO TABESTTIPOSMOVESTOQUE (codtipoMovEstoque, descricao, operacao) VALUES "
             "(1, 'RESERVA PEDIDO', 'R'), (2, 'ENTRADA NF', '+'), (3, 'SAIDA VENDA', '-'), (4, 'ENTRADA DEVOLUCAO', '+')");
    }
    static void escolhe(QComboBox* combo, const QString& texto)
    {
        const int i = combo->findText(texto);
        // findText gives -1 for an absent text, and setting that index would clear the selection,
        // so the helper stops first. The calling test still goes on.
        ASSERT_GE(i, 0) << texto.toStdString();
        combo->setCurrentIndex(i);
    }
    QString valor(const char* sql) { return scalar(QString::fromLatin1(sql)).toString(); }
};

TEST_F(ConfiguracoesTelaTest, TheSettingsAreStoredOnYesOnly)
{
    // No comes first because it must leave the table empty. After a Yes the three stored rows
    // would hide whether No had written anything.
    for (bool sim : {false, true}) {
        TfrmConfiguracoes tela;
        tela.show();
        QApplication::processEvents();
        EXPECT_EQ(tela.cmbMovEntrada->count(), 2) << "entry types only";
        escolhe(tela.cmbSkin, "Office2007Blue");
        escolhe(tela.cmbMovReserva, "RESERVA PEDIDO");
        escolhe(tela.cmbMovEntrada, "ENTRADA DEVOLUCAO");
        escolhe(tela.cmbMovSaida, "SAIDA VENDA");
        mensagens.clear();
        // The answer must be in place before the click, since the question is asked while the
        // click is being handled.
        mensagens.answer(sim);
        QTest::mouseClick(tela.btnGravar, Qt::LeftButton);
        ASSERT_EQ(mensagens.records().size(), 1);
        EXPECT_EQ(mensagens.records()[0].texto, "Deseja salvar as configurações atuais?");
        EXPECT_EQ(tela.result(), QDialog::Accepted) << "the screen closes either way";
        // One row each for reservation, entry and exit, so 3 after Yes and 0 after No.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TABCONFIGNOVO WHERE CONFIGNOME LIKE 'DEFMOVESTOQ%'").toInt(), sim ? 3 : 0);
    }
    EXPECT_EQ(valor("SELECT CONFIGVAL FROM TABCONFIGUSU WHERE CONFIGNOME = 'PAINELSKIN' AND CODUSU = 1"), "Office2007Blue");
    // The stored value is the code of ENTRADA DEVOLUCAO, 4, and not its text.
    EXPECT_EQ(valor("SELECT CONFIGVALP FROM TABCONFIGNOVO WHERE CONFIGNOME = 'DEFMOVESTOQENT'"), "4");

    // A new screen has none of the earlier selections, so what it shows must have been read from
    // the database.
    TfrmConfiguracoes outra;
    outra.show();
    QApplication::processEvents();
    EXPECT_EQ(outra.cmbSkin->currentText(), "Office2007Blue");
    EXPECT_EQ(outra.cmbMovReserva->currentText(), "RESERVA PEDIDO");
    EXPECT_EQ(outra.cmbMovEntrada->currentText(), "ENTRADA DEVOLUCAO");
    EXPECT_EQ(outra.cmbMovSaida->currentText(), "SAIDA VENDA");
}

} // namespace

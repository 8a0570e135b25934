/*
 * Opens the support request form with a configured address list and presses send with a required
 * field empty. The addresses are read when the form is built, so the configuration has to be
 * stored first.
 */
#include "EnvioBaseTellarin.h"
#include "EnvioSuporte.h"

#include "support/ConexoesFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using EnvioBaseTellarinTest = ComDmConexoes<>;

TEST_F(EnvioBaseTellarinTest, OfereceSoOsEnderecosConfiguradosEAvisaOQueFalta)
{
    // The list is split at semicolons and the blanks are trimmed; the middle entry is no address
    // and is dropped, leaving two choices.
    dmConexoes->DefineConfiguracao(QString::fromUtf8(ConfiguracoesSuporte::ENDERECOS.Nome), dcInserir,
                                   QStringLiteral("a@tellarin.test; nao e endereco; b@tellarin.test"));
    TFrmEnvioBaseTellarin form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Abrir Chamado ao Suporte - Tellarin"));
    EXPECT_FALSE(form.ComboBox1->isEditable());
    ASSERT_EQ(form.ComboBox1->count(), 2);
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("a@tellarin.test"));
    EXPECT_EQ(form.ComboBox1->itemText(1), QStringLiteral("b@tellarin.test"));
    EXPECT_TRUE(form.cbenviabd->isChecked());

    // Only the problem is described, so the single message is about the missing steps to reproduce
    // it. The unchanged status and the enabled buttons show that sending never began.
    form.MemoProblemaOcorrido->setPlainText(QStringLiteral("Não grava"));
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(mensagens.records().size(), 1);
    EXPECT_EQ(mensagens.records()[0].texto, QStringLiteral("Favor informar como reproduzir o problema"));
    EXPECT_EQ(form.stStatus->text(), QStringLiteral("Status"));
    EXPECT_TRUE(form.SpeedButton1->isEnabled());
    EXPECT_TRUE(form.BtnCancelaNF->isEnabled());
}

} // namespace

/*
 * Checks the list of program versions read from TABVER, the summary that follows the selected row,
 * and the button that looks for updates. The form is filled by calling FormShow directly, and
 * scripted answers stand in for the user's reply to the button's question.
 */
#include "Sobre.h"
#include "fAtualizacoes.h"

#include "support/ConexoesFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

using AtualizacoesFormTest = ComDmConexoes<>;

TEST_F(AtualizacoesFormTest, ListaSoVersoesBaixadasDaMaisNova)
{
    // Of the three versions, 21903 is not downloaded and must not appear. The other two come
    // newest first, and 21902 shows Sim for BAIXADA and Não for ATU.
    exec(QStringLiteral("INSERT INTO TABVER (VER, VERFORM, RESUMO, BAIXADA, ATU) VALUES "
                        "(21901, 'V2.19.01', 'Correções', 1, 1), (21902, 'V2.19.02', 'Novidades', 1, 0), "
                        "(21903, 'V2.19.03', 'Ainda não baixada', 0, 0)"));
    TfrmAtualizacoes form;
    form.FormShow();
    ASSERT_EQ(form.grdVersoes->rowCount(), 2);
    EXPECT_EQ(form.grdVersoes->item(0, 0)->text(), QStringLiteral("V2.19.02"));
    EXPECT_EQ(form.grdVersoes->item(0, 1)->text(), QStringLiteral("Sim"));
    EXPECT_EQ(form.grdVersoes->item(0, 2)->text(), QStringLiteral("Não"));
    EXPECT_EQ(form.grdVersoes->item(1, 2)->text(), QStringLiteral("Sim"));
    EXPECT_EQ(form.mmoResumo->toPlainText(), QStringLiteral("Novidades"));
    form.grdVersoes->setCurrentCell(1, 0);
    EXPECT_EQ(form.mmoResumo->toPlainText(), QStringLiteral("Correções"));

    // No changes nothing
    mensagens.answer(false);
    EXPECT_FALSE(form.btnVerificarClick());
    // The one record is the question itself; declining it must add no further message.
    EXPECT_EQ(mensagens.records().size(), 1);
}

TEST_F(AtualizacoesFormTest, AtualizadorAusenteERelatado)
{
    TfrmAtualizacoes form;
    form.pastaCanal = dir.filePath(QStringLiteral("canal"));
    mensagens.answer(true);
    EXPECT_FALSE(form.btnVerificarClick());
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
}

TEST(Sobre, MostraAVersaoDoLogin)
{
    TFrmSobre sobre;
    EXPECT_EQ(sobre.lblVersao->text(), QStringLiteral("Versão : V2.19.01"));
}

} // namespace

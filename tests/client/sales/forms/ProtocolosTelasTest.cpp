// The protocol screens driven through their widgets: the answer dialog, the status-view question,
// the protocols window and the report's exports.

#include "client/sales/data/RespostaFixture.h"

#include "FRelProtocolos.h"
#include "FuncoesQuery.h"
#include "EditoresPadrao.h"
#include "MemTable.h"
#include "RespondeProtocolo.h"
#include "fControleProtocolos.h"
#include "fOpcaoProtocolo.h"
#include "foundation/report/PdfText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Picks an entry by its visible text. findText gives -1 for a missing text; the ASSERT then leaves
// only this helper, and the calling test goes on with the old selection, already marked as failed.
void escolhe(TLookupCombo* combo, const QString& texto)
{
    const int i = combo->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    combo->setCurrentIndex(i);
}

TEST_F(RespostaTest, TheAnswerDialogShowsTheOrdersSituationAndAnswersThroughItsButton)
{
    TfrmRespondeProtocolo frm(nullptr, *prot);
    EXPECT_EQ(frm.windowTitle(), "Responder protocolo");
    // This date is read back from the history row at the end as 2026-07-01.
    frm.edtPrevisao->setDate(QDate(2026, 7, 1));
    // A child of a hidden window never counts as visible, so without show() the first check on the
    // group would pass for the wrong reason.
    frm.show();
    // a plain status: no order situation
    escolhe(frm.cmbStatus, "Faturado");
    EXPECT_FALSE(frm.grpFinalizarPedido->isVisible());
    // The window grows with the group: 291 without the order situation, 379 with it.
    EXPECT_EQ(frm.height(), 291);
    EXPECT_EQ(frm.StatusVenda, "");
    // a rejection: the situation and a required loss reason
    escolhe(frm.cmbStatus, "Rejeitado");
    EXPECT_TRUE(frm.grpFinalizarPedido->isVisible());
    EXPECT_EQ(frm.height(), 379);
    EXPECT_EQ(frm.cmbStatusPedido->currentText(), "Rejeitado");
    EXPECT_TRUE(frm.cmbMotivoCancelamento->isEnabled());
    // The protocol status drives the sale status: a plain status leaves it empty, a rejection
    // gives "C" and an approval "F".
    EXPECT_EQ(frm.StatusVenda, "C");
    // an approval needs no reason
    escolhe(frm.cmbStatus, "Aprovado");
    EXPECT_EQ(frm.cmbStatusPedido->currentText(), "Aprovado");
    EXPECT_FALSE(frm.cmbMotivoCancelamento->isEnabled());
    EXPECT_EQ(frm.StatusVenda, "F");

    // Goes back to a rejection, because the approval had turned the loss reason off and the next
    // steps need it.
    escolhe(frm.cmbStatus, "Rejeitado");
    // Ten characters over the limit: the field keeps exactly TamanhoObservacao of them.
    frm.memObservacoes->setPlainText(QString(TamanhoObservacao + 10, u'y'));
    EXPECT_EQ(frm.memObservacoes->toPlainText().size(), TamanhoObservacao);
    frm.memObservacoes->setPlainText("sem crédito");
    // Without a loss reason the button only reports what is missing, and the dialog stays open for
    // a correction.
    QTest::mouseClick(frm.btnResponderOcorrencia, Qt::LeftButton);
    EXPECT_EQ(todas(), QStringList{"Motivo de cancelamento não informado"});
    EXPECT_TRUE(frm.isVisible());
    escolhe(frm.cmbMotivoCancelamento, "Preço");
    // Drops the message already checked, so the second click starts with an empty record.
    mensagens.clear();
    QTest::mouseClick(frm.btnResponderOcorrencia, Qt::LeftButton);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(estado(), "C 5 Rejeitado NN 2 0");
    // Reads note and forecast date as one string. CONCAT_WS skips nulls, so a missing date would
    // also lose the separator and fail the comparison.
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT_WS('|', DESCRICAO, PREVISAO) FROM TABHISTPROTOCOLO WHERE CODSTATUS = 5")),
              "sem crédito|2026-07-01");
    // The loss reason is stored on the interest behind the order, not only in the protocol's
    // history.
    EXPECT_EQ(texto("SELECT CODMOTPERDA FROM TABCLIEQUIPINTERESSE WHERE CODIGO = 500"), "1");
}

TEST(OpcaoProtocoloTela, TheQuestionNamesTheStatusAndKeepsTheOptionClicked)
{
    TfrmOpcProtocolo frm;
    // The status is set before show(), since the question's text is built from it.
    frm.gStatus = QStringLiteral("Faturado");
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Confirmação");
    EXPECT_EQ(frm.lblPergunta->text(), "Como deseja visualizar os Pedidos de Venda do status \"Faturado\"?");
    // The default holds before anything is clicked.
    EXPECT_EQ(frm.gResult, reAtual);
    // The click on the option changes the result at once; the confirm button then only closes the
    // dialog as accepted.
    QTest::mouseClick(frm.findChild<QRadioButton*>("rbOpcao2"), Qt::LeftButton);
    EXPECT_EQ(frm.gResult, reHistConc);
    QTest::mouseClick(frm.btnConfirmar, Qt::LeftButton);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RelProtocolosTest : public FiltrosProtocolosTest {};

TEST_F(RelProtocolosTest, TheReportAndItsExportsCarryEveryProtocolWithItsOccurrences)
{
    carregaTodos(true);
    TfrmRelProtocolos rel(nullptr, *dm);
    // Both memos are filled from the loaded data before anything is exported.
    rel.PreencheMemosStatus(*dm->qryContProtocolo);
    rel.PreencheMemoGeral(*dm->memResumo);
    const QString pdf = dir.filePath("rel.pdf");
    rel.ExportaPdf(pdf);
    const QString t = pageLines(pdfPages(pdf).join(u'\n')).join(u'\n');
    for (const char* linha : {"Agro Matriz Ltda", "Gerente Online: Protocolos", "Número: 1", "Cliente: Agro Alfa",
                              "Vendedor Responsável: Alice", "OCORRÊNCIAS", "Seq.: 3", "Status: Faturado",
                              "Ultrapassou o prazo do status:", "Número: 5", "Protocolos por Status", "Resumo Geral",
                              "Pendentes", "Pág. 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(linha))) << linha << "\n" << t.toStdString();

    // Collects what the exports try to open, so no browser or spreadsheet starts. The PDF was
    // written before the hook was set and is not counted, which leaves two: the HTML and the
    // spreadsheet.
    QList<QUrl> abertos;
    const AbridorUrl antes = DefineAbridorUrl([&](const QUrl& u) {
        abertos << u;
        return true;
    });
    const QString html = rel.Exporta(teHtml);
    const QString planilha = rel.Exporta(tePlanilha);
    // Restored before the list leaves scope, because the hook holds a reference to it.
    DefineAbridorUrl(antes);
    EXPECT_EQ(abertos.size(), 2);
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromUtf8(f.readAll());
    for (const char* parte : {"Número", "Observações", "Agro Alfa", "Beta Grãos", "nota 3", "Faturado"})
        EXPECT_TRUE(conteudo.contains(QString::fromUtf8(parte))) << parte;
    // protocols 1 (3 occurrences), 2 and 5 (one each)
    EXPECT_EQ(rel.memExportacao->recordCount(), 5);
    EXPECT_TRUE(planilha.endsWith(".xlsx"));
    EXPECT_TRUE(QFile::exists(planilha));
}

TEST_F(RelProtocolosTest, TheProtocolsWindowListsTheOpenOnesAndLoadsOneProtocol)
{
    // Frees the fixture's module first; the window then works with the one behind the global
    // dmProtocolos.
    dm.reset();
    {
        TfrmControleProtocolos frm;
        ASSERT_TRUE(dmProtocolos);
        EXPECT_EQ(frm.grdProtocolo->model()->rowCount(), 3);
        EXPECT_EQ(frm.grdOcorrencia->model()->rowCount(), 3); // protocol 1's
        // Selecting a row moves the query to protocol 2, and the occurrence grid follows it, from
        // three rows to one.
        frm.grdProtocolo->selectRow(1);
        EXPECT_EQ(dmProtocolos->qryProtocolo->field("CODPROTOCOLO").asInt(), 2);
        EXPECT_EQ(frm.grdOcorrencia->model()->rowCount(), 1);
        frm.CarregaProtocolo(4); // finished: listed all the same
        EXPECT_EQ(frm.grdProtocolo->model()->rowCount(), 1);
        EXPECT_EQ(dmProtocolos->qryProtocolo->field("CODPROTOCOLO").asInt(), 4);
        // The date range takes effect with the refresh button, which also drops the
        // single-protocol view and goes back to the open ones.
        frm.ckFiltraDataGO->setChecked(true);
        frm.edtDataIGO->setDate(QDate(2026, 4, 1));
        frm.edtDataFGO->setDate(QDate(2026, 4, 30));
        QTest::mouseClick(frm.btnAtualizar, Qt::LeftButton);
        EXPECT_EQ(frm.grdProtocolo->model()->rowCount(), 1); // 5 only: open and generated in April
        EXPECT_TRUE(mensagens.records().isEmpty());
    }
    // The module outlives the window, so it is deleted only after the inner scope has destroyed
    // the form that uses it.
    delete dmProtocolos;
}

} // namespace

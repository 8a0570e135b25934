/*
 * Drives the approval form and the visit viewer as a user would, with real clicks and key presses,
 * then checks both the widgets and the database rows behind them. The fixture helpers first insert
 * visits, topics and messages; the form then has to be shown and searched before its grids hold
 * anything. Answers to questions are set before the click that asks them, and a timer serves the
 * modal dialog that the click opens. The viewer tests compare a chain of rescheduled visits with a
 * single open one.
 */
#include "AprovacaoFixture.h"

#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "MemTable.h"
#include "VisualizaAgendamento.h"
#include "fAprovaAgenda.h"
#include "fLancaMsg.h"
#include "uDmVisualizaAgendamento.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Runs f on the first modal dialog of type W that shows (from inside its modal loop).
template <typename W>
void quandoModal(std::function<void(W*)> f)
{
    // Polls instead of waiting for the dialog, because the click that opens it does not return
    // until its modal loop ends. It must therefore be armed before that click.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, f] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Stopped before f runs, since f sends events of its own and a further tick would run
            // it twice. The deletion is deferred because this lambda is still executing inside the
            // timer's signal.
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

// Gives -1 for a grid without a model, so a failed check tells "never searched" apart from
// "searched, no rows" (0).
int linhas(QTableView* grade)
{
    return grade->model() ? grade->model()->rowCount() : -1;
}

TEST_F(AprovacaoTest, TelaDeAprovacaoPeloUsoDosSeusControles)
{
    visitaFechada(10);
    topico(1000, 10, 1);
    mensagem(110, 10, 3, "2026-03-03 10:00:00");

    TfrmAprovaAgenda form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // the approver sees the topic navigator; the message filter starts on unread messages
    EXPECT_TRUE(form.navTopicos->isVisible());
    EXPECT_TRUE(form.findChild<QRadioButton*>("rdgAgenda0")->isChecked());
    EXPECT_FALSE(form.cmbVendedor->isEnabled());
    // The visit made by visitaFechada falls on 2026-03-02 by default, so the range has to contain
    // that day for the search to find it.
    form.dtpDtIni->setDate(QDate(2026, 3, 1));
    form.dtpDtFin->setDate(QDate(2026, 3, 31));
    QTest::mouseClick(form.btnPesquisa, Qt::LeftButton);
    ASSERT_EQ(linhas(form.tbvAgenda), 1);
    EXPECT_EQ(form.tbvAgenda->model()->headerData(1, Qt::Horizontal).toString(), "Cliente");
    ASSERT_EQ(linhas(form.tbvTopicos), 1);
    ASSERT_EQ(linhas(form.tbvHistorico), 1);
    EXPECT_TRUE(form.btnLido->isVisible()); // JOAO's message is unread for ADM
    EXPECT_FALSE(form.btnNaoLido->isVisible());

    // a reply through the message dialog; no e-mail
    quandoModal<TfrmLancaMsg>([](TfrmLancaMsg* d) {
        EXPECT_EQ(d->lblMsg->text(), "Digite a mensagem a ser enviada");
        QTest::mouseClick(d->btnConfirmar, Qt::LeftButton); // empty: stays open
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(d->memObs, "Pode aprovar");
        QTest::mouseClick(d->btnConfirmar, Qt::LeftButton);
    });
    // Set before the click, because the question comes up while mouseClick is still running.
    mensagens.answer(false);
    QTest::mouseClick(form.btnFeedback, Qt::LeftButton);
    // Topic rows live in the same table and also carry CODUSU 1 here; they have no DATAHIST, so
    // that condition leaves just the reply.
    EXPECT_EQ(scalar("SELECT OBS FROM TABHISTTOPICO WHERE DATAHIST IS NOT NULL AND CODUSU = 1").toString(),
              "Pode aprovar");
    EXPECT_TRUE(textos(TipoMensagem::Informacao).contains("Digite a mensagem a ser enviada."));

    // "Marcar como Lido" on JOAO's message, no new reply
    form.Dados()->Localiza(10, 1000, 110);
    // The reply is now in the history beside message 110. Localiza names the visit, the topic and
    // the message, so the button state checked here belongs to JOAO's message and not to the new
    // one.
    ASSERT_TRUE(form.btnLido->isVisible());
    mensagens.answer(false);
    QTest::mouseClick(form.btnLido, Qt::LeftButton);
    EXPECT_EQ(lido(110, 1), 1);

    // the visit approved from its menu, after the question; the last message is ADM's
    form.SetItemIndexAgenda(fmAguardandoResposta);
    // The grids change with a new search, so the changed filter needs this click. Visit 10 still
    // has to be listed, because the menu action below works on the selected visit.
    QTest::mouseClick(form.btnPesquisa, Qt::LeftButton);
    ASSERT_EQ(linhas(form.tbvAgenda), 1);
    mensagens.answer(true);
    form.pmiStatusAprovado->trigger();
    EXPECT_EQ(status(10), "A");
    // Read from the record of shown messages: the status alone would not prove that the user was
    // asked.
    EXPECT_EQ(mensagens.records().last().texto,
              QStringLiteral("Deseja alterar o status do agendamento selecionado para \"Aprovado\"?"));
}

// RITA is logged in before the form is built, and the fixture gives PERMITEAPROVAAGENDA to user 1
// alone, so the navigator has to stay hidden from the start.
TEST_F(AprovacaoTest, SemODireitoNaoHaNavegadorDeTopicos)
{
    entraComo(2);
    TfrmAprovaAgenda form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(form.navTopicos->isVisible());
}

class VisualizaTela : public AprovacaoTest {
protected:
    // Links a visit to the one it replaces, with 0 standing for none and stored as NULL. The visit
    // is closed whether or not it was rescheduled, which is why visit 22 can be expected to show
    // "Baixada" below.
    void elo(qint64 codHist, const QString& dia, bool reagendado, qint64 anterior)
    {
        visita(codHist, 100, dia, 1, 1, 1);
        exec(QStringLiteral("UPDATE TABHISTORICO SET REAGENDADO = %1, CODHISTAGE = %2 WHERE CODHIST = %3")
                 .arg(reagendado ? 1 : 0)
                 .arg(anterior ? QString::number(anterior) : QStringLiteral("NULL"))
                 .arg(codHist));
    }
};

TEST_F(VisualizaTela, CadeiaLargaEVisitaSozinhaEstreita)
{
    // Approval labels depend on this setting, so it is switched on before the form loads the
    // visit.
    dmConexoes->DefineConfiguracao(QStringLiteral("CONTROLAAPROVAVISITA"), dcInserir, QStringLiteral("True"));
    elo(20, "2026-03-02", true, 0);
    elo(21, "2026-03-09", true, 20);
    elo(22, "2026-03-16", false, 21);
    exec("UPDATE TABHISTORICO SET APROVADO = 'N' WHERE CODHIST = 21");

    // Opened on the middle link, so the related grid has to find 20 behind it and 22 ahead of it.
    // The QPointer turns null when the form deletes itself; a plain pointer would dangle after the
    // close.
    QPointer<TfrmVisualizaAgendamento> form = new TfrmVisualizaAgendamento(21);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->width(), 1024);
    EXPECT_TRUE(form->pnlRelacionados->isVisible());
    EXPECT_EQ(linhas(form->grdRelacionados), 2);
    EXPECT_EQ(form->lblNumero->text(), "21");
    EXPECT_EQ(form->lblData->text(), "09/03/2026");
    EXPECT_EQ(form->lblSituacao->text(), "Reagendado");
    EXPECT_EQ(form->lblDetSituacao->text(), "Baixada"); // the newest related visit, 22
    EXPECT_EQ(form->lblAprovada->text(), QStringLiteral("Não Aprovado"));
    EXPECT_TRUE(form->btnAprova->isVisible());
    EXPECT_FALSE(form->lblTmkt->isVisible());
    EXPECT_FALSE(form->lblRota->isVisible());
    QTest::mouseClick(form->btnFechar, Qt::LeftButton);
    // The deletion does not have to be finished when the click returns, so this keeps the event
    // loop turning until the pointer is null.
    QTRY_VERIFY(form.isNull()); // freed when closed

    visita(50, 100, "2026-03-02");
    // This route keeps its form in the global frmVisualizaAgendamento, which must also be null
    // again after the close. With no related visits the form is narrow, 586 against 1024.
    MostraVisualizacaoAgendamento(50);
    ASSERT_NE(frmVisualizaAgendamento, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmVisualizaAgendamento));
    EXPECT_EQ(frmVisualizaAgendamento->width(), 586);
    EXPECT_FALSE(frmVisualizaAgendamento->pnlRelacionados->isVisible());
    EXPECT_FALSE(frmVisualizaAgendamento->lblAprovada->isVisible()); // an open visit
    EXPECT_FALSE(frmVisualizaAgendamento->btnAprova->isVisible());
    frmVisualizaAgendamento->close();
    QTRY_VERIFY(frmVisualizaAgendamento.isNull());
}

} // namespace

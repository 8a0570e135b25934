// The agenda screen on real widgets: the planner filled from the visits, the item menu by the visit
// the user clicks, and the actions on that visit.
#include "client/field/data/CampoFixture.h"

#include "Agenda.h"
#include "BaixaApontamento.h"
#include "CalendarioDias.h"
#include "EditoresPadrao.h"
#include "NovoApontamento.h"
#include "PlanejadorDia.h"
#include "Query.h"
#include "dmConsGerais.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

namespace {

// Monday 10 June 2024: visit 1 (Agro Alfa, seller 1, 09:00, open) and visit 2 (Beta Grãos, seller 2,
// 10:00, closed); visit 3 (Agro Alfa, 14:00) the next day. The administrator holds ESTORNAVISBAIXADA.
class AgendaTelaTest : public CampoTest {
protected:
    // Builds the rows first, then the two modules, then the screen, so that the global module
    // pointers are already set when the screen is constructed.
    void SetUp() override
    {
        CampoTest::SetUp();
        // A fatal assertion in the base only returns from the base's SetUp, so it has to be
        // checked here before the connection is used.
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (1, 'ESTORNAVISBAIXADA', 'S')");
        exec("INSERT INTO TABPROP (CODPROP, CODCLI, NOMEPROP, CODCIDADE) VALUES (1, 100, 'Fazenda Sol', 1)");
        // The arguments start with visit, client, date and seller; the last two are the closed
        // flag and the start time, so visit 2 is the closed one at 10:00.
        visita(1, 100, "2024-06-10", 1, 1, 0, "09:00");
        visita(2, 101, "2024-06-10", 2, 1, 1, "10:00");
        visita(3, 100, "2024-06-11", 1, 1, 0, "14:00");
        consultas = std::make_unique<TdmConsultasGerais>(nullptr, conexoes->MyConnection1());
        dmConsultasGerais = consultas.get();
        modulo = std::make_unique<TdmAgenda>(nullptr, conexoes->MyConnection1());
        dmAgenda = modulo.get();
        tela = std::make_unique<TfrmAgenda>();
        tela->resize(1200, 800);
        tela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tela.get()));
        EXPECT_EQ(frmAgenda, tela.get());
        tela->MostraCompromissosDia(nullptr, segunda);
        // Scrolled to 08:00 so that the 09:00 and 10:00 items are in view for the tests that click
        // at their rectangles.
        tela->DBPlanner1->rolaPara(QTime(8, 0));
    }
    void TearDown() override
    {
        // Reverse of the construction order: the screen goes while its modules still exist, and
        // the global is cleared before the module it points to is destroyed.
        tela.reset();
        dmAgenda = nullptr;
        modulo.reset();
        consultas.reset();
        CampoTest::TearDown();
    }

    // Walks the items until Visita returns null, and gives -1 when the visit is not shown. With
    // visits 1 and 2 on screen, item(2) is 1. A reload can renumber the items, so look the index
    // up again instead of keeping it.
    int item(qint64 codHist) const
    {
        for (int i = 0; tela->Visita(i); ++i)
            if (tela->Visita(i)->CodHist == codHist)
                return i;
        return -1;
    }
    // Keeps the planner's item order, so comparing with a list checks the order as well as the
    // content.
    QList<qint64> visitas() const
    {
        QList<qint64> v;
        for (int i = 0; tela->Visita(i); ++i)
            v << tela->Visita(i)->CodHist;
        return v;
    }
    // A right click on the visit's item: the menu opens on it, and is closed again.
    void abreMenu(qint64 codHist)
    {
        const QRect r = tela->DBPlanner1->retanguloItem(item(codHist));
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(tela->DBPlanner1->viewport(), Qt::RightButton, {}, r.center());
        ASSERT_TRUE(tela->PopupApontamentoItem->isVisible());
        // Hiding the menu keeps the clicked visit selected, so a test can trigger the menu's
        // actions afterwards.
        tela->PopupApontamentoItem->hide();
    }
    QString flags(qint64 codHist)
    {
        // Cancelled comes first and closed second: "1|0" is a cancelled visit, "0|1" a closed one,
        // "0|0" an open one. CONCAT_WS skips NULL columns, so a NULL flag would shorten the text.
        return scalar(QStringLiteral("SELECT CONCAT_WS('|', POS, BAIXA) FROM TABHISTORICO WHERE CODHIST = %1").arg(codHist))
            .toString();
    }
    QStringList opcoesVisiveis() const
    {
        QStringList o;
        // Asks each action for its own visibility, which still answers after the menu was hidden.
        // Disabled actions are listed too.
        for (QAction* a : tela->PopupApontamentoItem->actions())
            if (a->isVisible())
                o << a->objectName();
        return o;
    }

    const QDate segunda{2024, 6, 10};
    std::unique_ptr<TdmConsultasGerais> consultas;
    std::unique_ptr<TdmAgenda> modulo;
    std::unique_ptr<TfrmAgenda> tela;
};

TEST_F(AgendaTelaTest, PlanejadorMostraOsDiasDoCalendarioEOsFiltros)
{
    EXPECT_EQ(visitas(), (QList<qint64>{1, 2}));
    EXPECT_EQ(tela->DBPlanner1->primeiroDia(), segunda);
    // Only 10 June is on display, yet the 11th is marked because visit 3 falls on it; the 12th has
    // no visit.
    EXPECT_TRUE(tela->Calendario->marcado(QDate(2024, 6, 11)));
    EXPECT_FALSE(tela->Calendario->marcado(QDate(2024, 6, 12)));
    const TItemPlanejador* um = tela->DBPlanner1->item(item(1));
    EXPECT_EQ(um->Legenda, "09:00 - 10:00 Vendedor: Alice");
    EXPECT_EQ(um->Texto, "Cliente: Agro Alfa\nCidade: Passo Fundo-RS\nLocal: \nMotivo da Visita: Visita\nDetalhes: visita");
    EXPECT_EQ(tela->DBPlanner1->item(item(2))->Cor, QColor(0x00, 0x80, 0x00)); // closed
    EXPECT_TRUE(tela->DicaItem(item(1)).contains("Propriedade(s):\n  Fazenda Sol, Passo Fundo-RS"));

    // two days selected: two columns; the seller filter reloads the same days
    tela->Calendario->selecionaDias(segunda, 2);
    // Called directly to reload for the new selection, 10 and 11 June, which brings in visit 3.
    tela->CalendarioDaySelect();
    EXPECT_EQ(tela->DBPlanner1->numeroDias(), 2);
    EXPECT_EQ(visitas(), (QList<qint64>{1, 2, 3}));
    tela->cmbVendedor->setValor(1);
    // Waits at most 100 times 10 ms, about a second, and stops as soon as the list matches; the
    // check after the loop decides the result.
    for (int i = 0; i < 100 && visitas() != QList<qint64>{1, 3}; ++i)
        QTest::qWait(10); // the filter reloads on the next turn of the event loop
    EXPECT_EQ(visitas(), (QList<qint64>{1, 3}));
    EXPECT_EQ(tela->DBPlanner1->primeiroDia(), segunda);
    EXPECT_EQ(tela->DBPlanner1->numeroDias(), 2);

    // the planner pages forward: the calendar follows with the same number of days
    tela->DBPlanner1->avanca();
    // Paging moves by the two days on display: 10 June becomes 12 June, and neither the 12th nor
    // the 13th has a visit.
    EXPECT_EQ(tela->Calendario->primeiroDiaSelecionado(), QDate(2024, 6, 12));
    EXPECT_EQ(tela->Calendario->diasSelecionados(), 2);
    EXPECT_TRUE(visitas().isEmpty());
}

TEST_F(AgendaTelaTest, AcaoDoMenuAgeNoItemClicadoENaoNoCursor)
{
    abreMenu(2);
    EXPECT_EQ(tela->SituacaoVisitaSelecionada(), svBaixada);
    // A closed visit offers the reversal and hides the cancellation; the open visit 1 below shows
    // the opposite.
    EXPECT_EQ(opcoesVisiveis(), (QStringList{"mniEstornarBaixaApontamento", "mniAcessarCadastroCliente",
                                             "mniVisualizarApontamento"}));
    EXPECT_FALSE(tela->mniVisualizarApontamento->isEnabled()); // the visit view is not in this program yet

    // Cursor and clicked item now disagree, so an action that followed the cursor would leave
    // visit 2 closed and fail the check on its flags.
    dmAgenda->qrVisitas->first(); // the dataset's cursor stands on visit 1
    // The answer is queued before the trigger because the question is asked while the trigger
    // runs.
    mensagens.answer(true);
    tela->mniEstornarBaixaApontamento->trigger();
    EXPECT_EQ(textos(TipoMensagem::Confirmacao), QStringList{" Confirma estorno da Baixa do Apontamento?"});
    // Visit 2 went from "0|1" to "0|0"; visit 1 was open before and must be untouched.
    EXPECT_EQ(flags(2), "0|0");
    EXPECT_EQ(flags(1), "0|0");
    // reloaded: the same visit stays selected, now open
    ASSERT_EQ(tela->ItemSelecionado(), item(2));
    EXPECT_FALSE(tela->Visita(item(2))->Flags.Baixa);

    abreMenu(1);
    EXPECT_EQ(opcoesVisiveis(), (QStringList{"mniCancelarApontamento", "mniAcessarCadastroCliente",
                                             "mniVisualizarApontamento"}));
    mensagens.answer(false); // No: nothing changes
    tela->mniCancelarApontamento->trigger();
    EXPECT_EQ(flags(1), "0|0");
    mensagens.answer(true);
    tela->mniCancelarApontamento->trigger();
    // Cancelling sets POS and leaves BAIXA alone.
    EXPECT_EQ(flags(1), "1|0");
    EXPECT_EQ(tela->DBPlanner1->item(item(1))->Cor, QColor(0xFF, 0x00, 0x00)); // cancelled
    EXPECT_TRUE(textos(TipoMensagem::Aviso).isEmpty());
}

TEST_F(AgendaTelaTest, VisitaMudadaPorOutroUsuarioERecusadaSemPergunta)
{
    abreMenu(1);
    // Written behind the screen's back after the menu opened, so the screen still holds visit 1 as
    // open when the cancellation is triggered.
    exec("UPDATE TABHISTORICO SET BAIXA = 1 WHERE CODHIST = 1"); // closed meanwhile elsewhere
    tela->mniCancelarApontamento->trigger();
    // The state is checked before the user is asked, so there is a warning and no question.
    EXPECT_TRUE(textos(TipoMensagem::Confirmacao).isEmpty());
    EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{TdmAgenda::MensagemApontamentoAlterado()});
    EXPECT_EQ(flags(1), "0|1");
    EXPECT_TRUE(tela->Visita(item(1))->Flags.Baixa); // the agenda shows it as it is now
}

TEST_F(AgendaTelaTest, EstornoDaBaixaDeUmReagendadoERecusadoAntesDaPergunta)
{
    exec("UPDATE TABHISTORICO SET REAGENDADO = 1 WHERE CODHIST = 2");
    visita(4, 101, "2024-06-17", 2); // its follow-up
    // Visit 4 points back to visit 2 through CODHISTAGE, which makes visit 2 a rescheduled visit
    // with an existing follow-up.
    exec("UPDATE TABHISTORICO SET CODHISTAGE = 2 WHERE CODHIST = 4");
    // Reloads so that the screen has the rescheduled flag before the menu picks its options.
    tela->CalendarioDaySelect();
    abreMenu(2);
    ASSERT_TRUE(tela->mniEstornarBaixaApontamento->isVisible()); // closed and rescheduled counts as closed
    tela->mniEstornarBaixaApontamento->trigger();
    EXPECT_TRUE(textos(TipoMensagem::Confirmacao).isEmpty());
    EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{TdmAgenda::MensagemEstornoReagendado()});
    EXPECT_EQ(flags(2), "0|1");
}

TEST_F(AgendaTelaTest, SemORecursoNaoHaCancelamentoNemEstorno)
{
    // Has no WHERE, so the right is withdrawn from every user. The screen is already open, so the
    // menu must notice the change without being rebuilt.
    exec("UPDATE TABUSURECURSO SET VALOR = 'N'");
    abreMenu(1);
    EXPECT_EQ(opcoesVisiveis(), (QStringList{"mniAcessarCadastroCliente", "mniVisualizarApontamento"}));
    abreMenu(2);
    EXPECT_EQ(opcoesVisiveis(), (QStringList{"mniAcessarCadastroCliente", "mniVisualizarApontamento"}));
    // even when asked directly, the module refuses
    mensagens.answer(true);
    // Bypasses the menu, whose option is hidden. With a Yes already queued, only the module's own
    // check can keep the visit closed.
    tela->setAcaoApontamento(aapEstornarBaixa, 2);
    EXPECT_EQ(flags(2), "0|1");
    EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{TdmAgenda::MensagemSemDireitoEstorno()});
}

// Fills the visit form the agenda opens next and confirms it; a form the confirmation leaves open
// is abandoned.
void confirmaVisita(std::function<void(TFrmNovoApontamento&)> preenche, corvane::test::ScriptedMessages& mensagens)
{
    // Call this before the click that opens the form: the click blocks in the modal loop, and the
    // zero timer fires inside that loop. The filler is copied because this function has returned
    // by then; the messages object is held by reference and must outlive the timer.
    QTimer::singleShot(0, [preenche, &mensagens] {
        auto* f = qobject_cast<TFrmNovoApontamento*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        preenche(*f);
        QTest::mouseClick(f->AdvSmoothButton1, Qt::LeftButton);
        // A form still visible was not accepted. It is rejected, with a Yes queued for a possible
        // question, because otherwise the modal loop would never return to the test.
        if (f->isVisible()) {
            ADD_FAILURE() << "the visit was not saved";
            mensagens.answer(true);
            f->reject();
        }
    });
}

TEST_F(AgendaTelaTest, DuploCliqueNumaCelulaLivreAgendaNaqueleHorario)
{
    // Rows count from midnight: 22 times 30 minutes is 660 minutes, 11:00.
    const QRect celula = tela->DBPlanner1->retanguloCelula(segunda, 22); // 11:00 in steps of 30 minutes
    ASSERT_FALSE(celula.isEmpty());
    QString horario;
    confirmaVisita([&](TFrmNovoApontamento& f) {
        // Read before anything is filled in, so these are the times the form proposes: the clicked
        // cell's start and an end one hour later.
        horario = f.edHoraIni->time().toString("HH:mm") + "-" + f.edHoraFim->time().toString("HH:mm");
        f.cmbCliente->setCurrentIndex(f.cmbCliente->findData(101));
        f.cmbTipoContato->setCurrentIndex(f.cmbTipoContato->findData(1));
        f.cmbMotivoVisita->setCurrentIndex(f.cmbMotivoVisita->findData(1));
        QTest::keyClicks(f.DBMemo1, QStringLiteral("levar proposta"));
    }, mensagens);
    // Returns only after the form has closed, so the captured time is set and the row is saved
    // when the next lines run.
    QTest::mouseDClick(tela->DBPlanner1->viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_EQ(horario, "11:00-12:00");
    const qint64 nova = scalar("SELECT CODHIST FROM TABHISTORICO WHERE HISTORICO = 'levar proposta' "
                               "AND DATA = '2024-06-10' AND CODVENDEDOR = 2").toLongLong();
    EXPECT_GT(nova, 0);
    EXPECT_TRUE(visitas().contains(nova)); // the agenda shows it at once
}

TEST_F(AgendaTelaTest, AlterarApontamentoAbreAVisitaSelecionada)
{
    // A left click selects visit 1, the visit the button then opens; the form is expected to show
    // its client, 100.
    QTest::mouseClick(tela->DBPlanner1->viewport(), Qt::LeftButton, {},
                      tela->DBPlanner1->retanguloItem(item(1)).center());
    confirmaVisita([](TFrmNovoApontamento& f) {
        EXPECT_EQ(f.cmbCliente->valor().toInt(), 100);
        f.DBMemo1->setPlainText(QStringLiteral("remarcada"));
        f.edHoraIni->setTime(QTime(15, 0));
        f.edHoraFim->setTime(QTime(16, 0));
    }, mensagens);
    QTest::mouseClick(tela->btnAlterarApontamento, Qt::LeftButton);
    EXPECT_EQ(scalar("SELECT CONCAT(HORA_INI, '/', HISTORICO) FROM TABHISTORICO WHERE CODHIST = 1").toString(),
              "15:00:00/remarcada");
    // The item's caption must follow the saved row, from 09:00 to 15:00, without an explicit
    // reload in the test.
    EXPECT_EQ(tela->DBPlanner1->item(item(1))->Legenda, "15:00 - 16:00 Vendedor: Alice");
}

} // namespace

namespace {

TEST_F(AgendaTelaTest, OutroUsuarioVeAAgendaComASuaRestricao)
{
    EXPECT_EQ(visitas(), (QList<qint64>{1, 2}));
    entraComo(2); // RITA sees seller 1 only
    // The login alone is not enough here: the shared queries are reopened for the new user, and
    // the agenda catches up through the event loop, hence the bounded wait.
    consultas->ReabreParaUsuario();
    for (int i = 0; i < 100 && visitas() != QList<qint64>{1}; ++i)
        QTest::qWait(10);
    EXPECT_EQ(visitas(), QList<qint64>{1});
}

} // namespace

namespace {

TEST_F(AgendaTelaTest, BaixarApontamentoRegistraOResultadoEReagenda)
{
    // Inserted before the form opens, so that its status list can offer id 1.
    exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS) VALUES (1, 'Em negociação', 'C')");
    // Counted from today, unlike the fixed June 2024 dates, so the follow-up always lies in the
    // future.
    const QDate proxima = QDate::currentDate().addDays(3);
    QTest::mouseClick(tela->DBPlanner1->viewport(), Qt::LeftButton, {},
                      tela->DBPlanner1->retanguloItem(item(1)).center());
    QString cliente, comentario;
    bool fechou = false;
    // Runs inside the form's modal loop, as in confirmaVisita. The locals are captured by
    // reference, which works because the click on the button below returns only when the form has
    // closed.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TfrmBaixaApontamento*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        cliente = f->lblCliente->text();
        comentario = f->memComentario->toPlainText();
        f->cmbStatus->setCurrentIndex(f->cmbStatus->findData(1));
        QTest::keyClicks(f->memObs, QStringLiteral("pediu proposta"));
        f->ckReagenda->click();
        // Chooses the manual date before the date is typed in.
        f->rbDataManual->click();
        f->dtDataVisita->setDate(proxima);
        QTest::mouseClick(f->cxButton1, Qt::LeftButton);
        // Recorded before the rejection, which would hide the form in either case and mask a
        // failed save.
        fechou = !f->isVisible();
        if (!fechou)
            f->reject();
    });
    QTest::mouseClick(tela->btnBaixarApontamento, Qt::LeftButton);
    EXPECT_TRUE(fechou);
    EXPECT_EQ(cliente, "Agro Alfa");
    EXPECT_EQ(comentario, "visita");
    // Closed, rescheduled, status 1 and the typed note, all on the original visit.
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', BAIXA, REAGENDADO, CODSTATUSCLI, OBSPOSVISITA) FROM TABHISTORICO "
                     "WHERE CODHIST = 1")
                  .toString(),
              "1|1|1|pediu proposta");
    // The follow-up is a separate row linked by CODHISTAGE; it takes the new date and keeps visit
    // 1's 09:00 start and seller 1.
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', DATA, HORA_INI, CODVENDEDOR) FROM TABHISTORICO WHERE CODHISTAGE = 1").toString(),
              proxima.toString("yyyy-MM-dd") + "|09:00:00|1");
    const QStringList info = textos(TipoMensagem::Informacao);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info.first().startsWith("Apontamento baixado e reagendado com sucesso\rCliente: Agro Alfa\r"));
    EXPECT_TRUE(tela->Visita(item(1))->Flags.Baixa); // the agenda was reloaded
}

TEST_F(AgendaTelaTest, NumTerminalSemSincronizacaoAAgendaOfereceOSincronizador)
{
    // The screen from SetUp was opened before the settings below were changed, so a new one is
    // built to open under them.
    tela.reset();
    exec("UPDATE TABCFGOFFLINE SET TERMINAL = 'S'");
    conexoes->DefineConfiguracao("DIASSINC", dcInserir, "7");
    // Queued before the screen is shown, because the question comes while it opens.
    mensagens.answer(false); // nothing is started
    tela = std::make_unique<TfrmAgenda>();
    tela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tela.get()));
    const auto perguntas = mensagens.ofKind(TipoMensagem::Confirmacao);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].texto.startsWith("Nenhuma sincronização de seu sistema foi encontrada."));
    EXPECT_TRUE(perguntas[0].texto.endsWith("\rDeseja sincronizar agora?"));
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Aviso).isEmpty());
    // shown again: asked once only
    tela->hide();
    // The count staying at 1 shows that the second showing asked nothing.
    tela->show();
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Confirmacao).size(), 1);
}

} // namespace

/*
 * Tests the data module behind the visit viewer: the chain of rescheduled visits, the
 * telemarketing result, the approval state and the route. A visit is inserted, changed by SQL
 * where needed and then loaded with Abre, whose result the other calls work on; a later change in
 * the table is seen after another Abre. The chain is followed through CODHISTAGE, which holds the
 * visit that was replaced, and related visits are listed newest first without the opened one.
 */
#include "AprovacaoFixture.h"

#include "MemTable.h"
#include "Query.h"
#include "uDMConexoes.h"
#include "uDmVisualizaAgendamento.h"

namespace {

class VisualizaAgendamento : public AprovacaoTest {
protected:
    void SetUp() override
    {
        AprovacaoTest::SetUp();
        if (HasFatalFailure())
            return;
        // Uses the connection of the base fixture, so it is built after that and released before
        // it in TearDown.
        vis = std::make_unique<TdmVisualizaAgendamento>(nullptr, conexoes->MyConnection1());
    }
    void TearDown() override
    {
        vis.reset();
        AprovacaoTest::TearDown();
    }
    // A visit of the chain: rescheduled (REAGENDADO 1) or not, replacing `anterior` (0: none).
    void elo(qint64 codHist, const QString& dia, bool reagendado, qint64 anterior)
    {
        // A rescheduled visit is stored as closed and the others as open, which is why the end of
        // a chain reads "Pendente" in the details.
        visita(codHist, 100, dia, 1, 1, reagendado ? 1 : 0);
        exec(QStringLiteral("UPDATE TABHISTORICO SET REAGENDADO = %1, CODHISTAGE = %2 WHERE CODHIST = %3")
                 .arg(reagendado ? 1 : 0)
                 .arg(anterior ? QString::number(anterior) : QStringLiteral("NULL"))
                 .arg(codHist));
    }
    // Keeps the order the module needs: open the visit, then load the related ones. It also
    // expects PossuiRelacionados to be true, so it is not meant for a visit without any link.
    QList<qint64> relacionados(qint64 codHist)
    {
        vis->Abre(codHist);
        EXPECT_TRUE(vis->PossuiRelacionados());
        vis->CarregaRelacionados();
        QList<qint64> lista;
        for (vis->cdsRelacionados->first(); !vis->cdsRelacionados->eof(); vis->cdsRelacionados->next())
            lista << vis->cdsRelacionados->field("CODHIST").asLongLong();
        return lista;
    }
    std::unique_ptr<TdmVisualizaAgendamento> vis;
};

TEST_F(VisualizaAgendamento, CadeiaDeTresAbertaNoMeio)
{
    elo(20, "2026-03-02", true, 0);
    elo(21, "2026-03-09", true, 20);
    elo(22, "2026-03-16", false, 21);
    // From 21 the chain is followed both ways: to 22, which replaced it, and to 20, which it
    // replaced.
    EXPECT_EQ(relacionados(21), (QList<qint64>{22, 20}));
    // the details follow the list
    vis->cdsRelacionados->first();
    // Row 22 is selected, the open end of the chain; the next row is 20, which was rescheduled.
    // The detail query has to move with the cursor.
    EXPECT_EQ(vis->qryDetalhes->field("STARESUMO").asString(), "Pendente");
    vis->cdsRelacionados->next();
    EXPECT_EQ(vis->qryDetalhes->field("STARESUMO").asString(), "Reagendado");
    EXPECT_EQ(relacionados(22), (QList<qint64>{21, 20}));
}

// 30 points to 32, 32 to 31 and 31 back to 30. The walk has to stop at a visit it has already met,
// or loading would never end.
TEST_F(VisualizaAgendamento, LigacoesCiclicasTerminam)
{
    elo(30, "2026-03-02", true, 32);
    elo(31, "2026-03-09", true, 30);
    elo(32, "2026-03-16", true, 31);
    EXPECT_EQ(relacionados(31), (QList<qint64>{32, 30}));
    // a visit that names itself
    elo(33, "2026-03-20", true, 33);
    // The link exists, so the helper's check for related visits holds, but the one visit it names
    // is the opened visit and that is left out.
    EXPECT_TRUE(relacionados(33).isEmpty());
}

// 41 and 42 both replace 40. Opened from 41, the list also shows its sibling 42, which is reached
// through 40.
TEST_F(VisualizaAgendamento, DoisSucessoresAparecemOsDois)
{
    elo(40, "2026-03-02", true, 0);
    elo(41, "2026-03-09", false, 40);
    elo(42, "2026-03-10", false, 40);
    EXPECT_EQ(relacionados(40), (QList<qint64>{42, 41}));
    EXPECT_EQ(relacionados(41), (QList<qint64>{42, 40}));
}

TEST_F(VisualizaAgendamento, VisitaSemCadeia)
{
    visita(50, 100, "2026-03-02");
    vis->Abre(50);
    ASSERT_TRUE(vis->Encontrado());
    EXPECT_FALSE(vis->PossuiRelacionados());
    EXPECT_EQ(vis->qryResumo->field("NOMECLI").asString(), "Agro Alfa");
}

TEST_F(VisualizaAgendamento, ResultadoDoTelemarketingNasObservacoes)
{
    exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (9, 'Telemarketing', 'T')");
    exec("INSERT INTO TABMOTPERDA (CODMOTPERDA, DESMOTPERDA, TELEMARKETING) VALUES (1, 'Preço', 1)");
    // 60 and 61 are contacts of type 9, whose category is 'T'; 62 has type 1. It later receives
    // the same telemarketing values as 60, so any difference between them comes from the contact
    // type.
    visita(60, 100, "2026-03-02", 1, 9, 1);
    visita(61, 100, "2026-03-02", 1, 9, 1);
    visita(62, 100, "2026-03-02", 1, 1, 1);
    exec("UPDATE TABHISTORICO SET OBSPOSVISITA = 'depois', TELEMARKETING = 1, VLR_FATURAMENTO = 1234.50, "
         "OBS_TELEMARKETING = 'tmk' WHERE CODHIST IN (60, 62)");
    exec("UPDATE TABHISTORICO SET OBSPOSVISITA = 'depois', TELEMARKETING = 0, CODMOTPERDA = 1, "
         "OBS_TELEMARKETING = 'sem venda' WHERE CODHIST = 61");
    // The last value ties the part to visit 60, so 61 and 62 must not show it.
    exec("INSERT INTO tabclientepeca (CODCLIPECA, CODCLIERP, CODPECAERP, EQUIPAMENTOORV, DATAPECA, QTDEPECA, VALORPECA, "
         "CODCLIORV, CODHIST) VALUES (1, 0, 0, 'FILTRO', '2026-03-02', 2, 380.00, 100, 60)");

    vis->Abre(60);
    EXPECT_TRUE(vis->TelemarketingPositivo());
    // Three pieces joined by a double \r: the note after the visit, the part line (day, quantity
    // 2, FILTRO, 380.00) and the telemarketing note. A piece without content leaves no gap, as
    // visit 61 shows with two.
    EXPECT_EQ(vis->ObservacaoComposta(), QStringLiteral("depois\r\r2026-03-02 : 2 - FILTRO, R$ 380.00\r\rtmk"));
    EXPECT_EQ(vis->qryResumo->field("VLR_FATURAMENTO").displayText(), QStringLiteral("R$ 1.234,50"));
    vis->Abre(61);
    EXPECT_TRUE(vis->MostraTelemarketing());
    EXPECT_FALSE(vis->TelemarketingPositivo());
    EXPECT_EQ(vis->qryResumo->field("DESMOTPERDA").asString(), QStringLiteral("Preço"));
    EXPECT_EQ(vis->ObservacaoComposta(), QStringLiteral("depois\r\rsem venda"));
    // OBS_TELEMARKETING is filled in for 62, yet the composed note must leave it out.
    vis->Abre(62); // not a telemarketing contact
    EXPECT_FALSE(vis->MostraTelemarketing());
    EXPECT_EQ(vis->ObservacaoComposta(), QStringLiteral("depois"));
}

// One approval situation: the setting, the visit and the caller's tag go in; visibility, text,
// colour and button come out.
struct CasoAprovacao {
    const char* nome;
    bool controla;
    // 1 closes the visit and 0 leaves it open.
    int baixa;
    const char* aprovado;
    // Handed to EstadoAprovacao as it is; the case for a pending visit seen from the approval
    // screen uses 1, the others 0.
    int tag;
    bool visivel;
    const char* texto;
    bool verde;
    bool botao;
};

class EstadoAprovacao : public VisualizaAgendamento, public ::testing::WithParamInterface<CasoAprovacao> {};

TEST_P(EstadoAprovacao, SoParaVisitasFechadasComOControleLigado)
{
    const CasoAprovacao c = GetParam();
    // Stored as the text "True" or "False" and set before the visit is opened.
    dmConexoes->DefineConfiguracao(QStringLiteral("CONTROLAAPROVAVISITA"), dcInserir,
                                   c.controla ? QStringLiteral("True") : QStringLiteral("False"));
    visita(70, 100, "2026-03-02", 1, 1, c.baixa);
    exec(QStringLiteral("UPDATE TABHISTORICO SET APROVADO = '%1' WHERE CODHIST = 70").arg(QString::fromLatin1(c.aprovado)));
    vis->Abre(70);
    const TEstadoAprovacaoVisita e = vis->EstadoAprovacao(c.tag);
    EXPECT_EQ(e.Visivel, c.visivel);
    EXPECT_EQ(e.Texto, QString::fromUtf8(c.texto));
    EXPECT_EQ(e.Verde, c.verde);
    EXPECT_EQ(e.BotaoAprova, c.botao);
}

// A closed visit shows its status when the control is on: A in green, N not in green, both with
// the button. The pending one with tag 1 shows its text without the button. An open visit shows
// nothing although the control is on, and with the control off even an approved visit shows
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Casos, EstadoAprovacao,
    ::testing::Values(CasoAprovacao{"Aprovada", true, 1, "A", 0, true, "Aprovado", true, true},
                      CasoAprovacao{"NaoAprovada", true, 1, "N", 0, true, "Não Aprovado", false, true},
                      CasoAprovacao{"PendenteDaTelaDeAprovacao", true, 1, "P", 1, true, "Aprovação Pendente", false, false},
                      CasoAprovacao{"Aberta", true, 0, "P", 0, false, "", false, false},
                      CasoAprovacao{"SemControle", false, 1, "A", 0, false, "", false, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(VisualizaAgendamento, RotaDeOrigem)
{
    visita(80, 100, "2026-03-02");
    vis->Abre(80);
    EXPECT_TRUE(vis->NomeRota().isEmpty());
    exec("INSERT INTO TABROTAS (CODROTA, NOMEROTA, CODVENDEDOR) VALUES (5, 'Rota Norte', 1)");
    exec("UPDATE TABHISTORICO SET CODROTA = 5 WHERE CODHIST = 80");
    // The visit is opened again because the route was written after the first load. Before that, a
    // visit without CODROTA has to give an empty name.
    vis->Abre(80);
    EXPECT_EQ(vis->NomeRota(), "Rota Norte");
}

} // namespace

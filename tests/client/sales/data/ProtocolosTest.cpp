// The protocol module: new protocols and occurrences, the list with its filters, the counts and the
// summary, days in status and deadlines, the answer statuses and the synthetic report.

#include "ProtocolosFixture.h"

#include "Abort.h"
#include "MemTable.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "VarGlobais.h"

#include <gtest/gtest.h>

namespace {

using corvane::db::Transaction;

// Adds up QTD over the whole dataset. It leaves the cursor past the last row, so a caller that
// needs a current row has to position it again.
int somaQtd(corvane::db::Dataset& d)
{
    int total = 0;
    for (d.first(); !d.eof(); d.next())
        total += d.field(QStringLiteral("QTD")).asInt();
    return total;
}

} // namespace

// Order 1 has seller 2 and order 2 has none. The protocol takes its responsible seller from the
// order, its creator from the logged-in user and its stamps from the module's clock, not from the
// database's CURDATE().
TEST_F(ProtocolosTest, NewProtocolTakesTheOrdersSellerAndNoneWithoutOne)
{
    exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, CODVENDEDOR) VALUES "
         "(1, CURDATE(), CURTIME(), 100, 2), (2, CURDATE(), CURTIME(), 100, NULL)");
    entraComo(2);
    // The 700 ms must be dropped and not rounded: the row is expected to read 14:30:15, not
    // 14:30:16.
    agora = QDateTime(QDate(2026, 6, 20), QTime(14, 30, 15, 700));
    const int com = dm->NovoProtocolo(1);
    const int sem = dm->NovoProtocolo(2);
    EXPECT_GT(com, 0);
    EXPECT_NE(com, sem);
    EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT_WS('|', CODVNDRESP, DATAGERACAO, HORAGERACAO, USUCRIACAO) "
                                   "FROM TABPROTOCOLOS WHERE CODPROTOCOLO = %1").arg(com)),
              "2|2026-06-20|14:30:15|2");
    // Checked with isNull because CONCAT_WS skips NULL values: in a joined string a missing seller
    // would only shorten the text.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CODVNDRESP FROM TABPROTOCOLOS WHERE CODPROTOCOLO = %1").arg(sem)).isNull());
}

// A manual occurrence is stamped with the clock's time cut to whole seconds, and an automatic one
// gets a second more, so that it sorts after the answer that caused it. 10:00:00.999 gives
// 10:00:00 or, when automatic, 10:00:01.
TEST_F(ProtocolosTest, OccurrenceStampsAndTheAutomaticSecondAcrossMidnight)
{
    struct Caso {
        QTime hora;
        bool automatico;
        const char* gravada; // date and time written
    };
    const QDate d(2026, 6, 20);
    // The last case needs date and time to move together. Adding the second to the time alone
    // would give 2026-06-20 00:00:00, which sorts before the other three instead of after them.
    const Caso casos[] = {
        {QTime(10, 0, 0, 999), false, "2026-06-20 10:00:00"},
        {QTime(10, 0, 0, 999), true, "2026-06-20 10:00:01"},
        {QTime(23, 59, 59, 500), false, "2026-06-20 23:59:59"},
        {QTime(23, 59, 59, 500), true, "2026-06-21 00:00:00"},
    };
    protocolo(1, 100, 1, 1, 1, "N", "2026-06-01");
    int n = 0;
    // Each occurrence gets its own text, "caso 1" to "caso 4", so the query can find it without
    // knowing the key that was drawn.
    for (const Caso& c : casos) {
        agora = QDateTime(d, c.hora);
        dm->NovaOcorrenciaProtocolo(1, QStringLiteral("caso %1").arg(++n), 1, QDate(2026, 7, 1), c.automatico);
        EXPECT_EQ(texto(QStringLiteral("SELECT CONCAT_WS('|', CONCAT(DATAGER, ' ', HORAGER), CODSTATUS, PREVISAO, "
                                       "USUCRIACAO) FROM TABHISTPROTOCOLO WHERE DESCRICAO = 'caso %1'").arg(n)),
                  QString::fromLatin1(c.gravada) + "|1|2026-07-01|1");
    }
    // the automatic one after 23:59:59 sorts last in the reopened list
    auto& o = *dm->qryOcorrencia;
    // Nothing here loads the protocol list, so these four rows come from the occurrence list as
    // NovaOcorrenciaProtocolo left it.
    EXPECT_EQ(o.recordCount(), 4);
    o.last();
    EXPECT_EQ(o.field("DESCRICAO").asString(), QString("caso 4"));
}

// When no key can be drawn, both creating calls must warn the user once and throw Abort through
// the caller's scope, so that the work the caller had already done in its transaction is undone
// too.
TEST_F(ProtocolosTest, AKeyThatCannotBeDrawnRollsTheCallersTransactionBack)
{
    dm.reset();
    tornaTerminal3();
    criaModulo();
    // Key 399999 is taken in both tables, which leaves the terminal no next key to draw.
    // protocolo() also inserts order 400999, so the order count is read after this point.
    protocolo(399999, 100, 1, 1, 1, "N", "2026-06-01");
    ocorrencia(399999, 399999, "2026-06-01", "08:00", 1);
    for (bool ocorrenciaFalha : {false, true}) {
        SCOPED_TRACE(ocorrenciaFalha);
        // The second pass expects exactly one warning, so the one from the first pass has to go.
        mensagens.clear();
        const int antes = scalar("SELECT COUNT(*) FROM TABPEDIDOVENDA").toInt();
        // Order 77 is inserted before the failing call to give the rollback something to undo.
        // Abort leaves the block before commit() is reached, and the Transaction is destroyed
        // uncommitted.
        EXPECT_THROW(
            {
                Transaction t(conexoes->MyConnection1());
                corvane::db::execSql(conexoes->MyConnection1(),
                                     "INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, "
                                     "CODVENDEDOR) VALUES (77, CURDATE(), CURTIME(), 100, 1)");
                if (ocorrenciaFalha)
                    dm->NovaOcorrenciaProtocolo(399999, QStringLiteral("Pedido gerado: 77"), 1, QDate(2026, 6, 1), false);
                else
                    dm->NovoProtocolo(77);
                t.commit();
            },
            corvane::db::Abort);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPEDIDOVENDA").toInt(), antes);
        // The one row is the occurrence inserted by the test itself; the failed call added none.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTPROTOCOLO").toInt(), 1);
        EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{TdmConexoes::MensagemLimiteSequencial()});
    }
}

// Days in a status run from an occurrence's date to that of the next one, or to the clock's date
// for the last, and show as 1 when both fall on the same day. A deadline is over when the days
// exceed the status's DIASLIM; a limit of 0 means no deadline.
TEST_F(ProtocolosTest, DaysInStatusAndDeadlines)
{
    // keys out of date order, as terminals draw them
    protocolo(1, 100, 1, 1, 1, "N", "2026-06-01");
    ocorrencia(50, 1, "2026-06-01", "10:00", 1);         // same day as the next: 1 day, limit 5
    ocorrencia(10, 1, "2026-06-01", "15:00", 3);         // 3 days, limit 2: over
    ocorrencia(300002, 1, "2026-06-04", "09:00", 2);     // 10 days, no limit (0)
    ocorrencia(7, 1, "2026-06-14", "09:00", 1, "2026-06-30"); // up to today (20/06): 6 days, over 5
    // Shows that a conclusive status stops the count: status 1 lasts from 01/06 to 10/06, 9 days
    // against a limit of 5, and "Aprovado" has neither days nor a deadline.
    protocolo(2, 100, 1, 1, 4, "F", "2026-06-01");
    ocorrencia(60, 2, "2026-06-01", "09:00", 1);
    ocorrencia(61, 2, "2026-06-10", "09:00", 4);         // conclusive: no days
    carregaTodos();

    struct Linha {
        int chave;
        const char* dias;
        const char* prazo;
    };
    const QList<std::pair<int, QList<Linha>>> esperado = {
        {1, {{50, "1 dia(s)", "Não"}, {10, "3 dia(s)", "Sim"}, {300002, "10 dia(s)", "Não"}, {7, "6 dia(s)", "Sim"}}},
        {2, {{60, "9 dia(s)", "Sim"}, {61, "", "Não"}}},
    };
    // Moving the protocol list to a row is enough to change the occurrence list, which follows the
    // current protocol.
    for (const auto& [prot, linhas] : esperado) {
        ASSERT_TRUE(dm->qryProtocolo->locate("CODPROTOCOLO", prot));
        auto& o = *dm->qryOcorrencia;
        // The row count has to match first, or the loop below would compare rows that do not
        // exist.
        ASSERT_EQ(o.recordCount(), linhas.size()) << prot;
        o.first();
        for (const Linha& l : linhas) {
            // The keys are expected as 50, 10, 300002, 7, which is date and time order. Sorting by
            // key would also pair each row with the wrong successor and change its days.
            EXPECT_EQ(o.field("CODHISTPROTOCOLO").asInt(), l.chave);
            EXPECT_EQ(o.field("DIASOCO").asString(), QString::fromUtf8(l.dias)) << l.chave;
            EXPECT_EQ(o.field("PRAZO").asString(), QString::fromUtf8(l.prazo)) << l.chave;
            o.next();
        }
    }
    // totals per status of protocol 1: the sum of its days against the status's limit
    ASSERT_TRUE(dm->qryProtocolo->locate("CODPROTOCOLO", 1));
    // The loop above ended on protocol 2, and the totals follow the current protocol, hence the
    // second locate.
    QStringList totais;
    auto& t = *dm->qryTotalOcorrencia;
    for (t.first(); !t.eof(); t.next())
        totais << QStringLiteral("%1 %2 %3").arg(t.field("DESCRICAO").asString(), t.field("TOTAL").asString(),
                                                 t.field("PRAZO").asString());
    // "Aberto" was entered twice, for 1 and 6 days. The sum 7 is over its limit of 5 although the
    // first stay alone was not. "Faturado" has 3 days against 2, and "Demonstração" has no limit
    // for its 10.
    EXPECT_EQ(totais, (QStringList{"Aberto 7 Sim", "Demonstração 10 Não", "Faturado 3 Sim"}));
    // the list shows the latest occurrence by date and time, not the largest key
    EXPECT_EQ(dm->qryProtocolo->field("ULTIMAOCO").asDate(), QDate(2026, 6, 14));
    // The forecast comes from the same latest occurrence, key 7. The largest key, 300002, is dated
    // 04/06 and has no forecast.
    EXPECT_EQ(dm->qryProtocolo->field("PREVISAO").asDate(), QDate(2026, 6, 30));
}

// Runs the list through one filter at a time and a few combinations. Protocols 6 (inactive
// customer) and 7 (cancelled order) are missing from every expected list, even with no filter.
TEST_F(FiltrosProtocolosTest, FilterCombinationsAgreeInListCountsAndSummary)
{
    struct Caso {
        const char* nome;
        QVariant protocolo, idStatus, cli, vendedor, cidade, regiao, dep, emp, conclusivo;
        QString statusPedido;
        bool abertos;
        TPeriodoProtocolos periodo;
        TResult visao;
        QList<int> lista;
        bool comum; // only the shared filters: counts and summary count the same protocols
    };
    // A null value means no filter; the "zeros" case shows that 0 means the same for the register
    // keys.
    const QVariant n;
    const TPeriodoProtocolos sem;
    // Both ends lie in the period: protocol 3 is dated 2026-04-01 and is expected, while protocol
    // 8, dated 2026-05-01, falls just outside.
    const TPeriodoProtocolos abril{true, QDate(2026, 4, 1), QDate(2026, 4, 30)};
    // All the orders carry company 10, yet the company filter keeps only 1 and 3, those of seller
    // 1, so it does not go by the order's CODEMP. With status 3, the current view finds protocol 2
    // alone; the history views also find 1, which passed through "Faturado", and list both as
    // pending because neither has ended.
    const Caso casos[] = {
        {"nenhum", 0, 0, n, n, n, n, n, n, n, {}, false, sem, reAtual, {1, 2, 3, 4, 5, 8}, true},
        {"zeros", 0, 0, 0, 0, 0, 0, 0, 0, n, {}, false, sem, reAtual, {1, 2, 3, 4, 5, 8}, true},
        {"cliente", 0, 0, 100, n, n, n, n, n, n, {}, false, sem, reAtual, {1, 3, 5}, true},
        {"vendedor", 0, 0, n, 2, n, n, n, n, n, {}, false, sem, reAtual, {2, 4, 8}, true},
        {"cidade", 0, 0, n, n, 2, n, n, n, n, {}, false, sem, reAtual, {2, 4, 8}, true},
        {"regiao", 0, 0, n, n, n, 1, n, n, n, {}, false, sem, reAtual, {1, 3, 5}, true},
        {"departamento", 0, 0, n, n, n, n, 1, n, n, {}, false, sem, reAtual, {2, 4, 8}, true},
        {"empresa", 0, 0, n, n, n, n, n, 10, n, {}, false, sem, reAtual, {1, 3}, true},
        {"clienteEmpresa", 0, 0, 100, n, n, n, n, 10, n, {}, false, sem, reAtual, {1, 3}, true},
        {"periodo", 0, 0, n, n, n, n, n, n, n, {}, false, abril, reAtual, {3, 4, 5}, true},
        {"abertos", 0, 0, n, n, n, n, n, n, n, {}, true, sem, reAtual, {1, 2, 5}, false},
        {"statusAtual", 0, 1, n, n, n, n, n, n, n, {}, false, sem, reAtual, {1, 5}, false},
        {"statusPedido", 0, 0, n, n, n, n, n, n, n, "N", false, sem, reAtual, {1, 2, 5}, false},
        {"protocolo", 3, 0, n, n, n, n, n, n, n, {}, false, sem, reAtual, {3}, false},
        {"faturadoAtual", 0, 3, n, n, n, n, n, n, n, {}, false, sem, reAtual, {2}, false},
        {"historicoPendentes", 0, 3, n, n, n, n, n, n, "F", {}, false, sem, reHistPend, {1, 2}, false},
        {"historicoConcluidos", 0, 3, n, n, n, n, n, n, "F", {}, false, sem, reHistConc, {}, false},
        {"historicoTodos", 0, 3, n, n, n, n, n, n, "F", {}, false, sem, reHistTds, {1, 2}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The period and the history view are members of the module and not arguments, so they
        // must be set before loading. Each case sets both, or the values of the previous case
        // would still apply.
        dm->Periodo = c.periodo;
        dm->VisaoHistorico = c.visao;
        dm->CarregaProtocolos(c.protocolo, c.idStatus, c.cli, c.vendedor, c.cidade, c.regiao, c.dep, c.emp, c.conclusivo,
                              c.statusPedido, c.abertos);
        EXPECT_EQ(listados(), c.lista);
        if (c.comum) {
            EXPECT_EQ(somaQtd(*dm->qryContProtocolo), c.lista.size());
            dm->memResumo->last();
            EXPECT_EQ(dm->memResumo->field("QTD").asInt(), c.lista.size());
        }
    }
}

// Six protocols are listed: 1, 2 and 5 pending, 3 approved, 4 rejected and 8 neutral. Hence 3 / 6
// = 50,00% and 1 / 6 = 16,67%. Protocol 2 is at "Faturado" and still counts as pending. The total
// row has no percentage or colour.
TEST_F(FiltrosProtocolosTest, SummaryRowsCountsPercentagesAndColours)
{
    carregaTodos();
    QList<QVariantList> resumo;
    auto& m = *dm->memResumo;
    for (m.first(); !m.eof(); m.next())
        resumo << QVariantList{m.field("TIPO").asString(), m.field("QTD").asInt(), m.field("PERC").displayText(),
                               m.field("COR").asString()};
    EXPECT_EQ(resumo, (QList<QVariantList>{{QString("Pendentes"), 3, QString("50,00%"), QString("#004080")},
                                           {QString("Concluídos e Aprovados"), 1, QString("16,67%"), QString("#0080ff")},
                                           {QString("Concluídos e Rejeitados"), 1, QString("16,67%"), QString("#ad140c")},
                                           {QString("Concluídos Neutros"), 1, QString("16,67%"), QString("#000000")},
                                           {QString("Todos"), 6, QString(), QString()}}));
    // counts per current status
    QList<QVariantList> contagem;
    auto& c = *dm->qryContProtocolo;
    for (c.first(); !c.eof(); c.next())
        contagem << QVariantList{c.field("DESCRICAO").asString(), c.field("QTD").asInt()};
    // Each protocol counts once, under its current status: protocol 1 is in "Aberto" and not in
    // "Faturado". Rows come in order of description, and a status with no protocols has no row.
    EXPECT_EQ(contagem, (QList<QVariantList>{{QString("Aberto"), 2}, {QString("Aprovado"), 1}, {QString("Faturado"), 1},
                                             {QString("Neutro"), 1}, {QString("Rejeitado"), 1}}));
}

// The summary keeps its five rows with nothing to count, and the percentages must come out as 0
// although the total they divide by is 0.
TEST_F(ProtocolosTest, SummaryWithNoProtocolsShowsZeroEverywhere)
{
    carregaTodos();
    auto& m = *dm->memResumo;
    // Without this check an empty summary would skip the loop and pass.
    ASSERT_EQ(m.recordCount(), 5);
    for (m.first(); !m.eof(); m.next()) {
        EXPECT_EQ(m.field("QTD").asInt(), 0);
        EXPECT_EQ(m.field("PERC").asDouble(), 0.0);
    }
    EXPECT_TRUE(dm->qryProtocolo->isEmpty());
    EXPECT_TRUE(dm->qryOcorrencia->isEmpty());
}

// The restriction of the logged-in user has to reach all three queries. Seller 2's protocols 2, 4
// and 8 drop out, and so does 5, which has no seller.
TEST_F(FiltrosProtocolosTest, TheSellerRestrictionAppliesToListCountsAndSummary)
{
    entraComo(2); // RITA sees seller 1 only
    carregaTodos();
    EXPECT_EQ(listados(), (QList<int>{1, 3}));
    EXPECT_EQ(somaQtd(*dm->qryContProtocolo), 2);
    dm->memResumo->last();
    EXPECT_EQ(dm->memResumo->field("QTD").asInt(), 2);
}

// The popup actions load the list again from the filters of the last CarregaProtocolos call,
// combined with the current row of the summary or of the counts.
TEST_F(FiltrosProtocolosTest, PopupActionsReuseTheLastFilters)
{
    dm->CarregaProtocolos(0, 0, 100, {}, {}, {}, {}, {}, {}, QString(), true);
    EXPECT_EQ(listados(), (QList<int>{1, 5}));
    // the summary's "Pendentes" row, then every protocol of the customer
    dm->memResumo->first();
    dm->Filtrarpelotemselecionado1Click();
    EXPECT_EQ(listados(), (QList<int>{1, 5}));
    dm->memResumo->setRecNo(2);
    // Row 2 is "Concluídos e Aprovados". Protocol 3 appears although the last load asked for open
    // protocols only, so the action replaces that condition but keeps customer 100.
    dm->Filtrarpelotemselecionado1Click();
    EXPECT_EQ(listados(), (QList<int>{3}));
    dm->Mostrartodososprotocolos2Click();
    EXPECT_EQ(listados(), (QList<int>{1, 3, 5}));
    // a status orders pass through asks how to filter; cancelling loads nothing
    std::optional<TResult> resposta;
    QStringList perguntas;
    TTelasProtocolos t;
    // The function holds references to the locals, so assigning `resposta` later changes the next
    // answer without installing it again. An empty `resposta` stands for a cancelled question.
    t.OpcaoProtocolo = [&](const QString& s) {
        perguntas << s;
        return resposta;
    };
    DefineTelasProtocolos(t);
    // Loading without a customer replaces the remembered filters; protocol 2 of customer 101 can
    // now appear below.
    dm->CarregaProtocolos(0, 0, {}, {}, {}, {}, {}, {}, {}, QString(), false);
    ASSERT_TRUE(dm->qryContProtocolo->locate("DESCRICAO", QString("Faturado")));
    dm->Filtrarpelostatusselecionado1Click();
    // The list is the same as before the click, because the question was cancelled.
    EXPECT_EQ(listados(), (QList<int>{1, 2, 3, 4, 5, 8}));
    resposta = reHistPend;
    ASSERT_TRUE(dm->qryContProtocolo->locate("DESCRICAO", QString("Faturado")));
    dm->Filtrarpelostatusselecionado1Click();
    EXPECT_EQ(listados(), (QList<int>{1, 2}));
    EXPECT_EQ(perguntas, (QStringList{"Faturado", "Faturado"}));
    ASSERT_TRUE(dm->qryContProtocolo->locate("DESCRICAO", QString("Aberto")));
    dm->Filtrarpelostatusselecionado1Click();
    EXPECT_EQ(listados(), (QList<int>{1, 5}));
    // "Aberto" is filtered by current status without asking, so the number of questions stays at
    // two.
    EXPECT_EQ(perguntas.size(), 2);
}

// BLOQPOSPDPV takes the approving letters P and A out of the list, and BLOQNEGPDPV the rejecting
// ones G and T. The letters are expected in order of the status descriptions, from "Aberto" (N) to
// "Rejeitado parcial" (T).
TEST_F(ProtocolosTest, AnswerStatusesFollowTheUsersBlocks)
{
    struct Caso {
        const char* pos;
        const char* neg;
        QStringList letras;
    };
    const Caso casos[] = {
        {"N", "N", {"N", "P", "A", "D", "F", "X", "G", "T"}},
        {"S", "N", {"N", "D", "F", "X", "G", "T"}},
        {"N", "S", {"N", "P", "A", "D", "F", "X"}},
        {"S", "S", {"N", "D", "F", "X"}},
    };
    for (const Caso& c : casos) {
        exec("DELETE FROM TABUSURECURSO");
        exec(QStringLiteral("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (1, 'BLOQPOSPDPV', '%1'), "
                            "(1, 'BLOQNEGPDPV', '%2')")
                 .arg(QString::fromLatin1(c.pos), QString::fromLatin1(c.neg)));
        // Loading is what reads the user's blocks again and refills the answer statuses. No
        // protocol exists here, so the list does not depend on one being current.
        carregaTodos();
        QStringList letras;
        auto& s = *dm->qryStatusOco;
        for (s.first(); !s.eof(); s.next())
            letras << s.field("CONCLUIDO").asString();
        EXPECT_EQ(letras, c.letras) << c.pos << c.neg;
    }
}

// The answer screen opens only for a protocol whose order is still open and a user who is not
// blocked; otherwise a single warning explains the refusal.
TEST_F(FiltrosProtocolosTest, AnsweringIsRefusedForFinishedProtocolsAndBlockedUsers)
{
    QList<QDate> abertos;
    TTelasProtocolos t;
    t.RespondeProtocolo = [&](TdmProtocolos& m, const QDate& previsao) {
        EXPECT_EQ(&m, dm.get());
        abertos << previsao;
        return true;
    };
    DefineTelasProtocolos(t);
    // Loaded once, before the blocks change, so ResponderOcorrencia has to look up the user's
    // permission itself at each call.
    carregaTodos();
    struct Caso {
        int protocolo;
        const char* bloqueio;
        const char* aviso;
    };
    const Caso casos[] = {
        {1, "N", ""},
        {3, "N", "Protocolo finalizado. Não é possível adicionar informações"},
        {8, "N", "Protocolo finalizado. Não é possível adicionar informações"},
        {1, "S", "Seu usuário não possui permissão para responder protocolos."},
    };
    for (const Caso& c : casos) {
        exec("DELETE FROM TABUSURECURSO");
        exec(QStringLiteral("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES "
                            "(1, 'BLOQRESPPDPV', '%1')")
                 .arg(QString::fromLatin1(c.bloqueio)));
        mensagens.clear();
        abertos.clear();
        ASSERT_TRUE(dm->qryProtocolo->locate("CODPROTOCOLO", c.protocolo));
        dm->ResponderOcorrencia();
        // An empty warning marks the accepted case: the screen opens once, with the clock's date,
        // 2026-06-20, as the suggested forecast.
        if (*c.aviso) {
            EXPECT_TRUE(abertos.isEmpty());
            EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{QString::fromUtf8(c.aviso)});
        } else {
            EXPECT_EQ(abertos, QList<QDate>{agora.date()});
            EXPECT_TRUE(mensagens.records().isEmpty());
        }
    }
}

// An item without a product may be entered for either company. Item 2 has product 5, whose stock
// is in company 10, so company 20 is refused.
TEST_F(ProtocolosTest, StockPermissionOfAnItem)
{
    exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, CODVENDEDOR, CODEMP) "
         "VALUES (1, CURDATE(), CURTIME(), 100, 1, 10)");
    exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'Trator')");
    exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'Valterra')");
    exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (1, 1, 'VT 6150', 1)");
    exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO) VALUES (1, 1, 'CAB')");
    exec("INSERT INTO TabEstGrupoProdutos (codgrupoProduto, descricao) VALUES (1, 'TRATORES')");
    exec("INSERT INTO TabEstTipoIdUnico (codIdentificadorUnico, descricao, tamanho) VALUES (1, 'Chassi', 17)");
    exec("INSERT INTO TABESTPRODUTOS (codproduto, descricao, codgrupoProduto, codmodelo, CODMODVERSAO, "
         "codIdentificadorUnico, codIdentUnica, CODEMPFISICO) VALUES (5, 'VT 6150 CAB', 1, 1, 1, 1, 'CH1', 10)");
    exec("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel) VALUES (5, 10, 1)");
    exec("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODPRODUTO) VALUES (1, 1, NULL), (2, 1, 5)");
    struct Caso {
        int item, empresa;
        bool permitido;
    };
    // Item 1 is allowed for company 20 although its order belongs to company 10, so the order's
    // company alone does not refuse an entry.
    for (const Caso& c : {Caso{1, 10, true}, Caso{1, 20, true}, Caso{2, 10, true}, Caso{2, 20, false}})
        EXPECT_EQ(dm->PermiteLancamentoEstoque(c.item, c.empresa), c.permitido) << c.item << " " << c.empresa;
}


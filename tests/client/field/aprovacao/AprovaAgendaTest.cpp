/*
 * Tests the approval data module against a real database: which visits the read-state filters
 * list, how feedback and its read marks are written, how topic and visit statuses move together,
 * who may change them, and the notice mails. Data is inserted with the fixture helpers, a user is
 * chosen with entraComo, a routine of dm runs, and the tables are read back through scalar, lido
 * and status. Triggers that raise an error force a failure halfway, to show that a routine leaves
 * nothing half written. User questions and notices are checked through the recorded messages.
 */
#include "AprovacaoFixture.h"

#include "DbError.h"
#include "Query.h"
#include "Statement.h"
#include "support/SmtpPeer.h"
#include "FuncoesEmail.h"

#include <QJsonArray>
#include <QJsonObject>
#include <array>
#include <functional>

namespace {

// Visits of the read-state fixture:
//   10 no messages
//   11 a message of ADM, never opened by the others
//   12 a message of ADM read by RITA
//   13 a message of RITA
//   14 a message of ADM that RITA marked unread
//   15 a message of RITA, then a newer one of JOAO read by RITA
struct CasoFiltro {
    // Becomes the suffix of the test name, so it has to be unique in its list and made of letters,
    // digits or underscores.
    const char* nome;
    int usuario;
    TFiltroMensagens filtro;
    QList<qint64> visitas;
};

class FiltroMensagens : public AprovacaoTest, public ::testing::WithParamInterface<CasoFiltro> {
protected:
    void SetUp() override
    {
        AprovacaoTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the inserts would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Keys follow the visit number: visit 11 has topic row 1100 and message 110. Topics and
        // messages share one table, so the two ranges must not meet.
        for (qint64 v = 10; v <= 15; ++v) {
            visitaFechada(v);
            topico(v * 100, v, 1);
        }
        mensagem(110, 11, 1, "2026-03-03 10:00:00");
        mensagem(120, 12, 1, "2026-03-03 10:00:00");
        marca(120, 2, 1);
        mensagem(130, 13, 2, "2026-03-03 10:00:00");
        mensagem(140, 14, 1, "2026-03-03 10:00:00");
        // A mark with LIDO 0 is a different state from having no mark, as message 110 has for
        // RITA. Both have to count as unread.
        marca(140, 2, 0);
        mensagem(150, 15, 2, "2026-03-03 10:00:00");
        // Dated a day later so that it is clearly the newest of visit 15. RITA's mark on it,
        // together with her own mark on 150, makes the visit read for her.
        mensagem(151, 15, 3, "2026-03-04 08:00:00");
        marca(151, 2, 1);
    }
};

TEST_P(FiltroMensagens, ListaAsVisitasDoEstadoDeLeituraDoUsuario)
{
    const CasoFiltro caso = GetParam();
    entraComo(caso.usuario);
    // Compared as sets: the order of the rows is not part of what is tested here.
    const QSet<qint64> esperadas(caso.visitas.begin(), caso.visitas.end());
    EXPECT_EQ(pesquisa(caso.filtro), esperadas);
}

// Visit 15 shows the rules best. JOAO finds it among the unread, as he has no mark on 150, and
// also among those awaiting a reply, as 151 is the newest and his. ADM has marks on 110, 120 and
// 140 but gets an empty read list, so a user's own messages do not count as read ones. Visit 13
// holds just RITA's own message: it is missing from her fmTodasMensagens and comes up under
// fmAguardandoResposta. Visit 10, without messages, appears for her in fmTodasMensagens alone.
INSTANTIATE_TEST_SUITE_P(
    TresUsuarios, FiltroMensagens,
    ::testing::Values(CasoFiltro{"RitaNaoLidas", 2, fmSomenteNaoLidas, {11, 14}},
                      CasoFiltro{"RitaLidas", 2, fmSomenteLidas, {12, 15}},
                      CasoFiltro{"RitaTodas", 2, fmTodasMensagens, {10, 11, 12, 14, 15}},
                      CasoFiltro{"RitaAguardando", 2, fmAguardandoResposta, {13}},
                      CasoFiltro{"JoaoNaoLidas", 3, fmSomenteNaoLidas, {11, 12, 13, 14, 15}},
                      CasoFiltro{"JoaoAguardando", 3, fmAguardandoResposta, {15}},
                      CasoFiltro{"AdmNaoLidas", 1, fmSomenteNaoLidas, {13, 15}},
                      CasoFiltro{"AdmLidas", 1, fmSomenteLidas, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A plain test on a parameterized fixture: it uses the visits of SetUp but has no parameter, so
// GetParam must not be called in it.
TEST_F(FiltroMensagens, MensagensDoTopicoComQuemLeuEOEstadoDoUsuario)
{
    entraComo(2);
    pesquisa(fmSomenteLidas);
    // Localiza moves within the result of the last search, so that search has to list visit 15;
    // for RITA the read filter does.
    dm->Localiza(15);
    ASSERT_EQ(dm->qryHistorico->recordCount(), 2);
    // newest first; the readers other than the author, each with the day of the mark
    EXPECT_EQ(dm->qryHistorico->field("CODIGO").asLongLong(), 151);
    // 151 is JOAO's, so his own mark is left out of LIDOS below and Rita's is the one name
    // expected. The day is asked of the database server, which avoids a mismatch with the clock of
    // the test machine.
    EXPECT_EQ(dm->qryHistorico->field("NOMEUSU").asString(), "JOAO");
    EXPECT_EQ(dm->qryHistorico->field("LIDOS").asString(),
              QStringLiteral("Rita Souza em ") + scalar("SELECT DATE_FORMAT(CURDATE(), '%d/%m/%Y')").toString());
    EXPECT_EQ(dm->qryHistorico->field("MSGLIDA").asString(), "S");
    EXPECT_FALSE(dm->MensagemAtualNaoLida());

    entraComo(3);
    pesquisa(fmSomenteNaoLidas);
    dm->Localiza(15);
    // The newest message, 151, is JOAO's own. The cursor has to move to 150, which he never
    // marked, to reach an unread one.
    dm->qryHistorico->locate("CODIGO", 150);
    EXPECT_TRUE(dm->MensagemAtualNaoLida());
}

// Needs both conditions at once: the AVISANOVOFEEDBACK resource and at least one message still to
// be read. Each is switched separately to show that neither is enough.
TEST_F(FiltroMensagens, MensagemPendenteSoParaQuemTemOAvisoELeituraPorFazer)
{
    entraComo(2);
    EXPECT_FALSE(MensagemPendente()); // no AVISANOVOFEEDBACK
    recurso(2, "AVISANOVOFEEDBACK", "S");
    EXPECT_TRUE(MensagemPendente());
    // 110 and 140 are precisely what RITA has left to read, the visits 11 and 14 of the filter
    // cases. The first has no mark and gets a new row, the second has a mark with 0 that turns to
    // 1.
    dm->MarcaLido(110, 1);
    dm->MarcaLido(140, 1);
    EXPECT_FALSE(MensagemPendente());
    EXPECT_EQ(lido(110, 2), 1); // a new mark
    EXPECT_EQ(lido(140, 2), 1); // the existing mark
}

TEST_F(AprovacaoTest, FeedbackGravaAMensagemEAMarcaDoAutorComoLida)
{
    visitaFechada(10);
    topico(1000, 10, 1);
    entraComo(2);
    const qint64 codigo = dm->IncluiFeedback(10, 1, QStringLiteral("Cliente pediu nova proposta"));
    // The returned key is used in the queries below, so a failed insert has to stop the test here.
    ASSERT_GT(codigo, 0);
    // Joins four columns into one value, so a single comparison covers them: visit 10, topic 1,
    // user 2 and the text. The date sits in the WHERE, so a message stored with another day would
    // give no row and fail too.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(CODHIST, '/', CODTOPICO, '/', CODUSU, '/', OBS) FROM TABHISTTOPICO "
                                    "WHERE CODIGO = %1 AND DATAHIST = CURDATE()")
                         .arg(codigo))
                  .toString(),
              QStringLiteral("10/1/2/Cliente pediu nova proposta"));
    // the mark is written without LIDO: the column's default makes it read
    EXPECT_EQ(lido(codigo, 2), 1);
    // RITA's new message is the last one of visit 10, which puts the visit among those that wait
    // for somebody else's reply.
    EXPECT_EQ(pesquisa(fmAguardandoResposta), QSet<qint64>{10});
}

// The message and its author's mark are one unit. The trigger rejects the mark, the error has to
// reach the caller, and the message must be gone as well.
TEST_F(AprovacaoTest, FeedbackSemAMarcaDoAutorNaoFicaGravado)
{
    visitaFechada(10);
    topico(1000, 10, 1);
    exec("CREATE TRIGGER TRG_TESTE_MARCA BEFORE INSERT ON TABHISTTOPICOLIDO FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha da marca'");
    EXPECT_THROW(dm->IncluiFeedback(10, 1, QStringLiteral("texto")), corvane::db::DbError);
    // The DATAHIST condition skips topic row 1000, which is in the same table and stays.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTTOPICO WHERE DATAHIST IS NOT NULL").toInt(), 0);
}

TEST_F(AprovacaoTest, MarcarComoNaoLidoRecusaAPropriaMensagemEADeVisitaAprovada)
{
    visitaFechada(10);
    visitaFechada(11, QStringLiteral("2026-03-02"), "A");
    topico(1000, 10, 1);
    topico(1100, 11, 1);
    mensagem(101, 10, 1, "2026-03-03 10:00:00");
    mensagem(102, 10, 2, "2026-03-03 11:00:00");
    mensagem(111, 11, 1, "2026-03-03 10:00:00");
    entraComo(2);
    // Both messages of ADM are first marked read, otherwise a refused change could not be told
    // from one that had nothing to alter. RITA's own 102 got its mark in mensagem.
    dm->MarcaLido(101, 1);
    dm->MarcaLido(111, 1);

    EXPECT_FALSE(dm->MarcaNaoLido(102));
    EXPECT_FALSE(dm->MarcaNaoLido(111));
    // The exact list also proves the order and that each refusal shows one notice. It is read
    // before the accepted call further down, so that call cannot add to it.
    EXPECT_EQ(textos(TipoMensagem::Informacao),
              (QStringList{QStringLiteral("Não é possível alterar o status da mensagem criada pelo seu usuário.\r"
                                          "Operação cancelada."),
                           QStringLiteral("Não é possível alterar o status de uma mensagem de um agendamento "
                                          "aprovado.\rOperação cancelada.")}));
    EXPECT_EQ(lido(102, 2), 1);
    EXPECT_EQ(lido(111, 2), 1);

    // The accepted case: a message of another user on a visit that is still pending. The mark
    // stays as a row with LIDO 0.
    EXPECT_TRUE(dm->MarcaNaoLido(101));
    EXPECT_EQ(lido(101, 2), 0);
    // Visit 10 is unread again although its newest message, 102, is RITA's own. Visit 11 is
    // absent, since the refused 111 kept its mark.
    EXPECT_EQ(pesquisa(fmSomenteNaoLidas), QSet<qint64>{10});
}

// Topic statuses and the visit: the visit follows its topics in both directions.
struct CasoTopico {
    // Used as the test name suffix, so letters, digits or underscores, without repeats.
    const char* nome;
    const char* visita;                // the visit's status before
    std::array<const char*, 3> topicos; // the statuses of its three topics
    int alterado;                      // the topic changed (0..2)
    const char* novo;                  // to this status
    bool resposta;                     // the answer to a question, if any
    const char* visitaDepois;
    const char* informacao;            // empty: none
};

class StatusTopico : public AprovacaoTest, public ::testing::WithParamInterface<CasoTopico> {};

TEST_P(StatusTopico, OAgendamentoAcompanhaSeusTopicos)
{
    const CasoTopico caso = GetParam();
    visitaFechada(10, QStringLiteral("2026-03-02"), caso.visita);
    // Topic row 1000 + i carries topic i + 1, so alterado = 2 means row 1002 of topic 3, and
    // alterado = 0 is "Atendimento", the name quoted in one expected notice.
    for (int i = 0; i < 3; ++i)
        topico(1000 + i, 10, i + 1, caso.topicos[size_t(i)]);
    // Set in each case, including those where no question is expected; there the answer must have
    // no effect.
    mensagens.answer(caso.resposta);

    dm->AlteraStatusTopico(QString::fromLatin1(caso.novo), 1000 + caso.alterado);

    EXPECT_EQ(statusTopico(1000 + caso.alterado), QString::fromLatin1(caso.novo));
    EXPECT_EQ(status(10), QString::fromLatin1(caso.visitaDepois));
    // Joined with a separator, so an empty text means no notice at all and a second, unexpected
    // notice would break the match.
    EXPECT_EQ(textos(TipoMensagem::Informacao).join('|'), QString::fromUtf8(caso.informacao));
}

// With A, A, P the third topic turning A completes the set, and the pending visit becomes A with a
// notice. With A, N, P the same change leaves an N behind, so the visit stays P. In the other
// direction an approved visit follows a topic set to N just when the user agrees: yes gives N and
// a notice, no keeps the visit at A while the topic still becomes N. Setting a topic back to P
// leaves the visit at A and shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Aprovacao, StatusTopico,
    ::testing::Values(
        CasoTopico{"UltimoTopicoAprovaAVisita", "P", {"A", "A", "P"}, 2, "A", false, "A",
                   "O agendamento 10 do cliente Agro Alfa será automaticamente aprovado pois todos os seus "
                   "tópicos foram aprovados."},
        CasoTopico{"OutroNaoAprovadoSeguraAVisita", "P", {"A", "N", "P"}, 2, "A", false, "P", ""},
        CasoTopico{"NaoAprovadoLevaAVisitaComOSim", "A", {"A", "A", "A"}, 0, "N", true, "N",
                   "O agendamento 10 do cliente Agro Alfa também teve o status alterado para \"Não Aprovado\" "
                   "devido à alteração do status do tópico Atendimento."},
        CasoTopico{"NaoAprovadoComONaoSoOTopico", "A", {"A", "A", "A"}, 0, "N", false, "A", ""},
        CasoTopico{"PendenteNaoMexeNaVisita", "A", {"A", "A", "A"}, 1, "P", false, "A", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// Visit 10 (and 11) with one topic and a message of JOAO that ADM, the approver, has not read.
class TodasLidas : public AprovacaoTest {
protected:
    // Visit 10 gets topic row 1000 and message 100, visit 11 gets 1100 and 110. The extra row 1001
    // has topic 3 without messages, which makes it a topic that can be removed.
    void SetUp() override
    {
        AprovacaoTest::SetUp();
        if (HasFatalFailure())
            return;
        for (qint64 v : {10, 11}) {
            visitaFechada(v);
            topico(v * 100, v, 1);
            mensagem(v * 10, v, 3, "2026-03-03 10:00:00");
        }
        topico(1001, 10, 3);
    }
};

// With the third argument true, approving also marks the visit's messages read for the current
// user, in one transaction. The first half shows both effects, the second that a failure undoes
// both.
TEST_F(TodasLidas, AprovarMarcandoTodasComoLidasGravaTudoOuNada)
{
    ASSERT_TRUE(dm->ExistemNaoLidas(10));
    // Asked per topic: the fixture's message is on topic 1, so topic 2 of the same visit must
    // report nothing unread.
    ASSERT_TRUE(dm->ExistemNaoLidas(10, 1));
    ASSERT_FALSE(dm->ExistemNaoLidas(10, 2));
    dm->AlteraStatusAgendamento("A", 10, true);
    EXPECT_EQ(status(10), "A");
    EXPECT_EQ(lido(100, 1), 1);
    EXPECT_FALSE(dm->ExistemNaoLidas(10));

    // The error is raised for visit 11 turning 'A' and for nothing else, so the failure comes from
    // the visit's own update and not from the writing of the marks.
    exec("CREATE TRIGGER TRG_TESTE_APROVA BEFORE UPDATE ON TABHISTORICO FOR EACH ROW "
         "BEGIN IF NEW.CODHIST = 11 AND NEW.APROVADO = 'A' THEN "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha da visita'; END IF; END");
    EXPECT_THROW(dm->AlteraStatusAgendamento("A", 11, true), corvane::db::DbError);
    EXPECT_EQ(status(11), "P");
    // An invalid value means that no mark row exists. A 0 here would mean that a mark had been
    // left behind.
    EXPECT_FALSE(lido(110, 1).isValid()); // the marks went with the visit's change
    EXPECT_TRUE(dm->ExistemNaoLidas(11));
}

// Without the third argument the status changes and the marks do not. The topic routine has the
// same option, and as topic 1 holds the visit's one message, marking it clears the whole visit.
TEST_F(TodasLidas, AprovarSemMarcarDeixaAsMensagensComoEstao)
{
    dm->AlteraStatusAgendamento("A", 10);
    EXPECT_EQ(status(10), "A");
    EXPECT_TRUE(dm->ExistemNaoLidas(10));
    dm->AlteraStatusTopico("A", 1000, true);
    EXPECT_EQ(statusTopico(1000), "A");
    EXPECT_FALSE(dm->ExistemNaoLidas(10));
}

// Every routine that changes a status or the topics asks for the right itself.
struct CasoSemDireito {
    const char* nome;
    // Receives the data module as a parameter because the case list is built before any fixture
    // exists.
    std::function<void(TdmAprovaAgenda&)> rotina;
};

// Takes its visits and topics from TodasLidas, so the rows named in the case list (10, 1000, 1001)
// are there for every routine.
class SemDireito : public TodasLidas, public ::testing::WithParamInterface<CasoSemDireito> {};

TEST_P(SemDireito, ARotinaRecusaENadaMuda)
{
    entraComo(2);
    // A picture of the visits, their topic and message rows and the read marks. The left joins
    // keep visits without topics and messages without marks, and the fixed order lets two pictures
    // be compared directly.
    const auto foto = [this] {
        return corvane::db::rowsSql(db(), "SELECT H.CODHIST, H.APROVADO, T.CODIGO, T.CODTOPICO, T.APROVADO, T.ATIVO, L.LIDO "
                    "FROM TABHISTORICO H LEFT JOIN TABHISTTOPICO T ON T.CODHIST = H.CODHIST "
                    "LEFT JOIN TABHISTTOPICOLIDO L ON L.CODHISTTOPICO = T.CODIGO "
                    "ORDER BY H.CODHIST, T.CODIGO, L.CODLIDO");
    };
    const auto antes = foto();
    try {
        GetParam().rotina(*dm);
        // Reached when the routine returns normally; without it a missing refusal would pass
        // unnoticed.
        ADD_FAILURE() << "not refused";
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_EQ(e.Message(), TdmAprovaAgenda::MensagemSemPermissao());
    }
    EXPECT_EQ(foto(), antes);

    // Granted without a new login, so the routine has to look the right up when it runs.
    recurso(2, "PERMITEAPROVAAGENDA", "S");
    EXPECT_NO_THROW(GetParam().rotina(*dm));
    // Proves that the call does change something once allowed. Otherwise the equal pictures above
    // would also fit a routine that never had anything to do.
    EXPECT_NE(foto(), antes);
}

// Each call was picked to have an effect on the fixture's data: visit 10 and topic 1000 start as
// P, topic 2 is not yet on visit 10, and row 1001 has no messages that would block its removal.
INSTANTIATE_TEST_SUITE_P(
    Rotinas, SemDireito,
    ::testing::Values(CasoSemDireito{"StatusDoAgendamento", [](TdmAprovaAgenda& d) { d.AlteraStatusAgendamento("N", 10); }},
                      CasoSemDireito{"AprovaMarcandoLidas", [](TdmAprovaAgenda& d) { d.AlteraStatusAgendamento("A", 10, true); }},
                      CasoSemDireito{"StatusDoTopico", [](TdmAprovaAgenda& d) { d.AlteraStatusTopico("A", 1000); }},
                      CasoSemDireito{"IncluiTopico", [](TdmAprovaAgenda& d) { d.AdicionaTopico(10, 2); }},
                      CasoSemDireito{"ExcluiTopico", [](TdmAprovaAgenda& d) { d.RemoveTopico(1001); }}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AprovacaoTest, UmTopicoSoUmaVezPorAgendamento)
{
    visitaFechada(10);
    EXPECT_TRUE(dm->AdicionaTopico(10, 2));
    EXPECT_FALSE(dm->AdicionaTopico(10, 2));
    EXPECT_EQ(textos(TipoMensagem::Informacao),
              QStringList{QStringLiteral("O Tópico Proposta já está cadastrado para esse agendamento.")});
    // the database refuses a second active row, whoever writes it
    try {
        // Goes around the data module on purpose: the rule has to hold in the table itself, and
        // the error code separates a duplicate key from any other failure.
        corvane::db::execSql(db(), "INSERT INTO TABHISTTOPICO (CODIGO, CODHIST, CODTOPICO, CODUSU) VALUES (900, 10, 2, 1)");
        ADD_FAILURE() << "a second active row was accepted";
    } catch (const corvane::db::DbError& e) {
        EXPECT_EQ(e.code(), corvane::db::kErrDuplicateKey);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTTOPICO WHERE CODHIST = 10 AND CODTOPICO = 2").toInt(), 1);
    // messages on the topic and removed rows do not count
    mensagem(901, 10, 2, "2026-03-03 10:00:00");
    // mensagem writes to topic 1, so the row is moved to topic 2 afterwards. That this update
    // succeeds shows that the unique rule does not cover messages.
    exec("UPDATE TABHISTTOPICO SET CODTOPICO = 2 WHERE CODIGO = 901");
    // Topic 2 now has two rows on this visit, the topic and the message; the empty DATAHIST picks
    // the topic.
    const qint64 linha = scalar("SELECT CODIGO FROM TABHISTTOPICO WHERE CODHIST = 10 AND CODTOPICO = 2 "
                                "AND DATAHIST IS NULL").toLongLong();
    EXPECT_FALSE(dm->RemoveTopico(linha));
    EXPECT_EQ(textos(TipoMensagem::Informacao).last(),
              QStringLiteral("Não é possível excluir um Tópico que possui feedbacks associados."));

    ASSERT_TRUE(dm->AdicionaTopico(10, 3));
    const qint64 posVenda = scalar("SELECT CODIGO FROM TABHISTTOPICO WHERE CODHIST = 10 AND CODTOPICO = 3").toLongLong();
    EXPECT_TRUE(dm->RemoveTopico(posVenda));
    // Removal clears ATIVO and keeps the row, so the key found above stays valid and the topic may
    // be added once more.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ATIVO FROM TABHISTTOPICO WHERE CODIGO = %1").arg(posVenda)).toInt(), 0);
    EXPECT_TRUE(dm->AdicionaTopico(10, 3)); // added again after its removal
}

// The notice of a new message, received by a loopback SMTP server.
class EmailFeedback : public AprovacaoTest {
protected:
    // Sets up the recipients so that each reason for leaving one out occurs: ADM is the author,
    // LIA is inactive, and BIA has an address without "@" and is not linked to the seller until a
    // test links her.
    void SetUp() override
    {
        AprovacaoTest::SetUp();
        if (HasFatalFailure())
            return;
        visitaFechada(10);
        // The characters that HTML gives a meaning to are there to show that the mail text escapes
        // them.
        exec("UPDATE TABCLIENTE SET NOMECLI = 'Agro <Alfa> & Cia' WHERE CODCLI = 100");
        exec("UPDATE TABUSUARIO SET EMAILRESUMO = 'rita@corvane.test' WHERE CODUSU = 2");
        exec("UPDATE TABUSUARIO SET EMAILRESUMO = 'joao@corvane.test' WHERE CODUSU = 3");
        exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, NOMECOMPUSU, EMAILRESUMO, ATIVO) VALUES "
             "(4, 'LIA', 'Lia', 'lia@corvane.test', 'N'), (5, 'BIA', 'Bia', 'sem-arroba', 'S')");
        exec("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (1, 1), (4, 1)");
        for (int u : {1, 2, 3, 4})
            recurso(u, "EMAILFEEDBACK", "S");
        recurso(3, "EMAILFEEDBACK", "S");
        configura(ConfiguracoesEmail::NAORESPONDA_EMAIL, "naoresponda@corvane.test");
        configura(ConfiguracoesEmail::TEMPOLIMITE, "5");
    }
    void configura(const ChaveConfiguracao& chave, const QString& valor)
    {
        dmConexoes->DefineConfiguracao(QString::fromUtf8(chave.Nome), dcInserir, valor);
    }
    // Called after the peer has started, because the port is known just then.
    void servidor(int porta)
    {
        configura(ConfiguracoesEmail::NAORESPONDA_HOST, "127.0.0.1");
        configura(ConfiguracoesEmail::NAORESPONDA_PORTA, QString::number(porta));
    }
};

TEST_F(EmailFeedback, UmaMensagemPorUsuarioVinculadoComTextosEscapados)
{
    transfer_test::SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    servidor(peer.port());
    // the author (ADM) and the inactive LIA are left out
    const auto destinatarios = dm->DestinatariosFeedback(10);
    // Must stop the test on a wrong count, as the next lines index into the list.
    ASSERT_EQ(destinatarios.size(), 2);
    EXPECT_EQ(destinatarios[0][1].toString(), "Rita Souza");
    EXPECT_EQ(destinatarios[1][1].toString(), QStringLiteral("João Lima"));

    QList<std::pair<int, int>> progresso;
    // The callback gets the position and the total for each recipient, so two recipients give (1,
    // 2) and (2, 2).
    const TResultadoEmails r = dm->EnviaEmailsFeedback(10, [&](int i, int n) { progresso.append({i, n}); });
    EXPECT_TRUE(r.Enviados());
    EXPECT_EQ(progresso, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(textos(TipoMensagem::Informacao), QStringList{QStringLiteral("E-mails enviados com sucesso!")});

    const QJsonArray recebidas = peer.recebidas();
    ASSERT_EQ(recebidas.size(), 2);
    const QJsonObject m = recebidas[0].toObject();
    EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), QStringLiteral("[Corvane] Novo feedback enviado"));
    EXPECT_EQ(m["rcpt"].toArray()[0].toString(), "rita@corvane.test");
    // Takes the first part of the multipart message as the server received it, which is where the
    // HTML text is expected.
    const QString html = m["tree"].toObject()["parts"].toArray()[0].toObject()["text"].toString();
    EXPECT_TRUE(html.startsWith(QStringLiteral("Prezado(a) Rita Souza,<br><br>Uma nova mensagem foi enviada"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Mensagem enviada por: Adm Geral<br><br>")));
    // The date is the visit's, 2026-03-02, written day first, and the customer's < > & arrive as
    // entities.
    EXPECT_TRUE(html.contains(QStringLiteral("Data: 02/03/2026 - Vendedor: Alice<br>Cliente: Agro &lt;Alfa&gt; &amp; Cia<br>")))
        << html.toStdString();
    EXPECT_EQ(recebidas[1].toObject()["rcpt"].toArray()[0].toString(), "joao@corvane.test");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAIL").toInt(), 0); // sent messages leave the queue
}

TEST_F(EmailFeedback, SemSucessoQuandoUmDestinatarioFalha)
{
    // Makes the server reject one recipient, so a failure in the middle can be tested while the
    // others go on.
    transfer_test::SmtpPeer peer({"--refuse", "joao@corvane.test"});
    ASSERT_TRUE(peer.started());
    servidor(peer.port());
    // Adds BIA as a third recipient. Her failure comes from the address and JOAO's from the
    // server, and both have to end up in the same list.
    exec("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (5, 1)");
    recurso(5, "EMAILFEEDBACK", "S");

    const TResultadoEmails r = dm->EnviaEmailsFeedback(10);
    EXPECT_FALSE(r.Enviados());
    EXPECT_EQ(r.Falhas, (QStringList{QStringLiteral("João Lima"), QStringLiteral("Bia")}));
    // RITA's mail did go out, but a partial success must not be announced as success.
    EXPECT_TRUE(textos(TipoMensagem::Informacao).isEmpty());
    EXPECT_EQ(textos(TipoMensagem::Aviso),
              QStringList{QStringLiteral("Não foi possível enviar o e-mail para: João Lima, Bia.")});
    // The server accepted RITA's mail alone. Two names failed, yet a single queued row with an
    // error is expected.
    ASSERT_EQ(peer.recebidas().size(), 1);
    // the failed message stays queued with its error
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABEMAIL WHERE STATUS = 'P' AND LENGTH(MSGERRO) > 0").toInt(), 1);
}

} // namespace

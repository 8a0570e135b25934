// The result of a visit without its window: the checks of the next visit's day, the rescheduled
// row, the default topics, the seller's notice and the single transaction of every write.

#include "CampoFixture.h"
#include "DadosBaixaApontamento.h"
#include "DadosNovoApontamento.h"
#include "Decimal.h"
#include "FuncoesEmail.h"
#include "Query.h"
#include "support/SmtpPeer.h"
#include "uDMConexoes.h"
#include "uDmAgenda.h"

#include <QJsonArray>
#include <QJsonObject>

using corvane::db::Decimal;
using corvane::db::Query;

namespace {

// The field of CampoTest with today's open visit 1 of customer 100 "Agro Alfa" (contact 1 "Visita",
// seller 1, 09:00 to 10:00, visit interval 20 days), contact types 4 "Telemarketing" (T) and
// 5 "Na propriedade" (P), customer status 1, department 3 of seller 2 "Bruno" (bruno@campo.test),
// property 7 of customer 100, default topics 1 and 2 (3 inactive, 4 not default), and survey 1.
class BaixaApontamentoTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        // A failed ASSERT in the parent's SetUp only returns from that function, so without this
        // check the inserts below would run on a half-built field.
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (4, 'Telemarketing', 'T'), "
             "(5, 'Na propriedade', 'P'), (6, 'Contato', 'C')");
        exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS) VALUES (1, 'Em negociação', 'C')");
        exec("INSERT INTO TABDEPARTAMENTO (CODDEP, DESDEP) VALUES (3, 'Peças')");
        exec("UPDATE TABVENDEDORES SET CODDEP = 3, EMAIL = 'bruno@campo.test' WHERE CODVENDEDOR = 2");
        exec("UPDATE TABCLIENTE SET PROXIMAVISITA = 20 WHERE CODCLI = 100");
        // The latitude starts as 28 with LATPOS left null. todasAsRespostas changes them to 29 and
        // 'S', and the failure test reads them back as "-|28" to prove that the change was undone.
        exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, LATGRAU) VALUES (7, 'Fazenda Sol', 100, 1, 28)");
        exec("INSERT INTO TABTOPICOAPROVACAO (CODTOPICO, NOMETOPICO, PADRAO, ATIVO) VALUES "
             "(1, 'Preço', 1, 1), (2, 'Prazo', 1, 1), (3, 'Antigo', 1, 0), (4, 'Extra', 0, 1)");
        exec("INSERT INTO TABINDSATPESQUISA (CODINDSATPESQ, DESCRICAO, CODDEP, PONTUACAOMAX) VALUES (1, 'Pós-visita', 3, 10)");
        visita(1, 100, hoje.toString("yyyy-MM-dd"));
        agenda = std::make_unique<TdmAgenda>(nullptr, conexoes->MyConnection1());
        dados = std::make_unique<TDadosBaixaApontamento>(agenda.get());
    }
    void TearDown() override
    {
        // Each data object goes before the agenda module whose pointer it was given, and both
        // pairs go before the parent's TearDown, which destroys the connection module they work
        // on.
        extra.reset();
        agendaExtra.reset();
        dados.reset();
        agenda.reset();
        CampoTest::TearDown();
    }

    void configura(const char* nome, const char* valor)
    {
        // The aggregate returns a row even when the table is empty, so the first setting gets SEQ
        // 1. The insert never replaces a setting of the same name: a test that changes a value has
        // to delete the old row first.
        exec(QStringLiteral("INSERT INTO TABCONFIGURACAO (SEQ, CONNOME, CONVAL) SELECT IFNULL(MAX(SEQ), 0) + 1, '%1', '%2' "
                            "FROM TABCONFIGURACAO")
                 .arg(nome, valor));
    }

    TEntradaBaixa entrada(bool reagenda = false) const
    {
        // Without rescheduling the term is Nenhum, although the times stay filled in. With it, the
        // new day comes from the customer's interval, and a test that wants a typed day switches
        // Prazo to Manual and sets DataManual itself.
        TEntradaBaixa e;
        e.CodStatus = 1;
        e.CodVendedor = 1;
        e.Observacao = QStringLiteral("cliente pediu proposta");
        e.Reagenda = reagenda;
        e.Prazo = reagenda ? TPrazoReagendamento::PadraoCliente : TPrazoReagendamento::Nenhum;
        e.HoraIni = QTime(14, 0);
        e.HoraFim = QTime(15, 0);
        return e;
    }

    // A visit for seller 2 typed in a new-visit module of its own, not saved.
    TDadosNovoApontamento* visitaExtra()
    {
        agendaExtra = std::make_unique<TdmAgenda>(nullptr, conexoes->MyConnection1());
        extra = std::make_unique<TDadosNovoApontamento>(agendaExtra.get());
        extra->NovaVisita(hoje);
        Query& h = *agendaExtra->qrHistorico;
        h.field("CODCLI").setValue(100);
        h.field("CODTPVISITA").setValue(1);
        h.field("CODMOT").setValue(1);
        h.field("CODVENDEDOR").setValue(2);
        h.field("HISTORICO").setValue("visitar a oficina");
        // Prepara completes the typed visit but the row is written later, when Grava receives the
        // pointer in VisitaExtra. A function that returns a value can't use ASSERT_TRUE, hence
        // EXPECT_TRUE here. The fixture keeps ownership, so the pointer is good only until the
        // next call or until extra is reset.
        EXPECT_TRUE(extra->Prepara(QTime(16, 0), QTime(17, 0)));
        return extra.get();
    }

    // Every write a result can make: the telemarketing part, the coordinates, the rescheduling, the
    // survey, the extra visit with its notice and the topics.
    TRespostasBaixa todasAsRespostas()
    {
        TRespostasBaixa r;
        TFechamentoTelemarketing t;
        t.Negociacao = 1;
        t.Observacoes = QStringLiteral("comprou filtros");
        t.PecasServicos = psPecas;
        t.Peca = {{"EQUIPAMENTOORV", "Filtro"},
                  {"DATAPECA", hoje},
                  {"QTDEPECA", 2},
                  {"VALORPECA", QVariant::fromValue(*Decimal::parse(u"150.00"))}};
        r.Telemarketing = t;
        r.Pesquisa = 1;
        r.VisitaExtra = visitaExtra();
        r.AvisaVendedor = true;
        // The edit is left unposted on purpose of the test: Grava has to write it inside its own
        // transaction. The visit must already be loaded in dados, because locate looks for
        // property 7 among the rows of the agenda module.
        Query& p = *agenda->qryPropriedade;
        EXPECT_TRUE(p.locate("CODPROP", 7));
        p.edit();
        p.field("LATPOS").setValue("S");
        p.field("LATGRAU").setValue(29);
        return r;
    }

    int linhas(const char* tabela) const
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela))).toInt();
    }

    // Read once per test object, so the rows written and the dates expected are counted from the
    // same day.
    const QDate hoje = QDate::currentDate();
    // Members are destroyed in reverse order of declaration, so this order also releases each data
    // object before its agenda module if TearDown has not done it.
    std::unique_ptr<TdmAgenda> agenda;
    std::unique_ptr<TDadosBaixaApontamento> dados;
    std::unique_ptr<TdmAgenda> agendaExtra;
    std::unique_ptr<TDadosNovoApontamento> extra;
};

// Follows one rescheduling from the check to the stored rows: Valida accepts the input, Grava
// closes visit 1 and inserts the next one, and MensagemSucesso builds its text from the same input
// and result.
TEST_F(BaixaApontamentoTest, ReagendamentoGravaAVisitaSeguinteLigadaAFechada)
{
    dados->Carrega(1);
    EXPECT_EQ(dados->RotuloDiasVis(), "(20 dias)");
    EXPECT_FALSE(dados->ReagendamentoObrigatorio());
    TEntradaBaixa e = entrada(true);
    e.CodDep = 3;
    ASSERT_EQ(dados->Valida(e), TPendenciaBaixa::Nenhuma);
    TResultadoBaixa r;
    ASSERT_TRUE(dados->Grava(e, {}, r));

    // CONCAT_WS skips nulls, so a column left null would shorten the string and fail the
    // comparison instead of passing unnoticed.
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', BAIXA, REAGENDADO, CODSTATUSCLI, CODVENDEDOR, CODDEP, OBSPOSVISITA) "
                     "FROM TABHISTORICO WHERE CODHIST = 1")
                  .toString(),
              "1|1|1|1|3|cliente pediu proposta");
    ASSERT_GT(r.CodHistReagendado, 1);
    // The visit is today's and the customer's interval is 20 days, so the next one falls on today
    // plus 20.
    EXPECT_EQ(r.NovaData, hoje.addDays(20));
    const QString nova = QString::number(r.CodHistReagendado);
    // The new row copies customer, reason and contact type from visit 1, takes the times typed in
    // the input, and points back to the closed visit through CODHISTAGE = 1. It starts open and
    // not rescheduled, with today and user 1 as its creation data.
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', DATA, HORA_INI, HORA_FIM, CODCLI, CODMOT, CODTPVISITA, CODHISTAGE, POS, "
                     "BAIXA, REAGENDADO, CODVENDEDOR, DATACRIACAO, USUCRIACAO) FROM TABHISTORICO WHERE CODHIST = " + nova)
                  .toString(),
              QStringList({hoje.addDays(20).toString("yyyy-MM-dd"), "14:00:00", "15:00:00", "100", "1", "1", "1", "0",
                           "0", "0", "1", hoje.toString("yyyy-MM-dd"), "1"})
                  .join('|'));
    // The observation typed at the close becomes the text of the next visit, after a line that
    // names the visit it came from.
    EXPECT_EQ(scalar("SELECT HISTORICO FROM TABHISTORICO WHERE CODHIST = " + nova).toString(),
              "[Ref. Agendamento nº: 1]\rcliente pediu proposta");
    EXPECT_EQ(dados->MensagemSucesso(e, r), "Apontamento baixado e reagendado com sucesso\rCliente: Agro Alfa\rData: " +
                                                hoje.addDays(20).toString("dd/MM/yyyy") + "\rHora: das 14:00 às 15:00");
}

// One row of the term table: the customer's and the visit's state, the day typed, and what Carrega
// and Valida must make of them.
struct Prazo {
    const char* nome;
    const char* temperatura;
    const char* obrigaQuente; // OBRIGAVISCLIENTEQUENTE, null: no row
    int diasVisita;           // the customer's interval
    // As -1 is taken as the marker, a typed day just before the visit can't be expressed; the case
    // in the past uses -2.
    int deslocamento;         // days from the visit to the day typed (manual) or -1: the customer's term
    int dataVisita;           // days from today to the visit's day
    TPendenciaBaixa pendencia;
    bool obrigatorio;
    const char* rotulo;
};

// The label, the obligation to reschedule and the limit checked by Valida must agree on one
// interval. For a 'Q' customer under the rule, 30 days become 15: the label shows 15, a typed day
// 15 days ahead passes and 16 is refused. The customer's own term passes too, which it could not
// do if it were still counted as 30.
TEST_F(BaixaApontamentoTest, ClienteQuenteMedeOIntervaloQueORotuloMostra)
{
    using P = TPendenciaBaixa;
    const Prazo casos[] = {
        {"quente: exatamente 15 dias passa", "Q", "True", 30, 15, 0, P::Nenhuma, true, "(15 dias)"},
        {"quente: 16 dias é recusado", "Q", "True", 30, 16, 0, P::ClienteQuente, true, "(15 dias)"},
        {"quente: o prazo do cliente é o do rótulo", "Q", "True", 30, -1, 0, P::Nenhuma, true, "(15 dias)"},
        {"quente sem a regra usa o prazo do cliente", "Q", nullptr, 30, 40, 0, P::Nenhuma, false, "(30 dias)"},
        {"morno não tem limite", "M", "True", 30, 60, 0, P::Nenhuma, false, "(30 dias)"},
        {"próxima visita antes de hoje", "M", nullptr, 30, -2, 0, P::DataPassada, false, "(30 dias)"},
        {"visita antiga pelo prazo do cliente cai no passado", "M", nullptr, 5, -1, -10, P::DataPassada, false, "(5 dias)"},
        {"sem prazo do cliente", "M", nullptr, 0, -1, 0, P::SemPrazoCliente, false, ""},
    };
    for (const Prazo& c : casos) {
        SCOPED_TRACE(c.nome);
        // configura only adds rows, so the setting of the previous case must go first; a null
        // value then leaves the rule without any row.
        exec("DELETE FROM TABCONFIGURACAO WHERE CONNOME = 'OBRIGAVISCLIENTEQUENTE'");
        if (c.obrigaQuente)
            configura("OBRIGAVISCLIENTEQUENTE", c.obrigaQuente);
        exec(QStringLiteral("UPDATE TABCLIENTE SET TEMPERATURA = '%1', PROXIMAVISITA = %2 WHERE CODCLI = 100")
                 .arg(c.temperatura)
                 .arg(c.diasVisita));
        exec(QStringLiteral("UPDATE TABHISTORICO SET DATA = '%1' WHERE CODHIST = 1")
                 .arg(hoje.addDays(c.dataVisita).toString("yyyy-MM-dd")));
        // The rows change behind the module's back, so the visit is loaded again in each case
        // before label, obligation and limit are read.
        dados->Carrega(1);
        EXPECT_EQ(dados->ReagendamentoObrigatorio(), c.obrigatorio);
        EXPECT_EQ(dados->RotuloDiasVis(), c.rotulo);
        TEntradaBaixa e = entrada(true);
        if (c.deslocamento != -1) {
            e.Prazo = TPrazoReagendamento::Manual;
            // The typed day is counted from the visit's day, not from today, since that is where
            // the interval is measured from.
            e.DataManual = hoje.addDays(c.dataVisita).addDays(c.deslocamento);
        }
        // Drops what earlier cases showed, so that only the notices of this Valida call are
        // compared.
        mensagens.clear();
        EXPECT_EQ(dados->Valida(e), c.pendencia);
        const QStringList avisos = textos(TipoMensagem::Aviso);
        // A refusal must show its one notice and an accepted input none. For SemPrazoCliente only
        // the returned value is checked.
        if (c.pendencia == P::ClienteQuente)
            EXPECT_EQ(avisos, QStringList{"ATENÇÃO! Cliente com temperatura quente. Período entre um agendamento e "
                                          "outro não pode ultrapassar 15 dias."});
        else if (c.pendencia == P::DataPassada)
            EXPECT_EQ(avisos, QStringList{MensagemDataPassada()});
        else if (c.pendencia == P::Nenhuma)
            EXPECT_TRUE(avisos.isEmpty()) << avisos.join('/').toStdString();
    }
}

struct Categoria {
    int tipoContato;
    bool recebe;
};

// Closes one visit per contact type. Types 1, 5 and 6 (categories V, P and C) must receive the
// topics, types 3 and 2 (E and L) must not. Of the four topics only 1 and 2 are both default and
// active, hence "1,2".
TEST_F(BaixaApontamentoTest, TopicosPadraoSoParaAsCategoriasDeVisitaENuncaDuasVezes)
{
    const Categoria casos[] = {{1, true}, {5, true}, {6, true}, {3, false}, {2, false}};
    // Visits are numbered 10 to 14 in the order of the cases, so visit 10, used again after the
    // loop, is the one of type 1 that already has its two topics.
    qint64 codHist = 10;
    for (const Categoria& c : casos) {
        SCOPED_TRACE(c.tipoContato);
        visita(codHist, 101, hoje.toString("yyyy-MM-dd"), 2, c.tipoContato);
        dados->Carrega(codHist);
        TResultadoBaixa r;
        ASSERT_TRUE(dados->Grava(entrada(), {}, r));
        // GROUP_CONCAT gives null when no row matches; IFNULL turns that into the empty text
        // expected for the categories without topics.
        EXPECT_EQ(scalar(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(CODTOPICO ORDER BY CODTOPICO), '') FROM TABHISTTOPICO "
                                        "WHERE CODHIST = %1")
                             .arg(codHist))
                      .toString(),
                  c.recebe ? "1,2" : "");
        ++codHist;
    }

    // closed again after its close was reverted: the topics it has are not added twice
    exec("UPDATE TABHISTORICO SET BAIXA = 0 WHERE CODHIST = 10");
    dados->Carrega(10);
    TResultadoBaixa r;
    ASSERT_TRUE(dados->Grava(entrada(), {}, r));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTTOPICO WHERE CODHIST = 10").toInt(), 2);

    // a visit closed meanwhile by someone else is refused
    dados->Carrega(11);
    exec("UPDATE TABHISTORICO SET BAIXA = 1 WHERE CODHIST = 11");
    EXPECT_THROW(dados->Grava(entrada(), {}, r), RIZAVADOVuveduduz);
}

// Follows the extra visit from Grava to the queued message. Customer and seller names hold <, >, &
// and quotes, which must reach the HTML body as entities. A second close then shows that a seller
// without an address costs only the notice, not the visit.
TEST_F(BaixaApontamentoTest, AvisoAoVendedorDaVisitaExtraVaiParaAFilaComOsTextosEscapados)
{
    exec("UPDATE TABCLIENTE SET NOMECLI = 'Agro <Alfa> & Cia', FONECOBCLI = '5433' WHERE CODCLI = 100");
    exec("UPDATE TABVENDEDORES SET NOMEVENDEDOR = 'Bruno \"B\"' WHERE CODVENDEDOR = 2");
    dados->Carrega(1);
    TRespostasBaixa respostas;
    respostas.VisitaExtra = visitaExtra();
    respostas.AvisaVendedor = true;
    TResultadoBaixa r;
    ASSERT_TRUE(dados->Grava(entrada(), respostas, r));
    ASSERT_GT(r.CodHistExtra, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT_WS('|', CODVENDEDOR, HISTORICO, BAIXA) FROM TABHISTORICO "
                                    "WHERE CODHIST = %1")
                         .arg(r.CodHistExtra))
                  .toString(),
              "2|visitar a oficina|0");
    // Asserted because the queries below look the message up by this number.
    ASSERT_GT(r.IdEmail, 0);
    EXPECT_TRUE(r.AvisoEmail.isEmpty());
    // The message is only queued by Grava: STATUS is P here and turns to E once EnviaEmailFila has
    // delivered it, as the SMTP test shows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT_WS('|', STATUS, ASSUNTO, D.EMAILDEST, D.TIPO) FROM TABEMAIL E "
                                    "JOIN TABEMAILDEST D ON D.IDEMAIL = E.IDEMAIL WHERE E.IDEMAIL = %1")
                         .arg(r.IdEmail))
                  .toString(),
              "P|[Corvane] Novo apontamento criado|bruno@campo.test|P");
    const QString corpo =
        scalar(QStringLiteral("SELECT HTML_CORPO FROM TABEMAIL WHERE IDEMAIL = %1").arg(r.IdEmail)).toString();
    EXPECT_TRUE(corpo.startsWith("Prezado(a) Bruno &quot;B&quot;,<br><br>Um novo apontamento foi agendado para você"))
        << corpo.toStdString();
    EXPECT_TRUE(corpo.contains("Cliente: 100 - Agro &lt;Alfa&gt; &amp; Cia<br><br>")) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains("Hora de início/término: 16:00 / 17:00<br>")) << corpo.toStdString();
    EXPECT_TRUE(corpo.endsWith("&lt;&lt;&lt;&lt;&lt;&lt;&lt; ESTA É UMA MENSAGEM AUTOMÁTICA. FAVOR NÃO RESPONDER "
                               "&gt;&gt;&gt;&gt;&gt;&gt;&gt;"))
        << corpo.toStdString();

    // a seller without an address: the visit stays, no notice, the reason told
    exec("UPDATE TABVENDEDORES SET EMAIL = NULL WHERE CODVENDEDOR = 2");
    // Visit 1 is closed by now, so the second result needs an open visit of its own.
    visita(20, 100, hoje.toString("yyyy-MM-dd"));
    dados->Carrega(20);
    // The previous extra visit was saved and its module is replaced by this call, so the pointer
    // in respostas must be renewed too. AvisaVendedor is still true from the first result.
    respostas.VisitaExtra = visitaExtra();
    ASSERT_TRUE(dados->Grava(entrada(), respostas, r));
    EXPECT_GT(r.CodHistExtra, 0);
    // r still carried the first message's number, so zero also proves that Grava resets the result
    // it is given.
    EXPECT_EQ(r.IdEmail, 0);
    EXPECT_EQ(r.AvisoEmail, MensagemVendedorSemEmail());
    EXPECT_EQ(linhas("TABEMAIL"), 1);
}

// gatilho holds two parts split by '|': the event and table of the trigger, and the condition
// under which it refuses the write.
struct Falha {
    const char* etapa;
    const char* gatilho; // a trigger that refuses the step's write; null: none
};

// Every write of a result fails in turn: nothing is written and the visit stays open.
TEST_F(BaixaApontamentoTest, UmaFalhaEmQualquerEscritaNaoDeixaNadaGravado)
{
    // The first part of gatilho goes before this text and the second replaces %1. "BEFORE INSERT
    // ON TABPESQUISA|TRUE" thus becomes a trigger that refuses each insert into that table.
    const char* recusa = " FOR EACH ROW BEGIN IF %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'; "
                         "END IF; END";
    // Steps that write the same table are told apart by the condition: the rescheduled visit has
    // CODHISTAGE filled and the extra one has it null. The case without a trigger has to stay
    // last, because it really closes visit 1, which all the others need open.
    const Falha casos[] = {
        {"peça do telemarketing", "BEFORE INSERT ON tabclientepeca|TRUE"},
        {"resultado do telemarketing", "BEFORE UPDATE ON TABHISTORICO|NEW.TELEMARKETING IS NOT NULL"},
        {"baixa da visita", "BEFORE UPDATE ON TABHISTORICO|NEW.BAIXA = 1"},
        {"coordenadas do local", "BEFORE UPDATE ON TABPROP|TRUE"},
        {"visita reagendada", "BEFORE INSERT ON TABHISTORICO|NEW.CODHISTAGE IS NOT NULL"},
        {"pesquisa", "BEFORE INSERT ON TABPESQUISA|TRUE"},
        {"visita para outro vendedor", "BEFORE INSERT ON TABHISTORICO|NEW.CODHISTAGE IS NULL"},
        {"tópicos padrão", "BEFORE INSERT ON TABHISTTOPICO|TRUE"},
        {"aviso ao vendedor", "BEFORE INSERT ON TABEMAILDEST|TRUE"},
        {"nenhuma", nullptr},
    };
    const char* tabelas[] = {"tabclientepeca", "TABHISTORICO", "TABPESQUISAGRUPO", "TABINDSATREALIZADAS",
                             "TABPESQUISA", "TABHISTTOPICO", "TABEMAIL", "TABEMAILDEST"};
    for (const Falha& c : casos) {
        SCOPED_TRACE(c.etapa);
        // Only one step may fail per case, so the previous trigger goes first. MySQL commits
        // implicitly on CREATE and DROP TRIGGER, so both must stay outside the transaction being
        // tested.
        exec("DROP TRIGGER IF EXISTS TRG_TESTE_FALHA");
        if (c.gatilho) {
            const QStringList g = QString::fromUtf8(c.gatilho).split('|');
            exec("CREATE TRIGGER TRG_TESTE_FALHA " + g[0] + QString::fromLatin1(recusa).arg(g[1]));
        }
        QHash<QString, int> antes;
        for (const char* t : tabelas)
            antes.insert(t, linhas(t));
        // Loading again discards what the failed attempt left in the module, and it must come
        // before todasAsRespostas, which edits the loaded property.
        dados->Carrega(1);
        const TRespostasBaixa respostas = todasAsRespostas();
        TResultadoBaixa r;
        if (c.gatilho) {
            EXPECT_ANY_THROW(dados->Grava(entrada(true), respostas, r));
            for (const char* t : tabelas)
                EXPECT_EQ(linhas(t), antes.value(t)) << t;
            // The nulls are replaced by '-' because CONCAT_WS would drop them, and a column that
            // wrongly kept a value would be harder to place.
            EXPECT_EQ(scalar("SELECT CONCAT_WS('|', BAIXA, REAGENDADO, IFNULL(OBSPOSVISITA, '-'), "
                             "IFNULL(TELEMARKETING, '-')) FROM TABHISTORICO WHERE CODHIST = 1")
                          .toString(),
                      "0|0|-|-");
            EXPECT_EQ(scalar("SELECT CONCAT_WS('|', IFNULL(LATPOS, '-'), LATGRAU) FROM TABPROP WHERE CODPROP = 7")
                          .toString(),
                      "-|28");
            EXPECT_EQ(dados->qrHistorico->field("BAIXA").asInt(), 0); // the form shows the visit open
        } else {
            // Grava is called without Valida, so it has to work out the new day by itself.
            ASSERT_TRUE(dados->Grava(entrada(true), respostas, r));
            EXPECT_EQ(linhas("tabclientepeca"), 1);
            // Two new visits: the rescheduled one and the one for seller 2. The absolute counts
            // around this line hold only because each earlier case left nothing behind.
            EXPECT_EQ(linhas("TABHISTORICO"), antes.value("TABHISTORICO") + 2);
            EXPECT_EQ(linhas("TABPESQUISA"), 1);
            EXPECT_EQ(linhas("TABHISTTOPICO"), 2);
            EXPECT_EQ(linhas("TABEMAIL"), 1);
            // VALORPECA 150.00 with a quantity of 2 gives a revenue of 150.00, not 300.00: the
            // value is taken as the total of the part line.
            EXPECT_EQ(scalar("SELECT CONCAT_WS('|', BAIXA, REAGENDADO, TELEMARKETING, VLR_FATURAMENTO) FROM TABHISTORICO "
                             "WHERE CODHIST = 1")
                          .toString(),
                      "1|1|1|150.00");
            EXPECT_EQ(scalar("SELECT CONCAT_WS('|', LATPOS, LATGRAU) FROM TABPROP WHERE CODPROP = 7").toString(), "S|29");
        }
        // Released in dependency order before the next case builds a new pair.
        extra.reset();
        agendaExtra.reset();
    }
    exec("DROP TRIGGER IF EXISTS TRG_TESTE_FALHA");
}

// The HTML part of a message tree the loopback server wrote.
QString partHtml(const QJsonObject& no)
{
    // Searches depth first and returns the first HTML text that isn't empty. A node without
    // "parts" yields an empty array, which ends the recursion.
    if (no["type"].toString() == "text/html")
        return no["text"].toString();
    for (const QJsonValue& p : no["parts"].toArray())
        if (const QString h = partHtml(p.toObject()); !h.isEmpty())
            return h;
    return {};
}

// Takes the notice over the whole path: Grava queues it, EnviaEmailFila sends it to a loopback
// server, and the received message is compared with what was queued.
TEST_F(BaixaApontamentoTest, AvisoDaFilaChegaAoVendedorPeloServidorSmtp)
{
    transfer_test::SmtpPeer peer;
    ASSERT_TRUE(peer.started());
    // Host, port and sender come from the configuration; the port is the one the peer is listening
    // on, so the peer has to be started first.
    dmConexoes->DefineConfiguracao(QString::fromUtf8(ConfiguracoesEmail::NAORESPONDA_HOST.Nome), dcInserir, "127.0.0.1");
    dmConexoes->DefineConfiguracao(QString::fromUtf8(ConfiguracoesEmail::NAORESPONDA_PORTA.Nome), dcInserir,
                                   QString::number(peer.port()));
    dmConexoes->DefineConfiguracao(QString::fromUtf8(ConfiguracoesEmail::NAORESPONDA_EMAIL.Nome), dcInserir,
                                   "naoresponda@campo.test");
    exec("UPDATE TABCLIENTE SET NOMECLI = 'Agro <b>Alfa</b>' WHERE CODCLI = 100");
    dados->Carrega(1);
    TRespostasBaixa respostas;
    respostas.VisitaExtra = visitaExtra();
    respostas.AvisaVendedor = true;
    TResultadoBaixa r;
    ASSERT_TRUE(dados->Grava(entrada(), respostas, r));
    ASSERT_GT(r.IdEmail, 0);

    // An empty text means that the message was sent; otherwise it would hold the reason.
    EXPECT_EQ(dados->EnviaEmailFila(r.IdEmail), QString());
    const QJsonArray recebidas = peer.recebidas();
    // Asserted because first() requires an array that isn't empty.
    ASSERT_EQ(recebidas.size(), 1);
    const QJsonObject m = recebidas.first().toObject();
    EXPECT_EQ(m["rcpt"].toArray(), QJsonArray{"bruno@campo.test"});
    EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), "[Corvane] Novo apontamento criado");
    EXPECT_TRUE(partHtml(m["tree"].toObject()).contains("Cliente: 100 - Agro &lt;b&gt;Alfa&lt;/b&gt;<br>"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT STATUS FROM TABEMAIL WHERE IDEMAIL = %1").arg(r.IdEmail)).toString(), "E");
}

} // namespace

// Answering a protocol: every status kind, partial answers ending the protocol by themselves,
// refusals, faults rolled back, two answers at once and the seller's notice.

#include "RespostaFixture.h"

#include <gtest/gtest.h>

namespace {

struct CasoStatus {
    const char* nome;
    int status;
    QVariant motivo;
    std::optional<QList<int>> marcar;
    bool gravada;
    const char* estado; // STATUS IDSTATUS STATUSPROTOCOLO interests occurrences invoiced
    const char* mensagem;
};

class StatusRespostaTest : public RespostaTest, public ::testing::WithParamInterface<CasoStatus> {};

// Gives one answer per case to a fresh protocol and checks the result, the stored state and the
// messages together. A written answer raises the occurrences from 1 to 2; a refused one leaves "N
// 1 Aberto AA 1 0".
TEST_P(StatusRespostaTest, EachStatusKindWritesItsAnswer)
{
    const CasoStatus& c = GetParam();
    marcar = c.marcar;
    EXPECT_EQ(responde(c.status, "obs", c.motivo), c.gravada);
    EXPECT_EQ(estado(), QString::fromUtf8(c.estado));
    EXPECT_EQ(todas(), *c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{});
    // declining the visit and the e-mail still leaves the answer written
    EXPECT_TRUE(visitas.isEmpty());
    EXPECT_TRUE(emailsEnviados.isEmpty());
}

// Final statuses change the order's letter and both interests: F with CC, C with NN, X with XX.
// Partial ones keep the order at N and change only the marked item's interest. "Faturado" changes
// neither but marks both items as invoiced. The texts are compared exactly: the neutral ending has
// an exclamation mark, the other two endings have none.
INSTANTIATE_TEST_SUITE_P(
    Resposta, StatusRespostaTest,
    ::testing::Values(
        CasoStatus{"plain", 1, {}, {}, true, "N 1 Aberto AA 2 0", ""},
        CasoStatus{"demonstration", 2, {}, {}, true, "N 2 Demonstração AA 2 0", ""},
        CasoStatus{"invoiced", 3, {}, {}, true, "N 3 Faturado AA 2 2", "Resposta de protocolo criada com sucesso!"},
        CasoStatus{"approved", 4, {}, {}, true, "F 4 Aprovado CC 2 0", "Protocolo encerrado com sucesso"},
        CasoStatus{"rejectedWithoutReason", 5, {}, {}, false, "N 1 Aberto AA 1 0", "Motivo de cancelamento não informado"},
        CasoStatus{"rejected", 5, 1, {}, true, "C 5 Rejeitado NN 2 0", "Protocolo encerrado com sucesso"},
        CasoStatus{"neutral", 6, {}, {}, true, "X 6 Neutro XX 2 0", "Protocolo encerrado com sucesso!"},
        CasoStatus{"partialApproved", 7, {}, QList<int>{0}, true, "N 7 Aprovado parcial CA 2 0",
                   "Resposta de protocolo criada com sucesso!"},
        CasoStatus{"partialRejectedWithoutReason", 8, {}, QList<int>{1}, false, "N 1 Aberto AA 1 0",
                   "Motivo de cancelamento não informado"},
        CasoStatus{"partialRejected", 8, 1, QList<int>{1}, true, "N 8 Rejeitado parcial AN 2 0",
                   "Resposta de protocolo criada com sucesso!"},
        CasoStatus{"partialPickerCancelled", 7, {}, std::nullopt, false, "N 1 Aberto AA 1 0", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoFimAutomatico {
    const char* nome;
    int primeiro, segundo; // partial statuses for item 1 then item 2
    bool semStatusFinal;   // the conclusive status is missing from the register
    const char* estado;
    const char* ultima; // text of the last occurrence
};

class FimAutomaticoTest : public RespostaTest, public ::testing::WithParamInterface<CasoFimAutomatico> {};

// Answers the two items one after the other with partial statuses. Once no item is open, the
// module ends the protocol itself: approved if at least one item was won, rejected if all were
// lost.
TEST_P(FimAutomaticoTest, PartialAnswersThatConcludeEveryItemEndTheProtocolByThemselves)
{
    const CasoFimAutomatico& c = GetParam();
    // Leaves no status with the letter P or G, so the automatic end finds none to use.
    if (c.semStatusFinal)
        exec("UPDATE TABSTATUS SET CONCLUIDO = 'N' WHERE id IN (4, 5)");
    marcar = QList<int>{0};
    ASSERT_TRUE(responde(c.primeiro, "(1)", 1));
    carrega();
    prot->qryStatusOco->close(); // the automatic end does not depend on the answer-status list
    marcar = QList<int>{1};
    ASSERT_TRUE(responde(c.segundo, "(2)", 1));
    // `ofertados` is refilled at each answer, so it shows the second offer, where item 1 is
    // already concluded.
    EXPECT_EQ(ofertados, QList<int>{itens[1]}); // only the open item is offered
    // Drops the last word, the invoiced count, which these cases do not state. Counting from the
    // end also works for "Aprovado parcial", which has a space of its own.
    EXPECT_EQ(estado().section(' ', 0, -2), QString::fromUtf8(c.estado));
    // The automatic occurrence is expected to be the latest by date and time, after the answer
    // that triggered it.
    EXPECT_EQ(texto(QStringLiteral("SELECT DESCRICAO FROM TABHISTPROTOCOLO WHERE CODPROTOCOLO = %1 "
                                   "ORDER BY DATAGER DESC, HORAGER DESC, CODHISTPROTOCOLO DESC LIMIT 1")
                        .arg(protocolo)),
              QString::fromUtf8(c.ultima));
    // The user is warned first, and the order still ends, as F, while its status stays at the
    // partial 7.
    if (c.semStatusFinal)
        EXPECT_TRUE(todas().first().startsWith("Não existe um status para ocorrência conclusiva"));
}

// The first two cases have 4 occurrences: the one from SetUp, two answers and the automatic end.
// Without a conclusive status the automatic one is not written, which leaves 3 and the second
// answer as the latest.
INSTANTIATE_TEST_SUITE_P(
    Resposta, FimAutomaticoTest,
    ::testing::Values(CasoFimAutomatico{"oneWon", 7, 8, false, "F 4 Aprovado CN 4",
                                        "Protocolo finalizado automaticamente devido às conclusões parciais dos itens "
                                        "do pedido."},
                      CasoFimAutomatico{"allLost", 8, 8, false, "C 5 Rejeitado NN 4",
                                        "Protocolo finalizado automaticamente devido às conclusões parciais dos itens "
                                        "do pedido."},
                      CasoFimAutomatico{"noConclusiveStatus", 7, 7, true, "F 7 Aprovado parcial CC 3",
                                        "item 2\r\r(2)"}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoRecusa {
    const char* nome;
    const char* prepara; // SQL run first ("" for none); %1 is the second item
    int status;
    QVariant motivo;
    std::optional<QList<int>> marcar;
    const char* mensagem;
};

class RecusaRespostaTest : public RespostaTest, public ::testing::WithParamInterface<CasoRecusa> {};

// A refused answer must give exactly one message and leave order, interests, occurrences and items
// as they were.
TEST_P(RecusaRespostaTest, RefusalsWriteNothing)
{
    const CasoRecusa& c = GetParam();
    // Scripts without %1 come back from arg() unchanged.
    if (*c.prepara)
        exec(QString::fromUtf8(c.prepara).arg(itens[1]));
    // Read after the script, which may itself change the state: with interest 500 set to C the
    // interests already read CA.
    const QString antes = estado();
    marcar = c.marcar;
    EXPECT_FALSE(responde(c.status, "obs", c.motivo));
    EXPECT_EQ(todas(), QStringList{QString::fromUtf8(c.mensagem)});
    EXPECT_EQ(estado(), antes);
}

// The blocks are inserted after SetUp loaded the list and nothing reloads it, so the answer has to
// read the permissions itself. The positive block is tried with a partial status and the negative
// one with a final status.
INSTANTIATE_TEST_SUITE_P(
    Resposta, RecusaRespostaTest,
    ::testing::Values(
        CasoRecusa{"partialWithOneItem", "DELETE FROM TABPEDIDOVENDAITEM WHERE CODITEMPEDIDO = %1", 7, {}, QList<int>{0},
                   "O pedido vinculado ao protocolo possui apenas 1 item. Não é possível selecionar um status de "
                   "conclusão parcial."},
        CasoRecusa{"neutralAfterAConclusion", "UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'C' WHERE CODIGO = 500",
                   6, {}, {},
                   "Não é possível lançar um Status de Conclusão Neutro nesse pedido pois um ou mais itens possuem "
                   "status conclusivos positivos e/ou negativos.\rOperação cancelada."},
        CasoRecusa{"positiveBlocked", "INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (1, 'BLOQPOSPDPV', 'S')",
                   7, {}, QList<int>{0}, "Seu usuário não possui permissão para responder protocolos com esse status."},
        CasoRecusa{"negativeBlocked", "INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (1, 'BLOQNEGPDPV', 'S')",
                   5, 1, {}, "Seu usuário não possui permissão para responder protocolos com esse status."},
        CasoRecusa{"answerBlocked", "INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (1, 'BLOQRESPPDPV', 'S')",
                   1, {}, {}, "Seu usuário não possui permissão para responder protocolos."}),
    [](const auto& info) { return std::string(info.param.nome); });

// The note alone fills the limit, and a partial answer puts "item 1" and two carriage returns
// before it. Those 8 characters must push out the last 8 of the note instead of making the text
// too long.
TEST_F(RespostaTest, ALongNoteFitsItsColumn)
{
    marcar = QList<int>{0};
    ASSERT_TRUE(responde(7, QString(TamanhoObservacao, u'x')));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(CHAR_LENGTH(DESCRICAO)) FROM TABHISTPROTOCOLO WHERE CODPROTOCOLO = %1")
                         .arg(protocolo))
                  .toInt(),
              TamanhoObservacao);
    EXPECT_TRUE(texto(QStringLiteral("SELECT DESCRICAO FROM TABHISTPROTOCOLO WHERE CODPROTOCOLO = %1 AND "
                                     "DESCRICAO LIKE 'item 1%'").arg(protocolo))
                    .startsWith("item 1\r\rxxx"));
}

// With stock control on, item 1 is linked to a product held by company 20. Rejecting is refused
// because of the link itself, approving because the product is not in the stock of the order's
// company; each refusal must give its own reason.
TEST_F(RespostaTest, StockChecksNameTheRealCause)
{
    gControlaEstoque = true;
    exec("INSERT INTO TabEstGrupoProdutos (codgrupoProduto, descricao) VALUES (1, 'TRATORES')");
    exec("INSERT INTO TabEstTipoIdUnico (codIdentificadorUnico, descricao, tamanho) VALUES (1, 'Chassi', 17)");
    exec("INSERT INTO TABESTPRODUTOS (codproduto, descricao, codgrupoProduto, codmodelo, CODMODVERSAO, "
         "codIdentificadorUnico, codIdentUnica, CODEMPFISICO) VALUES (1, 'VT 6150 CAB', 1, 1, 1, 1, 'CH1', 20)");
    exec("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel, reservada) VALUES (1, 20, 0, 1)");
    exec(QStringLiteral("UPDATE TABPEDIDOVENDAITEM SET CODPRODUTO = 1 WHERE CODITEMPEDIDO = %1").arg(itens[0]));
    const QString antes = estado();
    struct Caso {
        int status;
        QVariant motivo;
        const char* mensagem;
    };
    // The rejection carries a reason, so the missing-reason message cannot hide the stock check.
    const Caso casos[] = {
        {5, 1, "Um ou mais itens do pedido possuem vínculos com produtos em estoque.\rÉ necessário desvincular esses "
               "produtos antes de finalizar o pedido.\rA operação será cancelada."},
        {4, {}, "O produto vinculado ao item VT 6150 não está no estoque da empresa do pedido.\rEntre em contato com o "
                "administrador para finalizar o pedido.\rA operação será cancelada."},
    };
    for (const Caso& c : casos) {
        EXPECT_FALSE(responde(c.status, "obs", c.motivo));
        EXPECT_EQ(todas(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(estado(), antes);
    }
}

// The trigger fails only updates that change the order's STATUS. That puts the fault late in the
// answer, when other rows have been written and have to be undone with it.
TEST_F(RespostaTest, AFaultAnywhereRollsTheWholeAnswerBack)
{
    exec("CREATE TRIGGER tst_recusa_pedido BEFORE UPDATE ON TABPEDIDOVENDA FOR EACH ROW "
         "BEGIN IF NEW.STATUS <> OLD.STATUS THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'; END IF; END");
    // final: the order's conclusion fails after the occurrence and the items were written
    const QString antes = estado();
    EXPECT_FALSE(responde(4));
    EXPECT_EQ(estado(), antes);
    // One error message is expected, and it must carry the database's own text.
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
    EXPECT_TRUE(mensagens.ofKind(TipoMensagem::Erro).first().texto.contains("falha injetada"));
    // partial: the first item concludes; the second would end the protocol and fails there
    marcar = QList<int>{0};
    // Passes in spite of the trigger, because a partial answer with an item still open leaves
    // STATUS at N.
    ASSERT_TRUE(responde(7));
    carrega();
    const QString depoisPrimeiro = estado();
    marcar = QList<int>{1};
    // This answer would conclude the last item and move the order from N to F, where the trigger
    // stops it. The partial conclusion of item 2 must go too, not just the automatic end.
    EXPECT_FALSE(responde(8, "obs", 1));
    EXPECT_EQ(estado(), depoisPrimeiro);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Erro).size(), 1);
}

// The second module has its own connection and a list loaded before the first answer, so its
// screen data still shows the protocol open. The refusal can only come from reading the order's
// state again when answering.
TEST_F(RespostaTest, TwoFinalAnswersAtOnceCannotBothPass)
{
    auto outras = cria();
    TdmProtocolos outro(nullptr, outras->MyConnection1());
    carrega(&outro); // both lists show the protocol open
    ASSERT_TRUE(responde(4));
    const QString depois = estado();
    // A reason is given so that the finished protocol is the only cause left for refusing.
    EXPECT_FALSE(responde(5, "obs", 1, &outro));
    EXPECT_EQ(todas(), QStringList{"Protocolo finalizado. Não é possível adicionar informações"});
    EXPECT_EQ(estado(), depois);
    // The first answer's approval must survive the rejection tried after it.
    EXPECT_TRUE(depois.startsWith("F 4 Aprovado CC"));
}

// After the answer is written the user is asked about a visit and about an e-mail to the seller.
// Accepting both must pass on the order's customer and seller and build the notice from the
// registers.
TEST_F(RespostaTest, VisitAndNoticeAfterTheAnswer)
{
    exec("UPDATE TABVENDEDORES SET NOMEVENDEDOR = 'Alice <b>', EMAIL = 'alice@x.br' WHERE CODVENDEDOR = 1");
    exec("UPDATE TABCLIENTE SET NOMECLI = 'Agro & Alfa', FONECOBCLI = '5433221100', CELCOBCLI = '54999', "
         "EMAILCOBCLI = 'alfa@x.br' WHERE CODCLI = 100");
    // Two answers are queued, one for each question.
    mensagens.answer(true);
    mensagens.answer(true);
    // Called directly because responde() clears `mensagens` first, which would come between the
    // queued answers and the questions.
    ASSERT_TRUE(RespondeProtocolo(*prot, TDadosResposta{3, QDate(2026, 7, 1), "obs", {}}));
    EXPECT_EQ(visitas, QStringList{"100/1"});
    ASSERT_EQ(emailsEnviados.size(), 1);
    // The fixture joins recipient, subject and body with '|', so they are taken apart the same
    // way.
    const QStringList partes = emailsEnviados.first().split('|');
    EXPECT_EQ(partes.value(0), "alice@x.br");
    EXPECT_EQ(partes.value(1), "[Corvane] Atualização de status de protocolo");
    const QString corpo = partes.value(2);
    // The body is HTML, so register text must be escaped: the name "Alice <b>" arrives as "Alice
    // &lt;b&gt;" and does not turn the rest bold.
    EXPECT_TRUE(corpo.startsWith("Prezado(a) Alice &lt;b&gt;,<br><br>Um pedido de venda foi atualizado"));
    EXPECT_TRUE(corpo.contains(QStringLiteral("Pedido: %1 de ").arg(pedido)));
    // The status shown is the new one, and the two phone numbers are joined with " / ".
    EXPECT_TRUE(corpo.contains("<br>Status: Faturado<br>Cliente: 100 - Agro &amp; Alfa<br>Telefone(s): 5433221100 / "
                               "54999<br>E-mail: alfa@x.br<br><br><br>"));
    EXPECT_TRUE(corpo.endsWith("&lt;&lt;&lt;&lt;&lt;&lt;&lt; ESTA É UMA MENSAGEM AUTOMÁTICA. FAVOR NÃO RESPONDER "
                               "&gt;&gt;&gt;&gt;&gt;&gt;&gt;"));
}

} // namespace

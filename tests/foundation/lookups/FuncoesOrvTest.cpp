/*
 * Checks CPF, e-mail and time-span validation as plain tests, then drives the database-backed
 * helpers through the LookupsTest fixture. A fixture test adds the rows it needs, calls a helper
 * and reads back either the tables or the messages captured in mensagens. The logged user is
 * global state: SetUp enters as user 1, and entraComo switches user, which changes the sellers and
 * resources that count. Where the shared lookups module is needed, criaConsultas comes after
 * entraComo, because the module is built for the user logged at that moment. Form callbacks are
 * global too and are cleared in TearDown.
 */
#include "LookupsFixture.h"

#include "CheckPrevious.h"
#include "FuncoesOrv.h"
#include "Query.h"

#include <QDialog>

// Worked example for 529982247: weights 10 down to 2 give 295, 295 mod 11 is 9, and 11 - 9 = 2 is
// the first check digit. Adding that digit and using weights 11 down to 2 gives 347, 347 mod 11 is
// 6, and 11 - 6 = 5 is the second. The number 11111111111 also satisfies this arithmetic, so its
// rejection needs a separate rule against one repeated digit.
TEST(ValidaCPF, Casos)
{
    struct Caso {
        const char* cpf;
        bool valido;
    };
    const Caso casos[] = {
        {"52998224725", true},
        {"529.982.247-25", true},
        {"11144477735", true},
        {"529a982b247c25", true},       // letters between the digits are skipped
        {"52998224725999", true},       // judged on its first eleven digits
        {"52998224724", false},         // second check digit wrong
        {"52998224715", false},         // first check digit wrong
        {"11111111111", false},
        {"111.111.111-11", false},
        {"5299822472", false},          // ten digits
        {"529.982.247-2", false},
        {"", false},
        {"abc", false},
    };
    // The input is streamed into the failure text because the rows share one assertion; without it
    // a failure would not tell which row broke.
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaCPF(QString::fromUtf8(c.cpf)), c.valido) << c.cpf;
}

// The accepted rows fix how lenient the check is, the rejected ones differ from a valid address by
// one detail. In the escaped row the C++ literal hides a layer: the function receives a backslash
// followed by a quote inside the quoted part, and that quote must not end it.
TEST(ValidaEmail, Casos)
{
    struct Caso {
        const char* email;
        bool valido;
    };
    const Caso casos[] = {
        {"joao@empresa.com.br", true},
        {"joao.silva@empresa.com", true},
        {"a@x.c", true},                 // one-letter top-level domain
        {"\"joao silva\"@x.com", true},  // quoted local part with a blank
        {"\"a\\\"b\"@x.com", true},      // escaped quote inside the quotes
        {"j-1@a-b.com", true},
        {"joao@empresa", false},         // domain without a dot
        {"a@1x.com", false},             // domain part begins with a digit
        {"a@x-.com", false},             // dot right after a hyphen
        {"a@x.com.", false},             // trailing dot
        {"a.@x.com", false},             // local part ends with a dot
        {"a@@x.com", false},
        {"a b@x.com", false},
        {"@x.com", false},
        {"joao", false},
        {"", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaEmail(QString::fromUtf8(c.email)), c.valido) << c.email;
}

// The result is signed and counts whole clock minutes, so a swapped pair gives a negative number
// rather than a span across midnight.
TEST(MinutosEntreHoras, Casos)
{
    EXPECT_EQ(MinutosEntreHoras(QTime(10, 50), QTime(11, 10)), 20);
    // Seconds are dropped from both times before subtracting: 19 minutes and 1 second really pass,
    // but 11:10 minus 10:50 is 20.
    EXPECT_EQ(MinutosEntreHoras(QTime(10, 50, 59), QTime(11, 10, 0)), 20);
    EXPECT_EQ(MinutosEntreHoras(QTime(11, 10), QTime(10, 50)), -20);
    EXPECT_EQ(MinutosEntreHoras(QTime(8, 0), QTime(8, 0)), 0);
}

// Adds to the lookups fixture the cleanup of the registered form callbacks, which would otherwise
// outlive the test that set them.
class FuncoesOrvTest : public LookupsTest {
protected:
    void TearDown() override
    {
        // The callbacks registered in FormulariosRegistradosSaoAbertos capture that test's locals
        // by reference, so they must not stay registered after it ends.
        // FormulariosSemRegistroAvisam also depends on starting with none.
        DefineFormulariosOrv({});
        LookupsTest::TearDown();
    }
};

// ValidaHorarioExpediente returns true when the interval is refused, the reverse of what its name
// suggests, and reports the reason as an information message.
TEST_F(FuncoesOrvTest, HorarioDeExpedienteEAlmoco)
{
    // Working day 08:00 to 18:00 with lunch from 12:00 to 13:00, the limits that every row below
    // is measured against.
    exec("UPDATE TABUSUARIO SET HORA_INI = '08:00', HORA_INTERV_INI = '12:00', HORA_INTERV_FIM = '13:00', "
         "HORA_FIM = '18:00' WHERE CODUSU = 1");
    const QString almoco = "12:00:00 às 13:00:00 horas.";
    struct Caso {
        QTime ini, fim;
        QString mensagem; // empty: accepted
    };
    // The limits are half open. A start at 12:00 falls in lunch but one at 13:00 does not; an end
    // at 13:00 falls in lunch but one at 12:00 does not. Likewise 18:00 is refused as a start and
    // accepted as an end. Where several rules are broken, one message comes out: 12:00 to 12:30
    // has both ends in lunch, yet the start is what gets reported.
    const Caso casos[] = {
        {QTime(7, 30), QTime(9, 0), "Hora de início não pode ser menor que a hora de início do expediente: 08:00:00 horas."},
        {QTime(12, 0), QTime(12, 30), "Hora de início não pode estar entre o horário de almoço: " + almoco},
        {QTime(11, 30), QTime(13, 0), "Hora de término não pode estar entre o horário de almoço: " + almoco},
        {QTime(18, 0), QTime(18, 30),
         "Hora de início não pode ser maior ou igual à hora de término do expediente: 18:00:00 horas."},
        {QTime(17, 0), QTime(18, 30), "Hora de término não pode ser maior que a hora de término do expediente: 18:00:00 horas."},
        {QTime(11, 0), QTime(14, 0),
         "Não é possível lançar um apontamento que passe pelo horário reservado ao almoço: " + almoco},
        {QTime(13, 0), QTime(13, 30), {}},
        {QTime(11, 0), QTime(12, 0), {}},
        {QTime(8, 0), QTime(12, 0), {}},
        {QTime(13, 0), QTime(18, 0), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ini.toString().toStdString() + "-" + c.fim.toString().toStdString());
        // The whole message list is compared below, so texts from the previous row have to go
        // first.
        mensagens.clear();
        // An expected message means a refusal, hence true; an empty one means the interval is
        // accepted and nothing may be shown.
        EXPECT_EQ(ValidaHorarioExpediente(1, c.ini, c.fim), !c.mensagem.isEmpty());
        EXPECT_EQ(textos(TipoMensagem::Informacao), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem});
    }
}

TEST_F(FuncoesOrvTest, SemAlmocoDefinidoTodoIntervaloEAceito)
{
    // User 2 gets a working day but no lunch times. That alone switches the check off: 06:00 to
    // 23:00 passes although it exceeds 08:00 to 18:00 at both ends.
    exec("UPDATE TABUSUARIO SET HORA_INI = '08:00', HORA_FIM = '18:00' WHERE CODUSU = 2");
    EXPECT_FALSE(ValidaHorarioExpediente(2, QTime(6, 0), QTime(23, 0)));
    // There is no user 99, and a missing user is treated like one without a schedule.
    EXPECT_FALSE(ValidaHorarioExpediente(99, QTime(6, 0), QTime(23, 0)));
    EXPECT_TRUE(mensagens.records().isEmpty());
}

// The stored setting is a code, not a number of minutes: "0" means 15, while "1", an empty value
// and no setting at all give 30.
TEST_F(FuncoesOrvTest, IntervaloMinimoDaAgenda)
{
    EXPECT_EQ(IntervaloMinimoAgenda(), 30); // no setting
    struct Caso {
        const char* valor;
        int minutos;
    };
    for (const Caso& c : {Caso{"0", 15}, Caso{"1", 30}, Caso{"", 30}}) {
        // The rows write the same setting for the same user in turn, so each result also shows
        // that the latest value is the one read.
        conexoes->DefineConfiguracao("INTERVALOMINIMO", dcInserir, QString::fromLatin1(c.valor), gCodUsuario);
        EXPECT_EQ(IntervaloMinimoAgenda(), c.minutos) << c.valor;
    }
    // another user's setting does not count
    conexoes->DefineConfiguracao("INTERVALOMINIMO", dcInserir, "0", 2);
    // User 1 is still logged and now holds "1", so an answer of 15 could come only from the "0"
    // just stored for user 2.
    conexoes->DefineConfiguracao("INTERVALOMINIMO", dcInserir, "1", 1);
    EXPECT_EQ(IntervaloMinimoAgenda(), 30);
}

// Follows two contacts into TABHISTORICO, one for a customer of the user's own seller and one for
// a customer of another seller.
TEST_F(FuncoesOrvTest, ContatoRegistradoComoVisitaBaixada)
{
    // Code 7 is inserted ahead of 3 in category E, so picking the first inserted row would fail
    // the check for the lowest code.
    exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (7, 'E-mail 2', 'E'), (3, 'E-mail', 'E'), "
         "(1, 'Visita', 'V')");
    // User 2 is linked to seller 1 only. The switch must precede criaConsultas, or the customer
    // list would be built for user 1, who is linked to both sellers.
    entraComo(2);
    criaConsultas();
    RegistraContatoHistorico(100, "Proposta enviada", true, "E");
    RegistraContatoHistorico(101, "Outro vendedor", true, "E"); // not in this user's customer list

    EXPECT_TRUE(mensagens.records().isEmpty());
    QSqlQuery q(db());
    // The date comparisons and the duration are computed by the database, so the test needs no
    // clock of its own. Ordering by customer puts 100 ahead of 101 for the reads below.
    ASSERT_TRUE(q.exec("SELECT CODHIST, CODCLI, HISTORICO, BAIXA, CODVENDEDOR, CODTPVISITA, EMAILSMS, USUCRIACAO, "
                       "DATA = CURDATE(), DATACRIACAO = CURDATE(), (TIME_TO_SEC(HORA_FIM) - TIME_TO_SEC(HORA_INI)) DIV 60 "
                       "FROM TABHISTORICO ORDER BY CODCLI"));
    ASSERT_TRUE(q.next());
    const qlonglong primeiro = q.value(0).toLongLong();
    EXPECT_GT(primeiro, 0);
    EXPECT_EQ(q.value(1).toInt(), 100);
    EXPECT_EQ(q.value(2).toString(), "Proposta enviada");
    EXPECT_EQ(q.value(3).toInt(), 1);
    // Seller 1 comes from the customer, whereas USUCRIACAO below holds the logged user, 2.
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(q.value(5).toInt(), 3); // lowest code of the category
    EXPECT_EQ(q.value(6).toString(), "S");
    EXPECT_EQ(q.value(7).toInt(), 2);
    EXPECT_EQ(q.value(8).toInt(), 1);
    EXPECT_EQ(q.value(9).toInt(), 1);
    const int duracao = q.value(10).toInt();
    // Example of the wrap: a contact starting at 23:45 ends at 00:15, and 15 - 1425 = -1410. Both
    // values stand for the same half hour.
    EXPECT_TRUE(duracao == 30 || duracao == -1410) << duracao; // past 23:30 the end wraps to the next day
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toInt(), 101);
    // Customer 101 lies outside this user's list, yet the contact is still recorded and credited
    // to seller 2, not to the user's seller 1.
    EXPECT_EQ(q.value(4).toInt(), 2); // the customer's own seller
    EXPECT_NE(q.value(0).toLongLong(), primeiro);
    EXPECT_FALSE(q.next());
}

// No contact type exists here, so the category lookup finds nothing. The contact must then be
// dropped with a message, not stored without a type.
TEST_F(FuncoesOrvTest, SemTipoDeContatoDaCategoriaNadaEGravado)
{
    criaConsultas();
    RegistraContatoHistorico(100, "SMS enviado", true, "S");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 0);
    EXPECT_EQ(textos(TipoMensagem::Informacao),
              QStringList{"Não foi possível gerar o agendamento automático pois não foi encontrado o cadastro do "
                          "tipo de contato de categoria \"SMS\".\rPara utilizar essa função, realize o cadastro do "
                          "tipo de contato e envie o(s) e-mail(s) novamente."});
}

// A new link gets the highest SEQ of its route plus one, starting at 1 on an empty route.
TEST_F(FuncoesOrvTest, ClienteVinculadoAoFimDaRota)
{
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR) VALUES (103, 'Delta', 1)");
    EXPECT_TRUE(VinculaClienteRota(100, 5));
    EXPECT_TRUE(VinculaClienteRota(103, 5));
    EXPECT_TRUE(VinculaClienteRota(101, 6)); // each route counts on its own
    EXPECT_EQ(scalar("SELECT SEQ FROM TABROTASCLIENTE WHERE CODROTA = 5 AND CODCLI = 100").toInt(), 1);
    EXPECT_EQ(scalar("SELECT SEQ FROM TABROTASCLIENTE WHERE CODROTA = 5 AND CODCLI = 103").toInt(), 2);
    EXPECT_EQ(scalar("SELECT SEQ FROM TABROTASCLIENTE WHERE CODROTA = 6 AND CODCLI = 101").toInt(), 1);
    EXPECT_TRUE(mensagens.records().isEmpty());

    // rows placed by other means still come first
    exec("INSERT INTO TABROTASCLIENTE (CODROTA, CODCLI, SEQ) VALUES (6, 102, 7)");
    // Route 6 now holds SEQ 1 and 7. The result is 7 + 1 = 8; counting the rows would give 3 and
    // place the customer in the middle.
    EXPECT_TRUE(VinculaClienteRota(103, 6));
    EXPECT_EQ(scalar("SELECT SEQ FROM TABROTASCLIENTE WHERE CODROTA = 6 AND CODCLI = 103").toInt(), 8);
}

// Both failures must come back as false plus one error message, not as an exception that escapes
// to the caller.
TEST_F(FuncoesOrvTest, VinculoRepetidoOuRotaInexistenteEReportado)
{
    ASSERT_TRUE(VinculaClienteRota(100, 5));
    struct Caso {
        int cliente;
        qint64 rota;
    };
    // The first pair repeats the link made above, the second names a route that does not exist.
    for (const Caso& c : {Caso{100, 5}, Caso{100, 77}}) {
        SCOPED_TRACE(c.rota);
        mensagens.clear();
        EXPECT_FALSE(VinculaClienteRota(c.cliente, c.rota));
        const auto erros = mensagens.ofKind(TipoMensagem::Erro);
        // Asserted rather than expected, because first() on an empty list is invalid.
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.first().texto.contains("(Vincular cliente à rota)"));
        EXPECT_TRUE(erros.first().texto.contains("Tela: Define Vínculo"));
    }
    // The one row left is the link made at the start, so neither failed attempt stored anything.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABROTASCLIENTE").toInt(), 1);
}

// Interest 8 points to the reminder in history 50, while interest 9 has no reminder. History 51
// belongs to the same customer and seller but to no interest, so it shows whether the update
// reaches too far.
TEST_F(FuncoesOrvTest, InteresseInativadoTiraOLembreteDaAgenda)
{
    exec("INSERT INTO TABHISTORICO (CODHIST, DATA, CODCLI, CODVENDEDOR) VALUES (50, '2030-03-10', 100, 1), "
         "(51, '2030-03-11', 100, 1)");
    exec("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODHIST, ATIVO) VALUES (8, 100, 50, 1), (9, 100, NULL, 1)");
    InativaInteresseCompra(8);
    InativaInteresseCompra(9);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIEQUIPINTERESSE WHERE ATIVO = 0").toInt(), 2);
    // The reminder leaves the agenda by losing its date and seller; the history row itself is
    // kept.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO WHERE CODHIST = 50 AND DATA IS NULL AND CODVENDEDOR IS NULL")
                  .toInt(),
              1);
    EXPECT_EQ(scalar("SELECT CODVENDEDOR FROM TABHISTORICO WHERE CODHIST = 51").toInt(), 1);
}

// A visit waits for approval when its contact type has category V, BAIXA is 1, POS is 0 and
// APROVADO is P. The user must also hold both resources and be linked to the seller of the visit.
TEST_F(FuncoesOrvTest, AgendamentosPendentesDeAprovacao)
{
    exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (1, 'Visita', 'V'), (2, 'Ligação', 'T')");
    // Row 60 meets the conditions. Rows 61 to 64 each miss one, in order: the category, BAIXA, POS
    // and APROVADO.
    exec("INSERT INTO TABHISTORICO (CODHIST, DATA, CODCLI, CODVENDEDOR, CODTPVISITA, BAIXA, POS, APROVADO) VALUES "
         "(60, '2030-01-02', 101, 2, 1, 1, 0, 'P'), (61, '2030-01-02', 100, 1, 2, 1, 0, 'P'), "
         "(62, '2030-01-02', 100, 1, 1, 0, 0, 'P'), (63, '2030-01-02', 100, 1, 1, 1, 1, 'P'), "
         "(64, '2030-01-02', 100, 1, 1, 1, 0, 'A')");
    entraComo(2);
    EXPECT_FALSE(ExistemAgendamentosPendentesAprovacao()); // resources not granted
    exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (2, 'PERMITEAPROVAAGENDA', 'S'), "
         "(2, 'AVISAAPROVPENDENTE', 'S'), (1, 'PERMITEAPROVAAGENDA', 'S'), (1, 'AVISAAPROVPENDENTE', 'S')");
    // Rows 61 to 64 belong to seller 1, whom user 2 may see, so this also proves that none of them
    // counts as pending.
    EXPECT_FALSE(ExistemAgendamentosPendentesAprovacao()); // only another seller's visit waits
    entraComo(1);
    EXPECT_TRUE(ExistemAgendamentosPendentesAprovacao());
    entraComo(2);
    // Customer 101 still belongs to seller 2. Changing just the seller on the visit makes it
    // visible, so the visit's seller decides, not the customer's.
    exec("UPDATE TABHISTORICO SET CODVENDEDOR = 1 WHERE CODHIST = 60");
    EXPECT_TRUE(ExistemAgendamentosPendentesAprovacao());
}

// A customer without a type and an unknown customer both count as not being a farmer, with no
// error.
TEST_F(FuncoesOrvTest, ClienteAgricultorETipoDeContato)
{
    exec("INSERT INTO TABTIPOCLIENTE (CODTIPOCLIENTE, DESCRICAO, AGRICULTOR) VALUES (1, 'Produtor', 1), (2, 'Banco', 0)");
    exec("UPDATE TABCLIENTE SET TIPO = 1 WHERE CODCLI = 100");
    exec("UPDATE TABCLIENTE SET TIPO = 2 WHERE CODCLI = 101");
    EXPECT_TRUE(ClienteAgricultor(100));
    EXPECT_FALSE(ClienteAgricultor(101));
    EXPECT_FALSE(ClienteAgricultor(102)); // no type
    EXPECT_FALSE(ClienteAgricultor(999));
    exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (12, 'SMS', 'S'), (11, 'SMS 2', 'S')");
    // Code 12 is inserted first, so 11 shows that the lowest code wins; a category with no types
    // gives 0.
    EXPECT_EQ(CodigoTipoContatoCategoria("S"), 11);
    EXPECT_EQ(CodigoTipoContatoCategoria("E"), 0);
}

// With no callbacks registered, each opener shows its own warning, and AbreCadastroCliente also
// returns false so the caller knows nothing opened.
TEST_F(FuncoesOrvTest, FormulariosSemRegistroAvisam)
{
    EXPECT_FALSE(AbreCadastroCliente(nullptr, 100));
    AbreVisualizacaoAgendamento(50);
    EXPECT_EQ(textos(TipoMensagem::Aviso),
              (QStringList{MensagemSemCadastroClientes(), MensagemSemVisualizacaoAgendamento()}));
}

// Opening the customer file is refused when the caller is a visible modal window and the file is
// already open. Either condition alone lets it through.
TEST_F(FuncoesOrvTest, FormulariosRegistradosSaoAbertos)
{
    QList<int> clientes;
    QList<qint64> visitas;
    bool aberto = false;
    TFormulariosOrv f;
    // Captured by reference, so changing aberto later changes the answer without registering the
    // callbacks again.
    f.ClientesAberto = [&] { return aberto; };
    f.MostraClientes = [&](int codCli) { clientes << codCli; };
    f.MostraVisualizacaoAgendamento = [&](qint64 codHist) { visitas << codHist; };
    f.ChamadorModal = JanelaModalVisivel;
    DefineFormulariosOrv(f);

    QDialog modal;
    modal.setModal(true);
    modal.show();
    // The code arrives as text in a QVariant and must reach the callback as the integer 100.
    EXPECT_TRUE(AbreCadastroCliente(&modal, QVariant(QStringLiteral("100")))); // the customer file is closed
    aberto = true;
    EXPECT_FALSE(AbreCadastroCliente(&modal, 101));
    EXPECT_EQ(textos(TipoMensagem::Aviso),
              QStringList{"Você deve finalizar a operação atual antes de consultar o cadastro de clientes."});
    // An ordinary window may call while the file is open, since aberto is still true here.
    QWidget janela;
    janela.show();
    EXPECT_TRUE(AbreCadastroCliente(&janela, 102));
    AbreVisualizacaoAgendamento(50);
    // Customer 101 is absent: the refused call must not reach the callback.
    EXPECT_EQ(clientes, (QList<int>{100, 102}));
    EXPECT_EQ(visitas, QList<qint64>{50});
}

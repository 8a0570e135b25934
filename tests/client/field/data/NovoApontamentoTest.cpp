// The new visit's rules without its window: default times, the order of the checks and the save of
// the visit with the coordinates of its place.

#include "CampoFixture.h"
#include "DadosNovoApontamento.h"
#include "Query.h"
#include "uDmAgenda.h"

using corvane::db::DatasetState;
using corvane::db::Query;

namespace {

// The field of CampoTest with contact type 4 "Visita na propriedade" (P), customer type 1 "Produtor"
// (a farmer) for customer 100, and property 7 "Fazenda Sol" of customer 100.
class NovoApontamentoTest : public CampoTest {
protected:
    // Adds what the rule about the visit's place depends on: a contact type of category P and a
    // customer whose type is marked as farmer. Customer 101 gets no such type and serves as the
    // opposite case.
    void SetUp() override
    {
        CampoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA) VALUES (4, 'Visita na propriedade', 'P')");
        exec("INSERT INTO TABTIPOCLIENTE (CODTIPOCLIENTE, DESCRICAO, AGRICULTOR) VALUES (1, 'Produtor', 1)");
        exec("UPDATE TABCLIENTE SET TIPO = 1 WHERE CODCLI = 100");
        // The property starts with latitude 28 and the tests type 29, so a look at the table tells
        // whether the coordinates were written.
        exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, ENDERECOPADRAO, LATGRAU) "
             "VALUES (7, 'Fazenda Sol', 100, 1, 1, 28)");
        // The form's data works on the queries of the agenda through the pointer given here, so
        // the agenda is created first and, in TearDown, released last.
        agenda = std::make_unique<TdmAgenda>(nullptr, conexoes->MyConnection1());
        dados = std::make_unique<TDadosNovoApontamento>(agenda.get());
    }
    void TearDown() override
    {
        dados.reset();
        agenda.reset();
        CampoTest::TearDown();
    }

    // A new visit of customer 100 typed whole, with coordinates typed for a place of the customer.
    void visitaComCoordenadas(int codProp)
    {
        // Starts the insert of the visit, which must happen before its fields can be set. The
        // history query stays in that state until Grava.
        dados->NovaVisita(QDate(2024, 6, 10));
        Query& h = *agenda->qrHistorico;
        h.field("CODCLI").setValue(100);
        h.field("CODTPVISITA").setValue(4);
        h.field("CODMOT").setValue(1);
        h.field("CODVENDEDOR").setValue(1);
        h.field("CODPROP").setValue(codProp);
        h.field("HISTORICO").setValue("revisar plantadeira");
        dados->AbreCliente(100);
        // Places the property query on the row whose coordinates are typed. Property 0 stands for
        // the customer's own address, whose coordinates are kept in TABCLIENTE, so AbreCliente has
        // to come first.
        dados->PosicionaPropriedade(codProp);
        Query& p = *agenda->qryPropriedade;
        // The edit is left open on purpose: Grava has to save this row together with the visit.
        p.edit();
        p.field("LATPOS").setValue("S");
        p.field("LATGRAU").setValue(29);
        p.field("LATMIN").setValue(15);
        p.field("LATSEC").setValue(12.5);
    }

    // Members are destroyed in reverse order, so this declaration order also keeps the agenda
    // alive longer than the data that points to it.
    std::unique_ptr<TdmAgenda> agenda;
    std::unique_ptr<TDadosNovoApontamento> dados;
};

// A time asked for and the start and end expected from it.
struct Horario {
    QTime hora;
    QTime inicio, fim;
};

TEST(HorariosNovoApontamento, UmaHoraSemPassarDaMeiaNoite)
{
    // No time and midnight both count as "no time chosen" and give 08:00 to 09:00. From 23:00 on,
    // one more hour would wrap to the next day and put the end before the start, so the end stops
    // at 23:59; 22:59 is the last start with a full hour.
    const Horario casos[] = {
        {QTime(14, 30), QTime(14, 30), QTime(15, 30)},
        {QTime(), QTime(8, 0), QTime(9, 0)},
        {QTime(0, 0), QTime(8, 0), QTime(9, 0)},
        {QTime(22, 59), QTime(22, 59), QTime(23, 59)},
        {QTime(23, 0), QTime(23, 0), QTime(23, 59)},
        {QTime(23, 30), QTime(23, 30), QTime(23, 59)},
        {QTime(23, 59), QTime(23, 59), QTime(23, 59)},
    };
    for (const Horario& c : casos) {
        SCOPED_TRACE(c.hora.toString().toStdString());
        const auto [inicio, fim] = TDadosNovoApontamento::HorariosPadrao(c.hora);
        EXPECT_EQ(inicio, c.inicio);
        EXPECT_EQ(fim, c.fim);
    }
}

// One entry of the form with the first problem it must report and the exact text shown for it.
struct Verificacao {
    const char* nome;
    TEntradaApontamento entrada;
    TPendenciaApontamento pendencia;
    const char* mensagem; // the information shown, empty for none
};

TEST_F(NovoApontamentoTest, AsVerificacoesSeguemSuaOrdem)
{
    // The working hours are filled in whole, lunch break included, because a user without the
    // break is not checked against them.
    exec("UPDATE TABUSUARIO SET HORA_INI = '08:00', HORA_INTERV_INI = '12:00', HORA_INTERV_FIM = '13:00', "
         "HORA_FIM = '18:00' WHERE CODUSU = 1");
    const QTime h10(10, 0), h11(11, 0);
    using P = TPendenciaApontamento;
    // Most rows have more than one thing wrong, which is what fixes the order. The second has
    // nothing chosen yet reports the working hours, and the row without a seller also has its
    // times reversed yet reports the seller. Equal times pass the check of the end and fail on
    // duration, with 0 of the 30 minutes required.
    const Verificacao casos[] = {
        {"completa", {100, 1, 1, 1, "", h10, h11}, P::Nenhuma, ""},
        {"fora do expediente antes de tudo", {{}, {}, {}, {}, "", QTime(7, 30), QTime(9, 0)}, P::Expediente,
         "Hora de início não pode ser menor que a hora de início do expediente: 08:00:00 horas."},
        {"nada escolhido", {{}, {}, {}, {}, "", h10, h11}, P::Cliente, "Cliente não informado"},
        {"cliente 0", {0, 1, 1, 1, "", h10, h11}, P::Cliente, "Cliente não informado"},
        {"agricultor na propriedade sem local", {100, 4, {}, {}, "", h10, h11}, P::Local,
         "Local da visita não informado"},
        {"agricultor na propriedade com local", {100, 4, {}, 1, "Fazenda Sol", h10, h11}, P::Motivo,
         "Motivo da visita não informado"},
        {"quem não é agricultor dispensa o local", {101, 4, 1, 2, "", h10, h11}, P::Nenhuma, ""},
        {"sem tipo de contato", {100, {}, {}, {}, "", h10, h11}, P::TipoContato, "Tipo de contato não informado"},
        {"sem motivo", {100, 1, {}, {}, "", h10, h11}, P::Motivo, "Motivo da visita não informado"},
        {"sem vendedor", {100, 1, 1, {}, "", h11, h10}, P::Vendedor, "Vendedor não informado"},
        {"término antes do início", {100, 1, 1, 1, "", h11, h10}, P::HoraTermino,
         "Hora de término precisa ser maior que hora de início"},
        {"horas iguais passam à duração", {100, 1, 1, 1, "", h10, h10}, P::Intervalo,
         "Não são permitidos apontamentos com menos de 30 minutos de duração"},
        {"vinte minutos", {100, 1, 1, 1, "", h10, QTime(10, 20)}, P::Intervalo,
         "Não são permitidos apontamentos com menos de 30 minutos de duração"},
        {"trinta minutos", {100, 1, 1, 1, "", h10, QTime(10, 30)}, P::Nenhuma, ""},
        {"das 23:30 às 23:59", {100, 1, 1, 1, "", QTime(23, 30), QTime(23, 59)}, P::Expediente,
         "Hora de início não pode ser maior ou igual à hora de término do expediente: 18:00:00 horas."},
    };
    for (const Verificacao& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages pile up in the recorder, so each case starts from an empty one.
        mensagens.clear();
        EXPECT_EQ(dados->Valida(c.entrada), c.pendencia);
        // The whole list is compared, so a second message after the first problem fails the case,
        // as does any message for a valid entry.
        const QStringList esperadas = *c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{};
        EXPECT_EQ(textos(TipoMensagem::Informacao), esperadas);
    }

    // a user without a lunch break has no working hours; 15 minutes when the setting says "0"
    exec("UPDATE TABUSUARIO SET HORA_INTERV_INI = NULL, HORA_INTERV_FIM = NULL WHERE CODUSU = 1");
    // The entry that was refused for the working hours now gets past them and fails on duration,
    // since 23:30 to 23:59 is 29 minutes and the minimum is still 30.
    EXPECT_EQ(dados->Valida({100, 1, 1, 1, "", QTime(23, 30), QTime(23, 59)}), P::Intervalo);
    // A setting of "0" does not switch the check off: 14 minutes are refused against a minimum of
    // 15, while the 29 minutes refused above are now accepted.
    conexoes->DefineConfiguracao("INTERVALOMINIMO", dcInserir, "0", gCodUsuario);
    mensagens.clear();
    EXPECT_EQ(dados->Valida({100, 1, 1, 1, "", h10, QTime(10, 14)}), P::Intervalo);
    EXPECT_EQ(textos(TipoMensagem::Informacao),
              QStringList{"Não são permitidos apontamentos com menos de 15 minutos de duração"});
    EXPECT_EQ(dados->Valida({100, 1, 1, 1, "", QTime(23, 30), QTime(23, 59)}), P::Nenhuma);
}

TEST_F(NovoApontamentoTest, VisitaECoordenadasGravadasJuntas)
{
    visitaComCoordenadas(7);
    // The times are passed to Grava and were not set on the query's fields, so the 09:00 and 10:00
    // read back below come from this call.
    ASSERT_TRUE(dados->Grava(QTime(9, 0), QTime(10, 0)));
    // CONCAT gives NULL if one of its parts is NULL, so this text also shows that the flags POS,
    // BAIXA and REAGENDADO were stored as 0 and not left empty.
    EXPECT_EQ(scalar("SELECT CONCAT(CODCLI, '/', CODPROP, '/', CODTPVISITA, '/', HORA_INI, '/', HORA_FIM, '/', POS, "
                     "'/', BAIXA, '/', REAGENDADO, '/', HISTORICO) FROM TABHISTORICO")
                  .toString(),
              "100/7/4/09:00:00/10:00:00/0/0/0/revisar plantadeira");
    EXPECT_EQ(scalar("SELECT CONCAT(LATPOS, LATGRAU, '/', LATMIN, '/', LATSEC) FROM TABPROP WHERE CODPROP = 7").toString(),
              "S29/15/12.5");
    // The key is drawn during the save. The agenda must know it afterwards, so that the caller can
    // find the new visit.
    EXPECT_EQ(agenda->CodHistorico(), scalar("SELECT CODHIST FROM TABHISTORICO").toLongLong());
    EXPECT_FALSE(dados->VisitaEmEdicao());
}

// One refused write: the place whose coordinates are typed, and the event on which the trigger
// raises its error.
struct Falha {
    const char* nome;
    int codProp;
    const char* gatilho; // a trigger that refuses one of the two writes
};

TEST_F(NovoApontamentoTest, FalhaDeUmaEscritaNaoGravaNenhuma)
{
    // Each of the two writes is refused once with the coordinates in the property and once with
    // them in the customer, so a rollback that covers one order or one table alone would show.
    const Falha casos[] = {
        {"visita recusada, coordenadas da propriedade", 7, "BEFORE INSERT ON TABHISTORICO"},
        {"visita recusada, coordenadas do endereço do cliente", 0, "BEFORE INSERT ON TABHISTORICO"},
        {"coordenadas da propriedade recusadas", 7, "BEFORE UPDATE ON TABPROP"},
        {"coordenadas do endereço recusadas", 0, "BEFORE UPDATE ON TABCLIENTE"},
    };
    for (const Falha& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case ended with a successful save, so the visit and both places are put
        // back to their starting values.
        exec("DELETE FROM TABHISTORICO");
        exec("UPDATE TABPROP SET LATPOS = NULL, LATGRAU = 28, LATMIN = NULL, LATSEC = NULL");
        exec("UPDATE TABCLIENTE SET LATPOS = NULL, LATGRAU = NULL, LATMIN = NULL, LATSEC = NULL");
        // SQLSTATE 45000 is the general state for errors raised by a program, so the server
        // refuses the statement as it would for a real failure.
        exec(QStringLiteral("CREATE TRIGGER TR_FALHA %1 FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'")
                 .arg(QString::fromLatin1(c.gatilho)));
        visitaComCoordenadas(c.codProp);
        EXPECT_ANY_THROW(dados->Grava(QTime(9, 0), QTime(10, 0)));
        // The trigger goes before the checks, because the second Grava below has to succeed with
        // the same rows.
        exec("DROP TRIGGER TR_FALHA");

        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 0);
        // Latitude 28 with an empty hemisphere is the starting state. IFNULL prints the empty part
        // as "-", since a NULL would make the whole text NULL.
        EXPECT_EQ(scalar("SELECT CONCAT(IFNULL(LATPOS, '-'), LATGRAU) FROM TABPROP WHERE CODPROP = 7").toString(), "-28");
        EXPECT_TRUE(scalar("SELECT LATGRAU FROM TABCLIENTE WHERE CODCLI = 100").isNull());
        // both rows as typed: saving again writes both
        ASSERT_EQ(agenda->qrHistorico->state(), DatasetState::Insert);
        EXPECT_EQ(agenda->qrHistorico->field("HISTORICO").asString(), "revisar plantadeira");
        // The key drawn for the refused visit is taken back, so the repeated save treats the row
        // as new and draws its own.
        EXPECT_TRUE(agenda->qrHistorico->field("CODHIST").isNull());
        ASSERT_TRUE(agenda->qryPropriedade->editing());
        EXPECT_EQ(agenda->qryPropriedade->field("CODPROP").asInt(), c.codProp);
        EXPECT_EQ(agenda->qryPropriedade->field("LATGRAU").asInt(), 29);
        ASSERT_TRUE(dados->Grava(QTime(9, 0), QTime(10, 0)));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 1);
        // Property 0 has its coordinates in the customer's row, so the place to look at depends on
        // the case.
        const char* onde = c.codProp ? "SELECT LATGRAU FROM TABPROP WHERE CODPROP = 7"
                                     : "SELECT LATGRAU FROM TABCLIENTE WHERE CODCLI = 100";
        EXPECT_EQ(scalar(QString::fromLatin1(onde)).toInt(), 29);
    }
}

TEST_F(NovoApontamentoTest, CamposRequeridosENenhumaEscrita)
{
    visitaComCoordenadas(7);
    // The comment is the one required field left empty; everything else is as in a visit that can
    // be saved.
    agenda->qrHistorico->field("HISTORICO").clear();
    mensagens.clear();
    // A missing field is reported by a warning and a false result, not by an exception, and before
    // any write: neither the visit nor the latitude changes, although the coordinates were typed
    // correctly.
    EXPECT_FALSE(dados->Grava(QTime(9, 0), QTime(10, 0)));
    EXPECT_EQ(textos(TipoMensagem::Aviso),
              QStringList{QStringLiteral("Os seguintes campos precisam ser preenchidos: \rComentários\r")});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABHISTORICO").toInt(), 0);
    EXPECT_EQ(scalar("SELECT LATGRAU FROM TABPROP WHERE CODPROP = 7").toInt(), 28);
    // the rule is the form's: other writers of the table keep theirs once it is gone
    dados.reset();
    EXPECT_FALSE(agenda->qrHistorico->field("HISTORICO").required());
}

TEST_F(NovoApontamentoTest, AlteracaoDeVisitaGuardaAChave)
{
    visita(50, 100, "2024-06-10", 1, 4, 0, "09:00", 7);
    dados->EditaVisita(50);
    EXPECT_EQ(dados->CategoriaVisita(50), "P");
    // The place is required when both conditions hold: a customer of a farmer type and a contact
    // type of category P. The next two lines take away one condition each.
    EXPECT_TRUE(dados->LocalExigido(100, 4));
    EXPECT_FALSE(dados->LocalExigido(101, 4));
    EXPECT_FALSE(dados->LocalExigido(100, 1));
    agenda->qrHistorico->field("HISTORICO").setValue("remarcada");
    ASSERT_TRUE(dados->Grava(QTime(14, 0), QTime(15, 0)));
    // The key is still 50 while the times are those given to Grava, so the existing visit was
    // changed and no new key was drawn.
    EXPECT_EQ(scalar("SELECT CONCAT(CODHIST, '/', HORA_INI, '/', HISTORICO) FROM TABHISTORICO").toString(),
              "50/14:00:00/remarcada");
}

TEST_F(NovoApontamentoTest, DadosRapidosRespeitamOBloqueioDoClienteEfetivo)
{
    // Three things together make the lock: the field is marked as locked, the customer is an
    // effective one, and the user logged in has the restriction. The rows below supply the other
    // two.
    exec("UPDATE TABCMPOBRIG SET BLOQEFET = 1 WHERE TABELA = 'TABCLIENTE' AND CAMPO = 'FONECOBCLI'");
    exec("UPDATE TABCLIENTE SET CLIENTEEFET = 'S', FONECOBCLI = '5433330000' WHERE CODCLI = 100");
    entraComo(2);
    exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (2, 'BLOQUEIACLIENTEEFET', 'S')");
    dados->AbreCliente(100);
    Query& c = *dados->qryCliente;
    c.edit();
    c.field("FONECOBCLI").setValue("5499990000");
    c.field("EMAILCOBCLI").setValue(" Alfa@Agro.COM ");
    mensagens.clear();
    // The phone is locked, so the whole save is refused with one warning. The row stays in edit,
    // and the user can correct it without typing the rest again.
    EXPECT_FALSE(dados->GravaCliente(false));
    EXPECT_EQ(textos(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(scalar("SELECT FONECOBCLI FROM TABCLIENTE WHERE CODCLI = 100").toString(), "5433330000");
    ASSERT_TRUE(c.editing());

    // a field that is not locked is saved, the e-mail in lower case
    c.field("FONECOBCLI").setValue("5433330000");
    // Typing the stored number back is enough to pass, so the lock compares values and not whether
    // the field was touched. The e-mail typed before the refusal is now saved, without its outer
    // spaces.
    EXPECT_TRUE(dados->GravaCliente(false));
    EXPECT_EQ(scalar("SELECT EMAILCOBCLI FROM TABCLIENTE WHERE CODCLI = 100").toString(), "alfa@agro.com");
    EXPECT_FALSE(dados->GravaCliente(false)); // nothing being edited
}

} // namespace

/*
 * Saves, scrolls and deletes customers through the data module and checks three things each time:
 * the notices shown, the state the dataset is left in, and the rows in the database. Most tests
 * change settings or rows with SQL, reopen the customers so that the module reads them, and then
 * post. Saving passes through checks of the document, the required fields, the inactivation and
 * the locked fields before the key, the default address and the change log are handled. The order
 * of steps inside a test matters, because the dataset and the message record are shared by its
 * steps.
 */
#include "ClientesFixture.h"
#include "BloqueioClienteEfetivo.h"
#include "DMTerravel.h"
#include "dmConsGerais.h"
#include "Abort.h"
#include "DbError.h"
#include "MemTable.h"
#include "Query.h"

using corvane::db::DatasetState;
using corvane::db::Query;

namespace {

// One save: two settings, the person kind and document typed, and the expected notice and focused
// field.
struct CasoDocumento {
    const char* nome;
    bool exigeDocumento;    // GRAVACLIENTESEMCNPJ
    bool recusaRepetido;    // NAOGRAVACNPJREPETIDO
    const char* pessoa;     // FISJUR of the record ("" none)
    const char* documento;  // CPF or CNPJ typed ("" empty)
    bool proprio;           // customer 100 or 101 saved with its own number
    const char* aviso;      // "" saved
    const char* foco;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const CasoDocumento& c, std::ostream* os)
{
    *os << c.nome;
}

class DocumentoCliente : public ClientesTest, public ::testing::WithParamInterface<CasoDocumento> {};

} // namespace

TEST_P(DocumentoCliente, AntesDeGravar)
{
    const CasoDocumento& c = GetParam();
    configura("GRAVACLIENTESEMCNPJ", c.exigeDocumento ? "True" : "False");
    // This switch is written as -1 or 0 and the other as True or False; both spellings must be
    // understood.
    configura("NAOGRAVACNPJREPETIDO", c.recusaRepetido ? "-1" : "0");
    const bool juridica = QString(c.pessoa) == "J";
    // Without a person kind the column falls back to CPF, which doesn't matter there because those
    // cases leave the document empty.
    const QString coluna = juridica ? "CNPJ" : "CPF";
    if (c.proprio) {
        // Customers 100 and 101 already hold a number; changing just the name shows that the
        // search for a repeated number leaves out the record being saved.
        Query& q = abre(juridica ? 101 : 100);
        q.edit();
        q.field("NOMECLI").setValue("Renomeado");
    } else {
        abre();
        novo("Novo Cliente", c.pessoa);
        principal->QrCliente->field(coluna).setValue(QString(c.documento).isEmpty() ? QVariant() : QVariant(c.documento));
    }
    EXPECT_EQ(grava(), QString(c.aviso));
    EXPECT_EQ(tela.focos.join(","), QString(c.foco));
    const bool gravou = QString(c.aviso).isEmpty();
    // A refused post must keep the record open for correction. The refused cases are all new
    // records, hence Insert; the edited ones are all expected to save.
    EXPECT_EQ(principal->QrCliente->state(), gravou ? DatasetState::Browse : DatasetState::Insert);
    // The list of person kinds opens only for the notice that asks for one.
    EXPECT_EQ(tela.listaPessoa, QString(c.aviso).startsWith("Defina"));
}

// The CPF 12345678900 is invalid because the check digits for 123456789 are 0 and 9, not 0 and 0.
// The masked 529.982.247-25 has the same digits as customer 100's number and must count as
// repeated. Missing or invalid documents move the focus to their field, while a repeated one shows
// the notice only.
INSTANTIATE_TEST_SUITE_P(
    Casos, DocumentoCliente,
    ::testing::Values(
        CasoDocumento{"ExigeCpfVazio", true, false, "F", "", false, "CPF não preenchido", "CPF"},
        CasoDocumento{"ExigeCpfInvalido", true, false, "F", "12345678900", false, "CPF inválido", "CPF"},
        CasoDocumento{"ExigeCpfValido", true, false, "F", "11144477735", false, "", ""},
        CasoDocumento{"ExigeCnpjVazio", true, false, "J", "", false, "CNPJ não preenchido", "CNPJ"},
        CasoDocumento{"ExigeCnpjPreenchido", true, false, "J", "11444777000161", false, "", ""},
        CasoDocumento{"ExigePessoa", true, false, "", "", false, "Defina se cliente é Pessoa Física ou Jurídica.",
                      "FISJUR"},
        CasoDocumento{"SemExigenciaCpfVazio", false, false, "F", "", false, "", ""},
        CasoDocumento{"SemExigenciaCpfInvalido", false, false, "F", "12345678900", false, "", ""},
        CasoDocumento{"SemExigenciaSemPessoa", false, false, "", "", false, "", ""},
        CasoDocumento{"CpfRepetidoRecusado", false, true, "F", "52998224725", false, "CPF já cadastrado", ""},
        CasoDocumento{"CpfRepetidoComMascaraRecusado", true, true, "F", "529.982.247-25", false, "CPF já cadastrado", ""},
        CasoDocumento{"CpfRepetidoPermitido", false, false, "F", "52998224725", false, "", ""},
        CasoDocumento{"CnpjRepetidoRecusado", false, true, "J", "11222333000181", false, "CNPJ já cadastrado", ""},
        CasoDocumento{"CpfProprioNaoERepetido", true, true, "F", "", true, "", ""},
        CasoDocumento{"CnpjProprioNaoERepetido", true, true, "J", "", true, "", ""}));

// The blocking level in TABCMPOBRIG demands a valid CPF even though GRAVACLIENTESEMCNPJ isn't set.
// On this path an empty number gives the same "CPF inválido" as a wrong one. Another blocking
// field, such as RG, gets the general notice with its name, and is reached only with a valid CPF.
TEST_F(ClientesTest, CpfBloqueanteSemExigenciaDaConfiguracao)
{
    exec("UPDATE TABCMPOBRIG SET OBRIGATORIO = 1, BLOQPOST = 1 WHERE TABELA = 'TABCLIENTE' AND CAMPO = 'CPF'");
    for (const char* cpf : {"", "12345678900"}) {
        SCOPED_TRACE(cpf);
        abre();
        novo("Novo");
        principal->AplicaNiveisCamposCliente(); // the levels follow the person kind typed
        principal->QrCliente->field("CPF").setValue(QString(cpf).isEmpty() ? QVariant() : QVariant(cpf));
        EXPECT_EQ(grava(), "CPF inválido");
        // The refused record is still being inserted; cancelling it lets the next round start from
        // a clean dataset.
        principal->QrCliente->cancel();
    }
    exec("UPDATE TABCMPOBRIG SET OBRIGATORIO = 1, BLOQPOST = 1 WHERE TABELA = 'TABCLIENTE' AND CAMPO = 'RG'");
    abre();
    novo("Novo");
    principal->AplicaNiveisCamposCliente();
    principal->QrCliente->field("CPF").setValue("11144477735");
    EXPECT_EQ(grava(), "Campo RG não preenchido");
}

// A field that is required but not blocking leads to a question. No keeps the record unsaved; Yes
// saves it and marks it as pending in CADPENDENTE.
TEST_F(ClientesTest, CamposObrigatoriosPerguntamEMarcamPendente)
{
    abre();
    novo("Sem Celular");
    principal->QrCliente->field("CELCOBCLI").clear();
    EXPECT_EQ(grava(), "(recusado sem aviso)"); // answered No
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Confirmacao).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Confirmacao)[0].texto,
              "Campos obrigatórios não preenchidos. Deseja salvar mesmo assim?");
    // The refused record is still in insert state, so the same one is posted again, now with the
    // answer Yes.
    mensagens.answer(true);
    EXPECT_EQ(grava(), "");
    const int cod = principal->QrCliente->field("CODCLI").asInt();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CADPENDENTE FROM TABCLIENTE WHERE CODCLI = %1").arg(cod)).toString(), "S");
    // the seller's name and city of a new record follow their codes
    EXPECT_EQ(principal->QrCliente->field("NOMEVENDEDOR").asString(), "Alice");
    EXPECT_EQ(principal->QrCliente->field("MUNICCOBCLI").asString(), "Passo Fundo");
}

// User and defaults are fixed before novo appends the record, because the values are filled in at
// that moment: status 2 is the one marked PADRAO, company 10 and user 2 come from the session.
// Key, change date and log entry appear only with the save.
TEST_F(ClientesTest, NovoClienteRecebePadroesChaveELog)
{
    exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES (1, 'Outro', 'C', 'N'), (2, 'Novo', 'C', 'S')");
    entraComo(2);
    abre();
    novo("Inativo Desde Sempre");
    Query& c = *principal->QrCliente;
    EXPECT_EQ(c.field("idStatus").asInt(), 2);
    EXPECT_EQ(c.field("CODEMP").asInt(), 10);
    EXPECT_EQ(c.field("USUCRIACAO").asInt(), 2);
    EXPECT_EQ(c.field("CLIENTEEFET").asString(), "N");
    EXPECT_EQ(c.field("ENDERECOPADRAO").asInt(), 1);
    c.field("ATIVO").setValue("N");
    EXPECT_EQ(grava(), "");
    const int cod = c.field("CODCLI").asInt();
    // 102 is the highest customer code of the field, so a drawn key has to be above it.
    EXPECT_GT(cod, 102);
    // The date comparison yields 1 or 0 in MySQL, so "N1" means inactive and changed today.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(ATIVO, DATAALTER = CURDATE()) FROM TABCLIENTE WHERE CODCLI = %1")
                         .arg(cod))
                  .toString(),
              "N1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TABLOGALTERCADCLI WHERE CODCLI = %1 AND SEQLOG > 0 "
                                    "AND CODUSU = 2 AND DATAALTER = CURDATE()")
                         .arg(cod))
                  .toInt(),
              1);
    EXPECT_TRUE(principal->AtualizouCliente);
    EXPECT_FALSE(textos(TipoMensagem::Confirmacao).contains("Deseja inserir um novo equipamento?")); // active only
}

// The setting would refuse this record for its empty CPF if a screen were attached. Without one
// the checks are skipped, yet the customer still gets its key.
TEST_F(ClientesTest, SemTelaNaoValidaMasGravaChave)
{
    principal->DefineTela(nullptr);
    configura("GRAVACLIENTESEMCNPJ", "True");
    abre();
    novo("Rapido");
    EXPECT_EQ(grava(), "");
    EXPECT_GT(principal->QrCliente->field("CODCLI").asInt(), 0);
}

// Walks through the reasons that hold a customer active, removing one at a time: open interests,
// interests tied to an order, then routes. The last save goes through.
TEST_F(ClientesTest, InativacaoRecusada)
{
    exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'Marca')");
    exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'Trator')");
    exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (5, 1, 'T1', 1)");
    exec("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, SATATUSNEGOCIACAO, ATIVO) VALUES "
         "(1, 100, 5, 'A', 1), (2, 100, 5, 'C', 1), (3, 100, 5, 'A', 0)");
    // Opens the customer afresh each time, so the changes made by SQL in between are seen.
    auto inativa = [&] {
        Query& c = abre(100);
        c.edit();
        c.field("ATIVO").setValue("N");
        return grava();
    };
    const QString inicio = "Cliente não pode ter o cadastro inativado pois possui um ou mais ";
    EXPECT_EQ(inativa(), inicio + "Interesses de Compra em aberto.");
    // The refusal puts the old value back but leaves the record in edit, which is why each new
    // attempt is preceded by a cancel.
    EXPECT_EQ(principal->QrCliente->field("ATIVO").asString(), "S");
    EXPECT_EQ(principal->QrCliente->state(), DatasetState::Edit);

    // two open interests in one order: the order is listed once
    exec("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI) VALUES (77, CURDATE(), CURTIME(), 100)");
    exec("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, SATATUSNEGOCIACAO) VALUES (4, 100, 5, 'A')");
    // Both items belong to order 77, one for interest 1 and one for interest 4, and the notice
    // must still name 77 once.
    exec("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODINTERESSE) VALUES (1, 77, 1), (2, 77, 4)");
    principal->QrCliente->cancel();
    EXPECT_EQ(inativa(), inicio + "Pedidos de Venda e/ou Interesses de compra em aberto.\rPedidos: 77");

    // without open interests, the routes hold it
    exec("UPDATE TABCLIEQUIPINTERESSE SET SATATUSNEGOCIACAO = 'N'");
    exec("INSERT INTO TABROTAS (CODROTA, NOMEROTA, CODVENDEDOR) VALUES (5, 'Rota Sul', 1), (6, 'Rota Norte', 1)");
    exec("INSERT INTO TABROTASCLIENTE (CODROTA, CODCLI, SEQ) VALUES (5, 100, 1), (6, 100, 1)");
    principal->QrCliente->cancel();
    // The routes come in order of name, not of code: Norte is 6 and Sul is 5.
    EXPECT_EQ(inativa(), "Cliente não pode ter o cadastro inativado pois está associado à(s) seguinte(s) rota(s) "
                         "abaixo:\rRota Norte\rRota Sul");

    exec("DELETE FROM TABROTASCLIENTE");
    principal->QrCliente->cancel();
    EXPECT_EQ(inativa(), "");
    EXPECT_EQ(scalar("SELECT ATIVO FROM TABCLIENTE WHERE CODCLI = 100").toString(), "N");
}

// The customer's own address becomes the default, so property 7 must lose the mark. Property 9
// belongs to customer 101 and keeps it, which gives "0,0,1" for properties 7, 8 and 9.
TEST_F(ClientesTest, EnderecoPadraoUnico)
{
    exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, ENDERECOPADRAO) VALUES "
         "(7, 'Fazenda', 100, 1, 1), (8, 'Sítio', 100, 1, 0), (9, 'Outra', 101, 1, 1)");
    exec("UPDATE TABCLIENTE SET ENDERECOPADRAO = 0 WHERE CODCLI = 100");
    Query& c = abre(100);
    ASSERT_TRUE(principal->qryPropriedade->active());
    c.edit();
    c.field("ENDERECOPADRAO").setValue(1);
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(ENDERECOPADRAO ORDER BY CODPROP) FROM TABPROP").toString(), "0,0,1");
    // The open detail dataset must show the change too, not just the table.
    ASSERT_TRUE(principal->qryPropriedade->locate("CODPROP", 7));
    EXPECT_EQ(principal->qryPropriedade->field("ENDERECOPADRAO").asInt(), 0);
    // An active customer brings the offer to add equipment; the inactive one in
    // NovoClienteRecebePadroesChaveELog must not.
    EXPECT_TRUE(textos(TipoMensagem::Confirmacao).contains("Deseja inserir um novo equipamento?"));
}

// The question about the missing default address doesn't undo the save. After No the data and the
// log entry are stored and the look-up is refreshed, but the record returns to edit so that the
// address can be chosen, and no detail is opened.
TEST_F(ClientesTest, SemEnderecoPadraoONaoMantemOGravado)
{
    exec("UPDATE TABCLIENTE SET ENDERECOPADRAO = 0 WHERE CODCLI = 100");
    exec("INSERT INTO TABPROP (CODPROP, NOMEPROP, CODCLI, CODCIDADE, ENDERECOPADRAO) VALUES (7, 'Fazenda', 100, 1, 0)");
    TdmConsultasGerais consultas(nullptr, conexoes->MyConnection1());
    // The global points at a local object, so it has to be cleared before the test ends; the
    // checks in between use EXPECT, which doesn't leave the function early.
    dmConsultasGerais = &consultas;
    Query& c = abre(100);
    c.edit();
    c.field("HOBBY").setValue("Pesca");
    c.field("NOMECLI").setValue("Agro Alfa Renomeada");
    EXPECT_EQ(grava(), ""); // the question is answered No
    EXPECT_TRUE(consultas.qCliente->locate("NOMECLI", "Agro Alfa Renomeada")); // the look-up was refreshed
    dmConsultasGerais = nullptr;
    EXPECT_EQ(textos(TipoMensagem::Confirmacao),
              QStringList{"Não foi definido um endereço padrão. Deseja continuar mesmo assim?"});
    EXPECT_EQ(c.state(), DatasetState::Edit);
    EXPECT_EQ(scalar("SELECT HOBBY FROM TABCLIENTE WHERE CODCLI = 100").toString(), "Pesca");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGALTERCADCLI WHERE CODCLI = 100").toInt(), 1);
    EXPECT_TRUE(principal->AtualizouCliente);
    EXPECT_TRUE(tela.detalhes.isEmpty());
}

// Scrolling applies the field levels again for each record, and the result must not depend on how
// often that happened. The tags, the label and the number of painted labels are therefore read
// after several moves.
TEST_F(ClientesTest, NiveisNaoCrescemAoRolar)
{
    exec("UPDATE TABCMPOBRIG SET OBRIGATORIO = 1 WHERE TABELA = 'TABCLIENTE' AND CAMPO = 'NOMECLI'");
    exec("UPDATE TABCMPOBRIG SET OBRIGATORIO = 1, BLOQPOST = 1 WHERE TABELA = 'TABCLIENTE' AND CAMPO = 'CELCOBCLI'");
    exec("UPDATE TABCMPOBRIG SET OBRIGATORIO = 1 WHERE TABELA = 'TABCLIENTE' AND CAMPO IN ('CPF', 'CNPJ')");
    entraComo(1);
    Query& c = abre();
    ASSERT_EQ(c.recordCount(), 3);
    // Alternates between the first two records, which applies the levels repeatedly without
    // leaving the list.
    for (int i = 0; i < 5; ++i) {
        i % 2 ? c.prior() : c.next();
        if (c.eof())
            c.first();
    }
    ASSERT_TRUE(c.locate("CODCLI", 101)); // a company
    struct Nivel {
        const char* campo;
        int tag;
    };
    // Customer 101 is a company, so the level set for both documents holds for CNPJ (1) and not
    // for CPF (0).
    for (const Nivel& n : {Nivel{"NOMECLI", 2}, Nivel{"FONECOBCLI", 1}, Nivel{"CELCOBCLI", 2}, Nivel{"CODCLI", 1},
                           Nivel{"NOMEVENDEDOR", 1}, Nivel{"MUNICCOBCLI", 1}, Nivel{"CNPJ", 1}, Nivel{"CPF", 0},
                           Nivel{"HOBBY", 0}}) {
        SCOPED_TRACE(n.campo);
        EXPECT_EQ(c.field(n.campo).tag(), n.tag);
    }
    EXPECT_EQ(c.field("NOMECLI").displayLabel(), "Nome");
    EXPECT_EQ(tela.rotulos, 28);
}

// Moving to another customer must reload photos, visits and services. Of customer 100's four
// photos only a.jpg is a bare file name; those with a slash, a backslash or a parent folder are
// left out.
TEST_F(ClientesTest, RolarReabreOsDetalhesDoCliente)
{
    exec("INSERT INTO TABCLIENTEFOTOS (CODCLI, FOTO) VALUES (100, 'a.jpg'), (100, '../fora.jpg'), (100, 'sub/b.jpg'), "
         "(100, 'x\\\\y.jpg'), (101, 'c.jpg')");
    visita(1, 100, "2024-06-10");
    // The fake screen's period is the year 2024, so the service of 2023 must not appear.
    exec("INSERT INTO tabclienteservico (CODCLISERVICO, CODCLIERP, SERVICOORV, DATASERVICO, CODCLIORV) VALUES "
         "(1, 0, 'Revisão', '2024-03-01', 100), (2, 0, 'Antiga', '2023-03-01', 100)");
    Query& c = abre();
    ASSERT_TRUE(c.locate("CODCLI", 100));
    corvane::db::MemTable& fotos = *principal->mtCliente;
    ASSERT_EQ(fotos.recordCount(), 1);
    EXPECT_EQ(fotos.field("FOTOPATH").asString(), gPastaFotos + "a.jpg");
    EXPECT_EQ(principal->qryConsHistorico->recordCount(), 1);
    EXPECT_EQ(principal->qryConsHistorico->field("STARESUMO").asString(), "Pendente");
    EXPECT_EQ(principal->qryConsHistorico->field("Aberto").asInt(), 1);
    EXPECT_EQ(principal->qryClienteServico->recordCount(), 1); // the screen's period
    EXPECT_EQ(principal->qryClienteServico->field("TELEMARKETING").asString(), "Sim");
    // After the move only customer 101's photo remains, and the visit of customer 100 is gone.
    ASSERT_TRUE(c.locate("CODCLI", 101));
    EXPECT_EQ(fotos.recordCount(), 1);
    EXPECT_EQ(fotos.field("FOTOPATH").asString(), gPastaFotos + "c.jpg");
    EXPECT_TRUE(principal->qryConsHistorico->isEmpty());
}

// A field is locked only when three things meet: BLOQEFET on the field, CLIENTEEFET 'S' on the
// customer and the resource BLOQUEIACLIENTEEFET on the user. The test adds the resource last and
// checks the dataset, the free functions and the save itself.
TEST_F(ClientesTest, BloqueiosDoClienteEfetivo)
{
    exec("UPDATE TABCMPOBRIG SET BLOQEFET = 1 WHERE TABELA = 'TABCLIENTE' AND CAMPO IN ('NOMECLI', 'CODVENDEDOR')");
    exec("UPDATE TABCLIENTE SET CLIENTEEFET = 'S' WHERE CODCLI = 100");
    entraComo(2);
    // User 2 sees only the customers of the linked sellers; the link to seller 2 is needed to open
    // customer 101 below.
    exec("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (2, 2)");

    // without the resource every field stays writable
    Query& c = abre(100);
    EXPECT_FALSE(c.field("NOMECLI").readOnly());
    EXPECT_EQ(BloqueioClienteEfetivo(conexoes->MyConnection1(), 100, {"NOMECLI"}), "");

    exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (2, 'BLOQUEIACLIENTEEFET', 'S')");
    // The locks are set when the customer is loaded, so the dataset has to be reopened; c refers
    // to the same dataset and follows.
    abre(100);
    EXPECT_TRUE(c.field("NOMECLI").readOnly());
    EXPECT_TRUE(c.field("CODVENDEDOR").readOnly());
    EXPECT_FALSE(c.field("HOBBY").readOnly());
    abre(101); // not an effective customer
    EXPECT_FALSE(c.field("NOMECLI").readOnly());

    // the same rule for any writer of the customer
    EXPECT_EQ(BloqueioClienteEfetivo(conexoes->MyConnection1(), 100, {"HOBBY", "nomecli"}),
              "Nome não pode ser alterado pois a informação está definida como somente leitura");
    EXPECT_EQ(BloqueioClienteEfetivo(conexoes->MyConnection1(), 100, {"HOBBY"}), "");
    EXPECT_EQ(BloqueioClienteEfetivo(conexoes->MyConnection1(), 101, {"NOMECLI"}), "");
    // The throwing form, for writers that must stop instead of showing a text.
    EXPECT_THROW(ExigeClienteEfetivoLiberado(conexoes->MyConnection1(), 100, {"CODVENDEDOR"}), RIZAVADOVuveduduz);

    // a field freed on the dataset is still refused at the save
    abre(100);
    // Saving must check the rule again by itself, not rely on the read-only mark.
    c.field("NOMECLI").setReadOnly(false);
    c.edit();
    c.field("NOMECLI").setValue("Outro Nome");
    EXPECT_EQ(grava(), "Nome não pode ser alterado pois a informação está definida como somente leitura");
    EXPECT_EQ(scalar("SELECT NOMECLI FROM TABCLIENTE WHERE CODCLI = 100").toString(), "Agro Alfa");
}

// Two kinds of failed delete. Rows that depend on the customer give a friendly notice and Abort;
// any other database error must reach the caller with its own text and without a notice, so its
// cause isn't hidden.
TEST_F(ClientesTest, ExclusaoRecusada)
{
    visita(1, 100, "2024-06-10");
    Query& c = abre(100);
    mensagens.clear();
    EXPECT_THROW(principal->ExcluiCliente(), corvane::db::Abort);
    EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{"Cliente possui registros relacionados. Impossível excluir."});
    EXPECT_EQ(c.recordCount(), 1);

    exec("CREATE TRIGGER TRG_TESTE_AUDITORIA BEFORE DELETE ON TABCLIENTE FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Bloqueado pela auditoria'");
    // Customer 101 has no visit, so the delete gets as far as the trigger.
    abre(101);
    mensagens.clear();
    try {
        principal->ExcluiCliente();
        FAIL() << "the delete went through";
    } catch (const corvane::db::DbError& e) {
        EXPECT_TRUE(e.message().contains("Bloqueado pela auditoria")) << e.message().toStdString();
    }
    EXPECT_TRUE(mensagens.records().isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTE WHERE CODCLI = 101").toInt(), 1);
}

TEST_F(ClientesTest, ProjecaoEProcedimentos)
{
    exec("INSERT INTO tabmotivocrescimento (CODIGO, DESCRICAO) VALUES (1, 'Safra')");
    EXPECT_EQ(principal->InformaProjecao(100), "");
    // The 2019 row is newer but inactive, so the projection comes from the most recent active one:
    // 10% for 2018.
    exec("INSERT INTO tabclicrescimento (CODIGO, CODCRESCIMENTO, CODCLI, PERC_CRESCIMENTO, STATUS_CRESCIMENTO, ANO, ATIVO) "
         "VALUES (1, 1, 100, 5, 'N', 2017, 1), (2, 1, 100, 10, 'P', 2018, 1), (3, 1, 100, 50, 'P', 2019, 0)");
    EXPECT_EQ(principal->InformaProjecao(100), "Cliente com projeção Positiva de crescimento de 10% para 2018");

    exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'Marca')");
    exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'Trator')");
    exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (5, 1, 'T1', 1)");
    exec("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, SATATUSNEGOCIACAO, TEMPERATURA, ATIVO) VALUES "
         "(1, 100, 5, 'A', 'Q', 1)");
    exec("UPDATE TABCLIENTE SET TEMPERATURA = 'F' WHERE CODCLI = 100");
    // The customer was 'F' and the open interest is 'Q'; the customer takes over the temperature
    // of the interest.
    principal->AtualizaTemperaturaCliente(100);
    EXPECT_EQ(scalar("SELECT TEMPERATURA FROM TABCLIENTE WHERE CODCLI = 100").toString(), "Q");
    exec("UPDATE TABCLIENTE SET POTENCIAL = 'X' WHERE CODCLI = 100");
    principal->AtualizaPotencialCliente(100);
    // Only proves that the old value was replaced, without fixing the class that the calculation
    // gives.
    EXPECT_NE(scalar("SELECT POTENCIAL FROM TABCLIENTE WHERE CODCLI = 100").toString(), "X");

    EXPECT_EQ(principal->CodigoTipoVisitaLembrete(), 2);
    // A setting without a row reads as false; -1 reads as true.
    EXPECT_TRUE(principal->LeConfiguracaoGeral("BANCOOBRIGATORIO") == false);
    configura("BANCOOBRIGATORIO", "-1");
    EXPECT_TRUE(principal->LeConfiguracaoGeral("BANCOOBRIGATORIO"));
    EXPECT_EQ(TdmPrincipal::SomenteDigitos("529.982.247-25"), "52998224725");
}

// The creator also sets the global, and the destructor clears it, so no pointer to a deleted
// module remains. With no parent given, the test has to delete the module itself.
TEST_F(ClientesTest, CriaEDestroiOGlobal)
{
    TdmPrincipal* criado = CriaDmPrincipal(nullptr);
    EXPECT_EQ(dmPrincipal, criado);
    delete criado;
    EXPECT_EQ(dmPrincipal, nullptr);
}

// The customer must still be saved when the log has no key left to use. The save succeeds, the
// limit notice is shown, and the log keeps only the row inserted by the test.
TEST_F(ClientesTest, LogSemChaveNaoEGravado)
{
    tornaTerminal3();
    // tornaTerminal3 replaces the connection module, so the data module must be built again on the
    // new connection and given the screen once more.
    principal = std::make_unique<TdmPrincipal>(nullptr, conexoes->MyConnection1(), conexoes->ZcTerravel());
    principal->DefineTela(&tela);
    // 399999 is the last number of terminal 3's range, so the next log key would fall outside it.
    exec("INSERT INTO TABLOGALTERCADCLI (SEQLOG, CODCLI) VALUES (399999, 101)");
    Query& c = abre(100);
    c.edit();
    c.field("HOBBY").setValue("Pesca");
    // grava returns text only for a refused save; the notice shown during this successful one is
    // checked separately.
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(textos(TipoMensagem::Aviso), QStringList{TdmConexoes::MensagemLimiteSequencial()}); // the drawer's
    EXPECT_EQ(c.state(), DatasetState::Browse);
    EXPECT_EQ(scalar("SELECT HOBBY FROM TABCLIENTE WHERE CODCLI = 100").toString(), "Pesca");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGALTERCADCLI").toInt(), 1);
}

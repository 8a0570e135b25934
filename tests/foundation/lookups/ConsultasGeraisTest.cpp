/*
 * Tests the shared lookup data module: which sellers, customers, routes and companies a user sees,
 * how lists are filtered, reopened and linked to a current row, how editable lists get their keys,
 * and how masked input is validated. A test inserts its extra rows and, where it needs another
 * user, logs in, then creates the data module and reads its datasets through valores. Filters are
 * macros holding SQL text, set while the dataset is closed and applied when it opens again.
 * Messages to the user are captured by the fixture, so the tests can count and compare them.
 */
#include "LookupsFixture.h"

#include "Abort.h"
#include "DatasetModel.h"
#include "MemTable.h"
#include "Query.h"

#include <QAbstractItemModelTester>

using corvane::db::Dataset;
using corvane::db::DatasetState;

namespace {

// Returns one column of the dataset as texts, in row order, so comparisons with it also check
// sorting and duplicates. It starts from the first row whatever the current one is and leaves the
// cursor at the end; a test that needs a current row must locate it afterwards.
QStringList valores(Dataset& ds, const QString& campo)
{
    QStringList v;
    for (ds.first(); !ds.eof(); ds.next())
        v << ds.field(campo).asString();
    return v;
}

} // namespace

TEST_F(LookupsTest, AdministradorVeTodosOsVendedoresAtivosClientesERotas)
{
    // No login is made here: the fixture's default session is the administrator, whose lists are
    // not limited by seller.
    auto& dm = criaConsultas();
    EXPECT_EQ(valores(*dm.QVendedores, "NOMEVENDEDOR"), (QStringList{"Alice", "Bruno"}));
    EXPECT_EQ(valores(*dm.QVendedores, "VENDEMP"), (QStringList{"Alice - Matriz", "Bruno - Matriz"}));
    EXPECT_EQ(valores(*dm.qCliente, "NOMECLI"), (QStringList{"Agro Alfa", "Beta Grãos"}));
    EXPECT_EQ(valores(*dm.qryRotas, "NOMEROTA"), (QStringList{"Rota Norte", "Rota Sul"}));
    EXPECT_EQ(valores(*dm.qryEmpresa, "NOME_FANTASIA"), (QStringList{"Matriz"}));
}

TEST_F(LookupsTest, UsuarioRestritoVeApenasSeusVendedores)
{
    entraComo(2);
    auto& dm = criaConsultas();
    // User 2 is tied to Alice, so Bruno disappears, and with him the customer and the route that
    // belong to him.
    EXPECT_EQ(valores(*dm.QVendedores, "NOMEVENDEDOR"), (QStringList{"Alice"}));
    EXPECT_EQ(valores(*dm.qCliente, "NOMECLI"), (QStringList{"Agro Alfa"}));
    EXPECT_EQ(valores(*dm.qryRotas, "NOMEROTA"), (QStringList{"Rota Norte"}));
}

TEST_F(LookupsTest, RecursoCarregaRegClienteLiberaOsRegistros)
{
    // One row with VALOR 'S' lifts the seller limit for user 2, who then gets the same three lists
    // as the administrator.
    exec("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (2, 'CARREGAREGCLIENTE', 'S')");
    entraComo(2);
    auto& dm = criaConsultas();
    EXPECT_EQ(valores(*dm.QVendedores, "NOMEVENDEDOR"), (QStringList{"Alice", "Bruno"}));
    EXPECT_EQ(valores(*dm.qCliente, "NOMECLI"), (QStringList{"Agro Alfa", "Beta Grãos"}));
    EXPECT_EQ(valores(*dm.qryRotas, "NOMEROTA"), (QStringList{"Rota Norte", "Rota Sul"}));
}

TEST_F(LookupsTest, TrocaDeUsuarioReabreAsListasParaONovo)
{
    exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES "
         "(20, 'Agro Filial Ltda', 'Filial', 'ISENTO', 1, 'f@x.br')");
    // Links the new company to user 1 alone, so that the company list must also change when the
    // user does.
    exec("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (1, 20)");
    auto& dm = criaConsultas();
    // Proves that the lists were open with both sellers for user 1, so the single seller found
    // below is the effect of reopening.
    ASSERT_EQ(valores(*dm.QVendedores, "NOMEVENDEDOR").size(), 2);

    entraComo(2);
    // The same data module is kept across the change of user; ReabreParaUsuario brings its lists
    // in line with the new session.
    dm.ReabreParaUsuario();
    EXPECT_EQ(valores(*dm.QVendedores, "NOMEVENDEDOR"), (QStringList{"Alice"}));
    EXPECT_EQ(valores(*dm.qCliente, "NOMECLI"), (QStringList{"Agro Alfa"}));
    EXPECT_EQ(valores(*dm.qryRotas, "NOMEROTA"), (QStringList{"Rota Norte"}));
    EXPECT_EQ(valores(*dm.qryEmpresa, "NOME_FANTASIA"), (QStringList{"Matriz"}));

    entraComo(1);
    dm.ReabreParaUsuario();
    EXPECT_EQ(valores(*dm.QVendedores, "NOMEVENDEDOR"), (QStringList{"Alice", "Bruno"}));
    // Filial comes first because the list is sorted by name, although its code 20 is higher than
    // Matriz's 10.
    EXPECT_EQ(valores(*dm.qryEmpresa, "NOME_FANTASIA"), (QStringList{"Filial", "Matriz"}));
}

TEST_F(LookupsTest, FiltroAtivadoVazioNaoContribui)
{
    auto& dm = criaConsultas();
    dm.QCidade->close();
    // A macro that is active but empty must add nothing to the statement: both cities are still
    // listed.
    dm.QCidade->macro("FILTROCOND").setValue("");
    dm.QCidade->macro("FILTROCOND").setActive(true);
    dm.QCidade->open();
    EXPECT_EQ(valores(*dm.QCidade, "CIDADE"), (QStringList{"Cruz Alta - RS", "Passo Fundo - RS"}));

    dm.qCliente->close();
    // The value is a piece of SQL put into the statement as it stands, so it has to bring its own
    // leading AND.
    dm.qCliente->macro("FILTROBUSCA").setValue("AND CODVENDEDOR = 2");
    dm.qCliente->macro("FILTROBUSCA").setActive(true);
    dm.qCliente->open();
    EXPECT_EQ(valores(*dm.qCliente, "NOMECLI"), (QStringList{"Beta Grãos"}));
}

TEST_F(LookupsTest, StatusDoTipoIncluemOsDeTodosOsTipos)
{
    // Type 'T' marks a status that belongs to every type: asking for 'P' gives Aberto and Geral
    // but not the customer status.
    exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS) VALUES (1, 'Aberto', 'P'), (2, 'Geral', 'T'), "
         "(3, 'Novo cliente', 'C')");
    auto& dm = criaConsultas();
    dm.CarregaDataSetStatus(QStringLiteral("P"));
    EXPECT_EQ(valores(*dm.qStatus, "DESCRICAO"), (QStringList{"Aberto", "Geral"}));
    // A null type removes the filter, so the statuses of the three types are listed.
    dm.CarregaDataSetStatus(QVariant());
    EXPECT_EQ(valores(*dm.qStatus, "DESCRICAO"), (QStringList{"Aberto", "Geral", "Novo cliente"}));
}

TEST_F(LookupsTest, ListasDeAnosNoPrimeiroDeJaneiro)
{
    auto& dm = criaConsultas();
    // The date is passed in, which keeps the result independent of the day the test runs; 1
    // January is the edge where a year could slip by one.
    dm.CarregaComboBoxAnos(QDate(2031, 1, 1));
    const auto& r = dm.cxEditRepository1;
    ASSERT_EQ(r.ComboBoxAnoAcima.size(), 11);
    EXPECT_EQ(r.ComboBoxAnoAcima.first(), "2031");
    EXPECT_EQ(r.ComboBoxAnoAcima.last(), "2041");
    // This list runs downwards from the year after the date, 2032, to 1971: 2032 - 1971 + 1 = 62
    // entries. The other one runs upwards from 2031 to 2041, which makes 11.
    ASSERT_EQ(r.ComboBoxAnoAbaixo.size(), 62);
    EXPECT_EQ(r.ComboBoxAnoAbaixo.first(), "2032");
    EXPECT_EQ(r.ComboBoxAnoAbaixo.last(), "1971");
    EXPECT_EQ(r.ComboBoxMes.first(), "01");
    EXPECT_EQ(r.ComboBoxMes.last(), "12");
}

TEST_F(LookupsTest, ListasEditaveisDesenhamAChave)
{
    exec("INSERT INTO TABDEPARTAMENTO (CODDEP, DESDEP) VALUES (4, 'Peças')");
    exec("INSERT INTO TABMOTPERDA (CODMOTPERDA, DESMOTPERDA) VALUES (9, 'Preço')");
    auto& dm = criaConsultas();
    struct Caso {
        corvane::db::Query* q;
        const char* chave;
        const char* descricao;
        const char* tabela;
        // The key the dataset must draw: one above the highest stored, so 4 gives 5 and 9 gives
        // 10, and 1 when the table has no rows.
        qlonglong esperada;
    };
    for (const Caso& c : {Caso{dm.qDepartamento, "CODDEP", "DESDEP", "TABDEPARTAMENTO", 5},
                          Caso{dm.qryMotivoPerda, "CODMOTPERDA", "DESMOTPERDA", "TABMOTPERDA", 10},
                          Caso{dm.qryTipoContato, "CODIGO", "DESCRICAO", "TABTIPOCONTATO", 1}}) {
        SCOPED_TRACE(c.tabela);
        // Only the description is filled in; the key must be drawn by the dataset itself on the
        // way to the post.
        c.q->append();
        c.q->field(c.descricao).setValue("Nova");
        c.q->post();
        EXPECT_EQ(c.q->field(c.chave).asLongLong(), c.esperada);
        // Reads the row back by its key to prove that the key shown in the dataset is the one
        // stored. The first arg call fills %1 and %2 together, leaving %3 for the second.
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = %3").arg(c.chave, c.tabela).arg(c.esperada))
                      .toLongLong(),
                  c.esperada);
    }
}

TEST_F(LookupsTest, DepartamentoSemDescricaoFicaEmInsercaoComAviso)
{
    auto& dm = criaConsultas();
    dm.qDepartamento->append();
    // The refused post must leave the record in insertion, so the user can complete it, with one
    // warning shown and nothing written to the table.
    EXPECT_THROW(dm.qDepartamento->post(), corvane::db::Abort);
    EXPECT_EQ(dm.qDepartamento->state(), DatasetState::Insert);
    ASSERT_EQ(textos(TipoMensagem::Aviso).size(), 1);
    // Compares just the start of the message; the text after the line break is not checked here.
    EXPECT_TRUE(textos(TipoMensagem::Aviso).first().startsWith("Os seguintes campos precisam ser preenchidos: \r"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABDEPARTAMENTO").toInt(), 0);
}

TEST_F(LookupsTest, EmpresaExibeDocumentosFormatados)
{
    auto& dm = criaConsultas();
    dm.qryEmpresa->first();
    // Formatting belongs to the display text alone: asString still gives the bare digits that are
    // stored.
    EXPECT_EQ(dm.qryEmpresa->field("CNPJ").displayText(), "12.345.678/0001-95");
    EXPECT_EQ(dm.qryEmpresa->field("CNPJ").asString(), "12345678000195");
    EXPECT_EQ(dm.qryEmpresa->field("TELEFONE1").displayText(), "(54)3322-1100");
}

TEST_F(LookupsTest, ModelosSeguemAMarcaAtual)
{
    exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'Arado'), (2, 'Bravo')");
    exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'Trator')");
    // Model 3 is inactive, so B300 must be missing both from its brand's models and from the full
    // list.
    exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP, ATIVO) VALUES "
         "(1, 1, 'A100', 1, 1), (2, 2, 'B200', 1, 1), (3, 2, 'B300', 1, 0)");
    auto& dm = criaConsultas();
    // Moving the brand dataset to another row is enough to change qModelos, with no explicit
    // reopening, while qryModelo lists the active models of both brands.
    ASSERT_TRUE(dm.QMarcas->locate("MARCA", "Arado"));
    EXPECT_EQ(valores(*dm.qModelos, "MODELO"), (QStringList{"A100"}));
    ASSERT_TRUE(dm.QMarcas->locate("MARCA", "Bravo"));
    EXPECT_EQ(valores(*dm.qModelos, "MODELO"), (QStringList{"B200"}));
    EXPECT_EQ(valores(*dm.qryModelo, "MODELO"), (QStringList{"A100", "B200"}));
}

TEST_F(LookupsTest, ListasFixasEFontesDeDados)
{
    auto& dm = criaConsultas();
    EXPECT_EQ(valores(*dm.memPotencial, "DESCRICAO"), (QStringList{"ALTO", "MÉDIO", "BAIXO"}));
    EXPECT_EQ(valores(*dm.memEmpenho, "EMPENHO"), (QStringList{"A", "B", "C"}));
    // In Fatal mode a broken rule of the item model ends the process instead of being recorded as
    // a test failure.
    QAbstractItemModelTester tester(dm.dsVendedores, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(dm.dsVendedores->rowCount(), 2);
    EXPECT_EQ(dm.cxEditRepository1.repCmbVendedor.Lista, dm.dsVendedores);
    // The dataset must carry its member name as object name and be a child of the data module, or
    // a search by name would not find it.
    EXPECT_EQ(dm.findChild<corvane::db::Query*>("qryTipoContatoVisitas"), dm.qryTipoContatoVisitas);
    EXPECT_FALSE(dm.qCamposPesquisaCliente->active());
    EXPECT_FALSE(dm.qryAux->active());
    EXPECT_EQ(dm.cxEditRepository1.repCmbUF.size(), 27);
}

TEST_F(LookupsTest, MascarasGuardamDigitosEAvisamValorInvalido)
{
    const TcxEditRepository r;
    struct Caso {
        // A reference into r, which therefore has to live as long as the table of cases.
        const TItemMascara& item;
        QString digitado;
        QString guardado;
        bool aviso;
    };
    // An underscore is a position left blank. A partly filled value gives an empty result and a
    // warning, such as 13 of the 14 CNPJ digits or 10 of the 11 mobile digits; a mask left wholly
    // blank gives an empty result without one.
    const Caso casos[] = {
        {r.MaskEditCNPJ, "12.345.678/0001-95", "12345678000195", false},
        {r.MaskEditCNPJ, "12.345.678/0001-9_", "", true},
        {r.MaskEditCPF, "529.982.247-25", "52998224725", false},
        {r.MaskEditTelefone, "(54)3322-1100", "5433221100", false},
        {r.MaskEditCelular, "(54)99988-7766", "54999887766", false},
        {r.MaskEditCelular, "(54)9998-8776_", "", true},
        {r.masEditCEP, "99010-000", "99010000", false},
        {r.masEditCEP, "_____-___", "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        // Messages pile up in the fixture; without this, a warning from an earlier case would be
        // counted in the next.
        mensagens.clear();
        EXPECT_EQ(MaskEditCNPJPropertiesValidate(c.item, c.digitado), c.guardado);
        EXPECT_EQ(textos(TipoMensagem::Aviso), c.aviso ? QStringList{"Valor digitado é inválido"} : QStringList{});
    }
    EXPECT_EQ(r.MaskEditCNPJ.Digitos, 14);
}

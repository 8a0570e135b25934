/*
 * Tests the configuration module TdmConfigura directly, without a screen, on a small set of
 * customers. Posting a required-field rule raises a flag in the module, and
 * AtualizaCadastroCliente then recomputes the CADPENDENTE mark of the customers from those rules.
 * The remaining tests take options on a round trip: the shared ones through TABCONFIGURACAO, the
 * local ones through an ini file whose password is stored protected. Most checks read the table or
 * the file again, so they see what was stored and not what the module remembers.
 */
#include "support/ConexoesFixture.h"

#include "ConfiguracaoIni.h"
#include "Query.h"
#include "SecretStore.h"
#include "dmConfigura.h"

#include <memory>

// The connection module on the test database, a seller and four customers: 100 a natural person
// without CPF, 101 a company without CPF, 102 a natural person with CPF (marked pending), 103 a
// natural person without CPF already marked pending.
class ConfiguraTest : public ComDmConexoes<> {
protected:
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'Passo Fundo', 'RS')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL) VALUES "
             "(10, 'Agro Matriz Ltda', 'Matriz', 'ISENTO', 1, 'm@x.br')");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP, ATIVO) VALUES (1, 'Alice', 10, 'S')");
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, CODEMP, CODCIDADE, ATIVO, FISJUR, CPF, CADPENDENTE) VALUES "
             "(100, 'Ana', 1, 10, 1, 'S', 'F', NULL, 'N'), (101, 'Agro Beta', 1, 10, 1, 'S', 'J', NULL, 'N'), "
             "(102, 'Carlos', 1, 10, 1, 'S', 'F', '12345678909', 'S'), (103, 'Dora', 1, 10, 1, 'S', 'F', '', 'S')");
        // Built on the fixture's connection once the rows exist. The rules are opened here, so a
        // test can go straight to regra().
        dm = std::make_unique<TdmConfigura>(conexoes->MyConnection1());
        dm->AbreRegras();
    }

    void TearDown() override
    {
        // The module works on the fixture's connection, so it goes before the base class tears
        // that down. Left to the destructor of the fixture, it would outlive TearDown.
        dm.reset();
        ComDmConexoes::TearDown();
    }

    // Edits one rule the way a screen would, through locate, edit and post, so that the module's
    // own reactions to a post take part. A missing field name fails the ASSERT, which leaves only
    // this helper and not the calling test.
    void regra(corvane::db::Query& q, const char* campo, int obrigatorio, int bloqueio)
    {
        ASSERT_TRUE(q.locate("CAMPO", campo));
        q.edit();
        q.field("OBRIGATORIO").setValue(obrigatorio);
        q.field("BLOQPOST").setValue(bloqueio);
        q.post();
    }

    // Reads the stored mark, "S" or "N", past any copy the module's queries may hold.
    QString pendente(int cliente) const
    {
        return scalar(QStringLiteral("SELECT CADPENDENTE FROM TABCLIENTE WHERE CODCLI = %1").arg(cliente)).toString();
    }

    std::unique_ptr<TdmConfigura> dm;
};

TEST_F(ConfiguraTest, PendenciaDoCpfSoParaPessoaFisica)
{
    EXPECT_FALSE(dm->AtualizarPendenciaCliente);
    // Making CPF required raises the customer flag only; the one for the bank stays down.
    regra(*dm->qryCmpCliente, "CPF", 1, 0);
    EXPECT_TRUE(dm->AtualizarPendenciaCliente);
    EXPECT_FALSE(dm->AtualizarPendenciaClienteBanco);

    QList<int> passos;
    // The result counts changed customers, not visited ones: 100 goes from N to S and 102 from S
    // to N, while 101 and 103 already hold the right mark, which gives 2.
    EXPECT_EQ(dm->AtualizaCadastroCliente([&](int atual, int total) { passos << atual << total; }), 2);
    EXPECT_EQ(pendente(100), "S"); // natural person, CPF missing
    EXPECT_EQ(pendente(101), "N"); // a company: the CPF rule does not apply
    EXPECT_EQ(pendente(102), "N"); // CPF filled: the old mark goes
    EXPECT_EQ(pendente(103), "S"); // an empty text is missing too
    // The callback runs once for each of the four customers, the unchanged ones included, with
    // position and total: 1 of 4 up to 4 of 4.
    EXPECT_EQ(passos, (QList<int>{1, 4, 2, 4, 3, 4, 4, 4}));
    // run again: nothing left to change
    EXPECT_EQ(dm->AtualizaCadastroCliente(), 0);
}

TEST_F(ConfiguraTest, RecalculoNaoReentraEFalhaDesfazTudo)
{
    regra(*dm->qryCmpCliente, "CPF", 1, 0);
    bool recusado = false;
    // The progress callback is the way back into a running recalculation. The inner call must
    // throw, and EXPECT_THROW swallows that here, so the outer run goes on to its end. The
    // recusado flag limits the attempt to the first step.
    dm->AtualizaCadastroCliente([&](int, int) {
        if (!recusado)
            EXPECT_THROW(dm->AtualizaCadastroCliente(), RIZAVADOVuveduduz);
        recusado = true;
    });
    EXPECT_TRUE(recusado);
    EXPECT_FALSE(dm->Atualizando());

    // With all marks at N, both 100 and 103 have to become S, which gives the hook a second UPDATE
    // to fail on.
    exec("UPDATE TABCLIENTE SET CADPENDENTE = 'N'");
    int comandos = 0;
    // Lets the first UPDATE of TABCLIENTE pass and throws at the second, so the failure comes when
    // part of the work is already done.
    dm->setStatementHook([&](const QString& sql, const QVariantList&) {
        if (sql.startsWith("UPDATE TABCLIENTE") && ++comandos == 2)
            throw std::runtime_error("falha simulada");
    });
    EXPECT_THROW(dm->AtualizaCadastroCliente(), std::runtime_error);
    // Zero marks, not one: the UPDATE that had passed is undone with the rest. The busy state must
    // be released on this path too, or no later run could start.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTE WHERE CADPENDENTE = 'S'").toInt(), 0);
    EXPECT_FALSE(dm->Atualizando());
}

TEST_F(ConfiguraTest, RegraNaoObrigatoriaNaoBloqueia)
{
    // Both values are set to 1 first, so the 0 found in BLOQPOST can only come from the second
    // post, which asked for 1 without the field being required.
    regra(*dm->qryCmpCliente, "RG", 1, 1);
    regra(*dm->qryCmpCliente, "RG", 0, 1);
    EXPECT_EQ(scalar("SELECT CONCAT(OBRIGATORIO, BLOQPOST) FROM TABCMPOBRIG WHERE TABELA = 'TABCLIENTE' AND CAMPO = 'RG'")
                  .toString(),
              "00");
}

TEST_F(ConfiguraTest, OpcoesDoBancoIdaEVolta)
{
    // TABCONFIGURACAO has no rows yet, as the count further down confirms, so these values are the
    // defaults.
    QHash<QString, QString> lidas = dm->LeOpcoesBanco();
    EXPECT_EQ(lidas.value("DIASVISCLIENTEQUENTE"), "15");
    EXPECT_EQ(lidas.value("DIASSINC"), "0");
    EXPECT_EQ(lidas.value("UTILIZANPS"), "False");

    // integer options refuse an empty or non-numeric value and nothing is written
    for (const auto& [opcao, valor] : QList<QPair<QString, QString>>{
             {"DIASSINC", ""}, {"DIASSINC", "x"}, {"DIASRETROGO", ""}, {"DIASRETROGO", "3a"}, {"DIASVISCLIENTEQUENTE", "-2"}}) {
        // Each case spoils one option and also changes a valid one, UTILIZANPS. If the save wrote
        // option by option before checking, that row would show up in the count below.
        QHash<QString, QString> v = lidas;
        v.insert("UTILIZANPS", "True");
        v.insert(opcao, valor);
        EXPECT_THROW(dm->GravaOpcoesBanco(v), RIZAVADOVuveduduz) << qPrintable(opcao) << qPrintable(valor);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCONFIGURACAO").toInt(), 0);
    // The loop has already proved that this value throws; the call is repeated only to read the
    // message, which EXPECT_THROW does not hand over.
    try {
        QHash<QString, QString> v = lidas;
        v.insert("DIASSINC", "");
        dm->GravaOpcoesBanco(v);
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_TRUE(e.Message().startsWith("O campo de alerta de sincronização não pode ser vazio."));
    }

    QHash<QString, QString> v = lidas;
    v.insert("UTILIZANPS", "True");
    v.insert("PEDIDOVENDAMANUAL", "True");
    v.insert("DIASSINC", "7");
    v.insert("CAMINHOSERVERCORVANE", "/srv/corvane");
    dm->GravaOpcoesBanco(v);
    // Booleans travel as "True" and "False" but are stored as "-1" and "0". CONTROLAESTOQUE was
    // not changed here and has a row all the same, since a save writes unchanged options too.
    EXPECT_EQ(scalar("SELECT CONVAL FROM TABCONFIGURACAO WHERE CONNOME = 'UTILIZANPS'").toString(), "-1");
    EXPECT_EQ(scalar("SELECT CONVAL FROM TABCONFIGURACAO WHERE CONNOME = 'CONTROLAESTOQUE'").toString(), "0");
    EXPECT_EQ(dm->LeOpcoesBanco(), v);
}

TEST_F(ConfiguraTest, OpcoesLocaisEModoLocalGuardaOFtp)
{
    const QString ini = dir.filePath("Local.ini");
    TOpcoesLocais o;
    o.UsaLoc = false;
    o.ServerName = "ftp.x.br";
    o.ServU = "fotos";
    o.Pwss = "ftp-senha";
    o.Site = "http://x.br";
    o.RedeExt = true;
    o.CamRedeExt = "/mnt/rede";
    o.CaminhoLoc = "/srv/fotos";
    TdmConfigura::GravaOpcoesLocais(ini, o);
    TOpcoesLocais lida = TdmConfigura::LeOpcoesLocais(ini);
    EXPECT_FALSE(lida.UsaLoc);
    EXPECT_EQ(lida.ServerName, "ftp.x.br");
    EXPECT_EQ(lida.ServU, "fotos");
    // Reading never hands the password back: Pwss comes empty and TemPwss only tells that one is
    // stored. An empty Pwss in a later save therefore has to mean "keep it".
    EXPECT_TRUE(lida.Pwss.isEmpty());
    EXPECT_TRUE(lida.TemPwss);
    EXPECT_EQ(lida.Site, "http://x.br");
    EXPECT_TRUE(lida.RedeExt);
    EXPECT_EQ(lida.CamRedeExt, "/mnt/rede");
    EXPECT_EQ(lida.CaminhoLoc, "/srv/fotos");
    EXPECT_EQ(ConfiguracaoIni(ini).Pwss(), "ftp-senha");
    // Looks at the raw text in the file, where the password is in protected form; Pwss() above
    // returns it in plain text.
    EXPECT_TRUE(corvane::platform::SecretStore::isProtected(ConfiguracaoIni(ini).ini().readString("FTPCONN", "PWSS")));

    // local mode with the FTP boxes empty: the FTP account stays for a later switch back
    lida.UsaLoc = true;
    lida.ServerName.clear();
    lida.ServU.clear();
    TdmConfigura::GravaOpcoesLocais(ini, lida);
    // Read again from the file: the mode has changed, but the blank server and user did not
    // overwrite the stored ones.
    const ConfiguracaoIni depois(ini);
    EXPECT_TRUE(depois.UsaLoc());
    EXPECT_EQ(depois.ServerName(), "ftp.x.br");
    EXPECT_EQ(depois.ServU(), "fotos");
    EXPECT_EQ(depois.Pwss(), "ftp-senha");

    // back to FTP with the password box left empty: the stored password stays
    lida.UsaLoc = false;
    lida.ServerName = "ftp2.x.br";
    // In FTP mode the new server name is taken, while Pwss, still empty since the first read,
    // leaves the stored password alone.
    TdmConfigura::GravaOpcoesLocais(ini, lida);
    EXPECT_EQ(ConfiguracaoIni(ini).ServerName(), "ftp2.x.br");
    EXPECT_EQ(ConfiguracaoIni(ini).Pwss(), "ftp-senha");
}

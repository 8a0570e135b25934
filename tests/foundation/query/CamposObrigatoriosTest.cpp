/*
 * Tests how mandatory-field rules stored in TABCMPOBRIG reach the fields of a query and the
 * screen. Applying the rules turns each one into a field tag and display label; the tags then
 * decide which labels turn red and which empty values are reported. The last two tests skip the
 * table and set tags or the required flag by hand, to look at the emptiness checks alone.
 * QueryFixture supplies the database, the queries and the captured messages.
 */
#include "QueryFixture.h"

#include "FuncoesQueryTela.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

using corvane::db::Query;

// Replaces the contents of TABCMPOBRIG with a known set of rules before each test.
class CamposObrigatoriosTest : public QueryFixture {
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Rules already in the table would add tags the tests do not expect.
        exec("DELETE FROM TABCMPOBRIG");
        // OBRIGATORIO and BLOQPOST combine into one tag: 1 and 1 give TagBloqueio, 1 and 0 give
        // TagObrigatorio. With OBRIGATORIO 0 the field is TagOpcional whatever BLOQPOST says, as
        // CODBANCO shows.
        exec("INSERT INTO TABCMPOBRIG (TABELA, CAMPO, DESCCAMPO, OBRIGATORIO, BLOQPOST) VALUES "
             "('TABCLIENTEBANCO', 'AGENCIA', 'Agência', 1, 1), "
             "('TABCLIENTEBANCO', 'CC', 'Conta corrente', 1, 0), "
             "('TABCLIENTEBANCO', 'CODBANCO', 'Banco', 0, 1), "
             "('TABCLIENTE', 'CPF', 'CPF', 1, 1), ('TABCLIENTE', 'RG', 'RG', 1, 0), "
             "('TABCLIENTE', 'CNPJ', 'CNPJ', 1, 1), ('TABCLIENTE', 'IE', 'Inscrição estadual', 1, 0), "
             "('TABCLIENTE', 'NOMECLI', 'Nome', 1, 0)");
    }

    static QRgb cor(const QLabel* l) { return l->palette().color(QPalette::WindowText).rgb(); }
};

TEST_F(CamposObrigatoriosTest, RegrasDaTabelaDaoTagRotuloEDesligamRequired)
{
    // The lower-case alias agencia, like the lower-case table name passed below, checks that rules
    // match regardless of case.
    auto q = consulta("SELECT '1' AS agencia, '2' AS CC, 3 AS CODBANCO, 'x' AS OBS");
    q->open();
    // Switched on everywhere first, so the final check proves that the call turns it off, even on
    // OBS, which has no rule.
    for (auto* f : q->fields())
        f->setRequired(true);
    // A field without a rule has to keep its own tag and label, hence values the rules would not
    // produce.
    q->field("OBS").setTag(5).setDisplayLabel("Observação");

    AplicaCamposObrigatorios(*q, "tabclientebanco");

    struct {
        const char* campo;
        int tag;
        const char* rotulo;
    } const esperado[] = {
        {"agencia", TagBloqueio, "Agência"}, {"CC", TagObrigatorio, "Conta corrente"},
        {"CODBANCO", TagOpcional, "Banco"},  {"OBS", 5, "Observação"},
    };
    for (const auto& e : esperado) {
        SCOPED_TRACE(e.campo);
        EXPECT_EQ(q->field(e.campo).tag(), e.tag);
        EXPECT_EQ(q->field(e.campo).displayLabel(), QString::fromUtf8(e.rotulo));
        EXPECT_FALSE(q->field(e.campo).required());
    }
}

// The FISJUR column overrides the stored rules: F makes CNPJ and IE optional, J does the same to
// CPF and RG. Fields outside these four, such as NOMECLI, follow their rule in both cases.
TEST_F(CamposObrigatoriosTest, TipoDePessoaDecideCpfRgCnpjIeERotulosVermelhosNaTela)
{
    QWidget tela;
    auto* layout = new QFormLayout(&tela);
    // Builds an editor with its label. An editor is tied to a field through PropriedadeCampo or,
    // when campo is null, can be matched only by its object name, as with CNPJ.
    auto editor = [&](const char* nomeObjeto, const char* campo, const char* texto) {
        auto* e = new QLineEdit(&tela);
        e->setObjectName(nomeObjeto);
        if (campo)
            e->setProperty(PropriedadeCampo, campo);
        auto* l = new QLabel(texto, &tela);
        // The buddy ties the label to its editor; adding a row with a ready-made label does not
        // set it.
        l->setBuddy(e);
        layout->addRow(l, e);
        return l;
    };
    QLabel* lblCpf = editor("EdtCPF", "CPF", "CPF:");
    QLabel* lblCnpj = editor("CNPJ", nullptr, "CNPJ:");
    QLabel* lblNome = editor("EdtNome", "NOMECLI", "Nome:");
    QLabel* lblOutro = editor("EdtPesquisa", nullptr, "Pesquisa:");
    // This editor matches no field. Blue is neither of the two colours the highlighting uses, so
    // any repainting of its label would show.
    QPalette azul = lblOutro->palette();
    azul.setColor(QPalette::WindowText, Qt::blue);
    lblOutro->setPalette(azul);
    tela.show();

    struct {
        const char* fisjur;
        int cpf, rg, cnpj, ie;
    } const casos[] = {
        {"F", TagBloqueio, TagObrigatorio, TagOpcional, TagOpcional},
        {"J", TagOpcional, TagOpcional, TagBloqueio, TagObrigatorio},
    };
    const QRgb vermelho = qRgb(255, 0, 0), preto = qRgb(0, 0, 0);
    // Both cases use the same window, so the second must also undo the first: the CPF label goes
    // from red back to black while CNPJ turns red.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fisjur);
        auto q = consulta(QStringLiteral("SELECT 1 AS CODCLI, 'Ana' AS NOMECLI, '%1' AS FISJUR, '' AS CPF, '' AS RG, "
                                         "'' AS CNPJ, '' AS IE")
                              .arg(c.fisjur));
        q->open();
        AplicaCamposObrigatoriosCliente(*q, "TABCLIENTE");
        EXPECT_EQ(q->field("CPF").tag(), c.cpf);
        EXPECT_EQ(q->field("RG").tag(), c.rg);
        EXPECT_EQ(q->field("CNPJ").tag(), c.cnpj);
        EXPECT_EQ(q->field("IE").tag(), c.ie);
        EXPECT_EQ(q->field("NOMECLI").tag(), TagObrigatorio);
        // The label is taken from the rule even when the person type makes the field optional, as
        // IE is under F.
        EXPECT_EQ(q->field("IE").displayLabel(), "Inscrição estadual");

        DestacaRotulosObrigatorios(*q, &tela);
        // TagOpcional counts as zero here, so any other tag means a red label.
        EXPECT_EQ(cor(lblCpf), c.cpf ? vermelho : preto);
        EXPECT_EQ(cor(lblCnpj), c.cnpj ? vermelho : preto);
        EXPECT_EQ(cor(lblNome), vermelho);
        EXPECT_EQ(cor(lblOutro), QColor(Qt::blue).rgb());
    }
}

// The two checks differ on blanks: two spaces count as filled for TagObrigatorio but as empty for
// TagBloqueio. EMAILALT and EMAILCOBCLI are ignored unless the query has POSSUIEMAIL and it is
// true.
TEST_F(CamposObrigatoriosTest, CamposObrigatoriosEBloqueiosVazios)
{
    struct Caso {
        const char* nome;
        const char* possuiEmail; // column POSSUIEMAIL, or none
        QStringList tag1;
        QStringList tag2;
        bool obrigatorioVazio;
        bool bloqueioVazio;
        // Name of the last empty blocking field. With NOMECLI, CPF and IE tagged, NOMECLI is
        // blank, CPF filled and IE empty, so IE is reported.
        const char* ultimoVazio;
    };
    const Caso casos[] = {
        {"brancos não são vazios para Tag 1", nullptr, {"NOMECLI"}, {}, false, false, ""},
        {"texto vazio é vazio", nullptr, {"IE"}, {}, true, false, ""},
        {"nulo é vazio", nullptr, {"RG"}, {}, true, false, ""},
        {"e-mail sem POSSUIEMAIL", nullptr, {"EMAILALT", "EMAILCOBCLI"}, {"EMAILALT"}, false, false, ""},
        {"e-mail com POSSUIEMAIL falso", "0", {"EMAILALT"}, {"EMAILCOBCLI"}, false, false, ""},
        {"e-mail com POSSUIEMAIL verdadeiro", "1", {"emailalt"}, {"EMAILCOBCLI"}, true, true, "EMAILCOBCLI"},
        {"brancos são vazios para Tag 2", nullptr, {}, {"NOMECLI", "CPF", "IE"}, false, true, "IE"},
        {"Tag 2 preenchida", nullptr, {"CPF"}, {"CPF"}, false, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString sql = "SELECT '  ' AS NOMECLI, '123' AS CPF, '' AS IE, CAST(NULL AS CHAR) AS RG, '' AS emailalt, "
                      "CAST(NULL AS CHAR) AS EMAILCOBCLI";
        // Added only on request, because a missing column and a false one are separate cases.
        if (c.possuiEmail)
            sql += QStringLiteral(", %1 AS POSSUIEMAIL").arg(c.possuiEmail);
        auto q = consulta(sql);
        q->open();
        for (const QString& f : c.tag1)
            q->field(f).setTag(TagObrigatorio);
        for (const QString& f : c.tag2)
            q->field(f).setTag(TagBloqueio);
        EXPECT_EQ(ExisteCampoObrigatorioVazio(*q), c.obrigatorioVazio);
        QString campo;
        EXPECT_EQ(ExisteCampoBloqueioVazio(*q, campo), c.bloqueioVazio);
        // The name may come back in the case of the query's alias, so it is compared in upper
        // case. It stays empty when nothing blocks.
        EXPECT_EQ(campo.toUpper(), QString(c.ultimoVazio));
    }
}

// The two functions answer in opposite senses: ValidaCamposRequeridos returns true when the record
// is complete, CamposRequeridosFaltando when something is missing.
TEST_F(CamposObrigatoriosTest, AvisosDosCamposRequeridos)
{
    auto q = consulta("SELECT CAST(NULL AS CHAR) AS NOMECLI, '' AS CPF, 'x' AS RG");
    q->open();
    q->field("NOMECLI").setRequired(true).setDisplayLabel("Nome");
    q->field("CPF").setRequired(true);
    q->field("RG").setRequired(true);

    // Only null counts here, so the empty CPF is not listed and the message names just the null
    // field.
    EXPECT_FALSE(ValidaCamposRequeridos(*q));
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso).last().texto,
              "Os seguintes campos precisam ser preenchidos: \rNome\r");

    mensagens.clear();
    // Empty text counts as missing too, so CPF joins the list, under its field name because no
    // display label was set.
    EXPECT_TRUE(CamposRequeridosFaltando(*q));
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso).last().texto, "Campo(s) obrigatório(s) faltando:\rNome\rCPF");

    mensagens.clear();
    q->field("NOMECLI").setRequired(false);
    q->field("CPF").setRequired(false);
    EXPECT_TRUE(ValidaCamposRequeridos(*q));
    EXPECT_FALSE(CamposRequeridosFaltando(*q));
    EXPECT_TRUE(mensagens.records().isEmpty());
}

/*
 * Supplies the parts that several company registers build on: field declarations, bound editors,
 * lookup queries and the bank-account grid. MontaEditoresEmpresa creates each editor, gives it its
 * typing rules, then places and binds it from one table. The queries of ListaCidades and
 * ListaBancos are meant to be passed on as the lookup sources of the editors and of the bank grid.
 * The column names in the field list, the binding table and the SQL must agree, since they are
 * joined by text alone.
 */
#include "CadastroEmpresaComum.h"

#include "EditoresPadrao.h"
#include "GradeEditores.h"
#include "fCadastroPadraoAbas.h"
#include "uDMConexoes.h"

#include <QLineEdit>
#include <QTableView>

using namespace corvane::db;

// The key column is left out because its name differs between registers; the caller declares it,
// just as it passes campoChave to MontaEditoresEmpresa. The initializers must keep the member
// order of TCampoCadastro, as C++ demands of designated initializers.
QList<TCampoCadastro> CamposEmpresa()
{
    return {
        {.Nome = "NOME", .Rotulo = "Razão Social", .Requerido = true, .Tag = 1},
        {.Nome = "NOME_FANTASIA", .Rotulo = "Nome fantasia", .Requerido = true, .Tag = 1},
        {.Nome = "CNPJ", .Rotulo = "CNPJ", .Tag = 1, .Coluna = false},
        {.Nome = "INSCRICAO_ESTADUAL", .Rotulo = "Inscrição estadual", .Requerido = true, .Coluna = false},
        {.Nome = "ENDERECO", .Rotulo = "Endereço", .Coluna = false},
        {.Nome = "BAIRRO", .Rotulo = "Bairro", .Coluna = false},
        {.Nome = "CEP", .Rotulo = "CEP", .Coluna = false},
        {.Nome = "CODCIDADE", .Rotulo = "Cidade", .Requerido = true, .Coluna = false},
        {.Nome = "TELEFONE1", .Rotulo = "Telefone 1", .Coluna = false},
        {.Nome = "TELEFONE2", .Rotulo = "Telefone 2", .Coluna = false},
        {.Nome = "CELULAR", .Rotulo = "Celular", .Coluna = false},
        {.Nome = "EMAIL", .Rotulo = "E-mail", .Requerido = true, .Coluna = false},
        {.Nome = "SITE", .Rotulo = "Site", .Coluna = false},
    };
}

void Minusculas(QLineEdit* edit)
{
    // textEdited fires for typing but not for setText, so the setText below does not call this
    // handler again, and values loaded by code keep their case.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
        const QString baixo = texto.toLower();
        if (baixo == texto)
            return;
        // setText moves the cursor to the end, so the position is saved and put back. Typing A in
        // the middle of "joo" gives "joAo" with the cursor at 3; the text becomes "joao" and the
        // cursor returns to 3 instead of 4.
        const int pos = edit->cursorPosition();
        edit->setText(baixo);
        edit->setCursorPosition(pos);
    });
}

// The editors are children of pnlCampos, which deletes them; the returned struct holds plain
// pointers that are valid only as long as that panel lives.
TEditoresEmpresa MontaEditoresEmpresa(TAbasCadastro* abas, TVinculoCampos* vinculo, const QString& campoChave,
                                      Dataset* cidades)
{
    QWidget* pai = abas->pnlCampos;
    auto nomeia = [](auto* w, const char* nome) {
        w->setObjectName(QString::fromLatin1(nome));
        return w;
    };
    // The length limits how many characters the user can enter; keep it in step with the size of
    // the column when either changes.
    auto texto = [&](const char* nome, int tamanho) {
        auto* e = nomeia(new QLineEdit(pai), nome);
        e->setMaxLength(tamanho);
        return e;
    };
    TEditoresEmpresa e;
    e.edtCodigo = texto("edtCodigo", 20);
    e.edtCodigo->setReadOnly(true);
    e.edtNome = texto("edtNome", 100);
    e.edtNomeFantasia = texto("edtNomeFantasia", 100);
    e.edtCNPJ = nomeia(repMaskEditCNPJ(pai), "edtCNPJ");
    e.edtInscricao = texto("edtInscricao", 15);
    e.edtEndereco = texto("edtEndereco", 50);
    e.edtBairro = texto("edtBairro", 45);
    e.edtCEP = nomeia(repMaskEditCEP(pai), "edtCEP");
    e.cmbCidade = nomeia(repLookupComboDef(pai), "cmbCidade");
    e.cmbCidade->setLista(cidades, QStringLiteral("CODIGO"), QStringLiteral("CIDADE"));
    e.edtTelefone1 = nomeia(repMaskEditTelefone(pai), "edtTelefone1");
    e.edtTelefone2 = nomeia(repMaskEditTelefone(pai), "edtTelefone2");
    e.edtCelular = nomeia(repMaskEditTelefone(pai), "edtCelular");
    e.edtEmail = texto("edtEmail", 45);
    e.edtSite = texto("edtSite", 50);
    // Only free-text fields are forced to upper case; the e-mail and site go to lower case, and
    // the masked editors get neither rule.
    for (QLineEdit* m : {e.edtNome, e.edtNomeFantasia, e.edtInscricao, e.edtEndereco, e.edtBairro})
        Maiusculas(m);
    for (QLineEdit* m : {e.edtEmail, e.edtSite})
        Minusculas(m);
    // The order of the rows is the order in which the fields are added to the tab. A new editor
    // needs a row here, otherwise it is created but neither placed nor bound.
    const struct {
        const char* rotulo;
        QWidget* editor;
        QString campo;
    } editores[] = {
        {"Código", e.edtCodigo, campoChave},
        {"Razão social", e.edtNome, QStringLiteral("NOME")},
        {"Nome Fantasia", e.edtNomeFantasia, QStringLiteral("NOME_FANTASIA")},
        {"CNPJ", e.edtCNPJ, QStringLiteral("CNPJ")},
        {"Inscrição Estadual", e.edtInscricao, QStringLiteral("INSCRICAO_ESTADUAL")},
        {"Endereço", e.edtEndereco, QStringLiteral("ENDERECO")},
        {"Bairro", e.edtBairro, QStringLiteral("BAIRRO")},
        {"CEP", e.edtCEP, QStringLiteral("CEP")},
        {"Cidade", e.cmbCidade, QStringLiteral("CODCIDADE")},
        {"Telefone 1", e.edtTelefone1, QStringLiteral("TELEFONE1")},
        {"Telefone 2", e.edtTelefone2, QStringLiteral("TELEFONE2")},
        {"Celular", e.edtCelular, QStringLiteral("CELULAR")},
        {"E-mail", e.edtEmail, QStringLiteral("EMAIL")},
        {"Site", e.edtSite, QStringLiteral("SITE")},
    };
    for (const auto& ed : editores) {
        // Labels hold accented letters and are decoded as UTF-8, while the object names above are
        // plain ASCII and can use Latin-1.
        abas->AdicionaCampo(QString::fromUtf8(ed.rotulo), ed.editor);
        vinculo->vincula(ed.editor, ed.campo);
    }
    return e;
}

// The state is joined to the name to tell cities with the same name apart, and the alias CIDADE is
// the text column that MontaEditoresEmpresa gives the combo. The query is returned without being
// opened here.
Query* ListaCidades(QObject* dono)
{
    auto* q = new Query(dmConexoes->MyConnection1(), dono);
    q->setObjectName(QStringLiteral("qryCidades"));
    q->setSql(QStringLiteral("SELECT CODIGO, CONCAT(CIDADE, ' - ', UF) AS CIDADE FROM TABCIDADE ORDER BY CIDADE"));
    q->setReadOnly(true);
    return q;
}

Query* ListaBancos(QObject* dono)
{
    auto* q = new Query(dmConexoes->MyConnection1(), dono);
    q->setObjectName(QStringLiteral("qryBancos"));
    // A bank whose ATIVO is NULL counts as active: IFNULL turns it into 1 and it is listed, while
    // a bank with 0 is left out.
    q->setSql(QStringLiteral("SELECT id, `código`, nome FROM TABBANCOS WHERE IFNULL(ATIVO, 1) = 1 ORDER BY nome"));
    q->setReadOnly(true);
    return q;
}

void DeclaraContasBancarias(TfrmFormGenericoFixo* form, Query* contas, QTableView* grade, Query* bancos,
                            const QList<TCampoCadastro>& extras)
{
    // The caller's own fields go first, so its key and parent key come before the bank columns.
    QList<TCampoCadastro> campos = extras;
    // CODBANCO holds the bank's id and is the stored link. The "código" and NOME fields are marked
    // Grava = false because they belong to the bank and are only mirrored in the row.
    campos << TCampoCadastro{.Nome = "CODBANCO", .Rotulo = "Banco", .Requerido = true, .Editor = TEditorCampo::Lookup,
                             .Lista = bancos, .ListaChave = "id", .ListaTexto = "nome"}
           << TCampoCadastro{.Nome = "código", .Rotulo = "Cód FEBRABAN", .Editor = TEditorCampo::SomenteLeitura,
                             .Grava = false}
           << TCampoCadastro{.Nome = "AGENCIA", .Rotulo = "Agência", .Requerido = true}
           << TCampoCadastro{.Nome = "CC", .Rotulo = "Conta corrente", .Requerido = true}
           << TCampoCadastro{.Nome = "NOME", .Rotulo = "Nome do Banco", .Grava = false, .Coluna = false};
    form->DeclaraCampos(contas, campos, grade);
    // The column pointer can be null, in which case no change handler is attached.
    if (TColunaGrade* coluna = ColunaLookup(grade, QStringLiteral("CODBANCO"), bancos, QStringLiteral("id"),
                                            QStringLiteral("nome"))) {
        // After a bank is chosen its number and name are looked up by id and put in the row, so
        // the displayed values follow CODBANCO. The handler keeps both query pointers, so the
        // queries must live as long as the grid column can call it.
        coluna->AoAlterar = [contas, bancos] {
            const QVariant id = contas->field(QStringLiteral("CODBANCO")).value();
            contas->field(QStringLiteral("código"))
                .setValue(bancos->lookup(QStringLiteral("id"), {id}, QStringLiteral("código")));
            contas->field(QStringLiteral("NOME")).setValue(bancos->lookup(QStringLiteral("id"), {id},
                                                                          QStringLiteral("nome")));
        };
    }
}

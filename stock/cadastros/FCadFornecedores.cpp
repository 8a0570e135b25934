/*
 * Builds the supplier screen: a supplier query as master, a contact query as detail, and a city
 * query that feeds the combo box of the address. The constructor first hands the queries, tables
 * and keys to the base form, then declares the fields with their grid columns, and finally creates
 * the editors and binds each to a supplier field by name. A field therefore appears in up to three
 * places, the SELECT, the declaration and the binding, which have to agree when one is added or
 * renamed. Contacts have no editors here; their fields are declared for the detail grid.
 */
#include "FCadFornecedores.h"

#include "EditoresPadrao.h"
#include "MascaraEdicao.h"
#include "NovoWidget.h"
#include "uDMConexoes.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace corvane::db;

namespace {
// Ten digit places: two within the parentheses and four on each side of the hyphen.
const char* const kMascaraFone = "(00)0000-0000;0;_";
}

TfrmCadFornecedores::TfrmCadFornecedores(QWidget* AOwner) : TfrmCadastroMestreDetalheAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadFornecedores"));
    setWindowTitle(QStringLiteral("Cadastro de Fornecedores"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryCidades = new Query(db, this);
    qryCidades->setObjectName(QStringLiteral("qryCidades"));
    // The label joins name and state, so "Campinas" and "SP" give "Campinas-SP", which tells apart
    // cities of the same name in different states. MySQL resolves ORDER BY to the alias first, so
    // the list is sorted by the joined text.
    qryCidades->setSql(QStringLiteral("SELECT CODIGO, CONCAT(CIDADE, '-', UF) AS CIDADE FROM TABCIDADE ORDER BY CIDADE"));
    // The city list is opened here, before it is given to the combo box; the supplier and contact
    // queries are only configured in this constructor.
    ExecutaAcaoDataset([this] { qryCidades->open(); });

    qryFornecedores = new Query(db, this);
    qryFornecedores->setObjectName(QStringLiteral("qryFornecedores"));
    qryFornecedores->setSql(QStringLiteral(
        "SELECT codfornecedor, razaoSocial, nomeFantasia, CNPJ, inscriEstadual, inscriMunicipal, logradouro, numero, "
        "bairro, CODCIDADE, cep, site FROM TABESTFORNECEDORES &MACROPESQUISA ORDER BY nomeFantasia"));
    qryContatos = new Query(db, this);
    qryContatos->setObjectName(QStringLiteral("qryContatos"));
    // The parameter limits the contacts to those of a single supplier.
    qryContatos->setSql(QStringLiteral("SELECT codcontatoFornec, codfornecedor, nome, fone, email "
                                       "FROM TABESTCONTATOSFORNECEDOR WHERE codfornecedor = :MSC_CODFORNECEDOR "
                                       "ORDER BY nome"));
    // Names the table for writing contacts, the same one given to setTabelaDetalhe below.
    qryContatos->setUpdateTable(QStringLiteral("TABESTCONTATOSFORNECEDOR"));

    setDataSetPrincipal(qryFornecedores);
    setTabelaPrincipal(QStringLiteral("TABESTFORNECEDORES"));
    setCampoChave(QStringLiteral("CODFORNECEDOR"));
    setChaveOffline(false);
    setTabelaDetalhe(QStringLiteral("TABESTCONTATOSFORNECEDOR"));
    setCampoChaveDetalhe(QStringLiteral("CODCONTATOFORNEC"));
    setChaveOfflineDetalhe(false);
    setDataSetDetalhe(qryContatos);
    setCampoPrincipalBusca(QStringLiteral("nomeFantasia"));
    setCampoGridAfterInsert(QStringLiteral("nome"));
    lblTituloDetalhe->setText(QStringLiteral("Contatos"));

    abas->Modelo();
    // Coluna = false leaves a field declared, with its label and required flag, but out of the
    // search grid, which keeps the code, both names and the site. The required flags here concern
    // the supplier's own fields; those of a contact follow in the second declaration.
    TfrmFormGenericoFixo::DeclaraCampos(
        qryFornecedores,
        {
            {.Nome = "codfornecedor", .Rotulo = "Código", .Tag = 1},
            {.Nome = "razaoSocial", .Rotulo = "Razão social", .Tag = 1},
            {.Nome = "nomeFantasia", .Rotulo = "Nome fantasia", .Requerido = true, .Tag = 1},
            {.Nome = "CNPJ", .Rotulo = "C.N.P.J.", .Requerido = true, .Coluna = false},
            {.Nome = "inscriEstadual", .Rotulo = "Incrição Estadual", .Requerido = true, .Coluna = false},
            {.Nome = "inscriMunicipal", .Rotulo = "Incrição Municipal", .Coluna = false},
            {.Nome = "logradouro", .Rotulo = "Logradouro", .Requerido = true, .Coluna = false},
            {.Nome = "numero", .Rotulo = "Número", .Coluna = false},
            {.Nome = "bairro", .Rotulo = "Bairro", .Coluna = false},
            {.Nome = "CODCIDADE", .Rotulo = "Município", .Requerido = true, .Coluna = false},
            {.Nome = "cep", .Rotulo = "C.E.P.", .Coluna = false},
            {.Nome = "site", .Rotulo = "Site"},
        },
        abas->grdLocalizacao);
    ModeloDetalhe();
    // Both codes are declared without a column, since they are keys and not something to type; the
    // user sees name, phone and e-mail, each of them required.
    TfrmFormGenericoFixo::DeclaraCampos(qryContatos,
                                        {
                                            {.Nome = "codcontatoFornec", .Coluna = false},
                                            {.Nome = "codfornecedor", .Coluna = false},
                                            {.Nome = "nome", .Rotulo = "Nome", .Requerido = true},
                                            {.Nome = "fone", .Rotulo = "Telefone", .Requerido = true},
                                            {.Nome = "email", .Rotulo = "E-mail", .Requerido = true},
                                        },
                                        grdDetalhe);
    Field& fone = qryContatos->declareField(QStringLiteral("fone"));
    fone.setEditMask(QString::fromLatin1(kMascaraFone));
    // The mask is applied only for display. Editing gets the stored text, and an empty phone stays
    // empty instead of showing the bare punctuation of the mask. The mask is read from the field
    // on each call, so changing it through setEditMask is enough.
    fone.setGetText([](const Field& f, bool display) {
        const QString v = f.asString();
        return display && !v.isEmpty() ? FormataMascara(f.editMask(), v) : v;
    });

    QWidget* campos = abas->pnlCampos;
    edtCodigo = NovoWidget<QLineEdit>(campos, "edtCodigo");
    // Read-only because the code is the record's key and is not typed by the user.
    edtCodigo->setReadOnly(true);
    edtRazaoSocial = NovoWidget<QLineEdit>(campos, "edtRazaoSocial");
    // QLineEdit also cuts text set by code to this limit, not just typing. A limit below the
    // length of stored values would shorten them on display, so this and the limits below must be
    // kept in step with the table.
    edtRazaoSocial->setMaxLength(80);
    edtNomeFantasia = NovoWidget<QLineEdit>(campos, "edtNomeFantasia");
    edtNomeFantasia->setMaxLength(40);
    edtCNPJ = repMaskEditCNPJ(campos);
    // The helper takes no name, unlike NovoWidget, so it is set separately here and for the city
    // and C.E.P. editors.
    edtCNPJ->setObjectName(QStringLiteral("edtCNPJ"));
    edtInscEstadual = NovoWidget<QLineEdit>(campos, "edtInscEstadual");
    edtInscEstadual->setMaxLength(15);
    edtInscMunicipal = NovoWidget<QLineEdit>(campos, "edtInscMunicipal");
    edtInscMunicipal->setMaxLength(9);
    grpEndereco = new QGroupBox(QStringLiteral("Endereço"), campos);
    grpEndereco->setObjectName(QStringLiteral("grpEndereco"));
    auto* layEndereco = new QFormLayout(grpEndereco);
    edtLogradouro = NovoWidget<QLineEdit>(grpEndereco, "edtLogradouro");
    edtLogradouro->setMaxLength(100);
    edtNumero = NovoWidget<QLineEdit>(grpEndereco, "edtNumero");
    edtNumero->setMaxLength(10);
    edtBairro = NovoWidget<QLineEdit>(grpEndereco, "edtBairro");
    edtBairro->setMaxLength(80);
    cmbCidade = repLookupComboDef(grpEndereco);
    cmbCidade->setObjectName(QStringLiteral("cmbCidade"));
    // CODIGO is the value and CIDADE the text shown; the value is what the binding to CODCIDADE
    // below works with.
    cmbCidade->setLista(qryCidades, QStringLiteral("CODIGO"), QStringLiteral("CIDADE"));
    edtCEP = repMaskEditCEP(grpEndereco);
    edtCEP->setObjectName(QStringLiteral("edtCEP"));
    edtSite = NovoWidget<QLineEdit>(campos, "edtSite");
    edtSite->setMaxLength(200);

    TVinculoCampos* v = Vinculo();
    // Adds a labelled row to the main field panel and binds the editor in one step. The rows
    // appear in the order of the calls.
    const auto campo = [&](const QString& rotulo, QWidget* editor, const char* nome) {
        abas->AdicionaCampo(rotulo, editor);
        v->vincula(editor, QString::fromLatin1(nome));
    };
    campo(QStringLiteral("Código"), edtCodigo, "codfornecedor");
    campo(QStringLiteral("Razão Social"), edtRazaoSocial, "razaoSocial");
    campo(QStringLiteral("Nome Fantasia"), edtNomeFantasia, "nomeFantasia");
    campo(QStringLiteral("C.N.P.J."), edtCNPJ, "CNPJ");
    campo(QStringLiteral("Incrição Estadual"), edtInscEstadual, "inscriEstadual");
    campo(QStringLiteral("Incrição Municipal"), edtInscMunicipal, "inscriMunicipal");
    // Does the same for the address, but builds the label itself because the row goes into the
    // group box's own layout. The label is named after its editor, edtCEP giving "lbledtCEP", so
    // the editor must have its object name before this call.
    const auto endereco = [&](const QString& rotulo, QWidget* editor, const char* nome) {
        auto* lbl = new QLabel(rotulo, grpEndereco);
        lbl->setObjectName(QStringLiteral("lbl") + editor->objectName());
        lbl->setBuddy(editor);
        layEndereco->addRow(lbl, editor);
        v->vincula(editor, QString::fromLatin1(nome));
    };
    // Places the whole group after the municipal registration and before the site, which is added
    // last.
    abas->layCampos->addRow(grpEndereco);
    endereco(QStringLiteral("Logradouro"), edtLogradouro, "logradouro");
    endereco(QStringLiteral("Número"), edtNumero, "numero");
    endereco(QStringLiteral("Bairro"), edtBairro, "bairro");
    endereco(QStringLiteral("Município"), cmbCidade, "CODCIDADE");
    endereco(QStringLiteral("C.E.P."), edtCEP, "cep");
    campo(QStringLiteral("Site"), edtSite, "site");
    setComponentePrincipal(edtCNPJ);
}

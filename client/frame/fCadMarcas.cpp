/*
 * Edits brands in a tabbed form and holds two helper functions that refuse to make a row inactive
 * while it is in use. The constructor hands the brand query to the base class, then creates the
 * editors and binds each to its field. When a brand is about to be written, AntesGravarPrincipal
 * calls RecusaInativacaoEmUso, which passes fixed texts on to RecusaInativacao; an Abort thrown
 * there stops the write.
 */
#include "fCadMarcas.h"

#include "Abort.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>

using namespace corvane::db;

void RecusaInativacao(Dataset& ds, const QString& campoAtivo, const QString& sql, const QVariant& id,
                      const QString& coluna, const QString& aviso)
{
    Field& ativo = ds.field(campoAtivo);
    // Only an explicit 0 is checked, so a null in the active field passes too. The old value is
    // not compared, so a row that was already inactive is checked again at each save.
    if (ativo.isNull() || ativo.asInt() != 0 || id.isNull())
        return;
    Query q(dmConexoes->MyConnection1());
    q.setSql(sql);
    q.param(QStringLiteral("ID")).setValue(id);
    q.open();
    if (q.isEmpty())
        return;
    QStringList usos;
    // Each row adds one value, so orders 101 and 205 end the message with "101, 205". The SQL
    // should return distinct values, since repeats are not removed here.
    for (q.first(); !q.eof(); q.next())
        usos << q.field(coluna).asString();
    // Must come before the throw, which ends the function: the user returns to a row that can be
    // saved without tripping the same check.
    ativo.setValue(1);
    Aviso(aviso + QStringLiteral("\n\n") + usos.join(QStringLiteral(", ")));
    throw Abort();
}

// The column name is fixed here, so the SQL passed in must return a column called CODPEDIDO.
void RecusaInativacaoEmUso(Dataset& ds, const QString& campoAtivo, const QString& sql, const QVariant& id)
{
    RecusaInativacao(ds, campoAtivo, sql, id, QStringLiteral("CODPEDIDO"),
                     QStringLiteral("Não é possível inativar este cadastro pois ele está presente nos seguintes "
                                    "pedidos de venda: "));
}

TfrmCadMarcas::TfrmCadMarcas(QWidget* AOwner) : TfrmCadastroPadraoAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadMarcas"));
    setWindowTitle(QStringLiteral("Cadastro de Marcas"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryMarcas = new Query(db, this);
    qryMarcas->setObjectName(QStringLiteral("qryMarcas"));
    qryMarcas->setSql(QStringLiteral("SELECT ID, MARCA, FABRICANTE, CNPJ, IE, CEP, CODCIDADE, ATIVO FROM TABMARCAS "
                                     "&MACROPESQUISA ORDER BY MARCA"));
    qryMarcas->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("ATIVO")).setValue(1); };
    qryCidades = new Query(db, this);
    qryCidades->setObjectName(QStringLiteral("qryCidades"));
    // The state is joined to the name so that cities sharing a name can be told apart in the
    // combo, as in "Recife - PE".
    qryCidades->setSql(QStringLiteral("SELECT CODIGO, CONCAT(CIDADE, ' - ', UF) AS CIDADE FROM TABCIDADE ORDER BY CIDADE"));
    ExecutaAcaoDataset([this] { qryCidades->open(); });

    setDataSetPrincipal(qryMarcas);
    setTabelaPrincipal(QStringLiteral("TABMARCAS"));
    setCampoChave(QStringLiteral("ID"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("MARCA"));
    DeclaraCampos({
        {.Nome = "ID", .Rotulo = "Código", .Tag = 1},
        {.Nome = "MARCA", .Rotulo = "Marca", .Requerido = true, .Tag = 1},
        {.Nome = "FABRICANTE", .Rotulo = "Fabricante", .Tag = 1},
        {.Nome = "CNPJ", .Rotulo = "CNPJ", .Coluna = false},
        {.Nome = "IE", .Rotulo = "I.E.", .Coluna = false},
        {.Nome = "CEP", .Rotulo = "CEP", .Coluna = false},
        {.Nome = "CODCIDADE", .Rotulo = "Cidade", .Coluna = false},
        {.Nome = "ATIVO", .Rotulo = "Ativo", .Coluna = false},
    });

    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(abas->pnlCampos);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtCodigo = edit("edtCodigo");
    edtCodigo->setReadOnly(true);
    edtMarca = edit("edtMarca");
    edtFabricante = edit("edtFabricante");
    edtCNPJ = edit("edtCNPJ");
    edtCEP = edit("edtCEP");
    edtIE = edit("edtIE");
    cmbCidade = repLookupComboDef(abas->pnlCampos);
    cmbCidade->setObjectName(QStringLiteral("cmbCidade"));
    cmbCidade->setLista(qryCidades, QStringLiteral("CODIGO"), QStringLiteral("CIDADE"));
    chkAtivo = new QCheckBox(QStringLiteral("Ativo"), abas->pnlCampos);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    // Each line places one editor and binds it, so a new field needs only a line here besides its
    // widget and its place in the SELECT and DeclaraCampos. The order of the lines is the order on
    // the form. The check box has an empty label because it carries its own text.
    const struct {
        const char* rotulo;
        QWidget* editor;
        const char* campo;
    } editores[] = {
        {"Código", edtCodigo, "ID"}, {"Marca", edtMarca, "MARCA"}, {"Nome", edtFabricante, "FABRICANTE"},
        {"CNPJ", edtCNPJ, "CNPJ"},   {"CEP", edtCEP, "CEP"},       {"I.E.", edtIE, "IE"},
        {"Cidade", cmbCidade, "CODCIDADE"}, {"", chkAtivo, "ATIVO"},
    };
    TVinculoCampos* v = Vinculo();
    for (const auto& e : editores) {
        abas->AdicionaCampo(QString::fromUtf8(e.rotulo), e.editor);
        v->vincula(e.editor, QString::fromLatin1(e.campo));
    }
    setComponentePrincipal(edtMarca);
    DestacaInativos(abas->grdLocalizacao, QStringLiteral("ATIVO"));
    abas->tbsLocalizacao->layout()->addWidget(LegendaAtivos(abas->tbsLocalizacao));
}

// A brand is used indirectly: order items point to models and models to brands. DISTINCT lists an
// order once even if it has three items of the same brand. The base class's step runs first, so an
// exception there skips this check.
void TfrmCadMarcas::AntesGravarPrincipal()
{
    TfrmCadastroPadraoAbas::AntesGravarPrincipal();
    RecusaInativacaoEmUso(*qryMarcas, QStringLiteral("ATIVO"),
                          QStringLiteral("SELECT DISTINCT I.CODPEDIDO FROM tabpedidovendaitem I "
                                         "INNER JOIN tabmodelos M ON M.id = I.CODMODELO "
                                         "INNER JOIN tabmarcas B ON B.ID = M.marca WHERE B.ID = :ID ORDER BY I.CODPEDIDO"),
                          qryMarcas->field(QStringLiteral("ID")).value());
}

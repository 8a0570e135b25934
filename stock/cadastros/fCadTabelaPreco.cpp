/*
 * Edits price tables as a master with details: qryTabelaPreco holds the tables, qryItens the
 * models priced in the current one, and qryModelos feeds the model lookup. The constructor creates
 * the queries, hands them to the base form with their tables and keys, and then builds the editors
 * and binds them to fields. Choosing a model copies its descriptive columns into the item, and
 * choosing a supplier goes through a picker. Before a table or an item is written, a check may
 * show a message and throw Abort.
 */
#include "fCadTabelaPreco.h"

#include "Abort.h"
#include "EditoresPadrao.h"
#include "FCadFornecedores.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "NovoWidget.h"
#include "Statement.h"
#include "uDMConexoes.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

using namespace corvane::db;

TfrmCadTabelaPreco::TfrmCadTabelaPreco(QWidget* AOwner) : TfrmCadastroMestreDetalheAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadTabelaPreco"));
    setWindowTitle(QStringLiteral("Tabelas de Preço"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    // only active models are offered
    qryModelos = new Query(db, this);
    qryModelos->setObjectName(QStringLiteral("qryModelos"));
    // A null ATIVO counts as active, the same rule AntesGravarDetalhe applies. The brand,
    // CODFINAME and CLAFISCAL are selected because copiaModelo takes them from here under these
    // names.
    qryModelos->setSql(QStringLiteral("SELECT M.id AS ID, M.modelo AS MODELO, B.MARCA AS DESCMARCA, M.CODFINAME, "
                                      "M.CLAFISCAL FROM TABMODELOS M INNER JOIN TABMARCAS B ON B.ID = M.marca "
                                      "WHERE COALESCE(M.ATIVO, 1) = 1 ORDER BY M.modelo"));
    ExecutaAcaoDataset([this] { qryModelos->open(); });

    // a table whose supplier is missing is still listed
    qryTabelaPreco = new Query(db, this);
    qryTabelaPreco->setObjectName(QStringLiteral("qryTabelaPreco"));
    // The aliases A and B come back in the Origem entries of the field list below, so a renamed
    // alias must be changed in both places.
    qryTabelaPreco->setSql(QStringLiteral(
        "SELECT A.codTabelaPreco, A.codfornecedor, B.NOMEFANTASIA, A.descricao, A.dataInicioVigencia, "
        "A.dataFimVigencia, A.observacao FROM TABESTTABELAPRECO A "
        "LEFT JOIN TABESTFORNECEDORES B ON A.CODFORNECEDOR = B.CODFORNECEDOR &MACROPESQUISA ORDER BY A.descricao"));
    qryItens = new Query(db, this);
    qryItens->setObjectName(QStringLiteral("qryItens"));
    // The model and brand joins only bring columns to show. The item itself stores CODMODELO,
    // custo, desconto and impostos beside its keys.
    qryItens->setSql(QStringLiteral(
        "SELECT I.iditemTabelaPreco, I.idTabelaPreco, I.CODMODELO, M.MODELO AS DESCMODELO, B.MARCA AS DESCMARCA, "
        "M.CODFINAME, M.CLAFISCAL, I.custo, I.desconto, I.impostos FROM TABESTITENSTABELAPRECO I "
        "INNER JOIN TABMODELOS M ON M.ID = I.CODMODELO INNER JOIN TABMARCAS B ON B.ID = M.MARCA "
        "WHERE I.idTabelaPreco = :MSC_CODTABELAPRECO ORDER BY I.iditemTabelaPreco"));
    // The select joins three tables, so the one to be written is named here.
    qryItens->setUpdateTable(QStringLiteral("TABESTITENSTABELAPRECO"));
    // A new item starts with no discount and no taxes. The cost gets no default, and being a
    // required field it has to be typed.
    qryItens->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("desconto")).setValue(0);
        ds.field(QStringLiteral("impostos")).setValue(0);
    };

    setDataSetPrincipal(qryTabelaPreco);
    setTabelaPrincipal(QStringLiteral("TABESTTABELAPRECO"));
    setCampoChave(QStringLiteral("CODTABELAPRECO"));
    setChaveOffline(false);
    setTabelaDetalhe(QStringLiteral("TABESTITENSTABELAPRECO"));
    setCampoChaveDetalhe(QStringLiteral("IDITEMTABELAPRECO"));
    setChaveOfflineDetalhe(false);
    setDataSetDetalhe(qryItens);
    // This is the item column that carries the key of its price table, the same one the WHERE of
    // qryItens filters by.
    setCampoChavePai(QStringLiteral("IDTABELAPRECO"));
    setCampoPrincipalBusca(QStringLiteral("NOMEFANTASIA"));
    setCampoGridAfterInsert(QStringLiteral("CODMODELO"));
    lblTituloDetalhe->setText(QStringLiteral("Modelos vinculados"));

    abas->Modelo();
    // The supplier appears twice: codfornecedor is stored but has no column, while NOMEFANTASIA is
    // shown and, coming from the join, is not written. EscolheFornecedor keeps the two in step.
    TfrmFormGenericoFixo::DeclaraCampos(
        qryTabelaPreco,
        {
            {.Nome = "codTabelaPreco", .Rotulo = "Código", .Origem = "A.codTabelaPreco"},
            {.Nome = "codfornecedor", .Rotulo = "Fornecedor", .Requerido = true, .Coluna = false},
            {.Nome = "NOMEFANTASIA", .Rotulo = "Fornecedor", .Tag = 1, .Origem = "B.NOMEFANTASIA", .Grava = false},
            {.Nome = "descricao", .Rotulo = "Descrição", .Requerido = true, .Tag = 1, .Origem = "A.descricao"},
            {.Nome = "dataInicioVigencia", .Rotulo = "Inicio vigência", .Requerido = true, .Formato = "dd/mm/yyyy"},
            {.Nome = "dataFimVigencia", .Rotulo = "Fim vigência", .Requerido = true, .Formato = "dd/mm/yyyy"},
            {.Nome = "observacao", .Rotulo = "Observação", .Coluna = false},
        },
        abas->grdLocalizacao);
    ModeloDetalhe();
    // The fields with Grava false belong to the joined model and brand tables. They are copies for
    // display, filled by the query or, during an edit, by copiaModelo.
    TfrmFormGenericoFixo::DeclaraCampos(
        qryItens,
        {
            {.Nome = "iditemTabelaPreco", .Rotulo = "Cód.", .Editor = TEditorCampo::SomenteLeitura},
            {.Nome = "idTabelaPreco", .Coluna = false},
            {.Nome = "CODMODELO", .Rotulo = "Modelo", .Requerido = true},
            {.Nome = "DESCMODELO", .Grava = false, .Coluna = false},
            {.Nome = "DESCMARCA", .Rotulo = "Marca", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "CODFINAME", .Rotulo = "FINAME", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "CLAFISCAL", .Editor = TEditorCampo::SomenteLeitura, .Grava = false},
            {.Nome = "custo", .Rotulo = "Val. Custo", .Requerido = true, .Formato = "###,###,##0.00"},
            {.Nome = "desconto", .Rotulo = "Desc. máx %"},
            {.Nome = "impostos", .Rotulo = "Tot. Imposto"},
        },
        grdDetalhe);
    // The column stores the model's ID and shows its name. The handler is attached only if the
    // column was found, and it refreshes the copied columns after a change.
    if (TColunaGrade* modelo = ColunaLookup(grdDetalhe, QStringLiteral("CODMODELO"), qryModelos, QStringLiteral("ID"),
                                            QStringLiteral("MODELO")))
        modelo->AoAlterar = [this] { copiaModelo(); };

    QWidget* campos = abas->pnlCampos;
    edtCodigo = NovoWidget<QLineEdit>(campos, "edtCodigo");
    edtCodigo->setReadOnly(true);
    edtFornecedor = repButtonEditPesquisa(campos);
    edtFornecedor->setObjectName(QStringLiteral("edtFornecedor"));
    // The name cannot be typed, since a typed name would leave codfornecedor pointing at another
    // supplier.
    edtFornecedor->setReadOnly(true);
    edtDescricao = NovoWidget<QLineEdit>(campos, "edtDescricao");
    edtDescricao->setMaxLength(50);
    edtInicioVigencia = NovoWidget<QDateEdit>(campos, "edtInicioVigencia");
    edtFimVigencia = NovoWidget<QDateEdit>(campos, "edtFimVigencia");
    for (QDateEdit* d : {edtInicioVigencia, edtFimVigencia}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    mmoObservacao = NovoWidget<QPlainTextEdit>(campos, "mmoObservacao");
    TVinculoCampos* v = Vinculo();
    // Places the editor under its caption and binds it to the field in one step, so that an editor
    // on the page is not left unbound.
    const auto campo = [&](const QString& rotulo, QWidget* editor, const char* nome) {
        abas->AdicionaCampo(rotulo, editor);
        v->vincula(editor, QString::fromLatin1(nome));
    };
    campo(QStringLiteral("Código"), edtCodigo, "codTabelaPreco");
    campo(QStringLiteral("Fornecedor"), edtFornecedor, "NOMEFANTASIA");
    campo(QStringLiteral("Descrição"), edtDescricao, "descricao");
    campo(QStringLiteral("Inicio vigência"), edtInicioVigencia, "dataInicioVigencia");
    campo(QStringLiteral("Fim vigência"), edtFimVigencia, "dataFimVigencia");
    campo(QStringLiteral("Observação"), mmoObservacao, "observacao");
    setComponentePrincipal(edtDescricao);
    connect(edtFornecedor, &TEditPesquisa::BotaoClicado, this, &TfrmCadTabelaPreco::edtFornecedorBotaoClick);
}

// Brings the item's display columns in line with the model just chosen, by finding it in
// qryModelos and copying from that row. This moves the cursor of qryModelos. Without it the brand
// and codes of the earlier model would stay on screen until the items were read again.
void TfrmCadTabelaPreco::copiaModelo()
{
    // Field values may only be set while the item is being inserted or edited.
    if (!qryItens->editing())
        return;
    const QVariant id = qryItens->field(QStringLiteral("CODMODELO")).value();
    // A model that is not in the list, for instance an inactive one, leaves the item's columns as
    // they were.
    if (!qryModelos->locate(QStringLiteral("ID"), id))
        return;
    // These three columns have the same name in both queries, so one loop serves them. The model's
    // name is MODELO in one and DESCMODELO in the other and is copied apart.
    for (const char* c : {"DESCMARCA", "CODFINAME", "CLAFISCAL"})
        qryItens->field(QString::fromLatin1(c)).setValue(qryModelos->field(QString::fromLatin1(c)).value());
    qryItens->field(QStringLiteral("DESCMODELO")).setValue(qryModelos->field(QStringLiteral("MODELO")).value());
}

void TfrmCadTabelaPreco::edtFornecedorBotaoClick()
{
    // The picker lives until the end of this method, so its chosen row can still be read after
    // exec has returned. Anything but Accepted leaves the supplier unchanged.
    auto picker = std::make_unique<TfrmCadFornecedores>(this);
    picker->setLocalizando(true);
    if (picker->exec() != QDialog::Accepted)
        return;
    EscolheFornecedor(picker->getValorCampoInt(QStringLiteral("codFornecedor")),
                      picker->getValorCampoStr(QStringLiteral("NOMEFANTASIA")));
}

// Sets code and name together: the code is what gets stored, and the name would otherwise show the
// old supplier until the join is read again.
void TfrmCadTabelaPreco::EscolheFornecedor(int codigo, const QString& nomeFantasia)
{
    if (!qryTabelaPreco->editing())
        return;
    qryTabelaPreco->field(QStringLiteral("codfornecedor")).setValue(codigo);
    qryTabelaPreco->field(QStringLiteral("NOMEFANTASIA")).setValue(nomeFantasia);
}

void TfrmCadTabelaPreco::AntesGravarPrincipal()
{
    TfrmCadastroMestreDetalheAbas::AntesGravarPrincipal();
    const Field& inicio = qryTabelaPreco->field(QStringLiteral("dataInicioVigencia"));
    const Field& fim = qryTabelaPreco->field(QStringLiteral("dataFimVigencia"));
    // Both ends belong to the check only when filled in, and equal dates pass: 01/03 to 01/03 is a
    // validity of one day, while 01/03 to 28/02 of the same year is refused.
    if (!inicio.isNull() && !fim.isNull() && fim.asDate() < inicio.asDate()) {
        Aviso(QStringLiteral("O fim da vigência não pode ser anterior ao início."));
        // The user has already seen the reason, so the exception only serves to stop the write.
        throw Abort();
    }
}

void TfrmCadTabelaPreco::AntesGravarDetalhe()
{
    TfrmCadastroMestreDetalheAbas::AntesGravarDetalhe();
    // the list offers active models only; a model made inactive since is refused here
    const QVariant ativo = scalarSql(qryItens->database(),
                                     QStringLiteral("SELECT COALESCE(ATIVO, 1) FROM TABMODELOS WHERE id = :id"),
                                     {{QStringLiteral("id"), qryItens->field(QStringLiteral("CODMODELO")).value()}});
    // COALESCE leaves no null for a model that exists, so a null here means that no row has this
    // id. It is refused with the same message as an inactive model.
    if (ativo.isNull() || ativo.toInt() != 1) {
        Aviso(QStringLiteral("Modelo inativo não pode ser vinculado à tabela de preço."));
        throw Abort();
    }
}

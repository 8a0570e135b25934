/*
 * Builds the screen for model versions: one joined query feeds the search grid and the edit tab,
 * while saves go to TABMODELOVERSAO alone. The constructor ties the query, its field list, the
 * search filter and the editors together, and FormCreate then runs the first search. The model is
 * never typed; the lookup button copies the chosen model and its brand into the current row,
 * putting the row into edit mode when needed. Before a save, the version's sales order items are
 * consulted to decide whether it may become inactive.
 */
#include "fCadModelosVersoes.h"

#include "EditoresPadrao.h"
#include "FConsultaPadrao.h"
#include "FuncoesMensagem.h"
#include "FuncoesQueryTela.h"
#include "GradeEditores.h"
#include "fCadMarcas.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmCadModelosVersoes::TfrmCadModelosVersoes(QWidget* AOwner) : TfrmCadastroPadraoAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadModelosVersoes"));
    setWindowTitle(QStringLiteral("Modelos / Versões"));
    qryModeloVersao = new Query(dmConexoes->MyConnection1(), this);
    qryModeloVersao->setObjectName(QStringLiteral("qryModeloVersao"));
    // The SQL has no WHERE of its own. The search panel fills MACROPESQUISA and is set to mbWHERE
    // below, so adding a fixed WHERE here would clash with that setting.
    qryModeloVersao->setSql(QStringLiteral(
        "SELECT A.CODMODVERSAO, A.CODMODELO, A.VERSAO, A.DETALHES, A.ATIVO, M.id AS IDMODELO, M.modelo, "
        "B.ID AS IDMARCA, B.MARCA AS marca FROM TABMODELOVERSAO A "
        "INNER JOIN TABMODELOS M ON M.id = A.CODMODELO INNER JOIN TABMARCAS B ON B.ID = M.marca "
        "&MACROPESQUISA ORDER BY M.modelo, A.VERSAO"));
    // A new version starts as active, so it stays in the default list, which shows only rows with
    // ATIVO = 1.
    qryModeloVersao->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("ATIVO")).setValue(1); };

    setDataSetPrincipal(qryModeloVersao);
    setTabelaPrincipal(QStringLiteral("TABMODELOVERSAO"));
    setCampoChave(QStringLiteral("CODMODVERSAO"));
    setChaveOffline(false);
    setCampoPrincipalBusca(QStringLiteral("modelo"));
    abas->fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    abas->fpdLocaliza->setPesquisaMetodo(mbWHERE);
    // Columns that come from the joined tables carry Grava = false, because the save targets
    // TABMODELOVERSAO only. Modelo appears twice on purpose: the text column modelo is what the
    // user sees, while the hidden CODMODELO is what gets stored and what is required. Origem gives
    // the aliased column behind each searchable field.
    DeclaraCampos({
        {.Nome = "CODMODVERSAO", .Rotulo = "Código", .Tag = 1, .Origem = "A.CODMODVERSAO"},
        {.Nome = "modelo", .Rotulo = "Modelo", .Tag = 1, .Origem = "M.modelo", .Grava = false},
        {.Nome = "VERSAO", .Rotulo = "Versão", .Requerido = true, .Tag = 1, .Origem = "A.VERSAO"},
        {.Nome = "marca", .Rotulo = "Marca", .Tag = 1, .Origem = "B.MARCA", .Grava = false},
        {.Nome = "CODMODELO", .Rotulo = "Modelo", .Requerido = true, .Coluna = false},
        {.Nome = "DETALHES", .Rotulo = "Detalhes", .Coluna = false},
        {.Nome = "ATIVO", .Rotulo = "Ativo", .Coluna = false},
        {.Nome = "IDMODELO", .Grava = false, .Coluna = false},
        {.Nome = "IDMARCA", .Grava = false, .Coluna = false},
    });
    DestacaInativos(abas->grdLocalizacao, QStringLiteral("ATIVO"));

    chkInativos = new QCheckBox(QStringLiteral("Visualizar cadastros Inativos"), abas->tbsLocalizacao);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    btnExportarExcel = new QPushButton(QStringLiteral("Exportar consulta para Excel"), abas->tbsLocalizacao);
    btnExportarExcel->setObjectName(QStringLiteral("btnExportarExcel"));
    // The cast is unchecked, so the search tab's layout must really be a QVBoxLayout. Index 1
    // places the check box right after the first item; the legend and the export button go to the
    // end.
    auto* layBusca = static_cast<QVBoxLayout*>(abas->tbsLocalizacao->layout());
    layBusca->insertWidget(1, chkInativos);
    layBusca->addWidget(LegendaAtivos(abas->tbsLocalizacao));
    layBusca->addWidget(btnExportarExcel);
    // Unchecked, the search adds A.ATIVO = 1; checked, the empty TValorFiltro leaves the status
    // unrestricted, so active and inactive versions both appear.
    abas->fpdLocaliza->addFiltroAdicCheck(chkInativos, QStringLiteral("A.ATIVO"), TValorFiltro{},
                                          TValorFiltro{.Utiliza = true, .Quoted = true, .Valor = QStringLiteral("1")});

    edtCodigo = new QLineEdit(abas->pnlCampos);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(true);
    cxDBButtonEdit1 = repButtonEditPesquisa(abas->pnlCampos);
    cxDBButtonEdit1->setObjectName(QStringLiteral("cxDBButtonEdit1"));
    // Read-only text forces the choice through the button, which keeps the name shown in step with
    // the stored CODMODELO.
    cxDBButtonEdit1->setReadOnly(true);
    edtMarca = new QLineEdit(abas->pnlCampos);
    edtMarca->setObjectName(QStringLiteral("edtMarca"));
    edtMarca->setReadOnly(true);
    edtVersao = new QLineEdit(abas->pnlCampos);
    edtVersao->setObjectName(QStringLiteral("edtVersao"));
    edtVersao->setMaxLength(30);
    memDetalhes = new QPlainTextEdit(abas->pnlCampos);
    memDetalhes->setObjectName(QStringLiteral("memDetalhes"));
    chkAtivo = new QCheckBox(QStringLiteral("Ativo"), abas->pnlCampos);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    // Rows are listed in the order the editors are added to the tab. The check box has an empty
    // label because it carries its own text.
    const struct {
        const char* rotulo;
        QWidget* editor;
        const char* campo;
    } editores[] = {
        {"Código", edtCodigo, "CODMODVERSAO"}, {"Modelo", cxDBButtonEdit1, "modelo"}, {"Marca", edtMarca, "marca"},
        {"Versão", edtVersao, "VERSAO"},       {"Detalhes", memDetalhes, "DETALHES"}, {"", chkAtivo, "ATIVO"},
    };
    TVinculoCampos* v = Vinculo();
    for (const auto& e : editores) {
        // Labels contain accented letters and are decoded as UTF-8; field names are plain ASCII,
        // so Latin-1 is enough for them.
        abas->AdicionaCampo(QString::fromUtf8(e.rotulo), e.editor);
        v->vincula(e.editor, QString::fromLatin1(e.campo));
    }
    setComponentePrincipal(cxDBButtonEdit1);
    connect(cxDBButtonEdit1, &TEditPesquisa::BotaoClicado, this,
            &TfrmCadModelosVersoes::cxDBButtonEdit1PropertiesButtonClick);
    connect(btnExportarExcel, &QPushButton::clicked, this, &TfrmCadModelosVersoes::btnExportarExcelClick);
    // Toggling the check box searches again at once, so the grid does not lag behind the filter.
    connect(chkInativos, &QCheckBox::toggled, abas->fpdLocaliza, &TfraPesquisaDataSet::Pesquisar);
}

void TfrmCadModelosVersoes::FormCreate()
{
    TfrmCadastroPadraoAbas::FormCreate();
    // the list opens as the search would show it: inactive versions hidden
    abas->fpdLocaliza->Pesquisar();
}

// Lets the user pick a model and copies its code, name and brand into the current version.
// Cancelling the dialog returns before the dataset is touched, so no edit is started.
void TfrmCadModelosVersoes::cxDBButtonEdit1PropertiesButtonClick()
{
    TfrmConsultaPadrao f(this, QStringLiteral("Consulta de Modelos"));
    f.setSQL(QStringLiteral("select CODMODELO, DESCMODELO, DESCMARCA, CODMARCA, NOMETIPOEQUIP FROM V_LISTA_EQUIPAMENTOS "));
    f.HabilitaCampoPesquisa(QStringLiteral("CODMODELO"), {}, QStringLiteral("Código"), false, 0, 100);
    f.HabilitaCampoPesquisa(QStringLiteral("DESCMODELO"), {}, QStringLiteral("Modelo"), true, 1, 200);
    f.HabilitaCampoPesquisa(QStringLiteral("DESCMARCA"), {}, QStringLiteral("Marca"), false, 2, 200);
    f.HabilitaCampoPesquisa(QStringLiteral("NOMETIPOEQUIP"), {}, QStringLiteral("Tipo de Equipamento"), false, 3, 150);
    if (f.exec() != QDialog::Accepted)
        return;
    // The lambda reads the dialog by reference, so it has to run while f is still in scope.
    ExecutaAcaoDataset([this, &f] {
        Query& q = *qryModeloVersao;
        // A row already being inserted or edited is kept as it is. Otherwise an empty dataset gets
        // a new row, since there is nothing to edit, and a filled one has its current row opened.
        if (!q.editing()) {
            if (q.isEmpty())
                q.append();
            else
                q.edit();
        }
        // CODMODELO is the only one of these four values that is saved. The other three refresh
        // what the joins would return, so the screen shows the new model and brand before the row
        // is read again.
        q.field(QStringLiteral("CODMODELO")).setValue(f.GetValorCampo(QStringLiteral("CODMODELO")));
        q.field(QStringLiteral("modelo")).setValue(f.GetValorCampo(QStringLiteral("DESCMODELO")));
        q.field(QStringLiteral("IDMARCA")).setValue(f.GetValorCampo(QStringLiteral("CODMARCA")));
        q.field(QStringLiteral("marca")).setValue(f.GetValorCampo(QStringLiteral("DESCMARCA")));
    });
}

// The base class checks run first. The query passed on lists each order containing this version
// once, however many items use it, and the version's key is supplied as the value for :ID.
void TfrmCadModelosVersoes::AntesGravarPrincipal()
{
    TfrmCadastroPadraoAbas::AntesGravarPrincipal();
    RecusaInativacaoEmUso(*qryModeloVersao, QStringLiteral("ATIVO"),
                          QStringLiteral("SELECT DISTINCT CODPEDIDO FROM tabpedidovendaitem WHERE CODMODVERSAO = :ID "
                                         "ORDER BY CODPEDIDO"),
                          qryModeloVersao->field(QStringLiteral("CODMODVERSAO")).value());
}

void TfrmCadModelosVersoes::btnExportarExcelClick()
{
    // Export errors are reported here because an exception must not escape from a slot into Qt's
    // event loop.
    try {
        ExportaConsulta(abas->grdLocalizacao, 0);
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Erro ao exportar a consulta"), e);
    }
}

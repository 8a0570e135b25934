/*
 * Maintains the records of TABCULTURA through a tabbed search-and-edit form whose generic
 * behaviour comes from TfrmCadastroPadraoAbas. The constructor builds the query, the in-memory
 * unit list and the widgets, then ties each editor to a column, so edits travel through the
 * binding object and not through code here. Two overrides hook into saving: one checks links to
 * clients' properties before the write, the other brings dependent data up to date afterwards. A
 * button separately starts the recalculation of purchase potential for the current record, using
 * the stored procedure call prepared in the constructor.
 */
#include "Cultura.h"

#include "DMTerravel.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "GradeEditores.h"
#include "MemTable.h"
#include "dmConsGerais.h"
#include "fCadMarcas.h"
#include "fCadTipoEquipamento.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace corvane::db;

// Datasets come first because the later steps take pointers to them: the base form receives
// qryCulturas, and the unit combo receives mtbUnidades. Queries, table and widgets get this form
// or one of its panels as parent.
TFrmCultura::TFrmCultura(QWidget* AOwner) : TfrmCadastroPadraoAbas(AOwner)
{
    setObjectName(QStringLiteral("FrmCultura"));
    setWindowTitle(QStringLiteral("Cadastro de Culturas"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryCulturas = new Query(db, this);
    qryCulturas->setObjectName(QStringLiteral("qryCulturas"));
    // &MACROPESQUISA stands between FROM and ORDER BY, so whatever replaces it must be a complete
    // WHERE clause or nothing. The alias A has to stay, since the field origins and the ATIVO
    // filter below refer to it. A unit code outside H, C, L and O yields a NULL description.
    qryCulturas->setSql(QStringLiteral(
        "SELECT A.CODCULTURA, A.NOMECULTURA, A.UNIDCULTURA, A.PARPOTMEDIO, A.PARPOTALTO, A.ATIVO, "
        "CASE A.UNIDCULTURA WHEN 'H' THEN 'Hectares' WHEN 'C' THEN 'Cabeças' WHEN 'L' THEN 'Litros/dia' "
        "WHEN 'O' THEN 'Outros' END AS DESCUNIDCULTURA FROM TABCULTURA A &MACROPESQUISA ORDER BY A.NOMECULTURA"));
    // A new record starts with unit H (Hectares), thresholds 150 and 500, and active. H must
    // remain one of the codes in mtbUnidades for the combo to have a matching entry.
    qryCulturas->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("NOMECULTURA")).setValue(QString());
        ds.field(QStringLiteral("UNIDCULTURA")).setValue(QStringLiteral("H"));
        ds.field(QStringLiteral("PARPOTMEDIO")).setValue(150.0);
        ds.field(QStringLiteral("PARPOTALTO")).setValue(500.0);
        ds.field(QStringLiteral("ATIVO")).setValue(1);
    };
    stpAtualizaPotencialCompra = new Query(db, this);
    stpAtualizaPotencialCompra->setObjectName(QStringLiteral("stpAtualizaPotencialCompra"));
    stpAtualizaPotencialCompra->setSql(
        QStringLiteral("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(:P_CODCLI, :P_CODCULTURA, :P_CODTIPOEQUIP)"));

    // Same four codes as the CASE in the SQL above. A new unit has to be added in both places, or
    // it could be chosen in the combo yet show no description in the grid. CODIGO holds one
    // character and NOME up to 20.
    mtbUnidades = new MemTable(this);
    mtbUnidades->setObjectName(QStringLiteral("mtbUnidades"));
    mtbUnidades->addField(QStringLiteral("CODIGO"), QMetaType::QString, 1);
    mtbUnidades->addField(QStringLiteral("NOME"), QMetaType::QString, 20);
    for (const auto& [codigo, nome] : {std::pair{"H", "Hectares"}, {"C", "Cabeças"}, {"L", "Litros/dia"}, {"O", "Outros"}})
        mtbUnidades->appendRecord({QString::fromUtf8(codigo), QString::fromUtf8(nome)});

    setDataSetPrincipal(qryCulturas);
    setTabelaPrincipal(QStringLiteral("TABCULTURA"));
    setCampoChave(QStringLiteral("CODCULTURA"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("NOMECULTURA"));
    // The unit appears twice: DESCUNIDCULTURA is the readable text computed by the CASE, so it is
    // excluded from writing, while UNIDCULTURA is the real column, kept out of the grid. A record
    // with 'L' therefore lists as "Litros/dia" but stores 'L'.
    DeclaraCampos({
        {.Nome = "CODCULTURA", .Rotulo = "Código", .Tag = 1, .Origem = "A.CODCULTURA"},
        {.Nome = "NOMECULTURA", .Rotulo = "Descrição", .Tag = 1, .Origem = "A.NOMECULTURA"},
        {.Nome = "DESCUNIDCULTURA", .Rotulo = "Unidade", .Grava = false},
        {.Nome = "UNIDCULTURA", .Rotulo = "Unidade", .Coluna = false},
        {.Nome = "PARPOTMEDIO", .Rotulo = "Médio", .Coluna = false},
        {.Nome = "PARPOTALTO", .Rotulo = "Alto", .Coluna = false},
        {.Nome = "ATIVO", .Rotulo = "Ativo", .Coluna = false},
    });
    DestacaInativos(abas->grdLocalizacao, QStringLiteral("ATIVO"));
    abas->pgcCadastro->setTabText(abas->pgcCadastro->indexOf(abas->tbsLocalizacao), QStringLiteral("Localização"));

    chkIncluiInativo = new QCheckBox(QStringLiteral("Visualizar cadastros Inativos"), abas->tbsLocalizacao);
    chkIncluiInativo->setObjectName(QStringLiteral("chkIncluiInativo"));
    // Set before the toggled signal is connected, so this initial state does not start a search.
    chkIncluiInativo->setChecked(true);
    // The cast is unchecked: the search tab's layout must really be a QVBoxLayout. Index 1 puts
    // the check box directly after the first item, and the legend goes to the end.
    auto* layBusca = static_cast<QVBoxLayout*>(abas->tbsLocalizacao->layout());
    layBusca->insertWidget(1, chkIncluiInativo);
    layBusca->addWidget(LegendaAtivos(abas->tbsLocalizacao));
    // Of the two filter values, the default one adds no condition and corresponds to showing
    // inactive records too; the other restricts A.ATIVO to 1, unquoted because the column is
    // compared as a number.
    abas->fpdLocaliza->addFiltroAdicCheck(chkIncluiInativo, QStringLiteral("A.ATIVO"), TValorFiltro{},
                                          TValorFiltro{.Utiliza = true, .Quoted = false, .Valor = QStringLiteral("1")});
    connect(chkIncluiInativo, &QCheckBox::toggled, abas->fpdLocaliza, &TfraPesquisaDataSet::Pesquisar);

    auto edit = [](const char* nome, QWidget* pai) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtCodigo = edit("edtCodigo", abas->pnlCampos);
    // The key is displayed but cannot be typed, which is why the description is made the main
    // component further down.
    edtCodigo->setReadOnly(true);
    edtDescricao = edit("edtDescricao", abas->pnlCampos);
    edtDescricao->setMaxLength(100);
    cmbUnidade = repLookupComboDef(abas->pnlCampos);
    cmbUnidade->setObjectName(QStringLiteral("cmbUnidade"));
    cmbUnidade->setLista(mtbUnidades, QStringLiteral("CODIGO"), QStringLiteral("NOME"));
    auto* grupo = new QGroupBox(QStringLiteral("Parâmetros para cálculo de potencial de compra do cliente"),
                                abas->pnlCampos);
    auto* layGrupo = new QFormLayout(grupo);
    edtMedio = edit("edtMedio", grupo);
    edtAlto = edit("edtAlto", grupo);
    layGrupo->addRow(QStringLiteral("Médio"), edtMedio);
    layGrupo->addRow(QStringLiteral("Alto"), edtAlto);
    chkAtivo = new QCheckBox(QStringLiteral("Ativo"), abas->pnlCampos);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    btnRedefinirPotencial =
        new QPushButton(QStringLiteral("Redefinir potencial de compra de todos os clientes"), abas->pnlCampos);
    btnRedefinirPotencial->setObjectName(QStringLiteral("btnRedefinirPotencial"));
    btnAjuda = new QPushButton(QStringLiteral("Ajuda"), abas->pnlCampos);
    btnAjuda->setObjectName(QStringLiteral("btnAjuda"));

    TVinculoCampos* v = Vinculo();
    abas->AdicionaCampo(QStringLiteral("Código"), edtCodigo);
    v->vincula(edtCodigo, QStringLiteral("CODCULTURA"));
    abas->AdicionaCampo(QStringLiteral("Descrição"), edtDescricao);
    v->vincula(edtDescricao, QStringLiteral("NOMECULTURA"));
    abas->AdicionaCampo(QStringLiteral("Unidade"), cmbUnidade);
    v->vincula(cmbUnidade, QStringLiteral("UNIDCULTURA"));
    // The group goes in as a single row because its own form layout already labels the two
    // threshold editors; they still need binding one by one.
    abas->layCampos->addRow(grupo);
    v->vincula(edtMedio, QStringLiteral("PARPOTMEDIO"));
    v->vincula(edtAlto, QStringLiteral("PARPOTALTO"));
    abas->layCampos->addRow(chkAtivo);
    v->vincula(chkAtivo, QStringLiteral("ATIVO"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnRedefinirPotencial);
    botoes->addStretch();
    botoes->addWidget(btnAjuda);
    abas->layCampos->addRow(botoes);
    setComponentePrincipal(edtDescricao);

    connect(btnRedefinirPotencial, &QPushButton::clicked, this, &TFrmCultura::btnRedefinirPotencialClick);
    // Passing this as context ends the connection when the form is destroyed, although the lambda
    // captures nothing.
    connect(btnAjuda, &QPushButton::clicked, this, [] { AbreAjuda(QStringLiteral("cadcul.html")); });
}

// Runs the base checks first, then hands RecusaInativacao the ATIVO field, the key for :ID and a
// query that goes from crop detail to property to client. DISTINCT matters because a client with
// two properties growing the same crop would otherwise be listed twice.
void TFrmCultura::AntesGravarPrincipal()
{
    TfrmCadastroPadraoAbas::AntesGravarPrincipal();
    RecusaInativacao(*qryCulturas, QStringLiteral("ATIVO"),
                     QStringLiteral("select distinct c.NOMECLI from tabpropculdetalhe a "
                                    "inner join tabprop b on a.CODPROP = b.CODPROP "
                                    "inner join tabcliente c on b.CODCLI = c.CODCLI "
                                    "where a.CODCULTURA = :ID order by c.NOMECLI"),
                     qryCulturas->field(QStringLiteral("CODCULTURA")).value(), QStringLiteral("NOMECLI"),
                     QStringLiteral("Não é possível inativar o cadastro dessa cultura pois ela possui vínculo com "
                                    "propriedades dos seguintes clientes:"));
}

void TFrmCultura::AposGravarPrincipal()
{
    TfrmCadastroPadraoAbas::AposGravarPrincipal();
    // Both global modules may be null, so each is tested on its own. QCulturas is refreshed only
    // if already open; a closed query is left closed.
    if (dmConsultasGerais)
        ExecutaAcaoDataset([] {
            if (dmConsultasGerais->QCulturas->active())
                dmConsultasGerais->QCulturas->refresh();
        });
    if (dmPrincipal)
        dmPrincipal->TotalizaCulturas();
}

void TFrmCultura::btnRedefinirPotencialClick()
{
    // The field is read only when the query is open and has a row. Otherwise the key stays null,
    // as it does for a record without a code yet, and the click ends without asking anything.
    const QVariant cultura = qryCulturas->active() && !qryCulturas->isEmpty()
                                 ? qryCulturas->field(QStringLiteral("CODCULTURA")).value()
                                 : QVariant();
    if (cultura.isNull())
        return;
    RecalculaPotencialCompra(*stpAtualizaPotencialCompra, QString::fromUtf8(PerguntaRecalculoCultura), cultura,
                             QVariant(), QStringLiteral("Cadastro de Culturas"));
}

#include "fConsultaEstoque.h"

#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "ModuloDados.h"
#include "Query.h"
#include "dmConsGerais.h"
#include "uConsultaPedidoVenda.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Both members point to string literals; campo is read as Latin-1 and texto as UTF-8, which the
// accented labels need.
struct Legenda {
    const char* campo;
    const char* texto;
};

// Covers the columns of both dialogs, so one table serves either query: QUANTIDADE is shown only
// by the offline one and CODIGO only by the online one. A column added to a subclass needs its
// label here.
const Legenda kLegendas[] = {
    {"CODIGO", "Código"},       {"NOMETIPOEQUIP", "Tipo Equipamento"}, {"MARCA", "Marca"},
    {"MODELO", "Modelo"},       {"VERSAO", "Versão"},                  {"ANOMODELO", "Ano"},
    {"DESCRICAO", "Descrição"}, {"CODINTERNO", "Cód. Interno"},        {"IDENTIFICADOR", "Identificador"},
    {"EMPRESA", "Empresa"},     {"QUANTIDADE", "Quantidade"},
};

} // namespace

TfrmConsultaEstoqueBase::TfrmConsultaEstoqueBase(QWidget* parent, const char* nome, corvane::db::Query* consulta,
                                                 const QStringList& colunas)
    : QDialog(parent), qryEstoque(consulta)
{
    setObjectName(QString::fromLatin1(nome));
    setWindowTitle(QStringLiteral("Consulta Equipamentos em Estoque"));
    resize(1000, 560);
    const QSqlDatabase db = dmConsultasGerais->conexao();
    // A null parameter switches its condition off. With CODTIPOEQUIP null and MARCA 5, the first
    // bracket holds for each row and only the brand filters.
    qryModelosFiltro = NovaConsulta(this, db, "qryModelosFiltro",
                                    QStringLiteral("SELECT id, modelo FROM TABMODELOS WHERE ATIVO = 1 "
                                                   "AND ( (:CODTIPOEQUIP IS NULL) OR (CODTIPOEQUIP = :CODTIPOEQUIP) ) "
                                                   "AND ( (:MARCA IS NULL) OR (marca = :MARCA) ) ORDER BY modelo"));
    qryVersoesFiltro = NovaConsulta(this, db, "qryVersoesFiltro",
                                    QStringLiteral("SELECT CODMODVERSAO, VERSAO FROM TABMODELOVERSAO WHERE ATIVO = 1 "
                                                   "AND ( (:CODMODELO IS NULL) OR (CODMODELO = :CODMODELO) ) "
                                                   "ORDER BY VERSAO"));
    const auto combo = [this](const char* n) {
        auto* c = new TLookupCombo(this);
        c->setObjectName(QString::fromLatin1(n));
        return c;
    };
    const auto todos = [this](const char* n) {
        auto* c = new QCheckBox(QStringLiteral("Todos"), this);
        c->setObjectName(QString::fromLatin1(n));
        return c;
    };
    cmbTipoEquip = combo("cmbTipoEquip");
    // Type and brand have fixed lists; the model and version combos get theirs from carregaModelos
    // and carregaVersoes, because those depend on the other filters.
    cmbTipoEquip->setLista(dmConsultasGerais->QTipoEquip, QStringLiteral("CODTIPOEQUIP"), QStringLiteral("NOMETIPOEQUIP"));
    cmbMarca = combo("cmbMarca");
    cmbMarca->setLista(dmConsultasGerais->QMarcas, QStringLiteral("ID"), QStringLiteral("MARCA"));
    cmbModelo = combo("cmbModelo");
    cmbVersao = combo("cmbVersao");
    chkTodosTipo = todos("chkTodosTipo");
    chkTodosMarca = todos("chkTodosMarca");
    chkTodosModelo = todos("chkTodosModelo");
    chkTodosVersao = todos("chkTodosVersao");
    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));

    for (const Legenda& l : kLegendas)
        qryEstoque->declareField(QString::fromLatin1(l.campo)).setDisplayLabel(QString::fromUtf8(l.texto));
    dsEstoque = new corvane::db::DatasetModel(qryEstoque, this);
    dsEstoque->setColumns(colunas);
    grdEstoque = new QTableView(this);
    grdEstoque->setObjectName(QStringLiteral("grdEstoque"));
    grdEstoque->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEstoque->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEstoque->verticalHeader()->hide();
    new corvane::DatasetGridBinding(grdEstoque, dsEstoque);

    auto* filtros = new QGridLayout;
    // The inner lambda copies the combo pointer because it outlives this constructor, while linha
    // itself may capture by reference as it is only called here.
    const auto linha = [&](int i, const char* rotulo, TLookupCombo* c, QCheckBox* t) {
        filtros->addWidget(new QLabel(QString::fromUtf8(rotulo), this), i, 0);
        filtros->addWidget(c, i, 1);
        filtros->addWidget(t, i, 2);
        connect(t, &QCheckBox::toggled, c, [c](bool marcado) { c->setEnabled(!marcado); });
    };
    linha(0, "Tipo Equipamento:", cmbTipoEquip, chkTodosTipo);
    linha(1, "Marca:", cmbMarca, chkTodosMarca);
    linha(2, "Modelo:", cmbModelo, chkTodosModelo);
    linha(3, "Série/Versão:", cmbVersao, chkTodosVersao);
    filtros->addWidget(btnPesquisar, 3, 3);
    filtros->setColumnStretch(1, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(filtros);
    l->addWidget(grdEstoque);

    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmConsultaEstoqueBase::Pesquisar);
    // The cast to QObject* gives the list a single element type; qobject_cast then tells combos
    // from boxes, whose change signals differ. Either kind of change reloads the models.
    for (QObject* o : {static_cast<QObject*>(cmbTipoEquip), static_cast<QObject*>(cmbMarca),
                       static_cast<QObject*>(chkTodosTipo), static_cast<QObject*>(chkTodosMarca)}) {
        if (auto* c = qobject_cast<TLookupCombo*>(o))
            connect(c, &TLookupCombo::valorAlterado, this, &TfrmConsultaEstoqueBase::carregaModelos);
        else
            connect(qobject_cast<QCheckBox*>(o), &QCheckBox::toggled, this, &TfrmConsultaEstoqueBase::carregaModelos);
    }
    // Versions depend on the model alone, so type and brand reach them only through a change of
    // model.
    connect(cmbModelo, &TLookupCombo::valorAlterado, this, &TfrmConsultaEstoqueBase::carregaVersoes);
    connect(chkTodosModelo, &QCheckBox::toggled, this, &TfrmConsultaEstoqueBase::carregaVersoes);
}

int TfrmConsultaEstoqueBase::escolhido(TLookupCombo* combo, QCheckBox* todos) const
{
    if (todos->isChecked())
        return 0;
    return combo->valor().toInt();
}

void TfrmConsultaEstoqueBase::carregaModelos()
{
    const int tipo = escolhido(cmbTipoEquip, chkTodosTipo);
    const int marca = escolhido(cmbMarca, chkTodosMarca);
    qryModelosFiltro->close();
    // Zero has to become null to drop the condition: type 3 with no brand gives CODTIPOEQUIP = 3
    // and MARCA null, hence the type 3 models of each brand.
    qryModelosFiltro->param(QStringLiteral("CODTIPOEQUIP")).setValue(tipo > 0 ? QVariant(tipo) : QVariant());
    qryModelosFiltro->param(QStringLiteral("MARCA")).setValue(marca > 0 ? QVariant(marca) : QVariant());
    qryModelosFiltro->open();
    // Read before the list is replaced and put back afterwards, so that a reload caused by another
    // filter keeps the user's choice.
    const QVariant atual = cmbModelo->valor();
    cmbModelo->setLista(qryModelosFiltro, QStringLiteral("id"), QStringLiteral("modelo"));
    cmbModelo->setValor(atual);
}

void TfrmConsultaEstoqueBase::carregaVersoes()
{
    const int modelo = escolhido(cmbModelo, chkTodosModelo);
    qryVersoesFiltro->close();
    qryVersoesFiltro->param(QStringLiteral("CODMODELO")).setValue(modelo > 0 ? QVariant(modelo) : QVariant());
    qryVersoesFiltro->open();
    const QVariant atual = cmbVersao->valor();
    cmbVersao->setLista(qryVersoesFiltro, QStringLiteral("CODMODVERSAO"), QStringLiteral("VERSAO"));
    cmbVersao->setValor(atual);
}

// Reads the filters at the moment of the search; changing one reloads the dependent lists but
// leaves the grid alone until this runs.
void TfrmConsultaEstoqueBase::Pesquisar()
{
    qryEstoque->close();
    // The macro is part of the query's text, so it is set while the query is closed. The four
    // codes go in the order type, brand, model, version, with 0 for an unused one.
    qryEstoque->macro(QStringLiteral("CONDICAO"))
        .setValue(CondicaoEstoque(escolhido(cmbTipoEquip, chkTodosTipo), escolhido(cmbMarca, chkTodosMarca),
                                  escolhido(cmbModelo, chkTodosModelo), escolhido(cmbVersao, chkTodosVersao)));
    qryEstoque->open();
    grdEstoque->resizeColumnsToContents();
}

void TfrmConsultaEstoqueBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the dialog again after hiding it must not bring the presets back over what the user
    // has chosen since.
    if (fMostrado)
        return;
    fMostrado = true;
    const auto preset = [](TLookupCombo* c, QCheckBox* t, int valor, bool predefinido) {
        const bool usa = predefinido && valor > 0;
        t->setChecked(!usa);
        // Set by hand because toggled is not emitted when the box already has the wanted state.
        c->setEnabled(!t->isChecked());
        if (usa)
            c->setValor(valor);
    };
    preset(cmbTipoEquip, chkTodosTipo, fCodEquip, fPreDefinido);
    preset(cmbMarca, chkTodosMarca, fCodMarca, fPreDefinido);
    // The order matters: the model list is built from the type and brand just set, before the
    // model is selected in it, and the versions likewise wait for the model.
    carregaModelos();
    preset(cmbModelo, chkTodosModelo, fCodModelo, fPreDefinido);
    carregaVersoes();
    preset(cmbVersao, chkTodosVersao, fCodVersao, fPreDefinido);
    Pesquisar();
}

TfrmConsultaEstoque::TfrmConsultaEstoque(QWidget* parent)
    : TfrmConsultaEstoqueBase(parent, "frmConsultaEstoque", dmConsultasGerais->qryEstoque,
                              {"CODIGO", "NOMETIPOEQUIP", "MARCA", "MODELO", "VERSAO", "ANOMODELO", "DESCRICAO",
                               "CODINTERNO", "IDENTIFICADOR", "EMPRESA"})
{
}

// Rows here are counted groups, so the columns that identify one unit, such as CODINTERNO, give
// way to QUANTIDADE.
TfrmConsultaEstoqueOffLine::TfrmConsultaEstoqueOffLine(QWidget* parent)
    : TfrmConsultaEstoqueBase(parent, "frmConsultaEstoqueOffLine", dmConsultasGerais->qryEstoqueOffLine,
                              {"NOMETIPOEQUIP", "MARCA", "MODELO", "VERSAO", "EMPRESA", "QUANTIDADE"})
{
}

// Without a dmConexoes the online dialog is chosen. The dialog comes back unshown and has not
// searched yet; it belongs to dono, or to the caller when dono is null.
QWidget* CriaConsultaEstoque(QWidget* dono)
{
    if (dmConexoes && dmConexoes->isTerminal())
        return new TfrmConsultaEstoqueOffLine(dono);
    return new TfrmConsultaEstoque(dono);
}

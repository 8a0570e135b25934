/*
 * Builds the stock dashboard: a filter column on the left and three pages on the right, which for
 * now hold a notice. The combos are filled from the database with a blank entry at index 0, and
 * that entry means "no filter" throughout. "Filtrar" gathers the controls into a TFiltroEstoque
 * and emits it with Filtrado; "Limpar filtros" resets the controls and emits as well. The version
 * list depends on the chosen model, and the visible filter groups depend on the current page.
 */
#include "fGerenteOnlineEstoque.h"

#include "FuncoesMensagem.h"
#include "Statement.h"
#include "uDMConexoes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A look-up list that the Delete key clears.
class ListaFiltro : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Delete goes back to the blank entry at index 0, which changes the index and so signals like
    // a choice made by hand. Other keys keep the usual combo behaviour.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Delete) {
            setCurrentIndex(0);
            return;
        }
        QComboBox::keyPressEvent(e);
    }
};

// Index 0 (blank) and -1 (nothing selected) both give an invalid QVariant, which stands for no
// filter.
QVariant escolha(const QComboBox* c)
{
    return c->currentIndex() > 0 ? c->currentData() : QVariant();
}

QWidget* paginaIndisponivel(const QString& consulta)
{
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    auto* t = new QLabel(QStringLiteral("A consulta \"%1\" ainda não está disponível nesta versão.").arg(consulta));
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
    return p;
}

// The button ids are the positions in itens, so checkedId() can be used as an index. Changing the
// order of the captions changes what Filtro() reports.
QButtonGroup* grupoRadios(QWidget* dono, QBoxLayout* l, const QStringList& itens, int marcado)
{
    auto* g = new QButtonGroup(dono);
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i]);
        g->addButton(r, i);
        l->addWidget(r);
        r->setChecked(i == marcado);
    }
    return g;
}

// Starts disabled with today's date; the check box of its range enables it.
QDateEdit* campoData()
{
    auto* d = new QDateEdit(QDate::currentDate());
    d->setCalendarPopup(true);
    d->setEnabled(false);
    return d;
}

} // namespace

TfrmGerenteOnlineEstoque::TfrmGerenteOnlineEstoque(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGerenteOnlineEstoque"));
    setWindowTitle(QStringLiteral("Gerente Online"));
    auto* raiz = new QHBoxLayout(this);

    auto* filtros = new QGroupBox(QStringLiteral("Filtros da consulta"));
    filtros->setObjectName(QStringLiteral("pnlFiltros"));
    filtros->setFixedWidth(300);
    auto* lf = new QVBoxLayout(filtros);

    grpSCOC = new QGroupBox(QStringLiteral("Solicitação / Ordem de Compra"));
    auto* fs = new QFormLayout(grpSCOC);
    cmbEmpresa = lista("cmbEmpresa");
    cmbVendedor = lista("cmbVendedor");
    cmbCliente = lista("cmbCliente");
    fs->addRow(QStringLiteral("Empresa"), cmbEmpresa);
    fs->addRow(QStringLiteral("Vendedor"), cmbVendedor);
    fs->addRow(QStringLiteral("Cliente"), cmbCliente);
    chkAbertura = new QCheckBox(QStringLiteral("Filtrar data de abertura"));
    edtAberturaDe = campoData();
    edtAberturaAte = campoData();
    chkPrevisao = new QCheckBox(QStringLiteral("Filtrar data de previsão de entrega"));
    edtPrevisaoDe = campoData();
    edtPrevisaoAte = campoData();
    // Each check box enables both ends of its own range, and unticking it disables them again.
    for (auto [chk, de, ate] : {std::tuple{chkAbertura, edtAberturaDe, edtAberturaAte},
                                std::tuple{chkPrevisao, edtPrevisaoDe, edtPrevisaoAte}}) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(de);
        linha->addWidget(ate);
        fs->addRow(chk);
        fs->addRow(linha);
        connect(chk, &QCheckBox::toggled, de, &QWidget::setEnabled);
        connect(chk, &QCheckBox::toggled, ate, &QWidget::setEnabled);
    }
    auto* vinc = new QGroupBox(QStringLiteral("Vinculadas à Pedido de Venda"));
    auto* lv = new QHBoxLayout(vinc);
    rgVinculadas = grupoRadios(this, lv, {QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Todos")}, 2);
    fs->addRow(vinc);
    lf->addWidget(grpSCOC);

    auto* itens = new QGroupBox(QStringLiteral("Ítens da SC/OC"));
    auto* fi = new QFormLayout(itens);
    cmbTipo = lista("cmbTipo");
    cmbMarca = lista("cmbMarca");
    cmbModelo = lista("cmbModelo");
    cmbVersao = lista("cmbVersao");
    fi->addRow(QStringLiteral("Tipo"), cmbTipo);
    fi->addRow(QStringLiteral("Marca"), cmbMarca);
    fi->addRow(QStringLiteral("Modelo"), cmbModelo);
    fi->addRow(QStringLiteral("Versão"), cmbVersao);
    lf->addWidget(itens);

    // The location list and the stock options share one plain widget, so paginaMudou can show or
    // hide them together.
    pnlLocalizacao = new QWidget;
    auto* ll = new QVBoxLayout(pnlLocalizacao);
    ll->setContentsMargins(0, 0, 0, 0);
    cmbLocalizacao = lista("cmbLocalizacao");
    ll->addWidget(new QLabel(QStringLiteral("Localização Física")));
    ll->addWidget(cmbLocalizacao);
    auto* est = new QGroupBox(QStringLiteral("Produtos em Estoque"));
    auto* le = new QVBoxLayout(est);
    rgEstoque = grupoRadios(this, le,
                            {QStringLiteral("Todos"), QStringLiteral("Somente Estoque Disponível"),
                             QStringLiteral("Somente Estoque Reservado"), QStringLiteral("Somente Em Demonstração")},
                            0);
    ll->addWidget(est);
    lf->addWidget(pnlLocalizacao);

    auto* botoes = new QHBoxLayout;
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar"));
    filtrar->setObjectName(QStringLiteral("btnFiltrar"));
    auto* limpar = new QPushButton(QStringLiteral("Limpar filtros"));
    limpar->setObjectName(QStringLiteral("btnLimparFiltros"));
    botoes->addWidget(filtrar);
    botoes->addWidget(limpar);
    lf->addLayout(botoes);
    lf->addStretch();
    connect(filtrar, &QPushButton::clicked, this, &TfrmGerenteOnlineEstoque::btnFiltrarClick);
    connect(limpar, &QPushButton::clicked, this, &TfrmGerenteOnlineEstoque::btnLimparFiltrosClick);
    raiz->addWidget(filtros);

    pgcConsultas = new QTabWidget;
    pgcConsultas->setObjectName(QStringLiteral("pgcConsultas"));
    pgcConsultas->addTab(paginaIndisponivel(QStringLiteral("Consulta de Solicitações de compra")),
                         QStringLiteral("Solicitações de compra"));
    pgcConsultas->addTab(paginaIndisponivel(QStringLiteral("Acompanhamento de Ordem de Compra")),
                         QStringLiteral("Ordens de compra"));
    pgcConsultas->addTab(paginaIndisponivel(QStringLiteral("Produtos em estoque")), QStringLiteral("Produtos em estoque"));
    raiz->addWidget(pgcConsultas, 1);
    connect(pgcConsultas, &QTabWidget::currentChanged, this, &TfrmGerenteOnlineEstoque::paginaMudou);
    connect(cmbModelo, &QComboBox::currentIndexChanged, this, &TfrmGerenteOnlineEstoque::modeloMudou);

    prepareQueriesFiltro(faAbrir);
    pgcConsultas->setCurrentIndex(2); // the stock page first
    // Called directly so that the filter groups match the page whether or not the tab signal has
    // fired.
    paginaMudou(2);
}

// Adds the blank entry on which escolha, the Delete key and the clearing of filters rely.
QComboBox* TfrmGerenteOnlineEstoque::lista(const char* nome)
{
    auto* c = new ListaFiltro;
    c->setObjectName(QString::fromLatin1(nome));
    c->addItem(QString());
    return c;
}

// Refills a combo from SQL whose first column is the code and whose second is the text, keeping
// the choice by code. If the query throws, the combo is left with just the blank entry, because it
// was cleared before the read.
void TfrmGerenteOnlineEstoque::preenche(QComboBox* combo, const QString& sql, const QVariantHash& valores)
{
    const QVariant atual = escolha(combo);
    // Clearing and refilling would otherwise emit index changes; for cmbModelo each of them would
    // run modeloMudou on a half-filled list.
    QSignalBlocker bloqueio(combo);
    combo->clear();
    combo->addItem(QString());
    for (const QVariantList& linha : corvane::db::rowsSql(dmConexoes->MyConnection1(), sql, valores))
        combo->addItem(linha.value(1).toString(), linha.value(0));
    const int i = atual.isValid() ? combo->findData(atual) : -1;
    // A code found at row 3 is selected there; one no longer in the list gives -1 and falls back
    // to the blank row 0.
    combo->setCurrentIndex(i > 0 ? i : 0);
}

// An error in one list ends the reading: the lists filled before it keep their rows, those after
// it are not refreshed, and the user gets a message.
void TfrmGerenteOnlineEstoque::prepareQueriesFiltro(AcaoFiltro)
{
    // faAbrir and faRefresh read the lists alike; the choices that still exist stay chosen
    try {
        preenche(cmbEmpresa, QStringLiteral("SELECT CODEMP, NOME_FANTASIA FROM EMPRESA ORDER BY NOME_FANTASIA"));
        // The physical location is a company code, so this list has the same source as cmbEmpresa.
        preenche(cmbLocalizacao, QStringLiteral("SELECT CODEMP, NOME_FANTASIA FROM EMPRESA ORDER BY NOME_FANTASIA"));
        preenche(cmbVendedor,
                 QStringLiteral("SELECT CODVENDEDOR, NOMEVENDEDOR FROM TABVENDEDORES ORDER BY NOMEVENDEDOR"));
        preenche(cmbCliente,
                 QStringLiteral("SELECT CODCLI, NOMECLI FROM TABCLIENTE WHERE ATIVO = 'S' ORDER BY NOMECLI"));
        preenche(cmbTipo, QStringLiteral("SELECT CODTIPOEQUIP, NOMETIPOEQUIP FROM TABTIPOEQUIP ORDER BY NOMETIPOEQUIP"));
        preenche(cmbMarca, QStringLiteral("SELECT ID, MARCA FROM TABMARCAS WHERE ATIVO = 1 ORDER BY MARCA"));
        preenche(cmbModelo, QStringLiteral("SELECT ID, MODELO FROM TABMODELOS WHERE ATIVO = 1 ORDER BY MODELO"));
        // preenche blocks the signals of cmbModelo, so the versions have to be brought up to date
        // by hand.
        modeloMudou();
    } catch (const std::exception& e) {
        MostraErroProcesso(QStringLiteral("TfrmGerenteOnlineEstoque"), QStringLiteral("prepareQueriesFiltro"),
                           QString::fromUtf8(e.what()));
    }
}

// Without a model the version list holds just the blank entry. With one, a chosen version survives
// only if its code is among the active versions of that model.
void TfrmGerenteOnlineEstoque::modeloMudou()
{
    const QVariant modelo = escolha(cmbModelo);
    if (!modelo.isValid()) {
        QSignalBlocker bloqueio(cmbVersao);
        cmbVersao->clear();
        cmbVersao->addItem(QString());
        return;
    }
    preenche(cmbVersao,
             QStringLiteral("SELECT CODMODVERSAO, VERSAO FROM TABMODELOVERSAO WHERE CODMODELO = :M AND ATIVO = 1 "
                            "ORDER BY VERSAO"),
             {{QStringLiteral("M"), modelo}});
}

// Pages 0 and 1 deal with requests and orders and show the purchase filters; page 2 shows the
// stock filters. The item filters stay visible on all three.
void TfrmGerenteOnlineEstoque::paginaMudou(int indice)
{
    grpSCOC->setVisible(indice < 2);
    pnlLocalizacao->setVisible(indice == 2);
}

// Reads the controls of hidden groups too, so a vendor chosen on an order page is still reported
// on the stock page. The dates are filled in even when their check box is off; the receiver has to
// look at FiltraAbertura and FiltraPrevisao first.
TFiltroEstoque TfrmGerenteOnlineEstoque::Filtro() const
{
    TFiltroEstoque f;
    f.Empresa = escolha(cmbEmpresa);
    f.Vendedor = escolha(cmbVendedor);
    f.Cliente = escolha(cmbCliente);
    f.FiltraAbertura = chkAbertura->isChecked();
    f.FiltraPrevisao = chkPrevisao->isChecked();
    f.AberturaDe = edtAberturaDe->date();
    f.AberturaAte = edtAberturaAte->date();
    f.PrevisaoDe = edtPrevisaoDe->date();
    f.PrevisaoAte = edtPrevisaoAte->date();
    // The checked id indexes the list, so 1 gives "N"; with nothing checked the id is -1, out of
    // range, and "T" is used.
    f.VinculadasPV = QStringList{QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("T")}.value(
        rgVinculadas->checkedId(), QStringLiteral("T"));
    f.Tipo = escolha(cmbTipo);
    f.Marca = escolha(cmbMarca);
    f.Modelo = escolha(cmbModelo);
    f.Versao = escolha(cmbVersao);
    f.LocalizacaoFisica = escolha(cmbLocalizacao);
    // checkedId() is -1 when no button is checked, and qMax turns that into 0, all products.
    f.ProdutosEmEstoque = qMax(0, rgEstoque->checkedId());
    return f;
}

void TfrmGerenteOnlineEstoque::btnFiltrarClick()
{
    emit Filtrado(Filtro());
}

// Resetting cmbModelo also triggers modeloMudou, which empties the version list. Unticking the two
// boxes disables their dates through the toggled connections.
void TfrmGerenteOnlineEstoque::btnLimparFiltrosClick()
{
    for (QComboBox* c : {cmbEmpresa, cmbVendedor, cmbCliente, cmbTipo, cmbMarca, cmbModelo, cmbVersao, cmbLocalizacao})
        c->setCurrentIndex(0);
    for (QDateEdit* d : {edtAberturaDe, edtAberturaAte, edtPrevisaoDe, edtPrevisaoAte})
        d->setDate(QDate::currentDate());
    chkAbertura->setChecked(false);
    chkPrevisao->setChecked(false);
    rgVinculadas->button(2)->setChecked(true);
    rgEstoque->button(0)->setChecked(true);
    // Emits the cleared filters at once, without a second press on "Filtrar".
    btnFiltrarClick();
}

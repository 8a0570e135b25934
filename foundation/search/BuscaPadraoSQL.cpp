/*
 * Runs a search dialog over SQL held as a template in fBase, which is never opened itself. Each
 * search expands that template, adds the condition on the chosen column, and opens the result in
 * fProxima; the model then moves to it and the two queries swap roles. CamposGrid carries captions
 * and widths across searches: they are saved before the query changes and applied again
 * afterwards. The constructor already opens the first rows, while later searches go through
 * Pesquisar, which also reports failures.
 */
#include "BuscaPadraoSQL.h"

#include "CondicaoPesquisa.h"
#include "DatasetGridBinding.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "SqlText.h"
#include "DatasetModel.h"
#include "uDMConexoes.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using corvane::pesquisa::Comparacao;

namespace {

// The caller's SQL must not use this parameter name: abreConsulta copies the caller's values by
// name and then sets this one over them.
const QString kParametroPesquisa = QStringLiteral("BUSCAPADRAO_TEXTO");
const QString kFiltro = QStringLiteral("FILTROCOND");
const QString kCondicaoUsuario = QStringLiteral("CONDICAOUSUARIO");
constexpr int kMaxColunas = 101;
// Rows shown before the user searches: a screenful.
constexpr int kLinhasIniciais = 50;

// cbCriterio's items, index 0 to 3.
const Comparacao kCriterios[] = {Comparacao::ComecaPor, Comparacao::Contem, Comparacao::TerminaPor,
                                 Comparacao::Igual};

// Without the data module, Qt's default connection serves the queries.
QSqlDatabase conexaoPadrao()
{
    return dmConexoes ? dmConexoes->MyConnection1() : QSqlDatabase::database();
}

// Enter in the edit searches and goes no further.
class EnterPesquisa : public QObject {
public:
    EnterPesquisa(QObject* parent, std::function<void()> acao) : QObject(parent), m_acao(std::move(acao)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_acao();
                // Returning true consumes the key, so the dialog does not also handle Enter.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_acao;
};

} // namespace

TFrmBuscaPadraoSQL::TFrmBuscaPadraoSQL(QWidget* AOwner, TPadraoPesquisa PadraoPesquisa, const QString& SQL)
    : QDialog(AOwner),
      fPadrao(PadraoPesquisa),
      fCampos(std::make_unique<corvane::db::MemTable>()),
      fBase(std::make_unique<corvane::db::Query>(conexaoPadrao())),
      fQuery(std::make_unique<corvane::db::Query>(conexaoPadrao())),
      fProxima(std::make_unique<corvane::db::Query>(conexaoPadrao()))
{
    setObjectName(QStringLiteral("FrmBuscaPadraoSQL"));
    setWindowTitle(QStringLiteral("Localizar"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(520, 334);
    // Both queries are set up alike because they trade places at each search.
    for (corvane::db::Query* q : {fQuery.get(), fProxima.get()}) {
        q->setObjectName(QStringLiteral("qryConsulta"));
        q->setReadOnly(true);
    }
    fCampos->setObjectName(QStringLiteral("tbCampoPesquisa"));
    fCampos->addField(QStringLiteral("COLUMN_NAME"), QMetaType::QString, 50);
    fCampos->addField(QStringLiteral("DESCCAMPO"), QMetaType::QString, 50);
    fCampos->open();

    cbCampo = new QComboBox(this);
    cbCampo->setObjectName(QStringLiteral("cbCampo"));
    cbCriterio = new QComboBox(this);
    cbCriterio->setObjectName(QStringLiteral("cbCriterio"));
    cbCriterio->addItems({QStringLiteral("Começando por"), QStringLiteral("Contém"), QStringLiteral("Terminando por"),
                          QStringLiteral("Igual a")});
    edPesquisa = new QLineEdit(this);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    // textEdited fires only for the user's typing, so the setText inside does not call this again.
    // setText moves the cursor to the end, hence the saved position; without it, typing in the
    // middle of a word would jump.
    connect(edPesquisa, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo != texto) {
            const int pos = edPesquisa->cursorPosition();
            edPesquisa->setText(maiusculo);
            edPesquisa->setCursorPosition(pos);
        }
    });
    edPesquisa->installEventFilter(new EnterPesquisa(this, [this] { Pesquisar(); }));
    btnPesquisa = new QPushButton(QStringLiteral("Pesquisar"), this);
    btnPesquisa->setObjectName(QStringLiteral("btnPesquisa"));

    fModel = new corvane::db::DatasetModel(fQuery.get(), this);
    grdPesquisa = new QTableView(this);
    grdPesquisa->setObjectName(QStringLiteral("grdPesquisa"));
    grdPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    new corvane::DatasetGridBinding(grdPesquisa, fModel);

    btnSelecionar = new QPushButton(QStringLiteral("Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* b : {btnPesquisa, btnSelecionar, btnFechar})
        b->setAutoDefault(false);

    auto* topo = new QHBoxLayout;
    auto rotulado = [&](const QString& rotulo, QWidget* w) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(rotulo, this));
        box->addWidget(w);
        return box;
    };
    topo->addLayout(rotulado(QStringLiteral("Campo"), cbCampo), 2);
    topo->addLayout(rotulado(QStringLiteral("Critério"), cbCriterio), 2);
    topo->addLayout(rotulado(QStringLiteral("Conteúdo a pesquisar"), edPesquisa), 3);
    topo->addWidget(btnPesquisa, 0, Qt::AlignBottom);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(btnSelecionar);
    rodape->addWidget(btnFechar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addWidget(grdPesquisa, 1);
    tudo->addLayout(rodape);

    connect(btnPesquisa, &QPushButton::clicked, this, &TFrmBuscaPadraoSQL::Pesquisar);
    connect(btnSelecionar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // A double click with no rows must not close the dialog as accepted.
    connect(grdPesquisa, &QTableView::doubleClicked, this, [this] {
        if (fQuery->active() && fQuery->recordCount() >= 1)
            accept();
    });

    // In ppCliente mode the SQL argument is ignored. The opening comes last because abreConsulta
    // needs fModel.
    if (fPadrao == ppCliente) {
        ConfiguraPesquisaCliente();
    } else {
        fBase->setSql(SQL);
        abreConsulta({}, {}, true);
    }
}

TFrmBuscaPadraoSQL::~TFrmBuscaPadraoSQL()
{
    // The model is a child of the dialog and is destroyed after the member queries, so it must let
    // go of its dataset first.
    fModel->setDataset(nullptr);
}

void TFrmBuscaPadraoSQL::ConfiguraPesquisaCliente()
{
    // The alias ZZ is what the seller restriction refers to, and the order of the two macros
    // decides how their conditions are joined. The inner join leaves out customers without a
    // matching seller.
    fBase->setSql(QStringLiteral(
        "SELECT A.CODCLI, A.NOMECLI, B.CIDADE, B.UF, A.CPF, A.CNPJ, A.FONECOBCLI, A.EMAILCOBCLI "
        "FROM TABCLIENTE A "
        "LEFT JOIN TABCIDADE B ON A.CODCIDADE = B.CODIGO "
        "INNER JOIN TABVENDEDORES ZZ ON ZZ.CODVENDEDOR = A.CODVENDEDOR "
        "&CONDICAOUSUARIO &FILTROCOND "
        "ORDER BY A.NOMECLI"));
    // The query opens before the columns are set up, as restauraColunas does nothing on a closed
    // query.
    abreConsulta({}, {}, true);
    const struct {
        const char* caption;
        int largura;
    } colunas[] = {{"Código", 100}, {"Nome", 400}, {"Cidade", 300}, {"UF", 50},
                   {"CPF", 200},    {"CNPJ", 200}, {"Telefone", 200}, {"E-mail", 400}};
    // The index is the position in the SELECT list, so this table and the SQL must change
    // together.
    for (int i = 0; i < int(std::size(colunas)); ++i)
        ConfiguraColuna(i, colunas[i].largura, QString::fromUtf8(colunas[i].caption));
    AdicionaFiltroPesquisa(QStringLiteral("A.CODCLI"), QStringLiteral("Código"));
    AdicionaFiltroPesquisa(QStringLiteral("A.NOMECLI"), QStringLiteral("Nome"));
    AdicionaFiltroPesquisa(QStringLiteral("B.CIDADE"), QStringLiteral("Cidade"));
    setCampoPesquisaPadrao(QStringLiteral("A.NOMECLI"));
}

void TFrmBuscaPadraoSQL::restringeVendedor()
{
    if (fBase->macros().contains(kCondicaoUsuario))
        DefineCondicaoUsuario(*fBase, QStringLiteral("ZZ."), false);
}

void TFrmBuscaPadraoSQL::abreConsulta(const QString& coluna, const QString& texto, bool inicial)
{
    const bool comFiltro = fBase->macros().contains(kFiltro);
    // fBase is reused, so the filter of the previous search would otherwise still be in the
    // expanded SQL.
    if (comFiltro)
        fBase->macro(kFiltro).setActive(false);
    restringeVendedor();
    QString sql;
    QVariant valor;
    if (coluna.isEmpty()) {
        // For the customer list the hint goes in at offset 7, the length of "SELECT ": "SELECT
        // A.CODCLI" becomes "SELECT STRAIGHT_JOIN A.CODCLI".
        sql = fBase->expandedSql();
        if (inicial && fPadrao == ppCliente && sql.startsWith(QLatin1StringView("SELECT ")))
            // the first customers by the name index: the server would rather join from the sellers
            // and sort every customer
            sql.insert(7, QStringLiteral("STRAIGHT_JOIN "));
        // An empty search by the user also has no column but passes inicial as false, so it is not
        // limited.
        if (inicial)
            sql = corvane::pesquisa::LimitaLinhas(sql, kLinhasIniciais);
    } else if (comFiltro) {
        // the caller's macro says where the condition goes
        const auto c = corvane::pesquisa::MontaCondicao(coluna, criterioAtual(), texto, kParametroPesquisa);
        corvane::db::Macro& filtro = fBase->macro(kFiltro);
        // The joining text is worked out with the seller restriction already set and the filter
        // still inactive, so it reflects only what else the SQL holds.
        filtro.setValue(corvane::pesquisa::JuncaoNaMacro(*fBase, kFiltro) + c.sql);
        filtro.setActive(true);
        // a restriction that comes after the filter joins the filter's WHERE
        const QStringList ordem = corvane::db::SqlText::macroNames(fBase->sql().toUpper());
        // With the order FILTROCOND, CONDICAOUSUARIO the test is 1 > 0 and the restriction is
        // built again, now that the filter is active. If the SQL has no restriction macro, indexOf
        // gives -1 and nothing is redone.
        if (ordem.indexOf(kCondicaoUsuario) > ordem.indexOf(kFiltro))
            restringeVendedor();
        sql = fBase->expandedSql();
        valor = c.valor;
    } else {
        const auto f = corvane::pesquisa::FiltraConsulta(fBase->expandedSql(), coluna, criterioAtual(), texto,
                                                         kParametroPesquisa);
        sql = f.sql;
        valor = f.valor;
    }
    // The rows open in the second query, which then takes the grid's place in one reset: the grid
    // keeps its columns instead of building them again from nothing.
    fProxima->setSql(sql);
    // The new query received expanded SQL only, so the values bound on fBase are carried over by
    // name, after setSql has defined the parameters.
    corvane::db::Params& params = fBase->params();
    for (qsizetype i = 0; i < params.size(); ++i)
        fProxima->param(params.at(i).name()).setValue(params.at(i).value());
    // The search parameter exists only when a condition was added.
    if (!coluna.isEmpty())
        fProxima->param(kParametroPesquisa).setValue(valor);
    // If opening throws, the model and fQuery still hold the previous rows, because the exchange
    // comes after it.
    fProxima->open();
    fModel->setDataset(fProxima.get());
    // Swapping the owners does not move the queries, so the model's pointer stays valid and fQuery
    // is again the one shown. The old query closes only once the grid has left it. A pointer taken
    // earlier from qryConsulta() now refers to the closed query.
    std::swap(fQuery, fProxima);
    fProxima->close();
}

corvane::pesquisa::Comparacao TFrmBuscaPadraoSQL::criterioAtual() const
{
    // With nothing selected the index is -1, which is bounded to 0 and means ComecaPor.
    return kCriterios[qBound(0, cbCriterio->currentIndex(), 3)];
}

void TFrmBuscaPadraoSQL::AdicionaFiltroPesquisa(const QString& NomeCampo, const QString& Caption)
{
    // NomeCampo is kept in the table and as the item's data; the data is what a search later
    // passes as the column, so it must be valid in the SQL as written.
    fCampos->appendRecord({NomeCampo, Caption});
    cbCampo->addItem(Caption, NomeCampo);
    if (cbCampo->currentIndex() < 0)
        cbCampo->setCurrentIndex(0);
}

void TFrmBuscaPadraoSQL::ConfiguraColuna(int Indice, int Tamanho, const QString& Caption)
{
    // Valid indexes are 0 to 100; others are ignored.
    if (Indice < 0 || Indice >= kMaxColunas)
        return;
    // Gaps are filled with entries that change nothing (no caption, width -1). Setting index 2 on
    // an empty list creates entries 0, 1 and 2.
    while (CamposGrid.size() <= Indice)
        CamposGrid.append(CampoGrid{});
    CamposGrid[Indice] = {Caption, Tamanho};
    restauraColunas();
}

QString TFrmBuscaPadraoSQL::CampoPesquisaPadrao() const { return cbCampo->currentData().toString(); }

void TFrmBuscaPadraoSQL::setCampoPesquisaPadrao(const QString& campo)
{
    // The name must match a registered one, qualifier included: "A.NOMECLI" is found where
    // "NOMECLI" is not. An unknown name leaves the current choice alone.
    if (fCampos->locate(QStringLiteral("COLUMN_NAME"), campo)) {
        const int i = cbCampo->findData(campo);
        if (i >= 0)
            cbCampo->setCurrentIndex(i);
    }
}

QVariant TFrmBuscaPadraoSQL::RetornaValorCampo(const QString& Campo) const
{
    // With no row to read, the caller gets an invalid QVariant instead of an error.
    if (!fQuery->active() || fQuery->isEmpty())
        return {};
    return fQuery->field(Campo).value();
}

// Takes the captions and widths as they stand in the grid, the user's resizing included, so it has
// to run before the next query replaces the columns.
void TFrmBuscaPadraoSQL::salvaColunas()
{
    QHeaderView* header = grdPesquisa->horizontalHeader();
    const int n = qMin(fModel->columnCount(), kMaxColunas);
    while (CamposGrid.size() < n)
        CamposGrid.append(CampoGrid{});
    for (int i = 0; i < n; ++i)
        CamposGrid[i] = {fModel->headerData(i, Qt::Horizontal).toString(), header->sectionSize(i)};
}

void TFrmBuscaPadraoSQL::restauraColunas()
{
    if (!fQuery->active())
        return;
    QHeaderView* header = grdPesquisa->horizontalHeader();
    // The smallest of the three counts keeps the loop inside the model, the saved list and the
    // query's fields.
    const int n = qMin(qMin(fModel->columnCount(), int(CamposGrid.size())), fQuery->fieldCount());
    for (int i = 0; i < n; ++i) {
        const CampoGrid& c = CamposGrid[i];
        if (!c.caption.isEmpty())
            if (corvane::db::Field* f = fModel->fieldAt(i))
                f->setDisplayLabel(c.caption);
        // A width of -1 means none was set, and the section keeps its own.
        if (c.largura >= 0 && header->sectionSize(i) != c.largura)
            header->resizeSection(i, c.largura);
    }
    // The captions were changed on the fields, not through the model, so the header is told to
    // read them again. qMax keeps the last section from being -1 when there are no columns.
    emit fModel->headerDataChanged(Qt::Horizontal, 0, qMax(0, fModel->columnCount() - 1));
}

void TFrmBuscaPadraoSQL::Pesquisar()
{
    try {
        salvaColunas();
        // Text set by code does not emit textEdited, so it is upper-cased here as well.
        const QString texto = edPesquisa->text().toUpper();
        // Blank text lists all rows. Otherwise the text is searched with its spaces: " ANA" keeps
        // the leading one.
        const bool busca = !texto.trimmed().isEmpty() && cbCampo->currentIndex() >= 0;
        abreConsulta(busca ? cbCampo->currentData().toString() : QString(), busca ? texto : QString(), false);
        restauraColunas();
        if (fQuery->isEmpty())
            Informa(QStringLiteral("Nenhum resultado encontrado"));
    } catch (const std::exception& e) {
        // After a failure the grid is left closed, so old rows are not taken for the result of
        // this search.
        fQuery->close();
        ErroExcecao(QStringLiteral("Erro durante a pesquisa"), e);
    }
}

void TFrmBuscaPadraoSQL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every showing starts at "Contém", so a criterion chosen before the dialog appears is not
    // kept.
    cbCriterio->setCurrentIndex(1);
    edPesquisa->setFocus();
}

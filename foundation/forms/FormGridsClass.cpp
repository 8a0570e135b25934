/*
 * Keeps the column layout of grids as JSON in TABUSUGRIDS, one row per user, form and grid, and
 * applies it again. LayoutDaGrade and AplicaLayout convert between a grid's header and the JSON,
 * while gravarCxGrid, carregarConsultasForm and restaurarOriginal reach the rows through
 * carregaLinhas. LAYOUT is the layout in use and LAYOUT_ORIGINAL the one to go back to. Columns
 * are matched by name, so a layout still applies after columns are added or removed.
 */
#include "FormGridsClass.h"

#include "uDMConexoes.h"
#include "DatasetModel.h"
#include "Query.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>

#include <algorithm>
#include <stdexcept>

using corvane::db::DatasetModel;
using corvane::db::Query;

namespace {

// Called while TFormLayout is being constructed, so dmConexoes must exist before the first layout
// object.
QSqlDatabase conexao()
{
    if (!dmConexoes)
        throw std::logic_error("dmConexoes has not been created");
    return dmConexoes->MyConnection1();
}

// The dataset model behind the grid when its columns are the grid's, one for one.
DatasetModel* modeloDados(const QAbstractItemModel* m)
{
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m)) {
        // A proxy that adds or drops columns breaks the match between column number and field. The
        // answer is then null and nomeColuna falls back to positions.
        if (!proxy->sourceModel() || proxy->sourceModel()->columnCount() != proxy->columnCount())
            return nullptr;
        m = proxy->sourceModel();
    }
    return qobject_cast<DatasetModel*>(const_cast<QAbstractItemModel*>(m));
}

// The name a column is kept under: its field, or its position.
QString nomeColuna(const DatasetModel* dm, int coluna)
{
    // Upper case makes the match independent of how the field name is spelled. Without a field,
    // the third column is kept as "#2".
    if (dm)
        if (const corvane::db::Field* f = dm->fieldAt(coluna))
            return f->name().toUpper();
    return QLatin1Char('#') + QString::number(coluna);
}

// These keys are part of the stored data: if one changes, the layouts already saved are no longer
// understood.
const QString kColunas = QStringLiteral("colunas");
const QString kOrdenacao = QStringLiteral("ordenacao");
const QString kNome = QStringLiteral("nome");
const QString kPosicao = QStringLiteral("posicao");
const QString kLargura = QStringLiteral("largura");
const QString kOculta = QStringLiteral("oculta");
const QString kTitulo = QStringLiteral("titulo");
const QString kDecrescente = QStringLiteral("decrescente");

} // namespace

TFormLayout::TFormLayout(QObject* AOwner)
    : QObject(AOwner), qryGrids(new Query(conexao(), this))
{
    qryGrids->setObjectName(QStringLiteral("qryGrids"));
    // A null GRIDNAME selects all the form's grids, a given one just that grid.
    qryGrids->setSql(QStringLiteral(" SELECT * FROM TABUSUGRIDS WHERE  CODUSU = :CODUSU AND  NOMEFORM = :NOMEFORM AND "
                                    " (:GRIDNAME IS NULL OR GRIDNAME = :GRIDNAME) "));
    qryGrids->setUpdateTable(QStringLiteral("TABUSUGRIDS"));
    // The three fields together identify the row that a post updates.
    qryGrids->setKeyFields(QStringLiteral("CODUSU;NOMEFORM;GRIDNAME"));
}

TFormLayout::~TFormLayout() = default;

QString TFormLayout::nomeForm() const
{
    if (!fForm || fForm->objectName().isEmpty())
        throw std::logic_error("TFormLayout needs a form with an object name");
    return fForm->objectName();
}

void TFormLayout::carregaLinhas(const QVariant& grade)
{
    // Closed before the parameters change, which also ends whatever an earlier call that threw
    // left open.
    qryGrids->close();
    qryGrids->param(QStringLiteral("CODUSU")).setValue(fUsuario);
    qryGrids->param(QStringLiteral("NOMEFORM")).setValue(nomeForm());
    qryGrids->param(QStringLiteral("GRIDNAME")).setValue(grade);
    qryGrids->open();
}

void TFormLayout::gravarCxGrid(QTableView* Grid, TFormatoGravar Formato)
{
    if (!Grid || Grid->objectName().isEmpty())
        throw std::logic_error("TFormLayout needs a grid with an object name");
    const QString grade = Grid->objectName();
    // Loads all the form's rows because the search below ignores case: a row saved as GRDITENS is
    // edited for a grid named grdItens instead of a second one being added.
    carregaLinhas(QVariant());
    if (qryGrids->locate(QStringLiteral("GRIDNAME"), grade, corvane::db::LocateOption::CaseInsensitive)) {
        qryGrids->edit();
    } else {
        qryGrids->append();
        qryGrids->field(QStringLiteral("CODUSU")).setValue(fUsuario);
        qryGrids->field(QStringLiteral("NOMEFORM")).setValue(nomeForm());
        qryGrids->field(QStringLiteral("GRIDNAME")).setValue(grade);
    }
    const QByteArray layout = LayoutDaGrade(Grid);
    qryGrids->field(Formato == fgOriginal ? QStringLiteral("LAYOUT_ORIGINAL") : QStringLiteral("LAYOUT")).setValue(layout);
    // Saving the original on a new row fills both columns, so LAYOUT is never left null. On a row
    // that already has a LAYOUT, only the chosen column changes.
    if (qryGrids->field(QStringLiteral("LAYOUT")).isNull())
        qryGrids->field(QStringLiteral("LAYOUT")).setValue(layout);
    qryGrids->post();
    qryGrids->close();
}

void TFormLayout::carregarConsultasForm()
{
    carregaLinhas(QVariant());
    QWidget* form = fForm;
    for (qryGrids->first(); !qryGrids->eof(); qryGrids->next()) {
        const QString grade = qryGrids->field(QStringLiteral("GRIDNAME")).asString();
        const corvane::db::Field& layout = qryGrids->field(QStringLiteral("LAYOUT"));
        if (layout.isNull())
            continue;
        // Searches the form's children at all depths. Rows of grids that the form does not have
        // are skipped.
        QTableView* grid = form->findChild<QTableView*>(grade);
        if (!grid)
            continue;
        AplicaLayout(grid, layout.value().toByteArray());
    }
    qryGrids->close();
}

bool TFormLayout::restaurarOriginal(QTableView* Grid)
{
    if (!Grid || Grid->objectName().isEmpty())
        throw std::logic_error("TFormLayout needs a grid with an object name");
    carregaLinhas(Grid->objectName());
    if (qryGrids->isEmpty() || qryGrids->field(QStringLiteral("LAYOUT_ORIGINAL")).isNull()) {
        qryGrids->close();
        return false;
    }
    // Copied out of the field because it is still needed after the query is closed.
    const QByteArray original = qryGrids->field(QStringLiteral("LAYOUT_ORIGINAL")).value().toByteArray();
    qryGrids->edit();
    qryGrids->field(QStringLiteral("LAYOUT")).setValue(original);
    qryGrids->post();
    qryGrids->close();
    // The grid changes only after the post, so a failed post leaves both the screen and the stored
    // layout as they were.
    AplicaLayout(Grid, original);
    return true;
}

QByteArray TFormLayout::LayoutDaGrade(const QTableView* Grid)
{
    const QHeaderView* h = Grid->horizontalHeader();
    const QAbstractItemModel* m = Grid->model();
    const DatasetModel* dm = modeloDados(m);
    QJsonArray colunas;
    // A grid without a model gives an empty column list. The loop runs over logical columns; their
    // place on screen goes into posicao.
    for (int l = 0; m && l < h->count(); ++l) {
        QJsonObject c;
        c[kNome] = nomeColuna(dm, l);
        c[kPosicao] = h->visualIndex(l);
        // A hidden column is stored with width 0, which AplicaLayout takes as leaving the width
        // alone.
        c[kLargura] = h->isSectionHidden(l) ? 0 : h->sectionSize(l);
        c[kOculta] = h->isSectionHidden(l);
        c[kTitulo] = m->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString();
        colunas.append(c);
    }
    QJsonObject raiz;
    raiz[kColunas] = colunas;
    const int ordem = h->sortIndicatorSection();
    // The order is stored only when the grid sorts or shows the indicator, and only when the
    // section exists; otherwise null is written.
    if ((Grid->isSortingEnabled() || h->isSortIndicatorShown()) && ordem >= 0 && ordem < h->count()) {
        QJsonObject o;
        o[kNome] = nomeColuna(dm, ordem);
        o[kDecrescente] = h->sortIndicatorOrder() == Qt::DescendingOrder;
        raiz[kOrdenacao] = o;
    } else {
        raiz[kOrdenacao] = QJsonValue::Null;
    }
    return QJsonDocument(raiz).toJson(QJsonDocument::Compact);
}

void TFormLayout::AplicaLayout(QTableView* Grid, const QByteArray& Layout)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(Layout, &erro);
    // Checked before the grid is touched, so an unreadable layout changes nothing. A missing
    // ordenacao is accepted and means no order.
    if (erro.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(kColunas).isArray())
        throw std::runtime_error("The stored grid layout cannot be read");
    QAbstractItemModel* m = Grid->model();
    if (!m)
        return;
    DatasetModel* dm = modeloDados(m);
    QHeaderView* h = Grid->horizontalHeader();

    // Maps names to logical indexes, which stay the same while the sections are moved below.
    QHash<QString, int> logica;
    for (int l = 0; l < h->count(); ++l)
        logica.insert(nomeColuna(dm, l), l);

    std::vector<QJsonObject> colunas;
    for (const QJsonValue& v : doc.object().value(kColunas).toArray())
        if (v.isObject())
            colunas.push_back(v.toObject());
    // Sections have to be placed from left to right, as moving one shifts those after it. Columns
    // with equal or missing positions keep their stored order.
    std::stable_sort(colunas.begin(), colunas.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(kPosicao).toInt() < b.value(kPosicao).toInt();
    });

    // Counts only the columns found, so one that no longer exists leaves no gap. Example: with A,
    // B, C on the grid and C, X, A stored, C moves to 0, X is skipped, A goes to 1 and B, which is
    // not stored, ends last.
    int destino = 0;
    for (const QJsonObject& c : colunas) {
        const auto it = logica.constFind(c.value(kNome).toString());
        if (it == logica.constEnd())
            continue;
        const int l = *it;
        h->moveSection(h->visualIndex(l), destino++);
        const bool oculta = c.value(kOculta).toBool();
        // Shown first so that the width is set on a visible section; the stored visibility
        // follows.
        Grid->setColumnHidden(l, false);
        if (const int largura = c.value(kLargura).toInt(); largura > 0)
            h->resizeSection(l, largura);
        Grid->setColumnHidden(l, oculta);
        const QString titulo = c.value(kTitulo).toString();
        if (!titulo.isEmpty() && titulo != m->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString()) {
            if (dm && dm->fieldAt(l)) {
                // The title belongs to the field, so it is set there and the model's signal is
                // emitted by hand to make the header repaint. An empty or unchanged title does not
                // get this far.
                dm->fieldAt(l)->setDisplayLabel(titulo);
                emit dm->headerDataChanged(Qt::Horizontal, l, l);
            } else {
                m->setHeaderData(l, Qt::Horizontal, titulo, Qt::DisplayRole);
            }
        }
    }

    const QJsonValue ordenacao = doc.object().value(kOrdenacao);
    // Stays -1 when no order was stored or its column is gone, which clears the indicator below.
    int secao = -1;
    Qt::SortOrder ordem = Qt::AscendingOrder;
    if (ordenacao.isObject()) {
        const auto it = logica.constFind(ordenacao.toObject().value(kNome).toString());
        if (it != logica.constEnd()) {
            secao = *it;
            ordem = ordenacao.toObject().value(kDecrescente).toBool() ? Qt::DescendingOrder : Qt::AscendingOrder;
        }
    }
    // sortByColumn orders the rows as well; a grid that does not sort only gets the indicator.
    if (secao >= 0 && Grid->isSortingEnabled())
        Grid->sortByColumn(secao, ordem);
    else
        h->setSortIndicator(secao, ordem);
}

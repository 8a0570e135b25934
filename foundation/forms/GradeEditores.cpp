/*
 * Turns a QTableView into a grid over a dataset, with its own cell editors, column widths and row
 * colours. PreparaGrade must come first: it sets up the model, the delegate and the width helper,
 * which later calls find again through the grid. Column kinds are recorded by field name in the
 * delegate, which consults them when it opens an editor, stores a value, measures or paints a
 * cell. An edit moves the dataset to the row's record and into edit state before the editor
 * appears; ConcluiEdicaoGrades can end it from outside the grid.
 */
#include "GradeEditores.h"

#include "AcaoDataset.h"
#include "DatasetGridBinding.h"
#include "DatasetModel.h"
#include "DisplayFormat.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QtMath>

using namespace corvane;
using namespace corvane::db;

// One shared list, built at the first call. It is not sorted by code (AP comes before AM, SP
// before SE), so a binary search would miss entries.
const QStringList& ListaUF()
{
    static const QStringList uf{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return uf;
}

// Changes the text in place and accepts whatever is typed: the validator serves to convert, not to
// refuse.
QValidator::State TMaiusculas::validate(QString& input, int&) const
{
    input = input.toUpper();
    return Acceptable;
}

// A line edit does not own its validator, so the edit is made its parent. It takes the place of a
// validator set before.
void Maiusculas(QLineEdit* edit) { edit->setValidator(new TMaiusculas(edit)); }

namespace {

bool numerico(const Field& f) { return f.isNumeric(); }

// Sizes a grid's columns to the content in view, gives the spare width to its main text column and
// shows the empty-grid text.
class TAjusteGrade : public QObject {
public:
    // ajusteDe finds the helper by this object name among the grid's direct children; no other
    // direct child may bear it.
    static constexpr const char* kNome = "ajusteGrade";
    TAjusteGrade(QTableView* grade, DatasetModel* modelo) : QObject(grade), fGrade(grade), fModelo(modelo)
    {
        setObjectName(QString::fromLatin1(kNome));
        fVazio = new QLabel(QString::fromUtf8(TextoGradeVazia), grade->viewport());
        fVazio->setObjectName(QStringLiteral("lblGradeVazia"));
        fVazio->setAlignment(Qt::AlignCenter);
        fVazio->setAttribute(Qt::WA_TransparentForMouseEvents);
        fVazio->setEnabled(false);
        // The viewport tells of resizing and the grid itself of showing and hiding, so both are
        // watched.
        grade->viewport()->installEventFilter(this);
        grade->installEventFilter(this);
        grade->horizontalHeader()->setStretchLastSection(false);
        // the widths come from the rows in view, not from a thousand rows read at each reset
        grade->horizontalHeader()->setResizeContentsPrecision(0);
        connect(modelo, &QAbstractItemModel::modelReset, this, &TAjusteGrade::ajusta);
        connect(modelo, &QAbstractItemModel::layoutChanged, this, &TAjusteGrade::ajusta);
        connect(modelo, &QAbstractItemModel::rowsInserted, this, &TAjusteGrade::ajusta);
        connect(modelo, &QAbstractItemModel::rowsRemoved, this, &TAjusteGrade::ajusta);
        ajusta();
    }

    // An empty name goes back to the automatic choice of colunaPrincipal.
    void setPrincipal(const QString& campo)
    {
        fPrincipal = campo;
        ajusta();
    }

    // Recomputes the empty-grid text and the resize mode of each column. Runs at each change of
    // the model's rows or layout, when the grid is hidden or shown again, and when the main column
    // changes.
    void ajusta()
    {
        if (!fGrade || !fModelo)
            return;
        // a hidden grid (another tab shown) keeps its widths until it shows again: its dataset
        // may move at every step of the page that is shown
        fOculta = !fGrade->isVisibleTo(fGrade->window());
        if (fOculta) {
            QHeaderView* h = fGrade->horizontalHeader();
            // Interactive freezes a column at its present width, so rows changing meanwhile cost
            // no measuring. The stretched column keeps its mode.
            for (int c = 0; c < fModelo->columnCount(); ++c)
                if (h->sectionResizeMode(c) == QHeaderView::ResizeToContents)
                    h->setSectionResizeMode(c, QHeaderView::Interactive);
            return;
        }
        fVazio->setVisible(fModelo->rowCount() == 0);
        fVazio->setGeometry(fGrade->viewport()->rect());
        QHeaderView* h = fGrade->horizontalHeader();
        // When this is -1, no column stretches and the spare width stays empty at the right.
        const int principal = colunaPrincipal();
        for (int c = 0; c < fModelo->columnCount(); ++c)
            h->setSectionResizeMode(c, c == principal ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The label sits in no layout, so it has to follow the viewport's size by hand.
        if (e->type() == QEvent::Resize && fGrade && o == fGrade->viewport())
            fVazio->setGeometry(fGrade->viewport()->rect());
        const bool mostra = e->type() == QEvent::Show || e->type() == QEvent::ShowToParent;
        // Hiding always counts, but showing does so only after ajusta saw the grid hidden;
        // otherwise the widths are already current.
        if (e->type() == QEvent::Hide || e->type() == QEvent::HideToParent || (fOculta && mostra)) {
            // a grid being destroyed is hidden too, when it is no QTableView any more
            auto* grade = qobject_cast<QTableView*>(o);
            if (grade && grade == fGrade.data())
                ajusta();
        }
        // The filter only watches: the events go on to their widget.
        return false;
    }

private:
    // Without a chosen field, the longest text field wins, and the first one on a tie: sizes 10,
    // 60, 60 give the second column. Starting from -1 lets a text field of size 0 win when there
    // is no longer one.
    int colunaPrincipal() const
    {
        if (!fPrincipal.isEmpty())
            return fModelo->columnOf(fPrincipal);
        int melhor = -1;
        int tamanho = -1;
        const TEditoresGrade* editores = EditoresDe(fGrade);
        for (int c = 0; c < fModelo->columnCount(); ++c) {
            const Field* f = fModelo->fieldAt(c);
            if (!f || f->type() != QMetaType::QString)
                continue;
            const TColunaGrade* col = editores ? editores->colunaDe(fModelo->index(0, c)) : nullptr;
            // The size of a lookup field is that of its key, which says nothing about the name
            // shown.
            if (col && col->tipo == TColunaGrade::Lookup)
                continue;
            if (f->size() > tamanho) {
                tamanho = f->size();
                melhor = c;
            }
        }
        return melhor;
    }

    QPointer<QTableView> fGrade;
    QPointer<DatasetModel> fModelo;
    QLabel* fVazio;
    bool fOculta = false;
    QString fPrincipal;
};

TAjusteGrade* ajusteDe(QTableView* grade)
{
    // TAjusteGrade has no Q_OBJECT macro, so qobject_cast cannot be used and the object name alone
    // vouches for the type. Null for a grid that did not pass through PreparaGrade.
    return static_cast<TAjusteGrade*>(
        grade->findChild<QObject*>(QString::fromLatin1(TAjusteGrade::kNome), Qt::FindDirectChildrenOnly));
}

// Null when the grid has no model or one of another class, a proxy included.
DatasetModel* modeloDe(QTableView* grade) { return qobject_cast<DatasetModel*>(grade->model()); }

} // namespace

// ---- the delegate -------------------------------------------------------------------------------------

TEditoresGrade::TEditoresGrade(DatasetModel* modelo, QObject* parent) : QStyledItemDelegate(parent), fModelo(modelo) {}

// Gives the settings of a field, creating them at the first call; upper case makes the name match
// in any case. The shared pointer keeps each entry at its address while others are added, so
// references and the pointer from ColunaLookup stay valid.
TColunaGrade& TEditoresGrade::coluna(const QString& campo)
{
    std::shared_ptr<TColunaGrade>& c = fColunas[campo.toUpper()];
    if (!c)
        c = std::make_shared<TColunaGrade>();
    return *c;
}

// Finds the settings through the field name, not the column number, and creates none: null means a
// plain column.
const TColunaGrade* TEditoresGrade::colunaDe(const QModelIndex& index) const
{
    const Field* f = fModelo ? fModelo->fieldAt(index.column()) : nullptr;
    if (!f)
        return nullptr;
    const auto it = fColunas.constFind(f->name().toUpper());
    return it == fColunas.constEnd() ? nullptr : it->get();
}

// The name that a key stands for in the lookup list. A null key, a field without settings or a
// closed list gives an empty text.
QString TEditoresGrade::texto(const QString& campo, const QVariant& chave) const
{
    const auto it = fColunas.constFind(campo.toUpper());
    if (it == fColunas.constEnd() || chave.isNull())
        return {};
    const TColunaGrade& c = **it;
    if (!c.lista || !c.lista->active())
        return {};
    return c.lista->lookup(c.chave, {chave}, c.texto).toString();
}

// Ends the open edit as the view would: commitData makes the view call setModelData, then
// closeEditor makes it discard the editor. The order matters, since a closed editor has no text
// left to store. Without grava the typed text is dropped, and without an open editor nothing
// happens.
void TEditoresGrade::concluiEdicao(bool grava)
{
    // Held in a local because destroyEditor clears fEditor while the signals are being handled.
    QWidget* editor = fEditor;
    if (!editor)
        return;
    if (grava)
        emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QWidget* TEditoresGrade::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    Dataset* ds = fModelo ? fModelo->dataset() : nullptr;
    Field* f = fModelo ? fModelo->fieldAt(index.column()) : nullptr;
    if (!ds || !f || !ds->active())
        return nullptr;
    const TColunaGrade* c = colunaDe(index);
    if (c && c->tipo == TColunaGrade::SomenteLeitura)
        return nullptr;
    // The edit begins with the editor: the navigator offers to save or cancel it at once.
    const bool ok = ExecutaAcaoDataset([&] {
        // Records count from 1 and rows from 0: row 4 is record 5.
        if (ds->recNo() - 1 != index.row())
            ds->setRecNo(index.row() + 1);
        if (!ds->editing())
            ds->edit();
    });
    // Moving to the record or starting the edit may fail or end elsewhere, so the state is checked
    // again; an editor opened on another record would write to the wrong row.
    if (!ok || !ds->editing() || ds->recNo() - 1 != index.row())
        return nullptr;

    QWidget* editor = nullptr;
    if (c && (c->tipo == TColunaGrade::Lookup || c->tipo == TColunaGrade::Lista)) {
        // Runs before the combo is filled, so changes it makes to the list show up in this same
        // opening.
        if (c->AoAbrirLista)
            c->AoAbrirLista();
        auto* cmb = new QComboBox(parent);
        if (c->tipo == TColunaGrade::Lista) {
            cmb->addItems(c->itens);
        } else if (c->lista && c->lista->active()) {
            const Field& chave = c->lista->field(c->chave);
            const Field& texto = c->lista->field(c->texto);
            // Both field references read whichever record withRecord selects. The name becomes the
            // item's text and the key its data, which setEditorData and setModelData rely on.
            for (int i = 0; i < c->lista->recordCount(); ++i)
                c->lista->withRecord(i, [&] { cmb->addItem(texto.displayText(), chave.value()); });
        }
        editor = cmb;
    } else if (numerico(*f) || f->type() == QMetaType::QString) {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // The length limit applies to text fields alone, and a size of 0 means no limit is set.
        if (numerico(*f))
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (f->size() > 0)
            edit->setMaxLength(f->size());
        if (c && c->tipo == TColunaGrade::MaiusculasTexto)
            Maiusculas(edit);
        editor = edit;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Remembered so that concluiEdicao can reach the editor; destroyEditor forgets it.
    fEditor = editor;
    return editor;
}

// A Lista column is matched by its text, a lookup by the key in the item data. A null value, or
// one the list lacks, leaves the combo with nothing selected.
void TEditoresGrade::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    const TColunaGrade* c = colunaDe(index);
    if (auto* cmb = qobject_cast<QComboBox*>(editor); cmb && c) {
        if (c->tipo == TColunaGrade::Lista)
            cmb->setCurrentIndex(v.isNull() ? -1 : cmb->findText(v.toString()));
        else
            cmb->setCurrentIndex(v.isNull() ? -1 : cmb->findData(v));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(DisplayFormat::plainText(v));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TEditoresGrade::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const TColunaGrade* c = colunaDe(index);
    if (auto* cmb = qobject_cast<QComboBox*>(editor); cmb && c) {
        // Nothing selected keeps the stored value, so opening and leaving a combo whose list lacks
        // that value does not erase it.
        if (cmb->currentIndex() < 0)
            return;
        // Read before setData, which would replace it. AoAlterar then runs only when the model
        // took the value and it differs from the old one.
        const QVariant antes = index.data(Qt::EditRole);
        const QVariant depois = c->tipo == TColunaGrade::Lista ? QVariant(cmb->currentText()) : cmb->currentData();
        if (model->setData(index, depois, Qt::EditRole) && antes != depois && c->AoAlterar)
            c->AoAlterar();
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        const QString t = edit->text();
        // Text left as it was is not written, so merely passing through a cell changes nothing.
        // Emptied text is stored as null, not as an empty string.
        if (t != DisplayFormat::plainText(index.data(Qt::EditRole)))
            model->setData(index, t.isEmpty() ? QVariant() : QVariant(t), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void TEditoresGrade::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Another editor may have been opened before this one is destroyed; that one must stay
    // remembered.
    if (fEditor == editor)
        fEditor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

// Both paint and sizeHint go through here, so a lookup column is measured by the names it shows
// and not by its keys.
void TEditoresGrade::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const TColunaGrade* c = colunaDe(index);
    if (c && c->tipo == TColunaGrade::Lookup) {
        option->text = texto(fModelo->fieldAt(index.column())->name(), index.data(Qt::EditRole));
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter; // a name, not the number it stands for
    }
}

namespace {
// Reaching this many texts empties the whole cache, which keeps memory bounded while scrolling
// through a large dataset.
constexpr qsizetype kTextosEmCache = 4096;

bool textoSimples(const QStyleOptionViewItem& o)
{
    // wrapping changes nothing for a line that fits, and paint() takes only those
    return !o.text.isEmpty() && !(o.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) &&
        !o.text.contains(u'\n') && !o.text.contains(QChar::LineSeparator);
}

// The margin at each side of the text. paint and sizeHint must use the same one, or a column sized
// to its content would come out too narrow for its own text.
int margemTexto(const QWidget* w)
{
    const QStyle* st = w ? w->style() : QApplication::style();
    return st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
}
} // namespace

// Laid-out texts are kept by their string, for one font at a time; a cell in another font empties
// the cache. The pointer leads into the cache and holds only until the next call, which may insert
// or clear. Null means that the style has to draw the text.
const QStaticText* TEditoresGrade::textoPreparado(const QStyleOptionViewItem& opt) const
{
    if (!textoSimples(opt))
        return nullptr;
    if (opt.font != fFonteCache || fTextos.size() >= kTextosEmCache) {
        fFonteCache = opt.font;
        fTextos.clear();
    }
    auto it = fTextos.find(opt.text);
    if (it == fTextos.end()) {
        QStaticText t(opt.text);
        t.setTextFormat(Qt::PlainText);
        t.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laid out with the cell's font now, so that size() is right for the callers.
        t.prepare(QTransform(), opt.font);
        it = fTextos.insert(opt.text, t);
    }
    return &*it;
}

// Draws a plain text that fits from the cache and leaves the background, selection and focus to
// the style. Anything else takes the usual path of the base class.
void TEditoresGrade::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* w = opt.widget;
    const QStaticText* t = textoPreparado(opt);
    const int margem = margemTexto(w);
    const QRect area = opt.rect.adjusted(margem, 0, -margem, 0);
    if (!t || t->size().width() > area.width()) { // elided or not plain: as the style draws it
        // Gets the untouched option, because the base class fills in its own copy through
        // initStyleOption.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A copy shares its data and is cheap, and it stays valid should the cache change during the
    // drawing.
    const QStaticText texto = *t;
    // With the text emptied, the style draws the cell without it; otherwise the text would appear
    // twice.
    opt.text.clear();
    QStyle* st = w ? w->style() : QApplication::style();
    st->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    const QPalette::ColorGroup grupo = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
        : (opt.state & QStyle::State_Active)                               ? QPalette::Normal
                                                                           : QPalette::Inactive;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(grupo, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    const QSize tamanho(qCeil(texto.size().width()), qCeil(texto.size().height()));
    // Intersecting keeps the clip already set on the painter, such as that of a partial repaint.
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    painter->drawStaticText(QStyle::alignedRect(opt.direction, opt.displayAlignment, tamanho, area).topLeft(), texto);
    painter->restore();
}

// A size given by the model comes first. Otherwise the width is rounded up with both margins: a
// text 50.2 wide with margins of 3 asks for 51 + 6 = 57, and paint, left with 51, finds that it
// fits.
QSize TEditoresGrade::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (const QVariant v = index.data(Qt::SizeHintRole); v.isValid())
        return v.toSize();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStaticText* t = textoPreparado(opt);
    if (!t)
        return QStyledItemDelegate::sizeHint(option, index);
    const QSizeF tamanho = t->size();
    return {qCeil(tamanho.width()) + 2 * margemTexto(opt.widget), qCeil(tamanho.height())};
}

// ---- grid helpers -------------------------------------------------------------------------------------

DatasetModel* PreparaGrade(QTableView* grade, Dataset* dataset, bool editavel)
{
    auto* model = new DatasetModel(dataset, grade);
    model->setErrorHandler(&MostraErroGrade);
    new DatasetGridBinding(grade, model);
    // The view does not own its delegate, so the grid is made its parent.
    grade->setItemDelegate(new TEditoresGrade(model, grade));
    grade->setSelectionBehavior(editavel ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(editavel ? QAbstractItemView::EditTriggers(QAbstractItemView::DoubleClicked
                                                                      | QAbstractItemView::EditKeyPressed
                                                                      | QAbstractItemView::AnyKeyPressed)
                                    : QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
    grade->setTabKeyNavigation(true);
    grade->verticalHeader()->setVisible(false);
    // Comes last because its constructor already runs ajusta, which sets up the header's columns
    // and asks for the delegate.
    new TAjusteGrade(grade, model);
    return model;
}

// Null when the grid has another delegate. The functions below that set a column's kind do not
// test for it, so they need a grid from PreparaGrade.
TEditoresGrade* EditoresDe(QTableView* grade) { return qobject_cast<TEditoresGrade*>(grade->itemDelegate()); }

void ColunaLista(QTableView* grade, const QString& campo, const QStringList& itens)
{
    // A field has one kind: a later call for the same field replaces this one.
    TColunaGrade& c = EditoresDe(grade)->coluna(campo);
    c.tipo = TColunaGrade::Lista;
    c.itens = itens;
}

// The result lets the caller set the AoAbrirLista and AoAlterar hooks; it belongs to the delegate
// and must not be deleted.
TColunaGrade* ColunaLookup(QTableView* grade, const QString& campo, Dataset* lista, const QString& campoChave,
                           const QString& campoTexto)
{
    TColunaGrade& c = EditoresDe(grade)->coluna(campo);
    c.tipo = TColunaGrade::Lookup;
    c.lista = lista;
    c.chave = campoChave;
    c.texto = campoTexto;
    // the names follow the list when it is read again
    if (lista) {
        // The names are not in the grid's own model, so no signal of that model announces a change
        // in them. The viewport is repainted and the widths are measured again.
        QObject::connect(lista, &Dataset::resetDone, grade->viewport(), qOverload<>(&QWidget::update));
        QObject::connect(lista, &Dataset::resetDone, grade, [grade] {
            if (TAjusteGrade* a = ajusteDe(grade))
                a->ajusta();
        });
    }
    return &c;
}

void ColunaMaiusculas(QTableView* grade, const QString& campo)
{
    EditoresDe(grade)->coluna(campo).tipo = TColunaGrade::MaiusculasTexto;
}

// Kept by the model and not by the delegate, so the column's kind in TColunaGrade does not change.
void ColunaCheck(QTableView* grade, const QString& campo) { modeloDe(grade)->setCheckColumn(campo, 1, 0); }

void ColunaSomenteLeitura(QTableView* grade, const QString& campo)
{
    EditoresDe(grade)->coluna(campo).tipo = TColunaGrade::SomenteLeitura;
}

void DestacaInativos(QTableView* grade, const QString& campoAtivo)
{
    auto* modelo = qobject_cast<corvane::db::DatasetModel*>(grade->model());
    if (!modelo)
        return;
    const QPointer<QTableView> g(grade);
    // The model keeps this function, so the field name is captured by value and the grid through a
    // guarded pointer that turns null with it.
    modelo->setRowStyle([g, campoAtivo](const corvane::db::Dataset& ds, int row, const corvane::db::Field&, int role) {
        const corvane::db::Field* ativo = ds.findField(campoAtivo);
        // Only a stored 0 marks the row as inactive; a missing field or a null value leaves the
        // usual look.
        if (!ativo || ativo->isNull() || ativo->asInt() != 0)
            return QVariant();
        // Asks for the whole row: with a single cell selected among several columns, the row keeps
        // its red text on the usual background.
        const bool selecionada = g && g->selectionModel() && g->selectionModel()->isRowSelected(row, {});
        if (role == Qt::ForegroundRole)
            return QVariant(selecionada ? QColor(Qt::white) : QColor(Qt::red));
        if (role == Qt::BackgroundRole && selecionada)
            return QVariant(QColor(Qt::red));
        return QVariant();
    });
}

QWidget* LegendaAtivos(QWidget* parent)
{
    auto* legenda = new QWidget(parent);
    legenda->setObjectName(QStringLiteral("pnlLegenda"));
    auto* lay = new QHBoxLayout(legenda);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* ativo = new QLabel(QStringLiteral("Ativo"), legenda);
    ativo->setObjectName(QStringLiteral("lblLegendaAtivo"));
    auto* inativo = new QLabel(QStringLiteral("Inativo"), legenda);
    inativo->setObjectName(QStringLiteral("lblLegendaInativo"));
    inativo->setStyleSheet(QStringLiteral("color: red"));
    lay->addWidget(ativo);
    lay->addWidget(inativo);
    lay->addStretch();
    return legenda;
}

void ColunaPrincipal(QTableView* grade, const QString& campo)
{
    if (TAjusteGrade* a = ajusteDe(grade))
        a->setPrincipal(campo);
}

int LarguraConteudo(const QTableView* grade)
{
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, hence the view
    // through its base class.
    const auto* view = static_cast<const QAbstractItemView*>(grade);
    const QHeaderView* h = grade->horizontalHeader();
    // Room for the vertical scroll bar is counted even while it is hidden. With a frame of 1 and a
    // bar of 14 this starts at 2 + 14 + 4 = 20.
    int w = 2 * grade->frameWidth() + grade->verticalScrollBar()->sizeHint().width() + 4;
    if (grade->verticalHeader()->isVisible())
        w += grade->verticalHeader()->width();
    if (!grade->model())
        return w;
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        if (!grade->isColumnHidden(c))
            w += std::max(view->sizeHintForColumn(c), h->sectionSizeHint(c));
    return w;
}

// Reaches grids at any depth of the window, but only those whose model sits directly on this
// dataset. Call it before posting or cancelling, while the typed text is still in the editor.
void ConcluiEdicaoGrades(QWidget* janela, const Dataset* dataset, bool grava)
{
    if (!janela)
        return;
    for (QTableView* grade : janela->findChildren<QTableView*>()) {
        const DatasetModel* m = modeloDe(grade);
        if (m && m->dataset() == dataset)
            if (TEditoresGrade* e = EditoresDe(grade))
                e->concluiEdicao(grava);
    }
}

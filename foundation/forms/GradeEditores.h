#pragma once

#include <QHash>
#include <QPointer>
#include <QStaticText>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QValidator>
#include <functional>
#include <memory>

class QLineEdit;
class QTableView;

namespace corvane::db {
class Dataset;
class DatasetModel;
}

// The 27 state abbreviations, in the order the registers list them.
const QStringList& ListaUF();

// Turns what is typed (or pasted) into upper case as it is typed.
class TMaiusculas : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
void Maiusculas(QLineEdit* edit);

// What a grid column edits with: text, upper-case text, a fixed list, a look-up over a dataset
// (the column shows the look-up's text, the field keeps the code), or nothing (shown only).
struct TColunaGrade {
    enum Tipo { Texto, MaiusculasTexto, Lista, Lookup, SomenteLeitura };
    Tipo tipo = Texto;
    QStringList itens;
    QPointer<corvane::db::Dataset> lista;
    QString chave, texto;
    // Look-ups: before the list opens (the row's values can be read), after a value was chosen.
    std::function<void()> AoAbrirLista;
    std::function<void()> AoAlterar;
};

// The item delegate of a register grid: each column's editor is chosen by its field's name, so the
// columns may be declared before the dataset opens. Opening an editor puts the dataset into edit
// mode on its row; committing sets the field and leaves the post to the navigator or to leaving
// the row. Numbers are shown and typed with the decimal comma.
class TEditoresGrade : public QStyledItemDelegate {
    Q_OBJECT
public:
    TEditoresGrade(corvane::db::DatasetModel* modelo, QObject* parent);
    TColunaGrade& coluna(const QString& campo);
    const TColunaGrade* colunaDe(const QModelIndex& index) const;
    // The look-up text of a code of the field's column.
    QString texto(const QString& campo, const QVariant& chave) const;
    // Commits (or drops) the editor open in the grid.
    void concluiEdicao(bool grava);
    QWidget* editorAberto() const { return fEditor; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // A plain one-line text cell is drawn and measured from its shaped text kept in a cache, not
    // shaped again at each paint and each column sizing; other cells as the style does.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The shaped text in the cache's font, or nullptr when the cell is not plain text.
    const QStaticText* textoPreparado(const QStyleOptionViewItem& opt) const;
    QPointer<corvane::db::DatasetModel> fModelo;
    mutable QFont fFonteCache;
    mutable QHash<QString, QStaticText> fTextos;
    QHash<QString, std::shared_ptr<TColunaGrade>> fColunas; // upper-case field name
    mutable QPointer<QWidget> fEditor;
};

// Sets up a grid over a dataset: model, editors, cursor binding, refused edits shown, Tab between
// cells, the empty-grid text, columns sized to their content.
corvane::db::DatasetModel* PreparaGrade(QTableView* grade, corvane::db::Dataset* dataset, bool editavel);
TEditoresGrade* EditoresDe(QTableView* grade);
// Column editors of a grid made by PreparaGrade, by field name.
void ColunaLista(QTableView* grade, const QString& campo, const QStringList& itens);
TColunaGrade* ColunaLookup(QTableView* grade, const QString& campo, corvane::db::Dataset* lista,
                           const QString& campoChave, const QString& campoTexto);
void ColunaMaiusculas(QTableView* grade, const QString& campo);
void ColunaCheck(QTableView* grade, const QString& campo);
void ColunaSomenteLeitura(QTableView* grade, const QString& campo);
// The column that takes the spare width (default: the widest text column).
void ColunaPrincipal(QTableView* grade, const QString& campo);
// Rows whose `campoAtivo` holds 0 drawn in red (white on red when selected); the others as usual.
void DestacaInativos(QTableView* grade, const QString& campoAtivo);
// The legend of DestacaInativos: "Ativo" in black, "Inativo" in red.
QWidget* LegendaAtivos(QWidget* parent);
// The width the grid needs to show every column whole.
int LarguraConteudo(const QTableView* grade);
// Commits (or drops) the cell editors open in the grids of `janela` over `dataset`.
void ConcluiEdicaoGrades(QWidget* janela, const corvane::db::Dataset* dataset, bool grava);

// Shown over an empty grid.
inline constexpr const char* TextoGradeVazia = "Nenhuma informação disponível";

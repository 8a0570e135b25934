#pragma once

#include "Query.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;

namespace corvane::db {
class DatasetModel;
}

// The 27 state abbreviations, in the order the registers list them.
const QStringList& ListaUF();

// Runs a user's action on a dataset: the silent abort ends it quietly, a refused delete of a row
// still referenced (1451) gives its warning, the system's exception its message, anything else the
// error box. True when the action completed.
bool ExecutaAcaoDataset(const std::function<void()>& acao);

// The navigator of a grid or an edit tab: one button per dataset action. ButtonClick goes out with
// the button's index before the action itself runs.
class TDBNavegador : public QWidget {
    Q_OBJECT
public:
    enum Botao { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel, nbRefresh, nbCount };

    TDBNavegador(const QList<Botao>& botoes, QWidget* parent = nullptr);
    void setDataset(corvane::db::Dataset* dataset);
    corvane::db::Dataset* dataset() const { return fDataset; }
    QToolButton* botao(Botao b) const { return fBotoes.value(b); }
    // Runs the action of a button as a click would.
    void clica(Botao b);
    // The post used by the Post button instead of the dataset's own.
    void setGravacao(std::function<void(corvane::db::Dataset&)> grava) { fGrava = std::move(grava); }

signals:
    void ButtonClick(int AButtonIndex);
    // After an action completed (a post, a delete ...).
    void AcaoConcluida(int AButtonIndex);

private:
    void atualizaBotoes();
    QPointer<corvane::db::Dataset> fDataset;
    QHash<int, QToolButton*> fBotoes;
    std::function<void(corvane::db::Dataset&)> fGrava;
};

// Editors of a grid column: a fixed list, a look-up over a dataset, or upper-case text.
class TDelegateLista : public QStyledItemDelegate {
    Q_OBJECT
public:
    TDelegateLista(QStringList itens, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList fItens;
};

class TDelegateLookup : public QStyledItemDelegate {
    Q_OBJECT
protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

public:
    TDelegateLookup(corvane::db::Dataset* lista, QString campoChave, QString campoTexto, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The text of the code's row of the list.
    QString texto(const QVariant& chave) const;
    // Runs when the editor's list opens, before the user picks (the row's current values can be read).
    std::function<void()> AoAbrirLista;
    // Runs after a value was chosen and written.
    std::function<void()> AoAlterar;

private:
    QPointer<corvane::db::Dataset> fLista;
    QString fChave, fTexto;
};

class TDelegateMaiusculas : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A column shown but not typed into; its field stays writable, so a key is still drawn into it.
class TDelegateSomenteLeitura : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// Keeps editors of an edit tab and the fields of a dataset together: the editor shows the current
// record, and typing into it puts the dataset into edit mode and sets the field. Each editor names
// its field in the property "campo".
class TVinculoCampos : public QObject {
    Q_OBJECT
public:
    explicit TVinculoCampos(corvane::db::Dataset* dataset, QObject* parent = nullptr);
    void vincula(QLineEdit* edit, const QString& campo, bool maiusculas = false);
    void vincula(QCheckBox* check, const QString& campo);
    // A look-up: the items of `lista` showing `campoTexto`, the value `campoChave`.
    void vincula(QComboBox* combo, const QString& campo, corvane::db::Dataset* lista, const QString& campoChave,
                 const QString& campoTexto);
    void carrega();
    void recarregaListas();

private:
    struct Vinculo {
        QPointer<QWidget> editor;
        QString campo;
        QPointer<corvane::db::Dataset> lista;
        QString chave, texto;
    };
    void escreve(const QString& campo, const QVariant& valor);
    void carregaLista(const Vinculo& v);
    QPointer<corvane::db::Dataset> fDataset;
    QList<Vinculo> fVinculos;
    bool fCarregando = false;
};

// Base of every register screen: the main dataset with its table and key, the required-field check
// and the drawing of the key before a row is stored, and the refresh after storing. A descendant
// sets the properties in its constructor and adds to the virtual operations, calling the inherited
// ones.
class TfrmFormGenericoFixo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFormGenericoFixo(QWidget* AOwner = nullptr);
    ~TfrmFormGenericoFixo() override;

    corvane::db::Query* DataSetPrincipal() const { return fDataSetPrincipal; }
    void setDataSetPrincipal(corvane::db::Query* dataset);
    const QString& CampoChave() const { return fCampoChave; }
    void setCampoChave(const QString& campo);
    const QString& TabelaPrincipal() const { return fTabelaPrincipal; }
    void setTabelaPrincipal(const QString& tabela);
    bool ChaveOffline() const { return fChaveOffline; }
    void setChaveOffline(bool on);
    QWidget* ComponentePrincipal() const { return fComponentePrincipal; }
    void setComponentePrincipal(QWidget* w) { fComponentePrincipal = w; }

    // Locates the key in the main dataset and puts the row into edit mode.
    virtual void LocalizarEditarRegistro(const QVariant& ValorChave);
    virtual bool isValidoDataSetPrincipal();
    virtual void AntesGravarPrincipal();
    virtual void AposGravarPrincipal();

    QString getValorCampoStr(const QString& Campo) const;
    int getValorCampoInt(const QString& Campo) const;
    double getValorCampoFlt(const QString& Campo) const;
    QVariant getValorCampoVar(const QString& Campo) const;

    // Whether a field must be filled: its required flag, or the rules of TABCMPOBRIG for the table
    // (Tags 1 and 2 set by AplicaCamposObrigatorios).
    bool CampoObrigatorio(const corvane::db::Field& campo, const QString& tabela) const;
    // Paints red the labels whose buddy edits a required field of the dataset (buddy property
    // "campo" or its object name), black the others.
    void DestacaRotulos(const corvane::db::Dataset& dataset, const QString& tabela, QWidget* area);

    // A refused edit in a grid: 1451 as its warning, a business rule as a warning, else the error box.
    static void MostraErroGrade(const std::exception& e);
    // Sets up a grid over a dataset: model, binding, refused edits shown, Tab between cells.
    corvane::db::DatasetModel* PreparaGrade(QTableView* grade, corvane::db::Dataset* dataset, bool editavel);
    // Column editors of a grid made by PreparaGrade.
    static void ColunaLista(QTableView* grade, const QString& campo, const QStringList& itens);
    static TDelegateLookup* ColunaLookup(QTableView* grade, const QString& campo, corvane::db::Dataset* lista,
                                         const QString& campoChave, const QString& campoTexto);
    static void ColunaMaiusculas(QTableView* grade, const QString& campo);
    static void ColunaCheck(QTableView* grade, const QString& campo);
    static void ColunaSomenteLeitura(QTableView* grade, const QString& campo);

    // Shows a register opened once from the menu: made into `global` when missing, deleted on
    // close, the pointer cleared with it.
    template <typename T>
    static T* MostraUnico(T*& global, QWidget* owner = nullptr)
    {
        if (!global) {
            global = new T(owner);
            global->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(global, &QObject::destroyed, [&global] { global = nullptr; });
        }
        global->show();
        global->raise();
        global->activateWindow();
        return global;
    }

protected:
    // The creation step that runs once the descendant's constructor set the properties: before the
    // form is first shown, or when a caller locates a record first.
    void garanteCriacao();
    virtual void FormCreate();
    void showEvent(QShowEvent* event) override;

    // The required-field list shared by main and detail posts; throws Abort.
    void VerificaObrigatorios(corvane::db::Dataset& dataset, const QString& tabela);
    // New rows of the dataset get their key drawn from the table's column at post (none while the
    // table or the column is not known yet).
    static void DeclaraChave(corvane::db::Query* dataset, const QString& tabela, const QString& campo, bool offline);
    bool fCriado = false;

private:
    const QSet<QString>& regrasObrigatorias(const QString& tabela) const;

    QPointer<corvane::db::Query> fDataSetPrincipal;
    QString fCampoChave;
    QString fTabelaPrincipal;
    bool fChaveOffline = false;
    QPointer<QWidget> fComponentePrincipal;
    mutable QHash<QString, QSet<QString>> fRegras; // table -> upper-case fields with a rule row
};

#pragma once

#include "AcaoDataset.h"
#include "DBNavegador.h"
#include "GradeEditores.h"
#include "Query.h"
#include "VinculoCampos.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>

class QTableView;
class TfraPesquisaDataSet;

// How a field of a register is edited in its grid.
enum class TEditorCampo { Padrao, Maiusculas, UF, Check, SomenteLeitura, Lookup };

// One field of a register, as a row of its field table: label, required, Tag (1: offered in the
// search frame), its column in the query's FROM for the search (joins: "V.PLACA"), the grid
// editor (a look-up names its list and the list's key and text fields), display mask, whether
// it is written to the update table and shown as a grid column.
struct TCampoCadastro {
    const char* Nome;
    const char* Rotulo = nullptr;
    bool Requerido = false;
    int Tag = 0;
    const char* Origem = nullptr;
    TEditorCampo Editor = TEditorCampo::Padrao;
    corvane::db::Dataset* Lista = nullptr;
    const char* ListaChave = nullptr;
    const char* ListaTexto = nullptr;
    const char* Formato = nullptr;
    bool Grava = true;
    bool Coluna = true;
};

// Sizes a register window to its content (grids wide enough for their columns), within the
// screen it opens on, fixes that size and centres it there.
void AjustaJanela(QWidget* janela);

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
    // The table is also the main dataset's update table.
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

    // The field table of a dataset of this form: field properties, search origins, and for `grade`
    // (when given) its columns and editors.
    void DeclaraCampos(corvane::db::Query* dataset, const QList<TCampoCadastro>& campos, QTableView* grade = nullptr);
    // The search frame of the form, when it has one.
    virtual TfraPesquisaDataSet* FramePesquisa() const { return nullptr; }
    // The search frame bound to the main dataset: its macro "MACROPESQUISA" and joining word
    // (AND when the query has a WHERE of its own before the macro) unless the descendant set them.
    void PreparaPesquisa(const QString& campoBusca);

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
    bool fAjustada = false;
    const QSet<QString>& regrasObrigatorias(const QString& tabela) const;

    QPointer<corvane::db::Query> fDataSetPrincipal;
    QString fCampoChave;
    QString fTabelaPrincipal;
    bool fChaveOffline = false;
    QPointer<QWidget> fComponentePrincipal;
    mutable QHash<QString, QSet<QString>> fRegras; // table -> upper-case fields with a rule row
};

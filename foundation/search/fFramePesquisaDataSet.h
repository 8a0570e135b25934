#pragma once

#include "Query.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

// `mbAND`: the query's SQL already has a WHERE before the macro; `mbWHERE`: the macro opens it.
enum TMetodoBusca { mbAND = 0, mbWHERE = 1 };

struct TFieldBusca {
    QString CampoNome;   // field name
    QString CampoLabel;  // display label shown in cmbCampos
    QString CampoOrigem; // column expression used in SQL
};

// The value of a check-box filter in one state. `Valor` is an SQL value given by code: bound as a
// string when `Quoted`, else written as is (a number, NULL).
struct TValorFiltro {
    bool Utiliza = false;
    bool Quoted = false;
    QString Valor;
};

struct TFiltroAdicionalCheck {
    QPointer<QObject> Componente; // a widget with a Boolean property "checked" (QCheckBox, ...)
    QString campoPesquisa;        // column expression given by code
    TValorFiltro valorVerdadeiro;
    TValorFiltro valorFalso;
};

// The search bar of register screens and lists: the searchable fields of a query, a condition and
// a text. Enter in the text (or the text's button) puts the condition into the query's macro and
// reopens the query.
//
// Attaching it to a form's main query:
//     fra->setPesquisaMacro("MACROPESQUISA");   // the query's SQL holds &MACROPESQUISA
//     fra->setPesquisaMetodo(mbWHERE);          // mbAND when the SQL has a WHERE before the macro
//     fra->setDatasetBusca(qry);
//     fra->setCampoPadraoBusca("NOMECLI");
//     fra->CarregaComboCampos();                // after the two above, and when the fields change
// The searchable fields are the query's fields with a positive Tag (Field::setTag, given on
// declareField before the query opens or after it opened), in field order, shown by their display
// labels. A field is searched as its name unless the form gives it a column expression with
// DefineOrigemCampo (for joins: "A.NOMECLI").
//
// The condition is built by code: " AND " or " WHERE ", the column (compared under its collation,
// which ignores case), the operator of the chosen condition and the text as the bound parameter
// `PesquisaMacro`+"_TEXTO" (with "%" and "_" of the text matching themselves), then the check-box
// filters. With " AND ", the query's condition before the macro is kept together in parentheses. Without any searchable field the text is
// ignored and only the check-box filters apply.
class TfraPesquisaDataSet : public QFrame {
    Q_OBJECT
public:
    explicit TfraPesquisaDataSet(QWidget* parent = nullptr);

    corvane::db::Query* DatasetBusca() const { return fDatasetBusca; }
    void setDatasetBusca(corvane::db::Query* query);
    const QString& CampoPadraoBusca() const { return fCampoPadraoBusca; }
    void setCampoPadraoBusca(const QString& campo) { fCampoPadraoBusca = campo; }
    const QString& PesquisaMacro() const { return fPesquisaMacro; }
    void setPesquisaMacro(const QString& macro) { fPesquisaMacro = macro; }
    TMetodoBusca PesquisaMetodo() const { return fPesquisaMetodo; }
    void setPesquisaMetodo(TMetodoBusca metodo) { fPesquisaMetodo = metodo; }

    // The column expression searched for a field (the field's origin); only expressions code writes.
    void DefineOrigemCampo(const QString& campo, const QString& origem);

    // Rebuilds cmbCampos from DatasetBusca's fields with a positive Tag.
    void CarregaComboCampos();
    void addFiltroAdicCheck(QObject* AComponente, const QString& ACampo, const TValorFiltro& AValorVerdadeiro,
                            const TValorFiltro& AValorFalso);

    // The search of Enter and the button: errors are shown (warning for the system's exception,
    // the error box otherwise) and leave the query closed.
    void Pesquisar();
    // The condition the search puts into the macro, with the parameter values it binds; throws
    // RIZAVADOVuveduduz when there is no macro to fill.
    QString MontaCondicao(QHash<QString, QVariant>* parametros) const;

    const QList<TFieldBusca>& CamposBusca() const { return vCamposBusca; }
    QComboBox* cmbCampos() const { return fCmbCampos; }
    QComboBox* cmbCondicao() const { return fCmbCondicao; }
    QLineEdit* edtPesquisa() const { return fEdtPesquisa; }

signals:
    // After the query reopened with the new condition.
    void PesquisaExecutada();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void aplicaFiltrosAdicCheck(QStringList& condicoes, QHash<QString, QVariant>& parametros) const;

    QPointer<corvane::db::Query> fDatasetBusca;
    QString fCampoPadraoBusca;
    QString fPesquisaMacro;
    TMetodoBusca fPesquisaMetodo = mbAND;
    QHash<QString, QString> fOrigens; // upper-case field name -> column expression
    QList<TFieldBusca> vCamposBusca;
    QList<TFiltroAdicionalCheck> filtrosAdicCheck;

    QLabel* fLabel;
    QComboBox* fCmbCampos;
    QComboBox* fCmbCondicao;
    QLineEdit* fEdtPesquisa;
};

#pragma once

#include "CondicaoPesquisa.h"
#include "MemTable.h"
#include "Query.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace corvane::db {
class DatasetModel;
}

enum TPadraoPesquisa { ppCliente = 0, ppCustom = 1 };

// "Localizar": a search over the customer list (ppCliente) or over the caller's SQL (ppCustom).
// The caller registers the searchable columns (AdicionaFiltroPesquisa: a result column of the SQL,
// qualified or not, and its caption), shows the dialog modally and reads the row on OK.
// The search compares the chosen column with the typed text, upper-cased, as a bound value ("%" and
// "_" match themselves). The condition goes into the caller's macro &FILTROCOND when the SQL has
// one, else into its outer WHERE; the caller's own condition is kept together before it. A macro
// &CONDICAOUSUARIO gets the seller restriction on the alias "ZZ." before every opening, in both
// modes. Before the user searches the grid shows the first screenful of rows; an empty search
// lists them all.
class TFrmBuscaPadraoSQL : public QDialog {
    Q_OBJECT
public:
    TFrmBuscaPadraoSQL(QWidget* AOwner, TPadraoPesquisa PadraoPesquisa, const QString& SQL = {});
    ~TFrmBuscaPadraoSQL() override;

    void AdicionaFiltroPesquisa(const QString& NomeCampo, const QString& Caption);
    void ConfiguraColuna(int Indice, int Tamanho, const QString& Caption);
    QString CampoPesquisaPadrao() const;
    void setCampoPesquisaPadrao(const QString& campo);
    QVariant RetornaValorCampo(const QString& Campo) const;

    // The search of "Pesquisar" and of Enter in the edit.
    void Pesquisar();

    corvane::db::Query* qryConsulta() const { return fQuery.get(); }
    corvane::db::MemTable* tbCampoPesquisa() const { return fCampos.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct CampoGrid {
        QString caption;
        int largura = -1;
    };
    void ConfiguraPesquisaCliente();
    // With a column, searches it for the text by the chosen criterion; `inicial`: the first screenful.
    void abreConsulta(const QString& coluna, const QString& texto, bool inicial);
    void restringeVendedor();
    corvane::pesquisa::Comparacao criterioAtual() const;
    void salvaColunas();
    void restauraColunas();

    TPadraoPesquisa fPadrao;
    std::unique_ptr<corvane::db::MemTable> fCampos;
    std::unique_ptr<corvane::db::Query> fBase;  // the caller's SQL with its macros
    std::unique_ptr<corvane::db::Query> fQuery;   // what the grid shows
    std::unique_ptr<corvane::db::Query> fProxima; // where the next search opens
    QList<CampoGrid> CamposGrid;                // up to 101 columns
    corvane::db::DatasetModel* fModel;
    QComboBox* cbCampo;
    QComboBox* cbCriterio;
    QLineEdit* edPesquisa;
    QPushButton* btnPesquisa;
    QTableView* grdPesquisa;
    QPushButton* btnSelecionar;
    QPushButton* btnFechar;
};

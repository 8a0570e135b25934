#pragma once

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
// The search filters the caller's SQL as a whole (SELECT * FROM (sql) AS X WHERE ...) with the
// typed text upper-cased as a bound value, "%" and "_" matching themselves; the caller's macro
// &FILTROCOND, when present, stays empty.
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
    void abreConsulta(const QString& condicao, const QString& valor);
    void salvaColunas();
    void restauraColunas();

    TPadraoPesquisa fPadrao;
    std::unique_ptr<corvane::db::MemTable> fCampos;
    std::unique_ptr<corvane::db::Query> fBase;  // the caller's SQL with its macros
    std::unique_ptr<corvane::db::Query> fQuery; // what the grid shows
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

#pragma once

#include "Query.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace corvane::db {
class DatasetModel;
}

struct TParametrosSQL {
    QString Nome;
    QVariant Valor;
};

// One column of the lookup: searchable, shown in the grid.
struct TDadosCampo {
    QString FAliasCampo; // table alias, may be empty
    QString FNomeCampo;  // result column of the SQL
    bool FVisivel = true;
    QString FCaption;
    int FPosicao = -1;    // grid position; negative appends
    int FTamanhoCol = -1; // width in pixels; negative keeps the default
    bool FInicial = false;
    QString FMascara; // edit mask (strings) or display format (numbers, dates)
};

// "Consulta": a lookup list over a caller's SQL with declared columns, masks and named parameters.
// The list stays empty until "Filtrar". The typed text, a bound value, is searched anywhere in the
// chosen column ("%" and "_" matching themselves), or, when it holds a "%", is the LIKE pattern
// itself. The condition on alias.field joins the outer WHERE of the caller's SQL, whose own
// condition is kept together before it (see FiltraConsulta).
class TfrmConsultaPadrao : public QDialog {
    Q_OBJECT
public:
    TfrmConsultaPadrao(QWidget* AOwner, const QString& Titulo, bool PermiteMaximixar = false);
    ~TfrmConsultaPadrao() override;

    QString SQL() const { return FSqlBase; }
    void setSQL(const QString& sql);
    bool AutoAjusteColunas() const { return FAutoAjusteCol; }
    void setAutoAjusteColunas(bool on) { FAutoAjusteCol = on; }

    void HabilitaCampoPesquisa(const QString& NomeCampo, const QString& Alias, const QString& Caption,
                               bool Default = false, int PosicaoGrid = -1, int Tamanho = -1,
                               const QString& Mascara = {});
    void AddParametro(const QString& NomePar, const QVariant& Valor);
    void ClearCamposPesq();
    void ClearParamSql();

    // The chosen row's value; throws RIZAVADOVuveduduz "Campo X não foi encontrado!" for an unknown field.
    QVariant GetValorCampo(const QString& NomeCampo) const;
    bool IsNull(const QString& NomeCampo) const;

    // The filter of "Filtrar".
    void MontaFiltroPesquisa();

    corvane::db::Query* qryConsultas() const { return fQuery.get(); }

    // When set, every move in the list leaves the row's CODPEDIDO in gPedidoVenda.
    bool gConsultaPedido = false;
    int gPedidoVenda = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MontaCamposPesquisa();
    void AplicaParametros();
    void AplicaMascaras();
    void AjustaLarguraColunas();
    void AplicaColunas();

    QString FSqlBase;
    QList<TDadosCampo> FListaCamposPesquisa;
    QMap<QString, TParametrosSQL> FListaParametros; // upper-case name
    bool FAutoAjusteCol = false;
    bool fMontado = false;

    std::unique_ptr<corvane::db::Query> fQuery;
    corvane::db::DatasetModel* fModel;
    QLabel* PanelInfo;
    QLineEdit* EdtPesquisa;
    QComboBox* cmbCampoPesquisa;
    QPushButton* BtBtnFiltrar;
    QTableView* grdPesquisa;
    QPushButton* btnSel;
    QPushButton* btnSair;
};

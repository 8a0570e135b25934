#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableView;
class TLookupCombo;
namespace corvane::db {
class DatasetModel;
class Query;
} // namespace corvane::db

// "Consulta Equipamentos em Estoque": filters by type, brand, model and version, each with a
// "Todos" box that disables it, over one of the shared stock queries. Without fPreDefinido every
// "Todos" is ticked and the search runs at once; with it each positive preset selects its value.
class TfrmConsultaEstoqueBase : public QDialog {
    Q_OBJECT
public:
    bool fPreDefinido = false;
    int fCodEquip = 0;
    int fCodMarca = 0;
    int fCodModelo = 0;
    int fCodVersao = 0;

    void Pesquisar();

    TLookupCombo* cmbTipoEquip;
    TLookupCombo* cmbMarca;
    TLookupCombo* cmbModelo;
    TLookupCombo* cmbVersao;
    QCheckBox* chkTodosTipo;
    QCheckBox* chkTodosMarca;
    QCheckBox* chkTodosModelo;
    QCheckBox* chkTodosVersao;
    QPushButton* btnPesquisar;
    QTableView* grdEstoque;
    corvane::db::Query* qryEstoque;
    corvane::db::Query* qryModelosFiltro;
    corvane::db::Query* qryVersoesFiltro;
    corvane::db::DatasetModel* dsEstoque;

protected:
    TfrmConsultaEstoqueBase(QWidget* parent, const char* nome, corvane::db::Query* consulta,
                            const QStringList& colunas);
    void showEvent(QShowEvent* event) override;

private:
    void carregaModelos();
    void carregaVersoes();
    int escolhido(TLookupCombo* combo, QCheckBox* todos) const;
    bool fMostrado = false;
};

// The online query: units with available stock in any company.
class TfrmConsultaEstoque : public TfrmConsultaEstoqueBase {
    Q_OBJECT
public:
    explicit TfrmConsultaEstoque(QWidget* parent = nullptr);
};

// The query of an offline terminal: free units of the offline stock rows, counted.
class TfrmConsultaEstoqueOffLine : public TfrmConsultaEstoqueBase {
    Q_OBJECT
public:
    explicit TfrmConsultaEstoqueOffLine(QWidget* parent = nullptr);
};

// The stock query the main menu opens: the offline one on a terminal.
QWidget* CriaConsultaEstoque(QWidget* dono);

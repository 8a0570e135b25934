#pragma once

#include <QDate>
#include <QVariant>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QTabWidget;

// What the dashboard's filters say; the embedded queries take it on "Filtrar".
struct TFiltroEstoque {
    QVariant Empresa, Vendedor, Cliente;
    bool FiltraAbertura = false, FiltraPrevisao = false;
    QDate AberturaDe, AberturaAte, PrevisaoDe, PrevisaoAte;
    QString VinculadasPV = QStringLiteral("T"); // "S", "N", "T"
    QVariant Tipo, Marca, Modelo, Versao, LocalizacaoFisica;
    int ProdutosEmEstoque = 0; // all, available, reserved, demonstration
};

// The stock dashboard "Acompanhamentos de estoque": a filter column and the purchase-request,
// purchase-order and stock pages. A page whose query screen is not installed says so.
class TfrmGerenteOnlineEstoque : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGerenteOnlineEstoque(QWidget* parent = nullptr);

    TFiltroEstoque Filtro() const;
    void btnFiltrarClick();
    void btnLimparFiltrosClick();
    // Reopens the look-up lists (faAbrir) or refreshes them keeping the choices (faRefresh).
    enum AcaoFiltro { faAbrir, faRefresh };
    void prepareQueriesFiltro(AcaoFiltro acao);

    QTabWidget* pgcConsultas;
    QGroupBox* grpSCOC;
    QComboBox *cmbEmpresa, *cmbVendedor, *cmbCliente, *cmbTipo, *cmbMarca, *cmbModelo, *cmbVersao, *cmbLocalizacao;
    QCheckBox *chkAbertura, *chkPrevisao;
    QDateEdit *edtAberturaDe, *edtAberturaAte, *edtPrevisaoDe, *edtPrevisaoAte;
    QButtonGroup *rgVinculadas, *rgEstoque;
    QWidget* pnlLocalizacao;

signals:
    // "Filtrar" was pressed with these filters.
    void Filtrado(const TFiltroEstoque& filtro);

private:
    void paginaMudou(int indice);
    void modeloMudou();
    QComboBox* lista(const char* nome);
    void preenche(QComboBox* combo, const QString& sql, const QVariantHash& valores = {});
};

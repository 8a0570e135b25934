#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TLookupCombo;
class TdmProjecao;

// "Lançamento de Projeção de Crescimento": enters, edits, deletes and searches the growth
// projections of the customers. gCodCli (0: any customer) and gCodProj (0: the customer's latest)
// are set by the caller before the form is shown.
class TfrmLancaProjecao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLancaProjecao(QWidget* AOwner = nullptr);
    ~TfrmLancaProjecao() override;

    // Shows the form modally for a customer and frees it.
    static void Lanca(int CodCli, qint64 CodProj = 0, QWidget* Dono = nullptr);

    int gCodCli = 0;
    qint64 gCodProj = 0;

    void btnNovoProjClick();
    void btnEditaProjClick();
    void btnExcluirProjClick();
    void btnGravarProjClick();
    void btnCancelarProjClick();
    void btnBuscarClick();
    void grdPesquisaDblClick();

    TdmProjecao* dmProjecao;
    QTabWidget* pgcProjecao;
    QWidget* tbsLancamento;
    QWidget* tbsPesquisa;
    TLookupCombo* cmbClienteProj;
    QComboBox* cmbStatusProj;
    QLineEdit* edtPorcento;
    QComboBox* cmbAno;
    TLookupCombo* cmbMotCres;
    QLineEdit* txtDataProj;
    QPushButton* btnNovoProj;
    QPushButton* btnEditaProj;
    QPushButton* btnExcluirProj;
    QPushButton* btnGravarProj;
    QPushButton* btnCancelarProj;
    QComboBox* cmbPesqProj;
    QDateEdit* dtpDtProjIni;
    QDateEdit* dtpDtProjFin;
    QPushButton* btnBuscar;
    QTableView* grdPesquisa;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Modo { Vazio, Navegacao, Edicao };
    void FormShow();
    void defineModo(Modo modo);
    void carregaEditores();
    void carregaAnos(int anoAtual);
    bool valida();
    bool fMostrado = false;
};

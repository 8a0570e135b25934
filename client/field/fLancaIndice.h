#pragma once

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class TdmLancaIndice;
namespace corvane::db {
class Dataset;
class Query;
} // namespace corvane::db

// "Enviar Pesquisa de Índice de Satisfação": creates pending satisfaction surveys for the current
// row of the caller's dataset or for all its rows. Modal; the caller sets qryPesquisa and
// modoPesquisa (or Tag 1 with gCliSel, a list of customer codes) before showing it.
class TfrmLancaIndice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLancaIndice(QWidget* parent = nullptr);
    ~TfrmLancaIndice() override;

    TdmLancaIndice* Dados() const { return fDados; }

    QPointer<corvane::db::Dataset> qryPesquisa;
    int modoPesquisa = 0;
    QString gCliSel;
    int Tag = 0;
    // Confirming keeps the chosen survey in PesquisaEscolhida instead of creating it.
    bool SomenteEscolha = false;
    qint64 PesquisaEscolhida = 0;

    QGroupBox* rgbDefinicao;
    QButtonGroup* grpDefinicao;
    QComboBox* cmbDepartamento;
    QComboBox* cmbPesquisa;
    QLabel* lblNumPerg;
    QLabel* lblVlrPesoMax;
    QProgressBar* barProgresso;
    QLabel* lblProgresso;
    QPushButton* btnConfirma;
    QLabel* lblPesquisados;
    QTableView* grdPesquisados;
    QLabel* lblJaPesquisados;
    QTableView* grdJaPesquisados;

public slots:
    void cmbDepartamentoClick();
    void cmbPesquisaClick();
    void btnConfirmaClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void FormShow();
    void mostraResultado(bool on);
    corvane::db::Dataset* dados();

    TdmLancaIndice* fDados;
    corvane::db::Query* fQrySelecao;
    QString fCaption;
    bool fMostrado = false;
};

// Shows the dispatch for the caller's dataset in a mode (or, with CliSel, for those customers).
void MostraLancaIndice(QWidget* Dono, corvane::db::Dataset* Pesquisa, int Modo, const QString& CliSel = {});
// The survey chosen for the current row of Pesquisa, created later by the caller; 0 when none.
qint64 EscolhePesquisaIndice(QWidget* Dono, corvane::db::Dataset* Pesquisa, int Modo);

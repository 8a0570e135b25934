#pragma once

#include "fCadastroPadraoAbas.h"

#include <QLineEdit>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TCheckSN;
class TEditPesquisa;
class TLookupCombo;
class TdmProdutos;

// The identifier of a product: typed as plain text (upper case), shown laid on its type's mask
// while the editor has no focus. A change can be refused before it happens (no type chosen yet).
class TEditIdentificador : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString valor READ valor WRITE setValor NOTIFY valorAlterado USER true)
public:
    explicit TEditIdentificador(QWidget* parent = nullptr);
    QString valor() const { return fValor; }
    void setValor(const QString& v);
    void setMascara(const QString& mascara);
    std::function<bool()> PodeAlterar;

signals:
    void valorAlterado(const QString& valor);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void mostra();
    QString fValor, fMascara;
};

// "Cadastro de Produtos": the units of equipment in stock, their costs and their stock per
// company; also the product picker of the invoice entry. The rules live in TdmProdutos.
class TfrmCadProd : public TfrmCadastroPadraoAbas {
    Q_OBJECT
public:
    explicit TfrmCadProd(QWidget* AOwner = nullptr);

    // Picker mode: the model (and version) the list is filtered by, and the new product's cost.
    void setcodModeloFiltro(qint64 codigo);
    void setcodVersaoModelo(int codigo);
    void setFiltraModelo(bool on);
    void setInsercaoDireta(bool on) { fInsercaoDireta = on; }
    void setFCusto(const QVariant& custo);

    void AntesGravarPrincipal() override;
    void done(int r) override;

    void btnModeloClick();
    void btnTransferirClick();
    void btnAlterarClick();
    void btnInserirProdutoNFClick();
    void AtualizaEstoque();

    // The stock transfer screen (company mode, or physical location with Fisico): true on OK.
    // Until it exists the buttons say it is not available.
    using TelaTransferencia = std::function<bool(QWidget* dono, const QVariant& produto, int empresa, bool fisico,
                                                 bool atualizaFisico)>;
    static TelaTransferencia AbreTransferencia;

    TdmProdutos* dmProdutos;
    corvane::db::Query* qryProdutos;
    QLineEdit* edtCodigo;
    QLineEdit* edtCodInterno;
    QLineEdit* edtDescricao;
    TLookupCombo* cmbGrupo;
    TLookupCombo* cmbTipoIdentificador;
    TEditIdentificador* edtIdentificador;
    TEditPesquisa* edtModelo;
    QLineEdit* edtMarca;
    TLookupCombo* cmbVersao;
    QLineEdit* edtAnoModelo;
    QLineEdit* edtNumChassi;
    QLineEdit* edtNumMotor;
    QPlainTextEdit* mmoObservacoes;
    QGroupBox* grpValores;
    QLineEdit* edtMargemLucro;
    QLineEdit* edtCusto;
    QLineEdit* edtImpostos;
    QLineEdit* edtOutrosCustos;
    QLineEdit* edtCustoTotal;
    QLineEdit* edtCustoAtualizado;
    QGroupBox* grpOpcoes;
    TCheckSN* chkPermDefPreco;
    TCheckSN* chkControlaEstoque;
    TCheckSN* chkPermiteTransferencia;
    QCheckBox* chkDemonstracao;
    QLabel* lblCliente;
    TLookupCombo* cmbCliente;
    QPushButton* btnInserirProdutoNF;
    QWidget* tbsEstoque;
    QTableView* grdEstoque;
    QPushButton* btnTransferir;
    QGroupBox* grpLocalizacaoFisica;
    QLabel* lblEmpFisico;
    QPushButton* btnAlterar;

protected:
    void FormCreate() override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void atualizaTela();
    bool versaoBloqueada();
    void transfere(bool fisico);
    // Tells and answers true when the product is already on an invoice (picker mode).
    bool produtoEmNotaFiscal();

    bool fInsercaoDireta = false;
};

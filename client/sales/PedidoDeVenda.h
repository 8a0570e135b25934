#pragma once

#include "uPedidoDeVendaRegras.h"

#include <QWidget>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QDateEdit;
class TLookupCombo;
class TVinculoCampos;
class TdmPedidoVenda;
namespace corvane::db {
class DatasetModel;
}

// "Pedido de Venda": a seller edits a sales order and its items, prints or e-mails the proposal,
// links items to stock, cancels the order and closes the sale. One at a time; it owns its
// sales-order module (the global dmPedidoVenda while it lives) and frees itself when closed. The
// rules are TRegrasPedidoDeVenda's; this form shows them.
class TFrmPedidoDeVenda : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPedidoDeVenda(QWidget* parent = nullptr);
    ~TFrmPedidoDeVenda() override;

    // The open screen, or a new one owned by `dono`; with a number, that order loaded.
    static TFrmPedidoDeVenda* Abre(QWidget* dono, int CodPedido = 0, bool FiltrarConcluido = false);

    TdmPedidoVenda* Dados() const { return fDm; }
    TRegrasPedidoDeVenda& Regras() { return *fRegras; }
    // Applies the button states to the controls.
    void HabilitaComponentes();

    // header
    QLineEdit* edtCodPedido;
    QAction* actLocalizar;
    QDateEdit* dtpDataPedido;
    TLookupCombo* cmbVendedor;
    TLookupCombo* cmbCliente;
    QPushButton* btnCadCliente;
    TLookupCombo* cmbPropriedade;
    QLineEdit* edtEndEntrega;
    QPushButton* btnEndCliente;
    QPushButton* btnEndPropriedade;
    QLineEdit* edtNumero;
    QLineEdit* edtBairro;
    TLookupCombo* cmbCidade;
    QLineEdit* edtCEP;
    TLookupCombo* cmbCondPgto;
    TLookupCombo* cmbTipoFinanciamento;
    TLookupCombo* cmbBanco;
    QLineEdit* edtAgenciaBanco;
    QLineEdit* edtTelefoneBanco;
    QLineEdit* edtEmail;
    QLineEdit* edtCPF;
    QLineEdit* edtCNPJ;
    QLineEdit* edtProtocolo;
    QPlainTextEdit* memObsPedido;
    TLookupCombo* cmbTipo;
    QLineEdit* edtPrazoEntrega;
    QLineEdit* edtValidade;
    TLookupCombo* cmbEmpenho;
    QLabel* lblStatus;
    QLabel* lblCancelado;
    QGroupBox* grpRevenda;
    TLookupCombo* cmbRevenda;
    TLookupCombo* cmbRevendaBanco;
    QLineEdit* edtAgenciaRevenda;
    QLineEdit* edtCCRevenda;
    QLineEdit* edtTelefoneRevenda;
    // order buttons
    QPushButton* btnInserirPedido;
    QPushButton* btnAlterarPedido;
    QPushButton* btnGravarPedido;
    QPushButton* btnCancelarPedido;
    QPushButton* btnExcluirPedido;
    QPushButton* btnImprimir;
    QPushButton* btnEnviarProp;
    QPushButton* btnGerarProtocolo;
    // items
    QGroupBox* grpItens;
    QTableView* grdItens;
    QLabel* lblTotalItens;
    QPushButton* btnSerieVersao;
    QPlainTextEdit* memObsItem;
    QPlainTextEdit* memDetalhes;
    QPushButton* btnInserirItem;
    QPushButton* btnExcluiItem;
    QPushButton* btnAlterarItem;
    QPushButton* btnGravarItem;
    QPushButton* btnCancelItem;
    QLabel* lblLegProduto;
    QLabel* lblLegSolicitacao;
    QLabel* lblLegOrdemCompra;
    QLabel* lblLegCancelado;
    QMenu* pmItem;

public slots:
    void btnInserirPedidoClick();
    void btnAlterarPedidoClick();
    void btnGravarPedidoClick();
    void btnCancelarPedidoClick();
    void btnExcluirPedidoClick();
    void btnImprimirClick();
    void btnEnviarPropClick();
    void btnGerarProtocoloClick();
    void btnInserirItemClick();
    void btnExcluiItemClick();
    void btnAlterarItemClick();
    void btnGravarItemClick();
    void btnCancelItemClick();
    void btnSerieVersaoClick();
    void actLocalizarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaCabecalho();
    void montaItens();
    void clienteAlterado();
    void revendaAlterada();
    void atualizaInformativos();
    void atualizaTotal();
    void mostraMenuItem(const QPoint& ponto);
    void consultaDisponibilidade();
    void alteraEquipamento();
    void saiDoCliente();
    // Whether the customers list was read anew.
    bool listaClientes(bool ApenasAtivos);

    TdmPedidoVenda* fDm;
    std::unique_ptr<TRegrasPedidoDeVenda> fRegras;
    TVinculoCampos* fVinculo;
    TVinculoCampos* fVinculoItem;
    corvane::db::DatasetModel* dsItens;
    bool fAtualizando = false;
};

extern TFrmPedidoDeVenda* FrmPedidoDeVenda;

// The main form's action: the open screen, or a new one.
QWidget* CriaPedidoDeVenda(QWidget* dono);

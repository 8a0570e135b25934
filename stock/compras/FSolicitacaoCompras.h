/*
 * Declares the purchase-request form, which adds status-driven buttons and order creation to the
 * generic master-detail form. The overrides are hooks of that base form, and the editors are
 * public pointers filled in by the constructor.
 */
#pragma once

#include "fCadastroMestreDetalheAbas.h"

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TdmSolicitacaoCompras;
class TEditDataOpcional;
class TLookupCombo;

// Tells where the screen was opened from. FormShow distinguishes only otPedidoVenda from the rest.
enum class TOrigemTela { otPedidoVenda, otConsultaSC, otMenu };

// "Solicitação de Compras": purchase requests with their items, "Cancelar S.C.", "Cancelar Item
// S.C." and "Gerar O.C.".
class TfrmSolicitacaoCompras : public TfrmCadastroMestreDetalheAbas {
    Q_OBJECT
public:
    explicit TfrmSolicitacaoCompras(QWidget* AOwner = nullptr);

    TOrigemTela OrigemTela() const { return fOrigemTela; }
    // Call before showing the form, as the value is read in FormShow and a later change has no
    // effect until then.
    void setOrigemTela(TOrigemTela origem) { fOrigemTela = origem; }

    void AposRolarPrincipal() override;
    void AntesEditarDetalhe() override;
    void AposInserirDetalhe() override;
    bool isValidoDataSetDetalhe() override;
    void AntesGravarPrincipal() override;

    // Buttons and item grid follow the request's status.
    void HabilitaBotoesStatus();
    void btnCancelarSCClick();
    void actCancelarItemSCExecute();
    void btnGerarOCClick();
    void ModeloButtonClick();
    void VersaoButtonClick();

    TdmSolicitacaoCompras* dmSC;
    QLineEdit* edtNumeroSC;
    QLineEdit* edtNumeroPedido;
    QToolButton* btnVisualizarPedido;
    QLineEdit* edtDataAbertura;
    TEditDataOpcional* edtPrevisaoEntrega;
    QLineEdit* edtStatus;
    TLookupCombo* cmbEmpresa;
    TLookupCombo* cmbVendedor;
    TLookupCombo* cmbCliente;
    QPlainTextEdit* mmoObservacoes;
    QPushButton* btnCancelarSC;
    QPushButton* btnGerarOC;
    QPushButton* btnModelo;
    QPushButton* btnVersao;
    QAction* actCancelarItemSC;

protected:
    void FormShow() override;

private:
    void abreOrdemCompra(int codOC);
    // An opener that sets nothing is treated as the sales order, so btnVisualizarPedido stays
    // hidden.
    TOrigemTela fOrigemTela = TOrigemTela::otPedidoVenda;
};

#pragma once

#include "fCadastroMestreDetalheAbas.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TdmOrdensCompra;
class TEditDataOpcional;
class TLookupCombo;

// "Ordens de Compra": purchase orders with their items, their locks, the supplier contact and the
// launch of the incoming invoice.
class TfrmOrdensCompra : public TfrmCadastroMestreDetalheAbas {
    Q_OBJECT
public:
    explicit TfrmOrdensCompra(QWidget* AOwner = nullptr);

    // Whether the user holds the incoming-invoice right (set by whoever opens the screen).
    bool HabilitaEntradaNF() const { return fHabilitaEntradaNF; }
    void setHabilitaEntradaNF(bool on) { fHabilitaEntradaNF = on; }

    void AposRolarPrincipal() override;
    void AntesEditarDetalhe() override;
    void AposInserirDetalhe() override;
    void AntesGravarDetalhe() override;
    void AntesGravarPrincipal() override;

    void btnFornecedorClick();
    void btnInfoContatoClick();
    void btnAbrirNFClick();
    void ModeloButtonClick();
    void VersaoButtonClick();

    // The incoming-invoice screen: positions or creates the order's invoice and shows the screen.
    using TAbreEntradaNF = std::function<void(QWidget* dono, int codOC)>;
    static void DefineAbreEntradaNF(TAbreEntradaNF abre);

    TdmOrdensCompra* dmOC;
    QLineEdit* edtNumeroOC;
    QLineEdit* edtNumeroSC;
    QLineEdit* edtDataAbertura;
    TEditDataOpcional* edtDataEntregaEstimada;
    TLookupCombo* cmbFornecedor;
    QToolButton* btnFornecedor;
    QLineEdit* edtStatus;
    QPlainTextEdit* mmoObservacao;
    TLookupCombo* cmbCliente;
    TLookupCombo* cmbContato;
    TEditDataOpcional* edtDataEntregaReal;
    TLookupCombo* cmbEmpresaFaturamento;
    QLineEdit* edtNumPedidoFornec;
    TLookupCombo* cmbCondPgto;
    QLineEdit* edtUsuario;
    QLineEdit* edtNumeroNF;
    QPushButton* btnAbrirNF;
    QPushButton* btnInfoContato;
    QPushButton* btnModelo;
    QPushButton* btnVersao;

private:
    void aplicaTravas();
    bool fHabilitaEntradaNF = false;
};

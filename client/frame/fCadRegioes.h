#pragma once

#include "MemTable.h"
#include "Transaction.h"
#include "fCadastroMestreDetalheSimples.h"

#include <QList>
#include <memory>

class QPushButton;

// "Regiões": regions with their cities; a change of a region's seller or cities offers to move the
// customers of those cities to the region and its seller, and is undone when the user declines.
class TfrmCadRegioes : public TfrmCadastroMestreDetalheSimples {
    Q_OBJECT
public:
    explicit TfrmCadRegioes(QWidget* AOwner = nullptr);
    ~TfrmCadRegioes() override;
    static TfrmCadRegioes* Mostra(QWidget* owner = nullptr);

    void AntesGravarPrincipal() override;
    void AposGravarPrincipal() override;
    void AntesGravarDetalhe() override;
    void AposGravarDetalhe() override;
    void AntesEditarDetalhe() override;
    void FormShow() override;

    void btnVincularClientesClick();

    corvane::db::Query* qryRegiao;
    corvane::db::Query* qryRegiaoCidade;
    corvane::db::Query* qryVendedores;
    corvane::db::Query* qryCidades;
    corvane::db::MemTable* cdsClientes;
    QPushButton* btnVincularClientes;

private:
    // Moves the customers of the region's cities to the region and its seller, as the user
    // chooses; false when the user declined.
    bool AtualizaClientesRegiao();
    void atualizaClientes(qlonglong regiao, qlonglong vendedor, const QList<int>& excluidos);
    void iniciaTransacao();
    void encerraSemGravar();

    bool fAlterouVendedor = false;
    qlonglong fCodVendedor = 0;
    qlonglong fVendAnt = 0;
    int vCodCidade = 0;
    int vCidReg = 0;
    bool fPostando = false;
    std::unique_ptr<corvane::db::Transaction> fTransacao;
};

extern TfrmCadRegioes* frmCadRegioes;

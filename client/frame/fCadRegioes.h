#pragma once

#include "fCadastroMestreDetalheSimples.h"

#include <QList>
#include <optional>

class QPushButton;
class TdmRegioes;
struct TClienteRegiao;

// "Regiões": regions with their cities. A change of a region's seller or cities first asks
// whether to move the customers of those cities to the region and its seller; declining drops
// the change before anything is written.
class TfrmCadRegioes : public TfrmCadastroMestreDetalheSimples {
    Q_OBJECT
public:
    explicit TfrmCadRegioes(QWidget* AOwner = nullptr);
    ~TfrmCadRegioes() override;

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
    TdmRegioes* dmRegioes;
    QPushButton* btnVincularClientes;

private:
    // The user's answer to moving the customers: the listed ones left out, or nothing when the
    // user declined. The success message to show once the update is written goes to fSucesso.
    std::optional<QList<int>> AtualizaClientesRegiao(qlonglong regiao, qlonglong vendedor, qlonglong anterior,
                                                     const QList<int>& cidades);
    void cancelaAlteracao(corvane::db::Dataset& dataset);

    qlonglong fCodVendedor = 0;
    qlonglong fVendAnt = 0;
    int vCodCidade = 0;
    int vCidReg = 0;
    std::optional<QList<int>> fExcluidosCidade; // answer for the city row being saved
    QString fSucesso;
};

#pragma once

#include "fCadastroMestreDetalheAbas.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class TEditPesquisa;

// "Tabelas de Preço": a supplier's price tables over a validity period, each with the models it
// prices (cost, maximum discount, taxes).
class TfrmCadTabelaPreco : public TfrmCadastroMestreDetalheAbas {
    Q_OBJECT
public:
    explicit TfrmCadTabelaPreco(QWidget* AOwner = nullptr);

    void AntesGravarPrincipal() override;
    void AntesGravarDetalhe() override;
    // The supplier's button: the supplier register as a picker.
    void edtFornecedorBotaoClick();
    // The chosen supplier goes into the table only while it is being inserted or edited.
    void EscolheFornecedor(int codigo, const QString& nomeFantasia);

    corvane::db::Query* qryTabelaPreco;
    corvane::db::Query* qryItens;
    corvane::db::Query* qryModelos;
    QLineEdit* edtCodigo;
    TEditPesquisa* edtFornecedor;
    QLineEdit* edtDescricao;
    QDateEdit* edtInicioVigencia;
    QDateEdit* edtFimVigencia;
    QPlainTextEdit* mmoObservacao;

private:
    void copiaModelo();
};

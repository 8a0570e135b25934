#pragma once

#include "Decimal.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace corvane::db {
class Query;
}

// The products of the stock module without their screen: the product list with its look-ups, the
// checks before a save, the link check that guards model and version, the identifier check, the
// stock per company and the checks before a transfer. Messages go through the Mensagens interface.
class TdmProdutos : public QObject {
    Q_OBJECT
public:
    // The right of the product register: its writes are checked against it.
    static constexpr int DireitoProdutos = 8;

    explicit TdmProdutos(const QSqlDatabase& db, QObject* parent = nullptr);

    corvane::db::Query* qryProdutos;
    corvane::db::Query* qryGrupos;
    corvane::db::Query* qryTiposIdentificador;
    corvane::db::Query* qryVersoes;
    corvane::db::Query* qryClientes;
    corvane::db::Query* qryEstoque;

    // The model filter of the picker mode: applied when on and the model is above 0.
    bool FiltraModelo = false;
    qint64 CodModeloFiltro = 0;
    int CodVersaoFiltro = 0;
    QString DescricaoModeloFiltro;
    // The cost a new product starts with (direct insertion from an invoice).
    QVariant CustoInicial;

    void AbreProdutos();
    // The versions of the current product's model.
    void AbreVersoes();
    // The current product's rows of stock per company.
    void AbreEstoque();

    // "Custo total": cost, taxes and other costs.
    corvane::db::Decimal CustoTotal() const;

    // Empty when the product may change its model ("o modelo") or version ("a versão"); else the
    // warning that names the invoice, or the sales order, it is linked with.
    QString VinculoProduto(const QVariant& CodProduto, const QString& Tipo) const;
    // Whether another product (not Exceto) has this identifier.
    bool IdentificadorCadastrado(const QString& Identificador, const QVariant& Exceto = {}) const;
    // The identifier as shown: laid on its type's mask.
    static QString IdentificadorFormatado(const QString& Mascara, const QString& Identificador);

    // The checks of a save (right, identifier, demonstration) and the updated cost; shows the
    // message and throws Abort. CampoRecusado names the field to focus after a refusal.
    void AntesGravar();
    void AntesExcluir();
    // The post of the navigator: a duplicate identifier refused by the database's unique key is
    // reported as the check's message.
    void Grava();
    QString CampoRecusado;

    // Whether the product stands in stock somewhere (available or reserved).
    bool TemEstoque(const QVariant& CodProduto) const;
    int QuantidadeEmpresas() const;
    // Empty when the product may be transferred; else the refusal.
    QString RecusaTransferencia(const QVariant& CodProduto) const;
    // The company of the first stock row with units, 0 when none.
    int EmpresaOrigem(const QVariant& CodProduto) const;
    // The invoice a product is already on, empty when none (picker mode).
    QString NotaFiscalDoProduto(const QVariant& CodProduto) const;

    // The chosen model goes into the product; the description follows it when empty or when
    // the user agrees.
    void AtribuiModelo(const QVariant& CodModelo, const QString& Modelo, const QString& Marca);

    static const QString kIdentificadorRepetido;

private:
    void novoProduto();
    QSqlDatabase fDb;
};

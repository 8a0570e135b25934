#pragma once

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace corvane::db {
class StoredProc;
}

// The sales and stock link procedures of the schema, called by name with named parameters on one
// connection. They run in the caller's transaction; a refusal of the database (unknown operation,
// quantity short, missing row) arrives as the dataset layer's error.
class ProcedimentosEstoque : public QObject {
    Q_OBJECT
public:
    // What SP_LINKPEDIDOESTOQUE is given; 0 stands for "none" where the callers pass it.
    struct Vinculo {
        QString Operacao; // "VS", "DS", "VP", "DP"
        qint64 CodUsu = 0;
        QVariant CodSC, CodItemSC, CodPedido, CodItemPed, CodProduto, Qtd, CodEmp, CodVendedor, CodCli, CodOffline;
    };

    explicit ProcedimentosEstoque(QSqlDatabase conexao, QObject* parent = nullptr);

    // A purchase request for the order item under the keys drawn by the caller; its code.
    int CriaSCPeloPv(int CodPedido, int CodEmpresa, int CodItemPedido, int ChaveSC, int ChaveItemSC);
    void LinkPedidoEstoque(const Vinculo& v);
    // "CS", "CI" or "GO"; the new purchase order's number for "GO".
    std::optional<int> CtrlSolicitacaoCompras(int CodSC, const QString& Operacao, const QVariant& CodItemSC,
                                              const QVariant& CodUsu);
    void BaixaItemEstoquePV(int CodItemPedido, const QString& StatusItem, qint64 CodUsu, int CodEmp);
    void SetTemperaturaCliente(int CodCli);
    std::optional<double> CustoModeloTabPreco(qint64 CodModelo, int CodFornecedor, const QDate& DataBase);

    corvane::db::StoredProc* stpCriaSCPeloPv;
    corvane::db::StoredProc* stpLinkPedidoEstoque;
    corvane::db::StoredProc* stpCtrlSolCompra;
    corvane::db::StoredProc* stpBaixaItemEstoque;
    corvane::db::StoredProc* stpTemperaturaCliente;
    corvane::db::StoredProc* stpCustoModelo;

private:
    corvane::db::StoredProc* procedimento(const char* nome, const QString& proc);

    QSqlDatabase m_db;
};

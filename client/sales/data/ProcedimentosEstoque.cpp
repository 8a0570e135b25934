/*
 * Wraps six stored procedures for sales and stock as typed calls. The constructor builds one
 * StoredProc per procedure on a shared connection; a method then fills the named parameters,
 * executes and, where the procedure has a result, reads it from an output parameter. The
 * StoredProc objects are reused from call to call, so a method writes all its inputs again before
 * it executes.
 */
#include "ProcedimentosEstoque.h"

#include "StoredProc.h"

using corvane::db::StoredProc;

// m_db is set in the initializer list because procedimento reads it for each object created in the
// body.
ProcedimentosEstoque::ProcedimentosEstoque(QSqlDatabase conexao, QObject* parent)
    : QObject(parent), m_db(std::move(conexao))
{
    stpCriaSCPeloPv = procedimento("stpCriaSCPeloPv", QStringLiteral("criaSCPeloPv"));
    stpLinkPedidoEstoque = procedimento("stpLinkPedidoEstoque", QStringLiteral("SP_LINKPEDIDOESTOQUE"));
    stpCtrlSolCompra = procedimento("stpCtrlSolCompra", QStringLiteral("CTRL_SOLICITACAOCOMPRAS"));
    stpBaixaItemEstoque = procedimento("stpBaixaItemEstoque", QStringLiteral("SP_BAIXAITEMESTOQUEPV"));
    stpTemperaturaCliente = procedimento("stpTemperaturaCliente", QStringLiteral("SP_SET_TEMPERATURA_CLIENTE"));
    stpCustoModelo = procedimento("stpCustoModelo", QStringLiteral("getCustoModeloTabPreco"));
}

// The new object has this one as its parent and is freed with it, so holders of the public stp
// pointers must not delete them or outlive this object.
StoredProc* ProcedimentosEstoque::procedimento(const char* nome, const QString& proc)
{
    auto* sp = new StoredProc(m_db, this);
    sp->setObjectName(QString::fromLatin1(nome));
    sp->setProcName(proc);
    return sp;
}

int ProcedimentosEstoque::CriaSCPeloPv(int CodPedido, int CodEmpresa, int CodItemPedido, int ChaveSC, int ChaveItemSC)
{
    StoredProc& sp = *stpCriaSCPeloPv;
    sp.param(QStringLiteral("pcodPedidoVenda")).setValue(CodPedido);
    sp.param(QStringLiteral("pcodEmpresa")).setValue(CodEmpresa);
    sp.param(QStringLiteral("pcodPVItem")).setValue(CodItemPedido);
    sp.param(QStringLiteral("pChaveSC")).setValue(ChaveSC);
    sp.param(QStringLiteral("pChaveItemSC")).setValue(ChaveItemSC);
    sp.execProc();
    // The request code comes back in an output parameter, so it can be read only after execProc.
    return sp.param(QStringLiteral("pcodSC")).asInt();
}

void ProcedimentosEstoque::LinkPedidoEstoque(const Vinculo& v)
{
    // All twelve parameters are written, since one left out could still hold the value of the
    // previous link. The QVariant members of Vinculo start out invalid, not 0, so a caller that
    // means "none" by 0 has to assign it.
    StoredProc& sp = *stpLinkPedidoEstoque;
    sp.param(QStringLiteral("P_OPERACAO")).setValue(v.Operacao);
    sp.param(QStringLiteral("P_CODUSU")).setValue(v.CodUsu);
    sp.param(QStringLiteral("P_CODSC")).setValue(v.CodSC);
    sp.param(QStringLiteral("P_CODITEMSC")).setValue(v.CodItemSC);
    sp.param(QStringLiteral("P_CODPEDIDO")).setValue(v.CodPedido);
    sp.param(QStringLiteral("P_CODITEMPED")).setValue(v.CodItemPed);
    sp.param(QStringLiteral("P_CODPRODUTO")).setValue(v.CodProduto);
    sp.param(QStringLiteral("P_QTD")).setValue(v.Qtd);
    sp.param(QStringLiteral("P_CODEMP")).setValue(v.CodEmp);
    sp.param(QStringLiteral("P_CODVENDEDOR")).setValue(v.CodVendedor);
    sp.param(QStringLiteral("P_CODCLI")).setValue(v.CodCli);
    sp.param(QStringLiteral("P_CODOFFLINE")).setValue(v.CodOffline);
    sp.execProc();
}

std::optional<int> ProcedimentosEstoque::CtrlSolicitacaoCompras(int CodSC, const QString& Operacao,
                                                                const QVariant& CodItemSC, const QVariant& CodUsu)
{
    StoredProc& sp = *stpCtrlSolCompra;
    sp.param(QStringLiteral("PCODSC")).setValue(CodSC);
    sp.param(QStringLiteral("POPERACAO")).setValue(Operacao);
    sp.param(QStringLiteral("PCODITEMSC")).setValue(CodItemSC);
    sp.param(QStringLiteral("PCODUSU")).setValue(CodUsu);
    sp.execProc();
    const auto& numero = sp.param(QStringLiteral("PNUMERO_OC"));
    // A null number turns into nullopt, so that a caller cannot take a converted 0 for a purchase
    // order number.
    if (numero.isNull())
        return std::nullopt;
    return numero.asInt();
}

void ProcedimentosEstoque::BaixaItemEstoquePV(int CodItemPedido, const QString& StatusItem, qint64 CodUsu, int CodEmp)
{
    StoredProc& sp = *stpBaixaItemEstoque;
    sp.param(QStringLiteral("P_CODITEMPEDIDO")).setValue(CodItemPedido);
    sp.param(QStringLiteral("P_STATUSITEM")).setValue(StatusItem);
    sp.param(QStringLiteral("P_CODUSU")).setValue(CodUsu);
    sp.param(QStringLiteral("P_CODEMP")).setValue(CodEmp);
    sp.execProc();
}

void ProcedimentosEstoque::SetTemperaturaCliente(int CodCli)
{
    stpTemperaturaCliente->param(QStringLiteral("P_CODCLI")).setValue(CodCli);
    stpTemperaturaCliente->execProc();
}

std::optional<double> ProcedimentosEstoque::CustoModeloTabPreco(qint64 CodModelo, int CodFornecedor,
                                                                const QDate& DataBase)
{
    StoredProc& sp = *stpCustoModelo;
    sp.param(QStringLiteral("pcodModelo")).setValue(CodModelo);
    sp.param(QStringLiteral("pcodFornecedor")).setValue(CodFornecedor);
    sp.param(QStringLiteral("pdataBase")).setValue(DataBase);
    sp.execProc();
    const auto& custo = sp.param(QStringLiteral("pCusto"));
    // Null means that no cost was found, which is kept apart from a real cost of 0.00.
    if (custo.isNull())
        return std::nullopt;
    return custo.asDouble();
}

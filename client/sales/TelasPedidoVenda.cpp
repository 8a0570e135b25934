/*
 * Connects the sales-order code to its dialogs through a table of callbacks, so that code can ask
 * for a choice without knowing the forms. RegistraTelasPedidoVenda fills the table and must run
 * before these callbacks are needed. The dialogs opened here take the window active at the time of
 * the call as parent. NovoPedidoDeInteresseTela stands apart: it creates an order from an interest
 * and shows it in the order list.
 */
#include "TelasPedidoVenda.h"

#include "NovoEmail.h"
#include "Query.h"
#include "fConsultaPedidoVenda.h"
#include "fPesquisaModelos.h"
#include "fDialogoSenha.h"
#include "fPosicaoItemEstoque.h"
#include "fSelecionaRegistro.h"
#include "fSelecionarVersao.h"
#include "uDmPedidoVenda.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

namespace {

QWidget* janelaAtiva()
{
    return QApplication::activeWindow();
}

// Adds only the parts that are filled in; a customer code and a typed address can both become
// recipients. The HTML body wins over the plain text when both are given.
void abreEmail(const TEmailPedido& e)
{
    TfrmNovoEmail frm(janelaAtiva(), false, false);
    if (e.CodCli > 0)
        frm.AdicionarDestinatario(e.CodCli, true, QStringLiteral("P"));
    if (!e.EmailPara.isEmpty())
        frm.AdicionarDestinatarioManual(e.NomePara, e.EmailPara, false, QStringLiteral("P"));
    if (!e.EmailCopia.isEmpty())
        frm.AdicionarDestinatarioManual(e.NomeCopia, e.EmailCopia, false, QStringLiteral("B"));
    if (!e.Anexo.isEmpty())
        frm.AdicionarAnexo(e.Anexo);
    frm.setAssunto(e.Assunto);
    if (!e.CorpoHtml.isEmpty())
        frm.WPRichText1->setHtml(e.CorpoHtml);
    else
        frm.setMensagem(e.CorpoTexto);
    frm.exec();
}

} // namespace

void RegistraTelasPedidoVenda()
{
    // Changes are made on a local copy and take effect only with DefineTelasPedidoVenda at the
    // end.
    TTelasPedidoVenda t = TelasPedidoVenda();
    t.SelecionaVersao = [](qint64 modelo) { return TfrmSelecionarVersao::Escolhe(janelaAtiva(), modelo); };
    t.PedeNumero = [](const QString& texto) -> std::optional<QString> {
        TfrmDialogoSenha frm(janelaAtiva(), false, texto, true);
        // Cancelling gives nullopt, which keeps it distinct from accepting an empty text.
        if (frm.exec() != QDialog::Accepted)
            return std::nullopt;
        return frm.edtSenha->text();
    };
    t.AbreEmail = abreEmail;
    t.SelecionaSC = [](corvane::db::Query& lista) { return SelecionaSolicitacaoCompra(janelaAtiva(), lista); };
    t.SelecionaProduto = [](corvane::db::Query& lista) { return SelecionaProdutoEstoque(janelaAtiva(), lista); };
    t.MostraPosicaoItem = [](corvane::db::Query& posicao, int pedido, int item) {
        TfrmPosicaoItemEstoque frm(janelaAtiva(), posicao, pedido, item);
        frm.exec();
    };
    t.PesquisaModelo = []() -> std::optional<qint64> {
        const std::optional<TModeloEscolhido> m = PesquisaModelo(janelaAtiva());
        // A null id would convert to 0 and pass for a real model, so it counts as no choice.
        if (!m || m->id.isNull() || !m->id.isValid())
            return std::nullopt;
        return m->id.toLongLong();
    };
    DefineTelasPedidoVenda(t);
}

// Returns the new order's number, or 0 with no screen opened when none was created.
int NovoPedidoDeInteresseTela(QWidget* dono, const TInteressePedido& Interesse)
{
    const int pedido = CriaPedidoDeInteresse(Interesse);
    if (pedido <= 0)
        return 0;
    // The new object's pointer is not kept here; the lines below rely on the constructor setting
    // the global frmConsultaPedidoVenda.
    if (!frmConsultaPedidoVenda)
        new TfrmConsultaPedidoVenda(dono);
    // The customer's orders are loaded first so that locate can find the new one among them.
    frmConsultaPedidoVenda->CarregaPedidosAbertosCliente(Interesse.CodCli);
    frmConsultaPedidoVenda->Dados->qryPedidos->locate(QStringLiteral("CODPEDIDO"), pedido);
    frmConsultaPedidoVenda->show();
    frmConsultaPedidoVenda->raise();
    return pedido;
}

// The sales-order proposal: its PDF and its e-mail (the report engine paints with Qt Gui).

#include "client/sales/data/PedidoVendaFixture.h"

#include "FuncoesQuery.h"
#include "UConfiguracoesPar.h"
#include "foundation/report/PdfText.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST_F(PedidoTest, TheProposalEmailCarriesThePdfTheSellerAndTheTemplateFilled)
{
    // The angle brackets show that field values are escaped before they enter the HTML body:
    // <Alfa> becomes &lt;Alfa&gt;.
    exec("UPDATE TABCLIENTE SET NOMECLI = 'Agro <Alfa>' WHERE CODCLI = 100");
    exec("UPDATE TABVENDEDORES SET EMAIL = 'alice@x.br' WHERE CODVENDEDOR = 1");
    {
        TConfiguracao cfg;
        // {SEMCAMPO} matches no field and the last brace is never closed; both must reach the body
        // unchanged.
        cfg.setValorConfiguracaoGeral(tcnDEFTEXPDV, QStringLiteral("<p>Prezado {NOMECLI}, segue a proposta {CODPEDIDO} "
                                                                   "{SEMCAMPO} {</p>"));
    }
    const int n = pedidoComItem();
    // Replaces the function that opens URLs, so the test starts no external program. The previous
    // one is put back right after the call.
    const AbridorUrl antes = DefineAbridorUrl([](const QUrl&) { return true; });
    // The answer has to be queued before the call that asks for it.
    mensagens.answer(false);
    dm->enviarEmailPedidoAtual();
    DefineAbridorUrl(antes);
    // Stops here if no e-mail was captured, since front() on an empty list is undefined.
    ASSERT_EQ(emails.size(), 1u);
    const TEmailPedido& e = emails.front();
    EXPECT_EQ(e.CodCli, 100);
    EXPECT_EQ(e.NomeCopia, "Alice");
    EXPECT_EQ(e.EmailCopia, "alice@x.br");
    EXPECT_EQ(e.Assunto, QStringLiteral("Proposta de Venda %1: Agro Matriz Ltda").arg(n));
    EXPECT_EQ(e.CorpoHtml, QStringLiteral("<p>Prezado Agro &lt;Alfa&gt;, segue a proposta %1 {SEMCAMPO} {</p>").arg(n));
    EXPECT_TRUE(e.Anexo.endsWith(QStringLiteral("Proposta_%1.pdf").arg(n)));
    // The attachment must still be on disk after the call returns, because the e-mail only carries
    // its path.
    EXPECT_TRUE(QFile::exists(e.Anexo));
}

TEST_F(PedidoTest, TheProposalPdfShowsTheOrderItsItemsAndTheTotalInWords)
{
    // The CPF is stored as bare digits; the proposal prints it as 123.456.789-09.
    exec("UPDATE TABCLIENTE SET CPF = '12345678909', FONECOBCLI = '5433334444' WHERE CODCLI = 100");
    // Payment code "F" is what the PDF spells out as Financiado.
    const int n = pedidoComItem(QStringLiteral("F"));
    const QString pdf = dm->imprimirPedido(diPDF);
    const QStringList paginas = pdfPages(pdf);
    ASSERT_EQ(paginas.size(), 1);
    const QString p = pageLines(paginas.first()).join('\n');
    EXPECT_TRUE(p.contains(QStringLiteral("PROPOSTA DE VENDA Nº %1").arg(n))) << p.toStdString();
    EXPECT_TRUE(p.contains("Agro Matriz Ltda")) << p.toStdString();
    EXPECT_TRUE(p.contains("Cliente: 100 - Agro Alfa")) << p.toStdString();
    EXPECT_TRUE(p.contains("CPF: 123.456.789-09")) << p.toStdString();
    EXPECT_TRUE(p.contains("Pagamento: Financiado")) << p.toStdString();
    EXPECT_TRUE(p.contains("Valterra VT 6150 CAB 2026 1 R$ 150.000,50 R$ 150.000,50")) << p.toStdString();
    EXPECT_TRUE(p.contains("TOTAL: R$ 150.000,50")) << p.toStdString();
    // Matches only the start of the amount in words, so the wording of the cents is not checked
    // here.
    EXPECT_TRUE(p.contains("CENTO E CINQUENTA MIL")) << p.toStdString();
    EXPECT_TRUE(p.contains("Entrega em março")) << p.toStdString();
    // The report member is empty again once the PDF has been written.
    EXPECT_FALSE(dm->ImpProposta);
}

} // namespace

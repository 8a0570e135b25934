// The synthetic protocol report rendered to PDF (the report engine paints with Qt Gui).

#include "client/sales/data/ProtocolosFixture.h"

#include "Report.h"
#include "foundation/report/PdfText.h"

#include <gtest/gtest.h>

TEST_F(FiltrosProtocolosTest, SyntheticReportListsEveryProtocolWithTheCompanyHeader)
{
    // The bank name reaches the report through three rows: the bank, its link to customer 100, and
    // the bank code on order 1001.
    exec("INSERT INTO TABBANCOS (id, `código`, nome) VALUES (1, '001', 'Banco do Campo')");
    exec("INSERT INTO TABCLIENTEBANCO (id, cliente, banco) VALUES (1, 100, 1)");
    exec("UPDATE TABPEDIDOVENDA SET CODBANCOCLI = 1 WHERE CODPEDIDO = 1001");
    exec("UPDATE TABPROTOCOLOS SET NUMREFERENCIA = 'REF-17' WHERE CODPROTOCOLO = 1");
    exec("UPDATE EMPRESA SET ENDERECO = 'Av. Brasil 10', BAIRRO = 'Centro' WHERE CODEMP = 10");
    // Loads after the updates, so the report sees the changed rows.
    carregaTodos(true);
    const QString pdf = dir.filePath("sintetico.pdf");
    dm->RelatorioSintetico(QStringLiteral("Relatório Sintético de Protocolos"), QStringLiteral("01/03/2026 a 31/05/2026"))
        .renderPdf(pdf);
    // Joins all pages into one text, so it does not matter on which page a protocol lands.
    const QString texto = pageLines(pdfPages(pdf).join(u'\n')).join(u'\n');
    for (const char* linha : {"Matriz", "Endereço: Av. Brasil 10", "Bairro: Centro", "Relatório Sintético de Protocolos",
                              "Período: 01/03/2026 a 31/05/2026", "Detalhes da Consulta:", "Protocolo: 1",
                              "Pedido: 1001", "Cliente: Agro Alfa", "Banco: Banco do Campo", "Referência: REF-17",
                              "Status: 05/03/2026 - Aberto", "Empresa: Agro Matriz Ltda", "Protocolo: 5",
                              "Cliente: Beta Grãos"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(linha))) << linha << "\n" << texto.toStdString();
    // Protocol 3 must stay out of the report. This is a substring match, so a fixture protocol
    // numbered 30 or 31 in the report would fail it too.
    EXPECT_FALSE(texto.contains(QStringLiteral("Protocolo: 3")));
}

/*
 * Prepares a small set of purchasing data and offers helpers that add requests, orders and
 * invoices to it by plain SQL. SetUp writes the master rows once per test, and the helpers refer
 * to them by fixed codes, so those codes must stay in step. A request comes before its items, and
 * an order before its items and invoices, because each is linked by the code the caller passes.
 * The helpers skip the screens and their checks, which lets a test start from whatever status it
 * needs. Results are read back with texto and inteiro.
 */
#pragma once

#include "client/frame/MenuFixture.h"

#include <QString>

// The stock program's purchasing on the menu fixture (companies 10 and 20, ADMIN logged in at 10):
// seller 1 of company 10 with customer 1; brand 1 with models 1 "VT 6150" (version 1 "CAB") and
// 2 "VT 7200" (version 2 "ROPS"); supplier 1 with contact 1 and a price table in force for both
// models; payment terms 1; the default follow-up status 2. Helpers write requests, orders and
// invoices as the screens would find them.
class ComprasTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Stops here if the base failed, since the inserts below need its database.
        if (HasFatalFailure())
            return;
        entra(1, "ADMIN", true, 10);
        // The rows are written with the referred ones first: the seller before the customer, the
        // type and brand before the models, the models before their versions, and the supplier
        // before his contact and price table.
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP) VALUES (1, 'VENDEDOR', 10)");
        exec("INSERT INTO TABSTATUS (id, descricao, DIASLIM, TIPSTATUS) VALUES (1, 'NOVO', 0, 'C')");
        exec("INSERT INTO TABSTATUS (id, descricao, TIPSTATUS, PADRAO) VALUES (2, 'AGUARDANDO', 'E', 'S')");
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'TRATOR')");
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'VALTERRA')");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP) VALUES (1, 1, 'VT 6150', 1), (2, 1, 'VT 7200', 1)");
        exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO) VALUES (1, 1, 'CAB'), (2, 2, 'ROPS')");
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, CODEMP, CODCIDADE, idStatus) "
             "VALUES (1, 'CLIENTE', 1, 10, 1, 1)");
        exec("INSERT INTO TABESTFORNECEDORES (codfornecedor, razaoSocial, nomeFantasia, CNPJ, inscriEstadual, "
             "logradouro, CODCIDADE) VALUES (1, 'FORNECEDOR LTDA', 'FORNECEDOR', '1', '1', 'RUA', 1)");
        exec("INSERT INTO TABESTCONTATOSFORNECEDOR (codcontatoFornec, codfornecedor, nome, fone, email) "
             "VALUES (1, 1, 'JOANA', '5433330000', 'joana@fornecedor.br')");
        // The dates run from yesterday to tomorrow, so the table is in force on whatever day the
        // tests run.
        exec("INSERT INTO TABESTTABELAPRECO (codTabelaPreco, codfornecedor, descricao, dataInicioVigencia, "
             "dataFimVigencia) VALUES (1, 1, 'T1', CURDATE() - INTERVAL 1 DAY, CURDATE() + INTERVAL 1 DAY)");
        exec("INSERT INTO TABESTITENSTABELAPRECO (iditemTabelaPreco, idTabelaPreco, CODMODELO, custo, desconto, impostos) "
             "VALUES (1, 1, 1, 1000, 0, 0), (2, 1, 2, 2000, 0, 0)");
        exec("INSERT INTO TABESTCONDICOESPAGAMENTO (codCondicaoPgto, descricaoCondPgto) VALUES (1, '30 DIAS')");
    }

    // pedido goes into the SQL without quotes, so the default text NULL becomes a real SQL null
    // and a number becomes a code. The status is quoted.
    void solicitacao(int cod, const char* status = "AB", const char* pedido = "NULL")
    {
        exec(QStringLiteral("INSERT INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, status, CODEMP, "
                            "CODVENDEDOR, codcli, codpedido) VALUES (%1, NOW(), '%2', 10, 1, 1, %3)")
                 .arg(cod)
                 .arg(QLatin1String(status), QLatin1String(pedido)));
    }
    // A versao of 0 means no version and is written as NULL. The quantity is 1 and the estimated
    // price 0.
    void itemSC(int cod, int sc, int modelo, int versao, const char* status = "AB")
    {
        exec(QStringLiteral("INSERT INTO TABESTITENSSOLICITACAOCOMPRAS (coditenSolicitacaoCompras, codSolicitacaoCompras, "
                            "quantidade, precoEstimado, status, codmodelo, CODMODVERSAO) VALUES (%1, %2, 1, 0, '%3', %4, %5)")
                 .arg(cod)
                 .arg(sc)
                 .arg(QLatin1String(status))
                 .arg(modelo)
                 .arg(versao ? QString::number(versao) : QStringLiteral("NULL")));
    }
    // sc is unquoted like pedido above: leave it out for an order that did not come from a
    // request.
    void ordem(int cod, const char* status = "AT", const char* sc = "NULL")
    {
        exec(QStringLiteral("INSERT INTO TABESTORDENSCOMPRA (codOrdemCompra, codfornecedor, codcli, dataAbertura, status, "
                            "CODUSU, codSolicitacaoCompras, codContatoFornec, codCondicaoPgto, codEmpFaturamento) "
                            "VALUES (%1, 1, 1, NOW(), '%2', 1, %3, 1, 1, 10)")
                 .arg(cod)
                 .arg(QLatin1String(status), QLatin1String(sc)));
    }
    // The cost is 1000 for either model, although the price table gives 2000 for model 2. Unlike
    // in itemSC, a versao of 0 is written as 0 and not as NULL.
    void itemOC(int cod, int oc, int modelo, int versao, const char* itemSC = "NULL")
    {
        exec(QStringLiteral("INSERT INTO TABESTITENSORDEMCOMPRA (coditensOC, codOrdemCompra, coditenSolicitacaoCompras, "
                            "codModelo, quantidade, CUSTO, status, CODMODVERSAO) VALUES (%1, %2, %3, %4, 1, 1000, 'PE', %5)")
                 .arg(cod)
                 .arg(oc)
                 .arg(QLatin1String(itemSC))
                 .arg(modelo)
                 .arg(versao));
    }
    // The code fills both the key and the invoice number, so code 5 gives an invoice numbered '5'.
    // The status has no default and must be given.
    void notaFiscal(int cod, int oc, const char* status)
    {
        exec(QStringLiteral("INSERT INTO tabestnotasfiscaisentrada (codNFE, numeroNFE, codfornecedor, dataEmissao, "
                            "vencimento, codOrdemCompra, codCondicaoPgto, STATUS) "
                            "VALUES (%1, '%1', 1, NOW(), NOW(), %2, 1, '%3')")
                 .arg(cod)
                 .arg(oc)
                 .arg(QLatin1String(status)));
    }
    // "Gerar O.C." and "Cancelar S.C." are shown only with the user's switch on.
    void criaOCDaSC(bool on)
    {
        // Inserts the row for user 1, the one logged in by SetUp, and does not update an existing
        // one, so call it once per test.
        exec(QStringLiteral("INSERT INTO TABCONFIGUSU (CONFIGNOME, CODUSU, CONFIGVAL) VALUES ('ESTCRIAOCDASC', 1, '%1')")
                 .arg(on ? QStringLiteral("-1") : QStringLiteral("0")));
    }
    QString texto(const QString& sql) const { return scalar(sql).toString(); }
    // A value that is not a number also comes out as 0, so use texto where that difference
    // matters.
    int inteiro(const QString& sql) const { return scalar(sql).toInt(); }
    // The offline module in use, with terminal 2 registered beside the central server (1).
    void moduloOffline()
    {
        exec("UPDATE TABCFGOFFLINE SET UTILOFFLINE = 'S'");
        exec("INSERT INTO TABTERMINAL (CODTERM, SERIALHD, RESPTERM) VALUES (2, 'AB12CD34', 'NOTEBOOK')");
        // Comes last, so that the reload sees both changes made above.
        conexoes->RecarregaConfiguracaoOffline();
    }
};

/*
 * Seeds the test database with a small set of linked stock rows and sets the globals that say who
 * is logged in. SetUp runs after ComDmConexoes has its connection module in place. The helpers add
 * an order item or an invoice to those rows when a test needs a product with a link. Derived
 * fixtures call this SetUp first and then open their own data module on the seeded rows.
 */
#pragma once

#include "support/ConexoesFixture.h"
#include "VarGlobais.h"

// Companies 1 and 2, customer 1, model 1 (version 1) and model 2 (version 2), group 1, the
// identifier types 1 (mask ">LLL-000") and 2 (no mask); product 1 ("ABC123", in stock at company 1)
// and product 2 ("XYZ789", no stock). Logged in as the administrator.
class ProdutosTest : public ComDmConexoes<> {
protected:
    // The inserts go from the rows that are referred to towards the rows that name them: city
    // before company, brand before model, model before version, and products after those. The
    // codes are written out so that tests can use them as literals.
    void SetUp() override
    {
        ComDmConexoes<>::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the inserts would still run.
        if (HasFatalFailure())
            return;
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'PASSO FUNDO', 'RS')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL, SEGMENTO) "
             "VALUES (1, 'MATRIZ', 'MATRIZ', '1', 1, 'a@b.c', 3), (2, 'FILIAL', 'FILIAL', '2', 1, 'b@b.c', 3)");
        exec("INSERT INTO TABVENDEDORES (CODVENDEDOR, NOMEVENDEDOR, CODEMP) VALUES (1, 'VENDEDOR', 1)");
        exec("INSERT INTO TABSTATUS (id, descricao, DIASLIM, TIPSTATUS) VALUES (1, 'NOVO', 0, 'C')");
        exec("INSERT INTO TABTIPOEQUIP (CODTIPOEQUIP, NOMETIPOEQUIP) VALUES (1, 'TRATOR')");
        exec("INSERT INTO TABMARCAS (ID, MARCA) VALUES (1, 'VALTERRA')");
        exec("INSERT INTO TABMODELOS (id, marca, modelo, CODTIPOEQUIP, ATIVO) VALUES (1, 1, 'VT 6150', 1, 1), "
             "(2, 1, 'VT 7230', 1, 1)");
        exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO) VALUES (1, 1, 'CAB'), (2, 2, 'PLAT')");
        exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI, CODVENDEDOR, CODEMP, CODCIDADE, idStatus, ATIVO) "
             "VALUES (1, 'CLIENTE', 1, 1, 1, 1, 'S')");
        exec("INSERT INTO TabEstGrupoProdutos (codgrupoProduto, descricao) VALUES (1, 'TRATORES')");
        exec("INSERT INTO TabEstTipoIdUnico (codIdentificadorUnico, descricao, tamanho, mascara) VALUES "
             "(1, 'CHASSI', 6, '>LLL-000'), (2, 'SERIE', 20, NULL)");
        exec("INSERT INTO TABESTPRODUTOS (codproduto, descricao, codgrupoProduto, codmodelo, CODMODVERSAO, "
             "codIdentificadorUnico, codIdentUnica, custo, CODEMPFISICO) VALUES "
             "(1, 'VT 6150 CAB', 1, 1, 1, 1, 'ABC123', 1000.00, 1), (2, 'VT 7230 PLAT', 1, 2, 2, 2, 'XYZ789', 2000.00, 1)");
        // Product 2 gets no stock row, which differs from a row with disponivel 0. The transfer
        // test covers both cases.
        exec("INSERT INTO tabestestoqueprodutos (codproduto, CODEMP, disponivel, reservada) VALUES (1, 1, 1, 0)");
        exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, NOMECOMPUSU, SENHA, ADMINISTRADOR, ATIVO) VALUES "
             "(1, 'ADMIN', 'ADMIN', '', 1, 'S'), (2, 'COMPRAS', 'COMPRAS', '', 0, 'S'), (3, 'CONSULTA', 'CONSULTA', '', 0, 'S')");
        exec("INSERT INTO TABESTUSUDIREITOS (CODUSU, CODLIB) VALUES (2, 1000), (2, 8), (3, 10003)");
        // The globals outlive a test, so this also undoes the login that an earlier test in the
        // same process left behind.
        entra(1, true);
    }

    // Sets the two globals and nothing else. The flag is not read from TABUSUARIO, so the caller
    // passes one that fits the user's row.
    static void entra(int codUsu, bool administrador)
    {
        gCodUsuario = codUsu;
        gAdministrador = administrador;
    }

    // A sales order 1 with item 11 of the product (invoiced or not).
    void itemPedido(int produto, bool faturado, int item = 11)
    {
        // IGNORE lets a test call this helper repeatedly: order 1 is kept and a further item is
        // added. Callers that add several items pass a different item number each time.
        exec("INSERT IGNORE INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, CODVENDEDOR, CODEMP) "
             "VALUES (1, CURDATE(), CURTIME(), 1, 1, 1)");
        exec(QStringLiteral("INSERT INTO TABPEDIDOVENDAITEM (CODITEMPEDIDO, CODPEDIDO, CODMODELO, CODMODVERSAO, "
                            "QUANTIDADE, CODPRODUTO, FATURADO) VALUES (%1, 1, 1, 1, 1, %2, %3)")
                 .arg(item)
                 .arg(produto)
                 .arg(faturado ? 1 : 0));
    }

    // Invoice 7 ("000123") with an item of the product.
    void notaFiscal(int produto)
    {
        // The supplier, payment term and purchase order come first because the invoice and its
        // item name their codes. The codes are fixed and the inserts plain, so call this once per
        // test.
        exec("INSERT INTO TABESTFORNECEDORES (codfornecedor, nomeFantasia, CNPJ, inscriEstadual, logradouro, CODCIDADE) "
             "VALUES (1, 'FORNECEDOR', '1', '1', 'RUA', 1)");
        exec("INSERT INTO TABESTCONDICOESPAGAMENTO (codCondicaoPgto, descricaoCondPgto) VALUES (1, 'A VISTA')");
        exec("INSERT INTO TABESTORDENSCOMPRA (codOrdemCompra, codfornecedor, codcli, dataAbertura, CODUSU) "
             "VALUES (1, 1, 1, NOW(), 1)");
        exec("INSERT INTO TABESTITENSORDEMCOMPRA (coditensOC, codOrdemCompra, codModelo) VALUES (1, 1, 1)");
        exec("INSERT INTO tabestnotasfiscaisentrada (codNFE, numeroNFE, codfornecedor, dataEmissao, vencimento, "
             "codCondicaoPgto) VALUES (7, '000123', 1, NOW(), NOW(), 1)");
        exec(QStringLiteral("INSERT INTO tabestitensnfe (codNFE, codItemOC, codproduto) VALUES (7, 1, %1)").arg(produto));
    }
};

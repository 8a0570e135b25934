-- Demo purchasing: a supplier with a contact and a price table in force, payment terms, two open
-- purchase requests of company 1 (one with two items) and an active purchase order with one item
-- that a request can be linked to. ADMIN and MARIA see "Cancelar S.C." and "Gerar O.C.".

INSERT IGNORE INTO TABESTFORNECEDORES (codfornecedor, razaoSocial, nomeFantasia, CNPJ, inscriEstadual, logradouro,
                                       numero, bairro, CODCIDADE) VALUES
  (1, 'VALTERRA MÁQUINAS AGRÍCOLAS S.A.', 'VALTERRA', '98765432000110', '0960001234', 'RODOVIA BR-285', 'KM 3',
   'DISTRITO INDUSTRIAL', 1);
INSERT IGNORE INTO TABESTCONTATOSFORNECEDOR (codcontatoFornec, codfornecedor, nome, fone, email) VALUES
  (1, 1, 'JOANA PERES', '5433140000', 'joana.peres@valterra.com.br');
INSERT IGNORE INTO TABESTCONDICOESPAGAMENTO (codCondicaoPgto, descricaoCondPgto, ativa) VALUES
  (1, '30/60/90 DIAS', 'S'), (2, 'À VISTA', 'S');
INSERT IGNORE INTO TABESTTABELAPRECO (codTabelaPreco, codfornecedor, descricao, dataInicioVigencia, dataFimVigencia) VALUES
  (1, 1, 'TABELA VALTERRA', CURDATE() - INTERVAL 30 DAY, CURDATE() + INTERVAL 335 DAY);
INSERT IGNORE INTO TABESTITENSTABELAPRECO (iditemTabelaPreco, idTabelaPreco, CODMODELO, custo, desconto, impostos) VALUES
  (1, 1, 1, 410000.00, 3, 0), (2, 1, 2, 585000.00, 3, 0);

INSERT IGNORE INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, dataEntregaEstimada, status, CODEMP,
                                             CODVENDEDOR, CODUSU, codcli, observacoes)
SELECT K.cod, NOW() - INTERVAL K.dias DAY, CURDATE() + INTERVAL 45 DAY, 'AB', 1, C.CODVENDEDOR, 1, C.CODCLI, K.obs
  FROM (SELECT 1 AS cod, 1 AS cli, 3 AS dias, 'Cliente aguarda proposta' AS obs
        UNION ALL SELECT 2, 2, 1, NULL) K
  JOIN TABCLIENTE C ON C.CODCLI = K.cli;
INSERT IGNORE INTO TABESTITENSSOLICITACAOCOMPRAS (coditenSolicitacaoCompras, codSolicitacaoCompras, quantidade,
                                                  precoEstimado, status, codmodelo, CODMODVERSAO) VALUES
  (1, 1, 1, 455000.00, 'AB', 1, 1), (2, 2, 1, 455000.00, 'AB', 1, 1), (3, 2, 1, 640000.00, 'AB', 2, 3);

INSERT IGNORE INTO TABESTORDENSCOMPRA (codOrdemCompra, codfornecedor, codcli, dataAbertura, status, dataEntregaEstimada,
                                       CODUSU, codContatoFornec, codCondicaoPgto, codEmpFaturamento, NumPedidoFornec)
SELECT 1, 1, C.CODCLI, NOW() - INTERVAL 5 DAY, 'AT', CURDATE() + INTERVAL 30 DAY, 1, 1, 1, 1, 'VT-2025-0142'
  FROM TABCLIENTE C WHERE C.CODCLI = 3;
INSERT IGNORE INTO TABESTITENSORDEMCOMPRA (coditensOC, codOrdemCompra, codModelo, quantidade, precoEstimado, CUSTO,
                                           dataEntregaEstimada, status, CODMODVERSAO)
SELECT 1, 1, 1, 1, 0, 410000.00, CURDATE() + INTERVAL 30 DAY, 'PE', 1 FROM TABESTORDENSCOMPRA WHERE codOrdemCompra = 1;

INSERT IGNORE INTO TABCONFIGUSU (CONFIGNOME, CODUSU, CONFIGVAL) VALUES ('ESTCRIAOCDASC', 1, '-1'), ('ESTCRIAOCDASC', 3, '-1');

-- Demo products of the stock module: two groups, two identifier types (one with a mask), four
-- units with their stock per company. Keys are fixed; loading again changes nothing.
INSERT IGNORE INTO TabEstGrupoProdutos (codgrupoProduto, descricao, margemLucro) VALUES
  (1, 'TRATORES', 12), (2, 'COLHEITADEIRAS', 10);

INSERT IGNORE INTO TabEstTipoIdUnico (codIdentificadorUnico, descricao, tamanho, mascara) VALUES
  (1, 'CHASSI', 11, '>AAA-AAAAAAAA'), (2, 'NÚMERO DE SÉRIE', 20, NULL);

INSERT IGNORE INTO TABESTPRODUTOS (codproduto, descricao, codInterno, codgrupoProduto, codmodelo, CODMODVERSAO,
       codIdentificadorUnico, codIdentUnica, permDefPreco, margemLucro, custo, impostos, outrosCustos,
       custoatualizado, controlaEstoque, permiteTransferencia, transfAutomatica, ANOMODELO, NUMCHASSI, NUMMOTOR,
       CODEMPFISICO) VALUES
  (1, 'VT 6150 CABINADO', 'VT6150-01', 1, 1, 1, 1, '9BWVT615001', 'N', 12, 420000.00, 38000.00, 2500.00, 460500.00,
   'S', 'N', 'N', '2026/2026', '9BWVT615001', 'MT615001', 1),
  (2, 'VT 7230 CABINADO 4X4', 'VT7230-01', 1, 2, 3, 1, '9BWVT723001', 'N', 12, 610000.00, 52000.00, 3000.00,
   665000.00, 'S', 'N', 'N', '2026/2027', '9BWVT723001', 'MT723001', 2),
  (3, 'VC 9500 PLATAFORMA 30 PÉS', 'VC9500-01', 2, 3, 4, 2, 'SN-95000123', 'N', 10, 1450000.00, 120000.00, 8000.00,
   1578000.00, 'S', 'N', 'N', '2025/2026', '', '', 1),
  (4, 'SM 180 CABINADO', 'SM180-01', 1, 8, 5, 1, '9BWSM180001', 'N', 12, 380000.00, 31000.00, 0.00, 411000.00,
   'S', 'N', 'N', '2026/2026', '9BWSM180001', 'MT180001', 2);

INSERT IGNORE INTO tabestestoqueprodutos (codEstoque, codproduto, CODEMP, disponivel, reservada) VALUES
  (1, 1, 1, 1, 0), (2, 2, 2, 1, 0), (3, 3, 1, 0, 1);

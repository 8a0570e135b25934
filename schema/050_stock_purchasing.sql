-- Stock and purchasing module: registers, products and stock per company, purchase requests,
-- purchase orders and their follow-up, incoming invoices, transfers, and the stock state that
-- offline terminals read.

CREATE TABLE IF NOT EXISTS TABESTUSUDIREITOS (
  CODUSU BIGINT NOT NULL,
  CODLIB INT    NOT NULL,                             -- right code (action Tag)
  PRIMARY KEY (CODUSU, CODLIB)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TabEstGrupoProdutos (
  codgrupoProduto INT         NOT NULL,
  descricao       VARCHAR(45) NOT NULL,
  margemLucro     DOUBLE      NOT NULL DEFAULT 0,
  PRIMARY KEY (codgrupoProduto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TabEstTipoIdUnico (
  codIdentificadorUnico INT         NOT NULL,
  descricao             VARCHAR(40) NOT NULL,
  tamanho               SMALLINT    NOT NULL,
  mascara               VARCHAR(80) NULL,
  PRIMARY KEY (codIdentificadorUnico)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTFORNECEDORES (
  codfornecedor   INT          NOT NULL,
  razaoSocial     VARCHAR(80)  NULL,
  nomeFantasia    VARCHAR(40)  NOT NULL,
  CNPJ            CHAR(15)     NOT NULL,
  inscriEstadual  VARCHAR(15)  NOT NULL,
  inscriMunicipal VARCHAR(9)   NULL,
  logradouro      VARCHAR(100) NOT NULL,
  numero          VARCHAR(10)  NULL,
  bairro          VARCHAR(80)  NULL,
  CODCIDADE       INT          NOT NULL,
  cep             VARCHAR(8)   NULL,
  site            VARCHAR(200) NULL,
  PRIMARY KEY (codfornecedor),
  KEY IX_TABESTFORNECEDORES_NOMEFANTASIA (nomeFantasia),
  KEY IX_TABESTFORNECEDORES_CODCIDADE (CODCIDADE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTCONTATOSFORNECEDOR (
  codcontatoFornec INT          NOT NULL,
  codfornecedor    INT          NOT NULL,
  nome             VARCHAR(80)  NOT NULL,
  fone             VARCHAR(12)  NOT NULL,
  email            VARCHAR(100) NOT NULL,
  PRIMARY KEY (codcontatoFornec),
  KEY IX_TABESTCONTATOSFORNECEDOR_FORNEC (codfornecedor),
  CONSTRAINT FK_TABESTCONTATOSFORNECEDOR_FORNEC FOREIGN KEY (codfornecedor) REFERENCES TABESTFORNECEDORES (codfornecedor)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTCONDICOESPAGAMENTO (
  codCondicaoPgto   INT          NOT NULL,
  descricaoCondPgto VARCHAR(100) NOT NULL,
  ativa             CHAR(1)      NOT NULL DEFAULT 'S',
  PRIMARY KEY (codCondicaoPgto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTTABELAPRECO (
  codTabelaPreco     INT         NOT NULL,
  codfornecedor      INT         NOT NULL,
  descricao          VARCHAR(50) NOT NULL,
  dataInicioVigencia DATETIME    NOT NULL,
  dataFimVigencia    DATETIME    NOT NULL,
  observacao         TEXT        NULL,
  PRIMARY KEY (codTabelaPreco),
  KEY IX_TABESTTABELAPRECO_FORNEC (codfornecedor),
  CONSTRAINT FK_TABESTTABELAPRECO_FORNEC FOREIGN KEY (codfornecedor) REFERENCES TABESTFORNECEDORES (codfornecedor)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTITENSTABELAPRECO (
  iditemTabelaPreco INT    NOT NULL,
  idTabelaPreco     INT    NOT NULL,
  CODMODELO         BIGINT NOT NULL,
  custo             DECIMAL(15,2) NOT NULL,
  desconto          DOUBLE NULL DEFAULT 0.00,
  impostos          DECIMAL(15,2) NULL DEFAULT 0.00,
  PRIMARY KEY (iditemTabelaPreco),
  KEY IX_TABESTITENSTABELAPRECO_TABELA (idTabelaPreco),
  KEY IX_TABESTITENSTABELAPRECO_MODELO (CODMODELO),
  CONSTRAINT FK_TABESTITENSTABELAPRECO_TABELA FOREIGN KEY (idTabelaPreco) REFERENCES TABESTTABELAPRECO (codTabelaPreco)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTTIPOSMOVESTOQUE (
  codtipoMovEstoque INT         NOT NULL,
  descricao         VARCHAR(40) NOT NULL,
  operacao          CHAR(1)     NOT NULL,             -- + add, - remove, = replace, R reserve
  PRIMARY KEY (codtipoMovEstoque)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One physical unit per row.
CREATE TABLE IF NOT EXISTS TABESTPRODUTOS (
  codproduto            INT           NOT NULL,
  descricao             VARCHAR(100)  NOT NULL,
  codInterno            VARCHAR(50)   NULL,
  codgrupoProduto       INT           NOT NULL,
  codmodelo             BIGINT        NOT NULL,
  CODMODVERSAO          INT           NOT NULL,
  codIdentificadorUnico INT           NOT NULL,
  codIdentUnica         VARCHAR(100)  NOT NULL,
  permDefPreco          CHAR(1)       NOT NULL DEFAULT 'N',
  margemLucro           DOUBLE        NULL,
  custo                 DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  impostos              DECIMAL(15,2) NULL,
  outrosCustos          DECIMAL(15,2) NULL,
  custoatualizado       DECIMAL(15,2) NULL,
  controlaEstoque       CHAR(1)       NOT NULL DEFAULT 'S',
  permiteTransferencia  CHAR(1)       NOT NULL DEFAULT 'N',
  transfAutomatica      CHAR(1)       NOT NULL DEFAULT 'N',
  OBSPRODUTO            VARCHAR(2000) NULL,
  ANOMODELO             VARCHAR(9)    NULL,
  DEMONSTRACAO          TINYINT(1)    NOT NULL DEFAULT 0,
  CODCLIDEM             INT           NULL,           -- customer holding the unit for demonstration
  NUMCHASSI             VARCHAR(100)  NULL DEFAULT '',
  NUMMOTOR              VARCHAR(100)  NULL DEFAULT '',
  CODEMPFISICO          INT           NULL,           -- company where the unit stands
  PRIMARY KEY (codproduto),
  KEY IX_TABESTPRODUTOS_GRUPO (codgrupoProduto),
  KEY IX_TABESTPRODUTOS_MODELO (codmodelo),
  KEY IX_TABESTPRODUTOS_VERSAO (CODMODVERSAO),
  KEY IX_TABESTPRODUTOS_TIPOID (codIdentificadorUnico),
  KEY IX_TABESTPRODUTOS_IDENT (codIdentUnica),
  KEY IX_TABESTPRODUTOS_CLIDEM (CODCLIDEM),
  KEY IX_TABESTPRODUTOS_EMPFISICO (CODEMPFISICO),
  CONSTRAINT FK_TABESTPRODUTOS_GRUPO FOREIGN KEY (codgrupoProduto) REFERENCES TabEstGrupoProdutos (codgrupoProduto),
  CONSTRAINT FK_TABESTPRODUTOS_TIPOID FOREIGN KEY (codIdentificadorUnico) REFERENCES TabEstTipoIdUnico (codIdentificadorUnico)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per product and company; rows are created by the database (invoice entry), so the key
-- is drawn here.
CREATE TABLE IF NOT EXISTS tabestestoqueprodutos (
  codEstoque INT    NOT NULL AUTO_INCREMENT,
  codproduto INT    NOT NULL,
  CODEMP     INT    NOT NULL,
  disponivel DOUBLE NOT NULL DEFAULT 0,
  reservada  DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (codEstoque),
  UNIQUE KEY UX_tabestestoqueprodutos_PRODEMP (codproduto, CODEMP),
  KEY IX_tabestestoqueprodutos_CODEMP (CODEMP),
  CONSTRAINT FK_tabestestoqueprodutos_PRODUTO FOREIGN KEY (codproduto) REFERENCES TABESTPRODUTOS (codproduto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTSOLICITACAOCOMPRAS (
  codSolicitacaoCompras INT      NOT NULL,
  dataAbertura          DATETIME NOT NULL,
  dataEntregaEstimada   DATETIME NULL,
  status                CHAR(2)  NOT NULL DEFAULT 'AB', -- AB, PA, FI, CA
  CODEMP                INT      NOT NULL,
  CODVENDEDOR           BIGINT   NOT NULL,
  CODUSU                BIGINT   NULL,
  codpedido             INT      NULL,               -- sales order served; 1 or more when linked
  codcli                INT      NULL,
  observacoes           TEXT     NULL,
  PRIMARY KEY (codSolicitacaoCompras),
  KEY IX_TABESTSOLICITACAOCOMPRAS_STATUS (status),
  KEY IX_TABESTSOLICITACAOCOMPRAS_CODEMP (CODEMP),
  KEY IX_TABESTSOLICITACAOCOMPRAS_VENDEDOR (CODVENDEDOR),
  KEY IX_TABESTSOLICITACAOCOMPRAS_PEDIDO (codpedido),
  KEY IX_TABESTSOLICITACAOCOMPRAS_CLIENTE (codcli),
  KEY IX_TABESTSOLICITACAOCOMPRAS_ABERTURA (dataAbertura),
  KEY IX_TABESTSOLICITACAOCOMPRAS_ENTREGA (dataEntregaEstimada)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTITENSSOLICITACAOCOMPRAS (
  coditenSolicitacaoCompras INT     NOT NULL,
  codSolicitacaoCompras     INT     NOT NULL,
  quantidade                DOUBLE  NOT NULL DEFAULT 1,
  precoEstimado             DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  status                    CHAR(2) NOT NULL DEFAULT 'AB', -- AB, OC, CA, FI
  codmodelo                 BIGINT  NOT NULL,
  custo                     DECIMAL(15,2) NULL,
  CODMODVERSAO              INT     NULL,
  CODITEMPEDIDO             INT     NULL,            -- sales-order item served; 1 or more when linked
  PRIMARY KEY (coditenSolicitacaoCompras),
  KEY IX_TABESTITENSSOLICITACAOCOMPRAS_SC (codSolicitacaoCompras),
  KEY IX_TABESTITENSSOLICITACAOCOMPRAS_ITEMPED (CODITEMPEDIDO),
  KEY IX_TABESTITENSSOLICITACAOCOMPRAS_MODELO (codmodelo),
  KEY IX_TABESTITENSSOLICITACAOCOMPRAS_VERSAO (CODMODVERSAO),
  KEY IX_TABESTITENSSOLICITACAOCOMPRAS_STATUS (status),
  CONSTRAINT FK_TABESTITENSSOLICITACAOCOMPRAS_SC FOREIGN KEY (codSolicitacaoCompras) REFERENCES TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTORDENSCOMPRA (
  codOrdemCompra        INT         NOT NULL,
  codfornecedor         INT         NOT NULL,
  codcli                INT         NOT NULL,
  dataAbertura          DATETIME    NOT NULL,
  status                CHAR(2)     NOT NULL DEFAULT 'AT', -- AT, EV, RC, CA
  dataEntregaEstimada   DATETIME    NULL,
  CODUSU                BIGINT      NOT NULL,
  codSolicitacaoCompras INT         NULL,            -- request served; 1 or more when linked
  observacoes           TEXT        NULL,
  codContatoFornec      INT         NULL,
  codCondicaoPgto       INT         NULL,
  dataEntregaReal       DATE        NULL,
  codEmpFaturamento     INT         NULL,
  NumPedidoFornec       VARCHAR(30) NULL,
  PRIMARY KEY (codOrdemCompra),
  KEY IX_TABESTORDENSCOMPRA_FORNEC (codfornecedor),
  KEY IX_TABESTORDENSCOMPRA_CLIENTE (codcli),
  KEY IX_TABESTORDENSCOMPRA_STATUS (status),
  KEY IX_TABESTORDENSCOMPRA_SC (codSolicitacaoCompras),
  KEY IX_TABESTORDENSCOMPRA_CONTATO (codContatoFornec),
  KEY IX_TABESTORDENSCOMPRA_CONDPGTO (codCondicaoPgto),
  KEY IX_TABESTORDENSCOMPRA_EMPFAT (codEmpFaturamento),
  KEY IX_TABESTORDENSCOMPRA_ABERTURA (dataAbertura),
  KEY IX_TABESTORDENSCOMPRA_ENTREGA (dataEntregaEstimada),
  CONSTRAINT FK_TABESTORDENSCOMPRA_FORNEC FOREIGN KEY (codfornecedor) REFERENCES TABESTFORNECEDORES (codfornecedor),
  CONSTRAINT FK_TABESTORDENSCOMPRA_CONTATO FOREIGN KEY (codContatoFornec) REFERENCES TABESTCONTATOSFORNECEDOR (codcontatoFornec),
  CONSTRAINT FK_TABESTORDENSCOMPRA_CONDPGTO FOREIGN KEY (codCondicaoPgto) REFERENCES TABESTCONDICOESPAGAMENTO (codCondicaoPgto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS TABESTITENSORDEMCOMPRA (
  coditensOC                INT      NOT NULL,
  codOrdemCompra            INT      NOT NULL,
  coditenSolicitacaoCompras INT      NULL,           -- request item served; 1 or more when linked
  codModelo                 BIGINT   NULL,
  quantidade                DOUBLE   NOT NULL DEFAULT 1,
  precoEstimado             DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  CUSTO                     DECIMAL(15,2) NULL,
  dataEntregaEstimada       DATETIME NULL,
  status                    CHAR(2)  NOT NULL DEFAULT 'PE', -- PE, CA, ET
  CODMODVERSAO              INT      NULL,
  PRIMARY KEY (coditensOC),
  KEY IX_TABESTITENSORDEMCOMPRA_OC (codOrdemCompra),
  KEY IX_TABESTITENSORDEMCOMPRA_ITEMSC (coditenSolicitacaoCompras),
  KEY IX_TABESTITENSORDEMCOMPRA_MODELO (codModelo),
  KEY IX_TABESTITENSORDEMCOMPRA_VERSAO (CODMODVERSAO),
  KEY IX_TABESTITENSORDEMCOMPRA_STATUS (status),
  CONSTRAINT FK_TABESTITENSORDEMCOMPRA_OC FOREIGN KEY (codOrdemCompra) REFERENCES TABESTORDENSCOMPRA (codOrdemCompra)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Follow-up entries of a purchase order; the highest key of an order is its latest entry.
CREATE TABLE IF NOT EXISTS TABESTHISTORDEMCOMPRA (
  CODHISTORDEMCOMPRA INT           NOT NULL,
  CODORDEMCOMPRA     INT           NOT NULL,
  DATAGER            DATE          NULL,
  HORAGER            TIME          NULL,
  DESCRICAO          VARCHAR(1000) NULL,
  USUCRIACAO         BIGINT        NULL,
  CODSTATUS          BIGINT        NULL,              -- TABSTATUS row of kind 'E'
  PREVISAO           DATE          NULL,
  PRIMARY KEY (CODHISTORDEMCOMPRA),
  KEY IX_TABESTHISTORDEMCOMPRA_OC (CODORDEMCOMPRA, CODHISTORDEMCOMPRA),
  KEY IX_TABESTHISTORDEMCOMPRA_STATUS (CODSTATUS),
  CONSTRAINT FK_TABESTHISTORDEMCOMPRA_OC FOREIGN KEY (CODORDEMCOMPRA) REFERENCES TABESTORDENSCOMPRA (codOrdemCompra)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS tabestnotasfiscaisentrada (
  codNFE             INT         NOT NULL,
  numeroNFE          VARCHAR(8)  NOT NULL,
  codfornecedor      INT         NOT NULL,
  dataEmissao        DATETIME    NOT NULL,
  dataEntrada        DATETIME    NULL,
  vencimento         DATETIME    NOT NULL,
  valorTotalImpostos DECIMAL(15,2) NULL DEFAULT 0.00,
  descontos          DECIMAL(15,2) NULL DEFAULT 0.00,
  frete              DECIMAL(15,2) NULL DEFAULT 0.00,
  outrasDespesas     DECIMAL(15,2) NULL DEFAULT 0.00,
  valorTotalNFE      DECIMAL(15,2) NULL DEFAULT 0.00,
  CODEMP             INT         NULL,
  CODUSU             BIGINT      NULL,
  codOrdemCompra     INT         NULL,
  codCondicaoPgto    INT         NOT NULL,
  codContatoFornec   INT         NULL,
  NumPedidoFornec    VARCHAR(30) NULL,
  observacao         TEXT        NULL,
  STATUS             VARCHAR(2)  NOT NULL DEFAULT 'PE', -- PE, FI, CA
  XML_NF             MEDIUMTEXT  NULL,
  PRIMARY KEY (codNFE),
  KEY IX_tabestnotasfiscaisentrada_FORNEC (codfornecedor),
  KEY IX_tabestnotasfiscaisentrada_OC (codOrdemCompra, STATUS),
  KEY IX_tabestnotasfiscaisentrada_CODEMP (CODEMP),
  KEY IX_tabestnotasfiscaisentrada_CONDPGTO (codCondicaoPgto),
  KEY IX_tabestnotasfiscaisentrada_CONTATO (codContatoFornec),
  KEY IX_tabestnotasfiscaisentrada_EMISSAO (dataEmissao),
  CONSTRAINT FK_tabestnotasfiscaisentrada_FORNEC FOREIGN KEY (codfornecedor) REFERENCES TABESTFORNECEDORES (codfornecedor),
  CONSTRAINT FK_tabestnotasfiscaisentrada_OC FOREIGN KEY (codOrdemCompra) REFERENCES TABESTORDENSCOMPRA (codOrdemCompra),
  CONSTRAINT FK_tabestnotasfiscaisentrada_CONDPGTO FOREIGN KEY (codCondicaoPgto) REFERENCES TABESTCONDICOESPAGAMENTO (codCondicaoPgto),
  CONSTRAINT FK_tabestnotasfiscaisentrada_CONTATO FOREIGN KEY (codContatoFornec) REFERENCES TABESTCONTATOSFORNECEDOR (codcontatoFornec)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Invoice items are created by the database from the purchase order's items, so the key is drawn here.
CREATE TABLE IF NOT EXISTS tabestitensnfe (
  coditemNFE   INT        NOT NULL AUTO_INCREMENT,
  codNFE       INT        NOT NULL,
  codItemOC    INT        NOT NULL,
  CODMODELO    BIGINT     NULL,
  CODMODVERSAO INT        NULL,
  codproduto   INT        NULL,
  quantidade   DOUBLE     NOT NULL DEFAULT 1,
  preco        DECIMAL(15,2) NULL,
  CUSTO        DECIMAL(15,2) NULL,
  descontos    DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  impostos     DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  status       VARCHAR(2) NOT NULL DEFAULT 'IN',      -- IN, CO, PE, FI
  PRIMARY KEY (coditemNFE),
  KEY IX_tabestitensnfe_NFE (codNFE),
  KEY IX_tabestitensnfe_ITEMOC (codItemOC),
  KEY IX_tabestitensnfe_PRODUTO (codproduto),
  KEY IX_tabestitensnfe_MODELO (CODMODELO),
  CONSTRAINT FK_tabestitensnfe_NFE FOREIGN KEY (codNFE) REFERENCES tabestnotasfiscaisentrada (codNFE),
  CONSTRAINT FK_tabestitensnfe_ITEMOC FOREIGN KEY (codItemOC) REFERENCES TABESTITENSORDEMCOMPRA (coditensOC),
  CONSTRAINT FK_tabestitensnfe_PRODUTO FOREIGN KEY (codproduto) REFERENCES TABESTPRODUTOS (codproduto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Scanned documents of an invoice (picture file names).
CREATE TABLE IF NOT EXISTS tabestdocnf (
  CODNFE INT          NOT NULL,
  DOC    VARCHAR(255) NOT NULL,
  PRIMARY KEY (CODNFE, DOC),
  CONSTRAINT FK_tabestdocnf_NFE FOREIGN KEY (CODNFE) REFERENCES tabestnotasfiscaisentrada (codNFE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS tabesttransfestoque (
  CODTRANSF      BIGINT     NOT NULL,
  CODPRODUTO     INT        NOT NULL,
  DATATRANSF     DATE       NULL,
  HORATRANSF     TIME       NULL,
  CODUSUARIO     BIGINT     NULL,
  OBS            TEXT       NOT NULL,
  EMPRESAORIGEM  INT        NULL,
  EMPRESADESTINO INT        NULL,
  ESTOQUE_FISICO TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (CODTRANSF),
  KEY IX_tabesttransfestoque_PRODUTO (CODPRODUTO),
  KEY IX_tabesttransfestoque_DATA (DATATRANSF),
  KEY IX_tabesttransfestoque_ORIGEM (EMPRESAORIGEM),
  KEY IX_tabesttransfestoque_DESTINO (EMPRESADESTINO),
  CONSTRAINT FK_tabesttransfestoque_PRODUTO FOREIGN KEY (CODPRODUTO) REFERENCES TABESTPRODUTOS (codproduto)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Link state of each sales-order item as offline terminals see it; 0 or null means no link.
CREATE TABLE IF NOT EXISTS TABESTESTOQUEOFFLINE (
  CODESTOFF     INT    NOT NULL,
  CODITEMPEDIDO INT    NULL,
  IDMODELO      BIGINT NULL,
  CODMODVERSAO  INT    NULL,
  CODSOLCOMPRA  INT    NULL,
  CODORDCOMPRA  INT    NULL,
  CODPRODUTO    INT    NULL,
  CODEMP        INT    NULL,
  PRIMARY KEY (CODESTOFF),
  KEY IX_TABESTESTOQUEOFFLINE_ITEMPED (CODITEMPEDIDO),
  KEY IX_TABESTESTOQUEOFFLINE_SC (CODSOLCOMPRA),
  KEY IX_TABESTESTOQUEOFFLINE_OC (CODORDCOMPRA),
  KEY IX_TABESTESTOQUEOFFLINE_PRODUTO (CODPRODUTO),
  KEY IX_TABESTESTOQUEOFFLINE_CODEMP (CODEMP),
  KEY IX_TABESTESTOQUEOFFLINE_MODELO (IDMODELO, CODMODVERSAO)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Links to the registers of the client frame and the customer file.
CALL corvane_add_fk('TABESTFORNECEDORES', 'CODCIDADE', 'TABCIDADE', 'CODIGO', 'FK_TABESTFORNECEDORES_CIDADE', NULL);
CALL corvane_add_fk('TABESTITENSTABELAPRECO', 'CODMODELO', 'TABMODELOS', 'ID', 'FK_TABESTITENSTABELAPRECO_MODELO', NULL);
CALL corvane_add_fk('TABESTPRODUTOS', 'codmodelo', 'TABMODELOS', 'ID', 'FK_TABESTPRODUTOS_MODELO', NULL);
CALL corvane_add_fk('TABESTPRODUTOS', 'CODMODVERSAO', 'TABMODELOVERSAO', 'CODMODVERSAO', 'FK_TABESTPRODUTOS_VERSAO', NULL);
CALL corvane_add_fk('TABESTPRODUTOS', 'CODCLIDEM', 'TABCLIENTE', 'CODCLI', 'FK_TABESTPRODUTOS_CLIDEM', NULL);
CALL corvane_add_fk('TABESTPRODUTOS', 'CODEMPFISICO', 'EMPRESA', 'CODEMP', 'FK_TABESTPRODUTOS_EMPFISICO', NULL);
CALL corvane_add_fk('tabestestoqueprodutos', 'CODEMP', 'EMPRESA', 'CODEMP', 'FK_tabestestoqueprodutos_EMPRESA', NULL);
CALL corvane_add_fk('TABESTSOLICITACAOCOMPRAS', 'CODEMP', 'EMPRESA', 'CODEMP', 'FK_TABESTSOLICITACAOCOMPRAS_EMPRESA', NULL);
CALL corvane_add_fk('TABESTSOLICITACAOCOMPRAS', 'CODVENDEDOR', 'TABVENDEDORES', 'CODVENDEDOR', 'FK_TABESTSOLICITACAOCOMPRAS_VENDEDOR', NULL);
CALL corvane_add_fk('TABESTSOLICITACAOCOMPRAS', 'codcli', 'TABCLIENTE', 'CODCLI', 'FK_TABESTSOLICITACAOCOMPRAS_CLIENTE', NULL);
CALL corvane_add_fk('TABESTITENSSOLICITACAOCOMPRAS', 'codmodelo', 'TABMODELOS', 'ID', 'FK_TABESTITENSSOLICITACAOCOMPRAS_MODELO', NULL);
CALL corvane_add_fk('TABESTITENSSOLICITACAOCOMPRAS', 'CODMODVERSAO', 'TABMODELOVERSAO', 'CODMODVERSAO', 'FK_TABESTITENSSOLICITACAOCOMPRAS_VERSAO', NULL);
CALL corvane_add_fk('TABESTORDENSCOMPRA', 'codcli', 'TABCLIENTE', 'CODCLI', 'FK_TABESTORDENSCOMPRA_CLIENTE', NULL);
CALL corvane_add_fk('TABESTORDENSCOMPRA', 'codEmpFaturamento', 'EMPRESA', 'CODEMP', 'FK_TABESTORDENSCOMPRA_EMPFAT', NULL);
CALL corvane_add_fk('TABESTITENSORDEMCOMPRA', 'codModelo', 'TABMODELOS', 'ID', 'FK_TABESTITENSORDEMCOMPRA_MODELO', NULL);
CALL corvane_add_fk('TABESTITENSORDEMCOMPRA', 'CODMODVERSAO', 'TABMODELOVERSAO', 'CODMODVERSAO', 'FK_TABESTITENSORDEMCOMPRA_VERSAO', NULL);
CALL corvane_add_fk('TABESTHISTORDEMCOMPRA', 'CODSTATUS', 'TABSTATUS', 'ID', 'FK_TABESTHISTORDEMCOMPRA_STATUS', NULL);
CALL corvane_add_fk('tabestnotasfiscaisentrada', 'CODEMP', 'EMPRESA', 'CODEMP', 'FK_tabestnotasfiscaisentrada_EMPRESA', NULL);
CALL corvane_add_fk('tabesttransfestoque', 'EMPRESAORIGEM', 'EMPRESA', 'CODEMP', 'FK_tabesttransfestoque_ORIGEM', NULL);
CALL corvane_add_fk('tabesttransfestoque', 'EMPRESADESTINO', 'EMPRESA', 'CODEMP', 'FK_tabesttransfestoque_DESTINO', NULL);

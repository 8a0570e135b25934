-- Last key handed out per table, key column, range and condition. Programs advance a row with one
-- UPDATE in autocommit, so that drawers on any connection or cluster node never share a key.
-- FAIXA is the terminal code of an offline range (0 for the plain draw); CONDICAO the code-built
-- condition of a draw, empty for most.
CREATE TABLE IF NOT EXISTS TABSEQUENCIAL (
  TABELA   VARCHAR(64)  NOT NULL,
  CAMPO    VARCHAR(64)  NOT NULL,
  FAIXA    BIGINT       NOT NULL DEFAULT 0,
  CONDICAO VARCHAR(255) NOT NULL DEFAULT '',
  ULTIMO   BIGINT       NOT NULL DEFAULT 0,
  PRIMARY KEY (TABELA, CAMPO, FAIXA, CONDICAO)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

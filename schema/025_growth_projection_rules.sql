-- One active growth projection per customer and year: the year counts only while the row is active.
ALTER TABLE tabclicrescimento
  ADD COLUMN IF NOT EXISTS ANO_ATIVO INT AS (IF(ATIVO = 1, ANO, NULL)) VIRTUAL;
CREATE UNIQUE INDEX IF NOT EXISTS UQ_tabclicrescimento_ANO_ATIVO ON tabclicrescimento (CODCLI, ANO_ATIVO);

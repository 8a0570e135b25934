-- Products of the stock module: one unique identifier per physical unit, whatever its model.
DROP INDEX IF EXISTS IX_TABESTPRODUTOS_IDENT ON TABESTPRODUTOS;
CREATE UNIQUE INDEX IF NOT EXISTS UX_TABESTPRODUTOS_IDENT ON TABESTPRODUTOS (codIdentUnica);

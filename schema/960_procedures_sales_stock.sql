-- Procedures that link sales-order items to purchase requests, purchase orders and stock units.
-- They run in the caller's transaction and lock the rows they change (SELECT ... FOR UPDATE), so
-- that two sessions working on the same unit, item or request wait for each other. Each keeps the
-- item's TABESTESTOQUEOFFLINE row (request, purchase order, product, company) in step.
-- An unknown operation, a missing row or a refused change raises SQLSTATE 45000 with the reason.
-- The user written as author is the one of the caller's session (TABLOGACESSO row of this
-- connection); the user passed in is only used where the connection has no open session.

-- The user of this connection's open session, or p_codusu when there is none.
DROP FUNCTION IF EXISTS corvane_usuario_sessao;
DELIMITER //
CREATE FUNCTION corvane_usuario_sessao(p_codusu BIGINT) RETURNS BIGINT
  READS SQL DATA
BEGIN
  RETURN IFNULL((SELECT L.CODUSU FROM TABLOGACESSO L
                  WHERE L.IDCONEXAO = CONNECTION_ID() AND L.HORASEC_FIM IS NULL
                  ORDER BY L.HORASEC_INI DESC, L.IDSESSAO DESC LIMIT 1), p_codusu);
END //
DELIMITER ;

-- The sequences the programs draw the purchase-order keys from (the key generator's names:
-- seq_<table>_<column> in lower case), made here so that the procedures never create one inside a
-- transaction.
CREATE SEQUENCE IF NOT EXISTS seq_tabestordenscompra_codordemcompra
  START WITH 1 MINVALUE 1 MAXVALUE 9223372036854775806 INCREMENT BY 1 CACHE 20 NOCYCLE;
CREATE SEQUENCE IF NOT EXISTS seq_tabestitensordemcompra_coditensoc
  START WITH 1 MINVALUE 1 MAXVALUE 9223372036854775806 INCREMENT BY 1 CACHE 20 NOCYCLE;
CREATE SEQUENCE IF NOT EXISTS seq_tabesthistordemcompra_codhistordemcompra
  START WITH 1 MINVALUE 1 MAXVALUE 9223372036854775806 INCREMENT BY 1 CACHE 20 NOCYCLE;

-- The next plain key of a table, drawn as the programs draw it: the next value of the key's
-- sequence, moved past p_maximo (the table's largest key) and past the last key once handed out
-- through TABSEQUENCIAL; where the offline module is used, keys inside the central server's or a
-- terminal's range are skipped. Programs and procedures draw from the one sequence, so they never
-- get the same key, and no row lock is held. The sequence must exist.
DROP PROCEDURE IF EXISTS corvane_proxima_chave;
DELIMITER //
CREATE PROCEDURE corvane_proxima_chave(IN p_tabela VARCHAR(64), IN p_campo VARCHAR(64), IN p_maximo BIGINT,
                                       OUT p_valor BIGINT)
BEGIN
  DECLARE v_offline CHAR(1) DEFAULT 'N';
  DECLARE v_faixa BIGINT;
  DECLARE v_base BIGINT;
  DECLARE v_seq VARCHAR(140);
  DECLARE v_passos INT DEFAULT 0;
  IF p_tabela NOT REGEXP '^[A-Za-z_][A-Za-z0-9_]*$' OR p_campo NOT REGEXP '^[A-Za-z_][A-Za-z0-9_]*$' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nome inválido para geração de sequencial.';
  END IF;
  SET v_seq = LOWER(CONCAT('seq_', p_tabela, '_', p_campo));
  SELECT GREATEST(IFNULL(p_maximo, 0), IFNULL(MAX(ULTIMO), 0)) INTO v_base
    FROM TABSEQUENCIAL
   WHERE TABELA = p_tabela AND CAMPO = p_campo AND FAIXA = 0 AND CONDICAO = '';
  SELECT IFNULL(MAX(UTILOFFLINE), 'N') INTO v_offline FROM TABCFGOFFLINE;
  SET @corvane_seq_sql = CONCAT('SELECT NEXTVAL(`', v_seq, '`) INTO @corvane_seq_valor');
  PREPARE corvane_seq_proxima FROM @corvane_seq_sql;
  sorteio: LOOP
    SET v_passos = v_passos + 1;
    IF v_passos > 100 THEN
      DEALLOCATE PREPARE corvane_seq_proxima;
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nenhum código gerado.';
    END IF;
    EXECUTE corvane_seq_proxima;
    SET p_valor = @corvane_seq_valor;
    SET v_faixa = FLOOR(p_valor / 100000);
    IF p_valor > v_base AND (v_offline <> 'S' OR NOT (v_faixa = 1 OR EXISTS (SELECT 1 FROM TABTERMINAL WHERE CODTERM = v_faixa))) THEN
      LEAVE sorteio;
    END IF;
    IF p_valor > v_base THEN
      -- a reserved range: on past its end
      SET v_base = (v_faixa + 1) * 100000 - 1;
    END IF;
    -- keys written by other means or the range come first; a sequence only moves forward
    SET @corvane_seq_sql = CONCAT('SELECT SETVAL(`', v_seq, '`, ', v_base, ') INTO @corvane_seq_valor');
    PREPARE corvane_seq_ajuste FROM @corvane_seq_sql;
    EXECUTE corvane_seq_ajuste;
    DEALLOCATE PREPARE corvane_seq_ajuste;
  END LOOP;
  DEALLOCATE PREPARE corvane_seq_proxima;
END //
DELIMITER ;

-- A purchase request for one sales-order item: the request (open, for the order's company,
-- customer and seller) and its single item (the order item's model, version and quantity), under
-- the keys the caller drew.
DROP PROCEDURE IF EXISTS criaSCPeloPv;
DELIMITER //
CREATE PROCEDURE criaSCPeloPv(IN pcodPedidoVenda INT, IN pcodEmpresa INT, IN pcodPVItem INT,
                              IN pChaveSC INT, IN pChaveItemSC INT, OUT pcodSC INT)
BEGIN
  DECLARE v_cli INT;
  DECLARE v_vend BIGINT;
  DECLARE v_modelo BIGINT;
  DECLARE v_versao INT;
  DECLARE v_qtd INT;
  SELECT CODCLI, CODVENDEDOR INTO v_cli, v_vend FROM TABPEDIDOVENDA WHERE CODPEDIDO = pcodPedidoVenda;
  IF v_cli IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Pedido de venda não encontrado.';
  END IF;
  IF v_vend IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O pedido de venda não possui vendedor.';
  END IF;
  SELECT CODMODELO, CODMODVERSAO, QUANTIDADE INTO v_modelo, v_versao, v_qtd
    FROM TABPEDIDOVENDAITEM WHERE CODITEMPEDIDO = pcodPVItem AND CODPEDIDO = pcodPedidoVenda FOR UPDATE;
  IF v_modelo IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Item do pedido de venda não encontrado ou sem modelo.';
  END IF;
  INSERT INTO TABESTSOLICITACAOCOMPRAS (codSolicitacaoCompras, dataAbertura, status, CODEMP, CODVENDEDOR, CODUSU,
                                        codpedido, codcli)
  VALUES (pChaveSC, NOW(), 'AB', pcodEmpresa, v_vend, corvane_usuario_sessao(NULL), pcodPedidoVenda, v_cli);
  INSERT INTO TABESTITENSSOLICITACAOCOMPRAS (coditenSolicitacaoCompras, codSolicitacaoCompras, quantidade, status,
                                             codmodelo, CODMODVERSAO, CODITEMPEDIDO)
  VALUES (pChaveItemSC, pChaveSC, v_qtd, 'AB', v_modelo, v_versao, pcodPVItem);
  UPDATE TABESTESTOQUEOFFLINE SET CODSOLCOMPRA = pChaveSC, CODORDCOMPRA = 0 WHERE CODITEMPEDIDO = pcodPVItem;
  SET pcodSC = pChaveSC;
END //
DELIMITER ;

-- Takes every request item off an order item; a request loses the order when none of its items
-- serves another item of that order.
DROP PROCEDURE IF EXISTS corvane_desvincula_sc;
DELIMITER //
CREATE PROCEDURE corvane_desvincula_sc(IN p_codsc INT, IN p_codpedido INT, IN p_coditemped INT)
BEGIN
  UPDATE TABESTSOLICITACAOCOMPRAS S SET S.codpedido = NULL
   WHERE S.codpedido = p_codpedido
     AND (S.codSolicitacaoCompras = p_codsc
          OR EXISTS (SELECT 1 FROM TABESTITENSSOLICITACAOCOMPRAS X
                      WHERE X.codSolicitacaoCompras = S.codSolicitacaoCompras AND X.CODITEMPEDIDO = p_coditemped))
     AND NOT EXISTS (SELECT 1 FROM TABESTITENSSOLICITACAOCOMPRAS I
                       JOIN TABPEDIDOVENDAITEM P ON P.CODITEMPEDIDO = I.CODITEMPEDIDO
                      WHERE I.codSolicitacaoCompras = S.codSolicitacaoCompras AND P.CODPEDIDO = p_codpedido
                        AND I.CODITEMPEDIDO <> p_coditemped);
  UPDATE TABESTITENSSOLICITACAOCOMPRAS SET CODITEMPEDIDO = NULL WHERE CODITEMPEDIDO = p_coditemped;
  UPDATE TABESTESTOQUEOFFLINE SET CODSOLCOMPRA = 0, CODORDCOMPRA = 0 WHERE CODITEMPEDIDO = p_coditemped;
END //
DELIMITER ;

-- Ends an item's reservation of a unit: the quantity leaves RESERVADA and, with p_devolve 1, returns
-- to DISPONIVEL (otherwise it has left stock, sold). The stock row is the one the reservation was
-- made in (the item's offline row records it), else the order's company, else any holding it.
DROP PROCEDURE IF EXISTS corvane_encerra_reserva;
DELIMITER //
CREATE PROCEDURE corvane_encerra_reserva(IN p_produto INT, IN p_coditemped INT, IN p_qtd DOUBLE, IN p_codemp INT,
                                         IN p_devolve TINYINT)
BEGIN
  DECLARE v_emp INT;
  DECLARE v_estoque INT;
  SET v_emp = (SELECT CODEMP FROM TABESTESTOQUEOFFLINE
                WHERE CODITEMPEDIDO = p_coditemped AND CODPRODUTO = p_produto AND CODEMP > 0 LIMIT 1);
  SELECT codEstoque INTO v_estoque
    FROM tabestestoqueprodutos
   WHERE codproduto = p_produto AND reservada >= p_qtd
   ORDER BY (CODEMP <=> v_emp) DESC, (CODEMP <=> p_codemp) DESC, CODEMP
   LIMIT 1
     FOR UPDATE;
  IF v_estoque IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Reserva do produto não encontrada no estoque.';
  END IF;
  UPDATE tabestestoqueprodutos
     SET disponivel = disponivel + IF(p_devolve = 1, p_qtd, 0), reservada = reservada - p_qtd
   WHERE codEstoque = v_estoque;
END //
DELIMITER ;

-- Link operations between a sales-order item and purchasing or stock:
--   VS  the request item serves the order item; the request takes the order, company, seller, customer
--   DS  the request no longer serves the order item
--   VP  the stock unit is reserved for the item: P_QTD moves from available to reserved, in the order's
--       company when it has the quantity there, otherwise in the company that has it; refused when
--       none has it or the item already holds another unit
--   DP  the item loses its unit, request and purchase-order links; the reservation is released in the
--       company that holds it; the item's offline row is written anew under P_CODOFFLINE (when given)
DROP PROCEDURE IF EXISTS SP_LINKPEDIDOESTOQUE;
DELIMITER //
CREATE PROCEDURE SP_LINKPEDIDOESTOQUE(IN P_OPERACAO CHAR(2), IN P_CODUSU BIGINT, IN P_CODSC INT, IN P_CODITEMSC INT,
                                      IN P_CODPEDIDO INT, IN P_CODITEMPED INT, IN P_CODPRODUTO INT, IN P_QTD DOUBLE,
                                      IN P_CODEMP INT, IN P_CODVENDEDOR BIGINT, IN P_CODCLI INT, IN P_CODOFFLINE INT)
BEGIN
  DECLARE v_item INT;
  DECLARE v_prod INT;
  DECLARE v_modelo BIGINT;
  DECLARE v_versao INT;
  DECLARE v_estoque INT;
  DECLARE v_emp INT;
  DECLARE v_oc INT;
  DECLARE v_qtd DOUBLE;

  IF P_OPERACAO IS NULL OR P_OPERACAO NOT IN ('VS', 'DS', 'VP', 'DP') THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Operação de vínculo de estoque desconhecida.';
  END IF;
  SELECT CODITEMPEDIDO, CODPRODUTO, CODMODELO, CODMODVERSAO INTO v_item, v_prod, v_modelo, v_versao
    FROM TABPEDIDOVENDAITEM WHERE CODITEMPEDIDO = P_CODITEMPED AND CODPEDIDO = P_CODPEDIDO FOR UPDATE;
  IF v_item IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Item do pedido de venda não encontrado.';
  END IF;

  IF P_OPERACAO = 'VS' THEN
    IF NOT EXISTS (SELECT 1 FROM TABESTITENSSOLICITACAOCOMPRAS
                    WHERE coditenSolicitacaoCompras = P_CODITEMSC AND codSolicitacaoCompras = P_CODSC FOR UPDATE) THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Item da solicitação de compras não encontrado.';
    END IF;
    UPDATE TABESTITENSSOLICITACAOCOMPRAS SET CODITEMPEDIDO = P_CODITEMPED
     WHERE coditenSolicitacaoCompras = P_CODITEMSC;
    UPDATE TABESTSOLICITACAOCOMPRAS
       SET codpedido = P_CODPEDIDO, CODEMP = IFNULL(P_CODEMP, CODEMP), CODVENDEDOR = IFNULL(P_CODVENDEDOR, CODVENDEDOR),
           codcli = IFNULL(P_CODCLI, codcli)
     WHERE codSolicitacaoCompras = P_CODSC;
    SELECT MAX(codOrdemCompra) INTO v_oc FROM TABESTITENSORDEMCOMPRA
     WHERE coditenSolicitacaoCompras = P_CODITEMSC AND status <> 'CA';
    UPDATE TABESTESTOQUEOFFLINE SET CODSOLCOMPRA = P_CODSC, CODORDCOMPRA = IFNULL(v_oc, 0)
     WHERE CODITEMPEDIDO = P_CODITEMPED;

  ELSEIF P_OPERACAO = 'DS' THEN
    CALL corvane_desvincula_sc(P_CODSC, P_CODPEDIDO, P_CODITEMPED);

  ELSEIF P_OPERACAO = 'VP' THEN
    SET v_qtd = IFNULL(P_QTD, 1);
    IF v_qtd <= 0 THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quantidade inválida para reserva.';
    END IF;
    IF v_prod IS NOT NULL AND v_prod <> 0 THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O item do pedido de venda já possui produto vinculado.';
    END IF;
    -- the unit's stock rows are locked before they are read, so a second session waits here and
    -- then sees what the first one left
    SELECT codEstoque, CODEMP INTO v_estoque, v_emp
      FROM tabestestoqueprodutos
     WHERE codproduto = P_CODPRODUTO AND disponivel >= v_qtd
     ORDER BY (CODEMP <=> P_CODEMP) DESC, CODEMP
     LIMIT 1
       FOR UPDATE;
    IF v_estoque IS NULL THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto sem quantidade disponível em estoque para reserva.';
    END IF;
    UPDATE tabestestoqueprodutos SET disponivel = disponivel - v_qtd, reservada = reservada + v_qtd
     WHERE codEstoque = v_estoque;
    UPDATE TABPEDIDOVENDAITEM SET CODPRODUTO = P_CODPRODUTO WHERE CODITEMPEDIDO = P_CODITEMPED;
    UPDATE TABESTESTOQUEOFFLINE SET CODPRODUTO = P_CODPRODUTO, CODEMP = v_emp WHERE CODITEMPEDIDO = P_CODITEMPED;

  ELSE -- 'DP'
    SET v_qtd = IFNULL(P_QTD, 1);
    SET v_prod = IFNULL(NULLIF(P_CODPRODUTO, 0), v_prod);
    IF v_prod IS NOT NULL THEN
      CALL corvane_encerra_reserva(v_prod, P_CODITEMPED, v_qtd, P_CODEMP, 1);
    END IF;
    UPDATE TABPEDIDOVENDAITEM SET CODPRODUTO = NULL WHERE CODITEMPEDIDO = P_CODITEMPED;
    CALL corvane_desvincula_sc(NULLIF(P_CODSC, 0), P_CODPEDIDO, P_CODITEMPED);
    IF P_CODOFFLINE IS NOT NULL AND P_CODOFFLINE <> 0 THEN
      DELETE FROM TABESTESTOQUEOFFLINE WHERE CODITEMPEDIDO = P_CODITEMPED;
      INSERT INTO TABESTESTOQUEOFFLINE (CODESTOFF, CODITEMPEDIDO, IDMODELO, CODMODVERSAO, CODSOLCOMPRA, CODORDCOMPRA,
                                        CODPRODUTO, CODEMP)
      VALUES (P_CODOFFLINE, P_CODITEMPED, v_modelo, v_versao, 0, 0, 0, 0);
    ELSE
      UPDATE TABESTESTOQUEOFFLINE SET CODSOLCOMPRA = 0, CODORDCOMPRA = 0, CODPRODUTO = 0, CODEMP = 0
       WHERE CODITEMPEDIDO = P_CODITEMPED;
    END IF;
  END IF;
END //
DELIMITER ;

-- Purchase-request operations:
--   CS  the request and all its items are cancelled
--   CI  the item is cancelled, and the request when all its items are
--   GO  a purchase order is made from the request's open items, which become 'OC'; the request
--       becomes 'FI'. The supplier is the one whose price table in force today offers the first
--       item's model at the lowest cost, and each order item takes its cost from that supplier's
--       table (getCustoModeloTabPreco). Refused when an item has no version, when there is no
--       default follow-up status or no such supplier, or when the request has no open item. The
--       order's keys come from the programs' sequences (corvane_proxima_chave); the order starts with a
--       follow-up entry in the default status.
DROP PROCEDURE IF EXISTS CTRL_SOLICITACAOCOMPRAS;
DELIMITER //
CREATE PROCEDURE CTRL_SOLICITACAOCOMPRAS(IN PCODSC INT, IN POPERACAO CHAR(2), IN PCODITEMSC INT, IN PCODUSU BIGINT,
                                         OUT PNUMERO_OC INT)
BEGIN
  DECLARE v_sc INT;
  DECLARE v_cli INT;
  DECLARE v_emp INT;
  DECLARE v_status CHAR(2);
  DECLARE v_usu BIGINT;
  DECLARE v_fornec INT;
  DECLARE v_modelo BIGINT;
  DECLARE v_statusoc BIGINT;
  DECLARE v_oc BIGINT;
  DECLARE v_max BIGINT;
  DECLARE v_hist BIGINT;
  DECLARE v_itemoc BIGINT;
  DECLARE v_fim INT DEFAULT 0;
  DECLARE v_itemsc INT;
  DECLARE v_imodelo BIGINT;
  DECLARE v_iversao INT;
  DECLARE v_iqtd DOUBLE;
  DECLARE v_custo DOUBLE;
  DECLARE c_itens CURSOR FOR
    SELECT coditenSolicitacaoCompras, codmodelo, CODMODVERSAO, quantidade
      FROM TABESTITENSSOLICITACAOCOMPRAS
     WHERE codSolicitacaoCompras = PCODSC AND status = 'AB'
     ORDER BY coditenSolicitacaoCompras;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_fim = 1;

  SET PNUMERO_OC = NULL;
  IF POPERACAO IS NULL OR POPERACAO NOT IN ('CS', 'CI', 'GO') THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Operação de solicitação de compras desconhecida.';
  END IF;
  SELECT codSolicitacaoCompras, codcli, CODEMP, status INTO v_sc, v_cli, v_emp, v_status
    FROM TABESTSOLICITACAOCOMPRAS WHERE codSolicitacaoCompras = PCODSC FOR UPDATE;
  SET v_fim = 0;
  IF v_sc IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Solicitação de compras não encontrada.';
  END IF;

  IF POPERACAO = 'CS' THEN
    UPDATE TABESTITENSSOLICITACAOCOMPRAS SET status = 'CA' WHERE codSolicitacaoCompras = PCODSC;
    UPDATE TABESTSOLICITACAOCOMPRAS SET status = 'CA' WHERE codSolicitacaoCompras = PCODSC;

  ELSEIF POPERACAO = 'CI' THEN
    UPDATE TABESTITENSSOLICITACAOCOMPRAS SET status = 'CA'
     WHERE codSolicitacaoCompras = PCODSC AND coditenSolicitacaoCompras = PCODITEMSC;
    IF ROW_COUNT() = 0 THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Item da solicitação de compras não encontrado.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM TABESTITENSSOLICITACAOCOMPRAS WHERE codSolicitacaoCompras = PCODSC AND status <> 'CA') THEN
      UPDATE TABESTSOLICITACAOCOMPRAS SET status = 'CA' WHERE codSolicitacaoCompras = PCODSC;
    END IF;

  ELSE -- 'GO'
    IF v_status = 'CA' OR NOT EXISTS (SELECT 1 FROM TABESTITENSSOLICITACAOCOMPRAS
                                       WHERE codSolicitacaoCompras = PCODSC AND status = 'AB') THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A Solicitação de Compra não possui itens em aberto.';
    END IF;
    IF EXISTS (SELECT 1 FROM TABESTITENSSOLICITACAOCOMPRAS
                WHERE codSolicitacaoCompras = PCODSC AND status = 'AB' AND IFNULL(CODMODVERSAO, 0) = 0) THEN
      SIGNAL SQLSTATE '45000'
        SET MESSAGE_TEXT = 'Algum(s) item(s) não possuem série/versão vinculada. A Ordem de Compra não pode ser gerada.';
    END IF;
    SELECT MIN(id) INTO v_statusoc FROM TABSTATUS WHERE TIPSTATUS = 'E' AND PADRAO = 'S';
    IF v_statusoc IS NULL THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Status padrão de acompanhamento de OC não existente. Necessário cadastrar.';
    END IF;
    SELECT codmodelo INTO v_modelo FROM TABESTITENSSOLICITACAOCOMPRAS
     WHERE codSolicitacaoCompras = PCODSC AND status = 'AB' ORDER BY coditenSolicitacaoCompras LIMIT 1;
    SELECT T.codfornecedor INTO v_fornec
      FROM TABESTTABELAPRECO T
      JOIN TABESTITENSTABELAPRECO I ON I.idTabelaPreco = T.codTabelaPreco
     WHERE I.CODMODELO = v_modelo AND NOW() BETWEEN T.dataInicioVigencia AND T.dataFimVigencia
     ORDER BY I.custo, T.codfornecedor
     LIMIT 1;
    SET v_fim = 0;
    IF v_fornec IS NULL THEN
      SIGNAL SQLSTATE '45000'
        SET MESSAGE_TEXT = 'Nenhum fornecedor possui tabela de preço vigente para o modelo da Solicitação de Compras.';
    END IF;
    IF v_cli IS NULL THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A Solicitação de Compras não possui cliente.';
    END IF;
    SET v_usu = corvane_usuario_sessao(PCODUSU);

    SELECT MAX(codOrdemCompra) INTO v_max FROM TABESTORDENSCOMPRA;
    CALL corvane_proxima_chave('TABESTORDENSCOMPRA', 'CODORDEMCOMPRA', v_max, v_oc);
    INSERT INTO TABESTORDENSCOMPRA (codOrdemCompra, codfornecedor, codcli, dataAbertura, status, CODUSU,
                                    codSolicitacaoCompras, codEmpFaturamento)
    VALUES (v_oc, v_fornec, v_cli, NOW(), 'AT', IFNULL(v_usu, 0), PCODSC, v_emp);

    OPEN c_itens;
    itens: LOOP
      FETCH c_itens INTO v_itemsc, v_imodelo, v_iversao, v_iqtd;
      IF v_fim = 1 THEN
        LEAVE itens;
      END IF;
      CALL getCustoModeloTabPreco(v_imodelo, v_fornec, CURDATE(), v_custo);
      SET v_fim = 0;
      SELECT MAX(coditensOC) INTO v_max FROM TABESTITENSORDEMCOMPRA;
      SET v_fim = 0;
      CALL corvane_proxima_chave('TABESTITENSORDEMCOMPRA', 'CODITENSOC', v_max, v_itemoc);
      INSERT INTO TABESTITENSORDEMCOMPRA (coditensOC, codOrdemCompra, coditenSolicitacaoCompras, codModelo, quantidade,
                                          precoEstimado, CUSTO, status, CODMODVERSAO)
      VALUES (v_itemoc, v_oc, v_itemsc, v_imodelo, v_iqtd, IFNULL(v_custo, 0), v_custo, 'PE', v_iversao);
      UPDATE TABESTITENSSOLICITACAOCOMPRAS SET status = 'OC', custo = v_custo
       WHERE coditenSolicitacaoCompras = v_itemsc;
      UPDATE TABESTESTOQUEOFFLINE O
        JOIN TABESTITENSSOLICITACAOCOMPRAS S ON S.CODITEMPEDIDO = O.CODITEMPEDIDO
         SET O.CODORDCOMPRA = v_oc
       WHERE S.coditenSolicitacaoCompras = v_itemsc;
    END LOOP;
    CLOSE c_itens;
    SET v_fim = 0;

    SELECT MAX(CODHISTORDEMCOMPRA) INTO v_max FROM TABESTHISTORDEMCOMPRA;
    CALL corvane_proxima_chave('TABESTHISTORDEMCOMPRA', 'CODHISTORDEMCOMPRA', v_max, v_hist);
    INSERT INTO TABESTHISTORDEMCOMPRA (CODHISTORDEMCOMPRA, CODORDEMCOMPRA, DATAGER, HORAGER, DESCRICAO, USUCRIACAO,
                                       CODSTATUS)
    VALUES (v_hist, v_oc, CURDATE(), CURTIME(), CONCAT('Ordem de compra gerada da Solicitação de Compras ', PCODSC, '.'),
            v_usu, v_statusoc);
    UPDATE TABESTSOLICITACAOCOMPRAS SET status = 'FI' WHERE codSolicitacaoCompras = PCODSC;
    SET PNUMERO_OC = v_oc;
  END IF;
END //
DELIMITER ;

-- Settles the stock of a sales-order item closed with the given letter:
--   F  sold: the unit leaves stock (its reservation is consumed) and stays on the item; the item's
--      request items are finished
--   X and any other letter (neutral, lost): the reservation is released as in 'DP', and the item's
--      request items still open ('AB') are cancelled, with their request when it has no other item
DROP PROCEDURE IF EXISTS SP_BAIXAITEMESTOQUEPV;
DELIMITER //
CREATE PROCEDURE SP_BAIXAITEMESTOQUEPV(IN P_CODITEMPEDIDO INT, IN P_STATUSITEM VARCHAR(2), IN P_CODUSU BIGINT,
                                       IN P_CODEMP INT)
BEGIN
  DECLARE v_item INT;
  DECLARE v_pedido INT;
  DECLARE v_prod INT;
  DECLARE v_qtd INT;
  SELECT CODITEMPEDIDO, CODPEDIDO, CODPRODUTO, QUANTIDADE INTO v_item, v_pedido, v_prod, v_qtd
    FROM TABPEDIDOVENDAITEM WHERE CODITEMPEDIDO = P_CODITEMPEDIDO FOR UPDATE;
  IF v_item IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Item do pedido de venda não encontrado.';
  END IF;
  IF P_STATUSITEM IS NULL OR P_STATUSITEM = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Situação de fechamento do item não informada.';
  END IF;
  IF P_STATUSITEM = 'F' THEN
    IF v_prod IS NULL OR v_prod = 0 THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Não existe produto vinculado ao item.';
    END IF;
    CALL corvane_encerra_reserva(v_prod, P_CODITEMPEDIDO, v_qtd, P_CODEMP, 0);
    UPDATE TABESTITENSSOLICITACAOCOMPRAS SET status = 'FI' WHERE CODITEMPEDIDO = P_CODITEMPEDIDO AND status <> 'CA';
    UPDATE TABESTESTOQUEOFFLINE SET CODEMP = 0 WHERE CODITEMPEDIDO = P_CODITEMPEDIDO;
  ELSE
    UPDATE TABESTSOLICITACAOCOMPRAS S
       SET S.status = 'CA'
     WHERE S.status = 'AB'
       AND EXISTS (SELECT 1 FROM TABESTITENSSOLICITACAOCOMPRAS I
                    WHERE I.codSolicitacaoCompras = S.codSolicitacaoCompras AND I.CODITEMPEDIDO = P_CODITEMPEDIDO
                      AND I.status = 'AB')
       AND NOT EXISTS (SELECT 1 FROM TABESTITENSSOLICITACAOCOMPRAS I
                        WHERE I.codSolicitacaoCompras = S.codSolicitacaoCompras AND I.status <> 'CA'
                          AND NOT (I.CODITEMPEDIDO <=> P_CODITEMPEDIDO AND I.status = 'AB'));
    UPDATE TABESTITENSSOLICITACAOCOMPRAS SET status = 'CA' WHERE CODITEMPEDIDO = P_CODITEMPEDIDO AND status = 'AB';
    IF v_prod IS NOT NULL AND v_prod <> 0 THEN
      CALL SP_LINKPEDIDOESTOQUE('DP', P_CODUSU, 0, 0, v_pedido, P_CODITEMPEDIDO, v_prod, v_qtd, P_CODEMP, NULL, NULL,
                                NULL);
    END IF;
  END IF;
END //
DELIMITER ;

-- The cost of a model in the supplier's price table in force on the base date (the most recent
-- table when several are), net of its discount (percent) and with its taxes; null when no table
-- offers the model.
DROP PROCEDURE IF EXISTS getCustoModeloTabPreco;
DELIMITER //
CREATE PROCEDURE getCustoModeloTabPreco(IN pcodModelo BIGINT, IN pcodFornecedor INT, IN pdataBase DATE,
                                        OUT pCusto DOUBLE)
BEGIN
  SET pCusto = NULL;
  SELECT ROUND(I.custo * (1 - IFNULL(I.desconto, 0) / 100) + IFNULL(I.impostos, 0), 2) INTO pCusto
    FROM TABESTTABELAPRECO T
    JOIN TABESTITENSTABELAPRECO I ON I.idTabelaPreco = T.codTabelaPreco
   WHERE T.codfornecedor = pcodFornecedor AND I.CODMODELO = pcodModelo
     AND IFNULL(pdataBase, CURDATE()) BETWEEN DATE(T.dataInicioVigencia) AND DATE(T.dataFimVigencia)
   ORDER BY T.dataInicioVigencia DESC, T.codTabelaPreco DESC
   LIMIT 1;
END //
DELIMITER ;

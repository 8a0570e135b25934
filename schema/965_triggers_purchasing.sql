-- A purchase-order item that goes away gives its purchase-request item back, whoever deletes it: the
-- request item is open again, and so is the request that the order had finished. Left alone while
-- @DISABLE_TRIGGERS is 1 (the synchroniser copies rows as they are).

DROP TRIGGER IF EXISTS TRG_TABESTITENSORDEMCOMPRA_REABRESC;
DELIMITER //
CREATE TRIGGER TRG_TABESTITENSORDEMCOMPRA_REABRESC AFTER DELETE ON TABESTITENSORDEMCOMPRA FOR EACH ROW
BEGIN
  IF (@DISABLE_TRIGGERS IS NULL OR @DISABLE_TRIGGERS <> 1) AND IFNULL(OLD.coditenSolicitacaoCompras, 0) >= 1 THEN
    UPDATE TABESTITENSSOLICITACAOCOMPRAS SET status = 'AB'
     WHERE coditenSolicitacaoCompras = OLD.coditenSolicitacaoCompras AND status = 'OC';
    UPDATE TABESTSOLICITACAOCOMPRAS S
      JOIN TABESTITENSSOLICITACAOCOMPRAS I ON I.codSolicitacaoCompras = S.codSolicitacaoCompras
       SET S.status = 'AB'
     WHERE I.coditenSolicitacaoCompras = OLD.coditenSolicitacaoCompras AND S.status = 'FI';
  END IF;
END //
DELIMITER ;

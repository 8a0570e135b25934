-- The customers' derived columns, recomputed from the demo's crops, machines and purchase
-- interests, as the programs keep them after every change.

CALL SP_ATRIBUI_POTENCIAL_CLIENTE(NULL, NULL, NULL);

DELIMITER //
BEGIN NOT ATOMIC
  FOR C IN (SELECT CODCLI FROM TABCLIENTE) DO
    CALL SP_SET_TEMPERATURA_CLIENTE(C.CODCLI);
  END FOR;
END //
DELIMITER ;

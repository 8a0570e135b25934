-- Procedures that keep the customer's derived columns POTENCIAL and TEMPERATURA current.
-- Both write only rows whose value changes, so that a recalculation over every customer does not
-- mark unchanged customers for the offline synchronisation.

-- Purchase potential ('A' high, 'M' medium, 'B' low) from the customer's crops and machines.
-- Each crop grown (area summed over the customer's properties, active crops only) and each
-- equipment type owned (number of machines of the type) is rated against its thresholds: below
-- PARPOTMEDIO low, from PARPOTMEDIO to PARPOTALTO inclusive medium, above PARPOTALTO high; a null
-- threshold is never reached. The customer takes the highest rating; a customer with neither crops
-- nor machines keeps the medium potential that new customers start with.
-- Which customers: P_CODCLI names one; else P_CODCULTURA names a crop whose thresholds changed and
-- every customer growing it is rated again (on all of their crops and machines; no other customer's
-- rating depends on that crop); else every customer (the equipment-type register passes its code
-- in P_CODTIPOEQUIP and rates them all).
DROP PROCEDURE IF EXISTS SP_ATRIBUI_POTENCIAL_CLIENTE;
DELIMITER //
CREATE PROCEDURE SP_ATRIBUI_POTENCIAL_CLIENTE(IN P_CODCLI INT, IN P_CODCULTURA BIGINT,
                                              IN P_CODTIPOEQUIP BIGINT)
BEGIN
  DROP TEMPORARY TABLE IF EXISTS TMP_POTENCIAL_CLI;
  DROP TEMPORARY TABLE IF EXISTS TMP_POTENCIAL_NIVEL;
  CREATE TEMPORARY TABLE TMP_POTENCIAL_CLI (CODCLI INT NOT NULL PRIMARY KEY) ENGINE=MEMORY;
  -- the highest rating of each customer so far; the customers' rows are read from the list on, so
  -- that only the holdings of the customers concerned are read
  CREATE TEMPORARY TABLE TMP_POTENCIAL_NIVEL (CODCLI INT NOT NULL PRIMARY KEY, NIVEL INT NOT NULL) ENGINE=MEMORY;

  IF P_CODCLI IS NOT NULL THEN
    INSERT INTO TMP_POTENCIAL_CLI (CODCLI) SELECT CODCLI FROM TABCLIENTE WHERE CODCLI = P_CODCLI;
  ELSEIF P_CODCULTURA IS NOT NULL THEN
    INSERT IGNORE INTO TMP_POTENCIAL_CLI (CODCLI)
      SELECT P.CODCLI
        FROM TABPROPCULDETALHE D
        JOIN TABPROP P ON P.CODPROP = D.CODPROP
       WHERE D.CODCULTURA = P_CODCULTURA AND P.CODCLI IS NOT NULL;
  ELSE
    INSERT INTO TMP_POTENCIAL_CLI (CODCLI) SELECT CODCLI FROM TABCLIENTE;
  END IF;

  INSERT INTO TMP_POTENCIAL_NIVEL (CODCLI, NIVEL)
    SELECT Q.CODCLI,
           CASE WHEN K.PARPOTALTO IS NOT NULL AND Q.QTD > K.PARPOTALTO THEN 3
                WHEN K.PARPOTMEDIO IS NOT NULL AND Q.QTD >= K.PARPOTMEDIO THEN 2
                ELSE 1 END
      FROM (SELECT P.CODCLI, D.CODCULTURA, SUM(IFNULL(D.AREAHE, 0)) AS QTD
              FROM TMP_POTENCIAL_CLI X
              STRAIGHT_JOIN TABPROP P ON P.CODCLI = X.CODCLI
              JOIN TABPROPCULDETALHE D ON D.CODPROP = P.CODPROP
             GROUP BY P.CODCLI, D.CODCULTURA) Q
      JOIN TABCULTURA K ON K.CODCULTURA = Q.CODCULTURA AND K.ATIVO = 1
    ON DUPLICATE KEY UPDATE NIVEL = GREATEST(TMP_POTENCIAL_NIVEL.NIVEL, VALUES(NIVEL));
  INSERT INTO TMP_POTENCIAL_NIVEL (CODCLI, NIVEL)
    SELECT Q.CODCLI,
           CASE WHEN T.PARPOTALTO IS NOT NULL AND Q.QTD > T.PARPOTALTO THEN 3
                WHEN T.PARPOTMEDIO IS NOT NULL AND Q.QTD >= T.PARPOTMEDIO THEN 2
                ELSE 1 END
      FROM (SELECT E.CODCLI, M.CODTIPOEQUIP, COUNT(*) AS QTD
              FROM TMP_POTENCIAL_CLI X
              STRAIGHT_JOIN TABCLIENTEEQUIP E ON E.CODCLI = X.CODCLI
              JOIN TABMODELOS M ON M.id = E.CODMODELO
             GROUP BY E.CODCLI, M.CODTIPOEQUIP) Q
      JOIN TABTIPOEQUIP T ON T.CODTIPOEQUIP = Q.CODTIPOEQUIP
    ON DUPLICATE KEY UPDATE NIVEL = GREATEST(TMP_POTENCIAL_NIVEL.NIVEL, VALUES(NIVEL));

  UPDATE TABCLIENTE C
    JOIN TMP_POTENCIAL_CLI X ON X.CODCLI = C.CODCLI
    LEFT JOIN TMP_POTENCIAL_NIVEL N ON N.CODCLI = C.CODCLI
     SET C.POTENCIAL = CASE N.NIVEL WHEN 3 THEN 'A' WHEN 2 THEN 'M' WHEN 1 THEN 'B' ELSE 'M' END
   WHERE NOT (C.POTENCIAL <=> CASE N.NIVEL WHEN 3 THEN 'A' WHEN 2 THEN 'M' WHEN 1 THEN 'B' ELSE 'M' END);

  DROP TEMPORARY TABLE TMP_POTENCIAL_NIVEL;
  DROP TEMPORARY TABLE TMP_POTENCIAL_CLI;
END //
DELIMITER ;

-- Negotiation temperature ('Q' hot, 'M' warm, 'F' cold): the hottest temperature among the
-- customer's active open purchase interests; cold when there is none.
DROP PROCEDURE IF EXISTS SP_SET_TEMPERATURA_CLIENTE;
DELIMITER //
CREATE PROCEDURE SP_SET_TEMPERATURA_CLIENTE(IN P_CODCLI INT)
BEGIN
  DECLARE v_nivel INT;
  SELECT MAX(CASE I.TEMPERATURA WHEN 'Q' THEN 3 WHEN 'M' THEN 2 WHEN 'F' THEN 1 END)
    INTO v_nivel
    FROM TABCLIEQUIPINTERESSE I
   WHERE I.CODCLI = P_CODCLI AND I.ATIVO = 1 AND I.SATATUSNEGOCIACAO = 'A';
  UPDATE TABCLIENTE
     SET TEMPERATURA = CASE v_nivel WHEN 3 THEN 'Q' WHEN 2 THEN 'M' ELSE 'F' END
   WHERE CODCLI = P_CODCLI
     AND NOT (TEMPERATURA <=> CASE v_nivel WHEN 3 THEN 'Q' WHEN 2 THEN 'M' ELSE 'F' END);
END //
DELIMITER ;

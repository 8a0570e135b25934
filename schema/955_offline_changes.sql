-- Change log of the offline synchronisation, the conflicts it resolved and its windows.
--
-- Every insert, update and delete of a synchronised table (E, R, A) appends the row's key to
-- TABOFFALTERACOES, deletes included, so a partial run reads only the keys changed since its last
-- window on each side. ORIGEM is the terminal whose synchroniser wrote the change on the server
-- (session variable @OFFLINE_ORIGEM; NULL for the database's own programs), so a terminal is not
-- sent back what it sent. The synchroniser turns the log off on a laptop (@OFFLINE_SEMLOG = 1)
-- while it writes what it received.

CREATE TABLE IF NOT EXISTS TABOFFALTERACOES (
  SEQ    BIGINT       NOT NULL AUTO_INCREMENT,
  TABELA VARCHAR(64)  NOT NULL,
  CHAVE  VARCHAR(512) NOT NULL,                       -- JSON array of the key's values in key order
  ORIGEM INT          NULL,
  PRIMARY KEY (SEQ),
  KEY IX_TABOFFALTERACOES_TABELA (TABELA, SEQ)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The copy that lost a conflict (a row changed on both sides since the last run), kept on the
-- server for the users to read. LADO: S the server's copy lost, T the terminal's.
CREATE TABLE IF NOT EXISTS TABOFFCONFLITOS (
  ID       BIGINT       NOT NULL AUTO_INCREMENT,
  CODTERM  INT          NOT NULL,
  TABELA   VARCHAR(64)  NOT NULL,
  CHAVE    VARCHAR(512) NOT NULL,
  LADO     CHAR(1)      NOT NULL,
  OFFSEQ   BIGINT       NOT NULL DEFAULT 0,
  DADOS    LONGTEXT     NULL,                         -- the losing row as a JSON object
  DATAHORA DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (ID),
  UNIQUE KEY UX_TABOFFCONFLITOS (CODTERM, TABELA, LADO, OFFSEQ, CHAVE(200))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The windows of a laptop: the last change-log entries of each side already synchronised; and the
-- certificate authority file by which the laptop reaches the central server over TLS (none: no TLS).
ALTER TABLE TABCFGOFFLINE
  ADD COLUMN IF NOT EXISTS SINCMARCALOCAL    BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS SINCMARCASERVIDOR BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS SINCCERTIFICADO   VARCHAR(255) NULL;

-- On the server, the last entry of its change log each terminal has passed (its window's end, set
-- after the terminal committed it): entries below every terminal's mark are read by none and are
-- deleted at the end of a run.
ALTER TABLE TABTERMINAL
  ADD COLUMN IF NOT EXISTS SINCMARCASERVIDOR BIGINT NOT NULL DEFAULT 0;

DROP PROCEDURE IF EXISTS corvane_offline_log_triggers;
DELIMITER //
CREATE PROCEDURE corvane_offline_log_triggers(IN p_table VARCHAR(64))
BEGIN
  DECLARE v_new TEXT;
  DECLARE v_old TEXT;
  DECLARE v_same TEXT;
  DECLARE v_log VARCHAR(200) DEFAULT 'INSERT INTO TABOFFALTERACOES (TABELA, CHAVE, ORIGEM) VALUES (';

  SELECT GROUP_CONCAT(CONCAT('NEW.`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION SEPARATOR ', '),
         GROUP_CONCAT(CONCAT('OLD.`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION SEPARATOR ', '),
         GROUP_CONCAT(CONCAT('OLD.`', COLUMN_NAME, '` <=> NEW.`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION SEPARATOR ' AND ')
    INTO v_new, v_old, v_same
    FROM information_schema.KEY_COLUMN_USAGE
   WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = p_table AND CONSTRAINT_NAME = 'PRIMARY';

  IF v_new IS NOT NULL THEN
    SET @corvane_sql = CONCAT('DROP TRIGGER IF EXISTS `TRG_', p_table, '_LOGSINCI`');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
    SET @corvane_sql = CONCAT('CREATE TRIGGER `TRG_', p_table, '_LOGSINCI` AFTER INSERT ON `', p_table,
      '` FOR EACH ROW BEGIN IF @OFFLINE_SEMLOG IS NULL THEN ', v_log, QUOTE(p_table), ', JSON_ARRAY(', v_new,
      '), @OFFLINE_ORIGEM); END IF; END');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;

    SET @corvane_sql = CONCAT('DROP TRIGGER IF EXISTS `TRG_', p_table, '_LOGSINCU`');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
    SET @corvane_sql = CONCAT('CREATE TRIGGER `TRG_', p_table, '_LOGSINCU` AFTER UPDATE ON `', p_table,
      '` FOR EACH ROW BEGIN IF @OFFLINE_SEMLOG IS NULL THEN ', v_log, QUOTE(p_table), ', JSON_ARRAY(', v_new,
      '), @OFFLINE_ORIGEM); IF NOT (', v_same, ') THEN ', v_log, QUOTE(p_table), ', JSON_ARRAY(', v_old,
      '), @OFFLINE_ORIGEM); END IF; END IF; END');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;

    SET @corvane_sql = CONCAT('DROP TRIGGER IF EXISTS `TRG_', p_table, '_LOGSINCD`');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
    SET @corvane_sql = CONCAT('CREATE TRIGGER `TRG_', p_table, '_LOGSINCD` AFTER DELETE ON `', p_table,
      '` FOR EACH ROW BEGIN IF @OFFLINE_SEMLOG IS NULL THEN ', v_log, QUOTE(p_table), ', JSON_ARRAY(', v_old,
      '), @OFFLINE_ORIGEM); END IF; END');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
  END IF;
END //

-- The log triggers of every listed table that rows are matched by key for.
DROP PROCEDURE IF EXISTS corvane_offline_all_log_triggers //
CREATE PROCEDURE corvane_offline_all_log_triggers()
BEGIN
  DECLARE v_done INT DEFAULT 0;
  DECLARE v_table VARCHAR(64);
  DECLARE c CURSOR FOR
    SELECT T.TABLE_NAME FROM TABTABELASOFFLINE L
      JOIN information_schema.TABLES T ON T.TABLE_SCHEMA = DATABASE() AND T.TABLE_NAME = L.TABLE_NAME
     WHERE L.ATTR IN ('E', 'R', 'A') AND T.TABLE_TYPE = 'BASE TABLE';
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = 1;
  OPEN c;
  l: LOOP
    FETCH c INTO v_table;
    IF v_done THEN LEAVE l; END IF;
    CALL corvane_offline_log_triggers(v_table);
  END LOOP;
  CLOSE c;
END //
DELIMITER ;

CALL corvane_offline_all_log_triggers();
DROP PROCEDURE IF EXISTS corvane_offline_all_log_triggers;

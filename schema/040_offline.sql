-- Offline module: settings, terminals, the list of synchronised tables and the synchronisation log.

-- One row in every database (the central one and each laptop's copy).
CREATE TABLE IF NOT EXISTS TABCFGOFFLINE (
  CODCFG       TINYINT      NOT NULL DEFAULT 1,       -- the single row's key
  TERMINAL     CHAR(1)      NOT NULL DEFAULT 'N',     -- S on a terminal's local database
  UTILOFFLINE  CHAR(1)      NOT NULL DEFAULT 'N',     -- S when the installation uses the module
  SINCSERVIDOR VARCHAR(100) NULL,
  SINCPORTA    INT          NULL,
  SINCSENHA    VARCHAR(512) NULL,                     -- stored protected
  SINCSENHATOT VARCHAR(512) NULL,                     -- stored protected
  SINCULTDATA  DATE         NULL,
  PRIMARY KEY (CODCFG)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

INSERT IGNORE INTO TABCFGOFFLINE (CODCFG, TERMINAL, UTILOFFLINE) VALUES (1, 'N', 'N');

-- Registered laptops; code 1 is the central server, so terminals drawn as largest code plus 1
-- always get codes above 1.
CREATE TABLE IF NOT EXISTS TABTERMINAL (
  CODTERM     INT          NOT NULL,
  SERIALHD    VARCHAR(12)  NULL,                      -- 8 upper-case hex digits of the system volume
  RESPTERM    VARCHAR(50)  NULL,
  SENHATERM   VARCHAR(512) NULL,                      -- password digest
  EMAILTERM   VARCHAR(100) NULL,
  BLOQTERM    CHAR(1)      NOT NULL DEFAULT 'N',
  ULTSINCTERM DATE         NULL,
  FORCATOT    VARCHAR(1)   NOT NULL DEFAULT 'N',
  PRIMARY KEY (CODTERM),
  UNIQUE KEY UX_TABTERMINAL_SERIALHD (SERIALHD)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Two laptops never share a serial (databases made before the key was unique).
ALTER TABLE TABTERMINAL DROP INDEX IF EXISTS IX_TABTERMINAL_SERIALHD,
  ADD UNIQUE INDEX IF NOT EXISTS UX_TABTERMINAL_SERIALHD (SERIALHD);

INSERT IGNORE INTO TABTERMINAL (CODTERM, SERIALHD, RESPTERM, BLOQTERM, FORCATOT)
VALUES (1, NULL, 'SERVIDOR CENTRAL', 'N', 'N');

-- Tables the synchroniser moves, in SEQ order; ATTR E terminal to server, R server to terminal,
-- A both ways, L reloaded whole, I never. Rows are seeded by the change-marks file.
CREATE TABLE IF NOT EXISTS TABTABELASOFFLINE (
  SEQ        INT         NOT NULL,
  TABLE_NAME VARCHAR(30) NOT NULL,
  TABLE_DESC VARCHAR(30) NULL,
  ATTR       CHAR(1)     NOT NULL DEFAULT 'E',
  PRIMARY KEY (SEQ),
  UNIQUE KEY UX_TABTABELASOFFLINE_NAME (TABLE_NAME)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per successful run. Rows are inserted without a column list: keep the column order.
CREATE TABLE IF NOT EXISTS TABLOGSINCOFFLINE (
  CODTERM      INT     NOT NULL,
  DATASINC     DATE    NOT NULL,
  HORASINC_INI TIME    NULL,
  HORASINC_FIM TIME    NULL,
  TIPO         CHAR(1) NULL,                          -- T total, P partial
  KEY IX_TABLOGSINCOFFLINE_TERM (CODTERM, DATASINC, HORASINC_INI)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

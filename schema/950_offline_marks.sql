-- Change marks of the offline synchronisation and the list of synchronised tables.
--
-- OFFDATE is the date of a row's last change. OFFSEQ tells which of two copies of a row (one on
-- the server, one on a laptop) is newer: it is the database clock at the change in microseconds
-- since 1970 (a BIGINT, exact when the synchroniser reads it as a double), and an update always
-- raises it above the row's previous value, so a row copied from a machine whose clock runs ahead
-- still gets a larger mark at its next local change. Keeping it increasing per row rather than
-- through one counter per database avoids a row that every writer would lock until it commits.
-- Both marks are left alone while @DISABLE_TRIGGERS is 1 (the synchroniser copies them as they are).
--
-- Tables are named by the list below; a table that is not (yet) in this database is skipped, as
-- is one without a primary key for the directions that match rows by key (E, R, A).

DROP PROCEDURE IF EXISTS corvane_offline_table;
DELIMITER //
CREATE PROCEDURE corvane_offline_table(IN p_seq INT, IN p_table VARCHAR(64), IN p_desc VARCHAR(30),
                                       IN p_attr CHAR(1))
proc: BEGIN
  DECLARE v_table VARCHAR(64);
  DECLARE v_type VARCHAR(64);
  DECLARE v_now VARCHAR(80) DEFAULT 'CAST(UNIX_TIMESTAMP(NOW(6)) * 1000000 AS SIGNED)';
  DECLARE v_off VARCHAR(80) DEFAULT '(@DISABLE_TRIGGERS IS NULL OR @DISABLE_TRIGGERS <> 1)';

  SET v_table = (SELECT TABLE_NAME FROM information_schema.TABLES
                  WHERE TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = LOWER(p_table)
                    AND TABLE_TYPE = 'BASE TABLE' LIMIT 1);
  IF v_table IS NULL THEN LEAVE proc; END IF;

  IF p_attr IN ('E', 'R', 'A') THEN
    IF NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS
                    WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME = v_table
                      AND CONSTRAINT_TYPE = 'PRIMARY KEY') THEN
      LEAVE proc;
    END IF;

    SET v_type = (SELECT LOWER(COLUMN_TYPE) FROM information_schema.COLUMNS
                   WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = v_table AND COLUMN_NAME = 'OFFSEQ');
    IF v_type IS NULL THEN
      SET @corvane_sql = CONCAT('ALTER TABLE `', v_table, '` ADD COLUMN OFFSEQ BIGINT NOT NULL DEFAULT 0');
      PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
    ELSEIF v_type NOT LIKE 'bigint%' THEN
      -- a column declared elsewhere (as a float) cannot hold microsecond marks exactly
      SET @corvane_sql = CONCAT('UPDATE `', v_table, '` SET OFFSEQ = 0 WHERE OFFSEQ IS NULL');
      PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
      SET @corvane_sql = CONCAT('ALTER TABLE `', v_table, '` MODIFY COLUMN OFFSEQ BIGINT NOT NULL DEFAULT 0');
      PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
    END IF;

    SET @corvane_sql = CONCAT('ALTER TABLE `', v_table, '` ADD COLUMN IF NOT EXISTS OFFDATE DATE NULL DEFAULT ''1899-12-31''');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
    SET @corvane_sql = CONCAT('ALTER TABLE `', v_table, '` ADD INDEX IF NOT EXISTS `IX_', v_table, '_OFFDATE` (OFFDATE)');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;

    SET @corvane_sql = CONCAT('DROP TRIGGER IF EXISTS `TRG_', v_table, '_OFFINS`');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
    SET @corvane_sql = CONCAT('CREATE TRIGGER `TRG_', v_table, '_OFFINS` BEFORE INSERT ON `', v_table,
      '` FOR EACH ROW BEGIN IF ', v_off, ' THEN SET NEW.OFFSEQ = ', v_now,
      '; SET NEW.OFFDATE = CURDATE(); END IF; END');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;

    SET @corvane_sql = CONCAT('DROP TRIGGER IF EXISTS `TRG_', v_table, '_OFFUPD`');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
    SET @corvane_sql = CONCAT('CREATE TRIGGER `TRG_', v_table, '_OFFUPD` BEFORE UPDATE ON `', v_table,
      '` FOR EACH ROW BEGIN IF ', v_off, ' THEN SET NEW.OFFSEQ = GREATEST(', v_now,
      ', IFNULL(OLD.OFFSEQ, 0) + 1); SET NEW.OFFDATE = CURDATE(); END IF; END');
    PREPARE corvane_stmt FROM @corvane_sql; EXECUTE corvane_stmt; DEALLOCATE PREPARE corvane_stmt;
  END IF;

  INSERT IGNORE INTO TABTABELASOFFLINE (SEQ, TABLE_NAME, TABLE_DESC, ATTR) VALUES (p_seq, v_table, p_desc, p_attr);
END //
DELIMITER ;

-- Registers kept on the server: R (server to terminal).
CALL corvane_offline_table( 10, 'EMPRESA', 'Empresas', 'R');
CALL corvane_offline_table( 20, 'TABGRPEMPRESA', 'Grupos de empresas', 'R');
CALL corvane_offline_table( 30, 'TABEMPRESAGRUPO', 'Empresas do grupo', 'R');
CALL corvane_offline_table( 40, 'TABGRPUSUARIO', 'Grupos de usuários', 'R');
CALL corvane_offline_table( 50, 'TABUSUARIO', 'Usuários', 'R');
CALL corvane_offline_table( 60, 'TABUSUEMP', 'Empresas do usuário', 'R');
CALL corvane_offline_table( 70, 'TABUSUVINC', 'Vendedores do usuário', 'R');
CALL corvane_offline_table( 80, 'TABUSURECURSO', 'Recursos do usuário', 'R');
CALL corvane_offline_table( 90, 'TABUSUDIREITOS', 'Direitos do usuário', 'R');
CALL corvane_offline_table(100, 'TABCONFIGNOVO', 'Configurações', 'R');
CALL corvane_offline_table(110, 'TABCONFIGUSU', 'Configurações do usuário', 'R');
CALL corvane_offline_table(120, 'TABCMPOBRIG', 'Campos obrigatórios', 'R');
CALL corvane_offline_table(130, 'TABSTATUS', 'Status', 'R');
CALL corvane_offline_table(140, 'TABCIDADE', 'Cidades', 'R');
CALL corvane_offline_table(150, 'TABREGIAO', 'Regiões', 'R');
CALL corvane_offline_table(160, 'TABREGIAOCIDADE', 'Cidades da região', 'R');
CALL corvane_offline_table(170, 'TABDEPARTAMENTO', 'Departamentos', 'R');
CALL corvane_offline_table(180, 'TABTIPOCLIENTE', 'Tipos de cliente', 'R');
CALL corvane_offline_table(190, 'tabmotivovisita', 'Motivos de visita', 'R');
CALL corvane_offline_table(200, 'tabtipocontato', 'Tipos de contato', 'R');
CALL corvane_offline_table(210, 'TABMOTPERDA', 'Motivos de perda', 'R');
CALL corvane_offline_table(220, 'TABTIPOFINANCIAMENTO', 'Tipos de financiamento', 'R');
CALL corvane_offline_table(230, 'TABBANCOS', 'Bancos', 'R');
CALL corvane_offline_table(240, 'TABREVENDA', 'Revendas', 'R');
CALL corvane_offline_table(250, 'TABREVENDABANCOS', 'Contas das revendas', 'R');
CALL corvane_offline_table(260, 'TABMARCAS', 'Marcas', 'R');
CALL corvane_offline_table(270, 'TABTIPOEQUIP', 'Tipos de equipamento', 'R');
CALL corvane_offline_table(280, 'TABMODELOS', 'Modelos', 'A');
CALL corvane_offline_table(290, 'TABMODELOVERSAO', 'Séries/versões', 'R');
CALL corvane_offline_table(300, 'TABACESSORIOS', 'Acessórios', 'R');
CALL corvane_offline_table(310, 'TABCULTURA', 'Culturas', 'A');
CALL corvane_offline_table(320, 'TABVENDEDORES', 'Vendedores', 'R');
CALL corvane_offline_table(330, 'TABCREDITOVENDEDOR', 'Créditos de vendedores', 'R');
CALL corvane_offline_table(340, 'TABLORIMET', 'Índices de satisfação', 'R');
CALL corvane_offline_table(350, 'TABINDSATPESQUISA', 'Pesquisas de satisfação', 'R');
CALL corvane_offline_table(360, 'TABINDICEPESQUISA', 'Índices da pesquisa', 'R');
CALL corvane_offline_table(370, 'tabmotivocrescimento', 'Motivos de crescimento', 'R');
CALL corvane_offline_table(380, 'TABPECA', 'Peças', 'R');
CALL corvane_offline_table(390, 'TABSERVICO', 'Serviços', 'R');
CALL corvane_offline_table(400, 'TABFONTEDADOS', 'Fontes de dados', 'R');
CALL corvane_offline_table(410, 'TABINDICADORMETA', 'Indicadores', 'R');
CALL corvane_offline_table(420, 'TABMETAS', 'Planos de metas', 'R');

-- Field work, written on laptops and on the server (keys from each terminal's range): A.
CALL corvane_offline_table(500, 'TABCLIENTE', 'Clientes', 'A');
CALL corvane_offline_table(510, 'TABCLIENTEBANCO', 'Bancos dos clientes', 'A');
CALL corvane_offline_table(520, 'TABPROP', 'Propriedades', 'A');
CALL corvane_offline_table(530, 'TABPROPCULDETALHE', 'Culturas das propriedades', 'A');
CALL corvane_offline_table(540, 'TABCLIENTEEQUIP', 'Equipamentos dos clientes', 'A');
CALL corvane_offline_table(550, 'TABCLIEQUIPACESS', 'Acessórios dos equipamentos', 'A');
CALL corvane_offline_table(560, 'TABCLIENTEFOTOS', 'Fotos dos clientes', 'A');
CALL corvane_offline_table(570, 'TABPROPFOTOS', 'Fotos das propriedades', 'A');
CALL corvane_offline_table(580, 'TABEQUIPFOTOS', 'Fotos dos equipamentos', 'A');
CALL corvane_offline_table(590, 'tabclicrescimento', 'Projeções de crescimento', 'A');
CALL corvane_offline_table(600, 'tabclientepeca', 'Peças dos clientes', 'A');
CALL corvane_offline_table(610, 'tabclienteservico', 'Serviços dos clientes', 'A');
CALL corvane_offline_table(620, 'TABHISTORICO', 'Agenda', 'A');
CALL corvane_offline_table(630, 'TABHISTTOPICO', 'Tópicos das visitas', 'A');
CALL corvane_offline_table(640, 'TABHISTTOPICOLIDO', 'Tópicos lidos', 'A');
CALL corvane_offline_table(650, 'TABROTAS', 'Rotas', 'A');
CALL corvane_offline_table(660, 'TABROTASCLIENTE', 'Clientes das rotas', 'A');
CALL corvane_offline_table(670, 'TABDESPESAS', 'Despesas', 'A');
CALL corvane_offline_table(680, 'TABPESQUISA', 'Pesquisas', 'A');
CALL corvane_offline_table(700, 'TABCLIEQUIPINTERESSE', 'Interesses de compra', 'A');
CALL corvane_offline_table(710, 'TABPROTOCOLOS', 'Protocolos', 'A');
CALL corvane_offline_table(720, 'TABPEDIDOVENDA', 'Pedidos de venda', 'A');
CALL corvane_offline_table(730, 'TABPEDIDOVENDAITEM', 'Itens dos pedidos', 'A');
CALL corvane_offline_table(740, 'TABHISTPROTOCOLO', 'Ocorrências dos protocolos', 'A');
CALL corvane_offline_table(750, 'TABESTSOLICITACAOCOMPRAS', 'Solicitações de compra', 'A');
CALL corvane_offline_table(760, 'TABESTITENSSOLICITACAOCOMPRAS', 'Itens das solicitações', 'A');
CALL corvane_offline_table(770, 'TABESTESTOQUEOFFLINE', 'Estoque dos pedidos', 'A');
CALL corvane_offline_table(780, 'TABMETASDETALHE', 'Metas', 'A');
CALL corvane_offline_table(790, 'TABUSUPAINEL', 'Painéis do usuário', 'A');
CALL corvane_offline_table(800, 'TABUSUPAINELCONSULTAS', 'Consultas dos painéis', 'A');
CALL corvane_offline_table(810, 'TABUSUGRIDS', 'Layouts de grades', 'A');

-- Logs written on the terminal and read on the server: E.
CALL corvane_offline_table(900, 'TABLOGACESSO', 'Log de acesso', 'E');
CALL corvane_offline_table(910, 'TABLOGSMS', 'Log de SMS', 'E');
CALL corvane_offline_table(920, 'TABLOGALTERCADCLI', 'Alterações de clientes', 'E');

-- corvane_offline_table stays: it puts a table added later under the marks.
DROP PROCEDURE IF EXISTS corvane_add_fk;

/*
 * Drives the data module against a test database: connecting, configuration rows, the access log,
 * terminal codes, a refused delete and a failing connection; the password digests are checked
 * without a module. Tests prepare rows with exec(), act through the module made by cria(), and
 * look at the result with scalar(), at the recorded messages or at the log. The access log takes
 * its user from the global gCodUsuario, so that must be set before a session is opened and put
 * back to 0 afterwards.
 */
#include "support/ConexoesFixture.h"
#include "DbError.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

using corvane::db::DbError;

TEST_F(ConexoesTest, ConnectsWithTheIniSettingsOnBothConnections)
{
    auto dm = cria();
    ASSERT_FALSE(dm->FalhaNaCriacao());
    EXPECT_TRUE(mensagens.records().isEmpty());
    // The server is asked for the schema name, so a connection that is open but stands on another
    // database fails too.
    for (QSqlDatabase c : {dm->MyConnection1(), dm->ZcTerravel()}) {
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec("SELECT DATABASE()") && q.next()) << q.lastError().text().toStdString();
        EXPECT_EQ(q.value(0).toString(), database->name());
    }
    EXPECT_EQ(dm->CodTerminal(), 0); // no offline module
    dm->EncerrarConexoes();
    EXPECT_FALSE(dm->MyConnection1().isOpen());
}

TEST_F(ConexoesTest, DefineConfiguracao)
{
    exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU) VALUES (7, 'U7'), (8, 'U8')");
    auto dm = cria();
    // No row is stored yet, so the caller's default comes back. The calls with a Configuracoes
    // value pass no default and get the one that belongs to the setting: 15 for the first, an
    // empty text for the second.
    EXPECT_EQ(dm->DefineConfiguracao("DIASSINC", dcRetornar, "0"), "0");
    EXPECT_EQ(dm->DefineConfiguracao(Configuracoes::DIASVISCLIENTEQUENTE), "15");
    EXPECT_EQ(dm->DefineConfiguracao(Configuracoes::BUSCACLI_CMP, 7), "");

    // dcInserir answers an empty text. The second call replaces the value instead of adding a row:
    // user 0 means no user, so 5 becomes 9 and the count stays 1.
    EXPECT_EQ(dm->DefineConfiguracao("DIASSINC", dcInserir, "5"), "");
    EXPECT_EQ(dm->DefineConfiguracao("DIASSINC", dcInserir, "9", 0), ""); // 0 counts as null
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCONFIGURACAO WHERE CONNOME = 'DIASSINC'").toInt(), 1);
    EXPECT_EQ(dm->DefineConfiguracao("DIASSINC", dcRetornar, "0"), "9");

    // a user's row answers only that user, and the installation row never answers a user
    dm->DefineConfiguracao("INTERVALOMINIMO", dcInserir, "30", 7);
    EXPECT_EQ(dm->DefineConfiguracao("INTERVALOMINIMO", dcRetornar, "padrao"), "padrao");
    EXPECT_EQ(dm->DefineConfiguracao("INTERVALOMINIMO", dcRetornar, "padrao", 8), "padrao");
    EXPECT_EQ(dm->DefineConfiguracao("INTERVALOMINIMO", dcRetornar, "padrao", 7), "30");
    EXPECT_EQ(dm->DefineConfiguracao("DIASSINC", dcRetornar, "x", 7), "x");
    // The row for the whole installation holds NULL as its user, not 0.
    EXPECT_TRUE(scalar("SELECT CONUSU FROM TABCONFIGURACAO WHERE CONNOME = 'DIASSINC'").isNull());

    // a text that looks like SQL is only a value
    dm->DefineConfiguracao("BUSCACLI_CRI", dcInserir, "x' OR '1'='1", 7);
    // Were the name pasted into the statement, the OR would match the row just stored and bring
    // its value instead of "nada".
    EXPECT_EQ(dm->DefineConfiguracao("BUSCACLI_CRI' OR '1'='1", dcRetornar, "nada", 7), "nada");
    EXPECT_EQ(dm->DefineConfiguracao("BUSCACLI_CRI", dcRetornar, "", 7), "x' OR '1'='1");
}

TEST_F(ConexoesTest, AccessLogRowsOfTwoUsersAndTwoRunsInTheSameSecond)
{
    exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU) VALUES (5, 'U5'), (6, 'U6')");
    auto dm = cria();
    gCodUsuario = 5;
    // the ids of the next seconds are taken already by runs of the same user
    const QDateTime now = QDateTime::currentDateTime();
    // Four seconds are taken, not one, so that the first choice of id still collides if the clock
    // moves on before the session is opened.
    QList<qint64> taken;
    for (int s = 0; s < 4; ++s) {
        taken.append(now.addSecs(s).toString("yyyyMMddHHmmss").toLongLong());
        exec(QStringLiteral("INSERT INTO TABLOGACESSO (IDSESSAO, CODUSU, MODULO) VALUES (%1, 5, 'Outro')").arg(taken.back()));
    }
    // An id of 0 opens a session and returns its new id; passing that id back, as further down,
    // closes it.
    const qint64 id = dm->CriaEncerraSessao("Corvane", 0);
    EXPECT_FALSE(taken.contains(id));
    // Even after stepping past the taken ids the result keeps the 14 digits of yyyyMMddHHmmss.
    EXPECT_EQ(QString::number(id).size(), 14);
    EXPECT_EQ(dm->idSessao(), id);
    // The four rows inserted above plus the one of the new session.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGACESSO WHERE CODUSU = 5").toInt(), 5);

    // another user in the same second holds the same id; closing one row leaves the other open
    exec(QStringLiteral("INSERT INTO TABLOGACESSO (IDSESSAO, CODUSU, MODULO) VALUES (%1, 6, 'Corvane')").arg(id));
    dm->CriaEncerraSessao("Corvane", id);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT HORASEC_FIM FROM TABLOGACESSO WHERE IDSESSAO = %1 AND CODUSU = 5").arg(id)).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT HORASEC_FIM FROM TABLOGACESSO WHERE IDSESSAO = %1 AND CODUSU = 6").arg(id)).isNull());

    QSqlQuery q(dm->MyConnection1());
    ASSERT_TRUE(q.exec("SELECT CONNECTION_ID()") && q.next());
    // The row must name the server connection that the module itself is using, so the id is read
    // from its main connection.
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDCONEXAO FROM TABLOGACESSO WHERE IDSESSAO = %1 AND CODUSU = 5").arg(id)).toLongLong(),
              q.value(0).toLongLong());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MODULO FROM TABLOGACESSO WHERE IDSESSAO = %1 AND CODUSU = 5").arg(id)).toString(),
              "Corvane");
    // The global outlives the test; left at 5 it would pass this user on to later tests.
    gCodUsuario = 0;
}

TEST_F(ConexoesTest, AccessLogIdsOfHighTerminalCodesAreExact)
{
    exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU) VALUES (3, 'U3')");
    exec("UPDATE TABCFGOFFLINE SET UTILOFFLINE = 'S', TERMINAL = 'S'");
    exec("INSERT INTO TABTERMINAL (CODTERM, SERIALHD) VALUES (90, '0000005A')");
    // "5a" must find the stored "0000005A": letter case and leading zeros do not count in the
    // match.
    auto dm = cria(false, "5a");
    ASSERT_EQ(dm->CodTerminal(), 90);
    gCodUsuario = 3;
    const qint64 id = dm->CriaEncerraSessao("Corvane", 0);
    gCodUsuario = 0;
    const QString text = QString::number(id);
    // The code 90 in front of the 14 digits makes 16. Such an id, 90 followed by the year 20..,
    // lies above 2^53 = 9007199254740992, where a double no longer holds every whole number. That
    // is why the stored value is compared as text, digit by digit.
    EXPECT_EQ(text.size(), 16);
    EXPECT_TRUE(text.startsWith("90"));
    EXPECT_EQ(scalar("SELECT CAST(IDSESSAO AS CHAR) FROM TABLOGACESSO WHERE CODUSU = 3").toString(), text);
    EXPECT_EQ(scalar("SELECT CODTERMINAL FROM TABLOGACESSO WHERE CODUSU = 3").toInt(), 90);
}

TEST_F(ConexoesTest, TerminalCodeFromTheSerial)
{
    struct Case { const char* terminal; const char* serial; int expected; };
    exec("UPDATE TABCFGOFFLINE SET UTILOFFLINE = 'S'");
    exec("INSERT INTO TABTERMINAL (CODTERM, SERIALHD) VALUES (4, '00C0FFEE')");
    // A registered serial gives its code, 4, whatever TERMINAL says. An unknown one gives 1 when
    // TERMINAL is N, but 0 when it is S, as that machine should be a terminal and is not
    // registered.
    for (const Case c : {Case{"N", "c0ffee", 4}, Case{"N", "12345678", 1}, Case{"S", "12345678", 0}, Case{"S", "00c0ffee", 4}}) {
        exec(QStringLiteral("UPDATE TABCFGOFFLINE SET TERMINAL = '%1'").arg(c.terminal));
        // Made after the UPDATE, so each case has a module that started with its own TERMINAL
        // setting.
        auto dm = cria(false, c.serial);
        EXPECT_EQ(dm->CodTerminal(), c.expected) << c.terminal << " " << c.serial;
        EXPECT_EQ(dm->isTerminal(), QString(c.terminal) == "S");
        EXPECT_TRUE(dm->UtilizandoModuloOffline());
    }
}

TEST_F(ConexoesTest, RefusedDeleteOfAReferencedRowBecomesTheWarning)
{
    // The engine is named because InnoDB enforces foreign keys; under MyISAM the clause is ignored
    // and the delete would pass.
    exec("CREATE TABLE TPAI (ID INT PRIMARY KEY) ENGINE=InnoDB");
    exec("CREATE TABLE TFILHO (ID INT PRIMARY KEY, PAI INT, FOREIGN KEY (PAI) REFERENCES TPAI (ID)) ENGINE=InnoDB");
    exec("INSERT INTO TPAI VALUES (1)");
    exec("INSERT INTO TFILHO VALUES (10, 1)");
    auto dm = cria();
    QSqlQuery q(dm->MyConnection1());
    ASSERT_FALSE(q.exec("DELETE FROM TPAI WHERE ID = 1"));
    const DbError erro = DbError::fromQuery(q);
    // True means that the module has dealt with the error by showing the warning.
    EXPECT_TRUE(dm->MyConnection1Error(erro));
    ASSERT_EQ(mensagens.records().size(), 1);
    EXPECT_EQ(mensagens.records()[0].titulo, "Warning");
    EXPECT_EQ(mensagens.records()[0].texto, QStringLiteral("Exclusão não permitida pois a tabela possui registros relacionados"));

    // A duplicate key is not its business: it answers false and shows nothing, which leaves the
    // report to the caller.
    EXPECT_FALSE(dm->MyConnection1Error(DbError(1062, "Duplicate entry")));
    EXPECT_EQ(mensagens.records().size(), 1);
}

TEST_F(ConexoesTest, FailedConnectionIsRetriedWhileEventsRunAndThenReported)
{
    // a port where nothing listens
    auto dm = cria(false, {}, 1, 5);
    EXPECT_TRUE(dm->FalhaNaCriacao());
    // The failure is told twice, first by ConectarBD with its own text and then by
    // DataModuleCreate with the advice about the host.
    ASSERT_EQ(mensagens.records().size(), 2);
    EXPECT_EQ(mensagens.records()[0].titulo, "Error");
    EXPECT_TRUE(mensagens.records()[0].texto.startsWith("Foram encontrados erros durante o processo de (ConectarBD)."));
    EXPECT_EQ(mensagens.records()[1].texto,
              TextoErroProcesso("dmConexoes", "DataModuleCreate", TdmConexoes::MensagemHostNaoEncontrado("127.0.0.1")));
    EXPECT_TRUE(mensagens.records()[1].texto.contains(QStringLiteral("Host (127.0.0.1) não encontrado. As possíveis causas são:\r\r")));

    // Attached after the module was made, so the attempts during its creation are not counted.
    QSignalSpy tentativas(dm.get(), &TdmConexoes::TentativaConexao);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // The timer can fire only if ConectarBD lets events run between its attempts; a loop that
    // merely slept would leave ticks at 0.
    timer.start(1);
    EXPECT_FALSE(dm->ConectarBD(true));
    EXPECT_EQ(tentativas.size(), 22);
    EXPECT_EQ(tentativas.back().at(1).toInt(), 22);
    EXPECT_GT(ticks, 0);
    // The counter stays one below the number of signals: 22 attempts were announced, the last with
    // 22 as its second argument.
    EXPECT_EQ(dm->TryCount, 21u);
}

TEST_F(ConexoesTest, ServiceLogsAFailedConnectionInsteadOfShowingIt)
{
    auto dm = cria(true, {}, 1, 1);
    EXPECT_TRUE(dm->FalhaNaCriacao());
    // With the service flag both reports become [ERRO] lines in the log, and nothing is put on a
    // screen.
    EXPECT_TRUE(mensagens.records().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("][ERRO]Módulo: dmConexoes / Processo: ConectarBD/ Mensagem: ")));
    EXPECT_TRUE(log().contains(QStringLiteral("][ERRO]Módulo: dmConexoes / Processo: DataModuleCreate/ Mensagem: Host (127.0.0.1)")));
}

TEST(Password, DigestIsArgon2idMadeAndCheckedInTheProgram)
{
    const QString digest = TdmConexoes::Password(QStringLiteral("senha123"));
    EXPECT_TRUE(digest.startsWith("$argon2id$"));
    // Each digest has a salt of its own, so a password can be checked only with VerificaPassword,
    // never by comparing two digests.
    EXPECT_NE(digest, TdmConexoes::Password(QStringLiteral("senha123"))); // salted
    EXPECT_TRUE(TdmConexoes::VerificaPassword("senha123", digest));
    EXPECT_FALSE(TdmConexoes::VerificaPassword("senha124", digest));
    // A text that is not an Argon2id digest, or an empty one, simply does not match; no exception
    // is expected.
    EXPECT_FALSE(TdmConexoes::VerificaPassword("senha123", "*23AE809DDACAF96AF0FD78ED04B6A265E05AA257"));
    EXPECT_FALSE(TdmConexoes::VerificaPassword("senha123", ""));
}

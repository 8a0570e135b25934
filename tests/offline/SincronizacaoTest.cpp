#include "OfflineFixture.h"

#include "DbError.h"
#include "Sincronizador.h"
#include "Statement.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <csignal>
#include <map>

using corvane::test::TestDatabase;

namespace {

const QStringList kTabelas{"SYNC_E", "SYNC_R", "SYNC_A", "SYNC_L", "SYNC_I"};

// One letter's table on both sides: rows 1 to 7 synchronised at the start (OFFSEQ 100), then
//   1 changed on the laptop, 2 on the server, 3 and 4 on both (the laptop's copy newer in 3, the
//   server's in 4), 7 on both with the same OFFSEQ, 5 deleted on the laptop, 6 on the server,
//   10/12/14 new on the laptop, 11/13/15 new on the server.
// Marks are set by hand (triggers off) while the change log stays on, so every run decides alike.
void montaCenario(const TestDatabase& lap, const TestDatabase& srv)
{
    for (const TestDatabase* d : {&lap, &srv}) {
        d->exec("SET @OFFLINE_SEMLOG = 1, @DISABLE_TRIGGERS = 1");
        for (const QString& t : kTabelas) {
            d->exec("DELETE FROM " + t);
            if (t == "SYNC_L" || t == "SYNC_I")
                continue;
            d->exec("INSERT INTO " + t + " (ID, NOME, OFFSEQ, OFFDATE) VALUES (1,'base',100,'2026-01-01'), "
                    "(2,'base',100,'2026-01-01'), (3,'base',100,'2026-01-01'), (4,'base',100,'2026-01-01'), "
                    "(5,'base',100,'2026-01-01'), (6,'base',100,'2026-01-01'), (7,'base',100,'2026-01-01')");
        }
        d->exec("DELETE FROM TABOFFALTERACOES");
        d->exec("DELETE FROM TABOFFCONFLITOS");
        d->exec("DELETE FROM TABLOGSINCOFFLINE");
        d->exec("UPDATE TABCFGOFFLINE SET SINCMARCALOCAL = 0, SINCMARCASERVIDOR = 0, SINCULTDATA = NULL");
        d->exec("SET @OFFLINE_SEMLOG = NULL");
    }
    srv.exec("INSERT INTO SYNC_L (ID, NOME) VALUES (1,'l1'), (2,'l2'), (3,'l3')");
    lap.exec("INSERT INTO SYNC_L (ID, NOME) VALUES (1,'velho'), (9,'so no laptop')");
    srv.exec("INSERT INTO SYNC_I (ID, NOME) VALUES (1,'servidor')");
    lap.exec("INSERT INTO SYNC_I (ID, NOME) VALUES (2,'laptop')");
    for (const QString& t : {QString("SYNC_E"), QString("SYNC_R"), QString("SYNC_A")}) {
        lap.exec("UPDATE " + t + " SET NOME = 'lap', OFFSEQ = 200 WHERE ID = 1");
        srv.exec("UPDATE " + t + " SET NOME = 'srv', OFFSEQ = 200 WHERE ID = 2");
        lap.exec("UPDATE " + t + " SET NOME = 'lap3', OFFSEQ = 300 WHERE ID = 3");
        srv.exec("UPDATE " + t + " SET NOME = 'srv3', OFFSEQ = 250 WHERE ID = 3");
        lap.exec("UPDATE " + t + " SET NOME = 'lap4', OFFSEQ = 250 WHERE ID = 4");
        srv.exec("UPDATE " + t + " SET NOME = 'srv4', OFFSEQ = 300 WHERE ID = 4");
        lap.exec("UPDATE " + t + " SET NOME = 'lap7', OFFSEQ = 400 WHERE ID = 7");
        srv.exec("UPDATE " + t + " SET NOME = 'srv7', OFFSEQ = 400 WHERE ID = 7");
        lap.exec("DELETE FROM " + t + " WHERE ID = 5");
        srv.exec("DELETE FROM " + t + " WHERE ID = 6");
        lap.exec("INSERT INTO " + t + " (ID, NOME, OFFSEQ, OFFDATE) VALUES (10,'lap10',500,'2026-02-01'), "
                 "(12,'lap12',500,'2026-02-01'), (14,'lap14',500,'2026-02-01')");
        srv.exec("INSERT INTO " + t + " (ID, NOME, OFFSEQ, OFFDATE) VALUES (11,'srv11',500,'2026-02-01'), "
                 "(13,'srv13',500,'2026-02-01'), (15,'srv15',500,'2026-02-01')");
    }
    for (const TestDatabase* d : {&lap, &srv})
        d->exec("SET @DISABLE_TRIGGERS = NULL");
}

std::string linhas(const TestDatabase& d, const QString& tabela)
{
    return d.scalar("SELECT IFNULL(GROUP_CONCAT(CONCAT(ID, ':', NOME) ORDER BY ID SEPARATOR ' '), '') FROM " + tabela)
        .toString()
        .toStdString();
}

std::string conflitos(const TestDatabase& srv)
{
    return srv.scalar("SELECT IFNULL(GROUP_CONCAT(CONCAT(UPPER(TABELA), CHAVE, LADO, ':', JSON_VALUE(DADOS, '$.NOME')) "
                      "ORDER BY TABELA, CHAVE, LADO SEPARATOR ' '), '') FROM TABOFFCONFLITOS")
        .toString()
        .toStdString();
}

std::string checksum(const TestDatabase& d, const QString& tabela)
{
    const auto r = corvane::db::firstRowText(d.db(), "CHECKSUM TABLE " + tabela);
    return r.value(1).toString().toStdString();
}

class SincronizacaoTest : public OfflineTest {
protected:
    void SetUp() override
    {
        OfflineTest::SetUp();
        if (HasFatalFailure())
            return;
        const char* letras = "ERALI";
        for (const TestDatabase* d : {database.get(), central.get()}) {
            d->exec("DELETE FROM TABTABELASOFFLINE");
            for (int i = 0; i < kTabelas.size(); ++i) {
                d->exec("CREATE TABLE " + kTabelas[i] + " (ID INT NOT NULL PRIMARY KEY, NOME VARCHAR(40) NULL)");
                d->exec(QStringLiteral("CALL corvane_offline_table(%1, '%2', 'Tabela %3', '%3')")
                            .arg((i + 1) * 10).arg(kTabelas[i]).arg(QChar(letras[i])));
                d->exec("CALL corvane_offline_log_triggers('" + kTabelas[i] + "')");
            }
        }
        montaCenario(*database, *central);
    }

    // A whole run as the synchroniser makes it (checks, thread, messages).
    bool sincroniza(TTipoSincronizacao tipo)
    {
        respostas = {kSenhaTerminal};
        if (tipo == TTipoSincronizacao::Total)
            respostas.push_back(kSenhaTotal);
        offline.reset();
        conexoes.reset();
        abre();
        if (HasFatalFailure())
            return false;
        offline->DefineLote(2);
        mensagens.clear();
        return offline->SincronizarDados(tipo);
    }

    TSincronizador motor(TTipoSincronizacao tipo = TTipoSincronizacao::Parcial)
    {
        return TSincronizador(parametros(*database), parametros(*central), codigo, tipo);
    }

    static ParametrosBanco parametros(const TestDatabase& d)
    {
        return {"127.0.0.1", d.server().port, d.server().user, d.server().password, d.name(), {}};
    }

    // The rows of every table on both sides, the conflicts and the checksums.
    std::string estado()
    {
        std::string e;
        for (const QString& t : kTabelas)
            e += t.toStdString() + " servidor[" + linhas(*central, t) + "] laptop[" + linhas(*database, t) + "] " +
                 checksum(*central, t) + "/" + checksum(*database, t) + "\n";
        return e + "conflitos[" + conflitos(*central) + "]";
    }

    QString ultimaMensagem(TipoMensagem tipo) const
    {
        const auto m = mensagens.ofKind(tipo);
        return m.isEmpty() ? QString() : m.last().texto;
    }
};

struct Esperado {
    const char* tabela;
    const char* servidor;
    const char* laptop;
};

// The rule of each letter on the scenario above.
const Esperado kEsperado[] = {
    // E: the laptop's new rows go up; rows the server has keep the server's copy on both sides
    {"SYNC_E", "1:base 2:srv 3:srv3 4:srv4 5:base 7:srv7 10:lap10 11:srv11 12:lap12 13:srv13 14:lap14 15:srv15",
     "1:base 2:base 3:srv3 4:srv4 6:base 7:srv7 10:lap10 12:lap12 14:lap14"},
    // R: the laptop follows the server, deletes included; its own rows stay there
    {"SYNC_R", "1:base 2:srv 3:srv3 4:srv4 5:base 7:srv7 11:srv11 13:srv13 15:srv15",
     "1:lap 2:srv 3:srv3 4:srv4 7:srv7 10:lap10 11:srv11 12:lap12 13:srv13 14:lap14 15:srv15"},
    // A: both sides end alike; the larger OFFSEQ wins a conflict, the server a tie
    {"SYNC_A", "1:lap 2:srv 3:lap3 4:srv4 7:srv7 10:lap10 11:srv11 12:lap12 13:srv13 14:lap14 15:srv15",
     "1:lap 2:srv 3:lap3 4:srv4 7:srv7 10:lap10 11:srv11 12:lap12 13:srv13 14:lap14 15:srv15"},
    // L: reloaded whole
    {"SYNC_L", "1:l1 2:l2 3:l3", "1:l1 2:l2 3:l3"},
    // I: never touched
    {"SYNC_I", "1:servidor", "2:laptop"},
};

const char* kConflitos = "SYNC_A[3]S:srv3 SYNC_A[4]T:lap4 SYNC_A[7]T:lap7 SYNC_E[1]T:lap SYNC_E[3]T:lap3 "
                         "SYNC_E[4]T:lap4 SYNC_E[7]T:lap7 SYNC_R[3]T:lap3 SYNC_R[4]T:lap4 SYNC_R[7]T:lap7";

void confereRegra(const TestDatabase& lap, const TestDatabase& srv)
{
    for (const Esperado& e : kEsperado) {
        EXPECT_EQ(linhas(srv, e.tabela), e.servidor) << e.tabela;
        EXPECT_EQ(linhas(lap, e.tabela), e.laptop) << e.tabela;
    }
    EXPECT_EQ(conflitos(srv), kConflitos);
    for (const char* t : {"SYNC_A", "SYNC_L"})
        EXPECT_EQ(checksum(lap, t), checksum(srv, t)) << t;
}

} // namespace

TEST_F(SincronizacaoTest, ParcialSegueARegraDeCadaLetraEDepoisNadaMuda)
{
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Parcial)) << ultimaMensagem(TipoMensagem::Erro).toStdString()
                                                         << ultimaMensagem(TipoMensagem::Aviso).toStdString();
    EXPECT_EQ(ultimaMensagem(TipoMensagem::Informacao), "Processo concluído");
    confereRegra(*database, *central);
    EXPECT_TRUE(situacoes.contains("Sincronizando: Tabela A")) << situacoes.join(" / ").toStdString();
    EXPECT_TRUE(situacoes.contains("Concluído"));

    // the log rows on both sides, the windows moved, the marks copied with the rows
    for (const TestDatabase* d : {database.get(), central.get()})
        EXPECT_EQ(d->scalar("SELECT CONCAT(COUNT(*), MIN(CODTERM), MIN(TIPO), MIN(DATASINC) = CURDATE()) "
                            "FROM TABLOGSINCOFFLINE").toString(),
                  QString("1%1P1").arg(codigo));
    EXPECT_GT(scalar("SELECT SINCMARCALOCAL FROM TABCFGOFFLINE").toLongLong(), 0);
    EXPECT_GT(scalar("SELECT SINCMARCASERVIDOR FROM TABCFGOFFLINE").toLongLong(), 0);
    EXPECT_EQ(scalar("SELECT SINCULTDATA = CURDATE() FROM TABCFGOFFLINE").toInt(), 1);
    EXPECT_EQ(scalar("SELECT OFFSEQ FROM SYNC_A WHERE ID = 4").toLongLong(), 300);

    // a second run has nothing to move: the same rows, no new conflict
    const std::string antes = estado();
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Parcial));
    EXPECT_EQ(estado(), antes);

    // the local triggers mark again after the run
    exec("INSERT INTO SYNC_A (ID, NOME) VALUES (40, 'depois')");
    EXPECT_GT(scalar("SELECT OFFSEQ FROM SYNC_A WHERE ID = 40").toLongLong(), 1000000);
}

TEST_F(SincronizacaoTest, TotalEnviaAntesOQueOLaptopMudouERecarregaTudo)
{
    centralExec("UPDATE TABTERMINAL SET FORCATOT = 'S'");
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Total)) << ultimaMensagem(TipoMensagem::Erro).toStdString()
                                                       << ultimaMensagem(TipoMensagem::Aviso).toStdString();
    // the server as a partial run leaves it, and the laptop a copy of the server
    for (const Esperado& e : kEsperado) {
        if (QString(e.tabela) == "SYNC_I")
            continue;
        EXPECT_EQ(linhas(*central, e.tabela), linhas(*database, e.tabela)) << e.tabela;
        EXPECT_EQ(checksum(*central, e.tabela), checksum(*database, e.tabela)) << e.tabela;
        if (QString(e.tabela) != "SYNC_R") {
            EXPECT_EQ(linhas(*central, e.tabela), e.servidor) << e.tabela;
        }
    }
    EXPECT_EQ(linhas(*database, "SYNC_I"), "2:laptop");
    EXPECT_EQ(central->scalar("SELECT FORCATOT FROM TABTERMINAL WHERE CODTERM = " + QString::number(codigo)).toString(), "N");
    EXPECT_EQ(scalar("SELECT CONCAT(TERMINAL, COUNT(*)) FROM TABCFGOFFLINE").toString(), "S1");
    EXPECT_EQ(central->scalar("SELECT TIPO FROM TABLOGSINCOFFLINE").toString(), "T");
    // nothing the reload wrote is in the laptop's change log
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABOFFALTERACOES WHERE SEQ > (SELECT SINCMARCALOCAL FROM TABCFGOFFLINE)")
                  .toInt(), 0);
}

TEST_F(SincronizacaoTest, UmaFalhaNoMeioDesfazSoATabelaCorrenteEAProximaReenvia)
{
    centralExec("ALTER TABLE SYNC_A ADD CONSTRAINT CK_RECUSA CHECK (NOME <> 'lap12')");
    EXPECT_FALSE(sincroniza(TTipoSincronizacao::Parcial));
    const QString erro = ultimaMensagem(TipoMensagem::Erro);
    const QString nome = central->scalar("SELECT TABLE_NAME FROM TABTABELASOFFLINE WHERE SEQ = 30").toString();
    EXPECT_TRUE(erro.startsWith("Erro durante o processo de sincronizção total!\rTabela: " + nome + "\rRegistro: "))
        << erro.toStdString();
    EXPECT_TRUE(ultimaMensagem(TipoMensagem::Informacao).isEmpty());

    // the tables before it are done, it and the ones after are as they were
    EXPECT_EQ(linhas(*central, "SYNC_E"), kEsperado[0].servidor);
    EXPECT_EQ(linhas(*database, "SYNC_R"), kEsperado[1].laptop);
    EXPECT_EQ(linhas(*central, "SYNC_A"), "1:base 2:srv 3:srv3 4:srv4 5:base 7:srv7 11:srv11 13:srv13 15:srv15");
    EXPECT_EQ(linhas(*database, "SYNC_A"), "1:lap 2:base 3:lap3 4:lap4 6:base 7:lap7 10:lap10 12:lap12 14:lap14");
    EXPECT_EQ(linhas(*database, "SYNC_L"), "1:velho 9:so no laptop");
    EXPECT_EQ(scalar("SELECT CONCAT(SINCMARCALOCAL, SINCMARCASERVIDOR, IFNULL(SINCULTDATA, '-')) FROM TABCFGOFFLINE")
                  .toString(), "00-");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABLOGSINCOFFLINE").toInt(), 0);
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM TABLOGSINCOFFLINE").toInt(), 0);
    exec("INSERT INTO SYNC_A (ID, NOME) VALUES (40, 'depois')");
    EXPECT_GT(scalar("SELECT OFFSEQ FROM SYNC_A WHERE ID = 40").toLongLong(), 1000000);
    exec("DELETE FROM SYNC_A WHERE ID = 40");

    centralExec("ALTER TABLE SYNC_A DROP CONSTRAINT CK_RECUSA");
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Parcial)) << ultimaMensagem(TipoMensagem::Erro).toStdString();
    confereRegra(*database, *central);
}

TEST_F(SincronizacaoTest, TabelaSemChaveOuQueNaoSobeERecusadaOuSoDesce)
{
    // users never go up, whatever the list says; a listed table without a key is refused
    for (const TestDatabase* d : {database.get(), central.get()}) {
        d->exec("INSERT INTO TABTABELASOFFLINE (SEQ, TABLE_NAME, TABLE_DESC, ATTR) VALUES (5, 'TABUSUARIO', 'Usuários', 'A')");
        d->exec("CALL corvane_offline_log_triggers('TABUSUARIO')");
    }
    const QString digestCentral = TdmConexoes::Password("segredo");
    centralExec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, SENHA) VALUES (50, 'OUTRO', '" + digestCentral + "')");
    exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, SENHA) VALUES (51, 'INTRUSO', 'x')");
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Parcial)) << ultimaMensagem(TipoMensagem::Erro).toStdString();
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM TABUSUARIO WHERE CODUSU = 51").toInt(), 0);
    EXPECT_EQ(scalar("SELECT CONCAT(NOMEUSU, '/', IFNULL(SENHA, '-')) FROM TABUSUARIO WHERE CODUSU = 50").toString(),
              "OUTRO/-");

    for (const TestDatabase* d : {database.get(), central.get()}) {
        d->exec("CREATE TABLE SYNC_SEMCHAVE (ID INT, NOME VARCHAR(10))");
        d->exec("INSERT INTO TABTABELASOFFLINE (SEQ, TABLE_NAME, TABLE_DESC, ATTR) VALUES (1, 'SYNC_SEMCHAVE', 'x', 'A')");
    }
    const std::string antes = estado();
    EXPECT_FALSE(sincroniza(TTipoSincronizacao::Parcial));
    EXPECT_EQ(ultimaMensagem(TipoMensagem::Aviso), TSincronizador::MensagemSemChave("SYNC_SEMCHAVE"));
    EXPECT_EQ(estado(), antes);
}

TEST_F(SincronizacaoTest, RelogioDoLaptopUmaHoraAdiantadoNaoPerdeMudanca)
{
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Parcial));
    // the laptop's programs write with a clock an hour ahead (its marks and dates too); the
    // server writes afterwards, earlier by the laptop's clock
    exec("SET timestamp = UNIX_TIMESTAMP() + 3600");
    exec("INSERT INTO SYNC_A (ID, NOME) VALUES (20, 'laptop adiantado')");
    exec("UPDATE SYNC_R SET NOME = 'mexido' WHERE ID = 1");
    centralExec("INSERT INTO SYNC_A (ID, NOME) VALUES (21, 'servidor depois')");
    centralExec("INSERT INTO SYNC_R (ID, NOME) VALUES (22, 'servidor depois')");
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Parcial));
    for (const TestDatabase* d : {database.get(), central.get()})
        EXPECT_EQ(d->scalar("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM SYNC_A WHERE ID IN (20, 21)").toString(), "20,21");
    EXPECT_EQ(scalar("SELECT NOME FROM SYNC_R WHERE ID = 22").toString(), "servidor depois");

    // a later server change still arrives, although the laptop's last run is "later" by its clock
    centralExec("UPDATE SYNC_A SET NOME = 'de novo' WHERE ID = 20");
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Parcial));
    EXPECT_EQ(scalar("SELECT NOME FROM SYNC_A WHERE ID = 20").toString(), "de novo");
}

// A run stopped by a signal at each of many points and then run again ends as a run that was
// never stopped: no row lost, none doubled, no conflict kept twice, both sides' checksums alike.
TEST_F(SincronizacaoTest, ExecucaoMortaEmPontosAoAcasoTerminaNaSeguinte)
{
    int pontos = 0;
    {
        TSincronizador m = motor();
        m.DefineLote(1);
        m.ponto = [&](int p) { pontos = p; };
        ASSERT_NO_THROW(m.Executa());
    }
    const std::string referencia = estado();
    confereRegra(*database, *central);
    ASSERT_GE(pontos, 50);

    std::vector<int> escolhidos;
    for (int p = 1; p <= pontos; ++p)
        escolhidos.push_back(p);
    const quint32 semente = QRandomGenerator::global()->generate();
    std::shuffle(escolhidos.begin(), escolhidos.end(), std::mt19937(semente));
    escolhidos.resize(50);

    const auto env = [&](int ponto) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        const auto p = [](const ParametrosBanco& b) {
            return QStringList{b.host, QString::number(b.porta), b.usuario, b.senha, b.banco}.join('|');
        };
        e.insert("CORVANE_SINC_FILHO", QStringList{p(parametros(*database)), p(parametros(*central)),
                                                   QString::number(codigo), QString::number(ponto)}.join('|'));
        return e;
    };
    for (int ponto : escolhidos) {
        montaCenario(*database, *central);
        QProcess filho;
        filho.setProcessEnvironment(env(ponto));
        filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SincronizacaoFilho.*"});
        ASSERT_TRUE(filho.waitForFinished(60000));
        EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit) << "ponto " << ponto << " semente " << semente;
        TSincronizador m = motor();
        ASSERT_NO_THROW(m.Executa()) << "ponto " << ponto;
        EXPECT_EQ(estado(), referencia) << "ponto " << ponto << " semente " << semente;
        if (HasFailure())
            break; // one stopped point tells enough
    }
}

// The child of the test above: runs the table work and kills itself at the point it is given.
TEST(SincronizacaoFilho, ExecutaAteOPonto)
{
    const QStringList v = qEnvironmentVariable("CORVANE_SINC_FILHO").split('|');
    if (v.size() != 12)
        GTEST_SKIP() << "run by ExecucaoMortaEmPontosAoAcasoTerminaNaSeguinte";
    const auto banco = [&](int i) { return ParametrosBanco{v[i], v[i + 1].toInt(), v[i + 2], v[i + 3], v[i + 4], {}}; };
    TSincronizador m(banco(0), banco(5), v[10].toInt(), TTipoSincronizacao::Parcial);
    m.DefineLote(1);
    const int alvo = v[11].toInt();
    m.ponto = [alvo](int p) {
        if (p == alvo)
            std::raise(SIGKILL);
    };
    m.Executa();
}

// A reload (an L table in a partial run, every table in a total one) makes the laptop's rows the
// server's: rows alike are not written, the laptop's other rows are deleted before any insert (two
// rows swapping a unique value load), values of every kind arrive intact, generated columns are
// left to each server, and the columns the laptop keeps (the users' digests) stay as they were.
TEST_F(SincronizacaoTest, RecargaEscreveSoODiferenteEApagaAntesDeInserir)
{
    for (const TestDatabase* d : {database.get(), central.get()}) {
        d->exec("CREATE TABLE SYNC_U (ID INT NOT NULL PRIMARY KEY, NOME VARCHAR(40) NULL, COD VARCHAR(10) NOT NULL, "
                "FOTO BLOB NULL, VALOR DECIMAL(15,2) NULL, QUANDO DATETIME NULL, UNIQUE KEY UX_SYNC_U (COD))");
        d->exec("CALL corvane_offline_table(60, 'SYNC_U', 'Tabela U', 'L')");
        // generated columns are computed on each side, never copied
        d->exec("ALTER TABLE SYNC_U ADD COLUMN DOBRO INT AS (ID * 2) PERSISTENT INVISIBLE, ADD UNIQUE KEY UX_SYNC_U_DOBRO (DOBRO)");
        d->exec("ALTER TABLE SYNC_A ADD COLUMN DOBRO INT AS (ID * 2) VIRTUAL");
    }
    centralExec("INSERT INTO SYNC_U VALUES (1, 'a', 'X', 0x00FF275C, 1.50, '2026-03-01 10:20:30'), "
                "(2, 'o''b\\\\ção', 'Y', NULL, NULL, NULL), (3, 'igual', 'Z', '', -0.01, '2026-01-01 00:00:00'), "
                "(5, NULL, 'V', 0x00, 12345678901.23, NULL)");
    exec("INSERT INTO SYNC_U VALUES (1, 'a', 'Y', 0x00FF275C, 1.50, '2026-03-01 10:20:30'), "
         "(2, 'o''b\\\\ção', 'X', NULL, NULL, NULL), (3, 'igual', 'Z', '', -0.01, '2026-01-01 00:00:00'), "
         "(4, 'só no laptop', 'W', NULL, NULL, NULL)");
    exec("CREATE TABLE SYNC_U_ESCRITAS (N INT AUTO_INCREMENT PRIMARY KEY, O VARCHAR(10))");
    exec("CREATE TRIGGER TRG_SYNC_U_I AFTER INSERT ON SYNC_U FOR EACH ROW INSERT INTO SYNC_U_ESCRITAS (O) VALUES (CONCAT('I', NEW.ID))");
    exec("CREATE TRIGGER TRG_SYNC_U_D AFTER DELETE ON SYNC_U FOR EACH ROW INSERT INTO SYNC_U_ESCRITAS (O) VALUES (CONCAT('D', OLD.ID))");

    ASSERT_NO_THROW(motor().Executa());
    const auto tudo = [](const TestDatabase& d) {
        return d.scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', ID, IFNULL(NOME, '-'), COD, IFNULL(HEX(FOTO), '-'), "
                        "IFNULL(VALOR, '-'), IFNULL(QUANDO, '-')) ORDER BY ID SEPARATOR ' ') FROM SYNC_U")
            .toString()
            .toStdString();
    };
    EXPECT_EQ(tudo(*database), tudo(*central));
    EXPECT_EQ(tudo(*database), "1|a|X|00FF275C|1.50|2026-03-01 10:20:30 2|o'b\\ção|Y|-|-|- "
                               "3|igual|Z||-0.01|2026-01-01 00:00:00 5|-|V|00|12345678901.23|-");
    EXPECT_EQ(checksum(*database, "SYNC_U"), checksum(*central, "SYNC_U"));
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(DOBRO ORDER BY ID) FROM SYNC_U").toString(), "2,4,6,10");
    EXPECT_EQ(linhas(*database, "SYNC_A"), kEsperado[2].laptop);
    // the deletes first, then the inserts; row 3 never written
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(O ORDER BY N) FROM SYNC_U_ESCRITAS").toString(), "D1,D2,D4,I1,I2,I5");

    // a second run finds both sides alike and writes nothing
    exec("DELETE FROM SYNC_U_ESCRITAS");
    ASSERT_NO_THROW(motor().Executa());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYNC_U_ESCRITAS").toInt(), 0);

    // a total run reloads the users too, keeping the laptop's digests and giving new users none
    for (const TestDatabase* d : {database.get(), central.get()})
        d->exec("CALL corvane_offline_table(5, 'TABUSUARIO', 'Usuários', 'R')");
    centralExec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, SENHA) VALUES (50, 'OUTRO', 'digest-servidor'), "
                "(53, 'NOVO', 'digest-novo')");
    exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, SENHA) VALUES (50, 'VELHO', 'digest-local'), (52, 'SO LAPTOP', 'x')");
    // whole tables read in pages (of 20 rows here): into an emptied table, and filtered
    centralExec("INSERT INTO SYNC_L (ID, NOME) SELECT seq, CONCAT('l', seq) FROM seq_100_to_199");
    centralExec("INSERT INTO SYNC_R (ID, NOME) SELECT seq, CONCAT('r', seq) FROM seq_100_to_199");
    exec("TRUNCATE TABLE SYNC_L");
    {
        TSincronizador m = motor(TTipoSincronizacao::Total);
        m.DefineLote(1);
        ASSERT_NO_THROW(m.Executa());
    }
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(CODUSU, ':', NOMEUSU, '/', IFNULL(SENHA, '-')) ORDER BY CODUSU) "
                     "FROM TABUSUARIO WHERE CODUSU >= 50").toString(),
              "50:OUTRO/digest-local,53:NOVO/-");
    EXPECT_EQ(central->scalar("SELECT COUNT(*) FROM TABUSUARIO").toInt(), scalar("SELECT COUNT(*) FROM TABUSUARIO").toInt());
    for (const QString& t : {QString("SYNC_E"), QString("SYNC_R"), QString("SYNC_A"), QString("SYNC_L"), QString("SYNC_U")})
        EXPECT_EQ(linhas(*database, t), linhas(*central, t)) << t.toStdString();
    EXPECT_EQ(scalar("SELECT CONCAT(COUNT(*), MIN(ID), MAX(ID)) FROM SYNC_R WHERE ID >= 100").toString(), "100100199");
}

// The change log keeps only what some reader has not passed: on the laptop, the entries below its
// window; on the server, those below the windows of every terminal, each recorded on the server
// once the laptop has committed it. The newest entry always stays, so the marks never go back.
TEST_F(SincronizacaoTest, LogPodadoAbaixoDasMarcasDeTodosOsLeitores)
{
    const int outro = TerminaisOffline::Registra(central->db(), {QStringLiteral("5E6F7A8B"), QStringLiteral("bia"),
                                                                 QStringLiteral("x"), {}});
    exec("INSERT INTO SYNC_A (ID, NOME) SELECT seq, 'lote' FROM seq_100_to_2599");
    const auto menorLog = [](const TestDatabase& d) { return d.scalar("SELECT MIN(SEQ) FROM TABOFFALTERACOES").toLongLong(); };
    const qint64 menorServidor = menorLog(*central);
    ASSERT_NO_THROW(motor().Executa());

    const qint64 marcaLocal = scalar("SELECT SINCMARCALOCAL FROM TABCFGOFFLINE").toLongLong();
    const qint64 marcaServidor = scalar("SELECT SINCMARCASERVIDOR FROM TABCFGOFFLINE").toLongLong();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TABOFFALTERACOES WHERE SEQ < %1").arg(marcaLocal)).toInt(), 0);
    EXPECT_EQ(scalar("SELECT MAX(SEQ) FROM TABOFFALTERACOES").toLongLong(), marcaLocal);
    EXPECT_EQ(central->scalar(QStringLiteral("SELECT SINCMARCASERVIDOR FROM TABTERMINAL WHERE CODTERM = %1").arg(codigo))
                  .toLongLong(), marcaServidor);
    // the other terminal has read nothing yet: the server keeps it all
    EXPECT_EQ(menorLog(*central), menorServidor);

    // once it has passed the entries so far, those below both windows go, the later ones stay
    centralExec(QStringLiteral("UPDATE TABTERMINAL SET SINCMARCASERVIDOR = (SELECT MAX(SEQ) FROM TABOFFALTERACOES) "
                               "WHERE CODTERM = %1").arg(outro));
    const qint64 marcaOutro = central->scalar("SELECT MAX(SEQ) FROM TABOFFALTERACOES").toLongLong();
    centralExec("INSERT INTO SYNC_R (ID, NOME) SELECT seq, 'do servidor' FROM seq_100_to_2599");
    ASSERT_NO_THROW(motor().Executa());
    const qint64 limite = std::min(marcaOutro,
        central->scalar(QStringLiteral("SELECT SINCMARCASERVIDOR FROM TABTERMINAL WHERE CODTERM = %1").arg(codigo)).toLongLong());
    EXPECT_GT(limite, menorServidor);
    EXPECT_EQ(menorLog(*central), limite);
    EXPECT_EQ(central->scalar(QStringLiteral("SELECT COUNT(*) FROM TABOFFALTERACOES WHERE SEQ > %1").arg(marcaOutro)).toInt(),
              2500);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYNC_R WHERE NOME = 'do servidor'").toInt(), 2500);

    // a run with nothing new keeps the windows where they were
    ASSERT_NO_THROW(motor().Executa());
    EXPECT_EQ(scalar("SELECT SINCMARCALOCAL FROM TABCFGOFFLINE").toLongLong(), marcaLocal);
    exec("UPDATE SYNC_A SET NOME = 'depois' WHERE ID = 100");
    ASSERT_NO_THROW(motor().Executa());
    EXPECT_EQ(central->scalar("SELECT NOME FROM SYNC_A WHERE ID = 100").toString(), "depois");
}

// The customers copied either way are found by the search on the side that received them: the
// search index's triggers stay out of the copy and the copied customers are indexed after it.
TEST_F(SincronizacaoTest, ClientesCopiadosEntramNaBuscaDoOutroLado)
{
    for (const TestDatabase* d : {database.get(), central.get()}) {
        d->exec("INSERT INTO TABTABELASOFFLINE (SEQ, TABLE_NAME, TABLE_DESC, ATTR) VALUES (6, 'TABCLIENTE', 'Clientes', 'A')");
        d->exec("CALL corvane_offline_log_triggers('TABCLIENTE')");
    }
    auto grama = [](const TestDatabase& d, int cliente, const char* g) {
        return d.scalar(QStringLiteral("SELECT COUNT(*) FROM TABCLIENTEBUSCA WHERE COLUNA = 'N' AND CODCLI = %1 AND GRAMA = '%2'")
                            .arg(cliente)
                            .arg(QLatin1String(g)))
            .toInt();
    };
    centralExec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI) VALUES (70, 'Fazenda Boa Vista')");
    exec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI) VALUES (71, 'Granja Serra Alta')");
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Parcial)) << ultimaMensagem(TipoMensagem::Erro).toStdString();
    EXPECT_EQ(grama(*database, 70, "VIST"), 1);
    EXPECT_EQ(grama(*central, 71, "SERR"), 1);

    exec("UPDATE TABCLIENTE SET NOMECLI = 'Sitio Novo' WHERE CODCLI = 70");
    centralExec("DELETE FROM TABCLIENTE WHERE CODCLI = 71");
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Parcial)) << ultimaMensagem(TipoMensagem::Erro).toStdString();
    EXPECT_EQ(grama(*central, 70, "VIST"), 0);
    EXPECT_EQ(grama(*central, 70, "NOVO"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCLIENTEBUSCA WHERE CODCLI = 71").toInt(), 0);

    centralExec("INSERT INTO TABCLIENTE (CODCLI, NOMECLI) VALUES (72, 'Granja Sol Nascente')");
    ASSERT_TRUE(sincroniza(TTipoSincronizacao::Total)) << ultimaMensagem(TipoMensagem::Erro).toStdString();
    EXPECT_EQ(grama(*database, 72, "NASC"), 1);
    const QString todos = QStringLiteral("SELECT CONCAT(COUNT(*), '/', IFNULL(SUM(CRC32(CONCAT(COLUNA, GRAMA, CODCLI))), 0)) FROM TABCLIENTEBUSCA");
    EXPECT_EQ(scalar(todos), central->scalar(todos));
}

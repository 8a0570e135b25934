/*
 * Exercises the checks made before a synchronisation, and the configuration, terminal register,
 * table list and log writers around them, against a laptop database and a central one. The fixture
 * leaves both sides in a state that passes, so each test changes what it needs, opens the module
 * with abre() and then looks at the message, the prompts or the stored rows. The largest group is
 * table-driven: casos() supplies the changes and the expected message, and one parameterised test
 * runs them all. Changes to the data come before abre() there, because the module is meant to meet
 * them already in place.
 */
#include "uDmOffline.h"

#include "DbError.h"
#include "FuncoesMensagem.h"
#include "Statement.h"
#include "OfflineFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <functional>

namespace {

// One row of the table in casos(). The rows are initialised by position, so a field added or moved
// here shifts the meaning of every row.
struct CasoVerificacao {
    const char* nome;
    // Receives both databases and the answer queue, so a case can spoil either side or answer with
    // a value known only at run time. An empty function means nothing is spoilt.
    std::function<void(corvane::test::TestDatabase& local, corvane::test::TestDatabase& central, std::deque<QString>& respostas)>
        prepara; // before the module is created
    // Host of the laptop's own database, written to its ini by abre(). It is not the central
    // server's address, which stays in SINCSERVIDOR.
    QString host;
    TTipoSincronizacao tipo;
    // Answers to the password prompts, in the order they are asked. When they run out the fixture
    // answers with an empty string, which is how a cancelled prompt is played.
    std::vector<QString> respostas;
    QString mensagem; // empty: every check passes
};

// Both prompts are compared word for word with what the module asks, so a change of wording there
// has to be repeated here.
const QString kPedidoTerminal = QStringLiteral("Insira a sua senha de sincronização");
const QString kPedidoTotal = QStringLiteral("Insira a senha para a sincronização TOTAL");

// Builds the cases. Most change a single column from the passing state, so the expected message
// can be traced to that one change.
std::vector<CasoVerificacao> casos()
{
    using T = TTipoSincronizacao;
    // These two helpers turn one SQL statement into a preparation step for the laptop or for the
    // server. The text is captured as a QString by value, so the step owns it when it runs later.
    auto local = [](const char* sql) { return [s = QString::fromUtf8(sql)](auto& l, auto&, auto&) { l.exec(s); }; };
    auto servidor = [](const char* sql) { return [s = QString::fromUtf8(sql)](auto&, auto& c, auto&) { c.exec(s); }; };
    // The terminal's password is asked first and the total one second, so a partial run needs one
    // answer and a total run needs both in this order.
    const std::vector<QString> certa{kSenhaTerminal};
    const std::vector<QString> ambas{kSenhaTerminal, kSenhaTotal};
    return {
        {"Parcial", {}, "127.0.0.1", T::Parcial, certa, {}},
        {"TotalComAsDuasSenhas", {}, "127.0.0.1", T::Total, ambas, {}},
        {"HostLocalhost", {}, "localhost", T::Parcial, certa, {}},
        {"NaoUtiliza", local("UPDATE TABCFGOFFLINE SET UTILOFFLINE = 'N'"), "127.0.0.1", T::Parcial, certa,
         "Este computador não utiliza módulo offline"},
        {"ServidorComEleMesmo", local("UPDATE TABCFGOFFLINE SET TERMINAL = 'N'"), "127.0.0.1", T::Parcial, certa,
         "ATENÇÃO! Operação não permitida. Foi detectada uma tentativa de sincronização do servidor com o próprio servidor"},
        {"SemServidor", local("UPDATE TABCFGOFFLINE SET SINCSERVIDOR = ''"), "127.0.0.1", T::Parcial, certa,
         "Configurações do módulo offline inexistentes ou inválidas.\rSolicite um novo arquivo de configuração junto ao responsável"},
        {"PortaZero", local("UPDATE TABCFGOFFLINE SET SINCPORTA = 0"), "127.0.0.1", T::Parcial, certa,
         TdmOffline::MensagemConfiguracaoInvalida()},
        {"PortaVazia", local("UPDATE TABCFGOFFLINE SET SINCPORTA = NULL"), "127.0.0.1", T::Parcial, certa,
         TdmOffline::MensagemConfiguracaoInvalida()},
        {"SemSenha", local("UPDATE TABCFGOFFLINE SET SINCSENHA = NULL"), "127.0.0.1", T::Parcial, certa,
         TdmOffline::MensagemConfiguracaoInvalida()},
        {"HostQueNaoELocal", {}, "LOCALHOST", T::Parcial, certa, TdmOffline::MensagemProprioServidor()},
        {"Versoes",
         [](auto& l, auto& c, auto&) {
             // The laptop gets versions 9 and 11, but only 9 has ATU = 1. The expected message
             // names 1.9, so the higher number 11 must not be taken as the version in use.
             l.exec("INSERT INTO TABVER (VER, VERFORM, BAIXADA, ATU) VALUES (9, '1.9', 1, 1), (11, '1.11', 1, 0)");
             c.exec("INSERT INTO TABVER (VER, VERFORM, BAIXADA, ATU) VALUES (10, '1.10', 1, 1)");
         },
         "127.0.0.1", T::Parcial, certa,
         "Versões diferentes entre o servidor e o terminal offline!\rVersão do servidor: 1.10\rVersão do terminal: 1.9\r\r"
         "É necessária a atualização do sistema antes de prosseguir"},
        {"SenhaDoServidor", servidor("UPDATE TABCFGOFFLINE SET SINCSENHA = 'outra'"), "127.0.0.1", T::Parcial, certa,
         "Senha de sincronização do servidor não confere."},
        {"NaoRegistrado", servidor("DELETE FROM TABTERMINAL WHERE CODTERM > 1"), "127.0.0.1", T::Parcial, certa,
         "Terminal não registrado. Solicite o cadastro do mesmo junto ao responsável."},
        {"TotalRequerida", servidor("UPDATE TABTERMINAL SET FORCATOT = 'S'"), "127.0.0.1", T::Parcial, certa,
         "Sincronização total requerida. Favor selecionar essa opção e tentar novamente."},
        {"TotalForcadaPassa", servidor("UPDATE TABTERMINAL SET FORCATOT = 'S'"), "127.0.0.1", T::Total, ambas, {}},
        {"SenhaErrada", {}, "127.0.0.1", T::Parcial, {QStringLiteral("term-4x")}, "Senha do terminal inválida"},
        {"SenhaCancelada", {}, "127.0.0.1", T::Parcial, {}, "Senha do terminal inválida"},
        {"SenhaComoDigestoArmazenado",
         [](auto&, auto& c, auto& r) {
             // Answers the prompt with the digest exactly as stored, read from the server at run
             // time. It must be refused: only the password behind the digest counts.
             r = {c.scalar("SELECT SENHATERM FROM TABTERMINAL WHERE CODTERM = 2").toString()};
         },
         "127.0.0.1", T::Parcial, {}, "Senha do terminal inválida"},
        {"CodigoDoServidor",
         [](auto&, auto& c, auto&) {
             // Code 1 is freed first, and the update without WHERE then moves the fixture's
             // terminal to it. The password is right, yet the check must refuse, since terminals
             // are numbered from 2.
             c.exec("DELETE FROM TABTERMINAL WHERE CODTERM = 1");
             c.exec("UPDATE TABTERMINAL SET CODTERM = 1");
         },
         "127.0.0.1", T::Parcial, certa, "Senha do terminal inválida"},
        {"Bloqueado", servidor("UPDATE TABTERMINAL SET BLOQTERM = 'S'"), "127.0.0.1", T::Parcial, certa,
         "Terminal bloqueado. Entre em contato com o responsável"},
        {"SenhaTotalErrada", {}, "127.0.0.1", T::Total, {kSenhaTerminal, QStringLiteral("total-9z")},
         "Senha da sincronização total incorreta. O processo será cancelado"},
        {"SenhaTotalVazia", {}, "127.0.0.1", T::Total, certa, TdmOffline::MensagemSenhaTotal()},
        {"SenhaTotalNaoSeUsaNaParcial", servidor("UPDATE TABCFGOFFLINE SET SINCSENHATOT = NULL"), "127.0.0.1", T::Parcial,
         certa, {}},
    };
}

} // namespace

class VerificaInformacoesIniciaisTest : public OfflineTest, public ::testing::WithParamInterface<CasoVerificacao> {};

// Runs one case from start to finish: queue the answers, spoil the data, open the module, run the
// checks, then compare the message and the traces they left.
TEST_P(VerificaInformacoesIniciaisTest, RecusaNaPrimeiraQueFalhaComSuaMensagem)
{
    const CasoVerificacao& caso = GetParam();
    // Queued before the preparation step, so that step can still replace the answers.
    for (const auto& r : caso.respostas)
        respostas.push_back(r);
    // Calling an empty std::function throws, hence the test for cases without preparation.
    if (caso.prepara)
        caso.prepara(*database, *central, respostas);
    abre(caso.host);
    // A failed ASSERT inside abre() only leaves abre(), so without this line the test would go on
    // with a null module.
    ASSERT_FALSE(HasFatalFailure());
    // Kept so that a refused check can be shown to have left the terminal code alone.
    const int codAntes = conexoes->CodTerminal();

    EXPECT_EQ(verifica(caso.tipo), caso.mensagem);

    if (caso.mensagem.isEmpty()) {
        EXPECT_EQ(conexoes->CodTerminal(), codigo);
        // A total run must ask for the terminal's password and then the total one; a partial run
        // must never ask for the second.
        QStringList esperados{kPedidoTerminal};
        if (caso.tipo == TTipoSincronizacao::Total)
            esperados << kPedidoTotal;
        EXPECT_EQ(pedidos, esperados);
        EXPECT_EQ(situacoes, (QStringList{"Buscando servidor", "Conectado", "Verificando credenciais"}));
    } else if (caso.mensagem != TdmOffline::MensagemBloqueado() && caso.mensagem != TdmOffline::MensagemSenhaTotal()) {
        // the terminal code is taken only once its password was verified
        EXPECT_EQ(conexoes->CodTerminal(), codAntes);
    }
    // The flag follows FORCATOT on the server, whether the run is refused for being partial or
    // passes as total. Holding the name as a QString makes the comparison one of text, not of
    // pointers.
    const QString nome = caso.nome;
    EXPECT_EQ(offline->fForcarSincTotal, nome == "TotalRequerida" || nome == "TotalForcadaPassa");
}

// The case name becomes part of the test name, so it must be unique and made of plain letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Casos, VerificaInformacoesIniciaisTest, ::testing::ValuesIn(casos()),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(OfflineTest, ServidorInalcancavelTrazOTextoDoErro)
{
    // Port 1 is not zero, so the configuration check lets it through and the failure comes from
    // the connection itself.
    exec("UPDATE TABCFGOFFLINE SET SINCPORTA = 1");
    abre();
    ASSERT_FALSE(HasFatalFailure());
    const QString m = verifica(TTipoSincronizacao::Parcial);
    // Building the message with an empty error gives its fixed beginning; anything longer than
    // that is the error text that was added.
    const QString prefixo = TdmOffline::MensagemErroConexao({});
    EXPECT_TRUE(m.startsWith(prefixo)) << m.toStdString();
    EXPECT_GT(m.size(), prefixo.size());
    // No password may be asked before the server has been reached.
    EXPECT_TRUE(pedidos.isEmpty());
}

TEST_F(OfflineTest, ComCertificadoAConexaoExigeTls)
{
    // the test server speaks no TLS: a connection that asks for it cannot open
    exec("UPDATE TABCFGOFFLINE SET SINCCERTIFICADO = '" + dir.filePath("ca.pem") + "'");
    abre();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(verifica(TTipoSincronizacao::Parcial).startsWith(TdmOffline::MensagemErroConexao({})));
    EXPECT_TRUE(pedidos.isEmpty());
}

// A failing query must surface as DbError. The fixture's verifica() turns only refusals into text,
// so the module is called directly here.
TEST_F(OfflineTest, UmErroDoBancoNaoViraMensagemDeVerificacao)
{
    centralExec("DROP TABLE TABTERMINAL");
    abre();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_THROW(offline->VerificaInformacoesIniciais(TTipoSincronizacao::Parcial), corvane::db::DbError);
}

// Reads the configuration the fixture wrote, edits that row, then clears the table and saves a new
// one. The setters are called between openInsertEdit() and salvarConfiguracao().
TEST_F(OfflineTest, ConfiguracaoLidaEGravadaComSenhasEmDigesto)
{
    abre();
    ASSERT_FALSE(HasFatalFailure());
    TConfigOffline& cfg = offline->ConfigOffline();
    EXPECT_TRUE(cfg.IsTerminal());
    EXPECT_TRUE(cfg.UtilOffline());
    EXPECT_EQ(cfg.SincPorta(), central->server().port);
    EXPECT_FALSE(cfg.SincUltData().isValid());

    cfg.openInsertEdit();
    cfg.SetIsTerminal(false);
    cfg.SetSincServidor("central.example");
    cfg.SetSincPorta(3307);
    cfg.SetSincSenha("nova");
    cfg.SetSincSenhaTot("total");
    cfg.SetSincUltData(QDate(2026, 3, 4));
    cfg.salvarConfiguracao();

    // COUNT(*) OVER () brings the number of rows along with the columns, so a value of 1 shows
    // that the save changed the existing row instead of adding another.
    const QVariantList q = corvane::db::firstRowText(database->db(),
        "SELECT TERMINAL, SINCSERVIDOR, SINCPORTA, SINCSENHA, SINCSENHATOT, SINCULTDATA, COUNT(*) OVER () FROM TABCFGOFFLINE");
    ASSERT_EQ(q.size(), 7);
    EXPECT_EQ(q[0].toString(), "N");
    EXPECT_EQ(q[1].toString(), "central.example");
    EXPECT_EQ(q[2].toInt(), 3307);
    // Passwords are set in plain text and stored as digests, so they are checked through
    // VerificaPassword and not by comparing strings.
    EXPECT_TRUE(TdmConexoes::VerificaPassword("nova", q[3].toString()));
    EXPECT_TRUE(TdmConexoes::VerificaPassword("total", q[4].toString()));
    EXPECT_NE(q[4].toString(), "total");
    EXPECT_EQ(q[5].toDate(), QDate(2026, 3, 4));
    EXPECT_EQ(q[6].toInt(), 1);

    // After clearing, the same calls insert a row. TERMINAL was not set again and must come out as
    // N, which with UTILOFFLINE = S reads "NS".
    cfg.limparConfiguracoes();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABCFGOFFLINE").toInt(), 0);
    cfg.openInsertEdit();
    cfg.SetUtilOffline(true);
    cfg.salvarConfiguracao();
    EXPECT_EQ(scalar("SELECT CONCAT(TERMINAL, UTILOFFLINE) FROM TABCFGOFFLINE").toString(), "NS");
}

TEST_F(OfflineTest, TerminaisRecebemCodigosAcimaDeUmESemRepetirSerial)
{
    // SetUp registered the first laptop
    EXPECT_EQ(codigo, 2);
    // Serial and user are stored in capitals: "00c0ffee" and "bia", followed by N for not blocked
    // and N for no forced total, read back as "00C0FFEEBIANN".
    EXPECT_EQ(TerminaisOffline::Registra(central->db(), {"00c0ffee", "bia", "x", "bia@example.com"}), 3);
    EXPECT_EQ(central->scalar("SELECT CONCAT(SERIALHD, RESPTERM, BLOQTERM, FORCATOT) FROM TABTERMINAL WHERE CODTERM = 3")
                  .toString(),
              "00C0FFEEBIANN");
    EXPECT_NE(central->scalar("SELECT SENHATERM FROM TABTERMINAL WHERE CODTERM = 3").toString(), "x");

    struct Caso {
        QString serial;
        QString mensagem;
    };
    // The known serial is refused in either letter case. The others fail on form: empty, seven
    // characters, and eight with a G, which is not a hexadecimal digit.
    for (const Caso& c : {Caso{kSerial, TerminaisOffline::MensagemSerialRepetido()},
                          Caso{kSerial.toLower(), TerminaisOffline::MensagemSerialRepetido()},
                          Caso{"", TerminaisOffline::MensagemSerialInvalido()},
                          Caso{"1A2B3C4", TerminaisOffline::MensagemSerialInvalido()},
                          Caso{"1A2B3C4G", TerminaisOffline::MensagemSerialInvalido()}}) {
        // Reaching ADD_FAILURE means the serial was accepted; it prints which one, since all share
        // this loop.
        try {
            TerminaisOffline::Registra(central->db(), {c.serial, "eva", "y", {}});
            ADD_FAILURE() << c.serial.toStdString();
        } catch (const RIZAVADOVuveduduz& e) {
            EXPECT_EQ(e.Message(), c.mensagem) << c.serial.toStdString();
        }
    }
    // the database itself refuses a second row with a known serial
    EXPECT_THROW(corvane::db::execSql(central->db(), "INSERT INTO TABTERMINAL (CODTERM, SERIALHD) VALUES (9, :S)", {{"S", kSerial}}),
                 corvane::db::DbError);

    // an empty register (not even the central row) still starts above 1
    centralExec("DELETE FROM TABTERMINAL");
    EXPECT_EQ(TerminaisOffline::Registra(central->db(), {"0000000A", "ivo", "z", {}}), 2);
    // Replaces the password of the terminal just registered, so "w" must now match where "z" was
    // given.
    TerminaisOffline::GravaSenha(central->db(), 2, "w");
    EXPECT_TRUE(TdmConexoes::VerificaPassword("w", central->scalar("SELECT SENHATERM FROM TABTERMINAL WHERE CODTERM = 2").toString()));
}

// The list must come back ordered by SEQ, with each name found in the catalogue and quoted for use
// in SQL.
TEST_F(OfflineTest, ListaDeTabelasConferidaNoCatalogoEComNomesProtegidos)
{
    abre();
    ASSERT_FALSE(HasFatalFailure());
    exec("DELETE FROM TABTABELASOFFLINE");
    exec("CREATE TABLE `TAB OFF` (K INT PRIMARY KEY)");
    // Inserted as 3, 1, 2 to show the sorting. The letters differ on purpose: 'r' is read as R,
    // and the unknown 'x' falls back to E.
    exec("INSERT INTO TABTABELASOFFLINE (SEQ, TABLE_NAME, TABLE_DESC, ATTR) VALUES "
         "(3, 'TAB OFF', 'Espaço', 'x'), (1, 'TABVER', 'Versões', 'r'), (2, 'TABTERMINAL', 'Terminais', 'I')");
    const auto lista = TabelasOffline::Lista(database->db());
    ASSERT_EQ(lista.size(), 3);
    EXPECT_EQ(lista[0].Nome, "TABVER");
    EXPECT_EQ(lista[0].Attr, QChar('R'));
    EXPECT_EQ(lista[0].Descricao, "Versões");
    EXPECT_EQ(lista[1].Attr, QChar('I'));
    EXPECT_EQ(lista[2].NomeSql, "`TAB OFF`");
    EXPECT_EQ(lista[2].Attr, QChar('E'));

    // No table has this whole name, so the entire list is refused, with the name reported exactly
    // as it was stored.
    exec("INSERT INTO TABTABELASOFFLINE (SEQ, TABLE_NAME, ATTR) VALUES (4, 'TABVER`; DROP TABLE TABVER; --', 'E')");
    try {
        TabelasOffline::Lista(database->db());
        ADD_FAILURE();
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_EQ(e.Message(), TabelasOffline::MensagemTabelaInexistente("TABVER`; DROP TABLE TABVER; --"));
    }
}

TEST_F(OfflineTest, LogDaExecucaoNaOrdemDasColunas)
{
    // The run starts before midnight and ends after it, so the end time is smaller than the start
    // and both must be stored as given.
    TabelasOffline::GravaLog(database->db(), 2, QDate(2026, 5, 6), QTime(23, 59, 1), QTime(0, 0, 30), 'P');
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', CODTERM, DATASINC, HORASINC_INI, HORASINC_FIM, TIPO) FROM TABLOGSINCOFFLINE")
                  .toString(),
              "2|2026-05-06|23:59:01|00:00:30|P");
}

// The log is written only when the first argument after the program name is exactly "/log";
// capitals, a trailing space or a later position do not count.
TEST(LogSincronizador, SoComBarraLogComoPrimeiroArgumento)
{
    struct Caso {
        QStringList argumentos;
        bool escreve;
    };
    for (const Caso& c : {Caso{{"Marvessa", "/log"}, true}, Caso{{"Marvessa"}, false}, Caso{{"Marvessa", "/LOG"}, false},
                          Caso{{"Marvessa", "x", "/log"}, false}, Caso{{"Marvessa", "/log "}, false}}) {
        // A new folder for each case, so a file left by an earlier one cannot be mistaken for this
        // one's.
        QTemporaryDir pasta;
        TdmOffline::LogSincronizador(c.argumentos, pasta.path(), "Normal: download = L ", "TABCLI", "CODCLI", "7");
        // The second call must append to the file, not replace it.
        TdmOffline::LogSincronizador(c.argumentos, pasta.path(), "Total: download", "TABCLI", "CODCLI", "8");
        QFile f(QDir(pasta.path()).filePath("SincLog.txt"));
        EXPECT_EQ(f.exists(), c.escreve) << c.argumentos.join(' ').toStdString();
        if (c.escreve) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(f.readAll()),
                      "Normal: download = L  --- TABCLI --- CODCLI --- 7\nTotal: download --- TABCLI --- CODCLI --- 8\n");
        }
    }
}

/*
 * Decides whether a terminal's user is offered a synchronisation and starts the synchroniser if
 * the answer is yes. Pergunta works from the settings and the run log that prepara writes, and
 * gives the question's text or an empty one. Oferece asks that question and hands the program and
 * its folder to a start function, which the tests replace with one that records the call. The last
 * test uses the real IniciaDestacado on a small script. Each test that asks must call prepara
 * first, since SetUp leaves the log empty.
 */
#include "OfertaSincronizador.h"
#include "support/ConexoesFixture.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// The day is passed in rather than read from the clock, so the number of days since the last run
// is exact.
const QDate kHoje(2026, 3, 20);

class OfertaSincronizadorTest : public ComDmConexoes<> {
protected:
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        if (HasFatalFailure())
            return;
        exec("DELETE FROM TABLOGSINCOFFLINE");
        // Log rows with terminal 5 are this terminal's own; those of terminal 7 belong to another
        // one.
        conexoes->DefineCodTerminal(5);
    }

    // Sets whether this is a terminal, after how many days to ask, and how long ago the last run
    // was. A negative age writes no run for this terminal.
    void prepara(bool terminal, int dias, int ultimaHaDias)
    {
        exec(QStringLiteral("UPDATE TABCFGOFFLINE SET TERMINAL = '%1'").arg(terminal ? "S" : "N"));
        conexoes->DefineConfiguracao(QStringLiteral("DIASSINC"), dcInserir, QString::number(dias), {});
        exec("DELETE FROM TABLOGSINCOFFLINE");
        // another terminal's newer run never counts
        exec(QStringLiteral("INSERT INTO TABLOGSINCOFFLINE VALUES (7, '%1', '08:00', '08:10', 'P')")
                 .arg(kHoje.toString(Qt::ISODate)));
        // Adds an older run 30 days before the wanted one, so the question is right only if the
        // latest run is taken.
        if (ultimaHaDias >= 0)
            for (int d : {ultimaHaDias + 30, ultimaHaDias})
                exec(QStringLiteral("INSERT INTO TABLOGSINCOFFLINE VALUES (5, '%1', '08:00', '08:10', 'P')")
                         .arg(kHoje.addDays(-d).toString(Qt::ISODate)));
    }
};

const QString kSemRegistro = QStringLiteral(
    "Nenhuma sincronização de seu sistema foi encontrada. Para a garantia das informações é recomendado "
    "sincronizar os dados periodicamente.\rDeseja sincronizar agora?");

// The first number is the days gone by and the second the interval set. They differ in each case
// that asks, so swapping them would fail.
QString comDias(int passados, int dias)
{
    return QStringLiteral("Você está há %1 dias sem realizar a sincronização do sistema. Para a garantia das "
                          "informações é recomendado sincronizar os dados a cada %2 dias.\rDeseja sincronizar agora?")
        .arg(passados)
        .arg(dias);
}

} // namespace

TEST_F(OfertaSincronizadorTest, PerguntaSoDepoisDosDiasDoAjusteNumTerminal)
{
    struct Caso {
        bool terminal;
        int dias;
        int ultima; // days ago; -1: no run of this terminal
        QString pergunta;
    };
    // The question comes when more days have passed than the setting allows: 10 of 10 ask nothing,
    // 11 of 10 do. A terminal without any run gets its own text, as there is no number of days to
    // give.
    const Caso casos[] = {
        {true, 10, 10, {}},            // exactly DIASSINC days: no offer
        {true, 10, 11, comDias(11, 10)},
        {true, 10, 0, {}},
        {true, 10, -1, kSemRegistro},
        {true, 0, 400, {}},            // DIASSINC 0: never
        {true, 0, -1, {}},
        {false, 10, -1, {}},           // the central database
        {false, 10, 50, {}},
        {true, 1, 2, comDias(2, 1)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.terminal << " " << c.dias << " " << c.ultima);
        prepara(c.terminal, c.dias, c.ultima);
        EXPECT_EQ(OfertaSincronizador::Pergunta(*conexoes, kHoje), c.pergunta);
    }
}

TEST_F(OfertaSincronizadorTest, SimIniciaOSincronizadorNaSuaPastaENaoApenasPergunta)
{
    prepara(true, 10, 11);
    // The program has to exist in the folder, or Oferece warns and does not call the start
    // function. Its content does not matter here because nothing runs it.
    QFile programa(dir.filePath("Marvessa"));
    ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
    programa.write("#!/bin/sh\n");
    programa.close();
    programa.setPermissions(programa.permissions() | QFileDevice::ExeOwner);

    QStringList iniciados;
    // Records the program and its folder as one text, so a single comparison checks both and their
    // order.
    const auto inicia = [&](const QString& p, const QString& pasta) {
        iniciados << p + "|" + pasta;
        return true;
    };
    mensagens.answer(false);
    EXPECT_FALSE(OfertaSincronizador::Oferece(*conexoes, kHoje, dir.path(), inicia));
    EXPECT_TRUE(iniciados.isEmpty());
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Confirmacao).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Confirmacao)[0].texto, comDias(11, 10));

    mensagens.answer(true);
    EXPECT_TRUE(OfertaSincronizador::Oferece(*conexoes, kHoje, dir.path(), inicia));
    EXPECT_EQ(iniciados, QStringList{dir.filePath("Marvessa") + "|" + dir.path()});

    // no question, nothing started
    prepara(true, 10, 3);
    mensagens.clear();
    EXPECT_FALSE(OfertaSincronizador::Oferece(*conexoes, kHoje, dir.path(), inicia));
    EXPECT_TRUE(mensagens.records().isEmpty());
    // Still the one start from the accepted offer: a run 3 days ago raises no question, even
    // though the prepared answer is yes.
    EXPECT_EQ(iniciados.size(), 1);
}

TEST_F(OfertaSincronizadorTest, SincronizadorAusenteEAvisadoEOClienteContinua)
{
    // The program file is not created here. The user accepts, but the start function is not
    // called, a warning names the expected path, and the false result lets the client go on.
    prepara(true, 10, -1);
    bool chamado = false;
    mensagens.answer(true);
    EXPECT_FALSE(OfertaSincronizador::Oferece(*conexoes, kHoje, dir.path(), [&](const QString&, const QString&) {
        chamado = true;
        return true;
    }));
    EXPECT_FALSE(chamado);
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso)[0].texto,
              OfertaSincronizador::MensagemFalhaInicio(dir.filePath("Marvessa")));
}

TEST_F(OfertaSincronizadorTest, ProgramaIniciadoDestacadoComAPastaDeTrabalho)
{
    const QString pasta = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(pasta));
    QFile programa(OfertaSincronizador::Programa(pasta));
    ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
    // The script writes its working folder to a relative path, so the file appears in the expected
    // place only if the folder was passed on.
    programa.write("#!/bin/sh\npwd > iniciado.txt\n");
    programa.close();
    programa.setPermissions(programa.permissions() | QFileDevice::ExeOwner);

    ASSERT_TRUE(OfertaSincronizador::IniciaDestacado(programa.fileName(), pasta));
    QFile marca(QDir(pasta).filePath("iniciado.txt"));
    QElapsedTimer t;
    t.start();
    // A detached process cannot be waited for, so its file is polled for up to 10 seconds. The
    // shell creates the file empty before pwd writes to it, hence the check of the size as well.
    while (!(marca.exists() && marca.size() > 0) && t.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_TRUE(marca.open(QIODevice::ReadOnly));
    // Both paths are resolved first, because a temporary folder may be reached through a symbolic
    // link and pwd may print the other form.
    EXPECT_EQ(QDir(QString::fromUtf8(marca.readAll()).trimmed()).canonicalPath(), QDir(pasta).canonicalPath());
}

#pragma once

// What the benchmarks on volume data share: filling a database with gera_volume, a connection
// module on it, recording the statements of a module's queries and running them bare, timing.

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "Query.h"
#include "support/TestDatabase.h"
#include "uDMConexoes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::bench {

struct Comando {
    QString sql;
    QVariantList valores;
};

// Answers nothing and shows nothing.
class SemMensagens : public Mensagens {
public:
    bool exibe(const Mensagem&) override { return false; }
};

// Fills the database with gera_volume (beside the benchmark) over its data; ends the run on failure.
inline void gera(const corvane::test::TestDatabase& db, int clientes)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_DB_PASSWORD"), db.server().password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/gera_volume"),
            {QStringLiteral("--db"), db.name(), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
             QStringLiteral("--port"), QString::number(db.server().port), QStringLiteral("--user"), db.server().user,
             QStringLiteral("--clientes"), QString::number(clientes), QStringLiteral("--semente"), QStringLiteral("1")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "gera_volume failed\n");
        std::exit(1);
    }
}

// A connection module on a database of the server, installed as dmConexoes.
inline std::unique_ptr<TdmConexoes> conecta(const corvane::test::TestServer& servidor, const QString& banco,
                                            const QTemporaryDir& pasta)
{
    ConfiguracaoIni ini(pasta.filePath(QStringLiteral("Corvane.ini")));
    ini.SetHost(QStringLiteral("127.0.0.1"));
    ini.SetPorta(servidor.port);
    ini.SetDatabase(banco);
    ini.SetUsuario(servidor.user);
    ini.SetSenha(servidor.password);
    ini.Grava();
    ParametrosConexao p;
    p.arquivoIni = ini.caminho();
    auto c = std::make_unique<TdmConexoes>(nullptr, false, p);
    dmConexoes = c.get();
    return c;
}

inline std::unique_ptr<TdmConexoes> conecta(const corvane::test::TestDatabase& db, const QTemporaryDir& pasta)
{
    return conecta(db.server(), db.name(), pasta);
}

// Every statement the objects' queries send, in order (nullptr stops recording).
inline void grava(const QList<QObject*>& modulos, std::vector<Comando>* destino)
{
    for (QObject* m : modulos)
        for (corvane::db::Query* q : m->findChildren<corvane::db::Query*>())
            q->setStatementHook(destino ? corvane::db::StatementHook([destino](const QString& sql, const QVariantList& v) {
                destino->push_back({sql, v});
            })
                                        : corvane::db::StatementHook());
}

// Reads every value (as text when the other side reads texts too).
inline qint64 leTudo(QSqlQuery& q, bool textos = true)
{
    qint64 soma = 0;
    const int n = q.record().count();
    while (q.next())
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            soma += textos ? v.toString().size() : !v.isNull();
        }
    return soma;
}

// The statements run bare: each prepared, bound, executed and read like the dataset would.
inline qint64 repete(const QSqlDatabase& db, const std::vector<Comando>& comandos, bool textos = true)
{
    qint64 soma = 0;
    for (const Comando& c : comandos) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok = false;
        if (c.valores.isEmpty()) {
            ok = q.exec(c.sql);
        } else {
            q.prepare(c.sql);
            for (const QVariant& v : c.valores)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (!ok)
            std::fprintf(stderr, "bare: %s\n", qPrintable(q.lastError().text()));
        soma += leTudo(q, textos);
    }
    return soma;
}

// The best time in milliseconds of some runs.
inline double melhorDe(int vezes, const std::function<qint64()>& corrida)
{
    double melhor = 1e300;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(corrida());
        melhor = std::min(melhor, t.nsecsElapsed() / 1e6);
    }
    return melhor;
}

} // namespace corvane::bench

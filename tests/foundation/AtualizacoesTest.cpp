/*
 * Checks the step that closes running modules and starts the updater program. An updater that
 * cannot run must be refused before any module is asked to close, and a usable one must really be
 * started. Both tests work in a temporary folder that also holds the shutdown channel, so modules
 * running on the same machine are not reached.
 */
#include "Atualizacoes.h"

#include "CanalEncerramento.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(Atualizacoes, AtualizadorAusenteNaoEncerraNada)
{
    QTemporaryDir dir;
    const QString pasta = dir.filePath(QStringLiteral("canal"));
    // Plays a running module that listens for the request to close.
    corvane::platform::CanalEncerramento canal(QStringLiteral("Corvane_Estoque"), pasta);
    ASSERT_TRUE(canal.escuta());
    int pedidos = 0;
    QObject::connect(&canal, &corvane::platform::CanalEncerramento::encerramentoPedido, [&] { ++pedidos; });

    QFile texto(dir.filePath(QStringLiteral("nao-executavel")));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.close();
    // Three unusable paths: a missing file, a file without execute permission and an empty path.
    for (const QString& caminho : {dir.filePath(QStringLiteral("Fennodar")), texto.fileName(), QString()}) {
        QString erro;
        EXPECT_FALSE(EncerraModulosEAtualiza(caminho, 500, &erro, pasta));
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_EQ(erro, VerificaAtualizador(caminho));
    }
    // Delivers events still waiting, so a request that had been sent would be counted before the
    // check for zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(pedidos, 0);
}

TEST(Atualizacoes, IniciaOAtualizador)
{
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("Fennodar")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho ok > '%1'\n").arg(dir.filePath(QStringLiteral("marca"))).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    // the setting names the updater; by default it sits beside the settings file
    QFile ini(dir.filePath(QStringLiteral("Corvane.ini")));
    // An empty settings file names no updater, so the default path applies.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    EXPECT_EQ(CaminhoAtualizador(ini.fileName()), script.fileName());

    QString erro;
    ASSERT_TRUE(EncerraModulosEAtualiza(script.fileName(), 500, &erro, dir.filePath(QStringLiteral("canal"))))
        << erro.toStdString();
    // The updater runs as a separate process, so the test polls for its file, for ten seconds at
    // most.
    const QDeadlineTimer prazo(10000);
    while (!QFile::exists(dir.filePath(QStringLiteral("marca"))) && !prazo.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("marca"))));
}

} // namespace

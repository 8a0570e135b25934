/*
 * Locates the updater, asks the suite's modules to quit one after another and starts the updater
 * as an independent process. The path is checked before the first module is asked to quit, so a
 * bad path leaves them all running. Problems come back as message texts, an empty text from the
 * check meaning that the updater can be started.
 */
#include "Atualizacoes.h"

#include "CanalEncerramento.h"
#include "FuncoesQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

const QList<ModuloAtualizacao>& ModulosAtualizacao()
{
    static const QList<ModuloAtualizacao> modulos = {
        {QStringLiteral("Corvane_Estoque"), QStringLiteral("Corvane_Estoque")},
        {QStringLiteral("Ostrelle"), QStringLiteral("Ostrelle")},
        {QStringLiteral("Corvane_Painel"), QStringLiteral("Corvane_Painel")},
        {QStringLiteral("Pendrel"), QStringLiteral("Pendrel")},
        {QStringLiteral("Marvessa"), QStringLiteral("Marvessa")},
        {QStringLiteral("Corvane_Monitor"), QStringLiteral("Corvane_Monitor")},
    };
    return modulos;
}

QString CaminhoAtualizador(const QString& arquivoIni)
{
    QString caminho;
    LeValorIni(QStringLiteral("DIVERSOS"), QStringLiteral("ATUALIZADOR"),
               QFileInfo(arquivoIni).absoluteDir().filePath(QStringLiteral("Fennodar")), caminho, false, arquivoIni);
    return caminho;
}

QString VerificaAtualizador(const QString& caminho)
{
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.exists())
        return QStringLiteral("O atualizador \"%1\" não foi encontrado.").arg(caminho);
    // A folder can have the execute permission too, hence the separate test for a plain file.
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("O atualizador \"%1\" não é um programa executável.").arg(caminho);
    return {};
}

// The waits add up: with six modules and prazoMs at 5000, the call may block for about 30 seconds.
bool EncerraModulosEAtualiza(const QString& atualizador, int prazoMs, QString* erro, const QString& pastaCanal)
{
    auto falha = [erro](const QString& texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    const QString motivo = VerificaAtualizador(atualizador);
    if (!motivo.isEmpty())
        return falha(motivo);
    // a module that does not end within the limit keeps running; the update goes on
    for (const ModuloAtualizacao& m : ModulosAtualizacao())
        corvane::platform::PedeEncerramento(m.canal, prazoMs, pastaCanal);
    // True means only that the updater was launched; its outcome is not awaited.
    if (!QProcess::startDetached(atualizador, {}, QFileInfo(atualizador).absolutePath()))
        return falha(QStringLiteral("Não foi possível iniciar o atualizador \"%1\".").arg(atualizador));
    return true;
}

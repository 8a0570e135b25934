/*
 * Decides whether a synchronisation is due, asks the user and launches the external program.
 * Oferece drives the rest: Pergunta gives the text or nothing, Programa the path, and the inicia
 * callback does the launch. Its result tells the caller whether the program really started.
 */
#include "OfertaSincronizador.h"

#include "FuncoesMensagem.h"
#include "Statement.h"
#include "uDMConexoes.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace OfertaSincronizador {

QString Pergunta(TdmConexoes& conexoes, const QDate& hoje)
{
    if (!conexoes.isTerminal())
        return {};
    // An empty or non-numeric setting converts to 0 and so turns the offer off.
    const int dias = conexoes.DefineConfiguracao(Configuracoes::DIASSINC).trimmed().toInt();
    if (dias <= 0)
        return {};
    const QVariant ultima = corvane::db::scalarSql(conexoes.MyConnection1(), QStringLiteral(
        "SELECT DATASINC FROM TABLOGSINCOFFLINE WHERE CODTERM = :CodTerm ORDER BY DATASINC DESC LIMIT 1"),
        {{"CodTerm", conexoes.CodTerminal()}});
    if (!ultima.isValid() || ultima.isNull())
        return QStringLiteral("Nenhuma sincronização de seu sistema foi encontrada. Para a garantia das informações é "
                              "recomendado sincronizar os dados periodicamente.") +
               QStringLiteral("\r") + QStringLiteral("Deseja sincronizar agora?");
    // With dias at 7 and a last run on the 1st, the 8th gives 7 and no question, while the 9th
    // gives 8 and asks.
    const qint64 passados = ultima.toDate().daysTo(hoje);
    if (passados <= dias)
        return {};
    return QStringLiteral("Você está há ") + QString::number(passados) +
           QStringLiteral(" dias sem realizar a sincronização do sistema. Para a garantia das informações é recomendado") +
           QStringLiteral(" sincronizar os dados a cada ") + QString::number(dias) + QStringLiteral(" dias.") +
           QStringLiteral("\r") + QStringLiteral("Deseja sincronizar agora?");
}

bool IniciaDestacado(const QString& programa, const QString& pasta)
{
    return QProcess::startDetached(programa, {}, pasta);
}

QString Programa(const QString& pasta)
{
    return QDir(pasta).filePath(QStringLiteral("Marvessa"));
}

QString MensagemFalhaInicio(const QString& programa)
{
    return QStringLiteral("Não foi possível iniciar o sincronizador ") + QDir::toNativeSeparators(programa);
}

bool Oferece(TdmConexoes& conexoes, const QDate& hoje, const QString& pasta, const Inicia& inicia)
{
    const QString pergunta = Pergunta(conexoes, hoje);
    if (pergunta.isEmpty() || !Confirma(pergunta))
        return false;
    const QString programa = Programa(pasta);
    // The executable test comes first, so inicia is not called for a missing file; both failures
    // end in the same warning.
    if (!QFileInfo(programa).isExecutable() || !inicia(programa, pasta)) {
        Aviso(MensagemFalhaInicio(programa));
        return false;
    }
    return true;
}

} // namespace OfertaSincronizador

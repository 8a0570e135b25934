/*
 * Carries messages to the user or to the log. Confirma, Aviso, Informa and the error functions
 * build a Mensagem and hand it to the object returned by mensagensAtuais, which is the one set by
 * DefineMensagens or else a built-in one that writes to the log. Log lines are formed by LinhaLog
 * and appended by GravaLog, which throws on failure; the callers here catch that and use qWarning
 * instead, so that a broken log does not stop the work being reported.
 */
#include "FuncoesMensagem.h"

#include "VarGlobais.h"
#include "AppendFile.h"
#include "DbError.h"

#include <QMutex>
#include <QtDebug>

RIZAVADOVuveduduz::RIZAVADOVuveduduz(const QString& Msg, int ErrCode)
    : std::runtime_error(Msg.toStdString())
    , FErrorCode(ErrCode)
{
}

namespace {

Mensagens* g_mensagens = nullptr;
QString g_caminhoLog;
// Guards g_caminhoLog only.
QMutex g_caminhoMutex;

// Both branches decode what() as UTF-8, which matches the toStdString used when a
// RIZAVADOVuveduduz is built.
QString mensagemDe(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const RIZAVADOVuveduduz*>(&e))
        return r->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

bool MensagensServico::exibe(const Mensagem& m)
{
    QString linha = m.texto;
    if (!m.memo.isEmpty())
        linha += " " + m.memo;
    // The pair goes first so that it becomes one space and not two. With no line breaks left, a
    // message takes exactly one log line.
    linha.replace("\r\n", " ");
    linha.replace('\r', ' ');
    linha.replace('\n', ' ');
    try {
        GravaLog(linha);
    } catch (const std::exception& e) {
        qWarning().noquote() << "MonLog.txt:" << e.what() << linha;
    }
    // For a confirmation this means No, so an action that needs consent is not carried out
    // unattended.
    return false;
}

Mensagens& mensagensAtuais()
{
    // without a window system nobody can answer: the log takes every message
    static MensagensServico servico;
    return g_mensagens ? *g_mensagens : servico;
}

// Returning the previous object lets a caller restore it later. The caller keeps ownership, so the
// object must outlive its use here.
Mensagens* DefineMensagens(Mensagens* mensagens)
{
    Mensagens* anterior = g_mensagens;
    g_mensagens = mensagens;
    return anterior;
}

bool Confirma(const QString& Texto, bool PadraoNao)
{
    return mensagensAtuais().exibe({TipoMensagem::Confirmacao, QStringLiteral("Confirmação"), Texto, {}, PadraoNao});
}

void Aviso(const QString& Texto)
{
    mensagensAtuais().exibe({TipoMensagem::Aviso, QStringLiteral("Warning"), Texto, {}, false});
}

void Informa(const QString& Texto)
{
    mensagensAtuais().exibe({TipoMensagem::Informacao, QStringLiteral("Information"), Texto, {}, false});
}

void ErroExcecao(const QString& Texto, const std::exception& E)
{
    // users read the Portuguese text; the server's own words go to the log
    if (const auto* db = dynamic_cast<const corvane::db::DbError*>(&E); db && db->serverText() != db->message()) {
        // A failure to log is caught here so that the user still gets the message below.
        try {
            GravaLog(db->logText());
        } catch (const std::exception& e) {
            qWarning().noquote() << "MonLog.txt:" << e.what() << db->logText();
        }
    }
    mensagensAtuais().exibe(
        {TipoMensagem::Erro, QStringLiteral("Error"), Texto + "\r" + QStringLiteral("Exceção: ") + mensagemDe(E), {}, false});
}

QString TextoErroProcesso(const QString& Tela, const QString& Processo, const QString& Mensagem)
{
    // The three-argument arg replaces the markers in one pass, so a "%1" inside the process name
    // or the error text is left alone. An empty Tela leaves "()" in the text.
    return QStringLiteral("Foram encontrados erros durante o processo de (%1). \rPor favor tente novamente. Caso o "
                          "erro persista, \rentre em contato com a equipe da Tellarin.\r\r(%2)\rDescrição do Erro: \r(%3)")
        .arg(Processo, Tela.isEmpty() ? QString() : QStringLiteral("Tela: ") + Tela, Mensagem);
}

QString TextoLogErroProcesso(const QString& Tela, const QString& Processo, const QString& Mensagem)
{
    return QStringLiteral("[ERRO]Módulo: ") + Tela + QStringLiteral(" / Processo: ") + Processo +
           QStringLiteral("/ Mensagem: ") + Mensagem;
}

void MostraErroProcesso(const QString& Tela, const QString& Processo, const QString& Mensagem, bool SomenteLog)
{
    // Tested before exibe so that the log gets the short one-line form and not the long text
    // written for users.
    if (SomenteLog || mensagensAtuais().somenteLog()) {
        const QString linha = TextoLogErroProcesso(Tela, Processo, Mensagem);
        try {
            GravaLog(linha);
        } catch (const std::exception& e) {
            qWarning().noquote() << "MonLog.txt:" << e.what() << linha;
        }
        return;
    }
    mensagensAtuais().exibe({TipoMensagem::Erro, QStringLiteral("Error"), TextoErroProcesso(Tela, Processo, Mensagem), {}, false});
}

void MostraMemoMensagem(const QString& Titulo, const QString& Memo)
{
    mensagensAtuais().exibe({TipoMensagem::Memo, QStringLiteral("Alerta!"), Titulo, Memo, false});
}

QString CaminhoLog()
{
    QMutexLocker lock(&g_caminhoMutex);
    // The path is copied under the lock, which is released before GravaLog opens the file.
    return g_caminhoLog.isEmpty() ? PastaExecutavel() + "MonLog.txt" : g_caminhoLog;
}

void DefineCaminhoLog(const QString& caminho)
{
    QMutexLocker lock(&g_caminhoMutex);
    g_caminhoLog = caminho;
}

QString LinhaLog(const QDateTime& quando, const QString& Texto)
{
    return "[" + quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + "]" + Texto + "\n";
}

void GravaLog(const QString& Texto)
{
    corvane::platform::appendToFile(CaminhoLog(), LinhaLog(QDateTime::currentDateTime(), Texto).toUtf8());
}

/*
 * Builds a support request from a filled-in form and mails it, optionally with a
 * password-protected zip of the database. Envia drives it all: it checks the form and the stored
 * settings, composes the message, makes the dump and zip in a temporary folder, then sends.
 * Settings are read from m_db at each use, so a change applies to the next send. The slow steps
 * run through ExecutaForaDaThread and report by the Status and Progresso signals. Failures leave
 * their text in m_erro and return false.
 */
#include "EnvioSuporte.h"

#include "FuncoesEmail.h"
#include "FuncoesMensagem.h"
#include "SegundoPlano.h"
#include "SmtpEnvio.h"
#include "Statement.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"
#include "uDmBackup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace ConfiguracoesSuporte {
// One or more addresses separated by semicolons, split by EnderecosSuporte.
const ChaveConfiguracao ENDERECOS{"SUPORTEENDERECOS", "", false};
const ChaveConfiguracao SMTPHOST{"SUPORTESMTPHOST", "", false};
const ChaveConfiguracao SMTPPORTA{"SUPORTESMTPPORTA", "25", false};
const ChaveConfiguracao SMTPUSUARIO{"SUPORTESMTPUSUARIO", "", false};
// Read through RevelaSegredo, as is SENHAARQUIVO, so both must be stored with GravaSegredo and not
// as plain text.
const ChaveConfiguracao SMTPSENHA{"SUPORTESMTPSENHA", "", false};
const ChaveConfiguracao REMETENTE{"SUPORTEREMETENTE", "", false};
const ChaveConfiguracao SENHAARQUIVO{"SUPORTESENHAARQUIVO", "", false};
// In MB of 1024 * 1024 bytes. Zero, a negative value or text that is not a number turns the limit
// off.
const ChaveConfiguracao TAMANHOMAXIMO{"SUPORTETAMANHOMAXIMO", "10", false};
} // namespace ConfiguracoesSuporte

using namespace ConfiguracoesSuporte;

namespace {
const QString kTela = QStringLiteral("FrmEnvioBaseTellarin");
const QString kProcesso = QStringLiteral("Enviar");
} // namespace

TEnvioSuporte::TEnvioSuporte(const QString& arquivoIni, const QSqlDatabase& db, QObject* parent)
    : QObject(parent)
    , m_ini(arquivoIni)
    , m_db(db)
{
}

QString TEnvioSuporte::configuracao(const ChaveConfiguracao& chave) const
{
    return LeConfiguracaoEmail(m_db, chave).trimmed();
}

// Entries that enderecoSeguro refuses are dropped silently, so a list with only such entries
// counts as not configured in Envia.
QStringList TEnvioSuporte::EnderecosSuporte() const
{
    QStringList enderecos;
    for (const QString& e : configuracao(ENDERECOS).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (corvane::email::enderecoSeguro(e.trimmed()))
            enderecos << e.trimmed();
    }
    return enderecos;
}

// Empty when the connection is closed; the request can still go out, with nothing after "Cliente:
// " in its subject.
QString TEnvioSuporte::NomeEmpresa() const
{
    if (!m_db.isOpen())
        return {};
    return corvane::db::scalarSql(m_db, QStringLiteral("SELECT NOME FROM EMPRESA WHERE CODEMP = :CODEMP"),
                                  {{QStringLiteral("CODEMP"), gCodEmpresa}})
        .toString();
}

QString TEnvioSuporte::Assunto(const QString& empresa)
{
    return QStringLiteral("Solicitação Terravel. Cliente: ") + empresa;
}

// Plain text joined with line feeds. The form's fields go in as typed; the three long ones start
// on their own line, so their line breaks keep the layout readable.
QString TEnvioSuporte::Corpo(const QString& empresa, const ChamadoSuporte& c)
{
    const QStringList linhas{
        QStringLiteral("SISTEMA DE ENVIO DE SOLICITAÇÕES DE SUPORTE - TERRAVEL"),
        QString(58, QLatin1Char('=')),
        QStringLiteral("Cliente: ") + empresa,
        QStringLiteral("Contato: ") + c.Contato,
        QStringLiteral("Telefone(s) para retorno: ") + c.Telefones,
        QStringLiteral("E-Mail: ") + c.Email,
        QStringLiteral("MSN / Skype: ") + c.Mensageiro,
        QStringLiteral("Problema ocorrido: "),
        c.Problema,
        QString(),
        QStringLiteral("Como reproduzir o problema:"),
        c.Reproduzir,
        QString(),
        QStringLiteral("Ouros detalhes:"),
        c.Detalhes,
    };
    return linhas.join(QLatin1Char('\n'));
}

void TEnvioSuporte::GravaSegredo(const ChaveConfiguracao& chave, const QString& valor)
{
    dmConexoes->DefineConfiguracao(QString::fromUtf8(chave.Nome), dcInserir, ProtegeSegredo(valor));
}

// For failures of the process itself. It returns false so that callers can write "return
// erro(...)"; refusals the user can act on go through recusa in Envia.
bool TEnvioSuporte::erro(const QString& texto)
{
    m_erro = texto;
    MostraErroProcesso(kTela, kProcesso, texto);
    return false;
}

// The cheap checks come first, so a missing field or setting is refused before any file is made.
// True is returned only when the send reports ok.
bool TEnvioSuporte::Envia(const ChamadoSuporte& chamado)
{
    m_erro.clear();
    auto recusa = [this](const QString& texto) {
        m_erro = texto;
        Aviso(texto);
        return false;
    };
    if (chamado.Problema.trimmed().isEmpty())
        return recusa(QStringLiteral("Favor informar o problema ocorrido"));
    if (chamado.Reproduzir.trimmed().isEmpty())
        return recusa(QStringLiteral("Favor informar como reproduzir o problema"));
    // only the configured addresses, never a typed one
    const QStringList enderecos = EnderecosSuporte();
    if (enderecos.isEmpty())
        return recusa(QStringLiteral("Nenhum endereço de suporte foi configurado."));
    // Apart from surrounding spaces the match is exact, so a difference in upper and lower case is
    // refused.
    if (!enderecos.contains(chamado.Destinatario.trimmed()))
        return recusa(QStringLiteral("O endereço \"%1\" não é um endereço de suporte configurado.").arg(chamado.Destinatario));

    corvane::email::ContaSmtp conta;
    conta.host = configuracao(SMTPHOST);
    bool portaOk = false;
    conta.porta = configuracao(SMTPPORTA).toInt(&portaOk);
    conta.usuario = configuracao(SMTPUSUARIO);
    conta.senha = RevelaSegredo(configuracao(SMTPSENHA));
    // Port 465 expects TLS from the first byte; any other port, such as 587 or 25, starts in clear
    // and upgrades with STARTTLS.
    conta.seguranca = conta.porta == 465 ? corvane::email::SegurancaSmtp::Implicita
                                         : corvane::email::SegurancaSmtp::StartTls;
    AplicaConfiguracaoEnvio(conta, m_db);
    const QString remetente = configuracao(REMETENTE);
    // User and password are not required here, only host, a positive numeric port and an accepted
    // sender.
    if (conta.host.isEmpty() || !portaOk || conta.porta <= 0 || !corvane::email::enderecoSeguro(remetente))
        return recusa(QStringLiteral("A conta de envio do suporte não foi configurada."));

    const QString empresa = NomeEmpresa();
    corvane::email::MensagemSmtp m;
    m.remetente = {QStringLiteral("Terravel"), remetente};
    m.para = {{{}, chamado.Destinatario.trimmed()}};
    m.assunto = Assunto(empresa);
    m.texto = Corpo(empresa, chamado);
    m.prioridadeAlta = true;

    // each send has its own folder: two sends in one second never meet
    QTemporaryDir pasta(PastaTemp() + QStringLiteral("suporte-XXXXXX"));
    if (!pasta.isValid())
        return erro(QStringLiteral("Não foi possível criar a pasta temporária: %1").arg(pasta.errorString()));
    if (chamado.EnviaBanco) {
        // Checked before the dump, so a missing password costs no wait and no zip is made without
        // one.
        const QString senha = RevelaSegredo(configuracao(SENHAARQUIVO));
        if (senha.isEmpty())
            return recusa(QStringLiteral("A senha do arquivo da base de dados não foi configurada."));
        // At 14:07:09 on 5 March 2024 this gives Backup05032024140709, shared by the script, the
        // zip and the attachment.
        const QString nome = QStringLiteral("Backup")
                             + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyHHmmss"));
        const QString dump = QDir(pasta.path()).filePath(nome + QStringLiteral(".sql"));
        const QString arquivo = QDir(pasta.path()).filePath(nome + QStringLiteral(".zip"));
        emit Status(QStringLiteral("Gerando script"));
        // The total stays 0 until sending starts, so a receiver must not divide by it.
        emit Progresso(0, 0);
        QString falha;
        // The lambda captures locals by reference and falha is read right after, so this call must
        // not return before the work ends.
        ExecutaForaDaThread([&] {
            // Gets the ini path and not m_db, since Qt lets a connection be used only in the
            // thread that owns it; all reads of m_db stay outside the lambdas.
            TdmBackup backup(m_ini);
            if (!backup.GeraDumpSemSegredos(dump)) {
                falha = backup.UltimoErro();
                return;
            }
            emit Status(QStringLiteral("Compactando"));
            TdmBackup::GravaZip(arquivo, {{dump, nome + QStringLiteral(".sql")}}, senha, &falha);
            QFile::remove(dump);
        });
        // Covers the early return above, when a failed dump may leave a partial script; after a
        // normal run the file is already gone and this does nothing.
        QFile::remove(dump);
        if (!falha.isEmpty())
            return erro(falha);

        bool limiteOk = false;
        const double limiteMb = configuracao(TAMANHOMAXIMO).toDouble(&limiteOk);
        const qint64 tamanho = QFileInfo(arquivo).size();
        // With a limit of 10, a zip of exactly 10485760 bytes passes and one of 12582912 is
        // refused as "12.0 MB". The number needs a decimal point: "2.5" works, "2,5" does not
        // parse and so sets no limit.
        if (limiteOk && limiteMb > 0 && tamanho > qint64(limiteMb * 1024 * 1024))
            return recusa(QStringLiteral("O arquivo da base de dados tem %1 MB e passa do limite de %2 MB para envio "
                                         "por e-mail.")
                              .arg(QString::number(tamanho / (1024.0 * 1024.0), 'f', 1), configuracao(TAMANHOMAXIMO)));
        // The attachment is a path inside pasta, which must outlive the send; its destructor
        // removes the folder on every return.
        m.anexos = {{arquivo, nome + QStringLiteral(".zip"), {}}};
    }

    emit Status(QStringLiteral("Enviando e-mail"));
    corvane::email::ResultadoSmtp r;
    ExecutaForaDaThread([&] {
        corvane::email::EnvioSmtp envio;
        r = envio.envia(conta, m, [this](qint64 enviado, qint64 total) {
            emit Progresso(enviado, total);
            return true;
        });
    });
    if (!r.ok)
        return erro(QStringLiteral("Não foi possível enviar o e-mail: ") + r.erro);
    // Emitted only on success. After a failure the last Status text is that of an earlier step, so
    // callers should go by the return value.
    emit Status(QStringLiteral("Concluído"));
    return true;
}

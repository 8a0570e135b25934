/*
 * Collects mail account settings, from a dataset's current row or from TABCONFIGURACAO, and sends
 * an HTML message over SMTP with them. EnviaEmailDireto runs the whole path: CarregaConfigEmail
 * fills the global gConfigEmail, ContaDaConfig makes an SMTP account of it, the address lists are
 * parsed, and the sending is handed to ExecutaForaDaThread. Passwords pass through ProtegeSegredo
 * when stored and RevelaSegredo when read, both using the key file that ArquivoChaveSegredos
 * names.
 */
#include "FuncoesEmail.h"

#include "ConfiguracaoIni.h"
#include "Dataset.h"
#include "Field.h"
#include "FuncoesMensagem.h"
#include "Query.h"
#include "SegundoPlano.h"
#include "SecretStore.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QRegularExpression>

using corvane::email::ContaSmtp;
using corvane::email::Endereco;
using corvane::email::SegurancaSmtp;

TConfigEmail gConfigEmail;

namespace ConfiguracoesEmail {
// The second value is the default that LeConfiguracaoEmail returns when the connection is closed
// or no row is found. A row that holds an empty text counts as found and gives that empty text.
const ChaveConfiguracao NAORESPONDA_HOST{"EMAILNAORESPONDAHOST", "", false};
const ChaveConfiguracao NAORESPONDA_EMAIL{"EMAILNAORESPONDAEMAIL", "", false};
const ChaveConfiguracao NAORESPONDA_SENHA{"EMAILNAORESPONDASENHA", "", false};
const ChaveConfiguracao NAORESPONDA_PORTA{"EMAILNAORESPONDAPORTA", "587", false};
const ChaveConfiguracao TEMPOLIMITE{"EMAILTEMPOLIMITE", "60", false};
const ChaveConfiguracao ARQUIVOCA{"EMAILARQUIVOCA", "", false};
} // namespace ConfiguracoesEmail

namespace {

// While this is empty, the key file path comes from the ini file.
QString gArquivoChave;

// Without the data module this is an invalid connection, which is never open, so settings read
// through it take their defaults.
QSqlDatabase conexaoPrincipal() { return dmConexoes ? dmConexoes->MyConnection1() : QSqlDatabase(); }

} // namespace

QString LeConfiguracaoEmail(const QSqlDatabase& db, const ChaveConfiguracao& chave)
{
    if (!db.isOpen())
        return QString::fromUtf8(chave.Padrao);
    corvane::db::Query q(db);
    // Only rows with a null CONUSU count, and among several of the same name the lowest SEQ wins.
    q.setSql(QStringLiteral("SELECT CONVAL FROM TABCONFIGURACAO WHERE CONNOME = :NOME AND CONUSU IS NULL "
                            "ORDER BY SEQ LIMIT 1"));
    q.param(QStringLiteral("NOME")).setValue(QString::fromUtf8(chave.Nome));
    q.open();
    return q.isEmpty() ? QString::fromUtf8(chave.Padrao) : q.field(QStringLiteral("CONVAL")).asString();
}

TConfigEmail ConfigNaoResponda(const QSqlDatabase& db)
{
    TConfigEmail c;
    c.Host = LeConfiguracaoEmail(db, ConfiguracoesEmail::NAORESPONDA_HOST);
    c.Senha = RevelaSegredo(LeConfiguracaoEmail(db, ConfiguracoesEmail::NAORESPONDA_SENHA));
    // Text that is no number gives 0, which ContaDaConfig replaces with 587.
    c.Porta = LeConfiguracaoEmail(db, ConfiguracoesEmail::NAORESPONDA_PORTA).toInt();
    c.Usuario = LeConfiguracaoEmail(db, ConfiguracoesEmail::NAORESPONDA_EMAIL);
    // Any text but "True" makes ContaDaConfig leave the security mode at the account's own
    // default.
    c.ReqAut = QStringLiteral("False");
    c.Protocolo = 1;
    c.NomeExib = c.Usuario;
    c.Email = c.Usuario;
    return c;
}

QString RemetenteNaoResponda() { return QStringLiteral("[Corvane] Serviço de e-mail automático"); }
QString NomeExibNaoResponda() { return QStringLiteral("Serviço de mensagens Corvane"); }

QString ArquivoChaveSegredos()
{
    return gArquivoChave.isEmpty() ? ConfiguracaoIni(ArquivoIni()).arquivoChave() : gArquivoChave;
}

void DefineArquivoChaveSegredos(const QString& caminho) { gArquivoChave = caminho; }

// A value without the protection mark is returned as it is, so passwords stored as plain text
// still work. A marked one that cannot be revealed gives an empty text, not an error.
QString RevelaSegredo(const QString& guardado)
{
    if (!corvane::platform::SecretStore::isProtected(guardado))
        return guardado;
    corvane::platform::SecretStore store(ArquivoChaveSegredos());
    return store.reveal(guardado).value_or(QString());
}

QString ProtegeSegredo(const QString& valor)
{
    // An empty password stays empty and needs no key file.
    if (valor.isEmpty())
        return valor;
    corvane::platform::SecretStore store(ArquivoChaveSegredos());
    return store.protect(valor);
}

// Needs dmConexoes to exist. The value is protected before it is handed over, and
// ConfigNaoResponda reveals it again on reading.
void GravaSenhaNaoResponda(const QString& senha)
{
    dmConexoes->DefineConfiguracao(QString::fromUtf8(ConfiguracoesEmail::NAORESPONDA_SENHA.Nome), dcInserir,
                                   ProtegeSegredo(senha));
}

void CarregaConfigEmail(corvane::db::Dataset* DataSet)
{
    // Filled locally and assigned at the end, so an exception while reading a field leaves the
    // previous gConfigEmail whole.
    TConfigEmail c;
    if (!DataSet) {
        c = ConfigNaoResponda(conexaoPrincipal());
    } else {
        const auto texto = [&](const char* nome) { return DataSet->field(QString::fromLatin1(nome)).asString(); };
        c.Host = texto("HOST");
        c.Senha = RevelaSegredo(texto("SENHA_EMAIL"));
        c.Porta = DataSet->field(QStringLiteral("PORTA")).asInt();
        c.Usuario = texto("USUARIO_EMAIL");
        c.ReqAut = texto("REQUER_AUTENTICACAO");
        c.Protocolo = DataSet->field(QStringLiteral("EMAIL_PROTOCOLO")).asInt();
        c.NomeExib = texto("NOMEEXIB");
        c.Email = texto("EMAIL");
    }
    gConfigEmail = c;
}

void AplicaConfiguracaoEnvio(ContaSmtp& conta, const QSqlDatabase& db)
{
    bool ok = false;
    const int limite = LeConfiguracaoEmail(db, ConfiguracoesEmail::TEMPOLIMITE).toInt(&ok);
    // An empty, non-numeric, zero or negative setting gives 60 seconds: "abc" fails the conversion
    // and "-5" fails the range test.
    conta.tempoLimiteSegundos = ok && limite > 0 ? limite : 60;
    conta.arquivoCA = LeConfiguracaoEmail(db, ConfiguracoesEmail::ARQUIVOCA);
}

ContaSmtp ContaDaConfig(const TConfigEmail& Config, const QSqlDatabase& db)
{
    ContaSmtp conta;
    conta.host = Config.Host;
    conta.porta = Config.Porta > 0 ? Config.Porta : 587;
    conta.usuario = Config.Usuario;
    conta.senha = Config.Senha;
    // The comparison is exact, so "true" does not match. Port 465 expects TLS from the first byte;
    // other ports start plain and upgrade. The test uses the port after its default, so a
    // configured 0 becomes 587 and takes StartTls.
    if (Config.ReqAut == u"True")
        conta.seguranca = conta.porta == 465 ? SegurancaSmtp::Implicita : SegurancaSmtp::StartTls;
    AplicaConfiguracaoEnvio(conta, db);
    return conta;
}

QString TextoHtml(const QString& Texto)
{
    // Escaping comes first, or the inserted breaks would be escaped too. The two-character line
    // end goes before the single ones, or each would give two breaks.
    QString html = Texto.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

// Without an opening angle bracket the whole text is the address. Otherwise the text before it is
// the name, and the address runs to the closing bracket, or to the end when there is none.
Endereco SeparaEndereco(const QString& Texto)
{
    Endereco e;
    const int abre = Texto.indexOf(QLatin1Char('<'));
    if (abre < 0) {
        e.email = Texto.trimmed();
        return e;
    }
    e.nome = Texto.left(abre).trimmed();
    const int fecha = Texto.indexOf(QLatin1Char('>'), abre + 1);
    e.email = (fecha < 0 ? Texto.mid(abre + 1) : Texto.mid(abre + 1, fecha - abre - 1)).trimmed();
    // The length test keeps a name that is a single quote mark from being treated as a quoted one.
    if (e.nome.size() >= 2 && e.nome.startsWith(QLatin1Char('"')) && e.nome.endsWith(QLatin1Char('"')))
        e.nome = e.nome.mid(1, e.nome.size() - 2);
    return e;
}

QList<Endereco> SeparaEnderecos(const QString& Lista)
{
    QList<Endereco> enderecos;
    for (const QString& item : Lista.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only pieces with no characters; this also drops blank ones, so "a;
        // ;b," gives two addresses.
        if (!item.trimmed().isEmpty())
            enderecos << SeparaEndereco(item);
    }
    return enderecos;
}

bool EnviaEmailDireto(corvane::db::Dataset* DataSet, const QString& Para, const QString& Cc, const QString& Cco,
                      const QString& Assunto, const QString& Corpo, bool MostraMensagem, bool ConfirmaLeitura)
{
    corvane::email::ResultadoSmtp r;
    TConfigEmail config;
    try {
        CarregaConfigEmail(DataSet);
        // The copy keeps this sending independent of later changes to the global, and its Host is
        // still needed for the error text after the try block.
        config = gConfigEmail;
        corvane::email::MensagemSmtp m;
        m.remetente = {config.NomeExib, config.Email};
        m.para = SeparaEnderecos(Para);
        m.copia = SeparaEnderecos(Cc);
        m.copiaOculta = SeparaEnderecos(Cco);
        m.assunto = Assunto;
        m.html = Corpo;
        m.confirmaLeitura = ConfirmaLeitura;
        // Built before leaving this thread because it reads settings from the database, and a Qt
        // connection may be used only in the thread that created it.
        const ContaSmtp conta = ContaDaConfig(config, conexaoPrincipal());
        // The lambda holds r, conta and m by reference, so this call must not return before the
        // sending has ended.
        ExecutaForaDaThread([&] {
            corvane::email::EnvioSmtp envio;
            r = envio.envia(conta, m);
        });
    } catch (const std::exception& e) {
        // Failures in reading the settings or building the account end here too, so the caller
        // gets false instead of an exception.
        r.ok = false;
        r.erro = QString::fromUtf8(e.what());
    }
    if (r.ok) {
        if (MostraMensagem)
            Informa(QStringLiteral("Mensagem Enviada com Sucesso !"));
        return true;
    }
    const QString texto =
        r.falhaRede
            ? QStringLiteral("Ocorreu um erro na tentativa de envio do e-mail.\rVerifique se o endereço de envio está "
                             "correto ou se há conexão com a internet")
            : QStringLiteral("Não houve resposta do servidor ") + config.Host;
    // MostraMensagem governs only the success notice; the error is shown either way.
    mensagensAtuais().exibe({TipoMensagem::Erro, QStringLiteral("Erro"), texto, {}, false});
    return false;
}

/*
 * Queues e-mail in database tables and sends it over SMTP. NovoEmail writes the message row and
 * returns its key, which the recipient and attachment calls then need, so it comes first.
 * EnviarEmail picks the ids to send and hands them one by one to enviaUm, which takes a database
 * lock, reloads the message, builds the MIME parts, runs the SMTP exchange on another thread and
 * writes the outcome back. The query members are shared and reopened by several methods, so a call
 * such as CarregarEmail replaces the rows an earlier one left open. The counters and last error
 * describe the latest EnviarEmail run only.
 */
#include "uDmEnviaEmail.h"

#include "Field.h"
#include "FuncoesEmail.h"
#include "FuncoesMensagem.h"
#include "Query.h"
#include "SegundoPlano.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>

using corvane::db::Query;
using namespace corvane::email;

namespace {

// Both limits count characters and are applied before the value is written: this one to attachment
// names, the next to the stored error text.
constexpr int TamanhoNomeAnexo = 50;
constexpr int TamanhoErro = 500;

// Named locks are server-wide: the database's name keeps installations on one server apart.
const QString Trava = QStringLiteral("MD5(CONCAT(DATABASE(), '/TABEMAIL/', :IDEMAIL))");

// Inserts one row through a dataset whose post draws the key; gives the key.
qint64 insere(const QSqlDatabase& db, const QString& tabela, const QString& chave,
              const QList<QPair<QString, QVariant>>& valores)
{
    // The condition 1=2 matches no row, so the open brings only the column layout that append and
    // field need, however large the table is.
    Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(tabela));
    q.setUpdateTable(tabela);
    q.setKeyGenerator(chave, TdmConexoes::GeradorChave(tabela, chave, true));
    q.open();
    q.append();
    for (const auto& [campo, valor] : valores)
        q.field(campo).setValue(valor);
    // The key field is filled during the post, so it can be read only after this call.
    q.post();
    return q.field(chave).asLongLong();
}

} // namespace

// Backslashes become slashes first, so names from either kind of system are cut at the last
// separator: "..\docs\a.pdf" gives "a.pdf". A name ending in a separator leaves nothing and
// becomes "anexo". The test for "." and ".." comes after control characters and outer spaces are
// gone, so padding cannot hide them.
QString NomeAnexoSeguro(const QString& Nome)
{
    QString nome = Nome;
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    nome = nome.section(QLatin1Char('/'), -1);
    QString limpo;
    for (const QChar c : nome) {
        if (c.category() != QChar::Other_Control)
            limpo += c;
    }
    limpo = limpo.trimmed();
    if (limpo.isEmpty() || limpo == u"." || limpo == u"..")
        return QStringLiteral("anexo");
    return limpo;
}

// With Maximo 50, a 60-character name ending in ".pdf" keeps its first 46 characters plus the 4 of
// the extension. An extension of 25 characters or more is treated as part of the name and the cut
// is plain. Only the last dot counts, and a dot in first position does not start an extension.
QString CortaNomeArquivo(const QString& Nome, int Maximo)
{
    if (Nome.size() <= Maximo)
        return Nome;
    const int ponto = Nome.lastIndexOf(QLatin1Char('.'));
    const QString extensao = ponto > 0 ? Nome.mid(ponto) : QString();
    if (extensao.isEmpty() || extensao.size() >= Maximo / 2)
        return Nome.left(Maximo);
    return Nome.left(Maximo - extensao.size()) + extensao;
}

TdmEnviaEmail::TdmEnviaEmail(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner)
{
    if (conexao.isValid()) {
        m_db = conexao;
    } else {
        // Without a usable connection the module falls back on the global one, creating it if
        // needed. The created object is a child of this module and is also published in the global
        // pointer, so other code may use it while this module lives.
        if (!dmConexoes) {
            m_conexoesProprias = new TdmConexoes(this, false);
            dmConexoes = m_conexoesProprias;
        }
        m_db = dmConexoes->MyConnection1();
    }
    // The queries are children of this object and are freed with it; they all run on m_db, so m_db
    // must be settled before this point.
    const auto cria = [this](const char* nome, const QString& sql) {
        auto* q = new Query(m_db, this);
        q->setObjectName(QString::fromLatin1(nome));
        q->setSql(sql);
        return q;
    };
    qryEmail = cria("qryEmail", QStringLiteral("SELECT * FROM TABEMAIL &CONDICAOEMAIL ORDER BY DATA, HORA, IDEMAIL"));
    qryDestEmail = cria("qryDestEmail", QStringLiteral("SELECT * FROM TABEMAILDEST WHERE IDEMAIL = :IDEMAIL ORDER BY IDDEST"));
    qryAnexoEmail = cria("qryAnexoEmail", QStringLiteral("SELECT * FROM TABEMAILANEXO WHERE IDEMAIL = :IDEMAIL ORDER BY IDANEXO"));
    // The inner join yields no row for a user who has no entry in TABUSUEMAIL; contaDoUsuario
    // tests for that.
    qryUsuario = cria("qryUsuario",
                      QStringLiteral("SELECT A.CODUSU, A.NOMECOMPUSU, B.NOMEEXIB, B.EMAIL, B.HOST, B.USUARIO, B.SENHA, "
                                     "B.REQAUT, B.PORTA, B.ASSINATURA, B.IMAGEMASSINATURA "
                                     "FROM TABUSUARIO A INNER JOIN TABUSUEMAIL B ON A.CODUSU = B.CODUSU "
                                     "WHERE A.CODUSU = :CODUSU"));
    qryDelAnexo = cria("qryDelAnexo", QStringLiteral("UPDATE TABEMAILANEXO SET ANEXO = NULL WHERE IDEMAIL = :IDEMAIL"));
    qryClienteEmail = cria("qryClienteEmail",
                           QStringLiteral("SELECT CODCLI, NOMECLI, EMAILCOBCLI FROM TABCLIENTE WHERE CODCLI = :CODCLI"));
    qryClienteEmail->setReadOnly(true);
    qryClientesEmails = cria("qryClientesEmails", QStringLiteral("SELECT CODCLI, NOMECLI, EMAILCOBCLI FROM TABCLIENTE &CODCLI"));
    qryClientesEmails->setReadOnly(true);
}

TdmEnviaEmail::~TdmEnviaEmail()
{
    // The owned connection object is destroyed with this module's children, after this body runs.
    // The global pointer is cleared first so it does not dangle, and only if it still points to
    // the object made here.
    if (m_conexoesProprias && dmConexoes == m_conexoesProprias)
        dmConexoes = nullptr;
}

QString TdmEnviaEmail::configuracao(const ChaveConfiguracao& chave) { return LeConfiguracaoEmail(m_db, chave); }

// The sender's name and address are copied into the row as they are now. The account used for
// sending is looked up again later, by contaDoUsuario. A zero CodUsu is stored as null, which
// enviaUm reads as the no-reply account, and an empty Html is stored as null too.
int TdmEnviaEmail::NovoEmail(int CodUsu, const QString& Assunto, const QString& Corpo, const QString& Html)
{
    QString remetente = RemetenteNaoResponda();
    QString email = configuracao(ConfiguracoesEmail::NAORESPONDA_EMAIL);
    if (CodUsu != 0) {
        qryUsuario->close();
        qryUsuario->param(QStringLiteral("CODUSU")).setValue(CodUsu);
        qryUsuario->open();
        remetente = qryUsuario->field(QStringLiteral("NOMEEXIB")).asString();
        email = qryUsuario->field(QStringLiteral("EMAIL")).asString();
    }
    const QDateTime agora = QDateTime::currentDateTime();
    return int(insere(m_db, QStringLiteral("TABEMAIL"), QStringLiteral("IDEMAIL"),
                      {{"DATA", agora.date()},
                       {"HORA", agora.time()},
                       {"STATUS", QStringLiteral("P")},
                       {"REMETENTE", remetente.left(300)},
                       {"EMAIL", email.left(120)},
                       {"ASSUNTO", Assunto.left(300)},
                       {"CORPO", Corpo},
                       {"HTML_CORPO", Html.isEmpty() ? QVariant() : QVariant(Html)},
                       {"CODUSU", CodUsu != 0 ? QVariant(CodUsu) : QVariant()}}));
}

void TdmEnviaEmail::AdicionarDestinatario(int IdEmail, const QString& Nome, const QString& Endereco,
                                          const QString& Tipo, int CodCli)
{
    insere(m_db, QStringLiteral("TABEMAILDEST"), QStringLiteral("IDDEST"),
           {{"IDEMAIL", IdEmail},
            {"NOMEDEST", Nome.left(100)},
            {"EMAILDEST", Endereco.left(150)},
            {"TIPO", Tipo.left(1)},
            {"CODCLI", CodCli > 0 ? QVariant(CodCli) : QVariant()}});
}

void TdmEnviaEmail::AdicionarAnexo(int IdEmail, const QString& Anexo)
{
    QFile arquivo(Anexo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw RIZAVADOVuveduduz(QStringLiteral("Não foi possível ler o arquivo %1").arg(Anexo));
    // The whole file is read into memory and stored in the row, so the queued message no longer
    // depends on the file on disk.
    const QByteArray bytes = arquivo.readAll();
    insere(m_db, QStringLiteral("TABEMAILANEXO"), QStringLiteral("IDANEXO"),
           {{"IDEMAIL", IdEmail},
            {"NOMEANEXO", CortaNomeArquivo(QFileInfo(Anexo).fileName(), TamanhoNomeAnexo)},
            {"ANEXO", bytes}});
}

// Loads one message into the three shared queries, replacing whatever they held. An unknown id is
// not an error here: qryEmail is simply empty, and the caller has to check.
void TdmEnviaEmail::CarregarEmail(int IdEmail)
{
    qryEmail->close();
    // The :IDEMAIL parameter exists only in the macro's text, so the macro must be set before the
    // parameter.
    qryEmail->macro(QStringLiteral("CONDICAOEMAIL")).setValue(QStringLiteral(" WHERE IDEMAIL = :IDEMAIL"));
    qryEmail->param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
    qryEmail->open();
    for (Query* q : {qryDestEmail, qryAnexoEmail}) {
        q->close();
        q->param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
        q->open();
    }
}

// With CodUsu 0 both output arguments keep the values the caller gave them.
void TdmEnviaEmail::getUsuarioEmail(int CodUsu, QString& Nome, QString& Email)
{
    if (CodUsu == 0)
        return;
    qryUsuario->close();
    qryUsuario->param(QStringLiteral("CODUSU")).setValue(CodUsu);
    qryUsuario->open();
    Nome = qryUsuario->field(QStringLiteral("NOMECOMPUSU")).asString();
    Email = qryUsuario->field(QStringLiteral("EMAIL")).asString();
}

// Taking the same lock as enviaUm keeps a message from being deleted in the middle of a send. The
// status is tested inside the DELETE itself, so a message already marked as sent matches no row
// and the result is false.
bool TdmEnviaEmail::DescartarPendente(int IdEmail)
{
    if (!reivindica(IdEmail))
        return false;
    Query del(m_db);
    del.setSql(QStringLiteral("DELETE FROM TABEMAIL WHERE IDEMAIL = :IDEMAIL AND STATUS = 'P'"));
    del.param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
    const bool apagou = del.exec() > 0;
    libera(IdEmail);
    return apagou;
}

// Fills remetente as a side result. When the user has no account row, remetente is left untouched
// and conta keeps its defaults, apart from what AplicaConfiguracaoEnvio sets.
ContaSmtp TdmEnviaEmail::contaDoUsuario(int CodUsu, Endereco& remetente)
{
    if (CodUsu == 0) {
        const TConfigEmail naoResponda = ConfigNaoResponda(m_db);
        remetente = {NomeExibNaoResponda(), naoResponda.Email};
        return ContaDaConfig(naoResponda, m_db);
    }
    qryUsuario->close();
    qryUsuario->param(QStringLiteral("CODUSU")).setValue(CodUsu);
    qryUsuario->open();
    const auto texto = [this](const char* nome) { return qryUsuario->field(QString::fromLatin1(nome)).asString(); };
    ContaSmtp conta;
    if (!qryUsuario->isEmpty()) {
        conta.host = texto("HOST");
        conta.porta = qryUsuario->field(QStringLiteral("PORTA")).asInt();
        conta.usuario = texto("USUARIO");
        conta.senha = RevelaSegredo(texto("SENHA"));
        // 1: TLS required (implicit on 465, STARTTLS elsewhere); 2: implicit TLS on any port
        const int tls = qryUsuario->field(QStringLiteral("REQAUT")).asInt();
        // With REQAUT 1, port 465 gives implicit TLS and port 587 gives STARTTLS. Values other
        // than 1 and 2 leave the default of ContaSmtp in place.
        if (tls == 1)
            conta.seguranca = conta.porta == 465 ? SegurancaSmtp::Implicita : SegurancaSmtp::StartTls;
        else if (tls == 2)
            conta.seguranca = SegurancaSmtp::Implicita;
        remetente = {texto("NOMEEXIB"), texto("EMAIL")};
    }
    AplicaConfiguracaoEnvio(conta, m_db);
    return conta;
}

// GET_LOCK with a timeout of 0 answers at once: 1 when the lock was obtained, 0 when another
// connection holds it. The lock belongs to the connection, not to a transaction, so a commit does
// not release it, while losing the connection does. Hashing keeps the lock name at 32 characters,
// within MySQL's limit of 64, whatever the database is called.
bool TdmEnviaEmail::reivindica(int IdEmail)
{
    Query trava(m_db);
    trava.setSql(QStringLiteral("SELECT GET_LOCK(%1, 0) AS OBTIDA").arg(Trava));
    trava.param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
    trava.open();
    return trava.field(QStringLiteral("OBTIDA")).asInt() == 1;
}

// Must run on the connection that took the lock, since MySQL lets only the holder release it; both
// methods use m_db for that reason.
void TdmEnviaEmail::libera(int IdEmail)
{
    Query trava(m_db);
    trava.setSql(QStringLiteral("SELECT RELEASE_LOCK(%1) AS LIBERADA").arg(Trava));
    trava.param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
    trava.open();
}

// STATUS is not touched, so a pending message is picked up again by the next run over the queue.
void TdmEnviaEmail::registraFalha(int IdEmail, const QString& erro)
{
    Query up(m_db);
    up.setSql(QStringLiteral("UPDATE TABEMAIL SET MSGERRO = :MSGERRO WHERE IDEMAIL = :IDEMAIL"));
    up.param(QStringLiteral("MSGERRO")).setValue(erro.left(TamanhoErro));
    up.param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
    up.exec();
}

bool TdmEnviaEmail::EnviarEmail(int IdEmail, TTipoMime TipoMime, int CodUsu, bool ExcluiAposEnviar)
{
    // Cleared at the start of each run, so a cancel from an earlier run does not stop this one;
    // equally, a Cancelar called before EnviarEmail has no effect.
    m_cancelar = false;
    m_enviados = m_falhas = 0;
    m_falhaConexao = false;
    m_ultimoErro.clear();

    // the selection; a given id is sent whatever its status
    Query selecao(m_db);
    QString condicao;
    if (IdEmail != 0)
        condicao = QStringLiteral(" WHERE IDEMAIL = :IDEMAIL");
    else if (CodUsu == 0)
        condicao = QStringLiteral(" WHERE STATUS = 'P'");
    else
        condicao = QStringLiteral(" WHERE STATUS = 'P' AND CODUSU = :CODUSU");
    selecao.setSql(QStringLiteral("SELECT IDEMAIL FROM TABEMAIL") + condicao + QStringLiteral(" ORDER BY DATA, HORA, IDEMAIL"));
    if (IdEmail != 0)
        selecao.param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
    if (IdEmail == 0 && CodUsu != 0)
        selecao.param(QStringLiteral("CODUSU")).setValue(CodUsu);
    selecao.open();
    // The ids are copied out before any sending, because enviaUm changes or deletes the very rows
    // this selection reads. The list may therefore be stale by the time an id is reached, which is
    // why enviaUm checks again.
    QList<int> ids;
    for (selecao.first(); !selecao.eof(); selecao.next())
        ids << selecao.field(QStringLiteral("IDEMAIL")).asInt();
    if (ids.isEmpty())
        return false;

    EnvioSmtp envio;
    int numero = 0;
    for (const int id : ids) {
        ++numero;
        // Checked before each message, so after a cancel or a connection failure the remaining ids
        // are never claimed and their rows do not change.
        if (m_cancelar || m_falhaConexao)
            break;
        // The fifth argument is true only for a run over the queue; a message asked for by id is
        // sent even if it is already marked as sent.
        enviaUm(id, TipoMime, CodUsu, ExcluiAposEnviar, IdEmail == 0, envio);
        emit MensagemTratada(numero, int(ids.size()));
    }
    emit Status(QStringLiteral("Desconectado"));
    // A message skipped because another sender held it, or had already sent it, counts as neither
    // sent nor failed. The comparison with the list size makes the result false in that case too:
    // 3 selected, 2 sent and 1 skipped gives false with no failures.
    return m_falhas == 0 && !m_cancelar && m_enviados == ids.size();
}

bool TdmEnviaEmail::enviaUm(int IdEmail, TTipoMime TipoMime, int CodUsu, bool ExcluiAposEnviar, bool somentePendente,
                            EnvioSmtp& envio)
{
    if (!reivindica(IdEmail))
        return false; // another sender holds it
    // Its destructor releases the lock on every way out of the method, exceptions included. Errors
    // from the release are swallowed, because an exception leaving a destructor would end the
    // program.
    struct Liberacao {
        TdmEnviaEmail* modulo;
        int id;
        ~Liberacao()
        {
            try {
                modulo->libera(id);
            } catch (...) {
            }
        }
    } liberacao{this, IdEmail};

    // read again under the claim: another sender may have sent or deleted it meanwhile
    CarregarEmail(IdEmail);
    if (qryEmail->isEmpty() || (somentePendente && qryEmail->field(QStringLiteral("STATUS")).asString().trimmed() != u"P"))
        return false;

    // the account of the user who queued it, or the no-reply account
    const QVariant dono = qryEmail->field(QStringLiteral("CODUSU")).value();
    // CodUsu only chooses between the no-reply account and the owner's account. For a message
    // queued by user 3, a call with CodUsu 7 still sends through the account of user 3, and a
    // message without an owner goes through no-reply.
    const int conta = CodUsu == 0 || dono.isNull() ? 0 : dono.toInt();
    MensagemSmtp m;
    const ContaSmtp smtp = contaDoUsuario(conta, m.remetente);
    m.assunto = qryEmail->field(QStringLiteral("ASSUNTO")).asString();
    m.texto = qryEmail->field(QStringLiteral("CORPO")).asString();
    if (TipoMime == mmTextHTML) {
        m.html = qryEmail->field(QStringLiteral("HTML_CORPO")).asString();
        if (!m.html.isEmpty()) {
            for (const QString& imagem : fImagensCorpo)
                m.imagens << ArquivoMime{imagem, QFileInfo(imagem).fileName(), QFileInfo(imagem).fileName()};
        }
    }
    // A row whose type is not P, C or B is left out of the message.
    for (qryDestEmail->first(); !qryDestEmail->eof(); qryDestEmail->next()) {
        const Endereco e{qryDestEmail->field(QStringLiteral("NOMEDEST")).asString(),
                         qryDestEmail->field(QStringLiteral("EMAILDEST")).asString().trimmed()};
        const QString tipo = qryDestEmail->field(QStringLiteral("TIPO")).asString();
        if (tipo == u"P")
            m.para << e;
        else if (tipo == u"C")
            m.copia << e;
        else if (tipo == u"B")
            m.copiaOculta << e;
    }

    // attachments: each in a folder of its own inside this process's private folder, removed after
    QTemporaryDir pasta(PastaTemp() + QStringLiteral("email-XXXXXX"));
    QString erro;
    int n = 0;
    for (qryAnexoEmail->first(); !qryAnexoEmail->eof() && erro.isEmpty(); qryAnexoEmail->next()) {
        const QString nome = NomeAnexoSeguro(qryAnexoEmail->field(QStringLiteral("NOMEANEXO")).asString());
        // A numbered folder per attachment keeps equal names apart: two files called "a.pdf"
        // become "1/a.pdf" and "2/a.pdf", and both keep their name for the recipient.
        const QString dir = pasta.path() + QStringLiteral("/%1").arg(++n);
        QFile arquivo(dir + QLatin1Char('/') + nome);
        if (!pasta.isValid() || !QDir().mkpath(dir) || !arquivo.open(QIODevice::WriteOnly) ||
            arquivo.write(qryAnexoEmail->field(QStringLiteral("ANEXO")).value().toByteArray()) < 0) {
            erro = QStringLiteral("Não foi possível gravar o anexo %1").arg(nome);
            break;
        }
        // Closing flushes the data, so the complete file is on disk before the sender opens it.
        // The temporary folder is a local variable, which keeps the files in place until the send
        // is over.
        arquivo.close();
        m.anexos << ArquivoMime{arquivo.fileName(), nome, {}};
    }
    qryAnexoEmail->close(); // the bytes are on disk now; they are streamed from there

    ResultadoSmtp r;
    if (erro.isEmpty()) {
        emit Status(QStringLiteral("Enviando mensagem"));
        // Called during the SMTP exchange; returning false asks the sender to stop. It runs on the
        // worker thread while Cancelar is called from another, so the flag is atomic.
        const auto progresso = [this](qint64 enviado, qint64 total) {
            emit Progresso(enviado, total);
            return !m_cancelar.load();
        };
        // The lambda works on local variables by reference and r is read right after, so this call
        // must not return before the exchange has ended.
        ExecutaForaDaThread([&] { r = envio.envia(smtp, m, progresso); });
    } else {
        r.erro = erro;
    }

    if (r.ok) {
        // Marking the message and clearing its attachments are committed together. The counter
        // goes up only after the commit, so a database error is not counted as a message sent.
        corvane::db::Transaction t(m_db);
        if (ExcluiAposEnviar) {
            qryDestEmail->close();
            Query del(m_db);
            del.setSql(QStringLiteral("DELETE FROM TABEMAIL WHERE IDEMAIL = :IDEMAIL"));
            del.param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
            del.exec();
        } else {
            Query up(m_db);
            up.setSql(QStringLiteral("UPDATE TABEMAIL SET STATUS = 'E', DTENVIO = :DATA, HRENVIO = :HORA, MSGERRO = NULL "
                                     "WHERE IDEMAIL = :IDEMAIL"));
            const QDateTime agora = QDateTime::currentDateTime();
            up.param(QStringLiteral("DATA")).setValue(agora.date());
            up.param(QStringLiteral("HORA")).setValue(agora.time());
            up.param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
            up.exec();
            // Only the attachment bytes are cleared; the rows stay, so the names of the files sent
            // can still be listed.
            qryDelAnexo->param(QStringLiteral("IDEMAIL")).setValue(IdEmail);
            qryDelAnexo->exec();
        }
        t.commit();
        ++m_enviados;
        return true;
    }

    // A cancelled send and an attachment that could not be written also arrive here. Both count as
    // failures and leave their text in MSGERRO, but a cancel is not reported through
    // MostraErroProcesso.
    ++m_falhas;
    // EnviarEmail reads this flag before the next message and ends the run when it is set.
    m_falhaConexao = r.falhaConexao;
    m_ultimoErro = r.erro;
    const QString texto = QStringLiteral("ESmtpErro[") + r.erro + QStringLiteral("]");
    registraFalha(IdEmail, texto);
    if (!r.cancelado)
        MostraErroProcesso(QStringLiteral("dmEnviarEmail"), QStringLiteral("EnviarEmail"), texto, fServico);
    return false;
}

/*
 * Sends one text to a list of phone numbers through an HTTP gateway and keeps the recipient list,
 * the log and the exported phone file that go with it. Numbers are judged once, when
 * InsereClienteTelefone adds a row to memDestinatarios; later passes read the stored verdict and
 * do not check again. Sending, exporting and registering contacts all move the cursor of that same
 * table, so they cannot be interleaved. The send loop writes each outcome to the current row
 * before logging it, because the log entry is filled from that row.
 */
#include "uDmEnviaSMS.h"

#include "Field.h"
#include "FuncoesEmail.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "MemTable.h"
#include "Query.h"
#include "SegundoPlano.h"
#include "UrlTransfer.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

using corvane::db::MemTable;
using corvane::db::Query;

namespace ConfiguracoesSMS {
const ChaveConfiguracao ENDERECOGATEWAY{"SMSENDERECOGATEWAY", "", false};
const ChaveConfiguracao SITEGATEWAY{"SMSSITEGATEWAY", "", false};
// Stored as text; the send loop falls back to the same 30 when the value is not a positive whole
// number.
const ChaveConfiguracao TEMPOLIMITE{"SMSTEMPOLIMITE", "30", false};
} // namespace ConfiguracoesSMS

namespace {

// The set is built on the first call and shared by later ones. Codes absent from it, such as "20"
// or "23", make a number invalid.
const QSet<QString>& areasConhecidas()
{
    static const QSet<QString> areas = [] {
        QSet<QString> s;
        for (const char* a : {"11", "12", "13", "14", "15", "16", "17", "18", "19", "21", "22", "24", "27", "28",
                              "31", "32", "33", "34", "35", "37", "38", "41", "42", "43", "44", "45", "46", "47",
                              "48", "49", "51", "53", "54", "55", "61", "62", "63", "64", "65", "66", "67", "68",
                              "69", "71", "73", "74", "75", "77", "79", "81", "82", "83", "84", "85", "86", "87",
                              "88", "89", "91", "92", "93", "94", "95", "96", "97", "98", "99"})
            s.insert(QString::fromLatin1(a));
        return s;
    }();
    return areas;
}

// Three outcomes come from two flags: aceita, falhaGateway, or neither, which is a refusal by a
// gateway that did answer. The send loop goes on after a refusal and stops after a gateway
// failure.
struct Resposta {
    bool aceita = false;
    bool falhaGateway = false;
    QString situacao;
};

// The gateway's verdict: a 2xx reply whose JSON does not say "Success": false.
Resposta examina(const corvane::platform::TransferResult& r, const QByteArray& corpo)
{
    Resposta resposta;
    if (!r.ok) {
        // A status of 300 or more is reported by its number, as in "Falha HTTP 503"; below that
        // the status explains nothing, so the transfer's error text is used.
        resposta.falhaGateway = true;
        resposta.situacao = r.responseCode >= 300 ? QStringLiteral("Falha HTTP %1").arg(r.responseCode)
                                                   : QStringLiteral("Falha: ") + r.error;
        return resposta;
    }
    // A body that is not a JSON object gives an empty object here, so no verdict is found and the
    // 2xx status alone decides.
    const QJsonObject json = QJsonDocument::fromJson(corpo).object();
    QJsonValue sucesso, mensagem;
    for (auto it = json.begin(); it != json.end(); ++it) {
        // The keys are compared without regard to case, which a direct lookup in QJsonObject would
        // not do.
        if (it.key().compare(QLatin1String("Success"), Qt::CaseInsensitive) == 0)
            sucesso = it.value();
        else if (it.key().compare(QLatin1String("Message"), Qt::CaseInsensitive) == 0)
            mensagem = it.value();
    }
    // Only a JSON boolean false is a refusal; the text "false" or the number 0 is not a boolean
    // and does not count as one.
    if (sucesso.isBool() && !sucesso.toBool()) {
        resposta.situacao = mensagem.toString().isEmpty() ? QStringLiteral("Recusado") : mensagem.toString();
        return resposta;
    }
    resposta.aceita = true;
    resposta.situacao = QStringLiteral("Enviado");
    return resposta;
}

} // namespace

// A later finding replaces an earlier one, so a number with both a wrong area and a wrong length
// reports the length. "11987654321" passes: area 11, then nine digits.
QString isValidoTelefone(const QString& ANumero)
{
    const QString numero = ANumero.trimmed();
    if (numero.size() < 9)
        return QStringLiteral("Número de telefone inválido");
    QString critica;
    if (!areasConhecidas().contains(ANumero.left(2)))
        critica = QStringLiteral("DDD Inválido");
    const int resto = int(ANumero.mid(2).trimmed().size());
    if (resto != 9 && resto != 8)
        critica = QStringLiteral("Número do telefone incorreto");
    if (critica.isEmpty()) {
        // The digit test is still needed after the length test: in "11 987654321" the part after
        // the area is trimmed to nine characters and passes, and the inner blank is caught here.
        // Comparing with '0' and '9' also refuses the digits of other scripts.
        for (const QChar c : numero) {
            if (c < u'0' || c > u'9')
                return QStringLiteral("Número de telefone inválido");
        }
    }
    return critica;
}

QString CodificaURL(const QString& Texto)
{
    // toPercentEncoding leaves "." as it is unless told otherwise, hence the third argument.
    // "Olá." becomes "Ol%C3%A1%2E".
    return QString::fromLatin1(QUrl::toPercentEncoding(Texto, QByteArray(), "."));
}

QString NomeArquivoCsv(const QString& Escolhido)
{
    // "Lista.CSV" stays as it is, while "lista.txt" becomes "lista.txt.csv": another extension is
    // kept, not replaced.
    return Escolhido.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? Escolhido : Escolhido + ".csv";
}

TdmEnviaSMS::TdmEnviaSMS(QObject* AOwner, const QSqlDatabase& conexao)
    : QObject(AOwner)
    , m_db(conexao.isValid() ? conexao : dmConexoes->MyConnection1())
{
    // The order of these fields is a contract with InsereClienteTelefone, which fills them by
    // position. TELEFONE holds 11 characters, the longest valid number: two for the area and nine
    // after it.
    memDestinatarios = new MemTable(this);
    memDestinatarios->setObjectName(QStringLiteral("memDestinatarios"));
    memDestinatarios->addField("CODCLI", QMetaType::Int).setDisplayLabel("Código").setVisible(false);
    memDestinatarios->addField("NOMECLI", QMetaType::QString, 100).setDisplayLabel("Cliente");
    memDestinatarios->addField("TELEFONE", QMetaType::QString, 11).setDisplayLabel("Telefone");
    memDestinatarios->addField("ENVIADO", QMetaType::Bool).setDisplayLabel("Env");
    memDestinatarios->addField("CRITICA", QMetaType::QString, 40).setDisplayLabel(QStringLiteral("Crítica"));
    memDestinatarios->addField("ENVIAR", QMetaType::Bool).setVisible(false);
    memDestinatarios->addField("DTENVIO", QMetaType::QDate).setVisible(false);
    memDestinatarios->addField("HRENVIO", QMetaType::QTime).setVisible(false);
    memDestinatarios->addField("STAENVIO", QMetaType::QString, 30).setDisplayLabel(QStringLiteral("Situação"));
    memDestinatarios->open();
}

QString TdmEnviaSMS::Configuracao(const ChaveConfiguracao& chave) const { return LeConfiguracaoEmail(m_db, chave); }

void TdmEnviaSMS::InsereClienteTelefone(int CodCli, const QString& Nome, const QString& Telefone)
{
    // A refused number still gets a row, with its reason in CRITICA and ENVIAR false, so it stays
    // in the list but is neither sent nor exported.
    const QString critica = isValidoTelefone(Telefone);
    if (!critica.isEmpty())
        ++Criticas;
    // Values follow the addField order of the constructor. A valid number has 10 or 11 characters,
    // so the cut to 11 can only shorten a refused one.
    memDestinatarios->appendRecord({CodCli, Nome.left(100), Telefone.trimmed().left(11), false, critica,
                                    critica.isEmpty(), QVariant(), QVariant(), QString()});
}

TContaSMS TdmEnviaSMS::CarregaConta(int CodUsu)
{
    Query q(m_db);
    q.setSql(QStringLiteral("SELECT USUSMS, SENSMS, NUMSMS, TOKENSMS FROM TABUSUEMAIL WHERE CODUSU = :CODUSU"));
    q.param(QStringLiteral("CODUSU")).setValue(CodUsu);
    q.open();
    TContaSMS conta;
    conta.Usuario = q.field(QStringLiteral("USUSMS")).asString().trimmed();
    // Password and token are both stored protected and must be revealed before use; the password
    // is trimmed after that, the token is kept exactly as revealed.
    conta.Senha = RevelaSegredo(q.field(QStringLiteral("SENSMS")).asString()).trimmed();
    conta.Numero = q.field(QStringLiteral("NUMSMS")).asString().trimmed();
    conta.Token = RevelaSegredo(q.field(QStringLiteral("TOKENSMS")).asString());
    if (conta.Usuario.isEmpty())
        throw RIZAVADOVuveduduz(QStringLiteral("Usuário inválido!"));
    if (conta.Senha.isEmpty())
        throw RIZAVADOVuveduduz(QStringLiteral("Senha inválida!"));
    return conta;
}

// Recipient, date and time come from the current row of memDestinatarios, so the caller must have
// posted DTENVIO and HRENVIO and must not have moved the cursor.
void TdmEnviaSMS::registraLog(const QString& Mensagem, const QString& Situacao)
{
    Query log(m_db);
    // The condition is never true: the query brings the table's columns without rows, just to
    // append one.
    log.setSql(QStringLiteral("SELECT * FROM TABLOGSMS WHERE 1=2"));
    log.setUpdateTable(QStringLiteral("TABLOGSMS"));
    log.setKeyGenerator(QStringLiteral("SEQ"), TdmConexoes::GeradorChave(QStringLiteral("TABLOGSMS"), QStringLiteral("SEQ"), true));
    log.open();
    log.append();
    const auto campo = [this](const char* nome) { return memDestinatarios->field(QString::fromLatin1(nome)).value(); };
    log.field("CODUSU").setValue(gCodUsuario);
    log.field("DATA").setValue(campo("DTENVIO"));
    log.field("HORA").setValue(campo("HRENVIO"));
    // The log keeps less than the list: 50 characters of a name that may have 100 there.
    log.field("DESTINATARIO").setValue(campo("NOMECLI").toString().left(50));
    log.field("FONEDEST").setValue(campo("TELEFONE").toString().left(11));
    log.field("MENSAGEM").setValue(Mensagem.left(1000));
    log.field("STAENVIO").setValue(Situacao.left(30));
    log.post();
}

TResumoEnvioSMS TdmEnviaSMS::EnviaMensagensSMS(const TContaSMS& Conta, const QString& Mensagem, int Inicio)
{
    // Cleared at the start, so a Cancelar called before the run has no effect on it.
    m_cancelar = false;
    TResumoEnvioSMS resumo;
    const QString base = Configuracao(ConfiguracoesSMS::ENDERECOGATEWAY).trimmed();
    if (base.isEmpty()) {
        resumo.Interrompido = true;
        resumo.Erro = QStringLiteral("Endereço do gateway de SMS não configurado");
        return resumo;
    }
    bool ok = false;
    const int limite = Configuracao(ConfiguracoesSMS::TEMPOLIMITE).toInt(&ok);
    const int total = memDestinatarios->recordCount();
    for (int linha = 1; linha <= total; ++linha) {
        // Looked at between rows only: a request already under way is finished, recorded and
        // logged before the run ends.
        if (m_cancelar) {
            resumo.Cancelado = true;
            break;
        }
        memDestinatarios->setRecNo(linha);
        // Rows accepted by an earlier run are passed over, so calling again after an interruption
        // sends only what is left. With Inicio = 5 the first row considered is 6.
        const bool enviar = memDestinatarios->field("ENVIAR").asBool() && !memDestinatarios->field("ENVIADO").asBool();
        if (enviar && linha > Inicio) {
            emit Status(QStringLiteral("Enviando %1 de %2").arg(linha).arg(total));
            const QString telefone = memDestinatarios->field("TELEFONE").asString().trimmed();
            const QByteArray parametros = "sender=" + CodificaURL(Conta.Numero).toLatin1() + "&receivers=" +
                                          CodificaURL(telefone).toLatin1() + "&content=" +
                                          CodificaURL(Mensagem).toLatin1();
            // The token is a path segment placed straight after the base address, which is why
            // that address must end in a slash. The same parameters go in the query string and in
            // the body.
            const QString url = base + CodificaURL(Conta.Token) + "/sendmessage?" + QString::fromLatin1(parametros);
            corvane::platform::TransferResult r;
            QByteArray corpo;
            // The lambda fills r and corpo by reference and both are read right after, so this
            // call must not return before the request has ended. The table is not touched inside
            // it.
            ExecutaForaDaThread([&] {
                r = corvane::platform::httpPost(url, parametros, "application/x-www-form-urlencoded", &corpo,
                                                ok && limite > 0 ? limite : 30);
            });
            const Resposta resposta = examina(r, corpo);
            const QDateTime agora = QDateTime::currentDateTime();
            memDestinatarios->edit();
            memDestinatarios->field("DTENVIO").setValue(agora.date());
            memDestinatarios->field("HRENVIO").setValue(agora.time());
            memDestinatarios->field("ENVIADO").setValue(resposta.aceita);
            memDestinatarios->field("STAENVIO").setValue(resposta.situacao.left(30));
            memDestinatarios->post();
            // Comes after the post above, since the log takes date and time from the row. Refused
            // and failed requests are logged too.
            registraLog(Mensagem, resposta.situacao);
            if (resposta.aceita) {
                ++resumo.Enviados;
            } else if (resposta.falhaGateway) {
                // The failed row keeps ENVIADO false and ENVIAR true, so a later run tries it
                // again.
                resumo.Interrompido = true;
                resumo.Erro = resposta.situacao;
                // The break skips the signal at the end of the loop, so this row's progress is
                // given here.
                emit Progresso(linha, total);
                break;
            } else {
                ++resumo.Recusados;
            }
        }
        emit Progresso(linha, total);
    }
    return resumo;
}

QPair<int, int> TdmEnviaSMS::GeraListaTelefones(const QString& Arquivo)
{
    QString texto = QStringLiteral("\"TELEFONE\"\r\n");
    int validos = 0, invalidos = 0;
    const int total = memDestinatarios->recordCount();
    for (int linha = 1; linha <= total; ++linha) {
        memDestinatarios->setRecNo(linha);
        const QString telefone = memDestinatarios->field("TELEFONE").asString();
        // A row without a number or with a CRITICA counts as invalid, so the two counts add up to
        // the number of rows.
        if (!telefone.isEmpty() && memDestinatarios->field("CRITICA").asString().isEmpty()) {
            texto += "\"" + telefone + "\"\r\n";
            ++validos;
        } else {
            ++invalidos;
        }
        emit Progresso(linha, total);
    }
    texto.remove(QLatin1Char(' '));
    texto.remove(QLatin1Char('-'));
    // QSaveFile replaces the target only at commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile arquivo(Arquivo);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write((texto + "\r\n").toUtf8()) < 0 || !arquivo.commit())
        throw RIZAVADOVuveduduz(QStringLiteral("Não foi possível gravar o arquivo %1").arg(Arquivo));
    return {validos, invalidos};
}

void TdmEnviaSMS::RegistraContatosLista(const QString& Mensagem)
{
    const int total = memDestinatarios->recordCount();
    for (int linha = 1; linha <= total; ++linha) {
        memDestinatarios->setRecNo(linha);
        // The same test as in GeraListaTelefones, so the contacts match the exported numbers.
        // ENVIADO plays no part, and a customer with two valid rows gets two contacts.
        if (!memDestinatarios->field("TELEFONE").asString().isEmpty() &&
            memDestinatarios->field("CRITICA").asString().isEmpty())
            RegistraContatoHistorico(memDestinatarios->field("CODCLI").asInt(), "ENVIO DE SMS\r" + Mensagem, false,
                                     QStringLiteral("S"));
    }
}

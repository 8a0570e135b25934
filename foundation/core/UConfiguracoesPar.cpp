/*
 * Reads and writes named settings through two queries, one on the general row and one on the
 * user's row. Each public reader or writer loads both rows of one setting with carrega, takes or
 * changes a value and closes the queries with fecha. The readers share valorEfetivo, which picks
 * the row that counts, and differ only in how they convert its text. The two queries are the
 * object's only state, and dmConexoes must exist before the object is made.
 */
#include "UConfiguracoesPar.h"

#include "FuncoesQuery.h"
#include "uDMConexoes.h"
#include "Query.h"

#include <array>

using corvane::db::Query;

namespace {

// Indexed by the value of TConfigNome: tcnDEFTEXPDV is 2 and finds "DEFTEXPDV". A new enumerator
// needs its name at the same position and a larger array size.
constexpr std::array<const char*, 11> kNomes = {
    "PAINELREFT",  "PAINELSKIN",    "DEFTEXPDV",      "DEFMOVESTOQRES", "DEFMOVESTOQENT", "DEFMOVESTOQSAI",
    "ESTCRIASCPV", "ESTCRIAOCDASC", "ESTVISPRECUSTO", "ESTVINCSCPV",    "ESTVINCPROPV",
};

QSqlDatabase conexao()
{
    if (!dmConexoes)
        throw std::logic_error("dmConexoes has not been created");
    return dmConexoes->MyConnection1();
}

[[noreturn]] void naoConverte(const QString& texto, const char* tipo)
{
    throw EConvertError(QStringLiteral("'%1' não é um valor %2 válido").arg(texto, QString::fromUtf8(tipo)));
}

} // namespace

QString NomeConfiguracao(TConfigNome ANomeConf)
{
    // The cast turns a negative value into a very large one, so the single comparison refuses
    // values off both ends.
    const auto i = size_t(ANomeConf);
    if (i >= kNomes.size())
        throw std::invalid_argument("Unknown setting");
    return QString::fromLatin1(kNomes[i]);
}

TConfiguracao::TConfiguracao(QObject* AOwner)
    : QObject(AOwner),
      qryConfig(new Query(conexao(), this)),
      qryConfigUsu(new Query(conexao(), this))
{
    qryConfig->setObjectName(QStringLiteral("qryConfig"));
    qryConfig->setSql(QStringLiteral(" SELECT * FROM TABCONFIGNOVO WHERE CONFIGNOME = :CONFIGNOME "));
    qryConfig->setUpdateTable(QStringLiteral("TABCONFIGNOVO"));
    qryConfigUsu->setObjectName(QStringLiteral("qryConfigUsu"));
    qryConfigUsu->setSql(
        QStringLiteral(" SELECT * FROM TABCONFIGUSU WHERE CONFIGNOME = :CONFIGNOME AND CODUSU = :CODUSU "));
    qryConfigUsu->setUpdateTable(QStringLiteral("TABCONFIGUSU"));
}

TConfiguracao::~TConfiguracao() = default;

QString TConfiguracao::TextoBooleano(bool AValor) { return AValor ? QStringLiteral("-1") : QStringLiteral("0"); }

void TConfiguracao::carrega(TConfigNome ANomeConf, int ACodUsuario)
{
    const QString nome = NomeConfiguracao(ANomeConf);
    // Closed before the parameters change, so that open() fetches the row of the new setting and
    // not the one of an earlier call.
    qryConfig->close();
    qryConfig->param(QStringLiteral("CONFIGNOME")).setValue(nome);
    qryConfig->open();
    qryConfigUsu->close();
    qryConfigUsu->param(QStringLiteral("CONFIGNOME")).setValue(nome);
    qryConfigUsu->param(QStringLiteral("CODUSU")).setValue(ACodUsuario);
    qryConfigUsu->open();
}

void TConfiguracao::fecha()
{
    qryConfig->close();
    qryConfigUsu->close();
}

// Leaves both queries open, so the caller has to call fecha. A null in the user's row falls back
// to the general value, but a text that is empty and not null still overrides it. With neither
// value the QVariant stays invalid, which toString() turns into an empty text.
QVariant TConfiguracao::valorEfetivo(TConfigNome ANomeConf, int ACodUsuario)
{
    carrega(ANomeConf, ACodUsuario);
    QVariant valor;
    if (!qryConfigUsu->isEmpty() && !qryConfigUsu->field(QStringLiteral("CONFIGVAL")).isNull())
        valor = qryConfigUsu->field(QStringLiteral("CONFIGVAL")).asString();
    else if (!qryConfig->isEmpty() && !qryConfig->field(QStringLiteral("CONFIGVALP")).isNull())
        valor = qryConfig->field(QStringLiteral("CONFIGVALP")).asString();
    return valor;
}

QString TConfiguracao::getConfigString(TConfigNome ANomeConf, int ACodUsuario)
{
    const QString v = valorEfetivo(ANomeConf, ACodUsuario).toString();
    fecha();
    return v;
}

QVariant TConfiguracao::getConfigVariant(TConfigNome ANomeConf, int ACodUsuario)
{
    const QVariant v = valorEfetivo(ANomeConf, ACodUsuario);
    fecha();
    return v;
}

int TConfiguracao::getConfigInteger(TConfigNome ANomeConf, int ACodUsuario)
{
    const QString t = valorEfetivo(ANomeConf, ACodUsuario).toString();
    bool ok = false;
    // An empty text fails here too, so a setting that exists nowhere raises the error instead of
    // reading as 0.
    const int v = t.trimmed().toInt(&ok);
    if (!ok)
        naoConverte(t, "inteiro");
    fecha();
    return v;
}

double TConfiguracao::getConfigFloat(TConfigNome ANomeConf, int ACodUsuario)
{
    const QString t = valorEfetivo(ANomeConf, ACodUsuario).toString();
    QString s = t.trimmed();
    // The comma counts as the decimal separator only when there is no point: "1,5" becomes 1.5,
    // while "1.234,5" keeps its comma and is refused.
    if (!s.contains(u'.'))
        s.replace(u',', u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        naoConverte(t, "de ponto flutuante");
    fecha();
    return v;
}

bool TConfiguracao::getConfigBoolean(TConfigNome ANomeConf, int ACodUsuario)
{
    const QString t = valorEfetivo(ANomeConf, ACodUsuario).toString();
    const QString s = t.trimmed();
    bool v = false;
    if (s.compare(u"True", Qt::CaseInsensitive) == 0) {
        v = true;
    } else if (s.compare(u"False", Qt::CaseInsensitive) != 0) {
        // Any other text must be a number: "-1" from TextoBooleano gives true, "0" and "0,0" give
        // false, and "S" raises the error.
        QString n = s;
        if (!n.contains(u'.'))
            n.replace(u',', u'.');
        bool ok = false;
        const double x = n.toDouble(&ok);
        if (!ok)
            naoConverte(t, "booleano");
        v = x != 0;
    }
    fecha();
    return v;
}

void TConfiguracao::setValorConfiguracao(TConfigNome ANomeConf, int ACodUsuario, const QString& AValor)
{
    carrega(ANomeConf, ACodUsuario);
    if (!qryConfigUsu->isEmpty()) {
        qryConfigUsu->edit();
    } else {
        qryConfigUsu->append();
        // A new row gets the same name and user that carrega searched by, so the next read finds
        // it.
        qryConfigUsu->field(QStringLiteral("CONFIGNOME")).setValue(NomeConfiguracao(ANomeConf));
        qryConfigUsu->field(QStringLiteral("CODUSU")).setValue(ACodUsuario);
    }
    qryConfigUsu->field(QStringLiteral("CONFIGVAL")).setValue(AValor);
    qryConfigUsu->post();
    fecha();
}

void TConfiguracao::setValorConfiguracaoGeral(TConfigNome ANomeConf, const QString& AValor)
{
    // Only the general row is used below; the user code merely fills the parameter of the other
    // query.
    carrega(ANomeConf, 0);
    if (!qryConfig->isEmpty()) {
        qryConfig->edit();
    } else {
        qryConfig->append();
        qryConfig->field(QStringLiteral("CONFIGNOME")).setValue(NomeConfiguracao(ANomeConf));
    }
    qryConfig->field(QStringLiteral("CONFIGVALP")).setValue(AValor);
    qryConfig->post();
    fecha();
}

/*
 * Serves screens and data modules around their queries: field rules, the seller filter, user
 * resources, default statuses, ini values, page opening and text conversion. Rules travel from the
 * database into each field's tag through aplicaRegras, and the later emptiness checks read only
 * those tags, so the rules must be applied first. The required-flag checks are separate and see
 * only flags set again after that step, which clears them. Database access goes through modulo(),
 * and AbreUrl and AbreAjuda share one replaceable opener.
 */
#include "FuncoesQuery.h"

#include "CondicaoPesquisa.h"
#include "Statement.h"

#include "FuncoesMensagem.h"
#include "uDMConexoes.h"
#include "Dataset.h"
#include "DbError.h"
#include "Query.h"
#include "SqlText.h"
#include "IniFile.h"
#include "AbreNoSistema.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using corvane::db::Dataset;
using corvane::db::DbError;
using corvane::db::Field;
using corvane::db::Query;

namespace {

// Throws std::logic_error when a routine runs before the data module exists, instead of
// dereferencing a null pointer.
TdmConexoes& modulo()
{
    if (!dmConexoes)
        throw std::logic_error("dmConexoes has not been created");
    return *dmConexoes;
}

} // namespace

QHash<QString, RegraCampo> RegrasCampos(const QString& Tabela)
{
    QHash<QString, RegraCampo> regras;
    // The SQL upper-cases CAMPO because aplicaRegras looks names up in upper case. Columns are
    // read by position, so the select order must match RegraCampo; a null flag becomes 0 and
    // counts as false.
    for (const QVariantList& r : corvane::db::rowsSql(
             modulo().ZcTerravel(),
             QStringLiteral("SELECT UPPER(CAMPO) AS CAMPO, DESCCAMPO, OBRIGATORIO, BLOQPOST FROM TABCMPOBRIG WHERE TABELA = :TABELA"),
             {{QStringLiteral("TABELA"), Tabela}}))
        regras.insert(r[0].toString(), RegraCampo{r[1].toString(), r[2].toInt() == 1, r[3].toInt() == 1});
    return regras;
}

namespace {

// Tags follow the FISJUR value held at the moment of the call, so a change of person type needs
// the rules applied again.
void aplicaRegras(Dataset& ds, const QHash<QString, RegraCampo>& regras, bool cliente)
{
    QString pessoa;
    // A missing or null FISJUR leaves pessoa empty, which makes CPF, RG, CNPJ and IE all optional
    // below.
    if (cliente)
        if (const Field* f = ds.findField(QStringLiteral("FISJUR")))
            pessoa = f->asString().trimmed().toUpper();
    for (Field* f : ds.fields()) {
        // Cleared before the rule lookup, so fields without a rule lose the flag too.
        f->setRequired(false);
        const QString nome = f->name().toUpper();
        const auto r = regras.constFind(nome);
        if (r == regras.constEnd())
            continue;
        int tag = TagOpcional;
        // The blocking flag counts only together with the required one: obrigatorio 0 with
        // bloqueia 1 still gives tag 0.
        if (r->obrigatorio)
            tag = r->bloqueia ? TagBloqueio : TagObrigatorio;
        if (cliente) {
            // With FISJUR "F", a CNPJ rule that would give tag 2 ends as 0, while CPF keeps its
            // tag.
            if ((nome == u"CPF" || nome == u"RG") && pessoa != u"F")
                tag = TagOpcional;
            if ((nome == u"CNPJ" || nome == u"IE") && pessoa != u"J")
                tag = TagOpcional;
        }
        f->setTag(tag);
        f->setDisplayLabel(r->descricao);
    }
}

bool contaCampo(const Field& f, bool possuiEmail)
{
    const QString nome = f.name().toUpper();
    return possuiEmail || (nome != u"EMAILCOBCLI" && nome != u"EMAILALT");
}

// A dataset without POSSUIEMAIL, or with it null, counts as having no e-mail, so contaCampo leaves
// the two e-mail fields out.
bool possuiEmail(const Dataset& ds)
{
    const Field* f = ds.findField(QStringLiteral("POSSUIEMAIL"));
    return f && !f->isNull() && f->asBool();
}

// An empty function means the default opener. The local static is built on first use, whatever the
// order of static initialisation.
AbridorUrl& abridorAtual()
{
    static AbridorUrl abridor;
    return abridor;
}

} // namespace

// ---- field rules ----

void AplicaCamposObrigatorios(Dataset& DataSet, const QString& Tabela)
{
    aplicaRegras(DataSet, RegrasCampos(Tabela.toUpper()), false);
}

void AplicaCamposObrigatoriosCliente(Dataset& DataSet, const QString& Tabela)
{
    aplicaRegras(DataSet, RegrasCampos(Tabela), true);
}

bool ExisteCampoObrigatorioVazio(const Dataset& DataSet)
{
    const bool email = possuiEmail(DataSet);
    // Text is not trimmed here: a value of two blanks counts as filled, though
    // ExisteCampoBloqueioVazio would count it as empty.
    for (const Field* f : DataSet.fields())
        if (f->tag() == TagObrigatorio && contaCampo(*f, email) && (f->isNull() || f->asString().isEmpty()))
            return true;
    return false;
}

bool ExisteCampoBloqueioVazio(const Dataset& DataSet, QString& Campo)
{
    const bool email = possuiEmail(DataSet);
    bool vazio = false;
    // The loop runs to the end so that the last match wins; Campo keeps the caller's text when
    // nothing is empty.
    for (const Field* f : DataSet.fields())
        if (f->tag() == TagBloqueio && contaCampo(*f, email) && (f->isNull() || f->asString().trimmed().isEmpty())) {
            vazio = true;
            Campo = f->name();
        }
    return vazio;
}

// Only null counts as missing; an empty text passes. True means valid, the opposite sense of
// CamposRequeridosFaltando.
bool ValidaCamposRequeridos(const Dataset& DataSet)
{
    QString lista;
    for (const Field* f : DataSet.fields())
        if (f->required() && f->isNull())
            lista += f->displayLabel() + u'\r';
    if (lista.isEmpty())
        return true;
    Aviso(QStringLiteral("Os seguintes campos precisam ser preenchidos: ") + u'\r' + lista);
    return false;
}

bool CamposRequeridosFaltando(const Dataset& DataSet)
{
    QString lista;
    for (const Field* f : DataSet.fields())
        if (f->required() && (f->isNull() || f->asString().isEmpty()))
            lista += u'\r' + f->displayLabel();
    if (lista.isEmpty())
        return false;
    Aviso(QStringLiteral("Campo(s) obrigatório(s) faltando:") + lista);
    return true;
}

// ---- seller restriction, resources, statuses ----

void DefineCondicaoUsuario(Query& Query, const QString& Prefixo, bool ConsideraRecurso)
{
    static const QString nomeMacro = QStringLiteral("CONDICAOUSUARIO");
    // The prefix is joined into the SQL text, so its form is checked first: "C." or an empty
    // prefix passes, "C" without its dot throws.
    static const QRegularExpression prefixoValido(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?$"));
    if (!prefixoValido.match(Prefixo).hasMatch())
        throw std::invalid_argument(QStringLiteral("Invalid table alias: %1").arg(Prefixo).toStdString());
    // Resolved before the administrator test, so a missing or misplaced macro fails for
    // unrestricted users as well.
    const QString juncao = corvane::pesquisa::JuncaoNaMacro(Query, nomeMacro);

    corvane::db::Macro& macro = Query.macro(nomeMacro);
    // Short-circuiting spares the resource query for administrators and for callers that do not
    // pass ConsideraRecurso.
    const bool livre = gAdministrador ||
                       (ConsideraRecurso && ValorRecursoUsuario(QStringLiteral("CARREGAREGCLIENTE")) == u"S");
    if (livre) {
        macro.setActive(false);
        return;
    }
    // With prefix "C." and user 7 this ends in C.CODVENDEDOR IN (... VV.CODUSU = 7), led by the
    // joining word from JuncaoNaMacro.
    macro.setValue(juncao + Prefixo +
                   QStringLiteral("CODVENDEDOR IN (SELECT VV.CODVENDEDOR FROM V_VENDEDORES VV WHERE VV.CODUSU = ") +
                   QString::number(gCodUsuario) + u')');
    // Needed when the same query object was left with an inactive macro by an earlier call.
    macro.setActive(true);
}

QString ValorRecursoUsuario(const QString& Recurso)
{
    return corvane::db::scalarSql(modulo().MyConnection1(),
                                  QStringLiteral("SELECT VALOR FROM TABUSURECURSO WHERE CODUSU = :CODUSU AND RECURSO = :RECURSO"),
                                  {{QStringLiteral("CODUSU"), gCodUsuario}, {QStringLiteral("RECURSO"), Recurso}})
        .toString();
}

namespace {
// With several defaults for one type, the lowest ID wins. The raw QVariant is returned because
// ExisteStatusPadrao tests its validity, whereas StatusPadrao turns an invalid one into 0.
QVariant statusPadrao(const QString& tipo)
{
    return corvane::db::scalarSql(modulo().MyConnection1(),
                                  QStringLiteral("SELECT ID FROM TABSTATUS WHERE TIPSTATUS = :TIPO AND PADRAO = 'S' ORDER BY ID LIMIT 1"),
                                  {{QStringLiteral("TIPO"), tipo}});
}
} // namespace

bool ExisteStatusPadrao(const QString& Tipo) { return statusPadrao(Tipo).isValid(); }

int StatusPadrao(const QString& Tipo) { return statusPadrao(Tipo).toInt(); }

// ---- "Corvane.ini" ----

void LeValorIni(const QString& Secao, const QString& Chave, const QString& Padrao, QString& Valor, bool Grava,
                const QString& CaminhoIni)
{
    corvane::platform::IniFile ini(CaminhoIni);
    if (Grava) {
        ini.writeString(Secao, Chave, Padrao);
        // Valor is cleared only after a successful save; when this throws, it still holds the
        // caller's text.
        if (!ini.save())
            throw std::runtime_error(QStringLiteral("Could not write %1").arg(CaminhoIni).toStdString());
        Valor.clear();
        return;
    }
    // A stored empty value reads like a missing key: after writing "", a read with Padrao "10"
    // gives "10".
    const QString lido = ini.readString(Secao, Chave);
    Valor = lido.isEmpty() ? Padrao : lido;
}

// ---- export, help, opening ----

AbridorUrl DefineAbridorUrl(AbridorUrl abridor)
{
    // The old opener is moved out before the new one takes its place, so a caller can hand it back
    // later to restore it.
    AbridorUrl anterior = std::move(abridorAtual());
    abridorAtual() = std::move(abridor);
    return anterior;
}

bool AbreUrl(const QUrl& url)
{
    if (const AbridorUrl& abridor = abridorAtual())
        return abridor(url);
    return AbreNoSistema(url);
}

bool AbreAjuda(const QString& Pagina)
{
    const QString base = modulo().DefineConfiguracao(QString::fromLatin1(ConfigSiteAjuda), dcRetornar, QString());
    // A base of blanks counts as unset. The page name is appended as plain text, so no slash is
    // added between the two.
    if (base.trimmed().isEmpty())
        return false;
    return AbreUrl(QUrl(base.trimmed() + Pagina));
}

// ---- customers, cursors, converters ----

void RegistraEnvioAniversario(qint64 CodCli, const QString& Tipo, const QDate& Data)
{
    // The date is bound as ISO text, independent of the locale; an invalid QDate would give an
    // empty text.
    corvane::db::execSql(modulo().MyConnection1(),
            QStringLiteral("UPDATE TABCLIENTE SET DATANIVENV = :DATA, TPANIVENV = :TIPO WHERE CODCLI = :CODCLI"),
            {{QStringLiteral("DATA"), Data.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("TIPO"), Tipo},
             {QStringLiteral("CODCLI"), CodCli}});
}

void LocalizaCodigo(Dataset& DataSet, const QString& Campo, const QVariant& Valor)
{
    if (Valor.isNull())
        return;
    bool ok = false;
    // The number is only a gate: 0, "-3" or "abc" leave the cursor alone, and locate receives the
    // original value. Its result is dropped, so callers are not told of a miss.
    const double numero = Valor.toDouble(&ok);
    if (ok && numero > 0)
        DataSet.locate(Campo, Valor);
}

int TextoParaInteiro(const QString& Texto, int Padrao)
{
    // Tested before trimming, so a text of blanks does not give Padrao but fails the conversion
    // and throws.
    if (Texto.isEmpty())
        return Padrao;
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(Texto));
    return valor;
}

int VariantParaInteiro(const QVariant& Valor)
{
    if (Valor.isNull() || !Valor.isValid())
        return 0;
    bool ok = false;
    if (Valor.typeId() == QMetaType::QString || Valor.typeId() == QMetaType::QByteArray) {
        const QString t = Valor.toString().trimmed();
        // Whole numbers are tried first; other text goes through double and is rounded, so "12,7"
        // gives 13. A comma becomes the decimal point only when there is no point, so "1.234,5"
        // fails to convert and gives 0.
        const int i = t.toInt(&ok);
        if (ok)
            return i;
        QString d = t;
        if (!d.contains(u'.'))
            d.replace(u',', u'.');
        const double x = d.toDouble(&ok);
        // Checked before the cast, because converting an out-of-range or non-finite double to int
        // is undefined behaviour.
        if (!ok || !std::isfinite(x) || std::abs(x) > std::numeric_limits<int>::max())
            return 0;
        return int(std::nearbyint(x));
    }
    const double x = Valor.toDouble(&ok);
    if (!ok || !std::isfinite(x) || std::abs(x) > std::numeric_limits<int>::max())
        return 0;
    return int(std::nearbyint(x));
}

QString BoolParaSN(bool Valor) { return Valor ? QStringLiteral("S") : QStringLiteral("N"); }

QString ArquivoExistente(const QString& Arquivo)
{
    if (Arquivo.isEmpty())
        return {};
    const QFileInfo info(Arquivo);
    // A directory also exists, so isFile() is what makes it give an empty text.
    return info.exists() && info.isFile() ? Arquivo : QString();
}

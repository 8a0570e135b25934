#pragma once

#include <QHash>

#include "VarGlobais.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

class QUrl;

namespace corvane::db {
class Dataset;
class Query;
} // namespace corvane::db

// Routines the screens and data modules call around their queries. They read the logged user from
// VarGlobais and the connections from dmConexoes.

// A text that does not convert to the type asked for.
class EConvertError : public std::invalid_argument {
public:
    explicit EConvertError(const QString& mensagem) : std::invalid_argument(mensagem.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// ---- field rules of TABCMPOBRIG ----------------------------------------------------------------

// Tags after the rules: 0 optional, 1 required (warns), 2 required and blocking the save.
inline constexpr int TagOpcional = 0;
inline constexpr int TagObrigatorio = 1;
inline constexpr int TagBloqueio = 2;

// Switches every field's required flag off and gives the fields that have a row of the table (name
// compared in upper case) their Tag and display label. Fields without a row keep both.
void AplicaCamposObrigatorios(corvane::db::Dataset& DataSet, const QString& Tabela);
// The rules of TABCMPOBRIG for a table, by upper-case field name: the one reader of that table.
struct RegraCampo {
    QString descricao;
    bool obrigatorio = false;
    bool bloqueia = false;
};
QHash<QString, RegraCampo> RegrasCampos(const QString& Tabela);
// The same for a customer record: CPF and RG count only for a natural person (FISJUR "F"), CNPJ and
// IE only for a company ("J"); otherwise their Tag is 0. The table name is compared as given.
void AplicaCamposObrigatoriosCliente(corvane::db::Dataset& DataSet, const QString& Tabela);

// A field with Tag 1 whose text is empty or whose value is null. EMAILCOBCLI and EMAILALT count only
// when the dataset's POSSUIEMAIL is true.
bool ExisteCampoObrigatorioVazio(const corvane::db::Dataset& DataSet);
// The same for Tag 2, with texts trimmed; Campo is the last empty field in field order.
bool ExisteCampoBloqueioVazio(const corvane::db::Dataset& DataSet, QString& Campo);

// False, after a warning listing their labels, when a field flagged required is null.
bool ValidaCamposRequeridos(const corvane::db::Dataset& DataSet);
// True, after a warning listing them, when a field flagged required is null or its text is empty.
bool CamposRequeridosFaltando(const corvane::db::Dataset& DataSet);

// ---- seller restriction, resources, statuses --------------------------------------------------

// Fills the query's macro CONDICAOUSUARIO so that it keeps only the rows of the sellers linked to the
// logged user in V_VENDEDORES ([Prefixo]CODVENDEDOR, Prefixo an alias with its dot or empty). The
// macro is inactive for an administrator, and with ConsideraRecurso for a holder of
// CARREGAREGCLIENTE = "S". The condition starts with " AND " when the macro's own select already
// has a WHERE before it (the other macros expanded), else with " WHERE "; that WHERE's condition is
// kept together in parentheses before it, so an OR there cannot widen the rows. Throws
// std::invalid_argument when the query has no such macro or the macro stands where no condition can
// go, or an OR follows it (JuncaoNaMacro): such a query would otherwise run unrestricted.
void DefineCondicaoUsuario(corvane::db::Query& Query, const QString& Prefixo, bool ConsideraRecurso);

// The logged user's VALOR of a resource of TABUSURECURSO, empty when there is none.
QString ValorRecursoUsuario(const QString& Recurso);

// The default status (PADRAO "S") of a status type of TABSTATUS: whether one exists, and its ID (0
// when none).
bool ExisteStatusPadrao(const QString& Tipo);
int StatusPadrao(const QString& Tipo);

// ---- "Corvane.ini" ----------------------------------------------------------------------------

// With Grava: stores Padrao as the key's value and leaves Valor empty (throws std::runtime_error when
// the file cannot be written). Without it: Valor is the key's value, or Padrao when it is missing
// or empty.
void LeValorIni(const QString& Secao, const QString& Chave, const QString& Padrao, QString& Valor, bool Grava,
                const QString& CaminhoIni = ArquivoIni());

// ---- export, help, opening files ----------------------------------------------------------------

enum TTipoExportacao { tePlanilha = 0, teTexto = 1, teHtml = 2 };

// How files and pages are opened (the desktop's opener by default; tests record instead).
using AbridorUrl = std::function<bool(const QUrl&)>;
// Sets the opener (empty: back to the default) and gives the previous one.
AbridorUrl DefineAbridorUrl(AbridorUrl abridor);
bool AbreUrl(const QUrl& url);

// The installation setting of TABCONFIGURACAO holding the help site's base address, a web address
// ending in "/"; no default.
inline constexpr const char* ConfigSiteAjuda = "SITEAJUDA";
// Opens the help site's base address followed by the page name. False, opening nothing, when the
// base address is not set.
bool AbreAjuda(const QString& Pagina);

// ---- customers, cursors, converters -------------------------------------------------------------

// Marks the birthday greeting sent to a customer: DATANIVENV the date, TPANIVENV the kind.
void RegistraEnvioAniversario(qint64 CodCli, const QString& Tipo, const QDate& Data);

// Locates the value in the field when it is a number greater than 0; otherwise the cursor stays.
void LocalizaCodigo(corvane::db::Dataset& DataSet, const QString& Campo, const QVariant& Valor);

// The text as an integer (blanks around it allowed), Padrao when it is empty; EConvertError when it
// is not a number.
int TextoParaInteiro(const QString& Texto, int Padrao);
// The integer value; 0 when null, empty or not convertible. Never throws.
int VariantParaInteiro(const QVariant& Valor);
// "S" or "N".
QString BoolParaSN(bool Valor);
// The path when it is not empty and names an existing file, else empty.
QString ArquivoExistente(const QString& Arquivo);

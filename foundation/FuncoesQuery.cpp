/*
 * Gathers helpers that forms use around datasets: field rules, the seller restriction, status and
 * ini lookups, grid export and value conversion. Field rules are read from TABCMPOBRIG and stored
 * as tags on the fields, which the label and validation functions then read, so the rules have to
 * be applied first. The seller restriction scans the query text to decide how its condition joins.
 * An export copies the grid into a plain table, writes it in the chosen format and opens the file
 * through AbreUrl. Database access goes through executa, which turns failures into DbError.
 */
#include "foundation/FuncoesQuery.h"

#include "foundation/FuncoesMensagem.h"
#include "foundation/uDMConexoes.h"
#include "foundation/db/Dataset.h"
#include "foundation/db/DbError.h"
#include "foundation/db/Query.h"
#include "foundation/db/SqlText.h"
#include "platform/IniFile.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTableView>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <xlsxwriter.h>

using corvane::db::Dataset;
using corvane::db::DbError;
using corvane::db::Field;
using corvane::db::Query;

namespace {

// Access to the connections goes through here, so a missing module gives an exception instead of a
// null dereference.
TdmConexoes& modulo()
{
    if (!dmConexoes)
        throw std::logic_error("dmConexoes has not been created");
    return *dmConexoes;
}

// Returns a query already executed and standing before its first row, so callers must call next()
// before reading.
QSqlQuery executa(const QSqlDatabase& db, const QString& sql, const QVariantHash& valores)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw DbError::fromQuery(q);
    // Keys of valores are given without the colon, which is added here.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        throw DbError::fromQuery(q);
    return q;
}

// ---- field rules ----

struct Regra {
    QString descricao;
    int obrigatorio = 0;
    // Has an effect only when obrigatorio is 1.
    int bloqueia = 0;
};

// Keys are upper case from the SQL, matching the upper-cased field names they are compared with.
// If a field has two rows, the later one read wins.
QHash<QString, Regra> regrasDaTabela(const QString& tabela)
{
    QSqlQuery q = executa(modulo().ZcTerravel(),
                          QStringLiteral(" SELECT UPPER(CAMPO) as CAMPO, DESCCAMPO, OBRIGATORIO, BLOQPOST FROM TABCMPOBRIG "
                                         " WHERE TABELA = :TABELA "),
                          {{QStringLiteral("TABELA"), tabela}});
    QHash<QString, Regra> regras;
    while (q.next())
        regras.insert(q.value(0).toString(), Regra{q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()});
    return regras;
}

// Turns rules into tags on the dataset's fields. With cliente set, the rules for personal and
// company documents also depend on the current FISJUR value, so they need applying again when it
// changes.
void aplicaRegras(Dataset& ds, const QHash<QString, Regra>& regras, bool cliente)
{
    // Stays empty when FISJUR is absent, which makes CPF, RG, CNPJ and IE all optional.
    QString pessoa;
    if (cliente)
        if (const Field* f = ds.findField(QStringLiteral("FISJUR")))
            pessoa = f->asString().trimmed().toUpper();
    for (Field* f : ds.fields()) {
        // The required flag is cleared on every field, with or without a rule, so that the tags
        // alone carry these rules. A field without a rule keeps its tag and label.
        f->setRequired(false);
        const QString nome = f->name().toUpper();
        const auto r = regras.constFind(nome);
        if (r == regras.constEnd())
            continue;
        // obrigatorio 1 with bloqueia 0 gives TagObrigatorio, 1 with 1 gives TagBloqueio, and 0
        // with 1 stays TagOpcional.
        int tag = TagOpcional;
        if (r->obrigatorio == 1)
            tag = r->bloqueia == 1 ? TagBloqueio : TagObrigatorio;
        if (cliente) {
            // With FISJUR "J", CPF and RG drop to optional while CNPJ and IE keep the tag of their
            // rule; "F" does the reverse.
            if ((nome == u"CPF" || nome == u"RG") && pessoa != u"F")
                tag = TagOpcional;
            if ((nome == u"CNPJ" || nome == u"IE") && pessoa != u"J")
                tag = TagOpcional;
        }
        f->setTag(tag);
        f->setDisplayLabel(r->descricao);
    }
}

// The two e-mail fields are left out of the empty-field checks unless the record says it has
// e-mail.
bool contaCampo(const Field& f, bool possuiEmail)
{
    const QString nome = f.name().toUpper();
    return possuiEmail || (nome != u"EMAILCOBCLI" && nome != u"EMAILALT");
}

// A missing or null POSSUIEMAIL counts as no.
bool possuiEmail(const Dataset& ds)
{
    const Field* f = ds.findField(QStringLiteral("POSSUIEMAIL"));
    return f && !f->isNull() && f->asBool();
}

// ---- seller restriction ----

// Where the restriction's macro stands in its select: what that select had before it.
struct Escopo {
    bool from = false;
    bool where = false;
    bool fechado = false;  // GROUP BY, HAVING, ORDER BY, LIMIT or WINDOW already came
    bool marcado = false;  // the macro came in this select
};

// Takes the macro's place in the expanded text, so the scan can find the spot without confusing it
// with SQL.
const QChar kMarcador(0xFDD0); // a non-character: never part of SQL text

// A digit cannot start a word, but partePalavra lets it continue one.
bool inicioPalavra(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }
bool partePalavra(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

[[noreturn]] void semLugar(const QString& detalhe)
{
    throw std::invalid_argument(
        QStringLiteral("The query cannot take the seller restriction CONDICAOUSUARIO: %1").arg(detalhe).toStdString());
}

// The joining word for the marker of the text, read as MariaDB lexes it (quoted texts, comments and
// sub-queries in parentheses do not count).
QString juncaoCondicao(const QString& sql)
{
    // One scope per open parenthesis, the outermost text at the bottom. A WHERE inside a sub-query
    // therefore says nothing about the select around it.
    std::vector<Escopo> pilha(1);
    // Empty until a marker is met, then whether that marker's select already had a WHERE.
    std::optional<bool> comWhere;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            ++i;
            while (i < n) {
                // A backslash escapes the next character in quoted text, but not inside backticks,
                // where it is an ordinary character.
                if (sql[i] == u'\\' && c != u'`') {
                    i += 2;
                    continue;
                }
                if (sql[i] == c) {
                    // A doubled quote stands for the quote itself, so 'D''Or' is read as one text.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps over the closing quote. An unclosed text simply runs to the end.
            ++i;
        } else if (c == u'#' || (c == u'-' && i + 1 < n && sql[i + 1] == u'-' &&
                                 (i + 2 >= n || sql[i + 2].isSpace() || sql[i + 2].unicode() < 32))) {
            // Two hyphens open a comment only before a space, a control character or the end of
            // the text, so 5--1 remains arithmetic.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype fim = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
        } else if (c == u'(') {
            pilha.emplace_back();
            ++i;
        } else if (c == u')') {
            // The bottom scope is never popped, so pilha.back() stays valid even with an extra
            // closing parenthesis.
            if (pilha.size() > 1)
                pilha.pop_back();
            ++i;
        } else if (c == kMarcador) {
            Escopo& e = pilha.back();
            if (!e.from)
                semLugar(QStringLiteral("the macro is outside a FROM clause"));
            if (e.fechado)
                semLugar(QStringLiteral("the macro comes after GROUP BY, HAVING, ORDER BY or LIMIT"));
            // The macro has a single value for every place it appears in, so all of them must need
            // the same joining word.
            if (comWhere && *comWhere != e.where)
                semLugar(QStringLiteral("the macro stands in places that need different joins"));
            comWhere = e.where;
            e.marcado = true;
            ++i;
        } else if (inicioPalavra(c)) {
            const qsizetype ini = i;
            while (i < n && partePalavra(sql[i]))
                ++i;
            const QString palavra = sql.mid(ini, i - ini).toUpper();
            Escopo& e = pilha.back();
            if (palavra == u"FROM") {
                e.from = true;
            } else if (palavra == u"WHERE") {
                // The condition would have been joined with WHERE, and this later one would give
                // the select a second WHERE.
                if (e.marcado)
                    semLugar(QStringLiteral("the macro comes before its select's WHERE"));
                e.where = true;
            } else if (palavra == u"GROUP" || palavra == u"HAVING" || palavra == u"ORDER" || palavra == u"LIMIT" ||
                       palavra == u"WINDOW") {
                // A condition can no longer be added to the WHERE clause past this point.
                e.fechado = true;
            } else if (palavra == u"UNION" || palavra == u"INTERSECT" || palavra == u"EXCEPT") {
                // The next select of the union starts afresh, since the FROM and WHERE before it
                // do not apply there.
                e = Escopo{};
            }
        } else if (c.isDigit()) {
            // Takes a number together with its letters, so 0xFF or 10e5 does not leave a stray
            // word behind.
            while (i < n && partePalavra(sql[i]))
                ++i;
        } else {
            ++i;
        }
    }
    if (!comWhere)
        semLugar(QStringLiteral("the macro is missing"));
    // With the marker shown as @, "FROM P WHERE P.X = 1 @" gives " AND ", while "FROM P @ ORDER BY
    // P.X" gives " WHERE ". "FROM P WHERE P.X IN (SELECT X FROM Q @)" also gives " WHERE ",
    // because the inner select has none.
    return *comWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
}

// ---- export ----

struct Coluna {
    // Column index in the model, which differs from the position on screen once columns have been
    // moved.
    int logica;
    QString titulo;
    int largura;
};

// Goes by visual position, so the export has the column order the user sees and leaves hidden
// columns out.
std::vector<Coluna> colunasVisiveis(const QTableView* grid)
{
    std::vector<Coluna> colunas;
    const QHeaderView* h = grid->horizontalHeader();
    const QAbstractItemModel* m = grid->model();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (l < 0 || h->isSectionHidden(l))
            continue;
        colunas.push_back({l, m->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString(), h->sectionSize(l)});
    }
    return colunas;
}

// A cell with no display value but a check state is exported as "Sim" or "Não"; a partly checked
// one counts as "Não".
QString textoCelula(const QVariant& exibido, const QModelIndex& i)
{
    if (exibido.isValid())
        return exibido.toString();
    const QVariant marca = i.data(Qt::CheckStateRole);
    if (marca.isValid())
        return marca.toInt() == Qt::Checked ? QStringLiteral("Sim") : QStringLiteral("Não");
    return {};
}

bool numerico(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// valores and textos are parallel: the same row and column index in both refers to the same cell.
struct Tabela {
    std::vector<Coluna> colunas;
    std::vector<std::vector<QVariant>> valores; // display role, for the workbook's numbers
    std::vector<std::vector<QString>> textos;
};

Tabela leGrade(QTableView* grid)
{
    Tabela t;
    t.colunas = colunasVisiveis(grid);
    QAbstractItemModel* m = grid->model();
    // Models that load rows on demand are read to the end first, otherwise rowCount would cover
    // only the rows loaded so far.
    while (m->canFetchMore({}))
        m->fetchMore({});
    const int linhas = m->rowCount();
    for (int r = 0; r < linhas; ++r) {
        std::vector<QVariant> valores;
        std::vector<QString> textos;
        for (const Coluna& c : t.colunas) {
            const QModelIndex i = m->index(r, c.logica);
            const QVariant d = i.data(Qt::DisplayRole);
            valores.push_back(d);
            textos.push_back(textoCelula(d, i));
        }
        t.valores.push_back(std::move(valores));
        t.textos.push_back(std::move(textos));
    }
    return t;
}

// QSaveFile replaces the target only on commit, so a failed write leaves an existing file as it
// was.
void gravaTexto(const QString& caminho, const QString& conteudo)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo.toUtf8()) < 0 || !f.commit())
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(caminho, f.errorString()).toStdString());
}

void exportaPlanilha(const Tabela& t, const QString& caminho)
{
    QFile::remove(caminho);
    const QByteArray arquivo = QFile::encodeName(caminho);
    const QByteArray temporarios = QFile::encodeName(PastaTemp());
    lxw_workbook_options opcoes{};
    opcoes.tmpdir = const_cast<char*>(temporarios.constData());
    lxw_workbook* wb = workbook_new_opt(arquivo.constData(), &opcoes);
    if (!wb)
        throw std::runtime_error(QStringLiteral("Could not create %1").arg(caminho).toStdString());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Consulta");
    lxw_format* negrito = workbook_add_format(wb);
    format_set_bold(negrito);
    for (size_t c = 0; c < t.colunas.size(); ++c) {
        const auto col = lxw_col_t(c);
        worksheet_write_string(ws, 0, col, t.colunas[c].titulo.toUtf8().constData(), negrito);
        // The grid's width is in pixels and worksheet_set_column expects character units, so a
        // column of 140 pixels becomes 20 wide.
        if (t.colunas[c].largura > 0)
            worksheet_set_column(ws, col, col, t.colunas[c].largura / 7.0, nullptr);
    }
    for (size_t r = 0; r < t.textos.size(); ++r) {
        // Row 0 holds the titles, so the first data row goes to row 1.
        const auto row = lxw_row_t(r + 1);
        for (size_t c = 0; c < t.colunas.size(); ++c) {
            const auto col = lxw_col_t(c);
            // Numbers are written as numbers, so the sheet can calculate with them; other values
            // go in as text, and empty ones create no cell.
            if (numerico(t.valores[r][c]))
                worksheet_write_number(ws, row, col, t.valores[r][c].toDouble(), nullptr);
            else if (!t.textos[r][c].isEmpty())
                worksheet_write_string(ws, row, col, t.textos[r][c].toUtf8().constData(), nullptr);
        }
    }
    // Closing is what writes the file and frees the workbook, so write errors surface here.
    const lxw_error erro = workbook_close(wb);
    if (erro != LXW_NO_ERROR)
        throw std::runtime_error(
            QStringLiteral("Could not write %1: %2").arg(caminho, QString::fromUtf8(lxw_strerror(erro))).toStdString());
}

void exportaTexto(const Tabela& t, const QString& caminho)
{
    // Each column is as wide as its longest text, title included.
    std::vector<qsizetype> larguras;
    for (const Coluna& c : t.colunas)
        larguras.push_back(c.titulo.size());
    for (const auto& linha : t.textos)
        for (size_t c = 0; c < linha.size(); ++c)
            larguras[c] = std::max(larguras[c], linha[c].size());
    // Builds the title line and the data lines alike. Columns but the last are padded to their
    // width plus one space: with a width of 5, "Ana" takes 6 characters.
    auto linha = [&](const auto& celula) {
        QString s;
        for (size_t c = 0; c < t.colunas.size(); ++c)
            s += c + 1 < t.colunas.size() ? celula(c).leftJustified(larguras[c] + 1) : celula(c);
        // Padding left over from empty cells at the end of a line is removed.
        while (s.endsWith(u' '))
            s.chop(1);
        return s + u'\n';
    };
    QString conteudo = linha([&](size_t c) { return t.colunas[c].titulo; });
    for (const auto& l : t.textos)
        conteudo += linha([&](size_t c) { return l[c]; });
    gravaTexto(caminho, conteudo);
}

void exportaHtml(const Tabela& t, const QString& caminho)
{
    QString s = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                               "<title>ConsultaExportada</title>\n</head>\n<body>\n<table border=\"1\">\n<thead>\n<tr>");
    for (const Coluna& c : t.colunas)
        s += QStringLiteral("<th>") + c.titulo.toHtmlEscaped() + QStringLiteral("</th>");
    s += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const auto& l : t.textos) {
        s += QStringLiteral("<tr>");
        // Cell text is escaped, so characters such as < and & show as typed instead of being read
        // as markup.
        for (const QString& celula : l)
            s += QStringLiteral("<td>") + celula.toHtmlEscaped() + QStringLiteral("</td>");
        s += QStringLiteral("</tr>\n");
    }
    s += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    gravaTexto(caminho, s);
}

// The single opener shared by DefineAbridorUrl and AbreUrl; it starts empty.
AbridorUrl& abridorAtual()
{
    static AbridorUrl abridor;
    return abridor;
}

} // namespace

// ---- field rules ----

void AplicaCamposObrigatorios(Dataset& DataSet, const QString& Tabela)
{
    // The table name is upper-cased here, whereas AplicaCamposObrigatoriosCliente passes it on as
    // given.
    aplicaRegras(DataSet, regrasDaTabela(Tabela.toUpper()), false);
}

void AplicaCamposObrigatoriosCliente(Dataset& DataSet, const QString& Tabela)
{
    aplicaRegras(DataSet, regrasDaTabela(Tabela), true);
}

void DestacaRotuloObrigatorio(const Dataset& DataSet, const QString& Campo, QLabel* Rotulo)
{
    if (!Rotulo)
        return;
    const Field* f = DataSet.findField(Campo);
    // Both tags give a red label. An optional or unknown field gives black, which also undoes an
    // earlier highlight.
    const bool obrigatorio = f && (f->tag() == TagObrigatorio || f->tag() == TagBloqueio);
    QPalette p = Rotulo->palette();
    p.setColor(QPalette::WindowText, obrigatorio ? QColor(255, 0, 0) : QColor(0, 0, 0));
    Rotulo->setPalette(p);
}

void DestacaRotulosObrigatorios(const Dataset& DataSet, QWidget* Form)
{
    if (!Form)
        return;
    for (QLabel* rotulo : Form->findChildren<QLabel*>()) {
        // Only labels that have a buddy are considered, since the buddy is the editor that leads
        // to the field.
        const QWidget* editor = rotulo->buddy();
        if (!editor)
            continue;
        // The property takes precedence, and the editor's object name serves when it is empty.
        QString campo = editor->property(PropriedadeCampo).toString();
        if (campo.isEmpty())
            campo = editor->objectName();
        // Without this test, labels of editors that belong to no field of the dataset would be
        // painted black.
        if (!campo.isEmpty() && DataSet.findField(campo))
            DestacaRotuloObrigatorio(DataSet, campo, rotulo);
    }
}

bool ExisteCampoObrigatorioVazio(const Dataset& DataSet)
{
    // Read once before the loop, as the answer is the same for all fields of the record.
    const bool email = possuiEmail(DataSet);
    for (const Field* f : DataSet.fields())
        if (f->tag() == TagObrigatorio && contaCampo(*f, email) && (f->isNull() || f->asString().isEmpty()))
            return true;
    return false;
}

// Text made only of blanks counts as empty. Campo receives the name of the last empty field in
// field order and is left untouched when the result is false.
bool ExisteCampoBloqueioVazio(const Dataset& DataSet, QString& Campo)
{
    const bool email = possuiEmail(DataSet);
    bool vazio = false;
    for (const Field* f : DataSet.fields())
        if (f->tag() == TagBloqueio && contaCampo(*f, email) && (f->isNull() || f->asString().trimmed().isEmpty())) {
            vazio = true;
            Campo = f->name();
        }
    return vazio;
}

// Looks at the required flag, not the tags, and counts only null as missing. True means that
// nothing is missing.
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

// The result runs opposite to ValidaCamposRequeridos: true means something is missing. Empty
// strings count as well as nulls.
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
    // The prefix goes straight into the SQL, so it must be empty or one identifier with its dot:
    // "P." passes, "P" and "A.P." do not.
    static const QRegularExpression prefixoValido(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?$"));
    if (!prefixoValido.match(Prefixo).hasMatch())
        throw std::invalid_argument(QStringLiteral("Invalid table alias: %1").arg(Prefixo).toStdString());
    if (!Query.macros().contains(nomeMacro))
        semLugar(QStringLiteral("the macro is missing"));

    // The other macros are expanded first because one of them may bring the WHERE that decides the
    // joining word.
    const QString texto = corvane::db::SqlText::expandMacros(Query.sql(), [&Query](const QString& nome) {
        if (nome.compare(nomeMacro, Qt::CaseInsensitive) == 0)
            return QString(kMarcador);
        const corvane::db::Macro* m = Query.macros().find(nome);
        return m ? m->expansion() : QString();
    });
    // Worked out before the exemption is looked at, so a badly placed macro throws for
    // administrators too.
    const QString juncao = juncaoCondicao(texto);

    corvane::db::Macro& macro = Query.macro(nomeMacro);
    const bool livre = gAdministrador ||
                       (ConsideraRecurso && ValorRecursoUsuario(QStringLiteral("CARREGAREGCLIENTE")) == u"S");
    if (livre) {
        macro.setActive(false);
        return;
    }
    // With prefix "P.", user 7 and an existing WHERE, the value starts with " AND P.CODVENDEDOR IN
    // (" and its sub-query ends in "VV.CODUSU = 7)".
    macro.setValue(juncao + Prefixo +
                   QStringLiteral("CODVENDEDOR IN (SELECT VV.CODVENDEDOR FROM V_VENDEDORES VV WHERE VV.CODUSU = ") +
                   QString::number(gCodUsuario) + u')');
    macro.setActive(true);
}

// No row and a null value both give an empty string.
QString ValorRecursoUsuario(const QString& Recurso)
{
    QSqlQuery q = executa(modulo().MyConnection1(),
                          QStringLiteral("SELECT VALOR FROM TABUSURECURSO WHERE CODUSU = :CODUSU AND RECURSO = :RECURSO"),
                          {{QStringLiteral("CODUSU"), gCodUsuario}, {QStringLiteral("RECURSO"), Recurso}});
    return q.next() ? q.value(0).toString() : QString();
}

namespace {
// Ordered by ID, so StatusPadrao takes the lowest when a type has several defaults.
QSqlQuery statusPadrao(const QString& tipo)
{
    return executa(modulo().MyConnection1(),
                   QStringLiteral("SELECT ID FROM TABSTATUS WHERE TIPSTATUS = :TIPO AND PADRAO = 'S' ORDER BY ID"),
                   {{QStringLiteral("TIPO"), tipo}});
}
} // namespace

bool ExisteStatusPadrao(const QString& Tipo) { return statusPadrao(Tipo).next(); }

// Gives 0 when the type has no default; ExisteStatusPadrao tells whether there is one.
int StatusPadrao(const QString& Tipo)
{
    QSqlQuery q = statusPadrao(Tipo);
    return q.next() ? q.value(0).toInt() : 0;
}

// ---- "Corvane.ini" ----

void LeValorIni(const QString& Secao, const QString& Chave, const QString& Padrao, QString& Valor, bool Grava,
                const QString& CaminhoIni)
{
    corvane::platform::IniFile ini(CaminhoIni);
    // When writing, Padrao is the value to store and Valor comes back empty.
    if (Grava) {
        ini.writeString(Secao, Chave, Padrao);
        if (!ini.save())
            throw std::runtime_error(QStringLiteral("Could not write %1").arg(CaminhoIni).toStdString());
        Valor.clear();
        return;
    }
    const QString lido = ini.readString(Secao, Chave);
    // A key that is present but empty is treated like a missing one and yields Padrao.
    Valor = lido.isEmpty() ? Padrao : lido;
}

// ---- export, help, opening ----

QString ExportaConsulta(QTableView* Grid, int Tipo)
{
    if (!Grid || !Grid->model())
        return {};
    // Indexed by Tipo, so the order must match the te constants; the range test below has to come
    // before the lookup.
    static const char* const extensoes[] = {".xlsx", ".txt", ".html"};
    if (Tipo < tePlanilha || Tipo > teHtml)
        return {};
    // The name is fixed, so an export overwrites the previous one of the same format.
    const QString caminho = PastaTemp() + QStringLiteral("ConsultaExportada") + QLatin1String(extensoes[Tipo]);
    const Tabela t = leGrade(Grid);
    switch (Tipo) {
    case tePlanilha:
        exportaPlanilha(t, caminho);
        break;
    case teTexto:
        exportaTexto(t, caminho);
        break;
    default:
        exportaHtml(t, caminho);
        break;
    }
    // The path is returned whether or not the file could be opened.
    AbreUrl(QUrl::fromLocalFile(caminho));
    return caminho;
}

// Hands back the previous opener so that the caller can restore it. An empty one makes AbreUrl use
// the desktop's default again.
AbridorUrl DefineAbridorUrl(AbridorUrl abridor)
{
    AbridorUrl anterior = std::move(abridorAtual());
    abridorAtual() = std::move(abridor);
    return anterior;
}

bool AbreUrl(const QUrl& url)
{
    if (const AbridorUrl& abridor = abridorAtual())
        return abridor(url);
    return QDesktopServices::openUrl(url);
}

bool AbreAjuda(const QString& Pagina)
{
    const QString base = modulo().DefineConfiguracao(QString::fromLatin1(ConfigSiteAjuda), dcRetornar, QString());
    if (base.trimmed().isEmpty())
        return false;
    // The page is appended exactly as given, so any slash between the two must come from the
    // setting or from Pagina.
    return AbreUrl(QUrl(base.trimmed() + Pagina));
}

// ---- customers, cursors, converters ----

void RegistraEnvioAniversario(qint64 CodCli, const QString& Tipo, const QDate& Data)
{
    executa(modulo().MyConnection1(),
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
    const double numero = Valor.toDouble(&ok);
    // Null, non-numeric, zero and negative codes leave the cursor where it is.
    if (ok && numero > 0)
        DataSet.locate(Campo, Valor);
}

int TextoParaInteiro(const QString& Texto, int Padrao)
{
    // Only a truly empty text gives Padrao; one made of spaces goes on to the conversion and
    // throws.
    if (Texto.isEmpty())
        return Padrao;
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(Texto));
    return valor;
}

// Never throws: whatever cannot be read as an int, or does not fit in one, becomes 0.
int VariantParaInteiro(const QVariant& Valor)
{
    if (Valor.isNull() || !Valor.isValid())
        return 0;
    bool ok = false;
    if (Valor.typeId() == QMetaType::QString || Valor.typeId() == QMetaType::QByteArray) {
        const QString t = Valor.toString().trimmed();
        const int i = t.toInt(&ok);
        if (ok)
            return i;
        QString d = t;
        // A comma is taken as the decimal sign only when there is no point: "3,7" becomes 3.7 and
        // rounds to 4, while "1.234,5" keeps its comma, fails to convert and gives 0.
        if (!d.contains(u'.'))
            d.replace(u',', u'.');
        const double x = d.toDouble(&ok);
        if (!ok || !std::isfinite(x) || std::abs(x) > std::numeric_limits<int>::max())
            return 0;
        return int(std::nearbyint(x));
    }
    const double x = Valor.toDouble(&ok);
    // The range is tested before the cast, because converting an out-of-range double to int is
    // undefined.
    if (!ok || !std::isfinite(x) || std::abs(x) > std::numeric_limits<int>::max())
        return 0;
    return int(std::nearbyint(x));
}

QString BoolParaSN(bool Valor) { return Valor ? QStringLiteral("S") : QStringLiteral("N"); }

// Gives the path back only for an existing regular file; a folder yields an empty string.
QString ArquivoExistente(const QString& Arquivo)
{
    if (Arquivo.isEmpty())
        return {};
    const QFileInfo info(Arquivo);
    return info.exists() && info.isFile() ? Arquivo : QString();
}

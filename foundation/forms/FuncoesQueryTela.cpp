/*
 * Paints the labels of required fields and exports a grid to a workbook, a text or an HTML table.
 * An export first reads the whole grid into a Tabela, so the writers work on the same rows and do
 * not touch the model. A column's position in Tabela::colunas is also its position in each row,
 * both in the raw values and in the texts. The label routines share one painter and differ in how
 * the field is found and in who decides that it is required. A failed write leaves as
 * std::runtime_error, before the file would be opened.
 */
#include "FuncoesQueryTela.h"

#include "Dataset.h"
#include "VarGlobais.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSaveFile>
#include <QTableView>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <limits>
#include <vector>

#include <xlsxwriter.h>

using corvane::db::Dataset;
using corvane::db::Field;

namespace {

// ---- export ----

struct Coluna {
    // Model column, which stays the same when the column is dragged elsewhere.
    int logica;
    QString titulo;
    // In pixels; the workbook writer turns it into a width in characters.
    int largura;
};

// Walks the header by visual position and maps each to its model column: columns A, B, C dragged
// into the order C, A, B come out with the logical indexes 2, 0, 1.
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

// A cell without a display value may still hold a check box, which becomes Sim or Não; a partly
// checked one counts as Não. With neither, the text is empty.
QString textoCelula(const QVariant& exibido, const QModelIndex& i)
{
    if (exibido.isValid())
        return exibido.toString();
    const QVariant marca = i.data(Qt::CheckStateRole);
    if (marca.isValid())
        return marca.toInt() == Qt::Checked ? QStringLiteral("Sim") : QStringLiteral("Não");
    return {};
}

// Goes by the type of the value: a number that the model already gives as formatted text is a
// string here and reaches the workbook as text.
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

// valores[r][c] and textos[r][c] are the same cell, under colunas[c].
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
    // A model may load its rows in portions and rowCount counts the loaded ones, so the rest is
    // fetched before the count is taken.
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

// QSaveFile writes to a temporary file and puts it in place at commit, so a failure in any of the
// three steps keeps the previous file.
void gravaTexto(const QString& caminho, const QString& conteudo)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo.toUtf8()) < 0 || !f.commit())
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(caminho, f.errorString()).toStdString());
}

void exportaPlanilha(const Tabela& t, const QString& caminho)
{
    // Unlike in gravaTexto, the previous export is removed up front and is not kept when a later
    // step fails.
    QFile::remove(caminho);
    // The library takes plain char pointers, so the encoded paths are held in named arrays that
    // outlive the call reading them.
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
        // Screen pixels become sheet characters at 7 pixels each: 140 pixels give a width of 20.
        if (t.colunas[c].largura > 0)
            worksheet_set_column(ws, col, col, t.colunas[c].largura / 7.0, nullptr);
    }
    for (size_t r = 0; r < t.textos.size(); ++r) {
        // Row 0 holds the captions, so grid row 0 lands in sheet row 1.
        const auto row = lxw_row_t(r + 1);
        for (size_t c = 0; c < t.colunas.size(); ++c) {
            const auto col = lxw_col_t(c);
            if (numerico(t.valores[r][c]))
                worksheet_write_number(ws, row, col, t.valores[r][c].toDouble(), nullptr);
            else if (!t.textos[r][c].isEmpty())
                worksheet_write_string(ws, row, col, t.textos[r][c].toUtf8().constData(), nullptr);
        }
    }
    // Closing writes the file and also frees the workbook, on failure too; wb and ws must not be
    // used after it.
    const lxw_error erro = workbook_close(wb);
    if (erro != LXW_NO_ERROR)
        throw std::runtime_error(
            QStringLiteral("Could not write %1: %2").arg(caminho, QString::fromUtf8(lxw_strerror(erro))).toStdString());
}

// A first pass finds the longest text of each column, caption included, and a second pads to it.
// With a caption of 4 characters and a longest cell of 9, the column takes 10, the extra blank
// being the gap.
void exportaTexto(const Tabela& t, const QString& caminho)
{
    std::vector<qsizetype> larguras;
    for (const Coluna& c : t.colunas)
        larguras.push_back(c.titulo.size());
    for (const auto& linha : t.textos)
        for (size_t c = 0; c < linha.size(); ++c)
            larguras[c] = std::max(larguras[c], linha[c].size());
    auto linha = [&](const auto& celula) {
        QString s;
        for (size_t c = 0; c < t.colunas.size(); ++c)
            s += c + 1 < t.colunas.size() ? celula(c).leftJustified(larguras[c] + 1) : celula(c);
        // Empty cells at the end of a row would leave a tail of padding, so it is cut.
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
        for (const QString& celula : l)
            s += QStringLiteral("<td>") + celula.toHtmlEscaped() + QStringLiteral("</td>");
        s += QStringLiteral("</tr>\n");
    }
    s += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    gravaTexto(caminho, s);
}

} // namespace

void PintaRotulo(QLabel* Rotulo, bool Obrigatorio)
{
    QPalette p = Rotulo->palette();
    p.setColor(QPalette::WindowText, Obrigatorio ? QColor(255, 0, 0) : QColor(0, 0, 0));
    Rotulo->setPalette(p);
}

void DestacaRotulosDosCampos(const Dataset& DataSet, QWidget* Area,
                             const std::function<bool(const corvane::db::Field&)>& Obrigatorio)
{
    if (!Area)
        return;
    for (QLabel* rotulo : Area->findChildren<QLabel*>()) {
        const QWidget* editor = rotulo->buddy();
        if (!editor)
            continue;
        QString campo = editor->property(PropriedadeCampo).toString();
        if (campo.isEmpty())
            campo = editor->objectName();
        // A label whose buddy names no field of the dataset keeps its colour, and Obrigatorio is
        // not asked.
        if (const Field* f = campo.isEmpty() ? nullptr : DataSet.findField(campo))
            PintaRotulo(rotulo, Obrigatorio(*f));
    }
}

void DestacaRotuloObrigatorio(const Dataset& DataSet, const QString& Campo, QLabel* Rotulo)
{
    if (!Rotulo)
        return;
    const Field* f = DataSet.findField(Campo);
    PintaRotulo(Rotulo, f && (f->tag() == TagObrigatorio || f->tag() == TagBloqueio));
}

void DestacaRotulosObrigatorios(const Dataset& DataSet, QWidget* Form)
{
    DestacaRotulosDosCampos(DataSet, Form, [](const Field& f) {
        return f.tag() == TagObrigatorio || f.tag() == TagBloqueio;
    });
}

QString ExportaConsulta(QTableView* Grid, int Tipo)
{
    if (!Grid || !Grid->model())
        return {};
    static const char* const extensoes[] = {".xlsx", ".txt", ".html"};
    // Keeps the index into extensoes in range, and leaves teHtml as the one kind that reaches the
    // default branch below.
    if (Tipo < tePlanilha || Tipo > teHtml)
        return {};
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
    AbreUrl(QUrl::fromLocalFile(caminho));
    return caminho;
}


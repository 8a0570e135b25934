/*
 * Gives the registers their common life cycle: delayed creation, key generation, checks before a
 * post, search setup, field declaration and window size. Descendants set table, key and dataset,
 * then the first show or LocalizarEditarRegistro runs FormCreate through garanteCriacao. A post on
 * the main dataset passes through AntesGravarPrincipal, which can stop it with Abort, and ends in
 * AposGravarPrincipal, which refreshes the data. One rule, CampoObrigatorio, decides both which
 * labels are highlighted and which empty fields block a post.
 */
#include "fFormGenericoFixo.h"

#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "FuncoesQueryTela.h"
#include "Abort.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "Statement.h"
#include "uDMConexoes.h"

#include "SqlText.h"
#include "fFramePesquisaDataSet.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTableView>

using namespace corvane;
using namespace corvane::db;

// ---- the base form ----------------------------------------------------------------------------------

TfrmFormGenericoFixo::TfrmFormGenericoFixo(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmFormGenericoFixo"));
    setWindowTitle(QStringLiteral("Tela tamanho fixo posição centro"));
    // Replaces the whole set of window flags, so the minimise and maximise buttons are not
    // requested for this fixed-size window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

TfrmFormGenericoFixo::~TfrmFormGenericoFixo() = default;

// An event that already has a handler keeps it and a warning is shown; the form's own check or
// refresh is then not linked to that event.
void TfrmFormGenericoFixo::setDataSetPrincipal(Query* dataset)
{
    fDataSetPrincipal = dataset;
    if (!dataset)
        return;
    DeclaraChave(dataset, fTabelaPrincipal, fCampoChave, fChaveOffline);
    if (!fTabelaPrincipal.isEmpty())
        dataset->setUpdateTable(fTabelaPrincipal);
    if (dataset->beforePost.isAssigned())
        Aviso(QStringLiteral("O evento onBeforePost foi sobrescrito de maneira incorreta"));
    else
        dataset->beforePost += [this](Dataset&) { AntesGravarPrincipal(); };
    if (dataset->afterPost.isAssigned())
        Aviso(QStringLiteral("O evento AfterPost foi sobrescrito de maneira incorreta"));
    else
        dataset->afterPost += [this](Dataset&) { AposGravarPrincipal(); };
}

void TfrmFormGenericoFixo::garanteCriacao()
{
    if (fCriado)
        return;
    // Set before the call, so a FormCreate that reaches this method again does not start a second
    // creation. Running outside the constructor lets the virtual call reach the descendant's
    // override and see the properties set since construction.
    fCriado = true;
    FormCreate();
}

void TfrmFormGenericoFixo::FormCreate() {}

void TfrmFormGenericoFixo::showEvent(QShowEvent* event)
{
    // Creation precedes the sizing because grid columns and labels decide how wide the window
    // becomes. The sizing is done on the first show only.
    garanteCriacao();
    if (!fAjustada) {
        fAjustada = true;
        AjustaJanela(this);
    }
    QDialog::showEvent(event);
}

void TfrmFormGenericoFixo::LocalizarEditarRegistro(const QVariant& ValorChave)
{
    garanteCriacao();
    Query* ds = DataSetPrincipal();
    if (!ds)
        return;
    if (!ds->active())
        ds->open();
    // Edit mode is entered only when the key is found, so a failed search does not put some other
    // row into edit.
    if (ds->locate(CampoChave(), ValorChave))
        ds->edit();
}

// Hook for descendants; returning false makes AntesGravarPrincipal abort the post without a
// message from here.
bool TfrmFormGenericoFixo::isValidoDataSetPrincipal() { return true; }

const QSet<QString>& TfrmFormGenericoFixo::regrasObrigatorias(const QString& tabela) const
{
    // The upper-case name is the cache key, so differently cased names share one entry. Rules are
    // read once per table and form, and an empty table name caches an empty set.
    const QString chave = tabela.toUpper();
    auto it = fRegras.find(chave);
    if (it != fRegras.end())
        return *it;
    QSet<QString> campos;
    if (!chave.isEmpty()) {
        const QHash<QString, RegraCampo> regras = RegrasCampos(chave);
        for (auto r = regras.begin(); r != regras.end(); ++r)
            if (r->obrigatorio)
                campos.insert(r.key());
    }
    return *fRegras.insert(chave, campos);
}

bool TfrmFormGenericoFixo::CampoObrigatorio(const Field& campo, const QString& tabela) const
{
    // The field's own flag wins. Otherwise only fields tagged TagObrigatorio or TagBloqueio
    // consult the table's rules, so other fields cause no rule lookup.
    if (campo.required())
        return true;
    if (campo.tag() != TagObrigatorio && campo.tag() != TagBloqueio)
        return false;
    return regrasObrigatorias(tabela).contains(campo.name().toUpper());
}

void TfrmFormGenericoFixo::DestacaRotulos(const Dataset& dataset, const QString& tabela, QWidget* area)
{
    DestacaRotulosDosCampos(dataset, area, [&](const Field& f) { return CampoObrigatorio(f, tabela); });
}

void TfrmFormGenericoFixo::VerificaObrigatorios(Dataset& dataset, const QString& tabela)
{
    // The list starts with its heading, so a size above 1 means at least one field is missing. All
    // missing fields are reported in a single message.
    QStringList linhas{QStringLiteral("Campos obrigatórios não preenchidos:")};
    // Text of blanks only counts as empty, while a numeric 0 has the text "0" and counts as
    // filled.
    for (const Field* f : dataset.fields())
        if (CampoObrigatorio(*f, tabela) && (f->isNull() || f->asString().trimmed().isEmpty()))
            linhas << f->displayLabel();
    if (linhas.size() > 1) {
        Aviso(linhas.join(QLatin1Char('\n')));
        throw Abort();
    }
}

void TfrmFormGenericoFixo::DeclaraChave(Query* dataset, const QString& tabela, const QString& campo, bool offline)
{
    if (!dataset)
        return;
    // An incomplete pair of table and field clears the generator, so none stays behind for a
    // former table. The setters call this after each change, also for the detail dataset.
    if (tabela.isEmpty() || campo.isEmpty())
        dataset->setKeyGenerator({}, {});
    else
        dataset->setKeyGenerator(campo, TdmConexoes::GeradorChave(tabela, campo, offline));
}

void TfrmFormGenericoFixo::setCampoChave(const QString& campo)
{
    fCampoChave = campo;
    DeclaraChave(fDataSetPrincipal, fTabelaPrincipal, fCampoChave, fChaveOffline);
}

void TfrmFormGenericoFixo::setTabelaPrincipal(const QString& tabela)
{
    fTabelaPrincipal = tabela;
    // An empty name leaves the dataset's update table as it was, though the key generator below is
    // cleared.
    if (fDataSetPrincipal && !tabela.isEmpty())
        fDataSetPrincipal->setUpdateTable(tabela);
    DeclaraChave(fDataSetPrincipal, fTabelaPrincipal, fCampoChave, fChaveOffline);
}

void TfrmFormGenericoFixo::setChaveOffline(bool on)
{
    fChaveOffline = on;
    DeclaraChave(fDataSetPrincipal, fTabelaPrincipal, fCampoChave, fChaveOffline);
}

void TfrmFormGenericoFixo::AntesGravarPrincipal()
{
    Query& ds = *DataSetPrincipal();
    // Runs before the required-field check, so an override can still supply missing values.
    if (!isValidoDataSetPrincipal())
        throw Abort();
    VerificaObrigatorios(ds, TabelaPrincipal());
}

// An override should call this version first, as the master/detail form does, so that its own work
// sees the refreshed rows.
void TfrmFormGenericoFixo::AposGravarPrincipal()
{
    if (DataSetPrincipal())
        DataSetPrincipal()->refresh();
}

// This and the three getters below need a main dataset, which they dereference without a check.
QString TfrmFormGenericoFixo::getValorCampoStr(const QString& Campo) const
{
    return DataSetPrincipal()->field(Campo).asString();
}

int TfrmFormGenericoFixo::getValorCampoInt(const QString& Campo) const
{
    return DataSetPrincipal()->field(Campo).asInt();
}

double TfrmFormGenericoFixo::getValorCampoFlt(const QString& Campo) const
{
    return DataSetPrincipal()->field(Campo).asDouble();
}

QVariant TfrmFormGenericoFixo::getValorCampoVar(const QString& Campo) const
{
    return DataSetPrincipal()->field(Campo).value();
}


namespace {

// Whether the text holds a WHERE of its own (outside brackets and literals) before `ate`.
bool temWhere(const QString& sql, qsizetype ate)
{
    // Bracket depth keeps subqueries out: in SELECT (SELECT X FROM A WHERE Y = 1) FROM B the WHERE
    // sits at depth 1 and the result is false.
    int nivel = 0;
    for (qsizetype i = 0; i < ate && i < sql.size();) {
        const qsizetype depois = SqlText::skipLiteral(sql, i);
        // A changed position means a literal started here; jumping past it keeps its brackets and
        // words out of the scan.
        if (depois != i) {
            i = depois;
            continue;
        }
        // WHERE counts only as a word of its own at depth 0: NOWHERE fails on the letter before it
        // and WHERE1 on the digit after it.
        const QChar c = sql[i];
        if (c == u'(')
            ++nivel;
        else if (c == u')')
            --nivel;
        else if (nivel == 0 && c.isLetter() && (i == 0 || !sql[i - 1].isLetterOrNumber())
                 && sql.mid(i, 5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0
                 && (i + 5 >= sql.size() || !sql[i + 5].isLetterOrNumber()))
            return true;
        ++i;
    }
    return false;
}

constexpr const char* kMacroPesquisa = "MACROPESQUISA";

} // namespace

void TfrmFormGenericoFixo::PreparaPesquisa(const QString& campoBusca)
{
    TfraPesquisaDataSet* fra = FramePesquisa();
    Query* ds = DataSetPrincipal();
    if (!fra || !ds)
        return;
    fra->setDatasetBusca(ds);
    fra->setCampoPadraoBusca(campoBusca);
    const QString macro = QString::fromLatin1(kMacroPesquisa);
    // A macro already chosen for the frame is kept; otherwise the standard one is used if the
    // query contains it.
    if (fra->PesquisaMacro().isEmpty() && SqlText::macroNames(ds->sql()).contains(macro, Qt::CaseInsensitive)) {
        fra->setPesquisaMacro(macro);
        const qsizetype pos = ds->sql().indexOf(u'&' + macro, 0, Qt::CaseInsensitive);
        // FROM T &MACROPESQUISA has no condition yet and gives mbWHERE, while FROM T WHERE A = 1
        // &MACROPESQUISA gives mbAND.
        fra->setPesquisaMetodo(temWhere(ds->sql(), pos) ? mbAND : mbWHERE);
    }
}

void TfrmFormGenericoFixo::DeclaraCampos(Query* dataset, const QList<TCampoCadastro>& campos, QTableView* grade)
{
    // The search frame belongs to the main dataset, so field origins of a detail dataset are not
    // passed to it.
    TfraPesquisaDataSet* fra = dataset == DataSetPrincipal() ? FramePesquisa() : nullptr;
    QStringList colunas;
    for (const TCampoCadastro& c : campos) {
        Field& f = dataset->declareField(QString::fromUtf8(c.Nome));
        if (c.Rotulo)
            f.setDisplayLabel(QString::fromUtf8(c.Rotulo));
        f.setRequired(c.Requerido).setTag(c.Tag).setInUpdate(c.Grava);
        if (c.Formato)
            f.setDisplayFormat(QString::fromUtf8(c.Formato));
        if (fra && c.Origem)
            fra->DefineOrigemCampo(f.name(), QString::fromUtf8(c.Origem));
        // Fields without this mark are declared but not shown. The order of the declarations
        // becomes the order of the columns.
        if (c.Coluna)
            colunas << f.name();
        // Without a grid there are no column editors to set, but the field itself is already
        // declared.
        if (!grade)
            continue;
        switch (c.Editor) {
        case TEditorCampo::Padrao: break;
        case TEditorCampo::Maiusculas: ColunaMaiusculas(grade, f.name()); break;
        case TEditorCampo::UF: ColunaLista(grade, f.name(), ListaUF()); break;
        case TEditorCampo::Check: ColunaCheck(grade, f.name()); break;
        case TEditorCampo::SomenteLeitura: ColunaSomenteLeitura(grade, f.name()); break;
        case TEditorCampo::Lookup:
            ColunaLookup(grade, f.name(), c.Lista, QString::fromUtf8(c.ListaChave), QString::fromUtf8(c.ListaTexto));
            break;
        }
    }
    // The columns are applied only if the grid already has its DatasetModel, which is why callers
    // make the model first.
    if (grade)
        if (auto* m = qobject_cast<DatasetModel*>(grade->model()))
            m->setColumns(colunas);
}

void AjustaJanela(QWidget* janela)
{
    QScreen* tela = janela->screen();
    // The parent's screen takes precedence, so a form opens on the monitor of the window that
    // called it.
    if (janela->parentWidget() && janela->parentWidget()->screen())
        tela = janela->parentWidget()->screen();
    if (!tela)
        tela = QGuiApplication::primaryScreen();
    // With no screen at all a 1024 by 768 area is assumed, which limits the window to 1008 by 720
    // below.
    const QRect area = tela ? tela->availableGeometry() : QRect(0, 0, 1024, 768);
    // room for the title bar and the frame
    const QSize maximo(area.width() - 16, area.height() - 48);
    // grids as wide as their columns, for the layout's size hint
    QHash<QTableView*, int> minimos;
    for (QTableView* grade : janela->findChildren<QTableView*>()) {
        minimos.insert(grade, grade->minimumWidth());
        // Capped so that one wide grid cannot outgrow the window: with a limit of 1008 a grid asks
        // for at most 968.
        grade->setMinimumWidth(std::min(LarguraConteudo(grade), maximo.width() - 40));
    }
    // Makes the layout take in the temporary minimum widths before its size hint is read.
    if (janela->layout())
        janela->layout()->activate();
    QSize tamanho = janela->sizeHint().expandedTo(QSize(560, 440)).expandedTo(janela->minimumSizeHint());
    // The minimums served only the measurement; left in place they would hold the grids at that
    // width.
    for (auto it = minimos.begin(); it != minimos.end(); ++it)
        it.key()->setMinimumWidth(it.value());
    // Applied after the 560 by 440 floor, so on a small screen the screen limit wins.
    tamanho = tamanho.boundedTo(maximo);
    janela->setFixedSize(tamanho);
    QRect r(QPoint(0, 0), tamanho);
    r.moveCenter(area.center());
    // Placed 16 pixels above centre to allow for the title bar, but never above the usable area.
    // In a 1024 by 768 area at the origin, a 560 by 440 window lands at 232, 148.
    janela->move(r.topLeft().x(), std::max(area.top(), r.top() - 16));
}

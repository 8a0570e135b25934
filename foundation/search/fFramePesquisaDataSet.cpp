/*
 * Turns a chosen field, a comparison and a typed text into an SQL condition, writes it into a
 * macro of the attached query and reopens that query. The field combo and vCamposBusca are filled
 * in step, so one index selects both the label shown and the column expression searched. Pesquisar
 * runs from the action in the text box or from Enter, caught by the event filter; it has
 * MontaCondicao collect the condition and its values first, and alters the macro only once that
 * succeeded. Column expressions enter the SQL as text, while the typed text and the quoted filter
 * values travel as parameters.
 */
#include "fFramePesquisaDataSet.h"

#include "CondicaoPesquisa.h"
#include "FuncoesMensagem.h"
#include "Query.h"
#include "Statement.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

using corvane::pesquisa::Comparacao;

namespace {

// cmbCondicao's items, index 0 to 3.
const Comparacao kComparacoes[] = {Comparacao::Contem, Comparacao::Igual, Comparacao::ComecaPor,
                                   Comparacao::TerminaPor};

} // namespace

TfraPesquisaDataSet::TfraPesquisaDataSet(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fraPesquisaDataSet"));
    resize(483, 47);
    setMinimumHeight(47);
    setStyleSheet(QStringLiteral("QComboBox:focus, QLineEdit:focus { background-color: yellow; }"));

    fLabel = new QLabel(QStringLiteral("Digite o valor que deseja pesquisar e pressione ENTER para filtrar"), this);
    fCmbCampos = new QComboBox(this);
    fCmbCampos->setObjectName(QStringLiteral("cmbCampos"));
    fCmbCondicao = new QComboBox(this);
    fCmbCondicao->setObjectName(QStringLiteral("cmbCondicao"));
    // The order must match kComparacoes, because MontaCondicao uses this combo's index to pick the
    // comparison: index 2, "começando por:", gives ComecaPor.
    fCmbCondicao->addItems({QStringLiteral("contém:"), QStringLiteral("é igual a:"), QStringLiteral("começando por:"),
                            QStringLiteral("terminando por:")});
    fCmbCondicao->setCurrentIndex(0);
    fEdtPesquisa = new QLineEdit(this);
    fEdtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    QAction* botao = fEdtPesquisa->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                             QLineEdit::TrailingPosition);
    botao->setObjectName(QStringLiteral("actPesquisa"));
    connect(botao, &QAction::triggered, this, &TfraPesquisaDataSet::Pesquisar);
    fEdtPesquisa->installEventFilter(this);

    auto* linha = new QHBoxLayout;
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(fCmbCampos, 2);
    linha->addWidget(fCmbCondicao, 1);
    linha->addWidget(fEdtPesquisa, 3);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 2, 4, 2);
    coluna->setSpacing(2);
    coluna->addWidget(fLabel);
    coluna->addLayout(linha);
    setTabOrder(fCmbCampos, fCmbCondicao);
    setTabOrder(fCmbCondicao, fEdtPesquisa);
}

void TfraPesquisaDataSet::setDatasetBusca(corvane::db::Query* query) { fDatasetBusca = query; }

void TfraPesquisaDataSet::DefineOrigemCampo(const QString& campo, const QString& origem)
{
    // The upper-case key makes the lookup in CarregaComboCampos independent of case, and a second
    // call for a field replaces the first. An expression given after the combo was loaded takes
    // effect at the next CarregaComboCampos.
    fOrigens.insert(campo.toUpper(), origem);
}

void TfraPesquisaDataSet::CarregaComboCampos()
{
    // Emptied before the null check, so that without a query no field is offered and MontaCondicao
    // leaves the text out.
    vCamposBusca.clear();
    fCmbCampos->clear();
    if (!fDatasetBusca)
        return;
    int selecionado = -1;
    for (corvane::db::Field* f : fDatasetBusca->fields()) {
        if (f->tag() <= 0)
            continue;
        const QString origem = fOrigens.value(f->name().toUpper());
        // Must stay paired with the addItem below: entry i here and item i of the combo are the
        // same field. Without a given origin, the field's own name is used, quoted as an
        // identifier.
        vCamposBusca.append({f->name(), f->displayLabel(),
                             origem.isEmpty() ? corvane::db::quoteIdentifier(f->name()) : origem});
        fCmbCampos->addItem(f->displayLabel());
        // Unlike the origin lookup, this match is case-sensitive; a default that matches no listed
        // field falls back to the first item.
        if (f->name() == fCampoPadraoBusca)
            selecionado = fCmbCampos->count() - 1;
    }
    if (selecionado < 0 && fCmbCampos->count() > 0)
        selecionado = 0;
    fCmbCampos->setCurrentIndex(selecionado);
}

void TfraPesquisaDataSet::addFiltroAdicCheck(QObject* AComponente, const QString& ACampo,
                                             const TValorFiltro& AValorVerdadeiro, const TValorFiltro& AValorFalso)
{
    filtrosAdicCheck.append({AComponente, ACampo, AValorVerdadeiro, AValorFalso});
}

void TfraPesquisaDataSet::aplicaFiltrosAdicCheck(QStringList& condicoes, QHash<QString, QVariant>& parametros) const
{
    int n = 0;
    for (const TFiltroAdicionalCheck& filtro : filtrosAdicCheck) {
        // The QPointer becomes null when the widget is destroyed; its filter then drops out of the
        // search.
        if (!filtro.Componente)
            continue;
        const QVariant checked = filtro.Componente->property("checked");
        if (!checked.isValid())
            continue;
        const TValorFiltro& valor = checked.toBool() ? filtro.valorVerdadeiro : filtro.valorFalso;
        if (!valor.Utiliza)
            continue;
        if (valor.Quoted) {
            // Only bound values advance n, so the names have no gaps: with the macro MACROPESQUISA
            // they are MACROPESQUISA_FILTRO1, MACROPESQUISA_FILTRO2 and so on, distinct from the
            // _TEXTO parameter.
            const QString nome = QStringLiteral("%1_FILTRO%2").arg(fPesquisaMacro).arg(++n);
            parametros.insert(nome, valor.Valor);
            // The two-argument arg replaces both places in one pass, so a "%1" or "%2" inside the
            // column expression is not taken for a placeholder.
            condicoes << QStringLiteral("%1 = :%2").arg(filtro.campoPesquisa, nome);
        } else {
            condicoes << QStringLiteral("%1 = %2").arg(filtro.campoPesquisa, valor.Valor);
        }
    }
}

QString TfraPesquisaDataSet::MontaCondicao(QHash<QString, QVariant>* parametros) const
{
    // With a query attached, its SQL must contain the macro; without one, only an empty name is
    // refused.
    if (fPesquisaMacro.isEmpty() || (fDatasetBusca && !fDatasetBusca->macros().contains(fPesquisaMacro)))
        throw RIZAVADOVuveduduz(QStringLiteral("Macro de pesquisa não definida. A pesquisa não será executada"));
    QStringList condicoes;
    QHash<QString, QVariant> valores;
    const int campo = fCmbCampos->currentIndex();
    if (campo >= 0 && campo < vCamposBusca.size()) {
        // The combo reports -1 when nothing is selected; the clamp turns that into 0, "contém:",
        // and keeps the index inside kComparacoes.
        const int indice = qBound(0, fCmbCondicao->currentIndex(), 3);
        const QString nome = fPesquisaMacro + QStringLiteral("_TEXTO");
        const auto c = corvane::pesquisa::MontaCondicao(vCamposBusca[campo].CampoOrigem, kComparacoes[indice],
                                                        fEdtPesquisa->text(), nome);
        condicoes << c.sql;
        valores.insert(nome, c.valor);
    }
    aplicaFiltrosAdicCheck(condicoes, valores);
    if (parametros)
        *parametros = valores;
    // An empty result makes the macro vanish from the SQL instead of leaving a lone WHERE or AND.
    if (condicoes.isEmpty())
        return {};
    return (fPesquisaMetodo == mbWHERE ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
        + condicoes.join(QStringLiteral(" AND "));
}

void TfraPesquisaDataSet::Pesquisar()
{
    if (!fDatasetBusca)
        return;
    try {
        QHash<QString, QVariant> parametros;
        const QString condicao = MontaCondicao(&parametros);
        fDatasetBusca->close();
        corvane::db::Macro& macro = fDatasetBusca->macro(fPesquisaMacro);
        // The parameter names reach the SQL through the macro's text, so the macro is filled
        // before the values are set.
        macro.setActive(true);
        macro.setValue(condicao);
        for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
            fDatasetBusca->param(it.key()).setValue(it.value());
        fDatasetBusca->open();
    } catch (const RIZAVADOVuveduduz& e) {
        // Tested again because the QPointer can have become null during the calls above. Closing
        // keeps rows of an earlier search from standing beside a failed one.
        if (fDatasetBusca)
            fDatasetBusca->close();
        Aviso(e.Message());
        return;
    } catch (const std::exception& e) {
        if (fDatasetBusca)
            fDatasetBusca->close();
        ErroExcecao(QStringLiteral("Erro durante a pesquisa"), e);
        return;
    }
    emit PesquisaExecutada();
}

bool TfraPesquisaDataSet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fEdtPesquisa && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main Enter key, Key_Enter the one on the numeric keypad.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Pesquisar();
            return true; // the Enter itself goes no further
        }
    }
    return QFrame::eventFilter(watched, event);
}

/*
 * Moves values both ways between editor widgets and the fields of a dataset's current row. Dataset
 * signals lead to carrega, which writes the fields into the editors; an editor's notify signal
 * leads to editorAlterado and then escreve, which writes the editor's value into its field. Both
 * directions raise fCarregando while they work, so the signals one sets off do not start the
 * other. Loading can also be put off while a page is hidden, and the page's show event then
 * completes it.
 */
#include "VinculoCampos.h"

#include "AcaoDataset.h"
#include "Dataset.h"
#include "DatasetError.h"
#include "DisplayFormat.h"
#include "FuncoesQueryTela.h"

#include <QEvent>

using namespace corvane::db;

namespace {

bool ehTexto(const QMetaProperty& p) { return p.metaType().id() == QMetaType::QString; }
bool ehLogico(const QMetaProperty& p) { return p.metaType().id() == QMetaType::Bool; }

// The field's value as the editor's property holds it.
QVariant valorDoCampo(const Field& f, const QMetaProperty& p)
{
    if (ehTexto(p)) {
        const QString t = f.isNumeric() ? DisplayFormat::plainText(f.value()) : f.text();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    // A numeric field takes a flag as 1 or 0, the same form escreve builds before it compares the
    // two.
    if (ehLogico(p))
        return f.isNumeric() ? QVariant(f.asBool() ? 1 : 0) : QVariant(f.asBool());
    return f.value();
}

} // namespace

TVinculoCampos::TVinculoCampos(Dataset* dataset, QObject* parent) : QObject(parent), fDataset(dataset)
{
    // a move emits currentChanged and then recordChanged: one load
    connect(dataset, &Dataset::recordChanged, this, &TVinculoCampos::carrega);
    connect(dataset, &Dataset::stateChanged, this, &TVinculoCampos::carrega);
    connect(dataset, &Dataset::resetDone, this, &TVinculoCampos::carrega);
    // a field set in code (a brand copied from the model)
    connect(dataset, &Dataset::rowChanged, this, [this](int pos) {
        // Rows in the signal count from 0 and recNo from 1: with recNo 3, only a change to row 2
        // reloads the editors.
        if (fDataset && pos == fDataset->recNo() - 1)
            carrega();
    });
}

void TVinculoCampos::vincula(QWidget* editor, const QString& campo)
{
    const QMetaProperty p = editor->metaObject()->userProperty();
    Q_ASSERT_X(p.isValid(), "TVinculoCampos::vincula", "the editor has no user property");
    editor->setProperty(PropriedadeCampo, campo);
    fVinculos.append({editor, campo, p});
    if (p.hasNotifySignal()) {
        // The notify signal is known only at run time, so the slot is looked up by name; this
        // string must follow any renaming of editorAlterado.
        const int slot = metaObject()->indexOfSlot("editorAlterado()");
        QMetaObject::connect(editor, p.notifySignalIndex(), this, slot);
    }
    carrega();
}

void TVinculoCampos::editorAlterado()
{
    if (fCarregando)
        return;
    for (const Vinculo& v : std::as_const(fVinculos))
        if (v.editor == sender())
            escreve(v);
}

void TVinculoCampos::escreve(const Vinculo& v)
{
    if (!fDataset || !fDataset->active())
        return;
    QVariant valor = v.propriedade.read(v.editor);
    if (ehTexto(v.propriedade) && valor.toString().isEmpty())
        valor = QVariant();
    const Field* f = fDataset->findField(v.campo);
    if (f && ehLogico(v.propriedade) && f->isNumeric())
        valor = valor.toBool() ? 1 : 0;
    // an editor that shows the value again (a list read anew) is no edit
    if (f && (!fDataset->isEmpty() || fDataset->editing()) && valor == valorDoCampo(*f, v.propriedade)
        && valor.isNull() == f->isNull())
        return;
    // The flag is still down here, so carrega really runs and puts the field's value back in the
    // editor.
    if (!fEdicaoAutomatica && !fDataset->editing()) {
        carrega();
        return;
    }
    fCarregando = true;
    ExecutaAcaoDataset([&] {
        // insert and edit stay outside the try, so an error from them leaves the lambda for
        // ExecutaAcaoDataset, while one from setValue ends here.
        if (!fDataset->editing()) {
            if (fDataset->isEmpty())
                fDataset->insert();
            else
                fDataset->edit();
        }
        try {
            fDataset->field(v.campo).setValue(valor);
        } catch (const DatasetError&) {
            // a number half typed ("-"): the field keeps its value until the text is one
        }
    });
    fCarregando = false;
}

void TVinculoCampos::setEdicaoAutomatica(bool on)
{
    if (on == fEdicaoAutomatica)
        return;
    fEdicaoAutomatica = on;
    emit edicaoAutomaticaAlterada(on);
}

void TVinculoCampos::adiaEnquantoOculta(QWidget* pagina)
{
    if (fPagina)
        fPagina->removeEventFilter(this);
    fPagina = pagina;
    if (pagina)
        pagina->installEventFilter(this);
}

bool TVinculoCampos::eventFilter(QObject* watched, QEvent* event)
{
    // carrega tests visibility again, so a show event that comes while the page still counts as
    // hidden leaves the load pending.
    if (watched == fPagina && fPendente && (event->type() == QEvent::Show || event->type() == QEvent::ShowToParent))
        carrega();
    return false;
}

void TVinculoCampos::carrega()
{
    if (fCarregando)
        return;
    // Visibility is asked relative to the window: a page on the current tab loads even before the
    // window itself is shown.
    fPendente = fPagina && !fPagina->isVisibleTo(fPagina->window());
    if (fPendente)
        return;
    fCarregando = true;
    // An empty dataset in edit state still has a row to show, the one being inserted. With no row,
    // texts are emptied, flags cleared and other values set to null.
    const bool temLinha = fDataset && fDataset->active() && (!fDataset->isEmpty() || fDataset->editing());
    for (const Vinculo& v : std::as_const(fVinculos)) {
        if (!v.editor)
            continue;
        const Field* f = temLinha ? fDataset->findField(v.campo) : nullptr;
        QVariant valor;
        if (ehTexto(v.propriedade))
            valor = f ? valorDoCampo(*f, v.propriedade).toString() : QString();
        else if (ehLogico(v.propriedade))
            valor = f && f->asBool();
        else
            valor = f ? f->value() : QVariant();
        // Writing only a different value spares the editor a needless reset; setText on a
        // QLineEdit, for one, moves the cursor to the end.
        if (v.propriedade.read(v.editor) != valor)
            v.propriedade.write(v.editor, valor);
    }
    fCarregando = false;
}

/*
 * Filters the events of an editor and its child widgets, asking the refusal callback when a click,
 * key or wheel turn could change the value, so a lock can come and go while the editor lives.
 */
#include "TravaEditor.h"

#include "FuncoesMensagem.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

TTravaEditor::TTravaEditor(QWidget* editor, std::function<QString()> recusa, std::function<void()> aoRecusar)
    : QObject(editor), fRecusa(std::move(recusa)), fAoRecusar(std::move(aoRecusar))
{
    editor->installEventFilter(this);
    // Input often lands on a child, such as the line edit inside a combo box; children created
    // after this loop are not filtered.
    for (QWidget* filho : editor->findChildren<QWidget*>())
        filho->installEventFilter(this);
}

bool TTravaEditor::eventFilter(QObject* alvo, QEvent* evento)
{
    bool recusar = false;
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        recusar = true;
        break;
    case QEvent::KeyPress: {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        recusar = tecla != Qt::Key_Tab && tecla != Qt::Key_Backtab && tecla != Qt::Key_Escape;
        break;
    }
    case QEvent::Wheel: {
        // A wheel turn on a locked editor is dropped without a message.
        const QString texto = fRecusa();
        return !texto.isEmpty();
    }
    default:
        break;
    }
    if (!recusar)
        return QObject::eventFilter(alvo, evento);
    const QString texto = fRecusa();
    if (texto.isEmpty())
        return QObject::eventFilter(alvo, evento);
    Aviso(texto);
    if (fAoRecusar)
        fAoRecusar();
    return true;
}

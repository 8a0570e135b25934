#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Holds an editor while a lock applies, for the mouse and the keyboard alike: a click or a key that
// would change it shows the refusal (and runs `aoRecusar`) instead; Tab and Shift+Tab still move on.
// `recusa` gives the refusal's text, empty while the editor is free.
class TTravaEditor : public QObject {
    Q_OBJECT
public:
    TTravaEditor(QWidget* editor, std::function<QString()> recusa, std::function<void()> aoRecusar = {});

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    std::function<QString()> fRecusa;
    std::function<void()> fAoRecusar;
};

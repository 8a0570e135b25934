#pragma once

#include <QString>

class QObject;
class QWidget;

namespace corvane::platform {
class SingleInstance;
}

// One running copy per program file (keyed by the program's path). True when this process must not
// go on: enough copies already run and one of them was asked to come to the front, or, when none
// could be reached or the check itself failed, the reason was shown. False when admitted: this
// process then brings its own window to the front whenever a later start asks.
// ProgramPath: the program file (default: the running one); Pasta: where the locks live (default:
// the user's private runtime folder).
bool CheckPreviousInstance(int MaxInstancias = 1, const QString& ProgramPath = {}, const QString& Pasta = {});

// Releases what CheckPreviousInstance took (also done at exit).
void LiberaInstancia();

// The instance admitted by CheckPreviousInstance, if any.
corvane::platform::SingleInstance* InstanciaAtual();

// Restores a minimised window and brings it to the front; with no window given, the program's own:
// the modal dialog being shown, else the main window, else any visible window.
void TrazParaFrente(QWidget* janela = nullptr);

// Whether the object is a widget whose window is modal and showing.
bool JanelaModalVisivel(QObject* objeto);

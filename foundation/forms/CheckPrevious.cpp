/*
 * Decides whether a starting process may go on and finds the window to show when a later start
 * asks for it. CheckPreviousInstance keeps the admitted SingleInstance in one shared pointer,
 * which InstanciaAtual reads and LiberaInstancia empties. While it is held, its activation signal
 * leads to TrazParaFrente.
 */
#include "CheckPrevious.h"

#include "FuncoesMensagem.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <memory>

using corvane::platform::SingleInstance;

namespace {

std::unique_ptr<SingleInstance>& instancia()
{
    static std::unique_ptr<SingleInstance> atual;
    return atual;
}

QWidget* janelaDoPrograma()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* qualquer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        // A main window wins even when another visible window came earlier in the list, whose
        // order is not relied on.
        if (qobject_cast<QMainWindow*>(w))
            return w;
        if (!qualquer)
            qualquer = w;
    }
    return qualquer;
}

} // namespace

void TrazParaFrente(QWidget* janela)
{
    if (!janela)
        janela = janelaDoPrograma();
    if (!janela)
        return;
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    if (janela->isMinimized())
        janela->setWindowState((janela->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    janela->show();
    janela->raise();
    janela->activateWindow();
}

bool CheckPreviousInstance(int MaxInstancias, const QString& ProgramPath, const QString& Pasta)
{
    // An instance kept from an earlier call goes first, so the new one does not meet this
    // process's own hold.
    LiberaInstancia();
    const QString programa = ProgramPath.isEmpty() ? QCoreApplication::applicationFilePath() : ProgramPath;
    auto nova = std::make_unique<SingleInstance>(programa, Pasta);
    switch (nova->acquire(MaxInstancias)) {
    case SingleInstance::Result::Admitted:
        // Connected to the object, not to the pointer, so the move below keeps the connection; it
        // ends when the instance is destroyed.
        QObject::connect(nova.get(), &SingleInstance::activationRequested, [] { TrazParaFrente(); });
        instancia() = std::move(nova);
        return false;
    case SingleInstance::Result::Refused:
        if (nova->requestActivation(MaxInstancias))
            return true;
        Aviso(QStringLiteral("O programa já está em execução neste computador, mas não respondeu ao pedido "
                             "para ser exibido. Feche-o antes de abri-lo novamente."));
        return true;
    case SingleInstance::Result::Unavailable:
        break;
    }
    Aviso(QStringLiteral("Não foi possível verificar se o programa já está em execução: %1").arg(nova->errorString()));
    return true;
}

void LiberaInstancia()
{
    instancia().reset();
}

corvane::platform::SingleInstance* InstanciaAtual()
{
    return instancia().get();
}

bool JanelaModalVisivel(QObject* objeto)
{
    const auto* janela = qobject_cast<QWidget*>(objeto);
    // The object may be any child: the test is made on the window that contains it.
    return janela && janela->window()->isModal() && janela->window()->isVisible();
}

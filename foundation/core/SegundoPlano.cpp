/*
 * Runs a task on a new thread while a local event loop holds the caller, then rethrows the task's
 * exception on the calling thread.
 */
#include "SegundoPlano.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

void ExecutaForaDaThread(const std::function<void()>& tarefa)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        tarefa();
        return;
    }
    std::exception_ptr falha;
    QEventLoop laco;
    std::unique_ptr<QThread> trabalhador(QThread::create([&] {
        try {
            tarefa();
        } catch (...) {
            falha = std::current_exception();
        }
    }));
    // Queued, so that a task ending before exec() starts still stops the loop; a direct quit()
    // would be lost by then.
    QObject::connect(trabalhador.get(), &QThread::finished, &laco, &QEventLoop::quit, Qt::QueuedConnection);
    trabalhador->start();
    laco.exec();
    // finished is emitted just before the thread really ends, and a QThread must not be destroyed
    // while running.
    trabalhador->wait();
    if (falha)
        std::rethrow_exception(falha);
}

#pragma once

#include <functional>

// Runs `tarefa` on a worker thread. While it runs, a caller on the main thread keeps processing
// events (windows repaint and a cancel button works); other threads run it in place. Returns when
// the task has ended and passes on its exception.
void ExecutaForaDaThread(const std::function<void()>& tarefa);

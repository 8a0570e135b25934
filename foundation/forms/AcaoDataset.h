#pragma once

#include <exception>
#include <functional>

// Runs a user's action on a dataset: the silent abort ends it quietly, a lost connection or a
// refused delete of a row still referenced goes to the connection module, the system's exception
// gives its message, anything else the error box. True when the action completed.
bool ExecutaAcaoDataset(const std::function<void()>& acao);

// A refused edit in a grid or a bound editor, reported as ExecutaAcaoDataset reports it.
void MostraErroGrade(const std::exception& e);

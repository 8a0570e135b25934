#pragma once

#include "uDMConexoes.h"

#include <functional>

class TFrmLogin;
class TfrmPrincEstoque;

struct OpcoesInicioEstoque {
    ParametrosConexao conexao;
    bool verificaInstancia = true;
    bool escutaEncerramento = true; // the updater's quit channel
    std::function<void(TFrmLogin*)> aoCriarLogin;
    std::function<void(TfrmPrincEstoque*)> aoMostrarJanela;
};

// The stock program from start to end: one copy, title, connection, the login "Módulo Estoque",
// the main window, the message loop. 0 when it ended normally, was a second copy or the login was
// cancelled; 1 when it could not connect or build its window.
int ExecutaEstoque(const OpcoesInicioEstoque& opcoes = {});

#pragma once

#include "FuncoesMensagem.h"

#include <QString>
#include <QStringList>

class QWidget;
class TFrmLogin;

// What the programs' screenshot modes share: the login filled in from the environment, the
// picture of a window, and messages for runs without anyone at the screen.

// The screenshot options of a program's command line: --screenshot FILE, --tela CLASS (default
// telaPadrao) and --telas (list the screens and end).
struct LinhaCaptura {
    bool listar = false;
    bool captura = false;
    QString arquivo;
    QString tela;
};
LinhaCaptura LeLinhaCaptura(const QStringList& argumentos, const QString& telaPadrao);

// Fills the login form as a user would and presses "Login" once its modal loop runs; a refused
// login is closed (rejected). Empresa: the company code to choose (0: the one offered).
void PreencheLogin(TFrmLogin* login, const QString& usuario, const QString& senha, int empresa = 0);

// The screenshot mode's password: the first line of the file named by CORVANE_LOGIN_SENHA_ARQUIVO,
// else CORVANE_LOGIN_SENHA, which is then taken out of the environment.
QString SenhaDoAmbiente();

// Saves a picture of a window as PNG; false when it cannot be written.
bool SalvaImagemJanela(QWidget* janela, const QString& arquivo);

// Messages for runs without anyone at the screen: every text goes to standard error and questions
// are answered No.
class MensagensConsole : public Mensagens {
public:
    bool exibe(const Mensagem& mensagem) override;
};

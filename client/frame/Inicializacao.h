#pragma once

#include "CapturaTela.h"
#include "FuncoesMensagem.h"
#include "uDMConexoes.h"

#include <QString>
#include <functional>

class QAction;
class QWidget;
class TFrmLogin;
class TFrmMenu;
struct TEntradaAcao;

// How the main client starts. The defaults are the program's; tests and the screenshot mode set
// the rest.
struct OpcoesInicio {
    ParametrosConexao conexao;        // "Corvane.ini" and the connection retries
    bool verificaInstancia = true;    // one running copy per program file
    std::function<void(TFrmLogin*)> aoCriarLogin; // before the modal login is shown
    std::function<void(TFrmMenu*)> aoMostrarMenu; // once the main form shows (from its event loop)
    QString pastaCanal;               // folder of the command channel (empty: the user's runtime folder)
};

// The main client from start to end: single-instance check, title, connection, login, main form,
// message loop. 0 when the program ended normally, was refused as a second copy or the login was
// cancelled; 1 when it could not connect or could not build its main form.
int ExecutaCorvane(const OpcoesInicio& opcoes = {});

// The screens the screenshot command knows: "TFrmLogin", "TFrmMenu" and the class of every window an
// action of the main form opens (its entry's Tela). A new screen joins by naming its class there.
QStringList TelasRegistradas();
// The action that opens windows of class tela, or nullptr.
const TEntradaAcao* EntradaDaTela(const QString& tela);

// Opens an action as a user would (modal windows included), hands the first window it brings up to
// comJanela once it has shown for esperaMs, then closes every window it brought up (a dialog is
// rejected). False when no window came up within limiteMs.
bool AbreEFechaAcao(QAction* acao, const std::function<void(QWidget*)>& comJanela = {}, int esperaMs = 300,
                    int limiteMs = 3000);


// Corvane: the main client.
//
//   Corvane                        the program
//   Corvane --screenshot FILE.png  logs in without typing, saves a picture of the main form and ends;
//                                  the login comes from the environment: CORVANE_LOGIN_USUARIO, the
//                                  password in the file named by CORVANE_LOGIN_SENHA_ARQUIVO (or in
//                                  CORVANE_LOGIN_SENHA), optionally the company code CORVANE_LOGIN_EMPRESA.

#include "Inicializacao.h"
#include "Menu.h"
#include "Login.h"
#include "MensagensDialogo.h"
#include "ReportPreview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

QString senhaDoAmbiente()
{
    QString senha;
    const QString arquivo = qEnvironmentVariable("CORVANE_LOGIN_SENHA_ARQUIVO");
    if (!arquivo.isEmpty()) {
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly))
            senha = QString::fromUtf8(f.readAll()).section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
        else
            std::fprintf(stderr, "Corvane: cannot read %s\n", qPrintable(arquivo));
    } else {
        senha = qEnvironmentVariable("CORVANE_LOGIN_SENHA");
    }
    qunsetenv("CORVANE_LOGIN_SENHA");
    return senha;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    corvane::report::instalaPreview(); // reports open in the preview window
    QCommandLineParser linha;
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Log in from the environment, save the main form as PNG and end."),
                                        QStringLiteral("file"));
    linha.addOption(screenshot);
    linha.process(app);

    OpcoesInicio opcoes;
    if (!linha.isSet(screenshot)) {
        MensagensDialogo dialogos;
        DefineMensagens(&dialogos);
        const int codigo = ExecutaCorvane(opcoes);
        DefineMensagens(nullptr);
        return codigo;
    }

    MensagensConsole console;
    DefineMensagens(&console);
    const QString arquivo = linha.value(screenshot);
    const QString usuario = qEnvironmentVariable("CORVANE_LOGIN_USUARIO");
    const QString senha = senhaDoAmbiente();
    const int empresa = qEnvironmentVariableIntValue("CORVANE_LOGIN_EMPRESA");
    int falha = 2; // until the picture is saved
    opcoes.aoCriarLogin = [&](TFrmLogin* login) { PreencheLogin(login, usuario, senha, empresa); };
    opcoes.aoMostrarMenu = [&](TFrmMenu* menu) {
        QTimer::singleShot(1500, menu, [&, menu] {
            falha = SalvaImagemJanela(menu, arquivo) ? 0 : 3;
            if (falha)
                std::fprintf(stderr, "Corvane: cannot write %s\n", qPrintable(arquivo));
            menu->close();
            QCoreApplication::exit(0); // also when a question kept the form open
        });
    };
    const int codigo = ExecutaCorvane(opcoes);
    DefineMensagens(nullptr);
    return codigo != 0 ? codigo : falha;
}

// Pendrel: the connection selector. Writes the server, port and database of "Corvane.ini" beside it.

#include "CanalEncerramento.h"
#include "EstiloCorvane.h"
#include "FPendrel.h"
#include "MensagensDialogo.h"
#include "VarGlobais.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstalaEstiloCorvane();
    QApplication::setApplicationName(QStringLiteral("Pendrel"));
    MensagensDialogo dialogos;
    DefineMensagens(&dialogos);
    // the updater asks this program to end through its quit channel
    corvane::platform::CanalEncerramento canal(QStringLiteral("Pendrel"));
    canal.escuta();
    QObject::connect(&canal, &corvane::platform::CanalEncerramento::encerramentoPedido, &app, &QApplication::quit);
    int codigo = 0;
    {
        TfrmPendrel form(ArquivoIni());
        form.show();
        codigo = app.exec();
    }
    DefineMensagens(nullptr);
    return codigo;
}

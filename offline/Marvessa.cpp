// Marvessa: the synchroniser of a laptop's database with the central one.
//   Marvessa [/log]     "/log" writes "SincLog.txt" beside the program
#include "ConfiguracaoIni.h"
#include "MensagensDialogo.h"
#include "fPrincSincOffline.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(TfrmPrincSincOffline::Titulo());
    MensagensDialogo dialogos;
    DefineMensagens(&dialogos);
    ParametrosConexao parametros;
    TfrmPrincSincOffline janela(parametros, QCoreApplication::applicationDirPath());
    janela.show();
    const int r = app.exec();
    DefineMensagens(nullptr);
    return r;
}

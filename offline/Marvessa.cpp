// Marvessa: the synchroniser of a laptop's database with the central one.
//   Marvessa [/log]                            "/log" writes "SincLog.txt" beside the program
//   Marvessa --screenshot FILE.png [--tela F]  saves a picture of the window (or of the proxy
//                                              dialog, TfrmConfiguraProxy) and ends
#include "CapturaTela.h"
#include "ConfiguracaoIni.h"
#include "MensagensDialogo.h"
#include "fPrincSincOffline.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(TfrmPrincSincOffline::Titulo());
    const QStringList argumentos = QCoreApplication::arguments();
    const QStringList telas{QStringLiteral("TfrmPrincSincOffline"), QStringLiteral("TfrmConfiguraProxy")};
    // "/log" must stay the first argument, so the screenshot options are read by hand
    if (argumentos.value(1) == QLatin1String("--telas")) {
        for (const QString& t : telas)
            std::printf("%s\n", qPrintable(t));
        return 0;
    }
    const bool captura = argumentos.value(1) == QLatin1String("--screenshot") && argumentos.size() >= 3;
    const QString arquivo = argumentos.value(2);
    const QString tela = argumentos.value(3) == QLatin1String("--tela") ? argumentos.value(4) : telas.first();
    if (captura && !telas.contains(tela)) {
        std::fprintf(stderr, "Marvessa: unknown screen %s\n", qPrintable(tela));
        return 2;
    }
    MensagensDialogo dialogos;
    MensagensConsole console;
    DefineMensagens(captura ? static_cast<Mensagens*>(&console) : &dialogos);
    ParametrosConexao parametros;
    TfrmPrincSincOffline janela(parametros, QCoreApplication::applicationDirPath());
    janela.show();
    int falha = 0;
    if (captura)
        QTimer::singleShot(1200, &janela, [&] {
            QWidget* w = &janela;
            if (tela == QLatin1String("TfrmConfiguraProxy")) {
                auto* d = new TfrmConfiguraProxy(janela.Proxy(), &janela);
                d->show();
                w = d;
            }
            QTimer::singleShot(600, &janela, [&, w] {
                falha = SalvaImagemJanela(w, arquivo) ? 0 : 3;
                janela.close();
            });
        });
    const int r = app.exec();
    DefineMensagens(nullptr);
    return r != 0 ? r : falha;
}

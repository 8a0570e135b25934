// Marvessa: the synchroniser of a laptop's database with the central one.
//   Marvessa [/log]                            "/log" writes "SincLog.txt" beside the program
//   Marvessa --screenshot FILE.png [--tela F]  saves a picture of the window (or of the proxy
//                                              dialog, TfrmConfiguraProxy) and ends
#include "CapturaTela.h"
#include "ConfiguracaoIni.h"
#include "EstiloCorvane.h"
#include "MensagensDialogo.h"
#include "fPrincSincOffline.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

// Returns 0 after a listing or a normal end, 2 for a screen name not in telas, 3 when the picture
// could not be saved, and otherwise the event loop's own code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstalaEstiloCorvane();
    QApplication::setApplicationName(TfrmPrincSincOffline::Titulo());
    const QStringList telas{QStringLiteral("TfrmPrincSincOffline"), QStringLiteral("TfrmConfiguraProxy")};
    const LinhaCaptura linha = LeLinhaCaptura(QCoreApplication::arguments(), telas.first());
    if (linha.listar) {
        for (const QString& t : telas)
            std::printf("%s\n", qPrintable(t));
        return 0;
    }
    const bool captura = linha.captura;
    const QString& arquivo = linha.arquivo;
    const QString& tela = linha.tela;
    if (captura && !telas.contains(tela)) {
        std::fprintf(stderr, "Marvessa: unknown screen %s\n", qPrintable(tela));
        return 2;
    }
    MensagensDialogo dialogos;
    MensagensConsole console;
    // The cast gives both arms of the conditional one pointer type. The registered object is a
    // local of main, so it is unregistered after the event loop, before it goes out of scope.
    DefineMensagens(captura ? static_cast<Mensagens*>(&console) : &dialogos);
    ParametrosConexao parametros;
    TfrmPrincSincOffline janela(parametros, QCoreApplication::applicationDirPath());
    janela.show();
    int falha = 0;
    if (captura)
        QTimer::singleShot(1200, &janela, [&] {
            // Runs inside app.exec(), so the references to main's locals are still valid.
            QWidget* w = &janela;
            if (tela == QLatin1String("TfrmConfiguraProxy")) {
                auto* d = new TfrmConfiguraProxy(janela.Proxy(), &janela);
                d->show();
                w = d;
            }
            // w is taken by value because the outer function has returned, and its local is gone,
            // when this fires 600 ms later.
            QTimer::singleShot(600, &janela, [&, w] {
                falha = SalvaImagemJanela(w, arquivo) ? 0 : 3;
                janela.close();
            });
        });
    const int r = app.exec();
    DefineMensagens(nullptr);
    // falha counts only when the loop itself ended with 0.
    return r != 0 ? r : falha;
}

// Ostrelle: the offline configurator, run against the central database.
//
//   Ostrelle                                   the program
//   Ostrelle --screenshot FILE.png [--tela F]  logs in from the environment as the main client's
//                                              screenshot mode does, saves a picture of the main
//                                              window (or of the dialog of class F) and ends
#include "CapturaTela.h"
#include "EstiloCorvane.h"
#include "Login.h"
#include "MensagensDialogo.h"
#include "ReportPreview.h"
#include "fConsultas.h"
#include "fPrincOffline.h"
#include "uDMConexoes.h"
#include "uDmOffline.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// The first entry is the default screen. The list is both printed and used to check the requested
// name, so a new dialog needs an entry here and a branch in abreTela; without the branch the main
// window would be pictured under its name.
const QStringList kTelas{QStringLiteral("TfrmPrincOffline"), QStringLiteral("TfrmConsultas"),
                         QStringLiteral("TfrmConfiguraTerminal")};

// The dialog of the screenshot, shown without its modal loop.
QWidget* abreTela(const QString& tela, TfrmPrincOffline& janela, TdmConexoes& conexoes)
{
    if (tela == QLatin1String("TfrmConsultas")) {
        auto* d = new TfrmConsultas(conexoes.MyConnection1(), &janela);
        d->show();
        d->MontarConsulta();
        return d;
    }
    if (tela == QLatin1String("TfrmConfiguraTerminal")) {
        // Only a terminal code above 1 is passed on: with 5 selected the dialog gets 5, with 1 it
        // gets 0.
        auto* d = new TfrmConfiguraTerminal(conexoes, janela.TerminalAtual() > 1 ? janela.TerminalAtual() : 0, &janela);
        d->show();
        return d;
    }
    // Reached for the main window's own name, since main has already refused names outside kTelas.
    return &janela;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstalaEstiloCorvane();
    QApplication::setApplicationName(QStringLiteral("Ostrelle"));
    const LinhaCaptura linha = LeLinhaCaptura(QCoreApplication::arguments(), kTelas.first());
    if (linha.listar) {
        for (const QString& t : kTelas)
            std::printf("%s\n", qPrintable(t));
        return 0;
    }
    const bool captura = linha.captura;
    if (captura && !kTelas.contains(linha.tela)) {
        std::fprintf(stderr, "Ostrelle: unknown screen %s\n", qPrintable(linha.tela));
        return 2;
    }

    MensagensDialogo dialogos;
    MensagensConsole console;
    DefineMensagens(captura ? static_cast<Mensagens*>(&console) : &dialogos);
    corvane::report::instalaPreview(); // reports open in the preview window
    // Stays 1 when the connections cannot be created, so that failure has its own exit code.
    int r = 1;
    dmConexoes = new TdmConexoes(qApp, false, ParametrosConexao{});
    if (!dmConexoes->FalhaNaCriacao()) {
        int login = QDialog::Rejected;
        {
            // The login form lives in a block of its own and is destroyed before the main window
            // is built; only its result is kept.
            TFrmLogin f;
            f.setNomeModulo(QStringLiteral("Configuração do Módulo Offline"));
            f.setValidarEmpresa(false);
            f.setApenasAdmin(true);
            if (captura)
                PreencheLogin(&f, qEnvironmentVariable("CORVANE_LOGIN_USUARIO"), SenhaDoAmbiente());
            login = f.exec();
        }
        if (login == QDialog::Accepted) {
            // janela is built on offline, so offline is declared first and destroyed last. Both
            // are gone at the end of this block, before EncerrarConexoes closes the connections
            // they work with.
            TdmOffline offline(dmConexoes);
            TfrmPrincOffline janela(*dmConexoes, offline, QCoreApplication::applicationDirPath());
            janela.show();
            int falha = 0;
            if (captura)
                QTimer::singleShot(1500, &janela, [&] {
                    QWidget* w = abreTela(linha.tela, janela, *dmConexoes);
                    // w belongs to the outer function, which has returned by now, hence the copy;
                    // the other names refer to locals that outlive app.exec().
                    QTimer::singleShot(800, &janela, [&, w] {
                        falha = SalvaImagemJanela(w, linha.arquivo) ? 0 : 3;
                        janela.close();
                    });
                });
            r = app.exec();
            if (captura)
                r = r != 0 ? r : falha;
        } else {
            // A login that is not accepted is a normal end for a user (0), but a screenshot run
            // has then produced no picture and reports 2.
            r = captura ? 2 : 0;
        }
        dmConexoes->EncerrarConexoes();
    }
    // Deleted while app and the registered message handler still exist; the global is then cleared
    // so that it does not dangle.
    delete dmConexoes;
    dmConexoes = nullptr;
    DefineMensagens(nullptr);
    return r;
}

// Corvane_Estoque: the stock and purchasing program.
//
//   Corvane_Estoque                                   the program
//   Corvane_Estoque --screenshot FILE.png [--tela F]  logs in from the environment as the main client's
//                                                     screenshot mode does, saves a picture of the main
//                                                     window (or of the window of class F) and ends

#include "EstiloCorvane.h"
#include "Inicializacao.h"
#include "InicializacaoEstoque.h"
#include "Login.h"
#include "MensagensDialogo.h"
#include "fPrincEstoque.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <cstdio>

// Both paths end in ExecutaEstoque; they differ in the message handler and the options. The
// capture path exits with 2 for an unknown screen or a capture that never ran, 3 when the picture
// is not saved, 4 for a disabled action and 5 when AbreEFechaAcao fails.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstalaEstiloCorvane();
    const LinhaCaptura linha = LeLinhaCaptura(QCoreApplication::arguments(), QStringLiteral("TfrmPrincEstoque"));
    if (linha.listar) {
        std::printf("TfrmPrincEstoque\n");
        for (const TAcaoEstoque& a : AcoesEstoque())
            if (a.Tela)
                std::printf("%s\n", a.Tela);
        return 0;
    }

    OpcoesInicioEstoque opcoes;
    if (!linha.captura) {
        MensagensDialogo dialogos;
        DefineMensagens(&dialogos);
        const int codigo = ExecutaEstoque(opcoes);
        // The handler is a local object, so its pointer is withdrawn before the block destroys it.
        DefineMensagens(nullptr);
        return codigo;
    }

    MensagensConsole console;
    DefineMensagens(&console);
    const QString arquivo = linha.arquivo;
    const QString nomeTela = linha.tela;
    const TAcaoEstoque* entrada = nullptr;
    for (const TAcaoEstoque& a : AcoesEstoque())
        if (a.Tela && nomeTela == QLatin1String(a.Tela))
            entrada = &a;
    if (!entrada && nomeTela != QLatin1String("TfrmPrincEstoque")) {
        std::fprintf(stderr, "Corvane_Estoque: unknown screen %s\n", qPrintable(nomeTela));
        return 2;
    }
    const QString senha = SenhaDoAmbiente();
    // Stays 2 unless the timer below runs, so a run that ends before the capture still reports
    // failure.
    int falha = 2;
    opcoes.verificaInstancia = false;
    opcoes.escutaEncerramento = false;
    // The callbacks hold references to locals of main, which stay alive because ExecutaEstoque is
    // called from this same scope.
    opcoes.aoCriarLogin = [&](TFrmLogin* login) {
        PreencheLogin(login, qEnvironmentVariable("CORVANE_LOGIN_USUARIO"), senha);
    };
    opcoes.aoMostrarJanela = [&](TfrmPrincEstoque* janela) {
        // The window is the timer's context, so nothing fires once it is destroyed.
        QTimer::singleShot(1500, janela, [&, janela] {
            const auto salva = [&](QWidget* w) { falha = SalvaImagemJanela(w, arquivo) ? 0 : 3; };
            if (!entrada)
                salva(janela);
            else if (QAction* acao = janela->Acao(QString::fromLatin1(entrada->Nome)); !acao->isEnabled())
                falha = 4;
            else if (!AbreEFechaAcao(acao, salva, 1000))
                falha = 5;
            // Reached after success and after each failure; without it the unattended run would
            // stay open.
            janela->EncerraSemPerguntar();
        });
    };
    const int codigo = ExecutaEstoque(opcoes);
    DefineMensagens(nullptr);
    // A nonzero code from the run wins over the capture's own result.
    return codigo != 0 ? codigo : falha;
}

// Corvane: the main client.
//
//   Corvane                                   the program
//   Corvane --screenshot FILE.png [--tela F]  logs in without typing, saves a picture of one screen
//                                             (F, default TFrmMenu; --telas lists them) and ends. The
//                                             login comes from the environment: CORVANE_LOGIN_USUARIO,
//                                             the password in the file named by
//                                             CORVANE_LOGIN_SENHA_ARQUIVO (or in CORVANE_LOGIN_SENHA),
//                                             optionally the company code CORVANE_LOGIN_EMPRESA.

#include "EstiloCorvane.h"
#include "Inicializacao.h"
#include "Menu.h"
#include "Login.h"
#include "MensagensDialogo.h"
#include "ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstalaEstiloCorvane();
    corvane::report::instalaPreview(); // reports open in the preview window
    const LinhaCaptura linha = LeLinhaCaptura(QCoreApplication::arguments(), QStringLiteral("TFrmMenu"));
    if (linha.listar) {
        for (const QString& t : TelasRegistradas())
            std::printf("%s\n", qPrintable(t));
        return 0;
    }

    OpcoesInicio opcoes;
    if (!linha.captura) {
        MensagensDialogo dialogos;
        DefineMensagens(&dialogos);
        const int codigo = ExecutaCorvane(opcoes);
        DefineMensagens(nullptr);
        return codigo;
    }

    MensagensConsole console;
    DefineMensagens(&console);
    const QString arquivo = linha.arquivo;
    const QString usuario = qEnvironmentVariable("CORVANE_LOGIN_USUARIO");
    const QString senha = SenhaDoAmbiente();
    const int empresa = qEnvironmentVariableIntValue("CORVANE_LOGIN_EMPRESA");
    int falha = 2; // until the picture is saved
    const QString nomeTela = linha.tela;
    const TEntradaAcao* entrada = EntradaDaTela(nomeTela);
    if (nomeTela != QLatin1String("TFrmLogin") && nomeTela != QLatin1String("TFrmMenu") && !entrada) {
        std::fprintf(stderr, "Corvane: unknown screen %s; the screens are:\n%s\n", qPrintable(nomeTela),
                     qPrintable(TelasRegistradas().join(QLatin1Char('\n'))));
        return 2;
    }
    const auto salva = [&](QWidget* janela) {
        falha = SalvaImagemJanela(janela, arquivo) ? 0 : 3;
        if (falha)
            std::fprintf(stderr, "Corvane: cannot write %s\n", qPrintable(arquivo));
    };

    if (nomeTela == QLatin1String("TFrmLogin")) {
        // the form as the user sees it once name and password are typed
        opcoes.aoCriarLogin = [&](TFrmLogin* login) {
            QTimer::singleShot(0, login, [login, usuario, senha, empresa] {
                login->EdtUsuario->setText(usuario);
                login->EdtSenha->setText(senha);
                login->EdtSenha->setFocus();
                try {
                    login->EdtSenhaExit(); // what a pause in typing does
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "Corvane: %s\n", e.what());
                }
                if (empresa > 0)
                    QTimer::singleShot(900, login, [login, empresa] {
                        login->cmbEmpresa->setCurrentIndex(login->cmbEmpresa->findData(empresa));
                    });
            });
            QTimer::singleShot(1500, login, [login, salva] {
                salva(login);
                login->reject();
            });
        };
    } else {
        opcoes.aoCriarLogin = [&](TFrmLogin* login) { PreencheLogin(login, usuario, senha, empresa); };
        opcoes.aoMostrarMenu = [&](TFrmMenu* menu) {
            QTimer::singleShot(1500, menu, [&, menu] {
                if (!entrada) {
                    salva(menu);
                } else if (QAction* acao = menu->Acao(QString::fromLatin1(entrada->Nome));
                           !acao->isEnabled() || !acao->isVisible()) {
                    std::fprintf(stderr, "Corvane: %s (%s) is not open to %s\n", qPrintable(nomeTela),
                                 entrada->Nome, qPrintable(usuario));
                    falha = 4;
                } else if (!AbreEFechaAcao(acao, salva, 1000)) {
                    std::fprintf(stderr, "Corvane: %s did not open\n", entrada->Nome);
                    falha = 5;
                }
                menu->close();
                QCoreApplication::exit(0); // also when a question kept the form open
            });
        };
    }
    const int codigo = ExecutaCorvane(opcoes);
    DefineMensagens(nullptr);
    return codigo != 0 ? codigo : falha;
}
